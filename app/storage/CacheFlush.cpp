#include "storage/CacheFlush.h"

#include <kzmac/DateTimeUtils.h>
#include <kzmac/Events.h>
#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "storage/AddressTables.h"
#include "storage/CacheMemory.h"
#include "storage/DataFile.h"
#include "storage/DataFileIO.h"
#include "storage/DataFileLayout.h"
#include "storage/IndexDescriptor.h"
#include "storage/RecordImages.h"
#include "storage/RecordServices.h"
#include "storage/SpaceAllocation.h"
#include "storage/StorageErrors.h"
#include "storage/StorageProcessState.h"
#include "storage/StorageServices.h"
#include "storage/TableList.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace {

VCacheManager* gCurrentManager = nullptr;

// The flush yields at least this often (ticks), sooner with fewer processes, and at every item
// during its first ticks.
constexpr uint32_t kStepPointTicks = 30;
constexpr uint32_t kEagerYieldTicks = 600;
// Live processes the step point assumes (the scheduler does not tell the engine).
constexpr uint32_t kAssumedProcesses = 2;

uint32_t TicksSince(uint32_t tick) {
    return TickCount() - tick;
}

uint16_t TodaysDateWord() {
    uint32_t secs = 0;
    GetDateTime(&secs);
    DateTimeRec d{};
    SecondsToDate(secs, &d);
    return RecordBlockDate(d.day, d.month, d.year);
}

struct RecordItem {
    DataAddress fAddress;
    int32_t fRecord;
    int16_t fTable;
};

struct PageItem {
    DataAddress fAddress;
    int32_t fPage;
    int16_t fIndex;
};

Handle TableRef(uint32_t ref) {
    return static_cast<Handle>(FromRef32(ref));
}

} // namespace

// --- the write buffer ---

VCacheWriteBuffer::VCacheWriteBuffer(VCacheManager* owner, DataFileContext& db)
    : fOwner(owner), fDb(db) {
    for (int32_t size : {kFlushBufferSize, kFlushBufferSmallSize}) {
        fBuffer = NewPtr(size);
        if (fBuffer) {
            fCapacity = size;
            break;
        }
    }
}

VCacheWriteBuffer::~VCacheWriteBuffer() {
    WriteOut();
    if (fBuffer) DisposePtr(fBuffer);
}

namespace {

void ClearItemMark(DataFileContext& db, Handle item, VCacheWriteBuffer::ItemKind kind) {
    if (!item) return;
    if (kind == VCacheWriteBuffer::ItemKind::kRecordImage)
        (*item)[0] = char(uint8_t((*item)[0]) & ~kCachedImageModified);
    else
        IndexPageHead(item)->fFlushPending = 0;
    db.fFlush.fFlushedBytes += CacheBlockFootprint(item);
}

} // namespace

OSErr VCacheWriteBuffer::WriteOut() {
    if (fUsed == 0) {
        fPending.clear();
        return noErr;
    }
    const int32_t used = fUsed;
    fUsed = 0;
    const OSErr err = WriteAtDataAddress(fDb, fStart, 0, fBuffer, used);
    // A failed run leaves its items marked, for a later flush.
    if (err == noErr)
        for (const Pending& p : fPending)
            ClearItemMark(fDb, p.fItem, p.fKind);
    fPending.clear();
    return err;
}

void VCacheWriteBuffer::AddPendingItem(Handle item, ItemKind kind) {
    fPending.push_back(Pending{item, kind});
}

