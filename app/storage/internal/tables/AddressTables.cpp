/*
 * Finds and stores the file address and size of each record and index page, through a directory of
 * address pages that hold (address, size) pairs. AddressTable lets the same code serve record
 * tables and indexes. Directories and pages are cached in handles; a store changes the cached page
 * and puts the page's file address in its dirty word, and a flush or a direct write later clears
 * that word. When memory is short, a store purges the cache and tries once more, writing straight
 * to the file if it must. A separate tree of nodes finds the cached index pages themselves.
 */
#include "storage/DataFile.h"

#include <kzmac/Files.h>
#include <kzmac/KzAssert.h>
#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>

#include "storage/Indexes.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "storage/internal/btree/IndexPageAccess.h"
#include "storage/internal/cache/CacheFlush.h"
#include "storage/internal/records/RecordNumbers.h"
#include "toolbox/core/HandleGuard.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace {

// Lock arrays hold one bit per table (256) and per index (8192).
constexpr int32_t kMaxLockedTable = 255;
// Numbers start at 1, so of the 8192 bits the last one belongs to index 8191 and bit 0 stays
// unused.
constexpr int32_t kMaxLockedIndex = 8191;

// --- one table or index, as the shared code sees it ---

struct AddressTable {
    bool fIndex = false;
    int16_t fNumber = 0;
    // Into the table list entry or the index descriptor (their handles are locked meanwhile).
    // (Packed fields: read and written through the byte routines.)
    uint8_t* fCachedDirectory = nullptr;
    // Both pointers lead to the 32-bit handle references inside the entry itself, so a store
    // through them is at once visible to everyone who loads the table again.
    uint8_t* fCachedPages = nullptr;
    // Address pages whose directory entries are meaningful.
    int32_t fPages = 0;
    DataAddress fDirectory = kNoDataAddress;
    // Records: the table's slots and its segment selector (low 16 bits).
    int32_t fSlots = 0;
    int32_t fSelector = 0;
    // RecordTable and IndexTable set the code that fits, so the shared functions can report damage
    // without asking which kind of table they hold.
    OSErr fDamaged = kErrDamagedRecordAddress;
};

int32_t EntriesPerPage(const AddressTable& t) {
    return t.fIndex ? kIndexEntriesPerPage : kRecordEntriesPerPage;
}
int32_t PageSize(const AddressTable& t) {
    return t.fIndex ? kIndexAddressPageSize : kRecordAddressPageSize;
}
int32_t DirectorySize(const AddressTable& t) {
    return t.fIndex ? kIndexDirectorySize : kAddressDirectorySize;
}
int16_t PageKind(const AddressTable& t) {
    return t.fIndex ? kCacheKindIndexAddressPage : kCacheKindAddressPage;
}
// An index's directory is cached under the same kind as its pages; a record table's directory has
// a kind of its own.
int16_t DirectoryKind(const AddressTable& t) {
    return t.fIndex ? kCacheKindIndexAddressPage : kCacheKindAddressDirectory;
}
// Where a page block's entries start and where its dirty word lies.
int32_t EntriesAt(const AddressTable& t) {
    // A record block starts with its 4-byte dirty word, so entry 2 lies at byte 4 + 2 * 8 = 20. An
    // index block starts with its entries and has the dirty word behind the full page.
    return t.fIndex ? 0 : 4;
}
int32_t DirtyAt(const AddressTable& t) {
    return t.fIndex ? kIndexAddressPageSize : 0;
}

// The bytes of a packed field.
template <typename T> uint8_t* FieldOf(T* field) {
    return reinterpret_cast<uint8_t*>(field);
}

// Handles are kept as 32-bit references in packed fields and arrays. The callers rely on a zero
// word coming back as null, which is how an empty slot is told from a cached block.
Handle Ref(uint32_t ref) {
    return FromRef32As<char*>(ref);
}
// The pointer leads into a relocatable block and is good only until that block can move. Take it
// again after anything that may allocate, as the callers here do.
int32_t* Longs(Handle h) {
    return reinterpret_cast<int32_t*>(*h);
}
// The number of 32-bit words in the block. A null handle counts as empty, so loops over a cache
// that was never made simply do not run.
int32_t Count(Handle h) {
    return h ? CacheGetHandleSize(h) / 4 : 0;
}

// This is an address and not a mere flag: it names the place in the file where the page must be
// written, and 0 means that nothing is waiting.
uint32_t& DirtyWord(const AddressTable& t, Handle block) {
    return *reinterpret_cast<uint32_t*>(*block + DirtyAt(t));
}
int32_t BlockEntries(const AddressTable& t, Handle block) {
    // A record block can be shorter than a full page, so its size decides. A block of 512 bytes
    // has (512 - 4) / 8 = 63 entries, and its last 4 bytes are unused.
    return t.fIndex ? kIndexEntriesPerPage : (CacheGetHandleSize(block) - 4) / 8;
}
// Does not test h. The callers compare it with BlockEntries first, or use a block that ReadPage
// made large enough.
void GetEntry(const AddressTable& t, Handle block, int32_t h, int32_t* address, int32_t* size) {
    const int32_t* e = reinterpret_cast<const int32_t*>(*block + EntriesAt(t)) + 2 * h;
    *address = e[0];
    *size = e[1];
}
void SetEntry(const AddressTable& t, Handle block, int32_t h, int32_t address, int32_t size) {
    int32_t* e = reinterpret_cast<int32_t*>(*block + EntriesAt(t)) + 2 * h;
    e[0] = address;
    e[1] = size;
}

// The first byte of a segment that allocation hands out.
int64_t AllocatedStart(const DataFileContext& db, int32_t segment) {
    return segment == 1 ? FirstBitmapPageOffset1(db.fSegments[0].fBlockSize) + kBitmapPageSize
                        : kNewSegmentEnd;
}

// An address read from the file that must hold a whole structure of bytes inside allocated
// space: -39 for a segment that does not exist, the table's damage code for a place outside
// the segment's allocated space.
OSErr CheckPlace(const DataFileContext& db, const AddressTable& t, DataAddress address,
                 int32_t bytes) {
    if (!IsValidDataAddress(address, DataSegmentCount(db))) return eofErr;
    const int32_t segment = DataAddressSegmentIndex(address) + 1;
    const int64_t offset = DataAddressOffset(address);
    // A structure may end exactly at fEnd: at offset 1000, with the end at 1024, 24 bytes pass and
    // 25 are damage. The sums are made in 64 bits, so an offset near the 32-bit limit cannot wrap
    // and pass.
    if (offset < AllocatedStart(db, segment) ||
        offset + bytes > int64_t{db.fSegments[segment - 1].fEnd})
        return t.fDamaged;
    return noErr;
}

// Reads longs (count 32-bit words) at address + delta, converted to host order.
OSErr ReadLongs(DataFileContext& db, void* buffer, int32_t count, DataAddress address,
                int32_t delta) {
    const OSErr err = ReadDataAtAddress(db, buffer, count * 4, address, delta, true);
    // Converted only after a good read. After an error the buffer's contents mean nothing, and the
    // callers drop them.
    if (err == noErr && !db.fNative) SwapLongArray(buffer, count * 4);
    return err;
}

// Writes count 32-bit words at address + delta in the file's order (the buffer comes back in
// host order).
OSErr WriteLongs(DataFileContext& db, void* buffer, int32_t count, DataAddress address,
                 int32_t delta) {
    if (!db.fNative) SwapLongArray(buffer, count * 4);
    // The write itself carries no address, so the seek has to come directly before it.
    OSErr err = SeekDataAddress(db, address, delta);
    if (err == noErr) err = DataFileWrite(db, buffer, count * 4, db.fCurrentFile);
    // Swapped back whether or not the write succeeded, because the buffer is often the live cached
    // block and must stay in host order.
    if (!db.fNative) SwapLongArray(buffer, count * 4);
    return err;
}

// --- finding the table ---

// The record table t, with its table list entry; the table list handle is locked by the
// caller's guard.
bool RecordTable(DataFileContext& db, int16_t t, AddressTable* out, TableDirectoryEntry* entry) {
    if (!db.fDirectory || t < 1 || t > kMaxLockedTable) return false;
    TableDirectoryHeader header;
    LoadTableDirectoryHeader(reinterpret_cast<uint8_t*>(*db.fDirectory), &header);
    // The count in the header is believed only when the handle is long enough for that many
    // entries; otherwise loading entry t could read past the block.
    if (t > header.fTableCount ||
        GetHandleSize(db.fDirectory) < TableDirectorySize(header.fTableCount))
        return false;
    TableEntry* te = GetTableEntry(db.fTableList, t);
    if (!te) return false;
    LoadTableDirectoryEntry(
        reinterpret_cast<uint8_t*>(*db.fDirectory) + TableDirectoryEntryOffset(t), entry);
    out->fIndex = false;
    out->fNumber = t;
    out->fCachedDirectory = FieldOf(&te->fAddressDirectory);
    out->fCachedPages = FieldOf(&te->fAddressPages);
    out->fPages = entry->fAddressPageCount;
    out->fDirectory = entry->fAddressDirectory;
    out->fSlots = entry->fRecordSlots;
    // Keeps the low 16 bits with their sign: 0x00010003 gives 3 and 0x0000FFFF gives -1.
    // CheckCaches treats only a positive value as a segment number.
    out->fSelector = static_cast<int16_t>(entry->fSegmentSelector & 0xFFFF);
    out->fDamaged = kErrDamagedRecordAddress;
    return true;
}

