// The keyboard focus: the tab chain forwards and backwards, requests, listeners, frames that
// go, activation and the answers of keys.
#include <gtest/gtest.h>
#include <kzmac/Events.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <string>
#include <vector>

#include "ui/VFocusMgr.h"
#include "ui/VFrame.h"
#include "ui/VKeySwitch.h"
#include "ui/VView.h"

namespace {

// The root of a test tree: hands the focus messages to its manager, as a window does.
class FocusRoot : public VView {
public:
    // QuickDraw's Rect runs top, left, bottom, right, so 40, 40, 240, 340 is a window 300 wide and
    // 200 high. fWidth and fHeight repeat that size and must change with it.
    FocusRoot() : VView(nullptr), fManager(nullptr) {
        fWindow = kzplat::NewTestWindow(Rect{40, 40, 240, 340});
        fWidth = 300;
        fHeight = 200;
    }
    ~FocusRoot() override {
        // Runs in the destructor body, while fManager and the window still exist and virtual calls
        // still reach this class. Once VView's own destructor runs, fManager is gone and
        // SendMessage is no longer this override, so a message from a frame on its way out would
        // miss the manager.
        VView::PrepareToDie();
        if (fWindow) kzplat::DisposeTestWindow(fWindow);
    }
    WindowRef GetWindowRef() override { return fWindow; }
    // kMsgFrameGoing is tested apart from the range of focus messages, because the manager must
    // also hear of frames that go. Its bool becomes 1 or 0, and any other message is answered 0.
    int32_t SendMessage(VFrame* sender, int32_t message, void* param) override {
        if ((message >= kFirstFocusMessage && message <= kLastFocusMessage) ||
            message == kMsgFrameGoing)
            return fManager.HandleMessage(sender, message, param) ? 1 : 0;
        return 0;
    }

    VFocusMgr fManager;
    WindowRef fWindow = nullptr;
};

// One call of FocusChanged, told in labels: who heard it, the focus before and the focus after.
// "-" stands for no frame. The defaulted comparison lets a test check a whole log, order included,
// in one EXPECT_EQ.
struct Change {
    std::string listener, oldFocus, newFocus;
    bool operator==(const Change&) const = default;
};

// A frame that records what the manager tells it.
class FocusFrame : public VFrame {
public:
    // The log is borrowed, not owned, so it has to outlive the frame. A null log turns the
    // recording off.
    FocusFrame(VView* parent, std::string name, std::vector<Change>* log)
        : VFrame(parent, nullptr), fLabel(std::move(name)), fLog(log) {}

    // The cast gives null both for a null frame and for one that is not a FocusFrame, so the
    // second test tells "-" from "?". A FocusFrame whose destructor has already got down to VFrame
    // also answers "?", since its dynamic type has changed by then.
    static std::string Label(VFrame* frame) {
        auto* f = dynamic_cast<FocusFrame*>(frame);
        return f ? f->fLabel : frame ? "?" : "-";
    }

    // The test root stands for the window.
    WindowRef GetWindowRef() override { return fParent ? fParent->GetWindowRef() : nullptr; }
    // The flag can only add a refusal: with refuseTake clear, the conditions of VFrame still
    // decide. CanLoseFocus works the same way.
    bool CanTakeFocus() override { return !refuseTake && VFrame::CanTakeFocus(); }
    bool CanLoseFocus(VFrame* newFocus) override {
        return !refuseLose && VFrame::CanLoseFocus(newFocus);
    }
    // Counts the call before passing it on, so a gain is counted whether it came from the manager
    // or straight from a test.
    void GainFocus() override {
        ++gains;
        VFrame::GainFocus();
    }
    void LoseFocus(VFrame* newFocus) override {
        ++losses;
        VFrame::LoseFocus(newFocus);
    }
    // Logs first and leaves afterwards, so the round in which a frame drops out is still on
    // record. Both WatchFocus calls change the listener list while the manager is walking it,
    // which is the situation the notification tests need.
    void FocusChanged(VFrame* oldFocus, VFrame* newFocus) override {
        if (fLog) fLog->push_back({fLabel, Label(oldFocus), Label(newFocus)});
        // Kept for comparing addresses only. The frame may be half destroyed or gone, so these
        // pointers must not be followed.
        heardOld.push_back(oldFocus);
        if (leaveWhenTold) WatchFocus(false);
        if (dropOther) dropOther->WatchFocus(false);
    }
    int16_t HandleKey(VKeySwitch& key) override {
        ++keys;
        GrafPtr port = nullptr;
        GetPort(&port);
        // Notes the port that is current during the call, which lets a test see whether the
        // manager switched to the window's port before handing over the key.
        portDuringKey = port;
        return key.GetKeyCode() == handledKey ? kKeyHandled : kKeyNotHandled;
    }

