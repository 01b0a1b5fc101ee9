/*
 * Keeps rectangles as a corner and a size in 32-bit coordinates and does their geometry, down to
 * the 16-bit QuickDraw form. The far edges are not stored: Right and Bottom work them out in 64
 * bits, and results are clamped before they go back into 32-bit fields. Once constructed, a VRect
 * is assigned, united and intersected through the virtual SetPosTo and SetSizeTo, so an override
 * of those sees the change.
 */
#include "toolbox/core/VShape.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Results of 64-bit sums kept within 32 bits.
int32_t Clamp32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The 64-bit parameter matters for INT32_MIN: negated it is 2147483648, which then clamps to
// 2147483647.
int32_t Magnitude(int64_t value) {
    return Clamp32(value < 0 ? -value : value);
}

int64_t Right(const VShape& s) {
    return int64_t{s.GetLeft()} + s.GetWidth();
}

int64_t Bottom(const VShape& s) {
    return int64_t{s.GetTop()} + s.GetHeight();
}

} // namespace

int16_t ClampToQDCoord(int64_t value) {
    return static_cast<int16_t>(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
}

VShape::VShape(int32_t left, int32_t top, int32_t width, int32_t height)
    : fLeft(left), fTop(top), fWidth(Magnitude(width)), fHeight(Magnitude(height)) {}

void VShape::SetPosTo(int32_t left, int32_t top) {
    fLeft = left;
    fTop = top;
}

// Unlike the constructor, this keeps a negative size as given; IsEmpty then answers true.
void VShape::SetSizeTo(int32_t width, int32_t height) {
    fWidth = width;
    fHeight = height;
}

bool VShape::ContainsPoint(const VPoint& point) const {
    // The far edges are outside: left 10 and width 5 hold x from 10 to 14.
    return fLeft <= point.GetX() && point.GetX() < Right(*this) && fTop <= point.GetY() &&
           point.GetY() < Bottom(*this);
}

bool VShape::ContainsLocalPoint(const VPoint& point) const {
    return 0 <= point.GetX() && point.GetX() < fWidth && 0 <= point.GetY() &&
           point.GetY() < fHeight;
}

void VShape::Inset(int32_t dx, int32_t dy) {
    fLeft = Clamp32(int64_t{fLeft} + dx);
    // Both sides move, so the width loses dx twice: width 10 with dx 6 becomes -2, which counts as
    // empty. A negative dx grows the shape.
    fWidth = Clamp32(int64_t{fWidth} - 2 * int64_t{dx});
    fTop = Clamp32(int64_t{fTop} + dy);
    fHeight = Clamp32(int64_t{fHeight} - 2 * int64_t{dy});
}

bool VShape::Overlaps(const VShape& other) const {
    return !(Right(other) < fLeft || Bottom(other) < fTop || Right(*this) < other.fLeft ||
             Bottom(*this) < other.fTop);
}

void VShape::Clear(int32_t) {
    fLeft = fTop = fWidth = fHeight = 0;
}

bool VShape::IsEmpty() const {
    return !(fWidth > 0 && fHeight > 0);
}

VRect::VRect(Point topLeft, Point bottomRight)
    : VShape(topLeft.h, topLeft.v, bottomRight.h - topLeft.h, bottomRight.v - topLeft.v) {}

VRect::VRect(const IFrameRect& frame) {
    frame.GetFrameRect(&fLeft, &fTop, &fWidth, &fHeight);
}

void VRect::SetFromFrame(const IFrameRect& frame) {
    int32_t left = 0, top = 0, width = 0, height = 0;
    frame.GetFrameRect(&left, &top, &width, &height);
    SetPosTo(left, top);
    SetSizeTo(width, height);
}

VRect& VRect::operator=(const VRect& other) {
    SetPosTo(other.fLeft, other.fTop);
    SetSizeTo(other.fWidth, other.fHeight);
    return *this;
}

void VRect::Union(const VRect& other) {
    const int64_t left = std::min(fLeft, other.fLeft);
    const int64_t top = std::min(fTop, other.fTop);
    // All edges are taken before the setters run, since Right and Bottom read the fields the
    // setters change.
    const int64_t right = std::max(Right(*this), Right(other));
    const int64_t bottom = std::max(Bottom(*this), Bottom(other));
    SetPosTo(static_cast<int32_t>(left), static_cast<int32_t>(top));
    SetSizeTo(Clamp32(right - left), Clamp32(bottom - top));
}

void VRect::Intersect(const VRect& other) {
    const int64_t left = std::max(fLeft, other.fLeft);
    const int64_t top = std::max(fTop, other.fTop);
    const int64_t right = std::min(Right(*this), Right(other));
    const int64_t bottom = std::min(Bottom(*this), Bottom(other));
    // Rectangles that merely touch end here, though Overlaps answers true for them: 0 to 10 and 10
    // to 20 give left 10 and right 10.
    if (left >= right || top >= bottom) {
        SetPosTo(0, 0);
        SetSizeTo(0, 0);
        return;
    }
    SetPosTo(static_cast<int32_t>(left), static_cast<int32_t>(top));
    SetSizeTo(Clamp32(right - left), Clamp32(bottom - top));
}

void VRect::ToQDRect(Rect& qdRect) const {
    qdRect.top = ClampToQDCoord(fTop);
    qdRect.left = ClampToQDCoord(fLeft);
    // The edge is clamped after the 64-bit sum, so top 32000 with height 2000 gives 32767.
    qdRect.bottom = ClampToQDCoord(Bottom(*this));
    qdRect.right = ClampToQDCoord(Right(*this));
}
