// Scrolled views and view scrollers: the layout with one bar or both, the scroll keys, the
// scroll limits, the bars' tracking on scripted mouse input, and a window drawn with both bars.
#include <gtest/gtest.h>
#include <kzmac/Events.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Bytes.h"
#include "FrameTestSupport.h"
#include "TempFolder.h"
#include "drawing/quickdraw/ScreenMetrics.h"
#include "ui/VClic.h"
#include "ui/VKeySwitch.h"
#include "ui/VScrollBar.h"
#include "ui/VScrolledView.h"
#include "ui/VViewScroller.h"

namespace {

using kzframes::ClickAt;
using kzframes::FrameTest;
using kzframes::TestRoot;

constexpr Rect kContent{100, 100, 400, 500}; // 400 x 300
// An osEvt carries its subcode in the top byte of the message, so the value is shifted there.
// PostMouse sets it for mouse moves.
constexpr uint32_t kMouseMoved = static_cast<uint32_t>(0xFA) << 24;

// A document window with a grow box at the content rectangle.
class GrowRoot : public VWindow {
public:
    // Takes the same content rectangle as TestRoot, so Make can swap one window for the other and
    // only the grow box differs.
    explicit GrowRoot(const Rect& content)
        : VWindow(nullptr, kWindowTypeDocument, true, false, false) {
        SetPosition(content.left, content.top, false);
        SetSize(content.right - content.left, content.bottom - content.top, false);
        SetVisible(true);
    }
};

// One received message. LoggingScroller fills in the tick for the tests of timing; LoggingView
// leaves it 0.
struct Logged {
    int32_t message;
    intptr_t param;
    uint32_t tick;
};

// A scroller that logs the scroll messages it receives.
class LoggingScroller : public VViewScroller {
public:
    LoggingScroller(VView* parent, bool vertical, bool horizontal)
        : VViewScroller(parent, vertical, horizontal, false) {}
    int32_t SendMessage(VFrame* sender, int32_t message, void* param) override {
        // The range test relies on the scroll and burst messages being numbered consecutively. The
        // entry is made before the message is passed on, so its tick is that of arrival and not of
        // the end of the scroll.
        if (message >= kMsgScrollHorizontal && message <= kMsgScrollBurstEnds)
            fLog.push_back({message, MessageValue(param), TickCount()});
        return VViewScroller::SendMessage(sender, message, param);
    }
    std::vector<Logged> fLog;
};

// A parent that logs what its children send.
class LoggingView : public VView {
public:
    explicit LoggingView(VView* parent) : VView(parent) {}
    // Answers 1 without passing the message on, so nothing scrolls and a test sees just what the
    // child asked for.
    int32_t SendMessage(VFrame*, int32_t message, void* param) override {
        fLog.push_back({message, MessageValue(param), 0});
        return 1;
    }
    std::vector<Logged> fLog;
};

// Takes a global point. The time may lie ahead of the clock: a test posts the whole gesture first
// and the tracking meets each event when its tick comes.
void PostMouse(EventKind what, int32_t h, int32_t v, uint32_t when) {
    EventRecord e{};
    e.what = what;
    if (what == osEvt) e.message = kMouseMoved;
    e.when = when;
    // Point stores v before h, the reverse of this function's arguments.
    e.where = Point{static_cast<int16_t>(v), static_cast<int16_t>(h)};
    kzplat::PostEvent(e);
}

// Position in the parent, then the size, as one string, so that a failed layout check shows all
// four numbers.
std::string Text(const VFrame* f) {
    int32_t h = 0, v = 0;
    f->GetPosition(h, v);
    return std::to_string(h) + "," + std::to_string(v) + " " + std::to_string(f->GetWidth()) + "x" +
           std::to_string(f->GetHeight());
}

// The tests build a window, a scroller in it and a view in the scroller, mostly through Make, then
// send input and read the scroll position, the bars and the log. Deleting the window takes the
// rest with it, so fScroller and fView must not be used after that.
class Scrollers : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        RecordAppearanceVersion();
    }
    void TearDown() override {
        // Null is fine here: a test may already have deleted its window and cleared the pointer.
        delete fWindow;
        ForgetAppearanceVersion();
        FrameTest::TearDown();
    }
    // A scroller filling a 400 x 300 window, hosting a view of the content size.
    void Make(bool grow, bool vertical, bool horizontal, int32_t width, int32_t height) {
        if (grow)
            fWindow = new GrowRoot(kContent);
        else
            fWindow = new TestRoot(kContent);
        fScroller = new LoggingScroller(fWindow, vertical, horizontal);
        fView = new VScrolledView(fScroller);
        // The content size is set before the view is handed over, so the bars get their maximum
        // from the real size at the first layout.
        fView->SetContentSize(width, height, false, 0);
        fScroller->SetScrolledView(fView, true);
    }
    // The global point of a point local to the frame.
    void Global(const VFrame* frame, int32_t h, int32_t v, int32_t& gh, int32_t& gv) {
        // Bars take local points in ClickAt and HitTestPart, while posted events need global ones;
        // a drag test needs both for the same spot.
        frame->GetScreenOrigin(&gh, &gv);
        gh += h;
        gv += v;
    }

    VWindow* fWindow = nullptr;
    LoggingScroller* fScroller = nullptr;
    VScrolledView* fView = nullptr;
};

