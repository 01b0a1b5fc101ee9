// The Appearance Manager's theme colours: brushes and text colours of the one theme this
// platform has (Aqua blue).
#pragma once

#include <kzmac/CFString.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>

extern "C" {

typedef int16_t ThemeBrush;
typedef int16_t ThemeTextColor;

enum : ThemeBrush {
    kThemeBrushDialogBackgroundActive = 1,
    kThemeBrushPrimaryHighlightColor = -3,
    kThemeBrushSecondaryHighlightColor = -4,
    kThemeBrushBlack = -5,
    kThemeBrushWhite = -6,
    kThemeBrushSheetBackgroundTransparent = 154,
    kThemeBrushAlternatePrimaryHighlightColor = 180,
};

enum : ThemeTextColor {
    kThemeTextColorDialogActive = 1,
    kThemeTextColorDialogInactive = 2,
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
    kThemeMetricDisclosureTriangleWidth = 25,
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

} // extern "C"
