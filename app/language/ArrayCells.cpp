/*
 * Works out how array elements are laid out in their handle and checks that a cell's count fits
 * it, which the element code relies on before it touches memory.
 */
#include "language/ArrayCells.h"

#include <algorithm>

using namespace arraycells;

namespace {

using K = ValueKind;

} // namespace

bool IsArrayKind(ValueKind kind) {
    const int32_t k = static_cast<int32_t>(kind);
    // Three array kinds lie outside the contiguous range and are tested by name.
    return (k >= 13 && k <= 22) || kind == K::kArrayInteger64 || kind == K::kArrayBlob ||
           kind == K::kArrayTime;
}

int32_t ArrayElementSize(ValueKind kind, Handle elements) {
    switch (kind) {
    case K::kArrayOfArray:
        return kArrayRowElementSize;
    case K::kArrayReal:
    case K::kArrayInteger64:
        return 8;
    case K::kArrayInteger:
        return 2;
    case K::kArrayLongint:
    case K::kArrayTime:
    case K::kArrayPicture:
    case K::kArrayBlob:
        return 4;
    case K::kArrayDate:
    case K::kArrayText:
        return 6;
    case K::kArrayPointer:
        return kPointerRecordSize;
    case K::kArrayString: {
        // A width below 2 leaves no room for a length byte and a character, so it reports 0, which
        // CheckArrayCell refuses.
        const int32_t w = Width(elements);
        return w >= 2 ? w : 0;
    }
    default:
        return 0;
    }
}

int32_t ArrayElementSize(ValueKind kind, int32_t stringLength) {
    if (kind != K::kArrayString) return ArrayElementSize(kind, Handle{nullptr});
    // Lengths 10 and 11 both give 12, and 255 gives 256.
    return (std::clamp<int32_t>(stringLength, 1, kStringArrayLengthMax) + 2) & ~1;
}

int64_t ArrayBytesFor(ValueKind kind, int32_t count, int32_t width) {
    if (count < 0 || !IsArrayKind(kind)) return -1;
    // Element 0 exists besides the counted ones. Booleans round up to 16-bit words: count 15 takes
    // 2 bytes, count 16 takes 4. Strings of width 12 with count 3 take 2 + 4 * 12 = 50.
    const int64_t n = int64_t{count} + 1;
    if (kind == K::kArrayBoolean) return (n + 15) / 16 * 2;
    if (kind == K::kArrayString) return width >= 2 ? kArrayStringHeader + n * width : -1;
    return n * ArrayElementSize(kind, nullptr);
}

const char* CheckArrayCell(const ValueCell& cell) {
    if (!IsArrayKind(cell.fType)) return "not an array";
    const int32_t count = Count(cell);
    if (count < 0) return "negative count";
    Handle h = Elements(cell);
    if (!h || !*h) return "no elements handle";
    // Booleans are checked by bits, without the word rounding: count 7 is satisfied by a single
    // byte.
    if (cell.fType == K::kArrayBoolean)
        return int64_t{SizeOf(h)} * 8 >= int64_t{count} + 1 ? nullptr : "count passes the handle";
    if (cell.fType == K::kArrayString && ArrayElementSize(cell.fType, h) == 0)
        return "width below 2";
    return SizeOf(h) >= ArrayBytesFor(cell.fType, count, Width(h)) ? nullptr
                                                                   : "count passes the handle";
}

bool ArrayHoldsIndex(const ValueCell& cell, int32_t index) {
    // Index 0 is accepted, and so is the count itself.
    return index >= 0 && index <= Count(cell) && IsSoundArray(cell);
}
