/*
 * Measures a text block in two nested loops: the outer one takes the paragraphs and the inner one
 * cuts each into lines. LineWidth measures a candidate line, and FittingLength calls it repeatedly
 * to find the break. The results depend on the font set in the current port, so a caller sets that
 * first.
 */
#include "commands/TextBlockMeasure.h"

#include <kzmac/Appearance.h>
#include <kzmac/CFBase.h>
#include <kzmac/CFString.h>
#include <kzmac/QDPorts.h>

#include <algorithm>

namespace {

int32_t LineWidth(const uint8_t* text, int32_t length) {
    if (length <= 0) return 0;
    CFStringRef string =
        CFStringCreateWithBytes(nullptr, text, length, CFStringGetSystemEncoding(), false);
    if (!string) return 0;
    Point size{0, 0};
    GetThemeTextDimensions(string, kThemeCurrentPortFont, kThemeStateActive, false, &size, nullptr);
    CFRelease(string);
    return size.h;
}

// The length of the part of the line that fits the limit: up to its last fitting space, else
// its last fitting character, and at least one character.
int32_t FittingLength(const uint8_t* text, int32_t length, int32_t limit) {
    // Starting at one makes the inner loop of MeasureTextBlock advance even when a single
    // character is wider than the limit.
    int32_t fits = 1;
    while (fits < length && LineWidth(text, fits + 1) <= limit)
        ++fits;
    if (fits == length) return length;
    // The space stays with the line it ends: if nine characters of "one two three" fit, the line
    // takes 8 and the next starts at "three".
    for (int32_t i = fits; i > 0; --i)
        if (text[i - 1] == ' ') return i;
    return fits;
}

} // namespace

void MeasureTextBlock(const uint8_t* text, int32_t length, int16_t* width, int16_t* height,
                      int16_t widthLimit, bool split, bool keepWhole) {
    FontInfo info{};
    GetFontInfo(&info);
    const int32_t lineHeight = info.ascent + info.descent + info.leading;
    if (!text || length < 0) length = 0;

    int32_t widest = 0;
    int32_t lines = 0;
    int32_t start = 0;
    do {
        int32_t end = start;
        if (split)
            while (end < length && text[end] != '\r')
                ++end;
        else
            end = length;
        int32_t lineStart = start;
        do {
            int32_t lineLength = end - lineStart;
            int32_t w = LineWidth(text + lineStart, lineLength);
            if (!keepWhole && widthLimit > 0 && w > widthLimit) {
                lineLength = FittingLength(text + lineStart, lineLength, widthLimit);
                w = LineWidth(text + lineStart, lineLength);
            }
            widest = std::max(widest, w);
            ++lines;
            lineStart += lineLength;
        } while (lineStart < end);
        // Steps over the carriage return. After a final return start equals length, and the loop
        // test still admits one more, empty line.
        start = end + 1;
    } while (start <= length && split);

    *width = static_cast<int16_t>(std::min<int32_t>(widest, INT16_MAX));
    *height = static_cast<int16_t>(std::min<int32_t>(lines * lineHeight, INT16_MAX));
}
