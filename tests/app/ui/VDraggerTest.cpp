// Drags on scripted mouse input: the framework's own mouse tracking, the auto-scroll near a
// view's edges, what a drag of data tells the frames it passes, drags handed to the Drag
// Manager and drags that come from outside through the application's handlers, and crafted
// 'xtbx' flavours.
#include <gtest/gtest.h>
#include <kzmac/Drag.h>
#include <kzmac/Events.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "FrameTestSupport.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/VUniString.h"
#include "ui/AppDragHandlers.h"
#include "ui/VCursor.h"
#include "ui/VDragDropDragger.h"
#include "ui/VDragDropProperties.h"
#include "ui/VScrolledView.h"
#include "ui/VViewScroller.h"

namespace {

using kzframes::ClickAt;
using kzframes::ColourFrame;
using kzframes::FrameTest;
using kzframes::kRed;
using kzframes::TestRoot;

// A Rect lists top, left, bottom, right, so the width is 500 - 100 and the height 400 - 100.
constexpr Rect kContent{100, 100, 400, 500}; // 400 x 300 at (100, 100)
constexpr uint32_t kMouseMoved = static_cast<uint32_t>(0xFA) << 24;
constexpr FlavorType kText = 0x54455854; // 'TEXT'

// Mouse moves travel as osEvt with the mouse-moved code in the top byte of the message; mouseDown
// and mouseUp need no message. The arguments are global and take h before v, the reverse of the
// order in Point. The events only queue up, so a test posts its whole script before it starts the
// drag that reads it.
void PostMouse(EventKind what, int32_t h, int32_t v, uint32_t when, EventModifiers mods = 0) {
    EventRecord e{};
    e.what = what;
    if (what == osEvt) e.message = kMouseMoved;
    e.when = when;
    e.where = Point{static_cast<int16_t>(v), static_cast<int16_t>(h)};
    e.modifiers = mods;
    kzplat::PostEvent(e);
}

VStr<255> Name(const char* text) {
    std::vector<UniChar> units(text, text + std::strlen(text));
    units.push_back(0);
    VStr<255> s;
    s.FromUniCString(units.data());
    return s;
}

// What the drag told the dragger.
struct Step {
    std::string what;
    VFrame* first = nullptr; // begin: -, moved: previous target, end: target
    VFrame* second = nullptr;
    int32_t dh = 0;
    int32_t dv = 0;
    int16_t message = -1;
    // Steps compare frames by address, so an expected step names the very frame object and not one
    // that looks like it.
    bool operator==(const Step&) const = default;
};

// Lets a failed comparison of steps print their values instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Step& s) {
    return out << s.what << " " << s.first << " " << s.second << " " << s.dh << "," << s.dv << " m"
               << s.message;
}

// A drag of the framework's own (mouse tracked) that records its steps.
class RecordingDragger : public VDragger {
public:
    RecordingDragger(VFrame* source, const VClic& click) : VDragger(source, click) {}
    // Begin, move and end are recorded without a call to the base class. The tests using this
    // dragger therefore see just what the tracking reports, without any reaction to it.
    void BeginDrag(DragDropInfo& info) override {
        fSteps.push_back({"begin", nullptr, nullptr, 0, 0, info.GetMessage()});
    }
    void DragMoved(VFrame* previous, VFrame* next, int32_t dh, int32_t dv,
                   DragDropInfo& info) override {
        fSteps.push_back({"moved", previous, next, dh, dv, info.GetMessage()});
    }
    void EndDrag(VFrame* target, DragDropInfo& info) override {
        fSteps.push_back({"end", target, nullptr, 0, 0, info.GetMessage()});
    }
    // Unlike the other overrides this one passes the call on, because the tests also check that
    // the view has really scrolled by the recorded amounts.
    void AutoScroll(int32_t dh, int32_t dv) override {
        fScrolls.emplace_back(dh, dv);
        VDragger::AutoScroll(dh, dv);
    }
    std::vector<Step> fSteps;
    std::vector<std::pair<int32_t, int32_t>> fScrolls;
};

// A frame that takes drops of the name with the kinds given, and logs what it is told.
class DropFrame : public VFrame {
public:
    // Frames of one test share the log, so its order shows how messages to different frames
    // interleave, such as one frame being left before the next is entered. The frame does not own
    // the log, which must outlive it.
    DropFrame(VView* parent, const VRect& bounds, const char* name, std::vector<std::string>* log)
        : VFrame(parent, &bounds), fName(name), fLog(log) {}
    VDragDropProperties* GetDragDropProperties() override { return &fProperties; }
    // The state indexes the table: 0 entered, 1 left, 2 moved. Another value is logged as "?" so
    // that it fails the comparison rather than reading past the table. A line looks like "A
    // entered 5,5 m3": name, local point, message.
    void DragHookA(VDragDropDragger*, const VPoint& local, int16_t state,
                   DragDropInfo& info) override {
        static const char* const kStates[] = {"entered", "left", "moved"};
        fLog->push_back(fName + " " + (state >= 0 && state <= 2 ? kStates[state] : "?") + " " +
                        std::to_string(local.GetX()) + "," + std::to_string(local.GetY()) + " m" +
                        std::to_string(info.GetMessage()));
    }
    void DragHookB(VDragDropDragger*, const VPoint& local, DragDropInfo& info) override {
        fLog->push_back(fName + " drop " + std::to_string(local.GetX()) + "," +
                        std::to_string(local.GetY()) + " m" + std::to_string(info.GetMessage()));
    }
    VDragDropProperties fProperties;
    std::string fName;
    std::vector<std::string>* fLog;
};

// A drag of data that records the messages of its steps.
class RecordingDataDragger : public VDragDropDragger {
public:
    RecordingDataDragger(VFrame* source, const VClic& click, int32_t kinds)
        : VDragDropDragger(source, click, kinds) {}
    // Each override records first and then calls the base class, which is what tells the frames
    // and moves the outline. Without those calls the log of the frames would stay empty.
    void BeginDrag(DragDropInfo& info) override {
        fMessages.push_back("begin " + std::to_string(info.GetMessage()));
        VDragDropDragger::BeginDrag(info);
    }
    void DragMoved(VFrame* previous, VFrame* next, int32_t dh, int32_t dv,
                   DragDropInfo& info) override {
        // Equal moves in a row collapse into one entry, since their number depends on how often
        // the tracking reports. Three moves with message 3 leave a single "moved 3".
        const std::string m = "moved " + std::to_string(info.GetMessage());
        if (fMessages.empty() || fMessages.back() != m) fMessages.push_back(m);
        VDragDropDragger::DragMoved(previous, next, dh, dv, info);
    }
    void EndDrag(VFrame* target, DragDropInfo& info) override {
        fMessages.push_back("end " + std::to_string(info.GetMessage()));
        VDragDropDragger::EndDrag(target, info);
    }
    std::vector<std::string> fMessages;
};

