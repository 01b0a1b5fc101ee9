// Point and rectangle calls. Rectangles exclude their right and bottom edges.
#include <kzmac/QuickDraw.h>

#include "QuickDrawState.h"

using kzplat::qd::Clamp16;

namespace {

constexpr Rect kEmptyRect = {0, 0, 0, 0};

bool IsEmpty(const Rect& r) {
    return r.bottom <= r.top || r.right <= r.left;
}

// Coordinate v of a span [srcLo, srcHi) scaled onto [dstLo, dstHi).
int16_t MapCoord(int16_t v, int16_t srcLo, int16_t srcHi, int16_t dstLo, int16_t dstHi) {
    // Uses 64 bits because the product of two full 16-bit spans overflows 32. For example, 15 in
    // [10, 20) mapped onto [100, 200) gives 5 * 100 / 10 + 100 = 150. Division drops the fraction
    // toward zero.
    int64_t srcSpan = int64_t{srcHi} - srcLo;
    // An empty source span has no scale, so the coordinate is returned unchanged instead of
    // dividing by zero.
    if (srcSpan == 0) return v;
    return Clamp16((int64_t{v} - srcLo) * (int64_t{dstHi} - dstLo) / srcSpan + dstLo);
}

} // namespace

extern "C" {

void SetPt(Point* pt, int16_t h, int16_t v) {
    if (!pt) return;
    pt->h = h;
    pt->v = v;
}

void AddPt(Point src, Point* dst) {
    if (!dst) return;
    // Added in 32 bits and then clamped, so 32000 + 1000 stops at 32767 and does not wrap to a
    // negative value.
    dst->h = Clamp16(int32_t{dst->h} + src.h);
    dst->v = Clamp16(int32_t{dst->v} + src.v);
}

// src is taken from dst, not the other way round.
void SubPt(Point src, Point* dst) {
    if (!dst) return;
    dst->h = Clamp16(int32_t{dst->h} - src.h);
    dst->v = Clamp16(int32_t{dst->v} - src.v);
}

Boolean EqualPt(Point a, Point b) {
    return a.h == b.h && a.v == b.v;
}

void SetRect(Rect* r, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    if (!r) return;
    r->left = left;
    r->top = top;
    r->right = right;
    r->bottom = bottom;
}

void OffsetRect(Rect* r, int16_t dh, int16_t dv) {
    if (!r) return;
    r->left = Clamp16(int32_t{r->left} + dh);
    r->right = Clamp16(int32_t{r->right} + dh);
    r->top = Clamp16(int32_t{r->top} + dv);
    r->bottom = Clamp16(int32_t{r->bottom} + dv);
}

// Positive amounts shrink and negative ones grow. A rectangle 10 wide inset by 5 has no width left
// and becomes the zero rectangle.
void InsetRect(Rect* r, int16_t dh, int16_t dv) {
    if (!r) return;
    Rect out = {Clamp16(int32_t{r->top} + dv), Clamp16(int32_t{r->left} + dh),
                Clamp16(int32_t{r->bottom} - dv), Clamp16(int32_t{r->right} - dh)};
    *r = IsEmpty(out) ? kEmptyRect : out;
}

Boolean SectRect(const Rect* a, const Rect* b, Rect* dst) {
    if (!a || !b) {
        if (dst) *dst = kEmptyRect;
        return false;
    }
    // Built in a local first, so dst may be a or b. Rectangles that merely touch, such as [0, 10)
    // and [10, 20), share nothing: the answer is false and dst is zeroed.
    Rect out = {a->top > b->top ? a->top : b->top, a->left > b->left ? a->left : b->left,
                a->bottom < b->bottom ? a->bottom : b->bottom,
                a->right < b->right ? a->right : b->right};
    bool any = !IsEmpty(*a) && !IsEmpty(*b) && !IsEmpty(out);
    if (dst) *dst = any ? out : kEmptyRect;
    return any;
}

void UnionRect(const Rect* a, const Rect* b, Rect* dst) {
    if (!a || !b || !dst) return;
    Rect out = {a->top < b->top ? a->top : b->top, a->left < b->left ? a->left : b->left,
                a->bottom > b->bottom ? a->bottom : b->bottom,
                a->right > b->right ? a->right : b->right};
    *dst = out;
}

Boolean PtInRect(Point pt, const Rect* r) {
    return r && pt.h >= r->left && pt.h < r->right && pt.v >= r->top && pt.v < r->bottom;
}

Boolean EqualRect(const Rect* a, const Rect* b) {
    return a && b && a->top == b->top && a->left == b->left && a->bottom == b->bottom &&
           a->right == b->right;
}

Boolean EmptyRect(const Rect* r) {
    return !r || IsEmpty(*r);
}

// The points may be any two opposite corners. The larger coordinates become the excluded edges, so
// equal points give an empty rectangle.
void Pt2Rect(Point a, Point b, Rect* dst) {
    if (!dst) return;
    dst->left = a.h < b.h ? a.h : b.h;
    dst->right = a.h < b.h ? b.h : a.h;
    dst->top = a.v < b.v ? a.v : b.v;
    dst->bottom = a.v < b.v ? b.v : a.v;
}

void MapPt(Point* pt, const Rect* srcRect, const Rect* dstRect) {
    if (!pt || !srcRect || !dstRect) return;
    pt->h = MapCoord(pt->h, srcRect->left, srcRect->right, dstRect->left, dstRect->right);
    pt->v = MapCoord(pt->v, srcRect->top, srcRect->bottom, dstRect->top, dstRect->bottom);
}

void MapRect(Rect* r, const Rect* srcRect, const Rect* dstRect) {
    if (!r || !srcRect || !dstRect) return;
    // Point lists v before h, hence top before left. Both corners are mapped from copies before r
    // is written, so r may also be srcRect or dstRect.
    Point topLeft = {r->top, r->left};
    Point botRight = {r->bottom, r->right};
    MapPt(&topLeft, srcRect, dstRect);
    MapPt(&botRight, srcRect, dstRect);
    r->top = topLeft.v;
    r->left = topLeft.h;
    r->bottom = botRight.v;
    r->right = botRight.h;
}

} // extern "C"
