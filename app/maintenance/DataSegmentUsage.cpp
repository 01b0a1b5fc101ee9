/*
 * Adds up, segment by segment, the bytes marked used in the bitmaps and the lengths of the segment
 * files, then derives the percentage. Each segment's page table leads to its bitmap pages, whose
 * set bits CountUsedBlocks counts. Both buffers are made and freed within one segment's pass.
 */
#include "maintenance/DataSegmentUsage.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "storage/DataFile.h"
#include "toolbox/core/StoredFields.h"

namespace {

// The blocks marked used in one 512-byte bitmap page.
int64_t CountUsedBlocks(const uint8_t* page) {
    int64_t n = 0;
    // Eight bytes at a time; a count of set bits is the same in either byte order, so pages need
    // no swapping.
    for (int32_t i = 0; i < kBitmapPageSize; i += 8)
        n += std::popcount(LoadU64Native(page + i));
    return n;
}

} // namespace

void ComputeDataSegmentUsage(DataFileContext& db, double* usedBytes, double* totalBytes,
                             int32_t* percent) {
    double used = 0, total = 0;
    *percent = 0;
    const int32_t count = DataSegmentCount(db);
    for (int32_t k = 0; k < count; ++k) {
        const DataSegment& segment = db.fSegments[k];
        const bool small = segment.fBlockShift == kBlockShift64;
        const int32_t blockSize = small ? kBlockSize64 : kBlockSize128;
        // Pages are rounded up, so a partly covered span still has its page: 64-byte blocks with
        // an end of 300000 give (300000 + 262143) / 262144 = 2 pages.
        const int64_t span = small ? kUsagePageSpan64 : kUsagePageSpan128;
        // A page table holds at most 4096 pages, whatever a damaged segment record says.
        const int64_t pages =
            std::clamp<int64_t>((int64_t{segment.fEnd} + span - 1) / span, 0, kMaxBitmapPages);
        // At least one entry, so that null means lack of memory and not an empty segment.
        Ptr table = NewPtr(Size(4 * std::max<int64_t>(pages, 1)));
        Ptr page = table ? NewPtr(kBitmapPageSize) : nullptr;
        if (!page) {
            if (table) DisposePtr(table);
            return;
        }
        db.fCurrentSegment = k + 1;
        db.fCurrentFile = segment.fFile;
        int32_t end = 0;
        if (GetEOF(segment.fFile, &end) == noErr) total += end;
        const int32_t at =
            k == 0 ? BitmapPageTableOffset1(segment.fBlockSize) : kSegmentBitmapPageTableOffset;
        if (pages > 0 && ReadDataAtAddress(db, table, int32_t(4 * pages),
                                           MakeDataAddress(at, k + 1), 0, true) == noErr) {
            if (!db.fNative) SwapLongArray(table, int32_t(4 * pages));
            for (int64_t p = 0; p < pages; ++p) {
                const DataAddress address =
                    LoadS32Native(reinterpret_cast<const uint8_t*>(table) + 4 * p);
                if (ReadDataAtAddress(db, page, kBitmapPageSize, address, 0, true) == noErr)
                    used +=
                        double(CountUsedBlocks(reinterpret_cast<const uint8_t*>(page))) * blockSize;
            }
        }
        DisposePtr(page);
        DisposePtr(table);
    }
    *usedBytes = used;
    *totalBytes = total;
    const double kilobytes = total / 1024;
    if (kilobytes != 0) {
        // Used 786432 of 1048576 bytes gives 100 x 768 / 1024 = 75; bitmaps that mark more than
        // the files hold can give above 100.
        const double ratio = std::trunc(100 * (used / 1024) / kilobytes);
        *percent = int32_t(std::clamp(ratio, 0.0, double(INT32_MAX)));
    }
}
