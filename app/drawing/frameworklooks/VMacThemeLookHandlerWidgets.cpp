// The theme look's drawing and its draw context, through the painter: apart from
// VMacThemeLookHandler.cpp, so that the handler's face stays below the painter that asks it
// for colours and fonts.
#include <kzmac/CFString.h>
#include <kzmac/TextEdit.h>
#include <kzmac/TextEncodingConverter.h>

#include <algorithm>
#include <climits>

#include "drawing/frameworklooks/VMacThemeLookHandler.h"
#include "drawing/painters/VPainter.h"
#include "shell/globals/StartupValues.h"
#include "toolbox/core/VIcon.h"
#include "toolbox/core/VShape.h"
#include "toolbox/core/VString.h"

namespace {

// Pixel depth of every port that is not a world (windows, the screen).
constexpr int16_t kPortDepth = 32;
// Check boxes and radio buttons this high or lower take the small variants on Mac OS X.
constexpr int32_t kSmallButtonHeight = 16;
// Sunken fields lower than this keep their text 2 pixels in, others 3.
constexpr int32_t kTallFieldHeight = 18;
// The most a menu text is drawn from.
constexpr int32_t kMenuTextBytes = 255;

// Widget kinds by what the theme does with them.
enum : int32_t {
    kKindPanel = 0,
    kKindSunkenField = 4,
    kKindMenuItem = 5,
    kKindSmallMenuItem = 6,
    kKindMenuTitle = 8,
    kKindHeaderButton = 9,
    kKindHeaderCell = 10,
    kKindRadioButton = 12,
    kKindCheckBox = 13,
    kKindSplitLine = 15,
    kKindDropDownArrow = 30,
    kKindDropDownButton = 32,
    kKindWholeScrollBar = 36,
    kKindMenuBar = 37,
    // Kinds 39 to 41 have no case in DrawWidget's switch; they are caught as a range after it, so
    // the first and last must stay in order with nothing else between them.
    kKindFirstListHeader = 39,
    kKindLastListHeader = 41,
    // Drawn with the header kinds but always as a bevel button: the flat form in DrawHeaderWidget
    // is for kind 10 only.
    kKindGridHeaderCell = 44,
};

// Colour codes the theme's texts use.
enum : int32_t {
    // These codes lie outside those GetColor asks the theme for, so labels get their colours from
    // the fallback look.
    kCodeHighlight = 20,
    kCodeText = 25,
    kCodeTextOnSelection = 28,
    kCodeDisabledText = 29,
};

// The pressed parts of a whole scroll bar's record.
constexpr int32_t kPartDecrementArrow = 1;
constexpr int32_t kPartIncrementArrow = 2;
constexpr int32_t kPartThumb = 5;

// A sum in 32 bits that stops at the ends instead of wrapping.
int32_t Sat(int64_t v) {
    // The sum must already be made in 64 bits when it arrives here, which is why callers widen
    // left and top before adding: INT32_MAX + 1 then gives INT32_MAX.
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Keeps the low 32 bits, going through unsigned so that no signed arithmetic overflows: 2147483648
// becomes -2147483648.
int32_t Wrap(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// The widget rectangle in port coordinates: moved by the painter's origin less its buffer
// origin.
Rect PortRectOf(const VPainter& painter, int32_t left, int32_t top, int32_t width, int32_t height) {
    // With left 10, an origin of 100 and a buffer origin of 30, the port x is 10 + 70 = 80. Right
    // and bottom are worked out from the unclamped 64-bit x and y, so clamping the left or top
    // edge does not move the opposite one.
    int32_t oh = 0, ov = 0, bh = 0, bv = 0;
    painter.GetOrigin(&oh, &ov);
    painter.GetBufferOrigin(&bh, &bv);
    const int64_t x = int64_t{left} + Wrap(int64_t{oh} - bh);
    const int64_t y = int64_t{top} + Wrap(int64_t{ov} - bv);
    return Rect{ClampToQDCoord(y), ClampToQDCoord(x), ClampToQDCoord(y + height),
                ClampToQDCoord(x + width)};
}

// The rectangle in global coordinates of the painter's port.
Rect GlobalRectOf(const VPainter& painter, const Rect& r) {
    // Without a live port there is nothing to convert by, and the rectangle comes back unchanged.
    if (!painter.GetDrawingPort() || !IsValidPort(painter.GetDrawingPort())) return r;
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedPort, &savedDevice);
    // LocalToGlobal converts by the current port, so the painter's port is made current for the
    // two calls and the caller's port and device are put back afterwards.
    SetGWorld(painter.GetDrawingPort(), nullptr);
    // A Point holds the vertical coordinate first, hence top before left.
    Point topLeft{r.top, r.left};
    Point bottomRight{r.bottom, r.right};
    LocalToGlobal(&topLeft);
    LocalToGlobal(&bottomRight);
    SetGWorld(savedPort, savedDevice);
    return Rect{topLeft.v, topLeft.h, bottomRight.v, bottomRight.h};
}

bool HasText(const VString* text) {
    return text && text->GetLength() > 0;
}

// The bevel states of the header kinds: pressed in 1, 4, -99 and -100, inactive in -96.
ThemeDrawState HeaderDrawState(int32_t state) {
    switch (state) {
    case kWidgetOn:
    case 4:
    case kWidgetPressedOn:
    case kWidgetPressed:
        return kThemeStatePressed;
    case kWidgetDisabled:
        return kThemeStateInactive;
    default:
        return kThemeStateActive;
    }
}

// Drop-down parts: inactive in -96, pressed in -100, active otherwise.
ThemeDrawState DropDownDrawState(int32_t state) {
    return state == kWidgetDisabled  ? kThemeStateInactive
           : state == kWidgetPressed ? kThemeStatePressed
                                     : kThemeStateActive;
}

ThemeButtonDrawInfo PlainButton(ThemeDrawState state) {
    return ThemeButtonDrawInfo{state, kThemeButtonOff, kThemeAdornmentNone};
}

} // namespace

// --- the draw context ---

VMacThemeDrawContext::~VMacThemeDrawContext() {
    // End returns at once when nothing is begun, so this is harmless after a normal End.
    End();
}

OSStatus VMacThemeDrawContext::Begin(VPainter* painter, const Rect& rect) {
    // The saved port, device and theme state have room for one level only; a second Begin would
    // overwrite what the first must put back.
    if (fBegun || !painter) return paramErr;
    CGrafPtr world = painter->GetDrawingPort();
    if (!world || !IsValidPort(world)) return paramErr;
    GetGWorld(&fSavedPort, &fSavedDevice);
    SetGWorld(world, nullptr);
    // The theme state is that of the current port, so it is taken after the painter's port has
    // been made current. If it cannot be had, the null tells End to leave that step out.
    fSavedState = nullptr;
    if (GetThemeDrawingState(&fSavedState) != noErr) fSavedState = nullptr;
    fWorld = world;
    // A world's own depth; every other port (windows, the screen) is 32 bits deep.
    PixMapHandle pixels = GetGWorldPixMap(world);
    fDepth = pixels ? GetPixDepth(pixels) : kPortDepth;
    fRect = rect;
    // Set before the offscreen world is tried, so a failure there returns an error but leaves the
    // context begun and drawing into the port. That is why callers test IsBegun and not the
    // result: End is still owed in that case.
    fBegun = 1;
    if (!IsPortPictureBeingDefined(world) && !painter->IsPrintingHook()) return noErr;
    GWorldPtr offscreen = nullptr;
    // The world has fRect as its bounds, so the same port coordinates work in it and the drawing
    // code need not know where it draws.
    const QDErr err = NewGWorld(&offscreen, fDepth, &fRect, nullptr, nullptr, useTempMem);
    if (err != noErr) return err;
    if (!offscreen) return memFullErr;
    // The pixels already there are copied in first, because End copies the whole rectangle back:
    // whatever the theme leaves unpainted must still show what was under it.
    CopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(offscreen), &fRect, &fRect,
             srcCopy, nullptr);
    fOffscreen = offscreen;
    SetGWorld(offscreen, nullptr);
    return noErr;
}

