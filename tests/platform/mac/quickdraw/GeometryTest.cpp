/*
 * Checks the rectangle and point arithmetic against tables of hand-computed results. The rules
 * that recur are half-open rectangles, whose right and bottom edges lie outside, an all-zero
 * rectangle as the empty result, and coordinates that stop at the 16-bit limits instead of
 * wrapping. The helpers build values through SetRect and SetPt, so if the first test fails, the
 * results of the others mean little.
 */
#include <gtest/gtest.h>
#include <kzmac/QuickDraw.h>

namespace {

// The order is left, top, right, bottom, as in SetRect; the fields of Rect itself start with top.
Rect R(int16_t l, int16_t t, int16_t r, int16_t b) {
    Rect out;
    SetRect(&out, l, t, r, b);
    return out;
}

Point P(int16_t h, int16_t v) {
    Point p;
    SetPt(&p, h, v);
    return p;
}

bool Same(const Rect& a, const Rect& b) {
    return EqualRect(&a, &b);
}

TEST(Geometry, SetRectAndSetPtStoreTheirFields) {
    Rect r = R(1, 2, 3, 4);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right, 3);
    EXPECT_EQ(r.bottom, 4);
    Point p = P(5, 6);
    EXPECT_EQ(p.h, 5);
    EXPECT_EQ(p.v, 6);
}

// Rectangles that only touch, such as columns 0 to 10 and 10 to 20, share no pixel, so they do not
// intersect. In the last case the intersection takes the larger left and top, -5 and 0, and the
// smaller right and bottom, 0 and 5.
TEST(Geometry, SectAndUnion) {
    const struct {
        Rect a, b, sect;
        bool any;
        Rect uni;
    } cases[] = {
        {R(0, 0, 10, 10), R(5, 5, 15, 15), R(5, 5, 10, 10), true, R(0, 0, 15, 15)},
        {R(0, 0, 10, 10), R(10, 0, 20, 10), R(0, 0, 0, 0), false, R(0, 0, 20, 10)},
        {R(0, 0, 10, 10), R(20, 20, 25, 25), R(0, 0, 0, 0), false, R(0, 0, 25, 25)},
        {R(0, 0, 10, 10), R(2, 2, 2, 8), R(0, 0, 0, 0), false, R(0, 0, 10, 10)},
        {R(-5, -5, 5, 5), R(-10, 0, 0, 10), R(-5, 0, 0, 5), true, R(-10, -5, 5, 10)},
    };
    for (const auto& c : cases) {
        Rect out;
        EXPECT_EQ(SectRect(&c.a, &c.b, &out), c.any);
        // Without an overlap the destination is still written, as the zero rectangle.
        EXPECT_TRUE(Same(out, c.sect));
        UnionRect(&c.a, &c.b, &out);
        EXPECT_TRUE(Same(out, c.uni));
        // the destination may be a source
        Rect a = c.a;
        SectRect(&a, &c.b, &a);
        EXPECT_TRUE(Same(a, c.sect));
    }
}

// Insetting a width of 10 by 5 on both sides leaves nothing, which gives the zero rectangle. 32000
// + 1000 would overflow and stops at 32767; both edges stop there, so that offset loses the width.
// Negative insets grow the rectangle.
TEST(Geometry, OffsetAndInset) {
    const struct {
        Rect r;
        int16_t dh, dv;
        Rect offset, inset;
    } cases[] = {
        {R(0, 0, 10, 20), 2, 3, R(2, 3, 12, 23), R(2, 3, 8, 17)},
        {R(0, 0, 10, 10), 5, 1, R(5, 1, 15, 11), R(0, 0, 0, 0)},
        {R(0, 0, 10, 10), -2, -2, R(-2, -2, 8, 8), R(-2, -2, 12, 12)},
        {R(32000, 0, 32700, 10), 1000, 0, R(32767, 0, 32767, 10), R(0, 0, 0, 0)},
        {R(-32000, -32000, 0, 0), -1000, -1000, R(-32768, -32768, -1000, -1000),
         R(-32768, -32768, 1000, 1000)},
    };
    for (const auto& c : cases) {
        Rect r = c.r;
        OffsetRect(&r, c.dh, c.dv);
        EXPECT_TRUE(Same(r, c.offset)) << r.left << " " << r.top << " " << r.right;
        // OffsetRect changed r in place, so the inset has to start again from the original.
        r = c.r;
        InsetRect(&r, c.dh, c.dv);
        EXPECT_TRUE(Same(r, c.inset)) << r.left << " " << r.top << " " << r.right;
    }
}

