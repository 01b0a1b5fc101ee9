// The bevel button as every look composes it: the description's rectangles brought up to date,
// then the look's frame, the background picture, the picture, the title and the look's menu
// arrow; and the base look's part layout and style-7 frame.
#include <kzmac/Appearance.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>

#include "drawing/quickdraw/PictureDrawing.h"
#include "drawing/quickdraw/PortSavers.h"
#include "looks/core/CachedBitmaps.h"
#include "looks/core/Justification.h"
#include "looks/core/LooksServices.h"
#include "looks/core/VIObj.h"
#include "looks/core/VI_Handler.h"
#include "looks/descriptions/VI_BevelInfoBlock.h"
#include "shell/globals/StartupValues.h"
#include "shell/windows/WindowHelpers.h"

namespace {

// Look colour codes of the bevel parts.
constexpr FormColor kBevelFrameColor = MakeFormColor(-7);
constexpr FormColor kBevelDisabledTitleColor = MakeFormColor(-15);
constexpr FormColor kBevelFaceColor = MakeFormColor(-50);
constexpr FormColor kBevelPressedFaceColor = MakeFormColor(-51);
constexpr FormColor kBevelOnFaceColor = MakeFormColor(-52);
// Framework colour codes of the menu triangle.
constexpr int32_t kArrowActiveCode = 10;
constexpr int32_t kArrowInactiveCode = 21;

// The menu arrow area at the right of styles 7 and 1969, and the triangle drawn in it.
constexpr int16_t kBevelArrowAreaWidth = 11;
constexpr int16_t kBevelTriangleWidth = 5;
constexpr int16_t kBevelContentInset = 2;
// A styled title may run this far beyond its rectangle on either side before it wraps.
constexpr int16_t kStyledTitleSlack = 50;
// The title justification the looks' DrawTitle is asked for.
constexpr int16_t kBevelTitleJustification = 8;
// The pen of the selected segment's frame.
constexpr int16_t kSegmentPen = 2;
constexpr int32_t kSelectedSegmentValue = 2;

bool IsEnabled(const VIObj* object) {
    return (object->fFlags & kVIFlagEnabled) != 0;
}

// The styles whose frame the look draws.
bool HasBevelFrame(int16_t style) {
    // Styles missing here, style 1 among them, skip the frame step altogether. A listed style only
    // asks the look: the base DrawBevelFrame returns at once for everything but kBevelStyleFramed.
    switch (style) {
    case 0:
    case 2:
    case 3:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 1969:
    case 1970:
    case 1971:
    case 1972:
    case 2000:
    case 2001:
    case 2002:
    case 2010:
    case 2011:
        return true;
    default:
        return false;
    }
}

// The clip on entry, kept for the whole drawing; each part's clip is that clip cut to the
// part's rectangle.
class BevelClip {
public:
    BevelClip() {
        // If no region can be allocated fSaved stays null: ClipTo then uses the bare rectangle and
        // Restore does nothing.
        fSaved = NewRgn();
        if (fSaved) GetClip(fSaved);
    }
    // Puts the entry clip back on each way out of the drawing, the early return for a plain bevel
    // included. After an explicit Restore this merely sets the same clip again.
    ~BevelClip() {
        Restore();
        if (fSaved) DisposeRgn(fSaved);
    }
    // The object owns its region; a copy would dispose of it a second time.
    BevelClip(const BevelClip&) = delete;
    BevelClip& operator=(const BevelClip&) = delete;

    // Cuts from the saved clip, not the current one, so successive parts do not narrow each other:
    // the title is not confined to the picture's clip.
    void ClipTo(const Rect& rect) {
        if (fSaved)
            ClipToRegionAndRect(fSaved, &rect);
        else
            ClipRect(&rect);
    }
    void Restore() {
        if (fSaved) SetClip(fSaved);
    }

private:
    RgnHandle fSaved = nullptr;
};

void OffsetBoth(Rect* rect, int16_t offset) {
    OffsetRect(rect, offset, offset);
}

} // namespace

