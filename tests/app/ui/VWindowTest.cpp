// Windows: making and wrapping platform windows, the wrapper list, geometry, zooming, names,
// activation, click routing past a refusing focus, mouse tracking, the painter, messages and
// shared focus managers.
#include <kzmac/MacWindows.h>
#include <kzmac/QDDevices.h>

#include <memory>
#include <vector>

#include "FrameTestSupport.h"
#include "ui/VFocusMgr.h"
#include "ui/VWindow.h"

namespace {

using namespace kzframes;

// GetPosition fills in both coordinates at once; the two helpers pick one each for the
// comparisons.
int32_t Left(const VFrame& frame) {
    int32_t h = 0, v = 0;
    frame.GetPosition(h, v);
    return h;
}

int32_t Top(const VFrame& frame) {
    int32_t h = 0, v = 0;
    frame.GetPosition(h, v);
    return v;
}

class Windows : public FrameTest {
protected:
    // A shown document window at a place on the screen.
    static std::unique_ptr<VWindow> Document(int32_t left, int32_t top, int32_t width,
                                             int32_t height) {
        // Nothing here calls SetVisible; tests that need the window on the screen do that
        // themselves. The caller owns the window, so frames put in it on the stack must be
        // declared after it.
        auto window = std::make_unique<VWindow>(nullptr, kWindowTypeDocument, true, true, true);
        window->SetPosition(left, top, false);
        window->SetSize(width, height, false);
        return window;
    }
};

// A frame that refuses to give the focus up, and records activation and tracking.
class StubbornFrame : public ColourFrame {
public:
    using ColourFrame::ColourFrame;
    // Counts how often it is asked and answers what the test has set, a refusal unless fLets is
    // made true.
    bool CanLoseFocus(VFrame*) override {
        ++fAsked;
        return fLets;
    }
    void WindowActivated(bool active) override {
        fActivations.push_back(active);
        // The window is null for a frame outside any window, and the platform is then not asked.
        WindowRef ref = GetWindowRef();
        fVisibleWhenDeactivated = ref && IsWindowVisible(ref);
    }
    // Records the position as the frame receives it, to show that it comes in the frame's own
    // coordinates.
    void TrackMouse(VClic& click, bool entered) override {
        fTracked.push_back(VPoint(click.GetX(), click.GetY()));
        fEntered.push_back(entered);
    }
    void MouseLeft() override { ++fLeft; }

