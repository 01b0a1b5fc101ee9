// Reading an array value's cells: the layout checks (kind, element size, bytes, soundness), its
// elements handle, count, text width and the place of one element. Shared by the array
// operations and the element access, which check an array's soundness before they use these.
#pragma once

#include <cstddef>
#include <cstdint>

#include <kzmac/MacMemory.h>

#include "language/ValueCells.h"
#include "toolbox/core/NumericUtils.h"
#include "toolbox/core/Ref32.h"

constexpr int32_t kArrayRowElementSize = 12;
constexpr int32_t kArrayStringHeader = 2;
// The most bytes one elements handle may hold (a handle's size is a signed 32-bit number).
constexpr int64_t kArrayBytesLimit = 0x7FFFFFFF;
// The longest string a fixed-width string array is declared for.
constexpr int32_t kStringArrayLengthMax = 255;

// Whether the kind is one of the indexable array kinds (13 to 22, 26, 31, 32).
bool IsArrayKind(ValueKind kind);
// The size of an element of the kind, and for kind 21 the width in the handle; 0 for booleans
// (bits) and for kinds that are not arrays or a width below 2.
int32_t ArrayElementSize(ValueKind kind, Handle elements);
// The size of an element that an array of the kind is declared with: for kind 21 the string
// length (kept within 1 to 255) plus the length byte and one spare byte, rounded down to an even
// number; the other kinds as above.
int32_t ArrayElementSize(ValueKind kind, int32_t stringLength);
// The bytes that elements 0 to count of the kind take (the width word included), computed in
// 64 bits; -1 for a negative count or a kind that is not an array.
int64_t ArrayBytesFor(ValueKind kind, int32_t count, int32_t width);
// Why an array cell cannot be used: nullptr when it is sound, else a short description.
const char* CheckArrayCell(const ValueCell& cell);
inline bool IsSoundArray(const ValueCell& cell) {
    return CheckArrayCell(cell) == nullptr;
}
// Whether element i exists: the array is sound and 0 <= i <= count.
bool ArrayHoldsIndex(const ValueCell& cell, int32_t index);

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
