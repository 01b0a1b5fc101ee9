/*
 * Makes room in the cache by disposing of blocks that carry no unsaved change: cached images,
 * index pages, address tables and segment pages. PurgeCache drives it with a clean pass, then
 * flush waits and further passes while data is changed, then the processes' selections, and last
 * an ageing step. One running count, freed, goes by pointer through the passes, which stop once it
 * reaches wanted. A parent's entry is zeroed right after its child is freed, and the flush's lock
 * bits keep the nodes it is walking in place.
 */
#include "storage/internal/cache/CachePurge.h"

#include <algorithm>

#include <kzmac/Events.h>

#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/Records.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "storage/internal/btree/IndexPageAccess.h"
#include "storage/internal/cache/CacheFlush.h"
#include "toolbox/core/Ref32.h"

namespace {

// The purge under way, and the count of purges begun.
struct {
    // Advances once per purge that really starts; a caller holding an older value learns from the
    // difference that a purge has begun since.
    uint32_t generation = 0;
    // Set for the whole of PurgeCache, which yields while it waits for a flush; a call arriving
    // meanwhile gets 0 instead of walking the same trees a second time.
    bool purging = false;
} gPurge;

// Use ceilings of the successive rounds: an image with use 3 survives the rounds for 1 and 2 and
// can go in the third.
constexpr int32_t kUseLimits[] = {1, 2, 3, 4, kPurgeAnyUse};
constexpr int32_t kMaxTables = 255;
// Index numbers the lock arrays hold.
constexpr int32_t kMaxIndexes = 8191;
// The wait for a flush that does not start.
constexpr uint32_t kFlushWaitTicks = 300;

Handle Ref(uint32_t ref) {
    return FromRef32As<char*>(ref);
}

// Dereferences the handle anew at each call. An unlocked node may move at any allocation, so the
// result must not be kept across one.
uint32_t* Entries(Handle node) {
    return reinterpret_cast<uint32_t*>(*node);
}

// The entries of a node: a node shorter than its 256 entries is read no further than it holds.
int32_t EntryCount(Handle node) {
    // A 1000-byte node gives 250 entries; a longer one than needed is cut to the node's fixed
    // count.
    return std::min(CacheGetHandleSize(node) / 4, kImageCacheNodeEntries);
}

bool NodeIsEmpty(Handle node) {
    const int32_t count = EntryCount(node);
    for (int32_t k = 0; k < count; ++k)
        if (Entries(node)[k] != 0) return false;
    return true;
}

// Byte 0 of the prefix holds the state flags and byte 1 the use count, so a block too short for
// the prefix is refused before either is read. A modified image or one being saved stays whatever
// its use.
bool Purgeable(Handle block, int32_t maxUse) {
    if (CacheGetHandleSize(block) < kCachedImagePrefixSize) return false;
    const auto* prefix = reinterpret_cast<const uint8_t*>(*block);
    if (prefix[0] & (kCachedImageModified | kCachedImageBeingSaved)) return false;
    if (prefix[1] > maxUse) return false;
    return !CacheIsLocked(block) && block != CacheHandleBeingResized() &&
           block != gFlushBlockBeingWritten;
}

// Frees a block and counts its footprint.
void Free(Handle block, int32_t* freed) {
    *freed += CacheBlockFootprint(block);
    // The footprint is added first because the block's header is gone after this call. A block of
    // 101 data bytes with slop 3 counts as 101 + 3 + 16 = 120.
    CacheDisposeHandle(block);
}

// Whether a block may go at all: not locked (its address is held), not being resized, not the
// one the flush writes.
bool Freeable(Handle block) {
    return !CacheIsLocked(block) && block != CacheHandleBeingResized() &&
           block != gFlushBlockBeingWritten;
}

// Gives null for a null node or an index past its end: a 40-byte node has entries 0 to 9, so k =
// 10 yields null. Only the upper bound is tested; k must not be negative.
Handle NodeRef(Handle node, int32_t k) {
    return node && k < CacheGetHandleSize(node) / 4 ? Ref(Entries(node)[k]) : nullptr;
}

// Goes by the handle's whole size, where NodeIsEmpty stops at the image node's entry limit. A node
// without entries counts as empty.
bool AllEntriesEmpty(Handle node) {
    const int32_t count = CacheGetHandleSize(node) / 4;
    for (int32_t k = 0; k < count; ++k)
        if (Entries(node)[k] != 0) return false;
    return true;
}

bool IndexPagePurgeable(Handle page, int32_t maxUse) {
    if (CacheGetHandleSize(page) < kIndexPageHeaderSize) return false;
    const IndexPageHeader* h = IndexPageHead(page);
    // A page that is in use, waiting for the flush or changed stays at every usage limit,
    // kPurgeAnyUse included.
    if (h->fUseCount != 0 || h->fFlushPending || h->fChanged) return false;
    if (h->fUsage > maxUse) return false;
    return Freeable(page);
}

// The cap also keeps the callers' casts to int16_t and their loop counters in range.
int32_t IndexCount(const DataFileContext& db) {
    return std::min(IndexDescriptorCount(db.fIndexDescriptors), kMaxIndexes);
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
                // Ageing stops at 1, the first limit of the clean pass. An image at 4 drops to 3
                // and so qualifies one round earlier in the next purge.
                if (use > 1) --use;
            }
        }
    }
}

} // namespace

