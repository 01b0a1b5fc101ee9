// The Appearance Manager's theme colours: brushes and text colours of the one theme this
// platform has (Aqua blue).
#pragma once

#include <kzmac/QuickDraw.h>

extern "C" {

typedef int16_t ThemeBrush;
typedef int16_t ThemeTextColor;

enum : ThemeBrush {
    kThemeBrushPrimaryHighlightColor = -3,
    kThemeBrushSecondaryHighlightColor = -4,
    kThemeBrushBlack = -5,
    kThemeBrushWhite = -6,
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

} // extern "C"
