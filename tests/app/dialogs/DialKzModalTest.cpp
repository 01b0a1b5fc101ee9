// Dialogs on the application's forms and on the fixture form, opened in windows and run by the
// modal step: scripted presses take the whole event path (the press, the button's action, the
// form events and the engine's call-back); the hit, ended and cancelled answers; a resize ends
// a step with "+++"; form event 17 gives no hit; a form that does not exist opens nothing.
#include <gtest/gtest.h>
#include <kzmac/MacWindows.h>
#include <kzmac/Menus.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Bytes.h"
#include "DialKzFixture.h"
#include "PascalStrings.h"
#include "TempFolder.h"
#include "dialogs/DialKzArrays.h"
#include "dialogs/DialKzEngine.h"
#include "dialogs/DialKzPressScript.h"
#include "dialogs/DialKzVariables.h"
#include "forms/execution/FormRunLoops.h"
#include "forms/execution/saisierec.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/Scheduler.h"
#include "shell/processes/VKzVariables.h"
#include "shell/windows/ProcessMenus.h"
#include "shell/windows/VKzMenuBar.h"

namespace {

using kztest::PascalText;
using kztest::PStr;

class DialKzModalTest : public kztest::DialKzFixture {};

std::string Hit(const unsigned char* name) {
    return PascalText(name);
}

TEST_F(DialKzModalTest, PressingAcceptOnTheQuitConfirmationEndsItAccepted) {
    DialKzRecord* dialog =
        DialKzOpenDialog("areyousur", nullptr, kDialKzModal, 5, false, nullptr, false);
    ASSERT_NE(nullptr, dialog);
    ASSERT_NE(nullptr, DialKzWindowOf(dialog));
    EXPECT_TRUE(IsWindowVisible(DialKzWindowOf(dialog)));
    EXPECT_EQ(dialog, DialKzFromWindow(DialKzWindowOf(dialog)));
    EXPECT_EQ(0, dialog->closed);
    EXPECT_EQ("areyousur", PascalText(dialog->name));
    // The opening gives the process its own variables back.
    EXPECT_EQ("000", std::to_string(fProcess->dialogFlags2[0]) +
                         std::to_string(fProcess->dialogFlags2[1]) +
                         std::to_string(fProcess->dialogFlags2[2]));
    EXPECT_NE(dialog->variables, fProcess->processVariables);

    DialKzScriptPress("areyousur", "bAccept");
    unsigned char name[32];
    bool cancelled = true;
    EXPECT_TRUE(DialKzModalDialog(dialog, name, &cancelled, nullptr));
    EXPECT_EQ("bAccept", Hit(name));
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(0, DialKzCountScriptedPresses(PStr("areyousur")));
    DialKzCloseDialog(dialog, false);
    EXPECT_FALSE(DialKzIsLiveRecord(dialog));
}

TEST_F(DialKzModalTest, ScriptedPressesGiveEachHitAndTheActionsEndTheDialog) {
    const struct {
        std::vector<const char*> presses;
        std::vector<std::string> hits; // one per modal step
        bool ended;
        bool cancelled;
    } rows[] = {
        {{"bOK"}, {"bOK"}, true, false},
        {{"bCancel"}, {"bCancel"}, true, true},
        {{"bAdd", "bOK"}, {"bAdd", "bOK"}, true, false},
        {{"cOption", "bAdd", "bCancel"}, {"cOption", "bAdd", "bCancel"}, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.hits.back());
        DialKzRecord* dialog = DialKzOpenDialog(kztest::kDialKzFixtureForm, nullptr, kDialKzModal,
                                                5, false, nullptr, false);
        ASSERT_NE(nullptr, dialog);
        for (const char* press : row.presses)
            DialKzScriptPress(kztest::kDialKzFixtureForm, press);
        std::vector<std::string> hits;
        bool ended = false;
        bool cancelled = false;
        while (!ended && hits.size() < row.hits.size()) {
            unsigned char name[32];
            ended = DialKzModalDialog(dialog, name, &cancelled, nullptr);
            hits.push_back(Hit(name));
        }
        EXPECT_EQ(row.hits, hits);
        EXPECT_EQ(row.ended, ended);
        EXPECT_EQ(row.cancelled, cancelled);
        DialKzCloseDialog(dialog, false);
    }
}

// The check box's value and the text variable live in the dialog's variables, which the caller
// reaches by switching to them.
TEST_F(DialKzModalTest, ThePressedCheckBoxSetsTheDialogsVariable) {
    DialKzRecord* dialog = DialKzOpenDialog(kztest::kDialKzFixtureForm, nullptr, kDialKzModal, 5,
                                            false, nullptr, false);
    ASSERT_NE(nullptr, dialog);
    DialKzScriptPress(kztest::kDialKzFixtureForm, "cOption");
    DialKzScriptPress(kztest::kDialKzFixtureForm, "bOK");
    unsigned char name[32];
    bool cancelled = false;
    EXPECT_FALSE(DialKzModalDialog(dialog, name, &cancelled, nullptr));
    EXPECT_EQ("cOption", Hit(name));
    EXPECT_TRUE(DialKzModalDialog(dialog, name, &cancelled, nullptr));
    EXPECT_EQ(-1, ProcessLong("cOption"));
    DialKzSaveRecord save;
    DialKzSaveVariables(dialog, &save);
    EXPECT_EQ(1, ProcessLong("cOption"));
    DialKzRestoreVariables(dialog, &save);
    DialKzCloseDialog(dialog, false);
}

TEST_F(DialKzModalTest, AFormThatDoesNotExistAnswersNullAndLeavesTheVariablesUntouched) {
    SetProcessLong("vKept", 5);
    VKzVariables* const table = fProcess->processVariables;
    EXPECT_EQ(nullptr,
              DialKzOpenDialog("NoSuchForm", nullptr, kDialKzModal, 5, false, nullptr, false));
    EXPECT_EQ(table, fProcess->processVariables);
    EXPECT_EQ(5, ProcessLong("vKept"));
    EXPECT_EQ(0, fProcess->dialogFlags2[0]);
    EXPECT_EQ(0, DialKzOpenNesting());
}

// The engine's call-back hears the form events; a callback that cancels ends the step even
// without a name; the close event gives no hit.
TEST_F(DialKzModalTest, TheCallbackHearsTheFormEventsAndOnlyTheSixEventsGiveAHit) {
    static std::vector<std::string> heard;
    heard.clear();
    DialKzRecord* dialog = DialKzOpenDialog(kztest::kDialKzFixtureForm, nullptr, kDialKzModal, 5,
                                            false, nullptr, false);
    ASSERT_NE(nullptr, dialog);
    auto callback = [](DialKzRecord*, EventRecord*, const unsigned char* object, uint8_t event,
                       uint8_t) -> int32_t {
        heard.push_back(std::to_string(event) + ":" + PascalText(object));
        return 0;
    };
    DialKzScriptPress(kztest::kDialKzFixtureForm, "bAdd");
    unsigned char name[32];
    bool cancelled = false;
    EXPECT_FALSE(DialKzModalDialog(dialog, name, &cancelled, callback));
    EXPECT_EQ("bAdd", Hit(name));
    bool sawClick = false;
    for (const std::string& h : heard)
        sawClick = sawClick || h == "4:bAdd";
    EXPECT_TRUE(sawClick) << ::testing::PrintToString(heard);

    // Event 17 (the close) runs the call-back but leaves no hit behind.
    heard.clear();
    EventRecord close{};
    close.what = 17;
    bool hit = true;
    dialog->formContext->dialogObjectName[0] = 0;
    EXPECT_TRUE(DialKzHandleEvent(dialog, &close, name, &hit, callback));
    EXPECT_FALSE(hit);
    EXPECT_EQ("", Hit(name));
    DialKzCloseDialog(dialog, false);
}

TEST_F(DialKzModalTest, AResizeDuringAStepEndsItWithThePlusName) {
    DialKzRecord* dialog = DialKzOpenDialog(kztest::kDialKzFixtureForm, nullptr, kDialKzModal, 5,
                                            false, nullptr, false);
    ASSERT_NE(nullptr, dialog);
    static WindowRef window = nullptr;
    window = DialKzWindowOf(dialog);
    auto callback = [](DialKzRecord*, EventRecord* event, const unsigned char*, uint8_t,
                       uint8_t) -> int32_t {
        if (event->what == kDialKzIdleEvent) SizeWindow(window, 400, 260, true);
        return 0;
    };
    unsigned char name[32];
    bool cancelled = false;
    EXPECT_FALSE(DialKzModalDialog(dialog, name, &cancelled, callback));
    EXPECT_EQ("+++", Hit(name));
    EXPECT_FALSE(cancelled);
    DialKzCloseDialog(dialog, false);
}

TEST_F(DialKzModalTest, CancelValidateEndsTheNextStepAndAnAbortEndsItCancelled) {
    DialKzRecord* dialog = DialKzOpenDialog(kztest::kDialKzFixtureForm, nullptr, kDialKzModal, 5,
                                            false, nullptr, false);
    ASSERT_NE(nullptr, dialog);
    // A callback that validates on the first idle: the step ends with "+" and not cancelled.
    auto validate = [](DialKzRecord* record, EventRecord* event, const unsigned char*, uint8_t,
                       uint8_t) -> int32_t {
        if (event->what == kDialKzIdleEvent) DialKzCancelValidate(record, false);
        return 0;
    };
    unsigned char name[32];
    bool cancelled = true;
    EXPECT_TRUE(DialKzModalDialog(dialog, name, &cancelled, validate));
    EXPECT_EQ("+", Hit(name));
    EXPECT_FALSE(cancelled);

    fProcess->abort = 1;
    EXPECT_TRUE(DialKzModalDialog(dialog, name, &cancelled, nullptr));
    EXPECT_TRUE(cancelled);
    fProcess->abort = 0;
    DialKzCloseDialog(dialog, false);
}

TEST_F(DialKzModalTest, AModalDialogWaitingWithNothingScriptedIsReportedWithItsVariables) {
    sExpectUnscripted = true;
    DialKzRecord* dialog = DialKzOpenDialog(kztest::kDialKzFixtureForm, nullptr, kDialKzModal, 5,
                                            false, nullptr, false);
    ASSERT_NE(nullptr, dialog);
    unsigned char name[32];
    bool cancelled = false;
    EXPECT_TRUE(DialKzModalDialog(dialog, name, &cancelled, nullptr));
    EXPECT_TRUE(cancelled);
    ASSERT_EQ(1u, sUnscripted.size());
    EXPECT_EQ(0u, sUnscripted[0].find("DialFixture: ")) << sUnscripted[0];
    EXPECT_NE(std::string::npos, sUnscripted[0].find("cOption")) << sUnscripted[0];
    DialKzCloseDialog(dialog, false);
}

// Headless, without a script and without the handler: after 600 ticks of the virtual clock a
// dialog ends cancelled, one marked as an alert with its default (accepted).
TEST_F(DialKzModalTest, HeadlessADialogThatWaitedSixHundredTicksEnds) {
    DialKzSetUnscriptedHandler(nullptr);
    for (const bool alert : {false, true}) {
        SCOPED_TRACE(alert);
        DialKzRecord* dialog = DialKzOpenDialog(kztest::kDialKzFixtureForm, nullptr, kDialKzModal,
                                                5, false, nullptr, false);
        ASSERT_NE(nullptr, dialog);
        DialKzSetHeadlessDefault(dialog, alert);
        const uint32_t start = TickCount();
        unsigned char name[32];
        bool cancelled = !alert;
        EXPECT_TRUE(DialKzModalDialog(dialog, name, &cancelled, nullptr));
        EXPECT_EQ(!alert, cancelled);
        EXPECT_GE(TickCount() - start, kDialKzHeadlessWaitTicks);
        DialKzCloseDialog(dialog, false);
    }
}

// An application that nothing feeds events to has nobody to wait for: the dialog ends at its
// first idle turn, cancelled or with the alert's default.
TEST_F(DialKzModalTest, WithoutAnEventSourceAHeadlessDialogEndsAtOnce) {
    DialKzSetUnscriptedHandler(nullptr);
    DialKzSetEventSource(false);
    for (const bool alert : {false, true}) {
        SCOPED_TRACE(alert);
        DialKzRecord* dialog = DialKzOpenDialog(kztest::kDialKzFixtureForm, nullptr, kDialKzModal,
                                                5, false, nullptr, false);
        ASSERT_NE(nullptr, dialog);
        DialKzSetHeadlessDefault(dialog, alert);
        // A text array: the headless line reads the dialog and leaves it whole. What it says
        // goes to standard error as a sentence, never as its objects' names.
        ASSERT_TRUE(DialKzNewArrayText(dialog, "aItems"));
        DialKzSetArrayString(dialog, "aItems", -1, kztest::PStr("first"));
        DialKzSetArrayString(dialog, "aItems", -1, kztest::PStr("second"));
        DialKzSetString(dialog, "vSaid", kztest::PStr("Nothing was done."));
        const uint32_t start = TickCount();
        unsigned char name[32];
        bool cancelled = !alert;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(DialKzModalDialog(dialog, name, &cancelled, nullptr));
        const std::string written = testing::internal::GetCapturedStderr();
        EXPECT_EQ(written, "Nothing was done.\n");
        EXPECT_EQ(!alert, cancelled);
        EXPECT_LT(TickCount() - start, kDialKzHeadlessWaitTicks);
        EXPECT_EQ(2, DialKzGetArraySize(dialog, "aItems"));
        Handle element = NewHandle(0);
        ASSERT_TRUE(DialKzGetArrayText(dialog, "aItems", 2, element));
        EXPECT_EQ("second", std::string(*element, size_t(GetHandleSize(element))));
        DisposeHandle(element);
        DialKzCloseDialog(dialog, false);
    }
    DialKzSetEventSource(true);
}

} // namespace

