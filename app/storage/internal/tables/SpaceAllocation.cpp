/*
 * Hands out and takes back space in the data segments, with one bit per block in bitmap pages that
 * live in the segments themselves. An allocation goes segment by segment: the tables are loaded, a
 * free run is sought, and the run is claimed, lengthening the file and adding bitmap pages as
 * needed. The request carries the page count, offset and error between these steps, while the
 * segment keeps the page table, loaded pages and run hints. Changes stay in memory, flagged as
 * modified, until they are written directly or through a flush round.
 */
#include "storage/internal/tables/SpaceAllocation.h"

#include <kzmac/Files.h>
#include <kzmac/KzAssert.h>
#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>

#include "storage/DataFile.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Transactions.h"
#include "storage/internal/cache/CacheFlush.h"
#include "toolbox/core/BitUtils.h"
#include "toolbox/core/PlatformWrappers.h"
#include "toolbox/core/Ref32.h"

namespace {

// --- the segment's tables ---

int32_t* PageTable(const DataSegment& s) {
    return reinterpret_cast<int32_t*>(*s.fBitmapPageTable);
}
// An entry of 0 means that the page is not in memory. GetBitmapPage fills it on first use, so code
// that goes through LoadedPage alone has to test for null.
uint32_t* LoadedPages(const DataSegment& s) {
    return reinterpret_cast<uint32_t*>(*s.fLoadedPages);
}
// One hint for each bitmap page: the length of its longest clear run, or -1 when it is not known.
// Whatever changes bits sets the hint back to -1, and the next search measures the page again.
int16_t* RunHints(const DataSegment& s) {
    return reinterpret_cast<int16_t*>(*s.fRunHints);
}
// A table not made yet counts as empty, so callers can compare lengths without testing the handle
// first.
int32_t Entries(Handle h) {
    return h ? CacheGetHandleSize(h) / 4 : 0;
}
Handle LoadedPage(const DataSegment& s, int32_t page) {
    return FromRef32As<char*>(LoadedPages(s)[page]);
}
// The flag sits in the byte just behind the bitmap. Writes take only kBitmapPageSize bytes, so it
// does not reach the file.
void MarkModified(Handle page) {
    (*page)[kBitmapPageSize] = static_cast<char>((*page)[kBitmapPageSize] | kBitmapPageModified);
}

// Offset of the bitmap page table in the segment's file.
int32_t PageTableOffset(int32_t segment, const DataSegment& s) {
    return segment == 1 ? BitmapPageTableOffset1(s.fBlockSize) : kSegmentBitmapPageTableOffset;
}
// The data address of the first bitmap page of the segment.
DataAddress FirstPageAddress(int32_t segment, const DataSegment& s) {
    // Page 0 has a fixed place, which depends on the block size in segment 1 alone. Later pages go
    // wherever ClaimRun puts them, and the page table is the only record of that.
    return MakeDataAddress(segment == 1 ? FirstBitmapPageOffset1(s.fBlockSize)
                                        : kSegmentFirstBitmapPageOffset,
                           segment);
}

// Grows a table of 32-bit entries to count entries, new ones fill; false without memory.
bool GrowEntries(Handle h, int32_t count, uint32_t fill) {
    const int32_t had = Entries(h);
    if (had >= count) return true;
    if (CacheSetHandleSize(h, count * 4) != noErr) return false;
    // The pointer is taken after the resize, because resizing a handle may move its block.
    auto* entries = reinterpret_cast<uint32_t*>(*h);
    for (int32_t i = had; i < count; ++i)
        entries[i] = fill;
    return true;
}

// Reads entries first to count - 1 of the bitmap page table from the file.
OSErr ReadPageTableEntries(DataFileContext& db, int32_t segment, int32_t first, int32_t count) {
    DataSegment& s = db.fSegments[segment - 1];
    const int32_t bytes = (count - first) * 4;
    if (bytes <= 0) return noErr;
    OSErr err =
        SetEngineError(SetFPos(s.fFile, fsFromStart, PageTableOffset(segment, s) + first * 4));
    if (err != noErr) return err;
    // Locked because the read goes straight into the table through a plain pointer, which would go
    // stale if the block moved.
    CacheHLock(s.fBitmapPageTable);
    err = DataFileRead(db, PageTable(s) + first, bytes, s.fFile);
    CacheHUnlock(s.fBitmapPageTable);
    // The table is kept in memory in the machine's byte order. A file that is not native is
    // swapped on reading and swapped again in a copy on writing.
    if (err == noErr && !db.fNative) SwapLongArray(PageTable(s) + first, bytes);
    return err;
}

// A fresh zero-filled page for a page added by growth: not modified, entered at page.
Handle NewEmptyPage(DataSegment& s, int32_t page) {
    Handle h = CacheNewHandle(kLoadedBitmapPageSize, kCacheKindBitmapPage);
    if (!h) return nullptr;
    std::memset(*h, 0, kLoadedBitmapPageSize);
    LoadedPages(s)[page] = ToRef32(h);
    return h;
}

// Adds page P to the request's segment: the table (entry -1 until placed) and the loaded
// pages grow by one, the new page is empty. False with the error in the request.
bool AddPage(DataSegment& s, AllocationRequest& request) {
    const int32_t page = request.fPages;
    if (page >= kMaxBitmapPages) {
        request.fError = eofErr;
        return false;
    }
    // When a later part fails, the tables can already be one entry longer than fPages.
    // PrepareClaim therefore cuts both back by the old page count and does not rely on how far
    // this got.
    if (!GrowEntries(s.fBitmapPageTable, page + 1, uint32_t(kNoDataAddress)) ||
        !GrowEntries(s.fLoadedPages, page + 1, 0) || !NewEmptyPage(s, page)) {
        request.fError = memFullErr;
        return false;
    }
    // The new page's free run has not been measured, so the search must not use a hint left in
    // this place.
    RunHints(s)[page] = -1;
    ++request.fPages;
    return true;
}

// The page of block b, adding pages when it lies past them; null with the error in the
// request.
Handle PageOfBlock(DataFileContext& db, AllocationRequest& request, int64_t block) {
    DataSegment& s = db.fSegments[request.fSegment - 1];
    const int64_t page = block / kBlocksPerBitmapPage;
    while (page >= request.fPages)
        if (!AddPage(s, request)) return nullptr;
    return GetBitmapPage(db, request, static_cast<int32_t>(page));
}

// Sets or clears blocks first to last (inclusive) of one page.
void ChangeBits(Handle page, int32_t first, int32_t last, bool set) {
    auto* bits = reinterpret_cast<uint8_t*>(*page);
    for (int32_t b = first; b <= last;) {
        // Whole bytes are set at once, the edges bit by bit. For blocks 3 to 17, bits 3 to 7 go
        // singly, byte 1 covers 8 to 15 in one store, and 16 and 17 go singly again.
        if ((b & 7) == 0 && b + 7 <= last) {
            bits[b >> 3] = set ? 0xFF : 0x00;
            b += 8;
            continue;
        }
        const auto mask = static_cast<uint8_t>(1u << (b & 7));
        bits[b >> 3] = static_cast<uint8_t>(set ? bits[b >> 3] | mask : bits[b >> 3] & ~mask);
        ++b;
    }
}

// Marks blocks first to last in use (or free), page by page, adding pages as needed (only
// when marking). False with the error in the request; the pages before it are changed.
bool MarkBlocks(DataFileContext& db, AllocationRequest& request, int64_t first, int64_t last,
                bool set) {
    DataSegment& s = db.fSegments[request.fSegment - 1];
    // Each turn handles the part of the range that lies in one page, then goes on with the first
    // block of the next page. An empty range, with last below first, changes nothing and succeeds.
    for (int64_t b = first; b <= last;) {
        const int64_t page = b / kBlocksPerBitmapPage;
        if (!set && page >= request.fPages) {
            request.fError = eofErr;
            return false;
        }
        Handle h = PageOfBlock(db, request, b);
        if (!h) return false;
        const int64_t pageEnd = (page + 1) * kBlocksPerBitmapPage - 1;
        const int64_t to = last < pageEnd ? last : pageEnd;
        ChangeBits(h, static_cast<int32_t>(b - page * kBlocksPerBitmapPage),
                   static_cast<int32_t>(to - page * kBlocksPerBitmapPage), set);
        // Marking can shorten the longest clear run and freeing can join two runs, so the old hint
        // holds in neither case.
        RunHints(s)[page] = -1;
        MarkModified(h);
        b = to + 1;
    }
    return true;
}

bool TransactionOpen() {
    return StorageProcessServices().TransactionOpen();
}

// The physical length of the segment's file: while it is lengthened ahead, the length the rule
// gave it.
OSErr PhysicalLength(const DataSegment& s, int64_t* length) {
    if (s.fLengthStep > 0 && s.fRuleLength >= 0) {
        *length = s.fRuleLength;
        return noErr;
    }
    int32_t size = 0;
    const OSErr err = GetFileEOF(s.fFile, &size);
    *length = size;
    return err;
}

// Bit b of a bitmap page: byte b / 8, least significant bit first.
bool TestBitInTable(const void* page, int32_t b) {
    return (static_cast<const uint8_t*>(page)[b >> 3] >> (b & 7)) & 1;
}

// Outside lengthening ahead this sets the file's length directly, which can also shorten it. While
// lengthening ahead, the file itself changes only when the length asked for exceeds fFileLength;
// otherwise just fRuleLength moves. A failure leaves fRuleLength as it was.
OSErr SetPhysicalLength(DataSegment& s, int64_t length) {
    if (length > INT32_MAX) return dskFulErr;
    if (s.fLengthStep <= 0 || s.fRuleLength < 0)
        return SetEOF(s.fFile, static_cast<int32_t>(length));
    if (length > s.fFileLength) {
        // The file as it is (a write may have lengthened it), never shortened: then a whole step
        // past the length asked for, or only that length when the step does not fit.
        int32_t size = 0;
        OSErr err = GetFileEOF(s.fFile, &size);
        if (err != noErr) return err;
        s.fFileLength = size;
        if (length > size) {
            const int64_t step = s.fLengthStep;
            // Rounds up to a whole step: with a step of 1,000, a request for 2,300 makes the file
            // 3,000 long, and later requests up to 3,000 need no file call.
            const int64_t ahead = std::min<int64_t>((length + step - 1) / step * step, INT32_MAX);
            err = SetEOF(s.fFile, static_cast<int32_t>(ahead));
            if (err == noErr) {
                s.fFileLength = ahead;
            } else {
                err = SetEOF(s.fFile, static_cast<int32_t>(length));
                if (err != noErr) return err;
                s.fFileLength = length;
            }
        }
    }
    s.fRuleLength = length;
    return noErr;
}

// The end is changed through this function alone, so that the flag of the segment and that of the
// context are raised together with it.
void SetEnd(DataFileContext& db, DataSegment& s, int64_t end) {
    s.fEnd = static_cast<int32_t>(end);
    s.fEndChanged = true;
    db.fSegmentEndChanged = true;
}

// An address whose segment exists; also reports -39 for one that does not.
bool CheckAddress(DataFileContext& db, DataAddress address) {
    if (IsValidDataAddress(address, DataSegmentCount(db))) return true;
    SetEngineError(eofErr);
    return false;
}

} // namespace

