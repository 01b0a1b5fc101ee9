// Value cells for the tests of operators, runtime operations and commands: reals, longs, 8-byte
// integers, dates, the undefined cell, texts of new blocks and string literals.
#pragma once

#include <kzmac/MacMemory.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "toolbox/core/ValueCell.h"

namespace kztest {

inline ValueCell RealCell(double v) {
    ValueCell c{};
    c.fType = ValueKind::kReal;
    c.uValue.fReal = v;
    return c;
}

inline ValueCell LongCell(int32_t v) {
    ValueCell c{};
    c.fType = ValueKind::kLongint;
    c.uValue.fLongint = v;
    return c;
}

// The value is cut into two unsigned 32-bit halves, so the sign lives in the top bit of fHigh.
// 2^40 + 1 becomes fHigh 256 and fLow 1, and -1 fills both halves with ones.
inline ValueCell Int64Cell(int64_t v) {
    ValueCell c{};
    c.fType = ValueKind::kInteger64;
    c.uValue.fInteger64.fHigh = static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32);
    c.uValue.fInteger64.fLow = static_cast<uint32_t>(static_cast<uint64_t>(v));
    return c;
}

inline ValueCell DateCell(int16_t day, int16_t month, int16_t year) {
    ValueCell c{};
    c.fType = ValueKind::kDate;
    c.uValue.fDate = CellDate{day, month, year};
    return c;
}

inline ValueCell UndefinedCell() {
    ValueCell c{};
    c.fType = ValueKind::kUndefined;
    return c;
}

// The cell gets a block of its own, which the caller gives back with DisposeValue. The length is
// narrowed to 16 bits, so a text must stay within 32767 characters for fSize to agree with the
// block.
inline ValueCell TextCell(const std::string& s) {
    ValueCell c{};
    c.fType = ValueKind::kText;
    Handle h = NewHandle(static_cast<Size>(s.size()));
    if (!s.empty()) std::memcpy(*h, s.data(), s.size());
    c.uValue.fText.fHandle = h;
    c.uValue.fText.fSize = static_cast<int16_t>(s.size());
    return c;
}

// The characters lie inside the cell behind a length byte, so there is no block to release and the
// text may have 255 characters at most.
inline ValueCell LiteralCell(const std::string& s) {
    ValueCell c{};
    c.fType = ValueKind::kString;
    c.uValue.fString.fSize = 255;
    c.uValue.fString.fString[0] = static_cast<uint8_t>(s.size());
    std::memcpy(c.uValue.fString.fString + 1, s.data(), s.size());
    return c;
}

} // namespace kztest
