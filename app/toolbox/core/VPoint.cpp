/*
 * Stores, reports and shifts the two coordinates of a point.
 */
#include "toolbox/core/VPoint.h"

VPoint& VPoint::operator=(const VPoint& other) {
    fX = other.fX;
    fY = other.fY;
    return *this;
}

void VPoint::SetPosTo(int32_t x, int32_t y) {
    fX = x;
    fY = y;
}

void VPoint::GetPos(int32_t& x, int32_t& y) const {
    x = fX;
    y = fY;
}

// Two's-complement addition, free of signed overflow.
void VPoint::SetPosBy(int32_t dx, int32_t dy) {
    // Unsigned arithmetic wraps, so 2147483647 moved by 1 becomes -2147483648.
    fX = static_cast<int32_t>(static_cast<uint32_t>(fX) + static_cast<uint32_t>(dx));
    fY = static_cast<int32_t>(static_cast<uint32_t>(fY) + static_cast<uint32_t>(dy));
}
