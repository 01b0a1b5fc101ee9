// The alert (41), confirmation (162) and request (163) commands run from method lines tokenized
// from text, their dialogs shown by the dialog engine on the application's forms "runAlert",
// "doconfirm" and "Ask2" and pressed or typed into as a user does: what the OK variable and the
// result then hold, what the dialog showed, how its buttons fit their titles, the refusal while
// a list form draws its records, an abort, and the headless rule.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CommandLineRun.h"
#include "DialKzFixture.h"
#include "DialogPresses.h"
#include "DialogTyping.h"
#include "OperatorCells.h"
#include "PascalStrings.h"
#include "TestLineEvaluator.h"
#include "commands/AlertDialogs.h"
#include "commands/BlobParameters.h"
#include "commands/CommandDialogs.h"
#include "commands/TextCells.h"
#include "dialogs/CommandDialogServices.h"
#include "dialogs/DialKzEngine.h"
#include "dialogs/DialKzPressScript.h"
#include "forms/execution/VFormObjectIterator.h"
#include "forms/execution/saisierec.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "pluginhost/DispatchExternCall.h"
#include "shell/processes/ProcessSavedGlobals.h"
#include "shell/processes/ProcessTable.h"
#include "shell/processes/VKzVariables.h"
#include "shell/windows/AppWindows.h"
#include "shell/windows/WindowTable.h"

namespace {

using kzdialogtest::Act;
using kzdialogtest::Click;
using kzdialogtest::DialogString;
using kzdialogtest::Type;
using kzdialogtest::Typist;
using kztest::LineOutcome;

class AlertCommandsTest : public kztest::DialKzFixture {
protected:
    // The base fixture comes first and the dialog services last; TearDown undoes the steps in the
    // reverse order.
    void SetUp() override {
        DialKzFixture::SetUp();
        kztest::InstallCommandLines();
        InstallCommandDialogServices();
    }
    void TearDown() override {
        RemoveCommandDialogServices();
        kztest::RemoveCommandLines();
        DialKzFixture::TearDown();
    }
    // Runs the line; a text result is asked for.
    LineOutcome Run(const std::string& text) {
        // The tokenized line is a handle owned by this function, so it is disposed once the
        // command has run. The outcome is held by value and outlives it.
        Handle line = kztest::TokenizedLine(nullptr, text);
        const LineOutcome outcome = kztest::RunCommandLine(line, kztest::TextCell(""));
        DisposeHandle(line);
        return outcome;
    }
    // The OK flag and variable set to the value, as an earlier command leaves them.
    static void SetOK(int16_t ok) {
        // The flag and the variable are separate: the first call sets the flag, the second stores
        // it in the variable that the tests read as "OK".
        SetCommandOK(ok);
        StoreCommandOK();
    }
    static std::string ResultText(const LineOutcome& outcome) {
        const std::vector<uint8_t> bytes = TextBytesOf(outcome.result);
        return std::string(bytes.begin(), bytes.end());
    }

