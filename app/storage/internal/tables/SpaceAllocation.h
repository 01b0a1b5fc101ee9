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

#include "storage/DataFile.h"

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

// The steps of AllocateDataSpace, also used by the flush.
[[nodiscard]] OSErr LoadSegmentBitmaps(DataFileContext& db, int32_t segment);
// The loaded page i of the request's segment, read when needed; null with the error in the
// request.
Handle GetBitmapPage(DataFileContext& db, AllocationRequest& request, int32_t page);
void FindFreeRun(DataFileContext& db, AllocationRequest& request);
void ClaimRun(DataFileContext& db, AllocationRequest& request);

struct BitmapRuleBreak {
    std::string fRule; // "A1" … "A4"
    std::string fWhere;
};
// Checks the loaded tables of the segment against rules A1 to A4 (a segment whose tables are
// not loaded holds); true when all hold, else the first broken rule and where.
bool CheckSegmentBitmaps(const DataFileContext& db, int32_t segment, BitmapRuleBreak* found);
// Whether the block is in use, from the loaded pages (false for a page not loaded).
bool IsBlockInUse(const DataFileContext& db, int32_t segment, int64_t block);
