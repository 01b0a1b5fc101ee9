/*
 * Answers questions about the theme's colours, fonts and metrics from fixed tables, and measures,
 * shortens and draws text in the theme's fonts. The text functions first turn a font id into
 * family, size and face, then treat every character as equally wide, so a width is a count times
 * one advance. The public text calls wrap Plain functions that do the work, and add a line about
 * the arguments to the theme record; the colour and metric calls record themselves as well. The
 * current port is shared state: it supplies the font for kThemeCurrentPortFont, and drawing
 * changes its text settings for a while and then restores them.
 */
#include <kzmac/Appearance.h>
#include <kzmac/Fonts.h>
#include <kzmac/QDPorts.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../os/posix/TextCodec.h"
#include "CFText.h"
#include "QuickDrawState.h"
#include "ThemeRecorder.h"
#include "WindowPorts.h"

namespace {

// One row of a colour table, with 16 bits per channel. Brush ids and text colour ids are separate
// sets, so each has its own table.
struct ThemeColor {
    int16_t id;
    RGBColor color;
};

// The theme's fixed colours; the primary highlight is the user's highlight colour.
constexpr ThemeColor kBrushes[] = {
    // The dialog background, a plain light grey where the real theme has stripes.
    {kThemeBrushDialogBackgroundActive, {0xECEC, 0xECEC, 0xECEC}},
    {kThemeBrushDialogBackgroundInactive, {0xF2F2, 0xF2F2, 0xF2F2}},
    {kThemeBrushAlertBackgroundActive, {0xE6E6, 0xE6E6, 0xE6E6}},
    {kThemeBrushAlertBackgroundInactive, {0xF0F0, 0xF0F0, 0xF0F0}},
    {kThemeBrushUtilityWindowBackgroundActive, {0xE0E0, 0xE0E0, 0xE0E0}},
    {kThemeBrushUtilityWindowBackgroundInactive, {0xEAEA, 0xEAEA, 0xEAEA}},
    {kThemeBrushListViewBackground, {0xFFFF, 0xFFFF, 0xFFFF}},
    {kThemeBrushActiveAreaFill, {0xFFFF, 0xFFFF, 0xFFFF}},
    {kThemeBrushButtonActiveDarkShadow, {0x6E6E, 0x6E6E, 0x6E6E}},
    {kThemeBrushButtonActiveDarkHighlight, {0xA5A5, 0xA5A5, 0xA5A5}},
    {kThemeBrushButtonActiveLightShadow, {0xD6D6, 0xD6D6, 0xD6D6}},
    {kThemeBrushButtonInactiveDarkShadow, {0xA5A5, 0xA5A5, 0xA5A5}},
    {kThemeBrushButtonInactiveDarkHighlight, {0xC6C6, 0xC6C6, 0xC6C6}},
    {kThemeBrushBevelActiveLight, {0xFFFF, 0xFFFF, 0xFFFF}},
    {kThemeBrushBevelActiveDark, {0x8C8C, 0x8C8C, 0x8C8C}},
    {kThemeBrushBevelInactiveLight, {0xF4F4, 0xF4F4, 0xF4F4}},
    {kThemeBrushBevelInactiveDark, {0xB5B5, 0xB5B5, 0xB5B5}},
    {kThemeBrushHelpWindowBackground, {0xFFFF, 0xFFFF, 0xE0E0}},
    {kThemeBrushMovableModalBackground, {0xE4E4, 0xE4E4, 0xE4E4}},
    {kThemeBrushDrawerBackground, {0xDCDC, 0xDCDC, 0xDCDC}},
    {kThemeBrushToolbarBackground, {0xD8D8, 0xD8D8, 0xD8D8}},
    {kThemeBrushSheetBackground, {0xE9E9, 0xE9E9, 0xE9E9}},
    {kThemeBrushSecondaryHighlightColor, {0xD4D4, 0xD4D4, 0xD4D4}},
    {kThemeBrushBlack, {0x0000, 0x0000, 0x0000}},
    {kThemeBrushWhite, {0xFFFF, 0xFFFF, 0xFFFF}},
    {kThemeBrushAlternatePrimaryHighlightColor, {0x3838, 0x7575, 0xD7D7}},
};

// An id without a row here answers kThemeUnknownColorErr.
constexpr ThemeColor kTextColors[] = {
    {kThemeTextColorDialogActive, {0x0000, 0x0000, 0x0000}},
    {kThemeTextColorDialogInactive, {0x7F7F, 0x7F7F, 0x7F7F}},
    {kThemeTextColorPushButtonActive, {0x0000, 0x0000, 0x0000}},
    {kThemeTextColorPushButtonInactive, {0x7F7F, 0x7F7F, 0x7F7F}},
    {kThemeTextColorBevelButtonActive, {0x0000, 0x0000, 0x0000}},
    {kThemeTextColorBevelButtonInactive, {0x7F7F, 0x7F7F, 0x7F7F}},
    {kThemeTextColorPopupButtonActive, {0x0000, 0x0000, 0x0000}},
    {kThemeTextColorPopupButtonInactive, {0x7F7F, 0x7F7F, 0x7F7F}},
    {kThemeTextColorRootMenuActive, {0x0000, 0x0000, 0x0000}},
    {kThemeTextColorRootMenuSelected, {0xFFFF, 0xFFFF, 0xFFFF}},
    {kThemeTextColorRootMenuDisabled, {0x7F7F, 0x7F7F, 0x7F7F}},
    {kThemeTextColorMenuItemActive, {0x0000, 0x0000, 0x0000}},
    {kThemeTextColorMenuItemSelected, {0xFFFF, 0xFFFF, 0xFFFF}},
    {kThemeTextColorMenuItemDisabled, {0x7F7F, 0x7F7F, 0x7F7F}},
    {kThemeTextColorTabFrontActive, {0x0000, 0x0000, 0x0000}},
    {kThemeTextColorTabNonFrontActive, {0x1010, 0x1010, 0x1010}},
    {kThemeTextColorTabNonFrontPressed, {0x2020, 0x2020, 0x2020}},
    {kThemeTextColorTabFrontInactive, {0x6F6F, 0x6F6F, 0x6F6F}},
    {kThemeTextColorTabNonFrontInactive, {0x8F8F, 0x8F8F, 0x8F8F}},
    {kThemeTextColorBevelButtonStickyActive, {0x0000, 0x0000, 0x0000}},
    {kThemeTextColorBevelButtonStickyInactive, {0x7F7F, 0x7F7F, 0x7F7F}},
    {kThemeTextColorBlack, {0x0000, 0x0000, 0x0000}},
    {kThemeTextColorWhite, {0xFFFF, 0xFFFF, 0xFFFF}},
};

// Searches the table in order, so the first row with the id wins. A null color only tests whether
// the id is known; when it isn't, color is left alone.
template <size_t N> OSStatus Find(const ThemeColor (&table)[N], int16_t id, RGBColor* color) {
    for (const ThemeColor& entry : table) {
        if (entry.id != id) continue;
        if (color) *color = entry.color;
        return noErr;
    }
    return kThemeUnknownColorErr;
}

// A single UTF-16 unit, so truncation can count it as one character.
constexpr UniChar kEllipsis = 0x2026;

} // namespace