// Theme bars are 15 thick.
TEST_F(Scrollers, LayoutWithOneBarOrBothAtTheGrowCornerOrNot) {
    // With both bars the view gets 400 - 15 by 300 - 15, and each bar is one pixel longer than the
    // view's side, 286 and 386, so they overlap in the corner. A single bar runs the full side, or
    // stops 15 short at 285 or 385 to leave room for the grow box.
    const struct {
        bool grow, vertical, horizontal;
        const char* view;
        const char* verticalBar;
        const char* horizontalBar;
    } rows[] = {
        {false, true, true, "0,0 385x285", "385,0 15x286", "0,285 386x15"},
        {true, true, true, "0,0 385x285", "385,0 15x286", "0,285 386x15"},
        {true, true, false, "0,0 385x300", "385,0 15x285", nullptr},
        {false, true, false, "0,0 385x300", "385,0 15x300", nullptr},
        {true, false, true, "0,0 400x285", nullptr, "0,285 385x15"},
        {false, false, true, "0,0 400x285", nullptr, "0,285 400x15"},
    };
    for (const auto& r : rows) {
        Make(r.grow, r.vertical, r.horizontal, 1000, 1000);
        const std::string where = std::string(r.grow ? "grow " : "") + (r.vertical ? "v" : "") +
                                  (r.horizontal ? "h" : "");
        EXPECT_EQ(fScroller->IsAtGrowCornerNow(), r.grow) << where;
        EXPECT_EQ(Text(fView), r.view) << where;
        // These stop the test on a mismatch, because the lines below use the bars without a
        // further check.
        ASSERT_EQ(fScroller->GetVerticalBar() != nullptr, r.verticalBar != nullptr) << where;
        ASSERT_EQ(fScroller->GetHorizontalBar() != nullptr, r.horizontalBar != nullptr) << where;
        if (r.verticalBar) {
            EXPECT_EQ(Text(fScroller->GetVerticalBar()), r.verticalBar) << where;
            EXPECT_TRUE(fScroller->GetVerticalBar()->IsScrollable()) << where;
            // The maximum is the content less the visible part: 1000 - 285 = 715 with both bars,
            // 1000 - 300 = 700 with the vertical one alone.
            EXPECT_EQ(fScroller->GetVerticalBar()->GetMaximum(), 1000 - fView->GetHeight());
            EXPECT_EQ(fScroller->GetVerticalBar()->GetPageSize(), fView->GetHeight());
        }
        if (r.horizontalBar) {
            EXPECT_EQ(Text(fScroller->GetHorizontalBar()), r.horizontalBar) << where;
        }
        delete fWindow;
        // Cleared so that TearDown does not delete the window a second time after the last row.
        fWindow = nullptr;
    }
}