    int fAsked = 0;
    bool fLets = false;
    std::vector<bool> fActivations;
    // Overwritten at each activation or deactivation, so it tells the state at the latest one.
    bool fVisibleWhenDeactivated = false;
    std::vector<VPoint> fTracked;
    std::vector<bool> fEntered;
    int fLeft = 0;
};

// A frame that answers every message it is sent as target.
class TargetFrame : public VFrame {
public:
    TargetFrame() : VFrame(nullptr, nullptr) {}
    // The answer 77 differs from the 0 and 1 expected of windows, so a sender that gets it back
    // knows the message came here.
    int32_t SendMessage(VFrame*, int32_t message, void*) override {
        fMessages.push_back(message);
        return 77;
    }
    std::vector<int32_t> fMessages;
};

struct TypeCase {
    int16_t type;
    bool makesWindow;
    // Read only when a window is made.
    WindowClass windowClass;
    bool titleBar;
};

// Types 1 and 2 share a window class and differ in the title bar. Type 0, 9 and a negative one
// still give a VWindow, but one without a platform window.
TEST_F(Windows, TypesChooseTheClassAndTypesOutsideOneToEightMakeNoWindow) {
    const TypeCase cases[] = {
        {0, false, 0, false},
        {1, true, kMovableAlertWindowClass, false},
        {2, true, kMovableAlertWindowClass, true},
        {3, true, kAlertWindowClass, false},
        {4, true, kMovableAlertWindowClass, false},
        {5, true, kDocumentWindowClass, true},
        {6, true, kFloatingWindowClass, true},
        {7, true, kHelpWindowClass, false},
        {8, true, kHelpWindowClass, false},
        {9, false, 0, false},
        {-3, false, 0, false},
    };
    for (const TypeCase& c : cases) {
        VWindow window(nullptr, c.type, true, true, true);
        WindowRef ref = window.GetWindowRef();
        EXPECT_EQ(ref != nullptr, c.makesWindow) << "type " << c.type;
        EXPECT_EQ(window.HasTitleBar(), c.titleBar) << "type " << c.type;
        // No type shows its window on its own, whatever the flags.
        EXPECT_FALSE(window.IsShown());
        if (!ref) {
            // Inert: nothing drawn, found or answered.
            EXPECT_EQ(window.GetPainter(), nullptr);
            // Must do nothing: there is no platform window to show. The checks after this block
            // need one, hence the continue.
            window.SetVisible(true);
            EXPECT_EQ(window.SendMessage(&window, kMsgGetWindowFocusFlag, nullptr), 0);
            continue;
        }
        WindowClass got = 0;
        GetWindowClass(ref, &got);
        EXPECT_EQ(got, c.windowClass) << "type " << c.type;
        EXPECT_FALSE(IsWindowVisible(ref));
        // Windows are made off the screen at 100 x 100 and get their real bounds later.
        EXPECT_EQ(Left(window), -500);
        EXPECT_EQ(window.GetWidth(), 100);
        EXPECT_EQ(VWindow::FindWindowByRef(ref), &window);
    }
}

// A new port's clip is wide open and resizing a window leaves its clip alone; a VWindow clips
// its port to its bounds while it is still 100 x 100 off screen, so its clip stays that size
// until an update or an event opens it.
TEST_F(Windows, AWindowsPortKeepsTheClipOfItsCreationSize) {
    // The region has to exist before the port can copy its clip into it, and is disposed of once
    // its bounds are read. The result runs left, top, right, bottom, unlike a Rect.
    auto box = [](CGrafPtr port) {
        RgnHandle rgn = NewRgn();
        GetPortClipRegion(port, rgn);
        Rect r{};
        GetRegionBounds(rgn, &r);
        DisposeRgn(rgn);
        return std::vector<int16_t>{r.left, r.top, r.right, r.bottom};
    };
    const Rect content{100, 100, 300, 400};
    WindowRef raw = nullptr;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &content, &raw), noErr);
    // The coordinates are int16_t, at most 32767; the limit leaves one pixel of play at each side.
    auto wide = [](const std::vector<int16_t>& b) {
        return b[0] <= -32766 && b[1] <= -32766 && b[2] >= 32766 && b[3] >= 32766;
    };
    EXPECT_TRUE(wide(box(GetWindowPort(raw))));
    // A window made straight through the platform serves as the comparison: resizing it does not
    // touch its clip.
    SizeWindow(raw, 500, 400, false);
    EXPECT_TRUE(wide(box(GetWindowPort(raw))));
    DisposeWindow(raw);

    auto window = Document(50, 60, 400, 300);
    EXPECT_EQ(box(GetWindowPort(window->GetWindowRef())), (std::vector<int16_t>{0, 0, 100, 100}));
}

// Wrappers of one window are linked from newer to older, and a lookup finds the newest. Either may
// go first, and the other must then be found with no link to the dead one.
TEST_F(Windows, TwoWrappersOfOneWindowLeaveInEitherOrder) {
    auto own = Document(100, 100, 200, 150);
    WindowRef ref = own->GetWindowRef();
    {
        // Made from an existing window, so it does not own it: its end leaves the platform window
        // alive.
        VWindow foreign(nullptr, ref);
        EXPECT_TRUE(foreign.IsForeign());
        EXPECT_EQ(VWindow::FindWindowByRef(ref), &foreign);
        EXPECT_EQ(foreign.GetOlderWrapper(), own.get());
        EXPECT_EQ(own->GetNewerWrapper(), &foreign);
    }
    // The newer went: the older is found again and the window still lives.
    EXPECT_EQ(VWindow::FindWindowByRef(ref), own.get());
    EXPECT_EQ(own->GetNewerWrapper(), nullptr);
    EXPECT_TRUE(IsValidWindowPtr(ref));
    auto foreign = std::make_unique<VWindow>(nullptr, ref);
    own.reset(); // the older goes first: the platform window with it
    // The lookup still finds the wrapper although the window itself is gone, so it goes by the
    // wrappers on record and does not depend on the window being valid.
    EXPECT_EQ(VWindow::FindWindowByRef(ref), foreign.get());
    EXPECT_EQ(foreign->GetOlderWrapper(), nullptr);
    EXPECT_FALSE(IsValidWindowPtr(ref));
    foreign.reset();
    EXPECT_EQ(VWindow::FindWindowByRef(ref), nullptr);
}