    bool refuseTake = false;
    bool refuseLose = false;
    bool leaveWhenTold = false;
    FocusFrame* dropOther = nullptr;
    // The key code this frame answers as handled. With -1 it lets the keys of these tests pass.
    int16_t handledKey = -1;
    int gains = 0;
    int losses = 0;
    int keys = 0;
    GrafPtr portDuringKey = nullptr;
    std::vector<VFrame*> heardOld;

private:
    std::string fLabel;
    std::vector<Change>* fLog;
};

EventRecord KeyDown(uint8_t virtualKey, uint8_t byte, EventModifiers modifiers = 0) {
    EventRecord e{};
    e.what = keyDown;
    // The virtual key goes in bits 8 to 15 and the character in the low byte: Tab, key 48 with
    // character 9, gives 48 * 256 + 9 = 12297.
    e.message = static_cast<uint32_t>(virtualKey) << 8 | byte;
    e.modifiers = modifiers;
    return e;
}

// Shift changes only the modifiers. Key and character stay those of Tab, so the direction has to
// be read from the modifiers.
VKeySwitch Tab(bool shift = false) {
    return VKeySwitch(KeyDown(48, 9, shift ? shiftKey : 0), false);
}

class Focus : public ::testing::Test {
protected:
    // The active manager is shared by the whole process, so one left over from another test would
    // change the result here. TearDown clears it again before fRoot and its manager are destroyed.
    void SetUp() override { SetActiveFocusManager(nullptr); }
    void TearDown() override { SetActiveFocusManager(nullptr); }

    // Frames a, b, c … in the chain, in order.
    std::vector<FocusFrame*> Chain(int count) {
        std::vector<FocusFrame*> frames;
        for (int i = 0; i < count; ++i) {
            // The label follows the index, so i = 2 gives "c". The frame hangs under fRoot, which
            // is how its messages find the manager.
            auto* frame = new FocusFrame(&fRoot, std::string(1, static_cast<char>('a' + i)), &fLog);
            // Joining happens one frame at a time, so the order of creation is the order of the
            // chain.
            frame->SetTabStop(true);
            frames.push_back(frame);
        }
        return frames;
    }
    VFocusMgr& Manager() { return fRoot.fManager; }
    std::string FocusName() { return FocusFrame::Label(Manager().GetFocus()); }