TEST_F(Scrollers, ContentAsWideAsTheViewHasNothingToScrollAndDrawsDisabled) {
    // The vertical bar takes 15 of the 400, so the view is exactly as wide as this content of 385.
    Make(false, true, true, 385, 1000);
    int32_t value = -1, maximum = -1, page = -1;
    fView->GetHorizontalBarState(value, maximum, page);
    EXPECT_EQ(maximum, 0);
    EXPECT_EQ(page, 385);
    VScrollBar* bar = fScroller->GetHorizontalBar();
    EXPECT_FALSE(bar->IsScrollable());
    EXPECT_EQ(bar->GetPartState(kBarWhole), kWidgetDisabled);
    EXPECT_TRUE(fScroller->GetVerticalBar()->IsScrollable());
    // A content that follows the view is the view's size.
    fView->SetWidthFollowsView(true);
    EXPECT_EQ(fView->GetContentWidth(), 385);
    // A width of -1 stands for following the view and leaves that mode on; the real width of 900
    // below ends it.
    fView->SetContentWidth(-1, true, 1);
    EXPECT_TRUE(fView->WidthFollowsView());
    fView->SetContentWidth(900, true, 1);
    EXPECT_FALSE(fView->WidthFollowsView());
    // The bar comes back to life through the width change alone; the test asks for no layout. Its
    // maximum is now 900 - 385 = 515.
    EXPECT_TRUE(bar->IsScrollable());
    EXPECT_EQ(bar->GetMaximum(), 900 - 385);
}

EventRecord KeyEvent(uint8_t virtualKey, uint8_t byte) {
    EventRecord e{};
    e.what = keyDown;
    // A key event holds the character in the low byte and the virtual key in the next one, so 115
    // with 0x01 becomes 0x7301.
    e.message = byte | (static_cast<uint32_t>(virtualKey) << 8);
    return e;
}

TEST_F(Scrollers, ScrollKeysBecomeScrollMessagesToTheParent) {
    fWindow = new TestRoot(kContent);
    auto* parent = new LoggingView(fWindow);
    auto* view = new VScrolledView(parent);
    view->SetSize(300, 200, false);
    view->SetContentSize(600, 1000, false, 0);
    // For a view 200 high with content 1000 high, Home and End ask for the whole content, whatever
    // the position. The page keys move 190, which keeps 10 pixels of the old page in sight, and
    // the arrow keys move 20.
    const struct {
        uint8_t virtualKey, byte;
        int16_t code;
        int32_t message;
        intptr_t param;
    } rows[] = {
        {115, 0x01, 138, kMsgScrollVertical, -1000}, {119, 0x04, 139, kMsgScrollVertical, 1000},
        {116, 0x0B, 140, kMsgScrollVertical, -190},  {121, 0x0C, 141, kMsgScrollVertical, 190},
        {123, 0x1C, 142, kMsgScrollHorizontal, -20}, {124, 0x1D, 143, kMsgScrollHorizontal, 20},
        {126, 0x1E, 144, kMsgScrollVertical, -20},   {125, 0x1F, 145, kMsgScrollVertical, 20},
    };
    for (const auto& r : rows) {
        parent->fLog.clear();
        VKeySwitch key(KeyEvent(r.virtualKey, r.byte), false);
        // Checked first, so that a wrong key translation is not mistaken for a wrong scroll
        // amount.
        ASSERT_EQ(key.GetKeyCode(), r.code);
        EXPECT_TRUE(view->HandleScrollKey(key)) << r.code;
        ASSERT_EQ(parent->fLog.size(), 1u) << r.code;
        EXPECT_EQ(parent->fLog[0].message, r.message) << r.code;
        EXPECT_EQ(parent->fLog[0].param, r.param) << r.code;
    }
    parent->fLog.clear();
    VKeySwitch other(KeyEvent(36, 13), false);
    EXPECT_FALSE(view->HandleScrollKey(other));
    EXPECT_TRUE(parent->fLog.empty());
    // Without a parent there is nobody to send the message to, so the key is reported as not
    // handled.
    VScrolledView orphan(nullptr);
    VKeySwitch home(KeyEvent(115, 0x01), false);
    EXPECT_FALSE(orphan.HandleScrollKey(home));
}

