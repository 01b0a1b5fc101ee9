// Value cells for the tests of operators and runtime operations: reals, longs, texts of new
// blocks and string literals.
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

inline ValueCell TextCell(const std::string& s) {
    ValueCell c{};
    c.fType = ValueKind::kText;
    Handle h = NewHandle(static_cast<Size>(s.size()));
    if (!s.empty()) std::memcpy(*h, s.data(), s.size());
    c.uValue.fText.fHandle = h;
    c.uValue.fText.fSize = static_cast<int16_t>(s.size());
    return c;
}

inline ValueCell LiteralCell(const std::string& s) {
    ValueCell c{};
    c.fType = ValueKind::kString;
    c.uValue.fString.fSize = 255;
    c.uValue.fString.fString[0] = static_cast<uint8_t>(s.size());
    std::memcpy(c.uValue.fString.fString + 1, s.data(), s.size());
    return c;
}

} // namespace kztest
