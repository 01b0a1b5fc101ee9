// Windows made by class and by classic definition: their chrome and part table, layering by
// groups, activation, updates of uncovered parts, growing, zooming and the screen, and what a
// window keeps beside (properties, proxy icon, root control, look).
#include <gtest/gtest.h>
#include <kzmac/CFString.h>
#include <kzmac/CarbonEvents.h>
#include <kzmac/Controls.h>
#include <kzmac/Events.h>
#include <kzmac/Icons.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDDevices.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Test.h>

#include <vector>

namespace {

// A failed creation is reported but not fatal here, so the result can be nullptr and a caller that
// depends on it has to check. With show false the window stays hidden, as a sheet needs that is to
// be shown by ShowSheetWindow. The caller disposes the window.
WindowRef Make(WindowClass windowClass, WindowAttributes attributes, Rect content,
               bool show = true) {
    WindowRef w = nullptr;
    EXPECT_EQ(CreateNewWindow(windowClass, attributes, &content, &w), noErr);
    if (w && show) ShowWindow(w);
    return w;
}

// Walks from the front window backwards, so index 0 is frontmost. The result is a snapshot: a test
// can dispose the windows while looping over it without stepping on from a disposed one.
std::vector<WindowRef> List() {
    std::vector<WindowRef> all;
    for (WindowRef w = FrontWindow(); w; w = GetNextWindow(w))
        all.push_back(w);
    return all;
}

// Takes h before v, while Point stores v first; the swap happens here once.
EventRecord Mouse(EventKind what, uint32_t when, int16_t h, int16_t v) {
    EventRecord e{};
    e.what = what;
    e.when = when;
    e.where = Point{v, h};
    return e;
}

// A press at `from` (taken as the click that starts the tracking) and a release at `to`.
Point Drag(Point from, Point to) {
    // The press falls due one tick from now and the release five. Advancing a single tick makes
    // only the press due, so GetNextEvent takes it and the release stays queued for the tracking
    // call that follows. The returned point is that call's start point.
    const uint32_t now = TickCount();
    kzplat::PostEvent(Mouse(mouseDown, now + 1, from.h, from.v));
    kzplat::PostEvent(Mouse(mouseUp, now + 5, to.h, to.v));
    kzplat::AdvanceTicks(1);
    EventRecord down{};
    EXPECT_TRUE(GetNextEvent(mDownMask, &down));
    return down.where;
}

// Global coordinates, like those the window was made with.
Rect Content(WindowRef w) {
    Rect r{};
    GetWindowBounds(w, kWindowContentRgn, &r);
    return r;
}

Rect Structure(WindowRef w) {
    Rect r{};
    GetWindowBounds(w, kWindowStructureRgn, &r);
    return r;
}

// A Pascal string: the length byte 1, then one character.
const unsigned char kTitle[] = "\x01"
                               "t";
constexpr OSType kCreator = 0x4B7A3E36; // kCreator
constexpr OSType kTag = 0x74657374;     // kTag

// Returns a pointer to one static rectangle that the next call overwrites, so use it within the
// call it is passed to and never hold two results at once.
const Rect* Bounds(int16_t top, int16_t left, int16_t bottom, int16_t right) {
    static Rect r;
    r = Rect{top, left, bottom, right};
    return &r;
}

// Rect is a plain C struct without operator==, hence the comparison field by field. It answers
// only a bool, so a failing EXPECT_TRUE doesn't print the rectangles.
bool Same(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// Rectangles read top, left, bottom, right. A one-pixel frame turns the content into 99, 99, 201,
// 301. A document title bar takes 22 more on top (99 - 22 = 77), a floating one 16 (99 - 16 = 83),
// and the side title bar takes those 16 from the left instead.
TEST(WindowLayers, StructureFollowsTheClass) {
    struct Case {
        WindowClass windowClass;
        WindowAttributes attributes;
        Rect structure; // for the content 100,100 .. 200,300
    } const cases[] = {
        {kDocumentWindowClass, 0, {77, 99, 201, 301}},
        {kMovableModalWindowClass, 0, {77, 99, 201, 301}},
        {kFloatingWindowClass, 0, {83, 99, 201, 301}},
        {kFloatingWindowClass, kWindowSideTitlebarAttribute, {99, 83, 201, 301}},
        {kUtilityWindowClass, 0, {83, 99, 201, 301}},
        {kAlertWindowClass, 0, {99, 99, 201, 301}},
        {kSheetWindowClass, kWindowCloseBoxAttribute, {99, 99, 201, 301}},
        {kHelpWindowClass, 0, {99, 99, 201, 301}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windowClass);
        WindowRef w = Make(c.windowClass, c.attributes, Rect{100, 100, 200, 300});
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(Same(Structure(w), c.structure));
        WindowClass got = 0;
        EXPECT_EQ(GetWindowClass(w, &got), noErr);
        EXPECT_EQ(got, c.windowClass);
        WindowAttributes attributes = 0;
        EXPECT_EQ(GetWindowAttributes(w, &attributes), noErr);
        EXPECT_EQ(attributes, c.attributes);
        DisposeWindow(w);
    }
    // Starts as a non-null value, so the null check below proves that a refused creation clears
    // the caller's variable.
    WindowRef none = reinterpret_cast<WindowRef>(1);
    Rect r{0, 0, 10, 10};
    EXPECT_EQ(CreateNewWindow(7, 0, &r, &none), paramErr);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(CreateNewWindow(0, 0, &r, &none), paramErr);
    EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, 0, nullptr, &none), paramErr);
}