// The order matters: the pixels go back first, then the theme state into the painter's world, and
// last the port and device that were current before Begin.
void VMacThemeDrawContext::End() {
    if (!fBegun) return;
    // The port can have gone since Begin. Then nothing is copied or restored into it, but the
    // offscreen world and the theme state are still released.
    const bool worldLive = fWorld && IsValidPort(fWorld);
    if (fOffscreen) {
        if (worldLive) {
            SetGWorld(fWorld, nullptr);
            // CopyBits tints the pixels with the port's foreground and background colours; black
            // on white copies them unchanged. The theme state put back below undoes these two
            // settings.
            const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
            RGBForeColor(&black);
            RGBBackColor(&white);
            CopyBits(GetPortBitMapForCopyBits(fOffscreen), GetPortBitMapForCopyBits(fWorld), &fRect,
                     &fRect, srcCopy, nullptr);
        }
        DisposeGWorld(fOffscreen);
        fOffscreen = nullptr;
    }
    // SetThemeDrawingState works on the current port, so the painter's world has to be current
    // here even when there was no offscreen copy.
    if (worldLive) SetGWorld(fWorld, nullptr);
    // The state goes back into the painter's world only; a state whose world went is let go.
    if (fSavedState) {
        // The true asks for the state to be disposed of as it is restored, so either branch
        // releases it exactly once.
        if (worldLive)
            SetThemeDrawingState(fSavedState, true);
        else
            DisposeThemeDrawingState(fSavedState);
        fSavedState = nullptr;
    }
    SetGWorld(fSavedPort, fSavedDevice);
    fSavedPort = nullptr;
    fSavedDevice = nullptr;
    fWorld = nullptr;
    fBegun = 0;
}