namespace kzplat::appearance {

// One theme at every depth: the depth and the device kind change nothing.
OSStatus BrushColor(ThemeBrush brush, RGBColor* color) {
    // Read afresh on every call, so a changed highlight colour shows at once; this brush has no
    // row in the table.
    if (brush == kThemeBrushPrimaryHighlightColor) {
        RGBColor c{};
        LMGetHiliteRGB(&c);
        if (color) *color = c;
        return noErr;
    }
    return Find(kBrushes, brush, color);
}

OSStatus TextColor(ThemeTextColor textColor, RGBColor* color) {
    return Find(kTextColors, textColor, color);
}

} // namespace kzplat::appearance

namespace {

// Four hex digits per channel, as in "-> ECEC,ECEC,ECEC"; that is 17 characters, well within the
// buffer.
std::string ColourText(OSStatus err, const RGBColor& c) {
    if (err != noErr) return "-> error " + std::to_string(err);
    char buf[32];
    std::snprintf(buf, sizeof buf, "-> %04X,%04X,%04X", c.red, c.green, c.blue);
    return buf;
}

// Ends in a space so that ColourText can follow directly.
std::string ColourCall(const char* what, int16_t id, int16_t depth, Boolean color) {
    return std::string(what) + " " + std::to_string(id) + " depth " + std::to_string(depth) +
           " color " + (color ? "1 " : "0 ");
}

} // namespace

