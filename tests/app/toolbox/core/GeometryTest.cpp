/*
 * Checks the point and rectangle classes: construction, hit testing, inset, union and
 * intersection, and conversion to and from QuickDraw's 16-bit types. Cases are mostly tables of
 * plain boxes compared with a rectangle's position and size. Recording subclasses count calls to
 * the virtual setters, because a derived class depends on those to learn of a change. Extreme
 * coordinates test that sums and conversions do not wrap.
 */
#include <gtest/gtest.h>
#include <kzmac/MacTypes.h>

#include <cstdint>

#include "toolbox/core/VPoint.h"
#include "toolbox/core/VShape.h"

namespace {

struct Box {
    int32_t left, top, width, height;
    bool operator==(const Box&) const = default;
};

Box BoxOf(const VShape& s) {
    return {s.GetLeft(), s.GetTop(), s.GetWidth(), s.GetHeight()};
}

// Lets a failed comparison print the box as numbers.
std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "(" << b.left << ", " << b.top << ", " << b.width << ", " << b.height << ")";
}

// Sets the fields by name because QuickDraw's Point stores v before h, so a braced list in h, v
// order would swap them.
Point Pt(int16_t h, int16_t v) {
    Point p;
    p.h = h;
    p.v = v;
    return p;
}

// Records the virtual calls that the rectangle's operations make.
class RecordingRect : public VRect {
public:
    using VRect::VRect;
    using VRect::operator=;
    // Counts the call and then forwards it, so the rectangle still changes as usual.
    void SetPosTo(int32_t left, int32_t top) override {
        ++posCalls;
        VRect::SetPosTo(left, top);
    }
    void SetSizeTo(int32_t width, int32_t height) override {
        ++sizeCalls;
        VRect::SetSizeTo(width, height);
    }
    int posCalls = 0;
    int sizeCalls = 0;
};

class RecordingPoint : public VPoint {
public:
    using VPoint::VPoint;
    void SetPosTo(int32_t x, int32_t y) override {
        ++calls;
        VPoint::SetPosTo(x, y);
    }
    int calls = 0;
};

// Setting one coordinate must pass through SetPosTo with the other one unchanged. The relative
// move then goes from (10, -20) by (5, 25) to (15, 5).
TEST(VPointTest, SettersGoThroughTheVirtualSetPosTo) {
    RecordingPoint p(3, 4);
    p.SetX(10);
    p.SetY(-20);
    EXPECT_EQ(p.calls, 2);
    int32_t x = 0, y = 0;
    p.GetPos(x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, -20);
    p.SetPosBy(5, 25);
    EXPECT_EQ(p.GetX(), 15);
    EXPECT_EQ(p.GetY(), 5);

    VPoint copy(p);
    EXPECT_EQ(copy.GetX(), 15);
    VPoint assigned;
    assigned = p;
    EXPECT_EQ(assigned.GetY(), 5);
}

// The constructor drops the sign of a size, while SetSizeTo and the copy constructor keep it.
// INT32_MIN has no positive counterpart in 32 bits, so it becomes INT32_MAX.
TEST(VShapeTest, ConstructorsTakeAbsoluteSizesSettersDoNot) {
    EXPECT_EQ(BoxOf(VRect()), (Box{0, 0, 0, 0}));
    EXPECT_EQ(BoxOf(VRect(10, 20, -30, -40)), (Box{10, 20, 30, 40}));
    EXPECT_EQ(BoxOf(VShape(1, 2, INT32_MIN, 5)), (Box{1, 2, INT32_MAX, 5}));
    VRect r(10, 20, 30, 40);
    r.SetSizeTo(-30, -40);
    EXPECT_EQ(BoxOf(r), (Box{10, 20, -30, -40}));
    VRect copy(r);
    EXPECT_EQ(BoxOf(copy), BoxOf(r));
}