namespace {

// The fixture dialog as it opens, drawn with box glyphs: its first page with the text
// variable, the check box, "bAdd" and the Cancel and OK buttons.
TEST_F(DialKzModalTest, TheOpenFixtureDialogMatchesItsGolden) {
    DialKzRecord* dialog = DialKzOpenDialog(kztest::kDialKzFixtureForm, nullptr, kDialKzModal, 5,
                                            false, nullptr, false);
    ASSERT_NE(nullptr, dialog);
    WindowRef window = DialKzWindowOf(dialog);
    ASSERT_NE(nullptr, window);
    EventRecord update{};
    update.what = updateEvt;
    update.message = uint32_t(reinterpret_cast<uintptr_t>(window));
    unsigned char name[32];
    bool hit = true;
    EXPECT_TRUE(DialKzHandleEvent(dialog, &update, name, &hit, nullptr));
    EXPECT_FALSE(hit);
    kztest::TempFolder temp("dialkzpng");
    const std::string path = temp.Path("dialkz_fixture_open.png");
    ASSERT_EQ(noErr, kzplat::WritePortPNG(GetWindowPort(window), path.c_str()));
    if (const char* out = std::getenv("KZ_GOLDEN_DIR"))
        kztest::WriteFileBytes(std::string(out) + "/dialkz_fixture_open.png",
                               kztest::ReadFileBytes(path));
    EXPECT_EQ(
        kztest::ReadFileBytes(path),
        kztest::ReadFileBytes(std::string(KZ_FIXTURES_DIR) + "/dialogs/dialkz_fixture_open.png"));
    DialKzCloseDialog(dialog, false);
}

} // namespace