// Drops unmodified bitmap pages segment by segment. Once a segment's page list is empty the list
// goes too, followed by its table of page addresses. Segment numbers start at 1, as the lock bits
// expect, while the array starts at 0.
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
            if (static_cast<uint8_t>((*page)[kBitmapPageSize]) & kBitmapPageModified) continue;
            if (CacheIsLocked(page) || page == CacheHandleBeingResized() ||
                page == gFlushBlockBeingWritten)
                continue;
            Free(page, freed);
            Entries(s.fLoadedPages)[j] = 0;
        }
        // The flush finds a changed table of page addresses through the page list: both stay.
        if (*freed >= wanted || s.fBitmapPageTableChanged || !AllEntriesEmpty(s.fLoadedPages) ||
            !Freeable(s.fLoadedPages))
            continue;
        Free(s.fLoadedPages, freed);
        s.fLoadedPages = nullptr;
        // The table of page addresses is read again with the pages.
        if (*freed < wanted && s.fBitmapPageTable && Freeable(s.fBitmapPageTable)) {
            Free(s.fBitmapPageTable, freed);
            s.fBitmapPageTable = nullptr;
        }
    }
}

// Walks the table's image tree from the root through two levels of nodes to the images and frees
// from the bottom up, so that a node goes only after everything below it. Images are freed even
// under nodes the flush is walking; just the nodes themselves are kept then.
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
        // The directory bits are numbered by position, not by table, so a set bit concerns this
        // table only when the table's own bit is set as well.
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
            // There is no test of wanted here, so the total may overshoot: with 180 of 200 bytes
            // freed, an image of 116 brings it to 296, and an emptied 1024-byte node adds 1040
            // more.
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
        entry->fImageCacheRoot = 0;
    }
}

