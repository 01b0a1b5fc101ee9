// The trailer a stored picture handle may end with: its offset on the background and the
// transfer mode it is drawn with.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

// The last 6 bytes of a handle: a point (v, h) and a 16-bit transfer mode, big-endian. A trailer
// written in the other byte order shows as a mode word whose first byte is not 0: its three
// words are swapped in place first. Only a mode of 0 to 7 (the QuickDraw source modes) counts
// as a trailer, in either order; a handle under 6 bytes, or one ending otherwise (a picture
// without trailer ends with its end opcode 0x00FF), has none: nothing is swapped, *offset and
// *mode become 0 and the answer is false. The handle's lock state is kept.
bool ReadHandleTrailer(Handle handle, Point* offset, int16_t* mode);

// The size of the trailer and the highest transfer mode it carries.
constexpr int32_t kHandleTrailerSize = 6;
constexpr int16_t kHandleTrailerMaxMode = 7;
