/*
 * Gives the tree code the pages of one index at a time. BeginIndexAccess takes the index and
 * copies its descriptor's values into the process state; pages are then loaded or made, changed,
 * placed and released, and EndIndexAccess gives the index back. A load looks in the cache first,
 * then tries one read for several neighbouring pages, then reads the page alone. In private mode
 * new pages live in a map for each index, under numbers from kFirstPrivateIndexPage up, and get no
 * space in the file. Cache blocks and descriptors can move, so their pointers are fetched again
 * after calls that may allocate.
 */
#include "storage/internal/btree/IndexPageAccess.h"

#include <kzmac/KzAssert.h>
#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

// A current index of 0 means that no index is held; BeginIndexAccess relies on it.
IndexProcessState gIndexProcessState = {};

namespace {

IndexProcessState& State() {
    return gIndexProcessState;
}

// The stored number may carry a minus sign, which is dropped here; 0 still means none.
int16_t Current() {
    return static_cast<int16_t>(std::abs(State().fCurrentIndex));
}

// The read-ahead buffer of the run, and whether it is out.
struct {
    // Made on the first request and then kept for later reads.
    Ptr buffer = nullptr;
    bool taken = false;
} gReadAhead;

// Rounds up, so one byte over a full block counts as two blocks. Space is allocated and freed by
// this count, and both sides must use the same rounding.
int32_t Blocks(int32_t bytes) {
    return (bytes + kIndexPageBlock - 1) / kIndexPageBlock;
}

// --- the private page maps ---

uint32_t* MapRefs() {
    return State().fTransactionPageMaps ? reinterpret_cast<uint32_t*>(*State().fTransactionPageMaps)
                                        : nullptr;
}

// Null for an index number outside the list and for an index that has no map yet.
Handle MapOf(int16_t index) {
    if (index < 1 || index > State().fTransactionMapCount || !MapRefs()) return nullptr;
    return FromRef32As<char*>(MapRefs()[index - 1]);
}

int32_t MapSlots(Handle map) {
    return map ? GetHandleSize(map) / 4 : 0;
}

// Valid only until the map is resized; the callers therefore call it afresh at each access.
uint32_t* Slots(Handle map) {
    return reinterpret_cast<uint32_t*>(*map);
}

// The map of index i, made when missing; null without memory.
Handle EnsureMap(int16_t index) {
    // Lengthens the list of maps up to this index when needed, then makes an empty map. The list's
    // count is raised only after the memory is there, so a failure leaves the list usable.
    IndexProcessState& s = State();
    if (index > s.fTransactionMapCount) {
        if (!s.fTransactionPageMaps) {
            s.fTransactionPageMaps = NewHandleClear(index * 4);
            if (!s.fTransactionPageMaps) return nullptr;
        } else {
            SetHandleSize(s.fTransactionPageMaps, index * 4);
            if (MemError() != noErr) return nullptr;
            // Added references must be 0, because any other value is taken for a map. Going from 2
            // to 5 entries clears 12 bytes from offset 8.
            std::memset(*s.fTransactionPageMaps + s.fTransactionMapCount * 4, 0,
                        size_t(index - s.fTransactionMapCount) * 4);
        }
        s.fTransactionMapCount = index;
    }
    if (Handle map = MapOf(index)) return map;
    Handle map = NewHandle(0);
    if (!map) return nullptr;
    MapRefs()[index - 1] = ToRef32(map);
    return map;
}

// Enters a private page: its number, or -1 (-108 or -9997 in *err).
int32_t AddPrivatePage(int16_t index, Handle page, OSErr* err) {
    Handle map = EnsureMap(index);
    if (!map) {
        *err = memFullErr;
        return -1;
    }
    // The first empty slot is used again before the map grows, so the number of a freed private
    // page can come back for another page. With slots 0 and 2 filled, the new page gets
    // kFirstPrivateIndexPage + 1.
    const int32_t slots = MapSlots(map);
    int32_t slot = 0;
    while (slot < slots && Slots(map)[slot] != 0)
        ++slot;
    if (slot == slots) {
        if (slots >= kMaxIndexPages) {
            *err = -9997;
            return -1;
        }
        SetHandleSize(map, (slots + 1) * 4);
        if (MemError() != noErr) {
            *err = memFullErr;
            return -1;
        }
    }
    // The slot address is taken after the resize, which may have moved the map.
    Slots(map)[slot] = ToRef32(page);
    return kFirstPrivateIndexPage + slot;
}

// The slot is emptied but the map does not shrink, since the position of a slot is the page's
// number. Disposing the block is left to the caller.
void RemovePrivatePage(int16_t index, int32_t p) {
    Handle map = MapOf(index);
    const int32_t slot = p - kFirstPrivateIndexPage;
    if (map && slot >= 0 && slot < MapSlots(map)) Slots(map)[slot] = 0;
}

// --- the page image readers ---

int32_t Span(int64_t bytes, int32_t granule) {
    // Computed in 64 bits and capped, so a large size cannot overflow. With a granule of 512, 700
    // bytes span 1024. The granule must be at least 1.
    const int64_t spanned = (bytes + granule - 1) / granule * granule;
    return spanned > INT32_MAX ? INT32_MAX : static_cast<int32_t>(spanned);
}

int16_t Load16(const uint8_t* p, bool native) {
    return native ? LoadS16Native(p) : static_cast<int16_t>(__builtin_bswap16(LoadU16Native(p)));
}

// Enters a page read from the file: registered, or kept as a private copy when that fails.
// A copy that another read entered meanwhile wins: the new block is freed then.
Handle EnterReadPage(DataFileContext& db, int32_t p, Handle block, bool wanted) {
    const int16_t index = Current();
    if (Handle other = FindCachedIndexPage(db, p, index, true)) {
        DisposeIndexPage(block);
        if (!wanted) return nullptr;
        // The freed block carried the caller's use count, so the page that stays is counted
        // instead. A page read only as a neighbour adds no use.
        ++IndexPageHead(other)->fUseCount;
        return other;
    }
    if (RegisterIndexPage(db, p, index, block)) return block;
    // A neighbour that cannot be registered is simply dropped. The wanted page is still handed
    // out, as a private copy that ReleaseIndexPage disposes outside private mode.
    if (!wanted) {
        DisposeIndexPage(block);
        return nullptr;
    }
    IndexPageHead(block)->fUsage = kIndexPageUsagePrivateCopy;
    return block;
}

// A page of the run with the address and size of its space in the file, which can be larger than
// its image.
struct RunPage {
    int32_t fPage;
    DataAddress fAddress;
    int32_t fSize;
};

// The neighbour q of the run, when it is not cached and its space lies at offset in the
// segment; false otherwise.
bool Neighbour(DataFileContext& db, int32_t q, int32_t segmentIndex, RunPage* out) {
    // A page that is already cached ends the run, because its cached state may be newer than the
    // image in the file.
    if (FindCachedIndexPage(db, q, Current(), false)) return false;
    DataAddress a = 0;
    int32_t size = 0;
    // A free page has a link of zero or less in place of an address, so it cannot join a run
    // either.
    if (PeekIndexPageAddress(db, q, Current(), &a, &size) != noErr || a <= 0 || size <= 4)
        return false;
    if (DataAddressSegmentIndex(a) != segmentIndex) return false;
    *out = RunPage{q, a, size};
    return true;
}

// Reads the wanted page p (at address, space size) with the pages laid out before or after it
// in one read. False when it declines; otherwise true with the page or the error.
bool ReadIndexPagesAhead(DataFileContext& db, int32_t p, DataAddress address, int32_t size,
                         Handle* page, OSErr* err) {
    *page = nullptr;
    *err = noErr;
    // Each false from here on means that nothing was delivered, and LoadPage then reads the page
    // alone.
    if (size <= 4 || !IsValidDataAddress(address, DataSegmentCount(db))) return false;
    const int32_t segmentIndex = DataAddressSegmentIndex(address);
    const int32_t granule = std::max(db.fSegments[segmentIndex].fBlockSize, int32_t{1});
    const IndexDescriptor* d = CurrentIndexDescriptor(db);
    if (!d) return false;
    std::vector<RunPage> run{RunPage{p, address, size}};
    int64_t bytes = Span(size, granule);
    // A page whose span would fill the buffer is not worth a run and is left to the single read.
    if (bytes >= kReadAheadBufferSize) return false;
    if (IndexTableServices().TableAllowsReadAhead(d->fTable)) {
        const int32_t pageCount = d->fPageCount;
        // The next page must begin exactly where the spans so far end. With a granule of 512, a
        // page of 700 bytes at offset 1024 ends its span at 2048, so page p + 1 joins only if it
        // starts there.
        int64_t end = DataAddressOffset(address) + bytes;
        RunPage next;
        for (int32_t q = p + 1; q < pageCount && int32_t(run.size()) < kReadAheadMaxPages; ++q) {
            if (!Neighbour(db, q, segmentIndex, &next) || DataAddressOffset(next.fAddress) != end)
                break;
            const int32_t span = Span(next.fSize, granule);
            if (bytes + span >= kReadAheadBufferSize) break;
            run.push_back(next);
            bytes += span;
            end += span;
        }
        // Extends the run to lower page numbers when the process has asked for that direction.
        // Such a page must end exactly where the run starts, and page 0 is not taken this way.
        if (State().fReadAheadDown) {
            int64_t start = DataAddressOffset(address);
            for (int32_t q = p - 1; q >= 1 && int32_t(run.size()) < kReadAheadMaxPages; --q) {
                if (!Neighbour(db, q, segmentIndex, &next)) break;
                const int32_t span = Span(next.fSize, granule);
                if (DataAddressOffset(next.fAddress) + int64_t{span} != start) break;
                if (bytes + span >= kReadAheadBufferSize) break;
                // Put in front so that the run stays in file order: the read starts at the address
                // of the first element, and the images are walked in the same order.
                run.insert(run.begin(), next);
                bytes += span;
                start -= span;
            }
        }
    }
    Ptr buffer = AcquireReadAheadBuffer();
    if (!buffer) return false;
    // Counts read operations; the pages gained from them are counted separately below.
    ++db.fStatistics.fIndexPageReads;
    *err =
        ReadDataAtAddress(db, buffer, static_cast<int32_t>(bytes), run.front().fAddress, 0, true);
    // A failed read answers true with the error, so LoadPage does not try the page a second time.
    if (*err != noErr) {
        GiveBackReadAheadBuffer(buffer);
        return true;
    }
    const auto* image = reinterpret_cast<const uint8_t*>(buffer);
    const bool native = db.fNative;
    const uint8_t keyType = State().fKeyType;
    const int32_t capacity = State().fCapacity;
    int64_t at = 0;
    bool delivered = false;
    OSErr wantedErr = noErr;
    for (const RunPage& rp : run) {
        const bool wanted = rp.fPage == p;
        const uint8_t* img = image + at;
        const int32_t spanned = Span(rp.fSize, granule);
        // Advanced before any check can skip the page; otherwise the images of the later pages
        // would be looked for at the wrong place.
        at += spanned;
        const int32_t d16 = Load16(img, native);
        const int32_t n = Load16(img + 2, native);
        // A damaged neighbour is skipped without an error. Only damage to the wanted page is
        // remembered for the answer.
        if (n < 0 || n > capacity) {
            if (wanted) wantedErr = kErrIndexPageDamaged;
            continue;
        }
        // The image length is the head, the data and 4 bytes for each key. If it exceeds the
        // page's space before the wanted page was delivered, the whole attempt is declined;
        // afterwards the rest of the run is dropped and the result stands.
        if (int64_t{kIndexImageHeadSize} + d16 + 4 * int64_t{n} > rp.fSize) {
            if (delivered) break;
            GiveBackReadAheadBuffer(buffer);
            return false;
        }
        const OSErr checked = CheckIndexPageImage(img, spanned, native, keyType, capacity,
                                                  CurrentIndexDescriptor(db)->fPageCount, rp.fSize);
        if (checked != noErr) {
            if (wanted) wantedErr = checked;
            continue;
        }
        Handle block = NewIndexPageFromImage(img, native, keyType, rp.fAddress, false);
        if (!block) {
            if (wanted) wantedErr = memFullErr;
            continue;
        }
        ++db.fStatistics.fIndexPagesRead;
        IndexPageHeader* h = IndexPageHead(block);
        // The wanted page is handed out with one use. Neighbours enter the cache with usage 1 and
        // no holder, so AdjustIndexPageUsage may change theirs at once.
        h->fUsage = wanted ? 0 : 1;
        h->fUseCount = wanted ? 1 : 0;
        // EnterReadPage may free the block, so only its answer is used from here on.
        Handle entered = EnterReadPage(db, rp.fPage, block, wanted);
        if (wanted) {
            *page = entered;
            delivered = true;
        }
    }
    // Once the wanted page was delivered, nothing that happened to its neighbours counts. Without
    // it and without a recorded error, the answer is a damaged page.
    GiveBackReadAheadBuffer(buffer);
    *err = delivered ? OSErr(noErr) : wantedErr != noErr ? wantedErr : kErrIndexPageDamaged;
    return true;
}

// Reads page p alone: its head first, checked, then the rest of its image.
OSErr ReadIndexPage(DataFileContext& db, int32_t p, DataAddress address, int32_t size,
                    Handle* page) {
    *page = nullptr;
    const bool native = db.fNative;
    const int32_t capacity = State().fCapacity;
    // The head alone tells how long the image is, so it is read and checked before memory for the
    // whole is taken.
    uint8_t head[kIndexImageHeadSize];
    ++db.fStatistics.fIndexPageReads;
    OSErr err = ReadDataAtAddress(db, head, sizeof head, address, 0, true);
    if (err != noErr) return err;
    const int32_t d = Load16(head, native);
    const int32_t n = Load16(head + 2, native);
    // The capacity limits the key count, so a damaged head cannot ask for an oversized image.
    if (n < 0 || n > capacity || d < 0) return kErrIndexPageDamaged;
    // A data size of 300 with 10 keys gives the head size plus 340 bytes, which must fit into the
    // page's space.
    const int64_t bytes = int64_t{kIndexImageHeadSize} + d + 4 * int64_t{n};
    if (bytes > size) return kErrIndexPageDamaged;
    std::vector<uint8_t> image(static_cast<size_t>(bytes));
    std::memcpy(image.data(), head, sizeof head);
    if (bytes > kIndexImageHeadSize) {
        // Continues behind the head, which has been copied into the image already.
        err = ReadDataAtAddress(db, image.data() + kIndexImageHeadSize,
                                static_cast<int32_t>(bytes - kIndexImageHeadSize), address,
                                kIndexImageHeadSize, true);
        if (err != noErr) return err;
    }
    err = CheckIndexPageImage(image.data(), static_cast<int32_t>(bytes), native, State().fKeyType,
                              capacity, CurrentIndexDescriptor(db)->fPageCount, size);
    if (err != noErr) return err;
    Handle block = NewIndexPageFromImage(image.data(), native, State().fKeyType, address, true);
    if (!block) return memFullErr;
    ++db.fStatistics.fIndexPagesRead;
    IndexPageHead(block)->fUseCount = 1;
    *page = EnterReadPage(db, p, block, true);
    return noErr;
}

// Common path of both load calls. A page that is returned has had its use count raised and its
// changed mark cleared; null means that the error has been reported.
Handle LoadPage(DataFileContext& db, int32_t p, bool counted) {
    IndexProcessState& s = State();
    // Each load starts with a clean mark, so its own error is alerted even if an earlier call
    // reported one.
    s.fReported = 0;
    const int16_t index = Current();
    IndexDescriptor* d = CurrentIndexDescriptor(db);
    KZ_ASSERT(d, "a page is loaded inside BeginIndexAccess and EndIndexAccess");
    if (!d) {
        ReportIndexError(paramErr, true);
        return nullptr;
    }
    // Private numbers are looked up in the map of the index and are refused outside private mode;
    // they have no address in the file.
    if (p >= kFirstPrivateIndexPage) {
        Handle page = s.fPrivateMode ? FindPrivateIndexPage(index, p) : nullptr;
        if (!page) {
            ReportIndexError(kErrIndexPagePrivate, true);
            return nullptr;
        }
        IndexPageHeader* h = IndexPageHead(page);
        ++h->fUseCount;
        // PlaceIndexPage ignores a page without this mark, so a page that is only read causes no
        // work.
        h->fChanged = 0;
        return page;
    }
    const bool sequential = s.fSequentialScan != 0;
    Handle page = FindCachedIndexPage(db, p, index, counted && !sequential);
    // A page that is being written is not handed out. After the wait it is looked up again,
    // because it may have left the cache meanwhile.
    if (page && page == gFlushBlockBeingWritten) {
        StorageProcessServices().WaitWhileFlushing(page);
        page = FindCachedIndexPage(db, p, index, false);
    }
    if (page) {
        IndexPageHeader* h = IndexPageHead(page);
        SetEngineError(noErr);
        ++h->fUseCount;
        h->fChanged = 0;
        // A sequential scan lowers the usage of the pages it passes, but not below 1: 4 becomes 3
        // and 1 stays 1.
        if (sequential && h->fUsage > 1) --h->fUsage;
        return page;
    }
    // In private mode ordinary pages must be in the cache already; none is read from the file.
    if (s.fPrivateMode) {
        ReportIndexError(kErrIndexPagePrivate, true);
        return nullptr;
    }
    int32_t size = 0;
    const DataAddress address = GetIndexPageAddress(db, p, index, &size);
    // The error was shown by the lookup, so it is only marked as reported and the engine error is
    // cleared.
    if (address == kAddressError) {
        // The page-address lookup has shown its error.
        s.fReported = 1;
        SetEngineError(noErr);
        return nullptr;
    }
    if (address <= 0) {
        ReportIndexError(kErrIndexPageNoAddress, true);
        return nullptr;
    }
    OSErr err = noErr;
    // False means that the run was declined, not that it failed; only then is the page read alone.
    if (!ReadIndexPagesAhead(db, p, address, size, &page, &err))
        err = ReadIndexPage(db, p, address, size, &page);
    if (err != noErr || !page) {
        ReportIndexError(err != noErr ? err : kErrIndexPageDamaged, true);
        return nullptr;
    }
    IndexPageHead(page)->fKeyType = CurrentIndexDescriptor(db)->fKeyType;
    SetEngineError(noErr);
    return page;
}

// Data-file space for a page: 0 or less when none (the error then reported: -9999 alerted
// once, retried while segments are added, or the allocator's own error).
DataAddress AllocatePageSpace(DataFileContext& db, int32_t bytes, OSErr* err) {
    *err = noErr;
    // Tries again only if the number of segments changed during the attempt, that is, if there is
    // new space to try. Errors other than a lack of space end the loop at once and are left for
    // the caller to report.
    for (;;) {
        const int32_t segments = DataSegmentCount(db);
        // Cleared so that an error left from earlier is not taken for the allocator's.
        gLastError = noErr;
        const DataAddress a = AllocateDataSpaceOrGrow(db, bytes, 0, kSelectorAnySegment);
        if (a > 0) return a;
        *err = gLastError != noErr ? gLastError : OSErr(kErrNoDataSpace);
        if (*err != kErrNoDataSpace) return -1;
        if (!State().fReported) {
            StorageAlertServices().ErrorAlertIndexPage(kAlertContextIndexPageSpace, kErrNoDataSpace,
                                                       false);
            State().fReported = 1;
        }
        // The alert has been given, so the caller gets a code that ReportIndexError does not alert
        // again.
        if (DataSegmentCount(db) == segments) {
            *err = kErrAlreadyReported;
            return -1;
        }
    }
}

} // namespace

