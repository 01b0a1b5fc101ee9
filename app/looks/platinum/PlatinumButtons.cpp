// The Platinum look's push buttons (the shaded default ring, the round outline and face, the
// centred title and the raised or pressed bevel) and its radio buttons and check boxes (a
// 12 x 12 mark icon and the title beside it).
#include <kzmac/Appearance.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>

#include <algorithm>
#include <cstring>

#include "drawing/quickdraw/TextDrawingHelpers.h"
#include "looks/core/LooksServices.h"
#include "looks/core/PenMoves.h"
#include "looks/core/VIObj.h"
#include "looks/platinum/PlatinumColors.h"
#include "looks/platinum/VI_Handler_Platinum.h"

namespace {

using pen::I16;
using pen::Seg;
using pen::Dot;
using pen::Level;
using pen::BackLevel;

// The default ring lies this far outside the button.
constexpr int16_t kDefaultRingOutset = 3;
constexpr int16_t kDefaultRingCorner = 11;
constexpr int16_t kOutlineCorner = 8;
constexpr int16_t kFaceCorner = 4;
constexpr int16_t kDisabledRingPen = 4;
// The title is clipped to the button inset by this much when it does not fit.
constexpr int16_t kTitleInset = 4;

// The ring surrounds the button, so a button from 10 to 30 gets a ring from 7 to 33. When enabled,
// a black frame is drawn first and gray lines inside it give the shading; when disabled, two plain
// gray frames are enough.
void DrawDefaultRing(const Rect& r, bool enabled) {
    ColorScope colours;
    Rect ring = r;
    InsetRect(&ring, -kDefaultRingOutset, -kDefaultRingOutset);
    if (!enabled) {
        // The wide light band goes first and the one-pixel darker frame is then drawn over its
        // outer edge. In the other order the band would cover the frame.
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
    // Right and bottom lie one past the last pixel, so Rt - 1 and B - 1 are on the black frame and
    // the shading starts at Rt - 2 and B - 2.
    const int32_t L = ring.left, T = ring.top, Rt = ring.right, B = ring.bottom;
    // The lightest gray runs along the left and top, just inside the frame.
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
    // Darker gray rounds the inner corners and shades the bottom and right, which makes the ring
    // look raised.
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

// Darker lines than the 0x6666 face at the top and left, and lighter ones at the bottom and right,
// make the button look sunken. The lines start one pixel in, which leaves the outline alone.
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

// The light falls the other way from DrawPressedBevel: white inside the top and left, 0x7777 and
// 0xAAAA at the bottom and right of the 0xDDDD face. The single dots soften the corners where the
// lines meet the round outline.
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

// Paints from the outside in: ring, outline, face, title and last the bevel. The face is erased
// before the title and bevel are drawn, so it must stay ahead of both.
void VI_Handler_Platinum::DrawPushButton(VIObj* object) {
    const Rect r = object->fBounds;
    const bool enabled = (object->fFlags & kVIFlagEnabled) != 0;
    const int32_t state = object->fState;
    const bool pressed = state == kVIStatePressed;
    // A state that is neither pressed nor plain gets no face colour of its own and no bevel; its
    // face is erased with the background colour in force.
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
            // EraseRoundRect fills with the background, so the face level has to be set there as
            // well as in the foreground.
            BackLevel(face);
        }
        Rect inside = r;
        // One pixel in, so that erasing the face leaves the outline standing.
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
        // In a button 80 wide, a title of 76 or more is clipped; in one 20 high, so is a font
        // whose ascent and descent together exceed 16.
        if (w >= width - kTitleInset || height - kTitleInset < info.ascent + info.descent) {
            savedClip = NewRgn();
            RgnHandle narrowed = NewRgn();
            if (savedClip && narrowed) {
                GetClip(savedClip);
                Rect inside = r;
                InsetRect(&inside, kTitleInset, kTitleInset);
                RectRgn(narrowed, &inside);
                // Intersecting with the clip already in force keeps the title from drawing outside
                // the area the caller allowed.
                SectRgn(narrowed, savedClip, narrowed);
                SetClip(narrowed);
            }
            if (narrowed) DisposeRgn(narrowed);
        }
        // Centres the title both ways. A title 50 wide in a button 80 wide starts 15 from the
        // left; one 100 wide starts 10 before the left edge, so the clip cuts both its ends. The
        // baseline is the ascent plus half the height left over by the font's line.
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

    // A disabled button stays flat, with only its gray outline and title.
    if (!enabled) return;
    ColorScope colours;
    // The bevel lines count on a one-pixel pen in the normal mode and pattern.
    PenNormal();
    if (pressed)
        DrawPressedBevel(r);
    else if (plain)
        DrawRaisedBevel(r);
}

namespace {

// The marks of radio buttons and check boxes: off, on and mixed, each normal, disabled and
// pressed.
struct MarkIcons {
    // Icon numbers, one for each look of the same mark; PlatinumMarkIcon picks the set by value
    // and then the member by state.
    int16_t normal, disabled, pressed;
};
constexpr MarkIcons kRadioOff{880, 882, 884};
constexpr MarkIcons kRadioOn{881, 883, 885};
constexpr MarkIcons kRadioMixed{892, 893, 894};
constexpr MarkIcons kCheckOff{886, 888, 890};
constexpr MarkIcons kCheckOn{887, 889, 891};
constexpr MarkIcons kCheckMixed{895, 896, 897};

constexpr int16_t kMarkSize = 12;
// The title starts this far right of the mark.
constexpr int16_t kMarkTitleGap = 4;
constexpr int32_t kMixedValue = 2;

} // namespace

// The value and the three-state flag choose the set, then the enabled flag outranks the state. An
// enabled, pressed check box of value 2 gives 897 with the three-state flag, but 891 without it,
// since 2 then counts as plain on. Any kind other than a radio button gets the check box marks.
int16_t PlatinumMarkIcon(int16_t kind, int32_t value, uint8_t flags, int32_t state) {
    const bool radio = kind == kVIKindRadioButton;
    const MarkIcons* marks;
    if (value == kMixedValue && (flags & kVIFlagThreeState))
        marks = radio ? &kRadioMixed : &kCheckMixed;
    else if (value != 0)
        marks = radio ? &kRadioOn : &kCheckOn;
    else
        marks = radio ? &kRadioOff : &kCheckOff;
    if (!(flags & kVIFlagEnabled)) return marks->disabled;
    // States are excluded rather than matched, so any state but these three shows the pressed
    // mark.
    const bool pressed =
        state != kVIStateNormal && state != kVIStateLeft && state != kVIStateClicked;
    return pressed ? marks->pressed : marks->normal;
}

void VI_Handler_Platinum::DrawCheckOrRadio(VIObj* object) {
    const Rect b = object->fBounds;
    const int32_t height = b.bottom - b.top;
    // Centres the mark on the height: with top 100 and height 18 it runs from 103 to 115.
    const int16_t markTop = I16(b.top + height / 2 - kMarkSize / 2);
    const Rect mark{markTop, b.left, I16(markTop + kMarkSize), I16(b.left + kMarkSize)};
    {
        ColorScope colours;
        ForeColor(blackColor);
        BackColor(whiteColor);
        LooksResources().DrawIcon(
            PlatinumMarkIcon(object->fKind, object->fValue, object->fFlags, object->fState), mark,
            false, false);
    }

    const bool enabled = (object->fFlags & kVIFlagEnabled) != 0;
    if (object->fState == kVIStateNormal && !enabled) Level(0x9999);
    const int32_t x = mark.right + kMarkTitleGap;
    const int32_t room = b.right - x;
    // Without room beside the mark neither a title nor a focus frame is drawn.
    if (room <= 0 || height <= 0) return;
    // Stands in for a null title, so that the length byte can be read below without further tests.
    static const uint8_t kEmpty[1] = {0};
    const uint8_t* title = object->fTitle ? object->fTitle : kEmpty;
    const int16_t w = StringWidth(title);
    // The search is bounded by the length byte, as such a string has no terminator.
    const bool hasReturn = std::memchr(title + 1, '\r', title[0]) != nullptr;
    TextMode(srcOr);
    Rect box;
    // A return forces the wrapped path even when the text would fit on one line. Both paths leave
    // in box the area of the title, which the focus frame uses.
    if (hasReturn || w > room) {
        int16_t boxWidth = 0, boxHeight = 0;
        MeasureWrappedLengthByteText(title, &boxWidth, &boxHeight, I16(room));
        // The measured size may exceed the object, so the box is held to the room and height there
        // are.
        boxWidth = I16(std::min<int32_t>(boxWidth, room));
        boxHeight = I16(std::min<int32_t>(boxHeight, height));
        const int16_t top = I16(b.top + height / 2 - boxHeight / 2);
        box = Rect{top, I16(x), I16(top + boxHeight), I16(x + boxWidth)};
        DrawWrappedTextBox(title + 1, title[0], &box, 0);
    } else {
        FontInfo info;
        GetFontInfo(&info);
        const int32_t lineHeight = info.ascent + info.descent + info.leading;
        // The same vertical centring as in DrawPushButton: ascent 9, descent 3 and no leading in a
        // height of 18 put the baseline 12 below the top.
        const int32_t baseline = b.top + info.ascent + (height - lineHeight) / 2;
        MoveTo(I16(x), I16(baseline));
        DrawString(title);
        const int32_t lineTop = baseline - info.ascent;
        box = Rect{I16(lineTop), I16(x), I16(lineTop + lineHeight),
                   I16(std::min<int32_t>(x + w, b.right))};
    }
    if (!(object->fFlags & kVIFlagFocus)) return;
    NormalizeThemeDrawingState();
    // A negative inset grows the box by one pixel on each side, which keeps the frame off the
    // text.
    InsetRect(&box, -1, -1);
    Pattern gray;
    PenPat(GetQDGlobalsGray(&gray));
    FrameRect(&box);
    // The pen pattern stays with the port, so it is set back to black; otherwise later lines would
    // come out gray.
    Pattern black;
    PenPat(GetQDGlobalsBlack(&black));
}