// The lookup goes into a local, so the record shows the colour even when the caller passes a null
// pointer. Depth and device kind appear in the record but don't affect the answer, and the
// caller's colour is written only on success.
OSStatus GetThemeBrushAsColor(ThemeBrush brush, int16_t depth, Boolean isColorDevice,
                              RGBColor* color) {
    RGBColor c{};
    const OSStatus err = kzplat::appearance::BrushColor(brush, &c);
    if (err == noErr && color) *color = c;
    kzplat::appearance::Record("GetThemeBrushAsColor",
                               ColourCall("brush", brush, depth, isColorDevice) +
                                   ColourText(err, c));
    return err;
}

// Works as GetThemeBrushAsColor does, on the text colour table.
OSStatus GetThemeTextColor(ThemeTextColor textColor, int16_t depth, Boolean isColorDevice,
                           RGBColor* color) {
    RGBColor c{};
    const OSStatus err = kzplat::appearance::TextColor(textColor, &c);
    if (err == noErr && color) *color = c;
    kzplat::appearance::Record("GetThemeTextColor",
                               ColourCall("color", textColor, depth, isColorDevice) +
                                   ColourText(err, c));
    return err;
}

namespace {

// The size is in points and the style is a QuickDraw face.
struct ThemeFontEntry {
    ThemeFontID id;
    int16_t size;
    Style style;
};

// Every theme font is Lucida Grande; the emphasized ones are bold.
constexpr const char* kThemeFontName = "Lucida Grande";
// kThemeCurrentPortFont has no row, because ThemeTextFont answers it from the port before
// searching here.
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

// A value of 0, as for kThemeMetricTabOverlap, is a real answer; a metric without a row gives
// paramErr instead.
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
    {kThemeMetricListHeaderHeight, 18},  {kThemeMetricDisclosureTriangleHeight, 12},
    {kThemeMetricDisclosureTriangleWidth, 12}, {kThemeMetricPopupButtonHeight, 20},
    {kThemeMetricLargeRoundButtonSize, 25},
};

// The font a theme font draws in: family, size and face.
struct ThemeText {
    int16_t family = 0;
    // 0 stands for the default font size. Code that computes with the size has to replace it by
    // GetDefFontSize first, as LineHeight does.
    int16_t size = 0;
    Style face = normal;
};

// The common first step of the font and text calls. False for an unknown id, with *out untouched;
// the callers turn that into paramErr.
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
        // A Pascal string: the length byte, 13 for this name, then the characters without a
        // terminator.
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
    // Exactly one byte comes out for each UTF-16 unit. The byte count that GetThemeTextDimensions
    // measures therefore equals the unit count that TruncateThemeText works with, and the two
    // agree on a string's width.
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

// The size plus about a quarter of it for the descent, rounded: 13 gives 13 + 15 / 4 = 16, and 10
// gives 10 + 12 / 4 = 13.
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
    // The second output is optional, unlike the style.
    if (outSetting) *outSetting = 0;
    return noErr;
}

// A known metric asked for with a null pointer fails with paramErr too, but its value is still
// found and handed to Answer for the record.
OSStatus GetThemeMetric(ThemeMetric inMetric, int32_t* outMetric) {
    OSStatus err = paramErr;
    int32_t value = 0;
    for (const ThemeMetricEntry& m : kThemeMetrics) {
        if (m.metric != inMetric) continue;
        value = m.value;
        err = outMetric ? noErr : paramErr;
        break;
    }
    // noErr is possible only with a non-null outMetric, so this needs no check of its own.
    if (err == noErr) *outMetric = value;
    kzplat::appearance::Record("GetThemeMetric", "metric " + std::to_string(inMetric) + " " +
                                                     kzplat::appearance::Answer(err, value));
    return err;
}

