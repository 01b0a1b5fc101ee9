// The three parts of a bevel button that the base bevel drawing asks the theme look for: the
// inner and arrow rectangles, the pop-up arrow and the frame, each a theme button or arrow of
// the bevel's style.
#include <kzmac/Appearance.h>
#include <kzmac/QDPorts.h>

#include <algorithm>

#include "looks/core/PenMoves.h"
#include "looks/core/VIObj.h"
#include "looks/descriptions/VI_BevelInfoBlock.h"
#include "looks/theme/VI_Handler_MacTheme.h"

namespace {

using pen::I16;

// Bevel style codes the theme draws as its own buttons.
constexpr int32_t kStyleSquare = 0;
constexpr int32_t kStylePush = 2;
constexpr int32_t kStyleFlat = 3;
// Only the layout knows this style, and only without a menu; DrawBevelFrame and DrawBevelArrow
// draw nothing for it.
constexpr int32_t kStyleMargins = 4;
constexpr int32_t kStyleRound = 5;
constexpr int32_t kStyleArrow = 6;
constexpr int32_t kStyleBase = 7;
constexpr int32_t kStyleBevel = 8;
constexpr int32_t kStyleRoundedBevel = 9;
constexpr int32_t kStylePopUpBevel = 1969;
constexpr int32_t kStyleListHeader = 1970;
constexpr int32_t kStylePrimaryGroup = 1971;
constexpr int32_t kStyleDisclosure = 1972;

// Framework look colours of the arrows and the menu triangle: lit, and dimmed.
constexpr int32_t kFrameworkArrowLit = 10;
constexpr int32_t kFrameworkArrowDim = 21;
// The flat style's sticky fill and frame.
constexpr ThemeBrush kStickyFill = 34;
constexpr ThemeBrush kStickyFrame = 45;
// The pop-up bevel's arrow part: the main part stops this far from the right, the arrow part
// is the last 10 pixels, the triangle 5 wide sits in the last 11 (10 beside an arrow part).
constexpr int16_t kPopUpMainCut = 11;
constexpr int16_t kPopUpArrowPart = 10;
constexpr int16_t kPopUpTriangleWidth = 5;

// The two toggle types, whose set value the flat style shows with a fill and frame.
bool IsSticky(const VIObj* object) {
    return object->fObjectType == kVITypeBevelToggle || object->fObjectType == kVITypeBevelToggle2;
}

// Layout asks with this fixed state, so the content rectangle does not depend on whether the
// button is pressed, set or disabled.
ThemeButtonDrawInfo ActiveInfo() {
    return ThemeButtonDrawInfo{kThemeStateActive, kThemeButtonOff, kThemeAdornmentNone};
}

// The result starts as the whole rectangle, which is what remains if the theme writes no bounds.
Rect ContentBounds(const Rect& r, ThemeButtonKind kind) {
    const ThemeButtonDrawInfo info = ActiveInfo();
    Rect out = r;
    GetThemeButtonContentBounds(&r, kind, &info, &out);
    return out;
}

// A rectangle of width x height centred in r the way the theme centres its fixed-size parts.
Rect CentredIn(const Rect& r, int32_t width, int32_t height) {
    Rect out = r;
    // A width of 13 in a rectangle from 0 to 30 runs from 8 to 21. A part larger than the
    // rectangle sticks out on both sides instead of being shrunk.
    out.left = I16(int32_t(r.left) + (int32_t(r.right) - r.left - width) / 2);
    out.right = I16(int32_t(out.left) + width);
    out.top = I16(int32_t(r.top) + (int32_t(r.bottom) - r.top - height) / 2);
    out.bottom = I16(int32_t(out.top) + height);
    return out;
}

// The value starts at 0, so a metric the theme does not fill in reads as 0.
int32_t Metric(ThemeMetric metric) {
    int32_t value = 0;
    GetThemeMetric(metric, &value);
    return value;
}

// The widths 3, 5, 7 and 9 that LayoutBevel gives the arrow rectangle map to the arrow of the same
// size; widths in between take the next size up.
ThemePopupArrowSize ArrowSizeForWidth(int32_t width) {
    if (width <= 3) return kThemeArrow3pt;
    if (width <= 5) return kThemeArrow5pt;
    if (width <= 8) return kThemeArrow7pt;
    return kThemeArrow9pt;
}

} // namespace