void VI_Handler::DrawBevelControl(VIObj* object) {
    VI_BevelInfoBlockRef holder(object);
    VI_BevelInfoBlock* block = holder.Block();
    // The changed state is written into the descriptor before the layout is updated, so the layout
    // and each part drawn below see the same state.
    if (object->fObjectType == kVITypeBevelToggle2 && object->fValue == 1 &&
        object->fState == kVIStateClicked)
        object->fState = kVIStateNormal;
    // Comes before the tests of fValid and fStyleCode and before any rectangle is read, so all of
    // them reflect this update.
    if (block) block->UpdateLayout(object);
    BevelClip clip;
    const bool enabled = IsEnabled(object);

    if (!block || !block->fValid || block->fStyleCode == kBevelStylePlain) {
        if (!enabled) EmbossRectContents(&object->fBounds);
        DrawBevelButton(object);
        return;
    }
    const int16_t style = block->fStyleCode;
    // Only this style shifts its picture and title while pressed; in other styles both stay where
    // the layout put them.
    const bool pressedStates = style == kBevelStyleStates && object->fState == kVIStatePressed;

    if (HasBevelFrame(style)) {
        RGBSaver colors;
        // No part has set a clip yet, so the frame is drawn under the clip found on entry.
        DrawBevelFrame(object, &object->fBounds, object->fState, enabled, style, block->fMenuMode);
    }

    if (block->fBackground) {
        clip.ClipTo(object->fBounds);
        if (style == kBevelStyleStates || style == kBevelStyleStretched)
            block->fBackground->Draw(block->fBackgroundDest, srcCopy, nullptr, nullptr, false);
        else if (style == kBevelStyleTiled)
            block->fBackground->DrawTiled(block->fBackgroundDest, srcCopy, nullptr, nullptr, false);
    }

    clip.ClipTo(block->fContentClip);

    // The pressed offset moves what is drawn now, not the description's rectangles, which a
    // form object's description keeps from one drawing to the next.
    if (block->fPicture && block->fShowPicture) {
        Rect dest = block->fPictureDest, pictureClip = block->fPictureClip;
        // Picture and clip move together, so the same part of the picture stays visible. With an
        // offset of 1, a picture at 4..20 and a clip at 6..18 become 5..21 and 7..19.
        if (pressedStates) {
            OffsetBoth(&dest, block->fPressedOffset);
            OffsetBoth(&pictureClip, block->fPressedOffset);
        }
        clip.ClipTo(pictureClip);
        block->fPicture->Draw(dest, srcCopy, nullptr, nullptr, object->fTransparentPicture != 0);
    }

    if (block->fTitleText[0] > 0 && block->fShowTitle) {
        RGBSaver colors;
        CGrafPtr port = nullptr;
        GetPort(reinterpret_cast<GrafPtr*>(&port));
        // Text mode and face are read here because both change below; they are put back once the
        // title is drawn.
        const int16_t savedMode = GetPortTextMode(port);
        const Style savedFace = GetPortTextFace(port);
        Rect title = block->fTitleBounds;
        if (pressedStates) OffsetBoth(&title, block->fPressedOffset);
        // With srcOr only the glyph pixels are painted, so the face or picture under the title
        // shows through.
        TextMode(srcOr);
        clip.ClipTo(title);
        ApplyBevelTitleColor(object, &title, object->fState, enabled, style, block->fMenuMode);
        // A numeric range test: it depends on the order of the state codes, and a code added
        // between these two would be underlined as well.
        if (block->fUnderlineWhenActive && object->fState >= kVIStatePressed &&
            object->fState <= kVIStateClicked)
            TextFace(static_cast<Style>(savedFace | underline));
        if (block->fStyledTitle) {
            Rect wide = title;
            // Widens only the rectangle given to the text drawing; the clip set above is still the
            // title's own. A title 80 pixels wide is laid out in 180, yet nothing appears outside
            // the 80.
            InsetRect(&wide, -kStyledTitleSlack, 0);
            LooksFormObjects().DrawTextInRect(block->fTitleText + 1, block->fTitleText[0], wide,
                                              kJustificationCentre, object->fIntlMgr);
        } else {
            DrawTitle(object, block->fTitleText + 1, block->fTitleText[0], &title,
                      kBevelTitleJustification, false, true, object->fIntlMgr);
        }
        TextFace(savedFace);
        TextMode(savedMode);
    }
    // The arrow and the segment frame are not confined to the title or picture rectangle, so the
    // entry clip must be back before they are drawn.
    clip.Restore();

    if (block->fMenuMode != kBevelNoMenu) {
        RGBSaver colors;
        // The arrow is left out only when all three conditions hold; a picture menu that shows its
        // picture still gets one.
        if (!(style == kBevelStylePictureMenu && gRunningOnMacOSX && !block->fShowPicture))
            DrawBevelArrow(object, &block->fArrowPartBounds, object->fState, enabled, style);
    }

    if (style == kBevelStyleSegment && block->fMenuMode == kBevelArrowMenu &&
        object->fValue == kSelectedSegmentValue) {
        RGBSaver colors;
        PenState pen;
        GetPenState(&pen);
        PenSize(kSegmentPen, kSegmentPen);
        RGBColor frame;
        // Starts from the current colour because ResolveLookColor leaves its output untouched for
        // some codes; the variable thus never holds an undefined value.
        GetForeColor(&frame);
        ResolveLookColor(kBevelFrameColor, &frame);
        RGBForeColor(&frame);
        FrameRect(&block->fContentClip);
        SetPenState(&pen);
    }
}

void VI_Handler::ApplyBevelTitleColor(VIObj* object, const Rect* rect, int32_t state, bool enabled,
                                      int32_t styleCode, int32_t menuMode) {
    // A look that answers true has the last word, even for a disabled object.
    if (SetBevelTitleColor(object, rect, state, enabled, styleCode, menuMode)) return;
    if (IsEnabled(object)) return;
    RGBColor fore;
    GetForeColor(&fore);
    ResolveLookColor(kBevelDisabledTitleColor, &fore);
    RGBForeColor(&fore);
}

