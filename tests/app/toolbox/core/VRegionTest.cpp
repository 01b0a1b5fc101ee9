/*
 * Checks VRegion, a shape with 32-bit coordinates kept as a 16-bit QuickDraw region plus a pending
 * offset. The region's own bounds plus the pending offset give the true position, and GetRgn folds
 * the offset into the region when it hands it out. Shapes are verified by sampling: GridOf picks
 * the coordinates around the edges, Sample asks the region, and Model computes the expected
 * answers from plain rectangles. Other tests cover who owns a region handle, refused handles,
 * clamping to 16 bits, and work without memory.
 */
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Test.h>

#include <algorithm>

#include <cstdint>
#include <string>
#include <vector>

#include "toolbox/core/VRegion.h"

namespace {

struct Box {
    int32_t left, top, width, height;
    bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "(" << b.left << ", " << b.top << ", " << b.width << ", " << b.height << ")";
}

// These are the true coordinates, pending offset included, unlike QDBounds, which shows only what
// the QuickDraw region itself holds.
Box BoxOf(const VShape& s) {
    return {s.GetLeft(), s.GetTop(), s.GetWidth(), s.GetHeight()};
}

// The QuickDraw region's own bounds, as left, top, right, bottom.
std::vector<int> QDBounds(RgnHandle rgn) {
    Rect r;
    GetRegionBounds(rgn, &r);
    return {r.left, r.top, r.right, r.bottom};
}

// The coordinates where membership can change along one axis, with a neighbour on each
// side: sampling their grid checks a shape made of rectangles completely.
struct Grid {
    std::vector<int32_t> xs, ys;
};

Grid GridOf(const std::vector<Box>& boxes) {
    Grid g;
    for (const Box& b : boxes) {
        // A box with left 0 and width 10 gives the columns -1, 0, 1, 9, 10 and 11. Repeated
        // coordinates are kept and merely sampled again. The edges are computed in 32 bits, so
        // boxes near the ends of that range do not belong here.
        for (int32_t x : {b.left, b.left + b.width})
            for (int32_t d : {-1, 0, 1})
                g.xs.push_back(x + d);
        for (int32_t y : {b.top, b.top + b.height})
            for (int32_t d : {-1, 0, 1})
                g.ys.push_back(y + d);
    }
    return g;
}

std::vector<bool> Sample(const VRegion& rgn, const Grid& g) {
    std::vector<bool> out;
    // Rows are the outer loop here and in Model, so the two result vectors match index by index
    // when built from the same grid.
    for (int32_t y : g.ys)
        for (int32_t x : g.xs)
            out.push_back(rgn.ContainsPoint(VPoint(x, y)));
    return out;
}

// The shape as rectangles that are in and rectangles taken out.
std::vector<bool> Model(const std::vector<Box>& in, const std::vector<Box>& out, const Grid& g) {
    auto within = [](const Box& b, int32_t x, int32_t y) {
        // Rectangles are half-open: the left and top edges are inside, the right and bottom edges
        // are outside.
        return b.left <= x && x < b.left + b.width && b.top <= y && y < b.top + b.height;
    };
    std::vector<bool> result;
    for (int32_t y : g.ys)
        for (int32_t x : g.xs) {
            bool inside = false;
            for (const Box& b : in)
                inside = inside || within(b, x, y);
            // Removal comes after all additions, so a point in both lists ends up outside.
            for (const Box& b : out)
                inside = inside && !within(b, x, y);
            result.push_back(inside);
        }
    return result;
}

TEST(VRegionTest, ConstructionForms) {
    VRegion empty;
    EXPECT_EQ(BoxOf(empty), (Box{0, 0, 0, 0}));
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_TRUE(EmptyRgn(empty.PeekRgn()));

    VRegion xywh(1000, 0, 10, 10);
    EXPECT_EQ(BoxOf(xywh), (Box{1000, 0, 10, 10}));
    // The region itself sits at the origin; the 1000 lives only in the pending offset.
    EXPECT_EQ(QDBounds(xywh.PeekRgn()), (std::vector<int>{0, 0, 10, 10}));
    EXPECT_EQ(xywh.GetPendingX(), 1000);
    EXPECT_EQ(xywh.GetPendingY(), 0);

    // A negative size is taken as its absolute value and the corner stays where it was given: -7
    // by -8 becomes 7 by 8 at (5, 6).
    VRegion negative(5, 6, -7, -8);
    EXPECT_EQ(BoxOf(negative), (Box{5, 6, 7, 8}));

    VRegion fromRect(VRect(-3, -4, 5, 6));
    EXPECT_EQ(BoxOf(fromRect), (Box{-3, -4, 5, 6}));
    EXPECT_EQ(QDBounds(fromRect.PeekRgn()), (std::vector<int>{0, 0, 5, 6}));

    VRegion copy(xywh);
    // The copy must have its own QuickDraw region; with a shared handle, changing or destroying
    // one object would affect the other.
    EXPECT_NE(copy.PeekRgn(), xywh.PeekRgn());
    EXPECT_EQ(BoxOf(copy), BoxOf(xywh));
    EXPECT_EQ(copy.GetPendingX(), 1000);
    EXPECT_TRUE(EqualRgn(copy.PeekRgn(), xywh.PeekRgn()));
}

TEST(VRegionTest, AdoptsALiveRegionAndDisposesItOnlyWhenOwned) {
    RgnHandle owned = NewRgn();
    SetRectRgn(owned, 10, 20, 30, 50);
    {
        VRegion r(owned, true);
        EXPECT_EQ(r.PeekRgn(), owned);
        // An adopted region keeps its own coordinates, so nothing is pending, and the edges 10,
        // 20, 30, 50 read back as a width of 20 and a height of 30.
        EXPECT_EQ(BoxOf(r), (Box{10, 20, 20, 30}));
        EXPECT_EQ(r.GetPendingX(), 0);
    }
    // With the owned flag set, the destructor has disposed of the handle, so the test must not
    // dispose of it again.
    EXPECT_FALSE(kzplat::IsLiveHandle(reinterpret_cast<Handle>(owned)));

    RgnHandle borrowed = NewRgn();
    SetRectRgn(borrowed, 0, 0, 4, 4);
    { VRegion r(borrowed, false); }
    // The borrowed region must outlive the object and still be usable, so its disposal stays with
    // the test.
    EXPECT_FALSE(EmptyRgn(borrowed));
    EXPECT_EQ(QDError(), noErr);
    DisposeRgn(borrowed);
}

TEST(VRegionTest, ForgedRegionHandlesAreRefused) {
    Handle plain = NewHandleClear(32); // a handle, but not a region
    RgnHandle disposed = NewRgn();
    DisposeRgn(disposed);
    alignas(8) static char stackBytes[16];
    char** forged = reinterpret_cast<char**>(stackBytes);
    // The handles refused are null, a live handle that is not a region, a region already disposed
    // of, an address inside a static buffer, and an arbitrary number.
    RgnHandle refused[] = {nullptr, reinterpret_cast<RgnHandle>(plain), disposed,
                           reinterpret_cast<RgnHandle>(forged),
                           reinterpret_cast<RgnHandle>(uintptr_t{0x7FFF0010})};
    for (RgnHandle bad : refused) {
        VRegion r(bad, true);
        // QDError is read straight after construction, because the later EmptyRgn call on a valid
        // region sets it back to noErr.
        EXPECT_EQ(QDError(), paramErr);
        EXPECT_TRUE(r.IsEmpty());
        EXPECT_TRUE(EmptyRgn(r.PeekRgn())); // a live region of its own
        EXPECT_EQ(QDError(), noErr);
        // After a refusal the object must work like a new empty one: this union gives exactly the
        // added rectangle.
        r.UnionXYWH(1, 2, 3, 4);
        EXPECT_EQ(BoxOf(r), (Box{1, 2, 3, 4}));
    }
    // Neither the handle nor its bytes were touched by the objects' destruction.
    EXPECT_EQ(GetHandleSize(plain), 32);
    DisposeHandle(plain);
}

TEST(VRegionTest, MovesStayPendingUntilTheRegionIsHandedOut) {
    VRegion r(1000, 0, 10, 10);
    r.SetPosTo(2000, 0);
    EXPECT_EQ(BoxOf(r), (Box{2000, 0, 10, 10}));
    // Moving changes only the pending offset from 1000 to 2000; the QuickDraw region is not
    // touched.
    EXPECT_EQ(QDBounds(r.PeekRgn()), (std::vector<int>{0, 0, 10, 10}));
    EXPECT_EQ(r.GetPendingX(), 2000);

    // Handing out without detaching moves the QuickDraw region by the pending offset and then
    // zeroes it. The object keeps the same handle, and its true bounds do not change.
    RgnHandle out = r.GetRgn(false);
    EXPECT_EQ(out, r.PeekRgn());
    EXPECT_EQ(QDBounds(out), (std::vector<int>{2000, 0, 2010, 10}));
    EXPECT_EQ(r.GetPendingX(), 0);
    EXPECT_EQ(BoxOf(r), (Box{2000, 0, 10, 10}));
}

TEST(VRegionTest, DetachHandsTheRegionOver) {
    RgnHandle out = nullptr;
    {
        VRegion r(-5, 7, 3, 3);
        // Detaching passes ownership to the caller. The object goes on with a different, empty
        // region, so its destruction leaves the detached handle alive for the check after the
        // block.
        out = r.GetRgn(true);
        EXPECT_NE(r.PeekRgn(), out);
        EXPECT_TRUE(EmptyRgn(r.PeekRgn()));
        EXPECT_EQ(BoxOf(r), (Box{0, 0, 0, 0}));
    }
    EXPECT_EQ(QDBounds(out), (std::vector<int>{-5, 7, -2, 10}));
    DisposeRgn(out);
    EXPECT_EQ(QDError(), noErr);
}

TEST(VRegionTest, HandingOutClampsOffsetsBeyondSixteenBits) {
    struct Case {
        Box box;
        // An empty vector means that nothing of the shape remains. Partly visible shapes are cut:
        // 32760 plus 10 would be 32770, and the right edge comes out as 32766; a left edge of
        // -32770 comes out as -32768.
        std::vector<int> qd; // left, top, right, bottom
    } cases[] = {
        {{32760, 0, 10, 10}, {32760, 0, 32766, 10}},
        {{-32770, 0, 10, 10}, {-32768, 0, -32760, 10}},
        {{30000, -30000, 10, 10}, {30000, -30000, 30010, -29990}},
        {{40000, 0, 10, 10}, {}}, // wholly past the end: nothing is left, nothing wraps
        {{-40000, 5, 10, 10}, {}},
        {{INT32_MAX, INT32_MIN, 10, 10}, {}},
    };
    for (const Case& c : cases) {
        VRegion r(c.box.left, c.box.top, c.box.width, c.box.height);
        RgnHandle out = r.GetRgn(false);
        EXPECT_EQ(QDError(), noErr);
        if (c.qd.empty()) {
            EXPECT_TRUE(EmptyRgn(out)) << c.box;
        } else {
            EXPECT_EQ(QDBounds(out), c.qd) << c.box;
        }
    }
    // Far coordinates that come back into range on the way out: the region was built at a large
    // offset, moved back near the origin, then handed out.
    VRegion far(0, 0, 10, 10);
    far.SetPosTo(100000, 50000);
    far.UnionXYWH(100020, 50000, 5, 5);
    far.SetPosTo(10, 20);
    // The union spans 100000 to 100025, a width of 25 and a height of 10, so at (10, 20) the right
    // edge is 35 and the bottom is 30.
    EXPECT_EQ(QDBounds(far.GetRgn(false)), (std::vector<int>{10, 20, 35, 30}));
}

TEST(VRegionTest, ContainsPointAppliesThePendingOffset) {
    // Point (100009, -69991) is (9, 9) once the offset is taken away, the last point inside;
    // 100010 gives 10 and is outside. ContainsLocalPoint leaves the offset out, so (0, 0) is
    // inside for it. For INT32_MIN, subtracting 100000 does not fit in 32 bits, and the answer
    // must still be false.
    VRegion r(100000, -70000, 10, 10);
    struct Case {
        int32_t x, y;
        bool inside, insideLocal;
    } cases[] = {
        {100000, -70000, true, false},
        {100009, -69991, true, false},
        {100010, -70000, false, false},
        {0, 0, false, true},
        {9, 9, false, true},
        {INT32_MIN, INT32_MAX, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.ContainsPoint(VPoint(c.x, c.y)), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(r.ContainsLocalPoint(VPoint(c.x, c.y)), c.insideLocal) << c.x << "," << c.y;
    }
}

TEST(VRegionTest, OverlapsUsesTheShapesRectangleInTrueCoordinates) {
    VRegion r(50000, 0, 10, 10);
    // The test is against the shape and not its bounds: a 5 by 5 rectangle in the removed corner
    // does not overlap, while one of width 6 reaches column 50005 and does. A rectangle starting
    // at 50010 only touches the right edge, which is outside.
    r.SubtractXYWH(50000, 0, 5, 5); // an L: the top-left quarter is gone
    struct Case {
        Box box;
        bool overlap;
    } cases[] = {
        {{50000, 0, 5, 5}, false},   {{50000, 0, 6, 5}, true}, {{50009, 9, 100, 100}, true},
        {{50010, 0, 10, 10}, false}, {{0, 0, 10, 10}, false},  {{-70000, 0, 200000, 1}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.Overlaps(VRect(c.box.left, c.box.top, c.box.width, c.box.height)), c.overlap)
            << c.box;
}

// One algebra step: the region before, the operation, the rectangle, and what it leaves.
struct AlgebraCase {
    const char* name;
    Box start;
    // Any letter other than 'u' or 'i' is run as a subtraction.
    char op; // 'u', 'i', 's'
    Box rect;
    Box bounds;
    // The offset after a step can come from either side: cutting a hole at (3, 3) from a region at
    // the origin leaves (3, 3) pending, while a union of (1000, 0) with a rectangle at the origin
    // keeps 1000. An empty result still has a position, as in subtract_all, which ends at (-5, -5)
    // with no size.
    int32_t pendingX, pendingY; // after the step
    std::vector<Box> in, out;   // the expected shape
};

// Makes a failing case print its name instead of the raw bytes of the struct.
void PrintTo(const AlgebraCase& c, std::ostream* os) {
    *os << c.name;
}

class VRegionAlgebraTest : public ::testing::TestWithParam<AlgebraCase> {};

TEST_P(VRegionAlgebraTest, CombinesInTrueCoordinates) {
    const AlgebraCase& c = GetParam();
    // Runs the case twice on a new region, first with four numbers and then with a VRect; both
    // forms must give the same shape and the same pending offset.
    for (int form = 0; form < 2; ++form) {
        VRegion r(c.start.left, c.start.top, c.start.width, c.start.height);
        VRect rect(c.rect.left, c.rect.top, c.rect.width, c.rect.height);
        const Box& q = c.rect;
        switch (c.op) {
        case 'u':
            form ? r.UnionRect(rect) : r.UnionXYWH(q.left, q.top, q.width, q.height);
            break;
        case 'i':
            form ? r.IntersectRect(rect) : r.IntersectXYWH(q.left, q.top, q.width, q.height);
            break;
        default:
            form ? r.SubtractRect(rect) : r.SubtractXYWH(q.left, q.top, q.width, q.height);
            break;
        }
        EXPECT_EQ(BoxOf(r), c.bounds);
        EXPECT_EQ(r.GetPendingX(), c.pendingX);
        EXPECT_EQ(r.GetPendingY(), c.pendingY);
        // The expected bounds are added to the grid so that the edges of the result are sampled as
        // well as those of the inputs.
        const Grid g = GridOf({c.start, c.rect, c.bounds});
        EXPECT_EQ(Sample(r, g), Model(c.in, c.out, g));
    }
}

// name, start, op, rectangle, bounds after, pending after, shape in, shape taken out
// clang-format off
const AlgebraCase kAlgebraCases[] = {
    {"subtract_left_half", {0, 0, 10, 10}, 's', {0, 0, 5, 10}, {5, 0, 5, 10}, 0, 0,
     {{0, 0, 10, 10}}, {{0, 0, 5, 10}}},
    {"subtract_hole", {0, 0, 10, 10}, 's', {3, 3, 4, 4}, {0, 0, 10, 10}, 3, 3,
     {{0, 0, 10, 10}}, {{3, 3, 4, 4}}},
    {"subtract_all", {0, 0, 10, 10}, 's', {-5, -5, 20, 20}, {-5, -5, 0, 0}, -5, -5, {}, {}},
    {"subtract_keeps_the_larger_pending", {1000, 500, 10, 10}, 's', {1000, 500, 10, 4},
     {1000, 504, 10, 6}, 1000, 500, {{1000, 500, 10, 10}}, {{1000, 500, 10, 4}}},
    {"union_pending_kept_by_region", {1000, 0, 10, 10}, 'u', {0, 0, 5, 5}, {0, 0, 1010, 10},
     1000, 0, {{1000, 0, 10, 10}, {0, 0, 5, 5}}, {}},
    {"union_pending_taken_from_rect", {0, 0, 10, 10}, 'u', {5000, 5000, 10, 10},
     {0, 0, 5010, 5010}, 5000, 5000, {{0, 0, 10, 10}, {5000, 5000, 10, 10}}, {}},
    {"union_negative_size_is_absolute", {0, 0, 10, 10}, 'u', {20, 0, -5, -5}, {0, 0, 25, 10},
     20, 0, {{0, 0, 10, 10}, {20, 0, 5, 5}}, {}},
    {"intersect_overlap", {0, 0, 10, 10}, 'i', {5, 5, 10, 10}, {5, 5, 5, 5}, 5, 5,
     {{5, 5, 5, 5}}, {}},
    {"intersect_beyond_16_bits", {100000, 100000, 50, 50}, 'i', {100040, 100040, 30, 30},
     {100040, 100040, 10, 10}, 100040, 100040, {{100040, 100040, 10, 10}}, {}},
    {"intersect_disjoint", {0, 0, 10, 10}, 'i', {20, 20, 5, 5}, {20, 20, 0, 0}, 20, 20, {}, {}},
    {"union_far_apart", {-40000, 0, 10, 10}, 'u', {-40000, 20000, 10, 10},
     {-40000, 0, 10, 20010}, -40000, 0, {{-40000, 0, 10, 10}, {-40000, 20000, 10, 10}}, {}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, VRegionAlgebraTest, ::testing::ValuesIn(kAlgebraCases),
                         [](const ::testing::TestParamInfo<AlgebraCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(VRegionTest, SetPosThenCombine) {
    VRegion r(0, 0, 10, 10);
    r.SetPosTo(300, 400);
    // The subtraction uses the moved position: it removes the right half, leaving 300 to 305.
    // After the move back to the origin, the union fills in only the upper right quarter, so the
    // bounds are 10 by 10 while the lower right quarter stays empty.
    r.SubtractXYWH(305, 400, 5, 10);
    EXPECT_EQ(BoxOf(r), (Box{300, 400, 5, 10}));
    r.SetPosTo(0, 0);
    r.UnionXYWH(5, 0, 5, 5);
    EXPECT_EQ(BoxOf(r), (Box{0, 0, 10, 10}));
    const Grid g = GridOf({{0, 0, 10, 10}, {5, 5, 5, 5}});
    EXPECT_EQ(Sample(r, g), Model({{0, 0, 5, 10}, {5, 0, 5, 5}}, {}, g));
    EXPECT_EQ(QDBounds(r.GetRgn(false)), (std::vector<int>{0, 0, 10, 10}));
}

TEST(VRegionTest, SizeAndInsetMapTheShape) {
    VRegion r(100, 100, 10, 10);
    r.SubtractXYWH(105, 100, 5, 5); // an L
    // The removed corner scales with the shape. Width doubles and height grows fourfold, so the 5
    // by 5 cut at (105, 100) becomes 10 by 20 at (110, 100).
    r.SetSizeTo(20, 40);
    EXPECT_EQ(BoxOf(r), (Box{100, 100, 20, 40}));
    Grid g = GridOf({{100, 100, 20, 40}, {110, 100, 10, 20}});
    EXPECT_EQ(Sample(r, g), Model({{100, 100, 20, 40}}, {{110, 100, 10, 20}}, g));

    // Each side moves in, so 20 by 40 becomes 16 by 32 at (102, 104), and the cut is still half of
    // the width and half of the height: 8 by 16.
    r.Inset(2, 4);
    EXPECT_EQ(BoxOf(r), (Box{102, 104, 16, 32}));
    g = GridOf({{102, 104, 16, 32}, {110, 104, 8, 16}});
    EXPECT_EQ(Sample(r, g), Model({{102, 104, 16, 32}}, {{110, 104, 8, 16}}, g));

    r.Inset(-2, -4);
    EXPECT_EQ(BoxOf(r), (Box{100, 100, 20, 40}));

    // Ten from both sides of a width of 20 leaves 0, which empties the region completely.
    r.Inset(10, 0); // nothing left
    EXPECT_TRUE(r.IsEmpty());
    EXPECT_TRUE(EmptyRgn(r.PeekRgn()));

    VRegion s(0, 0, 10, 10);
    // Here a negative width empties the region, unlike in the constructor, where the sign is
    // dropped.
    s.SetSizeTo(-5, 5);
    EXPECT_TRUE(EmptyRgn(s.PeekRgn()));
    VRegion e;
    e.SetSizeTo(10, 10); // an empty region has no shape to scale
    EXPECT_TRUE(e.IsEmpty());
}

TEST(VRegionTest, ClearCopyFromAndSetTo) {
    VRegion a(7, 8, 9, 10);
    a.SubtractXYWH(7, 8, 3, 3);
    VRegion b;
    b.CopyFrom(a);
    EXPECT_EQ(BoxOf(b), BoxOf(a));
    EXPECT_EQ(b.GetPendingX(), a.GetPendingX());
    const Grid g = GridOf({{7, 8, 9, 10}, {7, 8, 3, 3}});
    EXPECT_EQ(Sample(b, g), Sample(a, g));
    EXPECT_EQ(Sample(b, g), Model({{7, 8, 9, 10}}, {{7, 8, 3, 3}}, g));
    // Copying a region onto itself must leave it whole; clearing the target before reading the
    // source would lose the shape.
    b.CopyFrom(b);
    EXPECT_EQ(BoxOf(b), BoxOf(a));

    // Setting a rectangle replaces the old shape, including its cut corner, and puts the position
    // back into the pending offset.
    b.SetToRect(VRect(-1, -2, 3, 4));
    EXPECT_EQ(BoxOf(b), (Box{-1, -2, 3, 4}));
    EXPECT_EQ(QDBounds(b.PeekRgn()), (std::vector<int>{0, 0, 3, 4}));
    b.SetToXYWH(60000, 0, 2, 2);
    EXPECT_EQ(BoxOf(b), (Box{60000, 0, 2, 2}));

    a.Clear();
    EXPECT_EQ(BoxOf(a), (Box{0, 0, 0, 0}));
    EXPECT_EQ(a.GetPendingX(), 0);
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_TRUE(EmptyRgn(a.PeekRgn()));
}

} // namespace

namespace {

TEST(VRegionTest, WithoutMemoryEveryOperationStaysSafe) {
    VRegion live(0, 0, 10, 10);
    // Limiting the budget to what is in use makes new allocations fail. The live region is built
    // first so that there is a valid source to copy from.
    kzplat::SetMemoryBudget(kzplat::ArenaBytesInUse());
    VRegion r(5, 5, 10, 10);
    // With no QuickDraw region behind it, the object must accept the following calls without using
    // the null handle: changes do nothing harmful, queries answer false, and detaching gives null.
    EXPECT_EQ(r.PeekRgn(), nullptr);
    r.UnionXYWH(0, 0, 4, 4);
    r.SubtractRect(VRect(1, 1, 1, 1));
    r.SetSizeTo(3, 3);
    r.Inset(1, 1);
    r.CopyFrom(live);
    EXPECT_FALSE(r.ContainsPoint(VPoint(1, 1)));
    EXPECT_FALSE(r.Overlaps(VRect(0, 0, 100, 100)));
    VRegion copy(live);
    // The copy cannot get a region of its own, so it is empty instead of sharing the source's
    // handle.
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(r.GetRgn(true), nullptr);
    // A budget of 0 lifts the limit; without this call the tests that run later would also find no
    // memory.
    kzplat::SetMemoryBudget(0);
    EXPECT_EQ(BoxOf(live), (Box{0, 0, 10, 10}));
}

} // namespace
