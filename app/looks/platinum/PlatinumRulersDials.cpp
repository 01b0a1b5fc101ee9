/*
 * Draws rulers and dials from a VI_ThermoRulerInfo record that DrawRuler and DrawDial fill in the
 * same order: range, label space, indicator, scale. A ruler is painted in layers, track, thumb,
 * then scale, and the thumb step writes its size into the record and computes it again, so the
 * scale has to follow it. Thumb and dial colours come from the object's back colour code through
 * Shade. The dial turns the value into an angle from 0 to 180 and builds its arcs, needle and rim
 * from it, inside a clip set to the object and undone at the end.
 */
#include "looks/platinum/PlatinumRulersDials.h"

#include <kzmac/ColorPicker.h>
#include <kzmac/QDPorts.h>

#include <cmath>
#include <vector>

#include "drawing/quickdraw/PictureDrawing.h"
#include "drawing/quickdraw/PortSavers.h"
#include "looks/core/PenMoves.h"
#include "looks/core/VIObj.h"
#include "looks/core/VI_Handler.h"
#include "looks/core/VI_ThermoRulerInfo.h"
#include "looks/platinum/PlatinumColors.h"
#include "looks/platinum/PlatinumThermometers.h"
#include "looks/platinum/VI_Handler_Platinum.h"
#include "shell/windows/WindowHelpers.h"
#include "toolbox/core/NumericUtils.h"

