// One writer of the cache flush: the modified record images of the record image cache, written as
// stored record blocks in data-address order.
//
// The image cache (kind 11 nodes, kind 2 blocks) and the stored block are laid out in
// storage/Records.h; what the writer relies on: the table list entry's root, three
// levels of 256 references by record number / 65,536, (number / 256) mod 256 and number mod 256,
// and a cached block of a 6-byte prefix (flag byte: bit 0 modified, bit 1 being saved; use byte;
// data address, host order) followed by the image in host order. The block goes to the file in
// the writer's (the host's) order: tag 0x4447, the image's checksum, today's date word, the key
// (record number x 256 + table number), the image length, then the image.
#include <kzmac/DateTimeUtils.h>
#include <kzmac/MacMemory.h>

#include <algorithm>

#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "storage/internal/cache/CacheFlush.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/Sorts.h"
#include "toolbox/core/StoredFields.h"

namespace {

constexpr int32_t kNodeEntries = 256;
constexpr int32_t kPrefixSize = 6;
constexpr uint8_t kModified = 0x01;
constexpr uint8_t kBeingSaved = 0x02;
constexpr uint16_t kWrittenTag = 0x4447;
constexpr int32_t kHeaderSize = 14;
constexpr int32_t kMaxTables = 255;

Handle Ref(uint32_t ref) {
    return FromRef32As<char*>(ref);
}

// Entry k of a node, or null.
Handle NodeAt(Handle node, int32_t k) {
    if (!node || k < 0 || k >= CacheGetHandleSize(node) / 4) return nullptr;
    return Ref(reinterpret_cast<const uint32_t*>(*node)[k]);
}

Handle TreeRoot(const DataFileContext& db, int32_t t) {
    const TableEntry* entry = GetTableEntry(db.fTableList, t);
    return entry ? Ref(entry->fImageCacheRoot) : nullptr;
}

// The cached block of record n of table t, looked up without counting a use.
Handle FindBlock(const DataFileContext& db, int32_t t, uint32_t n) {
    Handle node = NodeAt(TreeRoot(db, t), static_cast<int32_t>(n >> 16));
    node = NodeAt(node, static_cast<int32_t>((n >> 8) & 0xFF));
    return NodeAt(node, static_cast<int32_t>(n & 0xFF));
}

bool Writable(Handle block) {
    return CacheGetHandleSize(block) >= kPrefixSize &&
           (static_cast<uint8_t>((*block)[0]) & (kModified | kBeingSaved)) == kModified;
}

// Where the walk resumes after the list filled up.
struct Cursor {
    int32_t fTable = 1;
    uint32_t fRecord = 0;
    bool fDone = false;
};

// Collects (key, address) pairs of the writable images from the cursor on, tables in order and
// record numbers ascending, until the list holds capacity pairs. A modified image being saved
// sets *busy.
int32_t Collect(const DataFileContext& db, int32_t* pairs, int32_t capacity, Cursor& cursor,
                bool* busy) {
    int32_t count = 0;
    const int32_t tables = std::min(TableListCount(db.fTableList), kMaxTables);
    for (; cursor.fTable <= tables; ++cursor.fTable, cursor.fRecord = 0) {
        Handle root = TreeRoot(db, cursor.fTable);
        if (!root) continue;
        for (uint32_t n = cursor.fRecord; n < (1u << 24);) {
            Handle level2 = NodeAt(root, static_cast<int32_t>(n >> 16));
            if (!level2) {
                n = ((n >> 16) + 1) << 16;
                continue;
            }
            Handle level3 = NodeAt(level2, static_cast<int32_t>((n >> 8) & 0xFF));
            if (!level3) {
                n = ((n >> 8) + 1) << 8;
                continue;
            }
            Handle block = NodeAt(level3, static_cast<int32_t>(n & 0xFF));
            if (block && CacheGetHandleSize(block) >= kPrefixSize &&
                (static_cast<uint8_t>((*block)[0]) & (kModified | kBeingSaved)) ==
                    (kModified | kBeingSaved))
                *busy = true;
            if (block && Writable(block)) {
                if (count == capacity) {
                    cursor.fRecord = n;
                    return count;
                }
                pairs[2 * count] = static_cast<int32_t>(n * 256u + uint32_t(cursor.fTable));
                pairs[2 * count + 1] = LoadS32Native(reinterpret_cast<uint8_t*>(*block) + 2);
                ++count;
            }
            ++n;
        }
    }
    cursor.fDone = true;
    return count;
}

uint16_t TodayWord() {
    uint32_t seconds = 0;
    GetDateTime(&seconds);
    DateTimeRec date;
    SecondsToDate(seconds, &date);
    return static_cast<uint16_t>(date.day * 2048 + date.month * 128 + (date.year % 128));
}

// The XOR of the image's 16-bit words in the host's order over the first (length mod 65,536)
// bytes rounded down to an even count.
uint16_t HostChecksum(const uint8_t* image, int32_t length) {
    const uint32_t words = (static_cast<uint32_t>(length) & 0xFFFF) / 2;
    uint16_t sum = 0;
    for (uint32_t i = 0; i < words; ++i)
        sum = static_cast<uint16_t>(sum ^ LoadU16Native(image + 2 * i));
    return sum;
}

void ClearImageModified(void* block, int32_t) {
    Handle h = static_cast<Handle>(block);
    (*h)[0] = static_cast<char>(static_cast<uint8_t>((*h)[0]) & ~kModified);
}

void WriteImages(DataFileContext& db, CacheFlushRound& round, const int32_t* pairs, int32_t count) {
    const uint16_t today = TodayWord();
    for (int32_t k = 0; k < count && !round.StepFailed(); ++k) {
        const auto key = static_cast<uint32_t>(pairs[2 * k]);
        const auto t = static_cast<int32_t>(key & 0xFF);
        Handle block = FindBlock(db, t, key >> 8);
        if (block && block == gFlushBlockBeingWritten) {
            round.MarkSkipped();
            block = nullptr;
        }
        if (block && Writable(block)) {
            // The purge never throws the block being written away.
            gFlushBlockBeingWritten = block;
            CacheHLock(block);
            const auto* bytes = reinterpret_cast<const uint8_t*>(*block);
            const int32_t length = CacheGetHandleSize(block) - kPrefixSize;
            uint8_t header[kHeaderSize];
            Store16Native(header, kWrittenTag);
            Store16Native(header + 2, HostChecksum(bytes + kPrefixSize, length));
            Store16Native(header + 4, today);
            Store32Native(header + 6, key);
            Store32Native(header + 10, static_cast<uint32_t>(length));
            // The round keeps the failure
            (void)round.Write(LoadS32Native(bytes + 2), header, kHeaderSize, bytes + kPrefixSize,
                              length, nullptr, 0, {ClearImageModified, block, 0});
            CacheHUnlock(block);
            round.CountFlushed(CacheBlockFootprint(block));
            gFlushBlockBeingWritten = nullptr;
        } else if (block && (static_cast<uint8_t>((*block)[0]) & kBeingSaved)) {
            // A record being saved is written once it is saved.
            round.MarkSkipped();
        }
        if (k % 4 == 3) round.StepPoint();
    }
}

} // namespace

OSErr FlushRecordImages(DataFileContext& db, CacheFlushRound& round) {
    if (!db.fTableList) return noErr;
    // One large list, else a short one (processed and refilled as often as it fills up), else
    // one on the stack.
    int32_t capacity = kFlushListEntries;
    Ptr list = NewPtr(static_cast<Size>(capacity) * 8);
    if (!list) {
        capacity = kFlushListShortEntries;
        list = NewPtr(static_cast<Size>(capacity) * 8);
    }
    int32_t onStack[2 * 64];
    int32_t* pairs = list ? reinterpret_cast<int32_t*>(list) : onStack;
    if (!list) capacity = 64;
    Cursor cursor;
    while (!cursor.fDone && !round.StepFailed()) {
        bool busy = false;
        const int32_t count = Collect(db, pairs, capacity, cursor, &busy);
        // A record being saved is written once it is saved: the round repeats.
        if (busy) round.MarkSkipped();
        SortAddressPairs(pairs, count);
        WriteImages(db, round, pairs, count);
    }
    if (list) DisposePtr(list);
    return noErr;
}
