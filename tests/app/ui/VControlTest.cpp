// Controls: the help-tag states on the virtual clock, and the binding to the command.
#include <gtest/gtest.h>
#include <kzmac/Events.h>
#include <kzmac/Test.h>

#include <memory>
#include <string>
#include <vector>

#include "FrameTestSupport.h"
#include "ToolboxText.h"
#include "toolbox/core/VString.h"
#include "toolbox/system/VSystem.h"
#include "toolbox/system/VTip.h"
#include "ui/VCommand.h"
#include "ui/VControl.h"

namespace {

using kzframes::ClickAt;
using kzframes::FrameTest;
using kzframes::TestRoot;

constexpr int32_t kSaveId = 1001;
constexpr Rect kContent{100, 200, 300, 500}; // top, left, bottom, right

// A window whose owner answers one command.
class CommandRoot : public TestRoot {
public:
    CommandRoot() : TestRoot(kContent) {}
    // Called when a control looks up its identifier. It reads the identifier from the command
    // itself, so fCommand has to be null or point to a living command.
    VCommand* FindCommand(int32_t id) override {
        return fCommand && fCommand->GetId() == id ? fCommand : nullptr;
    }
    VCommand* fCommand = nullptr;
};

struct ShownTip {
    std::string text;
    Rect frame;
};
// Global because the tip procedure is a plain function without a context argument. SetUp empties
// it, or tips from an earlier test would be counted.
std::vector<ShownTip> gShown;

// Keeps a copy of the text and draws nothing. It does not mark the tip as shown either, so the
// tests that need a visible tip call fTip.SetShown(true) themselves.
void RecordTip(const VString& text, const Rect& frame, const VPoint*) {
    gShown.push_back({kztest::Ascii(text), frame});
}

VStr<255> Str(const char* text) {
    VStr<255> s;
    s.FromMacCString(text);
    return s;
}

class Controls : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        gShown.clear();
        gTip = &fTip;
        SetTipShowProc(RecordTip);
        fCommand = std::make_unique<VCommand>(kSaveId, Str("Save"), false);
        fRoot = new CommandRoot;
        // The window has to know the command before the control is made, since the control looks
        // its command up through the window in its constructor.
        fRoot->fCommand = fCommand.get();
        fControl = new VControl(fRoot, kSaveId);
        fControl->SetPosition(10, 20, false);
        fControl->SetSize(60, 30, false);
    }
    void TearDown() override {
        // The window goes before the command, the reverse of SetUp. The tip procedure and gTip are
        // cleared afterwards because gTip points into this fixture.
        delete fRoot;
        fCommand.reset();
        SetTipShowProc(nullptr);
        gTip = nullptr;
        FrameTest::TearDown();
    }
    // Puts the mouse at the point local to the control.
    void MouseAt(int32_t h, int32_t v) {
        EventRecord move{};
        move.what = osEvt;
        move.message = static_cast<uint32_t>(0xFA) << 24;
        move.when = TickCount();
        // Adds the window's and the control's origins to the local point. MouseAt(5, 5) gives 100
        // + 20 + 5 = 125 down and 200 + 10 + 5 = 215 across; a Point takes the vertical value
        // first.
        move.where = Point{static_cast<int16_t>(kContent.top + 20 + v),
                           static_cast<int16_t>(kContent.left + 10 + h)};
        kzplat::PostEvent(move);
        // The event is posted for the mouse position it carries. Flushing keeps it from staying in
        // the queue.
        FlushEvents(everyEvent, 0);
    }
    // Tells the control directly and does not move the mouse. Idle checks the real mouse position,
    // so the tests normally call MouseAt first.
    void Enter() {
        VClic click = ClickAt(5, 5);
        fControl->MouseEntered(click);
    }

    VTip fTip;
    std::unique_ptr<VCommand> fCommand;
    CommandRoot* fRoot = nullptr;
    VControl* fControl = nullptr;
};

