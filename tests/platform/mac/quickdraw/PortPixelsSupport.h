// What the pixel tests of the drawing layer share: a small 32-bit world made current, and the
// pixels of a port row by row.
#pragma once

#include <gtest/gtest.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <cstdint>
#include <vector>

namespace kzpixels {

// A w x h world of 32 bits, current; the caller disposes of it.
inline GWorldPtr World(int16_t w, int16_t h) {
    GWorldPtr world = nullptr;
    const Rect bounds{0, 0, h, w};
    EXPECT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
    SetGWorld(world, nullptr);
    return world;
}

// Every pixel of the port, row by row, as 0x00RRGGBB.
inline std::vector<uint32_t> Pixels(CGrafPtr port) {
    Rect b{};
    GetPortBounds(port, &b);
    std::vector<uint32_t> out;
    for (int16_t v = b.top; v < b.bottom; ++v)
        for (int16_t h = b.left; h < b.right; ++h)
            out.push_back(kzplat::PortPixel(port, h, v));
    return out;
}

} // namespace kzpixels
