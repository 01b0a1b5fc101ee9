// The Platinum look's thermometers: a bevelled 14-pixel bar whose filled part has a ten-step
// gradient, and the scale of ticks and labels that thermometers and rulers share.
//
// The bar lies inside the geometry record's inner rectangle: a horizontal bar 1 pixel down
// without a scale, 8 with the scale before it and 3 with the scale after it; a vertical bar 1
// pixel in unless its scale comes after it. The scale divides its length into fLabelStep
// divisions (n + 1 ticks); fewer than one or more than kScaleMaxSteps divisions draw no scale.
#pragma once

#include <kzmac/QuickDraw.h>

#include <cstdint>

class VIObj;
class VI_Handler;
class VI_ThermoRulerInfo;

constexpr int16_t kThermometerBarThickness = 14;
// fOptions of a thermometer that is not drawn at all.
constexpr int16_t kThermometerHidden = 63;

// The bar of a thermometer within the record's inner rectangle.
Rect GetThermometerBar(const VI_ThermoRulerInfo& info);
// The bar inset by 2 split by the value into the empty part and the filled part (left or
// lower); a range that is not positive leaves the filled part empty (0, 0, 0, 0). Without a
// value a bar longer than 20 pixels is half full, a shorter one empty.
void GetThermometerRects(const VIObj& object, const VI_ThermoRulerInfo& info, Rect* empty,
                         Rect* filled);
// The filled part's gradient across its thickness: accent colours for the codes -1..-4, else
// shades of the code's colour.
void DrawThermometerFill(VI_Handler* handler, const Rect& filled, bool horizontal,
                         int32_t colorCode);
// Bevel, frame, empty well and filled part (enabled), or flat parts in the disabled colours.
void DrawThermometerBar(VI_Handler* handler, VIObj* object, const VI_ThermoRulerInfo& info);
// Ticks and labels along the record's inner rectangle (a ruler's inset by 8 along its length,
// a thermometer's by 2); only for a valid scale of 1 to kScaleMaxSteps divisions.
void DrawPlatinumScale(VI_Handler* handler, VIObj* object, const VI_ThermoRulerInfo& info);
