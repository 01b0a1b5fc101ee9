// The base class of the application's dialogs on forms, over the real dialog engine and the
// fixture form: presses scripted per object go the whole event path, and the class's hooks
// report what the modal loop saw.
#include <gtest/gtest.h>
#include <kzmac/Events.h>
#include <kzmac/MacWindows.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "DialKzFixture.h"
#include "PascalStrings.h"
#include "dialogs/ADialKz.h"
#include "dialogs/DialKzEngine.h"
#include "dialogs/DialKzPressScript.h"
#include "dialogs/DialKzVariables.h"
#include "shell/processes/ProcessRecords.h"

namespace {

using kztest::kDialKzFixtureForm;

// A dialog on the fixture form that records its hooks and answers ObjectHit with a fixed
// result; a test may act in ObjectHit and HandleEvent.
class FixtureDialog : public ADialKz {
public:
    FixtureDialog(const char* form = kDialKzFixtureForm) : ADialKz(form) {}

    // The hooks share one log, so a test compares the order of the calls as well as their
    // arguments.
    void BeforeOpen() override { log.push_back("before"); }
    void InitItems() override {
        log.push_back("init");
        if (onInit) onInit(*this);
    }
    void ModalEnded(bool cancelled) override {
        log.push_back(std::string("ended:") + (cancelled ? "cancel" : "ok"));
    }
    // Logs the flags as they arrive, before onHit can change them: a plain button gives
    // "hit:bAdd", the accepting one "hit:bOK:e" and the cancelling one "hit:bCancel:c:e". So an
    // ended flag set by the test itself never shows in the entry of that hit.
    int32_t ObjectHit(int16_t page, const unsigned char* name, bool cancelled,
                      bool& ended) override {
        const std::string text = kztest::PascalText(name);
        log.push_back("hit:" + text + (cancelled ? ":c" : "") + (ended ? ":e" : ""));
        // IsHit has to be asked from inside the hook, because it answers for the object of the
        // current step and is false again once Run has returned.
        if (IsHit(text.c_str())) isHitSeen.push_back(text);
        pages.push_back(page);
        if (onHit) onHit(*this, text, ended);
        return hitResult;
    }
    // The test's action runs before the base class handles the event, so what it changes is
    // already in place when the step is evaluated.
    int32_t HandleEvent(EventRecord* event, const unsigned char* name, uint8_t formEvent,
                        uint8_t flag) override {
        events.push_back(formEvent);
        if (onEvent) onEvent(*this, kztest::PascalText(name), formEvent);
        return ADialKz::HandleEvent(event, name, formEvent, flag);
    }

    std::vector<std::string> log;
    std::vector<std::string> isHitSeen;
    std::vector<int16_t> pages;
    std::vector<int> events;
    // Run gives this value back when the dialog is accepted; a cancel or an abort turns it into 0.
    int32_t hitResult = 7;
    std::function<void(FixtureDialog&, const std::string&, bool&)> onHit;
    std::function<void(FixtureDialog&, const std::string&, uint8_t)> onEvent;
    std::function<void(FixtureDialog&)> onInit;
};

class ADialKzTest : public kztest::DialKzFixture {};

// Presses queue up per form and are taken in order, so they are scripted before the dialog runs.
void Press(const char* object) {
    DialKzScriptPress(kDialKzFixtureForm, object);
}

TEST_F(ADialKzTest, ScriptedPressesReachObjectHitWithEachName) {
    Press("bAdd");
    Press("cOption");
    Press("bOK");
    FixtureDialog dialog;
    EXPECT_FALSE(dialog.IsHit("bAdd")); // outside RunModal
    EXPECT_EQ(dialog.Run(), 7);
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"before", "init", "hit:bAdd", "hit:cOption",
                                                    "hit:bOK:e", "ended:ok"}));
    EXPECT_EQ(dialog.isHitSeen, (std::vector<std::string>{"bAdd", "cOption", "bOK"}));
    EXPECT_FALSE(dialog.IsHit("bOK"));
    // Zero left means that Run took all three presses; one left over would go to the next dialog
    // on this form.
    EXPECT_EQ(DialKzCountScriptedPresses(kztest::PStr(kDialKzFixtureForm)), 0);
}

TEST_F(ADialKzTest, ACancelAnswersZeroWhateverObjectHitAnswered) {
    struct Row {
        std::vector<const char*> presses;
        int32_t result;
        std::string last;
    };
    // In the second row both hits answer 7, yet the cancel makes Run answer 0; in the third the
    // same 7 comes through because bOK ended the dialog.
    for (const Row& row :
         {Row{{"bCancel"}, 0, "hit:bCancel:c:e"}, Row{{"bAdd", "bCancel"}, 0, "hit:bCancel:c:e"},
          Row{{"bAdd", "bOK"}, 7, "hit:bOK:e"}}) {
        for (const char* press : row.presses)
            Press(press);
        FixtureDialog dialog;
        dialog.hitResult = 7;
        EXPECT_EQ(dialog.Run(), row.result) << row.last;
        // Guards the index of the last but one entry read below.
        ASSERT_GE(dialog.log.size(), 2u);
        EXPECT_EQ(dialog.log[dialog.log.size() - 2], row.last);
        // The expected result also selects the expected ending: 7 goes with "ok", 0 with "cancel".
        EXPECT_EQ(dialog.log.back(), row.result ? "ended:ok" : "ended:cancel");
    }
}

