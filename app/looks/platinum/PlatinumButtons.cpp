// The Platinum look's push buttons: the shaded default ring, the round outline and face, the
// centred title and the raised or pressed bevel.
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>

#include "looks/core/VIObj.h"
#include "looks/platinum/PlatinumColors.h"
#include "looks/platinum/VI_Handler_Platinum.h"

namespace {

// The default ring lies this far outside the button.
constexpr int16_t kDefaultRingOutset = 3;
constexpr int16_t kDefaultRingCorner = 11;
constexpr int16_t kOutlineCorner = 8;
constexpr int16_t kFaceCorner = 4;
constexpr int16_t kDisabledRingPen = 4;
// The title is clipped to the button inset by this much when it does not fit.
constexpr int16_t kTitleInset = 4;

int16_t I16(int32_t v) {
    return static_cast<int16_t>(v);
}

void Level(uint16_t gray) {
    const RGBColor c{gray, gray, gray};
    RGBForeColor(&c);
}

void BackLevel(uint16_t gray) {
    const RGBColor c{gray, gray, gray};
    RGBBackColor(&c);
}

void Seg(int32_t h1, int32_t v1, int32_t h2, int32_t v2) {
    MoveTo(I16(h1), I16(v1));
    LineTo(I16(h2), I16(v2));
}

void Dot(int32_t h, int32_t v) {
    Seg(h, v, h, v);
}

// The colours of the port, put back when the scope ends.
class ColorScope {
public:
    ColorScope() { SaveColors(&fFore, &fBack); }
    ~ColorScope() { RestoreColors(fFore, fBack); }
    ColorScope(const ColorScope&) = delete;
    ColorScope& operator=(const ColorScope&) = delete;

private:
    RGBColor fFore, fBack;
};

void DrawDefaultRing(const Rect& r, bool enabled) {
    ColorScope colours;
    Rect ring = r;
    InsetRect(&ring, -kDefaultRingOutset, -kDefaultRingOutset);
    if (!enabled) {
        PenSize(kDisabledRingPen, kDisabledRingPen);
        Level(0xBBBB);
        FrameRoundRect(&ring, kDefaultRingCorner, kDefaultRingCorner);
        PenSize(1, 1);
        Level(0x8888);
        FrameRoundRect(&ring, kDefaultRingCorner, kDefaultRingCorner);
        return;
    }
    ForeColor(blackColor);
    FrameRoundRect(&ring, kDefaultRingCorner, kDefaultRingCorner);
    const int32_t L = ring.left, T = ring.top, Rt = ring.right, B = ring.bottom;
    Level(0xDDDD);
    Seg(L + 1, B - 5, L + 1, T + 3);
    Seg(L + 1, T + 3, L + 3, T + 1);
    Seg(L + 2, T + 3, L + 4, T + 1);
    Seg(L + 4, T + 1, Rt - 5, T + 1);
    Level(0xAAAA);
    Seg(L + 2, B - 4, L + 2, T + 4);
    Seg(L + 2, T + 4, L + 4, T + 2);
    Seg(L + 4, T + 2, Rt - 4, T + 2);
    Seg(Rt - 4, T + 2, Rt - 4, T + 3);
    Dot(Rt - 4, T + 3);
    Seg(Rt - 3, T + 3, Rt - 3, B - 5);
    Seg(Rt - 3, B - 5, Rt - 5, B - 3);
    Seg(Rt - 5, B - 3, L + 3, B - 3);
    Dot(L + 3, B - 4);
    Level(0x7777);
    Seg(L + 3, T + 4, L + 4, T + 3);
    Seg(Rt - 5, T + 3, Rt - 4, T + 4);
    Seg(Rt - 4, B - 5, Rt - 5, B - 4);
    Seg(L + 3, B - 5, L + 4, B - 4);
    Seg(L + 4, B - 2, Rt - 4, B - 2);
    Seg(Rt - 4, B - 2, Rt - 3, B - 3);
    Seg(Rt - 2, B - 4, Rt - 2, T + 4);
    Level(0x9999);
    Dot(L + 3, B - 2);
    Seg(Rt - 4, B - 3, Rt - 3, B - 4);
    Dot(Rt - 2, T + 3);
}

void DrawPressedBevel(const Rect& r) {
    const int32_t L = r.left, T = r.top, Rt = r.right, B = r.bottom;
    Level(0x4444);
    Seg(L + 2, T + 1, Rt - 3, T + 1);
    Seg(L + 1, T + 2, L + 1, B - 3);
    Dot(L + 2, T + 2);
    Level(0x5555);
    Seg(L + 3, T + 2, Rt - 4, T + 2);
    Seg(L + 2, T + 3, L + 2, B - 4);
    Dot(L + 3, T + 3);
    Level(0x7777);
    Dot(L + 2, B - 2);
    Level(0x9999);
    Seg(L + 3, B - 2, Rt - 3, B - 2);
    Seg(Rt - 2, B - 3, Rt - 2, T + 3);
    Dot(Rt - 3, B - 3);
    Level(0x7777);
    Seg(L + 3, B - 3, Rt - 4, B - 3);
    Seg(Rt - 3, B - 4, Rt - 3, T + 3);
    Dot(Rt - 4, B - 4);
    Dot(Rt - 2, T + 2);
}

void DrawRaisedBevel(const Rect& r) {
    const int32_t L = r.left, T = r.top, Rt = r.right, B = r.bottom;
    Level(0xBBBB);
    Dot(L + 2, T + 1);
    Dot(L + 1, T + 2);
    Dot(Rt - 3, T + 1);
    Level(0xAAAA);
    Dot(Rt - 2, T + 2);
    Dot(L + 2, B - 2);
    Dot(L + 1, B - 3);
    Level(0xFFFF);
    Seg(L + 2, T + 2, Rt - 4, T + 2);
    Seg(L + 2, T + 2, L + 2, B - 4);
    Level(0x7777);
    Seg(L + 3, B - 2, Rt - 3, B - 2);
    Dot(Rt - 3, B - 3);
    Seg(Rt - 2, B - 3, Rt - 2, T + 3);
    Level(0xAAAA);
    Seg(L + 3, B - 3, Rt - 4, B - 3);
    Dot(Rt - 4, B - 4);
    Seg(Rt - 3, B - 4, Rt - 3, T + 3);
}

} // namespace