class Drags : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        fRoot = new TestRoot(kContent);
    }
    // Removing the handlers also deletes the receiving draggers they still hold, so it comes
    // before the count. That count demands that each test has deleted its own draggers or kept
    // them on the stack.
    void TearDown() override {
        RemoveAppDragHandlers();
        delete fRoot;
        EXPECT_EQ(VDragger::CountLiveDraggers(), 0);
        FrameTest::TearDown();
    }
    // A frame that offers "rows", and frames that take them: A (kinds 1) and B (kinds 1).
    void MakeDataFrames() {
        // S offers "rows" but accepts nothing, so it is no target for its own drag. It needs no
        // attributes either, because the kind bits come from the dragger that a test makes.
        fSource = new DropFrame(fRoot, VRect(200, 10, 50, 50), "S", &fLog);
        fSource->fProperties.AddEntry(true, false, Name("rows"));
        fA = new DropFrame(fRoot, VRect(10, 10, 100, 50), "A", &fLog);
        fB = new DropFrame(fRoot, VRect(10, 100, 100, 50), "B", &fLog);
        for (DropFrame* f : {fA, fB}) {
            f->fProperties.AddAttributes(1);
            f->fProperties.AddEntry(false, true, Name("rows"));
        }
    }
    // Frames that take "__SCRAP__": A with kind bit 2, B with attributes 1 only.
    void MakeScrapFrames() {
        // A drag from outside has kind bits 2 and offers "__SCRAP__". Both frames accept that
        // name, so only the attributes decide: 2 lets A take the drag, 1 keeps B out of it.
        fA = new DropFrame(fRoot, VRect(10, 10, 100, 50), "A", &fLog);
        fB = new DropFrame(fRoot, VRect(10, 100, 100, 50), "B", &fLog);
        fA->fProperties.AddAttributes(2);
        fB->fProperties.AddAttributes(1);
        for (DropFrame* f : {fA, fB})
            f->fProperties.AddEntry(false, true, Name("__SCRAP__"));
    }
    // The global point of a point local to the window's content.
    static int32_t GH(int32_t h) { return kContent.left + h; }
    // The content starts at 100 on both axes, so a window point (15, 15) is posted as (115, 115).
    // Tests use these two for mouse positions and local numbers for what the frames should report.
    static int32_t GV(int32_t v) { return kContent.top + v; }

    TestRoot* fRoot = nullptr;
    DropFrame* fSource = nullptr;
    DropFrame* fA = nullptr;
    DropFrame* fB = nullptr;
    std::vector<std::string> fLog;
};

// --- the framework's own mouse tracking ---

TEST_F(Drags, ADragThatNeverMovesBeginsAndEndsOnce) {
    // The frame starts at (10, 10), so the posted point (15, 15) and the click at (5, 5) in the
    // frame are the same spot. The scripts below keep that match between the mouse-down and the
    // click.
    auto* source = new ColourFrame(fRoot, VRect(10, 10, 50, 30), kRed);
    const uint32_t t = TickCount();
    PostMouse(mouseDown, GH(15), GV(15), t);
    PostMouse(mouseUp, GH(15), GV(15), t + 20);
    auto* dragger = new RecordingDragger(source, ClickAt(5, 5));
    dragger->DoDrag();
    const std::vector<Step> expected = {{"begin", nullptr, nullptr, 0, 0, 0},
                                        {"end", source, nullptr, 0, 0, 0}};
    EXPECT_EQ(dragger->fSteps, expected);
    EXPECT_FALSE(dragger->IsTracking());
    EXPECT_EQ(dragger->GetPainter(), nullptr);
    VPoint local;
    EXPECT_EQ(dragger->GetTarget(local), source);
    EXPECT_EQ(local.GetX(), 5);
    EXPECT_EQ(local.GetY(), 5);
    delete dragger;
}

TEST_F(Drags, AWatchedKeyAloneCountsAsAMoveWithoutDelta) {
    auto* source = new ColourFrame(fRoot, VRect(10, 10, 50, 30), kRed);
    const uint32_t t = TickCount();
    PostMouse(mouseDown, GH(15), GV(15), t);
    PostMouse(osEvt, GH(15), GV(15), t + 5, shiftKey);  // shift goes down, the mouse stays
    PostMouse(osEvt, GH(15), GV(15), t + 10, shiftKey); // nothing changes
    PostMouse(mouseUp, GH(15), GV(15), t + 15, shiftKey);
    auto* watching = new RecordingDragger(source, ClickAt(5, 5));
    // The third argument watches shift. The first event with shift down is reported as a move with
    // deltas 0, 0; the next has the same keys and the same point and is dropped.
    watching->SetWatchedKeys(false, false, true);
    watching->DoDrag();
    const std::vector<Step> expected = {{"begin", nullptr, nullptr, 0, 0, 0},
                                        {"moved", source, source, 0, 0, 0},
                                        {"end", source, nullptr, 0, 0, 0}};
    EXPECT_EQ(watching->fSteps, expected);
    delete watching;

    // Unwatched, the same key changes nothing.
    const uint32_t u = TickCount();
    PostMouse(mouseDown, GH(15), GV(15), u);
    // The first event has no modifiers and the next has shift, so the keys do change during this
    // drag. Since none is watched, only begin and end may remain.
    PostMouse(osEvt, GH(15), GV(15), u + 5, 0);
    PostMouse(osEvt, GH(15), GV(15), u + 8, shiftKey);
    PostMouse(mouseUp, GH(15), GV(15), u + 15, shiftKey);
    auto* blind = new RecordingDragger(source, ClickAt(5, 5));
    blind->DoDrag();
    EXPECT_EQ(blind->fSteps.size(), 2u);
    delete blind;
}

TEST_F(Drags, TheMouseMovingOverFramesGivesTheirDeltasAndTargets) {
    auto* source = new ColourFrame(fRoot, VRect(10, 10, 50, 30), kRed);
    auto* other = new ColourFrame(fRoot, VRect(100, 10, 50, 30), kRed);
    const uint32_t t = TickCount();
    PostMouse(mouseDown, GH(15), GV(15), t);
    PostMouse(osEvt, GH(25), GV(18), t + 5);
    PostMouse(osEvt, GH(110), GV(20), t + 10);
    PostMouse(mouseUp, GH(110), GV(20), t + 15);
    auto* dragger = new RecordingDragger(source, ClickAt(5, 5));
    dragger->DoDrag();
    // Deltas run from the last reported point, not from the start: 15 to 25 gives 10, then 25 to
    // 110 gives 85. The first frame of a step is the target before the move, the second the one
    // after it. The release is at the last point and so adds no move.
    const std::vector<Step> expected = {{"begin", nullptr, nullptr, 0, 0, 0},
                                        {"moved", source, source, 10, 3, 0},
                                        {"moved", source, other, 85, 2, 0},
                                        {"end", other, nullptr, 0, 0, 0}};
    EXPECT_EQ(dragger->fSteps, expected);
    VPoint p;
    dragger->GetCurrentPoint(p, kDragPointLocal);
    EXPECT_EQ(p.GetX(), 10);
    EXPECT_EQ(p.GetY(), 10);
    delete dragger;
}