// Cases are written h, v. Places in the title bar are offsets from the structure's corner at h 99,
// v 77: the close box holds offsets 8,4 and 21,17, while 22,10 is already drag area. The grow box
// is the last 15 pixels of the content each way, so 385,285 hits it and 384,285 misses. Right and
// bottom edges are exclusive: 400,300 is still frame, 401 is desk.
TEST(WindowLayers, FindWindowAnswersThePartTable) {
    // Content 100,100 .. 300,400; structure 77,99 .. 301,401; title bar from v 78 to 99.
    WindowRef w =
        Make(kDocumentWindowClass, kWindowStandardDocumentAttributes, Rect{100, 100, 300, 400});
    // Without the resizable attribute the corner is ordinary content: 699,299 answers inContent
    // here, where the matching corner 399,299 of w answers inGrow.
    WindowRef plain = Make(kDocumentWindowClass, 0, Rect{100, 500, 300, 700});
    struct Case {
        int16_t h, v;
        WindowPartCode part;
        WindowRef window;
    } const cases[] = {
        {200, 10, inMenuBar, nullptr},
        {50, 500, inDesk, nullptr},
        {200, 200, inContent, w},
        {399, 299, inGrow, w},
        {385, 285, inGrow, w},
        {384, 285, inContent, w},
        {99, 200, inDrag, w},
        {400, 300, inDrag, w}, // the frame
        {200, 85, inDrag, w},
        {99 + 8, 77 + 4, inGoAway, w},
        {99 + 21, 77 + 17, inGoAway, w},
        {99 + 22, 77 + 10, inDrag, w},
        {99 + 28, 77 + 10, inCollapseBox, w},
        {99 + 48, 77 + 10, inZoomOut, w},
        {99 + 61, 77 + 17, inZoomOut, w},
        {99 + 62, 77 + 10, inDrag, w},
        {699, 299, inContent, plain},
        {99 + 500 + 8, 81, inDrag, plain},
        {401, 200, inDesk, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << "," << c.v);
        // Preset to a non-null value so that the menu bar and desk cases show the window being set
        // to nullptr, not merely left alone.
        WindowRef hit = reinterpret_cast<WindowRef>(1);
        EXPECT_EQ(FindWindow(Point{c.v, c.h}, &hit), c.part);
        EXPECT_EQ(hit, c.window);
    }
    // In its standard state the zoom box zooms in.
    ZoomWindow(w, inZoomOut, false);
    // Zooming moved the window, so the structure is read again. Offset 50,10 lies in the same zoom
    // box as before, but the answer now depends on the window's state.
    Rect s = Structure(w);
    WindowRef hit = nullptr;
    EXPECT_EQ(FindWindow(Point{static_cast<int16_t>(s.top + 10), static_cast<int16_t>(s.left + 50)},
                         &hit),
              inZoomIn);
    // A floating window's small boxes.
    WindowRef floating =
        Make(kFloatingWindowClass, kWindowCloseBoxAttribute | kWindowFullZoomAttribute,
             Rect{400, 100, 500, 300});
    // The structure starts 17 above the content, 16 for the title bar and 1 for the frame, so the
    // offsets 2 and 12 used below both fall within the bar.
    s = Structure(floating);
    EXPECT_EQ(
        FindWindow(Point{static_cast<int16_t>(s.top + 2), static_cast<int16_t>(s.left + 5)}, &hit),
        inGoAway);
    EXPECT_EQ(
        FindWindow(Point{static_cast<int16_t>(s.top + 2), static_cast<int16_t>(s.left + 21)}, &hit),
        inDrag); // no collapse box
    EXPECT_EQ(FindWindow(Point{static_cast<int16_t>(s.top + 12), static_cast<int16_t>(s.left + 45)},
                         &hit),
              inZoomOut);
    DisposeWindow(floating);
    DisposeWindow(plain);
    DisposeWindow(w);
}

