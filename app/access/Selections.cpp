/*
 * Keeps a process's selected record numbers for a table in one of three storage forms and converts
 * between them as the size changes or memory runs short. fPaged and fBitmap decide how fSelection
 * is read, so block and flag have to change together. Positions are turned into a page, a bit or
 * an array entry on access, and missing pages are loaded from the spill file. Cache allocations
 * may run the purge, which empties page slots and opens other spill files. Code here therefore
 * reads the page table afresh and reopens its file after allocating.
 */
#include "access/Selections.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>

#include "access/ProcessTableState.h"
#include "access/RecordSets.h"
#include "storage/DataFile.h"
#include "storage/Records.h"
#include "storage/Selections.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/BitUtils.h"
#include "toolbox/core/Ref32.h"

namespace {

Handle Ref(uint32_t ref) {
    return FromRef32As<char*>(ref);
}

int16_t ProcessNumber() {
    return StorageProcessServices().CurrentProcessNumber();
}

} // namespace

// Everything that can fail happens while fSelection still names the flat block, so an error only
// has to drop the new page table. fSelectionSize is left alone: a caller that wants a larger
// selection sets it after success.
OSErr SpillSelectionToFile(int16_t table, int32_t entries) {
    ProcessTableState* state = GetCurrentTableState(table);
    if (!state || state->fPaged || state->fBitmap) return SetEngineError(paramErr);
    Handle flat = Ref(state->fSelection);
    // An empty selection may come without a block; the spill file is then created from a null
    // pointer and a size of 0.
    const int32_t size = state->fRecord.fSelectionSize;
    // The size must be what the array holds: nothing is read outside it.
    if (size < 0 || size > kMaxSpillEntries || (size > 0 && !flat) ||
        (flat && CacheGetHandleSize(flat) / 4 < size))
        return SetEngineError(paramErr);
    if (entries == -1) entries = size;
    if (entries < -1 || entries > kMaxSpillEntries) return SetEngineError(paramErr);
    // A request below the present size is raised to it, so existing entries are never cut off.
    const int32_t reserved = std::max(entries, size);
    // The page table is had before anything changes, so that a memory failure keeps the
    // selection flat.
    const int32_t slots = reserved / kSelectionPageEntries + 1;
    // One slot per started page, and a spare one at exact multiples: 1500 entries give 2 slots,
    // and 1024 also give 2 although one page would hold them. Zeroed slots mean "not loaded", so
    // the first access reads the page from the file.
    Handle pages = CacheNewHandle(slots * 4, kCacheKindSelection);
    if (!pages) return SetEngineError(memFullErr);
    std::fill_n(reinterpret_cast<uint32_t*>(*pages), slots, 0u);
    const SignedByte held = flat ? CacheHGetState(flat) : 0;
    // The file call gets a raw pointer into the block, which must not move meanwhile. The earlier
    // state is put back afterwards rather than simply unlocking, because a caller may have held
    // the lock already.
    if (flat) CacheHLock(flat);
    int16_t volume = 0;
    int32_t folder = 0;
    const OSErr err = CreateSelectionSpillFile(
        table, ProcessNumber(), flat ? reinterpret_cast<const int32_t*>(*flat) : nullptr, size,
        reserved, &volume, &folder);
    if (flat) CacheHSetState(flat, held);
    state->fSpillVolume = volume;
    state->fSpillDirectory = folder;
    if (err != noErr) {
        CacheDisposeHandle(pages);
        return SetEngineError(err);
    }
    // The numbers now lie in the file, so the array can go. Block and flag are switched with no
    // call between them that could see a page table marked as flat.
    CacheDisposeHandle(flat);
    state->fSelection = ToRef32(pages);
    state->fPaged = 1;
    return SetEngineError(noErr);
}

// Spill file reads and writes name no table and act on the file that is open, so this comes before
// each of them. It also resets the engine's last error on success, which is why loops here keep
// their first error in a local variable.
OSErr OpenSelectionSpillFile(int16_t table) {
    ProcessTableState* state = GetCurrentTableState(table);
    if (!state) return SetEngineError(paramErr);
    return SetEngineError(
        OpenSpillFileOf(table, ProcessNumber(), state->fSpillVolume, state->fSpillDirectory));
}