void LabelRectProc(const Rect* bounds, ThemeButtonKind, const ThemeButtonDrawInfo*,
                   URefCon userData, int16_t, Boolean) {
    // The theme calls this while DrawThemeButton runs, and userData is then the address of
    // DrawButtonWidget's local labelBounds. It draws no text; it only reports where the text
    // belongs.
    if (!bounds || !userData) return;
    *reinterpret_cast<Rect*>(userData) = *bounds;
}

void VMacThemeLookHandler::DrawLabel(VPainter* painter, const VString* text, int32_t code,
                                     int32_t hAlign, int64_t x, int64_t y, int64_t w, int64_t h) {
    // The text must not be null, so callers test HasText first. It draws through the painter and
    // is therefore called after the draw context has ended; the text colour stays set on the
    // painter.
    painter->SetTextColor(GetColor(code));
    painter->DrawTextBox(*text, hAlign, 1, Sat(x), Sat(y), Sat(w), Sat(h), false);
}

void VMacThemeLookHandler::DrawSunkenField(VPainter* painter, int32_t state, int32_t left,
                                           int32_t top, int32_t width, int32_t height,
                                           const Rect& portRect, const VString* text) {
    // The white goes through the painter before the context begins, so that an offscreen copy
    // already contains it. Painted later, it would cover the frame.
    painter->SetFillColor(GetColor(kLookColorWhite));
    painter->PaintRect(left, top, width, height);
    fDrawContext.Begin(painter, portRect);
    if (fDrawContext.IsBegun()) {
        // The theme draws an edit text frame outside the rectangle it is given. Moving each side
        // in by 2 keeps the frame within the widget: edges at 10 and 110 become 12 and 108.
        const Rect frame{ClampToQDCoord(int32_t{portRect.top} + 2),
                         ClampToQDCoord(int32_t{portRect.left} + 2),
                         ClampToQDCoord(int32_t{portRect.bottom} - 2),
                         ClampToQDCoord(int32_t{portRect.right} - 2)};
        DrawThemeEditTextFrame(&frame,
                               state == kWidgetDisabled ? kThemeStateInactive : kThemeStateActive);
        fDrawContext.End();
    }
    if (HasText(text)) {
        // A field 17 high puts its text 2 in and leaves it 13 rows; one 20 high puts it 3 in and
        // leaves 14.
        const int32_t in = height < kTallFieldHeight ? 2 : 3;
        DrawLabel(painter, text,
                  state == kWidgetDisabled  ? kCodeDisabledText
                  : state == kWidgetPressed ? kCodeTextOnSelection
                                            : kCodeText,
                  0, int64_t{left} + in, int64_t{top} + in, int64_t{width} - 2 * in,
                  int64_t{height} - 2 * in);
    }
}