namespace {

// A modal step run by a process with a menu bar of its own: during the step every menu but the
// edit menu is off and Quit is off; afterwards all are back.
TEST_F(DialKzModalTest, TheModalStepTurnsTheProcessMenusOffAndBackOn) {
    static MenuRef file = nullptr;
    static MenuRef edit = nullptr;
    static bool fileOnDuring = true, editOnDuring = false, quitOnDuring = true;
    static bool fileOnAfter = false, quitOnAfter = false, ended = false;
    static bool done = false;
    done = false;
    const int16_t number = kztest::StartScriptedProcess("dialog", [this] {
        // The first turn runs inside the creation, before the process has its slot.
        YieldNow();
        // A new process starts with the application's file current: the fixture's is above it.
        UseResFile(fFixtureFile);
        auto* bar = new VKzMenuBar(VKzMenuBar::kNewEmpty);
        file = NewMenu(8000, PStr("File"));
        edit = NewMenu(kDialKzMenuEditOnly, PStr("Edit"));
        bar->InsertMenu(file, 0);
        bar->InsertMenu(edit, 0);
        SetCurrentProcessMenuBar(bar);
        bar->Release();
        taskuser* const record = gCurrentProcessRecord;
        record->processVariables = new VKzVariables;
        DialKzRecord* dialog = DialKzOpenDialog(kztest::kDialKzFixtureForm, nullptr, kDialKzModal,
                                                5, false, nullptr, false);
        if (dialog) {
            // Inside a process the press comes through the engine's own queue.
            DialKzSetEventPoster(nullptr);
            DialKzScriptPress(kztest::kDialKzFixtureForm, "bAdd");
            auto during = [](DialKzRecord* r, EventRecord*, const unsigned char*, uint8_t formEvent,
                             uint8_t) -> int32_t {
                if (formEvent != 4) return 0;
                fileOnDuring = IsMenuItemEnabled(file, 0);
                editOnDuring = IsMenuItemEnabled(edit, 0);
                quitOnDuring = GetProcessMenuBar(GetCurrentProcessSlot())->IsQuitEnabled();
                DialKzCancelValidate(r, true);
                return 0;
            };
            unsigned char name[32];
            bool cancelled = false;
            ended = DialKzModalDialog(dialog, name, &cancelled, during);
            fileOnAfter = IsMenuItemEnabled(file, 0);
            quitOnAfter = GetProcessMenuBar(GetCurrentProcessSlot())->IsQuitEnabled();
            DialKzCloseDialog(dialog, false);
        }
        record->processVariables->Release();
        record->processVariables = nullptr;
        ReleaseMenu(file);
        ReleaseMenu(edit);
        done = true;
        return false;
    });
    ASSERT_GT(number, 0);
    kztest::RunPassesUntil([] { return done; }, 2000);
    ASSERT_TRUE(done);
    EXPECT_TRUE(ended);
    EXPECT_FALSE(fileOnDuring);
    EXPECT_TRUE(editOnDuring);
    EXPECT_FALSE(quitOnDuring);
    EXPECT_TRUE(fileOnAfter);
    EXPECT_TRUE(quitOnAfter);
}

} // namespace