// The first point becomes the position even when it is the lower right one; only the size is made
// positive. From (50, 80) to (10, 20) the result stays at (50, 80) and measures 40 by 60.
TEST(VShapeTest, FromQuickDrawPoints) {
    struct Case {
        Point topLeft, bottomRight;
        Box expected;
    } cases[] = {
        {Pt(10, 20), Pt(50, 80), {10, 20, 40, 60}},
        {Pt(50, 80), Pt(10, 20), {50, 80, 40, 60}},
        {Pt(-32768, -32768), Pt(32767, 32767), {-32768, -32768, 65535, 65535}},
        {Pt(5, 5), Pt(5, 5), {5, 5, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoxOf(VRect(c.topLeft, c.bottomRight)), c.expected);
}

// The left and top edges belong to the rectangle, the right and bottom ones do not: with a width
// of 10, x = 9 is inside and x = 10 is outside.
TEST(VShapeTest, ContainsPointExcludesRightAndBottom) {
    VRect r(0, 0, 10, 10);
    VRect moved(100, 200, 10, 10);
    struct Case {
        int32_t x, y;
        bool inside, insideLocal;
    } cases[] = {
        {0, 0, true, true},    {9, 9, true, true},    {10, 5, false, false},
        {5, 10, false, false}, {-1, 0, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.ContainsPoint(VPoint(c.x, c.y)), c.inside) << c.x << "," << c.y;
        // Local points are measured from the rectangle's own corner, so its position of (100, 200)
        // must not matter here, while the next check has to add it.
        EXPECT_EQ(moved.ContainsLocalPoint(VPoint(c.x, c.y)), c.insideLocal);
        EXPECT_EQ(moved.ContainsPoint(VPoint(c.x + 100, c.y + 200)), c.inside);
    }
}

// Each side moves by the inset, so the size changes by twice as much: 10 - 2 * 6 gives a width of
// -2, which is not clamped to zero. A negative inset enlarges the rectangle.
TEST(VShapeTest, InsetMayTurnTheSizeNegative) {
    struct Case {
        int32_t dx, dy;
        Box expected;
    } cases[] = {
        {2, 3, {2, 3, 6, 4}},
        {-5, -5, {-5, -5, 20, 20}},
        {6, 0, {6, 0, -2, 10}},
    };
    for (const Case& c : cases) {
        VRect r(0, 0, 10, 10);
        r.Inset(c.dx, c.dy);
        EXPECT_EQ(BoxOf(r), c.expected);
    }
}

// Unlike hit testing, this counts the right and bottom edges: a box ending at 10 overlaps one
// starting at 10, but not one starting at 11. The last row has a right edge of INT32_MAX + 5,
// beyond 32 bits.
TEST(VShapeTest, OverlapsCountsTouchingEdges) {
    struct Case {
        Box a, b;
        bool overlap;
    } cases[] = {
        {{0, 0, 10, 10}, {10, 0, 10, 10}, true},
        {{0, 0, 10, 10}, {11, 0, 10, 10}, false},
        {{0, 0, 10, 10}, {0, 10, 10, 10}, true},
        {{0, 0, 10, 10}, {0, -11, 10, 10}, false},
        {{0, 0, 10, 10}, {2, 2, 2, 2}, true},
        {{INT32_MAX - 5, 0, 10, 10}, {-10, 0, 5, 5}, false},
    };
    for (const Case& c : cases) {
        VRect a(c.a.left, c.a.top, c.a.width, c.a.height);
        VRect b(c.b.left, c.b.top, c.b.width, c.b.height);
        // Asked both ways round, since the answer must not depend on the order.
        EXPECT_EQ(a.Overlaps(b), c.overlap) << c.a << c.b;
        EXPECT_EQ(b.Overlaps(a), c.overlap) << c.b << c.a;
    }
}

// Clear resets the position as well as the size, and its argument does not show in the result. One
// size that is zero or negative is enough to make a rectangle empty.
TEST(VShapeTest, ClearAndIsEmpty) {
    VRect r(5, 6, 7, 8);
    EXPECT_FALSE(r.IsEmpty());
    r.Clear(99);
    EXPECT_EQ(BoxOf(r), (Box{0, 0, 0, 0}));
    EXPECT_TRUE(r.IsEmpty());
    EXPECT_TRUE(VRect(0, 0, 5, 0).IsEmpty());
    VRect negative(0, 0, 5, 5);
    negative.SetSizeTo(-5, 5);
    EXPECT_TRUE(negative.IsEmpty());
}

// The union spans both boxes, including any gap between them. An intersection without area becomes
// all zeros, even where the corners touch at (10, 10) and Overlaps would say yes. In the last row
// the common part runs from -10 to -5 across and from 0 to 5 down, so it measures 5 by 5.
TEST(VRectTest, UnionAndIntersect) {
    struct Case {
        Box a, b, unionBox, sectBox;
    } cases[] = {
        {{0, 0, 10, 10}, {20, 20, 5, 5}, {0, 0, 25, 25}, {0, 0, 0, 0}},
        {{0, 0, 10, 10}, {10, 10, 5, 5}, {0, 0, 15, 15}, {0, 0, 0, 0}},
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {0, 0, 15, 15}, {5, 5, 5, 5}},
        {{-10, -10, 5, 30}, {-20, 0, 40, 5}, {-20, -10, 40, 30}, {-10, 0, 5, 5}},
    };
    for (const Case& c : cases) {
        RecordingRect u(c.a.left, c.a.top, c.a.width, c.a.height);
        u.Union(VRect(c.b.left, c.b.top, c.b.width, c.b.height));
        EXPECT_EQ(BoxOf(u), c.unionBox) << c.a << c.b;
        // One call to each setter, so an override sees a single change and no intermediate
        // position.
        EXPECT_EQ(u.posCalls, 1);
        EXPECT_EQ(u.sizeCalls, 1);
        RecordingRect s(c.a.left, c.a.top, c.a.width, c.a.height);
        s.Intersect(VRect(c.b.left, c.b.top, c.b.width, c.b.height));
        EXPECT_EQ(BoxOf(s), c.sectBox) << c.a << c.b;
        EXPECT_EQ(s.posCalls, 1);
    }
}

// Works on the subclass only because it brings in the base's assignment operator, which its own
// implicit one would otherwise hide.
TEST(VRectTest, AssignmentGoesThroughTheVirtualSetters) {
    RecordingRect r;
    r = VRect(1, 2, 3, 4);
    EXPECT_EQ(BoxOf(r), (Box{1, 2, 3, 4}));
    EXPECT_EQ(r.posCalls, 1);
    EXPECT_EQ(r.sizeCalls, 1);
}

// Each edge is clamped to -32768..32767 by itself: 32000 + 1000 gives 33000, stored as 32767. The
// right edge has to be summed in more than 32 bits, as the last row adds INT32_MAX to itself.
TEST(VRectTest, ToQDRectClampsInsteadOfWrapping) {
    struct Case {
        Box box;
        Rect expected; // top, left, bottom, right
    } cases[] = {
        {{10, 20, 30, 40}, {20, 10, 60, 40}},
        {{-5, -6, 0, 0}, {-6, -5, -6, -5}},
        {{32000, 0, 1000, 10}, {0, 32000, 10, 32767}},
        {{70000, -70000, 5, 5}, {-32768, 32767, -32768, 32767}},
        {{-40000, 0, 80000, 65536}, {0, -32768, 32767, 32767}},
        {{INT32_MAX, INT32_MIN, INT32_MAX, 0}, {-32768, 32767, -32768, 32767}},
    };
    for (const Case& c : cases) {
        // No expected edge is 1, so a field left unwritten would show.
        Rect q{1, 1, 1, 1};
        VRect(c.box.left, c.box.top, c.box.width, c.box.height).ToQDRect(q);
        EXPECT_EQ(q.top, c.expected.top) << c.box;
        EXPECT_EQ(q.left, c.expected.left) << c.box;
        EXPECT_EQ(q.bottom, c.expected.bottom) << c.box;
        EXPECT_EQ(q.right, c.expected.right) << c.box;
    }
}

// The full QuickDraw range is 65535 wide, which fits the rectangle's 32-bit size, so even the
// extremes come back exactly.
TEST(VRectTest, QuickDrawRoundTrip) {
    const Rect rects[] = {{0, 0, 0, 0}, {-100, -200, 300, 400}, {-32768, -32768, 32767, 32767}};
    for (const Rect& in : rects) {
        Point tl = Pt(in.left, in.top), br = Pt(in.right, in.bottom);
        Rect out;
        VRect(tl, br).ToQDRect(out);
        EXPECT_EQ(out.top, in.top);
        EXPECT_EQ(out.left, in.left);
        EXPECT_EQ(out.bottom, in.bottom);
        EXPECT_EQ(out.right, in.right);
    }
}

// A frame of the framework as the rectangle sees it.
class StubFrame : public IFrameRect {
public:
    StubFrame(int32_t l, int32_t t, int32_t w, int32_t h) : fBox{l, t, w, h} {}
    void GetFrameRect(int32_t* left, int32_t* top, int32_t* width, int32_t* height) const override {
        *left = fBox.left;
        *top = fBox.top;
        *width = fBox.width;
        *height = fBox.height;
    }

private:
    Box fBox;
};

// A frame's negative size is kept, unlike one passed to the constructor as numbers: (3, 4, -6, -8)
// stays as it is.
TEST(VRectTest, FromAFrameTakesItsRectangleAsGiven) {
    const Box cases[] = {{0, 0, 0, 0}, {10, 20, 30, 40}, {-5, 7, 100, 1}, {3, 4, -6, -8}};
    for (const Box& c : cases) {
        const StubFrame frame(c.left, c.top, c.width, c.height);
        EXPECT_EQ(BoxOf(VRect(frame)), c);

        // Starts from a box that matches none of the cases, so a call that changed nothing would
        // fail.
        RecordingRect r(1, 2, 3, 4);
        r.SetFromFrame(frame);
        EXPECT_EQ(BoxOf(r), c);
        // Through the virtual setters, so a region or a view follows.
        EXPECT_EQ(r.posCalls, 1);
        EXPECT_EQ(r.sizeCalls, 1);
    }
}

} // namespace