// The order of creation differs from the order of layers on purpose: doc2 is made after the
// floating window and still lands behind it. Within one layer the newest window comes first, so
// doc2 precedes doc1.
TEST(WindowLayers, TheListKeepsTheLayersAndSheetsLieBeforeTheirParent) {
    WindowRef doc1 = Make(kDocumentWindowClass, 0, Rect{100, 100, 200, 200});
    WindowRef floating = Make(kFloatingWindowClass, 0, Rect{100, 300, 200, 400});
    WindowRef doc2 = Make(kDocumentWindowClass, 0, Rect{100, 500, 200, 600});
    WindowRef modal = Make(kMovableModalWindowClass, 0, Rect{300, 100, 400, 200});
    WindowRef help = Make(kHelpWindowClass, 0, Rect{300, 300, 400, 400});
    EXPECT_EQ(List(), (std::vector<WindowRef>{help, modal, floating, doc2, doc1}));
    // Selecting brings a window to the front of its own layer only.
    SelectWindow(doc1);
    EXPECT_EQ(List(), (std::vector<WindowRef>{help, modal, floating, doc1, doc2}));
    EXPECT_EQ(FrontNonFloatingWindow(), doc1);
    // Behind a window of another layer: the window stays in its own.
    WindowRef doc3 =
        NewCWindow(nullptr, Bounds(300, 500, 400, 600), kTitle, true, zoomDocProc, help, false, 7);
    // help lies in a higher layer, so the closest doc3 can get to being right behind it is the
    // front of the document layer, ahead of doc1 and doc2.
    ASSERT_NE(doc3, nullptr);
    EXPECT_EQ(List(), (std::vector<WindowRef>{help, modal, floating, doc3, doc1, doc2}));
    EXPECT_EQ(GetWRefCon(doc3), 7);
    WindowRef back = NewCWindow(nullptr, Bounds(300, 700, 400, 800), kTitle, true, documentProc,
                                nullptr, false, 0);
    // A null window to go behind means behind all the others, unlike kFirstWindowOfClass, which
    // asks for the front.
    EXPECT_EQ(List().back(), back);
    // A sheet hangs in front of its parent, centred below its title bar.
    WindowRef sheet = Make(kSheetWindowClass, 0, Rect{0, 0, 50, 60}, false);
    ASSERT_EQ(ShowSheetWindow(sheet, doc2), noErr);
    // The sheet's place comes from its parent, not from a layer of its own: it sits directly
    // before doc2 and behind doc1, which covers both.
    EXPECT_EQ(List(),
              (std::vector<WindowRef>{help, modal, floating, doc3, doc1, sheet, doc2, back}));
    const Rect parent = Content(doc2);
    const Rect hung = Structure(sheet);
    // The sheet's structure, not its content, meets the top of the parent's content. With a
    // content 60 wide and the frame, the structure is 62 wide, so over 500..600 it starts at (500
    // + 600 - 62) / 2 = 519.
    EXPECT_EQ(hung.top, parent.top);
    EXPECT_EQ(hung.left, (parent.left + parent.right - (hung.right - hung.left)) / 2);
    EXPECT_EQ(ShowSheetWindow(doc2, sheet), paramErr); // no cycle
    // Selecting the parent carries the sheet along, so the pair moves to the front of the
    // documents together with the sheet still first.
    SelectWindow(doc2);
    EXPECT_EQ(List(),
              (std::vector<WindowRef>{help, modal, floating, sheet, doc2, doc3, doc1, back}));
    // Hiding the sheet also ends its tie to the parent. parentOut starts non-null, so the check
    // proves that nullptr was written.
    HideSheetWindow(sheet);
    WindowRef parentOut = reinterpret_cast<WindowRef>(1);
    GetSheetWindowParent(sheet, &parentOut);
    EXPECT_EQ(parentOut, nullptr);
    // A group sent behind a new group puts the new one right in front of it.
    WindowGroupRef own = nullptr;
    WindowGroupAttributes attributes = 0;
    // The new group takes its attributes from an existing class group instead of spelling them
    // out.
    ASSERT_EQ(
        GetWindowGroupAttributes(GetWindowGroupOfClass(kMovableModalWindowClass), &attributes),
        noErr);
    ASSERT_EQ(CreateWindowGroup(attributes, &own), noErr);
    EXPECT_TRUE(IsValidWindowGroup(own));
    // Groups are ordered among siblings, so the new group first goes under the parent of the
    // document group; only then can one be sent behind the other.
    EXPECT_EQ(SetWindowGroupParent(
                  own, GetWindowGroupParent(GetWindowGroupOfClass(kDocumentWindowClass))),
              noErr);
    EXPECT_EQ(SendWindowGroupBehind(GetWindowGroupOfClass(kDocumentWindowClass), own), noErr);
    WindowRef mine = NewCWindow(nullptr, Bounds(500, 100, 600, 200), kTitle, true, documentProc,
                                nullptr, false, 0);
    // mine was created behind all windows. Joining the group lifts it over every document, yet it
    // stays below the floating layer, and the two comparisons below check both sides.
    EXPECT_EQ(SetWindowGroup(mine, own), noErr);
    EXPECT_EQ(GetWindowGroup(mine), own);
    std::vector<WindowRef> now = List();
    // Gives the index in the list, where a smaller one is nearer the front. A window that isn't
    // listed gets the list's size.
    const auto at = [&](WindowRef w) { return std::find(now.begin(), now.end(), w) - now.begin(); };
    EXPECT_LT(at(floating), at(mine));
    EXPECT_LT(at(mine), at(doc2));
    EXPECT_EQ(SetWindowGroup(mine, reinterpret_cast<WindowGroupRef>(8)), errInvalidWindowGroupRef);
    for (WindowRef w : List())
        DisposeWindow(w);
}