namespace {

// A locked block may be in use through a raw pointer, and the block being resized belongs to a
// cache operation still under way. Freeing either would leave its user with a dead handle.
bool SelectionMayGo(Handle block) {
    return block && !CacheIsLocked(block) && block != CacheHandleBeingResized();
}

// Writes a changed page back at its place in the spill file; the page keeps its mark and stays
// when the write fails.
OSErr WriteBackPage(int16_t table, int32_t k, Handle page) {
    // The dirty word follows the entries directly, so writing kSelectionPageBytes leaves it out of
    // the file.
    auto* dirty = reinterpret_cast<uint32_t*>(*page + kSelectionPageBytes);
    if (*dirty == 0) return noErr;
    OSErr err = OpenSelectionSpillFile(table);
    if (err != noErr) return err;
    CacheHLock(page);
    err = WriteSpillFile(k * kSelectionPageBytes, *page, kSelectionPageBytes);
    CacheHUnlock(page);
    if (err == noErr) *dirty = 0;
    return err;
}

} // namespace

// A failed page does not stop the walk: the other pages still get their chance, and the first
// error is answered.
OSErr WriteBackSelectionPages(int16_t table) {
    ProcessTableState* state = GetCurrentTableState(table);
    if (!state || !state->fPaged) return noErr;
    Handle pages = Ref(state->fSelection);
    if (!pages) return noErr;
    OSErr first = noErr;
    const int32_t slots = CacheGetHandleSize(pages) / 4;
    for (int32_t k = 0; k < slots; ++k) {
        Handle page = Ref(reinterpret_cast<uint32_t*>(*pages)[k]);
        // An empty slot has nothing to write, and a block shorter than a full page has no dirty
        // word to test.
        if (!page || CacheGetHandleSize(page) < kSelectionPageBlockBytes) continue;
        if (const OSErr err = WriteBackPage(table, k, page); err != noErr && first == noErr)
            first = err;
    }
    return first;
}

// Nothing is written back, so changed entries are lost; this is for a selection being given up.
// The pages go before the table, because the table holds their handles.
void DisposeSelectionPages(Handle pages) {
    if (!pages) return;
    const int32_t slots = CacheGetHandleSize(pages) / 4;
    for (int32_t k = 0; k < slots; ++k)
        CacheDisposeHandle(Ref(reinterpret_cast<uint32_t*>(*pages)[k]));
    CacheDisposeHandle(pages);
}

// Works in two steps, the cheaper one first: loaded pages can be read back from their files,
// whereas spilling a flat selection means creating a new file. *freed is added to, so it must hold
// a valid count on entry.
void PurgeProcessSelections(int32_t* freed, int32_t wanted) {
    OSErr first = noErr;
    for (int16_t t = 1; t <= kProcessTableStateCount && *freed < wanted; ++t) {
        ProcessTableState* state = GetCurrentTableState(t);
        if (!state || !state->fPaged || state->fSelectionBusy) continue;
        Handle pages = Ref(state->fSelection);
        if (!pages) continue;
        const int32_t slots = CacheGetHandleSize(pages) / 4;
        for (int32_t k = 0; k < slots && *freed < wanted; ++k) {
            Handle page = Ref(reinterpret_cast<uint32_t*>(*pages)[k]);
            if (!SelectionMayGo(page) || CacheGetHandleSize(page) < kSelectionPageBlockBytes)
                continue;
            // After a failed write, memory holds the only copy of the changes, so the page is
            // passed over and not counted as freed.
            if (const OSErr err = WriteBackPage(t, k, page); err != noErr) {
                if (first == noErr) first = err;
                continue;
            }
            *freed += CacheBlockFootprint(page);
            CacheDisposeHandle(page);
            // Clearing the slot makes SelectionPage load the page again; a stale value would be
            // taken for a loaded page.
            reinterpret_cast<uint32_t*>(*pages)[k] = 0;
        }
    }
    // The first failed write stays the engine's last error.
    if (first != noErr) SetEngineError(first);
    if (*freed >= wanted) return;
    for (int16_t t = 1; t <= kProcessTableStateCount; ++t) {
        ProcessTableState* state = GetCurrentTableState(t);
        if (!state || state->fPaged || state->fBitmap || state->fSelectionBusy) continue;
        if (state->fRecord.fSelectionSize < kSpillMinimumEntries) continue;
        if (!SelectionMayGo(Ref(state->fSelection))) continue;
        // The bytes gained are not measured; the count is simply put past the goal, so wanted =
        // 5000 gives 5100. The loop does not test it, so the remaining large flat selections are
        // spilled as well.
        if (SpillSelectionToFile(t, -1) == noErr) *freed = wanted + 100;
    }
}

