// The theme look's static shapes: rectangles and lines drawn with the theme's bevel pens, the
// separator straightened to a line, and the group box as the theme's primary group under a
// theme title.
#include <kzmac/Appearance.h>
#include <kzmac/CFString.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDPorts.h>

#include <algorithm>

#include "looks/core/Justification.h"
#include "looks/core/LineInRect.h"
#include "looks/core/PenMoves.h"
#include "looks/core/VIObj.h"
#include "looks/theme/VI_Handler_MacTheme.h"
#include "shell/globals/ShellServices.h"
#include "shell/globals/StartupValues.h"
#include "toolbox/system/SystemVersion.h"

namespace {

using pen::Dot;
using pen::I16;
using pen::On;
using pen::Seg;

// The line styles of shapes.
constexpr int16_t kShapePlain = 1;
constexpr int16_t kShapeGray = 2;
constexpr int16_t kShapeRaised = 3;
constexpr int16_t kShapeSunken = 4;
constexpr int16_t kShapeTriple = 5; // rectangles: three frames; lines: a groove

// The group box's title keeps this far from the side it is justified to, and its frame is cut
// this much wider than the text.
constexpr int32_t kGroupTitleInset = 12;
constexpr int16_t kGroupTitleGap = 3;

// The group box is drawn in one state, whatever the object's enabled and activation states.
constexpr ThemeDrawState kGroupDrawState = 2;

// The theme's bevel pens of an object: light and dark (active or inactive), the white light
// (white on 10.3, the light pen before) and the dialog background.
constexpr ThemeBrush kBevelLightActive = kThemeBrushBevelActiveLight;
constexpr ThemeBrush kBevelDarkActive = kThemeBrushBevelActiveDark;
constexpr ThemeBrush kBevelLightInactive = kThemeBrushBevelInactiveLight;
constexpr ThemeBrush kBevelDarkInactive = kThemeBrushBevelInactiveDark;

bool SystemIs103() {
    return GetSystemVersion() >= kMacOSX103SystemVersion;
}

class ThemePens {
public:
    ThemePens(bool active, int16_t depth) : fActive(active), fDepth(depth) {}
    void Light() const {
        SetThemePen(fActive ? kBevelLightActive : kBevelLightInactive, fDepth, fDepth > 7);
    }
    void Dark() const {
        SetThemePen(fActive ? kBevelDarkActive : kBevelDarkInactive, fDepth, fDepth > 7);
    }
    void WhiteLight() const {
        if (SystemIs103())
            SetThemePen(kThemeBrushWhite, fDepth, fDepth > 7);
        else
            Light();
    }
    void Background() const {
        RGBColor color{};
        const ThemeBrush brush =
            fActive ? kThemeBrushDialogBackgroundActive : kThemeBrushDialogBackgroundInactive;
        GetThemeBrushAsColor(brush, fDepth, fDepth > 7, &color);
        RGBForeColor(&color);
    }

private:
    bool fActive;
    int16_t fDepth;
};

void Recompute(VIObj* object) {
    object->fWidth = I16(int32_t(object->fBounds.right) - object->fBounds.left);
    object->fHeight = I16(int32_t(object->fBounds.bottom) - object->fBounds.top);
}

} // namespace

void VI_Handler_MacTheme::DrawRectangle(VIObj* object) {
    const ThemePens pens(IsDrawnActive(object), ColorDepth(object));
    const Rect b = object->fBounds;
    const int32_t top = b.top, left = b.left, bottom = b.bottom, right = b.right;
    switch (object->fStyle) {
    case kShapeRaised:
    case kShapeSunken: {
        const bool raised = object->fStyle == kShapeRaised;
        raised ? pens.WhiteLight() : pens.Dark();
        Seg(left, top, right - 2, top);
        Seg(left, top, left, bottom - 2);
        raised ? pens.Dark() : pens.WhiteLight();
        Seg(left + 1, bottom - 1, right - 1, bottom - 1);
        On(right - 1, top + 1);
        InsetRect(&object->fBounds, 1, 1);
        Recompute(object);
        return;
    }
    case kShapeTriple: {
        pens.Dark();
        FrameRect(&b);
        Rect outside = b;
        InsetRect(&outside, -2, -2);
        pens.Background();
        FrameRect(&outside);
        InsetRect(&outside, -1, -1);
        pens.Light();
        FrameRect(&outside);
        InsetRect(&object->fBounds, 4, 4);
        Recompute(object);
        return;
    }
    default:
        FrameRect(&b);
        return;
    }
}