OSErr BufferedWrite(VCacheWriteBuffer* buffer, DataAddress address, bool buffered, const void* p1,
                    int32_t n1, const void* p2, int32_t n2, const void* p3, int32_t n3) {
    const void* pieces[3] = {p1, p2, p3};
    const int32_t lengths[3] = {std::max(n1, 0), std::max(n2, 0), std::max(n3, 0)};
    if (!buffer) return SetEngineError(paramErr);
    DataFileContext* db = &buffer->fDb;
    const int64_t sum = int64_t(lengths[0]) + lengths[1] + lengths[2];
    const int64_t total = RoundUpToBlock(sum, std::max(RoundToBlockSize(*db, 1), 1));
    if (buffer->fBuffer && buffered && total <= buffer->fCapacity) {
        const bool continues = buffer->fUsed > 0 && address == buffer->fStart + buffer->fUsed &&
                               buffer->fUsed + total <= buffer->fCapacity;
        if (!continues) {
            const OSErr err = buffer->WriteOut();
            if (err != noErr) return SetEngineError(err);
            buffer->fStart = address;
        }
        char* at = buffer->fBuffer + buffer->fUsed;
        for (int i = 0; i < 3; ++i) {
            if (lengths[i] > 0) std::memcpy(at, pieces[i], size_t(lengths[i]));
            at += lengths[i];
        }
        // The rest of the rounded total carries no meaning; zeros keep it defined.
        std::memset(at, 0, size_t(total - sum));
        buffer->fUsed += int32_t(total);
        return SetEngineError(noErr);
    }
    if (const OSErr err = buffer->WriteOut(); err != noErr) return SetEngineError(err);
    ++buffer->fDirectDepth;
    int32_t delta = 0;
    for (int i = 0; i < 3; ++i) {
        if (lengths[i] == 0) continue;
        const OSErr err = WriteAtDataAddress(*db, address, delta, pieces[i], lengths[i]);
        if (err != noErr) {
            --buffer->fDirectDepth;
            return SetEngineError(err);
        }
        delta += lengths[i];
    }
    --buffer->fDirectDepth;
    return SetEngineError(noErr);
}

OSErr WriteAtDataAddress(DataFileContext& db, DataAddress address, int32_t delta, const void* data,
                         int32_t length) {
    db.fFlush.fBytesWritten += std::max(length, 0);
    db.fFlush.fSomethingWritten = true;
    if (!IsValidDataAddress(address, DataSegmentCount(db))) return SetEngineError(-39);
    OSErr err = SeekDataAddress(db, address, delta);
    if (err == noErr) err = DataFileWrite(db, data, length, db.fCurrentFile);
    return SetEngineError(err);
}

OSErr WriteCounted(DataFileContext& db, const void* data, int32_t length, FSIORefNum file) {
    const OSErr err = DataFileWrite(db, data, length, file);
    db.fFlush.fBytesWritten += std::max(length, 0);
    db.fFlush.fSomethingWritten = true;
    return err;
}

// --- the manager ---

VCacheManager::VCacheManager(DataFileContext& db) : fDb(db) {
    gCurrentManager = this;
}

VCacheManager::~VCacheManager() {
    delete fBuffer;
    fBuffer = nullptr;
    if (gCurrentManager == this) gCurrentManager = nullptr;
}

VCacheManager* CurrentCacheManager() {
    return gCurrentManager;
}

void VCacheManager::Failed(OSErr err) {
    if (err == noErr) return;
    fRoundFailed = true;
    if (fDb.fFlush.fError == noErr) fDb.fFlush.fError = err;
}

OSErr VCacheManager::Write(DataAddress address, Handle item, VCacheWriteBuffer::ItemKind kind,
                           const void* p1, int32_t n1, const void* p2, int32_t n2) {
    if (fBuffer) {
        const OSErr err = BufferedWrite(fBuffer, address, true, p1, n1, p2, n2);
        if (err != noErr) return err;
        // Buffered (its mark goes with the run's write), or written directly.
        if (fBuffer->Used() > 0)
            fBuffer->AddPendingItem(item, kind);
        else
            ClearItemMark(fDb, item, kind);
        return noErr;
    }
    OSErr err = WriteAtDataAddress(fDb, address, 0, p1, n1);
    if (err == noErr && n2 > 0) err = WriteAtDataAddress(fDb, address, n1, p2, n2);
    if (err == noErr) ClearItemMark(fDb, item, kind);
    return err;
}

