// Shapes in 32-bit coordinates (x to the right, y downward) and the rectangle, with their
// conversions to the 16-bit QuickDraw forms.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "toolbox/core/VObject.h"
#include "toolbox/core/VPoint.h"

// A 32-bit coordinate brought into the 16-bit QuickDraw range: values beyond it clamp to its
// ends rather than wrap to the other side.
int16_t ClampToQDCoord(int64_t value);

class VShape : public VObject {
public:
    VShape() = default;
    // A negative width or height is stored as its absolute value.
    VShape(int32_t left, int32_t top, int32_t width, int32_t height);
    VShape(const VShape&) = default;
    VShape& operator=(const VShape&) = default;

    virtual void SetPosTo(int32_t left, int32_t top);
    virtual void SetSizeTo(int32_t width, int32_t height);
    virtual bool ContainsPoint(const VPoint& point) const;
    // The point is taken relative to the top-left corner.
    virtual bool ContainsLocalPoint(const VPoint& point) const;
    virtual void Inset(int32_t dx, int32_t dy);
    // Touching edges overlap.
    virtual bool Overlaps(const VShape& other) const;
    virtual void Clear(int32_t unused = 0);
    virtual bool IsEmpty() const;

    int32_t GetLeft() const { return fLeft; }
    int32_t GetTop() const { return fTop; }
    int32_t GetWidth() const { return fWidth; }
    int32_t GetHeight() const { return fHeight; }

protected:
    int32_t fLeft = 0;
    int32_t fTop = 0;
    int32_t fWidth = 0;
    int32_t fHeight = 0;
};

// What a rectangle reads of a frame of the UI framework: the frame's position in its parent
// and its size. The framework's frames answer it; the core knows frames by nothing else.
class IFrameRect {
public:
    virtual void GetFrameRect(int32_t* left, int32_t* top, int32_t* width,
                              int32_t* height) const = 0;

protected:
    ~IFrameRect() = default;
};

class VRect : public VShape {
public:
    VRect() = default;
    VRect(int32_t left, int32_t top, int32_t width, int32_t height)
        : VShape(left, top, width, height) {}
    VRect(const VRect& other) : VShape(other) {}
    // From the top-left and bottom-right corners; the size is the distance between them.
    VRect(Point topLeft, Point bottomRight);
    // The frame's rectangle, as the frame gives it.
    explicit VRect(const IFrameRect& frame);

    VRect& operator=(const VRect& other);
    // The frame's rectangle, through SetPosTo and SetSizeTo.
    void SetFromFrame(const IFrameRect& frame);

    // The smallest rectangle holding both.
    void Union(const VRect& other);
    // The common part; position and size 0 when there is none.
    void Intersect(const VRect& other);
    // Right and bottom exclusive; coordinates beyond 16 bits clamp.
    void ToQDRect(Rect& qdRect) const;
};