// Fills the description's arrow and button parts and, when the caller wants it, the inner
// rectangle. The paths handed to a base layout return early and leave all of these to it.
void VI_Handler_MacTheme::LayoutBevel(Rect* inner, VIObj* object, VI_BevelInfoBlock* description) {
    if (!object || !description) {
        VI_Handler_Platinum::LayoutBevel(inner, object, description);
        return;
    }
    const Rect r = object->fBounds;
    Rect in = r;
    Rect arrow{};
    const int32_t style = description->fStyleCode;
    if (style == kStyleBase || style == kStylePopUpBevel) {
        // With a menu these two styles follow the base layout completely; without one they are
        // simply inset by 2 below.
        if (description->fMenuMode != kBevelNoMenu) {
            VI_Handler::LayoutBevel(inner, object, description);
            return;
        }
        InsetRect(&in, 2, 2);
    } else if (description->fMenuMode != kBevelNoMenu) {
        // Only these three styles have a theme content area; square and flat bevels keep the full
        // bounds and place the arrow from those.
        if (style == kStylePush) in = ContentBounds(r, kThemePushButton);
        if (style == kStyleBevel) in = ContentBounds(r, kThemeBevelButton);
        if (style == kStyleRoundedBevel) in = ContentBounds(r, kThemeRoundedBevelButton);
        const int32_t height = int32_t(r.bottom) - r.top;
        if (style == kStyleSquare || style == kStylePush || style == kStyleFlat ||
            style == kStyleBevel || style == kStyleRoundedBevel) {
            // The arrow grows with the height of the whole button, not of its content area, and
            // the flat style stops at 7.
            const int32_t s = height < 20           ? 3
                              : height < 32         ? 5
                              : height < 48         ? 7
                              : style == kStyleFlat ? 7
                                                    : 9;
            // Sits in the bottom right corner, 2 pixels from both edges. With height 24, s is 5:
            // an inner rectangle ending at right 80, bottom 24 gives 73 to 78 across and 19 to 22
            // down.
            arrow = Rect{I16(in.bottom - s / 2 - 3), I16(in.right - s - 2), I16(in.bottom - 2),
                         I16(in.right - 2)};
        } else if (style == kStyleListHeader) {
            // Nine pixels wide, matching the fixed 9-point arrow that DrawBevelArrow uses for this
            // style, and as high as the header.
            arrow = Rect{in.top, I16(in.right - 13), in.bottom, I16(in.right - 4)};
        } else {
            in = r;
        }
    } else {
        // Without a menu the arrow rectangle stays empty.
        switch (style) {
        case kStylePush:
            in = ContentBounds(r, kThemePushButton);
            break;
        case kStyleMargins:
            InsetRect(&in, description->fMarginH, description->fMarginV);
            break;
        case kStyleBevel:
            in = ContentBounds(r, kThemeBevelButton);
            break;
        case kStyleRoundedBevel:
            in = ContentBounds(r, kThemeRoundedBevelButton);
            break;
        // The remaining styles use the full bounds as their inner rectangle.
        default:
            break;
        }
    }
    // Stored without a menu too, so an empty rectangle replaces whatever an earlier layout left.
    // The button part is the whole button, with the arrow lying inside it.
    description->fArrowPartBounds = arrow;
    description->fButtonPartBounds = r;
    if (inner) *inner = in;
}

