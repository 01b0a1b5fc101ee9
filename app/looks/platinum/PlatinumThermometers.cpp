/*
 * Places a thermometer's bar, splits it by the value and paints the bevel, the well, the gradient
 * fill and the scale. DrawThermometer fills one geometry record and hands it to DrawThermometerBar
 * and then DrawPlatinumScale, which only read it. The bevel and the empty and filled parts all
 * start from GetThermometerBar, so a change of the bar's place there moves them together. Drawing
 * goes to the current port, so each step sets the fore colour it needs and relies on a one-pixel
 * pen.
 */
#include "looks/platinum/PlatinumThermometers.h"

#include <kzmac/QDPorts.h>

#include <cmath>

#include "language/NumberTexts.h"
#include "looks/core/PenMoves.h"
#include "looks/core/VIObj.h"
#include "looks/core/VI_Handler.h"
#include "looks/core/VI_ThermoRulerInfo.h"
#include "looks/platinum/PlatinumColors.h"
#include "looks/platinum/VI_Handler_Platinum.h"
#include "shell/windows/WindowHelpers.h"

namespace {

using pen::I16;
using pen::Seg;
using pen::On;
using pen::Level;

// Bars up to this long show nothing filled without a value.
constexpr int32_t kHalfFullMinimum = 20;
constexpr int kFillRows = 10;
// The gradient across the fill: the accent indexes, which are also the gray levels whose
// lightness a custom colour takes (0x5555, 0x7777, 0xAAAA, 0xCCCC, 0xEEEE, ..., 0x3333).
constexpr int16_t kFillShades[kFillRows] = {11, 9, 6, 4, 2, 4, 6, 9, 11, 13};
// Scale insets along the length, and the distance of an after-scale's reference line.
constexpr int16_t kRulerScaleInset = 8;
constexpr int16_t kThermometerScaleInset = 2;
// A horizontal bar with its scale after it starts at 3 and is 14 thick, so it ends at 17 and the
// black part of a tick starts one row further on, at 18.
constexpr int16_t kScaleAfterOffset = 18;

// EmptyRect is true for this rectangle, so it stands for a part that is not there.
const Rect kNoRect{0, 0, 0, 0};

// Paints the fill by position along it (from its start) and across it (from its top or left).
class FillPainter {
public:
    FillPainter(const Rect& r, bool horizontal) : fR(r), fHorizontal(horizontal) {}
    int32_t Length() const { return fHorizontal ? fR.right - fR.left : fR.bottom - fR.top; }
    int32_t Thickness() const { return fHorizontal ? fR.bottom - fR.top : fR.right - fR.left; }
    // In a vertical bar positions count upwards from the bottom: with a bottom of 100, position 0
    // is row 99 and position 59 is row 40. The segment from a point to itself paints one pixel
    // only while the pen is 1 by 1.
    void Plot(int32_t along, int32_t across, const RGBColor& c) const {
        RGBForeColor(&c);
        const int32_t h = fHorizontal ? fR.left + along : fR.left + across;
        const int32_t v = fHorizontal ? fR.top + across : fR.bottom - 1 - along;
        Seg(h, v, h, v);
    }
    void Line(int32_t along, const RGBColor& c) const {
        for (int32_t a = 0; a < Thickness(); ++a)
            Plot(along, a, c);
    }

private:
    Rect fR;
    bool fHorizontal;
};

} // namespace

// The thickness is fixed and not fitted to the inner rectangle. An inner rectangle with top 10,
// left 20, bottom 60 and right 220 and the scale before it gives a horizontal bar from row 18 to
// 32, still 20 to 220 along its length.
Rect GetThermometerBar(const VI_ThermoRulerInfo& info) {
    const Rect& in = info.fInner;
    const bool scale = info.fShowTicks || info.fShowLabels;
    if (info.fVertical) {
        const int32_t l = !scale || info.fScaleBefore ? in.left + 1 : in.left;
        return Rect{in.top, I16(l), in.bottom, I16(l + kThermometerBarThickness)};
    }
    const int32_t s = !scale ? 1 : info.fScaleBefore ? 8 : 3;
    return Rect{I16(in.top + s), in.left, I16(in.top + s + kThermometerBarThickness), in.right};
}

