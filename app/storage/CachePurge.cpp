/*
 * Frees cached blocks that can be read again, walking each table's three-level image tree and then
 * the segments' loaded bitmap pages until enough bytes are free. PurgeCache drives it: it runs
 * PurgeTableRecords over the tables once per use limit, then PurgeSegmentPages, and ages the
 * remaining images last. One byte count runs through all the steps. A freed block's reference in
 * its parent is set to zero, which the walks read as not in memory.
 */
#include "storage/CachePurge.h"

#include <algorithm>

#include "storage/CacheMemory.h"
#include "storage/DataFileContext.h"
#include "storage/DataFileLayout.h"
#include "storage/RecordImages.h"
#include "storage/SpaceAllocation.h"
#include "storage/StorageProcessState.h"
#include "storage/StorageServices.h"
#include "storage/TableList.h"
#include "toolbox/core/Ref32.h"

namespace {

uint32_t gPurgeGeneration = 0;
bool gPurging = false;

// The limits of the successive passes: an image with use byte 3 is first eligible in the third,
// and one above 4 only in the last.
constexpr int32_t kUseLimits[] = {1, 2, 3, 4, kPurgeAnyUse};
constexpr int32_t kMaxTables = 255;

Handle Ref(uint32_t ref) {
    return FromRef32As<char*>(ref);
}

uint32_t* Entries(Handle node) {
    // The pointer holds only while the block stays in place, so callers go through the handle
    // again for each access.
    return reinterpret_cast<uint32_t*>(*node);
}

// The entries of a node: a node shorter than its 256 entries is read no further than it holds.
int32_t EntryCount(Handle node) {
    // A node of 40 bytes gives 10 entries, while one of 1024 bytes or more gives 256.
    return std::min(CacheGetHandleSize(node) / 4, kImageCacheNodeEntries);
}

bool NodeIsEmpty(Handle node) {
    const int32_t count = EntryCount(node);
    for (int32_t k = 0; k < count; ++k)
        if (Entries(node)[k] != 0) return false;
    return true;
}

bool Purgeable(Handle block, int32_t maxUse) {
    // A block shorter than the prefix has no flag and use bytes to judge by, so it is kept.
    if (CacheGetHandleSize(block) < kCachedImagePrefixSize) return false;
    const auto* prefix = reinterpret_cast<const uint8_t*>(*block);
    // Byte 0 holds the flags; freeing a modified image would lose changes that the data file does
    // not have yet.
    if (prefix[0] & (kCachedImageModified | kCachedImageBeingSaved)) return false;
    if (prefix[1] > maxUse) return false;
    return !CacheIsLocked(block) && block != CacheHandleBeingResized() &&
           block != gFlushBlockBeingWritten;
}

// Frees a block and counts its footprint.
void Free(Handle block, int32_t* freed) {
    *freed += CacheBlockFootprint(block);
    // The footprint has to be taken before this call, while the block still exists.
    CacheDisposeHandle(block);
}

// Lowers by one every use byte above 1 of the table's cached images.
void AgeTableRecords(DataFileContext& db, int16_t t) {
    if (db.fImageTreeInWork == t) return;
    const TableEntry* entry = GetTableEntry(db.fTableList, t);
    Handle root = entry ? Ref(entry->fImageCacheRoot) : nullptr;
    if (!root) return;
    for (int32_t a = 0; a < EntryCount(root); ++a) {
        Handle level2 = Ref(Entries(root)[a]);
        if (!level2) continue;
        for (int32_t b = 0; b < EntryCount(level2); ++b) {
            Handle level3 = Ref(Entries(level2)[b]);
            if (!level3) continue;
            for (int32_t c = 0; c < EntryCount(level3); ++c) {
                Handle block = Ref(Entries(level3)[c]);
                if (!block || CacheGetHandleSize(block) < kCachedImagePrefixSize) continue;
                uint8_t& use = reinterpret_cast<uint8_t*>(*block)[1];
                // Stopping at 1 keeps the byte from wrapping below zero; an unused image at 5
                // reaches 1 after four purges.
                if (use > 1) --use;
            }
        }
    }
}

} // namespace

