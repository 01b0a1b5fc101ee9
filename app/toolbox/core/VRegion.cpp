#include "toolbox/core/VRegion.h"

#include <algorithm>
#include <cstdlib>

namespace {

int32_t Clamp32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

int32_t Magnitude(int32_t value) {
    return Clamp32(std::llabs(int64_t{value}));
}

// Region coordinates span fewer than 65536 values, so a longer move takes every point past the
// end of the range; beyond that the outcome no longer changes.
constexpr int64_t kLongestMove = 65535;

// Moves the region by a 32-bit offset in 16-bit steps. Every coordinate moves one way in each
// axis, so clamping after each step gives what clamping once at the end would.
void OffsetRgnBy(RgnHandle rgn, int64_t dx, int64_t dy) {
    dx = std::clamp(dx, -kLongestMove, kLongestMove);
    dy = std::clamp(dy, -kLongestMove, kLongestMove);
    do {
        const int16_t stepX = ClampToQDCoord(dx);
        const int16_t stepY = ClampToQDCoord(dy);
        OffsetRgn(rgn, stepX, stepY);
        dx -= stepX;
        dy -= stepY;
    } while (dx != 0 || dy != 0);
}

bool FitsQDCoord(int64_t value) {
    return value >= INT16_MIN && value <= INT16_MAX;
}

void SetRectRgnXYWH(RgnHandle rgn, int32_t width, int32_t height) {
    SetRectRgn(rgn, 0, 0, ClampToQDCoord(Magnitude(width)), ClampToQDCoord(Magnitude(height)));
}

} // namespace

VRegion::VRegion() : fRgn(NewRgn()) {}

VRegion::VRegion(RgnHandle rgn, bool owns) {
    // The fallback is made first, so that a stale handle cannot come back to life as it.
    RgnHandle fresh = NewRgn();
    Rect probe;
    GetRegionBounds(rgn == fresh ? nullptr : rgn, &probe);
    if (QDError() != noErr) {
        fRgn = fresh;
        return;
    }
    if (fresh) DisposeRgn(fresh);
    fRgn = rgn;
    fOwns = owns;
    UpdateBounds();
}

VRegion::VRegion(int32_t left, int32_t top, int32_t width, int32_t height) : fRgn(NewRgn()) {
    SetToXYWH(left, top, width, height);
}

VRegion::VRegion(const VRect& rect) : fRgn(NewRgn()) {
    SetToRect(rect);
}

VRegion::VRegion(const VRegion& other) : VShape(other), fRgn(NewRgn()) {
    CopyRgn(other.fRgn, fRgn);
    fPendingX = other.fPendingX;
    fPendingY = other.fPendingY;
    // Matches the other's bounds, and stays true to the object when the copy could not be made.
    UpdateBounds();
}

VRegion::~VRegion() {
    if (fOwns && fRgn) DisposeRgn(fRgn);
}

RgnHandle VRegion::GetRgn(bool detach) {
    if (fPendingX || fPendingY) {
        OffsetRgnBy(fRgn, fPendingX, fPendingY);
        fPendingX = fPendingY = 0;
        UpdateBounds();
    }
    RgnHandle answer = fRgn;
    if (detach) {
        fRgn = NewRgn();
        fOwns = true;
        VShape::Clear();
    }
    return answer;
}

void VRegion::SetPosTo(int32_t left, int32_t top) {
    fPendingX = Clamp32(int64_t{fPendingX} + left - fLeft);
    fPendingY = Clamp32(int64_t{fPendingY} + top - fTop);
    fLeft = left;
    fTop = top;
}

void VRegion::MapBoundsTo(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    Rect from;
    GetRegionBounds(fRgn, &from);
    if (right <= left || bottom <= top) {
        SetEmptyRgn(fRgn);
    } else if (!EmptyRgn(fRgn)) {
        Rect to;
        to.left = ClampToQDCoord(left);
        to.top = ClampToQDCoord(top);
        to.right = ClampToQDCoord(right);
        to.bottom = ClampToQDCoord(bottom);
        MapRgn(fRgn, &from, &to);
    }
    UpdateBounds();
}

void VRegion::SetSizeTo(int32_t width, int32_t height) {
    Rect from;
    GetRegionBounds(fRgn, &from);
    MapBoundsTo(from.left, from.top, int64_t{from.left} + width, int64_t{from.top} + height);
}

void VRegion::Inset(int32_t dx, int32_t dy) {
    Rect from;
    GetRegionBounds(fRgn, &from);
    MapBoundsTo(int64_t{from.left} + dx, int64_t{from.top} + dy, int64_t{from.right} - dx,
                int64_t{from.bottom} - dy);
}