// Fills out for index i and hands back its descriptor. Both point into the descriptor array, so
// the caller must keep that handle locked for as long as it uses them.
bool IndexTable(DataFileContext& db, int16_t i, AddressTable* out, IndexDescriptor** descriptor) {
    if (i < 1 || i > kMaxLockedIndex) return false;
    IndexDescriptor* d = GetIndexDescriptor(db.fIndexDescriptors, i);
    if (!d) return false;
    out->fIndex = true;
    out->fNumber = i;
    out->fCachedDirectory = FieldOf(&d->fCachedDirectory);
    out->fCachedPages = FieldOf(&d->fCachedPages);
    // Rounded up: a count of kIndexEntriesPerPage + 1 needs 2 address pages, a count of 0 needs
    // none. A count out of range gives 0 here, which is why the lookups and stores test fPageCount
    // themselves.
    out->fPages = d->fPageCount >= 0 && d->fPageCount <= kMaxIndexPages
                      ? (d->fPageCount + kIndexEntriesPerPage - 1) / kIndexEntriesPerPage
                      : 0;
    out->fDirectory = d->fDirectory;
    out->fDamaged = kErrDamagedIndexAddress;
    *descriptor = d;
    return true;
}

// --- the caches of one table ---

Handle CachedDirectory(const AddressTable& t) {
    return Ref(LoadU32Native(t.fCachedDirectory));
}
Handle CachedPages(const AddressTable& t) {
    return Ref(LoadU32Native(t.fCachedPages));
}
// Null means only that the page is not in memory, be it that the array does not exist, is too
// short or has a zero at g. Whether the page exists at all must be learned from fPages.
Handle CachedPage(const AddressTable& t, int32_t g) {
    Handle pages = CachedPages(t);
    return pages && g < Count(pages) ? Ref(static_cast<uint32_t>(Longs(pages)[g])) : nullptr;
}

// The array of cached pages, made (or grown) to one entry per address page; null without
// memory.
Handle EnsureCachedPages(const AddressTable& t, int32_t pages) {
    Handle array = CachedPages(t);
    if (!array) {
        array = CacheNewHandle(pages * 4, DirectoryKind(t));
        if (!array) return nullptr;
        // New slots must be zero, since any other value would be taken for the reference of a
        // cached block.
        std::memset(*array, 0, size_t(pages) * 4);
        Store32Native(t.fCachedPages, ToRef32(array));
        return array;
    }
    const int32_t had = Count(array);
    if (had < pages) {
        // When the block cannot grow, the shorter array stays in use as it was. When it can, the
        // handle remains the same, so the stored reference needs no update.
        if (CacheSetHandleSize(array, pages * 4) != noErr) return nullptr;
        std::memset(*array + had * 4, 0, size_t(pages - had) * 4);
    }
    return array;
}

// The directory: cached, or read into a new cache block. Null with memFullErr without
// memory, or with the read's error.
Handle GetDirectory(DataFileContext& db, const AddressTable& t, OSErr* err) {
    *err = noErr;
    if (Handle cached = CachedDirectory(t)) {
        // A longer directory is allowed, because an index may have a page that its page count does
        // not cover yet. A shorter one lacks entries the table claims to have and counts as
        // damage.
        if (Count(cached) >= t.fPages) return cached;
        *err = t.fDamaged;
        return nullptr;
    }
    *err = CheckPlace(db, t, t.fDirectory, DirectorySize(t));
    if (*err != noErr) return nullptr;
    // Only the entries in use are cached, although the check above covers the directory's full
    // size on file. ReservePageRoom makes the block longer as pages are added.
    Handle h = CacheNewHandle(t.fPages * 4, DirectoryKind(t));
    if (!h) {
        *err = memFullErr;
        return nullptr;
    }
    if (t.fPages > 0) {
        // The read fills the block through a raw pointer, so the block must not move until it is
        // done.
        CacheHLock(h);
        *err = ReadLongs(db, *h, t.fPages, t.fDirectory, 0);
        CacheHUnlock(h);
        if (*err != noErr) {
            CacheDisposeHandle(h);
            return nullptr;
        }
    }
    // Stored only after a good read, so a failed one leaves no half-filled directory behind for
    // later calls.
    Store32Native(t.fCachedDirectory, ToRef32(h));
    return h;
}

// Directory entry g: from the cached directory, else from the file.
OSErr DirectoryEntry(DataFileContext& db, const AddressTable& t, int32_t g, DataAddress* out) {
    // The cached copy has to win: while the directory is marked changed, the file still holds the
    // older entry.
    if (Handle cached = CachedDirectory(t)) {
        if (g >= Count(cached)) return t.fDamaged;
        *out = Longs(cached)[g];
        return noErr;
    }
    OSErr err = CheckPlace(db, t, t.fDirectory, DirectorySize(t));
    // Needs no memory block at all, which is what keeps lookups working when GetDirectory ends
    // with memFullErr.
    if (err == noErr) err = ReadLongs(db, out, 1, t.fDirectory, 4 * g);
    return err;
}

// Entries of address page g that the file holds for the table.
int32_t EntriesOnFile(const AddressTable& t, int32_t g) {
    if (t.fIndex || t.fSlots <= 0) return EntriesPerPage(t);
    // With kRecordEntriesPerPage + 3 slots, last is 1: page 0 holds a full page of entries and
    // page 1 holds 3. Index pages, and tables without slots, count as full.
    const int32_t last = (t.fSlots - 1) / kRecordEntriesPerPage;
    return g < last ? kRecordEntriesPerPage : ((t.fSlots - 1) % kRecordEntriesPerPage) + 1;
}

// Bytes of a record page block that holds entry h: the next multiple of 512 at least
// 8 x (h + 2) + 3.
int32_t GrownBlockSize(int32_t h) {
    // Entry 61 asks for 507 bytes and gets 512; entry 62 asks for 515 and gets 1024. Growing in
    // such steps spares a resize for each new record.
    return (8 * (h + 2) + 3 + 511) & ~511;
}

// Reads address page g (at pageAddress) into a new block with room for entry h at least;
// entries past those on file are -1. Null with the error (memFullErr without memory).
Handle ReadPage(DataFileContext& db, const AddressTable& t, int32_t g, DataAddress pageAddress,
                int32_t h, OSErr* err) {
    *err = CheckPlace(db, t, pageAddress, PageSize(t));
    if (*err != noErr) return nullptr;
    const int32_t entries = EntriesOnFile(t, g);
    int32_t bytes = t.fIndex ? kIndexAddressPageSize + 4 : 4 + 8 * entries;
    // A new record's number can lie just past the entries on file. The block is then made larger
    // at once, so that the caller can use entry h without resizing it.
    if (!t.fIndex && h >= entries) bytes = GrownBlockSize(h);
    Handle block = CacheNewHandle(bytes, PageKind(t));
    if (!block) {
        *err = memFullErr;
        return nullptr;
    }
    // Bytes of 0xFF make each entry read as (-1, -1), which is what remains in the entries that
    // the read below does not cover.
    std::memset(*block, 0xFF, size_t(bytes));
    CacheHLock(block);
    *err = ReadLongs(db, *block + EntriesAt(t), 2 * entries, pageAddress, 0);
    CacheHUnlock(block);
    if (*err != noErr) {
        CacheDisposeHandle(block);
        return nullptr;
    }
    // The fill above also set this word to 0xFFFFFFFF, which would pass for an address to write
    // to, so it must be cleared.
    DirtyWord(t, block) = 0;
    // The block is not in the cached-page array yet. It belongs to the caller, who has to enter it
    // there.
    return block;
}

// Writes a cached page's entries at its dirty word (when set) and clears the word.
OSErr WritePageOut(DataFileContext& db, const AddressTable& t, Handle block) {
    const DataAddress at = static_cast<DataAddress>(DirtyWord(t, block));
    if (at == 0) return noErr;
    // Whole entries only.
    int32_t bytes = t.fIndex ? kIndexAddressPageSize : (CacheGetHandleSize(block) - 4) / 8 * 8;
    // A block rounded up to a multiple of 512 can have more entries than one page on file; the
    // surplus must not overwrite what follows the page.
    if (bytes > PageSize(t)) bytes = PageSize(t);
    CacheHLock(block);
    const OSErr err = WriteLongs(db, *block + EntriesAt(t), bytes / 4, at, 0);
    CacheHUnlock(block);
    // After a failed write the word stays set, so the page is still known to be waiting and a
    // later attempt writes it.
    if (err == noErr) DirtyWord(t, block) = 0;
    return err;
}

// Reads or writes one entry directly in the file.
OSErr ReadEntryDirect(DataFileContext& db, const AddressTable& t, DataAddress pageAddress,
                      int32_t h, int32_t* address, int32_t* size) {
    OSErr err = CheckPlace(db, t, pageAddress, PageSize(t));
    int32_t entry[2] = {0, 0};
    // On file a page has no dirty word, so entry h starts at byte 8 * h for records and indexes
    // alike.
    if (err == noErr) err = ReadLongs(db, entry, 2, pageAddress, 8 * h);
    *address = entry[0];
    *size = entry[1];
    return err;
}

OSErr WriteEntryDirect(DataFileContext& db, const AddressTable& t, DataAddress pageAddress,
                       int32_t h, int32_t address, int32_t size) {
    // The page's place comes from the directory and is tested before the write, so a damaged
    // directory entry cannot send it outside the allocated space. This write goes past the cache:
    // a cached copy of the page would not learn of it.
    OSErr err = CheckPlace(db, t, pageAddress, PageSize(t));
    int32_t entry[2] = {address, size};
    if (err == noErr) err = WriteLongs(db, entry, 2, pageAddress, 8 * h);
    return err;
}

// --- looking an entry up ---

