// One writer of the cache flush: the cached B-tree pages whose changes are still to be written, in
// data-address order.
//
// Every page the tree code hands back (PlaceIndexPage) is marked flush pending; the pages of
// all indexes that are so marked are collected as (index, page number, data address) triples,
// sorted by address and written through the round's buffer as page images in the file's order
// (storage/Indexes.h). A page's mark is cleared once its bytes are in the file, so a
// failed write leaves it marked for the next flush. A page a process holds (use count above 0)
// is passed by and the round repeats.
#include <kzmac/MacMemory.h>

#include <algorithm>
#include <vector>

#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/internal/btree/IndexPageAccess.h"
#include "storage/internal/cache/CacheFlush.h"
#include "toolbox/core/Sorts.h"

namespace {

// Index numbers the page table can hold.
constexpr int32_t kMaxFlushedIndex = 8191;

struct Collector {
    int32_t* fTriples;
    int32_t fCapacity;
    int32_t fCount = 0;
    int16_t fIndex = 0;
    // Where the walk resumes after the list filled up: the index and the first page not taken.
    int32_t fResumeIndex = 0;
    int32_t fResumePage = -1;
    int32_t fFromPage = 0;
    bool fFull = false;
    bool fBusy = false;
};

bool Pending(Handle block) {
    return block && CacheGetHandleSize(block) >= kIndexPageHeaderSize &&
           IndexPageHead(block)->fFlushPending;
}

void CollectPage(int32_t p, Handle block, void* context) {
    auto& c = *static_cast<Collector*>(context);
    if (c.fFull || p < c.fFromPage || !Pending(block)) return;
    if (IndexPageHead(block)->fUseCount > 0) {
        c.fBusy = true;
        return;
    }
    if (c.fCount == c.fCapacity) {
        c.fFull = true;
        c.fResumeIndex = c.fIndex;
        c.fResumePage = p;
        return;
    }
    int32_t* t = c.fTriples + 3 * c.fCount++;
    t[0] = c.fIndex;
    t[1] = p;
    t[2] = IndexPageHead(block)->fDiskAddress;
}

void ClearFlushPending(void* block, int32_t) {
    IndexPageHead(static_cast<Handle>(block))->fFlushPending = 0;
}

void WritePages(DataFileContext& db, CacheFlushRound& round, const int32_t* triples,
                int32_t count) {
    std::vector<uint8_t> image;
    for (int32_t k = 0; k < count && !round.StepFailed(); ++k) {
        const int32_t* t = triples + 3 * k;
        Handle block = FindCachedIndexPage(db, t[1], static_cast<int16_t>(t[0]), false);
        if (!Pending(block)) continue;
        if (block == gFlushBlockBeingWritten || IndexPageHead(block)->fUseCount > 0) {
            round.MarkSkipped();
            continue;
        }
        const DataAddress address = IndexPageHead(block)->fDiskAddress;
        if (address <= 0) {
            // A page without data address cannot be written: the flush fails with it.
            round.Fail(kErrIndexPageNoAddress);
            break;
        }
        gFlushBlockBeingWritten = block;
        CacheHLock(block);
        image.resize(static_cast<size_t>(IndexPageImageSize(block)));
        StoreIndexPageImage(block, db.fNative, image.data());
        // The round keeps the failure
        (void)round.Write(address, image.data(), static_cast<int32_t>(image.size()), nullptr, 0,
                          nullptr, 0, {ClearFlushPending, block, 0});
        CacheHUnlock(block);
        round.CountFlushed(CacheBlockFootprint(block));
        gFlushBlockBeingWritten = nullptr;
        round.StepPoint();
    }
}

} // namespace

OSErr FlushIndexPages(DataFileContext& db, CacheFlushRound& round) {
    if (!db.fIndexPageTables) return noErr;
    const int32_t indexes = std::min(IndexDescriptorCount(db.fIndexDescriptors), kMaxFlushedIndex);
    // One large list, else a short one (processed and refilled as often as it fills up), else
    // one on the stack.
    int32_t capacity = kFlushListEntries;
    Ptr list = NewPtr(static_cast<Size>(capacity) * 12);
    if (!list) {
        capacity = kFlushListShortEntries;
        list = NewPtr(static_cast<Size>(capacity) * 12);
    }
    int32_t onStack[3 * 64];
    int32_t* triples = list ? reinterpret_cast<int32_t*>(list) : onStack;
    if (!list) capacity = 64;
    int32_t fromIndex = 1;
    int32_t fromPage = 0;
    while (fromIndex <= indexes && !round.StepFailed()) {
        Collector c{triples, capacity};
        for (int32_t i = fromIndex; i <= indexes && !c.fFull; ++i) {
            c.fIndex = static_cast<int16_t>(i);
            c.fFromPage = i == fromIndex ? fromPage : 0;
            ForEachCachedIndexPage(db, c.fIndex, CollectPage, &c);
        }
        if (c.fBusy) round.MarkSkipped();
        SortAddressTriples(triples, c.fCount);
        WritePages(db, round, triples, c.fCount);
        if (!c.fFull) break;
        fromIndex = c.fResumeIndex;
        fromPage = c.fResumePage;
    }
    if (list) DisposePtr(list);
    return noErr;
}