void GetThermometerRects(const VIObj& object, const VI_ThermoRulerInfo& info, Rect* empty,
                         Rect* filled) {
    Rect bar = GetThermometerBar(info);
    // The two pixels are the bevel and the black frame that DrawThermometerBar paints around the
    // parts. They leave 14 - 4 = 10 pixels of thickness, one for each row of the fill gradient.
    InsetRect(&bar, 2, 2);
    *empty = bar;
    *filled = kNoRect;
    const bool vertical = info.fVertical != 0;
    const int32_t length = vertical ? bar.bottom - bar.top : bar.right - bar.left;
    int32_t filledLength;
    if (object.fFlags & kVIFlagRealValue) {
        const double range = info.fMaximum - info.fMinimum;
        // Written as a negated test so that a range that is not a number also returns here, with
        // the whole bar empty.
        if (!(range > 0)) return;
        double fraction = (info.fValue - info.fMinimum) / range;
        if (!(fraction >= 0)) fraction = 0; // also a value that is not a number
        if (fraction > 1) fraction = 1;
        // The fraction is cut, not rounded: 30 in a range of 0 to 100 on 196 pixels fills 58, not
        // 59.
        filledLength = static_cast<int32_t>(length * fraction);
    } else {
        // The length is the one after the inset, so a bar 24 pixels long counts as 20 and stays
        // empty, while one of 25 counts as 21 and fills 10.
        if (length <= kHalfFullMinimum) return;
        filledLength = length >> 1;
    }
    if (vertical) {
        // Both parts share this edge, so they meet without a gap or an overlap. At the minimum the
        // filled part has no height and at the maximum the empty part has none.
        const int16_t p = I16(bar.bottom - filledLength);
        empty->bottom = p;
        *filled = Rect{p, bar.left, bar.bottom, bar.right};
    } else {
        const int16_t p = I16(bar.left + filledLength);
        empty->left = p;
        *filled = Rect{bar.top, bar.left, bar.bottom, p};
    }
}