OSErr LookUp(DataFileContext& db, const AddressTable& t, int32_t number, int32_t* address,
             int32_t* size, uint32_t* lookups, uint32_t* hits) {
    ++*lookups;
    // With n entries to a page, number n + 5 is entry 5 of page 1.
    const int32_t g = number / EntriesPerPage(t);
    const int32_t h = number % EntriesPerPage(t);
    *address = 0;
    *size = 0;
    // A number whose address page does not exist yet has no stored data.
    if (g >= t.fPages) return noErr;
    if (Handle block = CachedPage(t, g)) {
        ++*hits;
        // A cached record block may end before h. The answer is then the same (-1, -1) that
        // ReadPage leaves in entries not held by the file.
        if (h < BlockEntries(t, block))
            GetEntry(t, block, h, address, size);
        else
            *address = *size = -1;
        return noErr;
    }
    Handle pages = EnsureCachedPages(t, t.fPages);
    OSErr err = noErr;
    Handle directory = GetDirectory(db, t, &err);
    // Being short of memory is no failure for a lookup: DirectoryEntry then reads the one entry it
    // needs from the file.
    if (!directory && err != memFullErr) return err;
    DataAddress pageAddress = kNoDataAddress;
    err = DirectoryEntry(db, t, g, &pageAddress);
    if (err != noErr) return err;
    if (pages) {
        Handle block = ReadPage(db, t, g, pageAddress, h, &err);
        if (block) {
            GetEntry(t, block, h, address, size);
            // The array may have moved while the page was read.
            Longs(CachedPages(t))[g] = static_cast<int32_t>(ToRef32(block));
            return noErr;
        }
        // Only a shortage of memory goes on to the direct read below; any other error ends the
        // lookup.
        if (err != memFullErr) return err;
    }
    return ReadEntryDirect(db, t, pageAddress, h, address, size);
}

// Sets the flag and the engine error before it shows the alert. Damaged addresses and every failed
// write go to the database alert, other failed reads to the record alert.
void ShowRecordError(DataFileContext& db, int16_t context, OSErr err, int16_t t, int32_t n) {
    gStorageFlag = 1;
    SetEngineError(err);
    if (err == kErrDamagedRecordAddress || context == kAlertContextWrite)
        StorageAlertServices().ErrorAlertDatabase(context, err, t, n);
    else
        StorageAlertServices().ErrorAlertRecordAction(context, err, t, n);
    (void)db;
}

// --- writing an entry ---

struct WriteState {
    // False in the first attempt, where a shortage only sets fMemoryShort. The second attempt,
    // made after a purge, sets it true and may bypass the cache.
    bool fMayWriteDirectly = false;
    // Set when an attempt gave up for want of memory. The attempt still returns noErr, so the
    // caller must look at this as well as at the error.
    bool fMemoryShort = false;
    // Set when something went to the file past the cache; the caller then flushes the rest of the
    // cache, so that the file does not stay half updated.
    bool fWroteDirectly = false;
};

// Writes the cached directory of the table when it changed (before it is given up).
OSErr SaveDirectory(DataFileContext& db, const AddressTable& t, bool changed) {
    Handle directory = CachedDirectory(t);
    // A directory that is not cached has nothing to save. The changed mark itself is not touched
    // here.
    if (!directory || !changed) return noErr;
    CacheHLock(directory);
    const OSErr err = WriteLongs(db, *directory, Count(directory), t.fDirectory, 0);
    CacheHUnlock(directory);
    return err;
}

// The memory for address page g (the next one): a block of one cleared entry (a whole page
// for an index), and the cached-page array and the directory grown by one entry. Null when
// memory is short; what was taken is given back.
struct PageRoom {
    Handle fBlock = nullptr;
    // This is the table's own cached directory, already made longer, and not a copy. Only fBlock
    // is new and must be disposed of if the page is not entered.
    Handle fDirectory = nullptr;
};

bool ReservePageRoom(DataFileContext& db, const AddressTable& t, int32_t g, PageRoom* room,
                     OSErr* err) {
    // A record page starts with 12 bytes: the 4-byte dirty word and one 8-byte entry. StoreEntry
    // makes it grow as further entries arrive.
    const int32_t blockBytes = t.fIndex ? kIndexAddressPageSize + 4 : 12;
    room->fBlock = CacheNewHandle(blockBytes, PageKind(t));
    if (room->fBlock) std::memset(*room->fBlock, 0, size_t(blockBytes));
    Handle pages = room->fBlock ? EnsureCachedPages(t, g + 1) : nullptr;
    room->fDirectory = pages ? GetDirectory(db, t, err) : nullptr;
    // The added entry has no meaning until EnterPage fills it, so on failure AddAddressPage must
    // cut the directory back.
    if (room->fDirectory && CacheSetHandleSize(room->fDirectory, (g + 1) * 4) != noErr)
        room->fDirectory = nullptr;
    if (room->fDirectory) return true;
    if (room->fBlock) CacheDisposeHandle(room->fBlock);
    room->fBlock = nullptr;
    // A shortage is told by the false result alone. What stays in *err is a real failure, such as
    // a damaged directory or a failed read.
    if (*err == memFullErr) *err = noErr;
    return false;
}

// The cached-page array back to g entries when page g was not entered after all.
void ShrinkCachedPages(const AddressTable& t, int32_t g) {
    Handle pages = CachedPages(t);
    if (pages && Count(pages) > g)
        (void)CacheSetHandleSize(pages, g * 4); // only shrinks an unlocked block, which cannot fail
}

// Enters address page g at page in the memory reserved for it.
void EnterPage(const AddressTable& t, int32_t g, DataAddress page, const PageRoom& room) {
    // The page is dirty from its first moment, because nothing of it has been written in the file
    // yet.
    DirtyWord(t, room.fBlock) = static_cast<uint32_t>(page);
    Longs(CachedPages(t))[g] = static_cast<int32_t>(ToRef32(room.fBlock));
    Longs(room.fDirectory)[g] = page;
}

// Enters address page g at page without memory: the page's first bytes and the directory
// entry go to the file at once. A cached directory that could not grow is written out (when
// changed) and given up.
OSErr WritePageThrough(DataFileContext& db, const AddressTable& t, int32_t g, DataAddress page,
                       bool directoryChanged) {
    uint8_t zeros[12] = {};
    OSErr err = SeekDataAddress(db, page, 0);
    if (err == noErr) err = DataFileWrite(db, zeros, sizeof zeros, db.fCurrentFile);
    // The directory must reach the file before its block is given up below, or entries changed
    // only in memory would be lost.
    if (err == noErr) err = SaveDirectory(db, t, directoryChanged);
    if (err != noErr) return err;
    // A cached directory that could not grow lacks entry g, and DirectoryEntry would report it as
    // damage. Without it, the entries are read from the file.
    if (Handle cached = CachedDirectory(t)) {
        CacheDisposeHandle(cached);
        Store32Native(t.fCachedDirectory, 0);
    }
    // WriteLongs swaps its buffer in place, so it gets a variable of its own.
    int32_t entry = page;
    return WriteLongs(db, &entry, 1, t.fDirectory, 4 * g);
}

// Adds address page g: memory first (in the first attempt a shortage gives up before any
// space is taken), then the space; -9999 and nothing changed when no space is found.
// allocate answers the page's space, or a negative value.
template <typename Allocate>
OSErr AddAddressPage(DataFileContext& db, const AddressTable& t, int32_t g, bool directoryChanged,
                     WriteState& w, Allocate allocate, bool* entered) {
    *entered = false;
    OSErr err = noErr;
    PageRoom room;
    const bool haveRoom = ReservePageRoom(db, t, g, &room, &err);
    if (err != noErr) {
        ShrinkCachedPages(t, g);
        return err;
    }
    if (!haveRoom && !w.fMayWriteDirectly) {
        // The array may already have been made one longer for page g, and is cut back since the
        // page is not coming in this attempt.
        ShrinkCachedPages(t, g);
        w.fMemoryShort = true;
        return noErr;
    }
    // Allocating may move memory blocks. What was reserved is held by handle and not by pointer,
    // so it stays usable afterwards.
    const DataAddress page = allocate();
    if (page < 0) {
        if (haveRoom) {
            // The directory is cut back as well: SetIndexOnce takes its length as the number of
            // pages that exist and would otherwise believe in page g.
            CacheDisposeHandle(room.fBlock);
            // Only shrinks an unlocked block, which cannot fail
            (void)CacheSetHandleSize(room.fDirectory, g * 4);
        }
        ShrinkCachedPages(t, g);
        return kErrNoDataSpace;
    }
    if (haveRoom) {
        EnterPage(t, g, page, room);
    } else {
        err = WritePageThrough(db, t, g, page, directoryChanged);
        if (err != noErr) {
            // The directory on file does not name the page, so its space goes back; otherwise
            // nothing would refer to it any more.
            FreeDataSpace(db, page, PageSize(t));
            ShrinkCachedPages(t, g);
            return err;
        }
        w.fWroteDirectly = true;
    }
    *entered = true;
    return noErr;
}

// Stores (address, size) at entry h of address page g, which exists.
OSErr StoreEntry(DataFileContext& db, const AddressTable& t, int32_t g, int32_t h, int32_t address,
                 int32_t size, WriteState& w) {
    // The page's address is needed on every path below, either as the dirty word of a cached page
    // or as the target of a direct write.
    DataAddress pageAddress = kNoDataAddress;
    OSErr err = DirectoryEntry(db, t, g, &pageAddress);
    if (err != noErr) return err;
    if (Handle block = CachedPage(t, g)) {
        if (h >= BlockEntries(t, block)) {
            const int32_t had = CacheGetHandleSize(block);
            const int32_t grown = GrownBlockSize(h);
            if (CacheSetHandleSize(block, grown) == noErr) {
                // A fresh block of 12 bytes holds entry 0 only. Storing entry 1 makes it 512
                // bytes, and filling bytes 12 to 511 with 0xFF makes entries 2 to 62 read -1.
                std::memset(*block + had, 0xFF, size_t(grown - had));
            } else {
                if (!w.fMayWriteDirectly) {
                    w.fMemoryShort = true;
                    return noErr;
                }
                // Written out, given up, and the entry written through.
                err = WritePageOut(db, t, block);
                // The block may hold other entries that are not on file yet, so it is given up
                // only after it has been written.
                if (err != noErr) return err;
                CacheDisposeHandle(block);
                // With the slot cleared, the next lookup reads the page from the file, where it
                // finds the entry written below.
                Longs(CachedPages(t))[g] = 0;
                w.fWroteDirectly = true;
                return WriteEntryDirect(db, t, pageAddress, h, address, size);
            }
        }
        SetEntry(t, block, h, address, size);
        DirtyWord(t, block) = static_cast<uint32_t>(pageAddress);
        return noErr;
    }
    Handle pages = EnsureCachedPages(t, t.fPages);
    Handle block = pages ? ReadPage(db, t, g, pageAddress, h, &err) : nullptr;
    if (!block && err != noErr && err != memFullErr) return err;
    // No block here means no memory: err is still noErr when the array could not be made, and
    // memFullErr when the page could not.
    if (!block) {
        if (!w.fMayWriteDirectly) {
            w.fMemoryShort = true;
            return noErr;
        }
        w.fWroteDirectly = true;
        return WriteEntryDirect(db, t, pageAddress, h, address, size);
    }
    SetEntry(t, block, h, address, size);
    DirtyWord(t, block) = static_cast<uint32_t>(pageAddress);
    // The array is fetched again through the table, because reading the page allocated memory and
    // may have moved it.
    Longs(CachedPages(t))[g] = static_cast<int32_t>(ToRef32(block));
    return noErr;
}