// --- errors ---

void ReportIndexError(OSErr err, bool withAction) {
    // The storage flag is set in every case. The engine error and the alert come only with the
    // first report since fReported was cleared, so an error passed up through several calls is
    // shown once.
    IndexProcessState& s = State();
    gStorageFlag = 1;
    if (err != kErrAlreadyReported && !s.fReported) {
        SetEngineError(err);
        StorageAlertServices().ErrorAlertIndexPage(kAlertContextIndexPageSpace, err, withAction);
    }
    s.fReported = 1;
}

void ReportDamagedIndex() {
    ReportIndexError(kErrIndexPageDamaged, true);
}

// --- taking an index ---

bool BeginIndexAccess(DataFileContext& db, int16_t index) {
    // On success the index is marked in use, callbacks stay inhibited and the process state holds
    // its values; each success needs one EndIndexAccess. On failure nothing stays taken.
    if (index < 1 || index > IndexDescriptorCount(db.fIndexDescriptors)) return false;
    IndexProcessState& s = State();
    KZ_ASSERT(s.fCurrentIndex == 0, "an index is taken while another one is held");
    if (s.fCurrentIndex != 0) return false;
    // The page capacity is twice this value, so a half size out of range would make every check of
    // a key count meaningless.
    const uint8_t half = GetIndexDescriptor(db.fIndexDescriptors, index)->fHalfPageSize;
    if (half < kMinHalfPageSize || half > kMaxHalfPageSize) {
        // The index is made the current one just for the report and is dropped again before
        // returning.
        s.fCurrentIndex = index;
        s.fReported = 0;
        ReportDamagedIndex();
        s.fCurrentIndex = 0;
        return false;
    }
    IStorageProcessServices& process = StorageProcessServices();
    // From here each failing exit has to take the inhibition back; after success EndIndexAccess
    // does it.
    process.ChangeCallbackInhibit(true);
    if (process.TransactionOpen() &&
        !EnsureTransactionIndexStates(IndexDescriptorCount(db.fIndexDescriptors))) {
        SetEngineError(memFullErr);
        process.ChangeCallbackInhibit(false);
        return false;
    }
    // The descriptor is fetched in each round, because its block can move while other processes
    // run.
    while (GetIndexDescriptor(db.fIndexDescriptors, index)->fUse > kIndexUseFree) {
        if (!process.YieldNow()) {
            // Nobody else can give the index back.
            process.ChangeCallbackInhibit(false);
            return false;
        }
    }
    IndexDescriptor* d = GetIndexDescriptor(db.fIndexDescriptors, index);
    d->fUse = kIndexInUse;
    TakeStorageLock(StorageLockArray::kIndex, index);
    s.fCurrentIndex = index;
    // A stored half size of 25 gives room for 50 keys.
    s.fCapacity = static_cast<int16_t>(2 * d->fHalfPageSize);
    // These three values also serve as the state before the access, with which EndIndexAccess
    // compares the descriptor.
    s.fPageCount = d->fPageCount;
    s.fRoot = d->fRoot;
    s.fFreeHead = d->fFreeHead;
    s.fKeyType = d->fKeyType;
    s.fReadAheadDown = 0;
    s.fSequentialScan = 0;
    ReleaseStorageLock(StorageLockArray::kIndex, index);
    return true;
}