// Works line by line from the start of the fill to the value: two light lines, the body, two dark
// lines and a closing black line. Fills of one to five pixels have no room for a body and take
// their own shorter sequences, but the last line is black in each of them.
void DrawThermometerFill(VI_Handler*, const Rect& filled, bool horizontal, int32_t colorCode) {
    RGBColor shade[kFillRows];
    // These four codes are not unpacked as a colour but select the accent table; any other code is
    // read as a packed colour and shaded to the same ten levels.
    if (colorCode >= -4 && colorCode <= -1) {
        for (int i = 0; i < kFillRows; ++i)
            GetPlatinumAccent(kFillShades[i], &shade[i]);
    } else {
        RGBColor base;
        LongToRGBColor(static_cast<uint32_t>(colorCode), &base);
        for (int i = 0; i < kFillRows; ++i)
            ShadeToGrayLevel(kFillShades[i], base, &shade[i]);
    }
    const RGBColor black{0, 0, 0}, gray7777{0x7777, 0x7777, 0x7777};
    const RGBColor& darkest = shade[kFillRows - 1];
    // Rows count from 1 here, so S(1) is the first entry of the table, S(5) the lightest and S(10)
    // the darkest.
    const auto S = [&](int row) -> const RGBColor& { return shade[row - 1]; };
    const FillPainter fill(filled, horizontal);
    const int32_t n = fill.Length(), thick = fill.Thickness();
    // DrawThermometerBar passes the filled part on without testing it, so a value at the minimum
    // ends here.
    if (n <= 0 || thick <= 0) return;
    // The shade of a position across the fill: the table's first six rows from the top edge,
    // its last four at the far edge.
    const auto across = [&](int32_t a) -> const RGBColor& {
        // At a thickness of 10 each position takes its own row. A thicker fill repeats the sixth
        // row in the middle, and a thinner one drops middle rows: at 8, positions 0 to 3 take the
        // first four rows and 4 to 7 the last four.
        if (a >= thick - 4) return shade[6 + (a - (thick - 4))];
        return shade[a < 6 ? a : 5];
    };
    const auto endA = [&](int32_t along) {
        for (int32_t a = 0; a < thick; ++a)
            fill.Plot(along, a, a == 0 ? S(9) : a == 1 ? S(2) : a == thick - 1 ? darkest : S(9));
    };
    const auto endB = [&](int32_t along) {
        for (int32_t a = 0; a < thick; ++a)
            fill.Plot(along, a, a == 0 ? S(9) : darkest);
    };
    if (n == 1) {
        fill.Line(0, black);
        return;
    }
    if (n == 2) {
        fill.Line(0, gray7777);
        fill.Line(1, black);
        return;
    }
    fill.Line(0, S(2));
    // The second line leads from the light start into the gradient. At a thickness of 10,
    // positions 0 and 8 take S(2), 1 and 7 S(3), 2 and 6 S(4), 3 to 5 S(5), and the far edge at 9
    // takes S(9).
    for (int32_t a = 0; a < thick; ++a) {
        const RGBColor* c = &S(5);
        if (a == 0 || a == thick - 2)
            c = &S(2);
        else if (a == 1 || a == thick - 3)
            c = &S(3);
        else if (a == 2 || a == thick - 4)
            c = &S(4);
        else if (a == thick - 1)
            c = &S(9);
        fill.Plot(1, a, *c);
    }
    switch (n) {
    case 3:
        fill.Line(2, black);
        return;
    case 4:
        fill.Line(2, S(9));
        fill.Line(3, black);
        return;
    case 5:
        endA(2);
        endB(3);
        fill.Line(4, black);
        return;
    default:
        break;
    }
    for (int32_t along = 2; along <= n - 4; ++along)
        for (int32_t a = 0; a < thick; ++a)
            fill.Plot(along, a, a == 4 && along == n - 4 ? S(4) : across(a));
    endA(n - 3);
    endB(n - 2);
    fill.Line(n - 1, black);
}

