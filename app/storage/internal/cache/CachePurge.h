// The cache purge: makes room in the database cache by throwing away cached items that hold no
// changes and can be read again from the data file, least used first. The allocator calls it
// when a request does not fit; the record and address-table code call its pressure check after
// operations that filled the cache; the index builder drops all cached pages of one index.
//
// One purge, in this order, each pass only while the bytes freed fall short:
// - record images (storage/Records.h), in five passes by use byte (1, 2, 3, 4, then
//   any), tables in order, with the tree nodes that become empty;
// - index pages (the page table of storage/DataFile.h), in five passes by usage
//   counter, indexes in order, with the nodes that become empty and at last the root array;
// - clean record address pages and their lists, clean index page-address pages, their lists
//   and the unchanged index directories, then the unchanged record address directories;
// - the clean loaded bitmap pages of the segments, the emptied page lists and the unchanged
//   tables of bitmap page addresses (storage/internal/tables/SpaceAllocation.h);
// - when the cache is dirty, a flush asked of the cache process and waited for (not in the
//   cache process itself nor while it is paused; at most 300 ticks while no flush starts),
//   and the passes again when it wrote something;
// - the selections of the processes (IStorageAccessServices::PurgeSelections): changed pages
//   of paged selections written back and freed, and as a last resort flat selections of 1025
//   entries or more spilled, those of the first process that has one;
// - ageing: every use byte of a record image above 1 and every usage counter of an idle
//   index page is lowered by one, so that items used again between purges survive the
//   early passes.
// Never purged: anything modified (a record image modified or being saved, an index page
// changed or pending for the flush, an address page whose dirty word is set, a directory or
// table marked changed), an index page in use, a locked block (its address is held, as the
// record loader holds the image it unpacks), the block being resized (CacheHandleBeingResized),
// the block the flush is writing (gFlushBlockBeingWritten), the images of the table whose tree
// is being changed (DataFileContext::fImageTreeInWork), the address tables of the table whose
// entries are being read or written (fTableInWork, and the kRecordAddress bits), the
// page-address tables of an index whose bits (kIndexPageAddress) are set, and the page tree of
// the index being registered (fIndexPageTableInWork), while which no address table goes. A
// node stays while the flush's walk bits of it and of its ancestors are all set (record trees:
// kFlushTables by table, kFlushDirectories by level-1 index, kFlushPageGroups by level-2 index;
// index trees: kFlushIndexWalk by index, kFlushNodeWalk by level-1 index).
#pragma once

#include "storage/DataFile.h"
#include <cstdint>

struct DataFileContext;

// The use limit of the last pass (no limit).
constexpr int32_t kPurgeAnyUse = 32767;

// Throws away the purgeable record images of table t whose use byte is at most maxUse, with the
// nodes that become empty; adds their footprints to *freed and stops as soon as *freed reaches
// wanted.
void PurgeTableRecords(DataFileContext& db, int16_t t, int32_t maxUse, int32_t* freed,
                       int32_t wanted);
// Throws away the purgeable pages of index i (not in use, unchanged, usage counter at most
// maxUse), with the nodes that become empty; adds their footprints and stops at wanted.
void PurgeIndexPages(DataFileContext& db, int16_t index, int32_t maxUse, int32_t* freed,
                     int32_t wanted);
// Throws away the clean page-address pages of index i, the page list once empty and the
// directory when unchanged; nothing while the index's page-address bits are set.
void PurgeIndexPageTables(DataFileContext& db, int16_t index, int32_t* freed, int32_t wanted);
// Throws away every clean page and page table of index i (1 to the descriptor count), without a
// byte limit.
void PurgeIndexFully(DataFileContext& db, int16_t index);
// Throws away the loaded bitmap pages that are not modified, of every segment whose kSegment
// bit is clear (a locked page, the block being resized and the flush's block stay); adds their
// footprints to *freed and stops as soon as it reaches wanted. A segment's emptied page list
// goes too, with its table of page addresses, unless that table is marked changed.
void PurgeSegmentPages(DataFileContext& db, int32_t* freed, int32_t wanted);