// Does nothing when no index is held, so it may follow a failed BeginIndexAccess.
void EndIndexAccess(DataFileContext& db) {
    IndexProcessState& s = State();
    const int16_t index = Current();
    if (index == 0) return;
    s.fCurrentIndex = index;
    TakeStorageLock(StorageLockArray::kIndex, index);
    if (IndexDescriptor* d = GetIndexDescriptor(db.fIndexDescriptors, index)) {
        // NewIndexPage and FreeIndexPage change the descriptor itself, not the copies, so a
        // difference shows that it has to be written.
        if (d->fPageCount != s.fPageCount || d->fRoot != s.fRoot || d->fFreeHead != s.fFreeHead) {
            d->fFlags |= kIndexDescriptorChanged;
            db.fDataChanged = true;
        }
        // The mark is subtracted instead of clearing the field, so anything added on top of it
        // meanwhile is kept.
        if (d->fUse >= kIndexInUse) d->fUse = static_cast<uint8_t>(d->fUse - kIndexInUse);
    }
    ReleaseStorageLock(StorageLockArray::kIndex, index);
    s.fCurrentIndex = 0;
    StorageProcessServices().ChangeCallbackInhibit(false);
}

int16_t CurrentIndexNumber() {
    return Current();
}

// The pointer is good only until the descriptors' block can move; the functions below call this
// again after allocating.
IndexDescriptor* CurrentIndexDescriptor(DataFileContext& db) {
    return Current() == 0 ? nullptr : GetIndexDescriptor(db.fIndexDescriptors, Current());
}

