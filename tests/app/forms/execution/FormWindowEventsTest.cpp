// The record form's event handler over a two-page fixture form compiled from its text: scripted
// event sequences against their expected trace (the form and error methods run through a
// recording line evaluator), the pending work after events, the gates, and the bad input.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FormEventFixture.h"
#include "PascalStrings.h"
#include "forms/execution/FormExecutionServices.h"
#include "forms/execution/FormWindowEvents.h"
#include "forms/execution/VFormContext.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/VFormScroller.h"
#include "language/CompiledMode.h"
#include "language/MethodRuns.h"
#include "language/ProcessLanguageGlobals.h"
#include "shell/globals/ShellServices.h"
#include "shell/processes/FormStack.h"
#include "shell/processes/ProcessEvents.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/windows/PluginWindows.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/core/ProcessWideState.h"

namespace {

using kztest::FormEventFixture;
using kztest::kErrorMethodId;
using kztest::kFormMethodId;
using kztest::TestRecordForm;

// Gives these tests a suite name of their own. Open, Send, the trace, the line callback fOnLine
// and the last event sent, fLast, are all taken from the shared fixture.
class FormWindowEventsTest : public FormEventFixture {};

// The window gets 20 pixels wider and taller, as a grow or a zoom leaves it.
void GrowWindow(WindowRef window) {
    Rect port;
    GetWindowPortBounds(window, &port);
    // The final false keeps SizeWindow from adding the new area to the update region. Only the
    // window changes here; the form hears of it when the test sends WindowResized.
    SizeWindow(window, int16_t(port.right - port.left + 20), int16_t(port.bottom - port.top + 20),
               false);
}

// --- the scripted sequence ---

TEST_F(FormWindowEventsTest, AScriptedEntryRunsAgainstItsTrace) {
    // The notes of this test go into the same list to which the fixture's evaluator adds its
    // method lines, so the comparison at the end also checks the order of method runs and state
    // changes.
    std::vector<std::string>& trace = fTrace;
    auto note = [&](const std::string& s) { trace.push_back(s); };
    auto state = [&](const char* after) {
        note(std::string(after) + ": live " + std::to_string(fContext->live) + " page " +
             std::to_string(fContext->GetCurrentPage()) + " done " +
             std::to_string(fContext->entryDone) + " cancelled " +
             std::to_string(fContext->entryCancelled));
    };
    // 16: the form loads and shows its start page.
    Send(FormMessage::OpenForm);
    // The form gets its method only after opening, so the trace starts with the state line and not
    // with a method run for the opening.
    fContext->GiveFormMethod();
    state("16");
    // 18: an idle takes the pending page 2 and hands the pending error to the error method.
    fContext->pendingPage = 2;
    fRecord->pendingAlertError = 55;
    Send(FormMessage::IdleForm);
    state("18");
    // 1: a mouse down delivers the pending drop. At (0, 0) it lies in the menu bar, whose menu
    // is left without a choice.
    fContext->dropPending = 1;
    kzplat::ScriptPopUp(0);
    Send(mouseDown);
    note("1: drop pending " + std::to_string(fContext->dropPending));
    // 19: the entry passes.
    Send(FormMessage::ValidateEntry, 7);
    // The event went out with 7 as its message, so the 0 noted here is the handler's answer and
    // not the input.
    note("19: message " + std::to_string(fLast.message));
    // 22: the unload sends form event 24; a pending page waits past the structural kinds.
    fContext->pendingPage = 1;
    Send(FormMessage::UnloadRecord);
    state("22");
    // 21: the next record loads.
    Send(FormMessage::LoadRecord);
    state("21");
    note("21: pending page " + std::to_string(fContext->pendingPage));
    // 17: the form closes; its sub-record forms hear form event 24 first.
    Send(FormMessage::CloseForm);
    state("17");
    // 40 "QUIT": nothing for the form.
    Send(FormMessage::CommandMessage, kQuitCommand);
    // The command is the first event since the unload whose housekeeping takes a pending page. The
    // lines for 22, 21 and 17 therefore still show page 2, and the last line shows page 1.
    state("40");
    const std::vector<std::string> expected = {
        "16: live 1 page 1 done 0 cancelled 0",
        "method 1002 event 0",
        "18: live 1 page 2 done 0 cancelled 0",
        "1: drop pending 0",
        "19: message 0",
        "method 9001 event 24",
        "22: live 1 page 2 done 0 cancelled 0",
        "21: live 1 page 2 done 0 cancelled 0",
        "21: pending page 1",
        "method 9001 event 24",
        "17: live 1 page 2 done 0 cancelled 0",
        "40: live 1 page 1 done 0 cancelled 0",
    };
    // The whole list is compared, so a method run too many fails the test just as a missing one
    // does.
    EXPECT_EQ(expected, trace);
    EXPECT_EQ(0, fRecord->pendingAlertError);
}

// --- pending work ---

struct PendingPageRow {
    // Becomes the last part of the test's name, so it has to be unique among the rows and made of
    // letters and digits only.
    const char* name;
    int16_t pending;
    int32_t pageAfter;
};

// Each row gets a fixture of its own, so it starts on page 1 whatever the row before it did.
class PendingPages : public FormEventFixture,
                     public ::testing::WithParamInterface<PendingPageRow> {};

TEST_P(PendingPages, AreTakenOnlyInsideThePageCountAndOtherThanTheCurrent) {
    const PendingPageRow& row = GetParam();
    Open();
    fContext->pendingPage = row.pending;
    Send(FormMessage::RunPending);
    EXPECT_EQ(row.pageAfter, fContext->GetCurrentPage());
    // A request is used up even when it is refused: page 3 of the two-page form leaves page 1
    // showing and is not kept for a later event.
    EXPECT_EQ(kNoPendingPage, fContext->pendingPage);
}

const PendingPageRow kPendingPageRows[] = {
    {"Zero", 0, 1},         {"None", -1, 1},          {"Second", 2, 2},
    {"PastTheCount", 3, 1}, {"TheCurrentPage", 1, 1},
};
INSTANTIATE_TEST_SUITE_P(Rows, PendingPages, ::testing::ValuesIn(kPendingPageRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormWindowEventsTest, APendingPageWaitsWhileAMethodRunsAndPastStructuralKinds) {
    Open();
    fContext->pendingPage = 2;
    // A depth above 0 means that a method is running. The request must then survive the event
    // untouched, not be dropped.
    fContext->methodDepth = 1;
    Send(FormMessage::RunPending);
    EXPECT_EQ(1, fContext->GetCurrentPage());
    EXPECT_EQ(2, fContext->pendingPage);
    fContext->methodDepth = 0;
    for (uint16_t kind : {FormMessage::LoadRecord, FormMessage::UnloadRecord}) {
        Send(kind);
        EXPECT_EQ(2, fContext->pendingPage) << kind;
    }
    // A wake is enough to turn the page, although it does not deliver a pending drop, as the next
    // test shows: the two kinds of pending work have different gates.
    Send(FormMessage::Wake);
    EXPECT_EQ(2, fContext->GetCurrentPage());
}

TEST_F(FormWindowEventsTest, ADropIsDeliveredOnlyAfterKindsBelowThirtyOtherThanUpdates) {
    Open();
    struct Case {
        uint16_t kind;
        bool delivered;
    } cases[] = {{updateEvt, false},         {FormMessage::RefreshValues, false},
                 {FormMessage::Wake, false}, {FormMessage::IdleForm, true},
                 {mouseDown, true},          {FormMessage::ValidateEntry, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Set anew for each kind, because a delivered drop clears it.
        fContext->dropPending = 1;
        // A mouse-down at (0, 0) lies in the menu bar, whose menu is left without a choice.
        if (c.kind == mouseDown) kzplat::ScriptPopUp(0);
        Send(c.kind);
        EXPECT_EQ(c.delivered ? 0 : 1, fContext->dropPending);
        // Whether or not the drop was delivered, the running mark must be off again once the
        // handler returns.
        EXPECT_EQ(0, fContext->dropRunning);
    }
}

TEST_F(FormWindowEventsTest, APendingSelectionIsResetAndOneEndingBeforeItsStartDiscarded) {
    Open();
    struct Case {
        int16_t start, end;
        uint16_t kind;
        int16_t startAfter;
    } cases[] = {{5, 2, FormMessage::IdleForm, -1},
                 {2, 5, FormMessage::IdleForm, -1},
                 {3, 3, FormMessage::IdleForm, -1},
                 // An update leaves it for a later event.
                 {2, 5, updateEvt, 2}};
    // The rows cover a reversed range, a normal one and an empty one. An idle uses up all three
    // alike, leaving -1 in both fields, so no request is left to act a second time.
    for (const Case& c : cases) {
        fContext->pendingSelStart = c.start;
        fContext->pendingSelEnd = c.end;
        Send(c.kind);
        EXPECT_EQ(c.startAfter, fContext->pendingSelStart) << c.start << "," << c.end;
        if (c.startAfter == -1) {
            EXPECT_EQ(-1, fContext->pendingSelEnd);
        }
    }
}

TEST_F(FormWindowEventsTest, TheResizeEventRunsLastAfterThePendingWork) {
    Open();
    // The outside call's form method asks for a resize and leaves an error for the error
    // method: the error method runs in the housekeeping, form event 29 after it.
    fOnLine = [&](const MethodContext& c) {
        // The callback runs for the error method and for event 29 as well. Without this condition
        // those runs would raise the resize request again, and it would still be pending at the
        // end.
        if (c.eventCode == 10) {
            fContext->resizeEventPending = 1;
            fRecord->pendingAlertError = 77;
        }
    };
    Send(FormMessage::OutsideCall);
    // The error method's line has to stand between the two form method runs: the resize request
    // was raised first but is served last.
    EXPECT_EQ((std::vector<std::string>{"method 9001 event 10", "method 1002 event 0",
                                        "method 9001 event 29"}),
              fTrace);
    EXPECT_EQ(0, fContext->resizeEventPending);
}

TEST_F(FormWindowEventsTest, WindowResizedRunsTheResizeEventAtOnce) {
    Open();
    GrowWindow(fWindow);
    // A single event has to produce the run; there is no later event in whose housekeeping a
    // postponed resize could be served.
    Send(FormMessage::WindowResized);
    EXPECT_EQ((std::vector<std::string>{"method 9001 event 29"}), fTrace);
}

// --- the pending error ---

TEST_F(FormWindowEventsTest, APendingErrorRunsTheErrorMethodOnceAndNoMore) {
    Open();
    fRecord->pendingAlertError = 55;
    Send(FormMessage::IdleForm);
    EXPECT_EQ((std::vector<std::string>{"method 1002 event 0"}), fTrace);
    EXPECT_EQ(0, fRecord->pendingAlertError);
    // The code was cleared when it was handed over, so further idles find nothing to report and
    // the trace stays at one line.
    for (int i = 0; i < 3; ++i)
        Send(FormMessage::IdleForm);
    EXPECT_EQ(1u, fTrace.size());
}

TEST_F(FormWindowEventsTest, AStackOverflowsErrorMethodRunsWithTheReserve) {
    Open();
    int32_t reserve = -1;
    // The reserve is read from inside the method, because it is back at 0 by the time Send
    // returns. The starting -1 would remain if the method never ran.
    fOnLine = [&](const MethodContext&) { reserve = gMethodStackReserve; };
    fRecord->pendingAlertError = kErrorNotEnoughStack;
    Send(FormMessage::IdleForm);
    EXPECT_EQ((std::vector<std::string>{"method 1002 event 0"}), fTrace);
    EXPECT_EQ(kErrorMethodStackReserve, reserve);
    EXPECT_EQ(0, gMethodStackReserve);
}

// A global, because the compiled code callback is a plain function and cannot capture a counter of
// the test.
int gCompiledErrorRuns = 0;
void CountCompiledRuns(void*) {
    // The request code tells why the callback was called, and only requests to run a method are
    // counted.
    if (gCompiledCodeRequest == kCompiledRequestRunMethod) ++gCompiledErrorRuns;
}

TEST_F(FormWindowEventsTest, WhileCompiledTheErrorMethodAlsoRunsOnceForItsCode) {
    // Compiled code runs the error method itself, so nothing else clears the code: the handler
    // hands it over once.
    Open();
    // The counter keeps its value between tests, so it starts from 0 here.
    gCompiledErrorRuns = 0;
    gCompiledCodeCallback = CountCompiledRuns;
    fRecord->pendingAlertError = 55;
    // Four idles against an expected count of 1: a code left in place after the first would run
    // the method again on each of the others.
    for (int i = 0; i < 4; ++i)
        Send(FormMessage::IdleForm);
    // Taken out before the checks, so that no later event reaches the counter.
    gCompiledCodeCallback = nullptr;
    EXPECT_EQ(1, gCompiledErrorRuns);
    EXPECT_EQ(0, fRecord->pendingAlertError);
}

struct QuietErrorRow {
    const char* name;
    int16_t code;
};

class QuietErrors : public FormEventFixture, public ::testing::WithParamInterface<QuietErrorRow> {};

// These codes skip the error method and go straight to gLanguageRuntimeError, unlike the 55 of the
// tests above, although the process has an error method in both cases.
TEST_P(QuietErrors, AreStoredOnceWithoutTheErrorMethod) {
    Open();
    fRecord->pendingAlertError = GetParam().code;
    Send(FormMessage::IdleForm);
    EXPECT_TRUE(fTrace.empty());
    EXPECT_EQ(GetParam().code, gLanguageRuntimeError);
    EXPECT_EQ(0, fRecord->pendingAlertError);
    // Handed over once: a later event does not store it again.
    gLanguageRuntimeError = 0;
    // The global was cleared by hand just before, so a code that was still pending would show up
    // in it again.
    Send(FormMessage::IdleForm);
    EXPECT_EQ(0, gLanguageRuntimeError);
}

const QuietErrorRow kQuietErrorRows[] = {
    {"UserBreak", 2001}, {"TreatedAsAbort", 2000}, {"AlertShown", 10001}};
INSTANTIATE_TEST_SUITE_P(Rows, QuietErrors, ::testing::ValuesIn(kQuietErrorRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormWindowEventsTest, APendingErrorWaitsPastUpdatesAndWithoutAnErrorMethod) {
    Open();
    fRecord->pendingAlertError = 55;
    Send(updateEvt);
    EXPECT_TRUE(fTrace.empty());
    EXPECT_EQ(55, fRecord->pendingAlertError);
    // Without an error method the code is neither run nor dropped: it keeps waiting, as it did
    // past the update, and a later event can still hand it over.
    fRecord->errorMethodFlag = 0;
    Send(FormMessage::IdleForm);
    EXPECT_TRUE(fTrace.empty());
    EXPECT_EQ(55, fRecord->pendingAlertError);
}

// --- gates, stops and the entry's end ---

TEST_F(FormWindowEventsTest, AnAbortCancelsTheEntryUnlessTheFormOpenedDuringAStop) {
    Open();
    fRecord->abort = 1;
    Send(FormMessage::IdleForm);
    EXPECT_EQ(1, fContext->entryDone);
    EXPECT_EQ(1, fContext->entryCancelled);
    // The first idle set both flags, so they are cleared by hand; otherwise the second idle would
    // seem to have cancelled the entry again.
    fContext->entryDone = 0;
    fContext->entryCancelled = 0;
    fContext->openedDuringStop = 1;
    Send(FormMessage::IdleForm);
    EXPECT_EQ(0, fContext->entryDone);
    EXPECT_EQ(0, fContext->entryCancelled);
    // The abort is withdrawn before the fixture takes the form down.
    fRecord->abort = 0;
}

TEST_F(FormWindowEventsTest, AFormOpenedDuringAStopIsCountedUntilItCloses) {
    // The flag has to be set before the form opens, because opening is what raises the count;
    // closing lowers it again.
    fContext->openedDuringStop = 1;
    Send(FormMessage::OpenForm);
    EXPECT_EQ(1, CountFormsOpenedDuringStop());
    Send(FormMessage::CloseForm);
    EXPECT_EQ(0, CountFormsOpenedDuringStop());
}

// The count is process-wide state: the reset between tests starts it from nothing again.
TEST_F(FormWindowEventsTest, TheStopCountStartsFromNothingAfterTheReset) {
    // The entry has to be registered before it can be looked up, and it is its reset function that
    // the test then calls.
    RegisterFormExecutionState();
    const ProcessWideEntry* const entry = GetProcessWideEntry(ProcessWidePlace::kFormContexts);
    ASSERT_TRUE(entry && entry->reset);
    // Raised twice, so that going back to nothing differs from lowering the count by one.
    RaiseFormsOpenedDuringStop();
    RaiseFormsOpenedDuringStop();
    ASSERT_EQ(2, CountFormsOpenedDuringStop());
    entry->reset();
    EXPECT_EQ(0, CountFormsOpenedDuringStop());
}

TEST_F(FormWindowEventsTest, ValidationOnACancelledEntryOrAQueryAnswersZero) {
    Open();
    fContext->entryCancelled = 1;
    // The 9 sent in the message must not come back: a cancelled entry has nothing left to
    // validate, and the answer is 0 as for an entry that passes.
    Send(FormMessage::ValidateEntry, 9);
    EXPECT_EQ(0u, uint32_t{fLast.message});
    // Cleared so that the query mode alone accounts for the second answer.
    fContext->entryCancelled = 0;
    fContext->queryMode = 1;
    Send(FormMessage::ValidateEntry, 9);
    EXPECT_EQ(0u, uint32_t{fLast.message});
}

TEST_F(FormWindowEventsTest, CheckEntryAnswersOneWhenTheEntryPasses) {
    Open();
    Send(FormMessage::CheckEntry, 0);
    // The answer is the reverse of ValidateEntry's: an entry that passes gives 1 here and 0 there.
    // A caller must not treat the two kinds alike. The event went out with 0, so the 1 comes from
    // the handler.
    EXPECT_EQ(1u, uint32_t{fLast.message});
}

TEST_F(FormWindowEventsTest, QuitAndPreferencesCommandsAreIgnored) {
    Open();
    fContext->pendingPage = 2;
    Send(FormMessage::CommandMessage, kQuitCommand);
    // The command does nothing, the housekeeping still runs.
    EXPECT_EQ(2, fContext->GetCurrentPage());
    // The quit command must not end the entry either; it turns the pending page and leaves the
    // entry open.
    EXPECT_EQ(0, fContext->entryDone);
    Send(FormMessage::CommandMessage, kPreferencesCommand);
    EXPECT_EQ(0, fContext->entryDone);
}

TEST_F(FormWindowEventsTest, AnIdleWithPluginWindowsStillIdles) {
    Open();
    // A positive result means that the window was entered; without an entry the idle would take
    // the same way as in the other tests.
    ASSERT_GT(AddPluginWindowEntry(fWindow, nullptr), 0);
    fContext->pendingPage = 2;
    Send(FormMessage::IdleForm);
    EXPECT_EQ(2, fContext->GetCurrentPage());
    // The table is not tied to the form, so it is given up here and no later test finds a plug-in
    // window in it.
    DisposePluginWindowTable();
}

TEST_F(FormWindowEventsTest, AKeyWithAnotherStackWindowInFrontBringsTheFormForwardUntyped) {
    Open();
    const Rect bounds = {80, 80, 200, 300};
    fOther = NewCWindow(nullptr, &bounds, kztest::PStr("Other"), true, 0,
                        reinterpret_cast<WindowRef>(-1), false, 0);
    ASSERT_NE(fOther, nullptr);
    // The window in front has to be on the process's form stack, since that is the case in which a
    // key brings the form forward.
    ASSERT_TRUE(PushFormStackWindow(fRecord, fOther, nullptr));
    SelectWindow(fOther);
    // Checked first, because with the form already in front the test would pass without the
    // handler doing anything.
    ASSERT_EQ(fOther, FrontNonFloatingWindow());
    Send(keyDown, 'a');
    EXPECT_EQ(fWindow, FrontNonFloatingWindow());
}

TEST_F(FormWindowEventsTest, TheHandlerPutsBackTheCurrentContextAndInHandlerFlag) {
    Open();
    // Both values can only be seen while the handler runs, so the form method's callback records
    // them. The resize event serves well for this, as it runs the method at once.
    VFormContext* seen = nullptr;
    uint8_t inHandler = 0;
    fOnLine = [&](const MethodContext&) {
        seen = gCurrentFormContext;
        inHandler = gInFormEventHandler;
    };
    GrowWindow(fWindow);
    Send(FormMessage::WindowResized);
    EXPECT_EQ(static_cast<VFormContext*>(fContext), seen);
    EXPECT_EQ(1, inHandler);
    // Once the event is over, no context may remain current and the flag is down: what was in
    // force before the event is back.
    EXPECT_EQ(nullptr, gCurrentFormContext);
    EXPECT_EQ(0, gInFormEventHandler);
}

TEST_F(FormWindowEventsTest, TheFormsWindowIsThePortWindowDuringTheEventAndGivenBackAfter) {
    Open();
    const Rect bounds = {80, 80, 200, 300};
    fOther = NewCWindow(nullptr, &bounds, kztest::PStr("Other"), true, 0,
                        reinterpret_cast<WindowRef>(-1), false, 0);
    ASSERT_NE(fOther, nullptr);
    // Port and current form window both start out on the other window, so the switch to the form's
    // window and the way back can each be seen.
    SetPort(GetWindowPort(fOther));
    gCurrentFormWindow = fOther;
    GrafPtr during = nullptr;
    WindowRef windowDuring = nullptr;
    fOnLine = [&](const MethodContext&) {
        GetPort(&during);
        windowDuring = gCurrentFormWindow;
    };
    GrowWindow(fWindow);
    Send(FormMessage::WindowResized);
    EXPECT_EQ(GetWindowPort(fWindow), during);
    EXPECT_EQ(fWindow, windowDuring);
    GrafPtr after = nullptr;
    GetPort(&after);
    EXPECT_EQ(GetWindowPort(fOther), after);
    EXPECT_EQ(fOther, gCurrentFormWindow);
    // A process without a user interface sets no port.
    fRecord->noUserInterface = 1;
    // Emptied so that a method that did not run would show as null and not as the port left from
    // the first event.
    during = nullptr;
    Send(FormMessage::WindowResized);
    // The method runs all the same, but in the port that was set before: here the other window's.
    EXPECT_EQ(GetWindowPort(fOther), during);
    fRecord->noUserInterface = 0;
    gCurrentFormWindow = nullptr;
}

TEST_F(FormWindowEventsTest, AFormNotBuiltTakesOnlyOpenCloseAndCommands) {
    // The form is never opened in this test, so it has no objects. The idle is dropped before the
    // housekeeping and the 2 stays, while the command gets through and the request is used up.
    fContext->pendingPage = 2;
    Send(FormMessage::IdleForm);
    EXPECT_EQ(2, fContext->pendingPage);
    Send(FormMessage::CommandMessage, kQuitCommand);
    EXPECT_EQ(kNoPendingPage, fContext->pendingPage);
}

TEST_F(FormWindowEventsTest, WithoutAnOpenDatabaseARecordFormTakesNoEvent) {
    // A null list of table states means that no database is open. The opening is then dropped as a
    // whole, which shows in the form having no page objects.
    gCurrentTableStates = nullptr;
    Send(FormMessage::OpenForm);
    EXPECT_EQ(nullptr, fContext->GetPageObjects());
    // Pointed back at the fixture's own list, so that the teardown finds the state it set up.
    gCurrentTableStates = fStates;
}

TEST_F(FormWindowEventsTest, AFormWithoutAFormNumberIsRefused) {
    UseTableWithoutForms();
    // A refused opening sets the same two flags as an abort, done and cancelled, so code that
    // waits for the end of the entry sees it as over.
    Send(FormMessage::OpenForm);
    EXPECT_EQ(0, fContext->live);
    EXPECT_EQ(1, fContext->entryDone);
    EXPECT_EQ(1, fContext->entryCancelled);
    // A form that is not live drops every event but the structural kinds.
    fContext->pendingPage = 2;
    Send(FormMessage::CommandMessage, kQuitCommand);
    // The same command used up the request in the form that was merely not built yet. After a
    // refused opening it is dropped before any housekeeping.
    EXPECT_EQ(2, fContext->pendingPage);
    Send(FormMessage::CloseForm);
}

// The sleep is the timer's interval capped at 5 ticks: 2 stays 2 and 60 becomes 5. An interval of
// 0 also gives 5, so it does not mean idling without a pause; a negative one does, with 0 ticks.
TEST_F(FormWindowEventsTest, IdleSleepFollowsTheFormTimer) {
    struct Case {
        int32_t interval;
        int16_t ticks;
    } cases[] = {{-1, 0}, {0, 5}, {2, 2}, {5, 5}, {60, 5}};
    for (const Case& c : cases) {
        fContext->timerInterval = c.interval;
        EXPECT_EQ(c.ticks, IdleSleepTicks(fContext)) << c.interval;
    }
}

TEST_F(FormWindowEventsTest, RefreshWaitsWhileAMethodRuns) {
    Open();
    fContext->methodDepth = 1;
    // True says that the refresh is still to be done. The same call with no method running carries
    // it out and answers false.
    EXPECT_TRUE(RefreshForm(fContext));
    fContext->methodDepth = 0;
    EXPECT_FALSE(RefreshForm(fContext));
}

TEST_F(FormWindowEventsTest, NothingNeedsSavingWithoutARecord) {
    Open();
    EXPECT_FALSE(NeedsSaving(fContext));
    gCurrentTableStates = nullptr;
    // With no database open the question has to be answered before any table state is looked at,
    // as the list itself is null.
    EXPECT_FALSE(NeedsSaving(fContext));
    gCurrentTableStates = fStates;
}

// --- detail forms ---

class DetailFormsTest : public FormEventFixture {
protected:
    // A detail form opened from the list of the record form, in the same window.
    TestRecordForm* OpenDetail() {
        // No test deletes this form. The record form has to let go of it, which a test sees by
        // detailContext turning null, and the pointer is not used after that.
        auto* child = new TestRecordForm(fDescriptor);
        child->window = fWindow;
        child->formNumber = 1;
        EventRecord open = kztest::MakeEvent(FormMessage::OpenForm);
        // The opening goes to the new form directly. Send addresses the record form, which passes
        // its events on only after the link below is made.
        HandleFormWindowEvent(child, &open);
        EXPECT_TRUE(child->live);
        fContext->detailContext = child;
        fContext->detailFromList = 1;
        return child;
    }
};

TEST_F(DetailFormsTest, EventsGoToTheDetailFormWhileItRuns) {
    Open();
    TestRecordForm* child = OpenDetail();
    child->pendingPage = 2;
    // Both forms have the same page pending, so the one whose page turns is the one that got the
    // event.
    fContext->pendingPage = 2;
    Send(FormMessage::IdleForm);
    EXPECT_EQ(2, child->GetCurrentPage());
    // The record form itself did nothing with the event.
    EXPECT_EQ(1, fContext->GetCurrentPage());
    EXPECT_EQ(2, fContext->pendingPage);
    EXPECT_EQ(child, fContext->detailContext);
}

TEST_F(DetailFormsTest, ACancelledDetailEntryClosesTheDetailForm) {
    Open();
    TestRecordForm* child = OpenDetail();
    child->entryDone = 1;
    child->entryCancelled = 1;
    // The idle is sent to the record form, which passes it on and then finds the detail entry
    // ended.
    Send(FormMessage::IdleForm);
    EXPECT_EQ(nullptr, fContext->detailContext);
    EXPECT_EQ(0, fContext->detailFromList);
}

TEST_F(DetailFormsTest, AnAcceptedDetailEntryClosesItUnlessItAddsRecords) {
    Open();
    TestRecordForm* child = OpenDetail();
    child->entryDone = 1;
    child->action = 2;
    // An entry that adds records goes on to the next one after each acceptance, so being done does
    // not close the form. Only this flag differs between the two idles.
    child->addingRecords = 1;
    Send(FormMessage::IdleForm);
    EXPECT_EQ(child, fContext->detailContext);
    child->addingRecords = 0;
    Send(FormMessage::IdleForm);
    EXPECT_EQ(nullptr, fContext->detailContext);
}

TEST_F(DetailFormsTest, UnloadingTheRecordClosesTheDetailForm) {
    Open();
    TestRecordForm* child = OpenDetail();
    // The detail form was opened without the mark, so the count is raised by hand to match it. The
    // close lowers it again, and the 0 below proves that the form was really closed and not just
    // unlinked.
    child->openedDuringStop = 1;
    RaiseFormsOpenedDuringStop();
    fContext->detailFromList = 0;
    Send(FormMessage::UnloadRecord);
    // The unload reached the detail form as a close.
    EXPECT_EQ(FormMessage::CloseForm, uint16_t{fLast.what});
    EXPECT_EQ(0, CountFormsOpenedDuringStop());
    EXPECT_EQ(nullptr, fContext->detailContext);
}

TEST_F(DetailFormsTest, ClosingTheFormClosesTheDetailFormFirst) {
    Open();
    TestRecordForm* child = OpenDetail();
    child->openedDuringStop = 1;
    RaiseFormsOpenedDuringStop();
    fContext->detailFromList = 0;
    Send(FormMessage::CloseForm);
    // The count can only fall through the detail form, as the record form itself was not opened
    // during a stop.
    EXPECT_EQ(0, CountFormsOpenedDuringStop());
    EXPECT_EQ(nullptr, fContext->detailContext);
}

TEST_F(FormWindowEventsTest, TheTableStatesChangedFlagCountsAsUnsavedChanges) {
    Open();
    auto* state = reinterpret_cast<ProcessTableState*>(NewPtrClear(kProcessTableStateSize));
    ASSERT_NE(nullptr, state);
    fStates[0].set(state);
    // A cleared state means no changes, so the flag set next is the only reason for the second
    // answer.
    EXPECT_FALSE(NeedsSaving(fContext));
    state->fRecord.fChanged = 1;
    EXPECT_TRUE(NeedsSaving(fContext));
    // The slot is emptied before its block is freed, or the list of table states would go on
    // pointing at freed memory.
    fStates[0].set(nullptr);
    DisposePtr(reinterpret_cast<Ptr>(state));
}

TEST_F(FormWindowEventsTest, AWheelOutsideTheObjectsScrollsByTheContextsBars) {
    Open();
    // A view of 20 by 20 is smaller than the form's content, which gives it something to scroll.
    // The range is worked out again only by UpdateContentSize, so that call comes last.
    fContext->SetViewHeight(20);
    fContext->SetViewWidth(20);
    fContext->UpdateContentSize(true);
    // The first scroll below goes to 30, and a shorter range would cut it off.
    ASSERT_GE(fContext->MaxScrollV(), 30);
    auto wheel = [&](int32_t delta, uint16_t modifiers) {
        // The signed delta travels in the unsigned message field: -3 is sent as 0xFFFFFFFD and has
        // to be read back as signed.
        EventRecord e = kztest::MakeEvent(FormMessage::MouseWheel, uint32_t(delta), modifiers);
        // Point holds the vertical coordinate first, so this is 300 down and 400 across.
        e.where = Point{300, 400};
        HandleFormWindowEvent(fContext, &e);
    };
    // Without scroll bars nothing scrolls.
    wheel(-3, 0);
    EXPECT_EQ(0, fContext->GetScrollV());
    auto* bars = new VFormScroller(fContext, true, false, true);
    fContext->SetScroller(bars);
    // The context has to hold a reference of its own: the creator's is given up here, and the bars
    // are still used by the wheel events that follow.
    bars->Release();
    wheel(-3, 0);
    // One wheel step is 10 pixels and a negative delta scrolls down: -3 goes from 0 to 30, then 1
    // goes back to 20.
    EXPECT_EQ(30, fContext->GetScrollV());
    wheel(1, 0);
    EXPECT_EQ(20, fContext->GetScrollV());
    // Shift asks the horizontal bar, which the context does not have.
    wheel(-3, shiftKey);
    EXPECT_EQ(0, fContext->GetScrollH());
    // A horizontal wheel without a horizontal bar is dropped; it does not fall back on the
    // vertical one.
    EXPECT_EQ(20, fContext->GetScrollV());
}

// --- bad input ---

TEST_F(FormWindowEventsTest, EventsForAWindowWhoseContextIsGoneAreDropped) {
    Open();
    ASSERT_TRUE(InitWindowTable());
    RegisterWindow(fWindow, 0, 0, nullptr, 0);
    // The parameter accepts a pointer of any type, as the int below shows, so the cast settles
    // which address is stored. Reading it back has to use the same type.
    SetWindowAttachedObject(static_cast<VFormContext*>(fContext), fWindow);
    ASSERT_EQ(static_cast<VFormContext*>(fContext), GetWindowAttachedObject(fWindow));
    fContext->pendingPage = 2;
    HandleFormWindowEventForWindow(fWindow, kztest::MakeEvent(FormMessage::IdleForm));
    // First the working case: a live context is found through its window, so the silence of the
    // later calls is not due to a missing link.
    EXPECT_EQ(2, fContext->GetCurrentPage());
    // The context goes; its window still names it.
    delete fContext;
    // The fixture must not use or delete the context again.
    fContext = nullptr;
    // The window still holds the address of the deleted context. The handler has to recognise that
    // it names no live context without reading through it.
    HandleFormWindowEventForWindow(fWindow, kztest::MakeEvent(FormMessage::IdleForm));
    int notAContext = 0;
    // An address that never was a context has to be refused in the same way, so a non-null
    // attached object alone proves nothing.
    SetWindowAttachedObject(&notAContext, fWindow);
    HandleFormWindowEventForWindow(fWindow, kztest::MakeEvent(FormMessage::IdleForm));
    SetWindowAttachedObject(nullptr, fWindow);
    HandleFormWindowEventForWindow(fWindow, kztest::MakeEvent(FormMessage::IdleForm));
    HandleFormWindowEventForWindow(nullptr, kztest::MakeEvent(FormMessage::IdleForm));
    // With neither context nor event the call has to return without touching either.
    HandleFormWindowEvent(nullptr, nullptr);
    // The window leaves the table while the table still exists.
    UnregisterWindow(fWindow);
    DisposeWindowTable();
}

} // namespace