TEST(Geometry, PointTestsExcludeRightAndBottom) {
    Rect r = R(0, 0, 10, 10);
    const struct {
        Point p;
        bool in;
    } cases[] = {
        {P(0, 0), true}, {P(9, 9), true}, {P(10, 5), false}, {P(5, 10), false}, {P(-1, 0), false}};
    for (const auto& c : cases)
        EXPECT_EQ(PtInRect(c.p, &r), c.in) << c.p.h << "," << c.p.v;
    // Width 0: not even its own top-left corner counts as inside.
    Rect empty = R(5, 5, 5, 9);
    EXPECT_FALSE(PtInRect(P(5, 5), &empty));
    EXPECT_TRUE(EmptyRect(&empty));
    EXPECT_FALSE(EmptyRect(&r));
    Rect reversed = R(10, 10, 0, 0);
    EXPECT_TRUE(EmptyRect(&reversed));
}

TEST(Geometry, PointsAndPt2Rect) {
    Point p = P(10, 20);
    AddPt(P(1, 2), &p);
    EXPECT_TRUE(EqualPt(p, P(11, 22)));
    SubPt(P(5, 5), &p);
    EXPECT_TRUE(EqualPt(p, P(6, 17)));
    // 6 + 32767 stops at 32767 instead of wrapping to a negative value.
    AddPt(P(32767, 0), &p);
    EXPECT_EQ(p.h, 32767);
    EXPECT_FALSE(EqualPt(P(1, 2), P(2, 1)));
    Rect r;
    // The corners come in mixed order and are sorted on each axis by itself: 3 to 10 across, 2 to
    // 8 down.
    Pt2Rect(P(10, 2), P(3, 8), &r);
    EXPECT_TRUE(Same(r, R(3, 2, 10, 8)));
}

// The destination is 20 wide and 50 high, so h is scaled by 2 and v by 5: (3, 1) goes to 100 + 6,
// 200 + 5. Points outside the source follow the same scale and are not pinned: -5 gives 90.
TEST(Geometry, MapPointsAndRectangles) {
    Rect src = R(0, 0, 10, 10), dst = R(100, 200, 120, 250);
    const struct {
        Point in, out;
    } cases[] = {{P(0, 0), P(100, 200)},
                 {P(5, 5), P(110, 225)},
                 {P(10, 10), P(120, 250)},
                 {P(3, 1), P(106, 205)},
                 {P(-5, 20), P(90, 300)}};
    for (const auto& c : cases) {
        Point p = c.in;
        MapPt(&p, &src, &dst);
        EXPECT_TRUE(EqualPt(p, c.out)) << p.h << "," << p.v;
    }
    Rect r = R(2, 2, 4, 6);
    MapRect(&r, &src, &dst);
    EXPECT_TRUE(Same(r, R(104, 210, 108, 230)));
}

// The calls with no result to check pass simply by returning. Null counts as an empty rectangle,
// and as neither equal to nor meeting another.
TEST(Geometry, NullArgumentsAreIgnored) {
    Rect r = R(0, 0, 1, 1);
    SetRect(nullptr, 0, 0, 0, 0);
    OffsetRect(nullptr, 1, 1);
    InsetRect(nullptr, 1, 1);
    UnionRect(&r, nullptr, &r);
    EXPECT_FALSE(SectRect(nullptr, &r, &r));
    EXPECT_FALSE(PtInRect(P(0, 0), nullptr));
    EXPECT_FALSE(EqualRect(&r, nullptr));
    EXPECT_TRUE(EmptyRect(nullptr));
    MapPt(nullptr, &r, &r);
    MapRect(&r, nullptr, &r);
}

} // namespace