// --- pages ---

Handle LoadIndexPage(DataFileContext& db, int32_t p) {
    return LoadPage(db, p, true);
}

// The page's use count rises as with LoadIndexPage, so it has to be released in the same way.
Handle LoadIndexPageQuietly(DataFileContext& db, int32_t p) {
    return LoadPage(db, p, false);
}

// Answers an empty leaf with one use and its number in *p, or null and -1 after reporting the
// error. Outside private mode, the block, its file space and its number are obtained in that order
// and given back if a later step fails.
Handle NewIndexPage(DataFileContext& db, int32_t* p) {
    IndexProcessState& s = State();
    s.fReported = 0;
    *p = -1;
    const int16_t index = Current();
    IndexDescriptor* d = CurrentIndexDescriptor(db);
    KZ_ASSERT(d, "a page is made inside BeginIndexAccess and EndIndexAccess");
    if (!d) {
        ReportIndexError(paramErr, false);
        return nullptr;
    }
    const uint8_t keyType = d->fKeyType;
    Handle page = CacheNewHandle(kIndexPageBlock, kCacheKindIndexPage);
    if (!page) {
        ReportIndexError(memFullErr, false);
        return nullptr;
    }
    std::memset(*page, 0, size_t(kIndexPageHeaderSize));
    IndexPageHeader* h = IndexPageHead(page);
    h->fKeyCount = 0;
    h->fLeftChild = -1;
    h->fDataSize = 0;
    // A new page counts as changed, so the first PlaceIndexPage does not pass over it.
    h->fChanged = 1;
    // With this usage the page belongs to its holder alone: releasing it outside private mode
    // disposes the block.
    h->fUsage = kIndexPageUsagePrivateCopy;
    h->fDiskSize = kIndexImageHeadSize;
    h->fKeyType = keyType;
    h->fFlushPending = 1;
    h->fUseCount = 1;
    h->fDiskAddress = 0;
    Store16Native(IndexPageEntryArea(page), kIndexAlphaTableStart);

    if (s.fPrivateMode) {
        OSErr err = noErr;
        const int32_t number = AddPrivatePage(index, page, &err);
        if (number < 0) {
            DisposeIndexPage(page);
            ReportIndexError(err, false);
            return nullptr;
        }
        // Entering the page in the map can allocate memory, so the header is located again.
        h = IndexPageHead(page);
        // This usage keeps ReleaseIndexPage from disposing the block; the map owns it until it is
        // freed or the transaction's trees go.
        h->fUsage = kIndexPageUsagePrivateTree;
        h->fFlushPending = 0;
        *p = number;
        return page;
    }

    OSErr err = noErr;
    const DataAddress address = AllocatePageSpace(db, kIndexPageBlock, &err);
    if (address <= 0) {
        DisposeIndexPage(page);
        ReportIndexError(err, false);
        return nullptr;
    }
    d = CurrentIndexDescriptor(db);
    // A number from the chain of free pages comes first; only an empty chain extends the page
    // count. If the head is page 12 and its link is -7, the new page becomes 12 and page 7 the
    // next head.
    int32_t number = d->fFreeHead;
    int32_t next = -1;
    if (number == -1) {
        number = d->fPageCount;
        if (number >= kMaxIndexPages) err = kErrIndexPageNumber;
    } else if (number < 0 || number >= d->fPageCount) {
        err = kErrDamagedIndexAddress;
    } else {
        DataAddress link = 0;
        int32_t linkSize = 0;
        err = PeekIndexPageAddress(db, number, index, &link, &linkSize);
        if (err == noErr) {
            // The head must be a free page whose link names the next one or the end.
            if (link == kFreePageChainEnd)
                next = -1;
            else if (link < 0 && -link < CurrentIndexDescriptor(db)->fPageCount)
                next = -link;
            else
                err = kErrDamagedIndexAddress;
        }
    }
    if (err == noErr) {
        SetIndexPageAddress(db, number, index, address, kIndexPageBlock);
        // SetIndexPageAddress answers nothing, so its failure is read from the storage flag.
        if (gStorageFlag) err = kErrAlreadyReported;
    }
    if (err != noErr) {
        FreeDataSpace(db, address, kIndexPageBlock);
        DisposeIndexPage(page);
        ReportIndexError(err, false);
        return nullptr;
    }
    d = CurrentIndexDescriptor(db);
    // The count or the chain head changes last, so a failure above leaves the descriptor as it
    // was.
    if (d->fFreeHead == -1)
        ++d->fPageCount;
    else
        d->fFreeHead = next;
    IndexPageHead(page)->fDiskAddress = address;
    *p = number;
    return page;
}