void VMacThemeLookHandler::DrawHeaderWidget(VPainter* painter, int32_t kind, int32_t state,
                                            int32_t left, int32_t top, int32_t width,
                                            int32_t height, const Rect& portRect,
                                            const VString* text) {
    fDrawContext.Begin(painter, portRect);
    if (fDrawContext.IsBegun()) {
        // A header cell at rest or disabled is flat dialog background. In its other states, and
        // for the other header kinds in every state, a bevel button is drawn.
        if (kind == kKindHeaderCell && (state == kWidgetNormal || state == kWidgetDisabled)) {
            SetThemeBackground(kThemeBrushDialogBackgroundActive, fDrawContext.GetDepth(), true);
            EraseRect(&portRect);
        } else {
            const ThemeButtonDrawInfo info = PlainButton(HeaderDrawState(state));
            DrawThemeButton(&portRect, kThemeSmallBevelButton, &info, nullptr, nullptr, nullptr, 0);
        }
        fDrawContext.End();
    }
    if (!HasText(text)) return;
    switch (state) {
    case kWidgetDisabled:
        // Disabled text is etched: a highlight copy one pixel right and down, then the grey text
        // over it. The other order would lay the highlight on top of the text.
        DrawLabel(painter, text, kCodeHighlight, 1, int64_t{left} + 1, int64_t{top} + 1, width,
                  height);
        DrawLabel(painter, text, kCodeDisabledText, 1, left, top, width, height);
        break;
    case kWidgetPressed:
    case kWidgetOn:
        // The label moves one pixel right and down, following the pressed bevel.
        DrawLabel(painter, text, kCodeText, 1, int64_t{left} + 1, int64_t{top} + 1, width, height);
        break;
    case kWidgetMixed:
        DrawLabel(painter, text, kCodeDisabledText, 1, left, top, width, height);
        break;
    default:
        DrawLabel(painter, text, kCodeText, 1, left, top, width, height);
        break;
    }
}

void VMacThemeLookHandler::DrawButtonWidget(VPainter* painter, int32_t kind, int32_t state,
                                            int32_t left, int32_t top, int32_t width,
                                            int32_t height, const Rect& portRect,
                                            const VString* text) {
    // A height of 16 gives the small variant and 17 the full one; before Mac OS X the height makes
    // no difference.
    const bool small = gRunningOnMacOSX && height <= kSmallButtonHeight;
    const ThemeButtonKind buttonKind = kind == kKindRadioButton
                                           ? (small ? kThemeSmallRadioButton : kThemeRadioButton)
                                           : (small ? kThemeSmallCheckBox : kThemeCheckBox);
    // Value and state are chosen separately from the one widget state: kWidgetDisabledMixed gives
    // a mixed value and an inactive state. A state in neither list is drawn active and off.
    ThemeButtonDrawInfo info{kThemeStateActive, kThemeButtonOff, kThemeAdornmentNone};
    if (state == kWidgetOn || state == kWidgetPressedOn || state == kWidgetDisabledOn)
        info.value = kThemeButtonOn;
    else if (state == kWidgetMixed || state == kWidgetPressedMixed || state == kWidgetDisabledMixed)
        info.value = kThemeButtonMixed;
    if (state == kWidgetPressed || state == kWidgetPressedOn || state == kWidgetPressedMixed)
        info.state = kThemeStatePressed;
    else if (state == kWidgetDisabled || state == kWidgetDisabledOn ||
             state == kWidgetDisabledMixed)
        info.state = kThemeStateInactive;
    // Without a label from the Appearance Manager the text starts at the widget's left.
    Rect labelBounds = portRect;
    fDrawContext.Begin(painter, portRect);
    if (fDrawContext.IsBegun()) {
        // The label procedure fills labelBounds during this call, so the text can be placed only
        // after it. If the context did not begin, labelBounds is still portRect and the offset
        // below is 0.
        DrawThemeButton(&portRect, buttonKind, &info, nullptr, nullptr, fLabelProc,
                        reinterpret_cast<URefCon>(&labelBounds));
        fDrawContext.End();
    }
    if (!HasText(text)) return;
    // Only the distance is taken over, because labelBounds is in port coordinates and the painter
    // wants its own. With portRect.left 100 and a label at 120, o is 20: text of a widget at left
    // 30 and 200 wide starts at 50 and is 180 wide.
    const int64_t o = int64_t{labelBounds.left} - portRect.left;
    painter->SetFontFromLook(2);
    if (state == kWidgetDisabled) {
        DrawLabel(painter, text, kCodeHighlight, 0, left + o + 1, int64_t{top} + 1, width - o,
                  height);
        DrawLabel(painter, text, kCodeDisabledText, 0, left + o, top, width - o, height);
    } else {
        DrawLabel(painter, text, kCodeText, 0, left + o, top, width - o, height);
    }
}