namespace {

using pen::I16;
using pen::Seg;
using pen::On;
using pen::Dot;
using pen::Level;

// The corner of the track's and the square thumb's round rectangles.
constexpr int16_t kRulerCorner = 5;
// The thumb's extent across the track.
constexpr int16_t kRulerThumbDepth = 16;
constexpr double kPi = 3.14159;

// Decides between the pointed and the square thumb as well as the track's offset; track, thumb
// size and thumb drawing all ask here, so they agree.
bool HasScale(const VI_ThermoRulerInfo& info) {
    return info.fShowTicks || info.fShowLabels;
}

// A shade of the back colour code: the accent of `accent` for the codes -1..-4, else the code's
// colour with its lightness set to `lightness`.
RGBColor Shade(int32_t code, uint16_t lightness, int16_t accent) {
    RGBColor out;
    // These four codes follow the system's accents, so the lightness argument plays no part for
    // them.
    if (code >= -4 && code <= -1) {
        GetPlatinumAccent(accent, &out);
        return out;
    }
    RGBColor base;
    LongToRGBColor(static_cast<uint32_t>(code), &base);
    HSLColor hsl;
    RGBToHSL(base, &hsl);
    hsl.lightness = lightness;
    HSLToRGB(hsl, &out);
    return out;
}

struct ThumbShades {
    RGBColor face, light, midLight, dark, darkest, disabledFace;
};

ThumbShades ThumbShadesOf(int32_t code) {
    // The values follow the field order of ThumbShades. Each lightness equals 0x1111 x (16 - N)
    // for its accent N, as 0xAAAA for 6 and 0x5555 for 11, so both kinds of code give matching
    // steps.
    return ThumbShades{Shade(code, 0xAAAA, 6), Shade(code, 0xEEEE, 2), Shade(code, 0xCCCC, 4),
                       Shade(code, 0x7777, 9), Shade(code, 0x5555, 11), Shade(code, 0xDDDD, 3)};
}

// The grip's pen pattern: rows alternating along a vertical ruler, columns along a horizontal
// one, aligned so that the thumb's own first row or column is set.
Pattern GripPattern(bool vertical, const Rect& thumb) {
    // For a vertical thumb with top 13 the odd rows are 0xFF. For a horizontal one with an odd
    // left, 0xAA sets the even columns, the opposite parity. That is why the horizontal callers
    // pass fore and back colours in the reverse order of the vertical ones; change one and the
    // other has to follow.
    Pattern p;
    for (int i = 0; i < 8; ++i) {
        if (vertical)
            p.pat[i] = ((i & 1) == 0) == ((thumb.top & 1) == 0) ? 0xFF : 0x00;
        else
            p.pat[i] = (thumb.left & 1) ? 0xAA : 0x55;
    }
    return p;
}

// Nothing is put back here: the pattern stays in the pen. The solid bevel strokes therefore come
// before the grip, and DrawRulerThumb ends with PenNormal.
void UsePen(const Pattern& p, const RGBColor& fore, const RGBColor& back) {
    PenPat(&p);
    RGBForeColor(&fore);
    RGBBackColor(&back);
}

void PatternLine(const Pattern& p, const RGBColor& fore, const RGBColor& back, int32_t h1,
                 int32_t v1, int32_t h2, int32_t v2) {
    UsePen(p, fore, back);
    Seg(h1, v1, h2, v2);
}

void PatternRect(const Pattern& p, const RGBColor& fore, const RGBColor& back, int32_t top,
                 int32_t left, int32_t bottom, int32_t right) {
    UsePen(p, fore, back);
    const Rect r{I16(top), I16(left), I16(bottom), I16(right)};
    PaintRect(&r);
}

// Paints the polygon through the points in `fill` and frames it in `frame`.
void DrawPolygon(const std::vector<Point>& points, const RGBColor& fill, const RGBColor& frame) {
    // Between OpenPoly and ClosePoly the moves are recorded, not drawn. The list must hold at
    // least one point, since points[0] is read unchecked.
    PolyHandle poly = OpenPoly();
    if (!poly) return;
    MoveTo(points[0].h, points[0].v);
    for (size_t k = 1; k < points.size(); ++k)
        LineTo(points[k].h, points[k].v);
    LineTo(points[0].h, points[0].v);
    ClosePoly();
    // The fill goes first so that the frame's outline stays whole on top of it.
    RGBForeColor(&fill);
    PaintPoly(poly);
    RGBForeColor(&frame);
    FramePoly(poly);
    KillPoly(poly);
}

std::vector<Point> PointedOutline(const VI_ThermoRulerInfo& info, const Rect& t) {
    const int16_t T = t.top, L = t.left, B = t.bottom, R = t.right;
    // Takes h before v, while Point stores v first.
    const auto P = [](int32_t h, int32_t v) { return Point{I16(v), I16(h)}; };
    // The thumb is 15 pixels long along the track and its blunt tip spans offsets 6 to 8, centred
    // on 7. For a vertical thumb with top 100 the tip runs from 106 to 108, and 107 is the
    // indicator's row. fScaleBefore puts the tip at the left or top, otherwise it is at the right
    // or bottom.
    if (info.fVertical) {
        if (info.fScaleBefore)
            return {P(R - 2, T), P(L + 6, T),     P(L, T + 6),     P(L, T + 8),
                    P(L + 6, B - 1), P(R - 2, B - 1), P(R - 1, B - 2), P(R - 1, T + 1)};
        return {P(L + 1, T),     P(L + 9, T),     P(R - 1, T + 6), P(R - 1, T + 8),
                P(L + 9, B - 1), P(L + 1, B - 1), P(L, B - 2),     P(L, T + 1)};
    }
    if (info.fScaleBefore)
        return {P(L + 1, B - 1), P(R - 2, B - 1), P(R - 1, B - 2), P(R - 1, T + 6),
                P(L + 8, T),     P(L + 6, T),     P(L, T + 6),     P(L, B - 2)};
    return {P(L + 1, T),     P(R - 2, T),     P(R - 1, T + 1), P(R - 1, T + 9),
            P(L + 8, B - 1), P(L + 6, B - 1), P(L, T + 9),     P(L, T + 1)};
}

void PointedBevelAndGrip(const VI_ThermoRulerInfo& info, const Rect& t, const ThumbShades& s) {
    const int32_t T = t.top, L = t.left, B = t.bottom, R = t.right;
    const Pattern grip = GripPattern(info.fVertical, t);
    const auto C = [](const RGBColor& c) { RGBForeColor(&c); };
    // Each of the four cases follows its own outline from PointedOutline, so an offset changed
    // there has to change here too.
    if (info.fVertical && info.fScaleBefore) {
        C(s.light), Dot(L + 6, T + 1);
        C(s.midLight), Seg(L + 7, T + 1, R - 3, T + 1);
        C(s.dark), Seg(R - 2, T + 2, R - 2, B - 2), On(L + 7, B - 2), On(L + 2, T + 9);
        C(s.midLight), Dot(L + 1, T + 7);
        C(s.light), Dot(L + 1, T + 6);
        C(s.midLight), Seg(L + 2, T + 5, L + 5, T + 2);
        PatternLine(grip, s.light, s.face, L + 6, T + 4, L + 6, B - 6);
        // PaintRect leaves out its bottom and right edges while Seg draws its end point. With B =
        // T + 15, the line to B - 6 and the rectangle to T + 10 both end on row T + 9, so the
        // three parts of the grip line up.
        PatternRect(grip, s.midLight, s.darkest, T + 4, L + 7, T + 10, R - 5);
        PatternLine(grip, s.face, s.darkest, R - 5, T + 4, R - 5, B - 6);
    } else if (info.fVertical) {
        C(s.light), Dot(L + 1, T + 1);
        C(s.midLight), Seg(L + 2, T + 1, L + 9, T + 1);
        C(s.dark), Seg(L + 10, T + 2, R - 2, T + 6), On(R - 2, T + 8), On(L + 9, B - 2),
            On(L + 2, B - 2);
        C(s.face), Dot(L + 1, B - 2);
        C(s.midLight), Seg(L + 1, B - 3, L + 1, T + 2);
        PatternLine(grip, s.light, s.face, L + 3, T + 4, L + 3, B - 6);
        PatternRect(grip, s.midLight, s.darkest, T + 4, L + 4, T + 10, R - 7);
        PatternLine(grip, s.face, s.darkest, R - 7, T + 4, R - 7, B - 6);
    } else if (info.fScaleBefore) {
        C(s.face), Dot(L + 1, B - 2);
        C(s.dark), Seg(L + 2, B - 2, R - 2, B - 2), On(R - 2, T + 6), On(R - 6, T + 2);
        C(s.midLight), Dot(L + 7, T + 1);
        C(s.light), Dot(L + 6, T + 1);
        C(s.midLight), Seg(L + 5, T + 2, L + 2, T + 5);
        C(s.light), Dot(L + 1, T + 6);
        C(s.midLight), Seg(L + 1, T + 7, L + 1, B - 3);
        PatternLine(grip, s.face, s.light, L + 4, T + 6, R - 6, T + 6);
        // Here the grip lies along L: columns L + 4 to L + 9 in the rectangle, the same as in the
        // lines, which end at R - 6 with R = L + 15.
        PatternRect(grip, s.darkest, s.midLight, T + 7, L + 4, T + 12, L + 10);
        PatternLine(grip, s.darkest, s.face, L + 4, T + 12, R - 6, T + 12);
    } else {
        C(s.light), Dot(L + 1, T + 1);
        C(s.midLight), Seg(L + 2, T + 1, R - 3, T + 1);
        C(s.face), Dot(R - 2, T + 1);
        C(s.dark), Seg(R - 2, T + 2, R - 2, T + 9), On(L + 8, B - 2), On(L + 6, B - 2),
            On(L + 2, T + 10);
        C(s.midLight), Seg(L + 1, T + 9, L + 1, T + 2);
        PatternLine(grip, s.face, s.light, L + 4, T + 3, R - 6, T + 3);
        PatternRect(grip, s.darkest, s.midLight, T + 4, L + 4, T + 9, L + 10);
        PatternLine(grip, s.darkest, s.face, L + 4, T + 9, R - 6, T + 9);
    }
}

// The bevel and grip of a square thumb, on its rectangle after the inset by 1.
void SquareBevelAndGrip(bool vertical, const Rect& t, const ThumbShades& s) {
    // The rectangle is 11 pixels along the track and 14 across: 12 + 1 and 16, less the inset on
    // both sides. The fixed grip offsets rely on these sizes.
    const int32_t T = t.top, L = t.left, B = t.bottom, R = t.right;
    const Pattern grip = GripPattern(vertical, t);
    const auto C = [](const RGBColor& c) { RGBForeColor(&c); };
    C(s.light), Dot(L, T);
    C(s.midLight), Seg(L + 1, T, R - 1, T);
    // The two corners where light and dark sides meet take the face colour.
    C(s.face), Dot(R - 1, T);
    C(s.dark), Seg(R - 1, T + 1, R - 1, B - 1), On(L + 1, B - 1);
    C(s.face), Dot(L, B - 1);
    C(s.midLight), Seg(L, B - 2, L, T + 1);
    if (vertical) {
        PatternLine(grip, s.face, s.light, L + 3, T + 2, L + 3, B - 5);
        PatternRect(grip, s.darkest, s.midLight, T + 2, L + 4, T + 8, L + 11);
        PatternLine(grip, s.darkest, s.face, R - 4, T + 2, R - 4, B - 4);
    } else {
        PatternLine(grip, s.light, s.face, L + 2, T + 3, R - 4, T + 3);
        PatternRect(grip, s.midLight, s.darkest, T + 4, L + 2, B - 4, R - 3);
        PatternLine(grip, s.face, s.darkest, L + 2, B - 4, R - 4, B - 4);
    }
}

} // namespace