TEST_F(Drags, PointsInEachMode) {
    auto* view = new kzframes::ColourView(fRoot, VRect(20, 30, 200, 200), kRed);
    auto* source = new ColourFrame(view, VRect(10, 5, 50, 30), kRed);
    auto* target = new ColourFrame(view, VRect(100, 50, 50, 30), kRed);
    // This test calls MoveTo itself and never DoDrag, so it sets the locator that finds the frame
    // under the mouse by hand.
    RecordingDragger dragger(source, ClickAt(4, 3));
    dragger.SetDropLocator(new VDropFrameLocator);
    const struct {
        int16_t mode;
        int32_t h, v;
    } sources[] = {{kDragPointLocal, 4, 3},
                   {kDragPointParent, 14, 8},
                   {kDragPointWindow, 34, 38},
                   {kDragPointScreen, 134, 138}};
    // Each mode adds one origin to the click at (4, 3): the source in its view at (10, 5) gives
    // (14, 8), the view in the window at (20, 30) gives (34, 38), and the content on the screen at
    // (100, 100) gives (134, 138).
    for (const auto& s : sources) {
        VPoint p;
        dragger.GetSourcePoint(p, s.mode);
        EXPECT_EQ(p.GetX(), s.h) << s.mode;
        EXPECT_EQ(p.GetY(), s.v) << s.mode;
    }
    // Over the target at its (7, 9); then over no window at all.
    DragDropInfo info;
    dragger.MoveTo(VPoint(GH(20 + 100 + 7), GV(30 + 50 + 9)), info);
    const struct {
        int16_t mode;
        int32_t h, v;
    } currents[] = {{kDragPointLocal, 7, 9},
                    {kDragPointParent, 107, 59},
                    {kDragPointWindow, 127, 89},
                    {kDragPointScreen, 227, 189}};
    // The current point is taken relative to the target and no longer to the source: (7, 9) in the
    // target, plus (100, 50) in the view, plus (20, 30) in the window, plus 100 on the screen.
    for (const auto& c : currents) {
        VPoint p;
        dragger.GetCurrentPoint(p, c.mode);
        EXPECT_EQ(p.GetX(), c.h) << c.mode;
        EXPECT_EQ(p.GetY(), c.v) << c.mode;
    }
    VPoint local;
    EXPECT_EQ(dragger.GetTarget(local), target);
    // The point lies outside the content, which ends at 500 by 400. There is no target then, and
    // the local point comes back as (-1, -1), a value callers must not take for a position.
    dragger.MoveTo(VPoint(900, 700), info);
    EXPECT_EQ(dragger.GetTarget(local), nullptr);
    EXPECT_EQ(local.GetX(), -1);
    EXPECT_EQ(local.GetY(), -1);
    // Without a target there is no frame to be relative to, so the local mode also gives the
    // global point.
    for (int16_t mode : {kDragPointLocal, kDragPointScreen}) {
        VPoint p;
        dragger.GetCurrentPoint(p, mode);
        EXPECT_EQ(p.GetX(), 900);
        EXPECT_EQ(p.GetY(), 700);
    }
    EXPECT_EQ(dragger.ReceiveAnswer(), -1857);
}

// A drag of data that looks at its outline on the screen after each move: shown, erased once,
// erased again (nothing changes), shown again.
class OutlineDragger : public VDragDropDragger {
public:
    OutlineDragger(VFrame* source, const VClic& click) : VDragDropDragger(source, click, 1) {
        // This kind makes DoDrag use the framework's own mouse tracking and outline instead of
        // handing the drag to the Drag Manager.
        SetDragKind(kDragKindMouse);
    }
    void DragMoved(VFrame* previous, VFrame* next, int32_t dh, int32_t dv,
                   DragDropInfo& info) override {
        // The base class comes first: it moves the outline and shows it, and the pixels are looked
        // at only after that.
        VDragDropDragger::DragMoved(previous, next, dh, dv, info);
        if (gCursor) fCursors.push_back(gCursor->GetCursorId());
        std::vector<int> seen;
        seen.push_back(Inverted());
        // The argument means erase: true takes the outline off the screen and false draws it.
        // Because drawing inverts pixels, a second true must not frame again, or it would bring
        // the outline back.
        ShowFeedback(true);
        seen.push_back(Inverted());
        ShowFeedback(true);
        seen.push_back(Inverted());
        ShowFeedback(false);
        seen.push_back(Inverted());
        fSeen.push_back(seen);
    }
    // Pixels of the outline's top edge that are not white, on the screen port.
    int Inverted() const {
        // The -1 stands for no painter or no region to look at. It keeps that case apart from 0,
        // an outline that is erased, and makes the check for a visible frame fail.
        if (!GetPainter() || !GetDragRegion()) return -1;
        CGrafPtr port = GetPainter()->GetAttachedPort();
        int32_t sh = 0, sv = 0;
        // The region is local to the source frame while the port shows the screen, so the source's
        // screen origin is added to each point. Only the row at the region's top is read, one
        // pixel for each unit of its width.
        GetSourceFrame()->GetScreenOrigin(&sh, &sv);
        const VRegion& r = *GetDragRegion();
        int count = 0;
        for (int32_t x = r.GetLeft(); x < r.GetLeft() + r.GetWidth(); ++x)
            if (kzplat::PortPixel(port, int16_t(sh + x), int16_t(sv + r.GetTop())) != 0xFFFFFF)
                ++count;
        return count;
    }
    std::vector<std::vector<int>> fSeen;
    std::vector<int32_t> fCursors;
};

TEST_F(Drags, TheCallersPortComesBackAfterTheDrag) {
    auto* source = new ColourFrame(fRoot, VRect(10, 10, 20, 10), kRed);
    CGrafPtr mine = CreateNewPort();
    ASSERT_NE(mine, nullptr);
    // The drag draws through a port of its own. This port is current when the drag starts, so it
    // must be current again afterwards, or the caller would go on drawing into the wrong one.
    SetPort(reinterpret_cast<GrafPtr>(mine));
    const uint32_t t = TickCount();
    PostMouse(mouseDown, GH(15), GV(15), t);
    PostMouse(osEvt, GH(25), GV(18), t + 5);
    PostMouse(mouseUp, GH(25), GV(18), t + 10);
    auto* dragger = new OutlineDragger(source, ClickAt(5, 5));
    dragger->DoDrag();
    GrafPtr after = nullptr;
    GetPort(&after);
    EXPECT_EQ(after, reinterpret_cast<GrafPtr>(mine));
    delete dragger;
    DisposePort(mine);
}

TEST_F(Drags, TheOutlineIsFramedInvertingAndErasedByTheSameFraming) {
    auto* source = new ColourFrame(fRoot, VRect(10, 10, 20, 10), kRed);
    const uint32_t t = TickCount();
    PostMouse(mouseDown, GH(15), GV(15), t);
    PostMouse(osEvt, GH(25), GV(18), t + 5);
    PostMouse(osEvt, GH(40), GV(40), t + 10);
    PostMouse(mouseUp, GH(40), GV(40), t + 15);
    auto* dragger = new OutlineDragger(source, ClickAt(5, 5));
    dragger->DoDrag(); // without a region: the source's rectangle
    // One entry for each reported move; the release at (40, 40) repeats the last point and adds
    // none.
    ASSERT_EQ(dragger->fSeen.size(), 2u);
    for (const auto& seen : dragger->fSeen) {
        ASSERT_EQ(seen.size(), 4u);
        EXPECT_GT(seen[0], 0);       // a grey frame: some of the edge inverted
        EXPECT_LT(seen[0], 20);      // and some not
        EXPECT_EQ(seen[1], 0);       // erased
        EXPECT_EQ(seen[2], 0);       // erasing twice changes nothing
        EXPECT_EQ(seen[3], seen[0]); // shown again
    }
    ASSERT_NE(dragger->GetDragRegion(), nullptr);
    // The outline starts as the source's rectangle at its local (0, 0) and moves with the mouse,
    // from 15 to 40 on both axes, so it ends at (25, 25) with its size unchanged.
    EXPECT_EQ(dragger->GetDragRegion()->GetLeft(), 25);
    EXPECT_EQ(dragger->GetDragRegion()->GetTop(), 25);
    EXPECT_EQ(dragger->GetDragRegion()->GetWidth(), 20);
    delete dragger;
}

