#include <kzmac/Appearance.h>
#include <kzmac/Fonts.h>
#include <kzmac/QDPorts.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../os/posix/TextCodec.h"
#include "CFText.h"
#include "QuickDrawState.h"
#include "WindowPorts.h"

namespace {

struct ThemeColor {
    int16_t id;
    RGBColor color;
};

// The theme's fixed colours; the primary highlight is the user's highlight colour.
constexpr ThemeColor kBrushes[] = {
    // The dialog background, a plain light grey where the real theme has stripes.
    {kThemeBrushDialogBackgroundActive, {0xECEC, 0xECEC, 0xECEC}},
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

constexpr UniChar kEllipsis = 0x2026;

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

namespace {

struct ThemeFontEntry {
    ThemeFontID id;
    int16_t size;
    Style style;
};

// Every theme font is Lucida Grande; the emphasized ones are bold.
constexpr const char* kThemeFontName = "Lucida Grande";
constexpr ThemeFontEntry kThemeFonts[] = {
    {kThemeSystemFont, 13, normal},
    {kThemeSmallSystemFont, 11, normal},
    {kThemeSmallEmphasizedSystemFont, 11, bold},
    {kThemeViewsFont, 12, normal},
    {kThemeEmphasizedSystemFont, 13, bold},
    {kThemeApplicationFont, 13, normal},
    {kThemeLabelFont, 10, normal},
    {kThemeMenuTitleFont, 14, normal},
    {kThemeMenuItemFont, 14, normal},
    {kThemeMenuItemMarkFont, 14, normal},
    {kThemeMenuItemCmdKeyFont, 14, normal},
    {kThemeWindowTitleFont, 13, normal},
    {kThemePushButtonFont, 13, normal},
    {kThemeUtilityWindowTitleFont, 11, normal},
    {kThemeAlertHeaderFont, 13, bold},
};

struct ThemeMetricEntry {
    ThemeMetric metric;
    int32_t value;
};

constexpr ThemeMetricEntry kThemeMetrics[] = {
    {kThemeMetricScrollBarWidth, 15},    {kThemeMetricSmallScrollBarWidth, 11},
    {kThemeMetricCheckBoxHeight, 14},    {kThemeMetricRadioButtonHeight, 14},
    {kThemeMetricEditTextWhitespace, 2}, {kThemeMetricEditTextFrameOutset, 1},
    {kThemeMetricListBoxFrameOutset, 1}, {kThemeMetricFocusRectOutset, 4},
    {kThemeMetricImageWellThickness, 2}, {kThemeMetricScrollBarOverlap, 0},
    {kThemeMetricLargeTabHeight, 22},    {kThemeMetricLargeTabCapsWidth, 9},
    {kThemeMetricTabFrameOverlap, 1},    {kThemeMetricTabIndentOrStyle, 0},
    {kThemeMetricTabOverlap, 0},         {kThemeMetricSmallTabHeight, 18},
    {kThemeMetricSmallTabCapsWidth, 7},  {kThemeMetricDisclosureButtonHeight, 15},
    {kThemeMetricRoundButtonSize, 20},   {kThemeMetricPushButtonHeight, 20},
    {kThemeMetricListHeaderHeight, 18},
};

// The font a theme font draws in: family, size and face.
struct ThemeText {
    int16_t family = 0;
    int16_t size = 0;
    Style face = normal;
};

bool ThemeTextFont(ThemeFontID id, ThemeText* out) {
    if (id == kThemeCurrentPortFont) {
        GrafPtr port = nullptr;
        GetPort(&port);
        out->family = GetPortTextFont(port);
        out->size = GetPortTextSize(port);
        out->face = GetPortTextFace(port);
        return true;
    }
    for (const ThemeFontEntry& f : kThemeFonts) {
        if (f.id != id) continue;
        Str255 name;
        name[0] = static_cast<uint8_t>(std::strlen(kThemeFontName));
        std::memcpy(name + 1, kThemeFontName, name[0]);
        GetFNum(name, &out->family);
        out->size = f.size;
        out->face = f.style;
        return true;
    }
    return false;
}

// The string's characters in Mac Roman, '?' for those it lacks; false for a dead string.
bool MacRomanBytes(CFStringRef s, std::string& out) {
    const CFIndex length = CFStringGetLength(s);
    if (!s || length < 0) return false;
    std::vector<UniChar> units(static_cast<size_t>(length));
    if (length > 0) CFStringGetCharacters(s, CFRange{0, length}, units.data());
    out.clear();
    for (UniChar u : units) {
        std::vector<uint8_t> byte;
        if (u < 0x80)
            out.push_back(static_cast<char>(u));
        else if (kzplat::os::EncodeFromUtf16(kzplat::os::Codec::MacRoman, &u, 1, byte) &&
                 byte.size() == 1)
            out.push_back(static_cast<char>(byte[0]));
        else
            out.push_back('?');
    }
    return true;
}

int32_t LineHeight(const ThemeText& f) {
    const int32_t s = f.size > 0 ? f.size : GetDefFontSize();
    return s + (s + 2) / 4;
}

} // namespace

OSStatus GetThemeScrollBarThumbStyle(ThemeScrollBarThumbStyle* outStyle) {
    if (!outStyle) return paramErr;
    *outStyle = kThemeScrollBarThumbProportional;
    return noErr;
}

OSStatus GetThemeScrollBarArrowStyle(ThemeScrollBarArrowStyle* outStyle, uint32_t* outSetting) {
    if (!outStyle) return paramErr;
    *outStyle = kThemeScrollBarArrowsLowerRight;
    if (outSetting) *outSetting = 0;
    return noErr;
}

OSStatus GetThemeMetric(ThemeMetric inMetric, int32_t* outMetric) {
    if (!outMetric) return paramErr;
    for (const ThemeMetricEntry& m : kThemeMetrics) {
        if (m.metric != inMetric) continue;
        *outMetric = m.value;
        return noErr;
    }
    return paramErr;
}

OSStatus GetThemeFont(ThemeFontID inFontID, int16_t, Str255 outFontName, int16_t* outFontSize,
                      Style* outStyle) {
    ThemeText f;
    if (!ThemeTextFont(inFontID, &f)) return paramErr;
    if (outFontName) {
        if (inFontID == kThemeCurrentPortFont) {
            GetFontName(f.family, outFontName);
        } else {
            outFontName[0] = static_cast<uint8_t>(std::strlen(kThemeFontName));
            std::memcpy(outFontName + 1, kThemeFontName, outFontName[0]);
        }
    }
    if (outFontSize) *outFontSize = f.size;
    if (outStyle) *outStyle = f.face;
    return noErr;
}

OSStatus GetThemeTextDimensions(CFStringRef inString, ThemeFontID inFontID, ThemeDrawState,
                                Boolean inWrapToWidth, Point* ioBounds, int16_t* outBaseline) {
    ThemeText f;
    if (!ioBounds || !ThemeTextFont(inFontID, &f)) return paramErr;
    std::string bytes;
    try {
        if (!MacRomanBytes(inString, bytes)) return paramErr;
    } catch (...) {
        return memFullErr;
    }
    const int32_t advance = kzplat::qd::CharAdvance(f.size, f.face);
    const int32_t size = f.size > 0 ? f.size : GetDefFontSize();
    int32_t lines = 1;
    int64_t width = int64_t{advance} * static_cast<int64_t>(bytes.size());
    if (inWrapToWidth && ioBounds->h > 0) {
        try {
            const auto wrapped = kzplat::qd::WrapLines(
                bytes.data(), static_cast<int32_t>(bytes.size()), ioBounds->h, advance);
            lines = std::max<int32_t>(1, static_cast<int32_t>(wrapped.size()));
            width = 0;
            for (auto [start, end] : wrapped) {
                while (end > start && bytes[size_t(end) - 1] == ' ')
                    --end;
                width = std::max<int64_t>(width, int64_t{advance} * (end - start));
            }
        } catch (...) {
            return memFullErr;
        }
    }
    ioBounds->h = kzplat::qd::Clamp16(width);
    ioBounds->v = kzplat::qd::Clamp16(int64_t{lines} * LineHeight(f));
    if (outBaseline) *outBaseline = static_cast<int16_t>(-((size + 2) / 4));
    return noErr;
}

OSStatus TruncateThemeText(CFMutableStringRef inString, ThemeFontID inFontID, ThemeDrawState,
                           int16_t inPixelWidthLimit, TruncCode inTruncateWhere,
                           Boolean* outTruncated) {
    ThemeText f;
    if (!ThemeTextFont(inFontID, &f)) return paramErr;
    const CFIndex length = CFStringGetLength(inString);
    if (!inString || length < 0) return paramErr;
    if (outTruncated) *outTruncated = false;
    const int64_t advance = kzplat::qd::CharAdvance(f.size, f.face);
    if (advance * length <= inPixelWidthLimit) return noErr;
    try {
        std::vector<UniChar> units(static_cast<size_t>(length));
        CFStringGetCharacters(inString, CFRange{0, length}, units.data());
        // Characters kept beside the ellipsis.
        const int64_t keep = std::max<int64_t>(0, inPixelWidthLimit / advance - 1);
        std::vector<UniChar> out;
        if (inTruncateWhere == truncMiddle) {
            const int64_t head = (keep + 1) / 2, tail = keep - head;
            out.assign(units.begin(), units.begin() + head);
            out.push_back(kEllipsis);
            out.insert(out.end(), units.end() - tail, units.end());
        } else {
            out.assign(units.begin(), units.begin() + keep);
            out.push_back(kEllipsis);
        }
        if (!kzplat::cf::ReplaceCharacters(inString, out.data(), out.size())) return paramErr;
    } catch (...) {
        return memFullErr;
    }
    if (outTruncated) *outTruncated = true;
    return noErr;
}

OSStatus DrawThemeTextBox(CFStringRef inString, ThemeFontID inFontID, ThemeDrawState,
                          Boolean inWrapToWidth, const Rect* inBox, int16_t inJust, void*) {
    ThemeText f;
    if (!inBox || !ThemeTextFont(inFontID, &f)) return paramErr;
    std::string bytes;
    try {
        if (!MacRomanBytes(inString, bytes)) return paramErr;
    } catch (...) {
        return memFullErr;
    }
    GrafPtr port = nullptr;
    GetPort(&port);
    const int16_t family = GetPortTextFont(port), size = GetPortTextSize(port);
    const Style face = GetPortTextFace(port);
    TextFont(f.family);
    TextSize(f.size);
    TextFace(f.face);
    kzplat::ports::LogDrawing(
        port, "DrawThemeTextBox " + std::to_string(inBox->left) + "," + std::to_string(inBox->top) +
                  "," + std::to_string(inBox->right) + "," + std::to_string(inBox->bottom) +
                  " font " + std::to_string(inFontID));
    kzplat::qd::DrawTextLines(bytes.data(), static_cast<int32_t>(bytes.size()), *inBox, inJust,
                              inWrapToWidth);
    TextFont(family);
    TextSize(size);
    TextFace(face);
    return noErr;
}