void VMacThemeLookHandler::DrawListHeader(VPainter* painter, int32_t state, const Rect& portRect,
                                          const void* extra) {
    // The flags must be there; without them the button is drawn off, with no adornment.
    const uint32_t flags = extra ? *static_cast<const uint32_t*>(extra) : 0;
    ThemeButtonDrawInfo info{kThemeStateActive, kThemeButtonOff, kThemeAdornmentNone};
    if (state == kWidgetPressed)
        info.state = kThemeStatePressed;
    else if (state == kWidgetDisabled)
        info.state = kThemeStateInactive;
    // Ascending wins if both sort flags are set. Either one turns the button on; only ascending
    // adds the sort-up adornment.
    if (flags & kHeaderSortedAscending) {
        info.value = kThemeButtonOn;
        info.adornment = kThemeAdornmentHeaderButtonSortUp;
    } else if (flags & kHeaderSortedDescending) {
        info.value = kThemeButtonOn;
    }
    // Added with |= so that a sort-up adornment chosen above survives. At most one neighbour is
    // marked, the left one first.
    if (flags & kHeaderLeftNeighbourSelected)
        info.adornment |= kThemeAdornmentHeaderButtonLeftNeighborSelected;
    else if (flags & kHeaderRightNeighbourSelected)
        info.adornment |= kThemeAdornmentHeaderButtonRightNeighborSelected;
    fDrawContext.Begin(painter, portRect);
    if (fDrawContext.IsBegun()) {
        DrawThemeButton(&portRect, kThemeListHeaderButton, &info, nullptr, nullptr, nullptr, 0);
        fDrawContext.End();
    }
}