    kzdialogtest::EventMessageHost fHost;
};

// The bounds of the dialog's form object of that name.
Rect BoundsOf(DialKzRecord* dialog, const char* name) {
    // Walks the form's objects until a name matches exactly. Names are Pascal strings, with the
    // length in byte 0 and the characters from byte 1.
    VFormObjectIterator records(dialog->formContext->GetFormHeader());
    while (FormRecordHandle r = records.Next())
        if (std::string(reinterpret_cast<char*>((*r)->name + 1), (*r)->name[0]) == name)
            return (*r)->bounds;
    // A missing name fails the test but still returns an empty rectangle, so the caller can finish
    // its run.
    ADD_FAILURE() << name;
    return Rect{};
}

// The alert leaves OK as it was, which takes two rows to show, one from 0 and one from 1. The
// other two commands set it, and their rows start from the opposite value, so a command that left
// OK alone would fail.
TEST_F(AlertCommandsTest, ThePressedButtonSetsOKAsEachCommandSays) {
    const struct {
        const char* line;
        const char* form;
        std::vector<Act> acts;
        int16_t okBefore;
        int32_t okAfter;
        std::string result;
    } rows[] = {
        {"Show Alert(\"Saved.\")", "runAlert", {Click("bOK")}, 0, 0, ""},
        {"Show Alert(\"Saved.\")", "runAlert", {Click("bOK")}, 1, 1, ""},
        {"Ask Confirmation(\"Delete?\")", "doconfirm", {Click("bOK")}, 0, 1, ""},
        {"Ask Confirmation(\"Delete?\";\"Delete\";\"Keep\")",
         "doconfirm",
         {Click("bCancel")},
         1,
         0,
         ""},
        {"Ask For Text(\"Name?\";\"Ann\")", "Ask2", {Click("bOK")}, 0, 1, "Ann"},
        {"Ask For Text(\"Name?\")", "Ask2", {Type("Bob"), Click("bOK")}, 0, 1, "Bob"},
        {"Ask For Text(\"Name?\";\"Ann\")", "Ask2", {Type("x"), Click("bCancel")}, 1, 0, ""},
        {"Ask For Text(\"Name?\")", "Ask2", {Type("typed"), Click("bCancel")}, 1, 0, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        SetOK(row.okBefore);
        Typist typist;
        // The actions are scripted before the line runs, because Run returns only after the dialog
        // has closed.
        typist.Script(row.form, row.acts);
        const LineOutcome outcome = Run(row.line);
        EXPECT_EQ(0, outcome.error);
        EXPECT_EQ(0, typist.Presses().Left(row.form)) << "the dialog took its presses";
        EXPECT_EQ(row.okAfter, ProcessLong("OK"));
        // Only the request gives a text result. On a cancel that result is empty, even when a
        // default or typed text stood in the entry.
        if (std::string(row.form) == "Ask2") {
            EXPECT_EQ(row.result, ResultText(outcome));
        }
    }
}

// The request cuts both its message and its default text to 80 characters, so 200 and 120 become
// 80 each. The alert and the confirmation show up to 255.
TEST_F(AlertCommandsTest, TheDialogShowsTheMessageAndTheDefaultTextCut) {
    const std::string longMessage(200, 'm');
    const std::string longDefault(120, 'd');
    const struct {
        std::string line;
        const char* form;
        std::string message;
        std::string entry;
    } rows[] = {
        {"Ask For Text(\"" + longMessage + "\")", "Ask2", std::string(80, 'm'), ""},
        {"Ask For Text(\"Name?\";\"" + longDefault + "\")", "Ask2", "Name?", std::string(80, 'd')},
        {"Ask For Text(vLong)", "Ask2", std::string(80, 'm'), ""},
        {"Show Alert(vLong)", "runAlert", std::string(255, 'm'), ""},
        {"Ask Confirmation(vLong)", "doconfirm", std::string(255, 'm'), ""},
    };
    // A text variable of 300 characters: the alerts show its first 255.
    ValueCell text = kztest::TextCell(std::string(300, 'm'));
    ASSERT_TRUE(FindOrCreateVariable(*fProcess->processVariables, kztest::PStr("vLong"), &text));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line.substr(0, 40));
        kzdialogtest::DialogPresses presses;
        // No row expects "?", so a dialog that never opened, and so never reached the observer,
        // fails the comparison.
        std::string message = "?", entry = "?";
        // The texts are read while the dialog is open, since its record is not available once the
        // command has returned.
        presses.Observe([&](DialKzRecord* dialog, const std::string&) {
            message = DialogString(dialog, "mess0");
            entry = DialogString(dialog, "Ent0");
        });
        presses.Press(row.form, {"bOK"});
        const LineOutcome outcome = Run(row.line);
        EXPECT_EQ(row.message, message);
        EXPECT_EQ(row.entry, entry);
        if (std::string(row.form) == "Ask2") {
            // Accepting without typing gives the default back as it was cut: 80 characters of the
            // 120.
            EXPECT_EQ(row.entry, ResultText(outcome));
        }
    }
}