// Makes one attempt to store the entry of record n, adding its address page if that is the next
// one. SetRecordAddress calls it again with direct writing allowed when memory ran short.
OSErr SetRecordOnce(DataFileContext& db, int32_t n, int16_t t, int32_t address, int32_t size,
                    WriteState& w) {
    HandleGuard listGuard(db.fTableList);
    AddressTable table;
    TableDirectoryEntry entry;
    if (!RecordTable(db, t, &table, &entry)) return kErrDamagedRecordAddress;
    // n may equal fSlots: the entry of a new record can be stored before the slot count includes
    // it.
    if (n < 0 || n > table.fSlots || n >= kMaxRecordNumbers) return kErrDamagedRecordAddress;
    if (table.fPages < 0 || table.fPages > kMaxAddressPages) return kErrDamagedRecordAddress;
    const int32_t g = n / kRecordEntriesPerPage;
    const int32_t h = n % kRecordEntriesPerPage;
    // Pages are added one at a time: a page beyond the next one means a damaged table.
    if (g > table.fPages) return kErrDamagedRecordAddress;
    // Both bits are taken in this order wherever this code needs the pair, and released in
    // reverse. The flush holds only the first one.
    TakeStorageLock(StorageLockArray::kRecordAddress, t);
    TakeStorageLock(StorageLockArray::kRecordAddress2, t);
    TableEntry* te = GetTableEntry(db.fTableList, t);
    OSErr err = noErr;
    if (g == table.fPages) {
        bool entered = false;
        err = AddAddressPage(
            db, table, g, te->fDirectoryChanged != 0, w,
            [&] { return AllocateDataSpaceOrGrow(db, kRecordAddressPageSize, 0, table.fSelector); },
            &entered);
        if (entered) {
            // The new count goes into the stored table directory, which is marked dirty so that it
            // is written too. The directory's address is taken here, after the allocation, because
            // that handle is not locked.
            entry.fAddressPageCount = g + 1;
            StoreTableDirectoryEntry(entry, reinterpret_cast<uint8_t*>(*db.fDirectory) +
                                                TableDirectoryEntryOffset(t));
            MarkTableDirectoryDirty(db, t);
            table.fPages = g + 1;
            // If the page was written through, its directory entry is in the file already and no
            // cached directory is left to mark.
            if (CachedDirectory(table)) te->fDirectoryChanged = 1;
        }
    }
    // If the page was added but memory then ran short, the entry is left for the second attempt,
    // which finds the page in place and adds nothing.
    if (err == noErr && !w.fMemoryShort) err = StoreEntry(db, table, g, h, address, size, w);
    ReleaseStorageLock(StorageLockArray::kRecordAddress2, t);
    ReleaseStorageLock(StorageLockArray::kRecordAddress, t);
    db.fDataChanged = true;
    return err;
}

// The index counterpart of SetRecordOnce. shown belongs to the caller and lasts over both
// attempts, so an alert about space already given is not repeated.
OSErr SetIndexOnce(DataFileContext& db, int32_t p, int16_t i, int32_t address, int32_t size,
                   WriteState& w, bool* shown) {
    HandleGuard descriptorGuard(db.fIndexDescriptors);
    AddressTable table;
    IndexDescriptor* d = nullptr;
    if (!IndexTable(db, i, &table, &d)) return kErrDamagedIndexAddress;
    TakeStorageLock(StorageLockArray::kIndex, i);
    OSErr err = noErr;
    // While a transaction is open nothing is stored, and the call counts as done.
    if (StorageProcessServices().TransactionOpen()) {
        ReleaseStorageLock(StorageLockArray::kIndex, i);
        return noErr;
    }
    // p may equal the page count: that is the next page, whose address can be stored before it is
    // counted.
    if (d->fPageCount < 0 || d->fPageCount > kMaxIndexPages || p > d->fPageCount) {
        ReleaseStorageLock(StorageLockArray::kIndex, i);
        return kErrDamagedIndexAddress;
    }
    TakeStorageLock(StorageLockArray::kIndexPageAddress, i);
    TakeStorageLock(StorageLockArray::kIndexPageAddress2, i);
    const int32_t g = p / kIndexEntriesPerPage;
    const int32_t h = p % kIndexEntriesPerPage;
    // A page added for p before its number was counted stands in the cached directory.
    const int32_t known = CachedDirectory(table) ? Count(CachedDirectory(table)) : table.fPages;
    if (g >= known) {
        bool entered = false;
        err = AddAddressPage(
            db, table, g, (d->fFlags & kIndexDirectoryChanged) != 0, w,
            [&] {
                DataAddress page = kNoDataAddress;
                for (;;) {
                    const int32_t segments = DataSegmentCount(db);
                    page =
                        AllocateDataSpaceOrGrow(db, kIndexAddressPageSize, 0, kSelectorAnySegment);
                    if (page >= 0) break;
                    // The loop can come round again after a segment was added, and the second
                    // attempt runs it anew; the alert is still shown once.
                    if (!*shown) {
                        StorageAlertServices().ErrorAlertIndexPage(kAlertContextIndexPageSpace,
                                                                   kErrNoDataSpace, false);
                        *shown = true;
                    }
                    // Tried again only when a segment was added meanwhile.
                    if (DataSegmentCount(db) == segments) break;
                }
                return page;
            },
            &entered);
        if (entered) {
            // fPageCount is not raised here. Until it is, the longer cached directory is what
            // shows that this address page exists.
            table.fPages = g + 1;
            // The descriptor array may have moved with the allocations: it is locked.
            d->fFlags |= kIndexDirectoryChanged;
        }
    } else if (g >= table.fPages) {
        // An earlier call added this page and the count does not reach it yet. With fPageCount at
        // exactly one full page and p equal to it, fPages is 1 but the directory has 2 entries, so
        // fPages becomes 2 for this call.
        table.fPages = g + 1;
    }
    if (err == noErr && !w.fMemoryShort) err = StoreEntry(db, table, g, h, address, size, w);
    ReleaseStorageLock(StorageLockArray::kIndexPageAddress2, i);
    ReleaseStorageLock(StorageLockArray::kIndexPageAddress, i);
    ReleaseStorageLock(StorageLockArray::kIndex, i);
    db.fDataChanged = true;
    return err;
}

// --- the page table of cached index pages ---

Handle NodeAt(Handle node, int32_t k) {
    // A null node or a k past its end gives null, so the levels of the tree can be walked one
    // after another without tests in between.
    return node && k < Count(node) ? Ref(static_cast<uint32_t>(Longs(node)[k])) : nullptr;
}

// A null node has no words and counts as empty too.
bool NodeIsEmpty(Handle node) {
    const int32_t n = Count(node);
    for (int32_t k = 0; k < n; ++k)
        if (Longs(node)[k] != 0) return false;
    return true;
}

Handle NewNode() {
    Handle node = CacheNewHandle(kIndexPageTableNodeSize, kCacheKindIndexPageNode);
    if (node) std::memset(*node, 0, kIndexPageTableNodeSize);
    return node;
}

// At the limit the counter falls back to its restart value, which keeps the 16-bit number from
// overflowing.
void RaiseUsage(Handle block) {
    auto* usage = reinterpret_cast<int16_t*>(*block + kIndexPageUsageAt);
    *usage =
        *usage >= kIndexPageUsageLimit ? kIndexPageUsageRestart : static_cast<int16_t>(*usage + 1);
}

bool ValidPage(int32_t p, int16_t i) {
    return p >= 0 && p < kMaxIndexPages && i >= 1 && i <= kMaxLockedIndex;
}

} // namespace

// --- records ---

DataAddress GetRecordAddress(DataFileContext& db, int32_t n, int16_t t, int32_t* size) {
    // Marks the table as being in work for the length of the lookup; it is cleared before the
    // purge at the end.
    db.fTableInWork = t;
    gStorageFlag = 0;
    const uint32_t generation = PurgeGeneration();
    int32_t address = 0;
    int32_t sizeWord = 0;
    OSErr err = noErr;
    {
        HandleGuard listGuard(db.fTableList);
        AddressTable table;
        TableDirectoryEntry entry;
        if (!RecordTable(db, t, &table, &entry)) {
            err = kErrDamagedRecordAddress;
        } else if (n >= table.fSlots || n < 0) {
            // Inside a transaction, numbers from kTemporaryRecordBase up to the base plus the
            // counter are accepted and answer address 0 and size 0 without error. With a counter
            // of 2 three numbers pass; with -1, for no temporary records, none does.
            IStorageProcessServices& process = StorageProcessServices();
            if (!(process.TransactionOpen() && n >= kTemporaryRecordBase &&
                  int64_t{n} - kTemporaryRecordBase <= process.TransactionRecordCounter(t)))
                err = kErrDamagedRecordAddress;
        } else if (table.fPages < 0 || table.fPages > kMaxAddressPages) {
            err = kErrDamagedRecordAddress;
        } else {
            TakeStorageLock(StorageLockArray::kRecordAddress, t);
            TakeStorageLock(StorageLockArray::kRecordAddress2, t);
            err = LookUp(db, table, n, &address, &sizeWord, &db.fStatistics.fRecordAddressLookups,
                         &db.fStatistics.fRecordAddressHits);
            ReleaseStorageLock(StorageLockArray::kRecordAddress2, t);
            ReleaseStorageLock(StorageLockArray::kRecordAddress, t);
        }
    }
    if (err != noErr) {
        ShowRecordError(db, kAlertContextRead, err, t, n);
        // The caller learns of the failure from this value, since a lookup that failed halfway may
        // have left something else here.
        address = kAddressError;
        sizeWord = 0;
    } else {
        SetEngineError(noErr);
    }
    if (size) *size = sizeWord;
    db.fTableInWork = 0;
    // Comes after the guard and the lock bits are gone, so a purge finds nothing still held by
    // this call.
    PurgeCacheIfPressed(generation);
    return address;
}