// Frees clean pages of one index, then its emptied group nodes, then its top node. The root shared
// by all indexes only loses its entry here; CleanPass decides whether the root itself can go.
void PurgeIndexPages(DataFileContext& db, int16_t index, int32_t maxUse, int32_t* freed,
                     int32_t wanted) {
    if (*freed >= wanted || index < 1 || index > kMaxIndexes) return;
    if (db.fIndexPageTableInWork == index) return;
    Handle root = db.fIndexPageTables;
    Handle level1 = NodeRef(root, index - 1);
    if (!level1) return;
    const bool indexWalked = StorageLockIsSet(StorageLockArray::kFlushIndexWalk, index);
    const int32_t groups = CacheGetHandleSize(level1) / 4;
    for (int32_t k = 0; k < groups && *freed < wanted; ++k) {
        Handle level2 = NodeRef(level1, k);
        if (!level2) continue;
        const int32_t pages = CacheGetHandleSize(level2) / 4;
        for (int32_t j = 0; j < pages && *freed < wanted; ++j) {
            Handle page = NodeRef(level2, j);
            if (!page || !IndexPagePurgeable(page, maxUse)) continue;
            Free(page, freed);
            Entries(level2)[j] = 0;
        }
        // The group bit k matters only while this index is the one being walked, as with the image
        // directories.
        if (AllEntriesEmpty(level2) &&
            !(indexWalked && StorageLockIsSet(StorageLockArray::kFlushNodeWalk, k)) &&
            Freeable(level2)) {
            Free(level2, freed);
            Entries(level1)[k] = 0;
        }
    }
    if (AllEntriesEmpty(level1) && !indexWalked && Freeable(level1)) {
        Free(level1, freed);
        Entries(root)[index - 1] = 0;
    }
}

void PurgeIndexPageTables(DataFileContext& db, int16_t index, int32_t* freed, int32_t wanted) {
    if (*freed >= wanted || index < 1 || index > kMaxIndexes) return;
    IndexDescriptor* d = GetIndexDescriptor(db.fIndexDescriptors, index);
    // Every reader and writer of a page-address entry holds both bits.
    if (!d || StorageLockIsSet(StorageLockArray::kIndexPageAddress, index) ||
        StorageLockIsSet(StorageLockArray::kIndexPageAddress2, index))
        return;
    if (Handle pages = Ref(d->fCachedPages)) {
        const int32_t count = CacheGetHandleSize(pages) / 4;
        for (int32_t g = 0; g < count && *freed < wanted; ++g) {
            Handle page = Ref(Entries(pages)[g]);
            if (!page || CacheGetHandleSize(page) < kIndexAddressPageSize + 4) continue;
            // The dirty word after the entries is 0 while the page is clean.
            if (*reinterpret_cast<const uint32_t*>(*page + kIndexAddressPageSize) != 0) continue;
            if (!Freeable(page)) continue;
            Free(page, freed);
            Entries(pages)[g] = 0;
        }
        if (AllEntriesEmpty(pages) && Freeable(pages)) {
            Free(pages, freed);
            d->fCachedPages = 0;
        }
    }
    // The directory does not depend on the pages above having gone: its own changed flag and
    // Freeable decide.
    Handle directory = Ref(d->fCachedDirectory);
    if (directory && *freed < wanted && !(d->fFlags & kIndexDirectoryChanged) &&
        Freeable(directory)) {
        Free(directory, freed);
        d->fCachedDirectory = 0;
    }
}

// With INT32_MAX wanted, the byte count does not cut the work short, yet changed, locked or
// flush-held blocks still stay. The address tables are left alone while any index's page table is
// in work, not just this one's.
void PurgeIndexFully(DataFileContext& db, int16_t index) {
    if (index < 1 || index > IndexCount(db)) return;
    int32_t freed = 0;
    PurgeIndexPages(db, index, kPurgeAnyUse, &freed, INT32_MAX);
    if (db.fIndexPageTableInWork == 0) PurgeIndexPageTables(db, index, &freed, INT32_MAX);
}