TEST_F(AlertCommandsTest, AWideAcceptTitleWidensOKAndMovesCancelAsMuch) {
    std::map<std::string, Rect> bounds;
    // Returns a copy of the map, so the first run's bounds survive when the second run overwrites
    // the shared one.
    const auto run = [&](const std::string& line) {
        kzdialogtest::DialogPresses presses;
        presses.Observe([&](DialKzRecord* dialog, const std::string&) {
            bounds["bOK"] = BoundsOf(dialog, "bOK");
            bounds["bCancel"] = BoundsOf(dialog, "bCancel");
        });
        presses.Press("doconfirm", {"bCancel"});
        (void)Run(line);
        return bounds;
    };
    const std::map<std::string, Rect> plain = run("Ask Confirmation(\"Go?\")");
    const std::map<std::string, Rect> wide =
        run("Ask Confirmation(\"Go?\";\"Replace every record of the table\";\"No\")");
    EXPECT_EQ(290, plain.at("bOK").left);
    EXPECT_EQ(190, plain.at("bCancel").left);
    // The growth is measured on OK's left edge. If that edge went from 290 to 200, grown would be
    // 90 and Cancel's left edge would have to go from 190 to 100.
    const int32_t grown = plain.at("bOK").left - wide.at("bOK").left;
    EXPECT_GT(grown, 60) << "the title is far wider than the button";
    EXPECT_EQ(plain.at("bOK").right, wide.at("bOK").right) << "the button grows to the left";
    EXPECT_EQ(grown, plain.at("bCancel").left - wide.at("bCancel").left);
    // Cancel moves by the same amount on both edges, so it keeps its width and its distance from
    // OK.
    EXPECT_EQ(grown, plain.at("bCancel").right - wide.at("bCancel").right);
}

TEST_F(AlertCommandsTest, WhileAListFormDrawsNoDialogShowsAndError79IsRaised) {
    for (const char* line :
         {"Show Alert(\"A\")", "Ask Confirmation(\"B\")", "Ask For Text(\"C\")"}) {
        SCOPED_TRACE(line);
        // OK starts at 1 and the confirmation and request are scripted to cancel, so a dialog that
        // did run would show up as a 0.
        SetOK(1);
        DialKzScriptPress("runAlert", "bOK");
        DialKzScriptPress("doconfirm", "bCancel");
        DialKzScriptPress("Ask2", "bCancel");
        // The flag is raised for the run only and lowered before the checks, so a failed check
        // cannot leave it set.
        fProcess->drawingFlag = 1;
        const LineOutcome outcome = Run(line);
        fProcess->drawingFlag = 0;
        EXPECT_EQ(kErrorDialogWhileDrawing, outcome.error);
        // One press left on each form proves that no dialog opened to take it.
        EXPECT_EQ(1, DialKzCountScriptedPresses(kztest::PStr("runAlert")));
        EXPECT_EQ(1, DialKzCountScriptedPresses(kztest::PStr("doconfirm")));
        EXPECT_EQ(1, DialKzCountScriptedPresses(kztest::PStr("Ask2")));
        EXPECT_EQ(1, ProcessLong("OK")) << "the OK flag is left as it was";
        // Without this the next line would find two presses on each form instead of one.
        DialKzClearPressScript();
    }
}

TEST_F(AlertCommandsTest, AnAbortCancelsTheDialog) {
    for (const char* line : {"Ask Confirmation(\"Quit?\")", "Ask For Text(\"Name?\";\"Ann\")"}) {
        SCOPED_TRACE(line);
        SetOK(1);
        // Both forms are scripted to accept although each line opens just one of them. The 0 in OK
        // therefore comes from the abort and not from a button.
        DialKzScriptPress("doconfirm", "bOK");
        DialKzScriptPress("Ask2", "bOK");
        // Raised before the command starts, so the dialog meets the abort from its first step.
        fProcess->abort = 1;
        const LineOutcome outcome = Run(line);
        fProcess->abort = 0;
        EXPECT_EQ(0, ProcessLong("OK")) << "an aborted dialog is cancelled";
        EXPECT_EQ("", ResultText(outcome));
        // Drops the press meant for the form that this line does not use.
        DialKzClearPressScript();
    }
}