void VCacheManager::StepPoint() {
    const uint32_t now = TickCount();
    const uint32_t every = std::min(kStepPointTicks, kAssumedProcesses + 4);
    if (TicksSince(fLastYieldTick) > every || TicksSince(fStartTick) < kEagerYieldTicks) {
        if (fBuffer) Failed(fBuffer->WriteOut());
        StorageSchedulerServices().YieldIfSliceUsed();
        fLastYieldTick = now;
    }
}

OSErr VCacheManager::Flush() {
    fSlowDown = 1;
    if (!fDb.fDataChanged || gCacheFlushInProgress) return noErr;
    const int32_t savedSegment = fDb.fCurrentSegment;
    const FSIORefNum savedFile = fDb.fCurrentFile;
    const bool validating = StorageProcessServices().CommittingTransaction();
    fStartTick = fLastYieldTick = TickCount();
    fBuffer = new VCacheWriteBuffer(this, fDb);
    fDb.fFlush.fBytesWritten = 0;
    gCacheFlushInProgress = true;
    fDb.fFlush.fError = noErr;
    OSErr err = WriteConsistencyState(
        fDb, validating ? kConsistencyValidating : kConsistencyFlushing, fDb.fHeader.fReserved6);
    if (err != noErr) {
        // Nothing is written while the file cannot be marked as being written.
        fDb.fFlush.fError = err;
        fRoundFailed = true;
    }
    while (!fRoundFailed) {
        Round();
        if (fRoundFailed || (!fDb.fDataChanged && !fSkipped)) break;
        // Something was skipped and no other process could run to give it back: nothing
        // changes by repeating; the cache stays dirty for the next flush.
        if (fSkipped && !fDb.fDataChanged && !fOthersRan) {
            fDb.fDataChanged = true;
            break;
        }
    }
    if (!fRoundFailed) WriteHeaders();
    if (fBuffer) {
        Failed(fBuffer->WriteOut());
        delete fBuffer;
        fBuffer = nullptr;
    }
    gCacheFlushInProgress = false;
    if (fRoundFailed) {
        // The round cleared the dirty flag; the failed item is still marked and must be written
        // by a later flush. The state stays 6 (or 7): the file was not completely written.
        fDb.fDataChanged = true;
    } else {
        // What the flush wrote reaches the disk before the file is called consistent.
        FlushDatabaseVolumes(&fDb);
        err = WriteConsistencyState(fDb, validating ? kConsistencyValidated : kConsistencyClean,
                                    fDb.fHeader.fReserved6);
        if (err != noErr) {
            fDb.fFlush.fError = err;
            fDb.fDataChanged = true;
        }
    }
    fDb.fCurrentSegment = savedSegment;
    fDb.fCurrentFile = savedFile;
    fStep = 0;
    fSlowDown = 0;
    ++fDb.fFlush.fCount;
    SetEngineError(fDb.fFlush.fError);
    return fDb.fFlush.fError;
}

void VCacheManager::Round() {
    fDb.fFlush.fSomethingWritten = false;
    fDb.fDataChanged = false;
    fDb.fFlush.fError = noErr;
    fSkipped = false;
    fRoundFailed = false;
    fStep = 1;
    FreedRecordSpaces();
    fStep = 2;
    Records();
    if (!fRoundFailed) {
        fStep = 3;
        IndexPages();
    }
    if (!fRoundFailed) {
        fStep = 4;
        RecordAddressTables();
    }
    if (!fRoundFailed) {
        fStep = 5;
        IndexAddressTables();
    }
    if (!fRoundFailed) {
        fStep = 6;
        IndexDescriptors();
    }
    fStep = 7;
    Segments();
    if (fBuffer) Failed(fBuffer->WriteOut());
    if (!fDb.fFlush.fSomethingWritten) fDb.fFlush.fFinished = true;
    fOthersRan = false;
    if (fSkipped && !fDb.fDataChanged) fOthersRan = StorageProcessServices().YieldNow();
    if (fSlowDown < kFlushSlowDownLimit) fSlowDown *= 2;
}