Rect GetRulerTrack(const VI_ThermoRulerInfo& info) {
    const Rect& in = info.fInner;
    const bool scale = HasScale(info);
    if (info.fVertical) {
        // Offsets across the 16-pixel thumb. Without a scale the 7-pixel track sits near its
        // middle, 4 + 7 + 5; with the scale on the left it moves away from the tip, 7 + 7 + 2.
        const int32_t e = !scale ? 4 : info.fScaleBefore ? 7 : 3;
        return Rect{in.top, I16(in.left + e), in.bottom, I16(in.left + e + kRulerTrackThickness)};
    }
    // With the scale above, the thumb itself starts 8 pixels down (see GetRulerThumbRect), so an
    // offset of 13 puts the track 5 pixels into it.
    const int32_t e = !scale ? 5 : info.fScaleBefore ? 13 : 3;
    return Rect{I16(in.top + e), in.left, I16(in.top + e + kRulerTrackThickness), in.right};
}

void DrawRulerTrack(VI_Handler*, VIObj* object, const VI_ThermoRulerInfo& info) {
    const bool enabled = (object->fFlags & kVIFlagEnabled) != 0;
    const Rect track = GetRulerTrack(info);
    PenNormal();
    if (enabled) {
        if (info.fVertical) {
            const int32_t l = track.left, r = l + kRulerTrackThickness, T = track.top,
                          B = track.bottom;
            // Gray along the top and left and white along the bottom and right make the groove.
            // They lie on the track's outermost pixels, which the frame, inset by 1, leaves free.
            Level(0xAAAA);
            Seg(l + 4, T, l + 1, T), On(l + 1, T + 1), On(l, T + 1), On(l, B - 3);
            Level(0xFFFF);
            Seg(r - 2, T + 1, r - 1, T + 2), On(r - 1, B - 2), On(r - 2, B - 2), On(r - 2, B - 1),
                On(l + 2, B - 1), On(l + 1, B - 2);
        } else {
            const int32_t t = track.top, L = track.left, R = track.right;
            Level(0xAAAA);
            Seg(L, t + 4, L, t + 1), On(L + 1, t + 1), On(L + 1, t), On(R - 3, t), On(R - 2, t + 2);
            Level(0xFFFF);
            Seg(L + 1, t + 5, L + 2, t + 6), On(R - 2, t + 6), On(R - 2, t + 5), On(R - 1, t + 5),
                On(R - 1, t + 2);
        }
    }
    Rect r = track;
    InsetRect(&r, 1, 1);
    if (enabled)
        ForeColor(blackColor);
    else
        Level(0x7777);
    FrameRoundRect(&r, kRulerCorner, kRulerCorner);
    // Of the track's 7 pixels the frame takes the middle 5, and this second inset leaves 3 for the
    // fill.
    InsetRect(&r, 1, 1);
    Level(enabled ? 0xAAAA : 0xBBBB);
    // The fill keeps the frame's rounded corners.
    PaintRoundRect(&r, kRulerCorner, kRulerCorner);
}