// The page count is not stored but follows from the end. Moving fEnd can therefore change how many
// entries the tables must have, and ClaimRun has to keep both in step.
int64_t SegmentBitmapPages(const DataSegment& segment) {
    return BitmapPageCount(segment.fEnd, segment.fBlockSize);
}

// --- the steps ---

void StartLengtheningAhead(DataSegment& segment, int64_t step) {
    int32_t size = 0;
    // Without a file or a readable length the segment stays in the ordinary mode, and
    // FinishLengtheningAhead then has nothing to undo.
    if (segment.fFile == 0 || GetFileEOF(segment.fFile, &size) != noErr) return;
    // From here PhysicalLength answers with fRuleLength, so growth decisions come out the same as
    // if the file had not been lengthened ahead. Both lengths start from the file's real size.
    segment.fLengthStep =
        static_cast<int32_t>(std::clamp<int64_t>(step, kLengthAheadLeast, INT32_MAX / 4));
    segment.fRuleLength = size;
    segment.fFileLength = size;
}

// Cuts the file back to the length the rule gave it. The mode is ended before the first file call,
// so after a failure the segment is in the ordinary mode too and a second call does nothing.
OSErr FinishLengtheningAhead(DataSegment& segment) {
    if (segment.fLengthStep <= 0) return noErr;
    const int64_t rule = segment.fRuleLength;
    const int64_t lengthened = segment.fFileLength;
    segment.fLengthStep = 0;
    segment.fRuleLength = -1;
    segment.fFileLength = -1;
    int32_t size = 0;
    OSErr err = GetFileEOF(segment.fFile, &size);
    if (err != noErr) return err;
    // Bytes written past the last step stay (none are: the writes go to allocated space).
    const int64_t wanted = size > lengthened ? std::max<int64_t>(rule, size) : rule;
    if (wanted != size) err = SetEOF(segment.fFile, static_cast<int32_t>(wanted));
    return err;
}

