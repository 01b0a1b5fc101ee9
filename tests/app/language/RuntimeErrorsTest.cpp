// Runtime errors: the code kept, the first error of a line winning, the error dialog's texts, its
// buttons as a script hits them, and the line's selection.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "DesignAccess.h"
#include "LanguageTestSupport.h"
#include "PascalStrings.h"
#include "TestLineEvaluator.h"
#include "TokenTestSupport.h"
#include "access/VSecurityManager.h"
#include "language/CompiledMode.h"
#include "language/MethodRuns.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "shell/globals/ShellServices.h"
#include "shell/processes/ProcessRecords.h"
#include "storage/DataFile.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"

namespace {

using kztest::PStr;

std::string Text(const unsigned char* p) {
    return p ? std::string(reinterpret_cast<const char*>(p + 1), p[0]) : std::string();
}

// The dialogs of the shell as a script answers them: each run is noted with its texts and the
// objects it shows disabled, and the script's button is hit unless it is disabled.
class ScriptedDialogs final : public IShellDialogs {
public:
    struct Run {
        std::string form, message, line;
        std::vector<std::string> disabled;
        bool focused = false;
        int16_t start = 0, end = 0;
    };
    bool RunFormDialogWithTexts(const unsigned char* form, WindowRef, const FormDialogText* texts,
                                int32_t count, FormDialogExchange* exchange) override {
        Run run;
        run.form = Text(form);
        for (int32_t i = 0; i < count; ++i) {
            if (Text(texts[i].variable) == "mess0") run.message = Text(texts[i].text);
            if (Text(texts[i].variable) == "mess1") run.line = Text(texts[i].text);
        }
        bool hitDisabled = false;
        if (exchange) {
            for (int32_t i = 0; i < exchange->disabledCount; ++i) {
                run.disabled.push_back(Text(exchange->disabled[i]));
                if (run.disabled.back() == fHit) hitDisabled = true;
            }
            run.focused = exchange->focus && Text(exchange->focus) == "mess1";
            run.start = exchange->selectionStart;
            run.end = exchange->selectionEnd;
            exchange->hit[0] = 0;
            if (!hitDisabled && !fHit.empty()) {
                exchange->hit[0] = static_cast<unsigned char>(fHit.size());
                std::memcpy(exchange->hit + 1, fHit.data(), fHit.size());
            }
        }
        fRuns.push_back(run);
        return !fHit.empty();
    }
    std::string fHit;
    std::vector<Run> fRuns;
};

class RuntimeErrorsTest : public kztest::LanguageTest {
protected:
    void SetUp() override {
        kztest::LanguageTest::SetUp();
        fRecord = new taskuser;
        gCurrentProcessRecord = fRecord;
        // No method runs: the context block of an earlier test's process is gone.
        SetCurrentMethodContext(nullptr);
        gLanguageRuntimeError = 0;
        gUserBreakFlag = 0;
        SetShellDialogs(&fDialogs);
    }
    void TearDown() override {
        ResetCompiledMode();
        SetShellDialogs(nullptr);
        SetOpenDataFile(nullptr);
        gCurrentProcessRecord = nullptr;
        delete fRecord;
        gLanguageRuntimeError = 0;
        gUserBreakFlag = 0;
        kztest::LanguageTest::TearDown();
    }
    taskuser* fRecord = nullptr;
    ScriptedDialogs fDialogs;
};

TEST_F(RuntimeErrorsTest, ANegativeCodeIsKeptAsAThousandAndItsMagnitude) {
    fRecord->dialogsAllowed = 0;
    RaiseRuntimeError(-43);
    EXPECT_EQ(gLanguageRuntimeError, 1043);
    EXPECT_TRUE(fDialogs.fRuns.empty());
    // Through the dialog, closed without a button.
    gLanguageRuntimeError = 0;
    fRecord->dialogsAllowed = 1;
    RaiseRuntimeError(-43);
    EXPECT_EQ(gLanguageRuntimeError, 1043);
    ASSERT_EQ(fDialogs.fRuns.size(), 1u);
    EXPECT_EQ(fDialogs.fRuns[0].form, "s_mess");
    EXPECT_EQ(fDialogs.fRuns[0].message, "The file was not found.");
}

TEST_F(RuntimeErrorsTest, TheFirstErrorOfALineWinsAndShowsAlone) {
    RaiseRuntimeErrorAtLine(kErrorIndexOutOfRange);
    RaiseRuntimeErrorAtLine(kErrorNotAVariable);
    RaiseRuntimeError(-108);
    EXPECT_EQ(gLanguageRuntimeError, kErrorIndexOutOfRange);
    ASSERT_EQ(fDialogs.fRuns.size(), 1u);
    EXPECT_EQ(fDialogs.fRuns[0].message, "The element index is out of range.");
}

// No dialog for a process with an error method, without dialogs, or with alerts suppressed: the
// code is recorded.
TEST_F(RuntimeErrorsTest, WithoutDialogsTheCodeIsRecordedSilently) {
    const struct {
        const char* what;
        void (*set)(taskuser&);
    } cases[] = {
        {"error method", [](taskuser& r) { r.errorMethodFlag = 1; }},
        {"no dialogs", [](taskuser& r) { r.dialogsAllowed = 0; }},
        {"alerts suppressed", [](taskuser& r) { r.alertSuppression = 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        taskuser record;
        c.set(record);
        gCurrentProcessRecord = &record;
        gLanguageRuntimeError = 0;
        fDialogs.fHit = "bContinue";
        RaiseRuntimeError(kErrorCannotTakeHandle);
        EXPECT_EQ(gLanguageRuntimeError, kErrorCannotTakeHandle);
        EXPECT_TRUE(fDialogs.fRuns.empty());
    }
    gCurrentProcessRecord = fRecord;
}

// Each button as the script hits it: what the current error becomes and whether the user break
// is raised. The trace button needs a trace list that is not empty; the edit button also needs
// design access, which no user has without a structure.
TEST_F(RuntimeErrorsTest, EachButtonOfTheDialog) {
    const struct {
        const char* hit;
        int32_t traceEntries;
        uint8_t abort;
        int16_t error;
        uint8_t userBreak;
    } cases[] = {
        {"bContinue", -1, 0, 0, 0},
        {"bTrace", -1, 0, kErrorNotAnArray, 0}, // no trace list: disabled
        {"bTrace", 0, 0, kErrorNotAnArray, 0},  // an empty one
        {"bTrace", 3, 0, 0, 0},
        {"bEdit", 3, 0, kErrorNotAnArray, 0}, // no design access: disabled
        {"", 3, 0, kErrorNotAnArray, 0},      // closed another way
        {"bContinue", -1, 1, kErrorNotAnArray, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.hit) + " " + std::to_string(c.traceEntries));
        fDialogs.fRuns.clear();
        fDialogs.fHit = c.hit;
        fRecord->traceListEntries = c.traceEntries;
        fRecord->abort = c.abort;
        gLanguageRuntimeError = 0;
        gUserBreakFlag = 0;
        RaiseRuntimeError(kErrorNotAnArray);
        EXPECT_EQ(gLanguageRuntimeError, c.error);
        EXPECT_EQ(gUserBreakFlag, c.userBreak);
        ASSERT_EQ(fDialogs.fRuns.size(), 1u);
        const auto& d = fDialogs.fRuns[0].disabled;
        const bool traceDisabled = std::find(d.begin(), d.end(), "bTrace") != d.end();
        EXPECT_EQ(traceDisabled, c.traceEntries <= 0);
        EXPECT_NE(std::find(d.begin(), d.end(), "bEdit"), d.end());
    }
    fRecord->abort = 0;
}

// With design access the edit button is enabled next to the trace button: hit, it keeps the
// error and raises the user break, which the method loop turns into 2001. The process's
// edit-block flag and the lack of a trace list still keep it off.
TEST_F(RuntimeErrorsTest, TheEditButtonWithDesignAccess) {
    kztest::DesignAccess access;
    ASSERT_TRUE(HasDesignAccess());
    const struct {
        int32_t traceEntries;
        uint8_t editBlocked;
        bool editEnabled;
        int16_t error;
        uint8_t userBreak;
    } cases[] = {
        {3, 0, true, kErrorNotAnArray, 1},
        {3, 1, false, kErrorNotAnArray, 0},
        {0, 0, false, kErrorNotAnArray, 0},
        {-1, 0, false, kErrorNotAnArray, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.traceEntries) + " " + std::to_string(c.editBlocked));
        fDialogs.fRuns.clear();
        fDialogs.fHit = "bEdit";
        fRecord->traceListEntries = c.traceEntries;
        fRecord->editBlocked = c.editBlocked;
        gLanguageRuntimeError = 0;
        gUserBreakFlag = 0;
        RaiseRuntimeError(kErrorNotAnArray);
        EXPECT_EQ(gLanguageRuntimeError, c.error);
        EXPECT_EQ(gUserBreakFlag, c.userBreak);
        ASSERT_EQ(fDialogs.fRuns.size(), 1u);
        const auto& d = fDialogs.fRuns[0].disabled;
        EXPECT_EQ(std::find(d.begin(), d.end(), "bEdit") == d.end(), c.editEnabled);
    }
    fRecord->editBlocked = 0;
    // In a method: the line's error becomes the user break, and the method stops there.
    kztest::TestLineEvaluator evaluator;
    int after = 0;
    evaluator.onStatement = [&after](const std::string& name) { after += name == "after"; };
    fRecord->traceListEntries = 3;
    fDialogs.fRuns.clear();
    gLanguageRuntimeError = 0;
    gUserBreakFlag = 0;
    Handle lines = kztest::MethodLinesOf(nullptr, {"raise:=52", "after"});
    RunMethodLinesWithContext(lines, -2, nullptr, nullptr, 0, 0, nullptr, kNoParameterCells,
                              nullptr, 1);
    kztest::DisposeMethodLines(lines);
    EXPECT_EQ(fDialogs.fRuns.size(), 1u);
    EXPECT_EQ(gLanguageRuntimeError, kErrorUserBreak);
    EXPECT_EQ(gUserBreakFlag, 0);
    EXPECT_EQ(after, 0);
}

// A table number names the table of the "^" only when the open structure has that table.
TEST_F(RuntimeErrorsTest, TheCaretNamesOnlyATableOfTheStructure) {
    DataFileContext db;
    db.fTableList = NewTableList(2);
    ASSERT_NE(db.fTableList, nullptr);
    db.fTableNames = NewHandleClear(64);
    ASSERT_NE(db.fTableNames, nullptr);
    std::memcpy(*db.fTableNames,
                "\x06"
                "People",
                7);
    std::memcpy(*db.fTableNames + 32,
                "\x06"
                "Orders",
                7);
    SetOpenDataFile(&db);
    const struct {
        int16_t table;
        const char* message;
    } cases[] = {
        {2, "The table Orders cannot be used."}, {1, "The table People cannot be used."},
        {0, "The table ^ cannot be used."},      {3, "The table ^ cannot be used."},
        {-1, "The table ^ cannot be used."},     {32767, "The table ^ cannot be used."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        uint8_t message[256];
        RuntimeErrorMessage(-1, c.table, nullptr, 0, message);
        EXPECT_EQ(Text(message), c.message);
    }
    SetOpenDataFile(nullptr);
    uint8_t message[256];
    RuntimeErrorMessage(-1, 1, nullptr, 0, message);
    EXPECT_EQ(Text(message), "The table ^ cannot be used.");
    DisposeHandle(db.fTableNames);
    DisposeHandle(db.fTableList);
}

TEST_F(RuntimeErrorsTest, TheExpectedItemsMessage) {
    // Item n of the names is parameter kind n of the built-in commands' syntax.
    const uint8_t codes[] = {11, 0, 1, 20};
    uint8_t message[256];
    RuntimeErrorMessage(kErrorNotAVariable, 0, codes, 4, message);
    EXPECT_EQ(Text(message), "Expected here: a variable or a number or \"*\".");
    RuntimeErrorMessage(kErrorNotAVariable, 0, nullptr, 0, message);
    EXPECT_EQ(Text(message), "This parameter must be a variable.");
}

// A position in the line is widened to one character: the next while more than two characters
// follow it, else the previous one unless it is at the start; a range stays as it is.
TEST_F(RuntimeErrorsTest, TheLineSelection) {
    const struct {
        const char* text;
        int16_t start, end;
        int16_t selectedStart, selectedEnd;
    } cases[] = {
        {"abcdefghij", 0, 0, 0, 1},
        {"abcdefghij", 9, 9, 8, 9},
        {"abcdefghij", 7, 7, 7, 8},
        {"abcdefghij", 8, 8, 7, 8},
        {"abcdefghij", 10, 10, 9, 10},
        {"abcdefghij", 2, 5, 2, 5},
        {"ab", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
        {"abcdefghij", 40, 50, 9, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.start));
        ErrorLineText line;
        line.text[0] = static_cast<uint8_t>(std::strlen(c.text));
        std::memcpy(line.text + 1, c.text, line.text[0]);
        line.start = c.start;
        line.end = c.end;
        ErrorDialogLine dialog;
        ShowErrorLine(&dialog, &line);
        EXPECT_EQ(Text(dialog.text), c.text);
        EXPECT_FALSE(dialog.enterable);
        EXPECT_TRUE(dialog.focused);
        EXPECT_EQ(dialog.start, c.selectedStart);
        EXPECT_EQ(dialog.end, c.selectedEnd);
    }
    // Without a line (and not compiled) the line stays empty.
    ErrorDialogLine dialog;
    ShowErrorLine(&dialog, nullptr);
    EXPECT_EQ(dialog.text[0], 0);
    EXPECT_FALSE(dialog.focused);
}

// Every code the language raises names a message of its own in the runtime errors' list.
TEST_F(RuntimeErrorsTest, EveryRaisedCodeHasItsMessage) {
    const int16_t codes[] = {1,  7,  8,  11, 12, 13, 14, 15, 18, 21, 24, 30, 37, 38, 40, 44,
                             45, 46, 48, 49, 50, 52, 53, 54, 55, 56, 58, 59, 60, 61, 64, 70};
    std::set<std::string> messages;
    for (const int16_t code : codes) {
        fDialogs.fRuns.clear();
        gLanguageRuntimeError = 0;
        RaiseRuntimeError(code, 0, nullptr, -1);
        ASSERT_EQ(fDialogs.fRuns.size(), 1u) << code;
        EXPECT_FALSE(fDialogs.fRuns[0].message.empty()) << code;
        EXPECT_TRUE(messages.insert(fDialogs.fRuns[0].message).second) << code;
    }
    gLanguageRuntimeError = 0;
}

// The dialog shows the failing line's text, not enterable, with the error position selected.
TEST_F(RuntimeErrorsTest, TheDialogShowsTheLine) {
    kztest::TestStructure structure;
    Handle line = kztest::Tokenized(&structure, nullptr, "a:=b+c");
    ASSERT_NE(line, nullptr);
    const std::string text = kztest::TextOf(&structure, nullptr, line);
    ASSERT_GT(text.size(), 3u);
    RaiseRuntimeError(48, 0, line, -1);
    ASSERT_EQ(fDialogs.fRuns.size(), 1u);
    EXPECT_EQ(fDialogs.fRuns[0].message, "This line cannot be run.");
    EXPECT_EQ(fDialogs.fRuns[0].line, text);
    EXPECT_TRUE(fDialogs.fRuns[0].focused);
    EXPECT_EQ(fDialogs.fRuns[0].start, 0);
    EXPECT_EQ(fDialogs.fRuns[0].end, 1);
    EXPECT_EQ(gLanguageRuntimeError, 48);
    DisposeHandle(line);
}

// A compiled method's place, as the compiled code answers it.
std::string gCompiledMethodName;
int32_t gCompiledLine = 0;
int gPlaceRequests = 0;
void AnswerCompiledPlace(void*) {
    if (gCompiledCodeRequest != kCompiledRequestCurrentPlace) return;
    ++gPlaceRequests;
    auto* request = static_cast<CompiledPlaceRequest*>(gCompiledCodeData);
    kztest::SetPascal(request->name, gCompiledMethodName);
    request->line = gCompiledLine;
}

// Without a line, a compiled method shows its name and line number; with no name answered, or
// interpreted, the line object stays empty.
TEST_F(RuntimeErrorsTest, ACompiledMethodShowsItsPlace) {
    gCompiledCodeCallback = AnswerCompiledPlace;
    gCompiledMethodName = "Compute_Totals";
    gCompiledLine = 27;
    gPlaceRequests = 0;
    ErrorDialogLine dialog;
    ShowErrorLine(&dialog, nullptr);
    EXPECT_EQ(Text(dialog.text), "Method: Compute_Totals\rLine: 27");
    EXPECT_FALSE(dialog.focused);
    EXPECT_EQ(gPlaceRequests, 1);
    // Through the dialog, where the edit and trace buttons stay off while compiled.
    fRecord->traceListEntries = 3;
    RaiseRuntimeError(kErrorNotAnArray);
    ASSERT_EQ(fDialogs.fRuns.size(), 1u);
    EXPECT_EQ(fDialogs.fRuns[0].line, "Method: Compute_Totals\rLine: 27");
    EXPECT_FALSE(fDialogs.fRuns[0].focused);
    EXPECT_EQ(fDialogs.fRuns[0].disabled, (std::vector<std::string>{"bTrace", "bEdit"}));
    gCompiledMethodName.clear();
    ShowErrorLine(&dialog, nullptr);
    EXPECT_EQ(dialog.text[0], 0);
    ResetCompiledMode();
    gCompiledMethodName = "Compute_Totals";
    ShowErrorLine(&dialog, nullptr);
    EXPECT_EQ(dialog.text[0], 0);
    EXPECT_EQ(gPlaceRequests, 3);
}

} // namespace