TEST_F(ADialKzTest, ObjectHitMayEndTheLoop) {
    Press("bAdd");
    FixtureDialog dialog;
    dialog.hitResult = 3;
    dialog.onHit = [](FixtureDialog&, const std::string& name, bool& ended) {
        if (name == "bAdd") ended = true;
    };
    EXPECT_EQ(dialog.Run(), 3);
    // A loop ended from the hook still answers the hit's result, 3, but ModalEnded is not called,
    // so no "ended" entry follows.
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"before", "init", "hit:bAdd"}));
}

TEST_F(ADialKzTest, AnAbortEndsTheLoopAsCancelled) {
    Press("bAdd");
    Press("bOK"); // never reached
    FixtureDialog dialog;
    // The abort is raised inside the first hit, whose answer of 7 is then dropped; ModalEnded is
    // not called here either.
    dialog.onHit = [this](FixtureDialog&, const std::string&, bool&) { fProcess->abort = 1; };
    EXPECT_EQ(dialog.Run(), 0);
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"before", "init", "hit:bAdd"}));
    // The flag belongs to the process and the bOK press is still queued, so both are cleared
    // before the test ends.
    fProcess->abort = 0;
    DialKzClearPressScript();
}

TEST_F(ADialKzTest, AResizeEndsAStepWithThePlusName) {
    Press("bAdd");
    Press("bOK");
    FixtureDialog dialog;
    bool resized = false;
    // The click on bAdd sizes the window during the step.
    dialog.onEvent = [&](FixtureDialog& d, const std::string& name, uint8_t formEvent) {
        // The resized flag limits this to one resize, and the other tests pick out the click
        // itself among the events that bAdd receives.
        if (resized || name != "bAdd" || formEvent != kADialKzClickEvent) return;
        resized = true;
        SizeWindow(DialKzWindowOf(d.GetRecord()), 420, 260, true);
    };
    EXPECT_EQ(dialog.Run(), 7);
    EXPECT_TRUE(resized);
    // The name "+++" takes the place of bAdd in the log: the step that saw the resize reports no
    // hit under the button's own name.
    EXPECT_EQ(dialog.log,
              (std::vector<std::string>{"before", "init", "hit:+++", "hit:bOK:e", "ended:ok"}));
}

TEST_F(ADialKzTest, FormEvent17SuppressesThatPassesHit) {
    Press("bAdd");
    Press("bAdd");
    Press("bOK");
    FixtureDialog dialog;
    int clicks = 0;
    // In the first pass only, the form hears event 17 before the click ends the step.
    dialog.onEvent = [&](FixtureDialog& d, const std::string& name, uint8_t formEvent) {
        // The counter moves only on clicks of bAdd, since the tests before it stop the evaluation
        // otherwise. It reaches 2 over the run, and only the first click sends the keystroke.
        if (name == "bAdd" && formEvent == kADialKzClickEvent && ++clicks == 1) {
            EventRecord key{};
            key.what = keyDown;
            key.message = 'a';
            // This call enters onEvent again, but with the name vName, which fails the test above,
            // so it does not recurse.
            d.HandleEvent(&key, kztest::PStr("vName"), kADialKzBeforeKeystroke, 0);
        }
    };
    EXPECT_EQ(dialog.Run(), 7);
    // Two clicks on bAdd leave one "hit:bAdd": the first pass is the silent one.
    EXPECT_EQ(dialog.log,
              (std::vector<std::string>{"before", "init", "hit:bAdd", "hit:bOK:e", "ended:ok"}));
    EXPECT_EQ(clicks, 2);
}

TEST_F(ADialKzTest, ObjectHitHearsTheCurrentPage) {
    Press("bAdd");
    Press("bOK"); // on every page
    FixtureDialog dialog;
    dialog.onHit = [](FixtureDialog& d, const std::string& name, bool&) {
        // The fixture stores the page before it calls this, so the hit of bAdd is recorded on page
        // 1 and that of bOK, after the move, on page 2.
        if (name == "bAdd") DialKzGotoPage(d.GetRecord(), 2);
    };
    EXPECT_EQ(dialog.Run(), 7);
    EXPECT_EQ(dialog.pages, (std::vector<int16_t>{1, 2}));
}

TEST_F(ADialKzTest, AFormThatDoesNotExistAnswersZeroAndShowsNothing) {
    FixtureDialog dialog("NoSuchDialogForm");
    EXPECT_EQ(dialog.Run(), 0);
    // A null record is how a caller can tell that the form was not found, as Run's 0 also stands
    // for a cancel.
    EXPECT_EQ(dialog.GetRecord(), nullptr);
    EXPECT_EQ(FrontWindow(), nullptr);
    EXPECT_FALSE(dialog.IsHit("bOK"));
}