// Prepares the three tables for the segment's present end, but reads no bitmap page; GetBitmapPage
// does that on demand. It can be called before each operation: tables that are long enough already
// are kept with their contents.
OSErr LoadSegmentBitmaps(DataFileContext& db, int32_t segment) {
    DataSegment* sp = GetDataSegment(db, segment);
    if (!sp) return SetEngineError(eofErr);
    DataSegment& s = *sp;
    db.fCurrentSegment = segment;
    db.fCurrentFile = s.fFile;
    const int64_t pages = SegmentBitmapPages(s);
    // An end that needs more pages than a segment has is not a segment's.
    if (pages > kMaxBitmapPages || pages < 1) return SetEngineError(eofErr);
    const auto p = static_cast<int32_t>(pages);
    if (!s.fRunHints) {
        Handle hints = CacheNewHandle(kRunHintCount * 2, kCacheKindRunHints);
        if (!hints) return SetEngineError(memFullErr);
        // Filling every byte with 0xFF makes each 16-bit hint -1, that is, not measured yet.
        std::memset(*hints, 0xFF, kRunHintCount * 2);
        s.fRunHints = hints;
    }
    if (!s.fBitmapPageTable) {
        Handle table = CacheNewHandle(0, kCacheKindBitmapTable);
        if (!table) return SetEngineError(memFullErr);
        s.fBitmapPageTable = table;
    }
    // Only entries past those in memory are read from the file. Reading the others again would
    // overwrite the addresses of pages that were placed since the table was last written.
    const int32_t had = Entries(s.fBitmapPageTable);
    if (had < p) {
        if (!GrowEntries(s.fBitmapPageTable, p, uint32_t(kNoDataAddress)))
            return SetEngineError(memFullErr);
        const OSErr err = ReadPageTableEntries(db, segment, had, p);
        // The table goes back to its old length, so that the next call sees the entries as missing
        // and reads them again. Left longer, it would pass off the filler values as loaded
        // addresses.
        if (err != noErr) {
            // Only shrinks an unlocked block, which cannot fail
            (void)CacheSetHandleSize(s.fBitmapPageTable, had * 4);
            return SetEngineError(err);
        }
    }
    if (!s.fLoadedPages) {
        Handle loaded = CacheNewHandle(0, kCacheKindBitmapTable);
        if (!loaded) return SetEngineError(memFullErr);
        s.fLoadedPages = loaded;
    }
    if (!GrowEntries(s.fLoadedPages, p, 0)) return SetEngineError(memFullErr);
    return SetEngineError(noErr);
}

// Returns the page from memory or reads it from the address in the page table. On null the reason
// is in the request's error. The page stays owned by the segment's table of loaded pages, so
// callers do not dispose of it.
Handle GetBitmapPage(DataFileContext& db, AllocationRequest& request, int32_t page) {
    DataSegment& s = db.fSegments[request.fSegment - 1];
    ++db.fStatistics.fBitmapLookups;
    if (page < 0 || page >= Entries(s.fLoadedPages)) {
        request.fError = eofErr;
        return nullptr;
    }
    if (Handle loaded = LoadedPage(s, page)) {
        ++db.fStatistics.fBitmapHits;
        return loaded;
    }
    // The address comes from the file, so it is checked before use: it must lie in this segment,
    // and the whole page must end at or before the segment's end.
    const DataAddress address = PageTable(s)[page];
    // A page of the segment's own, below its end.
    if (!IsValidDataAddress(address, DataSegmentCount(db)) ||
        DataAddressSegmentIndex(address) != request.fSegment - 1 ||
        int64_t{DataAddressOffset(address)} + kBitmapPageSize > s.fEnd) {
        request.fError = eofErr;
        return nullptr;
    }
    Handle h = CacheNewHandle(kLoadedBitmapPageSize, kCacheKindBitmapPage);
    if (!h) {
        request.fError = memFullErr;
        return nullptr;
    }
    CacheHLock(h);
    const OSErr err = ReadDataAtAddress(db, *h, kBitmapPageSize, address, 0, true);
    CacheHUnlock(h);
    if (err != noErr) {
        CacheDisposeHandle(h);
        request.fError = err;
        return nullptr;
    }
    (*h)[kBitmapPageSize] = 0;
    (*h)[kBitmapPageSize + 1] = 0;
    // The page is entered only after a complete read, so a failed one leaves the entry at 0 and
    // can be tried again. The two bytes behind the bitmap do not come from the file and were
    // cleared above, which makes the page unmodified.
    LoadedPages(s)[page] = ToRef32(h);
    return h;
}