void VI_Handler_Platinum::DrawPushButton(VIObj* object) {
    const Rect r = object->fBounds;
    const bool enabled = (object->fFlags & kVIFlagEnabled) != 0;
    const int32_t state = object->fState;
    const bool pressed = state == kVIStatePressed;
    const bool plain = state == kVIStateNormal || state == kVIStateLeft;

    if (object->fFlags & kVIFlagDefaultButton) DrawDefaultRing(r, enabled);
    {
        ColorScope colours;
        if (enabled)
            ForeColor(blackColor);
        else
            Level(0x8888);
        FrameRoundRect(&r, kOutlineCorner, kOutlineCorner);
    }
    {
        ColorScope colours;
        if (pressed || plain) {
            const uint16_t face = pressed ? 0x6666 : 0xDDDD;
            Level(face);
            BackLevel(face);
        }
        Rect inside = r;
        InsetRect(&inside, 1, 1);
        EraseRoundRect(&inside, kFaceCorner, kFaceCorner);
    }
    ApplyColors(object);

    if (object->fTitle && object->fTitle[0] > 0) {
        ColorScope colours;
        const int16_t w = StringWidth(object->fTitle);
        FontInfo info;
        GetFontInfo(&info);
        if (pressed) {
            ForeColor(whiteColor);
            BackLevel(0x6666);
        } else if (plain) {
            BackLevel(0xDDDD);
            if (!enabled) Level(0x9999);
        }
        const int32_t width = r.right - r.left, height = r.bottom - r.top;
        RgnHandle savedClip = nullptr;
        if (w >= width - kTitleInset || height - kTitleInset < info.ascent + info.descent) {
            savedClip = NewRgn();
            RgnHandle narrowed = NewRgn();
            if (savedClip && narrowed) {
                GetClip(savedClip);
                Rect inside = r;
                InsetRect(&inside, kTitleInset, kTitleInset);
                RectRgn(narrowed, &inside);
                SectRgn(narrowed, savedClip, narrowed);
                SetClip(narrowed);
            }
            if (narrowed) DisposeRgn(narrowed);
        }
        MoveTo(
            I16(r.left + (width - w) / 2),
            I16(r.top + info.ascent + (height - (info.ascent + info.descent + info.leading)) / 2));
        TextMode(srcOr);
        DrawString(object->fTitle);
        if (savedClip) {
            SetClip(savedClip);
            DisposeRgn(savedClip);
        }
    }

    if (!enabled) return;
    ColorScope colours;
    PenNormal();
    if (pressed)
        DrawPressedBevel(r);
    else if (plain)
        DrawRaisedBevel(r);
}
