/*
 * Draws controls through the Appearance theme calls and sizes them to their titles. Drawing and
 * measuring both start from GetThemeButtonSpec, which turns an object's kind, size, state and
 * flags into a theme button kind and draw info, so a size chosen by fitting comes back as the
 * matching kind when drawn. Titles are drawn in callbacks that the theme calls while
 * DrawThemeButton runs; they find the object through a record passed as user data. Setup must make
 * those callbacks before buttons with labels are drawn, and Shutdown or the destructor disposes of
 * them.
 */
#include "looks/theme/VI_Handler_MacTheme.h"

#include <kzmac/CFBase.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/TextEdit.h>

#include <algorithm>

#include "commands/TextBlockMeasure.h"
#include "looks/core/LookNumbers.h"
#include "looks/core/LooksServices.h"
#include "looks/core/VIObj.h"
#include "shell/globals/StartupValues.h"
#include "toolbox/system/SystemVersion.h"

namespace {

// The theme font that stands for the current port's font.
constexpr ThemeFontID kPortFont = kThemeCurrentPortFont;

// Frame styles after GetFrameStyle.
constexpr int16_t kFrameAutomatic = 6;
constexpr int16_t kFrameNone = -1;

// The framework look colour the text part of a combo box is erased with.
constexpr int32_t kFrameworkTextBackground = 0;

// The arrow part of a pop-up or combo box: narrower for objects lower than this.
constexpr int16_t kArrowHeightLimit = 20;
// Heights up to 19 take the 17 pixel arrow, heights from 20 on the 20 pixel one; GetContentRect
// and DrawComboBox must use the same rule, or text and arrow would overlap.
constexpr int16_t kNarrowArrow = 17;
constexpr int16_t kWideArrow = 20;

// Radio buttons and check boxes: the mark area the content fitting allows.
constexpr int16_t kMarkAreaWidth = 25;
constexpr int16_t kMarkAreaHeight = 17;
// Mini radio buttons and check boxes are drawn in a band this high, centred on the object.
constexpr int16_t kMiniRadioBand = 11;
constexpr int16_t kMiniCheckBand = 15;

// The probes of the content fitting.
constexpr int16_t kPushProbeHeight = 1000;
// The pop-up probe only serves to find the theme's borders: the content rectangle it yields is
// subtracted from these sizes, so they have to be large enough to hold the borders of the kind
// being measured.
constexpr int16_t kPopUpProbeHeight = 32;
constexpr int16_t kPopUpProbeWidth = 256;
constexpr int16_t kComboArrowAllowance = 24;
constexpr int16_t kComboTextAllowance = 15;
constexpr int16_t kComboMinimumHeight = 24;

// The growth of a probe stops before its edges leave the 16-bit plane.
constexpr int32_t kPlaneLimit = 32767;

// Theme window backgrounds by window class; the second brush is for objects not drawn active.
struct ClassBrushes {
    WindowClass windowClass;
    ThemeBrush active;
    ThemeBrush inactive;
};
// Searched from the top by GetThemeBackgroundBrush. A class without an entry gets the dialog
// brushes, and classes with a single brush repeat it in both columns so that the lookup needs no
// special case.
constexpr ClassBrushes kClassBrushes[] = {
    {kAlertWindowClass, kThemeBrushAlertBackgroundActive, kThemeBrushAlertBackgroundInactive},
    {kMovableAlertWindowClass, kThemeBrushAlertBackgroundActive,
     kThemeBrushAlertBackgroundInactive},
    {kModalWindowClass, kThemeBrushDialogBackgroundActive, kThemeBrushDialogBackgroundInactive},
    {kMovableModalWindowClass, kThemeBrushMovableModalBackground,
     kThemeBrushMovableModalBackground},
    {kFloatingWindowClass, kThemeBrushUtilityWindowBackgroundActive,
     kThemeBrushUtilityWindowBackgroundInactive},
    {kUtilityWindowClass, kThemeBrushUtilityWindowBackgroundActive,
     kThemeBrushUtilityWindowBackgroundInactive},
    {kHelpWindowClass, kThemeBrushHelpWindowBackground, kThemeBrushHelpWindowBackground},
    {kSheetWindowClass, kThemeBrushSheetBackground, kThemeBrushSheetBackground},
    {kSheetAlertWindowClass, kThemeBrushSheetBackground, kThemeBrushSheetBackground},
    {kToolbarWindowClass, kThemeBrushToolbarBackground, kThemeBrushToolbarBackground},
    {kDrawerWindowClass, kThemeBrushDrawerBackground, kThemeBrushDrawerBackground},
};

// Narrows without clamping, so a value outside the 16-bit range is not kept. Callers that can get
// large values have to limit them first, as SetBoundsKeepingCorner does.
int16_t I16(int32_t value) {
    return static_cast<int16_t>(value);
}

// True from this system version on, not just for it, so code for later versions must test On103
// first where the two differ.
bool On102() {
    return GetSystemVersion() >= kMacOSX102SystemVersion;
}

bool On103() {
    return GetSystemVersion() >= kMacOSX103SystemVersion;
}

bool IsEnabled(const VIObj* object) {
    return (object->fFlags & kVIFlagEnabled) != 0;
}

bool HasFocus(const VIObj* object) {
    return (object->fFlags & kVIFlagFocus) != 0;
}

int16_t Height(const Rect& r) {
    return I16(r.bottom - r.top);
}

int16_t Width(const Rect& r) {
    return I16(r.right - r.left);
}

// Sets the rectangle and the separate width and height fields together, because drawing reads
// both: GetThemeButtonSpec picks kinds by fWidth and fHeight while the theme is given fBounds.
void SetBoundsKeepingCorner(VIObj* object, int32_t width, int32_t height) {
    // The corner stays; the size is cut where the far edge would leave the 16-bit plane.
    const auto room = [](int16_t from) {
        // Two limits in one: the far edge may not pass 32767, and neither may the size itself. A
        // left edge of 32700 leaves room for 67, while a left edge of -100 would leave 32867 and
        // is cut to 32767 so that fWidth can hold it.
        return std::min<int32_t>(kPlaneLimit, kPlaneLimit - from);
    };
    const int32_t w =
        std::clamp<int32_t>(width, 0, std::max<int32_t>(0, room(object->fBounds.left)));
    const int32_t h =
        std::clamp<int32_t>(height, 0, std::max<int32_t>(0, room(object->fBounds.top)));
    object->fBounds.right = I16(object->fBounds.left + w);
    object->fBounds.bottom = I16(object->fBounds.top + h);
    object->fWidth = I16(w);
    object->fHeight = I16(h);
}

// The title of a descriptor: its characters and length (an absent title is empty).
const uint8_t* TitleChars(const VIObj* object) {
    static const uint8_t kEmpty[1] = {0};
    // For an absent title this points just past the one-byte array, so it may only be used
    // together with TitleLength, which is 0 in that case. No character may be read from it.
    return object->fTitle ? object->fTitle + 1 : kEmpty + 1;
}

int32_t TitleLength(const VIObj* object) {
    return object->fTitle ? object->fTitle[0] : 0;
}

// The title measured as one line in the current port's font.
void MeasureOneLine(const VIObj* object, int16_t* width, int16_t* height) {
    MeasureTextBlock(TitleChars(object), TitleLength(object), width, height, 0, false, true);
}

// The text's width (h) and height (v) under the theme font of the port.
Point MeasureText(CFStringRef text, ThemeDrawState state, bool wrap, int16_t wrapWidth,
                  int16_t* baseline) {
    // The h field is an input as well as a result: when wrapping, the theme call reads the width
    // to wrap to from it and then stores the measured size over it.
    Point size{0, wrap ? wrapWidth : int16_t(0)};
    int16_t base = 0;
    GetThemeTextDimensions(text, kPortFont, state, wrap, &size, &base);
    if (baseline) *baseline = base;
    return size;
}

// A copy of the string shortened at its end to the width; the caller releases it.
CFStringRef TruncatedCopy(CFStringRef text, ThemeDrawState state, int16_t width) {
    // Truncation works in place, so it needs a mutable copy. Null comes back when no copy can be
    // made, and the label callbacks then go on with the full title.
    CFMutableStringRef copy = CFStringCreateMutableCopy(nullptr, 0, text);
    if (!copy) return nullptr;
    TruncateThemeText(copy, kPortFont, state, width, truncEnd, nullptr);
    return copy;
}

// The text colour of a theme label: inactive in the inactive and unavailable states.
void SetLabelTextColor(ThemeDrawState state, int16_t depth, Boolean isColorDev) {
    const bool inactive = state == kThemeStateInactive || state == kThemeStateUnavailable ||
                          state == kThemeStateUnavailableInactive;
    SetThemeTextColor(inactive ? kThemeTextColorPushButtonInactive
                               : kThemeTextColorPushButtonActive,
                      depth, isColorDev);
}

// The object types the offscreen questions name.
bool IsOffscreenPrintingType(uint8_t type) {
    // The same list as IsOffscreenTrackingType plus types 16 and 25, which are drawn offscreen for
    // printing and recording but not for tracking. A type added to one list may belong in the
    // other too.
    switch (type) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 12:
    case 13:
    case 16:
    case 18:
    case 19:
    case 20:
    case 24:
    case 25:
    case 26:
    case 28:
        return true;
    default:
        return false;
    }
}