void GetRulerThumbRect(VI_Handler*, VIObj*, VI_ThermoRulerInfo* info, Rect* thumb) {
    *thumb = Rect{0, 0, 0, 0};
    // Written as a negated >= because a comparison with a NaN is false, so that case returns here
    // as well. A maximum equal to the minimum goes on.
    if (!(info->fMaximum - info->fMinimum >= 0)) return;
    const bool scale = HasScale(*info);
    const int16_t d = scale ? kRulerPointedThumb : kRulerSquareThumb;
    // The size goes in before the two computations, and fIndicator is read only after them.
    info->fThumbWidth = d;
    info->fThumbHeight = d;
    info->ComputeIndicator();
    info->ComputeScale();
    const int32_t p = info->fIndicator;
    const Rect& in = info->fInner;
    if (info->fVertical) {
        // The indicator counts upwards from the bottom. With in.bottom 200, an indicator of 50 and
        // d = 14, top is 143 and bottom 158, so row 150 is the middle of the 15 rows; the extra 1
        // in the length gives that middle row.
        const int32_t top = in.bottom - p - d / 2;
        *thumb = Rect{I16(top), in.left, I16(top + d + 1), I16(in.left + kRulerThumbDepth)};
    } else {
        const int32_t left = in.left + p - d / 2;
        const int32_t top = scale && info->fScaleBefore ? in.top + 8 : in.top;
        *thumb = Rect{I16(top), I16(left), I16(top + kRulerThumbDepth), I16(left + d + 1)};
    }
}