// The unnamed argument is ignored: each arrow drawn here points down. An arrow is lit only when
// the bevel is enabled and its object is also drawn active.
void VI_Handler_MacTheme::DrawBevelArrow(VIObj* object, const Rect* arrow, int32_t, bool enabled,
                                         int32_t styleCode) {
    if (!object || !arrow) return;
    const bool lit = enabled && IsDrawnActive(object);
    const ThemeDrawState state = lit ? kThemeStateActive : kThemeStateInactive;
    switch (styleCode) {
    case kStyleFlat:
    case kStyleBevel:
    case kStyleRoundedBevel:
    case kStylePopUpBevel:
        SetForeFromFramework(lit ? kFrameworkArrowLit : kFrameworkArrowDim);
        // The arrow size follows the width of the rectangle passed in, so it agrees with the size
        // chosen at layout.
        DrawThemePopupArrow(arrow, kThemeArrowDown,
                            ArrowSizeForWidth(int32_t(arrow->right) - arrow->left), state, nullptr,
                            0);
        return;
    case kStyleListHeader:
        // The arrow shows only while the value is 0; for the values 1 and 2 DrawBevelFrame
        // expresses the state through the header button itself.
        if (object->fValue != 0) return;
        SetForeFromFramework(lit ? kFrameworkArrowLit : kFrameworkArrowDim);
        DrawThemePopupArrow(arrow, kThemeArrowDown, kThemeArrow9pt, state, nullptr, 0);
        return;
    default:
        return;
    }
}

