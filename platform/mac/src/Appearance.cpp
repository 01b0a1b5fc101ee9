#include <kzmac/Appearance.h>
#include <kzmac/QDPorts.h>

namespace {

struct ThemeColor {
    int16_t id;
    RGBColor color;
};

// The theme's fixed colours; the primary highlight is the user's highlight colour.
constexpr ThemeColor kBrushes[] = {
    {kThemeBrushSecondaryHighlightColor, {0xD4D4, 0xD4D4, 0xD4D4}},
    {kThemeBrushBlack, {0x0000, 0x0000, 0x0000}},
    {kThemeBrushWhite, {0xFFFF, 0xFFFF, 0xFFFF}},
    {kThemeBrushAlternatePrimaryHighlightColor, {0x3838, 0x7575, 0xD7D7}},
};

constexpr ThemeColor kTextColors[] = {
    {kThemeTextColorDialogActive, {0x0000, 0x0000, 0x0000}},
    {kThemeTextColorDialogInactive, {0x7F7F, 0x7F7F, 0x7F7F}},
    {kThemeTextColorBlack, {0x0000, 0x0000, 0x0000}},
    {kThemeTextColorWhite, {0xFFFF, 0xFFFF, 0xFFFF}},
};

template <size_t N> OSStatus Find(const ThemeColor (&table)[N], int16_t id, RGBColor* color) {
    for (const ThemeColor& entry : table) {
        if (entry.id != id) continue;
        if (color) *color = entry.color;
        return noErr;
    }
    return kThemeUnknownColorErr;
}

} // namespace

// One theme at every depth: the depth and the device kind change nothing.
OSStatus GetThemeBrushAsColor(ThemeBrush brush, int16_t, Boolean, RGBColor* color) {
    if (brush == kThemeBrushPrimaryHighlightColor) {
        LMGetHiliteRGB(color);
        return noErr;
    }
    return Find(kBrushes, brush, color);
}

OSStatus GetThemeTextColor(ThemeTextColor textColor, int16_t, Boolean, RGBColor* color) {
    return Find(kTextColors, textColor, color);
}