// One document is active at a time, while the floating window has an independent scope and stays
// highlighted throughout. The order in the log matters: the old window must hear that it is
// inactive before the new one hears that it is active.
TEST(WindowLayers, SelectingDeactivatesBeforeItActivates) {
    WindowRef a = Make(kDocumentWindowClass, 0, Rect{100, 100, 200, 200});
    WindowRef b = Make(kDocumentWindowClass, 0, Rect{100, 300, 200, 400});
    WindowRef floating = Make(kFloatingWindowClass, 0, Rect{300, 300, 400, 400});
    EXPECT_TRUE(IsWindowHilited(b));
    EXPECT_FALSE(IsWindowHilited(a));
    EXPECT_TRUE(IsWindowHilited(floating)); // independent of the documents
    kzplat::ClearWindowActivations();
    SelectWindow(a);
    // A reference to the live log, not a copy. Clearing empties it in place, and the later checks
    // read the new entries through the same name.
    const auto& log = kzplat::WindowActivations();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].window, b);
    EXPECT_FALSE(log[0].active);
    EXPECT_EQ(log[1].window, a);
    EXPECT_TRUE(log[1].active);
    EXPECT_TRUE(IsWindowHilited(floating));
    // Hiding the active window deactivates it, then the next one comes active.
    kzplat::ClearWindowActivations();
    HideWindow(a);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].window, a);
    EXPECT_FALSE(log[0].active);
    EXPECT_EQ(log[1].window, b);
    EXPECT_TRUE(log[1].active);
    // A window shown behind the active one stays inactive; no activation scope, never active.
    SendBehind(a, b);
    // Cleared after the reordering, so the log covers only what showing and selecting a do from
    // here on.
    kzplat::ClearWindowActivations();
    ShowWindow(a);
    EXPECT_FALSE(IsWindowHilited(a));
    // With no activation scope, selecting a neither activates it nor takes the activation from b,
    // so the log stays empty.
    EXPECT_EQ(SetWindowActivationScope(a, kWindowActivationScopeNone), noErr);
    SelectWindow(a);
    EXPECT_FALSE(IsWindowHilited(a));
    EXPECT_TRUE(log.empty());
    // An unlikely start value, so that the comparison shows the call wrote the scope.
    WindowActivationScope scope = 9;
    EXPECT_EQ(GetWindowActivationScope(floating, &scope), noErr);
    EXPECT_EQ(scope, kWindowActivationScopeIndependent);
    EXPECT_EQ(SetWindowActivationScope(a, 3), paramErr);
    DisposeWindow(floating);
    DisposeWindow(b);
    DisposeWindow(a);
}

// The regions of the update events, in the order they come: front to back, each once.
struct Update {
    WindowRef window;
    Rect bounds; // local
};
// Drains the event queue without waiting and drops events of other kinds. Each update is answered
// as a program would answer it, so a second call directly afterwards returns nothing unless
// something was uncovered in between.
std::vector<Update> TakeUpdates() {
    std::vector<Update> updates;
    EventRef event = nullptr;
    while (ReceiveNextEvent(0, nullptr, 0, true, &event) == noErr) {
        EventRecord e{};
        ConvertEventRefToEventRecord(event, &e);
        ReleaseEvent(event);
        if (e.what != updateEvt) continue;
        // A classic update event carries its window in the message field.
        auto* w = reinterpret_cast<WindowRef>(static_cast<uintptr_t>(e.message));
        RgnHandle r = NewRgn();
        // Has to be read before BeginUpdate, which empties the update region. The region is in
        // global coordinates and is shifted below by the content's top-left.
        GetWindowRegion(w, kWindowUpdateRgn, r);
        Rect b{};
        GetRegionBounds(r, &b);
        const Rect c = Content(w);
        OffsetRect(&b, static_cast<int16_t>(-c.left), static_cast<int16_t>(-c.top));
        DisposeRgn(r);
        updates.push_back(Update{w, b});
        // This pair clears the update region. Without it the same window would be reported again
        // on the next pass.
        BeginUpdate(w);
        EndUpdate(w);
        // A bound for the case that updates keep coming: the loop ends after the eleventh, and the
        // size checks in the tests then fail instead of hanging.
        if (updates.size() > 10) break;
    }
    return updates;
}

TEST(WindowLayers, UncoveredPartsAreUpdatedOnceFrontToBack) {
    WindowRef back = Make(kDocumentWindowClass, 0, Rect{100, 100, 300, 300});
    WindowRef middle = Make(kDocumentWindowClass, 0, Rect{150, 150, 350, 350});
    WindowRef front = Make(kDocumentWindowClass, 0, Rect{200, 120, 260, 400});
    TakeUpdates(); // the first drawing of each
    HideWindow(front);
    // front's structure 177,119 .. 261,401 lay over both: middle (its content from 150,150)
    // gets 177..261 × 150..350, back the part of 177..261 × 119..300 that middle's structure
    // (from 127,149) does not cover.
    std::vector<Update> u = TakeUpdates();
    ASSERT_EQ(u.size(), 2u);
    EXPECT_EQ(u[0].window, middle);
    // Local to middle's content at 150,150: 177 - 150 = 27 and 261 - 150 = 111. Sideways, front
    // reached past both edges, so the full width 0..200 is due.
    EXPECT_TRUE(Same(u[0].bounds, Rect{27, 0, 111, 200}));
    EXPECT_EQ(u[1].window, back);
    // Local to back's content at 100,100: rows 177 - 100 = 77 to 261 - 100 = 161, and columns from
    // front's left edge, 119 - 100 = 19, to middle's, 149 - 100 = 49.
    EXPECT_TRUE(Same(u[1].bounds, Rect{77, 19, 161, 49}));
    EXPECT_TRUE(TakeUpdates().empty());
    // Bringing back forward draws what middle covered of it.
    SelectWindow(back);
    u = TakeUpdates();
    ASSERT_EQ(u.size(), 1u);
    EXPECT_EQ(u[0].window, back);
    EXPECT_TRUE(Same(u[0].bounds, Rect{27, 49, 200, 200})); // middle's structure from 127,149
    // A window moved away uncovers what lay below it; itself keeps its pixels.
    MoveWindow(back, 600, 400, false);
    u = TakeUpdates();
    ASSERT_EQ(u.size(), 1u);
    EXPECT_EQ(u[0].window, middle);
    DisposeWindow(front);
    DisposeWindow(middle);
    DisposeWindow(back);
}

