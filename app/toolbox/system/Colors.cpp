#include "toolbox/system/Colors.h"

namespace {

constexpr int32_t kBuiltInLookColors[kLookColorCount] = {
    0xFFFFFF, 0xE6E6E6, 0xCCCCCC, 0xB3B3B3, 0x999999, 0x808080, 0x686868, 0x4D4D4D, 0x343434,
    0x1A1A1A, 0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF0FFF, 0xFFFF00};

constexpr uint16_t kWiden = 257;

LookColorSource gLookColorSource = nullptr;

} // namespace

void BytesToRGBColor(uint8_t red, uint8_t green, uint8_t blue, RGBColor* rgb) {
    if (!rgb) return;
    rgb->red = static_cast<uint16_t>(red * kWiden);
    rgb->green = static_cast<uint16_t>(green * kWiden);
    rgb->blue = static_cast<uint16_t>(blue * kWiden);
}

void ColorLongToRGBColor(uint32_t color, RGBColor* rgb) {
    uint8_t r, g, b;
    SplitColorLong(color, &r, &g, &b);
    BytesToRGBColor(r, g, b, rgb);
}

void SplitColorLong(uint32_t color, uint8_t* low, uint8_t* middle, uint8_t* high) {
    if (low) *low = static_cast<uint8_t>(color);
    if (middle) *middle = static_cast<uint8_t>(color >> 8);
    if (high) *high = static_cast<uint8_t>(color >> 16);
}

int32_t GetLookColor(int32_t index) {
    int32_t color = 0;
    if (gLookColorSource && gLookColorSource(index, &color)) return color;
    return index >= 0 && index < kLookColorCount ? kBuiltInLookColors[index] : -1;
}

void SetLookColorSource(LookColorSource source) {
    gLookColorSource = source;
}

LookColorSource GetLookColorSource() {
    return gLookColorSource;
}

int32_t HexDigitValue(int32_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