bool IsOffscreenTrackingType(uint8_t type) {
    switch (type) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 12:
    case 13:
    case 18:
    case 19:
    case 20:
    case 24:
    case 26:
    case 28:
        return true;
    default:
        return false;
    }
}

// The theme text colours of the automatic foreground by kind: drawn active, else inactive.
void AutomaticTextColors(int16_t kind, ThemeTextColor* active, ThemeTextColor* inactive) {
    switch (kind) {
    case kVIKindPushButton:
    case kVIKindRadioButton:
    case kVIKindCheckBox:
    case kVIKindBooleanField:
        *active = kThemeTextColorPushButtonActive;
        *inactive = kThemeTextColorPushButtonInactive;
        return;
    case kVIKindPopUpMenu:
        *active = kThemeTextColorPopupButtonActive;
        *inactive = kThemeTextColorPopupButtonInactive;
        return;
    case kVIKindBevelButton:
        *active = kThemeTextColorBevelButtonActive;
        *inactive = kThemeTextColorBevelButtonInactive;
        return;
    case kVIKindButtonGrid:
        *active = kThemeTextColorBevelButtonStickyActive;
        *inactive = kThemeTextColorBevelButtonStickyInactive;
        return;
    default:
        // Backgrounds, shapes, frames, ranges and separators, and likewise tab controls, combo
        // boxes and scroll bars: the dialog text.
        *active = kThemeTextColorDialogActive;
        *inactive = kThemeTextColorDialogInactive;
        return;
    }
}

// Takes one of the accessors that fill a pattern supplied by the caller, so the pattern only has
// to live until PenPat has copied it into the port.
void PenPattern(Pattern* (*which)(Pattern*)) {
    Pattern p;
    PenPat(which(&p));
}

// The clip of the current port for the time of one drawing.
class ClipKeeper {
public:
    // Saves on construction and restores on destruction, so each way out of a drawing method puts
    // the clip back. Without a region nothing is saved, and the destructor then leaves the clip as
    // it stands.
    ClipKeeper() : fSaved(NewRgn()) {
        if (fSaved) GetClip(fSaved);
    }
    ~ClipKeeper() {
        if (!fSaved) return;
        SetClip(fSaved);
        DisposeRgn(fSaved);
    }
    // A copy would hold the same region handle, and the second destructor would dispose of it
    // again.
    ClipKeeper(const ClipKeeper&) = delete;
    ClipKeeper& operator=(const ClipKeeper&) = delete;
    RgnHandle Saved() const { return fSaved; }

private:
    RgnHandle fSaved;
};

// The clip minus a rectangle.
void ClipOutRect(const Rect& rect) {
    // The clip changes only when both regions could be made. Callers keep a ClipKeeper alive
    // around this call, since nothing here restores the old clip.
    RgnHandle clip = NewRgn();
    RgnHandle cut = NewRgn();
    if (clip && cut) {
        GetClip(clip);
        RectRgn(cut, &rect);
        DiffRgn(clip, cut, clip);
        SetClip(clip);
    }
    if (clip) DisposeRgn(clip);
    if (cut) DisposeRgn(cut);
}

// A copy of the current clip, or null when no region can be made.
RgnHandle CopyCurrentClip() {
    RgnHandle copy = NewRgn();
    if (copy) GetClip(copy);
    return copy;
}

} // namespace

// ----- the user data record and the drawing-state guard -----

xMacThemeCallbackUserData::~xMacThemeCallbackUserData() {
    // The record owns its clip region. It lives on the stack of the drawing method, so the region
    // remains valid for the callbacks that run inside DrawThemeButton and goes away right after.
    if (fClip) DisposeRgn(fClip);
}

// Callbacks are entered with whatever pen, colours and text settings the theme left in the port.
// Saving and normalizing them gives the label code a known start without disturbing the theme's
// drawing afterwards.
StNormalizeDrawingState::StNormalizeDrawingState() {
    GetThemeDrawingState(&fSaved);
    NormalizeThemeDrawingState();
}

StNormalizeDrawingState::~StNormalizeDrawingState() {
    // Passing true also disposes of the saved state, so it must not be used or restored a second
    // time.
    if (fSaved) SetThemeDrawingState(fSaved, true);
}

// ----- the handler -----

VI_Handler_MacTheme::VI_Handler_MacTheme() : VI_Handler_Platinum(kThemeLook) {}

