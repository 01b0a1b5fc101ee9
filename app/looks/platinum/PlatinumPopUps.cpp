// The Platinum look's pop-up menus and combo boxes: a round-cornered face, an arrow part with a
// double arrow at the right, and the title or text part.
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>

#include "looks/core/LooksServices.h"
#include "looks/core/PenMoves.h"
#include "looks/core/VIObj.h"
#include "looks/platinum/PlatinumColors.h"
#include "looks/platinum/VI_Handler_Platinum.h"

namespace {

using pen::I16;
using pen::Seg;
using pen::Level;

// QuickDraw takes the full width and height of the corner oval, so 8 means a radius of 4.
constexpr int16_t kFaceCorner = 8;
// The arrow part: 20 pixels at the right; narrower objects lose its outer details.
constexpr int16_t kArrowPartWidth = 20;
constexpr int16_t kNarrowArrowPart = 24;
// Below this width a pop-up shows no title.
constexpr int16_t kTitledPopUpWidth = 26;
// A combo box's arrow part.
constexpr int16_t kComboArrowWidth = 23;
constexpr int16_t kLeftJustification = 8;
constexpr int32_t kFrameworkWhite = 0;

// States other than these three count as pressed, not just kVIStatePressed.
bool IsPressed(int32_t state) {
    return state != kVIStateNormal && state != kVIStateLeft && state != kVIStateClicked;
}

void DrawFace(const Rect& p, bool enabled, bool pressed) {
    // The port's colours come back on the early return for a disabled face as well.
    ColorScope colours;
    Rect inside = p;
    InsetRect(&inside, 1, 1);
    Level(enabled && pressed ? 0x6666 : 0xDDDD);
    PaintRect(&inside);
    if (!enabled) {
        Level(0x8888);
        FrameRoundRect(&p, kFaceCorner, kFaceCorner);
        return;
    }
    ForeColor(blackColor);
    FrameRoundRect(&p, kFaceCorner, kFaceCorner);
    // The pressed shade starts one pixel further left than the raised highlight: 11 against 12 for
    // a left of 10.
    const int32_t light = pressed ? p.left + 1 : p.left + 2;
    Level(pressed ? 0x5555 : 0xFFFF);
    Seg(light, p.top + 1, p.right - 3, p.top + 1);
    Seg(light, p.top + 2, light, p.bottom - 3);
    Level(pressed ? 0x7777 : 0x9999);
    Seg(p.left + 2, p.bottom - 2, p.right - 3, p.bottom - 2);
    Seg(p.right - 3, p.bottom - 3, p.right - 3, p.bottom - 3);
    Seg(p.right - 2, p.bottom - 3, p.right - 2, p.top + 3);
}

// Two triangles of rows 7, 5, 3 and 1 pixels, pointing down below the middle and up above it.
void DrawDoubleArrow(const Rect& p, int32_t d) {
    // With the usual 20 pixels from d, x0 is d + 5 and the widest row covers d + 5 to d + 11. In a
    // height of 20, y0 is top + 11: the lower triangle fills rows 11 to 14, the upper one rows 8
    // up to 5.
    const int32_t x0 = d + ((p.right - d) >> 1) - 5;
    const int32_t y0 = p.top + ((p.bottom - p.top) >> 1) + 1;
    for (int32_t i = 0; i <= 3; ++i) {
        Seg(x0 + i, y0 + i, x0 + 6 - i, y0 + i);
        Seg(x0 + i, y0 - 3 - i, x0 + 6 - i, y0 - 3 - i);
    }
}

void DrawArrowPart(const Rect& p, bool enabled, bool pressed) {
    ColorScope colours;
    const int32_t width = p.right - p.left;
    if (!enabled) {
        const int32_t e = p.right - kArrowPartWidth;
        if (width >= kNarrowArrowPart) {
            Level(0xAAAA);
            Seg(e, p.top + 2, e, p.bottom - 2);
        }
        Level(0x9999);
        DrawDoubleArrow(p, e);
        return;
    }
    // Below 20 pixels there is no room for the full part, so it starts 3 pixels inside the left
    // edge instead of beyond it.
    const int32_t d = width >= kArrowPartWidth ? p.right - kArrowPartWidth : p.left + 3;
    // A combo box's arrow part is 23 pixels wide and so counts as narrow: it has its own face and
    // goes without the divider at d - 2.
    const bool narrow = width < kNarrowArrowPart;
    if (!narrow) {
        Level(pressed ? 0x5555 : 0xEEEE);
        Seg(d - 2, p.top + 1, d - 2, p.top + 1);
    }
    Level(pressed ? 0x4444 : 0xDDDD);
    Seg(d - 1, p.top + 1, p.right - 3, p.top + 1);
    Level(pressed ? 0x5555 : 0xFFFF);
    Seg(d, p.top + 2, p.right - 4, p.top + 2);
    Seg(d, p.top + 2, d, p.bottom - 4);
    // Set outside the condition because the right and bottom shades below use it too.
    Level(pressed ? 0x7777 : 0xAAAA);
    if (!narrow) Seg(d - 2, p.top + 2, d - 2, p.bottom - 2);
    Seg(p.right - 3, p.top + 3, p.right - 3, p.bottom - 4);
    Seg(p.right - 4, p.bottom - 3, d + 1, p.bottom - 3);
    if (pressed)
        ForeColor(whiteColor);
    else
        ForeColor(blackColor);
    DrawDoubleArrow(p, d);
}

} // namespace