// Step 1: the first 4 bytes at every freed record address that is still free are zeroed, so
// that a later scan does not take the old block for a record.
void VCacheManager::FreedRecordSpaces() {
    static const uint8_t kZeros[4] = {0, 0, 0, 0};
    for (int32_t t = 1; t <= TableListCount(fDb.fTableList); ++t) {
        if (StorageLockIsSet(StorageLockArray::kFlushTables, t)) {
            fSkipped = true;
            continue;
        }
        TableEntry* te = GetTableEntry(fDb.fTableList, t);
        Handle list = TableRef(te->fFreedAddresses);
        const int32_t count = te->fFreedAddressCount;
        te->fFreedAddresses = 0;
        te->fFreedAddressCount = 0;
        if (!list) continue;
        const int32_t held = CacheGetHandleSize(list) / int32_t(sizeof(DataAddress));
        std::vector<DataAddress> addresses(size_t(std::clamp(count, 0, std::max(held, 0))));
        if (!addresses.empty())
            std::memcpy(addresses.data(), *list, addresses.size() * sizeof(DataAddress));
        fDb.fFlush.fFlushedBytes += CacheBlockFootprint(list);
        CacheDisposeHandle(list);
        std::sort(addresses.begin(), addresses.end());
        for (DataAddress address : addresses) {
            if (!IsValidDataAddress(address, DataSegmentCount(fDb))) continue;
            const int32_t segment = DataAddressSegmentIndex(address) + 1;
            // A segment another process allocates in is left alone: the address is dropped.
            if (StorageLockIsSet(StorageLockArray::kSegment, segment)) continue;
            if (!IsRangeFree(fDb, address, 4)) continue;
            const OSErr err =
                Write(address, nullptr, VCacheWriteBuffer::ItemKind::kRecordImage, kZeros, 4);
            if (err != noErr) {
                Failed(err);
                return;
            }
        }
    }
}

// Step 2: the modified record images that are not being saved, by data address.
void VCacheManager::Records() {
    std::vector<RecordItem> items;
    struct Collect {
        std::vector<RecordItem>* items;
        bool* skipped;
        int16_t table;
    };
    for (int32_t t = 1; t <= TableListCount(fDb.fTableList); ++t) {
        Collect collect{&items, &fSkipped, int16_t(t)};
        ForEachCachedRecordImage(
            fDb, int16_t(t),
            [](int32_t n, Handle block, void* context) {
                auto* c = static_cast<Collect*>(context);
                const uint8_t flags = uint8_t((*block)[0]);
                if ((flags & kCachedImageBeingSaved) != 0) {
                    *c->skipped = true;
                    return;
                }
                if ((flags & kCachedImageModified) == 0) return;
                const DataAddress address =
                    LoadS32Native(reinterpret_cast<const uint8_t*>(*block) + 2);
                c->items->push_back(RecordItem{address, n, c->table});
            },
            &collect);
    }
    std::stable_sort(items.begin(), items.end(), [](const RecordItem& a, const RecordItem& b) {
        return a.fAddress < b.fAddress;
    });
    const uint16_t date = TodaysDateWord();
    int32_t written = 0;
    for (const RecordItem& item : items) {
        Handle block = FindCachedRecordImage(fDb, item.fRecord, item.fTable);
        if (!block) continue;
        if (block == gFlushBlockBeingWritten) {
            fSkipped = true;
            continue;
        }
        const uint8_t flags = uint8_t((*block)[0]);
        if ((flags & (kCachedImageModified | kCachedImageBeingSaved)) != kCachedImageModified) {
            if (flags & kCachedImageBeingSaved) fSkipped = true;
            continue;
        }
        const int32_t length = CacheGetHandleSize(block) - kCachedImagePrefixSize;
        if (length < 0) continue;
        gFlushBlockBeingWritten = block;
        CacheHLock(block);
        const auto* image = reinterpret_cast<const uint8_t*>(*block) + kCachedImagePrefixSize;
        const DataAddress address = LoadS32Native(reinterpret_cast<const uint8_t*>(*block) + 2);
        uint8_t header[kRecordBlockHeaderSize];
        Store16Native(header, kRecordTagWritten);
        Store16Native(header + 2, RecordImageChecksum(image, length, RecordBlockOrder::kHost));
        Store16Native(header + 4, date);
        Store32Native(header + 6, RecordBlockKey(item.fRecord, item.fTable));
        Store32Native(header + 10, uint32_t(length));
        const OSErr err = Write(address, block, VCacheWriteBuffer::ItemKind::kRecordImage, header,
                                kRecordBlockHeaderSize, image, length);
        CacheHUnlock(block);
        gFlushBlockBeingWritten = nullptr;
        if (err != noErr) {
            Failed(err);
            return;
        }
        if (++written % 4 == 0) StepPoint();
    }
}

