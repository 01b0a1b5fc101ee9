// The geometry every look gives thermometers, rulers and dials: the range and options from the
// object's format text (or its precomputed range record), the value clamped into the range, the
// room the labels take, the indicator's position and whether a scale can be drawn; DrawScale
// then draws the tick marks and labels. A look draws in this order: ReadRange,
// ReserveLabelSpace, its thumb size into fThumbWidth and fThumbHeight, ComputeIndicator,
// ComputeScale, its own bar or thumb, DrawScale.
//
// Malformed ranges stay drawable: an empty or unreadable format gives zeros, a zero range puts
// the indicator at the start, and a zero, huge or not-a-number step leaves the scale out; no
// quotient is taken of a zero divisor and no real that is out of range becomes an integer.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>

class VIObj;
class VI_Handler;

// A scale is drawn only with at least one and at most this many steps, each at least 5 and at
// most this many pixels long.
constexpr double kScaleMaxSteps = 30000;
constexpr double kScaleMinStepPixels = 5;
constexpr double kScaleMaxStepPixels = 30000;
// Tick marks are this long; labels keep these distances from the inner rectangle.
constexpr int16_t kScaleTickLength = 4;
constexpr int16_t kScaleLabelGapAcross = 3;
constexpr int16_t kScaleLabelGapSide = 5;
// DrawScale's offset that puts the ticks on the inner rectangle's edge.
constexpr int16_t kScaleOnEdge = -1;

class VI_ThermoRulerInfo {
public:
    // Range, options, format and the value (the real value when the descriptor has one, else
    // the middle of the range), clamped into the range.
    void ReadRange(const VIObj& object);
    // fOuter and fInner are the descriptor's rectangle; fInner then loses the room the labels
    // need.
    void ReserveLabelSpace(const VIObj& object);
    // fVertical and fIndicator, from fInner, the thumb size and the value.
    void ComputeIndicator();
    // fPixelsPerStep, fStepCount, fStepPixels and fScaleValid.
    void ComputeScale();

    // The length along the axis that the indicator moves over: fInner without the thumb.
    int32_t TrackLength() const;

    Rect fOuter{};
    Rect fInner{};
    double fValue = 0;
    double fMinimum = 0;
    double fMaximum = 0;
    double fStep = 0;
    double fLabelStep = 0;
    double fPixelsPerStep = 0;
    int16_t fOptions = 0;
    Str31 fFormat{};
    uint8_t fShowTicks = 0;
    uint8_t fShowLabels = 0;
    uint8_t fScaleBefore = 0;
    uint8_t fVertical = 0;
    int16_t fIndicator = 0;
    uint8_t fScaleValid = 0;
    double fStepCount = 0;
    double fStepPixels = 0;
    int16_t fThumbWidth = 0;
    int16_t fThumbHeight = 0;
};

// The tick marks and labels of info's scale, only when ticks or labels are shown and the scale
// is valid. offset kScaleOnEdge puts the ticks on the inner rectangle's edge, any other value
// that far from its left (vertical) or top (horizontal) edge; noLabels leaves the labels out;
// centreOnThumb moves every tick by half the thumb.
void DrawScale(VI_Handler* handler, VIObj* object, const VI_ThermoRulerInfo& info, int16_t offset,
               bool noLabels, bool centreOnThumb);
