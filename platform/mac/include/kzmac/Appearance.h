// The Appearance Manager: the colours, metrics, fonts and text of the one theme this platform has
// (Aqua blue), and its drawing of buttons, frames, groups, tabs, tracks and arrows. Every theme
// drawing call paints a plain rendition from the theme's committed table and is recorded with
// its resolved arguments (kzmac/Test.h: ThemeCalls).
#pragma once

#include <kzmac/CFString.h>
#include <kzmac/Controls.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>

extern "C" {

typedef int16_t ThemeBrush;
typedef int16_t ThemeTextColor;

enum : ThemeBrush {
    kThemeBrushDialogBackgroundActive = 1,
    kThemeBrushDialogBackgroundInactive = 2,
    kThemeBrushAlertBackgroundActive = 3,
    kThemeBrushAlertBackgroundInactive = 4,
    kThemeBrushUtilityWindowBackgroundActive = 7,
    kThemeBrushUtilityWindowBackgroundInactive = 8,
    kThemeBrushListViewBackground = 10,
    kThemeBrushActiveAreaFill = 26,
    kThemeBrushButtonActiveDarkShadow = 32,
    kThemeBrushButtonActiveDarkHighlight = 33,
    kThemeBrushButtonActiveLightShadow = 34,
    kThemeBrushButtonInactiveDarkShadow = 36,
    kThemeBrushButtonInactiveDarkHighlight = 37,
    kThemeBrushBevelActiveLight = 44,
    kThemeBrushBevelActiveDark = 45,
    kThemeBrushBevelInactiveLight = 46,
    kThemeBrushBevelInactiveDark = 47,
    kThemeBrushHelpWindowBackground = 48,
    kThemeBrushMovableModalBackground = 49,
    kThemeBrushDrawerBackground = 51,
    kThemeBrushToolbarBackground = 52,
    kThemeBrushSheetBackground = 53,
    kThemeBrushBlack = -1,
    kThemeBrushWhite = -2,
    kThemeBrushPrimaryHighlightColor = -3,
    kThemeBrushSecondaryHighlightColor = -4,
    kThemeBrushSheetBackgroundTransparent = 154,
    kThemeBrushAlternatePrimaryHighlightColor = 180,
};

enum : ThemeTextColor {
    kThemeTextColorDialogActive = 1,
    kThemeTextColorDialogInactive = 2,
    kThemeTextColorPushButtonActive = 12,
    kThemeTextColorPushButtonInactive = 13,
    kThemeTextColorBevelButtonActive = 15,
    kThemeTextColorBevelButtonInactive = 16,
    kThemeTextColorPopupButtonActive = 18,
    kThemeTextColorPopupButtonInactive = 19,
    kThemeTextColorRootMenuActive = 31,
    kThemeTextColorRootMenuSelected = 32,
    kThemeTextColorRootMenuDisabled = 33,
    kThemeTextColorMenuItemActive = 34,
    kThemeTextColorMenuItemSelected = 35,
    kThemeTextColorMenuItemDisabled = 36,
    kThemeTextColorTabFrontActive = 39,
    kThemeTextColorTabNonFrontActive = 40,
    kThemeTextColorTabNonFrontPressed = 41,
    kThemeTextColorTabFrontInactive = 42,
    kThemeTextColorTabNonFrontInactive = 43,
    kThemeTextColorBevelButtonStickyActive = 45,
    kThemeTextColorBevelButtonStickyInactive = 46,
    kThemeTextColorBlack = -1,
    kThemeTextColorWhite = -2,
};

// A brush or text colour this theme does not have.
constexpr OSStatus kThemeUnknownColorErr = -30567;

// The colour at the depth asked; a brush of the primary highlight follows the user's
// highlight colour. Unknown brushes and colours leave *color untouched.
OSStatus GetThemeBrushAsColor(ThemeBrush brush, int16_t depth, Boolean isColorDevice,
                              RGBColor* color);
OSStatus GetThemeTextColor(ThemeTextColor textColor, int16_t depth, Boolean isColorDevice,
                           RGBColor* color);

// Gives the current port the theme's plain drawing state: the normal pen, black on white, the
// white background pattern and text mode srcOr. Always noErr.
OSStatus NormalizeThemeDrawingState(void);

// The theme's metrics, fonts and text. Font 200 is the current port's font; every other font
// is "Lucida Grande" at the theme's size and style.
typedef uint16_t ThemeFontID;
typedef uint32_t ThemeDrawState;
typedef uint32_t ThemeMetric;
typedef int16_t TruncCode;

enum : ThemeFontID {
    kThemeSystemFont = 0,
    kThemeSmallSystemFont = 1,
    kThemeSmallEmphasizedSystemFont = 2,
    kThemeViewsFont = 3,
    kThemeEmphasizedSystemFont = 4,
    kThemeApplicationFont = 5,
    kThemeLabelFont = 6,
    kThemeMenuTitleFont = 100,
    kThemeMenuItemFont = 101,
    kThemeMenuItemMarkFont = 102,
    kThemeMenuItemCmdKeyFont = 103,
    kThemeWindowTitleFont = 104,
    kThemePushButtonFont = 105,
    kThemeUtilityWindowTitleFont = 106,
    kThemeAlertHeaderFont = 107,
    kThemeCurrentPortFont = 200,
};

enum : ThemeDrawState {
    kThemeStateInactive = 0,
    kThemeStateActive = 1,
    kThemeStatePressed = 2,
    kThemeStateUnavailable = 7,
    kThemeStateUnavailableInactive = 8,
};

enum : ThemeMetric {
    kThemeMetricScrollBarWidth = 0,
    kThemeMetricSmallScrollBarWidth = 1,
    kThemeMetricCheckBoxHeight = 2,
    kThemeMetricRadioButtonHeight = 3,
    kThemeMetricEditTextWhitespace = 4,
    kThemeMetricEditTextFrameOutset = 5,
    kThemeMetricListBoxFrameOutset = 6,
    kThemeMetricFocusRectOutset = 7,
    kThemeMetricImageWellThickness = 8,
    kThemeMetricScrollBarOverlap = 9,
    kThemeMetricLargeTabHeight = 10,
    kThemeMetricLargeTabCapsWidth = 11,
    kThemeMetricTabFrameOverlap = 12,
    kThemeMetricTabIndentOrStyle = 13,
    kThemeMetricTabOverlap = 14,
    kThemeMetricSmallTabHeight = 15,
    kThemeMetricSmallTabCapsWidth = 16,
    kThemeMetricDisclosureButtonHeight = 17,
    kThemeMetricRoundButtonSize = 18,
    kThemeMetricPushButtonHeight = 19,
    kThemeMetricListHeaderHeight = 20,
    kThemeMetricDisclosureTriangleHeight = 25,
    kThemeMetricDisclosureTriangleWidth = 26,
    kThemeMetricPopupButtonHeight = 30,
    kThemeMetricLargeRoundButtonSize = 40,
};

enum : TruncCode {
    truncEnd = 0,
    truncMiddle = 1,
};

// The scroll bars' thumb and arrow styles of the user's settings: this theme has proportional
// thumbs and both arrows together at the lower right.
typedef uint16_t ThemeScrollBarThumbStyle;
typedef uint16_t ThemeScrollBarArrowStyle;
enum : ThemeScrollBarThumbStyle {
    kThemeScrollBarThumbNormal = 0,
    kThemeScrollBarThumbProportional = 1,
};
enum : ThemeScrollBarArrowStyle {
    kThemeScrollBarArrowsSingle = 0,
    kThemeScrollBarArrowsLowerRight = 1,
};
OSStatus GetThemeScrollBarThumbStyle(ThemeScrollBarThumbStyle* outStyle);
OSStatus GetThemeScrollBarArrowStyle(ThemeScrollBarArrowStyle* outStyle, uint32_t* outSetting);

// The theme's cursors: the arrow, and the arrow with a plus that says a drop copies.
typedef uint32_t ThemeCursor;
enum : ThemeCursor {
    kThemeArrowCursor = 0,
    kThemeCopyArrowCursor = 1,
};
// paramErr, and the cursor unchanged, for a cursor the theme does not have.
OSStatus SetThemeCursor(ThemeCursor inCursor);

// The metric's value in pixels; paramErr (and *outMetric untouched) for an unknown metric or a
// null result.
OSStatus GetThemeMetric(ThemeMetric inMetric, int32_t* outMetric);
// The font's name, size and style; paramErr for an unknown font.
OSStatus GetThemeFont(ThemeFontID inFontID, int16_t inScript, Str255 outFontName,
                      int16_t* outFontSize, Style* outStyle);
// The size of the text in the font: its width (every character advances alike) and its height,
// ascent plus descent a line; with wrapToWidth and ioBounds->h above 0 the text wraps at that
// width and the height counts every line. outBaseline (may be null) is the baseline's offset
// from the bottom, minus the descent.
OSStatus GetThemeTextDimensions(CFStringRef inString, ThemeFontID inFontID, ThemeDrawState inState,
                                Boolean inWrapToWidth, Point* ioBounds, int16_t* outBaseline);
// Shortens a mutable string to the width, with an ellipsis (U+2026) at its end or in its
// middle; *outTruncated (may be null) says whether it changed.
OSStatus TruncateThemeText(CFMutableStringRef inString, ThemeFontID inFontID,
                           ThemeDrawState inState, int16_t inPixelWidthLimit,
                           TruncCode inTruncateWhere, Boolean* outTruncated);
// Draws the text (its Mac Roman form) in the box in the font, from the box's top, justified as
// TETextBox does (teFlushDefault, teCenter, teFlushRight), wrapped when asked, clipped to the
// box; nothing is erased, and the port's text settings and clip are put back.
OSStatus DrawThemeTextBox(CFStringRef inString, ThemeFontID inFontID, ThemeDrawState inState,
                          Boolean inWrapToWidth, const Rect* inBox, int16_t inJust,
                          void* inContext);

// The theme's eight accent colours, lightest first, in a new colour table that the caller
// disposes of (DisposeCTable). memFullErr and a null table when it cannot be made.
OSStatus GetThemeAccentColors(CTabHandle* outColors);

// --- the drawing state ---

// The port's drawing state as the theme saves it: pen, colours, background pattern and text
// mode. Made by GetThemeDrawingState; SetThemeDrawingState puts it back into the current port.
typedef struct OpaqueThemeDrawingState* ThemeDrawingState;
// memFullErr and a null state when no memory is left; paramErr for a null result.
OSStatus GetThemeDrawingState(ThemeDrawingState* outState);
// Gives the current port the saved state; with inDisposeNow the state is disposed of as well.
// paramErr (and nothing changed) for a state that is not live.
OSStatus SetThemeDrawingState(ThemeDrawingState inState, Boolean inDisposeNow);
// paramErr for a state that is not live.
OSStatus DisposeThemeDrawingState(ThemeDrawingState inState);

// --- pens, backgrounds and text colours ---

// The brush's colour becomes the current port's pen colour (RGBForeColor), background colour
// (RGBBackColor, with the white background pattern) or the text colour its foreground.
// kThemeUnknownColorErr, and the port unchanged, for a brush or colour the theme lacks.
OSStatus SetThemePen(ThemeBrush inBrush, int16_t inDepth, Boolean inIsColorDevice);
OSStatus SetThemeBackground(ThemeBrush inBrush, int16_t inDepth, Boolean inIsColorDevice);
OSStatus SetThemeTextColor(ThemeTextColor inColor, int16_t inDepth, Boolean inIsColorDevice);

// --- buttons ---

typedef uint16_t ThemeButtonKind;
typedef uint16_t ThemeButtonValue;
typedef uint16_t ThemeButtonAdornment;

// Every kind from 0 to 27 is drawn; these are the ones with a name.
enum : ThemeButtonKind {
    kThemePushButton = 0,
    kThemeCheckBox = 1,
    kThemeRadioButton = 2,
    kThemeBevelButton = 3,
    kThemeArrowButton = 4,
    kThemePopupButton = 5,
    kThemeDisclosureButton = 6,
    kThemeSmallBevelButton = 8,
    kThemeListHeaderButton = 10,
    kThemeRoundButton = 11,
    kThemeLargeRoundButton = 12,
    kThemeSmallCheckBox = 13,
    kThemeSmallRadioButton = 14,
    kThemeRoundedBevelButton = 15,
    kThemeMiniCheckBox = 19,
    kThemeMiniRadioButton = 20,
    kThemePushButtonSmall = 26,
    kThemePushButtonMini = 27,
};
constexpr ThemeButtonKind kThemeLastButtonKind = 27;

enum : ThemeButtonValue {
    kThemeButtonOff = 0,
    kThemeButtonOn = 1,
    kThemeButtonMixed = 2,
};

enum : ThemeButtonAdornment {
    kThemeAdornmentNone = 0,
    kThemeAdornmentDefault = 1,
    kThemeAdornmentFocus = 4,
    // A disclosure button whose triangle points the other way (left, or up when open).
    kThemeAdornmentRightToLeft = 0x10,
    // A pop-up button drawn as its arrow part only, the arrow pointing down.
    kThemeAdornmentArrowDownArrow = 0x80,
    // A list header whose left or right neighbour is the selected column.
    kThemeAdornmentHeaderButtonLeftNeighborSelected = 0x40,
    kThemeAdornmentHeaderButtonRightNeighborSelected = 0x80,
    // A list header sorted upward; an arrow button whose arrow points up.
    kThemeAdornmentHeaderButtonSortUp = 0x100,
};

struct ThemeButtonDrawInfo {
    ThemeDrawState state;
    ThemeButtonValue value;
    ThemeButtonAdornment adornment;
};
typedef ThemeButtonDrawInfo* ThemeButtonDrawInfoPtr;

// A value the caller passes through to its own callback: an address or a number.
typedef uintptr_t URefCon;

// The callbacks a theme call runs. In this native build a procedure pointer calls the procedure
// directly; the New and Dispose calls are recorded, and the recorder counts the live ones.
// A button's label: the content bounds, the button's kind and drawing information, the caller's
// data, and the depth and colour-device flag the button is drawn for.
typedef void (*ThemeButtonDrawProcPtr)(const Rect* bounds, ThemeButtonKind kind,
                                       const ThemeButtonDrawInfo* info, URefCon userData,
                                       int16_t depth, Boolean isColorDev);
typedef ThemeButtonDrawProcPtr ThemeButtonDrawUPP;
// Erases behind a button or arrow: its background bounds.
typedef void (*ThemeEraseProcPtr)(const Rect* bounds, URefCon eraseData, int16_t depth,
                                  Boolean isColorDev);
typedef ThemeEraseProcPtr ThemeEraseUPP;

typedef uint16_t ThemeTabStyle;
typedef uint16_t ThemeTabDirection;
// A tab's title: the tab's content bounds, its style and direction, the depth and colour-device
// flag, the caller's data.
typedef void (*ThemeTabTitleDrawProcPtr)(const Rect* bounds, ThemeTabStyle style,
                                         ThemeTabDirection direction, int16_t depth,
                                         Boolean isColorDev, URefCon userData);
typedef ThemeTabTitleDrawProcPtr ThemeTabTitleDrawUPP;

ThemeButtonDrawUPP NewThemeButtonDrawUPP(ThemeButtonDrawProcPtr userRoutine);
ThemeEraseUPP NewThemeEraseUPP(ThemeEraseProcPtr userRoutine);
ThemeTabTitleDrawUPP NewThemeTabTitleDrawUPP(ThemeTabTitleDrawProcPtr userRoutine);
// Null is ignored.
void DisposeThemeButtonDrawUPP(ThemeButtonDrawUPP userUPP);
void DisposeThemeEraseUPP(ThemeEraseUPP userUPP);
void DisposeThemeTabTitleDrawUPP(ThemeTabTitleDrawUPP userUPP);
// Calls the procedure; a null one is not called.
void InvokeThemeButtonDrawUPP(const Rect* bounds, ThemeButtonKind kind,
                              const ThemeButtonDrawInfo* info, URefCon userData, int16_t depth,
                              Boolean isColorDev, ThemeButtonDrawUPP userUPP);
void InvokeThemeEraseUPP(const Rect* bounds, URefCon eraseData, int16_t depth, Boolean isColorDev,
                         ThemeEraseUPP userUPP);
void InvokeThemeTabTitleDrawUPP(const Rect* bounds, ThemeTabStyle style,
                                ThemeTabDirection direction, int16_t depth, Boolean isColorDev,
                                URefCon userData, ThemeTabTitleDrawUPP userUPP);

// Draws the button of the kind in the bounds: the erase callback first (when given) over the
// background bounds, the button's rendition, then the label callback (when given) over the
// content bounds with the kind, the new information, the user data, the current port's depth
// and colour-device flag. inPrevInfo (may be null) changes nothing: the button is always drawn
// whole. paramErr, and nothing drawn, for a null bounds or information or a kind above 27.
OSStatus DrawThemeButton(const Rect* inBounds, ThemeButtonKind inKind,
                         const ThemeButtonDrawInfo* inNewInfo,
                         const ThemeButtonDrawInfo* inPrevInfo, ThemeEraseUPP inEraseProc,
                         ThemeButtonDrawUPP inLabelProc, URefCon inUserData);
// The rectangle the button of the kind covers when drawn in the bounds (with its shadow, focus
// ring and default ring), and the part inside it that its label takes. paramErr (and *outBounds
// untouched) for a null argument or a kind above 27.
OSStatus GetThemeButtonBackgroundBounds(const Rect* inBounds, ThemeButtonKind inKind,
                                        const ThemeButtonDrawInfo* inDrawInfo, Rect* outBounds);
OSStatus GetThemeButtonContentBounds(const Rect* inBounds, ThemeButtonKind inKind,
                                     const ThemeButtonDrawInfo* inDrawInfo, Rect* outBounds);

// --- frames and groups ---

// An edit text or list box frame one pixel outside the rectangle; the inside is not touched.
OSStatus DrawThemeEditTextFrame(const Rect* inRect, ThemeDrawState inState);
OSStatus DrawThemeListBoxFrame(const Rect* inRect, ThemeDrawState inState);
// The focus ring, kThemeMetricFocusRectOutset pixels outside the rectangle; without focus it
// draws nothing (the caller redraws what the ring covered).
OSStatus DrawThemeFocusRect(const Rect* inRect, Boolean inHasFocus);
// A primary group box's frame along the rectangle's edges.
OSStatus DrawThemePrimaryGroup(const Rect* inRect, ThemeDrawState inState);

// --- tabs ---

enum : ThemeTabStyle {
    kThemeTabNonFront = 0,
    kThemeTabNonFrontPressed = 1,
    kThemeTabNonFrontInactive = 2,
    kThemeTabFront = 3,
    kThemeTabFrontInactive = 4,
    kThemeTabNonFrontUnavailable = 5,
    kThemeTabFrontUnavailable = 6,
};
enum : ThemeTabDirection {
    kThemeTabNorth = 0,
    kThemeTabSouth = 1,
    kThemeTabEast = 2,
    kThemeTabWest = 3,
};
// One tab in the rectangle, pointing in the direction, then its title callback (when given)
// over the tab's content (the rectangle inset by 2 along the strip, 3 across it).
// paramErr for a null rectangle, a style above 6 or a direction above 3.
OSStatus DrawThemeTab(const Rect* inRect, ThemeTabStyle inStyle, ThemeTabDirection inDirection,
                      ThemeTabTitleDrawUPP inLabelProc, URefCon inUserData);
// The pane below the tabs: a frame around the rectangle on the pane colour.
OSStatus DrawThemeTabPane(const Rect* inRect, ThemeDrawState inState);
// The region the tab of the rectangle covers, into the caller's region.
OSStatus GetThemeTabRegion(const Rect* inRect, ThemeTabStyle inStyle, ThemeTabDirection inDirection,
                           RgnHandle ioRgn);

// --- tracks: scroll bars, sliders and progress bars ---

typedef uint16_t ThemeTrackKind;
typedef uint8_t ThemeTrackEnableState;
typedef uint8_t ThemeTrackPressState;
typedef uint8_t ThemeThumbDirection;
typedef uint16_t ThemeTrackAttributes;

enum : ThemeTrackKind {
    kThemeMediumScrollBar = 0,
    kThemeSmallScrollBar = 1,
    kThemeMediumSlider = 2,
    kThemeMediumProgressBar = 3,
    kThemeSmallSlider = 6,
    kThemeLargeProgressBar = 7,
};
enum : ThemeTrackEnableState {
    kThemeTrackActive = 0,
    kThemeTrackDisabled = 1,
    // Drawn like a disabled track: the range is empty, no thumb.
    kThemeTrackNothingToScroll = 2,
    kThemeTrackInactive = 3,
};
// The parts drawn pressed, one bit each. A scroll bar's arrows sit together at its right or
// bottom end here: the decrement arrow is the right inside one, the increment arrow the right
// outside one.
enum : ThemeTrackPressState {
    kThemeTrackNothingPressed = 0,
    kThemeLeftOutsideArrowPressed = 0x01,
    kThemeLeftInsideArrowPressed = 0x02,
    kThemeLeftTrackPressed = 0x04,
    kThemeThumbPressed = 0x08,
    kThemeRightTrackPressed = 0x10,
    kThemeRightInsideArrowPressed = 0x20,
    kThemeRightOutsideArrowPressed = 0x40,
    kThemeTopOutsideArrowPressed = kThemeLeftOutsideArrowPressed,
    kThemeTopInsideArrowPressed = kThemeLeftInsideArrowPressed,
    kThemeTopTrackPressed = kThemeLeftTrackPressed,
    kThemeBottomTrackPressed = kThemeRightTrackPressed,
    kThemeBottomInsideArrowPressed = kThemeRightInsideArrowPressed,
    kThemeBottomOutsideArrowPressed = kThemeRightOutsideArrowPressed,
};
enum : ThemeThumbDirection {
    kThemeThumbPlain = 0,
    kThemeThumbUpward = 1,
    kThemeThumbDownward = 2,
};
enum : ThemeTrackAttributes {
    kThemeTrackHorizontal = 1,
    kThemeTrackRightToLeft = 2,
    kThemeTrackShowThumb = 4,
};

struct ScrollBarTrackInfo {
    int32_t viewsize;
    ThemeTrackPressState pressState;
};
struct SliderTrackInfo {
    ThemeThumbDirection thumbDir;
    ThemeTrackPressState pressState;
};
struct ProgressTrackInfo {
    uint8_t phase;
};
struct ThemeTrackDrawInfo {
    ThemeTrackKind kind;
    Rect bounds;
    int32_t min;
    int32_t max;
    int32_t value;
    uint32_t reserved;
    ThemeTrackAttributes attributes;
    ThemeTrackEnableState enableState;
    uint8_t filler1;
    union {
        ScrollBarTrackInfo scrollbar;
        SliderTrackInfo slider;
        ProgressTrackInfo progress;
    } trackInfo;
};

// Draws the track: its groove, the filled part of a progress bar and, with
// kThemeTrackShowThumb, the thumb of a scroll bar or slider at the value's place. A maximum not
// above the minimum draws an empty track (no fill, no thumb). inGhostRgn (may be null) is not
// drawn; the erase procedure (may be null) runs first over the bounds with inEraseData.
// paramErr for a null description or a kind the theme lacks.
OSStatus DrawThemeTrack(const ThemeTrackDrawInfo* inDrawInfo, RgnHandle inGhostRgn,
                        ThemeEraseUPP inEraseProc, URefCon inEraseData);
// The two arrows of a scroll bar at its lower or right end (the theme's arrow style); the rest
// of the bounds, where the track goes, into *outTrackBounds (may be null).
OSStatus DrawThemeScrollBarArrows(const Rect* inBounds, ThemeTrackEnableState inEnableState,
                                  ThemeTrackPressState inPressState, Boolean inIsHoriz,
                                  Rect* outTrackBounds);
// Whether the point hits one of the arrows DrawThemeScrollBarArrows draws in the bounds:
// *outPart becomes kControlUpButtonPart (the decrement arrow), kControlDownButtonPart or
// kControlNoPart; *outTrackBounds (may be null) the track's rest of the bounds, as drawing gives
// it. An enable state other than active hits nothing. False for a null bounds or part.
Boolean HitTestThemeScrollBarArrows(const Rect* inBounds, ThemeTrackEnableState inEnableState,
                                    ThemeTrackPressState inPressState, Boolean inIsHoriz,
                                    Point inPoint, Rect* outTrackBounds, ControlPartCode* outPart);
// Whether the point hits the track that DrawThemeTrack draws from the description: a scroll
// bar's thumb (kControlIndicatorPart) or its track before or after it (kControlPageUpPart,
// kControlPageDownPart); a slider's thumb or track. A track that is not active, has no range
// or shows no thumb hits nothing (kControlNoPart). False for a null argument.
Boolean HitTestThemeTrack(const ThemeTrackDrawInfo* inDrawInfo, Point inPoint,
                          ControlPartCode* outPart);

// --- the pop-up arrow ---

typedef uint16_t ThemeArrowOrientation;
typedef uint16_t ThemePopupArrowSize;
enum : ThemeArrowOrientation {
    kThemeArrowLeft = 0,
    kThemeArrowDown = 1,
    kThemeArrowRight = 2,
    kThemeArrowUp = 3,
};
// The arrow's width: 3, 5, 7 or 9 pixels.
enum : ThemePopupArrowSize {
    kThemeArrow3pt = 0,
    kThemeArrow5pt = 1,
    kThemeArrow7pt = 2,
    kThemeArrow9pt = 3,
};
// A filled triangle centred in the bounds, the erase procedure (may be null) running first.
// paramErr for a null bounds, an orientation above 3 or a size above 3.
OSStatus DrawThemePopupArrow(const Rect* inBounds, ThemeArrowOrientation inOrientation,
                             ThemePopupArrowSize inSize, ThemeDrawState inState,
                             ThemeEraseUPP inEraseProc, URefCon inEraseData);

// --- menus and separators ---

typedef uint16_t ThemeMenuState;
typedef uint16_t ThemeMenuItemType;
typedef uint16_t ThemeMenuBarState;
enum : ThemeMenuState {
    kThemeMenuActive = 0,
    kThemeMenuSelected = 1,
    kThemeMenuDisabled = 3,
};
enum : ThemeMenuItemType {
    kThemeMenuItemPlain = 0,
};
enum : ThemeMenuBarState {
    kThemeMenuBarNormal = 0,
    kThemeMenuBarSelected = 1,
};
// Menu-bar attributes: square corners at both ends of the bar.
enum : uint32_t {
    kThemeMenuSquareMenuBar = 1u << 0,
};

// The content of a menu item or title that the caller draws over the theme's rendition: the
// content bounds, the depth and colour-device flag, the caller's data.
typedef void (*MenuItemDrawingProcPtr)(const Rect* inBounds, int16_t inDepth,
                                       Boolean inIsColorDevice, URefCon inUserData);
typedef MenuItemDrawingProcPtr MenuItemDrawingUPP;
typedef void (*MenuTitleDrawingProcPtr)(const Rect* inBounds, int16_t inDepth,
                                        Boolean inIsColorDevice, URefCon inUserData);
typedef MenuTitleDrawingProcPtr MenuTitleDrawingUPP;

// The menu bar's background across the bounds: a light band with a darker bottom line; the
// ends rounded unless kThemeMenuSquareMenuBar. paramErr for null bounds.
OSStatus DrawThemeMenuBarBackground(const Rect* inBounds, ThemeMenuBarState inState,
                                    uint32_t inAttributes);
// A menu title in the menu bar: the title's bounds filled with the menu-bar band, or with the
// selection colour when selected; the draw procedure (may be null) runs over the title. The
// menu-bar rectangle is only recorded. paramErr for a null rectangle or an unknown state.
OSStatus DrawThemeMenuTitle(const Rect* inMenuBarRect, const Rect* inTitleRect,
                            ThemeMenuState inState, uint32_t inAttributes,
                            MenuTitleDrawingUPP inTitleProc, URefCon inTitleData);
// A menu item: the item's bounds (clipped to the menu's) filled with the menu background, or
// with the selection colour when selected; the draw procedure (may be null) runs over the
// item. The virtual top and bottom are only recorded. paramErr for a null rectangle, an
// unknown state or an item type other than plain.
OSStatus DrawThemeMenuItem(const Rect* inMenuRect, const Rect* inItemRect, int16_t inVirtualMenuTop,
                           int16_t inVirtualMenuBottom, ThemeMenuState inState,
                           ThemeMenuItemType inItemType, MenuItemDrawingUPP inDrawProc,
                           URefCon inUserData);
// An etched separator along the longer side of the bounds, centred across it: a dark line
// and a light one beside it (greyer when not active). paramErr for null bounds.
OSStatus DrawThemeSeparator(const Rect* inBounds, ThemeDrawState inState);

} // extern "C"
