// The short commands the dispatcher carries out itself, run from method lines through the syntax
// table and the dispatcher as one table of rows: each row's result cell and the effect it
// leaves (the beeps made, the process's flags and tick setting, the default century, the OK
// flag, the last system error, a live list, the requests to a record form), on the virtual
// clock (7 April 2004, 16:06:00).
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <functional>
#include <string>
#include <vector>

#include "CommandLineRun.h"
#include "TestLineEvaluator.h"
#include "access/AccessServices.h"
#include "access/VSecurityManager.h"
#include "commands/BlobParameters.h"
#include "commands/CommandDispatcher.h"
#include "commands/DispatcherCommands.h"
#include "commands/ListServices.h"
#include "commands/TextCells.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "dialogs/ListCommandServices.h"
#include "forms/execution/LanguageFormServices.h"
#include "forms/execution/StandardActions.h"
#include "forms/execution/saisierec.h"
#include "language/MethodRuns.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/ValueConversions.h"
#include "language/VariableTables.h"
#include "shell/globals/AppState.h"
#include "shell/processes/CurrentProcessRecord.h"
#include "shell/processes/ProcessTable.h"
#include "shell/windows/ToolBarKz.h"

namespace {

using K = ValueKind;
using kztest::DateCell;
using kztest::LongCell;
using kztest::RealCell;
using kztest::UndefinedCell;

ValueCell BooleanCell(bool value) {
    ValueCell c{};
    c.fType = K::kBoolean;
    c.uValue.fBoolean = value ? 1 : 0;
    return c;
}

// The value is seconds since midnight: 16:06:00 is 16 * 3600 + 6 * 60 = 57960.
ValueCell TimeCell(int32_t seconds) {
    ValueCell c{};
    c.fType = K::kTime;
    c.uValue.fTime = seconds;
    return c;
}

// A BLOB of the bytes given; with `shrunk` its block is cut to no bytes afterwards, so that the
// byte it held stays behind the block's end.
ValueCell BlobCell(const std::string& bytes, bool shrunk) {
    ValueCell c{};
    c.fType = K::kBlob;
    Handle h = NewHandle(static_cast<Size>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i)
        (*h)[i] = bytes[i];
    // The cut comes after the bytes are written, and the size below is taken from the block after
    // the cut, so a shrunk cell has a block but a size of 0.
    if (shrunk) SetHandleSize(h, 0);
    c.uValue.fBlob.fHandle = h;
    c.uValue.fBlob.fSize = static_cast<int32_t>(GetHandleSize(h));
    return c;
}

// The module answers nothing: only its presence matters here.
class SilentModule final : public IExternalPasswordModule {
public:
    // Reports user -1 and returns 1, whatever the module is asked.
    int16_t Login(int16_t* userId) override {
        *userId = -1;
        return 1;
    }
    int16_t IsMemberOfGroup(int16_t, int32_t) override { return 1; }
    int16_t GroupOfMenuPosition(int16_t, unsigned char*, int16_t*) override { return 1; }
    int16_t HasAllRights(int16_t) override { return 1; }
    void Close() override {}
};

// A row: the line, the preset result cell, the cell expected after it (the preset itself for a
// command without a result), the effect the row checks after the line (given the result), the
// error it leaves, whether its method runs in the record form, and whether the result's kind
// alone is expected (its value is the effect's to check).
struct Row {
    std::string line;
    ValueCell preset;
    ValueCell expected;
    // Left empty, it means that the row has no effect to check.
    std::function<bool(const ValueCell&)> effect = {};
    int16_t error = 0;
    bool inForm = false;
    bool kindOnly = false;
};

// An effect that does not look at the result.
template <typename F> std::function<bool(const ValueCell&)> Holds(F f) {
    // The callable is captured by value, because the rows keep it long after the expression that
    // built it has ended.
    return [f](const ValueCell&) { return f(); };
}

// The kinds must match before any value is looked at, so a text and a string of the same bytes
// differ, as do a longint 7 and a real 7.
bool SameCell(const ValueCell& e, const ValueCell& g) {
    if (e.fType != g.fType) return false;
    switch (e.fType) {
    case K::kBoolean:
        return e.uValue.fBoolean == g.uValue.fBoolean;
    case K::kLongint:
    case K::kTime: {
        const int32_t a = e.uValue.fLongint;
        const int32_t b = g.uValue.fLongint;
        return a == b;
    }
    // Exact comparison is enough here, as the expected reals, such as 1.5 and 7, have exact binary
    // forms.
    case K::kReal: {
        const double a = e.uValue.fReal;
        const double b = g.uValue.fReal;
        return a == b;
    }
    case K::kDate:
        return e.uValue.fDate.fDay == g.uValue.fDate.fDay &&
               e.uValue.fDate.fMonth == g.uValue.fDate.fMonth &&
               e.uValue.fDate.fYear == g.uValue.fDate.fYear;
    case K::kText:
    case K::kString:
        return TextBytesOf(e) == TextBytesOf(g);
    // For other kinds, the undefined one among them, an equal kind is all that is compared.
    default:
        return true;
    }
}

class DispatcherCommandsTest : public kztest::CommandLineTest {
protected:
    void SetUp() override {
        CommandLineTest::SetUp();
        PutVariable("vNothing", UndefinedCell());
        PutVariable("sDate", kztest::LiteralCell("2004-04-07T10:20:30"));
        PutVariable("bEmpty", BlobCell("\x01", true));
        // The length is given explicitly because a literal holding just a zero byte would convert
        // to an empty string.
        PutVariable("bZero", BlobCell(std::string(1, '\0'), false));
        PutVariable("bOne", BlobCell("\x01", false));
        MakeSecurityManager();
        // The century is cleared before and after each test, since the rows change it and it
        // outlives the fixture.
        ClearDefaultCentury();
        InstallListCommandServices();
        InstallLanguageFormServices();
        // The tests get a tool bar of their own; the previous pointer is put aside and restored in
        // TearDown.
        fKeptToolBar = gToolBar;
        gToolBar = new ToolBarKz;
    }
    void TearDown() override {
        delete gToolBar;
        gToolBar = fKeptToolBar;
        RemoveLanguageFormServices();
        // The list has to be freed while the list services are still installed, so this precedes
        // their removal. fList stays 0 when the row that makes the list has not run.
        if (fList) ListCommandServices().Free(fList, false);
        RemoveListCommandServices();
        DestroySecurityManager();
        ClearDefaultCentury();
        AppState() = ApplicationState();
        CommandLineTest::TearDown();
    }
    // Runs the rows strictly in order on shared state, so a row may build on those before it. The
    // checks are not fatal: a failing row is reported by its line and the next ones still run.
    void RunRows(const std::vector<Row>& rows) {
        for (const Row& row : rows) {
            Handle line = kztest::TokenizedLine(nullptr, row.line);
            MethodContext shape;
            // Without a form context the line runs as if no record form were in use, and a request
            // to the form must then leave fForm unchanged.
            shape.formContext = row.inForm ? static_cast<VFormContext*>(&fForm) : nullptr;
            const kztest::LineOutcome out =
                kztest::RunCommandLine(line, row.preset, {}, nullptr, &shape);
            DisposeHandle(line);
            EXPECT_EQ(row.error, out.error) << row.line;
            if (row.kindOnly) {
                EXPECT_EQ(row.expected.fType, out.result.fType) << row.line;
            } else {
                EXPECT_TRUE(SameCell(row.expected, out.result)) << row.line;
            }
            // The effect is checked right after its own line, before a later row can change the
            // same state.
            if (row.effect) {
                EXPECT_TRUE(row.effect(out.result)) << row.line << ": its effect";
            }
        }
    }
    // The list the rows make, freed at the end.
    int32_t fList = 0;
    ToolBarKz* fKeptToolBar = nullptr;
    // One form serves the whole table, so its fields carry over: the key that one row sets is what
    // the next row reads.
    saisierec fForm{nullptr, Handle(nullptr)};
};

// Both outputs start at -1, which no row expects, so a call that wrote nothing could not pass for
// a century or a pivot.
int16_t Century() {
    int16_t century = -1;
    int16_t pivot = -1;
    GetDefaultCentury(&century, &pivot);
    return century;
}

int16_t Pivot() {
    int16_t century = -1;
    int16_t pivot = -1;
    GetDefaultCentury(&century, &pivot);
    return pivot;
}

TEST_F(DispatcherCommandsTest, EachShortCommandGivesItsResultAndEffect) {
    // These presets also choose the result's kind for some commands: Platform Code gives a real 7
    // into a real cell and a longint 7 into a longint cell, while Square Root gives a real even
    // into a longint cell.
    const ValueCell u = UndefinedCell();
    const ValueCell l = LongCell(-1);
    const ValueCell r = RealCell(-1);
    int beeps = kzplat::Beeps();
    // The beeps made since the previous row that counted them.
    auto beepsMade = [&beeps](int made) {
        return Holds([&beeps, made] {
            const int now = kzplat::Beeps();
            const bool same = now - beeps == made;
            beeps = now;
            return same;
        });
    };
    // The setting is in ticks, 60 to the second, after rounding: 2 gives 120 and 2.6 gives 3 * 60
    // = 180. Negative input gives 0, and 2147483647 stays at that value instead of overflowing.
    auto tickSetting = [](int32_t ticks) {
        return Holds([ticks] { return gCurrentProcessRecord->tickSetting == ticks; });
    };
    // The expected pairs show how input is brought into range: a pivot of 130 becomes 30, a pivot
    // of -5 or a missing one becomes 0, and a century of -3 becomes 0.
    auto century = [](int16_t c, int16_t p) {
        return Holds([c, p] { return Century() == c && Pivot() == p; });
    };
    auto noSystemError = Holds([] { return AppState().lastSystemError == noErr; });
    // The new list is live; the lines name it as lList.
    auto liveList = [this](const ValueCell& result) {
        fList = result.uValue.fLongint;
        PutVariable("lList", LongCell(fList));
        return fList != 0 && ListCommandServices().IsLive(fList);
    };
    // Compares four form fields at once, so a request that touches a neighbouring field fails too.
    // Accepting after cancelling must set entryCancelled back to 0, because both rows act on the
    // same form.
    auto form = [this](uint8_t done, uint8_t cancelled, uint8_t action, int32_t key) {
        return Holds([this, done, cancelled, action, key] {
            return fForm.entryDone == done && fForm.entryCancelled == cancelled &&
                   fForm.action == action && fForm.entryKey == key;
        });
    };
    // Builds a text of one byte even for code 0. In the form a cleared key therefore reads as one
    // zero byte, whereas outside it the command gives an empty text.
    auto keystroke = [](int32_t code) { return kztest::TextCell(std::string(1, char(code))); };
    // Must outlive its use by the security manager, which receives its address below and is closed
    // before the test returns.
    SilentModule module;
    // The order matters: the list must be made before lList is used, and each Current Keystroke in
    // the form reads what the Set Keystroke before it left.
    const std::vector<Row> rows = {
        {"Today", u, DateCell(7, 4, 2004), noSystemError},
        {"Time Of Day", u, TimeCell(57960), noSystemError},
        {"Negation(True)", u, BooleanCell(false)},
        {"Negation(False)", u, BooleanCell(true)},
        {"Is Undefined(vNothing)", u, BooleanCell(true)},
        {"Is Undefined(0)", u, BooleanCell(false)},
        {"Text To Time(\"16:06:00\")", u, TimeCell(57960)},
        {"Text To Date(\"2004-04-07T10:20:30\")", u, DateCell(7, 4, 2004)},
        {"Text To Date(sDate)", u, DateCell(7, 4, 2004)},
        {"Beep", u, u, beepsMade(1)},
        {"Beep()", u, u, beepsMade(1)},
        {"Beep(0)", u, u, beepsMade(0)},
        {"Beep(-4)", u, u, beepsMade(0)},
        {"Beep(2.6)", u, u, beepsMade(1)},
        {"Quiet Stop", u, u, {}, kErrorTreatedAsAbort},
        {"No Operation", l, l},
        {"Empty Step", l, l},
        {"Suppress Progress", u, u, Holds([] { return gCurrentProcessRecord->hideMessages == 1; })},
        {"Allow Progress", u, u, Holds([] { return gCurrentProcessRecord->hideMessages == 0; })},
        {"Current User Name", u, kztest::TextCell("")},
        {"True", u, BooleanCell(true)},
        {"False", u, BooleanCell(false)},
        {"Table Count", l, LongCell(0)},
        {"Set Tick Setting(-5)", u, u, tickSetting(0)},
        {"Set Tick Setting(2)", u, u, tickSetting(120)},
        {"Set Tick Setting(2.6)", u, u, tickSetting(180)},
        {"Set Tick Setting(2147483647)", u, u, tickSetting(2147483647)},
        {"Boolean Of Handle(bEmpty)", u, BooleanCell(false)},
        {"Boolean Of Handle(bZero)", u, BooleanCell(false)},
        {"Boolean Of Handle(bOne)", u, BooleanCell(true)},
        {"Boolean Of Handle(\"A\")", u, BooleanCell(true)},
        {"Boolean Of Handle(3)", u, BooleanCell(false)},
        {"Current Form Event", l, LongCell(0)},
        {"Set Default Century(0;130)", u, u, century(0, 30)},
        {"Set Default Century(20;-5)", u, u, century(20, 0)},
        {"Set Default Century(19)", u, u, century(19, 0)},
        {"Set Default Century(-3;45)", u, u, century(0, 45)},
        {"Show Tool Bar", u, u, Holds([] { return gToolBar->IsShown(); })},
        {"Hide Tool Bar", u, u, Holds([] { return !gToolBar->IsShown(); })},
        {"Runs Compiled", u, BooleanCell(false)},
        {"Tick Count", l, l, {}, 0, false, true},
        {"Menu Bar Height", u, r, {}, 0, false, true},
        {"Empty Clipboard", u, u},
        {"Platform Code", r, RealCell(7)},
        {"Platform Code", l, LongCell(7)},
        {"Square Root(2.25)", u, RealCell(1.5)},
        {"Square Root(2.25)", l, RealCell(1.5)},
        {"Is Valid List(0)", u, BooleanCell(false)},
        {"Secondary Click", u, BooleanCell(false)},
        {"Contextual Click", u, BooleanCell(false)},
        {"Clear OK", u, u, Holds([] { return CommandOK() == 0; })},
        {"New Hierarchical List", l, l, liveList, 0, false, true},
        {"Is Valid List(lList)", u, BooleanCell(true)},
        {"Is Valid List(lList+1)", u, BooleanCell(false)},
        {"Set Keystroke(\"\")", u, u, form(0, 0, 0, 0)},
        {"Set Keystroke(\"xyz\")", u, u, form(0, 0, 0, 0)},
        {"Current Keystroke", u, kztest::TextCell("")},
        {"Set Keystroke(\"xyz\")", u, u, form(0, 0, 0, 'x'), 0, true},
        {"Current Keystroke", u, keystroke('x'), {}, 0, true},
        {"Set Keystroke(\"\")", u, u, form(0, 0, 0, 0), 0, true},
        {"Current Keystroke", u, keystroke(0), {}, 0, true},
        {"Go To First Page", u, u, form(0, 0, 0, 0), 0, true},
        {"Go To Last Page", u, u, form(0, 0, 0, 0), 0, true},
        {"Cancel Form", u, u, form(0, 0, 0, 0)},
        {"Cancel Form", u, u, form(1, 1, kStandardActionCancel, 0), 0, true},
        {"Accept Form", u, u, form(1, 0, kStandardActionAccept, 0), 0, true},
        {"Is Unknown User(1)", u, BooleanCell(true)},
    };
    // Starts from 1 so that the 0 found after Clear OK is the command's doing.
    SetCommandOK(1);
    RunRows(rows);
    // The external password module answers for the users: none is unknown.
    ASSERT_EQ(noErr, gSecurityManager->OpenProviderWith(&module));
    // User 1 was unknown in the last row of the table above; with the module open the same line
    // gives False, and so do 99 and -5.
    RunRows({
        {"Is Unknown User(1)", u, BooleanCell(false)},
        {"Is Unknown User(99)", u, BooleanCell(false)},
        {"Is Unknown User(-5)", u, BooleanCell(false)},
    });
    gSecurityManager->Close();
}

// The value cells given to the dispatcher as they are (a line's evaluation would copy their
// blocks): a block cut to no bytes keeps the byte it held behind its end, which is not read.
TEST_F(DispatcherCommandsTest, ABlockOfNoBytesReadsAsFalse) {
    // Its zeroed value has a null handle, which the command must read as false.
    ValueCell nullText{};
    nullText.fType = K::kText;
    const struct {
        const char* what;
        ValueCell parameter;
        bool expected;
    } rows[] = {
        {"a BLOB cut to no bytes", BlobCell("\x01", true), false},
        {"a BLOB of a 1", BlobCell("\x01", false), true},
        {"a BLOB of a 0", BlobCell(std::string(1, '\0'), false), false},
        {"a text without a block", nullText, false},
    };
    for (const auto& row : rows) {
        // The dispatcher takes pointers to cells it may change, so the const row's cell is copied
        // into a local first.
        ValueCell parameter = row.parameter;
        void* const parameters[1] = {&parameter};
        ValueCell result = UndefinedCell();
        // The dispatcher finds the command's number and its result cell in these globals, so both
        // are set before the call.
        gCurrentCommandNumber = 294;
        gCommandResultCell = &result;
        ExecuteBuiltinCommand(parameters, 1);
        // The result cell is local to this pass of the loop, and the global must not keep pointing
        // to it.
        gCommandResultCell = nullptr;
        EXPECT_TRUE(SameCell(BooleanCell(row.expected), result)) << row.what;
        // The blocks made by BlobCell are disposed of here, once the result has been checked; the
        // text cell has none.
        if (Handle h = parameter.uValue.fBlob.fHandle; h && parameter.fType == K::kBlob)
            DisposeHandle(h);
    }
}

// 826 answers the open structure's "dusr" -1 long: 0 without a structure, without the setting
// or with one too short to hold a long.
TEST_F(DispatcherCommandsTest, TheStructuresUserSettingIsItsDusrLong) {
    const auto run = [&] {
        // The preset -7 tells a command that answers 0 from one that writes nothing.
        ValueCell result = LongCell(-7);
        gCurrentCommandNumber = 826;
        gCommandResultCell = &result;
        ExecuteBuiltinCommand(nullptr, 0);
        gCommandResultCell = nullptr;
        return result.uValue.fLongint;
    };
    EXPECT_EQ(0, run()) << "no structure";
    kztest::TempFolder folder{"dusr"};
    CreatePseudoResManager();
    FSSpec spec;
    // The file does not exist yet, so fnfErr is the expected answer; the spec is still filled in
    // and serves to create the file.
    ASSERT_EQ(fnfErr, MakeFSSpecFromPath(folder.Colon("Base").c_str(), &spec, false));
    const int16_t ref = PseudoCreateResFile(&spec, 0x4B7A3036, 0x42415335);
    CPseudoResFile* structure = PseudoFindResFile(ref);
    ASSERT_NE(nullptr, structure);
    // From here on the file counts as the open structure, which is where the command looks for the
    // setting.
    PseudoSetStructureFile(structure);
    EXPECT_EQ(0, run()) << "no setting";
    constexpr ResType kUserSetting = 0x64757372; // 'dusr'
    // Read as a short these bytes would be 7, so the 0 expected below shows that a setting under
    // four bytes is ignored.
    const uint8_t two[] = {0, 7};
    ASSERT_TRUE(structure->AddResourceFromData(two, 2, kUserSetting, -1, 0));
    EXPECT_EQ(0, run()) << "a setting of two bytes";
    // The short setting goes first, because the next one is added under the same type and number.
    ASSERT_TRUE(structure->RemoveResourceByID(kUserSetting, -1, true));
    // The long is stored with its high byte first: 1 * 65536 + 226 * 256 + 64 = 123456.
    const uint8_t four[] = {0x00, 0x01, 0xE2, 0x40};
    ASSERT_TRUE(structure->AddResourceFromData(four, 4, kUserSetting, -1, 0));
    EXPECT_EQ(123456, run());
    // Drops the structure again, so that later tests start without one.
    ResetPseudoResources();
}

TEST_F(DispatcherCommandsTest, RandomNumbersStayInFifteenBits) {
    // The range is checked for both kinds of result, 2000 draws each: a longint preset gives a
    // longint, an undefined one a real.
    for (const ValueCell& preset : {LongCell(-1), UndefinedCell()}) {
        for (int i = 0; i < 2000; ++i) {
            const kztest::LineOutcome out = Run("Random Number", preset);
            // Either kind ends up as a double, which holds a 32-bit integer exactly, so the same
            // bounds serve both.
            const double value = out.result.fType == K::kLongint ? out.result.uValue.fLongint
                                                                 : out.result.uValue.fReal;
            ASSERT_EQ(preset.fType == K::kLongint ? K::kLongint : K::kReal, out.result.fType);
            ASSERT_GE(value, 0);
            ASSERT_LE(value, 32767);
        }
    }
}

} // namespace
