// A QuickDraw region in 32-bit coordinates. The QuickDraw region keeps its own 16-bit
// coordinates; the true ones add the pending offset, which moves of the region change alone
// and which is applied to the QuickDraw region only when it is handed out. The shape's
// position and size are always the bounding box in true coordinates.
#pragma once

#include <kzmac/QuickDraw.h>

#include <cstdint>

#include "toolbox/core/VShape.h"

class VRegion : public VShape {
public:
    // Empty, with a new region of its own.
    VRegion();
    // Adopts the region. A handle that is not a live region is never touched: the object gets a
    // new empty region of its own instead, and QDError() answers paramErr.
    VRegion(RgnHandle rgn, bool owns);
    // Negative sizes are taken as absolute.
    VRegion(int32_t left, int32_t top, int32_t width, int32_t height);
    explicit VRegion(const VRect& rect);
    VRegion(const VRegion& other);
    VRegion& operator=(const VRegion&) = delete;
    ~VRegion() override;

    // The QuickDraw region moved to true coordinates (the pending offset becomes 0). With
    // detach the caller owns it and the object starts over with a new empty region.
    RgnHandle GetRgn(bool detach);

    void SetPosTo(int32_t left, int32_t top) override;
    void SetSizeTo(int32_t width, int32_t height) override;
    bool ContainsPoint(const VPoint& point) const override;
    bool ContainsLocalPoint(const VPoint& point) const override;
    void Inset(int32_t dx, int32_t dy) override;
    bool Overlaps(const VShape& other) const override;
    void Clear(int32_t unused = 0) override;
    bool IsEmpty() const override;

    void CopyFrom(const VRegion& other);
    void SetToRect(const VRect& rect);
    void SetToXYWH(int32_t left, int32_t top, int32_t width, int32_t height);
    void UnionRect(const VRect& rect);
    void IntersectRect(const VRect& rect);
    void SubtractRect(const VRect& rect);
    // Negative sizes are taken as absolute.
    void UnionXYWH(int32_t left, int32_t top, int32_t width, int32_t height);
    void IntersectXYWH(int32_t left, int32_t top, int32_t width, int32_t height);
    void SubtractXYWH(int32_t left, int32_t top, int32_t width, int32_t height);

    // Position and size from the QuickDraw region's bounds and the pending offset.
    void UpdateBounds();

    int32_t GetPendingX() const { return fPendingX; }
    int32_t GetPendingY() const { return fPendingY; }
    // The QuickDraw region as it stands, without the pending offset; it stays the object's.
    RgnHandle PeekRgn() const { return fRgn; }

private:
    enum class Op { Union, Intersect, Subtract };
    void Combine(int32_t left, int32_t top, int32_t width, int32_t height, Op op);
    // Maps the region from its bounding box to the box (left, top, right, bottom) in its own
    // coordinates; a box without area empties it.
    void MapBoundsTo(int64_t left, int64_t top, int64_t right, int64_t bottom);

    RgnHandle fRgn = nullptr;
    uint8_t fOwns = true;
    int32_t fPendingX = 0;
    int32_t fPendingY = 0;
};