namespace {

// The run loops' named dialogs go through the engine: the form opens in its window, a pass is
// one modal step, the result 0 means accepted.
TEST_F(DialKzModalTest, ANamedDialogOfTheRunLoopsRunsThroughTheEngine) {
    const struct {
        const char* press;
        bool accepted;
    } rows[] = {{"bAccept", true}, {"bCancel", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.press);
        DialKzScriptPress("areyousur", row.press);
        EXPECT_EQ(row.accepted, RunNamedDialog(PStr("areyousur")));
        EXPECT_EQ(0, DialKzCountScriptedPresses(PStr("areyousur")));
    }
    EXPECT_FALSE(RunNamedDialog(PStr("NoSuchForm")));
}

TEST_F(DialKzModalTest, HandleEventEndedAndTheLastEventOfTheStep) {
    DialKzRecord* dialog = DialKzOpenDialog(kztest::kDialKzFixtureForm, nullptr, kDialKzModal, 5,
                                            false, nullptr, false);
    ASSERT_NE(nullptr, dialog);
    EventRecord idle{};
    idle.what = kDialKzIdleEvent;
    bool ended = true;
    EXPECT_TRUE(DialKzHandleEventEnded(dialog, &idle, nullptr, &ended));
    EXPECT_FALSE(ended);
    // An update of another window is not the dialog's.
    EventRecord other{};
    other.what = updateEvt;
    other.message = 0x1234;
    EXPECT_FALSE(DialKzHandleEventEnded(dialog, &other, nullptr, &ended));

    DialKzScriptPress(kztest::kDialKzFixtureForm, "bOK");
    unsigned char name[32];
    bool cancelled = true;
    EXPECT_TRUE(DialKzModalDialog(dialog, name, &cancelled, nullptr));
    EXPECT_EQ(mouseDown, DialKzLastDialogEvent().what);
    EXPECT_TRUE(DialKzHandleEventEnded(dialog, &idle, nullptr, &ended));
    EXPECT_TRUE(ended);
    DialKzCloseDialog(dialog, false);
}

// The form hears the size change (event 35) while open; a closed record keeps the request.
TEST_F(DialKzModalTest, AResizeReachesAnOpenFormAndIsKeptByAClosedRecord) {
    DialKzRecord* closed = DialKzNewDialog(true);
    ASSERT_NE(nullptr, closed);
    DialKzWindowResized(closed);
    EXPECT_EQ(1, closed->pendingSize);
    DialKzCloseDialog(closed, false);

    DialKzRecord* dialog = DialKzOpenDialog(kztest::kDialKzFixtureForm, nullptr, kDialKzModal, 5,
                                            false, nullptr, false);
    ASSERT_NE(nullptr, dialog);
    SizeWindow(DialKzWindowOf(dialog), 420, 260, true);
    DialKzWindowResized(dialog);
    EXPECT_EQ(0, dialog->pendingSize);
    EXPECT_EQ(0, fProcess->dialogFlags2[0]);
    DialKzCloseDialog(dialog, false);
}

} // namespace

