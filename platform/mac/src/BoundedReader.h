// Bounds-checked big-endian reads of a byte table: a read past the end answers 0 and clears ok,
// so a malformed table is detected once, after the walk, instead of at every read.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kzplat {

struct BoundedReader {
    const uint8_t* p;
    size_t size;
    bool ok = true;
    uint32_t U8(size_t at) {
        if (at >= size) {
            ok = false;
            return 0;
        }
        return p[at];
    }
    uint32_t U16(size_t at) { return U8(at) << 8 | U8(at + 1); }
    uint32_t U32(size_t at) { return U16(at) << 16 | U16(at + 2); }
};

} // namespace kzplat
