/*
 * Implements the byte and word block operations as plain loops, memset fills and, for longer
 * overlapping moves, the platform's block move. The word operations load and store through byte
 * pointers, so blocks need not be aligned. Most entry points are thin fronts for a few shared
 * loops, and the loops and guards let a count of 0 or less pass without touching memory.
 */
#include "toolbox/core/MemoryUtils.h"

#include <kzmac/MacMemory.h>

#include <cstring>

#include "toolbox/core/StoredFields.h"

namespace {

// Blocks larger than this go through the platform's block move.
constexpr int32_t kMoveBytesByHand = 16;

// The destination's word is the first operand of op and the source's the second, an order that
// AndNotWords depends on. The operators work on int after promotion, so the result is cut back to
// 16 bits before it is stored.
template <typename Op>
void CombineWords(void* destination, const void* source, int32_t count, Op op) {
    auto* d = static_cast<uint8_t*>(destination);
    const auto* s = static_cast<const uint8_t*>(source);
    for (int32_t i = 0; i < count; ++i, d += 2, s += 2)
        Store16Native(d, static_cast<uint16_t>(op(LoadU16Native(d), LoadU16Native(s))));
}

// Both bytes of each word get the same value, so byte order plays no part. The count is widened
// before it is doubled, which keeps a large word count from overflowing 32 bits.
void FillWords(void* pointer, int32_t count, uint8_t byte) {
    if (count > 0) std::memset(pointer, byte, static_cast<size_t>(count) * 2);
}

} // namespace

void CopyBytes(const void* source, void* destination, int32_t count) {
    CopyBytesForward(source, destination, count);
}

// When the destination lies inside the source, above its start, bytes are overwritten before they
// are read: with destination = source + 1 the first byte is repeated throughout.
const void* CopyBytesForward(const void* source, void* destination, int32_t count) {
    const auto* s = static_cast<const uint8_t*>(source);
    auto* d = static_cast<uint8_t*>(destination);
    for (int32_t i = 0; i < count; ++i)
        d[i] = s[i];
    // A negative count must not move the answered pointer backwards, so the source itself is
    // answered.
    return count > 0 ? s + count : s;
}

void CopyBytesBackward(const void* source, void* destination, int32_t count) {
    const auto* s = static_cast<const uint8_t*>(source);
    auto* d = static_cast<uint8_t*>(destination);
    for (int32_t i = count - 1; i >= 0; --i)
        d[i] = s[i];
}

void CopyBytesFromEnd(const void* source, void* destination, int32_t count) {
    CopyBytesBackward(source, destination, count);
}

// Short blocks choose the copy direction by address. With the source at 100, the destination at
// 102 and 4 bytes, copying starts with 103 to 105 and ends with 100 to 102; going forward would
// overwrite 102 and 103 before they had been read.
void MoveBytes(const void* source, void* destination, int32_t count) {
    if (count <= 0) return;
    if (count > kMoveBytesByHand) {
        BlockMoveData(source, destination, count);
    } else if (source > destination) {
        CopyBytesForward(source, destination, count);
    } else {
        CopyBytesBackward(source, destination, count);
    }
}

void CopyWords(const void* source, void* destination, int32_t count) {
    auto* d = static_cast<uint8_t*>(destination);
    const auto* s = static_cast<const uint8_t*>(source);
    for (int32_t i = 0; i < count; ++i)
        Store16Native(d + 2 * i, LoadU16Native(s + 2 * i));
}

void ZeroBytes(void* pointer, int32_t count) {
    if (count > 0) std::memset(pointer, 0, static_cast<size_t>(count));
}

void ZeroBytesAligned(void* pointer, int32_t count) {
    ZeroBytes(pointer, count);
}

void FillBytesFF(void* pointer, int32_t count) {
    if (count > 0) std::memset(pointer, 0xFF, static_cast<size_t>(count));
}

void OrBytes(void* destination, const void* source, int32_t count) {
    auto* d = static_cast<uint8_t*>(destination);
    const auto* s = static_cast<const uint8_t*>(source);
    for (int32_t i = 0; i < count; ++i)
        d[i] |= s[i];
}

void ZeroWords(void* pointer, int32_t count) {
    FillWords(pointer, count, 0);
}

// Two 0xFF bytes make the word 0xFFFF, which is −1 as a signed 16-bit value.
void FillWordsMinusOne(void* pointer, int32_t count) {
    FillWords(pointer, count, 0xFF);
}

void InvertWords(void* pointer, int32_t count) {
    auto* p = static_cast<uint8_t*>(pointer);
    for (int32_t i = 0; i < count; ++i)
        Store16Native(p + 2 * i, static_cast<uint16_t>(~LoadU16Native(p + 2 * i)));
}

void AndWords(void* destination, const void* source, int32_t count) {
    CombineWords(destination, source, count, [](uint16_t d, uint16_t s) { return d & s; });
}

void OrWords(void* destination, const void* source, int32_t count) {
    CombineWords(destination, source, count, [](uint16_t d, uint16_t s) { return d | s; });
}

// Clears in the destination the bits that are set in the source: 0x00FF with 0x000F gives 0x00F0.
void AndNotWords(void* destination, const void* source, int32_t count) {
    CombineWords(destination, source, count, [](uint16_t d, uint16_t s) { return d & ~s; });
}

bool IsZeroBytes(const void* pointer, int16_t count) {
    const auto* p = static_cast<const uint8_t*>(pointer);
    for (int32_t i = 0; i < count; ++i)
        if (p[i] != 0) return false;
    return true;
}

bool IsZeroLongs(const void* pointer, int32_t count) {
    // Every word is tested, whatever the count: a cut count would report unread words as zero.
    const auto* p = static_cast<const uint8_t*>(pointer);
    for (int32_t i = 0; i < count; ++i) {
        if (LoadU32Native(p + 4 * static_cast<size_t>(i)) != 0) return false;
    }
    return true;
}

// The answered index counts from data, not from start, so a search can go on from the result plus
// 1. A negative start is refused before anything is read, and a start at or beyond end finds
// nothing.
int32_t FindByteFrom(uint8_t byte, const void* data, int32_t start, int32_t end) {
    if (start < 0) return -1;
    const auto* p = static_cast<const uint8_t*>(data);
    for (int32_t i = start; i < end; ++i)
        if (p[i] == byte) return i;
    return -1;
}
