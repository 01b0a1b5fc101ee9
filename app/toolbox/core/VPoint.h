// A point in 32-bit coordinates: x grows to the right, y downward.
#pragma once

#include <cstdint>

#include "toolbox/core/VObject.h"

class VPoint : public VObject {
public:
    VPoint() = default;
    VPoint(int32_t x, int32_t y) : fX(x), fY(y) {}
    // Copies the coordinates only; the base part starts out fresh.
    VPoint(const VPoint& other) : VObject(), fX(other.fX), fY(other.fY) {}
    VPoint& operator=(const VPoint& other);

    virtual void SetPosTo(int32_t x, int32_t y);
    virtual void GetPos(int32_t& x, int32_t& y) const;
    virtual void SetPosBy(int32_t dx, int32_t dy);

    // Both single-coordinate setters go through the virtual SetPosTo, so a derived class that
    // overrides it also sees these changes.
    void SetX(int32_t x) { SetPosTo(x, fY); }
    void SetY(int32_t y) { SetPosTo(fX, y); }
    int32_t GetX() const { return fX; }
    int32_t GetY() const { return fY; }

protected:
    int32_t fX = 0;
    int32_t fY = 0;
};