void VI_Handler::LayoutBevel(Rect* inner, VIObj* object, VI_BevelInfoBlock* description) {
    *inner = object->fBounds;
    Rect button = object->fBounds;
    // Stays empty unless a style below gives it an area, and is stored even so, replacing the area
    // of an earlier layout.
    Rect arrow{};
    // Without a description the object counts as a plain bevel with no menu, so the inner
    // rectangle is still inset by 2.
    const int16_t menu = description ? description->fMenuMode : kBevelNoMenu;
    const int16_t style = description ? description->fStyleCode : kBevelStylePlain;
    // For bounds 0..100 by 0..20 the arrow gets 89..100, the button 0..89 and the inner rectangle
    // 2..87 by 2..18. A menu with any other style takes neither branch: inner keeps the full
    // bounds and the arrow part stays empty.
    if (menu != kBevelNoMenu && (style == kBevelStyleFramed || style == kBevelStyleSegment)) {
        arrow = object->fBounds;
        arrow.left = static_cast<int16_t>(arrow.right - kBevelArrowAreaWidth);
        button.right = arrow.left;
        inner->right = arrow.left;
        InsetRect(inner, kBevelContentInset, kBevelContentInset);
    } else if (menu == kBevelNoMenu && style != kBevelStyleSquare) {
        InsetRect(inner, kBevelContentInset, kBevelContentInset);
    }
    if (description) {
        description->fButtonPartBounds = button;
        description->fArrowPartBounds = arrow;
    }
}

void VI_Handler::DrawBevelArrow(VIObj*, const Rect*, int32_t, bool, int32_t) {}

bool VI_Handler::SetBevelTitleColor(VIObj*, const Rect*, int32_t, bool, int32_t, int32_t) {
    return false;
}

void VI_Handler::DrawBevelFrame(VIObj* object, const Rect* rect, int32_t state, bool enabled,
                                int32_t styleCode, int32_t menuMode) {
    if (styleCode != kBevelStyleFramed) return;
    FormColor arrowArea = kBevelFaceColor;
    // Resets the port's drawing state, so it has to precede the colours set below.
    CallNormalizeThemeDrawingState();
    // Forcing replaces whatever state was passed, pressed included: the button gets the ordinary
    // face and is never treated as at rest.
    if (object->fForceActive) state = kVIStateClicked;

    FormColor face = kBevelFaceColor;
    switch (state) {
    case kVIStatePressed:
        face = kBevelPressedFaceColor;
        break;
    case kVIStateLeft:
    case kVIStateClicked:
        break;
    case kVIStateMenuPressed:
        arrowArea = kBevelPressedFaceColor;
        // A pressed menu darkens the arrow area alone; the button's own face still follows its
        // value.
        [[fallthrough]];
    default:
        face = object->fValue != 0 ? kBevelOnFaceColor : kBevelFaceColor;
        break;
    }
    const bool atRest =
        state != kVIStatePressed && state != kVIStateLeft && state != kVIStateClicked;
    // Off Mac OS X a resting button with value 0 gets no face, frame or divider, only the triangle
    // if it has a menu. The menu-pressed state counts as resting here.
    const bool drawFace = !(atRest && object->fValue == 0) || gRunningOnMacOSX;

    RGBColor color;
    GetBackColor(&color);
    ResolveLookColor(face, &color);
    RGBBackColor(&color);
    GetForeColor(&color);
    ResolveLookColor(kBevelFrameColor, &color);
    RGBForeColor(&color);
    if (drawFace) EraseRect(rect);

    Rect arrow = *rect;
    arrow.left = static_cast<int16_t>(rect->right - kBevelArrowAreaWidth);
    // The two halves show their state separately. When the button is pressed, the face fill has
    // already covered the whole rectangle, so the arrow area is repainted in the normal face; when
    // the menu is pressed, it gets the pressed face.
    if (menuMode == kBevelArrowMenu && (state == kVIStateMenuPressed || state == kVIStatePressed)) {
        RGBColor back;
        GetBackColor(&back);
        RGBColor area = back;
        ResolveLookColor(state == kVIStateMenuPressed ? arrowArea : kBevelFaceColor, &area);
        RGBBackColor(&area);
        EraseRect(&arrow);
        RGBBackColor(&back);
    }
    // Follows the arrow area's erase, which reaches the right edge and would wipe out the frame
    // there.
    if (drawFace) FrameRect(rect);

    if (menuMode == kBevelNoMenu) return;
    if (menuMode == kBevelArrowMenu && drawFace) {
        MoveTo(arrow.left, rect->top);
        // LineTo paints its end point, so the line stops at the last row inside: 19 for a bottom
        // of 20.
        LineTo(arrow.left, static_cast<int16_t>(rect->bottom - 1));
    }
    const bool active = object->fForceActive || object->fContext.fActive;
    // Replaces the frame colour, so it waits until the frame and divider are drawn. An enabled
    // button in an inactive context still gets the inactive triangle unless it is forced active.
    SetForeFromFramework(enabled && active ? kArrowActiveCode : kArrowInactiveCode);
    DrawDownTriangle(&arrow, kBevelTriangleWidth, false);
}