// Looks for the first run that fits, from page 0 upwards. A run reaching the end of the last page
// is accepted even when too short, since ClaimRun can extend the segment behind it. With no such
// run fFound is not set here, and ClaimRun starts at the segment's end. A page that cannot be
// loaded ends the search with the error in the request.
void FindFreeRun(DataFileContext& db, AllocationRequest& request) {
    DataSegment& s = db.fSegments[request.fSegment - 1];
    // Rounds the size up to blocks: 1,300 bytes in blocks of 512 give (512 + 1,299) >> 9 = 3.
    const int64_t need = (int64_t{s.fBlockSize} + request.fSize - 1) >> s.fBlockShift;
    // A small request starts only at a page whose longest run can hold it whole. A large one may
    // have to span pages, so any page with a clear block is worth a look.
    const int64_t minimum = need > kLargeRequestBlocks ? 1 : need;
    const auto wanted = static_cast<int32_t>(need);
    for (int32_t k = 0; k < request.fPages;) {
        int32_t hint = RunHints(s)[k];
        if (hint == -1) {
            Handle page = GetBitmapPage(db, request, k);
            if (!page) return;
            hint = LongestClearRunInPage(*page);
            RunHints(s)[k] = static_cast<int16_t>(hint);
        }
        // The hint saves scanning the page, and even loading it when the hint is already known.
        if (hint < minimum) {
            ++k;
            continue;
        }
        int32_t run = 0;
        int32_t startPage = k;
        int32_t startBit = 0;
        int32_t j = k;
        // Follows a run across page borders: run carries the length found so far into the next
        // page, and the start moves only when that page reports a new one.
        for (;;) {
            Handle page = GetBitmapPage(db, request, j);
            if (!page) return;
            const int32_t start = FindClearRun(*page, &run, wanted);
            if (run == 0) {
                // The page ends with a block in use: go on after it.
                k = j + 1;
                break;
            }
            if (start != -1) {
                startPage = j;
                startBit = start;
            }
            if (run >= need || j == request.fPages - 1) {
                request.fFound = true;
                // The run may start pages before j, so the offset comes from the remembered start:
                // page and bit give the block number, and the shift turns it into bytes.
                request.fOffset = (int64_t{startPage} * kBlocksPerBitmapPage + startBit)
                                  << s.fBlockShift;
                return;
            }
            ++j;
        }
    }
}

namespace {

// Brings every page that a claim touches into memory before anything changes: the loaded
// pages of the blocks first to last and of the placed pages, and new empty pages up to
// pages. On failure the pages added are taken back and the error is in the request.
bool PrepareClaim(DataFileContext& db, AllocationRequest& request, int64_t first, int64_t last,
                  int64_t placeFirst, int32_t pages) {
    DataSegment& s = db.fSegments[request.fSegment - 1];
    const int32_t oldPages = request.fPages;
    // Pages from oldPages on do not exist yet and count as loaded; the loop below creates them
    // empty.
    auto load = [&](int64_t block) {
        const int64_t page = block / kBlocksPerBitmapPage;
        return page >= oldPages || GetBitmapPage(db, request, static_cast<int32_t>(page));
    };
    // Once these pages are in memory, the marking in ClaimRun finds each of them without a read or
    // a new handle. A failure here leaves all bits as they were.
    for (int64_t page = first / kBlocksPerBitmapPage; page <= last / kBlocksPerBitmapPage; ++page)
        if (!load(page * kBlocksPerBitmapPage)) return false;
    if (pages > oldPages && !load(placeFirst)) return false;
    while (request.fPages < pages)
        if (!AddPage(s, request)) {
            // Only the pages added by this call are disposed of. Pages read from the file stay
            // loaded, as they are unchanged copies.
            for (int32_t j = oldPages; j < request.fPages; ++j)
                CacheDisposeHandle(LoadedPage(s, j));
            // Only shrinks an unlocked block, which cannot fail
            (void)CacheSetHandleSize(s.fLoadedPages, oldPages * 4);
            // Only shrinks an unlocked block, which cannot fail
            (void)CacheSetHandleSize(s.fBitmapPageTable, oldPages * 4);
            request.fPages = oldPages;
            return false;
        }
    return true;
}

} // namespace