// Gives the entries of a whole address page as (address, size) pairs, raising no alert and leaving
// the engine error alone. A page read for it is not put in the cache, though the directory may be.
OSErr PeekRecordAddressPage(DataFileContext& db, int16_t t, int32_t g,
                            std::vector<int32_t>& entries) {
    entries.clear();
    HandleGuard listGuard(db.fTableList);
    AddressTable table;
    TableDirectoryEntry entry;
    if (!RecordTable(db, t, &table, &entry) || table.fPages < 0 ||
        table.fPages > kMaxAddressPages || g < 0)
        return kErrDamagedRecordAddress;
    // In 64 bits, so that a large g cannot overflow before it is compared with the slot count.
    const int64_t first = int64_t{g} * kRecordEntriesPerPage;
    // With kRecordEntriesPerPage + 3 slots, page 1 gives 3 entries and page 2 gives none.
    const int32_t count =
        int32_t(std::clamp<int64_t>(int64_t{table.fSlots} - first, 0, kRecordEntriesPerPage));
    // A page that does not exist yet: its numbers have no stored data.
    if (g >= table.fPages) {
        entries.assign(size_t(count) * 2, 0);
        return noErr;
    }
    TakeStorageLock(StorageLockArray::kRecordAddress, t);
    TakeStorageLock(StorageLockArray::kRecordAddress2, t);
    OSErr err = noErr;
    if (Handle block = CachedPage(table, g)) {
        entries.resize(size_t(count) * 2);
        // The cached block may end before count; the fill below gives the rest the -1 that LookUp
        // would answer.
        const int32_t held = std::min(count, BlockEntries(table, block));
        for (int32_t h = 0; h < held; ++h)
            GetEntry(table, block, h, &entries[2 * size_t(h)], &entries[2 * size_t(h) + 1]);
        std::fill(entries.begin() + 2 * ptrdiff_t(held), entries.end(), -1);
    } else {
        // The lookup's steps, with its errors: the directory, its entry, the page's place and
        // its entries on file.
        const Handle directory = GetDirectory(db, table, &err);
        if (directory || err == memFullErr) {
            DataAddress pageAddress = kNoDataAddress;
            err = DirectoryEntry(db, table, g, &pageAddress);
            if (err == noErr) err = CheckPlace(db, table, pageAddress, PageSize(table));
            if (err == noErr) {
                const int32_t onFile = std::min(count, EntriesOnFile(table, g));
                entries.assign(size_t(count) * 2, -1);
                if (onFile > 0) err = ReadLongs(db, entries.data(), 2 * onFile, pageAddress, 0);
            }
        }
    }
    ReleaseStorageLock(StorageLockArray::kRecordAddress2, t);
    ReleaseStorageLock(StorageLockArray::kRecordAddress, t);
    // Entries that were filled in before a failure are dropped, so the caller gets a complete page
    // or an empty list.
    if (err != noErr) entries.clear();
    return err;
}

// Stores the place of record n, in memory if it can. Failures go to the alert and the engine
// error, as there is no return value; inside a transaction the call does nothing.
void SetRecordAddress(DataFileContext& db, int32_t n, int16_t t, DataAddress address,
                      int32_t size) {
    if (StorageProcessServices().TransactionOpen()) return;
    ++db.fRecordChanges;
    db.fTableInWork = t;
    gStorageFlag = 0;
    const uint32_t generation = PurgeGeneration();
    WriteState w;
    OSErr err = SetRecordOnce(db, n, t, address, size, w);
    if (err == noErr && w.fMemoryShort) {
        // The first attempt released its locks and guard before returning, so the purge is free to
        // take blocks. With direct writing allowed, no path sets fMemoryShort, so two attempts are
        // enough.
        PurgeCache(GetPurgeQuantum());
        // The first attempt's fMemoryShort must not carry over, or the second would skip storing
        // the entry.
        w = WriteState{};
        w.fMayWriteDirectly = true;
        err = SetRecordOnce(db, n, t, address, size, w);
    }
    if (err == noErr) {
        SetEngineError(noErr);
        // The page written past the cache asks for the flush of the rest; a flush the disk
        // refused is this write's failure.
        if (w.fWroteDirectly) {
            db.fDataChanged = true;
            err = FlushDatabaseCache(db, false);
        }
    }
    if (err != noErr) ShowRecordError(db, kAlertContextWrite, err, t, n);
    db.fTableInWork = 0;
    PurgeCacheIfPressed(generation);
}

OSErr PeekRecordAddressPagePlace(DataFileContext& db, int16_t t, int32_t g, DataAddress* page) {
    *page = kAddressError;
    HandleGuard listGuard(db.fTableList);
    AddressTable table;
    TableDirectoryEntry entry;
    if (!RecordTable(db, t, &table, &entry) || table.fPages < 0 ||
        table.fPages > kMaxAddressPages || g < 0 || g >= table.fPages)
        return kErrDamagedRecordAddress;
    TakeStorageLock(StorageLockArray::kRecordAddress, t);
    TakeStorageLock(StorageLockArray::kRecordAddress2, t);
    DataAddress address = kNoDataAddress;
    // The address is given as the directory holds it, without CheckPlace, so the caller must not
    // take it for a tested one.
    const OSErr err = DirectoryEntry(db, table, g, &address);
    ReleaseStorageLock(StorageLockArray::kRecordAddress2, t);
    ReleaseStorageLock(StorageLockArray::kRecordAddress, t);
    if (err == noErr) *page = address;
    return err;
}

// --- index pages ---

namespace {

// Entry p of index i; the index's table for the alerts in *table.
OSErr LookUpIndexPage(DataFileContext& db, int32_t p, int16_t i, int32_t* address, int32_t* size,
                      int16_t* table) {
    *address = 0;
    *size = 0;
    *table = 0;
    HandleGuard descriptorGuard(db.fIndexDescriptors);
    AddressTable index;
    IndexDescriptor* d = nullptr;
    if (!IndexTable(db, i, &index, &d)) return kErrDamagedIndexAddress;
    *table = d->fTable;
    OSErr err = noErr;
    TakeStorageLock(StorageLockArray::kIndex, i);
    if (d->fPageCount < 0 || d->fPageCount > kMaxIndexPages) {
        err = kErrDamagedIndexAddress;
    } else if (p < 0 || p >= d->fPageCount) {
        // A page number out of range is told apart from a damaged page count, and
        // GetIndexPageAddress picks its alert by that difference.
        err = eofErr;
    } else {
        TakeStorageLock(StorageLockArray::kIndexPageAddress, i);
        TakeStorageLock(StorageLockArray::kIndexPageAddress2, i);
        err = LookUp(db, index, p, address, size, &db.fStatistics.fIndexAddressLookups,
                     &db.fStatistics.fIndexAddressHits);
        ReleaseStorageLock(StorageLockArray::kIndexPageAddress2, i);
        ReleaseStorageLock(StorageLockArray::kIndexPageAddress, i);
    }
    ReleaseStorageLock(StorageLockArray::kIndex, i);
    return err;
}

} // namespace

// Looks up the place of page p of index i and reports a failure to the user. PeekIndexPageAddress
// shares the lookup but leaves the engine error and the alerts alone.
DataAddress GetIndexPageAddress(DataFileContext& db, int32_t p, int16_t i, int32_t* size) {
    gStorageFlag = 0;
    int32_t address = 0;
    int32_t sizeWord = 0;
    int16_t table = 0;
    const OSErr err = LookUpIndexPage(db, p, i, &address, &sizeWord, &table);
    if (err != noErr) {
        gStorageFlag = 1;
        SetEngineError(err);
        if (err == kErrDamagedIndexAddress)
            StorageAlertServices().ErrorAlertDatabase(kAlertContextRead, err, table, -1);
        else
            StorageAlertServices().ErrorAlertIndexPage(kAlertContextRead, err, false);
        address = kAddressError;
        sizeWord = 0;
    } else {
        SetEngineError(noErr);
    }
    if (size) *size = sizeWord;
    return address;
}

// On failure the address is kAddressError and the size 0, whatever the lookup had filled in.
OSErr PeekIndexPageAddress(DataFileContext& db, int32_t p, int16_t i, DataAddress* address,
                           int32_t* size) {
    int32_t a = 0;
    int32_t s = 0;
    int16_t table = 0;
    const OSErr err = LookUpIndexPage(db, p, i, &a, &s, &table);
    *address = err == noErr ? a : kAddressError;
    if (size) *size = err == noErr ? s : 0;
    return err;
}