VI_Handler_MacTheme::~VI_Handler_MacTheme() {
    // Covers a handler destroyed without Shutdown. After a Shutdown the pointers are already null
    // and this does nothing.
    DisposeCallbacks();
}

void VI_Handler_MacTheme::Setup(int16_t lookNumber) {
    VI_Handler_Platinum::Setup(lookNumber);
    // Each callback is made only when its pointer is null, so a second Setup keeps the existing
    // ones instead of leaking them.
    if (!fButtonLabelProc) fButtonLabelProc = NewThemeButtonDrawUPP(ButtonLabelCallback);
    if (!fCheckLabelProc) fCheckLabelProc = NewThemeButtonDrawUPP(CheckLabelCallback);
    if (!fIconLabelProc) fIconLabelProc = NewThemeButtonDrawUPP(IconLabelCallback);
    if (!fTabTitleProc) fTabTitleProc = NewThemeTabTitleDrawUPP(TabTitleCallback);
    if (!fEraseProc) fEraseProc = NewThemeEraseUPP(NoEraseCallback);
}

void VI_Handler_MacTheme::Shutdown() {
    DisposeCallbacks();
    VI_Handler_Platinum::Shutdown();
}

void VI_Handler_MacTheme::DisposeCallbacks() {
    if (fButtonLabelProc) DisposeThemeButtonDrawUPP(fButtonLabelProc);
    if (fCheckLabelProc) DisposeThemeButtonDrawUPP(fCheckLabelProc);
    if (fIconLabelProc) DisposeThemeButtonDrawUPP(fIconLabelProc);
    if (fTabTitleProc) DisposeThemeTabTitleDrawUPP(fTabTitleProc);
    if (fEraseProc) DisposeThemeEraseUPP(fEraseProc);
    // Clearing the pointers lets this run twice without a double dispose and lets a later Setup
    // make fresh callbacks.
    fButtonLabelProc = fCheckLabelProc = fIconLabelProc = nullptr;
    fTabTitleProc = nullptr;
    fEraseProc = nullptr;
}

int16_t VI_Handler_MacTheme::ColorDepth(VIObj* object) {
    return I16(object->fContext.fDepth);
}

bool VI_Handler_MacTheme::IsColorDevice(VIObj* object) {
    // Depths of 8 bits and more count as colour; 1, 2 and 4 bits do not.
    return object->fContext.fDepth > 7;
}

// ----- activation and drawing state -----

bool VI_Handler_MacTheme::IsDrawnActive(VIObj* object) {
    // An object follows its context's active flag unless it is forced active. UsesInactiveLook
    // answers true for all objects in this class, so fForceActive is the deciding exception here.
    if (UsesInactiveLook(object) && !object->fForceActive) return object->fContext.fActive != 0;
    return true;
}

// The order of the tests sets the priority: disabled wins over inactive, and inactive over
// pressed. A pressed object in an inactive context is therefore drawn inactive, and a disabled one
// never looks pressed.
ThemeDrawState VI_Handler_MacTheme::GetThemeDrawState(VIObj* object) {
    const bool active = IsDrawnActive(object);
    if (!IsEnabled(object)) return active ? kThemeStateUnavailable : kThemeStateUnavailableInactive;
    if (!active) return kThemeStateInactive;
    // Any state but pressed inside (the menu part of a bevel button among them) is active.
    return object->fState == kVIStatePressed ? kThemeStatePressed : kThemeStateActive;
}

bool VI_Handler_MacTheme::GetThemeButtonSpec(VIObj* object, MacThemeButtonSpec* spec) {
    // Built in a local and stored only on success, so for a kind that is no theme button the
    // caller's spec stays as it was and the result is false.
    MacThemeButtonSpec s;
    s.fInfo.state = GetThemeDrawState(object);
    s.fInfo.value = 0;
    s.fInfo.adornment = kThemeAdornmentNone;
    const int16_t height = object->fHeight;
    const int16_t width = object->fWidth;
    // The theme value has 16 bits, so only the low half of the object's value is handed on.
    const auto lowValue = static_cast<ThemeButtonValue>(object->fValue & 0xFFFF);
    switch (object->fKind) {
    case kVIKindPushButton:
        // From 10.3 on the height picks the size: up to 15 is mini, 16 and 17 are small, 18 and
        // above regular. Earlier systems get the regular kind at any height. FitToContent rounds
        // its heights to match these limits, so change both together.
        if (!On103() || height > 17)
            s.fKind = kThemePushButton;
        else
            s.fKind = height <= 15 ? kThemePushButtonMini : kThemePushButtonSmall;
        s.fLabelProc = fButtonLabelProc;
        break;
    case kVIKindRadioButton:
        // From 10.3 on heights up to 11 are mini and 12 to 15 small; before that everything up to
        // 15 is small. A taller object gets the regular radio button.
        if (On103() && height <= 11)
            s.fKind = kThemeMiniRadioButton;
        else
            s.fKind = height <= 15 ? kThemeSmallRadioButton : kThemeRadioButton;
        s.fInfo.value = lowValue;
        s.fLabelProc = fCheckLabelProc;
        break;
    case kVIKindCheckBox:
        // Check boxes switch at other heights than radio buttons: from 10.3 on up to 15 is mini,
        // exactly 16 is small, and 17 or more is regular.
        if (On103() && height <= 15)
            s.fKind = kThemeMiniCheckBox;
        else
            s.fKind = height <= 16 ? kThemeSmallCheckBox : kThemeCheckBox;
        s.fInfo.value = lowValue;
        s.fLabelProc = fCheckLabelProc;
        break;
    case kVIKindBooleanField: {
        Str255 first, second;
        // A label that splits in two stands for a pair of choices and is shown as radio buttons,
        // otherwise as one check box. FitToContent makes the same choice when it measures such a
        // field.
        s.fKind = object->SplitBooleanLabels(first, second) ? kThemeRadioButton : kThemeCheckBox;
        s.fInfo.value = lowValue;
        break;
    }
    case kVIKindPopUpMenu:
        // Narrow pop-ups have no room for a title and get no label callback. On Mac OS X a width
        // up to 20 gives a pop-up button with just its arrow, and 21 to 23 an arrow button;
        // elsewhere everything up to 23 is an arrow button. At 24 the title appears.
        if (gRunningOnMacOSX && width <= 20) {
            s.fKind = kThemePopupButton;
            s.fInfo.adornment = kThemeAdornmentArrowDownArrow;
        } else if (width <= 23) {
            s.fKind = kThemeArrowButton;
            s.fInfo.adornment = kThemeAdornmentHeaderButtonSortUp;
        } else {
            s.fKind = kThemePopupButton;
            s.fLabelProc = fButtonLabelProc;
        }
        break;
    case kVIKindBevelButton:
        s.fKind = kThemeBevelButton;
        break;
    case kVIKindButtonGrid:
        s.fKind = kThemeSmallBevelButton;
        break;
    case kVIKindComboBox:
        s.fKind = kThemePopupButton;
        s.fInfo.adornment = kThemeAdornmentArrowDownArrow;
        break;
    default:
        return false;
    }
    // The adornments are bits and are added to what the kind has set, so a combo box with the
    // focus keeps its down arrow.
    if (object->fFlags & kVIFlagDefaultButton) s.fInfo.adornment |= kThemeAdornmentDefault;
    // Before 10.2 only pop-up buttons take the focus from the theme; for check boxes and radio
    // buttons CheckLabelCallback then draws its own grey ring.
    if ((object->fFlags & kVIFlagFocus) && (On102() || s.fKind == kThemePopupButton))
        s.fInfo.adornment |= kThemeAdornmentFocus;
    *spec = s;
    return true;
}