// Turns the search result into a claim: works out the new end, lengthens the file, brings in all
// pages, and only then changes bits and addresses. A negative fOffset tells the caller that
// nothing was claimed, and with no error it just means that this segment has no room.
void ClaimRun(DataFileContext& db, AllocationRequest& request) {
    const int32_t number = request.fSegment;
    DataSegment& s = db.fSegments[number - 1];
    const int32_t oldPages = request.fPages;
    const int64_t b = s.fBlockSize;
    // Without a run the claim starts at the end of the segment, so the branch for growth below is
    // taken.
    if (!request.fFound) request.fOffset = s.fEnd;
    const int64_t size = request.fSize;
    int64_t end = s.fEnd;
    if (size > int64_t{s.fEnd} - request.fOffset) {
        // The bitmap's own bound is 2^24 blocks less one, computed in 64 bits because it passes
        // the 32-bit range for larger blocks. The segment's maximum size can lower it, except for
        // engine requests.
        int64_t limit = (int64_t{1} << (s.fBlockShift + 24)) - b;
        if (s.fMaximumSize > 0 && s.fMaximumSize < limit && request.fSelector != kSelectorEngine)
            limit = s.fMaximumSize;
        // The reserve at the top of a segment is held back from every request but those of the
        // engine in segment 1.
        if (!(number == 1 && request.fSelector == kSelectorEngine)) {
            limit -= kSegmentReserve;
            if (limit < 0) limit = kSegmentReserve;
        }
        if (size > limit - request.fOffset) {
            request.fOffset = -1;
            request.fFound = false;
            return;
        }
        // Ordinary requests lengthen the file beyond what they need, so that the next ones need no
        // file call. The engine's requests get no such margin.
        const int64_t ahead =
            request.fSelector == kSelectorEngine ? 0
            : StorageProcessServices().CommittingTransaction() || TransactionValidating()
                ? kGrowthAheadInCommit
                : kGrowthAhead;
        end = RoundUpToBlock(request.fOffset + size, s.fBlockSize);
        int64_t length = 0;
        OSErr err = PhysicalLength(s, &length);
        if (err == noErr && length < end + ahead) {
            err = SetPhysicalLength(s, RoundUpToBlock(end, kGrowthStep) + ahead);
            if (err != noErr && length >= end) {
                // Long enough without the growth ahead; a file is never shortened here.
                err = noErr;
            } else if (err != noErr && ahead > 0) {
                // Decides whether a smaller growth is worth trying. With length 1,000, end 1,500
                // and 200 ahead, the full growth needs 700 bytes: 700 or fewer free count as a
                // full volume, while 701, or an unknown amount, leads to a second try for just
                // 1,500.
                int32_t free = 0;
                const OSErr known =
                    StorageFileServices().GetVolumeFreeBytes(s.fSpec.vRefNum, &free);
                if (known == noErr && free >= 0 && free <= ahead + end - length)
                    err = dskFulErr;
                else
                    err = SetPhysicalLength(s, end);
            }
        }
        if (err != noErr) {
            // A full volume only means that this segment has no room.
            request.fError = err == dskFulErr ? OSErr(noErr) : err;
            request.fOffset = -1;
            request.fFound = false;
            return;
        }
    }
    // Where the claim ends and where the pages it adds go, before anything changes.
    const int64_t first = request.fOffset >> s.fBlockShift;
    // The last block is inclusive: 1,300 bytes at offset 1,024 in blocks of 512 take blocks 2 to
    // 4.
    const int64_t last = (request.fOffset + size - 1) >> s.fBlockShift;
    // The number of blocks that a bitmap page itself occupies in the segment.
    const int64_t blocksPerPage = kBitmapPageSize / b;
    int64_t pages = oldPages;
    if (last / kBlocksPerBitmapPage + 1 > pages) pages = last / kBlocksPerBitmapPage + 1;
    // Added bitmap pages start at a block number that is a multiple of 8, so an end at block 21
    // puts the first at 24. Blocks 21 to 23 stay clear and can be found by a later search.
    const int64_t placeFirst = ((end >> s.fBlockShift) + 7) & ~int64_t{7};
    if (pages > oldPages) {
        int64_t pos = placeFirst;
        // A bitmap page takes blocks that need bits too. When those blocks pass what the pages so
        // far can map, the count rises and the loop runs on, until the pages cover themselves as
        // well.
        for (int64_t j = oldPages; j < pages; ++j) {
            pos += blocksPerPage;
            if ((pos - 1) / kBlocksPerBitmapPage + 1 > pages)
                pages = (pos - 1) / kBlocksPerBitmapPage + 1;
        }
    }
    if (pages > kMaxBitmapPages) {
        request.fError = eofErr;
        request.fOffset = -1;
        return;
    }
    if (!PrepareClaim(db, request, first, last, placeFirst, static_cast<int32_t>(pages))) {
        request.fOffset = -1;
        request.fFound = false;
        return;
    }
    // From here on nothing can fail.
    if (end != s.fEnd) SetEnd(db, s, end);
    MarkBlocks(db, request, first, last, true);
    if (request.fPages > oldPages) {
        int64_t pos = placeFirst;
        for (int32_t j = oldPages; j < request.fPages; ++j) {
            // The bits for a new page's own blocks may lie in an older page or in the new page
            // itself; MarkBlocks finds out which.
            MarkBlocks(db, request, pos, pos + blocksPerPage - 1, true);
            PageTable(s)[j] = MakeDataAddress(static_cast<int32_t>(pos * b), number);
            // Needed even when no bit in this page was set: the empty page must still be written
            // to its new place, or a later load would read whatever the file holds there.
            MarkModified(LoadedPage(s, j));
            RunHints(s)[j] = -1;
            pos += blocksPerPage;
            // The end moves behind each placed page, so that the page count derived from it agrees
            // with the tables.
            SetEnd(db, s, pos << s.fBlockShift);
        }
        int64_t length = 0;
        if (PhysicalLength(s, &length) == noErr && length < s.fEnd)
            SetPhysicalLength(s, int64_t{s.fEnd} + kExtendSlack);
    }
    s.fBitmapPageTableChanged = true;
}

// --- the interfaces ---

DataAddress AllocateDataSpace(DataFileContext& db, int32_t size, int32_t, int32_t selector) {
    // A request without a size still takes one block. A selector out of range is treated as any
    // segment.
    if (size <= 0) size = 1;
    const int32_t count = DataSegmentCount(db);
    if (selector < kSelectorEngine || selector > count) selector = kSelectorAnySegment;
    // With a transaction open, only the engine gets real space. Others receive the placeholder,
    // and no segment is touched.
    if (selector != kSelectorEngine && TransactionOpen()) return kTransactionPlaceholder;
    OSErr lastError = noErr;
    DataAddress result = kNoDataAddress;
    for (int32_t n = 1; n <= count; ++n) {
        // Any segment means trying them in ascending order. A numbered selector allows just that
        // one, and the engine uses segment 1.
        if (!(selector == 0 || selector == n || (selector == kSelectorEngine && n == 1))) continue;
        DataSegment& s = db.fSegments[n - 1];
        if (!s.fOpen || s.fReadOnly) continue;
        TakeStorageLock(StorageLockArray::kSegment, n);
        AllocationRequest request;
        request.fSize = size;
        request.fSelector = selector;
        request.fSegment = n;
        // The sum is made in 64 bits so that a large size cannot wrap around. This failure raises
        // no alert, and the search moves on to the next segment.
        if (int64_t{s.fEnd} + size < 0 || int64_t{s.fEnd} + size > kMaxSegmentEnd) {
            request.fError = dskFulErr;
        } else {
            request.fError = LoadSegmentBitmaps(db, n);
            if (request.fError == noErr) {
                request.fPages = static_cast<int32_t>(SegmentBitmapPages(s));
                FindFreeRun(db, request);
                if (request.fError == noErr) ClaimRun(db, request);
            }
            if (request.fError != noErr) {
                StorageAlertServices().ErrorAlertOS(kAlertContextAllocation, request.fError);
                request.fOffset = -1;
            }
        }
        ReleaseStorageLock(StorageLockArray::kSegment, n);
        db.fDataChanged = true;
        // The error of the last segment tried is the one reported, so a success clears an earlier
        // failure. When segments are merely full, the result is kNoDataAddress with noErr: callers
        // have to test the address.
        lastError = request.fError;
        if (request.fOffset >= 0) {
            result = MakeDataAddress(static_cast<int32_t>(request.fOffset), n);
            break;
        }
    }
    SetEngineError(lastError);
    return result;
}