// --- positions ---

namespace {

constexpr int32_t kTableOffsetForSets = 1024;

int32_t* Numbers(Handle block) {
    return reinterpret_cast<int32_t*>(*block);
}

// The byte size of a flat array of n entries (n > 1).
int32_t FlatBytes(int32_t n) {
    // Adding 511 before dividing rounds up to whole 512-byte steps, with one spare entry counted
    // in. For n = 127 that is 512 bytes, for n = 128 it is 1024. The sum is taken in 64 bits so
    // that a large n does not overflow it.
    return static_cast<int32_t>((int64_t{n} + 1) * 4 + 511) / 512 * 512;
}

// The pages of a paged selection of n entries: (n - 1) / 1024 + 1, rounded towards minus
// infinity (0 for an empty one).
int32_t PageCount(int32_t n) {
    // Zero needs its own case because C++ division truncates towards zero: (0 - 1) / 1024 + 1
    // would give 1. Otherwise 1024 entries give 1 page and 1025 give 2.
    return n <= 0 ? 0 : (n - 1) / kSelectionPageEntries + 1;
}

uint32_t& DirtyWord(Handle page) {
    return *reinterpret_cast<uint32_t*>(*page + kSelectionPageBytes);
}

// Page k of a paged selection, loaded from the spill file when missing; null when it cannot be.
Handle SelectionPage(ProcessTableState* state, int16_t table, int32_t k) {
    // The page is entered in its slot only once it has been read, so a failed load leaves the slot
    // empty and a later call tries again.
    Handle pages = Ref(state->fSelection);
    if (!pages || k < 0 || k >= CacheGetHandleSize(pages) / 4) return nullptr;
    if (Handle page = Ref(reinterpret_cast<uint32_t*>(*pages)[k])) return page;
    Handle page = CacheNewHandle(kSelectionPageBlockBytes, kCacheKindSelection);
    if (!page) return nullptr;
    // The allocation may have purged: the table is read again.
    pages = Ref(state->fSelection);
    std::memset(*page, 0, kSelectionPageBlockBytes);
    if (OpenSelectionSpillFile(table) != noErr) {
        CacheDisposeHandle(page);
        return nullptr;
    }
    CacheHLock(page);
    const OSErr err = ReadSpillFile(k * kSelectionPageBytes, *page, kSelectionPageBytes);
    CacheHUnlock(page);
    if (err != noErr) {
        SetEngineError(err);
        CacheDisposeHandle(page);
        return nullptr;
    }
    DirtyWord(page) = 0;
    reinterpret_cast<uint32_t*>(*pages)[k] = ToRef32(page);
    return page;
}

// The record at position p of a bitmap selection: p below the leading run is its own record;
// beyond it the (p - L + 1)-th set bit from bit L.
int32_t BitmapRecordAt(const ProcessTableState* state, int32_t p) {
    // A negative run means that none is known; the search then starts at bit 0.
    const int32_t run = std::max(state->fLeadingRun, 0);
    if (p < run) return p;
    Handle bitmap = Ref(state->fSelection);
    if (!bitmap) return -1;
    const int32_t limit = std::min<int64_t>(int64_t{CacheGetHandleSize(bitmap)} * 8, INT32_MAX);
    int32_t n = run - 1;
    // Takes p - run + 1 steps. With run = 32 and p = 33 it starts from 31 and searches twice,
    // giving the second set bit at or after bit 32. The cost grows with the distance from the run.
    for (int32_t k = p - run; k >= 0; --k) {
        n = FindNextSetBit(*bitmap, n + 1, limit);
        if (n < 0) return -1;
    }
    return n;
}

Handle NewEmptySelection(int32_t bytes) {
    Handle block = CacheNewHandle(bytes, kCacheKindSelection);
    if (block) std::memset(*block, 0, static_cast<size_t>(bytes));
    return block;
}

int16_t ProcessOf() {
    return StorageProcessServices().CurrentProcessNumber();
}

// The paged form with n = 0: the spill file goes, and the pages with their table.
void EndPagedForm(ProcessTableState* state, int16_t table) {
    // The replacement is allocated first, so that without memory the paged form stays whole. The
    // caller learns of this from fPaged still being set.
    Handle empty = NewEmptySelection(0);
    if (!empty) {
        SetEngineError(memFullErr);
        return;
    }
    // A spill file left behind is only a temporary file
    (void)DeleteSelectionSpillFile(table, ProcessOf(), state->fSpillVolume, state->fSpillDirectory);
    DisposeSelectionPages(Ref(state->fSelection));
    state->fSelection = ToRef32(empty);
    state->fPaged = 0;
    state->fRecord.fSelectionSize = 0;
}

// More pages for a paged selection of n entries: each new page is cleared, entered and written
// as zeros at its place; a page whose write fails stays in memory, changed. False when the room
// could not be had (the size stays).
bool GrowPagedForm(ProcessTableState* state, int16_t table, int32_t n) {
    Handle pages = Ref(state->fSelection);
    const int32_t had = CacheGetHandleSize(pages) / 4;
    const int32_t wanted = PageCount(n);
    if (wanted > had) {
        if (CacheSetHandleSize(pages, wanted * 4) != noErr) {
            SetEngineError(memFullErr);
            return false;
        }
        pages = Ref(state->fSelection);
        // New slots must read as "not loaded"; leftover bytes would be taken for page handles.
        std::fill_n(reinterpret_cast<uint32_t*>(*pages) + had, wanted - had, 0u);
    }
    OSErr first = OpenSelectionSpillFile(table);
    for (int32_t k = PageCount(state->fRecord.fSelectionSize); k < wanted; ++k) {
        // Shrinking does not free pages, so a slot may still be filled from an earlier, larger
        // size; that page is kept.
        if (Ref(reinterpret_cast<uint32_t*>(*pages)[k])) continue;
        Handle page = NewEmptySelection(kSelectionPageBlockBytes);
        if (!page) {
            SetEngineError(memFullErr);
            return false;
        }
        pages = Ref(state->fSelection);
        reinterpret_cast<uint32_t*>(*pages)[k] = ToRef32(page);
        // The allocation above may have purged and opened another table's file, hence the
        // reopening on each round. After a first failure the file is not tried again, and the
        // remaining new pages are marked changed.
        OSErr err = first == noErr ? OpenSelectionSpillFile(table) : OSErr(first);
        if (err == noErr) err = WriteSpillZeros(k * kSelectionPageBytes, kSelectionPageBytes);
        // The page keeps its zeros in memory until a write succeeds.
        if (err != noErr) {
            DirtyWord(page) = 1;
            if (first == noErr) first = err;
        }
    }
    if (first == noErr) first = WriteSpillZeros(wanted * kSelectionPageBytes, 10);
    SetEngineError(first);
    // A write error still counts as growth, since the affected pages are held in memory; the error
    // is only reported.
    return true;
}

void ResizeOne(const DataFileContext& db, int16_t table, int32_t n) {
    ProcessTableState* state = GetCurrentTableState(table);
    if (!state || n < 0) return;
    // Set before anything is allocated, because an allocation can start a purge that would
    // otherwise free or spill this very selection.
    state->fSelectionBusy = 1;
    ++state->fSelectionStamp;
    SetEngineError(noErr);
    bool sized = true;
    const int32_t size = state->fRecord.fSelectionSize;
    if (state->fBitmap) {
        Handle bitmap = Ref(state->fSelection);
        // A bitmap's size depends on the table's record slots, not on n; n is merely recorded as
        // the count. Only n = 0 returns the selection to the flat form.
        if (n != 0) {
            const OSErr err = ResizeRecordSetBitmap(db, bitmap, table);
            if (err != noErr) {
                SetEngineError(err);
                sized = false;
            }
        } else if (Handle empty = NewEmptySelection(4)) {
            CacheDisposeHandle(bitmap);
            state->fSelection = ToRef32(empty);
            state->fBitmap = 0;
            state->fLeadingRun = -1;
        } else {
            SetEngineError(memFullErr);
            sized = false;
        }
    } else if (state->fPaged) {
        // Within the same number of pages, such as 1500 to 2000 entries, only the size changes.
        // Shrinking to a size above 0 also leaves pages and file as they are.
        if (PageCount(n) != PageCount(size)) {
            if (n == 0) {
                EndPagedForm(state, table);
                sized = !state->fPaged;
            } else if (PageCount(n) > PageCount(size)) {
                sized = GrowPagedForm(state, table, n);
            }
        }
    } else {
        // For n = 0 neither branch applies: the block stays and just the size drops.
        Handle flat = Ref(state->fSelection);
        if (n == 1) {
            // The first entry is read before the old block goes and carried into the new one; an
            // empty selection gives 0.
            const int32_t first =
                size > 0 && flat && CacheGetHandleSize(flat) >= 4 ? Numbers(flat)[0] : 0;
            if (Handle one = NewEmptySelection(8)) {
                Numbers(one)[0] = first;
                CacheDisposeHandle(flat);
                state->fSelection = ToRef32(one);
            } else {
                SetEngineError(memFullErr);
                sized = false;
            }
        } else if (n > 1) {
            const int32_t had = flat ? CacheGetHandleSize(flat) : 0;
            // A missing block is treated like a lack of memory, which leads to the spill file
            // below.
            OSErr err = flat ? CacheSetHandleSize(flat, FlatBytes(n)) : OSErr(memFullErr);
            if (err == noErr) {
                flat = Ref(state->fSelection);
                if (FlatBytes(n) > had)
                    std::memset(*flat + had, 0, static_cast<size_t>(FlatBytes(n) - had));
                SetEngineError(noErr);
            } else {
                SetEngineError(err);
                // The array cannot grow: the selection goes to its spill file, with room for n.
                sized = SpillSelectionToFile(table, n) == noErr;
            }
        }
    }
    // The size is set last: until here the old value tells the spill and the page growth how many
    // entries exist.
    if (sized) state->fRecord.fSelectionSize = n;
    state->fSelectionBusy = 0;
}

} // namespace