void DrawRulerThumb(VI_Handler* handler, VIObj* object, VI_ThermoRulerInfo* info) {
    Rect thumb;
    GetRulerThumbRect(handler, object, info, &thumb);
    // The empty rectangle is GetRulerThumbRect's answer to an unusable range: the track stays
    // without a thumb.
    if (EmptyRect(&thumb)) return;
    const bool enabled = (object->fFlags & kVIFlagEnabled) != 0;
    const ThumbShades s = ThumbShadesOf(FormColorValue(object->fBackColor));
    const RGBColor black{0, 0, 0};
    PenNormal();
    if (HasScale(*info)) {
        DrawPolygon(PointedOutline(*info, thumb), enabled ? s.face : s.disabledFace,
                    enabled ? black : s.dark);
        if (enabled) PointedBevelAndGrip(*info, thumb, s);
    } else {
        RGBForeColor(enabled ? &black : &s.dark);
        FrameRoundRect(&thumb, kRulerCorner, kRulerCorner);
        // SquareBevelAndGrip counts its offsets from this inset rectangle, so the inset must come
        // before both the fill and the bevel.
        InsetRect(&thumb, 1, 1);
        RGBForeColor(enabled ? &s.face : &s.disabledFace);
        PaintRect(&thumb);
        if (enabled) SquareBevelAndGrip(info->fVertical, thumb, s);
    }
    // Takes the grip pattern out of the pen, or the scale drawn next would come out striped. The
    // colours are not put back.
    PenNormal();
}

void VI_Handler_Platinum::DrawRuler(VIObj* object) {
    VI_ThermoRulerInfo info;
    info.ReadRange(*object);
    info.ReserveLabelSpace(*object);
    info.ComputeIndicator();
    info.ComputeScale();
    if (info.fOptions == kRulerHidden) return;
    // The track goes first because the thumb lies over it.
    DrawRulerTrack(this, object, info);
    DrawRulerThumb(this, object, &info);
    DrawPlatinumScale(this, object, info);
}

void PointOnEllipse(VI_Handler*, const Rect& rect, int32_t angle, Point* point) {
    const double radians = angle / 180.0 * kPi;
    const double c = Cosine(&radians), s = Sine(&radians);
    // The cast cuts toward zero, so offsets shrink toward the centre. At angle 0 in a rectangle
    // from 0 to 200 across and 0 to 100 down, h is 100 + 100 = 200 and v is 50.
    const int32_t h = static_cast<int32_t>((rect.right - rect.left) * c * 0.5) +
                      ((int32_t{rect.left} + rect.right) >> 1);
    const int32_t v = ((int32_t{rect.top} + rect.bottom) >> 1) +
                      static_cast<int32_t>((rect.bottom - rect.top) * s * 0.5);
    point->h = I16(h);
    point->v = I16(v);
}

int16_t DialAngle(const VI_ThermoRulerInfo& info) {
    const double range = info.fMaximum - info.fMinimum;
    // An empty range (an empty format gives 0 to 0) has no angle to divide into.
    if (!(range > 0)) return 0;
    // Degrees above the minimum: a range of 0 to 360 gives 2 units per degree, so a value of 91
    // gives 45.5 and the result is 45.
    const double m = (info.fValue - info.fMinimum) / (range / 180);
    // The negated test also sends a NaN to 0. Both limits come before the cast, because converting
    // a double outside int16_t's range is undefined.
    if (!(m > 0)) return 0;
    if (m >= 180) return 180;
    return static_cast<int16_t>(m);
}