TEST_F(Windows, AForgedOrDeadWindowRefFindsNoWrapper) {
    EXPECT_EQ(VWindow::FindWindowByRef(nullptr), nullptr);
    auto window = Document(100, 100, 200, 150);
    // Points at no window, so neither the lookup nor the constructor may read through it.
    auto* forged = reinterpret_cast<WindowRef>(uintptr_t{0x12345678});
    EXPECT_EQ(VWindow::FindWindowByRef(forged), nullptr);
    VWindow wrapper(nullptr, forged);
    // The wrapper drops the reference and is not found under it either.
    EXPECT_EQ(wrapper.GetWindowRef(), nullptr);
    EXPECT_EQ(VWindow::FindWindowByRef(forged), nullptr);
}

// Each pair gives a window kind and the type expected from it. Several kinds share type 5, and
// kinds without a match give type 0.
TEST_F(Windows, WrappingReadsTheTypeAndTitleFromTheWindowsKind) {
    const std::pair<int16_t, int16_t> kinds[] = {{1, 1}, {2, 3}, {3, 4},  {5, 2}, {0, 5},
                                                 {4, 5}, {8, 5}, {12, 5}, {7, 0}, {20, 0}};
    for (auto [kind, type] : kinds) {
        WindowRef ref = kzplat::NewTestWindow(Rect{100, 100, 200, 300});
        // Set before wrapping, as the constructor reads it.
        SetWindowKind(ref, kind);
        {
            VWindow wrapper(nullptr, ref);
            EXPECT_EQ(wrapper.GetType(), type) << "kind " << kind;
            // A wrapped window of type 0 has a title bar, unlike a VWindow constructed with type
            // 0, which has no platform window.
            EXPECT_EQ(wrapper.HasTitleBar(), type != 1 && type != 3 && type != 4);
            EXPECT_EQ(wrapper.GetWidth(), 200);
            EXPECT_EQ(Left(wrapper), 100);
        }
        EXPECT_TRUE(IsValidWindowPtr(ref)); // never disposed by its wrapper
        // The wrapper has left the window alone, so the test that made it disposes of it.
        kzplat::DisposeTestWindow(ref);
    }
}

// The wrapper ignores both calls, and its own numbers keep matching the window: still at 100 and
// 200 wide.
TEST_F(Windows, AForeignWindowIsNeverMovedOrSized) {
    WindowRef ref = kzplat::NewTestWindow(Rect{100, 100, 200, 300});
    VWindow wrapper(nullptr, ref);
    wrapper.SetPosition(10, 10, true);
    wrapper.SetSize(50, 50, true);
    // Asked of the platform, since the wrapper's own numbers would not show whether the real
    // window moved.
    Rect content{};
    GetWindowBounds(ref, kWindowContentRgn, &content);
    EXPECT_EQ(content.left, 100);
    EXPECT_EQ(content.right, 300);
    EXPECT_EQ(Left(wrapper), 100);
    kzplat::DisposeTestWindow(ref);
}

TEST_F(Windows, ASingleChildIsResizedWithItsWindowSeveralAreNot) {
    auto window = Document(100, 100, 200, 150);
    VFrame only(window.get(), std::make_unique<VRect>(5, 5, 10, 10).get());
    // With one child the window treats it as its content: the child moves from (5, 5) to the
    // origin and takes the full 300 x 250.
    window->SetSize(300, 250, true);
    int32_t h = -1, v = -1;
    only.GetPosition(h, v);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(only.GetWidth(), 300);
    EXPECT_EQ(only.GetHeight(), 250);
    VFrame second(window.get(), std::make_unique<VRect>(5, 5, 10, 10).get());
    // With two children neither is touched, though the window itself still changes: the first
    // keeps its 300 while the window goes to 320.
    window->SetSize(320, 260, true);
    EXPECT_EQ(only.GetWidth(), 300);
    EXPECT_EQ(second.GetWidth(), 10);
    Rect content{};
    GetWindowBounds(window->GetWindowRef(), kWindowContentRgn, &content);
    EXPECT_EQ(content.right - content.left, 320);
}