TEST_F(Drags, TheDragCursorShowsWhileTrackingAndTheSavedOneComesBackOverNoFrame) {
    VCursor cursor;
    gCursor = &cursor;
    // Gives the drag a known cursor to save, one that must be found again when the tracking is
    // over.
    cursor.SetCursor(2);
    auto* source = new ColourFrame(fRoot, VRect(10, 10, 20, 10), kRed);
    const uint32_t t = TickCount();
    PostMouse(mouseDown, GH(15), GV(15), t);
    PostMouse(osEvt, GH(25), GV(18), t + 5);
    PostMouse(osEvt, 900, 700, t + 10); // over no window
    PostMouse(mouseUp, 900, 700, t + 15);
    auto* dragger = new OutlineDragger(source, ClickAt(5, 5));
    dragger->DoDrag();
    // Both moves see the drag cursor, even the second one over no window. The saved cursor is
    // checked after DoDrag, once the tracking has ended.
    EXPECT_EQ(dragger->fCursors, (std::vector<int32_t>{kDragDropCursor, kDragDropCursor}));
    EXPECT_EQ(cursor.GetCursorId(), 2);
    delete dragger;
    // gCursor points to a local object, so it is cleared before that object goes out of scope.
    gCursor = nullptr;
}

// --- auto-scroll ---

// A scroller that logs the -987 messages it receives.
class LoggingScroller : public VViewScroller {
public:
    explicit LoggingScroller(VView* parent) : VViewScroller(parent, true, true, false) {}
    int32_t SendMessage(VFrame* sender, int32_t message, void* param) override {
        // Logs the packed value before passing the message on. The base class must still get it,
        // because the tests read the view's scroll position afterwards.
        if (message == kMsgScrollBoth) fBoth.push_back(static_cast<uint32_t>(MessageValue(param)));
        return VViewScroller::SendMessage(sender, message, param);
    }
    std::vector<uint32_t> fBoth;
};