TEST_F(Scrollers, PositionsUpToTheContentSizeAndScrollsNeverPastContentLessView) {
    Make(false, true, true, 1000, 800); // the view 385 x 285
    // Setting a position is limited to 0..content size, so 5000 becomes 1000. That is further than
    // scrolling can go: ScrollBy below stops at 1000 - 385 = 615.
    fView->SetScrollPosition(5000, -3, false, 0);
    EXPECT_EQ(fView->GetScrollH(), 1000);
    EXPECT_EQ(fView->GetScrollV(), 0);
    fView->SetScrollPosition(0, 0, false, 0);
    fScroller->ScrollBy(5000, 5000, kInvalNothing);
    EXPECT_EQ(fView->GetScrollH(), 1000 - 385);
    EXPECT_EQ(fView->GetScrollV(), 800 - 285);
    EXPECT_EQ(fScroller->GetHorizontalBar()->GetValue(), 1000 - 385);
    EXPECT_EQ(fScroller->GetVerticalBar()->GetValue(), 800 - 285);
    // Already at the bottom, so of the 20 asked for nothing is left to scroll.
    EXPECT_EQ(fView->ComputeVerticalScroll(20), 0);
    // Home scrolls by the whole content and stops at the top; -987 carries both deltas signed.
    VKeySwitch home(KeyEvent(115, 0x01), false);
    EXPECT_TRUE(fView->HandleScrollKey(home));
    EXPECT_EQ(fView->GetScrollV(), 0);
    fView->SetScrollPosition(100, 100, false, 0);
    // The high word carries the horizontal delta and the low word the vertical one, here
    // 0xFFFBFFF9. Going through uint16_t matters: -7 widened directly would fill the high word
    // with ones and wipe out the -5.
    const uint32_t both =
        (static_cast<uint32_t>(static_cast<uint16_t>(-5)) << 16) | static_cast<uint16_t>(-7);
    EXPECT_EQ(fScroller->SendMessage(fView, kMsgScrollBoth, MessageParam(both)), 1);
    EXPECT_EQ(fView->GetScrollH(), 95);
    EXPECT_EQ(fView->GetScrollV(), 93);
    // Children sit in content coordinates.
    auto* child = new kzframes::ColourFrame(fView, VRect(150, 120, 10, 10), kzframes::kRed);
    int32_t h = 0, v = 0;
    child->GetWindowOrigin(&h, &v);
    // A child's place in the window is its content position less the scroll position: 150 - 95 =
    // 55 across and 120 - 93 = 27 down. Hit testing must use the same shift, hence the point (57,
    // 29) for the child.
    EXPECT_EQ(h, 150 - 95);
    EXPECT_EQ(v, 120 - 93);
    EXPECT_EQ(fView->HitTest(VPoint(150 - 95 + 2, 120 - 93 + 2)), child);
    EXPECT_EQ(fView->HitTest(VPoint(5, 5)), fView);
    // A scroller without parent ignores scroll messages.
    VViewScroller lone(nullptr, true, true, false);
    EXPECT_EQ(lone.SendMessage(nullptr, kMsgScrollVertical, MessageParam(10)), 0);
}

// A wheel turned over a scrolled view scrolls it and hands the click back where it was, both
// across (shift) and down.
TEST_F(Scrollers, TheWheelScrollsAndGivesTheClickBackWhereItWas) {
    Make(false, true, true, 1000, 800); // the view 385 x 285
    struct Case {
        bool shift;
        int32_t h, v; // the scroll position after one notch down
    };
    for (const Case& c :
         {Case{true, 100 + kWheelNotchPixels, 100}, Case{false, 100, 100 + kWheelNotchPixels}}) {
        SCOPED_TRACE(c.shift ? "across" : "down");
        // Reset for each case, so that the second one does not start from where the first scrolled
        // to.
        fView->SetScrollPosition(100, 100, false, 0);
        EventRecord e{};
        e.what = kEventKindMouseWheel;
        // The cast keeps -1 in the low word, where it reads as one notch down. Without it the sign
        // would fill the high word too.
        e.message = static_cast<uint16_t>(-1);
        VClic wheel(e, nullptr);
        wheel.SetShiftKey(c.shift);
        wheel.SetPosTo(50, 40);
        fView->HandleWheel(wheel);
        EXPECT_EQ(fView->GetScrollH(), c.h);
        EXPECT_EQ(fView->GetScrollV(), c.v);
        // The handler may shift the click for its own use, but its caller goes on with the same
        // object and needs the old point.
        EXPECT_EQ(wheel.GetX(), 50);
        EXPECT_EQ(wheel.GetY(), 40);
    }
}