// Settles the file space for a changed page and hands it to the cache for writing; the bytes
// themselves are written by WriteIndexPage. If it fails, the page keeps its changed mark and its
// old size and address.
void PlaceIndexPage(DataFileContext& db, int32_t p, Handle page) {
    IndexPageHeader* h = IndexPageHead(page);
    if (!h->fChanged) return;
    const int32_t oldSize = h->fDiskSize;
    const int32_t newSize = IndexPageImageSize(page);
    h->fDiskSize = static_cast<int16_t>(newSize);
    if (State().fPrivateMode || p >= kFirstPrivateIndexPage) {
        // Private pages are never written: only the changed mark goes.
        h->fChanged = 0;
        return;
    }
    const int16_t index = Current();
    OSErr err = noErr;
    // A page that still needs the same number of blocks stays where it is, even if its size
    // differs within them.
    if (Blocks(oldSize) == Blocks(newSize)) {
        h->fFlushPending = 1;
        if (!RegisterIndexPage(db, p, index, page)) err = memFullErr;
    } else {
        const int32_t bytes = Blocks(newSize) * kIndexPageBlock;
        const DataAddress address = AllocatePageSpace(db, bytes, &err);
        if (address > 0) {
            // The allocation may have moved the cache block, so the header is located again.
            h = IndexPageHead(page);
            const DataAddress oldAddress = h->fDiskAddress;
            h->fDiskAddress = address;
            h->fFlushPending = 1;
            if (!RegisterIndexPage(db, p, index, page)) {
                err = memFullErr;
            } else {
                SetIndexPageAddress(db, p, index, address, bytes);
                if (gStorageFlag) err = kErrAlreadyReported;
            }
            if (err == noErr) {
                // The old space is freed only after the new address is recorded, so the page has a
                // valid place throughout.
                if (oldAddress > 0)
                    FreeDataSpace(db, oldAddress, Blocks(oldSize) * kIndexPageBlock);
            } else {
                // The page keeps its old place on disk.
                IndexPageHead(page)->fDiskAddress = oldAddress;
                FreeDataSpace(db, address, bytes);
            }
        }
    }
    h = IndexPageHead(page);
    if (err == noErr) {
        h->fChanged = 0;
        db.fDataChanged = true;
    } else {
        // Later frees compute their length from this size, so it must match the space the page
        // really has.
        h->fDiskSize = static_cast<int16_t>(oldSize);
        ReportIndexError(err, false);
    }
}

