// Reading an array value's cells: its elements handle, count, text width and the place of one
// element. Shared by the array operations and the element access, which check an array's
// soundness before they use these.
#pragma once

#include <cstddef>
#include <cstdint>

#include <kzmac/MacMemory.h>

#include "language/LanguageArrays.h"
#include "language/ValueCells.h"
#include "toolbox/core/NumericUtils.h"
#include "toolbox/core/Ref32.h"

namespace arraycells {

inline int32_t SizeOf(Handle h) {
    return h && *h ? GetHandleSize(h) : 0;
}

inline Handle Elements(const ValueCell& cell) {
    return cell.uValue.fArray.fData.get();
}

inline int32_t Count(const ValueCell& cell) {
    return cell.uValue.fArray.fNbElements;
}

// The width word that starts a text array's elements handle (0 when there is none).
inline int32_t Width(Handle h) {
    return SizeOf(h) >= kArrayStringHeader ? LoadS16Native(reinterpret_cast<uint8_t*>(*h)) : 0;
}

inline int32_t Header(ValueKind kind) {
    return kind == ValueKind::kArrayString ? kArrayStringHeader : 0;
}

// The first byte of element i of a sound array (not for booleans).
inline uint8_t* ElementAt(const ValueCell& cell, int32_t i) {
    Handle h = Elements(cell);
    const int32_t size = ArrayElementSize(cell.fType, h);
    return reinterpret_cast<uint8_t*>(*h) + Header(cell.fType) + static_cast<size_t>(i) * size;
}

// The handle a 4-byte element holds.
inline Handle HandleAt(const uint8_t* p) {
    return static_cast<Handle>(FromRef32(LoadU32Native(p)));
}

} // namespace arraycells
