// State shared by the QuickDraw sources of the stand-in layer.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>
#include <vector>

namespace kzplat::qd {

void SetError(OSErr err);

inline int16_t Clamp16(int64_t v) {
    return static_cast<int16_t>(v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : v);
}

// The font stand-in's fixed advance of one character at the size (0: the default size) and face.
int32_t CharAdvance(int16_t size, uint8_t face);

// True when h is a live Memory Manager handle whose block is present.
bool IsUsableHandle(const void* h);

// A region as bands of rows: from top down to the next band's top, the pixels inside are the
// pairs [x0, x1) of spans. The last band is empty.
struct RegionBand {
    int32_t top;
    std::vector<int32_t> spans;
};
// False when rgn is not a live, well-formed region.
bool RegionBands(RgnHandle rgn, std::vector<RegionBand>& out);

} // namespace kzplat::qd