void PurgeSegmentPages(DataFileContext& db, int32_t* freed, int32_t wanted) {
    const int32_t count = DataSegmentCount(db);
    for (int32_t n = 1; n <= count && *freed < wanted; ++n) {
        DataSegment& s = db.fSegments[n - 1];
        // An allocation or a free in the segment holds its bit while it works on the pages.
        if (!s.fLoadedPages || StorageLockIsSet(StorageLockArray::kSegment, n)) continue;
        const int32_t pages = CacheGetHandleSize(s.fLoadedPages) / 4;
        for (int32_t j = 0; j < pages && *freed < wanted; ++j) {
            Handle page = Ref(Entries(s.fLoadedPages)[j]);
            if (!page || CacheGetHandleSize(page) < kLoadedBitmapPageSize) continue;
            // The flag byte follows the 512 bitmap bytes; a modified page must first be written by
            // the flush.
            if (static_cast<uint8_t>((*page)[kBitmapPageSize]) & kBitmapPageModified) continue;
            if (CacheIsLocked(page) || page == CacheHandleBeingResized() ||
                page == gFlushBlockBeingWritten)
                continue;
            Free(page, freed);
            Entries(s.fLoadedPages)[j] = 0;
        }
    }
}

void PurgeTableRecords(DataFileContext& db, int16_t t, int32_t maxUse, int32_t* freed,
                       int32_t wanted) {
    if (*freed >= wanted || db.fImageTreeInWork == t) return;
    TableEntry* entry = GetTableEntry(db.fTableList, t);
    Handle root = entry ? Ref(entry->fImageCacheRoot) : nullptr;
    if (!root) return;
    const bool tableWalked = StorageLockIsSet(StorageLockArray::kFlushTables, t);
    for (int32_t a = 0; a < EntryCount(root) && *freed < wanted; ++a) {
        Handle level2 = Ref(Entries(root)[a]);
        if (!level2) continue;
        // Directory bits are indexed by position alone, so bit a concerns this table only when the
        // table's own bit is set too.
        const bool level2Walked =
            tableWalked && StorageLockIsSet(StorageLockArray::kFlushDirectories, a);
        for (int32_t b = 0; b < EntryCount(level2) && *freed < wanted; ++b) {
            Handle level3 = Ref(Entries(level2)[b]);
            if (!level3) continue;
            for (int32_t c = 0; c < EntryCount(level3) && *freed < wanted; ++c) {
                Handle block = Ref(Entries(level3)[c]);
                if (!block || !Purgeable(block, maxUse)) continue;
                Free(block, freed);
                Entries(level3)[c] = 0;
            }
            // The node tests run even once wanted is reached, so a node emptied by the last free
            // goes as well and *freed can end above wanted.
            if (NodeIsEmpty(level3) &&
                !(level2Walked && StorageLockIsSet(StorageLockArray::kFlushPageGroups, b))) {
                Free(level3, freed);
                Entries(level2)[b] = 0;
            }
        }
        if (NodeIsEmpty(level2) && !level2Walked) {
            Free(level2, freed);
            Entries(root)[a] = 0;
        }
    }
    if (NodeIsEmpty(root) && !tableWalked) {
        Free(root, freed);
        // A zero root makes later walks skip the table at once.
        entry->fImageCacheRoot = 0;
    }
}

int32_t PurgeCache(int32_t wanted) {
    if (gPurging) return 0;
    gPurging = true;
    ++gPurgeGeneration;
    int32_t freed = 0;
    DataFileContext* db = GetOpenDataFile();
    if (db) {
        const auto tables =
            static_cast<int16_t>(std::min(TableListCount(db->fTableList), kMaxTables));
        // Every table is tried at one limit before the next limit starts, so a little-used image
        // of the last table goes before a much-used one of the first.
        for (int32_t limit : kUseLimits)
            for (int16_t t = 1; t <= tables && freed < wanted; ++t)
                PurgeTableRecords(*db, t, limit, &freed, wanted);
        // Frees nothing when the images already gave enough, because its loops test the same
        // count.
        PurgeSegmentPages(*db, &freed, wanted);
        // Ageing covers the tables even when the purge stopped early, and comes last so that this
        // purge judged the use bytes as they stood.
        for (int16_t t = 1; t <= tables; ++t)
            AgeTableRecords(*db, t);
    }
    gPurging = false;
    return freed;
}

uint32_t PurgeGeneration() {
    return gPurgeGeneration;
}

void PurgeCacheIfPressed(uint32_t generation) {
    if (generation == gPurgeGeneration) return;
    const int32_t quantum = GetPurgeQuantum();
    const int32_t missing = quantum - CacheFreeBytes();
    // With a quantum of 1000 and 850 bytes free, 150 are missing, more than 100, so 150 are
    // purged; with 920 free nothing happens.
    if (missing > quantum / 10) PurgeCache(missing);
}