bool VRegion::ContainsPoint(const VPoint& point) const {
    const int64_t x = int64_t{point.GetX()} - fPendingX;
    const int64_t y = int64_t{point.GetY()} - fPendingY;
    // No region reaches beyond the 16-bit range.
    if (!FitsQDCoord(x) || !FitsQDCoord(y)) return false;
    Point pt;
    pt.h = static_cast<int16_t>(x);
    pt.v = static_cast<int16_t>(y);
    return PtInRgn(pt, fRgn);
}

bool VRegion::ContainsLocalPoint(const VPoint& point) const {
    return ContainsPoint(
        VPoint(Clamp32(int64_t{point.GetX()} + fLeft), Clamp32(int64_t{point.GetY()} + fTop)));
}

bool VRegion::Overlaps(const VShape& other) const {
    // Clamping cuts the rectangle to the range that regions live in.
    const int64_t left = int64_t{other.GetLeft()} - fPendingX;
    const int64_t top = int64_t{other.GetTop()} - fPendingY;
    Rect r;
    r.left = ClampToQDCoord(left);
    r.top = ClampToQDCoord(top);
    r.right = ClampToQDCoord(left + other.GetWidth());
    r.bottom = ClampToQDCoord(top + other.GetHeight());
    return RectInRgn(&r, fRgn);
}

void VRegion::Clear(int32_t) {
    SetEmptyRgn(fRgn);
    fPendingX = fPendingY = 0;
    VShape::Clear();
}

bool VRegion::IsEmpty() const {
    return fWidth == 0 && fHeight == 0;
}

void VRegion::CopyFrom(const VRegion& other) {
    CopyRgn(other.fRgn, fRgn);
    fPendingX = other.fPendingX;
    fPendingY = other.fPendingY;
    UpdateBounds();
}

void VRegion::SetToRect(const VRect& rect) {
    SetToXYWH(rect.GetLeft(), rect.GetTop(), rect.GetWidth(), rect.GetHeight());
}

void VRegion::SetToXYWH(int32_t left, int32_t top, int32_t width, int32_t height) {
    SetRectRgnXYWH(fRgn, width, height);
    fPendingX = left;
    fPendingY = top;
    UpdateBounds();
}

void VRegion::UnionRect(const VRect& rect) {
    Combine(rect.GetLeft(), rect.GetTop(), rect.GetWidth(), rect.GetHeight(), Op::Union);
}

void VRegion::IntersectRect(const VRect& rect) {
    Combine(rect.GetLeft(), rect.GetTop(), rect.GetWidth(), rect.GetHeight(), Op::Intersect);
}

void VRegion::SubtractRect(const VRect& rect) {
    Combine(rect.GetLeft(), rect.GetTop(), rect.GetWidth(), rect.GetHeight(), Op::Subtract);
}

void VRegion::UnionXYWH(int32_t left, int32_t top, int32_t width, int32_t height) {
    Combine(left, top, width, height, Op::Union);
}

void VRegion::IntersectXYWH(int32_t left, int32_t top, int32_t width, int32_t height) {
    Combine(left, top, width, height, Op::Intersect);
}

void VRegion::SubtractXYWH(int32_t left, int32_t top, int32_t width, int32_t height) {
    Combine(left, top, width, height, Op::Subtract);
}

// The two regions are brought into one frame: the one whose offset is the larger keeps it as
// the pending part, which keeps the 16-bit coordinates small.
void VRegion::Combine(int32_t left, int32_t top, int32_t width, int32_t height, Op op) {
    RgnHandle rect = NewRgn();
    if (!rect) return;
    SetRectRgnXYWH(rect, width, height);
    const int64_t mine = std::max(std::llabs(fPendingX), std::llabs(fPendingY));
    if (mine >= std::llabs(left) && mine >= std::llabs(top)) {
        OffsetRgnBy(rect, int64_t{left} - fPendingX, int64_t{top} - fPendingY);
    } else {
        OffsetRgnBy(fRgn, int64_t{fPendingX} - left, int64_t{fPendingY} - top);
        fPendingX = left;
        fPendingY = top;
    }
    switch (op) {
    case Op::Union:
        UnionRgn(fRgn, rect, fRgn);
        break;
    case Op::Intersect:
        SectRgn(fRgn, rect, fRgn);
        break;
    case Op::Subtract:
        DiffRgn(fRgn, rect, fRgn);
        break;
    }
    DisposeRgn(rect);
    UpdateBounds();
}

void VRegion::UpdateBounds() {
    Rect box;
    GetRegionBounds(fRgn, &box);
    fLeft = Clamp32(int64_t{box.left} + fPendingX);
    fTop = Clamp32(int64_t{box.top} + fPendingY);
    fWidth = box.right - box.left;
    fHeight = box.bottom - box.top;
}
