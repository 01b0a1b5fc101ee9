/*
 * Turns a descriptor's range into pixel geometry and draws a scale from it. ReadRange must come
 * first, because the label room depends on the options and format it stores. ComputeIndicator then
 * settles the orientation that TrackLength reads, so ComputeScale gives the right length only
 * after it. DrawScale changes nothing in the info and relies on fScaleValid to know that the step
 * figures can be used.
 */
#include "looks/core/VI_ThermoRulerInfo.h"

#include <kzmac/QDPorts.h>

#include <cmath>
#include <cstring>

#include "language/NumberTexts.h"
#include "looks/core/RangeFormatText.h"
#include "looks/core/VIObj.h"
#include "looks/core/VI_Handler.h"

namespace {

// The format kept for the labels: at most 31 characters.
void CopyFormat(Str31 out, const uint8_t* format) {
    // The length byte is cut along with the text, so a format of 40 characters is kept as its
    // first 31 and stays a valid Pascal string.
    const uint8_t n = format[0] > 31 ? 31 : format[0];
    out[0] = n;
    std::memcpy(out + 1, format + 1, n);
}

// Truncated toward zero into [low, high]; not a number gives low.
int32_t ClampedInteger(double value, int32_t low, int32_t high) {
    // Written as a negated comparison because every comparison with a not-a-number is false;
    // `value < low` would let it through to the cast, which is undefined for it.
    if (!(value >= low)) return low;
    if (value > high) return high;
    return static_cast<int32_t>(value);
}

// Rounded to the nearest integer (ties to even) within the 32-bit range.
int32_t RoundedInteger(double value) {
    const double r = std::nearbyint(value);
    // The bounds are tested before the cast, since converting a real outside the 32-bit range is
    // undefined. A not-a-number fails this first test and gives INT32_MIN.
    if (!(r >= -2147483648.0)) return INT32_MIN;
    if (r > 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(r);
}

} // namespace

void VI_ThermoRulerInfo::ReadRange(const VIObj& object) {
    // A range record wins over the title: when there is one, the title is not parsed at all.
    if (const VIRangeRecord* range = object.fRangeRecord) {
        fMinimum = range->fMinimum;
        fMaximum = range->fMaximum;
        fStep = range->fStep;
        fLabelStep = range->fLabelStep;
        fOptions = range->fOptions;
        CopyFormat(fFormat, range->fFormat);
    } else {
        // Stands in for a null title: a Pascal string of length 0, so the parser is handed a real
        // string either way.
        static const uint8_t kEmpty[1] = {0};
        Str255 format = {0};
        ParseRangeFormat(object.fTitle ? object.fTitle : kEmpty, &fMinimum, &fMaximum, &fStep,
                         &fLabelStep, &fOptions, format);
        CopyFormat(fFormat, format);
    }
    // Without a real value the middle is taken: a range of 10 to 30 gives 20.
    if (object.fFlags & kVIFlagRealValue)
        fValue = object.fRealValue;
    else
        fValue = fMinimum + (fMaximum - fMinimum) * 0.5;
    // A not-a-number value passes both tests unchanged; ClampedInteger later turns it into
    // position 0.
    if (fValue < fMinimum)
        fValue = fMinimum;
    else if (fValue > fMaximum)
        fValue = fMaximum;
    // The options are 16 bits wide and these fields 8, so each test is reduced to 0 or 1; storing
    // the masked bits directly could lose a high one.
    fShowTicks = (fOptions & kRangeShowTicks) != 0;
    fShowLabels = (fOptions & kRangeShowLabels) != 0;
    fScaleBefore = (fOptions & kRangeScaleBefore) != 0;
}

void VI_ThermoRulerInfo::ReserveLabelSpace(const VIObj& object) {
    fOuter = object.fBounds;
    fInner = object.fBounds;
    // Shrinks fInner in place, while fOuter keeps the full rectangle for the orientation test.
    ReserveTitleSpace(&fInner, fOptions, fFormat);
}

// Can be zero or negative when the rectangle is no longer than the thumb, so callers test it
// before using it as a length or divisor.
int32_t VI_ThermoRulerInfo::TrackLength() const {
    if (fVertical) return int32_t{fInner.bottom} - fInner.top - fThumbHeight;
    return int32_t{fInner.right} - fInner.left - fThumbWidth;
}

void VI_ThermoRulerInfo::ComputeIndicator() {
    // Judged from fOuter, so the room taken by labels cannot flip the orientation. A square counts
    // as horizontal. This has to be set before TrackLength is called.
    fVertical = (int32_t{fOuter.bottom} - fOuter.top) > (int32_t{fOuter.right} - fOuter.left);
    const int32_t length = TrackLength();
    const double range = fMaximum - fMinimum;
    int32_t position = 0;
    if (range != 0 && length > 0) {
        // Both factors are finite and the quotient lies in [0, 1] for a value in the range;
        // anything else (an infinite or not-a-number range) is clamped.
        const double fraction = (fValue - fMinimum) / range;
        // With a track of 100 pixels, a range of 0 to 50 and the value 20, the fraction is 0.4 and
        // the position 40.
        position = ClampedInteger(length * fraction, 0, length);
    }
    const int16_t thumb = fVertical ? fThumbHeight : fThumbWidth;
    // Half the thumb is added to reach its centre: position 40 with a thumb of 11 gives 45.
    fIndicator = static_cast<int16_t>(position + thumb / 2);
}

void VI_ThermoRulerInfo::ComputeScale() {
    // Cleared first, so each early return leaves the scale invalid. fStepCount and fStepPixels may
    // then hold older figures and must not be read.
    fScaleValid = 0;
    fPixelsPerStep = 0;
    if (!fShowTicks && !fShowLabels) return;
    const int32_t length = TrackLength();
    const double range = fMaximum - fMinimum;
    const double zero = 0;
    if (RealsAreEqual(&fStep, &zero) || length <= 0 || range == 0) return;
    const double unitsPerPixel = range / length;
    fStepCount = range / fStep;
    fPixelsPerStep = fStep / unitsPerPixel;
    // A track of 200 pixels over 0 to 100 with step 10 gives 0.5 units per pixel, 10 steps and 20
    // pixels per step, which is valid. A negative step count or a not-a-number fails these
    // comparisons.
    fScaleValid = fStepCount >= 1 && fPixelsPerStep >= kScaleMinStepPixels &&
                  fStepCount <= kScaleMaxSteps && fPixelsPerStep <= kScaleMaxStepPixels;
    if (fScaleValid) fStepPixels = length / fStepCount;
}

void DrawScale(VI_Handler* handler, VIObj* object, const VI_ThermoRulerInfo& info, int16_t offset,
               bool noLabels, bool centreOnThumb) {
    if ((!info.fShowTicks && !info.fShowLabels) || !info.fScaleValid || !handler || !object) return;
    const int32_t top = info.fInner.top;
    const int32_t left = info.fInner.left;
    // A QuickDraw rectangle's right and bottom lie one past its last pixel, hence the 1 taken off
    // both.
    const int32_t bottom = info.fInner.bottom - 1;
    const int32_t right = info.fInner.right - 1;
    handler->ApplyColors(object);
    TextMode(srcOr);
    FontInfo font{};
    GetFontInfo(&font);
    PenSize(1, 1);
    PenMode(patCopy);
    Pattern black;
    PenPat(GetQDGlobalsBlack(&black));

    const bool labels = info.fShowLabels && !noLabels;
    // Rounding lets a count such as 9.9999 still reach the last mark. The loop includes both ends,
    // so 10 steps draw 11 marks.
    const int32_t steps = RoundedInteger(info.fStepCount);
    double tickOffset = 0.0;
    double value = info.fMinimum;
    for (int32_t i = 0; i <= steps; ++i) {
        // The running offset stays real and only its copy is rounded, so errors do not add up:
        // steps of 6.4 pixels fall at 0, 6, 13 and 19.
        const int32_t d = RoundedInteger(tickOffset);
        uint8_t text[256] = {0};
        if (labels) {
            RealToText(&value, text);
            if (info.fFormat[0] > 0) ApplyNumericDisplayFormat(text, info.fFormat, &value);
        }
        const int32_t width = labels ? StringWidth(text) : 0;
        if (!info.fVertical) {
            int32_t x = left + d;
            if (centreOnThumb) x += info.fThumbWidth / 2;
            if (info.fScaleBefore) {
                const int32_t y = offset == kScaleOnEdge ? top : top + offset;
                MoveTo(static_cast<int16_t>(x), static_cast<int16_t>(y));
                // The line includes both end points, so one less than the tick length gives
                // exactly that many pixels.
                LineTo(static_cast<int16_t>(x), static_cast<int16_t>(y - (kScaleTickLength - 1)));
                if (labels) {
                    // The pen's vertical position is the text baseline, so the descent is
                    // subtracted to keep descenders clear of the gap.
                    MoveTo(static_cast<int16_t>(x - width / 2),
                           static_cast<int16_t>(top - kScaleLabelGapAcross - font.descent));
                    DrawString(text);
                }
            } else {
                const int32_t y = offset == kScaleOnEdge ? bottom : top + offset;
                MoveTo(static_cast<int16_t>(x), static_cast<int16_t>(y));
                LineTo(static_cast<int16_t>(x), static_cast<int16_t>(y + (kScaleTickLength - 1)));
                if (labels) {
                    MoveTo(static_cast<int16_t>(x - width / 2),
                           static_cast<int16_t>(bottom + kScaleLabelGapAcross + font.leading +
                                                font.ascent));
                    DrawString(text);
                }
            }
        } else {
            // Vertical scales grow upward from the bottom, so the offset is subtracted.
            int32_t y = bottom - d;
            if (centreOnThumb) y -= info.fThumbHeight / 2;
            // Centres the text on the tick: ascent 9 and descent 3 put the baseline at y + 3, with
            // the text reaching from y - 6 to y + 6.
            const int32_t baseline = y + (font.ascent + font.descent) / 2 - font.descent;
            if (info.fScaleBefore) {
                const int32_t x = offset == kScaleOnEdge ? left : left + offset;
                MoveTo(static_cast<int16_t>(x), static_cast<int16_t>(y));
                LineTo(static_cast<int16_t>(x - (kScaleTickLength - 1)), static_cast<int16_t>(y));
                if (labels) {
                    // Subtracting the width lines the labels up at their right ends, beside the
                    // ticks.
                    MoveTo(static_cast<int16_t>(left - kScaleLabelGapSide - width),
                           static_cast<int16_t>(baseline));
                    DrawString(text);
                }
            } else {
                const int32_t x = offset == kScaleOnEdge ? right : left + offset;
                MoveTo(static_cast<int16_t>(x), static_cast<int16_t>(y));
                LineTo(static_cast<int16_t>(x + (kScaleTickLength - 1)), static_cast<int16_t>(y));
                if (labels) {
                    MoveTo(static_cast<int16_t>(right + kScaleLabelGapSide),
                           static_cast<int16_t>(baseline));
                    DrawString(text);
                }
            }
        }
        tickOffset += info.fPixelsPerStep;
        value += info.fStep;
    }
}