namespace {

// A call-back may close the dialog it is called for: the step ends, the dialog is gone at once
// for every caller, its memory goes once the form's event is over, and the process has its own
// variables back.
TEST_F(DialKzModalTest, ACallbackThatClosesItsDialogEndsTheStep) {
    SetProcessLong("vOuter", 4);
    VKzVariables* const table = fProcess->processVariables;
    DialKzRecord* dialog = DialKzOpenDialog(kztest::kDialKzFixtureForm, nullptr, kDialKzModal, 5,
                                            false, nullptr, false);
    ASSERT_NE(nullptr, dialog);
    DialKzScriptPress(kztest::kDialKzFixtureForm, "bAdd");
    auto closing = [](DialKzRecord* record, EventRecord*, const unsigned char*, uint8_t formEvent,
                      uint8_t) -> int32_t {
        if (formEvent == 4) DialKzCloseDialog(record, false);
        return 0;
    };
    unsigned char name[32];
    bool cancelled = false;
    EXPECT_FALSE(DialKzModalDialog(dialog, name, &cancelled, closing));
    EXPECT_FALSE(DialKzIsLiveRecord(dialog));
    EXPECT_EQ(table, fProcess->processVariables);
    EXPECT_EQ(4, ProcessLong("vOuter"));
    EXPECT_EQ(0, fProcess->dialogFlags2[0]);
    DialKzCloseDialog(dialog, false); // a second close does nothing
}

} // namespace