// An arrow held scrolls once at once, waits 10 ticks, then scrolls on every pass (each pass
// waits 2 ticks for the mouse).
TEST_F(Scrollers, AnArrowHeldScrollsOnceWaitsThenRepeats) {
    Make(false, true, false, 385, 1000);
    VScrollBar* bar = fScroller->GetVerticalBar();
    ASSERT_EQ(bar->HitTestPart(7, 292), kBarDownArrow);
    const uint32_t t0 = TickCount();
    int32_t gh = 0, gv = 0;
    Global(bar, 7, 292, gh, gv);
    // MouseDown does not return until the tracking ends, so both events have to be queued before
    // it is called.
    PostMouse(mouseDown, gh, gv, t0);
    PostMouse(mouseUp, gh, gv, t0 + 30);
    VClic click = ClickAt(7, 292);
    EXPECT_TRUE(bar->MouseDown(click));
    std::vector<uint32_t> ticks;
    for (const Logged& l : fScroller->fLog) {
        if (l.message != kMsgScrollVertical) continue;
        EXPECT_EQ(l.param, 20);
        ticks.push_back(l.tick - t0);
    }
    // The first scroll comes at 0, the next after the wait at 10, then one every 2 ticks. The
    // release at 30 ends it before another scroll, which makes 11 in all.
    EXPECT_EQ(ticks, (std::vector<uint32_t>{0, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28}));
    EXPECT_EQ(fView->GetScrollV(), 11 * 20);
    // Stops the test on a short log, since front and back need entries to read.
    ASSERT_GE(fScroller->fLog.size(), 2u);
    EXPECT_EQ(fScroller->fLog.front().message, kMsgScrollBurstBegins);
    EXPECT_EQ(fScroller->fLog.back().message, kMsgScrollBurstEnds);
    // The bar must let go of the pressed arrow when tracking ends, or it would go on being drawn
    // pressed.
    EXPECT_EQ(bar->GetPressedPart(), kBarNoPart);
    EXPECT_FALSE(fScroller->IsInBurst());
}

// Paging down with the arrows together: the thumb that comes under the mouse near the bar's
// end does not stop the paging, which runs to the maximum.
TEST_F(Scrollers, PageDownWithArrowsTogetherKeepsPagingNearTheBarsEnd) {
    // The view is 300 high, so the maximum is 3000 - 300 = 2700.
    Make(false, true, false, 385, 3000);
    VScrollBar* bar = fScroller->GetVerticalBar();
    ASSERT_TRUE(bar->AreArrowsTogether());
    // The theme's track here is 300 - 30 = 270 long and its thumb 270 * 300 / 3300 = 24. At the
    // maximum the thumb lies at 246..270 and covers this point, 260, so a loop that stopped on
    // meeting the thumb would end short of 2700.
    ASSERT_EQ(bar->HitTestPart(7, 260), kBarPageDown);
    const uint32_t t0 = TickCount();
    int32_t gh = 0, gv = 0;
    Global(bar, 7, 260, gh, gv);
    PostMouse(mouseDown, gh, gv, t0);
    PostMouse(mouseUp, gh, gv, t0 + 60);
    VClic click = ClickAt(7, 260);
    EXPECT_TRUE(bar->MouseDown(click));
    EXPECT_EQ(fView->GetScrollV(), 2700);
    EXPECT_EQ(bar->GetValue(), 2700);
}