void VI_Handler_MacTheme::DrawLine(VIObj* object) {
    Rect r = object->fBounds;
    if (object->fLineDirection) std::swap(r.top, r.bottom);
    const int32_t top = r.top, left = r.left, bottom = r.bottom, right = r.right;
    const bool vertical = left == right;
    const bool horizontal = top == bottom;
    switch (object->fStyle) {
    case kShapePlain:
    case kShapeGray: {
        if (object->fStyle == kShapeGray) {
            Pattern gray{};
            GetQDGlobalsGray(&gray);
            PenPat(&gray);
        }
        PenState pen{};
        GetPenState(&pen);
        // The stroke's own rule draws the rising diagonal from the direction flag, so it takes
        // the object's rectangle as it is; a straight line is made one pen thick across.
        Rect across = object->fBounds;
        if (horizontal)
            across.bottom = I16(across.bottom + pen.pnSize.v);
        else if (vertical)
            across.right = I16(across.right + pen.pnSize.h);
        DrawLineInRect(across, pen.pnSize.h, pen.pnSize.v, object->fLineDirection & kLineRising);
        return;
    }
    case kShapeRaised:
    case kShapeSunken: {
        const ThemePens pens(IsDrawnActive(object), ColorDepth(object));
        const bool raised = object->fStyle == kShapeRaised;
        if (vertical) {
            raised ? pens.Light() : pens.Dark();
            Seg(left, top, left, bottom - 1);
            raised ? pens.Dark() : pens.Light();
            Seg(left + 1, top + 1, left + 1, bottom);
        } else if (horizontal) {
            raised ? pens.Light() : pens.Dark();
            Seg(left, top, right - 1, top);
            raised ? pens.Dark() : pens.Light();
            Seg(left + 1, top + 1, right, top + 1);
        } else {
            Seg(left, top, right, bottom);
        }
        return;
    }
    case kShapeTriple: {
        const ThemePens pens(IsDrawnActive(object), ColorDepth(object));
        if (object->fWidth == 0) {
            pens.Light();
            Seg(left + 1, top, left, top);
            On(left, bottom - 1);
            pens.Background();
            Seg(left + 1, top + 1, left + 1, bottom - 1);
            pens.Dark();
            Seg(left + 1, bottom, left + 2, bottom);
            Seg(left + 2, top + 1, left + 2, bottom);
        } else if (object->fHeight == 0) {
            pens.Light();
            Seg(left, top + 1, left, top);
            On(right - 1, top);
            pens.Background();
            Seg(left + 1, top + 1, right - 1, top + 1);
            pens.Dark();
            Seg(left + 1, top + 2, right, top + 2);
            Dot(right, top + 1);
        } else {
            pens.Dark();
            Seg(left + 2, top + 1, right, bottom);
            pens.Light();
            Seg(left + 4, top, right + 4, bottom);
        }
        return;
    }
    default:
        return;
    }
}

void VI_Handler_MacTheme::DrawSeparator(VIObj* object) {
    if (object->fStyle == 0) return;
    StraightenToLine(object);
    object->fLineDirection = 0;
    DrawLine(object);
}

void VI_Handler_MacTheme::DrawGroupBox(VIObj* object) {
    Handle title = static_cast<Handle>(object->fData);
    if (!title) {
        DrawThemePrimaryGroup(&object->fBounds, kGroupDrawState);
        return;
    }
    Rect t = object->fBounds;
    const int16_t justification = ResolveJustification(object->fJustification);
    if (justification == kJustificationLeft) t.left = I16(t.left + kGroupTitleInset);
    if (justification == kJustificationRight) t.right = I16(t.right - kGroupTitleInset);

    const Size size = GetHandleSize(title);
    const bool empty = size <= 0;
    CFStringRef text = nullptr;
    if (!empty) {
        const SignedByte state = HGetState(title);
        HLock(title);
        text = CFStringCreateWithBytes(nullptr, reinterpret_cast<const uint8_t*>(*title), size,
                                       object->GetTitleEncoding(), false);
        HSetState(title, state);
    }
    // An empty title still places the frame as for a line of text.
    if (!text) text = CFStringCreateWithCString(nullptr, "A", kCFStringEncodingMacRoman);
    const bool hasText = !empty && text;
    Point dims{0, 0};
    int16_t baseline = 0;
    GetThemeTextDimensions(text, kThemeCurrentPortFont, kGroupDrawState, false, &dims, &baseline);
    const int32_t room = int32_t(t.right) - t.left;
    if (hasText && dims.h > room) {
        CFMutableStringRef shorter = CFStringCreateMutableCopy(nullptr, 0, text);
        if (shorter) {
            TruncateThemeText(shorter, kThemeCurrentPortFont, kGroupDrawState,
                              I16(std::max<int32_t>(room, 0)), truncEnd, nullptr);
            CFRelease(text);
            text = shorter;
            GetThemeTextDimensions(text, kThemeCurrentPortFont, kGroupDrawState, false, &dims,
                                   &baseline);
        }
    }
    const int32_t h = dims.v, w = dims.h;
    t.bottom = I16(int32_t(t.top) + h);
    if (hasText) {
        if (object->fForeColor == FormColor::kAutomaticFore)
            SetThemeTextColor(kThemeTextColorDialogActive, ColorDepth(object),
                              IsColorDevice(object));
        DrawThemeTextBox(text, kThemeCurrentPortFont, kGroupDrawState, false, &t, justification,
                         nullptr);
    }
    if (text) CFRelease(text);

    if (justification == kJustificationLeft) {
        t.right = I16(int32_t(t.left) + w);
    } else if (justification == kJustificationRight) {
        t.left = I16(int32_t(t.right) - w);
    } else if (justification == kJustificationCentre) {
        t.left = I16(int32_t(t.left) + (int32_t(t.right) - t.left - w) / 2);
        t.right = I16(int32_t(t.left) + w);
    }
    t.left = I16(t.left - kGroupTitleGap);
    t.right = I16(t.right + kGroupTitleGap);

    const bool on103 = SystemIs103();
    if (!on103 && ShellDialogs().IsDrivingBuiltInDialog()) return;

    Rect frame = object->fBounds;
    frame.top = I16(on103 ? int32_t(frame.top) + h + 1 : int32_t(frame.top) + baseline + h - 1);
    RgnHandle saved = NewRgn();
    RgnHandle cut = NewRgn();
    if (hasText && saved && cut) {
        GetClip(saved);
        RectRgn(cut, &t);
        DiffRgn(saved, cut, cut);
        SetClip(cut);
    }
    DrawThemePrimaryGroup(&frame, kGroupDrawState);
    if (hasText && saved && cut) SetClip(saved);
    if (cut) DisposeRgn(cut);
    if (saved) DisposeRgn(saved);
}
