// A dialog's scalar variables by name, read and written with the dialog's variables switched
// in, its table read and written directly, the enabled state, the name comparison and the
// area handlers, over real variable tables of a real process record.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cmath>
#include <cstring>
#include <string>

#include "ByValue.h"
#include "DialogsTestSupport.h"
#include "PascalStrings.h"
#include "dialogs/DialKzEngine.h"
#include "dialogs/DialKzVariables.h"
#include "forms/definitions/RuntimeRecords.h"
#include "language/LanguageArrays.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "pluginhost/PluginAreaCalls.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"

using kztest::PascalText;
using kztest::PStr;

namespace {

using K = ValueKind;

// The helpers build value cells by hand and store them in the table of fRecord, so a getter is
// checked against a known cell and not against its own setter. Get answers a copy of the cell, but
// a handle in that copy is still the table's: it must not be disposed by a test, and it dies when
// a setter replaces the value.
class DialKzVariablesTest : public kzdialogtest::DialogRecordTest {
protected:
    // Area handler registrations are kept outside the dialog's record, so they are cleared here;
    // otherwise one test's registration could be found by the next.
    void AfterTheDialog() override { ClearAreaHandlers(); }
    // Stores the cell in the dialog's own table (the table takes what it owns).
    void Put(const char* name, const ValueCell& cell) {
        // The last argument makes the table free the old value first. A failed ASSERT leaves only
        // this helper, not the test that called it, so the test goes on without the variable.
        ASSERT_TRUE(DialKzSetVariable(fRecord, name, &cell, true));
    }
    void PutReal(const char* name, double value) {
        ValueCell cell{};
        cell.fType = K::kReal;
        cell.uValue.fReal = value;
        Put(name, cell);
    }
    void PutLong(const char* name, int32_t value) {
        ValueCell cell{};
        cell.fType = K::kLongint;
        cell.uValue.fLongint = value;
        Put(name, cell);
    }
    // The handle is not disposed here because Put hands it to the table. The size field is 16 bits
    // wide, so the text must not be longer than 32767 characters; no end mark is stored.
    void PutText(const char* name, const std::string& text) {
        ValueCell cell{};
        Handle h = NewHandle(Size(text.size()));
        std::memcpy(*h, text.data(), text.size());
        cell.fType = K::kText;
        cell.uValue.fText.fSize = int16_t(text.size());
        cell.uValue.fText.fHandle = h;
        Put(name, cell);
    }
    // A long array of three elements with the selected element.
    void PutLongArray(const char* name, int16_t selected) {
        // The elements are counted from 1, so element 1 is 10 and element 3 is 30. The selection
        // is written straight into the cell after the elements are appended and is not checked
        // against their number.
        ValueCell cell{};
        ASSERT_TRUE(InitEmptyLongArray(cell));
        for (int32_t v : {10, 20, 30})
            ASSERT_TRUE(AppendNumberArrayElement(cell, v));
        cell.uValue.fArray.fCurrent = selected;
        Put(name, cell);
    }
    void PutTextArray(const char* name, const std::string& element) {
        ValueCell cell{};
        ASSERT_TRUE(InitEmptyTextArray(cell));
        Handle h = NewHandle(Size(element.size()));
        std::memcpy(*h, element.data(), element.size());
        ASSERT_TRUE(AppendTextArrayElementFromHandle(cell, h));
        // The array holds its own copy of the element, so the handle made for the append is still
        // this helper's to free. The array itself goes to the table with Put.
        DisposeHandle(h);
        cell.uValue.fArray.fCurrent = 1;
        Put(name, cell);
    }
    // Whether the variable was found is not passed on. A test that must know if a process variable
    // exists calls GetVariableValueByName itself.
    ValueCell ProcessVariable(const char* name) {
        ValueCell cell{};
        GetVariableValueByName(kVariableScopeProcess, PStr(name), &cell);
        return cell;
    }
};

// A kind without a number reads as 0 and so does a missing name, so a result of 0 does not tell
// whether the variable exists. The text "12" is not parsed, and the array answers 3, its
// selection, not 30, the element selected.
TEST_F(DialKzVariablesTest, GetLongReadsEachKindItsOwnWay) {
    PutReal("vNegative", -2.7);
    PutReal("vPositive", 2.9);
    PutLong("vLong", 7);
    PutLongArray("aList", 3);
    PutText("vText", "12");
    ValueCell date{};
    date.fType = K::kDate;
    date.uValue.fDate = CellDate{1, 2, 2003};
    Put("vDate", date);
    const struct {
        const char* name;
        int32_t expected;
    } rows[] = {
        {"vNegative", -2},                             // truncated toward zero
        {"vPositive", 2},  {"vLong", 7}, {"aList", 3}, // the selected element number
        {"vText", 0},      {"vDate", 0}, {"vMissing", 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.expected, DialKzGetLong(fRecord, row.name)) << row.name;
}

// An array keeps its kind when a number is set on it: only fCurrent changes. This differs from a
// text, which a number replaces altogether.
TEST_F(DialKzVariablesTest, SetLongOnAnArraySelectsAndKeepsTheElements) {
    PutLongArray("aList", 1);
    DialKzSetLong(fRecord, "aList", 2);
    ValueCell list = Get("aList");
    ASSERT_EQ(K::kArrayLongint, list.fType);
    EXPECT_EQ(2, kztest::ByValue(list.uValue.fArray.fCurrent));
    EXPECT_EQ(3, kztest::ByValue(list.uValue.fArray.fNbElements));
    EXPECT_EQ(10, GetNumberArrayElement(list, 1));
    EXPECT_EQ(30, GetNumberArrayElement(list, 3));
    // A number set on a real selects its truncation; the same elements still.
    DialKzSetReal(fRecord, "aList", -1.9);
    // Read again because list is a copy whose fCurrent still holds 2. The selection is not held
    // within the elements: -1.9 is cut to -1 and stored, though the array has only elements 1 to
    // 3.
    list = Get("aList");
    EXPECT_EQ(-1, kztest::ByValue(list.uValue.fArray.fCurrent));
    EXPECT_EQ(3, kztest::ByValue(list.uValue.fArray.fNbElements));
}

TEST_F(DialKzVariablesTest, ASetterThatChangesTheKindFreesTheOldValue) {
    PutText("vValue", "old text");
    // The handle is noted before the setter runs, as the cell no longer holds it afterwards. From
    // then on it is only asked about, never dereferenced.
    Handle old = Get("vValue").uValue.fText.fHandle.get();
    // The handle must be live at this point, or finding it dead after the setter would prove
    // nothing.
    ASSERT_TRUE(kzplat::IsLiveHandle(old));
    DialKzSetLong(fRecord, "vValue", 5);
    EXPECT_FALSE(kzplat::IsLiveHandle(old));
    EXPECT_EQ(K::kLongint, Get("vValue").fType);
    EXPECT_EQ(5, DialKzGetLong(fRecord, "vValue"));
    // A missing variable is made by a setter.
    DialKzSetReal(fRecord, "vNew", 1.5);
    EXPECT_EQ(K::kReal, Get("vNew").fType);
    EXPECT_DOUBLE_EQ(1.5, DialKzGetReal(fRecord, "vNew"));
}

// Unlike DialKzGetLong, which answers an array's selection, DialKzGetReal answers 0 for it:
// "aList" has element 2 selected and still reads as 0.0.
TEST_F(DialKzVariablesTest, GetRealReadsLongsAndRealsOnly) {
    PutLong("vLong", -4);
    PutReal("vReal", 2.25);
    PutLongArray("aList", 2);
    EXPECT_DOUBLE_EQ(-4.0, DialKzGetReal(fRecord, "vLong"));
    EXPECT_DOUBLE_EQ(2.25, DialKzGetReal(fRecord, "vReal"));
    EXPECT_DOUBLE_EQ(0.0, DialKzGetReal(fRecord, "aList"));
    EXPECT_DOUBLE_EQ(0.0, DialKzGetReal(fRecord, "vMissing"));
}

// A Pascal string has one length byte, hence the limit of 255 and the buffers of 256 bytes. The
// text of 300 characters is cut to its first 255, and the same limit holds for an array's selected
// element.
TEST_F(DialKzVariablesTest, GetStringAnswersAtMost255Characters) {
    const std::string long300(300, 'x');
    PutText("vText", long300);
    PutTextArray("aTexts", long300);
    PutText("vShort", "hello");
    PutLong("vLong", 3);
    ValueCell strings{};
    ASSERT_TRUE(InitEmptyStringArray(strings, 80));
    ASSERT_TRUE(AppendTextArrayElement(strings, PStr("one")));
    ASSERT_TRUE(AppendTextArrayElement(strings, PStr("two")));
    // Selects the second element, as the getter reads an array through its selection: with 1 here
    // it would answer "one".
    strings.uValue.fArray.fCurrent = 2;
    Put("aStrings", strings);
    const struct {
        const char* name;
        std::string expected;
    } rows[] = {
        {"vText", std::string(255, 'x')},
        {"aTexts", std::string(255, 'x')}, // a text element of 300 characters
        {"vShort", "hello"},
        {"aStrings", "two"},
        {"vLong", ""},
        {"vMissing", ""},
    };
    for (const auto& row : rows) {
        uint8_t out[256];
        // The filling shows a getter that writes nothing: a length byte of 0xAA would read as a
        // string of 170 characters, where the rows for a long and a missing variable expect an
        // empty one.
        std::memset(out, 0xAA, sizeof out);
        DialKzGetString(fRecord, row.name, out);
        EXPECT_EQ(row.expected, PascalText(out)) << row.name;
    }
    // Reading does not convert a long to digits, but writing a string changes the variable's kind
    // to text.
    DialKzSetString(fRecord, "vLong", PStr("now text"));
    EXPECT_EQ(K::kText, Get("vLong").fType);
    uint8_t out[256];
    DialKzGetString(fRecord, "vLong", out);
    EXPECT_EQ("now text", PascalText(out));
}

// The limit is 32000, below the 32767 that the 16-bit size field could hold, so a handle of 32767
// bytes is cut too. The cut shortens the caller's own handle, not a copy, which is why
// GetHandleSize is checked on h itself.
TEST_F(DialKzVariablesTest, SetTextCutsAHandleOverTheTextLimit) {
    const struct {
        Size size;
        Size kept;
    } rows[] = {{40000, 32000}, {32000, 32000}, {32767, 32000}, {10, 10}, {0, 0}};
    for (const auto& row : rows) {
        // No row disposes this handle: the variable owns it once set, and the next row's text
        // replaces it.
        Handle h = NewHandle(row.size);
        ASSERT_NE(nullptr, h);
        // A repeating alphabet, so that the comparison below notices bytes that were shifted or
        // lost, which a single repeated letter would not show.
        for (Size i = 0; i < row.size; ++i)
            (*h)[i] = char('a' + i % 26);
        DialKzSetText(fRecord, "vText", h);
        const ValueCell text = Get("vText");
        ASSERT_EQ(K::kText, text.fType) << row.size;
        EXPECT_EQ(row.kept, kztest::ByValue(text.uValue.fText.fSize)) << row.size;
        EXPECT_EQ(h, kztest::ByValue(text.uValue.fText).fHandle.get())
            << "the variable takes the handle";
        EXPECT_EQ(row.kept, GetHandleSize(h)) << row.size;
        // Read back whole, as a new handle (an empty one for a text whose handle is empty).
        Handle back = DialKzGetText(fRecord, "vText");
        // The answer is a second handle with the same bytes. It belongs to the caller, so
        // disposing it leaves the variable's text as it was.
        ASSERT_NE(nullptr, back);
        EXPECT_EQ(row.kept, GetHandleSize(back));
        EXPECT_NE(h, back);
        EXPECT_EQ(0, std::memcmp(*h, *back, size_t(row.kept)));
        DisposeHandle(back);
    }
    // A null handle still makes the variable a text, of size 0 and with no handle. Reading it
    // answers null, whereas the row of size 0 above has a handle and answers a new, empty one.
    DialKzSetText(fRecord, "vText", nullptr);
    EXPECT_EQ(K::kText, Get("vText").fType);
    EXPECT_EQ(0, kztest::ByValue(Get("vText").uValue.fText.fSize));
    EXPECT_EQ(nullptr, DialKzGetText(fRecord, "vText"));
}

// An empty element answers null, not an empty handle, so for an array null can mean an empty text
// as well as no text. Callers must check for null before they use or dispose the answer.
TEST_F(DialKzVariablesTest, GetTextAnswersTextsElementsAndNothingElse) {
    PutTextArray("aTexts", "element");
    PutLong("vLong", 9);
    PutTextArray("aEmpty", "");
    const struct {
        const char* name;
        const char* expected; // null: no handle
    } rows[] = {
        {"aTexts", "element"}, {"vLong", nullptr}, {"aEmpty", nullptr}, {"vMissing", nullptr}};
    for (const auto& row : rows) {
        Handle h = DialKzGetText(fRecord, row.name);
        if (!row.expected) {
            EXPECT_EQ(nullptr, h) << row.name;
            continue;
        }
        ASSERT_NE(nullptr, h) << row.name;
        EXPECT_EQ(std::string(row.expected), std::string(*h, size_t(GetHandleSize(h))));
        DisposeHandle(h);
    }
}

TEST_F(DialKzVariablesTest, DatesTimesAndPictures) {
    DialKzSetDate(fRecord, "vDate", 29, 12, 2026);
    int16_t d = 0, m = 0, y = 0;
    DialKzGetDate(fRecord, "vDate", &d, &m, &y);
    EXPECT_EQ(29, d);
    EXPECT_EQ(12, m);
    EXPECT_EQ(2026, y);
    // The three variables still hold 29, 12 and 2026 from the read above. If the getter left them
    // alone for a missing name, the sum would be 2067, so it must write zeros.
    DialKzGetDate(fRecord, "vMissing", &d, &m, &y);
    EXPECT_EQ(0, d + m + y);
    DialKzSetTime(fRecord, "vTime", 3600);
    EXPECT_EQ(3600, DialKzGetTime(fRecord, "vTime"));
    // A date is not converted to a time: the wrong kind reads as 0.
    EXPECT_EQ(0, DialKzGetTime(fRecord, "vDate"));
    Handle picture = NewHandle(12);
    DialKzSetPictureHandle(fRecord, "vPicture", picture);
    const ValueCell cell = Get("vPicture");
    EXPECT_EQ(K::kPicture, cell.fType);
    // The caller gives no size; the cell's 12 comes from the handle. The variable keeps that same
    // handle, so the test does not dispose it.
    EXPECT_EQ(12, kztest::ByValue(cell.uValue.fPicture.fSize));
    EXPECT_EQ(picture, kztest::ByValue(cell.uValue.fPicture).fHandle.get());
}

// The same name exists in both tables with different values, 1 in the process's and 42 in the
// dialog's, so a call that used the wrong table would show at once.
TEST_F(DialKzVariablesTest, TheDialogsOwnVariablesAreSwitchedInAndOutAgain) {
    ValueCell outside{};
    outside.fType = K::kLongint;
    outside.uValue.fLongint = 1;
    SetVariableValueByName(kVariableScopeProcess, PStr("vCount"), &outside);
    DialKzSetLong(fRecord, "vCount", 42);
    EXPECT_EQ(42, DialKzGetLong(fRecord, "vCount"));
    EXPECT_EQ(1, kztest::ByValue(ProcessVariable("vCount").uValue.fLongint))
        << "the process keeps its own";
    // After the calls, the table in use for the process scope must again be the process's own;
    // otherwise later code of the process would read and write the dialog's variables.
    EXPECT_EQ(fProcess.processVariables, GetVariableTable(kVariableScopeProcess));
    // The three bytes are joined with "or", so the result is 0 only if none of them has a bit left
    // set.
    EXPECT_EQ(0, fProcess.dialogFlags2[0] | fProcess.dialogFlags2[1] | fProcess.dialogFlags2[2]);
}

TEST_F(DialKzVariablesTest, ASharedVariablesRecordReadsAndWritesTheProcesssOwn) {
    // With false the record gets no variables of its own, so its getters and setters reach the
    // process's table. The test made this record besides fRecord and must close it itself.
    DialKzRecord* shared = DialKzNewDialog(false);
    ASSERT_NE(nullptr, shared);
    ValueCell outside{};
    outside.fType = K::kLongint;
    outside.uValue.fLongint = 11;
    SetVariableValueByName(kVariableScopeProcess, PStr("vShared"), &outside);
    EXPECT_EQ(11, DialKzGetLong(shared, "vShared"));
    DialKzSetLong(shared, "vShared", 12);
    DialKzSetString(shared, "vWritten", PStr("from the dialog"));
    EXPECT_EQ(12, kztest::ByValue(ProcessVariable("vShared").uValue.fLongint));
    uint8_t out[256];
    ValueToString255(ProcessVariable("vWritten"), out);
    EXPECT_EQ("from the dialog", PascalText(out));
    DialKzCloseDialog(shared, false);
}

TEST_F(DialKzVariablesTest, SetEnableMarksTheVariableChangedOnlyWhenTheStateChanges) {
    PutLong("bOK", 0);
    EXPECT_TRUE(DialKzIsEnabled(fRecord, "bOK"));
    // Reads the variable's change stamp. The rows only ask whether it differs from the one before
    // the call, not by how much it moved.
    const auto stamp = [&] { return GetVariableStamp(*fRecord->variables, PStr("bOK")); };
    // The rows depend on their order, as each starts from the state the one before left: enabled,
    // enabled, disabled, disabled, and enabled again at the end.
    const struct {
        bool enable;
        bool changes;
        bool enabledAfter;
    } rows[] = {
        {true, false, true}, // the current state: nothing marked
        {false, true, false},
        {false, false, false},
        {true, true, true},
    };
    for (const auto& row : rows) {
        const int32_t before = stamp();
        DialKzSetEnable(fRecord, "bOK", row.enable);
        EXPECT_EQ(row.changes, stamp() != before) << row.enable;
        EXPECT_EQ(row.enabledAfter, DialKzIsEnabled(fRecord, "bOK"));
        EXPECT_EQ(0, DialKzGetLong(fRecord, "bOK")) << "the value stays";
    }
    // A missing variable is neither made nor enabled.
    DialKzSetEnable(fRecord, "vMissing", false);
    EXPECT_EQ(nullptr, FindVariable(*fRecord->variables, PStr("vMissing")));
    // A missing variable answers the same as a disabled one.
    EXPECT_FALSE(DialKzIsEnabled(fRecord, "vMissing"));
}

TEST_F(DialKzVariablesTest, GetAndSetVariableWorkOnTheTableItself) {
    ValueCell missing{};
    EXPECT_FALSE(DialKzGetVariable(fRecord, "vNone", &missing));
    EXPECT_EQ(K::kUndefined, missing.fType);
    PutText("vText", "first");
    Handle first = Get("vText").uValue.fText.fHandle.get();
    // Without clear first the old value is the caller's to free; with it the table frees it.
    ValueCell second{};
    second.fType = K::kLongint;
    second.uValue.fLongint = 2;
    ASSERT_TRUE(DialKzSetVariable(fRecord, "vText", &second, true));
    EXPECT_FALSE(kzplat::IsLiveHandle(first));
    EXPECT_EQ(2, kztest::ByValue(Get("vText").uValue.fLongint));
    // Nothing reached the process's table.
    EXPECT_FALSE(GetVariableValueByName(kVariableScopeProcess, PStr("vText"), &missing));
}

TEST_F(DialKzVariablesTest, AValueStoredAgainIsNotFreed) {
    // The variable's own handle given back, through the setter and through the table.
    PutText("vText", "kept");
    // Clearing the old value before storing the new one would free this very handle and then store
    // it dead. The setters must therefore notice that old and new are the same.
    Handle own = Get("vText").uValue.fText.fHandle.get();
    DialKzSetText(fRecord, "vText", own);
    // Stops the test here if the handle was freed, since the lines below would read through it.
    ASSERT_TRUE(kzplat::IsLiveHandle(own));
    EXPECT_EQ(own, kztest::ByValue(Get("vText").uValue.fText).fHandle.get());
    ValueCell same = Get("vText");
    ASSERT_TRUE(DialKzSetVariable(fRecord, "vText", &same, true));
    ASSERT_TRUE(kzplat::IsLiveHandle(own));
    uint8_t out[256];
    DialKzGetString(fRecord, "vText", out);
    EXPECT_EQ("kept", PascalText(out));
}

TEST_F(DialKzVariablesTest, AForgedHandleIsNeverTaken) {
    char* notAMasterPointer = nullptr;
    // Has the type of a handle but points to a local variable, not to a block from NewHandle. Had
    // the table taken it, freeing the variable later would dispose an address on the stack.
    Handle forged = &notAMasterPointer;
    DialKzSetText(fRecord, "vText", forged);
    const ValueCell text = Get("vText");
    EXPECT_EQ(K::kText, text.fType);
    // The variable is still made and has the right kind; only the content is dropped, leaving size
    // 0 and no handle.
    EXPECT_EQ(0, kztest::ByValue(text.uValue.fText.fSize));
    EXPECT_EQ(nullptr, kztest::ByValue(text.uValue.fText).fHandle.get());
    DialKzSetPictureHandle(fRecord, "vPicture", forged);
    EXPECT_EQ(K::kPicture, Get("vPicture").fType);
    EXPECT_EQ(nullptr, kztest::ByValue(Get("vPicture").uValue.fPicture).fHandle.get());
    // A handle freed already (and not given out again) likewise.
    Handle freed = NewHandle(8);
    // Nothing may be allocated between this and the setter below: a new handle could get the same
    // address, which would then count as live.
    DisposeHandle(freed);
    DialKzSetText(fRecord, "vFreed", freed);
    EXPECT_EQ(nullptr, kztest::ByValue(Get("vFreed").uValue.fText).fHandle.get());
}

// Case is ignored but the length counts: a name that is only the start of the other is not equal,
// whichever side is the shorter. The two functions differ in the order of their arguments.
TEST_F(DialKzVariablesTest, NamesCompareAsTheSystemComparesThem) {
    const struct {
        const char* pascal;
        const char* zero;
        bool equal;
    } rows[] = {{"bOK", "bOK", true}, {"bOK", "bok", true},     {"bOK", "bOK2", false},
                {"", "", true},       {"vName", "vNam", false}, {"VNAME", "vname", true}};
    for (const auto& row : rows) {
        EXPECT_EQ(row.equal, DialKzNameEquals(PStr(row.pascal), row.zero)) << row.pascal;
        EXPECT_EQ(row.equal, DialKzNameEquals2(row.zero, PStr(row.pascal))) << row.pascal;
    }
    // Null on either side equals nothing and is not read.
    EXPECT_FALSE(DialKzNameEquals(nullptr, "x"));
    EXPECT_FALSE(DialKzNameEquals(PStr("x"), nullptr));
}

// Whether the variable took the text: a record that is not live or no name leaves the handle
// the caller's, so that the caller can free it.
TEST_F(DialKzVariablesTest, SettingATextAnswersWhetherTheVariableTookIt) {
    // Holds a real table but was not made by the engine. The refusal therefore rests on the record
    // itself, not on what its fields contain.
    DialKzRecord forged{};
    forged.variables = fRecord->variables;
    struct Row {
        const char* what;
        DialKzRecord* record;
        const char* name;
        bool taken;
    };
    const Row rows[] = {
        {"a forged record", &forged, "vText", false},
        {"no record", nullptr, "vText", false},
        {"no name", fRecord, "", false},
        {"the record's variable", fRecord, "vText", true},
    };
    for (const Row& row : rows) {
        Handle text = NewHandle(12);
        EXPECT_EQ(DialKzSetText(row.record, row.name, text), row.taken) << row.what;
        // Live in both cases: a refused call must not free the handle, and an accepted one keeps
        // it in the variable.
        EXPECT_TRUE(kzplat::IsLiveHandle(text)) << row.what;
        // Freed only when refused. In the last row the variable owns the handle, and disposing it
        // here would free it twice.
        if (!row.taken) DisposeHandle(text);
    }
}

TEST_F(DialKzVariablesTest, NullAndForgedRecordsDoNothing) {
    // A record the engine did not make, holding the real table: never used.
    DialKzRecord forged{};
    forged.variables = fRecord->variables;
    DialKzSetLong(&forged, "vForged", 1);
    DialKzSetEnable(&forged, "vForged", false);
    DialKzGotoPage(&forged, 2);
    DialKzShowHideVariable(&forged, "vForged", false);
    EXPECT_EQ(0, DialKzSetAreaHandler(&forged, "vArea", nullptr, 0));
    // Looked up through the real record, since the forged one shares its table: anything a refused
    // call had written would be found there.
    EXPECT_EQ(nullptr, FindVariable(*fRecord->variables, PStr("vForged")));
    EXPECT_EQ(nullptr, FindVariable(*fRecord->variables, PStr("vArea#")));
    EXPECT_EQ(0, DialKzGetLong(&forged, "vForged"));
    // The calls without a result are checked only by returning; a null record must not be
    // dereferenced.
    DialKzSetLong(nullptr, "v", 1);
    DialKzSetText(nullptr, "v", nullptr);
    DialKzSetEnable(nullptr, "v", false);
    EXPECT_EQ(0, DialKzGetLong(nullptr, "v"));
    EXPECT_EQ(nullptr, DialKzGetText(nullptr, "v"));
    EXPECT_FALSE(DialKzIsEnabled(nullptr, "v"));
    EXPECT_EQ(0, DialKzSetAreaHandler(nullptr, "vArea", nullptr, 0));
}

// The area handler: the registration's id, never an address, is what "<area>#" holds.
int gHandlerCalls = 0;
void CountingHandler(int32_t* reference, const uint8_t*, const PA_Rect*, PA_Event* event) {
    ++gHandlerCalls;
    *reference = 5;
    // The handler's answer goes back through this field: CallPluginAreaEvent leaves the 31 in the
    // message of the event it was given.
    event->fMessage = 31;
}

// Tells the handler calls which dialog is current. It is asked for an address only and does not
// own the dialog.
class CurrentDialogIs final : public IAreaHandlerDialogs {
public:
    const void* CurrentDialog() override { return dialog; }
    const void* dialog = nullptr;
};

// The handler is reached in steps: the area's name leads to the variable "vArea#", the number
// there to a registration, and the registration to the function. Because the variable holds a
// number and not an address, a wrong value finds no registration and nothing is called.
TEST_F(DialKzVariablesTest, TheAreaHandlerIsRegisteredAndOnlyItsIdIsStored) {
    CurrentDialogIs current;
    current.dialog = fRecord;
    SetAreaHandlerDialogs(&current);
    FormRecordHandle area = NewActiveObjectRecord();
    ASSERT_NE(nullptr, area);
    auto* a = RecordAs<ActiveObjectRecord>(area);
    a->displayKind = 11;
    // Six bytes: the length byte and the five letters of "vArea".
    std::memcpy(a->variableName, PStr("vArea").buf, 6);

    const int32_t id = DialKzSetAreaHandler(fRecord, "vArea", CountingHandler, 0);
    ASSERT_NE(0, id);
    EXPECT_EQ(id, DialKzGetLong(fRecord, "vArea#"));
    // The lookup takes the dialog and the area's name besides the id.
    EXPECT_EQ(CountingHandler, FindAreaHandler(id, fRecord, PStr("vArea")));

    // The dialog's variables are switched in around the call, since "vArea#" is in the dialog's
    // table and not in the process's. The save and the restore must stay paired, or the process
    // would be left with the dialog's table. The event starts zeroed, so the message answered
    // comes from the call.
    const auto call = [&] {
        DialKzSaveRecord save{};
        DialKzSaveVariables(fRecord, &save);
        EventRecord event{};
        event.what = 6;
        CallPluginAreaEvent(reinterpret_cast<Handle>(area), &event, kPluginAreaCallEvent);
        DialKzRestoreVariables(fRecord, &save);
        return uint32_t(event.message);
    };
    EXPECT_EQ(31u, call());
    EXPECT_EQ(1, gHandlerCalls);
    // Any other number written into the variable calls nothing: an address, a forged id.
    const int32_t forged[] = {int32_t(reinterpret_cast<intptr_t>(&CountingHandler)), id + 1, -1, 0};
    for (const int32_t value : forged) {
        DialKzSetLong(fRecord, "vArea#", value);
        EXPECT_EQ(uint32_t(kPluginAreaNotServed), call()) << value;
    }
    EXPECT_EQ(1, gHandlerCalls);
    // Written back, the id serves again.
    DialKzSetLong(fRecord, "vArea#", id);
    // Overwriting the variable did not end the registration, so the same id works without
    // registering again.
    EXPECT_EQ(31u, call());
    EXPECT_EQ(2, gHandlerCalls);
    // The pointer set above is to a local object, so it is withdrawn before that object goes out
    // of scope.
    SetAreaHandlerDialogs(nullptr);
    DisposeHandle(reinterpret_cast<Handle>(area));
}

} // namespace