// Step 3: the index pages that await the flush and are not in use, by data address, each in
// the file's order.
void VCacheManager::IndexPages() {
    std::vector<PageItem> items;
    struct Collect {
        std::vector<PageItem>* items;
        bool* skipped;
        int16_t index;
    };
    const int32_t indexes = IndexDescriptorCount(fDb.fIndexDescriptors);
    for (int32_t i = 1; i <= indexes; ++i) {
        Collect collect{&items, &fSkipped, int16_t(i)};
        ForEachCachedIndexPage(
            fDb, int16_t(i),
            [](int32_t p, Handle block, void* context) {
                auto* c = static_cast<Collect*>(context);
                const IndexPageHeader* h = IndexPageHead(block);
                if (!h->fFlushPending) return;
                if (h->fUseCount > 0) {
                    *c->skipped = true;
                    return;
                }
                c->items->push_back(PageItem{h->fDiskAddress, p, c->index});
            },
            &collect);
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const PageItem& a, const PageItem& b) { return a.fAddress < b.fAddress; });
    for (const PageItem& item : items) {
        Handle block = FindCachedIndexPage(fDb, item.fPage, item.fIndex, false);
        if (!block || !IndexPageHead(block)->fFlushPending) continue;
        if (IndexPageHead(block)->fUseCount > 0 || block == gFlushBlockBeingWritten) {
            fSkipped = true;
            continue;
        }
        const DataAddress address = IndexPageHead(block)->fDiskAddress;
        if (address <= 0) {
            Failed(SetEngineError(-10500));
            return;
        }
        gFlushBlockBeingWritten = block;
        CacheHLock(block);
        std::vector<uint8_t> image(size_t(IndexPageImageSize(block)));
        StoreIndexPageImage(block, fDb.fNative, image.data());
        const OSErr err = Write(address, block, VCacheWriteBuffer::ItemKind::kIndexPage,
                                image.data(), int32_t(image.size()));
        CacheHUnlock(block);
        gFlushBlockBeingWritten = nullptr;
        if (err != noErr) {
            Failed(err);
            return;
        }
        StepPoint();
    }
}

// Step 4: the changed record address pages and directories of every table.
void VCacheManager::RecordAddressTables() {
    for (int32_t t = 1; t <= TableListCount(fDb.fTableList); ++t) {
        const TableEntry* te = GetTableEntry(fDb.fTableList, t);
        if (!te->fAddressDirectory) continue;
        if (StorageLockIsSet(StorageLockArray::kRecordAddress, t) ||
            StorageLockIsSet(StorageLockArray::kRecordAddress2, t)) {
            fSkipped = true;
            continue;
        }
        if (fBuffer) Failed(fBuffer->WriteOut());
        if (fRoundFailed) return;
        Failed(WriteRecordAddressTables(fDb, int16_t(t)));
        if (fRoundFailed) return;
        StepPoint();
    }
}