OSErr PeekIndexAddressPage(DataFileContext& db, int16_t i, int32_t g,
                           std::vector<int32_t>& entries) {
    entries.clear();
    HandleGuard descriptorGuard(db.fIndexDescriptors);
    AddressTable index;
    IndexDescriptor* d = nullptr;
    if (!IndexTable(db, i, &index, &d)) return kErrDamagedIndexAddress;
    if (d->fPageCount < 0 || d->fPageCount > kMaxIndexPages) return kErrDamagedIndexAddress;
    const int64_t first = int64_t{g} * kIndexEntriesPerPage;
    if (g < 0 || first >= d->fPageCount) return eofErr;
    // With a page count of kIndexEntriesPerPage + 3, address page 0 gives a full page and page 1
    // gives 3 entries.
    const int32_t count =
        int32_t(std::min<int64_t>(int64_t{d->fPageCount} - first, kIndexEntriesPerPage));
    TakeStorageLock(StorageLockArray::kIndex, i);
    TakeStorageLock(StorageLockArray::kIndexPageAddress, i);
    TakeStorageLock(StorageLockArray::kIndexPageAddress2, i);
    OSErr err = noErr;
    if (Handle block = CachedPage(index, g)) {
        entries.resize(size_t(count) * 2);
        // A cached index block is always a whole page, so unlike a record block it needs no test
        // for a short end.
        for (int32_t h = 0; h < count; ++h)
            GetEntry(index, block, h, &entries[2 * size_t(h)], &entries[2 * size_t(h) + 1]);
    } else {
        // The lookup's steps, with its errors: the directory, its entry, the page's place and
        // its entries on file.
        const Handle directory = GetDirectory(db, index, &err);
        if (directory || err == memFullErr) {
            DataAddress pageAddress = kNoDataAddress;
            err = DirectoryEntry(db, index, g, &pageAddress);
            if (err == noErr) err = CheckPlace(db, index, pageAddress, PageSize(index));
            // The whole page, as the lookup reads it.
            if (err == noErr) {
                entries.resize(size_t(kIndexEntriesPerPage) * 2);
                err = ReadLongs(db, entries.data(), 2 * kIndexEntriesPerPage, pageAddress, 0);
                // The buffer had to hold the full page for the read; entries past the index's page
                // count are cut off again.
                entries.resize(size_t(count) * 2);
            }
        }
    }
    ReleaseStorageLock(StorageLockArray::kIndexPageAddress2, i);
    ReleaseStorageLock(StorageLockArray::kIndexPageAddress, i);
    ReleaseStorageLock(StorageLockArray::kIndex, i);
    if (err != noErr) entries.clear();
    return err;
}

void SetIndexPageAddress(DataFileContext& db, int32_t p, int16_t i, DataAddress address,
                         int32_t size) {
    gStorageFlag = 0;
    // A page number out of range sets the flag and the engine error but shows no alert.
    if (p < 0 || p >= kMaxIndexPages) {
        gStorageFlag = 1;
        SetEngineError(kErrIndexPageNumber);
        return;
    }
    const uint32_t generation = PurgeGeneration();
    bool shown = false;
    WriteState w;
    OSErr err = SetIndexOnce(db, p, i, address, size, w, &shown);
    if (err == noErr && w.fMemoryShort) {
        PurgeCache(GetPurgeQuantum());
        w = WriteState{};
        w.fMayWriteDirectly = true;
        err = SetIndexOnce(db, p, i, address, size, w, &shown);
    }
    if (err == noErr) {
        SetEngineError(noErr);
        // As for a record's address: a flush the disk refused is this write's failure.
        if (w.fWroteDirectly) {
            db.fDataChanged = true;
            err = FlushDatabaseCache(db, false);
        }
    }
    if (err != noErr) {
        gStorageFlag = 1;
        SetEngineError(err);
        // The user has already seen the alert about space, so the general one is left out for that
        // error.
        if (!(err == kErrNoDataSpace && shown)) {
            // The guard is gone by now, so the descriptor is looked up again; without one the
            // alert names table 0.
            const IndexDescriptor* d = GetIndexDescriptor(db.fIndexDescriptors, i);
            StorageAlertServices().ErrorAlertDatabase(kAlertContextWrite, err, d ? d->fTable : 0,
                                                      -1);
        }
    }
    PurgeCacheIfPressed(generation);
}

// Stores a run of entries in one cached address page under a single taking of the locks. False
// means that nothing was stored, and the caller must then store the entries in some other way,
// such as one by one.
bool StoreIndexPageAddresses(DataFileContext& db, int32_t p, int16_t i, const int32_t* entries,
                             int32_t count) {
    if (count <= 0) return true;
    // The run must stay within one address page: starting two entries before a page's end, a count
    // of 2 passes and 3 does not.
    if (p < 0 || p % kIndexEntriesPerPage + count > kIndexEntriesPerPage ||
        int64_t{p} + count > kMaxIndexPages)
        return false;
    HandleGuard descriptorGuard(db.fIndexDescriptors);
    AddressTable table;
    IndexDescriptor* d = nullptr;
    if (!IndexTable(db, i, &table, &d)) return false;
    // The page count rises by one with each call the run stands for: every number up to the
    // count itself is taken, as the calls take it.
    if (d->fPageCount < 0 || d->fPageCount > kMaxIndexPages || p > d->fPageCount) return false;
    if (StorageProcessServices().TransactionOpen()) return false;
    const int32_t g = p / kIndexEntriesPerPage;
    const int32_t known = CachedDirectory(table) ? Count(CachedDirectory(table)) : table.fPages;
    // The page must exist already, because nothing is added here.
    if (g >= known) return false;
    TakeStorageLock(StorageLockArray::kIndex, i);
    TakeStorageLock(StorageLockArray::kIndexPageAddress, i);
    TakeStorageLock(StorageLockArray::kIndexPageAddress2, i);
    DataAddress pageAddress = kNoDataAddress;
    Handle block = CachedPage(table, g);
    // Works only on a page that is in memory. The directory gives the address its dirty word
    // needs, and without it no entry is touched.
    const bool stored = block && DirectoryEntry(db, table, g, &pageAddress) == noErr;
    if (stored) {
        const int32_t h = p % kIndexEntriesPerPage;
        for (int32_t e = 0; e < count; ++e)
            SetEntry(table, block, h + e, entries[2 * e], entries[2 * e + 1]);
        DirtyWord(table, block) = static_cast<uint32_t>(pageAddress);
    }
    ReleaseStorageLock(StorageLockArray::kIndexPageAddress2, i);
    ReleaseStorageLock(StorageLockArray::kIndexPageAddress, i);
    ReleaseStorageLock(StorageLockArray::kIndex, i);
    if (!stored) return false;
    gStorageFlag = 0;
    SetEngineError(noErr);
    db.fDataChanged = true;
    return true;
}

// Finds page p of index i in the node tree, or null. With counted false, neither the statistics
// nor the block's usage change, so a mere look does not make the page seem in demand.
Handle FindCachedIndexPage(DataFileContext& db, int32_t p, int16_t i, bool counted) {
    if (!ValidPage(p, i)) return nullptr;
    // The root has a word for each index, the next node one for each p / kIndexEntriesPerPage and
    // the last one for each remainder. With n entries to a node, page n + 5 is word 1, then word
    // 5.
    Handle level1 = NodeAt(db.fIndexPageTables, i - 1);
    Handle level2 = NodeAt(level1, p / kIndexEntriesPerPage);
    Handle block = NodeAt(level2, p % kIndexEntriesPerPage);
    if (counted) {
        ++db.fStatistics.fIndexPageLookups;
        if (block) {
            ++db.fStatistics.fIndexPageHits;
            RaiseUsage(block);
        }
    }
    return block;
}

namespace {

// Enters the block in the tree and makes the nodes on its path as needed. On false the block is
// not entered and still belongs to the caller; nodes made so far stay in the tree, holding zeros.
bool RegisterIndexPageInWork(DataFileContext& db, int32_t p, int16_t i, Handle block) {
    if (!db.fIndexPageTables) {
        TakeStorageLock(StorageLockArray::kSingle, kSingleLockIndexPageTable);
        Handle root = CacheNewHandle(0, kCacheKindIndexPageNode);
        ReleaseStorageLock(StorageLockArray::kSingle, kSingleLockIndexPageTable);
        if (!root) return false;
        db.fIndexPageTables = root;
    }
    Handle root = db.fIndexPageTables;
    const int32_t had = Count(root);
    if (had < i) {
        // The root is only as long as the highest index registered: index 5, coming first, makes
        // it 5 words, the first four of them zero.
        if (CacheSetHandleSize(root, i * 4) != noErr) return false;
        std::memset(*root + had * 4, 0, size_t(i - had) * 4);
    }
    Handle level1 = NodeAt(root, i - 1);
    if (!level1) {
        level1 = NewNode();
        if (!level1) return false;
        // Making the node may have moved the root's block, so its address is taken again here.
        Longs(db.fIndexPageTables)[i - 1] = static_cast<int32_t>(ToRef32(level1));
    }
    Handle level2 = NodeAt(level1, p / kIndexEntriesPerPage);
    if (!level2) {
        level2 = NewNode();
        if (!level2) return false;
        Longs(level1)[p / kIndexEntriesPerPage] = static_cast<int32_t>(ToRef32(level2));
    }
    RaiseUsage(block);
    Longs(level2)[p % kIndexEntriesPerPage] = static_cast<int32_t>(ToRef32(block));
    // The block came in with changes still to be written, so the database must count as changed
    // for a flush to take place.
    if ((*block)[kIndexPageFlushPendingAt]) db.fDataChanged = true;
    return true;
}

} // namespace

bool RegisterIndexPage(DataFileContext& db, int32_t p, int16_t i, Handle block) {
    if (!ValidPage(p, i) || !block) return false;
    // The nodes made here may make the cache purge; it must not free the nodes held meanwhile.
    const int16_t outer = db.fIndexPageTableInWork;
    db.fIndexPageTableInWork = i;
    const bool registered = RegisterIndexPageInWork(db, p, i, block);
    // The earlier value is put back and not simply 0, as this call may come while another index is
    // in work.
    db.fIndexPageTableInWork = outer;
    return registered;
}

void ForEachCachedIndexPage(const DataFileContext& db, int16_t i,
                            void (*visit)(int32_t p, Handle block, void* context), void* context) {
    if (i < 1 || i > kMaxLockedIndex) return;
    Handle level1 = NodeAt(db.fIndexPageTables, i - 1);
    for (int32_t k = 0; level1 && k < Count(level1); ++k) {
        Handle level2 = NodeAt(level1, k);
        // level2 is used again after each visit, so visit must not do anything that disposes of
        // the node, as ForgetIndexPage can when a node becomes empty.
        for (int32_t j = 0; level2 && j < Count(level2); ++j)
            if (Handle block = NodeAt(level2, j))
                visit(k * kIndexEntriesPerPage + j, block, context);
    }
}