namespace {

void PurgeRecordAddressTables(DataFileContext& db, int16_t t, int32_t* freed, int32_t wanted) {
    if (*freed >= wanted || t < 1 || t > kMaxTables || db.fTableInWork == t) return;
    TableEntry* entry = GetTableEntry(db.fTableList, t);
    // Every reader and writer of a record address entry holds the table's bits.
    if (!entry || StorageLockIsSet(StorageLockArray::kRecordAddress, t) ||
        StorageLockIsSet(StorageLockArray::kRecordAddress2, t))
        return;
    if (Handle pages = Ref(entry->fAddressPages)) {
        const int32_t count = CacheGetHandleSize(pages) / 4;
        for (int32_t g = 0; g < count && *freed < wanted; ++g) {
            Handle page = Ref(Entries(pages)[g]);
            // The dirty word before the entries is 0 while the page is clean.
            if (!page || CacheGetHandleSize(page) < 4 || Entries(page)[0] != 0) continue;
            if (!Freeable(page)) continue;
            Free(page, freed);
            Entries(pages)[g] = 0;
        }
        if (AllEntriesEmpty(pages) && Freeable(pages)) {
            Free(pages, freed);
            entry->fAddressPages = 0;
        }
    }
}

// Kept apart from the address pages so that the clean pass can drop every table's pages before it
// touches the first directory.
void PurgeRecordAddressDirectory(DataFileContext& db, int16_t t, int32_t* freed, int32_t wanted) {
    if (*freed >= wanted || t < 1 || t > kMaxTables || db.fTableInWork == t) return;
    TableEntry* entry = GetTableEntry(db.fTableList, t);
    if (!entry || entry->fDirectoryChanged ||
        StorageLockIsSet(StorageLockArray::kRecordAddress, t) ||
        StorageLockIsSet(StorageLockArray::kRecordAddress2, t))
        return;
    Handle directory = Ref(entry->fAddressDirectory);
    if (!directory || !Freeable(directory)) return;
    Free(directory, freed);
    entry->fAddressDirectory = 0;
}

// What can be read again, least used first.
void CleanPass(DataFileContext& db, int32_t* freed, int32_t wanted) {
    const auto tables = static_cast<int16_t>(std::min(TableListCount(db.fTableList), kMaxTables));
    // The limit is the outer loop, so an image with use 1 in the last table goes before one with
    // use 2 in the first.
    for (int32_t limit : kUseLimits)
        for (int16_t t = 1; t <= tables && *freed < wanted; ++t)
            PurgeTableRecords(db, t, limit, freed, wanted);
    const auto indexes = static_cast<int16_t>(IndexCount(db));
    if (db.fIndexPageTables) {
        for (int32_t limit : kUseLimits)
            for (int16_t i = 1; i <= indexes && *freed < wanted; ++i)
                PurgeIndexPages(db, i, limit, freed, wanted);
        // The root serves all indexes, so a flush walking any one of them keeps it in place.
        bool walking = false;
        for (int16_t i = 1; i <= indexes && !walking; ++i)
            walking = StorageLockIsSet(StorageLockArray::kFlushIndexWalk, i);
        Handle root = db.fIndexPageTables;
        if (db.fIndexPageTableInWork == 0 && !walking && AllEntriesEmpty(root) && Freeable(root)) {
            Free(root, freed);
            db.fIndexPageTables = nullptr;
        }
    }
    if (db.fIndexPageTableInWork == 0) {
        for (int16_t t = 1; t <= tables && *freed < wanted; ++t)
            PurgeRecordAddressTables(db, t, freed, wanted);
        for (int16_t i = 1; i <= indexes && *freed < wanted; ++i)
            PurgeIndexPageTables(db, i, freed, wanted);
        for (int16_t t = 1; t <= tables && *freed < wanted; ++t)
            PurgeRecordAddressDirectory(db, t, freed, wanted);
    }
    PurgeSegmentPages(db, freed, wanted);
}

// Asks the cache process for a flush and waits for it; true when the flush wrote
// something (the clean pass is worth another try).
bool WaitForFlush(DataFileContext& db, int32_t freed, int32_t wanted) {
    IStorageProcessServices& process = StorageProcessServices();
    // The flush runs in the cache process, so waiting for it from inside that process would hold
    // up the very work awaited.
    if (!process.CacheProcessExists() || process.InCacheProcess() || process.CacheProcessPaused())
        return false;
    CacheFlushState& state = GetCacheFlushState();
    // A flush already running is waited for as it is; a new one is requested only when none is in
    // progress.
    if (!gCacheFlushInProgress) {
        MakeCacheFlushDue(&db);
        process.WakeCacheProcess();
    }
    const uint32_t start = TickCount();
    // Cleared before the wait so that the loop and the result reflect only progress made from here
    // on.
    state.fFlushFinished = false;
    state.fFlushedBytes = 0;
    const int32_t saved = process.SuspendExclusiveProcess();
    // With 5000 wanted and 2000 freed, the wait ends once more than 3000 bytes are flushed, even
    // if the flush goes on. The exits inside are breaks, so the exclusive process is restored on
    // every path.
    while (!state.fFlushFinished && state.fFlushedBytes <= int64_t{wanted} - freed) {
        // The limit of 300 ticks, about five seconds, applies only while no flush is in progress;
        // the unsigned difference stays right when the tick count wraps.
        if (!gCacheFlushInProgress && TickCount() - start > kFlushWaitTicks) break;
        if (!process.YieldNow()) break;
        if (!process.CacheProcessExists()) break;
    }
    process.RestoreExclusiveProcess(saved);
    return state.fFlushedBytes > 0;
}

bool PurgeProcessSelections(void* context) {
    // The first number is the running total, which PurgeSelections updates, and the second the
    // goal; the result is true while the goal is not reached.
    auto* want = static_cast<int32_t*>(context);
    StorageAccessServices().PurgeSelections(&want[0], want[1]);
    return want[0] < want[1];
}

} // namespace