// The zoomed window keeps 10 from the sides and bottom of the 1024 x 768 screen and from the menu
// bar, plus 20 for a title bar if it has one.
TEST_F(Windows, TwoZoomsRestoreTheBoundsAndNoTitleBarZoomsHigher) {
    auto titled = Document(123, 145, 210, 170);
    titled->ToggleZoom();
    EXPECT_TRUE(titled->IsZoomed());
    // Asked of the platform, because the height of the menu bar is not fixed by the test.
    const int16_t menuBar = GetMBarHeight();
    EXPECT_EQ(Left(*titled), 10);
    EXPECT_EQ(Top(*titled), menuBar + 10 + 20);
    EXPECT_EQ(titled->GetWidth(), 1024 - 20);
    EXPECT_EQ(Top(*titled) + titled->GetHeight(), 768 - 10);
    titled->ToggleZoom();
    EXPECT_FALSE(titled->IsZoomed());
    EXPECT_EQ(Left(*titled), 123);
    EXPECT_EQ(Top(*titled), 145);
    EXPECT_EQ(titled->GetWidth(), 210);
    EXPECT_EQ(titled->GetHeight(), 170);
    // Without a title bar the content may start 20 higher.
    VWindow plain(nullptr, kWindowTypeMovableAlert, false, false, false);
    plain.ToggleZoom();
    EXPECT_EQ(Top(plain), menuBar + 10);
}

TEST_F(Windows, HidingTheActiveWindowDeactivatesItFirst) {
    auto window = Document(100, 100, 200, 150);
    StubbornFrame frame(window.get(), VRect(0, 0, 20, 20), kRed);
    window->SetVisible(true);
    EXPECT_TRUE(window->HasFocus());
    EXPECT_TRUE(IsWindowVisible(window->GetWindowRef()));
    // Showing activates exactly once, so the second entry below can come only from hiding.
    ASSERT_EQ(frame.fActivations, std::vector<bool>{true});
    window->SetVisible(false);
    ASSERT_EQ(frame.fActivations, (std::vector<bool>{true, false}));
    // Proves the order: the frame heard of the deactivation while the platform window was still on
    // the screen.
    EXPECT_TRUE(frame.fVisibleWhenDeactivated);
    EXPECT_FALSE(window->HasFocus());
    EXPECT_FALSE(IsWindowVisible(window->GetWindowRef()));
}

// A press outside the focus frame asks it for leave. If it refuses, the press counts as handled
// and reaches nobody.
TEST_F(Windows, AClickOutsideARefusingFocusIsConsumedAndAMouseUpNeverAsks) {
    auto window = Document(100, 100, 200, 150);
    window->SetVisible(true);
    StubbornFrame focus(window.get(), VRect(0, 0, 50, 50), kRed);
    ColourFrame other(window.get(), VRect(100, 0, 50, 50), kBlue);
    focus.GainFocus();
    ASSERT_EQ(window->GetFocus(), &focus);
    VClic outside = ClickAt(110, 10);
    EXPECT_TRUE(window->HandleClick(outside));
    EXPECT_EQ(focus.fAsked, 1);
    EXPECT_TRUE(other.fClicks.empty());
    // The third argument makes it a release of the button. It does not move the focus, so there is
    // nothing to ask.
    VClic up = ClickAt(110, 10, true);
    window->HandleClick(up);
    EXPECT_EQ(focus.fAsked, 1);
    // A press inside the focus frame leaves the focus where it is and goes through without a
    // question.
    VClic inside = ClickAt(10, 10);
    EXPECT_TRUE(window->HandleClick(inside));
    EXPECT_EQ(focus.fAsked, 1);
    EXPECT_EQ(focus.fClicks.size(), 1u);
    // Now the frame lets go: it is asked a second time and the press reaches the other frame.
    focus.fLets = true;
    VClic again = ClickAt(110, 10);
    EXPECT_TRUE(window->HandleClick(again));
    EXPECT_EQ(other.fClicks.size(), 1u);
    // A window that does not check the focus never asks.
    window->SetClickChecksFocus(false);
    focus.fLets = false;
    VClic unchecked = ClickAt(110, 10);
    EXPECT_TRUE(window->HandleClick(unchecked));
    // Still the 2 from before, although the frame would refuse again; the press goes straight
    // through.
    EXPECT_EQ(focus.fAsked, 2);
    EXPECT_EQ(other.fClicks.size(), 2u);
}