TEST(WindowLayers, ValidatingTakesPartsOutOfTheUpdate) {
    WindowRef w = Make(kDocumentWindowClass, 0, Rect{100, 100, 200, 200});
    // Clears the first drawing; otherwise the whole content would be due and hide the effect of
    // the small rectangles.
    TakeUpdates();
    Rect r{10, 10, 50, 50};
    InvalWindowRect(w, &r);
    // Covers the left half of r, columns 10..30. What remains, 30..50, is again a rectangle, so
    // its bounds describe it exactly.
    Rect half{10, 10, 50, 30};
    ValidWindowRect(w, &half);
    std::vector<Update> u = TakeUpdates();
    ASSERT_EQ(u.size(), 1u);
    EXPECT_TRUE(Same(u[0].bounds, Rect{10, 30, 50, 50}));
    InvalWindowRect(w, &r);
    ValidWindowRect(w, &r);
    // An update region that has become empty again gives no event at all.
    EXPECT_TRUE(TakeUpdates().empty());
    DisposeWindow(w);
}

// The answer packs the new height into the high word and the new width into the low word. From a
// content 200 wide and 100 high, a drag by 10,20 gives 210 and 120; a drag by 200,200 would give
// 400 and 300 and is held to 250 and 150. An unchanged size answers 0.
TEST(WindowLayers, GrowingFollowsTheMouseAndClamps) {
    WindowRef w = Make(kDocumentWindowClass, kWindowResizableAttribute, Rect{100, 100, 200, 300});
    // As a size limit the rectangle is no area: top and bottom are the smallest and largest
    // height, left and right the smallest and largest width.
    const Rect limits{50, 80, 150, 250}; // widths 80..250, heights 50..150
    struct Case {
        int16_t dh, dv;
        int32_t answer;
    } const cases[] = {
        {10, 20, (120 << 16) | 210},   {200, 200, (150 << 16) | 250},
        {-300, -300, (50 << 16) | 80}, {0, 0, 0},
        {50, 0, (100 << 16) | 250},    {100, 0, (100 << 16) | 250}, // the largest width
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dh << "," << c.dv);
        const Point start = Drag(Point{195, 295}, Point{static_cast<int16_t>(195 + c.dv),
                                                        static_cast<int16_t>(295 + c.dh)});
        EXPECT_EQ(GrowWindow(w, start, &limits), c.answer);
        EXPECT_TRUE(Same(Content(w), Rect{100, 100, 200, 300})); // GrowWindow resizes nothing
    }
    Rect now{};
    const Point start = Drag(Point{195, 295}, Point{215, 305});
    // ResizeWindow does the tracking and applies the size, keeping the top-left: the drag adds 20
    // down and 10 across, so 200, 300 become 220, 310.
    EXPECT_TRUE(ResizeWindow(w, start, &limits, &now));
    EXPECT_TRUE(Same(now, Rect{100, 100, 220, 310}));
    EXPECT_TRUE(Same(Content(w), now));
    // A press and release at one point changes no size, which is answered with false.
    EXPECT_FALSE(ResizeWindow(w, Drag(Point{195, 295}, Point{195, 295}), &limits, &now));
    EXPECT_EQ(GrowWindow(nullptr, Point{0, 0}, &limits), 0);
    DisposeWindow(w);
}