ThemeBrush VI_Handler_MacTheme::GetThemeBackgroundBrush(VIObj* object) {
    const bool active = IsDrawnActive(object);
    // The dialog brush is the answer whenever the window is absent, its class cannot be read or
    // the class is not in the table.
    ThemeBrush brush =
        active ? kThemeBrushDialogBackgroundActive : kThemeBrushDialogBackgroundInactive;
    WindowRef window = object->fContext.fWindow;
    WindowClass windowClass = 0;
    if (!window || GetWindowClass(window, &windowClass) != noErr) return brush;
    for (const ClassBrushes& entry : kClassBrushes)
        if (entry.windowClass == windowClass) return active ? entry.active : entry.inactive;
    return brush;
}

// ----- colours -----

void VI_Handler_MacTheme::ApplyColors(VIObj* object) {
    const int16_t depth = ColorDepth(object);
    const bool colorDev = IsColorDevice(object);
    if (object->fForeColor == FormColor::kAutomaticFore) {
        ThemeTextColor active, inactive;
        AutomaticTextColors(object->fKind, &active, &inactive);
        SetThemeTextColor(IsDrawnActive(object) ? active : inactive, depth, colorDev);
    } else if (object->fForeColor == FormColor::kAutomaticBack) {
        RGBColor color;
        // Starting from the port's present colour keeps the variable defined even if the lookup
        // stores nothing.
        GetForeColor(&color);
        GetThemeBrushAsColor(GetThemeBackgroundBrush(object), depth, colorDev, &color);
        RGBForeColor(&color);
    } else {
        RGBColor color;
        GetForeColor(&color);
        ResolveLookColor(object->fForeColor, &color);
        RGBForeColor(&color);
    }

    if (object->fBackColor != FormColor::kAutomaticBack) {
        RGBColor color;
        GetBackColor(&color);
        ResolveLookColor(object->fBackColor, &color);
        RGBBackColor(&color);
        // A chosen background colour ends here, because SetThemeBackground below would replace it
        // with the theme's brush.
        return;
    }
    ThemeBrush brush = GetThemeBackgroundBrush(object);
    // Frames around entry areas and lists sit on the brush of their content, not on the window's
    // background. Types not named in the switch keep the window brush.
    if (object->fKind == kVIKindFrame) {
        switch (object->fObjectType) {
        case kVITypeNone:
        case kVITypeField:
        case 6:
        case kVITypeComboBox:
            brush = kThemeBrushActiveAreaFill;
            break;
        case kVITypeVariable:
            // A variable with its record flag set keeps the window's brush, unlike a field, which
            // gets the active area fill regardless of the flag.
            if (!object->fRecordFlag) brush = kThemeBrushActiveAreaFill;
            break;
        case kVITypeSubform:
            brush = kThemeBrushListViewBackground;
            break;
        default:
            break;
        }
    }
    SetThemeBackground(brush, depth, colorDev);
}

// ----- the base protocol's questions -----

void VI_Handler_MacTheme::GetContentRect(VIObj* object, Rect* content) {
    // The left and top give up 2 pixels, the right gives up the arrow and the bottom gives up
    // nothing. An object 100 wide and 19 high at the origin yields left 2, top 2, right 83, bottom
    // 19; at height 20 the right edge moves to 80.
    const Rect& b = object->fBounds;
    const int16_t arrow = object->fHeight < kArrowHeightLimit ? kNarrowArrow : kWideArrow;
    SetRect(content, I16(b.left + 2), I16(b.top + 2), I16(b.right - arrow), b.bottom);
}

bool VI_Handler_MacTheme::IsButtonKind(VIObj* object) {
    switch (object->fKind) {
    case kVIKindPopUpMenu:
    case kVIKindComboBox:
        return true;
    case kVIKindPushButton:
        // Push buttons count from the version on which GetThemeButtonSpec gives them the theme's
        // focus adornment.
        return On102();
    default:
        return VI_Handler::IsButtonKind(object);
    }
}

bool VI_Handler_MacTheme::HasRollover(VIObj* object) {
    return object->fKind == kVIKindBevelButton;
}

bool VI_Handler_MacTheme::UsesOffscreenWhenPrinting(VIObj* object) {
    // The kind is asked before the type: frames, ovals and round rectangles are drawn directly
    // even when their object type is in the list.
    switch (object->fKind) {
    case kVIKindBooleanField:
    case kVIKindScrollBar:
        return true;
    case kVIKindFrame:
    case kVIKindOval:
    case kVIKindRoundRect:
        return false;
    default:
        return IsOffscreenPrintingType(object->fObjectType);
    }
}

bool VI_Handler_MacTheme::UsesOffscreenWhenRecording(VIObj* object) {
    // Only scroll bars are decided by kind here. Boolean fields and frames fall through to the
    // object type, so their answer can differ from the one for printing.
    if (object->fKind == kVIKindScrollBar) return true;
    return IsOffscreenPrintingType(object->fObjectType);
}

bool VI_Handler_MacTheme::NeedsOffscreenTracking(VIObj* object) {
    if (object->fKind == kVIKindBooleanField || object->fKind == kVIKindScrollBar) return true;
    return IsOffscreenTrackingType(object->fObjectType);
}

bool VI_Handler_MacTheme::UsesInactiveLook(VIObj*) {
    return true;
}

int16_t VI_Handler_MacTheme::GetFrameStyle(VIObj* object) {
    // An explicit style is returned untouched. Only the automatic style is resolved by object
    // type: entry areas, lists and grids become sunken, other types get no frame.
    if (object->fStyle != kFrameAutomatic) return object->fStyle;
    switch (object->fObjectType) {
    case kVITypeNone:
    case kVITypeField:
    case kVITypeVariable:
    case 6:
    case kVITypeBevelButton:
    case kVITypeButtonGrid:
    case kVITypeSubform:
        return kPlatinumStyleSunken;
    default:
        return kFrameNone;
    }
}