// Step 5: the changed page-address pages and directories of every index not deleted.
void VCacheManager::IndexAddressTables() {
    for (int32_t i = 1; i <= IndexDescriptorCount(fDb.fIndexDescriptors); ++i) {
        const IndexDescriptor* d = GetIndexDescriptor(fDb.fIndexDescriptors, i);
        if (d->fKeyType == kDeletedIndexKeyType || !d->fCachedDirectory) continue;
        if (StorageLockIsSet(StorageLockArray::kIndexPageAddress, i) ||
            StorageLockIsSet(StorageLockArray::kIndexPageAddress2, i)) {
            fSkipped = true;
            continue;
        }
        if (fBuffer) Failed(fBuffer->WriteOut());
        if (fRoundFailed) return;
        Failed(WriteIndexAddressTables(fDb, int16_t(i)));
        if (fRoundFailed) return;
        StepPoint();
    }
}

// Step 6: each changed descriptor at its place in the descriptor array.
void VCacheManager::IndexDescriptors() {
    if (!fDb.fDirectory) return;
    TableDirectoryHeader header;
    LoadTableDirectoryHeader(reinterpret_cast<const uint8_t*>(*fDb.fDirectory), &header);
    const int32_t count = IndexDescriptorCount(fDb.fIndexDescriptors);
    for (int32_t i = 1; i <= count; ++i) {
        IndexDescriptor* d = GetIndexDescriptor(fDb.fIndexDescriptors, i);
        if (!(d->fFlags & kIndexDescriptorChanged)) continue;
        if (StorageLockIsSet(StorageLockArray::kIndex, i)) {
            fSkipped = true;
            continue;
        }
        if (i > header.fIndexCount) {
            // The array in the file does not hold this descriptor: a damaged directory.
            Failed(SetEngineError(paramErr));
            return;
        }
        uint8_t bytes[kIndexDescriptorSize];
        OSErr err = WriteIndexDescriptorBytes(*d, fDb.fNative, bytes);
        if (err == noErr)
            err = WriteAtDataAddress(fDb, header.fIndexTable, (i - 1) * kIndexDescriptorSize, bytes,
                                     kIndexDescriptorSize);
        if (err != noErr) {
            Failed(err);
            return;
        }
        d = GetIndexDescriptor(fDb.fIndexDescriptors, i);
        d->fFlags = uint8_t(d->fFlags & ~kIndexDescriptorChanged);
    }
}

// Step 7: the modified bitmap pages and the changed bitmap page tables of every open segment.
void VCacheManager::Segments() {
    for (int32_t n = 1; n <= DataSegmentCount(fDb); ++n) {
        const DataSegment* segment = GetDataSegment(fDb, n);
        if (!segment->fOpen || segment->fFile == 0) continue;
        if (StorageLockIsSet(StorageLockArray::kSegment, n)) {
            fSkipped = true;
            continue;
        }
        if (fBuffer) Failed(fBuffer->WriteOut());
        const OSErr err = WriteSegmentBitmaps(fDb, n);
        if (err != noErr) {
            Failed(err);
            return;
        }
    }
}

// The segment records, and the table directory: all of it when its entries changed, else its
// header alone.
void VCacheManager::WriteHeaders() {
    if (fBuffer) Failed(fBuffer->WriteOut());
    if (fRoundFailed) return;
    if (fDb.fSegmentEndChanged) {
        const OSErr err = WriteSegmentTable(fDb);
        if (err != noErr) {
            Failed(err);
            return;
        }
        fDb.fSegmentEndChanged = false;
        for (int32_t n = 1; n <= DataSegmentCount(fDb); ++n)
            GetDataSegment(fDb, n)->fEndChanged = false;
    }
    if (!fDb.fDirectory) return;
    if (fDb.fDirectoryChanged) {
        const OSErr err = WriteTableDirectory(fDb);
        if (err != noErr) {
            Failed(err);
            return;
        }
        fDb.fDirectoryChanged = false;
    } else {
        Failed(WriteTableDirectoryHeader(fDb));
    }
}

// --- requests ---

void FlushDatabaseCache(DataFileContext& db, bool forced) {
    if (!db.fDataChanged) return;
    ++db.fStatistics.fFlushRequests;
    if (forced) {
        if (gCurrentManager && gCurrentManager->Step() != 0) return;
        VCacheManager manager(db);
        manager.Flush();
        return;
    }
    StorageProcessServices().WakeCacheProcess();
}
