// The Platinum look's rulers and dials.
//
// A ruler is a 7-pixel grooved track across the record's inner rectangle, a shaded thumb at the
// indicator and the scale the thermometers use. With ticks or labels the thumb is a 14-pixel
// polygon pointing at the scale; without them a 12-pixel rounded square.
//
// A dial is the upper half of the ellipse inscribed in a rectangle twice the object's height:
// the part up to the value's angle in the face colour, the rest in gray, a needle from the rim
// to the middle of the base, a shaded rim and a base line. The angle is 0 for a range that is
// not positive, so an empty format draws an empty dial instead of dividing by zero.
//
// Thumbs and dials take their colours from the back colour code: the accent colours for -1..-4,
// otherwise shades of the code's 0xRRGGBB colour with the lightness of the matching gray.
#pragma once

#include <kzmac/QuickDraw.h>

#include <cstdint>

class VIObj;
class VI_Handler;
class VI_ThermoRulerInfo;

constexpr int16_t kRulerTrackThickness = 7;
// Thumb sizes with a scale (pointed) and without one (square).
constexpr int16_t kRulerPointedThumb = 14;
constexpr int16_t kRulerSquareThumb = 12;
// fOptions of a ruler that is not drawn at all.
constexpr int16_t kRulerHidden = 63;

// The track: 7 pixels thick, placed by the scale's side; grooved when enabled.
Rect GetRulerTrack(const VI_ThermoRulerInfo& info);
void DrawRulerTrack(VI_Handler* handler, VIObj* object, const VI_ThermoRulerInfo& info);
// The thumb's rectangle at the indicator. Sets the thumb size into the record and computes its
// indicator and scale again. A range whose maximum is below its minimum (or is not a number)
// gives an empty thumb (0, 0, 0, 0).
void GetRulerThumbRect(VI_Handler* handler, VIObj* object, VI_ThermoRulerInfo* info,
                       Rect* thumb);
// The thumb with its bevel and grip (enabled), or flat in the disabled colours.
void DrawRulerThumb(VI_Handler* handler, VIObj* object, VI_ThermoRulerInfo* info);
// The point of the ellipse inscribed in rect at angle degrees (0 at 3 o'clock, growing
// clockwise on the screen).
void PointOnEllipse(VI_Handler* handler, const Rect& rect, int32_t angle, Point* point);
// The dial's angle, 0..180 degrees: 0 when the range is not positive or the value is not a
// number.
int16_t DialAngle(const VI_ThermoRulerInfo& info);