namespace {

// A process without a user interface does not wait the headless ticks: one idle turn ends the
// dialog with its default.
TEST_F(DialKzModalTest, AProcessWithoutAUserInterfaceEndsItsDialogAtOnce) {
    DialKzSetUnscriptedHandler(nullptr);
    fProcess->noUserInterface = 1;
    DialKzRecord* dialog = DialKzOpenDialog(kztest::kDialKzFixtureForm, nullptr, kDialKzModal, 5,
                                            false, nullptr, false);
    ASSERT_NE(nullptr, dialog);
    const uint32_t start = TickCount();
    unsigned char name[32];
    bool cancelled = false;
    EXPECT_TRUE(DialKzModalDialog(dialog, name, &cancelled, nullptr));
    EXPECT_TRUE(cancelled);
    EXPECT_LT(TickCount() - start, kDialKzHeadlessWaitTicks);
    DialKzCloseDialog(dialog, false);
    fProcess->noUserInterface = 0;
}

} // namespace

namespace {

// During the call-back the caller's variables are back and the pending menu choice reaches the
// record and the event.
TEST_F(DialKzModalTest, TheCallbackRunsOnTheCallersVariablesAndGetsTheMenuChoice) {
    static int32_t outerSeen = 0;
    static uint32_t message = 0;
    static bool usingDuring = true;
    outerSeen = 0;
    message = 0;
    SetProcessLong("vOuter", 9);
    DialKzRecord* dialog = DialKzOpenDialog(kztest::kDialKzFixtureForm, nullptr, kDialKzModal, 5,
                                            false, nullptr, false);
    ASSERT_NE(nullptr, dialog);
    DialKzScriptPress(kztest::kDialKzFixtureForm, "bAdd");
    fProcess->pendingDialogValue = 0x01F40003;
    auto callback = [](DialKzRecord*, EventRecord* event, const unsigned char*, uint8_t formEvent,
                       uint8_t) -> int32_t {
        if (formEvent != 4) return 0;
        outerSeen = kztest::DialKzFixture::ProcessLongForTest("vOuter");
        usingDuring = DialKzUsingDialogVariables();
        message = event->message;
        return 0;
    };
    unsigned char name[32];
    bool cancelled = false;
    EXPECT_FALSE(DialKzModalDialog(dialog, name, &cancelled, callback));
    EXPECT_EQ("bAdd", Hit(name));
    EXPECT_EQ(9, outerSeen);
    EXPECT_FALSE(usingDuring);
    EXPECT_EQ(0x01F40003u, message);
    EXPECT_EQ(0x01F40003, dialog->lastMenuChoice);
    EXPECT_EQ(0, fProcess->pendingDialogValue);
    DialKzCloseDialog(dialog, false);
}

} // namespace