TEST_F(Controls, EnteringThenIdlingShowsTheTagAtOnceOverTheControl) {
    MouseAt(5, 5);
    Enter();
    EXPECT_EQ(fControl->GetTipState(), kTipArmed);
    fControl->Idle(false);
    // No time has passed since the mouse entered; the first idle call already shows the tag.
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_EQ(gShown[0].text, "Save");
    // The control's rectangle in window coordinates.
    EXPECT_EQ(gShown[0].frame.left, 10);
    EXPECT_EQ(gShown[0].frame.top, 20);
    // 10 + 60 = 70, and below 20 + 30 = 50. On the screen the control would start at 210 across
    // and 120 down, so these values show that the frame is not in screen coordinates.
    EXPECT_EQ(gShown[0].frame.right, 70);
    EXPECT_EQ(gShown[0].frame.bottom, 50);
    EXPECT_EQ(fControl->GetTipState(), kTipShown);
}

TEST_F(Controls, MovingPostponesTheTagUntilTheMouseRestedTheDelay) {
    MouseAt(5, 5);
    Enter();
    VClic move = ClickAt(6, 6);
    // The move starts the delay. Without it the first idle call would show the tag at once, as in
    // the test above.
    fControl->MouseMoved(move);
    const uint32_t delay = kHelpTagDelayTicks;
    // Checks the exact limit: one tick short of the delay shows nothing, and the tick that
    // completes it does.
    kzplat::AdvanceTicks(delay - 1);
    fControl->Idle(false);
    EXPECT_TRUE(gShown.empty());
    EXPECT_EQ(fControl->GetTipState(), kTipArmed);
    kzplat::AdvanceTicks(1);
    fControl->Idle(false);
    EXPECT_EQ(gShown.size(), 1u);
    EXPECT_EQ(fControl->GetTipState(), kTipShown);
}

TEST_F(Controls, LeavingTheRectangleHidesTheTagAndItsLifetimeSpendsIt) {
    MouseAt(5, 5);
    Enter();
    fControl->Idle(false);
    fTip.SetShown(true);
    // Both edges still count as inside.
    MouseAt(60, 30);
    fControl->Idle(false);
    EXPECT_EQ(fControl->GetTipState(), kTipShown);
    // The control is 60 wide, so 61 is the first point outside. Idle alone notices this from the
    // mouse position; MouseLeft is not called.
    MouseAt(61, 30);
    fControl->Idle(false);
    EXPECT_EQ(fControl->GetTipState(), kTipIdle);
    EXPECT_FALSE(fTip.IsShown());

    // Shown again, the mouse stays: 300 ticks later the tag is spent.
    MouseAt(5, 5);
    Enter();
    fControl->Idle(false);
    fTip.SetShown(true);
    const uint32_t lifetime = kHelpTagDelayTicks * kTipLifetimeDelays;
    // Stops one delay before the end of the lifetime, where the tag is still up. The next step of
    // one delay plus one tick takes the total one tick past the lifetime.
    kzplat::AdvanceTicks(lifetime - kHelpTagDelayTicks);
    fControl->Idle(false);
    EXPECT_EQ(fControl->GetTipState(), kTipShown);
    kzplat::AdvanceTicks(kHelpTagDelayTicks + 1);
    fControl->Idle(false);
    // Both tags were shown before the lifetime ended, one in each half of the test; its end hides
    // the tag and shows no new one.
    EXPECT_EQ(gShown.size(), 2u);
    EXPECT_EQ(fControl->GetTipState(), kTipSpent);
    EXPECT_FALSE(fTip.IsShown());
    // No further tag while the mouse stays: moving (which sets the cursor as entering does)
    // and idling show nothing.
    VClic move = ClickAt(7, 7);
    fControl->MouseMoved(move);
    kzplat::AdvanceTicks(100);
    fControl->Idle(false);
    EXPECT_EQ(gShown.size(), 2u);
    // Leaving, then entering again, arms it anew.
    fControl->MouseLeft();
    EXPECT_EQ(fControl->GetTipState(), kTipIdle);
    Enter();
    fControl->Idle(false);
    EXPECT_EQ(gShown.size(), 3u);
}