bool VMacThemeLookHandler::DrawWidget(VPainter* painter, int32_t kind, int32_t state, int32_t left,
                                      int32_t top, int32_t width, int32_t height,
                                      const VString* text, void* extra) {
    // A null painter counts as handled, with nothing drawn.
    if (!painter) return true;
    if (!fAppearance11)
        fFallback.DrawWidget(painter, kind, state, left, top, width, height, text, extra);
    // The painter comes with whatever its last user set, so pattern, line width and pen mode are
    // given known values before any widget draws through it.
    painter->SetFillPattern(kPatternBlack);
    painter->SetLinePattern(kPatternBlack);
    painter->SetLineWidth(1.0);
    painter->SetPenMode(kModeCopy);
    // Two coordinate systems run side by side from here: portRect is for Appearance and QuickDraw
    // calls inside the draw context, left and top are for calls on the painter.
    const Rect portRect = PortRectOf(*painter, left, top, width, height);
    switch (kind) {
    case kKindPanel:
        fDrawContext.Begin(painter, portRect);
        if (fDrawContext.IsBegun()) {
            // EraseRect fills with the port's background, which this call has just set to the
            // theme's dialog brush. End puts the earlier background back with the theme state.
            SetThemeBackground(kThemeBrushDialogBackgroundActive, fDrawContext.GetDepth(), true);
            EraseRect(&portRect);
            fDrawContext.End();
        }
        return true;
    case kKindSunkenField:
        DrawSunkenField(painter, state, left, top, width, height, portRect, text);
        return true;
    case kKindMenuItem:
    case kKindSmallMenuItem:
    case kKindMenuTitle:
        return DrawMenuWidget(painter, kind, state, left, top, width, height, text, extra);
    case kKindHeaderButton:
    case kKindHeaderCell:
    case kKindGridHeaderCell:
        DrawHeaderWidget(painter, kind, state, left, top, width, height, portRect, text);
        return true;
    case kKindRadioButton:
    case kKindCheckBox:
        DrawButtonWidget(painter, kind, state, left, top, width, height, portRect, text);
        return true;
    case kKindSplitLine:
        fDrawContext.Begin(painter, portRect);
        if (fDrawContext.IsBegun()) {
            DrawThemeSeparator(&portRect, kThemeStateActive);
            fDrawContext.End();
        }
        return true;
    case kKindDropDownArrow:
    case kKindDropDownButton: {
        const ThemeButtonDrawInfo info = PlainButton(DropDownDrawState(state));
        fDrawContext.Begin(painter, portRect);
        if (fDrawContext.IsBegun()) {
            DrawThemeButton(&portRect,
                            kind == kKindDropDownArrow ? kThemeSmallBevelButton : kThemePopupButton,
                            &info, nullptr, nullptr, nullptr, 0);
            fDrawContext.End();
        }
        // The arrow goes through the painter, so it waits until the context has ended and lies on
        // top of the finished bevel.
        if (kind == kKindDropDownArrow) DrawArrowIcon(painter, state, left, top, width, height);
        return true;
    }
    case kKindWholeScrollBar:
        DrawWholeScrollBar(painter, state, width, height, portRect, extra);
        return true;
    case kKindMenuBar:
        fDrawContext.Begin(painter, portRect);
        if (fDrawContext.IsBegun()) {
            DrawThemeMenuBarBackground(&portRect, kThemeMenuBarNormal, kThemeMenuSquareMenuBar);
            fDrawContext.End();
        }
        return true;
    // These kinds are listed one by one so that default is left with the list header range and the
    // unknown kinds. A kind given theme drawing must leave this list, since a switch cannot hold
    // the same case twice.
    case 1:
    case 2:
    case 3:
    case 7:
    case 11:
    case 14:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
    case 28:
    case 29:
    case 31:
    case 33:
    case 34:
    case 35:
        return fFallback.DrawWidget(painter, kind, state, left, top, width, height, text, extra);
    default:
        break;
    }
    if (kind >= kKindFirstListHeader && kind <= kKindLastListHeader) {
        DrawListHeader(painter, state, portRect, extra);
        return true;
    }
    // 38, 42, 43, any kind above 44 and any negative kind.
    return DrawUnknownWidget(painter, left, top, width, height);
}