// The area a drawing of the object may touch, which can be larger than its bounds. DrawComboBox
// uses it to size its offscreen world, so too small a result would cut off the focus ring.
void VI_Handler_MacTheme::GetDrawRect(VIObj* object, Rect* rect) {
    if (object->fKind == kVIKindTabControl) {
        *rect = object->fBounds;
        InsetRect(rect, -5, -5);
        return;
    }
    MacThemeButtonSpec spec;
    if (!GetThemeButtonSpec(object, &spec)) {
        *rect = object->fBounds;
        return;
    }
    // Starts as the bounds so that it holds a usable rectangle whatever the theme call stores.
    Rect background = object->fBounds;
    GetThemeButtonBackgroundBounds(&object->fBounds, spec.fKind, &spec.fInfo, &background);
    const bool smallMark =
        (object->fKind == kVIKindRadioButton &&
         (spec.fKind == kThemeMiniRadioButton || spec.fKind == kThemeSmallRadioButton)) ||
        (object->fKind == kVIKindCheckBox &&
         (spec.fKind == kThemeMiniCheckBox || spec.fKind == kThemeSmallCheckBox));
    // A small or mini mark can be lower than its object, whose title is laid out over the full
    // height. In that case the object's bounds replace the theme's area, or part of the title
    // would be left out.
    if (smallMark && Height(background) < object->fHeight) background = object->fBounds;
    // Two more pixels on each side than the theme reports or the bounds cover.
    InsetRect(&background, -2, -2);
    *rect = background;
}

// ----- theme buttons -----

void VI_Handler_MacTheme::DrawPushButton(VIObj* object) {
    DrawThemeButtonObject(object);
}

void VI_Handler_MacTheme::DrawCheckOrRadio(VIObj* object) {
    DrawThemeButtonObject(object);
}

void VI_Handler_MacTheme::DrawPopUpMenu(VIObj* object) {
    DrawThemeButtonObject(object);
}

// Shared by push buttons, check boxes, radio buttons and pop-ups. The user data record has to
// outlive DrawThemeButton, since the label callback reads the object and the clip from it during
// that call.
void VI_Handler_MacTheme::DrawThemeButtonObject(VIObj* object) {
    Rect rect = object->fBounds;
    xMacThemeCallbackUserData data(object, this);
    MacThemeButtonSpec spec;
    if (!GetThemeButtonSpec(object, &spec)) return;
    if (On103()) {
        if (object->fKind == kVIKindPushButton) {
            // Too narrow for its theme kind: nothing is drawn at all.
            const int16_t least = spec.fKind == kThemePushButtonSmall ? 23 : 20;
            // Small buttons need 23 pixels and the other two sizes 20, so an object 22 wide is
            // left out at height 17 but drawn at height 20.
            if (object->fWidth < least) return;
        }
        if (spec.fKind == kThemeMiniRadioButton && object->fKind == kVIKindRadioButton) {
            // Centres the 11 pixel band on the object. At height 11 the offset is 5 - 5 = 0 and
            // the band equals the object; at height 9 it is 4 - 5 = -1, and the band reaches one
            // pixel beyond it at top and bottom.
            rect.top = I16(object->fBounds.top + object->fHeight / 2 - 5);
            rect.bottom = I16(rect.top + kMiniRadioBand);
            // The clip is taken before the theme starts drawing. CheckLabelCallback puts it back
            // in force, because it places the title in the object's bounds and not in the narrower
            // band.
            data.fClip = CopyCurrentClip();
        } else if (spec.fKind == kThemeMiniCheckBox && object->fKind == kVIKindCheckBox) {
            // The same centring for the 15 pixel band: at height 15 the offset is 7 - 7 = 0.
            rect.top = I16(object->fBounds.top + object->fHeight / 2 - 7);
            rect.bottom = I16(rect.top + kMiniCheckBand);
            data.fClip = CopyCurrentClip();
        }
    }
    // The null argument stands for the previous draw info, so no transition from an earlier state
    // is drawn. The erase callback is always passed, which leaves the pixels behind the button to
    // whoever painted the background.
    DrawThemeButton(&rect, spec.fKind, &spec.fInfo, nullptr, fEraseProc, spec.fLabelProc,
                    data.AsRefCon());
}

void VI_Handler_MacTheme::ButtonLabelCallback(const Rect* bounds, ThemeButtonKind kind,
                                              const ThemeButtonDrawInfo* info, URefCon userData,
                                              int16_t depth, Boolean isColorDev) {
    // Declared first so that its destructor runs last and the theme gets its drawing state back on
    // each return below.
    StNormalizeDrawingState guard;
    auto* data = xMacThemeCallbackUserData::FromRefCon(userData);
    if (!data || !data->fDrawnObject || !bounds || !info) return;
    VIObj* object = data->fDrawnObject;
    const ThemeDrawState state = info->state;
    const bool pushButton =
        kind == kThemePushButton || kind == kThemePushButtonSmall || kind == kThemePushButtonMini;
    // Push buttons centre their titles. The callback also serves pop-ups, whose titles start at
    // the side the system's script direction sets.
    const int16_t justification = pushButton ? teCenter : teFlushDefault;

    CFStringRef title = object->CopyTitleCFString();
    if (!title) return;
    int16_t baseline = 0;
    // The first measurement is always of a single line: its height decides whether wrapping is
    // possible and its width whether the title has to be cut.
    Point size = MeasureText(title, state, false, 0, &baseline);
    const int16_t labelWidth = Width(*bounds);
    const int16_t labelHeight = Height(*bounds);
    const bool wrap = labelHeight >= 2 * size.v;
    if (wrap) {
        size = MeasureText(title, state, true, labelWidth, &baseline);
    } else if (size.h > labelWidth) {
        if (CFStringRef shorter = TruncatedCopy(title, state, labelWidth)) {
            // The old string is released only once the shorter one exists, so title always holds
            // exactly one reference for the release at the end.
            CFRelease(title);
            title = shorter;
        }
    }

    Rect text = *bounds;
    text.bottom = I16(text.top + size.v);
    // Centres the text and corrects by a share of the baseline offset, which the theme measures
    // from the text's bottom and so is normally negative. For an area 20 high, text 16 high and a
    // baseline of -4, the shift is (20 - 14) / 2 = 3, one pixel lower than plain centring.
    OffsetRect(&text, 0, I16((labelHeight - (size.v + baseline / 2)) / 2));
    SetLabelTextColor(state, depth, isColorDev);
    DrawThemeTextBox(title, kPortFont, state, wrap, &text, justification, nullptr);
    CFRelease(title);
}

