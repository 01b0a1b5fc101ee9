// The short pen moves the looks' drawing is written in: coordinates arrive as 32-bit sums and
// go to the port as its 16-bit ones (held to their range, so a huge object cannot wrap round to
// the other side), and grays are set as levels of one value.
#pragma once

#include <kzmac/QDPorts.h>

#include <algorithm>
#include <cstdint>

namespace pen {

inline int16_t I16(int32_t v) {
    return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

// A line from (h1, v1) to (h2, v2).
inline void Seg(int32_t h1, int32_t v1, int32_t h2, int32_t v2) {
    MoveTo(I16(h1), I16(v1));
    LineTo(I16(h2), I16(v2));
}

// A line on from the pen's place to (h, v).
inline void On(int32_t h, int32_t v) {
    LineTo(I16(h), I16(v));
}

// One pixel.
inline void Dot(int32_t h, int32_t v) {
    Seg(h, v, h, v);
}

// The gray of that level as the fore colour, and as the back colour.
inline void Level(uint16_t gray) {
    const RGBColor c{gray, gray, gray};
    RGBForeColor(&c);
}

inline void BackLevel(uint16_t gray) {
    const RGBColor c{gray, gray, gray};
    RGBBackColor(&c);
}

} // namespace pen
