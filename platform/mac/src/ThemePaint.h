// The theme stand-in's painting: into the current port with its own pen and colours, logging
// nothing, so that a rendition leaves only the Appearance call's own record.
#pragma once

#include <kzmac/Appearance.h>
#include <kzmac/QDPorts.h>

#include "QuickDrawState.h"
#include "WindowPorts.h"

namespace kzplat::appearance {

// Paints into the current port with its own pen and colours, logging nothing: the port's
// drawing state, pen location and log setting come back when it ends.
class ThemePaint {
public:
    ThemePaint() {
        GrafPtr port = nullptr;
        GetPort(&port);
        fPort = port;
        fState = kzplat::ports::SaveDrawingState(fPort);
        GetPen(&fPen);
        fLogging = kzplat::ports::SetPortLogging(fPort, false);
        PenNormal();
    }
    ~ThemePaint() {
        MoveTo(fPen.h, fPen.v);
        kzplat::ports::RestoreDrawingState(fPort, fState);
        kzplat::ports::SetPortLogging(fPort, fLogging);
    }
    ThemePaint(const ThemePaint&) = delete;
    ThemePaint& operator=(const ThemePaint&) = delete;

    void Fill(const Rect& r, const RGBColor& c) {
        if (r.right <= r.left || r.bottom <= r.top) return;
        RGBForeColor(&c);
        PaintRect(&r);
    }
    void Frame(const Rect& r, const RGBColor& c, int16_t width = 1) {
        RGBForeColor(&c);
        PenSize(width, width);
        FrameRect(&r);
        PenSize(1, 1);
    }
    void FillRound(const Rect& r, int16_t corner, const RGBColor& c) {
        if (r.right <= r.left || r.bottom <= r.top) return;
        RGBForeColor(&c);
        if (corner > 0)
            PaintRoundRect(&r, corner, corner);
        else
            PaintRect(&r);
    }
    void FrameRound(const Rect& r, int16_t corner, const RGBColor& c) {
        RGBForeColor(&c);
        if (corner > 0)
            FrameRoundRect(&r, corner, corner);
        else
            FrameRect(&r);
    }
    void FillOval(const Rect& r, const RGBColor& c) {
        RGBForeColor(&c);
        PaintOval(&r);
    }
    void FrameOval(const Rect& r, const RGBColor& c) {
        RGBForeColor(&c);
        ::FrameOval(&r);
    }
    // A line with both ends drawn.
    void Line(int32_t h0, int32_t v0, int32_t h1, int32_t v1, const RGBColor& c) {
        RGBForeColor(&c);
        MoveTo(kzplat::qd::Clamp16(h0), kzplat::qd::Clamp16(v0));
        LineTo(kzplat::qd::Clamp16(h1), kzplat::qd::Clamp16(v1));
    }
    // A solid triangle of the width (3, 5, 7 or 9; any odd width) centred in the box, its point
    // in the orientation.
    void Triangle(const Rect& box, int32_t width, ThemeArrowOrientation orientation,
                  const RGBColor& c) {
        RGBForeColor(&c);
        const int32_t depth = (width + 1) / 2;
        const int32_t cx = (int32_t{box.left} + box.right) / 2;
        const int32_t cy = (int32_t{box.top} + box.bottom) / 2;
        for (int32_t i = 0; i < depth; ++i) {
            const int32_t half = depth - 1 - i; // the row's reach either side of the axis
            Rect row{};
            switch (orientation) {
            case kThemeArrowDown: // widest row on top
                row = Box(cx - half, cy - depth / 2 + i, cx + half + 1, cy - depth / 2 + i + 1);
                break;
            case kThemeArrowUp:
                row = Box(cx - i, cy - depth / 2 + i, cx + i + 1, cy - depth / 2 + i + 1);
                break;
            case kThemeArrowRight:
                row = Box(cx - depth / 2 + i, cy - half, cx - depth / 2 + i + 1, cy + half + 1);
                break;
            default: // left
                row = Box(cx - depth / 2 + i, cy - i, cx - depth / 2 + i + 1, cy + i + 1);
                break;
            }
            PaintRect(&row);
        }
    }
    int16_t Depth() const { return kzplat::ports::PortDepth(fPort); }

    static Rect Box(int32_t l, int32_t t, int32_t r, int32_t b) {
        return Rect{kzplat::qd::Clamp16(t), kzplat::qd::Clamp16(l), kzplat::qd::Clamp16(b),
                    kzplat::qd::Clamp16(r)};
    }

private:
    CGrafPtr fPort = nullptr;
    kzplat::ports::DrawingState fState;
    Point fPen{0, 0};
    bool fLogging = false;
};

} // namespace kzplat::appearance
