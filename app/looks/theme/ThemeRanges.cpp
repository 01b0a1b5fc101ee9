// The theme look's range objects: thermometers as progress bars, rulers as sliders and scroll
// bars, each one theme track.
#include "looks/theme/ThemeRanges.h"

#include <kzmac/Appearance.h>
#include <kzmac/QuickDraw.h>

#include <cmath>

#include "looks/core/PenMoves.h"
#include "looks/core/VIObj.h"
#include "looks/core/VI_ThermoRulerInfo.h"
#include "looks/platinum/PlatinumThermometers.h"
#include "looks/theme/VI_Handler_MacTheme.h"

int32_t TruncateRangeReal(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

namespace {

using pen::I16;

// Range options: the scale's ticks or labels are shown, and come before the bar.
constexpr int16_t kRangeScaleFirst = 0x01;
constexpr int16_t kRangeShowTicks = 0x02;
constexpr int16_t kRangeShowLabels = 0x10;

// Progress bars are 14 thick (medium) until 20 pixels of room, then 20 (large); sliders 12
// (small) until 18, then 18 (medium).
constexpr int32_t kProgressMedium = 14;
constexpr int32_t kProgressLarge = 20;
constexpr int32_t kSliderSmall = 12;
constexpr int32_t kSliderMedium = 18;
// The room the scale takes before a progress bar: first, or after it.
constexpr int16_t kScaleFirstRoom = 8;
constexpr int16_t kScaleAfterRoom = 3;

ThemeTrackEnableState EnableState(VI_Handler_MacTheme* handler, VIObj* object) {
    if (!(object->fFlags & kVIFlagEnabled)) return kThemeTrackDisabled;
    return handler->IsDrawnActive(object) ? kThemeTrackActive : kThemeTrackInactive;
}

void ReadLimits(const VI_ThermoRulerInfo& info, ThemeTrackDrawInfo* track) {
    track->min = TruncateRangeReal(info.fMinimum);
    track->max = TruncateRangeReal(info.fMaximum);
    track->value = TruncateRangeReal(info.fValue);
    track->reserved = 0;
}

} // namespace

void VI_Handler_MacTheme::DrawThermometer(VIObj* object) {
    VI_ThermoRulerInfo info;
    info.ReadRange(*object);
    info.ReserveLabelSpace(*object);
    info.ComputeIndicator();
    info.ComputeScale();
    if (info.fOptions == kThermometerHidden) return;
    const bool scaleShown = (info.fOptions & (kRangeShowTicks | kRangeShowLabels)) != 0;
    const bool scaleFirst = (info.fOptions & kRangeScaleFirst) != 0;
    const bool vertical = info.fVertical != 0;
    const bool ruler = object->fKind == kVIKindRuler;

    ThemeTrackDrawInfo track{};
    Rect& r = track.bounds;
    r = info.fInner;
    ReadLimits(info, &track);
    track.enableState = EnableState(this, object);
    if (!ruler) {
        if (!vertical) {
            track.attributes = kThemeTrackHorizontal;
            if (scaleShown) {
                r.top = I16(r.top + (scaleFirst ? kScaleFirstRoom : kScaleAfterRoom));
            } else {
                r.top = I16(r.top + 1);
                r.left = I16(r.left + 1);
                r.right = I16(r.right - 3);
            }
            const bool medium = int32_t(r.bottom) - r.top < kProgressLarge;
            r.bottom = I16(int32_t(r.top) + (medium ? kProgressMedium : kProgressLarge));
            track.kind = medium ? kThemeMediumProgressBar : kThemeLargeProgressBar;
        } else {
            track.attributes = 0;
            if (scaleShown) {
                r.left = I16(r.left + (scaleFirst ? kScaleFirstRoom : kScaleAfterRoom));
            } else {
                r.left = I16(r.left + 1);
                r.top = I16(r.top + 1);
                r.bottom = I16(r.bottom - 3);
            }
            const bool medium = int32_t(r.right) - r.left < kProgressLarge;
            r.right = I16(int32_t(r.left) + (medium ? kProgressMedium : kProgressLarge));
            track.kind = medium ? kThemeMediumProgressBar : kThemeLargeProgressBar;
        }
        track.trackInfo.progress.phase = 0;
    } else {
        InsetRect(&r, 2, 2);
        const int32_t across = vertical ? int32_t(r.right) - r.left : int32_t(r.bottom) - r.top;
        const bool small = across < kSliderMedium;
        const int32_t thickness = small ? kSliderSmall : kSliderMedium;
        if (vertical)
            r.right = I16(int32_t(r.left) + thickness);
        else
            r.bottom = I16(int32_t(r.top) + thickness);
        track.kind = small ? kThemeSmallSlider : kThemeMediumSlider;
        track.attributes = vertical ? kThemeTrackRightToLeft : kThemeTrackHorizontal;
        info.fThumbWidth = I16(thickness);
        info.fThumbHeight = I16(thickness);
        info.ComputeIndicator();
        info.ComputeScale();
        track.attributes |= kThemeTrackShowThumb;
        track.trackInfo.slider.thumbDir = !scaleShown  ? kThemeThumbPlain
                                          : scaleFirst ? kThemeThumbUpward
                                                       : kThemeThumbDownward;
        track.trackInfo.slider.pressState = kThemeTrackNothingPressed;
    }
    DrawThemeTrack(&track, nullptr, nullptr, 0);
    DrawScale(this, object, info, kScaleOnEdge, false, ruler);
}

void VI_Handler_MacTheme::DrawRuler(VIObj* object) {
    DrawThermometer(object);
}

void VI_Handler_MacTheme::DrawScrollBar(VIObj* object) {
    VI_ThermoRulerInfo info;
    info.ReadRange(*object);
    ThemeTrackDrawInfo track{};
    ReadLimits(info, &track);
    track.kind = kThemeMediumScrollBar;
    const bool horizontal = object->fWidth > object->fHeight;
    track.attributes = kThemeTrackShowThumb | (horizontal ? kThemeTrackHorizontal : 0);
    track.enableState = kThemeTrackActive;
    track.trackInfo.scrollbar.viewsize = 0;
    track.trackInfo.scrollbar.pressState = kThemeTrackNothingPressed;
    DrawThemeScrollBarArrows(&object->fBounds, kThemeTrackActive, kThemeTrackNothingPressed,
                             horizontal, &track.bounds);
    DrawThemeTrack(&track, nullptr, nullptr, 0);
}