// A thumb drag is one burst; the mouse more than 32 pixels above the bar is not followed.
TEST_F(Scrollers, AThumbDragIsOneBurstAndStopsFollowingFarAcrossTheBar) {
    Make(false, false, true, 4000, 285);
    VScrollBar* bar = fScroller->GetHorizontalBar();
    // The track is 400 - 28 = 372 and the thumb 372 * 400 / 4000 = 37, which leaves 335 to travel
    // for a maximum of 4000 - 400 = 3600.
    ASSERT_EQ(bar->GetThumbTravel(), 335);
    ASSERT_EQ(bar->HitTestPart(10, 7), kBarThumb);
    const uint32_t t0 = TickCount();
    int32_t gh = 0, gv = 0;
    Global(bar, 10, 7, gh, gv);
    PostMouse(mouseDown, gh, gv, t0);
    PostMouse(osEvt, gh + 20, gv, t0 + 4);
    // The press was 7 below the bar's top, so taking off 7 gives the top edge and 40 more goes
    // beyond the limit of 32.
    PostMouse(osEvt, gh + 40, gv - 7 - 40, t0 + 8); // 40 above the bar: ignored
    PostMouse(osEvt, gh + 60, gv, t0 + 12);
    PostMouse(mouseUp, gh + 60, gv, t0 + 16);
    VClic click = ClickAt(10, 7);
    EXPECT_TRUE(bar->MouseDown(click));
    std::vector<std::pair<int32_t, intptr_t>> seen;
    for (const Logged& l : fScroller->fLog)
        seen.emplace_back(l.message, l.param);
    // 3600 * 20 / 335 = 214.9; then 3600 * 60 / 335 = 644.8 less the 214 already scrolled.
    const std::vector<std::pair<int32_t, intptr_t>> expected = {{kMsgScrollBurstBegins, 0},
                                                                {kMsgScrollHorizontal, 214},
                                                                {kMsgScrollHorizontal, 430},
                                                                {kMsgScrollBurstEnds, 0}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(fView->GetScrollH(), 644);
    EXPECT_EQ(bar->GetValue(), 644);
    // The window's painter is free again.
    VPainter* painter = fWindow->GetPainter();
    // Asking for the painter again shows that the drag gave it back; the one obtained here has to
    // be released in turn.
    EXPECT_NE(painter, nullptr);
    if (painter) fWindow->ReleasePainter();
}

TEST_F(Scrollers, LosingTheViewOrABarLeavesNoDanglingMember) {
    Make(false, true, true, 1000, 1000);
    // The scroller has to notice that its child is gone. The fixture's fView is stale from here on
    // and is not used again.
    delete fView;
    EXPECT_EQ(fScroller->GetScrolledView(), nullptr);
    // Layout and scrolling must both cope with having no view.
    fScroller->Layout(true);
    fScroller->ScrollBy(10, 10, kInvalDrawNow);
    delete fScroller->GetVerticalBar();
    EXPECT_EQ(fScroller->GetVerticalBar(), nullptr);
    auto* second = new VScrolledView(fScroller);
    second->SetContentSize(2000, 2000, false, 0);
    fScroller->SetScrolledView(second, true);
    // Created without a parent, so SetScrolledView has to adopt it as well as replace the second
    // view.
    auto* third = new VScrolledView(nullptr);
    fScroller->SetScrolledView(third, true); // the second one goes
    EXPECT_EQ(fScroller->GetScrolledView(), third);
    // What remains is the third view and the horizontal bar. A replaced view still attached would
    // make it 3.
    EXPECT_EQ(fScroller->CountChildren(), 2);
    fScroller->SetHorizontalBar(false, true);
    EXPECT_EQ(fScroller->GetHorizontalBar(), nullptr);
    // The scroller drops its reference to the view at this point, before it is destroyed itself.
    fScroller->PrepareToDie();
    EXPECT_EQ(fScroller->GetScrolledView(), nullptr);
}

TEST_F(Scrollers, AWindowWithAScrollerAndBothBarsMatchesTheGolden) {
    const Rect content{60, 40, 260, 340}; // 300 x 200
    fWindow = new GrowRoot(content);
    fScroller = new LoggingScroller(fWindow, true, true);
    // The content: a red block and a blue one in its top-left corner.
    auto* view = new VScrolledView(fScroller);
    fView = view;
    // The blocks are held by no variable here; they are made as children of the view, in content
    // coordinates.
    new kzframes::ColourFrame(view, VRect(120, 90, 100, 80), kzframes::kRed);
    new kzframes::ColourFrame(view, VRect(0, 0, 40, 30), kzframes::kBlue);
    view->SetContentSize(600, 400, false, 0);
    fScroller->SetScrolledView(view, true);
    // Moves both blocks by (-100, -80): red goes to (20, 10), and blue ends at (-60, -50), outside
    // the view.
    view->SetScrollPosition(100, 80, true, 1);
    VPainter* painter = fWindow->GetPainter();
    ASSERT_NE(painter, nullptr);
    // The engine gives the window's painter the platform's look; here the theme.
    painter->SetLook(FrameworkLookNumber(FrameworkLook::kThemeDefault));
    // The whole port, as an update would clip it.
    painter->PushClip(true);
    fWindow->Draw(*painter);
    // Undoes the PushClip before the painter is handed back.
    painter->PopClip();
    fWindow->ReleasePainter();
    CGrafPtr port = GetWindowPort(fWindow->GetWindowRef());
    // The red block at content (120, 90) shows at (20, 10); the blue one scrolled out of view.
    EXPECT_EQ(kzplat::PortPixel(port, 25, 15), kzframes::kRedPixel);
    EXPECT_NE(kzplat::PortPixel(port, 5, 5), kzframes::kBluePixel);
    kztest::TempFolder folder("kzscroller");
    const std::string path = folder.Path("scroller-both-bars.png");
    ASSERT_EQ(kzplat::WritePortPNG(port, path.c_str()), noErr);
    // With the variable set, the picture just drawn is also copied to that path, for use as a new
    // golden. The comparison still runs afterwards.
    if (const char* out = std::getenv("KZ_GOLDEN_OUT"))
        kztest::WriteFileBytes(out, kztest::ReadFileBytes(path));
    // Compares the files byte for byte, so a change in how the PNG is encoded fails the test just
    // as a changed pixel does.
    EXPECT_EQ(kztest::ReadFileBytes(path),
              kztest::ReadFileBytes(std::string(KZ_FIXTURES_DIR) +
                                    "/ui/controls/scroller-both-bars.png"));
}

// Has a vertical bar only and turns on redrawing of the children for each scroll, the mode in
// which a scroller draws while it handles the message.
class IncrementalScroller : public VViewScroller {
public:
    explicit IncrementalScroller(VView* parent) : VViewScroller(parent, true, false, false) {
        SetRedrawChildrenOnScroll(true);
    }
};

// A scroller that redraws its children on scroll, scrolled inside another scroller's burst,
// draws with that burst's buffered painter: it did not begin the buffer, so it leaves it.
TEST_F(Scrollers, AnIncrementalScrollInsideAnotherBurstLeavesThatBurstsBuffer) {
    // No bars, so the outer view fills the window's 400 x 300. The inner scroller takes 200 x 150
    // of it.
    Make(false, false, false, 400, 300);
    auto* inner = new IncrementalScroller(fView);
    inner->SetSize(200, 150, false);
    auto* innerView = new VScrolledView(inner);
    innerView->SetContentSize(200, 2000, false, 0);
    inner->SetScrolledView(innerView, true);
    // The cast holds because Make creates a TestRoot when asked for no grow box.
    static_cast<TestRoot*>(fWindow)->OpenClip();

    // Opens the outer burst, which makes the painter buffered: what is drawn from now on stays off
    // the window until the burst ends.
    fScroller->SendMessage(fScroller, kMsgScrollBurstBegins, nullptr);
    VPainter* painter = fScroller->GetPainter();
    ASSERT_NE(painter, nullptr);
    ASSERT_TRUE(painter->IsBuffered());
    painter->SetFillColor(kzframes::kRed);
    // This mark lies outside the inner scroller's 200 x 150, so the inner redraw cannot paint over
    // it and the pixel tells only whether the buffer was shown.
    painter->PaintRect(350, 250, 20, 20);
    // Pairs with the GetPainter above. The pointer is kept to check later that the same painter is
    // still buffered.
    fScroller->ReleasePainter();

    inner->SendMessage(inner, kMsgScrollVertical, MessageParam(30));
    EXPECT_EQ(innerView->GetScrollV(), 30);
    EXPECT_TRUE(painter->IsBuffered());
    auto* root = static_cast<TestRoot*>(fWindow);
    // Still white, as the red is only in the buffer. If the inner scroll had ended the buffering,
    // the red would already be here.
    EXPECT_EQ(root->Pixel(355, 255), kzframes::kWhitePixel);
    fScroller->SendMessage(fScroller, kMsgScrollBurstEnds, nullptr);
    // The end of the outer burst brings the buffer to the window, with the mark made before the
    // inner scroll intact.
    EXPECT_EQ(root->Pixel(355, 255), kzframes::kRedPixel);
}

} // namespace
