/*
 * Reads and changes sets of records held as bits, sizing every pass by the table's current slot or
 * transaction count and by the bytes the handle really has. Searching and counting stop at the
 * exact bit limit, while the combining, clearing, filling and inverting passes work on whole
 * 16-bit units and may touch bits after it. Those trailing bits do no harm to a search or count as
 * long as the limit stays the same. No state is kept here: the limit is worked out anew on each
 * call.
 */
#include "access/RecordSets.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "storage/DataFile.h"
#include "storage/StorageServices.h"
#include "toolbox/core/BitUtils.h"

namespace {

// Multiplies in 64 bits because a block of 268,435,456 bytes already holds 2^31 bits, one more
// than int32_t can express.
int32_t Capacity(Handle bitmap) {
    if (!bitmap || !*bitmap) return 0;
    const int64_t bits = int64_t{GetHandleSize(bitmap)} * 8;
    return static_cast<int32_t>(std::min<int64_t>(bits, INT32_MAX));
}

// A missing bitmap gives 0 here, which lets callers skip their own null test before a loop bounded
// by the limit.
int32_t Limit(const DataFileContext& db, Handle bitmap, int16_t t) {
    return std::max(0, std::min(Capacity(bitmap), RecordSetBitCount(db, t)));
}

// The bytes of whole 16-bit units covering limit bits, no more than the block holds.
int32_t UnitBytes(int32_t limit, int32_t blockBytes) {
    // A limit of 20 gives (20 + 15) / 16 * 2 = 4 bytes; a block of 3 bytes cuts that to 3.
    const int64_t bytes = (int64_t{limit} + 15) / 16 * 2;
    return static_cast<int32_t>(std::min<int64_t>(bytes, blockBytes));
}

template <class Op> void Combine(const DataFileContext& db, Handle a, Handle b, int16_t t, Op op) {
    if (!a || !b || !*a || !*b) return;
    const int32_t limit = std::min({Capacity(a), Capacity(b), RecordSetBitCount(db, t)});
    if (limit <= 0) return;
    // Bytes of a after this range keep their value, whatever the operation.
    const int32_t bytes = UnitBytes(limit, std::min(GetHandleSize(a), GetHandleSize(b)));
    auto* x = reinterpret_cast<uint8_t*>(*a);
    const auto* y = reinterpret_cast<const uint8_t*>(*b);
    for (int32_t i = 0; i < bytes; ++i)
        x[i] = op(x[i], y[i]);
}

} // namespace

int32_t RecordSetBitCount(const DataFileContext& db, int16_t t) {
    if (t < 0) {
        const int32_t count = StorageProcessServices().TransactionRecordCounter(int16_t(-t));
        return std::max(0, count);
    }
    // The entry is read only after the lookup succeeded; t = 0 ends here too and gives 0.
    TableDirectoryEntry entry;
    if (t < 1 || !GetTableDirectoryEntry(db, t, &entry)) return 0;
    return std::max(0, entry.fRecordSlots);
}

int32_t RecordSetNextRecord(const DataFileContext& db, Handle bitmap, int32_t start, int16_t t) {
    const int32_t limit = Limit(db, bitmap, t);
    const auto* bits = bitmap ? reinterpret_cast<const uint8_t*>(*bitmap) : nullptr;
    for (int32_t n = std::max(start, 0); n < limit; ++n) {
        // Whole empty bytes are passed at once.
        if ((n & 7) == 0 && bits[n >> 3] == 0) {
            // The loop's own increment adds the eighth step: an empty byte at n = 8 moves n to 15,
            // then to 16.
            n += 7;
            continue;
        }
        if (bits[n >> 3] & (1u << (n & 7))) return n;
    }
    return -1;
}

void RecordSetIntersect(const DataFileContext& db, Handle a, Handle b, int16_t t) {
    Combine(db, a, b, t, [](uint8_t x, uint8_t y) { return uint8_t(x & y); });
}

void RecordSetUnion(const DataFileContext& db, Handle a, Handle b, int16_t t) {
    Combine(db, a, b, t, [](uint8_t x, uint8_t y) { return uint8_t(x | y); });
}

void RecordSetMinus(const DataFileContext& db, Handle a, Handle b, int16_t t) {
    Combine(db, a, b, t, [](uint8_t x, uint8_t y) { return uint8_t(x & ~y); });
}

void RecordSetClearAll(const DataFileContext& db, Handle bitmap, int16_t t) {
    if (!bitmap || !*bitmap) return;
    const int32_t bytes = UnitBytes(Limit(db, bitmap, t), GetHandleSize(bitmap));
    std::memset(*bitmap, 0, static_cast<size_t>(bytes));
}

void RecordSetFillAll(const DataFileContext& db, Handle bitmap, int16_t t) {
    if (!bitmap || !*bitmap) return;
    const int32_t bytes = UnitBytes(Limit(db, bitmap, t), GetHandleSize(bitmap));
    std::memset(*bitmap, 0xFF, static_cast<size_t>(bytes));
}

void RecordSetInvert(const DataFileContext& db, Handle bitmap, int16_t t) {
    if (!bitmap || !*bitmap) return;
    const int32_t bytes = UnitBytes(Limit(db, bitmap, t), GetHandleSize(bitmap));
    auto* x = reinterpret_cast<uint8_t*>(*bitmap);
    for (int32_t i = 0; i < bytes; ++i)
        x[i] = uint8_t(~x[i]);
}

int32_t RecordSetCount(const DataFileContext& db, Handle bitmap, int16_t t) {
    const int32_t limit = Limit(db, bitmap, t);
    if (limit <= 0) return 0;
    return CountSetBits(*bitmap, limit);
}

int32_t RecordSetBitmapBytes(int32_t bits) {
    const int64_t bytes = (int64_t{std::max(bits, 0)} + 7) / 8;
    // 16 bits need 2 bytes and get 4, 17 bits need 3 and get 6, and 0 bits still get 2.
    return static_cast<int32_t>((bytes + 3) / 2 * 2);
}

OSErr ResizeRecordSetBitmap(const DataFileContext& db, Handle bitmap, int16_t t) {
    if (!bitmap) return paramErr;
    const int32_t old = GetHandleSize(bitmap);
    const int32_t bytes = RecordSetBitmapBytes(RecordSetBitCount(db, t));
    SetHandleSize(bitmap, bytes);
    const OSErr err = MemError();
    if (err != noErr) return err;
    // The handle is dereferenced only now, since resizing may have moved the block.
    if (bytes > old) std::memset(*bitmap + old, 0, static_cast<size_t>(bytes - old));
    return noErr;
}

Handle ReleaseRecordSet(Handle bitmap) {
    return bitmap;
}