TEST_F(ADialKzTest, TheCallbacksReachOnlyALiveDialog) {
    FixtureDialog dialog;
    DialKzRecord* record = dialog.GetRecord();
    // The record exists once the dialog is constructed on an existing form, without a call to Run.
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(ADialKz::FromRecord(record), &dialog);
    EventRecord event{};
    EXPECT_EQ(ADialKz::ModalEventCallback(record, &event, kztest::PStr("x"), 1, 0), 1);
    // No record lives at this address, so the lookup must reject it without reading through it.
    auto* forged = reinterpret_cast<DialKzRecord*>(0x1000);
    EXPECT_EQ(ADialKz::FromRecord(forged), nullptr);
    EXPECT_EQ(ADialKz::ModalEventCallback(forged, &event, kztest::PStr("x"), 1, 0), 0);
    // For an unknown record the two callbacks differ: the modal one answers 0, the modeless one 1.
    EXPECT_EQ(ADialKz::ModelessEventCallback(forged, &event, nullptr), 1);
}

// A modeless dialog lives until its form reports the end, then deletes itself.
class ModelessDialog : public FixtureDialog {
public:
    // The flag belongs to the test and must outlive the dialog, whose destructor writes to it.
    explicit ModelessDialog(bool* gone) : fGone(gone) {}
    ~ModelessDialog() override { *fGone = true; }

private:
    bool* fGone;
};

TEST_F(ADialKzTest, AModelessDialogDeletesItselfWhenItsFormEnds) {
    bool gone = false;
    // Allocated with new and not deleted here, because the dialog owns itself once it is open.
    auto* dialog = new ModelessDialog(&gone);
    ASSERT_TRUE(dialog->OpenModeless(kDialKzFixtureForm));
    DialKzRecord* record = dialog->GetRecord();
    WindowRef window = DialKzWindowOf(record);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(DialKzFindByWindow(window), record);
    // A validation reported to the callback ends the form; the object goes with it.
    DialKzCancelValidate(record, false);
    EventRecord idle{};
    idle.what = nullEvent;
    // The dialog pointer dangles after this call, so the checks that follow use the flag and the
    // saved record pointer.
    EXPECT_EQ(ADialKz::ModelessEventCallback(record, &idle, nullptr), 1);
    EXPECT_TRUE(gone);
    EXPECT_FALSE(DialKzIsLiveRecord(record));
}

// Checks which events count as a transfer between the two lists. When the answer is false the
// position keeps its start value of 99, while isMove is set to false in that case too.
TEST_F(ADialKzTest, TrackListTransferRows) {
    FixtureDialog dialog;
    ASSERT_TRUE(dialog.OpenModal(kDialKzFixtureForm));
    struct Row {
        const char* what;
        int16_t eventWhat;
        char key;
        const char* object;
        uint8_t formEvent;
        bool answer;
        int32_t position;
        bool isMove;
    };
    // Delete or backspace on the target answers -2 as a move, and a double click on the source
    // answers -1 without one. The same key on the other list is no transfer.
    const Row rows[] = {
        {"delete on the target", keyDown, 127, "lTarget", 17, true, -2, true},
        {"backspace on the target, event 4", autoKey, 8, "lTarget", 4, true, -2, true},
        {"delete on the source", keyDown, 127, "lSource", 17, false, 99, false},
        {"another key", keyDown, 'x', "lTarget", 17, false, 99, false},
        {"double click on the source", nullEvent, 0, "lSource", 13, true, -1, false},
        {"double click on the target", nullEvent, 0, "lTarget", 13, false, 99, false},
        {"a drop from no dialog", nullEvent, 0, "lTarget", 16, false, 99, false},
    };
    for (const Row& row : rows) {
        EventRecord event{};
        event.what = row.eventWhat;
        // The cast keeps a negative char from spreading its sign bits over the whole message.
        event.message = static_cast<uint8_t>(row.key);
        int32_t position = 99;
        // Starts as true so that the rows expecting false prove that the call writes it.
        bool isMove = true;
        EXPECT_EQ(dialog.TrackListTransfer(&event, kztest::PStr(row.object), row.formEvent,
                                           "lSource", "lTarget", &position, &isMove),
                  row.answer)
            << row.what;
        EXPECT_EQ(position, row.position) << row.what;
        EXPECT_EQ(isMove, row.isMove) << row.what;
    }
}

TEST(MessageHandler, TheBaseOperationsAnswerZeroAndForwardToReceive) {
    class Receiver : public VMsgHandler {
    public:
        int32_t ReceiveMessage(VMsgHandler*, int32_t message, void*) override {
            return message + 1;
        }
    };
    VMsgHandler base;
    EXPECT_EQ(base.HandleMessage(nullptr, 5, nullptr), 0);
    EXPECT_EQ(base.ForwardMessage(nullptr, 5, nullptr), 0);
    EXPECT_EQ(base.QueryMessage(nullptr, 5, nullptr), 0);
    Receiver receiver;
    // The 6 is 5 + 1 from the overridden ReceiveMessage, which shows that ForwardMessage goes
    // through the virtual call.
    EXPECT_EQ(receiver.ForwardMessage(nullptr, 5, nullptr), 6);
}

} // namespace