TEST_F(Controls, ButtonDownAnInactiveWindowOrAClickShowNoTag) {
    MouseAt(5, 5);
    Enter();
    // The argument tells that the mouse button is down, which holds the tag back.
    fControl->Idle(true);
    EXPECT_TRUE(gShown.empty());
    fRoot->LoseFocus(nullptr);
    fControl->Idle(false);
    EXPECT_TRUE(gShown.empty());
    // An inactive window holds the tag back without using it up: the state is still armed.
    EXPECT_EQ(fControl->GetTipState(), kTipArmed);
    fRoot->GainFocus();
    VClic click = ClickAt(5, 5);
    EXPECT_TRUE(fControl->MouseDown(click));
    // A click spends the tag even though none was shown, so idling afterwards brings none up.
    EXPECT_EQ(fControl->GetTipState(), kTipSpent);
    fControl->Idle(false);
    EXPECT_TRUE(gShown.empty());
    // A shown tag goes when the mouse leaves.
    fControl->MouseLeft();
    Enter();
    fControl->Idle(false);
    fTip.SetShown(true);
    fControl->MouseLeft();
    EXPECT_FALSE(fTip.IsShown());
    EXPECT_EQ(fControl->GetTipState(), kTipIdle);
}

TEST_F(Controls, AnEmptyCommandNameShowsNoTag) {
    // This command lives on the stack. The control bound to it is deleted before the function
    // ends, and the window is pointed back at the fixture's command.
    VCommand unnamed(kSaveId + 1);
    fRoot->fCommand = &unnamed;
    auto* control = new VControl(fRoot, kSaveId + 1);
    VClic click = ClickAt(1, 1);
    control->MouseEntered(click);
    control->Idle(false);
    EXPECT_TRUE(gShown.empty());
    // With no text to show, the state stays armed and does not become shown.
    EXPECT_EQ(control->GetTipState(), kTipArmed);
    delete control;
    fRoot->fCommand = fCommand.get();
}

TEST_F(Controls, AClickSendsTheCommandIdentifierUpTheTree) {
    EXPECT_EQ(fControl->GetCommand(), fCommand.get());
    EXPECT_EQ(fCommand->CountControls(), 1);
    // Drops whatever arrived during the setup, so the single message below can only come from the
    // click.
    fRoot->fMessages.clear();
    VClic click = ClickAt(5, 5);
    EXPECT_TRUE(fControl->MouseDown(click));
    ASSERT_EQ(fRoot->fMessages.size(), 1u);
    EXPECT_EQ(fRoot->fMessages[0].message, kSaveId);
    EXPECT_EQ(fRoot->fMessages[0].sender, fControl);
    EXPECT_TRUE(fControl->QueryHookD());
}

TEST_F(Controls, IdentifierZeroHasNoCommandButTheFocusFollowsTheEnabledState) {
    auto* control = new VControl(fRoot, 0);
    EXPECT_EQ(control->GetCommand(), nullptr);
    control->SetTabStop(true);
    EXPECT_TRUE(control->CanTakeFocus());
    // Without a command there is nothing to pass the state on, so it is set on the control
    // directly. The focus depends on that state, not on having a command.
    control->SetCommandEnabled(false, kInvalNothing);
    EXPECT_FALSE(control->CanTakeFocus());
    fRoot->fMessages.clear();
    VClic click = ClickAt(1, 1);
    control->MouseDown(click);
    EXPECT_TRUE(fRoot->fMessages.empty());
    // Filled beforehand, so an empty result proves that the call clears the text and does not just
    // leave it alone.
    VStr<255> text = Str("left over");
    control->GetValueText(text);
    EXPECT_EQ(text.GetLength(), 0);
    delete control;
    // An identifier nobody answers is the same.
    auto* orphan = new VControl(fRoot, 4242);
    EXPECT_EQ(orphan->GetCommand(), nullptr);
    delete orphan;
}

