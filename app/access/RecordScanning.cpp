/*
 * Delivers the records of a table one by one, with their stored images where possible, and decodes
 * single fields of such an image. A reader draws record numbers from a list or a bitmap; a bitmap
 * goes through the run cursor, which gives out cached records first and keeps the others in a
 * compressed run list. Uncached records lying back to back in the data file are read as one batch,
 * checked block by block and offered to the image cache. A number returned without an image leaves
 * the loading to the caller. Images go back through ReleaseReaderImage, which tells a lent one
 * from a copy.
 */
#include "access/RecordScanning.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>

#include "access/RecordSets.h"
#include "storage/DataFile.h"
#include "storage/Records.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/BitUtils.h"
#include "toolbox/core/LanguageServices.h"
#include "toolbox/core/StoredFields.h"

namespace {

// The one image lent out without copying, shared by all processes.
// The one cached record image lent out without a copy, while it is out.
struct LentImage {
    Handle image = nullptr;
    bool inUse = false;
};
LentImage gLent;

// The pointer holds only while the handle's block stays where it is, so callers fetch it anew for
// each access or lock the handle first.
int32_t* Longs(Handle h) {
    return reinterpret_cast<int32_t*>(*h);
}

int16_t* RunEntries(const RecordRunCursor& c) {
    return reinterpret_cast<int16_t*>(*c.fRunList);
}

// Asks the process services first and the plain Memory Manager second; null only when both fail.
Handle NewScratchHandle(int32_t size) {
    if (Handle h = StorageProcessServices().NewHandleNoReserve(size)) return h;
    return NewHandle(size);
}

// --- the cursor ---

// Appends one entry; false (nothing changed) when the list cannot grow.
bool AppendRun(RecordRunCursor* c, int16_t entry) {
    // The capacity is raised only once the larger block exists, so after a failure the list and
    // its counts still agree. Entries are 2 bytes each.
    if (c->fRunCount >= c->fRunCapacity) {
        const int32_t capacity = c->fRunCapacity + kRunListGrowth;
        const Size bytes = static_cast<Size>(capacity) * 2;
        if (!c->fRunList) {
            c->fRunList = NewScratchHandle(bytes);
            if (!c->fRunList) return false;
        } else {
            SetHandleSize(c->fRunList, bytes);
            if (MemError() != noErr) return false;
        }
        c->fRunCapacity = capacity;
    }
    RunEntries(*c)[c->fRunCount++] = entry;
    return true;
}

// Records r in the run list; false when the list could not take it (its earlier state kept).
bool RecordRun(RecordRunCursor* c, int32_t r) {
    // The list holds gaps as entries of 0 or less and runs as positive counts. Records 5, 6, 7 and
    // 10 become -5, 3, -3, 1: go to 5, deliver 3 in a row, move on 3 from 7, deliver 1.
    if (c->fRunCount > 0 && r == c->fLastRecorded + 1) {
        int16_t& last = RunEntries(*c)[c->fRunCount - 1];
        if (last > 0 && last < kRunEntryMax) {
            ++last;
            c->fLastRecorded = r;
            return true;
        }
        // A full run is continued by a second positive entry with no gap between them; the replay
        // then simply goes on with the next number.
        if (!AppendRun(c, 1)) return false;
        c->fLastRecorded = r;
        return true;
    }
    const int32_t savedCount = c->fRunCount;
    // The first gap counts from 0, which is also where the replay starts. Record 0 as the first
    // one gives a gap entry of 0.
    int32_t gap = c->fRunCount == 0 ? r : r - c->fLastRecorded;
    // A gap too large for one entry is split into several, which the replay adds up before the
    // next run starts.
    while (gap > kRunEntryMax) {
        if (!AppendRun(c, -kRunEntryMax)) {
            // Dropping the gap entries already written keeps the list in step with fLastRecorded,
            // so the next record's gap is still measured from the right place.
            c->fRunCount = savedCount;
            return false;
        }
        gap -= kRunEntryMax;
    }
    if (!AppendRun(c, static_cast<int16_t>(-gap)) || !AppendRun(c, 1)) {
        c->fRunCount = savedCount;
        return false;
    }
    c->fLastRecorded = r;
    return true;
}

// Delivers the next recorded number. fRunUsed counts how many records of the current run are out,
// so that a run can be resumed from call to call; fCurrent becomes -1 at the end of the list.
int32_t ReplayNext(RecordRunCursor* c) {
    while (c->fRunIndex < c->fRunCount) {
        const int16_t entry = RunEntries(*c)[c->fRunIndex];
        if (entry <= 0) {
            // A gap (an entry of 0 is a gap of 0): the run after it starts at the new current.
            c->fCurrent += -entry;
            ++c->fRunIndex;
            c->fRunUsed = 0;
            c->fAfterGap = 1;
            continue;
        }
        // The gap has already moved fCurrent to the first record of the run, so only the later
        // ones step forward. For -5, 3 the results are 5, 6 and 7.
        if (!c->fAfterGap) ++c->fCurrent;
        c->fAfterGap = 0;
        if (++c->fRunUsed >= entry) {
            ++c->fRunIndex;
            c->fRunUsed = 0;
        }
        return c->fCurrent;
    }
    c->fCurrent = -1;
    return -1;
}

// --- the reader ---

int32_t RoundUpToBlock(int32_t length, int32_t blockSize) {
    // With blocks of 128, a length of 300 becomes 384. A block size of 0 or less leaves the length
    // alone and avoids dividing by zero.
    if (blockSize <= 0) return length;
    return (length + blockSize - 1) / blockSize * blockSize;
}

// The next record number of the source and its cached image.
int32_t SourceNext(DataFileContext& db, SequentialRecordReader* r, Handle* image) {
    *image = nullptr;
    // Both sources report their end as a negative number. The bitmap cursor may change the order
    // of the records, while a list is followed as it stands.
    if (r->fSourceKind == 1) return RecordRunCursorNext(db, &r->fCursor, image);
    if (!r->fList || r->fNextIndex >= r->fListLength) return -1;
    const int32_t n = Longs(r->fList)[r->fNextIndex++];
    if (n >= 0) *image = FindCachedRecordImage(db, n, r->fTable);
    return n;
}

// The record with its cached image: the image lent when the slot is free, else a copy.
Handle HandOutCached(Handle cached) {
    // Only one image can be out without a copy at a time. The lent handle still belongs to the
    // cache, so ReleaseReaderImage must clear the slot and not dispose of it.
    if (!gLent.inUse) {
        gLent.image = cached;
        gLent.inUse = true;
        return cached;
    }
    const int32_t size = CacheGetHandleSize(cached);
    Handle copy = CacheNewHandleMaybeHeap(size, kCacheKindRecordImage);
    if (!copy) return nullptr;
    CacheLock lock(cached);
    std::memcpy(*copy, *cached, static_cast<size_t>(size));
    // The prefix holds the cache's own data about the block, which does not apply to a private
    // copy, so it is cleared.
    std::memset(*copy, 0, kCachedImagePrefixSize);
    return copy;
}

// Empties the batch but keeps its buffer and arrays for the next one. With position and count both
// 0, ReaderNext turns to the source again.
void DropBatch(SequentialRecordReader* r) {
    r->fBatchUnread = 0;
    r->fBytesUsed = 0;
    r->fBatchCount = 0;
    r->fBatchPosition = 0;
}

// The segment and the bytes from the address to its end; null for an invalid address.
const DataSegment* SegmentOfAddress(const DataFileContext& db, DataAddress a, int64_t* toEnd) {
    // The offset is within the segment, so the distance to its end limits how far a batch may
    // read.
    if (!IsValidDataAddress(a, DataSegmentCount(db))) return nullptr;
    const DataSegment& segment = db.fSegments[DataAddressSegmentIndex(a)];
    *toEnd = int64_t{segment.fEnd} - DataAddressOffset(a);
    return &segment;
}

// Sets the engine error in both cases; registered decides whether the record is also noted as
// damaged. The caller still gets the record number, without an image.
void BadBlock(const DataFileContext& db, int16_t t, int32_t n, bool registered) {
    if (registered) StorageDamageServices().RegisterDamagedRecord(&db, t, n);
    SetEngineError(kErrDamagedRecord);
}

// Offers a copy of a sound image to the record image cache while the budget lasts and no other
// insertion came since the batch was read.
void FeedCache(DataFileContext& db, SequentialRecordReader* r, int32_t n, DataAddress address,
               const uint8_t* image, int32_t length) {
    // A changed generation means that the cache took in something after the batch was read, so the
    // bytes in the buffer may be older than what the cache holds.
    if (r->fCacheBudget <= 0 || db.fImageCacheGeneration != r->fGeneration) return;
    Handle block = CacheNewHandleMaybeHeap(length + kCachedImagePrefixSize, kCacheKindRecordImage);
    if (!block) return;
    auto* p = reinterpret_cast<uint8_t*>(*block);
    // The prefix is two zero bytes followed by the record's 4-byte address at offset 2; the image
    // starts after the whole prefix.
    p[0] = 0;
    p[1] = 0;
    Store32Native(p + 2, static_cast<uint32_t>(address));
    std::memcpy(p + kCachedImagePrefixSize, image, static_cast<size_t>(length));
    // Tested a second time because the allocation lies between the first test and the insertion.
    if (db.fImageCacheGeneration != r->fGeneration) {
        CacheDisposeHandle(block);
        return;
    }
    const uint32_t before = db.fImageCacheGeneration;
    // From a successful insertion on, the block belongs to the cache; after a refusal it is still
    // ours to dispose of.
    if (!CacheRecordImage(db, n, r->fTable, block)) {
        CacheDisposeHandle(block);
        return;
    }
    --r->fCacheBudget;
    // The reader's own insertion must not stop it from feeding further records. If the generation
    // goes from 7 to 8, 8 is adopted; if it goes to 9, something else changed too, and the rest of
    // this batch is not offered.
    if (db.fImageCacheGeneration == before + 1) r->fGeneration = db.fImageCacheGeneration;
}

// The batch record at the current position; -1 (and an empty batch) past its end.
int32_t ReaderNextFromBuffer(DataFileContext& db, SequentialRecordReader* r, Handle* image) {
    *image = nullptr;
    if (r->fBatchPosition >= r->fBatchCount) {
        DropBatch(r);
        return -1;
    }
    const int32_t k = r->fBatchPosition++;
    const int32_t n = Longs(r->fBatchRecords)[k];
    // The batch read failed, so the buffer holds nothing usable and only the record numbers are
    // delivered.
    if (r->fBatchUnread) return n;
    const int32_t offset = Longs(r->fBatchOffsets)[k];
    // A block's space ends where the next one starts, or at the end of the bytes read for the last
    // one.
    const int32_t next = k + 1 < r->fBatchCount ? Longs(r->fBatchOffsets)[k + 1] : r->fBytesUsed;
    // The block may take neither more than its address entry's length nor more than was read
    // for it.
    const int32_t room = std::min(r->fBatchLengths[k], next - offset);
    if (room < kRecordBlockHeaderSize) {
        BadBlock(db, r->fTable, n, true);
        return n;
    }
    // The block pointer is used across cache allocations below, so the buffer stays locked, and
    // each exit from here on has to unlock it.
    HLock(r->fBuffer);
    uint8_t* block = reinterpret_cast<uint8_t*>(*r->fBuffer) + offset;
    RecordBlockOrder order = RecordBlockOrder::kNone;
    RecordBlockHeader header;
    const RecordBlockFault fault = TestRecordBlockHeader(
        block, n, r->fTable, room, db.fNative, RecordBlockKeyTest::kOrderOnly, &order, &header);
    if (fault != RecordBlockFault::kNone) {
        HUnlock(r->fBuffer);
        // A wrong tag alone sets the error without registering the record as damaged; the other
        // header faults do both.
        BadBlock(db, r->fTable, n, fault != RecordBlockFault::kTag);
        return n;
    }
    uint8_t* imageBytes = block + kRecordBlockHeaderSize;
    // Every block the reader may offer to the image cache is held to its checksum, a plain
    // one (0x4444) too: a bad image is never cached.
    if (TestRecordBlockImage(LoadU16Native(block), imageBytes, header, order,
                             RecordChecksumTest::kEveryTag) != RecordBlockFault::kNone) {
        HUnlock(r->fBuffer);
        BadBlock(db, r->fTable, n, true);
        return n;
    }
    const int32_t length = header.fLength;
    // The image's fixed part as its own header sizes it: it must lie inside the image.
    if (length < kRecordImageHeaderSize) {
        HUnlock(r->fBuffer);
        BadBlock(db, r->fTable, n, true);
        return n;
    }
    // The fixed part is the header, 4 bytes for each field and the fixed values: 10 fields and 60
    // bytes of values take 100 bytes beyond the header. Both numbers are signed 16-bit values,
    // hence the test for negative ones.
    const int32_t fixedSize = LoadS16Native(imageBytes + 2);
    const int32_t fieldCount = LoadS16Native(imageBytes + 4);
    const int32_t fixedPart = kRecordImageHeaderSize + 4 * fieldCount + fixedSize;
    if (fixedSize < 0 || fieldCount < 0 || fixedPart > length) {
        HUnlock(r->fBuffer);
        BadBlock(db, r->fTable, n, true);
        return n;
    }
    // The cache is offered the whole image, while the caller's copy below stops after the fixed
    // part. Variable fields such as texts are therefore not found in an image that came from a
    // batch.
    FeedCache(db, r, n, r->fBatchAddresses[k], imageBytes, length);
    Handle copy =
        CacheNewHandleMaybeHeap(fixedPart + kCachedImagePrefixSize, kCacheKindRecordImage);
    // Without memory for the copy, the record goes out by number alone and no error is set here.
    if (copy) {
        std::memset(*copy, 0, kCachedImagePrefixSize);
        std::memcpy(*copy + kCachedImagePrefixSize, imageBytes, static_cast<size_t>(fixedPart));
    }
    HUnlock(r->fBuffer);
    *image = copy;
    return n;
}

// Either array may be left allocated when this fails; the caller frees it by closing the reader.
bool MakeBatchArrays(SequentialRecordReader* r) {
    r->fBatchRecords = CacheNewHandle(kReaderBatchCapacity * 4, kCacheKindReaderBatch);
    r->fBatchOffsets = CacheNewHandle(kReaderBatchCapacity * 4, kCacheKindReaderBatch);
    return r->fBatchRecords && r->fBatchOffsets;
}

bool InitSequentialReader(SequentialRecordReader* r) {
    r->fCapacity = kReaderBatchCapacity;
    r->fBatchCount = 0;
    r->fBatchPosition = 0;
    r->fBytesUsed = 0;
    r->fLookAhead = -1;
    r->fGeneration = 0;
    if (!MakeBatchArrays(r)) {
        CloseSequentialReader(r);
        return false;
    }
    // Takes the first buffer size that can be had. If none can, the reader still opens and
    // delivers uncached records without images.
    for (int32_t size : kReaderBufferSizes) {
        r->fBuffer = StorageProcessServices().NewHandleNoReserve(size);
        if (r->fBuffer) {
            r->fBufferSize = size;
            break;
        }
    }
    // The budget limits how many images one scan may put into the cache, so that a long scan does
    // not push out everything else. With more than half of the cache free, each record of the
    // source may go in.
    int32_t total = r->fListLength;
    if (r->fSourceKind == 1) {
        HLock(r->fCursor.fBitmap);
        // A null bitmap gives a limit of at most 0, so its pointer is not followed.
        total = r->fCursor.fLimit > 0 ? CountSetBits(*r->fCursor.fBitmap, r->fCursor.fLimit) : 0;
        HUnlock(r->fCursor.fBitmap);
    }
    r->fCacheBudget = total / kReaderCacheShare;
    if (CacheFreeBytes() > CacheRegionBytes() / 2) r->fCacheBudget = total;
    return true;
}

} // namespace

