// The usage figures of the open data file that the maintenance window shows: the bytes its
// allocation bitmaps mark as used, the bytes its segment files hold, and the percentage of the
// one in the other, from which it advises a compaction.
#pragma once

#include <cstdint>

struct DataFileContext;

// Bitmap pages: one 512-byte page per 256 KB of a segment of 64-byte blocks (block shift 6),
// one per 512 KB otherwise (128-byte blocks).
constexpr int32_t kUsagePageSpan64 = 1 << 18;
constexpr int32_t kUsagePageSpan128 = 1 << 19;

// For every segment: its file's logical end is added to total; its bitmap page table (at 512
// in the file, at the block size plus 512 in segment 1) is read and, for every block marked used
// in each page, the block size is added to used. percent = trunc(100 x (used / 1024) /
// (total / 1024)), 0 when total is 0. Without memory for the buffers nothing is stored but
// percent, which is 0. A page table or page that cannot be read adds nothing.
void ComputeDataSegmentUsage(DataFileContext& db, double* usedBytes, double* totalBytes,
                             int32_t* percent);