TEST_F(AlertCommandsTest,
       HeadlessTheAlertsAcceptWithTheirMessageOnStandardErrorAndTheRequestCancels) {
    // With no handler for unscripted dialogs and no event source nothing could press a button, so
    // the commands have to answer by themselves.
    DialKzSetUnscriptedHandler(nullptr);
    DialKzSetEventSource(false);
    const struct {
        const char* line;
        int32_t ok;
        const char* said;
    } rows[] = {
        {"Show Alert(\"Backup done.\")", 0, "Backup done."},
        {"Ask Confirmation(\"Really go on?\")", 1, "Really go on?"},
        {"Ask For Text(\"Your name?\";\"Ann\")", 0, "Your name?"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        SetOK(0);
        // The capture surrounds the run alone and is read back before any check, so failure
        // messages are not swallowed by it.
        testing::internal::CaptureStderr();
        const LineOutcome outcome = Run(row.line);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(row.ok, ProcessLong("OK"));
        EXPECT_NE(std::string::npos, said.find(row.said)) << said;
        EXPECT_EQ("", ResultText(outcome));
    }
    // Restores the event source that was switched off at the start of the test.
    DialKzSetEventSource(true);
}

TEST_F(AlertCommandsTest, WithoutTheDialogsServiceNoDialogShowsAndTheAnswerIsCancelled) {
    RemoveCommandDialogServices();
    SetOK(1);
    DialKzScriptPress("doconfirm", "bOK");
    (void)Run("Ask Confirmation(\"Go?\")");
    EXPECT_EQ(0, ProcessLong("OK"));
    // The bOK press is still queued, so the 0 in OK was set without any dialog having run.
    EXPECT_EQ(1, DialKzCountScriptedPresses(kztest::PStr("doconfirm")));
    // The literal is split because a, b and c are hexadecimal digits and would otherwise be read
    // as part of the \x escape.
    Str255 text = "\x03"
                  "abc";
    EXPECT_FALSE(RunRequestDialog(kztest::PStr("Name?"), text, nullptr, nullptr));
    // Without the service the text is emptied, from length 3 to 0, unlike a dialog cancelled by
    // its user, which leaves the typed text in place.
    EXPECT_EQ(0, text[0]);
    DialKzClearPressScript();
    // Installed again so that TearDown finds the services it removes.
    InstallCommandDialogServices();
}

// A stop asked of a long operation before the request is put aside while the request runs
// (the dialog sees it clear) and comes back after, accepted or cancelled.
TEST_F(AlertCommandsTest, TheRequestRunsWithTheStopRequestPutAside) {
    class StopWatchingDialogs final : public ICommandDialogs {
    public:
        // Stands in for the dialog: it notes the stop request as it is during the call and enters
        // "Kim" whether it accepts or not. The cancelled pass thus shows that the command drops
        // the entered text.
        bool RunMessageDialog(const MessageDialogRequest&, unsigned char* entered) override {
            seen = gStopRequest;
            if (entered) kztest::SetPascal(entered, "Kim");
            return accept;
        }
        // 0xFF is neither the cleared nor the raised value, so a run that never reached the dialog
        // fails the check.
        uint8_t seen = 0xFF;
        bool accept = true;
    } watching;
    // The replacement is a local object, so the former one is kept and put back before this test
    // returns.
    ICommandDialogs* const kept = SetCommandDialogs(&watching);
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "accepted" : "cancelled");
        watching.accept = accept;
        watching.seen = 0xFF;
        // Raised again on each pass, so the check for 1 after the run does not depend on the pass
        // before.
        gStopRequest = 1;
        const LineOutcome outcome = Run("Ask For Text(\"Name?\")");
        EXPECT_EQ(0, outcome.error);
        EXPECT_EQ(0, watching.seen);
        EXPECT_EQ(1, gStopRequest);
        EXPECT_EQ(accept ? "Kim" : "", ResultText(outcome));
    }
    // The stop request is global and would otherwise stay raised after the test.
    gStopRequest = 0;
    SetCommandDialogs(kept);
}