// Drops the cached page p without writing it, then frees the nodes above it that have become
// empty.
void ForgetIndexPage(DataFileContext& db, int32_t p, int16_t i) {
    if (!ValidPage(p, i)) return;
    Handle level1 = NodeAt(db.fIndexPageTables, i - 1);
    Handle level2 = NodeAt(level1, p / kIndexEntriesPerPage);
    Handle block = NodeAt(level2, p % kIndexEntriesPerPage);
    // The block that a flush is writing at this moment must stay, since the write still reads from
    // it.
    if (!block || block == gFlushBlockBeingWritten) return;
    DisposeIndexPage(block);
    Longs(level2)[p % kIndexEntriesPerPage] = 0;
    db.fDataChanged = true;
    // A flush that walks the tree marks the index and the node position it stands on. Nodes it may
    // still be reading have to remain, even when empty.
    const bool indexWalked = StorageLockIsSet(StorageLockArray::kFlushIndexWalk, i);
    const bool nodeWalked =
        StorageLockIsSet(StorageLockArray::kFlushNodeWalk, p / kIndexEntriesPerPage);
    // The node bit tells only the position within an index, so the node counts as walked only
    // together with the index's own bit.
    if (!NodeIsEmpty(level2) || (indexWalked && nodeWalked)) return;
    CacheDisposeHandle(level2);
    Longs(level1)[p / kIndexEntriesPerPage] = 0;
    if (!NodeIsEmpty(level1) || indexWalked) return;
    CacheDisposeHandle(level1);
    Longs(db.fIndexPageTables)[i - 1] = 0;
}

// --- writing back and disposing ---

namespace {

OSErr WriteTables(DataFileContext& db, const AddressTable& t, bool directoryChanged) {
    OSErr first = noErr;
    Handle pages = CachedPages(t);
    const int32_t count = Count(pages);
    for (int32_t g = 0; g < count; ++g)
        if (Handle block = CachedPage(t, g)) {
            // A failure does not stop the loop: the other pages are still written, and the first
            // error is the one returned. Pages that failed keep their dirty words.
            const OSErr err = WritePageOut(db, t, block);
            if (first == noErr) first = err;
        }
    const OSErr err = SaveDirectory(db, t, directoryChanged);
    if (first == noErr) first = err;
    return first;
}

// Frees the pages, their array and the directory without writing anything, so changes still
// waiting in them are lost unless they were written before.
void DisposeTables(const AddressTable& t) {
    Handle pages = CachedPages(t);
    const int32_t count = Count(pages);
    for (int32_t g = 0; g < count; ++g)
        if (Handle block = CachedPage(t, g)) CacheDisposeHandle(block);
    if (pages) CacheDisposeHandle(pages);
    if (Handle directory = CachedDirectory(t)) CacheDisposeHandle(directory);
    // The references lie in the table list entry or index descriptor, which outlive this call, and
    // would otherwise lead to freed blocks.
    Store32Native(t.fCachedPages, 0);
    Store32Native(t.fCachedDirectory, 0);
}

} // namespace

// --- the flush ---

namespace {

void ClearRecordPageDirty(void* block, int32_t at) {
    auto* word = reinterpret_cast<uint32_t*>(*static_cast<Handle>(block));
    // Cleared only while the word still names the place that was written; if it holds another
    // address by now, the page is still waiting to be written there.
    if (*word == static_cast<uint32_t>(at)) *word = 0;
}

void ClearIndexPageDirty(void* block, int32_t at) {
    auto* word = reinterpret_cast<uint32_t*>(*static_cast<Handle>(block) + kIndexAddressPageSize);
    if (*word == static_cast<uint32_t>(at)) *word = 0;
}

void ClearTableDirectoryChanged(void* db, int32_t t) {
    // Looks the entry up anew by number, so it works even if the list has moved, and does nothing
    // when the entry is gone.
    if (TableEntry* te = GetTableEntry(static_cast<DataFileContext*>(db)->fTableList, t))
        te->fDirectoryChanged = 0;
}

void ClearIndexDirectoryChanged(void* db, int32_t i) {
    if (IndexDescriptor* d =
            GetIndexDescriptor(static_cast<DataFileContext*>(db)->fIndexDescriptors, i))
        d->fFlags = static_cast<uint8_t>(d->fFlags & ~kIndexDirectoryChanged);
}

// Writes every cached page of the table whose dirty word holds its address, through the round.
void FlushPages(DataFileContext& db, CacheFlushRound& round, const AddressTable& t) {
    // Read afresh after every step point: other processes run meanwhile.
    for (int32_t g = 0; g < Count(CachedPages(t)) && !round.StepFailed(); ++g) {
        Handle block = CachedPage(t, g);
        if (!block) continue;
        const auto at = static_cast<DataAddress>(DirtyWord(t, block));
        if (at == 0) continue;
        int32_t bytes = t.fIndex ? kIndexAddressPageSize : (CacheGetHandleSize(block) - 4) / 8 * 8;
        // Holds the write to one page on file, as WritePageOut does for a block that was rounded
        // up.
        if (bytes > PageSize(t)) bytes = PageSize(t);
        CacheHLock(block);
        char* entries = *block + EntriesAt(t);
        if (!db.fNative) SwapLongArray(entries, bytes);
        // The round keeps the failure
        (void)round.Write(at, entries, bytes, nullptr, 0, nullptr, 0,
                          {t.fIndex ? ClearIndexPageDirty : ClearRecordPageDirty, block, at});
        // Must be done before the step point below: other processes run there and would read the
        // entries in the file's byte order.
        if (!db.fNative) SwapLongArray(entries, bytes);
        CacheHUnlock(block);
        round.CountFlushed(CacheBlockFootprint(block));
        round.StepPoint();
    }
}

// Writes the cached directory of the table at its address through the round.
void FlushDirectory(DataFileContext& db, CacheFlushRound& round, const AddressTable& t,
                    const FlushItemMark& mark) {
    Handle directory = CachedDirectory(t);
    if (!directory) return;
    const int32_t bytes = Count(directory) * 4;
    CacheHLock(directory);
    if (!db.fNative) SwapLongArray(*directory, bytes);
    // The round keeps the failure
    (void)round.Write(t.fDirectory, *directory, bytes, nullptr, 0, nullptr, 0, mark);
    // Back in host order before other processes can run at the step point.
    if (!db.fNative) SwapLongArray(*directory, bytes);
    CacheHUnlock(directory);
    round.CountFlushed(CacheBlockFootprint(directory));
    round.StepPoint();
}

} // namespace

// Hands the changed address pages and directories of the record tables to a flush round. It always
// returns noErr, because the round itself keeps a failure, which also ends the loop.
OSErr FlushRecordAddressTables(DataFileContext& db, CacheFlushRound& round) {
    if (!db.fTableList || !db.fDirectory) return noErr;
    HandleGuard listGuard(db.fTableList);
    const int32_t tables = std::min<int32_t>(TableListCount(db.fTableList), kMaxLockedTable);
    for (int16_t t = 1; t <= tables && !round.StepFailed(); ++t) {
        AddressTable table;
        TableDirectoryEntry entry;
        if (!RecordTable(db, t, &table, &entry)) continue;
        // A table with nothing in memory has nothing to write, so its lock bit is not even asked
        // for.
        if (!CachedDirectory(table) && !CachedPages(table)) continue;
        // Every writer of an address entry holds the table's bit.
        if (!round.Hold(StorageLockArray::kRecordAddress, t)) {
            // A table whose bit is taken is passed over rather than waited for, and the round is
            // told that something remains.
            round.MarkSkipped();
            continue;
        }
        FlushPages(db, round, table);
        const TableEntry* te = GetTableEntry(db.fTableList, t);
        // The directory follows its pages, and is left out when a page failed; its changed mark
        // then stays set for a later flush.
        if (!round.StepFailed() && te->fDirectoryChanged)
            FlushDirectory(db, round, table, {ClearTableDirectoryChanged, &db, t});
        // Reached after a failure too, so the bit is never left held.
        round.Release(StorageLockArray::kRecordAddress, t);
    }
    return noErr;
}

OSErr FlushIndexAddressTables(DataFileContext& db, CacheFlushRound& round) {
    if (!db.fIndexDescriptors) return noErr;
    HandleGuard descriptorGuard(db.fIndexDescriptors);
    const int32_t count =
        std::min<int32_t>(IndexDescriptorCount(db.fIndexDescriptors), kMaxLockedIndex);
    for (int16_t i = 1; i <= count && !round.StepFailed(); ++i) {
        AddressTable table;
        IndexDescriptor* d = nullptr;
        // A deleted index is skipped even if it still has tables in memory.
        if (!IndexTable(db, i, &table, &d) || d->fKeyType == kDeletedIndexKeyType) continue;
        if (!CachedDirectory(table) && !CachedPages(table)) continue;
        if (!round.Hold(StorageLockArray::kIndexPageAddress, i)) {
            round.MarkSkipped();
            continue;
        }
        FlushPages(db, round, table);
        if (!round.StepFailed() && (d->fFlags & kIndexDirectoryChanged)) {
            // The pages need the first bit only, but the directory is also left alone while
            // someone holds the second. It keeps its changed mark, and the round is marked as
            // incomplete.
            if (round.Busy(StorageLockArray::kIndexPageAddress2, i))
                round.MarkSkipped();
            else
                FlushDirectory(db, round, table, {ClearIndexDirectoryChanged, &db, i});
        }
        round.Release(StorageLockArray::kIndexPageAddress, i);
    }
    return noErr;
}

