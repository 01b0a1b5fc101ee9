// Space allocation in the segments of the data file: blocks of the segment's block size B, one
// bit per block in the allocation bitmap pages (DataFileLayout.h), first fit over the pages
// helped by a per-page hint of the largest free run, growth at the segment's end with the file
// lengthened ahead, and a new segment when the segments are full and the structure allows it.
//
// In-memory tables of a segment (DataSegment, loaded on first use, kept until the data file is
// closed; all cache blocks, part of the cache's kinds):
//   bitmap page table  kind 17: P 32-bit data addresses in host order, one per bitmap page;
//                      a page added by growth holds -1 until it is placed
//   loaded pages       kind 17: P 32-bit handle references, 0 for a page not read yet
//   loaded page        kind 4, 514 bytes: the 512 bitmap bytes, then a flag byte (bit 0:
//                      modified since written) and a 0 byte
//   run hints          kind 18: 4097 16-bit words, -1 = not known, else the largest number of
//                      consecutive free blocks inside the page
// P, the pages in use, is ((end + B - 1) / B + 4095) / 4096 for the segment end.
//
// Rules (checked by CheckSegmentBitmaps):
//   A1 P is at most 4096 and the bitmap page table and the loaded-page array hold P entries;
//      the hints hold 4097 words.
//   A2 a loaded page is 514 bytes; no block at or past the segment end is in use.
//   A3 a hint is -1, or, for a loaded page, its largest free run.
//   A4 page 0 of the table is the segment's first bitmap page; every other entry is an
//      address of the segment below its end whose 512 / B blocks are in use in the loaded
//      pages; the blocks of the segment's fixed layout are in use.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <string>

#include "storage/file/DataFileContext.h"

// The placeholder that an allocation answers inside a transaction; the commit replaces it.
constexpr DataAddress kTransactionPlaceholder = 2147483584;
// Selectors: any segment, or segment 1 for the engine's own structures.
constexpr int32_t kSelectorAnySegment = 0;
constexpr int32_t kSelectorEngine = -1;
// Bytes of a loaded bitmap page and its modified flag.
constexpr int32_t kLoadedBitmapPageSize = 514;
constexpr uint8_t kBitmapPageModified = 0x01;
constexpr int32_t kRunHintCount = 4097;
// Requests of more blocks than this consider every page with a free block.
constexpr int32_t kLargeRequestBlocks = 4090;
// The file is lengthened in steps of 128 KB, plus 64 KB ahead (4 KB while committing).
constexpr int32_t kGrowthStep = 131072;
constexpr int32_t kGrowthAhead = 65536;
constexpr int32_t kGrowthAheadInCommit = 4096;
// Kept free below a segment's limit, except for the engine's own structures in segment 1.
constexpr int32_t kSegmentReserve = 65536;
// A segment is added only while the last one's volume keeps this much free.
constexpr int32_t kSegmentAddMinimumFree = 67108864;
// The structure preference that allows adding segments.
constexpr ResType kPrefSegmentGrow = 0x53474741; // 'SGGA'
constexpr int16_t kPrefSegmentGrowId = -1;

// Lengthening ahead, for a writer that fills a new segment front to back (the compaction): from
// StartLengtheningAhead on, the allocator lengthens the segment's file in steps of at least
// kLengthAheadLeast bytes (step, when larger) instead of the rule's 128 KB, and remembers the
// length its rule gives (RoundUpToBlock(end, kGrowthStep) + the growth ahead, as ever), which
// it answers as the file's length without asking the file. FinishLengtheningAhead gives the
// file that length, the one it would have had, and ends the mode. A lengthening by a step that
// the volume cannot take is tried again by the rule's length alone.
constexpr int32_t kLengthAheadLeast = 8 << 20;
void StartLengtheningAhead(DataSegment& segment, int64_t step);
// Sets the file's length to the rule's (never below what was written past it); the error of
// the file, 0 when none. Nothing for a segment that is not lengthened ahead.
[[nodiscard]] OSErr FinishLengtheningAhead(DataSegment& segment);

// The working record of one allocation.
struct AllocationRequest {
    int64_t fSize = 0;
    int32_t fSelector = 0;
    int32_t fSegment = 0;
    int32_t fPages = 0;
    bool fFound = false;
    int64_t fOffset = -1;
    OSErr fError = noErr;
};

// Space of size bytes (0 or less counts as 1) in the segments the selector names: 0 any
// segment in order, k segment k, -1 segment 1 without limit, reserve or growth ahead; any
// other value counts as 0. -1 when none was found; the engine error is that of the last
// segment tried (0 when it simply had no room). Inside a transaction (selector not -1) the
// placeholder.
DataAddress AllocateDataSpace(DataFileContext& db, int32_t size, int32_t unused, int32_t selector);
// As AllocateDataSpace; without room and with 'SGGA' set, adds a segment and tries once more.
DataAddress AllocateDataSpaceOrGrow(DataFileContext& db, int32_t size, int32_t unused,
                                    int32_t selector);
// Gives the blocks of a range back. Nothing inside a transaction, for size <= 0 or for -1; an
// invalid address answers -39 and changes nothing; a block past the pages in use stops the
// freeing with -39.
void FreeDataSpace(DataFileContext& db, DataAddress address, int32_t size);
// True when every block of the range is free (size <= 0: true); false at the first block in
// use, for a block past the pages in use, when a page cannot be read, and for an invalid
// address (-39).
bool IsRangeFree(DataFileContext& db, DataAddress address, int32_t size);
// Adds a data segment when the last segment's volume still has room: 0 when added or when the
// volume is too full to try, -1 when the segment could not be created.
int32_t AddSegmentWhenFull(DataFileContext& db);

// The steps of AllocateDataSpace, also used by the flush.
[[nodiscard]] OSErr LoadSegmentBitmaps(DataFileContext& db, int32_t segment);
// The loaded page i of the request's segment, read when needed; null with the error in the
// request.
Handle GetBitmapPage(DataFileContext& db, AllocationRequest& request, int32_t page);
void FindFreeRun(DataFileContext& db, AllocationRequest& request);
void ClaimRun(DataFileContext& db, AllocationRequest& request);

// Pages in use of a segment end (more than 4096 when the end cannot be described).
int64_t SegmentBitmapPages(const DataSegment& segment);
// Writes the modified loaded pages and, when changed, the bitmap page table of the segment
// (what the flush does under the segment's lock bit); clears the marks.
[[nodiscard]] OSErr WriteSegmentBitmaps(DataFileContext& db, int32_t segment);
// Frees the three tables and the loaded pages of every segment (before the context goes).
void DisposeSegmentBitmaps(DataFileContext& db);

struct BitmapRuleBreak {
    std::string fRule; // "A1" … "A4"
    std::string fWhere;
};
// Checks the loaded tables of the segment against rules A1 to A4 (a segment whose tables are
// not loaded holds); true when all hold, else the first broken rule and where.
bool CheckSegmentBitmaps(const DataFileContext& db, int32_t segment, BitmapRuleBreak* found);
// Whether the block is in use, from the loaded pages (false for a page not loaded).
bool IsBlockInUse(const DataFileContext& db, int32_t segment, int64_t block);