void DrawThermometerBar(VI_Handler* handler, VIObj* object, const VI_ThermoRulerInfo& info) {
    Rect empty, filled;
    GetThermometerRects(*object, info, &empty, &filled);
    const int32_t code = FormColorValue(object->fBackColor);
    PenNormal();
    // A disabled bar has no bevel or black frame; each part is drawn flat and skipped when it is
    // empty. A part too short for the insets becomes an empty rectangle, which FrameRect and
    // PaintRect ignore.
    if (!(object->fFlags & kVIFlagEnabled)) {
        if (!EmptyRect(&empty)) {
            ForeColor(whiteColor);
            FrameRect(&empty);
            InsetRect(&empty, 1, 1);
            Level(0x5555);
            FrameRect(&empty);
            InsetRect(&empty, 1, 1);
            Level(0xCCCC);
            PaintRect(&empty);
        }
        if (!EmptyRect(&filled)) {
            RGBColor base, tint;
            LongToRGBColor(static_cast<uint32_t>(code), &base);
            HSLColor hsl;
            RGBToHSL(base, &hsl);
            // The hue and saturation of the object's colour stay and only the lightness is
            // replaced, so a disabled fill has the same brightness whatever its colour.
            hsl.lightness = 0xAAAA;
            HSLToRGB(hsl, &tint);
            InsetRect(&filled, 1, 1);
            Level(0x5555);
            FrameRect(&filled);
            InsetRect(&filled, 1, 1);
            RGBForeColor(&tint);
            PaintRect(&filled);
        }
        return;
    }
    const Rect bar = GetThermometerBar(info);
    const int32_t l = bar.left, t = bar.top, r = bar.right, b = bar.bottom;
    Level(0xAAAA);
    // The gray left and top and the white right and bottom make the bar look sunken. The two lines
    // do not meet, so the top right and bottom left pixels stay unpainted.
    Seg(l, b - 2, l, t);
    On(r - 2, t);
    Level(0xFFFF);
    Seg(r - 1, t + 1, r - 1, b - 1);
    On(l + 1, b - 1);
    Rect frame = bar;
    InsetRect(&frame, 1, 1);
    ForeColor(blackColor);
    FrameRect(&frame);
    if (!EmptyRect(&empty)) {
        const int32_t el = empty.left, et = empty.top, er = empty.right, eb = empty.bottom;
        Rect well = empty;
        // The two dark lines lie on the side where the well touches the fill, the bottom of a
        // vertical bar and the left of a horizontal one, so the fill seems to cast a shadow into
        // the well.
        if (info.fVertical) {
            Level(0x5555);
            Seg(el, eb - 1, er - 1, eb - 1);
            Level(0x9999);
            Seg(er - 1, eb - 2, el, eb - 2);
            On(el, et + 1);
            Level(0xDDDD);
            Seg(el + 1, et, er - 1, et);
            On(er - 1, eb - 3);
            well = Rect{I16(et + 1), I16(el + 1), I16(eb - 2), I16(er - 1)};
        } else {
            Level(0x5555);
            Seg(el, et, el, eb - 1);
            Level(0x9999);
            Seg(el + 1, eb - 1, el + 1, et);
            On(er - 2, et);
            Level(0xDDDD);
            Seg(el + 2, eb - 1, er - 1, eb - 1);
            On(er - 1, et + 1);
            well = Rect{I16(et + 1), I16(el + 2), I16(eb - 1), I16(er - 1)};
        }
        Level(0xBBBB);
        PaintRect(&well);
    }
    DrawThermometerFill(handler, filled, !info.fVertical, code);
}

