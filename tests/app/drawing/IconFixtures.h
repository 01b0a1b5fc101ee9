// The colour icon the icon drawing tests share: 16 x 16 at 4 bits, written out in the 'cicn'
// layout byte by byte, with its palette.
#pragma once

#include <kzmac/QuickDraw.h>
#include <kzmac/StoredFields.h>

#include <cstdint>
#include <vector>

namespace kzicon {

constexpr int16_t kSide = 16;

// Palette of the test icon, index by index.
inline const RGBColor kPalette[] = {
    {0xFFFF, 0xFFFF, 0xFFFF}, // 0 white
    {0, 0, 0},                // 1 black
    {0xFFFF, 0, 0},           // 2 red
    {0xBBBB, 0xBBBB, 0xBBBB}, // 3 face grey of the artwork
    {0x4444, 0x4444, 0x4444}, // 4 shadow grey of the artwork
    {0xFFFF, 0xFFFF, 0},      // 5 yellow
    {0x8000, 0x8000, 0x8000}, // 6 mid grey
    {0, 0x8000, 0xFFFF},      // 7 sky blue
};

// A 16 x 16 icon at 4 bits: a black frame round a face-grey field with a shadow-grey lower
// right edge, a red square, a yellow bar, a blue dot and a mid-grey stripe; the mask leaves out
// the four corner pixels, which are white. Written out in the 'cicn' layout.
inline std::vector<uint8_t> IconImage() {
    std::vector<uint8_t> out;
    auto w16 = [&](uint16_t v) { Append16BE(out, v); };
    auto w32 = [&](uint32_t v) { Append32BE(out, v); };
    auto rect = [&](int16_t t, int16_t l, int16_t b, int16_t r) {
        for (int16_t v : {t, l, b, r})
            w16(static_cast<uint16_t>(v));
    };
    const uint16_t pixelRowBytes = 8, bitRowBytes = 2;
    w32(0), w16(0x8000 | pixelRowBytes), rect(0, 0, kSide, kSide);
    w16(0), w16(0), w32(0), w32(0x00480000), w32(0x00480000);
    w16(0), w16(4), w16(1), w16(4), w32(0), w32(0), w32(0);
    w32(0), w16(bitRowBytes), rect(0, 0, kSide, kSide); // mask
    w32(0), w16(bitRowBytes), rect(0, 0, kSide, kSide); // one-bit image
    w32(0);
    for (int v = 0; v < kSide; ++v) // mask: all but the corners
        w16(v == 0 || v == kSide - 1 ? 0x7FFE : 0xFFFF);
    for (int v = 0; v < kSide; ++v) // one-bit image: the frame
        w16(v == 0 || v == kSide - 1 ? 0xFFFF : 0x8001);
    w32(0x0000ABCD), w16(0), w16(7);
    for (uint16_t i = 0; i < 8; ++i)
        w16(i), w16(kPalette[i].red), w16(kPalette[i].green), w16(kPalette[i].blue);
    for (int v = 0; v < kSide; ++v) {
        uint8_t row[kSide];
        for (int h = 0; h < kSide; ++h) {
            uint8_t index = 3;
            const bool corner = (v == 0 || v == kSide - 1) && (h == 0 || h == kSide - 1);
            if (corner)
                index = 0; // outside the mask: white, as the icons are drawn
            else if (v == 0 || h == 0 || v == kSide - 1 || h == kSide - 1)
                index = 1;
            else if (v == kSide - 2 || h == kSide - 2)
                index = 4;
            else if (v >= 3 && v < 8 && h >= 3 && h < 8)
                index = 2;
            else if (v >= 10 && v < 12 && h >= 2 && h < 12)
                index = 5;
            else if (v >= 3 && v < 6 && h >= 10 && h < 13)
                index = 7;
            else if (h == 9)
                index = 6;
            else if (v == 1 || h == 1)
                index = 0;
            row[h] = index;
        }
        for (int h = 0; h < kSide; h += 2)
            out.push_back(static_cast<uint8_t>(row[h] << 4 | row[h + 1]));
    }
    return out;
}

} // namespace kzicon