// The background is always the theme's. The text takes one of two ways: on Mac OS X the theme
// draws it inside the context, before that the painter draws it after End.
bool VMacThemeLookHandler::DrawMenuWidget(VPainter* painter, int32_t kind, int32_t state,
                                          int32_t left, int32_t top, int32_t width, int32_t height,
                                          const VString* text, const void* extra) {
    const bool title = kind == kKindMenuTitle;
    const Rect portRect = PortRectOf(*painter, left, top, width, height);
    const ThemeMenuState menuState = state == kWidgetDisabled  ? kThemeMenuDisabled
                                     : state == kWidgetPressed ? kThemeMenuSelected
                                                               : kThemeMenuActive;
    const ThemeDrawState drawState = state == kWidgetDisabled  ? kThemeStateInactive
                                     : state == kWidgetPressed ? kThemeStatePressed
                                                               : kThemeStateActive;
    ThemeTextColor textColorId = 0;
    if (title)
        textColorId = state == kWidgetDisabled  ? kThemeTextColorRootMenuDisabled
                      : state == kWidgetPressed ? kThemeTextColorRootMenuSelected
                                                : kThemeTextColorRootMenuActive;
    else
        textColorId = state == kWidgetDisabled  ? kThemeTextColorMenuItemDisabled
                      : state == kWidgetPressed ? kThemeTextColorMenuItemSelected
                                                : kThemeTextColorMenuItemActive;
    // The theme's menu calls below get global coordinates, while the theme text box further down
    // gets port coordinates; the two rectangles must not be exchanged.
    const Rect global = GlobalRectOf(*painter, portRect);
    RGBColor textColor{0, 0, 0};
    const bool macOSX = gRunningOnMacOSX != 0;
    fDrawContext.Begin(painter, portRect);
    if (!fDrawContext.IsBegun()) return true;
    // The colour is kept in a local because the painter's text needs it after End. If the theme
    // gives none it stays black.
    GetThemeTextColor(textColorId, fDrawContext.GetDepth(), true, &textColor);
    if (title) {
        // Without a bar rectangle the title's own rectangle serves as the bar. With one, only left
        // and right are taken from it: left 0, width 640 and a painter offset of 50 give 50 to
        // 690, and top and bottom stay the title's.
        Rect bar = global;
        if (extra) {
            const auto* barRect = static_cast<const VRect*>(extra);
            const int64_t barLeft = int64_t{barRect->GetLeft()} + painter->GetOffsetLeft();
            bar.left = ClampToQDCoord(barLeft);
            bar.right = ClampToQDCoord(barLeft + barRect->GetWidth());
        }
        DrawThemeMenuTitle(&bar, &global, menuState, 0, nullptr, 0);
    } else {
        // The item's rectangle is passed as the whole menu too, with its top and bottom as the
        // menu's limits, so the item is drawn as if it were a menu of one line.
        DrawThemeMenuItem(&global, &global, global.top, global.bottom, menuState,
                          kThemeMenuItemPlain, nullptr, 0);
    }
    if (HasText(text) && macOSX) {
        RGBForeColor(&textColor);
        Str255 bytes{};
        // The limit fits Str255, which is a length byte and up to 255 characters.
        text->ToPString(bytes, kMenuTextBytes, kCharSetMac);
        CFStringRef string =
            CFStringCreateWithPascalString(nullptr, bytes, GetApplicationTextEncoding());
        if (string) {
            // Only kind 5 gets the menu item font; small items and titles share the small system
            // font.
            const ThemeFontID font =
                kind == kKindMenuItem ? kThemeMenuItemFont : kThemeSmallSystemFont;
            Point dims{0, 0};
            int16_t baseline = 0;
            if (GetThemeTextDimensions(string, font, drawState, false, &dims, &baseline) != noErr)
                dims = Point{0, 0};
            // Centres the text by its measured height: in 20 rows a text 14 high leaves 6 spare,
            // so the box starts 3 down and is 14 high. A text taller than the rectangle gives a
            // negative spare and starts above it.
            const int32_t spare = int32_t{portRect.bottom} - portRect.top - dims.v;
            Rect box = portRect;
            box.top = ClampToQDCoord(int32_t{portRect.top} + spare / 2);
            box.bottom = ClampToQDCoord(int32_t{box.top} + dims.v);
            DrawThemeTextBox(string, font, drawState, false, &box, title ? teCenter : teFlushLeft,
                             nullptr);
            // The string came from a Create call, so it is owned here and must be released.
            CFRelease(string);
        }
    }
    fDrawContext.End();
    // Drawn after End, because the copy back from an offscreen world would cover anything the
    // painter had put into the port before it.
    if (HasText(text) && !macOSX) {
        painter->SetFontFromLook(kind == kKindMenuItem ? 0 : 1);
        painter->SetTextColorRGB(static_cast<uint8_t>(textColor.red & 0xFF),
                                 static_cast<uint8_t>(textColor.green & 0xFF),
                                 static_cast<uint8_t>(textColor.blue & 0xFF));
        painter->DrawTextBox(*text, title ? 1 : 0, 1, left, top, width, height, false);
    }
    return true;
}

