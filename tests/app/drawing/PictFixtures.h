// Hand-written version 2 pictures for the picture tests: the header, clip regions, the opcodes
// the walks skip, and the direct and packed pixel opcodes with their pixel maps, byte by byte.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "Bytes.h"

namespace kzpict {

using kztest::Bytes;

inline void Append(Bytes& b, std::initializer_list<uint8_t> bytes) {
    b.insert(b.end(), bytes);
}
inline void Append(Bytes& b, const Bytes& bytes) {
    b.insert(b.end(), bytes.begin(), bytes.end());
}
inline void Word(Bytes& b, uint16_t w) {
    b.push_back(static_cast<uint8_t>(w >> 8));
    b.push_back(static_cast<uint8_t>(w));
}
inline void Long(Bytes& b, uint32_t v) {
    Word(b, static_cast<uint16_t>(v >> 16));
    Word(b, static_cast<uint16_t>(v));
}
inline void Rect4(Bytes& b, int16_t top, int16_t left, int16_t bottom, int16_t right) {
    Word(b, static_cast<uint16_t>(top));
    Word(b, static_cast<uint16_t>(left));
    Word(b, static_cast<uint16_t>(bottom));
    Word(b, static_cast<uint16_t>(right));
}

// Size word 0, the frame, the version opcode and the 24-byte header opcode: 40 bytes.
inline Bytes Header(int16_t bottom = 1, int16_t right = 4) {
    Bytes b;
    Word(b, 0);
    Rect4(b, 0, 0, bottom, right);
    Append(b, {0x00, 0x11, 0x02, 0xFF});
    Append(b, {0x0C, 0x00, 0xFF, 0xFE, 0x00, 0x00, 0x00, 0x48, 0x00, 0x00, 0x00, 0x48, 0x00, 0x00});
    Rect4(b, 0, 0, bottom, right);
    Append(b, {0x00, 0x00, 0x00, 0x00});
    return b;
}

// A rectangular clip region of the frame: opcode, size 10, bounds.
inline void Clip(Bytes& b, int16_t bottom = 1, int16_t right = 4, uint16_t size = 10) {
    Word(b, 0x0001);
    Word(b, size);
    Rect4(b, 0, 0, bottom, right);
}

struct PixMapSpec {
    uint16_t opcode = 0x009A;
    int16_t top = 0, left = 0, bottom = 1, right = 4;
    uint16_t rowBytes = 8; // without the flag bit
    uint16_t packType = 1;
    uint16_t pixelSize = 16;
    uint16_t cmpCount = 3;
    uint16_t cmpSize = 5;
};

// A direct pixel opcode's pixel map, rectangles and mode (50 bytes after the opcode's first
// 16), the component size word 38 bytes after the opcode; the pixel data follows from the
// caller. Answers the offset of the opcode.
inline size_t DirectBits(Bytes& b, const PixMapSpec& s) {
    const size_t at = b.size();
    Word(b, s.opcode);
    Long(b, 0x000000FF);                                 // base address
    Word(b, static_cast<uint16_t>(0x8000 | s.rowBytes)); // row bytes
    Rect4(b, s.top, s.left, s.bottom, s.right);          // bounds
    Word(b, 0);                                          // version
    Word(b, s.packType);                                 // packing type
    Long(b, 0);                                          // packing size
    Long(b, 0x00480000);                                 // resolutions
    Long(b, 0x00480000);
    Word(b, 16); // pixel type
    Word(b, s.pixelSize);
    Word(b, s.cmpCount);
    Word(b, s.cmpSize);
    Long(b, 0); // plane bytes, table, reserved
    Long(b, 0);
    Long(b, 0);
    Rect4(b, s.top, s.left, s.bottom, s.right); // source
    Rect4(b, s.top, s.left, s.bottom, s.right); // destination
    Word(b, 0);                                 // mode
    if (s.opcode == 0x009B) {                   // mask region
        Word(b, 10);
        Rect4(b, s.top, s.left, s.bottom, s.right);
    }
    return at;
}

// The 0x009A (or 0x009B) opcode, unpacked, its rows of rowBytes filled with `fill`.
inline size_t UnpackedDirectBits(Bytes& b, const PixMapSpec& s, uint8_t fill = 0xAA) {
    const size_t at = DirectBits(b, s);
    const int rows = s.bottom - s.top;
    for (int i = 0; i < rows * s.rowBytes; ++i)
        b.push_back(fill);
    if (b.size() & 1) b.push_back(0);
    return at;
}

inline void End(Bytes& b) {
    Word(b, 0x00FF);
}

} // namespace kzpict