TEST(WindowLayers, IdealZoomClampsToTheScreenAndTwoZoomsRestore) {
    // Structure widths: 1 on three sides, 23 on top.
    WindowRef w = Make(kDocumentWindowClass, kWindowFullZoomAttribute, Rect{300, 900, 400, 1000});
    // The user state that each zoom in has to bring back. The cases share one window, so each pass
    // must end here for the next to start from it.
    const Rect user = Content(w);
    struct Case {
        // The available bounds 22, 0, 768, 1024 less the structure leave a content of at most 45,
        // 1, 767, 1023. An ideal width of 300 from left 900 would end at 1200, so the left edge
        // moves to 1023 - 300 = 723, while the height of 200 fits and keeps the top at 300.
        Point ideal; // v: height, h: width
        Rect standard;
    } const cases[] = {
        {{200, 300}, {300, 723, 500, 1023}}, // moved left to fit
        {{5000, 5000}, {45, 1, 767, 1023}},  // the available bounds less the structure
        {{50, 60}, {300, 900, 350, 960}},    // top-left kept
    };
    for (const Case& c : cases) {
        Point ideal = c.ideal;
        Rect standard{};
        // The standard rectangle is filled in even when the answer is false, so it can be compared
        // with where the zoom then puts the window.
        EXPECT_FALSE(IsWindowInStandardState(w, &ideal, &standard));
        EXPECT_TRUE(Same(standard, c.standard));
        EXPECT_EQ(ZoomWindowIdeal(w, inZoomOut, &ideal), noErr);
        EXPECT_TRUE(Same(Content(w), c.standard));
        EXPECT_TRUE(IsWindowInStandardState(w, &ideal, nullptr));
        EXPECT_EQ(ZoomWindowIdeal(w, inZoomIn, &ideal), noErr);
        EXPECT_TRUE(Same(Content(w), user));
    }
    // Without an ideal size, the plain zoom goes to the whole available bounds and back.
    WindowRef plain =
        Make(kDocumentWindowClass, kWindowFullZoomAttribute, Rect{300, 900, 400, 1000});
    ZoomWindow(plain, inZoomOut, false);
    EXPECT_TRUE(Same(Content(plain), Rect{45, 1, 767, 1023}));
    ZoomWindow(plain, inZoomIn, false);
    EXPECT_TRUE(Same(Content(plain), user));
    DisposeWindow(plain);
    Point ideal{10, 10};
    EXPECT_EQ(ZoomWindowIdeal(nullptr, inZoomOut, &ideal), errInvalidWindowRef);
    DisposeWindow(w);
}

// The structure has to fit in the available bounds, which begin below the menu bar at 22. Content
// at top 10 has its structure at 10 - 23 = -13, so it moves down 35 to 45; its left edge is inside
// already and stays. Near the far corner the content may end at 767, 1023 at most, which gives
// 667, 923 for a size of 100.
TEST(WindowLayers, ConstrainingKeepsTheStructureOnTheScreen) {
    Rect available{};
    EXPECT_EQ(GetAvailableWindowPositioningBounds(GetMainDevice(), &available), noErr);
    EXPECT_TRUE(Same(available, Rect{22, 0, 768, 1024}));
    struct Case {
        Rect content;
        // A content 800 high can't fit. Moving regardless puts its top at 45 and lets the bottom
        // run off the screen to 845; allowing a resize as well cuts the bottom to 767.
        WindowConstrainOptions options;
        Rect after;
    } const cases[] = {
        {{10, 10, 110, 110}, kWindowConstrainStandardOptions, {45, 10, 145, 110}},
        {{700, 1000, 800, 1100}, kWindowConstrainStandardOptions, {667, 923, 767, 1023}},
        {{100, 100, 900, 300}, 0, {100, 100, 900, 300}}, // does not fit: left alone
        {{100, 100, 900, 300}, kWindowConstrainMoveRegardlessOfFit, {45, 100, 845, 300}},
        {{100, 100, 900, 300},
         kWindowConstrainMayResize | kWindowConstrainMoveRegardlessOfFit,
         {45, 100, 767, 300}},
    };
    for (const Case& c : cases) {
        WindowRef w = Make(kDocumentWindowClass, 0, c.content);
        Rect out{};
        EXPECT_EQ(ConstrainWindowToScreen(w, kWindowStructureRgn, c.options, nullptr, &out), noErr);
        EXPECT_TRUE(Same(Content(w), c.after)) << Content(w).top << "," << Content(w).left << ","
                                               << Content(w).bottom << "," << Content(w).right;
        EXPECT_TRUE(Same(out, Structure(w)));
        DisposeWindow(w);
    }
    WindowRef w = Make(kDocumentWindowClass, 0, Rect{10, 10, 110, 110});
    Rect out{};
    // Calculating only leaves the window alone and reports where it would go: the structure -13,
    // 9, 111, 111 moved down by 35.
    EXPECT_EQ(ConstrainWindowToScreen(w, kWindowStructureRgn,
                                      kWindowConstrainCalcOnly | kWindowConstrainStandardOptions,
                                      nullptr, &out),
              noErr);
    EXPECT_TRUE(Same(Content(w), Rect{10, 10, 110, 110}));
    EXPECT_TRUE(Same(out, Rect{22, 9, 146, 111}));
    // On a second screen, its own bounds (no menu bar).
    const Rect screens[] = {{0, 0, 768, 1024}, {0, 1024, 600, 1824}};
    kzplat::SetScreens(screens, 2);
    // The window now lies wholly on the second screen, with its structure ending at 651. That
    // screen ends at 600, so the content has to end at 599 and moves up to 499; the left edge
    // stays at 1500.
    MoveWindow(w, 1500, 550, false);
    GDHandle device = nullptr;
    EXPECT_EQ(GetWindowGreatestAreaDevice(w, kWindowStructureRgn, &device, nullptr), noErr);
    EXPECT_NE(device, GetMainDevice());
    ConstrainWindowToScreen(w, kWindowStructureRgn, kWindowConstrainStandardOptions, nullptr,
                            nullptr);
    EXPECT_TRUE(Same(Content(w), Rect{499, 1500, 599, 1600}));
    EXPECT_EQ(ConstrainWindowToScreen(w, 99, 0, nullptr, nullptr), errWindowRegionCodeInvalid);
    DisposeWindow(w);
}

