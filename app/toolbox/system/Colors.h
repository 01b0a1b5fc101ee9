// Colour longs (red in bits 0-7, green in 8-15, blue in 16-23), look colours, hex digits.
#pragma once

#include <kzmac/QuickDraw.h>

#include <cstdint>

// Each 8-bit component becomes 257 times as large (0xAB gives 0xABAB).
void ColorLongToRGBColor(uint32_t color, RGBColor* rgb);
void BytesToRGBColor(uint8_t red, uint8_t green, uint8_t blue, RGBColor* rgb);
// The three low bytes, lowest first.
void SplitColorLong(uint32_t color, uint8_t* low, uint8_t* middle, uint8_t* high);
inline void ColorLongToBytes(uint32_t color, uint8_t* red, uint8_t* green, uint8_t* blue) {
    SplitColorLong(color, red, green, blue);
}

// The look colours of indexes 0 to 16 when there is no look handler.
constexpr int32_t kLookColorCount = 17;
// The current look handler's colour of the index, else the built-in one; -1 for none.
int32_t GetLookColor(int32_t index);
// The drawing subsystem's look table answers through this while it exists: true with the
// colour of the index in *color, false when there is no handler to ask.
using LookColorSource = bool (*)(int32_t index, int32_t* color);
void SetLookColorSource(LookColorSource source);
LookColorSource GetLookColorSource();

// 0-9 for "0"-"9", 10-15 for "A"-"F" and "a"-"f", else -1.
int32_t HexDigitValue(int32_t c);