DataAddress AllocateDataSpaceOrGrow(DataFileContext& db, int32_t size, int32_t unused,
                                    int32_t selector) {
    DataAddress result = AllocateDataSpace(db, size, unused, selector);
    // There is one further try at most. AddSegmentWhenFull also answers 0 when the volume is too
    // short of space to add a segment, and the second try then searches the same segments again.
    if (result <= 0 &&
        StorageFileServices().GetPrefByte(kPrefSegmentGrow, kPrefSegmentGrowId, 0) != 0 &&
        AddSegmentWhenFull(db) == 0)
        result = AllocateDataSpace(db, size, unused, selector);
    return result;
}

void FreeDataSpace(DataFileContext& db, DataAddress address, int32_t size) {
    // Nothing is freed while a transaction is open, and the engine error stays as it was.
    if (TransactionOpen() || size <= 0 || address == kNoDataAddress) return;
    if (!CheckAddress(db, address)) {
        StorageAlertServices().ErrorAlertOS(kAlertContextAllocation, eofErr);
        return;
    }
    const int32_t n = DataAddressSegmentIndex(address) + 1;
    DataSegment& s = db.fSegments[n - 1];
    TakeStorageLock(StorageLockArray::kSegment, n);
    AllocationRequest request;
    request.fSegment = n;
    request.fError = LoadSegmentBitmaps(db, n);
    if (request.fError == noErr) {
        request.fPages = static_cast<int32_t>(SegmentBitmapPages(s));
        const int64_t offset = DataAddressOffset(address);
        // Every block the range touches becomes free, even one touched only in part, so address
        // and size should be those of the allocation. The segment's end does not move back.
        MarkBlocks(db, request, offset >> s.fBlockShift, (offset + size - 1) >> s.fBlockShift,
                   false);
    }
    if (request.fError != noErr)
        StorageAlertServices().ErrorAlertOS(kAlertContextAllocation, request.fError);
    SetEngineError(request.fError);
    ReleaseStorageLock(StorageLockArray::kSegment, n);
    db.fDataChanged = true;
}

// An empty range counts as free. A page that cannot be loaded or lies past the segment's pages
// makes the answer false, so doubt never reads as free space. Only a bad address leaves an engine
// error behind; the others are cleared at the end.
bool IsRangeFree(DataFileContext& db, DataAddress address, int32_t size) {
    SetEngineError(noErr);
    if (size <= 0) return true;
    if (!CheckAddress(db, address)) return false;
    const int32_t n = DataAddressSegmentIndex(address) + 1;
    DataSegment& s = db.fSegments[n - 1];
    TakeStorageLock(StorageLockArray::kSegment, n);
    AllocationRequest request;
    request.fSegment = n;
    bool free = LoadSegmentBitmaps(db, n) == noErr;
    if (free) {
        request.fPages = static_cast<int32_t>(SegmentBitmapPages(s));
        const int64_t offset = DataAddressOffset(address);
        const int64_t last = (offset + size - 1) >> s.fBlockShift;
        for (int64_t b = offset >> s.fBlockShift; free && b <= last; ++b) {
            const int64_t page = b / kBlocksPerBitmapPage;
            Handle h = page < request.fPages
                           ? GetBitmapPage(db, request, static_cast<int32_t>(page))
                           : nullptr;
            free = h && !TestBitInTable(*h, static_cast<int32_t>(b - page * kBlocksPerBitmapPage));
        }
    }
    ReleaseStorageLock(StorageLockArray::kSegment, n);
    SetEngineError(noErr);
    return free;
}

int32_t AddSegmentWhenFull(DataFileContext& db) {
    IStorageFileServices& files = StorageFileServices();
    const uint8_t grow = files.GetPrefByte(kPrefSegmentGrow, kPrefSegmentGrowId, 0);
    const int32_t count = DataSegmentCount(db);
    if (count < 1) return -1;
    int32_t free = 0;
    // The volume of the last segment is the one examined. Too little space there, or an unknown
    // amount, returns 0 with no segment added, while -1 stands for no segments at all or a failed
    // addition.
    if (files.GetVolumeFreeBytes(db.fSegments[count - 1].fSpec.vRefNum, &free) != noErr ||
        free < kSegmentAddMinimumFree)
        return 0;
    // The table's place holds the records it has now; the added one makes it move.
    if (db.fSegmentTableRoom == 0) db.fSegmentTableRoom = count;
    if (!files.AddDataSegment(db, count, grow != 0)) return -1;
    db.fDataChanged = true;
    (void)WriteSegmentTable(db); // while the table outgrows its place, the flush writes it again
    StorageProcessServices().WakeCacheProcess();
    return 0;
}

// --- writing back and disposing ---