// The variant is the part of the procID added to the definition's base, as the floating cases
// show: 2 stands for resizable, 4 for full zoom and 8 for the side title bar, so 6 is 2 + 4 and 10
// is 2 + 8. The goAway flag adds a close box to document and floating windows, but a modal dialog
// gets none.
TEST(WindowLayers, ClassicDefinitionsGiveClassesAndVariants) {
    struct Case {
        int16_t procID;
        bool goAway;
        WindowClass windowClass;
        WindowAttributes attributes;
        int16_t variant;
    } const cases[] = {
        {documentProc, true, kDocumentWindowClass,
         kWindowCloseBoxAttribute | kWindowCollapseBoxAttribute | kWindowResizableAttribute, 0},
        {noGrowDocProc, false, kDocumentWindowClass, kWindowCollapseBoxAttribute, 4},
        {zoomDocProc, false, kDocumentWindowClass,
         kWindowCollapseBoxAttribute | kWindowResizableAttribute | kWindowFullZoomAttribute, 8},
        {dBoxProc, true, kModalWindowClass, 0, 1},
        {movableDBoxProc, false, kMovableModalWindowClass, 0, 5},
        {kFloatingWindowDefinition + 6, true, kFloatingWindowClass,
         kWindowCloseBoxAttribute | kWindowResizableAttribute | kWindowFullZoomAttribute, 6},
        {kFloatingWindowDefinition + 10, false, kFloatingWindowClass,
         kWindowResizableAttribute | kWindowSideTitlebarAttribute, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.procID);
        const Rect bounds{100, 100, 200, 200};
        WindowRef w =
            NewCWindow(nullptr, &bounds, kTitle, false, c.procID, kFirstWindowOfClass, c.goAway, 0);
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(IsWindowVisible(w));
        WindowClass got = 0;
        GetWindowClass(w, &got);
        EXPECT_EQ(got, c.windowClass);
        WindowAttributes attributes = 0;
        GetWindowAttributes(w, &attributes);
        EXPECT_EQ(attributes, c.attributes);
        EXPECT_EQ(GetWVariant(w), c.variant);
        Str255 title;
        GetWTitle(w, title);
        EXPECT_EQ(title[0], 1);
        DisposeWindow(w);
    }
    // A window of a class has the variant of its attributes.
    WindowRef w = Make(kFloatingWindowClass, kWindowResizableAttribute | kWindowFullZoomAttribute,
                       Rect{100, 100, 200, 200});
    // The other direction: resizable and full zoom give 2 + 4 = 6 for a window that never had a
    // procID.
    EXPECT_EQ(GetWVariant(w), 6);
    // The first set of attributes is added, the second removed, and what neither names stays, here
    // resizable.
    EXPECT_EQ(ChangeWindowAttributes(w, kWindowCloseBoxAttribute, kWindowFullZoomAttribute), noErr);
    WindowAttributes attributes = 0;
    GetWindowAttributes(w, &attributes);
    EXPECT_EQ(attributes, kWindowCloseBoxAttribute | kWindowResizableAttribute);
    DisposeWindow(w);
    // A disposed window is recognised by its stale reference. GetWVariant has no error code to
    // return, so it answers 0.
    EXPECT_EQ(GetWVariant(w), 0);
    EXPECT_EQ(GetWindowAttributes(w, &attributes), errInvalidWindowRef);
}