// Drops one use and clears the caller's handle, so the page cannot be used by mistake afterwards.
// A null handle is accepted.
void ReleaseIndexPage(Handle* page) {
    if (!*page) return;
    IndexPageHeader* h = IndexPageHead(*page);
    // An unregistered copy is known to nobody else, so its block goes with the release. In private
    // mode the block stays and only the count drops.
    if (h->fUsage == kIndexPageUsagePrivateCopy && !State().fPrivateMode)
        DisposeIndexPage(*page);
    else if (h->fUseCount > 0)
        --h->fUseCount;
    *page = nullptr;
}

void DisposeIndexPage(Handle page) {
    CacheDisposeHandle(page);
}

// The caller must be the only holder; its handle is cleared at once. A private page just leaves
// its map, while an ordinary page gives up its space and joins the chain of free pages.
void FreeIndexPage(DataFileContext& db, int32_t p, Handle* page) {
    Handle block = *page;
    *page = nullptr;
    if (!block) return;
    const int16_t index = Current();
    KZ_ASSERT(IndexPageHead(block)->fUseCount <= 1, "a freed page has no other holder");
    if (p >= kFirstPrivateIndexPage) {
        RemovePrivatePage(index, p);
        DisposeIndexPage(block);
        return;
    }
    KZ_ASSERT(!State().fPrivateMode, "private mode frees only private pages");
    // A write in progress has to end before the block and its space go, and clearing the pending
    // mark keeps a new one from starting.
    StorageProcessServices().WaitWhileFlushing(block);
    IndexPageHeader* h = IndexPageHead(block);
    h->fFlushPending = 0;
    if (h->fDiskAddress > 0)
        FreeDataSpace(db, h->fDiskAddress, Blocks(h->fDiskSize) * kIndexPageBlock);
    // A registered page must also leave the page tree, so it is forgotten there; an unregistered
    // block is disposed directly.
    if (FindCachedIndexPage(db, p, index, false) == block)
        ForgetIndexPage(db, p, index);
    else
        DisposeIndexPage(block);
    IndexDescriptor* d = CurrentIndexDescriptor(db);
    // The old head is stored as a negative link in the page's address entry: with head 7, the
    // entry of p becomes -7, and p becomes the head. NewIndexPage undoes exactly this.
    const int32_t head = d->fFreeHead;
    SetIndexPageAddress(db, p, index, head == -1 ? kFreePageChainEnd : -head, 0);
    // If the link could not be stored, the head stays as it was; making p the head would cut off
    // the rest of the chain.
    if (gStorageFlag) {
        State().fReported = 1;
        return;
    }
    CurrentIndexDescriptor(db)->fFreeHead = p;
}