// Writes the table's waiting pages and directory at once, outside any flush round. The result is
// returned and also left as the engine error.
OSErr WriteRecordAddressTables(DataFileContext& db, int16_t t) {
    HandleGuard listGuard(db.fTableList);
    AddressTable table;
    TableDirectoryEntry entry;
    if (!RecordTable(db, t, &table, &entry)) return SetEngineError(kErrDamagedRecordAddress);
    TakeStorageLock(StorageLockArray::kRecordAddress, t);
    TakeStorageLock(StorageLockArray::kRecordAddress2, t);
    TableEntry* te = GetTableEntry(db.fTableList, t);
    const OSErr err = WriteTables(db, table, te->fDirectoryChanged != 0);
    // One failed page is enough to keep the mark, even if the directory itself was written;
    // writing it again later does no harm.
    if (err == noErr) te->fDirectoryChanged = 0;
    ReleaseStorageLock(StorageLockArray::kRecordAddress2, t);
    ReleaseStorageLock(StorageLockArray::kRecordAddress, t);
    return SetEngineError(err);
}

OSErr WriteIndexAddressTables(DataFileContext& db, int16_t i) {
    HandleGuard descriptorGuard(db.fIndexDescriptors);
    AddressTable table;
    IndexDescriptor* d = nullptr;
    if (!IndexTable(db, i, &table, &d)) return SetEngineError(kErrDamagedIndexAddress);
    TakeStorageLock(StorageLockArray::kIndexPageAddress, i);
    TakeStorageLock(StorageLockArray::kIndexPageAddress2, i);
    const OSErr err = WriteTables(db, table, (d->fFlags & kIndexDirectoryChanged) != 0);
    if (err == noErr) d->fFlags &= static_cast<uint8_t>(~kIndexDirectoryChanged);
    ReleaseStorageLock(StorageLockArray::kIndexPageAddress2, i);
    ReleaseStorageLock(StorageLockArray::kIndexPageAddress, i);
    return SetEngineError(err);
}

void DisposeIndexAddressTables(DataFileContext& db, int16_t i) {
    IndexDescriptor* d = GetIndexDescriptor(db.fIndexDescriptors, i);
    if (!d) return;
    HandleGuard descriptorGuard(db.fIndexDescriptors);
    AddressTable table;
    // Filled by hand with just the fields DisposeTables reads, so that an index with a damaged
    // page count can be freed as well.
    table.fIndex = true;
    table.fCachedDirectory = FieldOf(&d->fCachedDirectory);
    table.fCachedPages = FieldOf(&d->fCachedPages);
    DisposeTables(table);
}

// Frees every address table and the whole tree of cached index pages when the database's caches
// are given up. Nothing is written here, so changes worth keeping must have been written before.
void DisposeAddressTables(DataFileContext& db) {
    DisposeNumberReservations(db);
    {
        HandleGuard listGuard(db.fTableList);
        for (int32_t t = 1; t <= TableListCount(db.fTableList); ++t) {
            TableEntry* te = GetTableEntry(db.fTableList, t);
            AddressTable table;
            table.fCachedDirectory = FieldOf(&te->fAddressDirectory);
            table.fCachedPages = FieldOf(&te->fAddressPages);
            DisposeTables(table);
        }
    }
    {
        HandleGuard descriptorGuard(db.fIndexDescriptors);
        for (int32_t i = 1; i <= IndexDescriptorCount(db.fIndexDescriptors); ++i) {
            IndexDescriptor* d = GetIndexDescriptor(db.fIndexDescriptors, i);
            AddressTable table;
            table.fIndex = true;
            table.fCachedDirectory = FieldOf(&d->fCachedDirectory);
            table.fCachedPages = FieldOf(&d->fCachedPages);
            DisposeTables(table);
        }
    }
    if (Handle root = db.fIndexPageTables) {
        for (int32_t i = 0; i < Count(root); ++i) {
            Handle level1 = NodeAt(root, i);
            for (int32_t k = 0; level1 && k < Count(level1); ++k) {
                Handle level2 = NodeAt(level1, k);
                // Blocks go before their node and nodes before their parent, because the
                // references to the lower level are lost with the block that holds them.
                for (int32_t j = 0; level2 && j < Count(level2); ++j)
                    if (Handle block = NodeAt(level2, j)) DisposeIndexPage(block);
                if (level2) CacheDisposeHandle(level2);
            }
            if (level1) CacheDisposeHandle(level1);
        }
        CacheDisposeHandle(root);
        // Searches of the tree after this find a null root and answer null.
        db.fIndexPageTables = nullptr;
    }
}

// --- checks ---

namespace {

// Always returns false, so a failed check can report its rule and return in one statement. found
// may be null when the caller only wants the answer.
bool Broken(AddressRuleBreak* found, const char* rule, std::string where) {
    if (found) {
        found->fRule = rule;
        found->fWhere = std::move(where);
    }
    return false;
}

bool CheckCaches(const DataFileContext& db, const AddressTable& t, int32_t directoryEntries,
                 AddressRuleBreak* found) {
    const std::string in = (t.fIndex ? "index " : "table ") + std::to_string(t.fNumber);
    Handle directory = CachedDirectory(t);
    Handle pages = CachedPages(t);
    if (directory) {
        const int32_t n = Count(directory);
        // An index directory may hold the entry of a page whose number is not counted yet.
        if (n != directoryEntries && !(t.fIndex && n == directoryEntries + 1))
            return Broken(found, "R2", in + ": directory of " + std::to_string(n));
        for (int32_t g = 0; g < n; ++g) {
            const DataAddress a = Longs(directory)[g];
            if (CheckPlace(db, t, a, PageSize(t)) != noErr)
                return Broken(found, "R4",
                              in + ": page " + std::to_string(g) + " at " + std::to_string(a));
            // The selector counts segments from 1 and the address from 0: with selector 3, the
            // pages of the table must lie in the segment of index 2.
            if (!t.fIndex && t.fSelector > 0 && DataAddressSegmentIndex(a) + 1 != t.fSelector)
                return Broken(found, "R4",
                              in + ": page " + std::to_string(g) + " outside the table's segment");
        }
    }
    if (!pages) return true;
    // The array grows when a page is cached; without memory it may stay behind.
    const int32_t count = Count(pages);
    if (count > directoryEntries + (t.fIndex ? 1 : 0))
        return Broken(found, "R2", in + ": " + std::to_string(count) + " cached pages");
    for (int32_t g = 0; g < count; ++g) {
        Handle block = CachedPage(t, g);
        if (!block) continue;
        const std::string at = in + ", page " + std::to_string(g);
        const int32_t bytes = CacheGetHandleSize(block);
        // Record blocks come as 4 + 8 * n bytes or as a multiple of 512, with 12 as the least: 12,
        // 28 and 1024 pass, 30 does not. An index block has one size only.
        if (t.fIndex ? bytes != kIndexAddressPageSize + 4
                     : bytes < 12 || (bytes % 512 != 0 && (bytes - 4) % 8 != 0))
            return Broken(found, "R3", at + ": " + std::to_string(bytes) + " bytes");
        const DataAddress dirty = static_cast<DataAddress>(DirtyWord(t, block));
        // A dirty word has to name the same place as the directory, or the page would be written
        // somewhere the next read does not look.
        if (dirty != 0 && directory && g < Count(directory) && Longs(directory)[g] != dirty)
            return Broken(found, "R3", at + ": dirty word " + std::to_string(dirty));
        if (t.fIndex) continue;
        const int32_t entries = BlockEntries(t, block);
        for (int32_t h = 0; h < entries; ++h) {
            const int64_t n = int64_t{g} * kRecordEntriesPerPage + h;
            // A block rounded up in size can reach past the last slot, and entries there are not
            // tested.
            if (n >= t.fSlots) break;
            int32_t a = 0, s = 0;
            GetEntry(t, block, h, &a, &s);
            if (a < 0) {
                // A negative address links to the next free record number: -1 leads to 0 and -6
                // leads to 5. The 64-bit sum also holds the negation of the lowest 32-bit value.
                const int64_t next = -int64_t{a} - 1;
                if (next != kFreeChainEnd && next >= t.fSlots)
                    return Broken(found, "R5",
                                  at + ": entry " + std::to_string(h) + " names free number " +
                                      std::to_string(next));
            }
        }
    }
    return true;
}

} // namespace

bool CheckRecordAddressTables(const DataFileContext& db, int16_t t, AddressRuleBreak* found) {
    // The shared lookup and the guard take a changeable context, though the checks alter none of
    // the addresses.
    auto& mdb = const_cast<DataFileContext&>(db);
    HandleGuard listGuard(mdb.fTableList);
    AddressTable table;
    TableDirectoryEntry entry;
    if (!RecordTable(mdb, t, &table, &entry))
        return Broken(found, "R1", "no table " + std::to_string(t));
    // One page more than the slots need is allowed, because the page for number fSlots can be
    // added before that slot is counted. With exactly one full page of slots, 2 pages pass and 3
    // do not.
    if (table.fPages < 0 || table.fPages > kMaxAddressPages || table.fSlots < 0 ||
        table.fPages > table.fSlots / kRecordEntriesPerPage + 1)
        return Broken(found, "R1",
                      "table " + std::to_string(t) + ": " + std::to_string(table.fPages) +
                          " pages for " + std::to_string(table.fSlots) + " slots");
    return CheckCaches(db, table, table.fPages, found);
}

bool CheckIndexAddressTables(const DataFileContext& db, int16_t i, AddressRuleBreak* found) {
    auto& mdb = const_cast<DataFileContext&>(db);
    HandleGuard descriptorGuard(mdb.fIndexDescriptors);
    AddressTable table;
    IndexDescriptor* d = nullptr;
    if (!IndexTable(mdb, i, &table, &d))
        return Broken(found, "R1", "no index " + std::to_string(i));
    // Tested before the caches, because IndexTable turns a count out of range into 0 pages and the
    // rule broken would then be named wrongly.
    if (d->fPageCount < 0 || d->fPageCount > kMaxIndexPages)
        return Broken(found, "R1",
                      "index " + std::to_string(i) + ": page count " +
                          std::to_string(d->fPageCount));
    return CheckCaches(db, table, table.fPages, found);
}
