// The packed colour of the painters and the framework looks, a type of its own: 0x00BBGGRR, red
// in the lowest byte, then green, then blue, the top byte 0. A QuickDraw component is the byte
// times 257; a 16-bit component packs as its high byte. kNone (-1) is "no colour": converted
// unchanged it gives white (every byte 0xFF).
#pragma once

#include <kzmac/QuickDraw.h>

#include <cstdint>

enum class PackedColor : int32_t { kNone = -1 };

constexpr PackedColor MakePackedColor(int32_t value) {
    return static_cast<PackedColor>(value);
}
constexpr int32_t PackedColorValue(PackedColor color) {
    return static_cast<int32_t>(color);
}
constexpr PackedColor PackedColorFromBytes(uint8_t red, uint8_t green, uint8_t blue) {
    return MakePackedColor(static_cast<int32_t>(red | (green << 8) | (blue << 16)));
}
constexpr uint8_t PackedRed(PackedColor color) {
    return static_cast<uint8_t>(static_cast<uint32_t>(color));
}
constexpr uint8_t PackedGreen(PackedColor color) {
    return static_cast<uint8_t>(static_cast<uint32_t>(color) >> 8);
}
constexpr uint8_t PackedBlue(PackedColor color) {
    return static_cast<uint8_t>(static_cast<uint32_t>(color) >> 16);
}
// The high byte of each 16-bit component.
constexpr PackedColor PackedColorOf(const RGBColor& c) {
    return PackedColorFromBytes(static_cast<uint8_t>(c.red >> 8),
                                static_cast<uint8_t>(c.green >> 8),
                                static_cast<uint8_t>(c.blue >> 8));
}