TEST_F(Windows, TrackingFindsTheEdgeLinesAndFollowsTheHoverFrame) {
    auto window = Document(100, 100, 200, 150);
    window->SetVisible(true);
    StubbornFrame frame(window.get(), VRect(20, 30, 50, 40), kRed);
    VClic over = ClickAt(25, 35, true);
    window->TrackMouseInWindow(over);
    EXPECT_EQ(window->GetHoverFrame(), &frame);
    ASSERT_EQ(frame.fTracked.size(), 1u);
    // 25 - 20 = 5. The frame is told of entering once; a later move inside it comes with false.
    EXPECT_EQ(frame.fTracked[0].GetX(), 5); // in the frame's coordinates
    EXPECT_TRUE(frame.fEntered[0]);
    VClic still = ClickAt(30, 35, true);
    window->TrackMouseInWindow(still);
    ASSERT_EQ(frame.fEntered.size(), 2u);
    EXPECT_FALSE(frame.fEntered[1]);
    VFrame* hover = nullptr;
    EXPECT_EQ(window->SendMessage(window.get(), kMsgGetHoverFrame, &hover), 1);
    EXPECT_EQ(hover, &frame);
    // The window is 200 x 150, so its last pixel is 199, 149. Tracking still counts the lines at
    // 200 and 150 as inside, and 201 as outside.
    VClic edge = ClickAt(200, 150, true); // the right and bottom edge lines
    window->TrackMouseInWindow(edge);
    EXPECT_EQ(window->GetHoverFrame(), window.get());
    // The frame hears that the mouse left when the hover passes to the window.
    EXPECT_EQ(frame.fLeft, 1);
    VClic beyond = ClickAt(201, 150, true);
    window->TrackMouseInWindow(beyond);
    EXPECT_EQ(window->GetHoverFrame(), nullptr);
    // A hover frame that goes is forgotten.
    auto* brief = new VFrame(window.get(), std::make_unique<VRect>(150, 0, 10, 10).get());
    VClic onBrief = ClickAt(155, 5, true);
    window->TrackMouseInWindow(onBrief);
    EXPECT_EQ(window->GetHoverFrame(), brief);
    // The window must drop its pointer when the frame dies, or the next move would call a dead
    // frame.
    delete brief;
    EXPECT_EQ(window->GetHoverFrame(), nullptr);
}

// The child covers the point (0, 0), so it is the empty window that turns the events away, even on
// its edge line.
TEST_F(Windows, AWindowOfNoSizeTakesNoEvents) {
    auto window = Document(100, 100, 0, 0);
    window->SetVisible(true);
    ColourFrame frame(window.get(), VRect(0, 0, 0, 0), kRed);
    frame.SetSize(10, 10, false);
    VClic click = ClickAt(0, 0);
    EXPECT_FALSE(window->HandleClick(click));
    EXPECT_TRUE(frame.fClicks.empty());
    window->TrackMouseInWindow(click);
    EXPECT_EQ(window->GetHoverFrame(), nullptr);
}

TEST_F(Windows, TheNameIsTheWindowsAndFollowsTheTitle) {
    auto window = Document(100, 100, 200, 150);
    // The window is named through the type of its base, as by code that knows it only as a frame.
    VFrame* asFrame = window.get();
    VString* first = asFrame->GetName();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetLength(), 0);
    EXPECT_EQ(asFrame->GetName(), first); // the same string every time, kept by the window
    // A Pascal string: the length comes first and there is no terminating zero.
    const unsigned char title[] = {4, 'D', 'o', 'c', '1'};
    SetWTitle(window->GetWindowRef(), title);
    // The string is kept by the window and brought up to date, so a pointer fetched earlier shows
    // the new title.
    EXPECT_EQ(asFrame->GetName(), first);
    EXPECT_EQ(first->GetLength(), 4);
    VStr<20> name;
    const UniChar units[] = {'A', 'B', 0};
    name.FromUniCString(units);
    asFrame->SetName(name);
    Str255 stored{};
    // Read back from the platform window, to show that the name really became its title.
    GetWTitle(window->GetWindowRef(), stored);
    EXPECT_EQ(stored[0], 2);
    EXPECT_EQ(stored[1], 'A');
    const unsigned char pascal[] = {3, 'x', 'y', 'z'};
    asFrame->SetName(pascal);
    GetWTitle(window->GetWindowRef(), stored);
    EXPECT_EQ(stored[0], 3);
    EXPECT_EQ(asFrame->GetName(), first);
}