// The text buffer works both ways: it goes in as the default and comes back with the entry. The
// return value alone tells a cancel, since the last row still yields "Zoe"; it is the command that
// turns this into an empty result.
TEST_F(AlertCommandsTest, RunRequestDialogGivesBackTheEnteredText) {
    const struct {
        const char* start;
        std::vector<Act> acts;
        bool accepted;
        std::string text;
    } rows[] = {
        {"Ann", {Click("bOK")}, true, "Ann"},
        {"", {Type("Zoe"), Click("bOK")}, true, "Zoe"},
        {"", {Type("Zoe"), Click("bCancel")}, false, "Zoe"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        Typist typist;
        typist.Script("Ask2", row.acts);
        Str255 text = {0};
        kztest::SetPascal(text, row.start);
        EXPECT_EQ(row.accepted, RunRequestDialog(kztest::PStr("Name?"), text, kztest::PStr(""),
                                                 kztest::PStr("")));
        EXPECT_EQ(row.text, kztest::PascalText(text));
    }
}

// A plug-in's request (407) runs the same dialog: its value string receives the text entered.
TEST_F(AlertCommandsTest, APluginsRequestRunsTheDialogAndGivesBackTheText) {
    const struct {
        std::vector<Act> acts;
        uint8_t accepted;
        std::string text;
    } rows[] = {
        {{Type("Zoe"), Click("bOK")}, 1, "Zoe"},
        {{Type("Zoe"), Click("bCancel")}, 0, "Zoe"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.accepted));
        Typist typist;
        typist.Script("Ask2", row.acts);
        // The block carries only the addresses of these strings, so they must stay in scope until
        // the call returns. The empty accept and cancel strings give no titles of their own.
        Str255 message = {0}, value = {0}, accept = {0}, cancel = {0};
        kztest::SetPascal(message, "Name?");
        EngineBlock block{};
        block.fParam1 = reinterpret_cast<intptr_t>(message);
        block.fParam2 = reinterpret_cast<intptr_t>(value);
        block.fParam3 = reinterpret_cast<intptr_t>(accept);
        block.fParam4 = reinterpret_cast<intptr_t>(cancel);
        // The request's number is passed negated.
        DispatchExternCall(-407, &block);
        EXPECT_EQ(block.fError, 0);
        // The button arrives in this field, 1 for OK and 0 for Cancel, while fError stays 0 for
        // both.
        EXPECT_EQ(block.fManyToOne, row.accepted);
        EXPECT_EQ(row.text, kztest::PascalText(value));
    }
    // Without a message or a value nothing runs.
    EngineBlock none{};
    // A zeroed block has null addresses for its message and value, and the answer stays 0.
    DispatchExternCall(-407, &none);
    EXPECT_EQ(none.fManyToOne, 0);
}

TEST_F(AlertCommandsTest, TheDialogsWindowTypeFollowsTheFirstDocumentWindow) {
    EXPECT_EQ(5, AlertDialogWindowType()) << "no window";
    // The window made with the type, the type the window table records for it (what the first
    // document window's type is read as: below 4 gives 5) and the dialog's type.
    const struct {
        int16_t frontType;
        int32_t tableType;
        int16_t dialogType;
    } rows[] = {{1, 4, 1}, {4, 1, 5}, {5, 4, 1}, {6, 1, 5}};
    // With a front window of type 1 the table records 4, and the dialog gets type 1. With type 4
    // the table records 1, which is below 4, and the dialog gets type 5.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.frontType);
        Rect r{100, 100, 200, 300};
        WindowRef window = CreateAppWindow(&r, false, kztest::PStr("Front"), true, row.frontType, 0,
                                           nullptr, kFirstWindowOfClass, false, 0);
        ASSERT_NE(nullptr, window);
        // Checked before the dialog's type, so a failure shows whether the table or the choice
        // made from it is off.
        EXPECT_EQ(row.tableType, GetWindowTypeCode(window));
        EXPECT_EQ(row.dialogType, AlertDialogWindowType());
        // Each window goes before the next row starts, so the one just created is the only one
        // this test has open.
        HideAndDisposeWindow(window);
    }
}

} // namespace