void VMacThemeLookHandler::DrawWholeScrollBar(VPainter* painter, int32_t state, int32_t width,
                                              int32_t height, const Rect& portRect,
                                              const void* extra) {
    // A missing record counts as all 0.
    LookScrollBarInfo bar{0, 0, 0, 0, 0};
    if (extra) bar = *static_cast<const LookScrollBarInfo*>(extra);
    // A bar whose maximum and value are both 0 has nothing to scroll; the normal and disabled
    // states then show it so, while kWidgetInactive stays inactive either way.
    const bool empty = bar.maximum == 0 && bar.value == 0;
    ThemeTrackEnableState enable = kThemeTrackActive;
    ThemeTrackPressState press = kThemeTrackNothingPressed;
    switch (state) {
    case kWidgetNormal:
        enable = empty ? kThemeTrackNothingToScroll : kThemeTrackActive;
        break;
    case kWidgetPressed:
        // Each arrow sets two flags because the theme may put the arrows at both ends or side by
        // side. The decrement arrow is the outer one at the left end and the inner one at the
        // right end; the increment arrow is the reverse. Any other part shows nothing pressed.
        if (bar.pressedPart == kPartDecrementArrow)
            press = kThemeLeftOutsideArrowPressed | kThemeRightInsideArrowPressed;
        else if (bar.pressedPart == kPartIncrementArrow)
            press = kThemeLeftInsideArrowPressed | kThemeRightOutsideArrowPressed;
        else if (bar.pressedPart == kPartThumb)
            press = kThemeThumbPressed;
        break;
    case kWidgetDisabled:
        enable = empty ? kThemeTrackNothingToScroll : kThemeTrackInactive;
        break;
    case kWidgetInactive:
        enable = kThemeTrackInactive;
        break;
    default:
        break;
    }
    const bool nothing = enable == kThemeTrackNothingToScroll;
    ThemeTrackDrawInfo track{};
    track.kind = kThemeMediumScrollBar;
    track.min = 0;
    track.max = nothing ? 0 : bar.maximum;
    track.value = nothing ? 0 : bar.value;
    track.attributes = kThemeTrackShowThumb | (width >= height ? kThemeTrackHorizontal : 0);
    track.enableState = enable;
    // A view size of 0 gives a thumb of fixed size; the record's size is passed on only when the
    // proportional thumb metric is 1.
    track.trackInfo.scrollbar.viewsize =
        GetMetric(kLookMetricProportionalThumb) == 1 ? bar.viewSize : 0;
    track.trackInfo.scrollbar.pressState = press;
    fDrawContext.Begin(painter, portRect);
    if (!fDrawContext.IsBegun()) return;
    // Gives the port plain drawing settings for the theme's calls; End brings back those it had.
    NormalizeThemeDrawingState();
    Rect trackBounds = portRect;
    // The arrows come first because this call writes into trackBounds the part of the bar they
    // leave free, and the track is then drawn in that part.
    DrawThemeScrollBarArrows(&portRect, enable, press, width > height, &trackBounds);
    track.bounds = trackBounds;
    DrawThemeTrack(&track, nullptr, nullptr, 0);
    fDrawContext.End();
}

void VMacThemeLookHandler::DrawArrowIcon(VPainter* painter, int32_t state, int32_t left,
                                         int32_t top, int32_t width, int32_t height) {
    // In states other than these three the button is left without an arrow.
    if (state != kWidgetNormal && state != kWidgetDisabled && state != kWidgetPressed) return;
    // The icon is loaded on first need and kept in fArrowIcon until the destructor deletes it.
    // When it cannot be loaded, no arrow is drawn.
    if (!LoadLookIcon(fArrowIcon, VCopLookHandler::ArrowIconName())) return;
    // The shift rounds down for negative differences too: a width of 20 with an icon 9 wide gives
    // 11 >> 1 = 5, and a width of 8 gives -1 >> 1 = -1, one pixel left of the widget.
    int64_t x = left + ((int64_t{width} - fArrowIcon->GetWidth()) >> 1);
    int64_t y = top + ((int64_t{height} - fArrowIcon->GetHeight()) >> 1);
    if (state == kWidgetPressed) {
        ++x;
        ++y;
    }
    // One icon object serves every drop-down button, so its position is set again before each
    // drawing.
    fArrowIcon->SetPosTo(Sat(x), Sat(y));
    if (state == kWidgetDisabled)
        painter->DrawIconDisabled(fArrowIcon);
    else
        painter->DrawIcon(fArrowIcon, kIconPlain);
}