// The manager is counted by its users. A drop-down joining and leaving must neither clear the
// opener's tab chain and listeners nor take the manager along.
TEST_F(Windows, ASharedFocusManagerKeepsItsOpenersLists) {
    auto opener = Document(100, 100, 200, 150);
    VFrame field(opener.get(), std::make_unique<VRect>(0, 0, 20, 20).get());
    field.SetTabStop(true);
    // Puts the frame among the listeners, as the tab stop put it into the chain, so both lists
    // have one entry to lose.
    field.WatchFocus(true);
    VFocusMgr* manager = opener->GetFocusManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->GetChain().GetCount(), 1);
    {
        VWindow dropDown(nullptr, kWindowTypeHelpPlain, false, false, false);
        dropDown.SetFocusManager(manager);
        EXPECT_EQ(dropDown.GetFocusManager(), manager);
        EXPECT_EQ(manager->GetShares(), 2);
        EXPECT_EQ(manager->GetChain().GetCount(), 1);
        EXPECT_EQ(manager->GetListeners().GetCount(), 1);
        // Counting the same window twice would keep the manager alive after its last user has
        // gone.
        dropDown.SetFocusManager(manager); // the same again changes nothing
        EXPECT_EQ(manager->GetShares(), 2);
    }
    // The end of the drop-down gives back one share only, and the opener's is left.
    EXPECT_EQ(manager->GetShares(), 1);
    EXPECT_EQ(opener->GetFocusManager(), manager);
    EXPECT_EQ(field.GetFocusManager(), manager);
    EXPECT_EQ(manager->GetChain().GetCount(), 1);
}

TEST_F(Windows, ThePainterServesOneDrawingAtATime) {
    auto window = Document(100, 100, 200, 150);
    VPainter* painter = window->GetPainter();
    ASSERT_NE(painter, nullptr);
    // Null while the painter is out: a caller must check for it and release a painter it did get.
    EXPECT_EQ(window->GetPainter(), nullptr);
    window->ReleasePainter();
    EXPECT_EQ(window->GetPainter(), painter);
    window->ReleasePainter();
    // A release too many must not upset the state, or the next request would fail or two drawings
    // could share the painter.
    window->ReleasePainter(); // not in use: nothing
    EXPECT_EQ(window->GetPainter(), painter);
    window->ReleasePainter();
}

TEST_F(Windows, MessagesNobodyHandlesGoToTheTargetElseAnswerNothing) {
    // Declared before the window that sends to it, so it outlives that window.
    TargetFrame target;
    VWindow window(&target, kWindowTypeDocument, false, false, false);
    VFrame child(&window, nullptr);
    // The message climbs from the child to its window and from there to the window's target, whose
    // answer comes back the whole way.
    EXPECT_EQ(child.SendMessage(&child, -12345, nullptr), 77);
    EXPECT_EQ(target.fMessages, std::vector<int32_t>{-12345});
    VWindow alone(nullptr, kWindowTypeDocument, false, false, false);
    // Without a target the climb ends at the window with 0.
    EXPECT_EQ(alone.SendMessage(&alone, -12345, nullptr), 0);
    alone.GainFocus();
    EXPECT_EQ(alone.SendMessage(&alone, kMsgGetWindowFocusFlag, nullptr), 1);
    // The two messages switch the focus flag themselves, with no platform event behind them.
    alone.SendMessage(&alone, kMsgWindowDeactivated, nullptr);
    EXPECT_FALSE(alone.HasFocus());
    alone.SendMessage(&alone, kMsgWindowActivated, nullptr);
    EXPECT_TRUE(alone.HasFocus());
}

TEST_F(Windows, FramesFindTheirWindowAndTheGrowCorner) {
    auto window = Document(100, 100, 200, 150);
    VView view(window.get());
    // It ends at 199 and 151, one pixel short of the right edge and one past the bottom, and still
    // counts as being at the corner.
    VFrame corner(&view, std::make_unique<VRect>(150, 100, 49, 51).get());
    VFrame middle(&view, std::make_unique<VRect>(10, 10, 10, 10).get());
    EXPECT_EQ(corner.GetWindow(), window.get());
    EXPECT_EQ(corner.GetWindowRef(), window->GetWindowRef());
    EXPECT_TRUE(corner.IsAtGrowCorner());
    EXPECT_FALSE(middle.IsAtGrowCorner());
    // Made with its three flags false, where the other window has them true, so it has no grow
    // corner to be at.
    VWindow noGrow(nullptr, kWindowTypeDocument, false, false, false);
    VFrame full(&noGrow, nullptr);
    EXPECT_FALSE(full.IsAtGrowCorner());
    int32_t h = 0, v = 0;
    // The window's origin plus the frame's place: 100 + 150 and 100 + 100.
    corner.GetScreenOrigin(&h, &v);
    EXPECT_EQ(h, 250);
    EXPECT_EQ(v, 200);
}

} // namespace
