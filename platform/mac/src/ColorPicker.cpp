/*
 * Converts colours between 16-bit RGB and 16-bit hue, saturation and lightness, working in doubles
 * from 0 to 1. One direction takes the hue from the largest component; the other samples a single
 * curve at three points a third of a turn apart.
 */
#include <kzmac/ColorPicker.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kFull = 65535.0;
// A hue fraction counts a full turn as 65536, so that a turn wraps to 0.
constexpr double kTurn = 65536.0;

uint16_t Fraction(double unit) {
    return static_cast<uint16_t>(std::lround(std::clamp(unit, 0.0, 1.0) * kFull));
}

// t comes in at most a third of a turn outside 0 to 1, so a single wrap is enough.
double HueToComponent(double p, double q, double t) {
    if (t < 0) t += 1;
    if (t >= 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 1.0 / 2) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

} // namespace

extern "C" {

void RGB2HSL(const RGBColor* rColor, HSLColor* hColor) {
    if (!rColor || !hColor) return;
    const double r = rColor->red / kFull, g = rColor->green / kFull, b = rColor->blue / kFull;
    const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
    const double l = (hi + lo) / 2;
    HSLColor out{0, 0, Fraction(l)};
    if (hi > lo) {
        const double d = hi - lo;
        const double s = l > 0.5 ? d / (2 - hi - lo) : d / (hi + lo);
        double h;
        if (hi == r)
            h = (g - b) / d + (g < b ? 6 : 0);
        else if (hi == g)
            h = (b - r) / d + 2;
        else
            h = (r - g) / d + 4;
        // Pure blue has h = 4, giving 43691. Red 65535, green 0, blue 1 rounds to 65536, which the
        // remainder brings back to 0.
        const long turn = std::lround(h / 6 * kTurn);
        out.hue = static_cast<uint16_t>(turn % 65536);
        out.saturation = Fraction(s);
    }
    *hColor = out;
}

void HSL2RGB(const HSLColor* hColor, RGBColor* rColor) {
    if (!hColor || !rColor) return;
    const double h = hColor->hue / kTurn, s = hColor->saturation / kFull,
                 l = hColor->lightness / kFull;
    // Without saturation the lightness is copied, so a grey suffers no rounding.
    if (hColor->saturation == 0) {
        const uint16_t gray = hColor->lightness;
        *rColor = RGBColor{gray, gray, gray};
        return;
    }
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    const double p = 2 * l - q;
    *rColor =
        RGBColor{Fraction(HueToComponent(p, q, h + 1.0 / 3)), Fraction(HueToComponent(p, q, h)),
                 Fraction(HueToComponent(p, q, h - 1.0 / 3))};
}

} // extern "C"