// Builds the image in the file's byte order and writes it at the page's address. The answer is the
// size of the cache block, or 0 for a page without an address; whether the write succeeded is told
// by the engine error alone.
int32_t WriteIndexPage(DataFileContext& db, Handle page, uint8_t keyType) {
    KZ_ASSERT(IndexPageHead(page)->fKeyType == keyType, "a page is written with its key type");
    const DataAddress address = IndexPageHead(page)->fDiskAddress;
    if (address <= 0) {
        SetEngineError(kErrIndexPageNoAddress);
        return 0;
    }
    std::vector<uint8_t> image(static_cast<size_t>(IndexPageImageSize(page)));
    StoreIndexPageImage(page, db.fNative, image.data());
    OSErr err = SeekDataAddress(db, address, 0);
    if (err == noErr)
        err = DataFileWrite(db, image.data(), static_cast<int32_t>(image.size()), db.fCurrentFile);
    SetEngineError(err);
    return CacheBlockFootprint(page);
}

// Changes the usage of the index's cached pages within 1 to 10: usage 9 with delta 3 becomes 10,
// and 2 with delta -5 becomes 1.
void AdjustIndexPageUsage(DataFileContext& db, int16_t index, int32_t delta) {
    struct Adjust {
        int32_t fDelta;
    } adjust{delta};
    ForEachCachedIndexPage(
        db, index,
        [](int32_t, Handle block, void* context) {
            // Blocks that are being written or resized are left alone.
            if (block == gFlushBlockBeingWritten || block == CacheHandleBeingResized()) return;
            IndexPageHeader* h = IndexPageHead(block);
            // Pages with a holder and pages with a usage of 0 or less keep their value.
            if (h->fUsage <= 0 || h->fUseCount != 0) return;
            const int32_t usage = h->fUsage + static_cast<Adjust*>(context)->fDelta;
            h->fUsage = static_cast<int16_t>(std::clamp(usage, 1, 10));
        },
        &adjust);
}