int32_t GetSelectedRecordNumber(int32_t position, int16_t table) {
    ProcessTableState* state = GetCurrentTableState(table);
    if (!state || position < 0 || position >= state->fRecord.fSelectionSize) return -1;
    if (state->fBitmap) return BitmapRecordAt(state, position);
    if (state->fPaged) {
        // Position 2500 lies in page 2 at entry 452, as 2 x 1024 + 452 = 2500.
        Handle page = SelectionPage(state, table, position / kSelectionPageEntries);
        return page ? Numbers(page)[position % kSelectionPageEntries] : -1;
    }
    Handle flat = Ref(state->fSelection);
    if (!flat || CacheGetHandleSize(flat) / 4 <= position) return -1;
    return Numbers(flat)[position];
}

int32_t SetSelectedRecordNumber(int32_t position, int16_t table, int32_t record) {
    ProcessTableState* state = GetCurrentTableState(table);
    if (!state) return 0;
    if (state->fBitmap) {
        Handle bitmap = Ref(state->fSelection);
        if (!bitmap || record < 0 || record / 8 >= CacheGetHandleSize(bitmap)) return 0;
        // Bits count from the lowest of each byte: record 19 sets bit 3 of byte 2. The selection's
        // size does not follow, so the caller has to keep it in step.
        reinterpret_cast<uint8_t*>(*bitmap)[record / 8] |= uint8_t(1u << (record % 8));
        return 1;
    }
    if (position < 0 || position >= state->fRecord.fSelectionSize) return 0;
    if (state->fPaged) {
        Handle page = SelectionPage(state, table, position / kSelectionPageEntries);
        if (!page) return 0;
        Numbers(page)[position % kSelectionPageEntries] = record;
        // Without this mark the purge would free the page unwritten and the new number would be
        // lost.
        DirtyWord(page) = 1;
        return 1;
    }
    Handle flat = Ref(state->fSelection);
    if (!flat || CacheGetHandleSize(flat) / 4 <= position) return 0;
    Numbers(flat)[position] = record;
    return 1;
}