// Returns the bytes freed, which may be fewer or more than wanted. Without an open data file it
// only advances the generation and returns 0.
int32_t PurgeCache(int32_t wanted) {
    if (gPurge.purging) return 0;
    gPurge.purging = true;
    ++gPurge.generation;
    int32_t freed = 0;
    DataFileContext* db = GetOpenDataFile();
    if (db) {
        CleanPass(*db, &freed, wanted);
        // Flushing turns changed blocks into clean ones that another pass can free. The loop ends
        // when enough is freed, nothing is changed any more, or a wait brought no flushed bytes.
        while (freed < wanted && db->fDataChanged && WaitForFlush(*db, freed, wanted))
            CleanPass(*db, &freed, wanted);
        if (freed < wanted) {
            int32_t want[2] = {freed, wanted};
            StorageProcessServices().ForEachLiveProcess(PurgeProcessSelections, want);
            freed = want[0];
        }
        const auto tables =
            static_cast<int16_t>(std::min(TableListCount(db->fTableList), kMaxTables));
        // Ageing follows each purge of an open file, even one that met its goal at once, so images
        // and index pages that are not used again move towards the early rounds.
        for (int16_t t = 1; t <= tables; ++t)
            AgeTableRecords(*db, t);
        const auto indexes = static_cast<int16_t>(IndexCount(*db));
        if (db->fIndexPageTables)
            for (int16_t i = 1; i <= indexes; ++i)
                AdjustIndexPageUsage(*db, i, -1);
    }
    gPurge.purging = false;
    return freed;
}

int32_t PurgeDatabaseCache() {
    return PurgeCache(kWholeCachePurgeBytes);
}

uint32_t PurgeGeneration() {
    return gPurge.generation;
}

void PurgeCacheIfPressed(uint32_t generation) {
    // An unchanged generation means that no purge began since the caller took its value, and
    // nothing is done.
    if (generation == gPurge.generation) return;
    const int32_t quantum = GetPurgeQuantum();
    const int32_t missing = quantum - CacheFreeBytes();
    // A shortfall of up to a tenth is tolerated. With a quantum of 1,000,000 and 850,000 free,
    // 150,000 are missing and get purged; with 920,000 free, the missing 80,000 are let be.
    if (missing > quantum / 10) PurgeCache(missing);
}