void VI_Handler_Platinum::DrawDial(VIObj* object) {
    VI_ThermoRulerInfo info;
    info.ReadRange(*object);
    info.ReserveLabelSpace(*object);
    info.ComputeIndicator();
    info.ComputeScale();

    const Rect& o = object->fBounds;
    const int32_t t = o.top, l = o.left, b = o.bottom, r = o.right;
    // Twice the height puts the ellipse's middle on the object's bottom: top 10 and bottom 60 give
    // an arc rectangle down to 110, with its middle at 60.
    const Rect arc{o.top, o.left, I16(t + 2 * (b - t)), o.right};
    const int32_t cx = l + (r - l) / 2;
    const int16_t m = DialAngle(info);
    const int32_t code = FormColorValue(object->fBackColor);
    const RGBColor face = Shade(code, 0xAAAA, 6), light = Shade(code, 0xDDDD, 3),
                   dark = Shade(code, 0x5555, 11), mid = Shade(code, 0x8888, 7);

    RGBColor savedFore, savedBack;
    SaveColors(&savedFore, &savedBack);
    ClipSaver clip;
    // If no region can be had, the dial is drawn unclipped and the disposal at the end is skipped.
    clip.region = NewRgn();
    if (clip.region) {
        GetClip(clip.region);
        GetPort(reinterpret_cast<GrafPtr*>(&clip.port));
        ClipSaverClipToRect(&clip, &o);
    }
    PenNormal();

    RGBForeColor(&face);
    // QuickDraw counts arc angles clockwise from 12 o'clock, so -90 is the left end of the base.
    // An m of 45 paints from -90 to -45, and the gray below takes the other 135 degrees.
    PaintArc(&arc, -90, m);
    if (m != 180) {
        Level(0xCCCC);
        PaintArc(&arc, I16(m - 90), I16(180 - m));
    }
    if (m != 0) {
        Point tip;
        // PointOnEllipse counts from 3 o'clock, hence the 180: m = 90 becomes 270, the top of the
        // dial, where the face arc ends too.
        PointOnEllipse(this, arc, m + 180, &tip);
        RGBForeColor(&dark);
        Seg(tip.h, tip.v, cx, b - 2);
    }

    // Three frames of shrinking pen width, each over the one before: the 3-pixel shade shows only
    // on its innermost pixel, white beside it, and the 1-pixel rim takes the outer edge.
    PenSize(3, 3);
    RGBForeColor(&light);
    FrameArc(&arc, -90, m);
    PenSize(2, 2);
    ForeColor(whiteColor);
    FrameArc(&arc, -90, m);
    PenSize(1, 1);
    const auto rim = [&](uint16_t gray, int32_t start, int32_t span) {
        Level(gray);
        FrameArc(&arc, I16(start), I16(span));
    };
    // Up to 112 degrees the rim is fixed, whatever the value: 112 + 8 + 8 + 7 + 45 = 180.
    if (m <= 112) {
        rim(0x0000, -90, 112);
        rim(0x7777, 22, 8);
        rim(0xBBBB, 30, 8);
        rim(0xEEEE, 38, 7);
        rim(0xFFFF, 45, 45);
    } else {
        // Beyond 112 the black part grows with the value and the grays follow it. For m = 120, u
        // is 30 and the last span 36, ending at 90. Above 156 the grays run past 90 and the last
        // span turns negative: m = 160 starts it at 94 with -4. Those pieces fall below the base,
        // where the clip cuts them off.
        const int32_t u = m - 90;
        rim(0x0000, -90, m);
        rim(0x7777, u, 8);
        rim(0xBBBB, u + 8, 8);
        rim(0xEEEE, u + 16, 8);
        rim(0xFFFF, u + 24, 90 - (u + 24));
    }

    ForeColor(whiteColor);
    Seg(l, b - 1, r - 1, b - 1);
    // At 0 just the white base line is drawn; at 180 the shaded lines run the full width,
    // otherwise they stop near the middle, where the needle ends.
    if (m != 0) {
        RGBForeColor(&dark);
        Seg(l + 1, b - 2, m == 180 ? r - 2 : cx, b - 2);
        RGBForeColor(&mid);
        Seg(l + 2, b - 3, m == 180 ? r - 3 : cx - 2, b - 3);
    }

    PenNormal();
    // The clip and colours are put back before the embossing, which works on the finished picture
    // and so has to come last.
    if (clip.region) ClipSaverDispose(&clip);
    RestoreColors(savedFore, savedBack);
    if (!(object->fFlags & kVIFlagEnabled)) EmbossRectContents(&object->fBounds);
}