void ResizeTableSelection(const DataFileContext& db, int16_t table, int32_t size) {
    if (table != 0) {
        ResizeOne(db, table, size);
        return;
    }
    // With table 0 the size argument is ignored.
    for (int16_t t = 1; t <= kProcessTableStateCount; ++t)
        if (GetCurrentTableState(t)) ResizeOne(db, t, 0);
}

void SelectSingleRecord(const DataFileContext& db, int16_t table, int32_t record) {
    // Emptying first brings a bitmap or paged selection back to the flat form. Going straight to 1
    // would keep a bitmap, and the record would then be added to its set bits.
    ResizeTableSelection(db, table, 0);
    ResizeTableSelection(db, table, 1);
    SetSelectedRecordNumber(0, table, record);
}

void SelectionFromRecordSet(const DataFileContext& db, Handle bitmap, int16_t table) {
    // Table 1027 becomes 3; 1024 itself is not changed.
    if (table > kTableOffsetForSets) table = static_cast<int16_t>(table - kTableOffsetForSets);
    ResizeTableSelection(db, table, 0);
    ProcessTableState* state = GetCurrentTableState(table);
    if (!state || !bitmap || !*bitmap) return;
    // Bits beyond the table's record slots are ignored, even when the bitmap is longer.
    const int32_t limit =
        std::min<int64_t>(int64_t{GetHandleSize(bitmap)} * 8, RecordSetBitCount(db, table));
    const int32_t m = RecordSetCount(db, bitmap, table);
    if (m <= 0) return;
    ResizeTableSelection(db, table, m);
    // The resize answers nothing, so a size other than m is the sign that there was no room.
    if (state->fRecord.fSelectionSize != m) return;
    if (!state->fPaged) {
        Handle flat = Ref(state->fSelection);
        HLock(bitmap);
        const int32_t listed = ListSetBits(*bitmap, Numbers(flat), limit);
        HUnlock(bitmap);
        (void)listed;
        return;
    }
    // One buffer serves page after page and goes straight to the file, so a large set need not be
    // in memory as a whole.
    Handle buffer = NewEmptySelection(kSelectionPageBlockBytes);
    if (!buffer) {
        SetEngineError(memFullErr);
        return;
    }
    int32_t next = 0;
    OSErr first = noErr;
    for (int32_t k = 0; k < PageCount(m); ++k) {
        // The last page may be partial: 2500 records are written as 1024, 1024 and 452. The
        // buffer's tail then still holds older numbers, but count * 4 keeps them out of the file.
        const int32_t count = std::min(kSelectionPageEntries, m - k * kSelectionPageEntries);
        for (int32_t i = 0; i < count; ++i) {
            next = FindNextSetBit(*bitmap, next, limit);
            // The search position carries on across pages, which keeps the numbers increasing
            // without repeats.
            Numbers(buffer)[i] = next++;
        }
        StorageProcessServices().YieldIfSliceUsed();
        // Another process may have opened its own file meanwhile.
        OSErr err = OpenSelectionSpillFile(table);
        if (err == noErr) {
            CacheHLock(buffer);
            err = WriteSpillFile(k * kSelectionPageBytes, *buffer, count * 4);
            CacheHUnlock(buffer);
        }
        if (err == noErr) continue;
        // A page that could not be written stays in memory, changed, with the error.
        if (first == noErr) first = err;
        Handle pages = Ref(state->fSelection);
        DirtyWord(buffer) = 1;
        // The page table now owns the buffer, so a fresh one is needed for the next page.
        reinterpret_cast<uint32_t*>(*pages)[k] = ToRef32(buffer);
        buffer = NewEmptySelection(kSelectionPageBlockBytes);
        if (!buffer) {
            SetEngineError(first);
            return;
        }
    }
    CacheDisposeHandle(buffer);
    SetEngineError(first);
}