OSErr WriteSegmentBitmaps(DataFileContext& db, int32_t segment) {
    // Writes the modified pages first and then the page table, if it changed. One failure does not
    // stop the rest: the first error is returned, and whatever failed keeps its flag, so the next
    // call writes it again.
    DataSegment* sp = GetDataSegment(db, segment);
    if (!sp) return SetEngineError(eofErr);
    DataSegment& s = *sp;
    if (!s.fBitmapPageTable || !s.fLoadedPages) return SetEngineError(noErr);
    TakeStorageLock(StorageLockArray::kSegment, segment);
    OSErr first = noErr;
    const int32_t pages = Entries(s.fLoadedPages);
    for (int32_t j = 0; j < pages; ++j) {
        Handle h = LoadedPage(s, j);
        if (!h || !((*h)[kBitmapPageSize] & kBitmapPageModified)) continue;
        CacheHLock(h);
        OSErr err = SeekDataAddress(db, PageTable(s)[j], 0);
        // The pages need no byte swap, unlike the table, because their bits are addressed byte by
        // byte.
        if (err == noErr) err = DataFileWrite(db, *h, kBitmapPageSize, db.fCurrentFile);
        CacheHUnlock(h);
        if (err == noErr)
            (*h)[kBitmapPageSize] = static_cast<char>((*h)[kBitmapPageSize] & ~kBitmapPageModified);
        else if (first == noErr)
            first = err;
    }
    if (s.fBitmapPageTableChanged) {
        const int32_t bytes = Entries(s.fBitmapPageTable) * 4;
        // The swap is done in a copy, since the table in memory must keep the machine's byte
        // order. At least one byte is requested, so that an empty table does not look like a
        // failed allocation.
        Ptr copy = NewPtr(bytes > 0 ? bytes : 1);
        OSErr err = copy ? OSErr(noErr) : OSErr(memFullErr);
        if (copy) {
            std::memcpy(copy, *s.fBitmapPageTable, size_t(bytes));
            if (!db.fNative) SwapLongArray(copy, bytes);
            db.fCurrentSegment = segment;
            db.fCurrentFile = s.fFile;
            err = SetFilePosExtend(db, PageTableOffset(segment, s), s.fFile);
            if (err == noErr) err = DataFileWrite(db, copy, bytes, s.fFile);
            DisposePtr(copy);
        }
        if (err == noErr)
            s.fBitmapPageTableChanged = false;
        else if (first == noErr)
            first = err;
    }
    ReleaseStorageLock(StorageLockArray::kSegment, segment);
    return SetEngineError(first);
}

namespace {

// Passed to the round along with the write, so the round clears the flag and the flush loop does
// not do it itself.
void ClearBitmapPageModified(void* page, int32_t) {
    Handle h = static_cast<Handle>(page);
    (*h)[kBitmapPageSize] = static_cast<char>((*h)[kBitmapPageSize] & ~kBitmapPageModified);
}

// Takes the segment's number and looks the segment up when called, and does nothing if it is no
// longer there.
void ClearBitmapTableChanged(void* db, int32_t segment) {
    if (DataSegment* s = GetDataSegment(*static_cast<DataFileContext*>(db), segment))
        s->fBitmapPageTableChanged = false;
}

} // namespace

// Does the work of WriteSegmentBitmaps through a flush round, with a step point after each page.
// Failures are kept in the round, so the return value is always noErr and callers have to ask the
// round.
OSErr FlushSegmentBitmaps(DataFileContext& db, CacheFlushRound& round) {
    const int32_t count = DataSegmentCount(db);
    for (int32_t n = 1; n <= count && !round.StepFailed(); ++n) {
        DataSegment& s = db.fSegments[n - 1];
        if (s.fFile == 0 || !s.fBitmapPageTable || !s.fLoadedPages) continue;
        // A segment whose lock is not obtained is passed over. Its flags stay set, so its changes
        // are still there for a later flush.
        if (!round.Hold(StorageLockArray::kSegment, n)) {
            round.MarkSkipped();
            continue;
        }
        // The arrays are read afresh after every step point: other processes run meanwhile.
        for (int32_t j = 0; j < Entries(s.fLoadedPages) && !round.StepFailed(); ++j) {
            Handle h = LoadedPage(s, j);
            if (!h || !((*h)[kBitmapPageSize] & kBitmapPageModified)) continue;
            // The table may be shorter than the list of loaded pages, and an entry may have no
            // place yet. Such a page is left modified and is not written to a wrong address.
            const DataAddress at = j < Entries(s.fBitmapPageTable) ? PageTable(s)[j] : -1;
            if (!IsValidDataAddress(at, count)) continue;
            // The round keeps the failure
            (void)round.Write(at, *h, kBitmapPageSize, nullptr, 0, nullptr, 0,
                              {ClearBitmapPageModified, h, 0});
            round.CountFlushed(CacheBlockFootprint(h));
            round.StepPoint();
        }
        if (!round.StepFailed() && s.fBitmapPageTableChanged) {
            const int32_t bytes = Entries(s.fBitmapPageTable) * 4;
            Ptr copy = NewPtr(bytes > 0 ? bytes : 1);
            if (!copy) {
                round.Fail(memFullErr);
            } else {
                std::memcpy(copy, *s.fBitmapPageTable, size_t(bytes));
                if (!db.fNative) SwapLongArray(copy, bytes);
                // The round keeps the failure
                (void)round.WriteDirect(MakeDataAddress(PageTableOffset(n, s), n), 0, copy, bytes,
                                        {ClearBitmapTableChanged, &db, n});
                DisposePtr(copy);
                round.CountFlushed(CacheBlockFootprint(s.fBitmapPageTable));
            }
        }
        // Reached after a failure too, because the steps above only skip their work; the lock is
        // given back in every case.
        round.Release(StorageLockArray::kSegment, n);
    }
    return noErr;
}

// Discards everything without writing, so modified pages must be written out beforehand. The
// loaded pages go before the table that holds the references to them, and the cleared handles make
// LoadSegmentBitmaps start afresh.
void DisposeSegmentBitmaps(DataFileContext& db) {
    for (DataSegment& s : db.fSegments) {
        if (s.fLoadedPages) {
            const int32_t pages = Entries(s.fLoadedPages);
            for (int32_t j = 0; j < pages; ++j)
                if (Handle h = LoadedPage(s, j)) CacheDisposeHandle(h);
            CacheDisposeHandle(s.fLoadedPages);
        }
        if (s.fBitmapPageTable) CacheDisposeHandle(s.fBitmapPageTable);
        if (s.fRunHints) CacheDisposeHandle(s.fRunHints);
        s.fLoadedPages = s.fBitmapPageTable = s.fRunHints = nullptr;
        s.fBitmapPageTableChanged = false;
    }
}

