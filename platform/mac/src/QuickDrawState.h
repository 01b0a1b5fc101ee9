// State shared by the QuickDraw sources of the stand-in layer.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace kzplat::qd {

void SetError(OSErr err);

inline int16_t Clamp16(int64_t v) {
    return static_cast<int16_t>(v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : v);
}

// The font stand-in's fixed advance of one character at the size (0: the default size) and face.
int32_t CharAdvance(int16_t size, uint8_t face);

// The lines of a text box: [start, end) byte ranges, each at most `width` wide at the fixed
// advance (a single character always fits), broken after the last space that fits or at a
// return, which no line holds.
std::vector<std::pair<int32_t, int32_t>> WrapLines(const char* text, int32_t length, int32_t width,
                                                   int32_t advance);
// Draws the lines of the text in the current port from the box's top, one every ascent +
// descent + leading, justified (teFlushDefault, teCenter, teFlushRight), wrapped or not,
// clipped to the box; the clip is put back. Nothing is erased.
void DrawTextLines(const char* text, int32_t length, const Rect& box, int16_t just, bool wrap);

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