void VI_Handler_MacTheme::CheckLabelCallback(const Rect* bounds, ThemeButtonKind,
                                             const ThemeButtonDrawInfo* info, URefCon userData,
                                             int16_t depth, Boolean isColorDev) {
    StNormalizeDrawingState guard;
    auto* data = xMacThemeCallbackUserData::FromRefCon(userData);
    if (!data || !data->fDrawnObject || !bounds || !info) return;
    VIObj* object = data->fDrawnObject;
    const ThemeDrawState state = info->state;
    // Made before the clip is changed and destroyed before the guard, so the theme's own clip
    // returns before the rest of the drawing state.
    ClipKeeper clip;
    if (data->fClip) SetClip(data->fClip);

    Rect label = *bounds;
    InsetRect(&label, 2, 2);
    const Rect& objectBounds = object->fBounds;

    CFStringRef title = object->CopyTitleCFString();
    if (!title) return;
    int16_t baseline = 0;
    Point size = MeasureText(title, state, false, 0, &baseline);
    // More than two lines must fit here, where the button label is content with exactly two. The
    // object's height is compared and not the label area's, since the area comes from a band that
    // may be lower than the object.
    const bool wrap = Height(objectBounds) > 2 * size.v;
    if (wrap) {
        // The wrap width runs to the object's right edge, the same edge the text box below ends
        // at; measuring to another width would give a height that does not fit the drawn lines.
        size = MeasureText(title, state, true, I16(objectBounds.right - bounds->left), &baseline);
    } else if (size.h > Width(label)) {
        if (CFStringRef shorter = TruncatedCopy(title, state, Width(label))) {
            CFRelease(title);
            title = shorter;
        }
    }

    Rect text;
    SetRect(&text, bounds->left, objectBounds.top, objectBounds.right,
            I16(objectBounds.top + size.v));
    // Here the baseline correction raises the text: with an object 18 high, text 14 high and a
    // baseline of -4, the shift is (18 - 2 - 14) / 2 = 1, one pixel higher than plain centring.
    OffsetRect(&text, 0, I16((Height(objectBounds) + baseline / 2 - size.v) / 2));
    SetLabelTextColor(state, depth, isColorDev);
    DrawThemeTextBox(title, kPortFont, state, wrap, &text, teFlushDefault, nullptr);
    CFRelease(title);

    // Only systems before 10.2 get here, as later ones draw the focus through the adornment set in
    // GetThemeButtonSpec. Drawing both would show two rings.
    if (!On102() && HasFocus(object)) {
        int16_t textWidth = size.h;
        if (wrap && object->fTitle) {
            bool breaks = false;
            for (int32_t i = 1; i <= object->fTitle[0]; ++i)
                breaks |= object->fTitle[i] == '\r';
            // A wrapped title with its own line breaks may be narrower than the measured block, so
            // the ring shrinks to the widest of its lines. The smaller value is taken, which keeps
            // a long line that wraps from stretching the ring.
            if (breaks)
                textWidth = std::min(textWidth, MeasureThemeTextLines(object->fTitle, state,
                                                                      object->GetTitleEncoding()));
        }
        text.right = I16(text.left + textWidth);
        Rect ring = text;
        InsetRect(&ring, -1, -1);
        PenPattern(GetQDGlobalsGray);
        FrameRect(&ring);
        PenPattern(GetQDGlobalsBlack);
    }
}

void VI_Handler_MacTheme::IconLabelCallback(const Rect* bounds, ThemeButtonKind,
                                            const ThemeButtonDrawInfo* info, URefCon userData,
                                            int16_t, Boolean) {
    StNormalizeDrawingState guard;
    if (!bounds || !info) return;
    // This callback's user data is the icon number itself and not a pointer to a record as in the
    // two label callbacks. The two conventions must not be mixed when a callback is passed to the
    // theme.
    const auto icon = static_cast<int16_t>(userData);
    if (info->state == kThemeStateInactive || info->state == kThemeStateUnavailableInactive)
        LooksResources().DrawIconWithMode(icon, *bounds, true, srcOr);
    else
        LooksResources().DrawIcon(icon, *bounds, false, true);
}

// Empty by design: passing it to DrawThemeButton takes the place of the theme's own erasing, so a
// background already painted behind the button survives.
void VI_Handler_MacTheme::NoEraseCallback(const Rect*, URefCon, int16_t, Boolean) {}

// Splits a Pascal string at its returns and gives the width of the widest line, or 0 for null or
// empty text.
int16_t VI_Handler_MacTheme::MeasureThemeTextLines(const uint8_t* text, ThemeDrawState state,
                                                   TextEncoding encoding) {
    if (!text) return 0;
    int16_t widest = 0;
    const int32_t length = text[0];
    int32_t start = 1;
    while (start <= length) {
        int32_t end = start;
        // The length is tested before the character, so the byte after the string is never read.
        // For seven characters with a return at position 3, the first line covers 1 to 2 and the
        // second 4 to 7; start then becomes 9 and the outer loop ends.
        while (end <= length && text[end] != '\r')
            ++end;
        CFStringRef line =
            CFStringCreateWithBytes(nullptr, text + start, end - start, encoding, false);
        // A line that cannot be converted in this encoding is passed over and does not count
        // towards the width.
        if (line) {
            widest = std::max(widest, MeasureText(line, state, false, 0, nullptr).h);
            CFRelease(line);
        }
        start = end + 1;
    }
    return widest;
}

// ----- combo boxes -----

void VI_Handler_MacTheme::DrawComboBox(VIObj* object) {
    // A form object that is itself a combo box supplies the text, so the title is then not drawn
    // over it.
    const bool ownText = object->fFormObject && LooksFormObjects().IsComboBox(object->fFormObject);
    const bool ringed = HasFocus(object) && IsDrawnActive(object);
    if (ringed) {
        Rect drawRect;
        GetDrawRect(object, &drawRect);
        // Opened only for a ringed object and closed by the same flag at the end. A return added
        // between the two would leave the offscreen drawing open.
        object->fContext.BeginOffscreen(drawRect, nullptr);
    }

    const Rect& b = object->fBounds;
    Rect arrow = b;
    // The arrow button takes the right end and the text part ends at its left edge, so the two
    // never cover each other.
    arrow.left = I16(b.right - (object->fHeight < kArrowHeightLimit ? kNarrowArrow : kWideArrow));
    xMacThemeCallbackUserData data(object, this);
    MacThemeButtonSpec spec;
    GetThemeButtonSpec(object, &spec);
    DrawThemeButton(&arrow, spec.fKind, &spec.fInfo, nullptr, fEraseProc, nullptr, data.AsRefCon());

    Rect text;
    SetRect(&text, I16(b.left + 1), I16(b.top + 1), arrow.left, b.bottom);
    SetBackFromFramework(kFrameworkTextBackground);
    EraseRect(&text);
    DrawThemeEditTextFrame(&text, GetThemeDrawState(object));
    // The frame is already drawn around the full text part; from here on the rectangle is the
    // smaller one used for both the title and the focus ring.
    text.top = I16(text.top + 1);
    text.left = I16(text.left + 2);
    TextMode(srcOr);
    if (!ownText)
        DrawTitle(object, TitleChars(object), I16(TitleLength(object)), &text,
                  object->fJustification, false, false, object->fIntlMgr);
    if (ringed) {
        ClipKeeper clip;
        // Keeps the focus ring around the text from painting over the arrow button. The keeper's
        // block ends before EndOffscreen, so the clip is restored in the same port it was read
        // from.
        ClipOutRect(arrow);
        DrawThemeFocusRect(&text, true);
    }
    if (ringed) object->fContext.EndOffscreen();
}