void VI_Handler_Platinum::DrawPopUpMenu(VIObj* object) {
    if (IsBangPopUp(object)) return;
    const Rect r = object->fBounds;
    const bool enabled = (object->fFlags & kVIFlagEnabled) != 0;
    const bool pressed = IsPressed(object->fState);
    DrawFace(r, enabled, pressed);
    if (r.right - r.left >= kTitledPopUpWidth && object->fTitle && object->fTitle[0] > 0) {
        ColorScope colours;
        // A pressed state other than kVIStatePressed matches no branch here, so its title takes
        // the port's own fore colour, which DrawFace has put back.
        if (object->fState == kVIStatePressed)
            ForeColor(whiteColor);
        else if (!pressed && enabled)
            ForeColor(blackColor);
        else if (!pressed)
            Level(0x9999);
        // The arrow part's divider stands at right - 22, so ending at right - 25 keeps the title
        // clear of it.
        const Rect title{I16(r.top + 2), I16(r.left + 4), I16(r.bottom - 2), I16(r.right - 25)};
        DrawTitle(object, object->fTitle + 1, object->fTitle[0], &title, kLeftJustification, false,
                  false, object->fIntlMgr);
    }
    DrawArrowPart(r, enabled, pressed);
}

void VI_Handler_Platinum::DrawComboBox(VIObj* object) {
    if (object->fObjectType == kVITypeArrayPopUp) {
        DrawPopUpMenu(object);
        return;
    }
    const bool enabled = (object->fFlags & kVIFlagEnabled) != 0;
    const bool pressed = IsPressed(object->fState);
    Rect arrow = object->fBounds;
    // Only the rightmost 23 pixels get the round-cornered face; the text part has a square frame
    // of its own.
    arrow.left = I16(arrow.right - kComboArrowWidth);
    DrawFace(arrow, enabled, pressed);
    DrawArrowPart(arrow, enabled, pressed);

    Rect text;
    GetContentRect(object, &text);
    Rect frame = text;
    InsetRect(&frame, -1, -1);
    FrameRect(&frame);
    // The sunken frame lies 2 pixels outside the text and is left out while the object has the
    // focus.
    if (!(object->fFlags & kVIFlagFocus)) {
        InsetRect(&frame, -1, -1);
        DrawPlatinumFrame(frame, kPlatinumStyleSunken);
    }
    // EraseRect fills with the back colour, so that has to be set first.
    SetBackFromFramework(kFrameworkWhite);
    EraseRect(&text);
    // When the form object is itself a combo box, the text area is cleared but no text is drawn
    // here.
    if (object->fFormObject && LooksFormObjects().IsComboBox(object->fFormObject)) return;
    TextMode(srcOr);
    // The title is a Pascal string, its length in byte 0; a null title goes on as a null pointer
    // with length 0.
    DrawTitle(object, object->fTitle ? object->fTitle + 1 : nullptr,
              object->fTitle ? object->fTitle[0] : 0, &text, object->fJustification, false, false,
              object->fIntlMgr);
}