void DrawPlatinumScale(VI_Handler* handler, VIObj* object, const VI_ThermoRulerInfo& info) {
    if (!info.fScaleValid || !(info.fShowTicks || info.fShowLabels)) return;
    const double n = info.fLabelStep;
    // An empty or huge division count would divide by zero or draw for minutes.
    if (!(n >= 1) || n > kScaleMaxSteps) return;
    // ApplyColors may change the back colour for a label, so it is put back after each step of the
    // loop and before the early return below.
    RGBColor savedBack;
    GetBackColor(&savedBack);
    ForeColor(blackColor);
    TextMode(srcOr);
    PenNormal();
    const bool enabled = (object->fFlags & kVIFlagEnabled) != 0;
    // The thermometer inset equals the one in GetThermometerRects, so the first and last marks
    // line up with the ends of the fill.
    const int16_t inset = object->fKind == kVIKindRuler ? kRulerScaleInset : kThermometerScaleInset;
    Rect r = info.fInner;
    if (info.fVertical)
        InsetRect(&r, 0, inset);
    else
        InsetRect(&r, inset, 0);
    // Labels that take all the room leave no scale; an emptied rectangle would put the ticks
    // at the port's origin.
    if (EmptyRect(&r)) {
        RGBBackColor(&savedBack);
        return;
    }
    const double length = info.fVertical ? r.bottom - r.top : r.right - r.left;
    const double e = length / n;
    FontInfo font;
    GetFontInfo(&font);
    const int32_t reference = info.fVertical
                                  ? (info.fScaleBefore ? r.left : r.left + kScaleAfterOffset)
                                  : (info.fScaleBefore ? r.top : r.top + kScaleAfterOffset);
    // Each offset is computed from k instead of being summed up, so rounding does not build up:
    // 196 pixels in 10 divisions give 0, 19, 39, 58 and so on. A count that is not whole leaves
    // the end without a tick; 2.5 divisions of 100 pixels give 0, 40 and 80.
    for (double k = 0; k <= n; k += 1) {
        const int32_t offset = static_cast<int32_t>(k * e);
        if (info.fShowTicks) {
            if (!info.fVertical) {
                // A tick covers rows v - 1 to v + 6. With the scale before the bar that is up to
                // row 6 of the inner rectangle, and the bar starts at 8.
                const int32_t x = r.left + offset, v = reference;
                if (enabled) {
                    ForeColor(blackColor);
                    Seg(x, v, x, v + 5);
                    ForeColor(whiteColor);
                    Seg(x, v - 1, x - 1, v - 1);
                    On(x - 1, v + 5);
                    Level(0x9999);
                    Seg(x + 1, v, x + 1, v + 6);
                    On(x, v + 6);
                } else {
                    // A disabled tick is one gray line as long as the enabled one with its
                    // highlight and shadow.
                    Level(0x7777);
                    Seg(x, v - 1, x, v + 6);
                }
            } else {
                // Offsets are taken from the bottom, so values rise upwards like the fill of a
                // vertical bar.
                const int32_t y = r.bottom - offset, h = reference;
                if (!info.fScaleBefore) {
                    if (enabled) {
                        ForeColor(blackColor);
                        Seg(h, y, h + 5, y);
                        ForeColor(whiteColor);
                        Seg(h - 1, y, h - 1, y - 1);
                        On(h + 5, y - 1);
                        Level(0x9999);
                        Seg(h, y + 1, h + 6, y + 1);
                        On(h + 6, y);
                    } else {
                        Level(0x7777);
                        Seg(h - 1, y, h + 6, y);
                    }
                } else if (enabled) {
                    ForeColor(blackColor);
                    Seg(h - 2, y, h - 7, y);
                    ForeColor(whiteColor);
                    Seg(h - 1, y, h - 1, y - 1);
                    On(h - 7, y - 1);
                    Level(0x9999);
                    Seg(h - 2, y + 1, h - 8, y + 1);
                    On(h - 8, y);
                } else {
                    Level(0x7777);
                    Seg(h - 8, y, h - 1, y);
                }
            }
        }
        if (info.fShowLabels) {
            double value = info.fMinimum + k * info.fStep;
            uint8_t text[256] = {0};
            RealToText(&value, text);
            if (info.fFormat[0] > 0) ApplyNumericDisplayFormat(text, info.fFormat, &value);
            // The width is measured after the format is applied, since the format changes the text
            // that has to be centred or set flush right.
            const int32_t w = StringWidth(text);
            int32_t h, v;
            if (!info.fVertical) {
                const int32_t x = r.left + offset;
                h = x - w / 2;
                v = info.fScaleBefore ? r.top - font.descent - font.leading
                                      : r.bottom + font.ascent + font.leading - 3;
            } else {
                const int32_t y = r.bottom - offset;
                // A label before the bar ends where its tick begins: with a left of 60 and a width
                // of 20 it starts at 32 and ends at 52, the tick's outermost column. After the bar
                // it starts 9 past the reference line, clear of the tick that reaches 6.
                h = info.fScaleBefore ? r.left - w - 8 : reference + 9;
                v = y + font.descent + font.leading;
            }
            // The ticks leave their own gray or white behind as the fore colour, so the object's
            // colours are applied again for each label.
            handler->ApplyColors(object);
            TextMode(srcOr);
            MoveTo(I16(h), I16(v));
            DrawString(text);
        }
        RGBBackColor(&savedBack);
    }
}

void VI_Handler_Platinum::DrawThermometer(VIObj* object) {
    VI_ThermoRulerInfo info;
    info.ReadRange(*object);
    info.ReserveLabelSpace(*object);
    info.ComputeIndicator();
    info.ComputeScale();
    // The hidden option is tested only after the record is complete, and nothing has been drawn by
    // then.
    if (info.fOptions == kThermometerHidden) return;
    DrawThermometerBar(this, object, info);
    DrawPlatinumScale(this, object, info);
}