    // Declared before fRoot on purpose: members are destroyed in reverse order, so frames that
    // still report while the root goes down find the log alive.
    std::vector<Change> fLog;
    FocusRoot fRoot;
};

TEST_F(Focus, FramesJoinAndLeaveTheChainAndTheListeners) {
    auto frames = Chain(3);
    EXPECT_EQ(Manager().CountTabStops(), 3);
    frames[1]->SetTabStop(false);
    EXPECT_EQ(Manager().CountTabStops(), 2);
    EXPECT_FALSE(Manager().IsTabStop(frames[1]));
    frames[0]->WatchFocus(true);
    // Watching twice leaves a single entry; a second one would make the frame hear each change
    // twice.
    frames[0]->WatchFocus(true);
    EXPECT_EQ(Manager().CountListeners(), 1);
    frames[2]->MakeDefaultFocus();
    EXPECT_EQ(frames[0]->GetDefaultFocus(), frames[2]);
    EXPECT_EQ(frames[0]->GetFocusManager(), &Manager());
    int32_t shares = 0;
    // The manager starts with one share. A parameter of 1 adds one, giving 2, and a parameter of 0
    // takes it back to 1.
    EXPECT_TRUE(Manager().HandleMessage(nullptr, kMsgShareFocusManager, MessageParam(1)));
    EXPECT_TRUE(Manager().HandleMessage(nullptr, kMsgGetFocusShares, &shares));
    EXPECT_EQ(shares, 2);
    Manager().HandleMessage(nullptr, kMsgShareFocusManager, MessageParam(0));
    EXPECT_EQ(Manager().GetShares(), 1);
    // Sent straight to the manager, past the filter in FocusRoot. False tells the caller that the
    // message is not one the manager deals with.
    EXPECT_FALSE(Manager().HandleMessage(frames[0], kMsgWindowActivated, nullptr));
}

// The middle frame of three cannot take the focus: Tab skips it both ways and wraps.
TEST_F(Focus, TabSkipsARefusingFrameForwardsAndBackwards) {
    auto f = Chain(3);
    f[1]->refuseTake = true;
    ASSERT_TRUE(f[0]->RequestFocus());
    EXPECT_EQ(FocusName(), "a");
    VKeySwitch tab = Tab();
    EXPECT_EQ(Manager().HandleKey(tab, true), kKeyHandled);
    EXPECT_EQ(FocusName(), "c");
    // The focus is held in two places, the manager's pointer and a flag in each frame, so both are
    // checked after a move.
    EXPECT_TRUE(f[2]->HasFocus());
    EXPECT_FALSE(f[0]->HasFocus());
    EXPECT_EQ(Manager().HandleKey(tab, true), kKeyHandled);
    EXPECT_EQ(FocusName(), "a"); // wrapped

    VKeySwitch back = Tab(true);
    EXPECT_EQ(Manager().HandleKey(back, true), kKeyHandled);
    EXPECT_EQ(FocusName(), "c"); // backwards from the start wraps to the end
    EXPECT_EQ(Manager().HandleKey(back, true), kKeyHandled);
    EXPECT_EQ(FocusName(), "a"); // and skips the refusing middle
    // The refusing frame is passed over on its CanTakeFocus answer; it is never given the focus
    // and then relieved of it.
    EXPECT_EQ(f[1]->gains, 0);
}

// Shift-Tab walks the chain backwards: from the second frame of four it goes to the first,
// from the first it wraps to the last.
TEST_F(Focus, ShiftTabWalksBackwards) {
    auto f = Chain(4);
    f[2]->refuseTake = true;
    ASSERT_TRUE(f[1]->RequestFocus());
    VKeySwitch back = Tab(true);
    // With c refusing: b steps back to a, a wraps to d, d skips c and lands on b, and b goes to a
    // again.
    const char* const expected[] = {"a", "d", "b", "a"};
    for (const char* name : expected) {
        EXPECT_EQ(Manager().HandleKey(back, true), kKeyHandled);
        EXPECT_EQ(FocusName(), name);
    }
    VKeySwitch tab = Tab();
    EXPECT_EQ(Manager().HandleKey(tab, true), kKeyHandled);
    EXPECT_EQ(FocusName(), "b");
    EXPECT_EQ(Manager().HandleKey(tab, true), kKeyHandled);
    EXPECT_EQ(FocusName(), "d");
}

TEST_F(Focus, WithoutFocusTabStartsAtEitherEnd) {
    auto f = Chain(3);
    // The argument means backwards: false starts at the first frame of the chain, true at the
    // last.
    Manager().FocusNext(false);
    EXPECT_EQ(FocusName(), "a");
    // Called on the frame, not the manager, yet the manager's pointer is cleared too, because the
    // frame reports the loss.
    f[0]->LoseFocus(nullptr);
    EXPECT_EQ(Manager().GetFocus(), nullptr);
    Manager().FocusNext(true);
    EXPECT_EQ(FocusName(), "c");
    // A focus outside the chain walks from the start.
    auto* outside = new FocusFrame(&fRoot, "x", &fLog);
    // The frame never became a tab stop and still gets the focus: being in the chain matters for
    // Tab, not for a request.
    ASSERT_TRUE(outside->RequestFocus());
    Manager().FocusNext(false);
    EXPECT_EQ(FocusName(), "a");
}

TEST_F(Focus, AChainWithoutTakersDropsTheFocus) {
    auto f = Chain(3);
    f[0]->WatchFocus(true);
    ASSERT_TRUE(f[1]->RequestFocus());
    // Removes the entry for b gaining the focus, so that only the Tab below is judged.
    fLog.clear();
    for (FocusFrame* frame : f)
        frame->refuseTake = true;
    VKeySwitch tab = Tab();
    // The walk comes round to b, which now refuses as well, so the focus is dropped. That is a
    // change, hence the key counts as handled.
    EXPECT_EQ(Manager().HandleKey(tab, true), kKeyHandled);
    EXPECT_EQ(Manager().GetFocus(), nullptr);
    EXPECT_FALSE(f[1]->HasFocus());
    EXPECT_EQ(fLog, (std::vector<Change>{{"a", "b", "-"}}));
    // Nothing to drop, nothing to take: the key is not handled.
    EXPECT_EQ(Manager().HandleKey(tab, true), kKeyNotHandled);
}

TEST_F(Focus, AOneFrameChainFindsItsFocusAgain) {
    auto f = Chain(1);
    ASSERT_TRUE(f[0]->RequestFocus());
    VKeySwitch tab = Tab();
    // The walk ends at the frame it started from. Nothing changes, so the key is free for others,
    // and the frame is not made to lose and regain the focus.
    EXPECT_EQ(Manager().HandleKey(tab, true), kKeyNotHandled);
    EXPECT_EQ(FocusName(), "a");
    EXPECT_EQ(f[0]->losses, 0);
}

TEST_F(Focus, ARefusingFocusKeepsItsPlace) {
    auto f = Chain(2);
    ASSERT_TRUE(f[0]->RequestFocus());
    f[0]->refuseLose = true;
    EXPECT_FALSE(f[1]->RequestFocus());
    EXPECT_EQ(FocusName(), "a");
    VKeySwitch tab = Tab();
    // CanLoseFocus has the last word in both modes: with true the focus would move along the
    // chain, with false it would leave the manager altogether.
    EXPECT_EQ(Manager().HandleKey(tab, true), kKeyNotHandled);
    EXPECT_EQ(Manager().HandleKey(tab, false), kKeyNotHandled);
    EXPECT_EQ(FocusName(), "a");
    // Asking for the focus one has is answered true by the frame, false by the manager.
    EXPECT_TRUE(f[0]->RequestFocus());
    EXPECT_FALSE(Manager().HandleMessage(f[0], kMsgRequestFocus, nullptr));
}

TEST_F(Focus, ListenersHearEachChangeOnce) {
    auto f = Chain(3);
    f[0]->WatchFocus(true);
    f[2]->WatchFocus(true);
    ASSERT_TRUE(f[1]->RequestFocus());
    ASSERT_TRUE(f[2]->RequestFocus());
    // Listeners hear in the order they registered, a before c, even when c is itself the new
    // focus. The move from b to c is one change, not a loss to "-" followed by a gain.
    EXPECT_EQ(fLog, (std::vector<Change>{
                        {"a", "-", "b"}, {"c", "-", "b"}, {"a", "b", "c"}, {"c", "b", "c"}}));
    EXPECT_EQ(f[1]->gains, 1);
    EXPECT_EQ(f[1]->losses, 1);
    EXPECT_EQ(f[2]->gains, 1);
}

// A listener leaving from inside FocusChanged: the others still hear that round, it hears no
// later one; one made to leave by another listener hears nothing more from that round on.
TEST_F(Focus, AListenerLeavingMidNotification) {
    auto f = Chain(4);
    for (FocusFrame* frame : f)
        frame->WatchFocus(true);
    f[1]->leaveWhenTold = true;
    f[0]->dropOther = f[2];
    ASSERT_TRUE(f[3]->RequestFocus());
    // a is told first and removes c. b is told and removes itself. c is passed over, and d must
    // still get its turn although the list has shrunk twice during the walk.
    EXPECT_EQ(fLog, (std::vector<Change>{{"a", "-", "d"}, {"b", "-", "d"}, {"d", "-", "d"}}));
    EXPECT_EQ(Manager().CountListeners(), 2);
    // The ones that left also left the chain.
    EXPECT_FALSE(Manager().IsTabStop(f[1]));
    EXPECT_FALSE(Manager().IsTabStop(f[2]));
    fLog.clear();
    // Only a and d listen now. b keeps its leaveWhenTold flag, but it is no longer called and so
    // cannot act on it.
    f[0]->dropOther = nullptr;
    ASSERT_TRUE(f[0]->RequestFocus());
    EXPECT_EQ(fLog, (std::vector<Change>{{"a", "d", "a"}, {"d", "d", "a"}}));
}

TEST_F(Focus, ListenerGoingDuringNotification) {
    auto f = Chain(3);
    for (FocusFrame* frame : f)
        frame->WatchFocus(true);
    // b goes away while a is told; c still hears, b is never called again.
    struct Killer : FocusFrame {
        using FocusFrame::FocusFrame;
        void FocusChanged(VFrame* o, VFrame* n) override {
            // Logs k's entry before the deletion. Clearing victim afterwards keeps a later round
            // from deleting the same frame twice.
            FocusFrame::FocusChanged(o, n);
            delete victim;
            victim = nullptr;
        }
        FocusFrame* victim = nullptr;
    };
    auto* killer = new Killer(&fRoot, "k", &fLog);
    killer->WatchFocus(true);
    killer->victim = f[1];
    // The killer listens last; make it first by re-registering the others after it.
    for (FocusFrame* frame : {f[0], f[1], f[2]}) {
        // Leaving and joining again puts a frame at the end, so the order becomes k, a, b, c. b is
        // then deleted during k's turn, before its own has come.
        frame->WatchFocus(false);
        frame->WatchFocus(true);
    }
    ASSERT_TRUE(f[0]->RequestFocus());
    EXPECT_EQ(fLog, (std::vector<Change>{{"k", "-", "a"}, {"a", "-", "a"}, {"c", "-", "a"}}));
    // k, a and c remain: b was taken off the list by its destruction, without a WatchFocus(false)
    // of its own.
    EXPECT_EQ(Manager().CountListeners(), 3);
    EXPECT_EQ(Manager().CountTabStops(), 2);
}

TEST_F(Focus, DestroyingTheFocusFrameLeavesNoFocus) {
    auto f = Chain(2);
    f[1]->WatchFocus(true);
    f[0]->MakeDefaultFocus();
    ASSERT_TRUE(f[0]->RequestFocus());
    fLog.clear();
    f[1]->heardOld.clear();
    // Kept to compare the address afterwards; it is not followed once the frame is deleted.
    VFrame* gone = f[0];
    // The dying frame announces itself with kMsgFrameGoing, and the manager has to forget it in
    // four places: focus, default focus, chain and listeners.
    delete f[0];
    EXPECT_EQ(Manager().GetFocus(), nullptr);
    EXPECT_EQ(Manager().GetDefaultFocus(), nullptr);
    EXPECT_EQ(Manager().CountTabStops(), 1);
    // While it goes the frame is a plain frame: the listener hears it by its address.
    ASSERT_EQ(fLog.size(), 1u);
    EXPECT_EQ(fLog[0].newFocus, "-");
    EXPECT_EQ(f[1]->heardOld, std::vector<VFrame*>{gone});
    VKeySwitch tab = Tab();
    // With no focus left, Tab starts at the beginning of the chain, where b is now the only stop.
    EXPECT_EQ(Manager().HandleKey(tab, true), kKeyHandled);
    EXPECT_EQ(FocusName(), "b");
}

TEST_F(Focus, ReactivationFocusesTheDefaultFrame) {
    auto f = Chain(3);
    f[0]->WatchFocus(true);
    f[1]->MakeDefaultFocus();
    // Activation does two things: it makes this the active manager and, as there is no focus yet,
    // gives the focus to the default frame.
    Manager().Activate();
    EXPECT_EQ(GetActiveFocusManager(), &Manager());
    EXPECT_EQ(FocusName(), "b");
    EXPECT_EQ(f[1]->gains, 1);
    ASSERT_TRUE(f[2]->RequestFocus());
    fLog.clear();
    Manager().Deactivate();
    EXPECT_EQ(GetActiveFocusManager(), nullptr);
    EXPECT_EQ(Manager().GetFocus(), nullptr);
    EXPECT_FALSE(f[2]->HasFocus());
    Manager().Activate();
    // c had the focus before the deactivation, but that is not remembered: the default frame b
    // gets it.
    EXPECT_EQ(FocusName(), "b");
    EXPECT_TRUE(f[1]->HasFocus());
    EXPECT_EQ(f[2]->gains, 1);
    // Deactivation and activation are two separate changes, so the listener hears c to none and
    // then none to b.
    EXPECT_EQ(fLog, (std::vector<Change>{{"a", "c", "-"}, {"a", "-", "b"}}));
    // Activation with a focus keeps it.
    Manager().Activate();
    EXPECT_EQ(f[1]->gains, 2);
    EXPECT_EQ(FocusName(), "b");
}

TEST_F(Focus, EnsureFocusTakesTheDefaultOrTheFirstTaker) {
    auto f = Chain(3);
    f[0]->refuseTake = true;
    // No default is set yet, so the chain is searched from the start; a refuses and b takes the
    // focus.
    Manager().EnsureFocus();
    EXPECT_EQ(FocusName(), "b");
    f[1]->LoseFocus(nullptr);
    f[2]->MakeDefaultFocus();
    Manager().EnsureFocus();
    EXPECT_EQ(FocusName(), "c");
    // With a focus in place this does nothing, so c's count stays at 1.
    Manager().EnsureFocus();
    EXPECT_EQ(f[2]->gains, 1);
}

TEST_F(Focus, TabOutAnswersTwoOrThree) {
    for (bool shift : {false, true}) {
        SCOPED_TRACE(shift);
        auto f = Chain(2);
        Manager().Activate();
        ASSERT_TRUE(f[1]->RequestFocus());
        VKeySwitch tab = Tab(shift);
        // With false the manager does not walk its chain at all: Shift-Tab on b leaves at once
        // although a stands before it. The answer gives the direction, so the caller can carry on
        // from there.
        EXPECT_EQ(Manager().HandleKey(tab, false), shift ? kKeyTabOutBackward : kKeyTabOutForward);
        EXPECT_EQ(Manager().GetFocus(), nullptr);
        EXPECT_FALSE(f[1]->HasFocus());
        // Tabbing out also ends the manager's time as the active one.
        EXPECT_EQ(GetActiveFocusManager(), nullptr);
        // fRoot serves both rounds, so the frames of this one must leave the chain before the next
        // adds its own two.
        delete f[0];
        delete f[1];
    }
}

TEST_F(Focus, KeysGoToTheFocusInItsWindowPort) {
    auto f = Chain(2);
    VKeySwitch letter(KeyDown(0, 'q'), false);
    EXPECT_EQ(Manager().HandleKey(letter, true), kKeyNotHandled); // no focus
    ASSERT_TRUE(f[0]->RequestFocus());
    CGrafPtr other = CreateNewPort();
    // Makes a foreign port current first. Only then does the check inside HandleKey prove that the
    // manager switched ports, and the GetPort below that it switched back.
    SetPort(other);
    // Takes the code from the switch itself, so the test does not depend on how the code is worked
    // out from the event.
    f[0]->handledKey = letter.GetKeyCode();
    EXPECT_EQ(Manager().HandleKey(letter, true), kKeyHandled);
    EXPECT_EQ(f[0]->portDuringKey, GetWindowPort(fRoot.fWindow));
    GrafPtr now = nullptr;
    GetPort(&now);
    EXPECT_EQ(now, other);
    // A Tab the focus handles itself moves nothing.
    f[0]->handledKey = kKeyTab;
    VKeySwitch tab = Tab();
    EXPECT_EQ(Manager().HandleKey(tab, true), kKeyHandled);
    EXPECT_EQ(FocusName(), "a");
    // The key travels along the focus's key chain.
    f[0]->handledKey = -1;
    f[0]->SetNextKeyHandler(f[1]);
    f[1]->handledKey = letter.GetKeyCode();
    // f[0] has the focus but declines, so the key goes on to f[1], which needs no focus of its own
    // to handle it.
    EXPECT_EQ(Manager().HandleKey(letter, true), kKeyHandled);
    EXPECT_EQ(f[1]->keys, 1);
    DisposePort(other);
}

TEST_F(Focus, GainingTheFocusDirectlyMakesTheManagerActive) {
    auto f = Chain(2);
    f[0]->WatchFocus(true);
    f[0]->GainFocus();
    EXPECT_EQ(GetActiveFocusManager(), &Manager());
    EXPECT_EQ(FocusName(), "a");
    f[1]->GainFocus();
    EXPECT_EQ(FocusName(), "b");
    EXPECT_FALSE(f[0]->HasFocus());
    // Only the second gain is heard. a's own gain, with no focus before it, leaves no entry, while
    // the step from a to b leaves one and also clears a's flag.
    EXPECT_EQ(fLog, (std::vector<Change>{{"a", "a", "b"}}));
}

TEST(FocusLists, TakingTheListsOfAnotherManagerOrOfItself) {
    SetActiveFocusManager(nullptr);
    FocusRoot opener;
    std::vector<Change> log;
    auto* a = new FocusFrame(&opener, "a", &log);
    auto* b = new FocusFrame(&opener, "b", &log);
    a->SetTabStop(true);
    b->SetTabStop(true);
    b->WatchFocus(true);
    VFocusMgr& manager = opener.fManager;
    // Handed to itself, a manager keeps its lists.
    EXPECT_TRUE(manager.HandleMessage(nullptr, kMsgMoveFocusLists, &manager));
    EXPECT_EQ(manager.CountTabStops(), 2);
    EXPECT_EQ(manager.CountListeners(), 1);
    VFocusMgr other(nullptr);
    // The lists are moved, not copied: the source ends with none, so no frame is listed in two
    // managers.
    EXPECT_TRUE(other.HandleMessage(nullptr, kMsgMoveFocusLists, &manager));
    EXPECT_EQ(other.CountTabStops(), 2);
    EXPECT_EQ(other.CountListeners(), 1);
    EXPECT_EQ(manager.CountTabStops(), 0);
    EXPECT_EQ(manager.CountListeners(), 0);
    // A null source is accepted and answered true, and the lists already held stay as they are.
    EXPECT_TRUE(other.HandleMessage(nullptr, kMsgMoveFocusLists, nullptr));
    EXPECT_EQ(other.CountTabStops(), 2);
}

TEST(FocusLists, DestroyingTheActiveManagerClearsIt) {
    auto* manager = new VFocusMgr(nullptr);
    manager->Activate();
    EXPECT_EQ(GetActiveFocusManager(), manager);
    VFocusMgr other(nullptr);
    // Destroying the active manager has to clear the shared pointer, or it would point at freed
    // memory. The idle manager does not step in by itself.
    delete manager;
    EXPECT_EQ(GetActiveFocusManager(), nullptr);
    other.Activate();
    // Creating a manager does not make it active; that takes a call of Activate.
    VFocusMgr third(nullptr);
    EXPECT_EQ(GetActiveFocusManager(), &other);
}

} // namespace
