// The cache purge: makes room in the database cache by throwing away cached items that hold no
// changes and can be read again from the data file, least used first. The allocator calls it
// when a request does not fit; the record and address-table code call its pressure check after
// operations that filled the cache.
//
// What is purged so far: the record images of the open data file's record image caches
// (storage/RecordImages.h), in five passes by use byte (1, 2, 3, 4, then any), tables in order,
// with the tree nodes that become empty; then the loaded allocation-bitmap pages that are not
// modified, of the segments whose kSegment bit is clear (storage/SpaceAllocation.h; the
// allocator reads a page again when it needs it). Never purged: a modified image or one being
// saved, a locked block (its address is held, as the record loader holds the image it unpacks), the
// block being resized (CacheHandleBeingResized), the block the flush is writing
// (gFlushBlockBeingWritten) and the images of the table whose tree is being changed
// (DataFileContext::fImageTreeInWork). A node stays while the flush's record-tree walk bits of
// its table and of its ancestors (kFlushTables by table, kFlushDirectories by level-1 index,
// kFlushPageGroups by level-2 index) are all set. After the passes every image's use byte above
// 1 is lowered by one, so that images used again between purges survive the early passes.
#pragma once

#include <cstdint>

struct DataFileContext;

// The use limit of the last pass (no limit).
constexpr int32_t kPurgeAnyUse = 32767;

// Asks the purge to free wanted bytes of unchanged cached data; answers the bytes freed (the
// footprints of the freed blocks). Every run counts one purge generation; a purge called while
// one runs answers 0 at once.
int32_t PurgeCache(int32_t wanted);
// The number of purges run so far.
uint32_t PurgeGeneration();
// When a purge ran since generation and the free bytes fall short of the purge quantum by
// more than a tenth of it, purges the difference.
void PurgeCacheIfPressed(uint32_t generation);

// Throws away the purgeable record images of table t whose use byte is at most maxUse, with the
// nodes that become empty; adds their footprints to *freed and stops as soon as *freed reaches
// wanted.
void PurgeTableRecords(DataFileContext& db, int16_t t, int32_t maxUse, int32_t* freed,
                       int32_t wanted);
// Throws away the loaded bitmap pages that are not modified, of every segment whose kSegment
// bit is clear (a locked page, the block being resized and the flush's block stay); adds their
// footprints to *freed and stops as soon as it reaches wanted.
void PurgeSegmentPages(DataFileContext& db, int32_t* freed, int32_t wanted);