// Cases that break only choose a kind and perhaps a smaller rectangle for the shared button call
// at the end; cases that return have done their own drawing. The state argument is merely passed
// on to the base look, while the theme styles read the object's fState.
void VI_Handler_MacTheme::DrawBevelFrame(VIObj* object, const Rect* rect, int32_t state,
                                         bool enabled, int32_t styleCode, int32_t menuMode) {
    if (!object || !rect) return;
    const bool active = IsDrawnActive(object);
    ThemeButtonDrawInfo info{kThemeStateActive, kThemeButtonOff, kThemeAdornmentNone};
    Rect r = *rect;
    ThemeButtonKind kind = kThemePushButton;
    switch (styleCode) {
    case kStylePush:
        kind = kThemePushButton;
        break;
    case kStyleRound: {
        const int32_t large = Metric(kThemeMetricLargeRoundButtonSize);
        // The large button must be strictly smaller than the rectangle both ways: if the metric is
        // 25, a 25 x 30 rectangle gets the small kind and a 26 x 26 one the large kind.
        const bool fits = large < int32_t(r.right) - r.left && large < int32_t(r.bottom) - r.top;
        kind = fits ? kThemeLargeRoundButton : kThemeRoundButton;
        break;
    }
    case kStyleArrow: {
        // The one metric serves as both width and height, giving a centred square whatever the
        // bevel's shape.
        const int32_t side = Metric(kThemeMetricPopupButtonHeight);
        r = CentredIn(r, side, side);
        kind = kThemeArrowButton;
        break;
    }
    case kStyleBevel:
        kind = kThemeBevelButton;
        break;
    case kStyleRoundedBevel:
        kind = kThemeRoundedBevelButton;
        break;
    case kStyleDisclosure:
        r = CentredIn(r, Metric(kThemeMetricDisclosureTriangleWidth),
                      Metric(kThemeMetricDisclosureTriangleHeight));
        kind = kThemeDisclosureButton;
        if (menuMode != kBevelNoMenu) info.adornment = kThemeAdornmentRightToLeft;
        break;
    case kStyleFlat:
        // A flat bevel has no frame unless it is a toggle that is set.
        if (IsSticky(object) && object->fValue != 0) {
            // The theme brush must be in place before EraseRect, which paints with the port's
            // background. Fill and frame cover the object's own bounds, not the rectangle passed
            // in.
            SetThemeBackground(kStickyFill, ColorDepth(object), IsColorDevice(object));
            EraseRect(&object->fBounds);
            SetThemePen(kStickyFrame, ColorDepth(object), IsColorDevice(object));
            FrameRect(&object->fBounds);
        }
        return;
    case kStyleBase:
        VI_Handler::DrawBevelFrame(object, rect, state, enabled, styleCode, menuMode);
        return;
    case kStylePopUpBevel: {
        const ThemeButtonValue value = object->fValue != 0 ? kThemeButtonOn : kThemeButtonOff;
        ThemeDrawState main = kThemeStateActive, part = kThemeStateActive;
        bool drawMain = true;
        switch (object->fState) {
        case kVIStatePressed:
            main = kThemeStatePressed;
            break;
        case kVIStateNormal:
        case kVIStateMenuPressed:
            // A set or force-active object keeps both parts active and drawn, even while its menu
            // is pressed.
            if (object->fValue != 0 || object->fForceActive) break;
            if (object->fState == kVIStateNormal) {
                // An unset bevel at rest shows no button at all, only the menu triangle drawn
                // further down.
                drawMain = false;
            } else {
                // A pressed menu darkens the arrow part; the main part joins it only when the
                // whole button is the menu.
                part = kThemeStatePressed;
                main = menuMode != kBevelWholeMenu ? kThemeStateActive : kThemeStatePressed;
            }
            break;
        default:
            break;
        }
        if (drawMain) {
            Rect arrowPart = r;
            if (menuMode == kBevelArrowMenu) {
                // With the right edge at 100 the main part ends at 89 and the arrow part runs from
                // 90 to 100, leaving one pixel between them.
                r.right = I16(r.right - kPopUpMainCut);
                arrowPart.left = I16(arrowPart.right - kPopUpArrowPart);
            }
            // Applied after the switch, so a background window overrides pressed as well as
            // active.
            if (!active) main = part = kThemeStateInactive;
            const ThemeButtonDrawInfo mainInfo{main, value, kThemeAdornmentNone};
            DrawThemeButton(&r, kThemeBevelButton, &mainInfo, nullptr, nullptr, nullptr, 0);
            if (menuMode == kBevelArrowMenu) {
                const ThemeButtonDrawInfo partInfo{part, value, kThemeAdornmentNone};
                DrawThemeButton(&arrowPart, kThemeBevelButton, &partInfo, nullptr, nullptr, nullptr,
                                0);
            }
        }
        // Outside the drawMain test, so a resting bevel without a frame still shows that it has a
        // menu.
        if (menuMode != kBevelNoMenu) {
            // Starts again from the caller's rectangle, because r may have been narrowed to the
            // main part.
            Rect triangle = *rect;
            triangle.left = I16(triangle.right -
                                (menuMode == kBevelArrowMenu ? kPopUpArrowPart : kPopUpMainCut));
            SetForeFromFramework(enabled && active ? kFrameworkArrowLit : kFrameworkArrowDim);
            DrawDownTriangle(&triangle, kPopUpTriangleWidth, false);
        }
        return;
    }
    case kStyleListHeader: {
        // Only the value 1 shows the header as on; the value 2 leaves it off and adds the sort-up
        // adornment instead.
        info.value = object->fValue == 1 ? kThemeButtonOn : kThemeButtonOff;
        if (object->fValue == 2) info.adornment = kThemeAdornmentHeaderButtonSortUp;
        // Headers are drawn active whatever the enabled argument or the window says.
        info.state = kThemeStateActive;
        DrawThemeButton(&r, kThemeListHeaderButton, &info, nullptr, nullptr, nullptr, 0);
        return;
    }
    case kStylePrimaryGroup:
        // Takes the object's bounds and the look's general draw state, so neither the rectangle
        // nor the enabled argument has a say.
        DrawThemePrimaryGroup(&object->fBounds, GetThemeDrawState(object));
        return;
    default:
        return;
    }
    // The theme's own bevel states: 0 disabled, 7 enabled in a background window, else active
    // or pressed.
    info.value = object->fValue != 0 ? kThemeButtonOn : kThemeButtonOff;
    // The order decides which state wins: a disabled button in a background window is inactive,
    // not unavailable, and a pressed one there is still unavailable.
    info.state = !enabled                            ? kThemeStateInactive
                 : !active                           ? kThemeStateUnavailable
                 : object->fState == kVIStatePressed ? kThemeStatePressed
                                                     : kThemeStateActive;
    // By now r may be the centred square or triangle area chosen above, not the caller's full
    // rectangle.
    DrawThemeButton(&r, kind, &info, nullptr, nullptr, nullptr, 0);
}