// Each output may be null and is then skipped; the script argument is ignored. Unlike the metric
// and text calls, this one leaves no record.
OSStatus GetThemeFont(ThemeFontID inFontID, int16_t, Str255 outFontName, int16_t* outFontSize,
                      Style* outStyle) {
    ThemeText f;
    if (!ThemeTextFont(inFontID, &f)) return paramErr;
    if (outFontName) {
        if (inFontID == kThemeCurrentPortFont) {
            // The port may hold any family, so its name has to be looked up; the other ids all
            // share the one constant name.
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

// ioBounds works both ways: its h comes in as the wrapping width, and both fields go out as the
// measured size. The incoming v is not read. With an advance of 7, five unwrapped characters at
// size 13 measure 35 by 16.
static OSStatus PlainGetThemeTextDimensions(CFStringRef inString, ThemeFontID inFontID, ThemeDrawState,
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
    // The same replacement of size 0 as in LineHeight, so that the baseline and the height rest on
    // one size.
    const int32_t size = f.size > 0 ? f.size : GetDefFontSize();
    int32_t lines = 1;
    int64_t width = int64_t{advance} * static_cast<int64_t>(bytes.size());
    // Without a positive width to wrap to, the text is measured as a single line.
    if (inWrapToWidth && ioBounds->h > 0) {
        try {
            const auto wrapped = kzplat::qd::WrapLines(
                bytes.data(), static_cast<int32_t>(bytes.size()), ioBounds->h, advance);
            // At least one line, so empty text still has a line's height.
            lines = std::max<int32_t>(1, static_cast<int32_t>(wrapped.size()));
            width = 0;
            for (auto [start, end] : wrapped) {
                // Spaces at the end of a wrapped line don't count towards its width: "ab "
                // measures two characters. Unwrapped text keeps them in its width.
                while (end > start && bytes[size_t(end) - 1] == ' ')
                    --end;
                width = std::max<int64_t>(width, int64_t{advance} * (end - start));
            }
        } catch (...) {
            return memFullErr;
        }
    }
    // Products are formed in 64 bits and only narrowed to the 16-bit Point fields here.
    ioBounds->h = kzplat::qd::Clamp16(width);
    ioBounds->v = kzplat::qd::Clamp16(int64_t{lines} * LineHeight(f));
    // Negative, because it runs upwards from the bottom of the text: size 13 gives 15 / 4 = 3,
    // hence -3, the same quarter that LineHeight adds.
    if (outBaseline) *outBaseline = static_cast<int16_t>(-((size + 2) / 4));
    return noErr;
}

// Shortens the string in place. A string that already fits is left as it is and reported as not
// truncated.
static OSStatus PlainTruncateThemeText(CFMutableStringRef inString, ThemeFontID inFontID, ThemeDrawState,
                           int16_t inPixelWidthLimit, TruncCode inTruncateWhere,
                           Boolean* outTruncated) {
    ThemeText f;
    if (!ThemeTextFont(inFontID, &f)) return paramErr;
    const CFIndex length = CFStringGetLength(inString);
    if (!inString || length < 0) return paramErr;
    // Cleared ahead of the early return below, so a string that fits answers false.
    if (outTruncated) *outTruncated = false;
    const int64_t advance = kzplat::qd::CharAdvance(f.size, f.face);
    // An empty string has nothing to shorten, whatever the width.
    if (length == 0 || advance * length <= inPixelWidthLimit) return noErr;
    try {
        // One place is given up for the ellipsis: a limit of 50 with an advance of 7 has room for
        // 7 characters, so 6 are kept and the result is 49 wide. As the string was too wide, the
        // number kept is below its length and the ranges below stay inside units. A limit under
        // two advances keeps nothing but the ellipsis.
        std::vector<UniChar> units(static_cast<size_t>(length));
        CFStringGetCharacters(inString, CFRange{0, length}, units.data());
        // Characters kept beside the ellipsis.
        const int64_t keep = std::max<int64_t>(0, inPixelWidthLimit / advance - 1);
        std::vector<UniChar> out;
        if (inTruncateWhere == truncMiddle) {
            // An odd character goes to the front: of 5 kept, 3 come before the ellipsis and 2
            // after it.
            const int64_t head = (keep + 1) / 2, tail = keep - head;
            out.assign(units.begin(), units.begin() + head);
            out.push_back(kEllipsis);
            out.insert(out.end(), units.end() - tail, units.end());
        } else {
            // Every position other than truncMiddle cuts at the end.
            out.assign(units.begin(), units.begin() + keep);
            out.push_back(kEllipsis);
        }
        // If the replacement is refused, the caller gets paramErr and outTruncated stays false.
        if (!kzplat::cf::ReplaceCharacters(inString, out.data(), out.size())) return paramErr;
    } catch (...) {
        return memFullErr;
    }
    if (outTruncated) *outTruncated = true;
    return noErr;
}

// The text is converted before the port is touched, so a string that can't be converted leaves the
// port and its drawing log unchanged. The draw state and the context have no effect.
static OSStatus PlainDrawThemeTextBox(CFStringRef inString, ThemeFontID inFontID, ThemeDrawState,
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
    // Saved here and put back after the drawing. A new return in between would have to restore
    // them too, or the theme font would stay on the caller's port.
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

namespace {

// The string as the record shows it: its Mac Roman characters in quotes.
std::string Quoted(CFStringRef s) {
    // Trouble with the string becomes a word in the record, "null" or "?", rather than an error
    // for the call being recorded.
    std::string bytes;
    try {
        if (!s || !MacRomanBytes(s, bytes)) return "null";
    } catch (...) {
        return "?";
    }
    return "\"" + bytes + "\"";
}

// Gives text such as "OK" in its quotes, followed by font 0 state 1.
std::string TextCall(CFStringRef s, ThemeFontID font, ThemeDrawState state) {
    return Quoted(s) + " font " + std::to_string(font) + " state " + std::to_string(state);
}

// Empty on success, so callers can append it without a test.
std::string Failed(OSStatus err) {
    return err == noErr ? std::string() : " -> error " + std::to_string(err);
}

} // namespace

OSStatus GetThemeTextDimensions(CFStringRef inString, ThemeFontID inFontID, ThemeDrawState inState,
                                Boolean inWrapToWidth, Point* ioBounds, int16_t* outBaseline) {
    // The measuring overwrites ioBounds, so the width asked for has to be copied beforehand for
    // the record.
    const Point asked = ioBounds ? *ioBounds : Point{0, 0};
    int16_t baseline = 0;
    const OSStatus err = PlainGetThemeTextDimensions(inString, inFontID, inState, inWrapToWidth,
                                                     ioBounds, &baseline);
    // The baseline goes through a local so that the record can show it when the caller passes
    // null.
    if (err == noErr && outBaseline) *outBaseline = baseline;
    std::string args = TextCall(inString, inFontID, inState) + " wrap " +
                       (inWrapToWidth ? "1" : "0") + " width " + std::to_string(asked.h);
    // Success implies that ioBounds is not null, since the Plain function refuses null with
    // paramErr.
    if (err == noErr)
        args += " -> " + std::to_string(ioBounds->h) + "x" + std::to_string(ioBounds->v) +
                " baseline " + std::to_string(baseline);
    kzplat::appearance::Record("GetThemeTextDimensions", args + Failed(err));
    return err;
}

OSStatus TruncateThemeText(CFMutableStringRef inString, ThemeFontID inFontID,
                           ThemeDrawState inState, int16_t inPixelWidthLimit,
                           TruncCode inTruncateWhere, Boolean* outTruncated) {
    // Taken before the call because the string is edited in place; afterwards the original text
    // would be gone from the record.
    const std::string before = TextCall(inString, inFontID, inState);
    Boolean truncated = false;
    const OSStatus err = PlainTruncateThemeText(inString, inFontID, inState, inPixelWidthLimit,
                                                inTruncateWhere, &truncated);
    // On an error the caller's flag keeps its old value, although the Plain function may already
    // have cleared the local one.
    if (outTruncated && err == noErr) *outTruncated = truncated;
    std::string args = before + " width " + std::to_string(inPixelWidthLimit) + " where " +
                       std::to_string(inTruncateWhere);
    // Reads the string a second time to show what it has become.
    if (err == noErr) args += " -> " + Quoted(inString) + (truncated ? " truncated" : "");
    kzplat::appearance::Record("TruncateThemeText", args + Failed(err));
    return err;
}

OSStatus DrawThemeTextBox(CFStringRef inString, ThemeFontID inFontID, ThemeDrawState inState,
                          Boolean inWrapToWidth, const Rect* inBox, int16_t inJust,
                          void* inContext) {
    // Recorded before drawing, so this entry precedes whatever the drawing itself logs. A call
    // that then fails is recorded as well, without its error number, and a null box is written as
    // "null".
    kzplat::appearance::Record(
        "DrawThemeTextBox",
        TextCall(inString, inFontID, inState) + " wrap " + (inWrapToWidth ? "1" : "0") + " " +
            (inBox ? kzplat::appearance::RectText(*inBox) : std::string("null")) + " just " +
            std::to_string(inJust),
        inBox);
    return PlainDrawThemeTextBox(inString, inFontID, inState, inWrapToWidth, inBox, inJust,
                                 inContext);
}