// ----- frames of entry areas -----

void VI_Handler_MacTheme::DrawFrame(VIObj* object) {
    // Two rectangles are kept apart: frame is pushed outward by the branches of the first switch,
    // while ring stays near the bounds for the focus ring drawn after it.
    Rect frame = object->fBounds;
    Rect ring = object->fBounds;
    if (gRunningOnMacOSX) InsetRect(&ring, -1, -1);
    const ThemeDrawState state = GetThemeDrawState(object);
    const uint8_t type = object->fObjectType;
    const bool focused = HasFocus(object);
    switch (GetFrameStyle(object)) {
    case kPlatinumStylePlain:
    case kPlatinumStyleGray:
        // Only a plain subform in the automatic colour gets the theme's list frame; any other
        // colour, type or grey style gets a Platinum frame one pixel outside the bounds.
        if (object->fForeColor == FormColor::kAutomaticFore && type == kVITypeSubform &&
            object->fStyle == kPlatinumStylePlain) {
            DrawThemeListBoxFrame(&frame, kThemeStateActive);
        } else {
            InsetRect(&frame, -1, -1);
            DrawPlatinumFrame(frame, object->fStyle);
        }
        break;
    case kPlatinumStyleRaised:
        switch (type) {
        case kVITypeNone:
        case kVITypeField:
        case 6:
        case kVITypeButtonGrid:
        case kVITypeSubform:
        case kVITypeComboBox:
            InsetRect(&frame, -1, -1);
            FrameRect(&frame);
            InsetRect(&frame, -1, -1);
            // The outer frame lies two pixels outside the bounds, where the focus ring also goes,
            // so it is left out for an object with the focus.
            if (!focused) DrawPlatinumFrame(frame, object->fStyle);
            break;
        default:
            // In total three pixels outside at the top and left and two at the bottom and right.
            // The sunken branch below does the reverse, with the extra pixel at the bottom and
            // right.
            InsetRect(&frame, -2, -2);
            frame.top = I16(frame.top - 1);
            frame.left = I16(frame.left - 1);
            DrawPlatinumFrame(frame, object->fStyle);
            break;
        }
        break;
    case kPlatinumStyleSunken:
        switch (type) {
        case kVITypeNone:
        case kVITypeField:
        case kVITypeVariable:
        case kVITypeComboBox:
            DrawThemeEditFrameOutside(object, &frame, state);
            break;
        case 6:
        case kVITypeBevelButton:
        case kVITypeButtonGrid:
        case kVITypeSubform:
            DrawThemeListBoxFrame(&frame, state);
            break;
        default:
            InsetRect(&frame, -2, -2);
            frame.bottom = I16(frame.bottom + 1);
            frame.right = I16(frame.right + 1);
            DrawPlatinumFrame(frame, object->fStyle);
            break;
        }
        break;
    case kPlatinumStyleTriple:
        InsetRect(&frame, -1, -1);
        DrawPlatinumFrame(frame, object->fStyle);
        break;
    default:
        break;
    }

    // The focus shows only in the plain active state; an inactive, disabled or pressed object gets
    // its frame but no ring.
    if (!focused || state != kThemeStateActive) return;
    switch (type) {
    case kVITypeComboBox:
        // Widens the ring beyond the bounds to the right. With the ring already one pixel out, a
        // height of 15 ends it 15 pixels past the object's right edge and a height of 16 ends it
        // 18 pixels past.
        if (gRunningOnMacOSX)
            ring.right = I16(ring.right - 2 + (object->fHeight + 4 < 20 ? 16 : 19));
        DrawThemeFocusRect(&ring, true);
        break;
    case kVITypeButtonGrid:
    case kVITypeSubform:
        // Takes back the outward step made at the start, so for grids and subforms the ring is
        // drawn around the bounds themselves.
        if (gRunningOnMacOSX) InsetRect(&ring, 1, 1);
        // Tests the stored style and not the resolved one, so an automatic frame still gets its
        // ring and only style 0 goes without.
        if (object->fStyle != 0) DrawThemeFocusRect(&ring, true);
        break;
    case kVITypeNone:
    case kVITypeField:
        if (object->fStyle != 0) DrawThemeFocusRect(&ring, true);
        break;
    default:
        break;
    }
}

void VI_Handler_MacTheme::DrawThemeEditFrameOutside(VIObj* object, const Rect* rect,
                                                    ThemeDrawState state) {
    Rect frame = *rect;
    if (gRunningOnMacOSX) InsetRect(&frame, -1, -1);
    // The order of the tests matters: on Mac OS X a recorded picture gets the theme frame through
    // an offscreen world even if the context is also printing. Otherwise printing uses the
    // Platinum frame.
    if (object->fContext.fRecordingPicture && gRunningOnMacOSX) {
        object->fContext.BeginOffscreen(frame, nullptr);
        DrawThemeEditTextFrame(&frame, state);
        object->fContext.EndOffscreen();
        return;
    }
    if (object->fContext.fPrinting) {
        DrawPlatinumFrame(frame, object->fStyle);
        return;
    }
    ClipKeeper clip;
    // Cuts the inside out of the clip so that the theme's frame only touches the pixels around the
    // entry area and leaves its contents alone.
    ClipOutRect(*rect);
    DrawThemeEditTextFrame(&frame, state);
}

// ----- background -----

void VI_Handler_MacTheme::DrawBackground(VIObj* object) {
    // Always the theme's brush for the window: the object's own background colour is not looked at
    // here, unlike in ApplyColors.
    SetThemeBackground(GetThemeBackgroundBrush(object), ColorDepth(object), IsColorDevice(object));
    EraseRect(&object->fBounds);
}

// ----- content fitting -----

void VI_Handler_MacTheme::MeasureThemeTitle(const uint8_t* text, int32_t length, int16_t* width,
                                            int16_t* height, int16_t maxWidth, bool wrap,
                                            ThemeDrawState state, TextEncoding encoding) {
    *width = 0;
    *height = 0;
    // The two results are already 0 at this point, so text that cannot be converted measures as
    // empty. A negative length is treated as an empty string.
    CFStringRef string =
        CFStringCreateWithBytes(nullptr, text, std::max<int32_t>(length, 0), encoding, false);
    if (!string) return;
    const Point size = MeasureText(string, state, wrap, maxWidth, nullptr);
    CFRelease(string);
    *width = size.h;
    *height = size.v;
}