// The kept buffer goes to the first caller. A request made while it is out gets a block of its
// own, so two processes never read into the same memory. Null means no memory, and the read-ahead
// is then declined.
Ptr AcquireReadAheadBuffer() {
    if (!gReadAhead.taken) {
        if (!gReadAhead.buffer) gReadAhead.buffer = NewPtr(kReadAheadBufferSize);
        if (!gReadAhead.buffer) return nullptr;
        gReadAhead.taken = true;
        return gReadAhead.buffer;
    }
    return NewPtr(kReadAheadBufferSize);
}

// The kept buffer is only marked free again; an extra one is disposed.
void GiveBackReadAheadBuffer(Ptr buffer) {
    if (!buffer) return;
    if (buffer == gReadAhead.buffer)
        gReadAhead.taken = false;
    else
        DisposePtr(buffer);
}

// A buffer that is out is left alone, because a read may still be using it.
void DisposeReadAheadBuffer() {
    if (gReadAhead.buffer && !gReadAhead.taken) {
        DisposePtr(gReadAhead.buffer);
        gReadAhead.buffer = nullptr;
    }
}

// --- private mode and the transaction's trees ---

void SetIndexPrivateMode(bool on) {
    State().fPrivateMode = on ? 1 : 0;
}

// Null before the records are made and for an index beyond them. The pointer must not be kept
// across EnsureTransactionIndexStates, which can move the block.
TransactionIndexState* GetTransactionIndexState(int16_t index) {
    Handle states = State().fTransactionIndexes;
    if (!states || index < 1 ||
        index > GetHandleSize(states) / int32_t{sizeof(TransactionIndexState)})
        return nullptr;
    return reinterpret_cast<TransactionIndexState*>(*states) + (index - 1);
}

bool EnsureTransactionIndexStates(int32_t count) {
    IndexProcessState& s = State();
    const int32_t record = sizeof(TransactionIndexState);
    // Only records past the ones already held are filled in: going from 3 to 5 sets the two new
    // ones to an empty tree. The block never shrinks.
    const int32_t had = s.fTransactionIndexes ? GetHandleSize(s.fTransactionIndexes) / record : 0;
    if (had >= count) return true;
    if (!s.fTransactionIndexes) {
        s.fTransactionIndexes = NewHandle(count * record);
        if (!s.fTransactionIndexes) return false;
    } else {
        SetHandleSize(s.fTransactionIndexes, count * record);
        if (MemError() != noErr) return false;
    }
    // The records already held keep their trees.
    for (int32_t i = had; i < count; ++i)
        reinterpret_cast<TransactionIndexState*>(*s.fTransactionIndexes)[i] =
            TransactionIndexState{0, -1, -1};
    return true;
}

// Frees the pages, then their map, then the lists that refer to them. All fields are reset, so a
// second call does nothing.
void DisposeTransactionIndexTrees() {
    IndexProcessState& s = State();
    for (int16_t i = 1; i <= s.fTransactionMapCount; ++i) {
        Handle map = MapOf(i);
        if (!map) continue;
        for (int32_t slot = 0; slot < MapSlots(map); ++slot)
            if (Handle page = FromRef32As<char*>(Slots(map)[slot])) DisposeIndexPage(page);
        DisposeHandle(map);
    }
    if (s.fTransactionPageMaps) DisposeHandle(s.fTransactionPageMaps);
    if (s.fTransactionIndexes) DisposeHandle(s.fTransactionIndexes);
    s.fTransactionPageMaps = nullptr;
    s.fTransactionIndexes = nullptr;
    s.fTransactionMapCount = 0;
}

// Counts the filled slots only, whereas PrivateIndexPageSlots also includes the emptied ones and
// so bounds the page numbers in use.
int32_t CountPrivateIndexPages(int16_t index) {
    Handle map = MapOf(index);
    int32_t count = 0;
    for (int32_t slot = 0; slot < MapSlots(map); ++slot)
        if (Slots(map)[slot] != 0) ++count;
    return count;
}

int32_t PrivateIndexPageSlots(int16_t index) {
    return MapSlots(MapOf(index));
}

// Null for a number outside the map and for a page that was freed. The use count is not touched;
// LoadPage raises it.
Handle FindPrivateIndexPage(int16_t index, int32_t p) {
    Handle map = MapOf(index);
    const int32_t slot = p - kFirstPrivateIndexPage;
    if (!map || slot < 0 || slot >= MapSlots(map)) return nullptr;
    return FromRef32As<char*>(Slots(map)[slot]);
}

// Only drops the references and frees nothing, so buffers and trees still held must be disposed
// before.
void ResetIndexProcessState() {
    gIndexProcessState = IndexProcessState{};
    gReadAhead.buffer = nullptr;
    gReadAhead.taken = false;
}