// --- sorting ---

void SortByKeys(int32_t* items, int32_t* keys, int32_t* third, int32_t low, int32_t high) {
    // Sorts ascending by key within low to high, both included, and moves items and third along
    // with the keys. Keys 30, 10, 20 with items 7, 8, 9 end as 10, 20, 30 with 8, 9, 7. Equal keys
    // may change places.
    while (low < high) {
        const int32_t pivot = keys[(low + high) / 2];
        int32_t i = low;
        int32_t j = high;
        do {
            while (i <= high && keys[i] < pivot)
                ++i;
            while (j >= low && keys[j] > pivot)
                --j;
            if (i <= j) {
                std::swap(items[i], items[j]);
                std::swap(keys[i], keys[j]);
                if (third) std::swap(third[i], third[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        // The smaller side recursively, the larger one in the loop: the depth stays logarithmic.
        if (j - low < high - i) {
            if (low < j) SortByKeys(items, keys, third, low, j);
            low = i;
        } else {
            if (i < high) SortByKeys(items, keys, third, i, high);
            high = j;
        }
    }
}

// Puts cached records first and the others in the order of their addresses, so that they can be
// read with few jumps. Inside a transaction, or when memory is short, the list stays as it was and
// *permutation stays null, which tells the caller that nothing was sorted.
void SortRecordNumbersByAddress(DataFileContext& db, int16_t t, Handle records, int32_t count,
                                Handle* permutation) {
    if (permutation) *permutation = nullptr;
    if (gInTransaction || !records || count <= 0) return;
    Handle perm = nullptr;
    if (permutation) {
        perm = NewScratchHandle(count * 4);
        if (!perm) return;
        // Starts as the identity, so that entry k ends up telling at which position the record now
        // at k stood before.
        for (int32_t k = 0; k < count; ++k)
            Longs(perm)[k] = k;
    }
    Handle keys = NewScratchHandle(count * 4);
    if (!keys) keys = TempNewHandle(count * 4, nullptr);
    if (!keys) {
        if (perm) DisposeHandle(perm);
        return;
    }
    int32_t i = 0;
    int32_t j = count - 1;
    // Cached records are swapped to the front. With records 4, 9, 6 and only 6 cached, the list
    // becomes 6, 9, 4 and i ends at 1, so 9 and 4 are sorted by address. The record where i and j
    // meet is not tested and is sorted with the uncached ones.
    while (i < j) {
        if (FindCachedRecordImage(db, Longs(records)[j], t)) {
            std::swap(Longs(records)[i], Longs(records)[j]);
            if (perm) std::swap(Longs(perm)[i], Longs(perm)[j]);
            ++i;
        } else {
            --j;
        }
    }
    // Only the keys from i on are filled, which is why the sort must start at i as well.
    for (int32_t k = count - 1; k >= i; --k) {
        int32_t size = 0;
        Longs(keys)[k] = GetRecordAddress(db, Longs(records)[k], t, &size);
    }
    // The sort works on raw pointers, so the blocks must not move while it runs.
    HLock(records);
    HLock(keys);
    if (perm) HLock(perm);
    SortByKeys(Longs(records), Longs(keys), perm ? Longs(perm) : nullptr, i, count - 1);
    HUnlock(records);
    DisposeHandle(keys);
    if (perm) {
        HUnlock(perm);
        *permutation = perm;
    }
}

// --- the cursor ---

void OpenRecordRunCursor(const DataFileContext& db, RecordRunCursor* cursor, int16_t t,
                         Handle bitmap) {
    *cursor = RecordRunCursor{};
    // The bitmap is borrowed: it must outlive the cursor, and closing does not dispose of it.
    cursor->fBitmap = bitmap;
    cursor->fTable = t;
    const int32_t bits = bitmap ? GetHandleSize(bitmap) * 8 : 0;
    // A bitmap of 100 bytes holds 800 bits; if the table's record set has 750, the scan stops at
    // 750.
    cursor->fLimit = std::min(bits, RecordSetBitCount(db, t));
}

// Works in two passes: the first hands out cached records and notes the others, the second replays
// the notes. For records 3, 4 and 8 with only 4 cached, the order is 4, 3, 8, so callers must not
// count on ascending numbers. fDelivered counts the first pass only.
int32_t RecordRunCursorNext(DataFileContext& db, RecordRunCursor* c, Handle* image) {
    if (image) *image = nullptr;
    if (c->fFirstPass) {
        while (c->fBitmap) {
            const int32_t from = c->fCurrent + 1;
            const int32_t r = from < c->fLimit ? FindNextSetBit(*c->fBitmap, from, c->fLimit) : -1;
            if (r < 0) break;
            c->fCurrent = r;
            if (Handle cached = FindCachedRecordImage(db, r, c->fTable)) {
                if (image) *image = cached;
                ++c->fDelivered;
                return r;
            }
            if (!RecordRun(c, r)) {
                // No room to remember it: handed out now, without image.
                ++c->fDelivered;
                return r;
            }
        }
        c->fFirstPass = 0;
        // The first gap in the run list is measured from 0, so the replay has to start there.
        c->fCurrent = 0;
        c->fRunIndex = 0;
        c->fRunUsed = 0;
        c->fAfterGap = 0;
    }
    // Once the replay has ended, further calls keep returning -1.
    if (c->fCurrent < 0 && c->fRunIndex >= c->fRunCount) return -1;
    return ReplayNext(c);
}

void CloseRecordRunCursor(RecordRunCursor* cursor) {
    if (cursor->fRunList) DisposeHandle(cursor->fRunList);
    cursor->fRunList = nullptr;
    cursor->fRunCapacity = 0;
    cursor->fRunCount = 0;
}

// --- the reader ---

bool OpenReaderOnRecordSet(const DataFileContext& db, SequentialRecordReader* reader, int16_t t,
                           Handle bitmap) {
    *reader = SequentialRecordReader{};
    reader->fTable = t;
    reader->fSourceKind = 1;
    OpenRecordRunCursor(db, &reader->fCursor, t, bitmap);
    return InitSequentialReader(reader);
}

bool OpenReaderOnList(SequentialRecordReader* reader, int16_t t, Handle list, int32_t count) {
    *reader = SequentialRecordReader{};
    reader->fTable = t;
    reader->fSourceKind = 0;
    reader->fList = list;
    // The count is cut to what the handle can hold: a 40-byte list asked for 50 records gives 10.
    // The list is borrowed and must stay until the reader is closed.
    reader->fListLength = list ? std::max(0, std::min(count, GetHandleSize(list) / 4)) : 0;
    return InitSequentialReader(reader);
}

// Serves what is left of the batch first, then the record that ended the last batch, then the
// source. A cached record is handed out at once; an uncached one starts a new batch, extended as
// long as the following records adjoin it on disk.
int32_t ReaderNext(DataFileContext& db, SequentialRecordReader* r, Handle* image) {
    *image = nullptr;
    if (r->fBatchPosition < r->fBatchCount) return ReaderNextFromBuffer(db, r, image);
    Handle cached = nullptr;
    int32_t n;
    if (r->fLookAhead >= 0) {
        n = r->fLookAhead;
        r->fLookAhead = -1;
        // The image is looked up afresh, because the cache may have changed while the batch was
        // being delivered.
        cached = FindCachedRecordImage(db, n, r->fTable);
    } else {
        r->fLookAhead = -1;
        n = SourceNext(db, r, &cached);
    }
    if (n < 0) return n;
    if (cached) {
        *image = HandOutCached(cached);
        return n;
    }
    // Taken before the read, so that any insertion made after this point is noticed by FeedCache.
    r->fGeneration = db.fImageCacheGeneration;
    DropBatch(r);
    int32_t length = 0;
    const DataAddress a = GetRecordAddress(db, n, r->fTable, &length);
    int64_t toEnd = 0;
    const DataSegment* segment = a > 0 ? SegmentOfAddress(db, a, &toEnd) : nullptr;
    // A record without a valid address, or one that does not fit the buffer or its segment, goes
    // out alone without an image.
    if (!segment || !r->fBuffer || length <= kRecordBlockHeaderSize || length > r->fBufferSize ||
        length > toEnd)
        return n;
    const int32_t blockSize = segment->fBlockSize;
    auto rounded = [&](int32_t l) {
        return static_cast<int32_t>(std::min<int64_t>(RoundUpToBlock(l, blockSize), toEnd));
    };
    r->fBatchCount = 1;
    Longs(r->fBatchRecords)[0] = n;
    Longs(r->fBatchOffsets)[0] = 0;
    r->fBatchLengths[0] = length;
    r->fBatchAddresses[0] = a;
    r->fBytesUsed = rounded(length);
    // A record joins the batch only if it starts exactly here. At address 4096 with length 300 and
    // blocks of 128, 384 bytes are used and the next record must lie at 4480.
    DataAddress expected = a + r->fBytesUsed;
    int32_t stop = -1;
    while (r->fBatchCount < r->fCapacity && r->fBytesUsed < toEnd) {
        Handle nextCached = nullptr;
        const int32_t m = SourceNext(db, r, &nextCached);
        if (m < 0) break;
        // A record drawn from the source cannot be put back. stop holds it until it has joined the
        // batch, otherwise it becomes the look-ahead and would be lost without it.
        stop = m;
        if (nextCached) break;
        int32_t l = 0;
        const DataAddress b = GetRecordAddress(db, m, r->fTable, &l);
        if (b != expected || l <= kRecordBlockHeaderSize) break;
        const int64_t left = toEnd - r->fBytesUsed;
        if (l > left) break;
        const int32_t rl =
            static_cast<int32_t>(std::min<int64_t>(RoundUpToBlock(l, blockSize), left));
        if (r->fBytesUsed + rl > r->fBufferSize) break;
        const int32_t k = r->fBatchCount++;
        Longs(r->fBatchRecords)[k] = m;
        Longs(r->fBatchOffsets)[k] = r->fBytesUsed;
        r->fBatchLengths[k] = l;
        r->fBatchAddresses[k] = b;
        r->fBytesUsed += rl;
        expected += rl;
        stop = -1;
    }
    r->fLookAhead = stop;
    HLock(r->fBuffer);
    // One read brings in the whole batch, including the filler between the blocks.
    const OSErr err = ReadDataAtAddress(db, *r->fBuffer, r->fBytesUsed, a, 0, true);
    HUnlock(r->fBuffer);
    if (err != noErr) {
        // The batch's records go out without image, one by one, for the caller to load.
        r->fBatchUnread = 1;
    }
    r->fBatchPosition = 0;
    return ReaderNextFromBuffer(db, r, image);
}

// Ends the use of an image from ReaderNext. A lent one only frees the slot, since the cache owns
// it; a copy is disposed of. The caller's handle is set to null, so a second call does nothing.
void ReleaseReaderImage(Handle* image) {
    if (!image || !*image) return;
    if (gLent.inUse && *image == gLent.image) {
        gLent = LentImage();
    } else {
        CacheDisposeHandle(*image);
    }
    *image = nullptr;
}

// Also cleans up a reader that was only partly opened, and may be called twice. The source list or
// bitmap stays with the caller, and an image still out has to be released separately.
void CloseSequentialReader(SequentialRecordReader* reader) {
    if (reader->fSourceKind == 1) CloseRecordRunCursor(&reader->fCursor);
    if (reader->fBuffer) DisposeHandle(reader->fBuffer);
    if (reader->fBatchRecords) CacheDisposeHandle(reader->fBatchRecords);
    if (reader->fBatchOffsets) CacheDisposeHandle(reader->fBatchOffsets);
    reader->fBuffer = nullptr;
    reader->fBatchRecords = nullptr;
    reader->fBatchOffsets = nullptr;
    reader->fBatchCount = 0;
    reader->fBatchPosition = 0;
}

bool ReaderImageIsLent() {
    return gLent.inUse;
}

// Forgets the lent image without disposing of it, as it belongs to the cache.
void ResetRecordScanning() {
    gLent = LentImage();
}

// --- one field of an image ---

namespace {

// Converts a stored value to the wanted type. False means that the pair of types has no conversion
// here or that the value would run past room.
bool ReadAsWanted(uint8_t stored, const uint8_t* v, int32_t room, uint8_t wanted,
                  StoredFieldValue* out) {
    ILanguageServices& language = LanguageServices();
    const auto need = [&](int32_t bytes) { return room >= bytes; };
    switch (static_cast<FieldType>(stored)) {
    case FieldType::kAlpha: {
        // The length byte counts too: a text of 5 characters needs 6 bytes.
        if (!need(1) || v[0] + 1 > room) return false;
        Str255 text;
        std::memcpy(text, v, static_cast<size_t>(v[0]) + 1);
        switch (static_cast<FieldType>(wanted)) {
        case FieldType::kAlpha:
            std::memcpy(out->fAlpha, text, static_cast<size_t>(text[0]) + 1);
            return true;
        case FieldType::kReal:
            out->fReal = language.TextToReal(text);
            return true;
        case FieldType::kBoolean:
            out->fShort = language.TextToBoolean(text) != 0;
            return true;
        case FieldType::kInteger:
            // The cast keeps the low 16 bits, so the text 70000 gives 4464; the integer
            // conversions of other types below do the same.
            out->fShort = static_cast<int16_t>(language.PStringToLong(text));
            return true;
        case FieldType::kLongInteger:
        case FieldType::kTime:
            out->fLong = language.PStringToLong(text);
            return true;
        default:
            return false;
        }
    }
    case FieldType::kReal: {
        if (!need(10)) return false;
        double d = LoadX80(v);
        switch (static_cast<FieldType>(wanted)) {
        case FieldType::kAlpha:
            language.RealToText(&d, out->fAlpha, 0);
            return true;
        case FieldType::kReal:
            out->fReal = d;
            return true;
        case FieldType::kInteger:
        case FieldType::kLongInteger:
        case FieldType::kTime: {
            // Truncated toward zero; a value no 32-bit number holds has no such read.
            if (!(d > -2147483649.0 && d < 2147483648.0)) return false;
            // The negated test above also turns away NaN, for which both comparisons are false.
            // -2147483648.5 passes and becomes -2147483648.
            const auto whole = static_cast<int32_t>(d);
            if (static_cast<FieldType>(wanted) == FieldType::kInteger)
                out->fShort = static_cast<int16_t>(whole);
            else
                out->fLong = whole;
            return true;
        }
        default:
            return false;
        }
    }
    case FieldType::kDate:
        if (static_cast<FieldType>(wanted) != FieldType::kDate || !need(6)) return false;
        out->fDate = {LoadS16Native(v), LoadS16Native(v + 2), LoadS16Native(v + 4)};
        return true;
    case FieldType::kBoolean:
    case FieldType::kInteger:
    case FieldType::kLongInteger:
    case FieldType::kTime: {
        // Long integers and times take 4 bytes, booleans and integers 2.
        const bool wide = static_cast<FieldType>(stored) == FieldType::kLongInteger ||
                          static_cast<FieldType>(stored) == FieldType::kTime;
        if (!need(wide ? 4 : 2)) return false;
        const int32_t x = wide ? LoadS32Native(v) : LoadS16Native(v);
        switch (static_cast<FieldType>(wanted)) {
        case FieldType::kAlpha:
            language.NumberToPString(x, out->fAlpha);
            return true;
        case FieldType::kReal:
            out->fReal = x;
            return true;
        case FieldType::kBoolean:
            out->fShort = x != 0;
            return true;
        case FieldType::kInteger:
            out->fShort = static_cast<int16_t>(x);
            return true;
        case FieldType::kLongInteger:
        case FieldType::kTime:
            out->fLong = x;
            return true;
        default:
            return false;
        }
    }
    default:
        return false;
    }
}

} // namespace

// For images in the cache's form, which carry the prefix; it is skipped here and the rest is
// decoded by GetStoredFieldValueAt.
bool GetStoredFieldValue(Handle image, int32_t n, uint8_t wanted, StoredFieldValue* out) {
    if (!image || !out) return false;
    const int32_t size = CacheGetHandleSize(image);
    if (size <= kRecordBlockHeaderSize) return false;
    return GetStoredFieldValueAt(reinterpret_cast<const uint8_t*>(*image) + kCachedImagePrefixSize,
                                 size - kCachedImagePrefixSize, n, wanted, out);
}

bool GetStoredFieldValueAt(const uint8_t* p, int32_t length, int32_t n, uint8_t wanted,
                           StoredFieldValue* out) {
    if (!p || !out || length < kRecordImageHeaderSize) return false;
    const int32_t count = LoadS16Native(p + 4);
    if (n >= 1 && n <= count && count < 512) {
        const int32_t valuesStart = kRecordImageHeaderSize + 4 * count;
        // Each field has a 4-byte entry with its type first and a 16-bit offset at byte 2, counted
        // from the start of the values. With 3 fields, field 2 has its entry 4 bytes after the
        // header, and the values start 12 bytes after it.
        const int32_t entry = kRecordImageHeaderSize + 4 * (n - 1);
        if (valuesStart > length) return false;
        const uint8_t stored = p[entry];
        const int32_t offset = LoadS16Native(p + entry + 2);
        if (offset < 0 || valuesStart + offset >= length) return false;
        return ReadAsWanted(stored, p + valuesStart + offset, length - valuesStart - offset, wanted,
                            out);
    }
    // The record was stored with fewer fields than are asked for, so the field reads as empty:
    // field 5 of an image with 3 fields gives 0 or an empty text. A number below 1 fails.
    if (n > count && count >= 0) {
        switch (static_cast<FieldType>(wanted)) {
        case FieldType::kAlpha:
            out->fAlpha[0] = 0;
            return true;
        case FieldType::kReal:
            out->fReal = 0;
            return true;
        case FieldType::kDate:
            out->fDate = {0, 0, 0};
            return true;
        case FieldType::kBoolean:
        case FieldType::kInteger:
            out->fShort = 0;
            return true;
        case FieldType::kLongInteger:
        case FieldType::kTime:
            out->fLong = 0;
            return true;
        default:
            return false;
        }
    }
    return false;
}

// True with a null text means an empty text; false means that the text cannot be told from this
// image. A text found is not copied: the pointer leads into p and lasts as long as those bytes do.
bool GetStoredTextAt(const uint8_t* p, int32_t length, int32_t n, const uint8_t** text,
                     int32_t* textLength) {
    *text = nullptr;
    *textLength = 0;
    if (!p || length < kRecordImageHeaderSize || n < 1) return false;
    const int32_t count = LoadS16Native(p + 4);
    const int32_t fixedSize = LoadS16Native(p + 2);
    if (count < 0 || count >= 512 || fixedSize < 0) return false;
    if (kRecordImageHeaderSize + 4 * count > length) return false;
    // A field added after the record was written holds the empty text.
    if (n > count) return true;
    const uint8_t* entries = p + kRecordImageHeaderSize;
    if (static_cast<FieldType>(entries[4 * (n - 1)]) != FieldType::kText) return false;
    // Sub-record lists lie before the variable part: their images would have to be walked.
    if (p[7] != 0) return false;
    // Without a variable part, or with its flag byte clear, the field holds the empty text.
    if (p[6] == 0 || entries[4 * (n - 1) + 1] == 0) return true;
    int64_t pos = kRecordImageHeaderSize + 4 * int64_t{count} + fixedSize;
    // The variable values follow one another, each a 4-byte length and its bytes, so the ones
    // before field n have to be walked. A 5-byte text in field 1 moves the position on by 9;
    // fields with a clear flag or a fixed type take no space here.
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t* e = entries + 4 * i;
        if (!e[1] || !IsVariableFieldType(static_cast<FieldType>(e[0]))) continue;
        // An image cut after its fixed part ends here with false, not with an empty text.
        if (pos + 4 > length) return false;
        const int32_t l = LoadS32Native(p + pos);
        pos += 4;
        if (l < 0 || pos + l > length) return false;
        if (i == n - 1) {
            *text = p + pos;
            *textLength = l;
            return true;
        }
        pos += l;
    }
    return false;
}