int32_t SelectionLeadingRun(Handle bitmap) {
    if (!bitmap || !*bitmap) return 0;
    const int32_t bytes =
        IsCacheHandle(bitmap) ? CacheGetHandleSize(bitmap) : GetHandleSize(bitmap);
    const auto* bits = reinterpret_cast<const uint8_t*>(*bitmap);
    int32_t run = 0;
    // The length is tested before the four bytes are read. Only whole words count: eight bytes of
    // which the first five are 0xFF give 32, not 40.
    while ((run + 32) / 8 <= bytes &&
           std::all_of(bits + run / 8, bits + run / 8 + 4, [](uint8_t b) { return b == 0xFF; }))
        run += 32;
    return run;
}

int32_t CountTableRecords(DataFileContext& db, int16_t table) {
    TableEntry* entry = GetTableEntry(db.fTableList, table);
    if (!entry) return 0;
    // -1 marks a count not yet taken; 0 is a valid cached result.
    if (entry->fCachedRecordCount != -1) return entry->fCachedRecordCount;
    int32_t count = RecordSetBitCount(db, table);
    // The walk itself ends a chain longer than the slots (a cycle) with -10503, so that a
    // damaged chain is never counted, nor cached, as a table without records.
    const OSErr err = WalkFreeRecordChain(db, table, [&count](const FreeRecordLink&) {
        --count;
        return true;
    });
    // More free numbers than slots would give a negative count, so it stops at 0. With 100 slots
    // and 3 free numbers the answer is 97.
    count = std::max(count, 0);
    if (err == noErr) entry->fCachedRecordCount = count;
    return count;
}

int16_t TableSelectionHook(int16_t table) {
    return table;
}

int16_t TableSetHook(int16_t table) {
    return table;
}