void VI_Handler_MacTheme::GrowToThemeContent(VIObj* object, Rect* rect) {
    switch (object->fKind) {
    case kVIKindRadioButton:
    case kVIKindCheckBox:
        // The mark area does not depend on the title or on the theme; the rectangle passed in is
        // replaced by 25 by 17 pixels at the object's corner.
        SetRect(rect, object->fBounds.left, object->fBounds.top,
                I16(object->fBounds.left + kMarkAreaWidth),
                I16(object->fBounds.top + kMarkAreaHeight));
        return;
    case kVIKindPushButton:
        break;
    default:
        SetRect(rect, 0, 0, 0, 0);
        return;
    }

    MacThemeButtonSpec spec;
    GetThemeButtonSpec(object, &spec);
    ThemeButtonKind kind = spec.fKind;
    // On entry the rectangle has the size of the text. That size is remembered as the goal, and
    // the rectangle then grows until the theme's content area inside it is at least as large.
    const int32_t textWidth = Width(*rect);
    const int32_t textHeight = Height(*rect);
    if (gRunningOnMacOSX103 && kind == kThemePushButtonMini && textHeight > 15)
        kind = kThemePushButton;

    Rect content;
    GetThemeButtonContentBounds(rect, kind, &spec.fInfo, &content);
    // Q grows one pixel at a time; a content that stops following it, or an edge about to leave
    // the 16-bit plane (a title measured wider than any port), ends the growth.
    while (Width(content) < textWidth || Height(content) < textHeight) {
        // The step is tried on a copy, so when the growth ends early the caller's rectangle still
        // holds the last size that worked.
        Rect grown = *rect;
        if (Width(content) < textWidth) {
            if (grown.right >= kPlaneLimit) break;
            grown.right = I16(grown.right + 1);
        }
        if (Height(content) < textHeight) {
            if (grown.bottom >= kPlaneLimit) break;
            grown.bottom = I16(grown.bottom + 1);
        }
        Rect next;
        GetThemeButtonContentBounds(&grown, kind, &spec.fInfo, &next);
        // An unchanged content area means the theme has stopped following the rectangle, and
        // without this test the loop would run on to the edge of the plane.
        if (EqualRect(&next, &content)) {
            if (kind != kThemePushButtonMini) break;
            // The mini kind has reached its largest content: the regular kind takes over.
            kind = kThemePushButton;
            // The content is measured again for the new kind at the size reached so far, and the
            // loop condition is tested before growing further. As the kind is no longer mini, the
            // next standstill ends the loop.
            GetThemeButtonContentBounds(rect, kind, &spec.fInfo, &content);
            continue;
        }
        *rect = grown;
        content = next;
    }
}

void VI_Handler_MacTheme::FitToContent(VIObj* object, int16_t, int16_t) {
    switch (object->fKind) {
    case kVIKindPushButton: {
        const ThemeDrawState state = GetThemeDrawState(object);
        const TextEncoding encoding = object->GetTitleEncoding();
        int16_t textWidth = 0, textHeight = 0;
        // A width of 0 means there is no width to respect, so the title is measured as one line.
        // Otherwise the present width limits the text and decides whether it wraps.
        if (object->fWidth == 0) {
            MeasureThemeTitle(TitleChars(object), TitleLength(object), &textWidth, &textHeight, 0,
                              false, state, encoding);
        } else {
            MacThemeButtonSpec spec;
            GetThemeButtonSpec(object, &spec);
            Rect probe, content;
            // A very tall button of the present width is measured so that only the width of its
            // content area matters. That width is the wrap limit, used only when the single line
            // is wider.
            SetRect(&probe, 0, 0, object->fWidth, kPushProbeHeight);
            content = probe;
            GetThemeButtonContentBounds(&probe, spec.fKind, &spec.fInfo, &content);
            const int16_t limit = Width(content);
            MeasureThemeTitle(TitleChars(object), TitleLength(object), &textWidth, &textHeight, 0,
                              false, state, encoding);
            if (textWidth > limit)
                MeasureThemeTitle(TitleChars(object), TitleLength(object), &textWidth, &textHeight,
                                  limit, true, state, encoding);
        }
        Rect q;
        SetRect(&q, 0, 0, textWidth, textHeight);
        // Only the width of the grown rectangle is used. The height comes from the text plus 4
        // pixels.
        GrowToThemeContent(object, &q);
        int32_t height = textHeight + 4;
        // Rounds up to heights that belong to one theme size: below 15 becomes 15 (mini), 15 and
        // 16 become 17 (small), 17 to 19 become 20 (regular). Text 11 high gives 15 and so ends at
        // 17; from 20 on the height is kept.
        if (gRunningOnMacOSX103) {
            if (height < 15)
                height = 15;
            else if (height <= 16)
                height = 17;
            else if (height <= 19)
                height = 20;
        }
        SetBoundsKeepingCorner(object, Width(q), height);
        return;
    }
    case kVIKindRadioButton:
    case kVIKindCheckBox: {
        int16_t textWidth = 0, textHeight = 0;
        MeasureOneLine(object, &textWidth, &textHeight);
        // The title stands beside the mark, so the widths add up while the heights compete: text
        // of 40 by 16 gives an object of 65 by 20.
        SetBoundsKeepingCorner(object, kMarkAreaWidth + textWidth,
                               std::max<int32_t>(kMarkAreaHeight, textHeight + 4));
        return;
    }
    case kVIKindBooleanField: {
        Str255 first, second;
        // The field is measured as the button it is shown as. The kind is changed just for the
        // nested call, which needs it to reach the branch above, and it must be put back before
        // returning.
        object->fKind =
            object->SplitBooleanLabels(first, second) ? kVIKindRadioButton : kVIKindCheckBox;
        FitToContent(object, 0, 0);
        object->fKind = kVIKindBooleanField;
        return;
    }
    case kVIKindPopUpMenu: {
        int16_t textWidth = 0, textHeight = 0;
        MeasureOneLine(object, &textWidth, &textHeight);
        if (object->fObjectType == kVITypeComboBox) {
            // Without text only the 24 pixels for the arrow remain. Text of 50 by 15 gives 24 + 50
            // + 15 = 89 wide, and the height is raised from 19 to the minimum of 24.
            const int32_t width = textWidth + (textWidth > 0 ? kComboTextAllowance : 0);
            SetBoundsKeepingCorner(object, kComboArrowAllowance + width,
                                   std::max<int32_t>(textHeight + 4, kComboMinimumHeight));
            return;
        }
        MacThemeButtonSpec spec;
        GetThemeButtonSpec(object, &spec);
        Rect probe, k;
        SetRect(&probe, 0, 0, kPopUpProbeWidth, kPopUpProbeHeight);
        // Preset to the whole probe, so borders count as 0 if the theme call stores nothing.
        k = probe;
        GetThemeButtonContentBounds(&probe, spec.fKind, &spec.fInfo, &k);
        // Adds the theme's borders on both sides to the text. If the content of the 256 wide probe
        // ran from 10 to 230, the object would become 10 + 26 = 36 pixels wider than its title.
        SetBoundsKeepingCorner(object, textWidth + k.left + (kPopUpProbeWidth - k.right),
                               textHeight + k.top + (kPopUpProbeHeight - k.bottom));
        return;
    }
    default:
        return;
    }
}