TEST_F(Controls, TheCommandsStateAndValueReachTheControl) {
    fCommand->SetEnabled(false, true);
    EXPECT_FALSE(fControl->IsCommandEnabled());
    fControl->SetTabStop(true);
    EXPECT_FALSE(fControl->CanTakeFocus());
    fCommand->SetEnabled(true, true);
    EXPECT_TRUE(fControl->CanTakeFocus());
    // A control made for a disabled command starts disabled.
    fCommand->SetEnabled(false, true);
    // Made while the command is disabled. It has to take over the state in its constructor,
    // because no notification comes until the next change.
    auto* second = new VListControl(fRoot, kSaveId);
    EXPECT_FALSE(second->IsCommandEnabled());
    EXPECT_EQ(fCommand->CountControls(), 2);
    delete second;
    EXPECT_EQ(fCommand->CountControls(), 1);
    // The value: made as a long 0 on first reading, then the command's.
    EXPECT_EQ(fCommand->GetValue(), nullptr);
    VStr<255> text;
    // Asking the control for its text gives the command a value as a side effect. Asking the
    // command itself, as LongValuesAndTheirTexts does, leaves the text empty instead.
    fControl->GetValueText(text);
    ASSERT_NE(fCommand->GetValue(), nullptr);
    EXPECT_EQ(kztest::Ascii(text), "0");
    fCommand->SetLong(7, true);
    EXPECT_TRUE(fControl->IsValueChanged());
    fControl->GetValueText(text);
    EXPECT_EQ(kztest::Ascii(text), "7");
}

TEST_F(Controls, VisibilityChangesOnlyWhenItDiffersAndThenTellsTheValueChanged) {
    // The control is visible from the start, so this call makes no difference and sets no mark.
    fControl->SetVisible(true);
    EXPECT_FALSE(fControl->IsValueChanged());
    fControl->SetVisible(false);
    EXPECT_TRUE(fControl->IsValueChanged());
    EXPECT_FALSE(fControl->IsVisible());
    fControl->SetVisible(true);
    EXPECT_TRUE(fControl->IsVisible());
}

TEST_F(Controls, ACommandDeletedFirstLeavesTheControlInert) {
    MouseAt(5, 5);
    fCommand.reset();
    // The window holds a plain pointer that the command's end does not clear. Left as it was, the
    // next FindCommand would read a destroyed object.
    fRoot->fCommand = nullptr;
    EXPECT_EQ(fControl->GetCommand(), nullptr);
    fRoot->fMessages.clear();
    VClic click = ClickAt(5, 5);
    // The click still counts as handled, although no message is sent without a command.
    EXPECT_TRUE(fControl->MouseDown(click));
    EXPECT_TRUE(fRoot->fMessages.empty());
    fControl->MouseLeft();
    Enter();
    fControl->Idle(false);
    EXPECT_TRUE(gShown.empty());
    VStr<255> text;
    fControl->GetValueText(text);
    EXPECT_EQ(text.GetLength(), 0);
    // Deleting the control afterwards touches no command.
    delete fControl;
}

TEST_F(Controls, ACopyTakesTheSourcesCommand) {
    // Starts with identifier 0 and so without a command; the binding checked below comes from
    // CopyFrom alone.
    auto* copy = new VControl(fRoot, 0);
    copy->CopyFrom(fRoot, *fControl, false);
    EXPECT_EQ(copy->GetCommand(), fCommand.get());
    EXPECT_EQ(fCommand->CountControls(), 2);
    // Copying again does not list it twice, and its end leaves the list.
    copy->CopyFrom(fRoot, *fControl, false);
    EXPECT_EQ(fCommand->CountControls(), 2);
    delete copy;
    EXPECT_EQ(fCommand->CountControls(), 1);
}

} // namespace