// --- checks ---

namespace {

// Returns false in every case so that a check can report and leave in one statement. The caller
// may pass null when it wants only the verdict.
bool Broken(BitmapRuleBreak* found, const char* rule, std::string where) {
    if (found) {
        found->fRule = rule;
        found->fWhere = std::move(where);
    }
    return false;
}

bool BlockBit(Handle page, int64_t block) {
    return TestBitInTable(*page, static_cast<int32_t>(block % kBlocksPerBitmapPage));
}

} // namespace

// Looks only at pages in memory and loads nothing. False can therefore also mean that the page is
// not loaded or the block does not exist.
bool IsBlockInUse(const DataFileContext& db, int32_t segment, int64_t block) {
    const DataSegment* s = GetDataSegment(db, segment);
    if (!s || !s->fLoadedPages || block < 0) return false;
    const int64_t page = block / kBlocksPerBitmapPage;
    if (page >= Entries(s->fLoadedPages)) return false;
    Handle h = LoadedPage(*s, static_cast<int32_t>(page));
    return h && BlockBit(h, block);
}

// Compares the tables in memory with the rules that the allocator relies on, and stops at the
// first break. It reads nothing from the file: pages that are not loaded are passed over, and a
// segment without tables passes.
bool CheckSegmentBitmaps(const DataFileContext& db, int32_t segment, BitmapRuleBreak* found) {
    const DataSegment* sp = GetDataSegment(db, segment);
    if (!sp) return Broken(found, "A1", "no segment " + std::to_string(segment));
    const DataSegment& s = *sp;
    const std::string in = "segment " + std::to_string(segment);
    // The tables are made one after the other; those that exist hold P entries.
    if (s.fRunHints && CacheGetHandleSize(s.fRunHints) != kRunHintCount * 2)
        return Broken(found, "A1", in + ": hints");
    if (!s.fBitmapPageTable && !s.fLoadedPages) return true;
    const int64_t pages = SegmentBitmapPages(s);
    if (pages < 1 || pages > kMaxBitmapPages)
        return Broken(found, "A1", in + ": end " + std::to_string(s.fEnd));
    if (!s.fRunHints) return Broken(found, "A1", in + ": tables without hints");
    if ((s.fBitmapPageTable && Entries(s.fBitmapPageTable) != pages) ||
        (s.fLoadedPages && Entries(s.fLoadedPages) != pages))
        return Broken(found, "A1",
                      in + ": " + std::to_string(pages) + " pages, table " +
                          std::to_string(Entries(s.fBitmapPageTable)) + ", loaded " +
                          std::to_string(Entries(s.fLoadedPages)));
    if (!s.fBitmapPageTable || !s.fLoadedPages) return true;
    const int64_t endBlock = (int64_t{s.fEnd} + s.fBlockSize - 1) >> s.fBlockShift;
    for (int32_t j = 0; j < pages; ++j) {
        Handle h = LoadedPage(s, j);
        const std::string at = in + ", page " + std::to_string(j);
        if (!h) {
            continue;
        }
        if (CacheGetHandleSize(h) != kLoadedBitmapPageSize)
            return Broken(found, "A2", at + ": size");
        const int64_t firstBlock = int64_t{j} * kBlocksPerBitmapPage;
        // Bits past the end must be clear, because FindFreeRun takes the tail of the last page as
        // room into which the segment can grow. A set bit there would cut that run short.
        for (int64_t b = endBlock > firstBlock ? endBlock : firstBlock;
             b < firstBlock + kBlocksPerBitmapPage; ++b)
            if (BlockBit(h, b))
                return Broken(found, "A2", at + ": block " + std::to_string(b) + " past the end");
        const int16_t hint = RunHints(s)[j];
        // A hint that is too low would make the search skip a page with enough room, so a known
        // hint must match a fresh count exactly.
        if (hint != -1 && hint != LongestClearRunInPage(*h))
            return Broken(found, "A3", at + ": hint " + std::to_string(hint));
    }
    const int32_t blocksPerPage = kBitmapPageSize / s.fBlockSize;
    for (int32_t j = 0; j < pages; ++j) {
        const DataAddress a = PageTable(s)[j];
        const std::string at = in + ", table entry " + std::to_string(j);
        if (j == 0) {
            if (a != FirstPageAddress(segment, s)) return Broken(found, "A4", at);
            continue;
        }
        if (!IsValidDataAddress(a, DataSegmentCount(db)) ||
            DataAddressSegmentIndex(a) != segment - 1 ||
            int64_t{DataAddressOffset(a)} + kBitmapPageSize > s.fEnd)
            return Broken(found, "A4", at + ": address " + std::to_string(a));
        const int64_t block = int64_t{DataAddressOffset(a)} >> s.fBlockShift;
        // A bitmap page's own blocks must be in use, or they could be handed out as data space and
        // overwritten. Their bits may be in a different page, which is checked only if it is
        // loaded.
        for (int32_t k = 0; k < blocksPerPage; ++k) {
            const int64_t page = (block + k) / kBlocksPerBitmapPage;
            Handle h = LoadedPage(s, static_cast<int32_t>(page));
            if (h && !BlockBit(h, block + k))
                return Broken(found, "A4", at + ": its blocks are free");
        }
    }
    // The fixed layout: segment 1 up to its first bitmap page's end, others up to 17,408.
    const int64_t fixedEnd =
        segment == 1 ? FirstBitmapPageOffset1(s.fBlockSize) + kBitmapPageSize : kNewSegmentEnd;
    Handle page0 = LoadedPage(s, 0);
    if (page0)
        for (int64_t b = 0; b < (fixedEnd >> s.fBlockShift); ++b)
            if (!BlockBit(page0, b))
                return Broken(found, "A4", in + ": fixed block " + std::to_string(b) + " free");
    return true;
}
