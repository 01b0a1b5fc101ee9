// The database cache: its memory, the flush, the purge and the cache process.
// Part of the storage engine's face (README.md): the layers above include only these headers.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "storage/DataFile.h"

// The cache process: the process the main loop starts beside the first process on every
// cycle. It flushes the open database's cache when the flush interval has passed
// (CacheProcessPeriodicFlush, storage/internal/cache/CacheFlush.h), starts the index builder while
// index jobs wait and none runs (CacheProcessStartIndexBuilder,
// storage/internal/btree/IndexBuilder.h), waits for its next look, flushes what is left once the
// application shuts down, and when the quit lets it end (or no other process is left) closes its
// own process record and ends; the scheduler gives it its free pass through lock bits and another
// process's exclusivity.

// The time between two looks of the cache process, in ticks.
constexpr unsigned kCacheProcessLookTicks = 600;

// The process body, started without arguments; ends its process.
void CacheProcessMain();

// Block kinds: tags only; the allocator decides nothing by them.
enum : int16_t {
    kCacheKindMasterPointers = 1,
    kCacheKindRecordImage = 2,
    kCacheKindSelection = 3,
    kCacheKindBitmapPage = 4,
    kCacheKindAddressPage = 5,
    kCacheKindIndexAddressPage = 6,
    kCacheKindIndexPage = 7,
    kCacheKindFieldValue = 8,
    kCacheKindRecordImageNode = 11,
    kCacheKindAddressDirectory = 12,
    kCacheKindTransactionRecord = 15,
    kCacheKindBitmapTable = 17,
    kCacheKindRunHints = 18,
    kCacheKindRecordBuffer = 19,
    kCacheKindWork = 21,
    kCacheKindIndexPageNode = 23,
};

// Gives the cache the region reserved by the start-up code (whole pages of the low arena).
// The zone is laid out by CacheInitZone. Null detaches the region (the start-up code then
// releases it); the blocks in it are gone.
void CacheSetRegion(void* base, int32_t bytes);
// The region's start and size (null and 0 when none).
char* CacheRegionBase();
int32_t CacheRegionBytes();
// Lays out an empty zone over the first size bytes of the region (rounded down to a multiple
// of 4): one free block of size - 140 bytes. paramErr, and no zone, when the region is
// missing, smaller than size or size is below kCacheMinimumRegion.
[[nodiscard]] OSErr CacheInitZone(int32_t size);
// The least a purge is asked to free: for a region above 2 MB the larger of 512 KB and
// 1 MB x ln(size in MB), otherwise a quarter of the region.
int32_t ComputePurgeQuantum(int32_t regionBytes);
void SetPurgeQuantum(int32_t bytes);
int32_t GetPurgeQuantum();
// The switch that lets CacheNewHandleMaybeHeap fall back to the heap: off in this system.
void SetCacheHeapFallback(bool on);

// True when the handle's master pointer lies inside the region.
bool IsCacheHandle(Handle h);
// A block of the cache; without room, a handle of the heap (one that may not spend the
// grow-zone's emergency reserve). Null with -108 when neither has room. A negative size
// counts as 0.
Handle CacheNewHandle(int32_t size, int16_t kind);
// A block of the cache, or of the heap only while the fall-back switch is on.
Handle CacheNewHandleMaybeHeap(int32_t size, int16_t kind);
// Frees the block and puts its master pointer back on the free list. Null does nothing; a
// cache handle that is not live is refused with -111 (memWZErr) and nothing changes.
void CacheDisposeHandle(Handle h);
int32_t CacheGetHandleSize(Handle h);
// The data keeps its first bytes; new bytes are not cleared. A locked block answers -117 and
// nothing changes; no room answers -108 and the handle is unchanged. May move every unlocked
// block.
[[nodiscard]] OSErr CacheSetHandleSize(Handle h, int32_t size);
void CacheHLock(Handle h);
void CacheHUnlock(Handle h);
bool CacheIsLocked(Handle h);
SignedByte CacheHGetState(Handle h);
void CacheHSetState(Handle h, SignedByte state);

// Keeps a cache block still while pointers into it are held.
class CacheLock {
public:
    explicit CacheLock(Handle h) : fHandle(h), fState(CacheHGetState(h)) { CacheHLock(h); }
    ~CacheLock() { CacheHSetState(fHandle, fState); }
    CacheLock(const CacheLock&) = delete;
    CacheLock& operator=(const CacheLock&) = delete;

private:
    Handle fHandle;
    SignedByte fState;
};

// size + slop + 16 for a cache block, 0 for a heap handle.
int32_t CacheBlockFootprint(Handle h);
// The kind stored with a cache block (0 for a heap handle).
int16_t CacheGetBlockKind(Handle h);
// The free bytes of the zone (0 without one).
int32_t CacheFreeBytes();
// Frees the old block; when the free space it leaves (after merging) holds the new handle's
// data, the new handle's data, master pointer, flags and kind move there and its former
// block is freed. A heap handle or a locked block as the new handle never moves.
void CacheReplaceHandle(Handle oldHandle, Handle newHandle);
// Compacts the zone: unlocked blocks slide down into the free space below them.
void CacheCompact();

// While CacheSetHandleSize runs, the handle it resizes (the purge leaves it alone); null
// otherwise.
Handle CacheHandleBeingResized();
// Raised while a compaction or a nested allocation runs, so that nested searches do not purge.
bool CacheNoPurge();

// Asks for a flush of the data file's changed cache contents: nothing when nothing changed.
// Forced: flushes at once in the calling process, without a window, unless a flush runs.
// Not forced: makes the cache process's flush due and wakes it, then yields while its flush has
// not started and while it runs (not when there is no cache process, or when the caller is it).
// Answers the error of a flush that ended failed meanwhile (its changes stay marked for the
// next flush), else 0: also when nothing was to be written, the file is open only for reading
// (its changes stay in the cache), a flush already runs or no other process flushes now.
[[nodiscard]] OSErr FlushDatabaseCache(DataFileContext& db, bool forced);
// Makes the cache process's next flush due at once: the last-flush tick goes back by the
// flush interval and 5000 ticks (nothing without a data file).
void MakeCacheFlushDue(const DataFileContext* db);
// Called at the start of record saving and loading: while a flush runs, delays the calling
// process by the slow-down interval and yields.
void SlowDownDuringFlush();

// Asks the purge to free wanted bytes of unchanged cached data; answers the bytes freed (the
// footprints of the freed blocks). Every run counts one purge generation; a purge called while
// one runs answers 0 at once.
int32_t PurgeCache(int32_t wanted);
// The number of purges run so far.
uint32_t PurgeGeneration();
// More than any cache holds: a purge asked for this many bytes throws away everything
// purgeable.
constexpr int32_t kWholeCachePurgeBytes = 1000000000;
// Empties the database cache of everything purgeable (before the data file is rewritten and after
// a failed or stopped rewrite, so that nothing cached of it stays). A block of
// kWholeCachePurgeBytes is never asked of the allocator for this: one larger than the region fails
// there without purging, and with the heap fall-back on it would be taken from the heap. Answers
// the bytes freed.
int32_t PurgeDatabaseCache();
// When a purge ran since generation and the free bytes fall short of the purge quantum by
// more than a tenth of it, purges the difference.
void PurgeCacheIfPressed(uint32_t generation);
