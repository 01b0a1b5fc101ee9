/*
 * Recognises a trailer by its mode word alone, brings it to big-endian if needed, then decodes it
 * byte by byte, so the host's own byte order does not matter.
 */
#include "drawing/quickdraw/HandleTrailer.h"

#include <kzmac/MacMemory.h>

#include "storage/DataFile.h"

namespace {

int16_t ReadBigEndianWord(const uint8_t* bytes) {
    return static_cast<int16_t>(uint16_t(bytes[0]) << 8 | bytes[1]);
}

} // namespace

bool ReadHandleTrailer(Handle handle, Point* offset, int16_t* mode) {
    Point where{0, 0};
    int16_t transfer = 0;
    bool found = false;
    const Size size = handle && *handle ? GetHandleSize(handle) : 0;
    if (size >= kHandleTrailerSize) {
        auto* trailer = reinterpret_cast<uint8_t*>(*handle) + (size - kHandleTrailerSize);
        const uint8_t first = trailer[4];
        const uint8_t second = trailer[5];
        // Mode bytes 00 01 read as mode 1 directly; 01 00 are swapped first and then give 1 too.
        // Since the swap stays in the handle, a second call takes the first branch.
        if (first == 0 && second <= kHandleTrailerMaxMode) {
            found = true;
        } else if (first != 0 && second == 0 && first <= kHandleTrailerMaxMode) {
            // Written in the other byte order.
            SwapShortArray(trailer, kHandleTrailerSize);
            found = true;
        }
        if (found) {
            where.v = ReadBigEndianWord(trailer);
            where.h = ReadBigEndianWord(trailer + 2);
            transfer = ReadBigEndianWord(trailer + 4);
        }
    }
    if (offset) *offset = where;
    if (mode) *mode = transfer;
    return found;
}