// The view fills a 400 x 300 window less its theme bars (15): 385 x 285 at (100, 100) on the
// screen; page steps 375 and 275, line steps 20.
TEST_F(Drags, NearTheViewsEdgesTheDragScrollsByLinesAndPages) {
    struct Row {
        const char* why;
        int32_t h, v;             // global
        int32_t scrollH, scrollV; // where the view starts
        bool blockH, blockV;
        std::vector<std::pair<int32_t, int32_t>> scrolls;
    };
    // On the screen the view covers 100 to 484 across and 100 to 384 down. Up to 32 pixels outside
    // an edge the drag scrolls by a line of 20, from 33 on by a page: 100 - 32 gives -20 and 100 -
    // 33 gives -375. On the right, 485 is the first pixel outside and 485 + 32 the 33rd. The
    // largest horizontal scroll is 2000 - 385 = 1615.
    const Row rows[] = {
        {"33 left: minus the page", 100 - 33, 200, 500, 500, false, false, {{-375, 0}}},
        {"32 left: minus the line", 100 - 32, 200, 500, 500, false, false, {{-20, 0}}},
        {"10 left: minus the line", 100 - 10, 200, 500, 500, false, false, {{-20, 0}}},
        {"at the left limit: nothing", 100 - 33, 200, 0, 500, false, false, {}},
        {"just past the right edge: the line", 485, 200, 500, 500, false, false, {{20, 0}}},
        {"33 past the right edge: the page", 485 + 32, 200, 500, 500, false, false, {{375, 0}}},
        {"at the right limit: nothing", 485 + 32, 200, 2000 - 385, 500, false, false, {}},
        {"33 above: minus the page", 200, 100 - 33, 500, 500, false, false, {{0, -275}}},
        {"below: the line", 200, 385 + 3, 500, 500, false, false, {{0, 20}}},
        {"at the top limit: nothing", 200, 100 - 33, 500, 0, false, false, {}},
        {"both ways", 100 - 33, 100 - 5, 500, 500, false, false, {{-375, -20}}},
        {"horizontal blocked", 100 - 33, 100 - 5, 500, 500, true, false, {{0, -20}}},
        {"vertical blocked", 100 - 33, 100 - 5, 500, 500, false, true, {{-375, 0}}},
        {"inside: nothing", 200, 200, 500, 500, false, false, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        // Each row gets a new scroller and view, so the scroll position and the log of one row
        // cannot leak into the next.
        auto* scroller = new LoggingScroller(fRoot);
        auto* view = new VScrolledView(scroller);
        view->SetContentSize(2000, 2000, false, 0);
        scroller->SetScrolledView(view, true);
        // The edges and page steps in the table rest on this size. Checking it first makes a
        // change in the bars' width fail here and not as a puzzling scroll.
        ASSERT_EQ(view->GetWidth(), 385);
        ASSERT_EQ(view->GetHeight(), 285);
        scroller->ScrollBy(r.scrollH, r.scrollV, kInvalNothing);
        ColourFrame source(nullptr, VRect(0, 0, 10, 10), kRed);
        RecordingDragger dragger(&source, ClickAt(1, 1));
        dragger.SetAutoScrollView(view, r.blockH, r.blockV);
        DragDropInfo info;
        // One move gives at most one AutoScroll call that carries both axes, so the row "both
        // ways" expects the single pair (-375, -20). A blocked axis has 0 in the pair, and when
        // both are 0 no call is made.
        dragger.MoveTo(VPoint(r.h, r.v), info);
        EXPECT_EQ(dragger.fScrolls, r.scrolls);
        // The view went where the message says.
        int32_t dh = 0, dv = 0;
        // Rows that expect no scrolling leave both sums at 0, so the checks below also prove that
        // the view stayed where it started.
        for (const auto& s : r.scrolls) {
            dh += s.first;
            dv += s.second;
        }
        EXPECT_EQ(view->GetScrollH(), r.scrollH + dh);
        EXPECT_EQ(view->GetScrollV(), r.scrollV + dv);
        delete scroller;
    }
}

TEST_F(Drags, MinusNineEightySevenKeepsNegativeDeltasOnBothAxes) {
    auto* scroller = new LoggingScroller(fRoot);
    auto* view = new VScrolledView(scroller);
    view->SetContentSize(2000, 2000, false, 0);
    scroller->SetScrolledView(view, true);
    scroller->ScrollBy(600, 600, kInvalNothing);
    ColourFrame source(nullptr, VRect(0, 0, 10, 10), kRed);
    RecordingDragger dragger(&source, ClickAt(1, 1));
    dragger.SetAutoScrollView(view, false, false);
    dragger.AutoScroll(-375, -20);
    dragger.AutoScroll(30, -7);
    ASSERT_EQ(scroller->fBoth.size(), 2u);
    // The horizontal delta is in the high 16 bits and the vertical one in the low 16. -375 is
    // 0xFE89 and -20 is 0xFFEC, which gives 0xFE89FFEC. The uint16_t cast matters: widened with
    // its sign, a negative low half would fill the high half with ones.
    EXPECT_EQ(scroller->fBoth[0], (uint32_t(uint16_t(-375)) << 16) | uint16_t(-20));
    EXPECT_EQ(static_cast<int16_t>(scroller->fBoth[0] >> 16), -375);
    EXPECT_EQ(static_cast<int16_t>(scroller->fBoth[0] & 0xFFFF), -20);
    // Here a positive high half meets a negative low half: 0x001E and 0xFFF9 give 0x001EFFF9. If
    // the sign of -7 spread upwards, the 30 would be read back as -1.
    EXPECT_EQ(scroller->fBoth[1], (uint32_t(30) << 16) | uint16_t(-7));
    EXPECT_EQ(view->GetScrollH(), 600 - 375 + 30);
    EXPECT_EQ(view->GetScrollV(), 600 - 20 - 7);
}

// --- what a drag of data tells the frames ---

TEST_F(Drags, FramesAreToldOfEnteringMovingLeavingAndTheDrop) {
    MakeDataFrames();
    RecordingDataDragger dragger(fSource, ClickAt(5, 5), 1);
    dragger.SetDropLocator(new VDropFrameLocator);
    dragger.SetDragRegion(new VRegion(0, 0, 20, 10));
    DragDropInfo info(3);
    dragger.MoveTo(VPoint(GH(15), GV(15)), info); // into A at (5, 5)
    // The hilite region is still empty, so no point counts as staying inside it. The frame is told
    // it was left, at the old point (5, 5), and entered again at (7, 6).
    dragger.MoveTo(VPoint(GH(17), GV(16)), info); // no hilite region: left and entered again
    int32_t ah = 0, av = 0;
    fA->GetScreenOrigin(&ah, &av);
    // The hilite region is in screen coordinates, hence A's screen origin and not its place in the
    // window. As long as the mouse stays in this region, the frame gets "moved" instead of another
    // pair of left and entered.
    dragger.GetHiliteRegion().SetToXYWH(ah, av, 100, 50);
    dragger.MoveTo(VPoint(GH(19), GV(18)), info);   // within the hilite region: moved
    dragger.MoveTo(VPoint(GH(20), GV(105)), info);  // into B
    // B is told it was left at its last point, (10, 5). With no target the answer is -1857, and it
    // returns to noErr as soon as the mouse is over B again.
    dragger.MoveTo(VPoint(GH(300), GV(250)), info); // over the window, no frame
    EXPECT_EQ(dragger.ReceiveAnswer(), -1857);
    dragger.MoveTo(VPoint(GH(21), GV(106)), info);
    EXPECT_EQ(dragger.ReceiveAnswer(), noErr);
    DragDropInfo drop(5, true, false, true);
    // The target first hears that it was left and then gets the drop, both at the last point (11,
    // 6) and both with the message of the info passed here, 5 instead of 3.
    dragger.EndDrag(fB, drop);
    const std::vector<std::string> expected = {
        "A entered 5,5 m3", "A left 5,5 m3",     "A entered 7,6 m3", "A moved 9,8 m3",
        "A left 9,8 m3",    "B entered 10,5 m3", "B left 10,5 m3",   "B entered 11,6 m3",
        "B left 11,6 m5",   "B drop 11,6 m5",
    };
    EXPECT_EQ(fLog, expected);
    // The outline followed the mouse.
    EXPECT_EQ(dragger.GetDragRegion()->GetLeft(), 21 - 15);
    // The outline moves by the sum of the deltas since the first MoveTo, which only sets the
    // starting point: 21 - 15 = 6 across and 106 - 15 = 91 down.
    EXPECT_EQ(dragger.GetDragRegion()->GetTop(), 106 - 15);
    // The dragger's own messages.
    const std::vector<std::string> messages = {"moved 3", "end 5"};
    EXPECT_EQ(dragger.fMessages, messages);
}

// A frame whose handler deletes it on the state named ("entered", "left" or "drop").
class DyingFrame : public DropFrame {
public:
    DyingFrame(VView* parent, const VRect& bounds, const char* name, std::vector<std::string>* log,
               std::string dieOn)
        : DropFrame(parent, bounds, name, log), fDieOn(std::move(dieOn)) {
        fProperties.AddAttributes(1);
        fProperties.AddEntry(false, true, Name("rows"));
    }
    void DragHookA(VDragDropDragger* d, const VPoint& local, int16_t state,
                   DragDropInfo& info) override {
        // The base class logs first, since the name and the log pointer are gone after the delete.
        // Nothing in this handler may touch the object once it has deleted itself.
        DropFrame::DragHookA(d, local, state, info);
        if ((state == kDragStateEntered && fDieOn == "entered") ||
            (state == kDragStateLeft && fDieOn == "left"))
            delete this;
    }
    void DragHookB(VDragDropDragger* d, const VPoint& local, DragDropInfo& info) override {
        DropFrame::DragHookB(d, local, info);
        if (fDieOn == "drop") delete this;
    }
    std::string fDieOn;
};

TEST_F(Drags, AFrameThatDeletesItselfInItsHandlerIsNoLongerTheTarget) {
    MakeDataFrames();
    RecordingDataDragger dragger(fSource, ClickAt(5, 5), 1);
    dragger.SetDropLocator(new VDropFrameLocator);
    // The pointer is not kept, because the frame deletes itself on the first move into it. After
    // that the dragger must not hold it as its target either, or the next move would call into
    // freed memory.
    new DyingFrame(fRoot, VRect(10, 200, 100, 50), "D", &fLog, "entered");
    DragDropInfo info(3);
    dragger.MoveTo(VPoint(GH(15), GV(205)), info); // into D, which goes
    VPoint local;
    ASSERT_EQ(dragger.GetTarget(local), nullptr);
    dragger.MoveTo(VPoint(GH(15), GV(105)), info); // into B: nothing is told D left
    const std::vector<std::string> expected = {"D entered 5,5 m3", "B entered 5,5 m3"};
    EXPECT_EQ(fLog, expected);

    // Deleted on leaving at the drop: no drop on it.
    fLog.clear();
    // This frame is passed straight to EndDrag without ever having been the target. The mouse is
    // still at (15, 105) in the window, so the local point is 15 - 200 = -185 and 105 - 200 = -95.
    auto* leaving = new DyingFrame(fRoot, VRect(200, 200, 50, 50), "L", &fLog, "left");
    DragDropInfo drop(5);
    dragger.EndDrag(leaving, drop);
    // The left handler has deleted the frame, so EndDrag has to notice this between its two calls;
    // a "L drop" line would mean that it called a frame that no longer exists.
    EXPECT_EQ(fLog, std::vector<std::string>{"L left -185,-95 m5"});
}

TEST_F(Drags, AFrameDeletedByItsDropHandlerIsNotTrackedAfterTheDrag) {
    MakeDataFrames();
    auto* dying = new DyingFrame(fRoot, VRect(300, 200, 50, 50), "D", &fLog, "drop");
    const uint32_t t = TickCount();
    PostMouse(mouseDown, GH(205), GV(15), t);
    PostMouse(osEvt, GH(310), GV(210), t + 5);
    PostMouse(mouseUp, GH(310), GV(210), t + 10);
    auto* dragger = new OutlineDragger(fSource, ClickAt(5, 5));
    dragger->DoDrag();
    ASSERT_FALSE(fLog.empty());
    // The drop is at (310, 210) less the frame's (300, 200). The framework's own tracking passes
    // message 0, so the line ends in m0.
    EXPECT_EQ(fLog.back(), "D drop 10,10 m0");
    VPoint local;
    EXPECT_EQ(dragger->GetTarget(local), nullptr);
    // The pointer is dangling by now and serves only as an address to look for in the tree; it
    // must not be dereferenced.
    EXPECT_FALSE(fRoot->TreeHolds(dying));
    delete dragger;
}

TEST_F(Drags, ADropRectangleReachesAsFarAsItsMarginsAndItsKinds) {
    MakeDataFrames();
    // Left and up by 4, right by 2; nothing down.
    const uint8_t margins[16] = {4, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> block(fA->fProperties.GetBlock(),
                               fA->fProperties.GetBlock() + fA->fProperties.GetBlockSize());
    // The margins are four little-endian 32-bit numbers from offset 2 on, in the order left, up,
    // right, down. The whole block goes back through SetFromBlock, so its entry and attributes
    // stay as they were.
    std::memcpy(block.data() + 2, margins, sizeof margins);
    ASSERT_TRUE(fA->fProperties.SetFromBlock(block.data(), int32_t(block.size())));
    RecordingDataDragger rows(fSource, ClickAt(1, 1), 1);
    RecordingDataDragger otherKind(fSource, ClickAt(1, 1), 2);
    const struct {
        int32_t h, v;
        bool found;
    } points[] = {{-4, -4, true},   {-5, 0, false}, {0, -5, false}, {101, 20, true},
                  {102, 20, false}, {50, 49, true}, {50, 50, false}};
    // A is 100 by 50, so with its margins it takes h from -4 to 101 and v from -4 to 49. Points on
    // the last line inside and the first line outside are both tried: 101 is in and 102 is out.
    // With kind bits 2 none of them finds A, whose attributes are 1.
    for (const auto& p : points) {
        EXPECT_EQ(fA->FindDropTarget(&rows, VPoint(p.h, p.v)), p.found ? fA : nullptr)
            << p.h << "," << p.v;
        EXPECT_EQ(fA->FindDropTarget(&otherKind, VPoint(p.h, p.v)), nullptr);
    }
    // Seen from the window, the margin reaches out of A's own rectangle.
    EXPECT_EQ(fRoot->FindDropTarget(&rows, VPoint(10 - 3, 12)), fA);
    EXPECT_EQ(fRoot->FindDropTarget(&rows, VPoint(300, 200)), nullptr);
    // A frame that takes no name, or no kind, is no target; a mouse drag of no data neither.
    DropFrame none(nullptr, VRect(0, 0, 50, 50), "N", &fLog);
    // The frame gets attributes without a name first, then a name without attributes. Either half
    // alone must leave it out, even with the point well inside it.
    none.fProperties.AddAttributes(1);
    EXPECT_EQ(none.FindDropTarget(&rows, VPoint(5, 5)), nullptr);
    none.fProperties.ClearAttributes();
    none.fProperties.AddEntry(false, true, Name("rows"));
    EXPECT_EQ(none.FindDropTarget(&rows, VPoint(5, 5)), nullptr);
    RecordingDragger plain(fSource, ClickAt(1, 1));
    // The plain dragger has the same source and point as the accepted one below, but it carries no
    // data, so there are no names or kinds to match.
    EXPECT_FALSE(fA->CanAcceptDrag(&plain, VPoint(5, 5)));
    EXPECT_TRUE(fA->CanAcceptDrag(&rows, VPoint(5, 5)));
}

// --- through the Drag Manager ---

TEST_F(Drags, ThroughTrackDragTheDraggerGetsEnterMovesAndTheDrop) {
    MakeDataFrames();
    // The Drag Manager reports entering, moving and dropping only through the installed handlers.
    // Without them the dragger would hear nothing during DoDrag.
    ASSERT_TRUE(InstallAppDragHandlers());
    struct Row {
        const char* why;
        int32_t h, v; // where the mouse comes up, window coordinates
        OSErr answer;
        bool dropped;
    };
    const Row rows[] = {
        {"over a frame that takes it", 30, 30, noErr, true},
        {"over the window's background", 300, 250, -1857, false},
        {"over the desktop", 700, 600, -1857, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        fLog.clear();
        auto* dragger = new RecordingDataDragger(fSource, ClickAt(5, 5), 1);
        // Taken before the drag so that the checks below can use it. It belongs to the dragger and
        // is good only until the dragger is deleted.
        const DragRef drag = dragger->GetDragRef();
        const uint32_t t = TickCount();
        PostMouse(osEvt, GH(215), GV(20), t + 2);
        PostMouse(osEvt, GH(r.h - 3), GV(r.v - 2), t + 6);
        PostMouse(mouseUp, GH(r.h), GV(r.v), t + 10);
        dragger->DoDrag();
        EXPECT_FALSE(dragger->HasOwnFeedback());
        // Leaving the window at the end tells A it was left; the drop finds it again.
        const std::vector<std::string> seen = {"begin 2", "moved 3", "moved 4", "moved 5", "end 5"};
        if (r.dropped) {
            EXPECT_EQ(dragger->fMessages, seen);
            ASSERT_FALSE(fLog.empty());
            EXPECT_EQ(fLog.back(), "A drop 20,20 m5");
        } else {
            for (const std::string& line : fLog)
                EXPECT_EQ(line.find("drop"), std::string::npos) << line;
        }
        EXPECT_EQ(dragger->ReceiveAnswer(), r.answer);
        // Calling the receive handler directly, after the drag is over, has to give the same
        // answer that the dragger reports.
        EXPECT_EQ(AppDragReceiveHandler(fRoot->GetWindowRef(), nullptr, drag), r.answer);

        // The flavour that names the dragger: its reference and a zero long, the sender's only.
        DragItemRef item = 0;
        ASSERT_EQ(GetDragItemReferenceNumber(drag, 1, &item), noErr);
        // Both words start at 9, so the zero checked below must have come from the flavour. The
        // size is both input and output: it goes in as the room available and comes back as the
        // length of the data.
        uint32_t flavor[2] = {9, 9};
        Size size = sizeof flavor;
        ASSERT_EQ(GetFlavorData(drag, item, kDraggerFlavor, flavor, &size, 0), noErr);
        EXPECT_EQ(size, 8);
        EXPECT_EQ(flavor[0], ToRef32(dragger));
        EXPECT_EQ(flavor[1], 0u);
        FlavorFlags flags = 0;
        ASSERT_EQ(GetFlavorFlags(drag, item, kDraggerFlavor, &flags), noErr);
        EXPECT_EQ(flags, flavorSenderOnly | flavorNotSaved);
        // The flavour leads back to the live dragger. No receiving dragger is left, since the
        // handlers work with the source's own dragger when the drag names one.
        EXPECT_EQ(VDragger::FromDrag(drag), dragger);
        EXPECT_EQ(CountReceivingDraggers(), 0);
        delete dragger;
        // The number in drag is still the same, but its dragger is gone, so nothing may be found
        // and no freed pointer returned.
        EXPECT_EQ(VDragger::FromDrag(drag), nullptr);
    }
}

TEST_F(Drags, ThroughTrackDragLeavingAWindowTellsItsFrameItWasLeft) {
    MakeDataFrames();
    ASSERT_TRUE(InstallAppDragHandlers());
    // Top 450 and left 100 put this window below the first one, which ends at 400, so the mouse at
    // h 150, v 500 is inside it.
    TestRoot other(Rect{450, 100, 600, 400});
    auto* dragger = new RecordingDataDragger(fSource, ClickAt(5, 5), 1);
    const uint32_t t = TickCount();
    PostMouse(osEvt, GH(27), GV(28), t + 2); // into A
    PostMouse(osEvt, 150, 500, t + 6);       // into the other window
    PostMouse(mouseUp, 150, 500, t + 10);
    dragger->DoDrag();
    // A is told at its last point inside, (27 - 10, 28 - 10), and not at the point in the other
    // window. The message is 4, the one for leaving, while entering came with 3.
    const std::vector<std::string> expected = {"A entered 17,18 m3", "A left 17,18 m4"};
    EXPECT_EQ(fLog, expected);
    EXPECT_EQ(dragger->ReceiveAnswer(), -1857);
    delete dragger;
}

// One entry "__SCRAP__", offered: header, then the entry's flags, length 9 and units.
TEST_F(Drags, ADragFromOutsideCarriesTheScrapBlockByteForByte) {
    DragRef drag = nullptr;
    ASSERT_EQ(NewDrag(&drag), noErr);
    VDragDropDragger outside(drag);
    // The entry starts at offset 26, its length is at 28 and its units start at 30. Nine units
    // reach offset 47; the 48 bytes after them are not listed and so are zero, which covers the
    // other 23 units and the terminator.
    const uint8_t golden[96] = {
        0x01, 0x00,                                     // version 1
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // margins left, up
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // right, down
        0x00, 0x00, 0x00, 0x00,                         // attributes 0
        0x01, 0x00,                                     // capacity 1
        0x01, 0x00,                                     // count 1
        0x01, 0x00,                                     // offered, not accepted
        0x09, 0x00,                                     // 9 units
        '_',  0x00, '_',  0x00, 'S',  0x00, 'C',  0x00, 'R', 0x00,
        'A',  0x00, 'P',  0x00, '_',  0x00, '_',  0x00, // the terminator and the rest of the 32
                                                        // units are 0
    };
    ASSERT_NE(outside.GetProperties(), nullptr);
    ASSERT_EQ(outside.GetProperties()->GetBlockSize(), 96);
    EXPECT_EQ(std::vector<uint8_t>(outside.GetProperties()->GetBlock(),
                                   outside.GetProperties()->GetBlock() + 96),
              std::vector<uint8_t>(golden, golden + 96));
    EXPECT_EQ(outside.GetKindBits(), 2);
    DisposeDrag(drag);
}

// A drag that another application tracks: no 'xtbx' flavour, text on item 1.
TEST_F(Drags, ADragFromOutsideDropsOnAFrameTakingTheScrapWithKindTwo) {
    MakeScrapFrames();
    ASSERT_TRUE(InstallAppDragHandlers());
    struct Row {
        const char* why;
        int32_t h, v;
        OSErr answer;
        const char* last;
    };
    // The drag starts over A in each row and moves to (27, 18) in it, so a row without a drop ends
    // with A being left at that point. Coming up at (30, 20) in A gives the drop. B lies under the
    // second row's point but never takes part, as its attributes lack bit 2.
    const Row rows[] = {
        {"on the frame with kind bit 2", 40, 30, noErr, "A drop 30,20 m5"},
        {"on the frame with attributes 1", 40, 120, -1857, "A left 27,18 m3"},
        {"on no frame", 300, 250, -1857, "A left 27,18 m3"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        fLog.clear();
        DragRef drag = nullptr;
        ASSERT_EQ(NewDrag(&drag), noErr);
        ASSERT_EQ(AddDragItemFlavor(drag, 1, kText, "hi", 2, 0), noErr);
        // With only text on the drag there is no dragger to find, which makes the handlers treat
        // it as coming from outside.
        EXPECT_EQ(VDragger::FromDrag(drag), nullptr);
        const uint32_t t = TickCount();
        PostMouse(osEvt, GH(37), GV(28), t + 4);
        PostMouse(mouseUp, GH(r.h), GV(r.v), t + 8);
        EventRecord start{};
        start.what = mouseDown;
        start.when = t;
        start.where = Point{static_cast<int16_t>(GV(25)), static_cast<int16_t>(GH(35))};
        // The test calls TrackDrag itself, in the place of the other application. The refusal
        // comes back as its result, so the sender learns from it whether the drop was taken.
        EXPECT_EQ(TrackDrag(drag, &start, nullptr), r.answer);
        ASSERT_FALSE(fLog.empty());
        EXPECT_EQ(fLog.front(), "A entered 25,15 m2");
        EXPECT_EQ(fLog.back(), r.last);
        for (const std::string& line : fLog)
            EXPECT_EQ(line.find("B drop"), std::string::npos) << line;
        // The dragger made for the visit lives only as long as the drag is over the application.
        // Whether it dropped or not, neither it nor a stored answer may remain for the next drag.
        EXPECT_EQ(CountReceivingDraggers(), 0);
        EXPECT_EQ(VDragger::CountLiveDraggers(), 0);
        EXPECT_FALSE(HasPendingOutsideAnswer());
        DisposeDrag(drag);
    }
}

// --- crafted 'xtbx' flavours ---

TEST_F(Drags, CraftedDraggerFlavoursCountAsDragsFromOutside) {
    MakeScrapFrames();
    ASSERT_TRUE(InstallAppDragHandlers());
    DragRef otherDrag = nullptr;
    ASSERT_EQ(NewDrag(&otherDrag), noErr);
    auto* otherDragger = new VDragDropDragger(otherDrag); // live, but of another drag
    const uint32_t live = ToRef32(otherDragger);
    // Zero has a row of its own in the table; if the live reference were 0 too, the row with
    // another drag's dragger would test the same thing twice.
    ASSERT_NE(live, 0u);

    // Builds the two 32-bit words in the machine's byte order, the same way as a dragger's flavour
    // is read back into a uint32_t pair.
    auto words = [](uint32_t a, uint32_t b) {
        std::vector<uint8_t> bytes(8);
        std::memcpy(bytes.data(), &a, 4);
        std::memcpy(bytes.data() + 4, &b, 4);
        return bytes;
    };
    // Whose reference the flavour carries: a live dragger of the drag itself, or another one.
    enum class Ref { Self, OtherDrags, Stale, Forged, Zero };
    struct Row {
        const char* why;
        Ref ref;
        uint32_t second;
        size_t size;
        DragItemRef item; // the item that carries it; item 1 has text first when it is 2
    };
    // Each row breaks one condition and keeps the others: exactly 8 bytes, a reference to a live
    // dragger that holds this very drag, a second word of 0, and a place on the first item.
    const Row rows[] = {
        {"empty", Ref::Self, 0, 0, 1},
        {"four bytes", Ref::Self, 0, 4, 1},
        {"twelve bytes", Ref::Self, 0, 12, 1},
        {"a forged reference", Ref::Forged, 0, 8, 1},
        {"reference 0", Ref::Zero, 0, 8, 1},
        {"a stale reference", Ref::Stale, 0, 8, 1},
        {"another drag's dragger", Ref::OtherDrags, 0, 8, 1},
        {"a second long that is not 0", Ref::Self, 1, 8, 1},
        {"on the second item only", Ref::Self, 0, 8, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        fLog.clear();
        DragRef drag = nullptr;
        ASSERT_EQ(NewDrag(&drag), noErr);
        // This dragger is alive during the whole row, so rows with its reference fail because of
        // the size, the second word or the item, and not because the reference is bad.
        auto* self = new VDragDropDragger(drag); // live, holding this drag
        uint32_t ref = 0;
        switch (r.ref) {
        case Ref::Self:
            ref = ToRef32(self);
            break;
        case Ref::OtherDrags:
            ref = live;
            break;
        case Ref::Stale: {
            // A dragger of this drag that is gone (its address may well be the next one's).
            auto* gone = new VDragDropDragger(drag);
            ref = ToRef32(gone);
            delete gone;
            break;
        }
        case Ref::Forged:
            ref = 0x12345678;
            break;
        case Ref::Zero:
            break;
        }
        std::vector<uint8_t> flavor = words(ref, r.second);
        // Cuts the 8 bytes or pads them with zeros: 4 leaves a correct reference with no second
        // word, 12 adds four zero bytes after a correct pair, and 0 leaves the flavour empty.
        flavor.resize(r.size, 0);
        if (r.item == 2) {
            // Puts text on item 1 first, so that the item with the dragger's flavour becomes the
            // second one of the drag.
            ASSERT_EQ(AddDragItemFlavor(drag, 1, kText, "x", 1, 0), noErr);
        }
        ASSERT_EQ(
            AddDragItemFlavor(drag, r.item, kDraggerFlavor, flavor.data(), Size(flavor.size()), 0),
            noErr);
        EXPECT_EQ(VDragger::FromDrag(drag), nullptr);
        // The drag is handled as one from outside: it drops on the frame that takes the scrap.
        const uint32_t t = TickCount();
        PostMouse(mouseUp, GH(40), GV(30), t + 5);
        EventRecord start{};
        start.what = mouseDown;
        start.when = t;
        start.where = Point{static_cast<int16_t>(GV(25)), static_cast<int16_t>(GH(35))};
        EXPECT_EQ(TrackDrag(drag, &start, nullptr), noErr);
        ASSERT_FALSE(fLog.empty());
        // The drop reaches A through its "__SCRAP__" entry and kind bit 2, at (40 - 10, 30 - 10).
        // A refused flavour therefore costs the drag nothing but its link to a dragger.
        EXPECT_EQ(fLog.back(), "A drop 30,20 m5");
        delete self;
        DisposeDrag(drag);
    }
    // The reference of a live dragger of this very drag names it.
    DragRef drag = nullptr;
    ASSERT_EQ(NewDrag(&drag), noErr);
    auto* holder = new VDragDropDragger(drag);
    const auto own = words(ToRef32(holder), 0);
    // All the conditions hold here, which shows that the rows above failed for their own reason
    // and not because FromDrag never finds anything.
    ASSERT_EQ(AddDragItemFlavor(drag, 1, kDraggerFlavor, own.data(), 8, 0), noErr);
    EXPECT_EQ(VDragger::FromDrag(drag), holder);
    EXPECT_EQ(VDragger::FromDrag(nullptr), nullptr);
    delete holder;
    // The flavour still carries the old reference, but its dragger has been deleted, so the lookup
    // has to check that the dragger is live and not merely convert the number.
    EXPECT_EQ(VDragger::FromDrag(drag), nullptr);
    DisposeDrag(drag);
    delete otherDragger;
    DisposeDrag(otherDrag);
}

TEST_F(Drags, TheHandlersInstallOnceAndGoWithTheirReceivingDraggers) {
    ASSERT_TRUE(InstallAppDragHandlers());
    // Installing again succeeds without registering twice. The two calls below go to the Drag
    // Manager directly, and its duplicate errors prove that both handlers really are in place.
    EXPECT_TRUE(InstallAppDragHandlers());
    EXPECT_EQ(InstallTrackingHandler(AppDragTrackingHandler, nullptr, nullptr),
              duplicateHandlerErr);
    EXPECT_EQ(InstallReceiveHandler(AppDragReceiveHandler, nullptr, nullptr), duplicateHandlerErr);
    // A drag from outside entering the handler gets a receiving dragger until it leaves.
    DragRef drag = nullptr;
    ASSERT_EQ(NewDrag(&drag), noErr);
    // Entering twice without leaving must keep the one receiving dragger; a second one would be
    // left over when the drag goes away.
    EXPECT_EQ(AppDragTrackingHandler(kDragTrackingEnterHandler, nullptr, nullptr, drag), noErr);
    EXPECT_EQ(AppDragTrackingHandler(kDragTrackingEnterHandler, nullptr, nullptr, drag), noErr);
    EXPECT_EQ(CountReceivingDraggers(), 1);
    EXPECT_EQ(VDragger::CountLiveDraggers(), 1);
    // The drag never sent its leave message, so removing the handlers has to delete the receiving
    // dragger. The two errors below then show that both handlers are gone.
    RemoveAppDragHandlers();
    EXPECT_EQ(CountReceivingDraggers(), 0);
    EXPECT_EQ(VDragger::CountLiveDraggers(), 0);
    EXPECT_EQ(RemoveTrackingHandler(AppDragTrackingHandler, nullptr), handlerNotFoundErr);
    EXPECT_EQ(RemoveReceiveHandler(AppDragReceiveHandler, nullptr), handlerNotFoundErr);
    // Messages without a receiving dragger, and for no drag at all, do nothing.
    EXPECT_EQ(AppDragTrackingHandler(kDragTrackingInWindow, nullptr, nullptr, drag), noErr);
    // Neither a move without an entry before it nor a message with a null drag may create a
    // dragger. Tracking still answers noErr, while a drop that has no receiving dragger is refused
    // with -1857.
    EXPECT_EQ(AppDragTrackingHandler(kDragTrackingLeaveHandler, nullptr, nullptr, nullptr), noErr);
    EXPECT_EQ(AppDragReceiveHandler(nullptr, nullptr, drag), -1857);
    EXPECT_EQ(CountReceivingDraggers(), 0);
    DisposeDrag(drag);
}

} // namespace
