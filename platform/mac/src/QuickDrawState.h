// State shared by the QuickDraw sources of the stand-in layer.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

namespace kzplat::qd {

void SetError(OSErr err);

inline int16_t Clamp16(int64_t v) {
    return static_cast<int16_t>(v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : v);
}

// The font stand-in's fixed advance of one character at the size (0: the default size) and face.
int32_t CharAdvance(int16_t size, uint8_t face);

// True when h is a live Memory Manager handle whose block is present.
bool IsUsableHandle(const void* h);

} // namespace kzplat::qd