TEST(WindowLayers, PropertiesTitlesLookAndRootControl) {
    WindowRef w = Make(kDocumentWindowClass, 0, Rect{100, 100, 200, 300});
    const char data[] = "abcdef";
    EXPECT_EQ(SetWindowProperty(w, kCreator, kTag, 6, data), noErr);
    char buffer[8] = {};
    uint32_t size = 0;
    // Only the 4 bytes asked for are copied, while the size reports the full 6 stored, so a caller
    // can tell that its buffer was too small.
    EXPECT_EQ(GetWindowProperty(w, kCreator, kTag, 4, &size, buffer), noErr);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    EXPECT_EQ(GetWindowPropertySize(w, kCreator, kTag, &size), noErr);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(RemoveWindowProperty(w, kCreator, kTag), noErr);
    EXPECT_EQ(GetWindowProperty(w, kCreator, kTag, 4, &size, buffer), errWindowPropertyNotFound);
    EXPECT_EQ(RemoveWindowProperty(w, kCreator, kTag), errWindowPropertyNotFound);

    CFStringRef title = CFStringCreateWithCString(nullptr, "Caf\xC3\xA9", kCFStringEncodingUTF8);
    EXPECT_EQ(SetWindowTitleWithCFString(w, title), noErr);
    // Released right after setting: the window's title must not depend on the caller's reference.
    CFRelease(title);
    Str255 got;
    GetWTitle(w, got);
    // é takes two bytes in UTF-8 but one in the Mac character set, so the Pascal length is 4 and
    // not 5.
    ASSERT_EQ(got[0], 4);
    EXPECT_EQ(got[4], 0x8E); // é in the Mac character set
    CFStringRef copy = nullptr;
    EXPECT_EQ(CopyWindowTitleAsCFString(w, &copy), noErr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(CFStringGetLength(copy), 4);
    // The Copy in the function's name means that the caller owns the result and releases it.
    CFRelease(copy);

    EXPECT_EQ(SetThemeWindowBackground(w, 12, false), noErr);
    EXPECT_EQ(GetWindowThemeBackground(w), 12);
    EXPECT_EQ(SetWindowAlpha(w, 0.95f), noErr);
    float alpha = 0;
    EXPECT_EQ(GetWindowAlpha(w, &alpha), noErr);
    EXPECT_FLOAT_EQ(alpha, 0.95f);
    EXPECT_EQ(SetWindowAlpha(w, 2.0f), paramErr);

    ControlRef root = nullptr;
    EXPECT_EQ(CreateRootControl(w, &root), noErr);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(GetControlOwner(root), w);
    ControlRef again = nullptr;
    // A window has at most one root control. A second attempt fails, and the existing one is
    // fetched with GetRootControl.
    EXPECT_EQ(CreateRootControl(w, &again), errRootAlreadyExists);
    EXPECT_EQ(GetRootControl(w, &again), noErr);
    EXPECT_EQ(again, root);
    // The root control is the window's only control here, and it isn't reported as being under the
    // mouse.
    EXPECT_EQ(FindControlUnderMouse(Point{10, 10}, w, nullptr), nullptr);
    DisposeWindow(w);
    // Disposing the window takes its controls along, so root must not be used after this.
    EXPECT_FALSE(IsValidControlHandle(root));
    EXPECT_EQ(CreateRootControl(w, &again), errInvalidWindowRef);
    EXPECT_EQ(SetWindowProperty(w, 1, 2, 0, nullptr), errInvalidWindowRef);
}

// Builds the start of an icon family: the four-character tag, then the total length, high byte
// first. The written length and the real handle size are separate arguments so that a test can
// make them disagree. The size must be at least 8, and the caller disposes the handle.
Handle IconFamily(uint32_t length, uint32_t size) {
    Handle h = NewHandleClear(static_cast<Size>(size));
    auto* p = reinterpret_cast<uint8_t*>(*h);
    p[0] = 'i', p[1] = 'c', p[2] = 'n', p[3] = 's';
    p[4] = static_cast<uint8_t>(length >> 24), p[5] = static_cast<uint8_t>(length >> 16);
    p[6] = static_cast<uint8_t>(length >> 8), p[7] = static_cast<uint8_t>(length);
    return h;
}

TEST(WindowLayers, ProxyIconsAreCounted) {
    Handle family = IconFamily(16, 16);
    IconRef icon = nullptr;
    ASSERT_EQ(RegisterIconRefFromIconFamily(kCreator, 205, family, &icon), noErr);
    uint16_t owners = 0;
    GetIconRefOwners(icon, &owners);
    // One reference belongs to the registration and one to the caller.
    EXPECT_EQ(owners, 2);
    WindowRef w = Make(kDocumentWindowClass, 0, Rect{100, 100, 200, 300});
    EXPECT_EQ(SetWindowProxyIcon(w, icon), noErr);
    GetIconRefOwners(icon, &owners);
    // The window holds a reference of its own while the icon is its proxy.
    EXPECT_EQ(owners, 3);
    IconRef got = nullptr;
    EXPECT_EQ(GetWindowProxyIcon(w, &got), noErr);
    EXPECT_EQ(got, icon);
    // GetWindowProxyIcon hands out a counted reference. Without this release the count after
    // disposing the window would be 3 instead of 2.
    ReleaseIconRef(got);
    DisposeWindow(w);
    GetIconRefOwners(icon, &owners);
    EXPECT_EQ(owners, 2);
    IconRef found = nullptr;
    EXPECT_EQ(GetIconRef(0, kCreator, 205, &found), noErr);
    EXPECT_EQ(found, icon);
    ReleaseIconRef(found);
    // Gives up the caller's reference first, so that unregistering drops the last one and the icon
    // becomes invalid.
    ReleaseIconRef(icon);
    EXPECT_EQ(UnregisterIconRef(kCreator, 205), noErr);
    EXPECT_FALSE(IsValidIconRef(icon));
    EXPECT_EQ(GetIconRef(0, kCreator, 205, &found), noSuchIconErr);
    // Families whose header lies are refused.
    struct Bad {
        // A length of 40 claims more than the 16 bytes in the handle, and a length of 4 is less
        // than the 8-byte header itself.
        uint32_t length, size;
    } const bad[] = {{40, 16}, {4, 16}};
    for (const Bad& b : bad) {
        Handle h = IconFamily(b.length, b.size);
        EXPECT_EQ(RegisterIconRefFromIconFamily(kCreator, 206, h, &found), paramErr);
        EXPECT_EQ(found, nullptr);
        DisposeHandle(h);
    }
    // Too short to hold even the length field, so it has to be refused before the header is read.
    Handle tiny = NewHandleClear(4);
    EXPECT_EQ(RegisterIconRefFromIconFamily(kCreator, 206, tiny, &found), paramErr);
    DisposeHandle(tiny);
    // The window was disposed above and the icon is gone too; the error reported is the window's.
    EXPECT_EQ(SetWindowProxyIcon(w, icon), errInvalidWindowRef);
    // Registering didn't take over the handle, so it is still the test's to dispose.
    DisposeHandle(family);
}

} // namespace
