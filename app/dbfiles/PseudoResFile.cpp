/*
 * Keeps typed, numbered resources in the data fork of an ordinary file, with a map, an allocation
 * table and pages of block bits that it manages itself. Open or Create builds these structures in
 * memory, a fetch reads a data block on first use and hangs its handle on the map entry, and
 * Update writes what changed. In memory the map and the allocation table are big-endian whatever
 * order the file has, so conversion happens at the reads and writes alone. Type and entry indices
 * start at 1, and a removal shifts the ones after it. Freed space waits in fPendingFrees until a
 * header that no longer needs it is on disk. Close ends the session and deletes the object.
 */
#include "dbfiles/PseudoResFile.h"

#include <kzmac/DateTimeUtils.h>
#include <kzmac/FileCommits.h>
#include <kzmac/KzAssert.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "dbfiles/DbFilesServices.h"
#include "dbfiles/PseudoResRegistry.h"
#include "dbfiles/PseudoResSwap.h"
#include "dbfiles/ScrambleKeys.h"
#include "storage/DataFile.h"
#include "storage/Tables.h"
#include "toolbox/core/BitUtils.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/system/ResourceForkHelpers.h"

namespace {

// The map handle: type count (2), changed byte, spare byte, then a reference per type list.
constexpr int32_t kMapHeaderSize = 4;
// Set by SetMapChanged and cleared by a successful WriteMap; Update rewrites the map only when it
// is nonzero. The byte exists in memory alone: in the file the first type list follows the
// two-byte count directly.
constexpr int32_t kMapChangedByte = 2;

// Map entries, fMap and fPages hold handles as 32-bit references. A field of 0 means that nothing
// is in memory, and callers test the result for null to see that.
Handle HandleOf(uint32_t ref) {
    return static_cast<Handle>(FromRef32(ref));
}

uint32_t Now() {
    uint32_t secs = 0;
    GetDateTime(&secs);
    return secs;
}

// A null handle counts as 0 bytes, so a loop over HandleSize(fPages) / 4 pages simply does not run
// when there are no pages.
int32_t HandleSize(Handle h) {
    return h ? static_cast<int32_t>(GetHandleSize(h)) : 0;
}

// MemError tells about the latest Memory Manager call, so this must run before a cleanup call such
// as DisposeHandle replaces the code. The fallback makes sure that a failed allocation is not
// reported as noErr.
OSErr MemoryError(OSErr fallback = kPseudoErrNoMemory) {
    const OSErr err = MemError();
    return err != noErr ? err : fallback;
}

// Meant for values of 0 or more. With a unit of 512, 1000 gives 1511 / 512 * 512 = 1024, and 1024
// stays 1024.
int64_t RoundUp(int64_t value, int64_t unit) {
    return (value + unit - 1) / unit * unit;
}

// A type list's byte order changed field by field.
void ConvertTypeList(uint8_t* list, int32_t count, bool toBigEndian) {
    const bool fromBig = !toBigEndian;
    // The conversion is done in place, so the count and the type are both read in the old order
    // before either is stored in the new one. The number of entries comes from the caller, who
    // already has it in readable form.
    const uint16_t n = fromBig ? LoadU16BE(list) : LoadU16LE(list);
    const uint32_t type = fromBig ? LoadU32BE(list + 2) : LoadU32LE(list + 2);
    if (toBigEndian) {
        Store16BE(list, n);
        Store32BE(list + 2, type);
    } else {
        Store16LE(list, n);
        Store32LE(list + 2, type);
    }
    for (int32_t k = 0; k < count; ++k) {
        uint8_t* e = list + kPseudoTypeListHeaderSize + k * kPseudoMapEntrySize;
        StorePseudoResMapEntry(LoadPseudoResMapEntry(e, fromBig), e, toBigEndian);
    }
}

} // namespace

// --- making and deleting ---

CPseudoResFile::CPseudoResFile(const FSSpec& spec, bool readOnly) : fSpec(spec) {
    // Construction opens no file. It takes a reference number and registers the object; fForkRef
    // is filled later by Open or Create.
    fReadOnly = readOnly ? 1 : 0;
    fFileRef = NextPseudoFileRef();
    fRegistered = RegisterPseudoResFile(this);
}

// Releases everything without writing: changed resources and map changes are lost, and an in-use
// mark in the header stays. Close is the path that writes, and it ends here through its delete.
CPseudoResFile::~CPseudoResFile() {
    if (fCompanion) {
        CPseudoResFile* companion = CompanionFile();
        // The pointer is cleared before the delete, so nothing that runs meanwhile can reach the
        // dying companion through this object.
        fCompanion = nullptr;
        delete companion;
    }
    DisposeMap();
    DisposePages();
    if (fForkRef) {
        FSClose(fForkRef);
        fForkRef = 0;
    }
    UnlinkPseudoResFileFromChain(this);
    // The structure file is remembered outside the object and would otherwise go on pointing at
    // freed memory.
    if (GetPseudoStructureFile() == this) SetPseudoStructureFile(nullptr);
    UnregisterPseudoResFile(this);
}

// Returns its argument so that a failure fits in one statement: in "return SetError(err), false"
// the comma stores the error first and then gives the caller false.
OSErr CPseudoResFile::SetError(OSErr err) {
    gPseudoLastError = err;
    return err;
}

// --- the map in memory ---

Handle CPseudoResFile::TypeListHandle(int16_t typeIndex) const {
    // An index of 0, which the searches answer for "not found", gives null here, so their result
    // can be passed on unchecked. Index 3 reads the reference at byte 4 + 4 * 2 = 12 of the map.
    if (!fMap || typeIndex < 1 || typeIndex > LoadS16BE(*fMap)) return nullptr;
    return HandleOf(LoadU32BE(*fMap + kMapHeaderSize + 4 * (typeIndex - 1)));
}

// The type lies behind the list's two-byte count. An index without a list gives 0.
ResType CPseudoResFile::TypeOfList(int16_t typeIndex) const {
    Handle list = TypeListHandle(typeIndex);
    return list ? LoadU32BE(*list + 2) : 0;
}

int16_t CPseudoResFile::CountEntries(int16_t typeIndex) const {
    Handle list = TypeListHandle(typeIndex);
    return list ? LoadS16BE(*list) : 0;
}

// The pointer goes into a relocatable block. It is good only until memory may move or the list is
// resized, which is why callers ask for it again after allocating instead of keeping it.
uint8_t* CPseudoResFile::EntryBytes(int16_t typeIndex, int16_t entryIndex) const {
    Handle list = TypeListHandle(typeIndex);
    if (!list || entryIndex < 1 || entryIndex > LoadS16BE(*list)) return nullptr;
    return reinterpret_cast<uint8_t*>(*list) + kPseudoTypeListHeaderSize +
           (entryIndex - 1) * kPseudoMapEntrySize;
}

// Hands out a copy, which stays usable when the map moves. Either output may be null.
bool CPseudoResFile::GetEntry(int16_t typeIndex, int16_t entryIndex, PseudoResMapEntry* entry,
                              ResType* type) const {
    const uint8_t* e = EntryBytes(typeIndex, entryIndex);
    if (!e) return false;
    if (entry) *entry = LoadPseudoResMapEntry(e, true);
    if (type) *type = TypeOfList(typeIndex);
    return true;
}

void CPseudoResFile::SetMapChanged() {
    if (fMap) (*fMap)[kMapChangedByte] = 1;
}

// Answers the first list of the type, or 0 when there is none or no map. The counter is 32 bits
// wide so that the loop also ends with 32767 types, where a 16-bit one could not pass the limit.
int16_t CPseudoResFile::TypeIndex(ResType type) {
    if (!fMap) return 0;
    const int16_t count = LoadS16BE(*fMap);
    for (int32_t i = 1; i <= count; ++i)
        if (TypeOfList(i) == type) return i;
    return 0;
}

// Looks through the type lists from the last to the first, then takes the first entry with the id.
// Unless withHidden is set, scrambled entries are passed over and the search goes on behind them.
// When the type exists but the id does not, typeIndex still names the list and entryIndex is 0;
// the return value speaks for the entry.
bool CPseudoResFile::FindEntry(ResType type, int16_t id, int16_t* typeIndex, int16_t* entryIndex,
                               bool withHidden) {
    int16_t ti = 0, ei = 0;
    if (fMap) {
        for (int32_t i = LoadS16BE(*fMap); i >= 1 && ti == 0; --i)
            if (TypeOfList(int16_t(i)) == type) ti = int16_t(i);
        Handle list = TypeListHandle(ti);
        if (list) {
            const int32_t n = LoadS16BE(*list);
            const auto* e = reinterpret_cast<const uint8_t*>(*list) + kPseudoTypeListHeaderSize;
            for (int32_t k = 0; k < n; ++k, e += kPseudoMapEntrySize) {
                // The id is at byte 14 of an entry and the attribute word at byte 12. They are
                // read in place, without unpacking the whole entry for each comparison.
                if (LoadS16BE(e + 14) != id) continue;
                if (!withHidden && (LoadU16BE(e + 12) & kPseudoAttrScrambled)) continue;
                ei = int16_t(k + 1);
                break;
            }
        }
    }
    if (typeIndex) *typeIndex = ti;
    if (entryIndex) *entryIndex = ei;
    return ei != 0;
}

// Packs both indices into one word: type 2, entry 5 becomes 0x00020005. The note is a shortcut and
// may go stale, since removals do not correct it; FindEntryByHandle checks it before use.
void CPseudoResFile::NoteEntryHandle(Handle data, int16_t typeIndex, int16_t entryIndex) {
    if (data)
        fHandleHints[ToRef32(data)] = uint32_t(uint16_t(typeIndex)) << 16 | uint16_t(entryIndex);
}

// Tries the noted position first and falls back to a scan of all lists, which then renews the
// note. Both outputs are 0 when the handle belongs to no entry.
bool CPseudoResFile::FindEntryByHandle(Handle data, int16_t* typeIndex, int16_t* entryIndex) {
    if (typeIndex) *typeIndex = 0;
    if (entryIndex) *entryIndex = 0;
    if (!fMap || !data) return false;
    const uint32_t ref = ToRef32(data);
    auto found = [&](int16_t ti, int16_t ei) {
        if (typeIndex) *typeIndex = ti;
        if (entryIndex) *entryIndex = ei;
        return true;
    };
    const auto hint = fHandleHints.find(ref);
    if (hint != fHandleHints.end()) {
        const auto ti = int16_t(hint->second >> 16), ei = int16_t(hint->second & 0xFFFF);
        const uint8_t* e = EntryBytes(ti, ei);
        // A removal may have shifted the entries, or a purge may have cleared the reference, since
        // the note was made. It counts only if the entry it names still holds this very reference;
        // otherwise it is dropped and the scan decides.
        if (e && LoadU32BE(e) == ref) return found(ti, ei);
        fHandleHints.erase(hint);
    }
    const int16_t types = LoadS16BE(*fMap);
    for (int32_t i = 1; i <= types; ++i) {
        Handle list = TypeListHandle(int16_t(i));
        if (!list) continue;
        const int32_t n = LoadS16BE(*list);
        const auto* e = reinterpret_cast<const uint8_t*>(*list) + kPseudoTypeListHeaderSize;
        for (int32_t k = 1; k <= n; ++k, e += kPseudoMapEntrySize) {
            if (LoadU32BE(e) != ref) continue;
            NoteEntryHandle(data, int16_t(i), int16_t(k));
            return found(int16_t(i), int16_t(k));
        }
    }
    return false;
}

// Puts the entry at the end of its type's list and makes the list if the type is new. The map must
// exist. Neither the map's changed byte nor any space in the file is touched here; both are left
// to the caller.
bool CPseudoResFile::AppendEntry(ResType type, const PseudoResMapEntry& entry, int16_t* typeIndex,
                                 int16_t* entryIndex) {
    int16_t ti = TypeIndex(type);
    bool newList = false;
    if (ti == 0) {
        const int16_t types = LoadS16BE(*fMap);
        // Counts are kept as signed 16-bit values, so one more than 32767 would read back as a
        // negative number.
        if (types == INT16_MAX) return SetError(kPseudoErrNoMemory), false;
        Handle list = NewHandleClear(kPseudoTypeListHeaderSize);
        if (!list) return SetError(MemoryError()), false;
        Store32BE(*list + 2, type);
        // The map grows first, then the reference is stored, and the count goes up last. If
        // growing fails, the count still describes the old map and only the new list has to go.
        SetHandleSize(fMap, kMapHeaderSize + 4 * (types + 1));
        if (MemError() != noErr) {
            const OSErr err = MemoryError();
            DisposeHandle(list);
            return SetError(err), false;
        }
        Store32BE(*fMap + kMapHeaderSize + 4 * types, ToRef32(list));
        Store16BE(*fMap, static_cast<uint16_t>(types + 1));
        ti = static_cast<int16_t>(types + 1);
        newList = true;
    }
    Handle list = TypeListHandle(ti);
    const int16_t n = LoadS16BE(*list);
    if (n == INT16_MAX) return SetError(kPseudoErrNoMemory), false;
    // A list may hold room for more entries than its count: a list that grows one entry at a
    // time then moves only now and then. Its count alone says how many there are.
    const int32_t needed = kPseudoTypeListHeaderSize + (n + 1) * kPseudoMapEntrySize;
    if (HandleSize(list) < needed) {
        // Asks for spare room equal to the present count, at most 255 entries: with 10 entries the
        // list gets room for 21, with 1000 for 1256. If that is refused, the exact size is tried
        // before the append fails.
        SetHandleSize(list, needed + std::min<int32_t>(n, 255) * kPseudoMapEntrySize);
        if (MemError() != noErr) SetHandleSize(list, needed);
    }
    if (MemError() != noErr) {
        const OSErr err = MemoryError();
        // Only a list made by this call is taken back. It was added last, so cutting the map's
        // count and size by one restores the map. A list that existed before keeps its entries and
        // its count.
        if (newList) {
            DisposeHandle(list);
            Store16BE(*fMap, static_cast<uint16_t>(ti - 1));
            SetHandleSize(fMap, kMapHeaderSize + 4 * (ti - 1));
        }
        return SetError(err), false;
    }
    StorePseudoResMapEntry(entry,
                           reinterpret_cast<uint8_t*>(*list) + kPseudoTypeListHeaderSize +
                               n * kPseudoMapEntrySize,
                           true);
    // The count is raised after the entry is stored, so no counted entry is ever without contents.
    Store16BE(*list, static_cast<uint16_t>(n + 1));
    if (typeIndex) *typeIndex = ti;
    if (entryIndex) *entryIndex = static_cast<int16_t>(n + 1);
    return true;
}

// Takes the entry out of the map and hands its data handle to the caller, who owns it from then
// on; null means that the data was not in memory. Entries behind it move down by one index, and so
// do the later types when the list becomes empty and goes away.
Handle CPseudoResFile::RemoveEntry(int16_t typeIndex, int16_t entryIndex) {
    KZ_ASSERT(EntryBytes(typeIndex, entryIndex), "a removal is given an entry that exists");
    Handle list = TypeListHandle(typeIndex);
    const uint8_t* e = EntryBytes(typeIndex, entryIndex);
    if (!list || !e) return nullptr;
    // The entry is copied out before the move below overwrites it; its handle is still needed for
    // the return value.
    const PseudoResMapEntry entry = LoadPseudoResMapEntry(e, true);
    // Only queued: the map on disk names this block until the next Update, so it must not be
    // handed out before then.
    if (entry.blockSize > 0) Free(entry.offset, entry.blockSize);
    const int16_t n = LoadS16BE(*list);
    uint8_t* base = reinterpret_cast<uint8_t*>(*list) + kPseudoTypeListHeaderSize;
    // Closes the gap. With 5 entries and entry 2 removed, the 3 entries behind it move from slot 3
    // to slot 2. The regions overlap, which memmove allows and memcpy does not.
    std::memmove(base + (entryIndex - 1) * kPseudoMapEntrySize,
                 base + entryIndex * kPseudoMapEntrySize,
                 size_t(n - entryIndex) * kPseudoMapEntrySize);
    Store16BE(*list, static_cast<uint16_t>(n - 1));
    if (n - 1 == 0) {
        DisposeHandle(list);
        const int16_t types = LoadS16BE(*fMap);
        uint8_t* refs = reinterpret_cast<uint8_t*>(*fMap) + kMapHeaderSize;
        std::memmove(refs + 4 * (typeIndex - 1), refs + 4 * typeIndex,
                     size_t(types - typeIndex) * 4);
        Store16BE(*fMap, static_cast<uint16_t>(types - 1));
        SetHandleSize(fMap, kMapHeaderSize + 4 * (types - 1)); // shrinking cannot fail
    } else {
        // Cuts the list to exactly its entries, so spare room left by AppendEntry goes too.
        SetHandleSize(list, kPseudoTypeListHeaderSize + (n - 1) * kPseudoMapEntrySize);
    }
    SetMapChanged();
    return HandleOf(entry.handle);
}

// Disposes of the data handles along with the lists, so a handle got from a fetch dies here unless
// it was detached before. The hints go as well, because a later handle could have the same
// reference.
void CPseudoResFile::DisposeMap() {
    if (!fMap) return;
    const int16_t types = LoadS16BE(*fMap);
    for (int32_t i = 1; i <= types; ++i) {
        Handle list = TypeListHandle(i);
        if (!list) continue;
        const int16_t n = LoadS16BE(*list);
        for (int32_t k = 1; k <= n; ++k) {
            Handle data = HandleOf(LoadU32BE(EntryBytes(i, k)));
            if (data) DisposeHandle(data);
        }
        DisposeHandle(list);
    }
    DisposeHandle(fMap);
    fMap = nullptr;
    fHandleHints.clear();
}

// Changed pages are dropped without being written; whoever needs them on disk runs Update first.
void CPseudoResFile::DisposePages() {
    if (fPages) {
        const int32_t count = HandleSize(fPages) / 4;
        for (int32_t p = 0; p < count; ++p) {
            Handle page = HandleOf(LoadU32BE(*fPages + 4 * p));
            if (page) DisposeHandle(page);
        }
        DisposeHandle(fPages);
        fPages = nullptr;
    }
    if (fAllocTable) {
        DisposeHandle(fAllocTable);
        fAllocTable = nullptr;
    }
}

// --- file access ---

OSErr CPseudoResFile::Position(int64_t target) {
    // Sets the file mark, lengthening the fork if the target lies past its end. SetFPos answers
    // eofErr in that case, and the answer stands when the target is kPseudoExtendSlack or more
    // beyond the used end, so that a wild offset cannot blow up the file.
    if (target < 0) return posErr;
    if (target > INT32_MAX) return eofErr;
    OSErr err = SetFPos(fForkRef, fsFromStart, static_cast<int32_t>(target));
    if (err != eofErr || target >= int64_t{fUsedEnd} + kPseudoExtendSlack) return err;
    int32_t physical = 0;
    err = GetEOF(fForkRef, &physical);
    if (err != noErr) return err;
    err = SetFPos(fForkRef, fsFromStart, physical);
    if (err != noErr) return err;
    uint8_t zeros[kPseudoPageAlignment];
    std::memset(zeros, 0, sizeof zeros);
    // Zeros are written in whole units, rounded up. With a unit of 512, an end at 1000 and a
    // target of 2500, (1500 + 511) / 512 = 3 writes bring the end to 2536.
    const int64_t writes = (target - physical + kPseudoPageAlignment - 1) / kPseudoPageAlignment;
    for (int64_t i = 0; i < writes; ++i) {
        int32_t n = kPseudoPageAlignment;
        err = FSWrite(fForkRef, &n, zeros);
        if (err != noErr) return err;
    }
    // The zeros may have carried the mark past the target, so it is set once more.
    return SetFPos(fForkRef, fsFromStart, static_cast<int32_t>(target));
}

// Unlike WriteAt it does not lengthen the file. A read that delivers fewer bytes than asked for
// counts as eofErr even if the call itself reported success, so callers never work on a
// half-filled buffer. A count of 0 just moves the mark.
OSErr CPseudoResFile::ReadAt(int64_t offset, void* buffer, int32_t count) {
    if (offset < 0) return posErr;
    if (offset > INT32_MAX) return eofErr;
    OSErr err = SetFPos(fForkRef, fsFromStart, static_cast<int32_t>(offset));
    if (err != noErr || count == 0) return err;
    int32_t n = count;
    err = FSRead(fForkRef, &n, buffer);
    if (err == noErr && n != count) err = eofErr;
    return err;
}

// Leaves the mark behind the last byte written. WriteDataBlock relies on that to put the data
// straight after the block header.
OSErr CPseudoResFile::WriteAt(int64_t offset, const void* buffer, int32_t count) {
    OSErr err = Position(offset);
    if (err != noErr || count == 0) return err;
    int32_t n = count;
    return FSWrite(fForkRef, &n, buffer);
}

// Builds the whole header from the fields, so these must hold their new values before the call.
// The flags come from the caller: in use while the file is open, 0 when it closes.
OSErr CPseudoResFile::WriteHeader(uint32_t flags) {
    PseudoResFileHeader h;
    h.version = fVersion;
    h.usedEnd = fUsedEnd;
    h.mapOffset = fMapOffset;
    h.allocTableOffset = fAllocTableOffset;
    h.mapSize = fMapSize;
    h.flags = flags;
    h.magic = kPseudoMagic;
    uint8_t bytes[kPseudoHeaderSize];
    StorePseudoResFileHeader(h, bytes, fNative != 0);
    return WriteAt(0, bytes, kPseudoHeaderSize);
}

// Converts a copy, because the table in memory has to stay big-endian for PageOffset. A nonzero
// fNative means that the file is big-endian too.
OSErr CPseudoResFile::WriteAllocTable(int32_t offset) {
    const int32_t pages = GetPageCount();
    const int32_t bytes = 4 * pages;
    Handle copy = NewHandle(bytes);
    if (!copy) return MemoryError();
    for (int32_t p = 0; p < pages; ++p) {
        const uint32_t v = LoadU32BE(*fAllocTable + 4 * p);
        if (fNative)
            Store32BE(*copy + 4 * p, v);
        else
            Store32LE(*copy + 4 * p, v);
    }
    HLock(copy);
    const OSErr err = WriteAt(offset, *copy, bytes);
    DisposeHandle(copy);
    return err;
}

// Writes one block: marker, type and id, then the data. The data is changed in place and changed
// back, so the caller must keep the handle locked, and the bytes are in the file's form only
// during the write.
OSErr CPseudoResFile::WriteDataBlock(ResType type, int16_t id, int32_t offset, uint8_t* data,
                                     int32_t length, bool scrambled, uint32_t key) {
    uint8_t header[kPseudoBlockHeaderSize];
    const bool big = fNative != 0;
    if (big) {
        Store16BE(header, kPseudoBlockMarker);
        Store32BE(header + 2, type);
        Store16BE(header + 6, static_cast<uint16_t>(id));
    } else {
        Store16LE(header, kPseudoBlockMarker);
        Store32LE(header + 2, type);
        Store16LE(header + 6, static_cast<uint16_t>(id));
    }
    OSErr err = WriteAt(offset, header, kPseudoBlockHeaderSize);
    // A block without data consists of its header alone.
    if (err != noErr || length <= 0) return err;
    // A table definition holds handles of the loading process: the file gets a copy without
    // them, so that what is stored does not depend on where this process's memory lies.
    std::vector<uint8_t> stored;
    if (type == kTableDescriptorType) {
        // From here on data points at the copy, so the swapping and scrambling below do not touch
        // the caller's handle for this type.
        stored.assign(data, data + length);
        ClearStoredDescriptorReferences(stored.data(), length);
        data = stored.data();
    }
    const bool swapped = fSwap != 0;
    // Byte order first, then scrambling, so the scramble covers the image as the file holds it.
    // Fetch undoes the two in the opposite order, and both sides have to stay in step.
    SwapResourceToFile(swapped, type, length, data);
    if (scrambled) Scramble(data, length, key);
    int32_t n = length;
    err = FSWrite(fForkRef, &n, data);
    // Scrambling is an exclusive-or, so a second call with the same key restores the bytes. This
    // and the swap back run even when the write failed, and the error is returned afterwards, so
    // the data in memory is usable either way.
    if (scrambled) Scramble(data, length, key);
    SwapResourceToNative(swapped, type, length, data);
    return err;
}

// --- open, create, update, close ---

bool CPseudoResFile::Open(bool openInUse) {
    (void)openInUse; // every opener passes it: a file marked in use opens normally
    // Stages: open the fork, read the header, mark the file in use, check the layout, load the
    // table and the map, and join the chain. After the fork is open, failures gather in err and
    // one block near the end undoes everything. The error set here is replaced on each way out.
    SetError(kPseudoErrNotStructure);
    if (fForkRef) return SetError(paramErr), false;
    // Taken once, so that all entries with an unknown date get the same one.
    const uint32_t openDate = Now();
    // With fThroughCopy the writes go to a copy of the fork, so neither the read-only flag nor the
    // state of the file itself is asked.
    const bool writable = fThroughCopy || (!fReadOnly && !IsFileReadOnly(fSpec, false));
    int16_t ref = 0;
    OSErr err = fThroughCopy ? KzOpenForkCopy(&fSpec, &ref)
                             : FSpOpenDF(&fSpec, writable ? fsRdWrPerm : fsRdPerm, &ref);
    if (err != noErr) return SetError(err), false;
    fForkRef = ref;
    fForkWritable = writable;
    fUsedEnd = 0;

    uint8_t bytes[kPseudoHeaderSize];
    PseudoResFileHeader h;
    bool native = true;
    err = ReadAt(0, bytes, kPseudoHeaderSize);
    if (err != noErr || !LoadPseudoResFileHeader(bytes, &h, &native)) err = kPseudoErrNotStructure;
    bool markedInUse = false;
    bool inUseWriteFailed = false;
    if (err == noErr) {
        fNative = native ? 1 : 0;
        fSwap = native ? 0 : -1;
        if (h.magic == kPseudoMagic) {
            fWasInUse = (h.flags & kPseudoFlagInUse) ? 1 : 0;
        } else {
            // A header without the magic number has no flags to go by. They count as 0, so the
            // file is not taken to be in use, and a header written from now on carries the magic.
            fWasInUse = 0;
            h.flags = 0;
            h.magic = kPseudoMagic;
        }
        fFlagsAtOpen = h.flags;
        fVersion = h.version;
        fUsedEnd = h.usedEnd;
        fMapOffset = h.mapOffset;
        fAllocTableOffset = h.allocTableOffset;
        fMapSize = h.mapSize;
        // A file that is already marked is not marked again. markedInUse therefore stays false for
        // it, and a failed open leaves its header alone. Failing to write the mark is not an error
        // by itself; the file may still be opened for reading, subject to the question further
        // down.
        if (!fReadOnly && !fWasInUse) {
            const OSErr marked =
                fForkWritable ? WriteHeader(h.flags | kPseudoFlagInUse) : OSErr(wrPermErr);
            if (marked == noErr)
                markedInUse = true;
            else if (fThroughCopy) // a copy that misses a write is no copy to put in place
                err = marked;
            else
                inUseWriteFailed = true;
        }
    }
    // The header's values must describe a layout that can be read.
    if (err == noErr) {
        // The sums are made in 64 bits: a map offset of 2,000,000,000 with a size of 500,000,000
        // would wrap in 32 bits and pass the last test. Negative values fail the lower bounds. The
        // reads and allocations below depend on these checks.
        const int64_t usedEnd = fUsedEnd;
        const int64_t pages = PseudoPageCount(usedEnd);
        const bool sound =
            usedEnd >= kPseudoHeaderBlockSize && usedEnd % kPseudoBlockSize == 0 &&
            pages <= kPseudoMaxPages && fAllocTableOffset >= kPseudoHeaderBlockSize &&
            int64_t{fAllocTableOffset} + 4 * pages <= usedEnd &&
            fMapOffset >= kPseudoHeaderBlockSize && fMapSize >= kPseudoEmptyMapSize &&
            int64_t{fMapOffset} + fMapSize <= usedEnd;
        if (!sound) err = kPseudoErrBadMap;
    }
    if (err == noErr) {
        const int32_t pages = PseudoPageCount(fUsedEnd);
        fAllocTable = NewHandle(4 * pages);
        // The slots start at 0, meaning "not read yet"; LoadPage fills them when a page is first
        // needed.
        fPages = fAllocTable ? NewHandleClear(4 * pages) : nullptr;
        fAllocTableChanged = 0;
        if (!fAllocTable || !fPages) err = MemoryError();
        if (err == noErr) {
            HLock(fAllocTable);
            err = ReadAt(fAllocTableOffset, *fAllocTable, 4 * pages);
            HUnlock(fAllocTable);
            if (err != noErr) err = kPseudoErrBadMap;
        }
        // The table is turned to big-endian once, after which the rest of the code need not ask
        // for the file's order.
        if (err == noErr && !native)
            for (int32_t p = 0; p < pages; ++p)
                Store32BE(*fAllocTable + 4 * p, LoadU32LE(*fAllocTable + 4 * p));
    }
    if (err == noErr) err = ReadMap(openDate);
    if (err == noErr) PushPseudoResFileOnChain(this);
    // Asked only when the in-use mark could not be written and the file holds the check resource
    // with a first byte of 0. If the message is not confirmed, the open fails as cancelled, and
    // the block below takes the file off the chain again.
    if (err == noErr && inUseWriteFailed) {
        int16_t ti = 0, ei = 0;
        if (FindEntry(kPseudoReadOnlyCheckType, kPseudoReadOnlyCheckId, &ti, &ei, true)) {
            Handle check = Fetch(ti, ei);
            if (check && HandleSize(check) >= 1 && (*check)[0] == 0) {
                Str255 message;
                GetIndString(message, kPseudoMessagesListId, kPseudoReadOnlyMessageItem);
                if (!DbFilesServices().ConfirmMessage(message)) err = kPseudoErrCancelled;
            }
        }
    }
    if (err != noErr) {
        UnlinkPseudoResFileFromChain(this);
        DisposeMap();
        DisposePages();
        // The header goes back byte for byte, whatever its magic and reserved bytes held, so
        // that a failed open leaves the file as it found it.
        if (markedInUse)
            // The open has failed already; its error is the one answered
            (void)WriteAt(0, bytes, kPseudoHeaderSize);
        // Closed after the header was put back, which needs the fork. With fForkRef at 0 the same
        // object can try to open again.
        FSClose(fForkRef);
        fForkRef = 0;
        fForkWritable = false;
        return SetError(err), false;
    }
    return SetError(noErr), true;
}

// Reads the map in one piece and splits it into one handle per type. A short read and a list that
// does not fit both count as a bad map.
OSErr CPseudoResFile::ReadMap(uint32_t openDate) {
    Handle raw = NewHandle(fMapSize);
    if (!raw) return MemoryError();
    HLock(raw);
    OSErr err = ReadAt(fMapOffset, *raw, fMapSize);
    HUnlock(raw);
    if (err != noErr) {
        DisposeHandle(raw);
        return kPseudoErrBadMap;
    }
    const bool big = fNative != 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(*raw);
    const int16_t types = static_cast<int16_t>(big ? LoadU16BE(bytes) : LoadU16LE(bytes));
    // A count above 32767 reads as negative and is refused before it is used to compute a size.
    if (types < 0) {
        DisposeHandle(raw);
        return kPseudoErrBadMap;
    }
    // Room is made for all lists, but the count in the cleared handle starts at 0 and rises with
    // each list stored. If a later list is bad, DisposeMap then releases exactly those that were
    // read.
    fMap = NewHandleClear(kMapHeaderSize + 4 * types);
    if (!fMap) {
        err = MemoryError();
        DisposeHandle(raw);
        return err;
    }
    int64_t at = 2;
    for (int32_t i = 0; i < types && err == noErr; ++i) {
        // The image is not locked any more, and the NewHandle of the previous round may have moved
        // it, so the address is taken again.
        bytes = reinterpret_cast<const uint8_t*>(*raw);
        // Checked in two steps: the list header must fit before its count is read, and the whole
        // list must fit before it is copied.
        if (!FieldFits(size_t(fMapSize), size_t(at), kPseudoTypeListHeaderSize)) {
            err = kPseudoErrBadMap;
            break;
        }
        const int16_t n = static_cast<int16_t>(big ? LoadU16BE(bytes + at) : LoadU16LE(bytes + at));
        const int64_t size = kPseudoTypeListHeaderSize + int64_t{n} * kPseudoMapEntrySize;
        if (n < 0 || !FieldFits(size_t(fMapSize), size_t(at), size_t(size))) {
            err = kPseudoErrBadMap;
            break;
        }
        Handle list = NewHandle(static_cast<Size>(size));
        if (!list) {
            err = kPseudoErrBadMap;
            break;
        }
        std::memcpy(*list, *raw + at, size_t(size));
        auto* l = reinterpret_cast<uint8_t*>(*list);
        if (!big) ConvertTypeList(l, n, true);
        for (int32_t k = 0; k < n; ++k) {
            uint8_t* e = l + kPseudoTypeListHeaderSize + k * kPseudoMapEntrySize;
            PseudoResMapEntry entry = LoadPseudoResMapEntry(e, true);
            // A handle value from a file means nothing in this process, and 0 marks the data as
            // not loaded. Attribute bits that describe a session are dropped for the same reason.
            entry.handle = 0;
            entry.attributes &= kPseudoAttrKeptOnDisk;
            if (entry.date == kPseudoUnknownDate) entry.date = openDate;
            StorePseudoResMapEntry(entry, e, true);
        }
        Store32BE(*fMap + kMapHeaderSize + 4 * i, ToRef32(list));
        Store16BE(*fMap, static_cast<uint16_t>(i + 1));
        at += size;
    }
    DisposeHandle(raw);
    if (err != noErr) {
        DisposeMap();
        return err;
    }
    return noErr;
}

bool CPseudoResFile::Create(OSType creator, OSType fileType) {
    if (fForkRef) return SetError(paramErr), false;
    OSErr err = CreateFileOfSpec(&fSpec, creator, fileType);
    if (err == dupFNErr) {
        // An existing file is opened instead, unless fNewFileOnly forbids it. If that open fails,
        // the caller sees kPseudoErrExists and not the error of the open.
        if (!fNewFileOnly && Open(true)) return true;
        return SetError(kPseudoErrExists), false;
    }
    if (err != noErr) return SetError(err), false;
    int16_t ref = 0;
    const bool writable = !fReadOnly;
    err = FSpOpenDF(&fSpec, writable ? fsRdWrPerm : fsRdPerm, &ref);
    if (err == noErr) {
        fForkRef = ref;
        fForkWritable = writable;
        Handle bytes = NewHandle(kPseudoNewFileSize);
        if (!bytes) {
            err = MemoryError();
        } else {
            HLock(bytes);
            BuildNewPseudoResFile(reinterpret_cast<uint8_t*>(*bytes));
            fUsedEnd = kPseudoNewUsedEnd;
            err = WriteAt(0, *bytes, kPseudoNewFileSize);
            DisposeHandle(bytes);
        }
    }
    if (err == noErr) {
        fAllocTable = NewHandle(4);
        // Each allocation is tried only if the one before it succeeded, so the test of fMap covers
        // all three.
        fPages = fAllocTable ? NewHandleClear(4) : nullptr;
        fMap = fPages ? NewHandleClear(kMapHeaderSize) : nullptr;
        if (!fMap) err = MemoryError();
    }
    if (err != noErr) {
        DisposeMap();
        DisposePages();
        if (fForkRef) FSClose(fForkRef);
        fForkRef = 0;
        fForkWritable = false;
        // A file this call made but could not fill is no structure: it goes again.
        FSpDelete(&fSpec);
        return SetError(err), false;
    }
    Store32BE(*fAllocTable, kPseudoNewPage0Offset);
    // The fields are set directly instead of being read back. A new file is big-endian, and
    // SetNative can change that as long as it holds no resource.
    fNative = 1;
    fSwap = 0;
    fVersion = kPseudoVersionNew;
    fMapOffset = kPseudoNewMapOffset;
    fAllocTableOffset = kPseudoFirstAllocTableOffset;
    fMapSize = kPseudoEmptyMapSize;
    fAllocTableChanged = 0;
    fWasInUse = 0;
    fFlagsAtOpen = 0;
    PushPseudoResFileOnChain(this);
    return SetError(noErr), true;
}

// Writes the blocks of all entries marked changed. The mark is cleared entry by entry after each
// write, so when one write fails, the entries before it are done and the next try goes on with the
// rest.
bool CPseudoResFile::WriteChangedData() {
    if (!fForkRef || !fMap) return SetError(kPseudoErrUnknownReference), false;
    const int16_t types = LoadS16BE(*fMap);
    for (int32_t i = 1; i <= types; ++i) {
        const ResType type = TypeOfList(i);
        const int16_t n = CountEntries(i);
        for (int32_t k = 1; k <= n; ++k) {
            PseudoResMapEntry e = LoadPseudoResMapEntry(EntryBytes(i, k), true);
            if (!(e.attributes & kPseudoAttrChanged)) continue;
            Handle data = HandleOf(e.handle);
            // An entry marked changed but without data in memory has nothing to write; its mark is
            // just cleared.
            if (data) {
                if (!fForkWritable) return SetError(wrPermErr), false;
                // A handle resized since it was marked changed takes its new size now, so that
                // no byte past it is read.
                if (HandleSize(data) != e.blockSize - kPseudoBlockHeaderSize) {
                    if (!ChangedResource(data, i, k)) return false;
                    // Read again, because the size and the offset used for the write must be those
                    // the map holds now.
                    e = LoadPseudoResMapEntry(EntryBytes(i, k), true);
                }
                // The state is saved and restored instead of plainly unlocked, so a handle the
                // caller had locked stays locked.
                const SignedByte state = HGetState(data);
                HLock(data);
                const OSErr err = WriteDataBlock(
                    type, e.id, e.offset, reinterpret_cast<uint8_t*>(*data),
                    e.blockSize - kPseudoBlockHeaderSize,
                    (e.attributes & kPseudoAttrScrambled) != 0, ScrambleKey(type, e.id, e));
                HSetState(data, state);
                if (err != noErr) return SetError(err), false;
            }
            e = LoadPseudoResMapEntry(EntryBytes(i, k), true);
            e.attributes &= uint16_t(~kPseudoAttrChanged);
            StorePseudoResMapEntry(e, EntryBytes(i, k), true);
        }
    }
    return SetError(noErr), true;
}

// Writes at the present file mark, so the caller sets the position and must have provided a region
// large enough. The file's form is the count followed by the lists, without the changed and spare
// bytes.
bool CPseudoResFile::WriteMap() {
    if (!fForkRef || !fMap) return SetError(kPseudoErrUnknownReference), false;
    const int16_t types = LoadS16BE(*fMap);
    int64_t size = kPseudoEmptyMapSize;
    for (int32_t i = 1; i <= types; ++i)
        size += kPseudoTypeListHeaderSize + int64_t{CountEntries(i)} * kPseudoMapEntrySize;
    if (size > INT32_MAX) return SetError(kPseudoErrNoMemory), false;
    // The whole map goes in one write, so that a failure leaves the old one or the new one.
    Handle image = NewHandle(static_cast<Size>(size));
    if (!image) return SetError(MemoryError()), false;
    auto* out = reinterpret_cast<uint8_t*>(*image);
    if (fNative)
        Store16BE(out, static_cast<uint16_t>(types));
    else
        Store16LE(out, static_cast<uint16_t>(types));
    int64_t at = 2;
    for (int32_t i = 1; i <= types; ++i) {
        Handle list = TypeListHandle(i);
        const int16_t n = LoadS16BE(*list);
        const int32_t bytes = kPseudoTypeListHeaderSize + n * kPseudoMapEntrySize;
        uint8_t* l = out + at;
        // Copies as many entries as the list's count says; spare room behind them does not go into
        // the file.
        std::memcpy(l, *list, size_t(bytes));
        // The handle field is written as 0, and of the attribute word only the bits that carry
        // over to the next opening: the rest describes this session alone.
        for (int32_t k = 0; k < n; ++k) {
            uint8_t* e = l + kPseudoTypeListHeaderSize + k * kPseudoMapEntrySize;
            Store32BE(e, 0);
            Store16BE(e + 12, uint16_t(LoadU16BE(e + 12) & kPseudoAttrKeptOnDisk));
        }
        // Converted last, because the loop above works on big-endian fields.
        if (!fNative) ConvertTypeList(l, n, false);
        at += bytes;
    }
    HLock(image);
    int32_t count = static_cast<int32_t>(size);
    const OSErr err = FSWrite(fForkRef, &count, *image);
    DisposeHandle(image);
    if (err != noErr) return SetError(err), false;
    (*fMap)[kMapChangedByte] = 0;
    return SetError(noErr), true;
}

// The order protects the file: data blocks, then the map, then a moved table, then the header that
// names them, and only after that the freed space, the page bits and the table. Until the header
// is written, the regions named by the old one are not handed out again.
bool CPseudoResFile::Update() {
    if (!fForkRef || !fMap) return SetError(kPseudoErrUnknownReference), false;
    if (!fForkWritable) {
        // Nothing can be written; that is an error only when something waits to be written.
        bool pending = (*fMap)[kMapChangedByte] != 0 || fAllocTableChanged != 0;
        const int16_t types = LoadS16BE(*fMap);
        for (int32_t i = 1; i <= types && !pending; ++i)
            for (int32_t k = 1; k <= CountEntries(i) && !pending; ++k)
                pending = (LoadPseudoResMapEntry(EntryBytes(i, k), true).attributes &
                           kPseudoAttrChanged) != 0;
        const int32_t pages = HandleSize(fPages) / 4;
        for (int32_t p = 0; p < pages && !pending; ++p) {
            Handle page = HandleOf(LoadU32BE(*fPages + 4 * p));
            pending = page && ((*page)[kPseudoPageChangedByte] & 1);
        }
        return pending ? (SetError(wrPermErr), false) : (SetError(noErr), true);
    }
    if (!WriteChangedData()) return false;

    if ((*fMap)[kMapChangedByte]) {
        const int16_t types = LoadS16BE(*fMap);
        int64_t size = kPseudoEmptyMapSize;
        for (int32_t i = 1; i <= types; ++i)
            size += kPseudoTypeListHeaderSize + int64_t{CountEntries(i)} * kPseudoMapEntrySize;
        if (size > INT32_MAX) return SetError(kPseudoErrNoMemory), false;
        const int32_t newSize = static_cast<int32_t>(size);
        // Regions are sized in steps, so a map that grew or shrank within its step is written over
        // the old one; otherwise it goes to a new region.
        if (PseudoMapRegionSize(newSize) == PseudoMapRegionSize(fMapSize)) {
            const OSErr err = Position(fMapOffset);
            if (err != noErr) return SetError(err), false;
            if (!WriteMap()) return false;
            fMapSize = newSize;
        } else {
            const int32_t region = static_cast<int32_t>(PseudoMapRegionSize(newSize));
            const int32_t offset = Allocate(region);
            if (offset == 0) return false;
            OSErr err = Position(offset);
            if (err != noErr || !WriteMap()) {
                if (err != noErr) SetError(err);
                // Kept aside, because FreeNow may have to load a page and could replace the error.
                const OSErr kept = gPseudoLastError;
                // Given back at once rather than queued: no header on disk names this region yet.
                FreeNow(offset, region);
                return SetError(kept), false;
            }
            const int32_t oldOffset = fMapOffset;
            const int32_t oldRegion = static_cast<int32_t>(PseudoMapRegionSize(fMapSize));
            fMapOffset = offset;
            fMapSize = newSize;
            // The old region is only queued, as the header on disk still points to it.
            Free(oldOffset, oldRegion);
        }
    }

    // The table's move: the new region is written completely before the header names it, and
    // the old region is given back only after the header was written.
    bool freeOldTable = false;
    int32_t oldTableOffset = fAllocTableOffset;
    // The table leaves its first place once the page count reaches kPseudoAllocTableMoveCount.
    // This happens a single time, because after the move the offset no longer equals the first
    // one.
    if (fAllocTableChanged && fAllocTableOffset == kPseudoFirstAllocTableOffset &&
        GetPageCount() >= kPseudoAllocTableMoveCount) {
        const int32_t offset = Allocate(kPseudoMovedAllocTableRegion);
        if (offset == 0) return false;
        KZ_ASSERT(offset % kPseudoBlockSize == 0, "allocations start at a block");
        const OSErr err = WriteAllocTable(offset);
        if (err != noErr) {
            FreeNow(offset, kPseudoMovedAllocTableRegion);
            return SetError(err), false;
        }
        fAllocTableOffset = offset;
        freeOldTable = true;
    }

    OSErr err = WriteHeader(kPseudoFlagInUse);
    if (err != noErr) {
        if (freeOldTable) {
            const int32_t moved = fAllocTableOffset;
            // The old offset has to be back before the call below: FreeNow spares the region
            // fAllocTableOffset names and would otherwise keep the very one it should release.
            fAllocTableOffset = oldTableOffset;
            FreeNow(moved, kPseudoMovedAllocTableRegion);
        }
        return SetError(err), false;
    }
    // The header names the new map and table: what the old ones and the freed resources held
    // may be handed out again, and the pages written below record it.
    if (freeOldTable) Free(oldTableOffset, kPseudoFirstAllocTableRegion);
    // FreeNow clears bits and does not add to this list, so going through it here is fine. It runs
    // before the pages are written, so the cleared bits reach the disk in this same Update.
    for (const auto& [offset, length] : fPendingFrees)
        FreeNow(offset, length);
    fPendingFrees.clear();

    // The page that covers the last used byte. Subtracting 1 keeps a used end that falls exactly
    // on a page's limit from counting the next page; an empty file gives -1 and no rounds.
    const int32_t lastPage = fUsedEnd > 0 ? (fUsedEnd - 1) / kPseudoBytesPerPage : -1;
    for (int32_t p = 0; p <= lastPage && p < HandleSize(fPages) / 4; ++p) {
        Handle page = HandleOf(LoadU32BE(*fPages + 4 * p));
        if (!page || !((*page)[kPseudoPageChangedByte] & 1) || !PageIsSound(p)) continue;
        HLock(page);
        err = WriteAt(PageOffset(p), *page, kPseudoPageBytes);
        HUnlock(page);
        if (err != noErr) return SetError(err), false;
        (*page)[kPseudoPageChangedByte] = 0;
    }

    if (fAllocTableChanged) {
        err = WriteAllocTable(fAllocTableOffset);
        if (err != noErr) return SetError(err), false;
        fAllocTableChanged = 0;
    }
    return SetError(noErr), true;
}

// Goes through all steps even after a failure and answers the first error met. The object deletes
// itself, so the caller's pointer is dead afterwards whatever the result. Without update,
// unwritten changes are dropped.
OSErr CPseudoResFile::Close(bool update) {
    OSErr first = noErr;
    if (update && fForkRef && fMap && !Update()) first = gPseudoLastError;
    DisposePages();
    if (!fReadOnly && fForkRef && fForkWritable) {
        // Takes the in-use mark off, after Update has written its header with the mark set. A
        // session that ends before this point leaves the file marked.
        const OSErr err = WriteHeader(0);
        if (first == noErr) first = err;
    }
    // A copy takes the file's place last, only when all of it (its companion too) was written:
    // once it has, the change is made, whatever the close of its descriptor answers.
    if (fCompanion && fThroughCopy) {
        CPseudoResFile* companion = CompanionFile();
        fCompanion = nullptr;
        // The companion is closed with an update whatever this call was asked for. Its error
        // counts here and keeps the copy from being put in place.
        const OSErr err = companion->Close(true);
        if (first == noErr) first = err;
    }
    const bool commit = fThroughCopy && fForkRef && update && first == noErr;
    if (commit) first = KzCommitForkCopy(fForkRef);
    if (fForkRef) {
        const OSErr err = FSClose(fForkRef);
        if (first == noErr && !commit) first = err;
        fForkRef = 0;
    }
    DisposeMap();
    if (fCompanion) {
        CPseudoResFile* companion = CompanionFile();
        fCompanion = nullptr;
        const OSErr err = companion->Close(true);
        if (first == noErr) first = err;
    }
    const OSErr result = first;
    delete this;
    // Set after the delete, because the destructor's work may have changed the error in the
    // meantime. The local copy is needed since the object is gone.
    gPseudoLastError = result;
    return result;
}

bool CPseudoResFile::SetNative(bool native) {
    if (fReadOnly || !fForkRef || !fForkWritable || !fMap) return SetError(wrPermErr), false;
    // Blocks already written keep the order they were written in: only a file without a
    // resource can change its order.
    if (LoadS16BE(*fMap) != 0) return SetError(paramErr), false;
    fNative = native ? 1 : 0;
    fSwap = native ? 0 : -1;
    // The header, the allocation table and the map are written again in the new order.
    fAllocTableChanged = 1;
    SetMapChanged();
    // The block pages need no conversion: their bits are addressed byte by byte and have no order.
    return Update();
}

// The version is the header's first field, so these 4 bytes can be written alone and at once.
// Without a writable fork only the field changes, and the last error stays as it was.
void CPseudoResFile::SetVersion(uint32_t version) {
    fVersion = version;
    if (fReadOnly || !fForkRef || !fForkWritable) return;
    uint8_t bytes[4];
    if (fNative)
        Store32BE(bytes, version);
    else
        Store32LE(bytes, version);
    SetError(WriteAt(0, bytes, 4));
}

// --- fetching ---

bool CPseudoResFile::DataBlockIsSound(const PseudoResMapEntry& e) const {
    // A size of 0 means an entry without a block, which is fine. Any other size includes the block
    // header, so a smaller one cannot be right. The end is summed in 64 bits so that a large
    // offset does not wrap.
    if (e.blockSize == 0) return true;
    if (e.blockSize < kPseudoBlockHeaderSize) return false;
    return e.offset >= kPseudoHeaderBlockSize && int64_t{e.offset} + e.blockSize <= fUsedEnd;
}

// A key from the provider comes first, and 0 from it means that it has none. The entry's date then
// serves as the key, multiplied for entries with the variant bit. Where the date is the key, it
// must not change without the block being written again, or the data can no longer be read.
uint32_t CPseudoResFile::ScrambleKey(ResType type, int16_t id, const PseudoResMapEntry& e) const {
    uint32_t key = fKeyProvider ? fKeyProvider->GetKey(type, id) : 0;
    if (key == 0) {
        key = e.date;
        if (e.attributes & kPseudoAttrKeyVariant) key *= GetPseudoScrambleSettings().keyFactor;
    }
    return key;
}

// Works on whole groups of 4 bytes: a length of 10 changes bytes 0 to 7 and leaves 8 and 9 as they
// are. The table is reused from its start when it runs out. A second run with the same key undoes
// the first.
void CPseudoResFile::Scramble(uint8_t* data, int32_t length, uint32_t key) const {
    const PseudoScrambleSettings& s = GetPseudoScrambleSettings();
    for (int32_t i = 0; i < length / 4; ++i) {
        uint8_t* g = data + 4 * i;
        Store32BE(g, LoadU32BE(g) ^ (key ^ s.table[i % kPseudoScrambleTableSize]));
    }
}

// Gives the entry's handle, reading the block if it is not in memory. The entry keeps the handle
// and this object goes on owning it, so a caller who wants it for good has to detach it.
Handle CPseudoResFile::Fetch(int16_t typeIndex, int16_t entryIndex) {
    KZ_ASSERT(EntryBytes(typeIndex, entryIndex), "a fetch is given an entry that exists");
    const ResType type = TypeOfList(typeIndex);
    PseudoResMapEntry e = LoadPseudoResMapEntry(EntryBytes(typeIndex, entryIndex), true);
    Handle data = HandleOf(e.handle);
    bool read = false;
    OSErr err = noErr;
    if (!data) {
        const bool load = PseudoResLoadIsOn();
        const int32_t length = e.blockSize > 0 ? e.blockSize - kPseudoBlockHeaderSize : 0;
        if (load && !DataBlockIsSound(e)) {
            err = eofErr; // the entry names bytes outside the used part of the file
        } else {
            // With loading switched off the result is an empty handle, not null; Get1IndResource
            // replaces such a handle later.
            data = NewHandle(load ? length : 0);
            if (!data) err = MemoryError();
        }
        if (data && load && length > 0) {
            HLock(data);
            err = ReadAt(int64_t{e.offset} + kPseudoBlockHeaderSize, *data, length);
            HUnlock(data);
            if (err != noErr) {
                DisposeHandle(data);
                data = nullptr;
            } else {
                read = true;
                // Unscrambled while still in the file's byte order; the conversion follows at the
                // end, the reverse of WriteDataBlock.
                if (e.attributes & kPseudoAttrScrambled)
                    Scramble(reinterpret_cast<uint8_t*>(*data), length, ScrambleKey(type, e.id, e));
            }
        }
        // The entry is looked up again, since the allocation may have moved the list. Bits left
        // from an earlier stay in memory are reset, so the new handle starts unlocked, unchanged
        // and with a fresh counter.
        e = LoadPseudoResMapEntry(EntryBytes(typeIndex, entryIndex), true);
        e.attributes = uint16_t((e.attributes & ~(kPseudoAttrCounterMask | kPseudoAttrLocked |
                                                  kPseudoAttrChanged | kPseudoAttrPurge)) |
                                kPseudoCounterLoaded);
        if (data) {
            e.handle = ToRef32(data);
            // Set as a signal to the block below, which turns it into the fresh bit and clears it.
            // The first fetch therefore leaves the entry fresh and not purgeable. A second one
            // finds the bit clear and takes fresh away, unless the resource was marked purgeable
            // in between.
            e.attributes |= kPseudoAttrPurge;
        }
        StorePseudoResMapEntry(e, EntryBytes(typeIndex, entryIndex), true);
        NoteEntryHandle(data, typeIndex, entryIndex);
    }
    if (data) {
        e = LoadPseudoResMapEntry(EntryBytes(typeIndex, entryIndex), true);
        // Counts the fetches since loading; after 255 it starts again at 0. Purge compares this
        // value with its limit.
        const uint16_t counter = uint16_t(((e.attributes & kPseudoAttrCounterMask) + 1) % 256);
        const bool purge = (e.attributes & kPseudoAttrPurge) != 0;
        e.attributes = uint16_t(
            (e.attributes & ~(kPseudoAttrCounterMask | kPseudoAttrFresh | kPseudoAttrPurge)) |
            counter | (purge ? kPseudoAttrFresh : 0));
        StorePseudoResMapEntry(e, EntryBytes(typeIndex, entryIndex), true);
        // Only for data read just now: a handle found in memory was converted when it came in, and
        // a second swap would spoil it.
        if (read && fSwap) SwapResourceToNative(true, type, HandleSize(data), *data);
        return SetError(noErr), data;
    }
    return SetError(err != noErr ? err : kPseudoErrMissing), nullptr;
}

// A scrambled resource is reported as missing unless withHidden is set.
Handle CPseudoResFile::Get1Resource(ResType type, int16_t id, bool withHidden) {
    int16_t ti = 0, ei = 0;
    if (!FindEntry(type, id, &ti, &ei, withHidden)) return SetError(kPseudoErrMissing), nullptr;
    return Fetch(ti, ei);
}

bool CPseudoResFile::VisitResource(ResType type, int16_t id, bool withHidden,
                                   IPseudoResVisitor* visitor) {
    // Fetch clears the purge bit, so the bit's earlier state is noted here and put back after the
    // visit.
    int16_t ti = 0, ei = 0;
    if (!FindEntry(type, id, &ti, &ei, withHidden)) return SetError(kPseudoErrMissing), false;
    const bool purgeBefore =
        (LoadPseudoResMapEntry(EntryBytes(ti, ei), true).attributes & kPseudoAttrPurge) != 0;
    Handle data = Fetch(ti, ei);
    if (!data) return false;
    if (visitor) visitor->Visit(this, ti, ei, data);
    // The visitor's own calls may set an error; it is saved here and decides the result, so a
    // visit counts as done only if none was left.
    const OSErr err = gPseudoLastError;
    // Searched anew, because the visitor may have added or removed entries and moved the indices.
    // If the resource is gone, there is nothing to restore.
    if (FindEntry(type, id, &ti, &ei, true)) {
        uint8_t* e = EntryBytes(ti, ei);
        PseudoResMapEntry entry = LoadPseudoResMapEntry(e, true);
        entry.attributes =
            uint16_t((entry.attributes & ~kPseudoAttrPurge) | (purgeBefore ? kPseudoAttrPurge : 0));
        StorePseudoResMapEntry(entry, e, true);
    }
    return SetError(err), err == noErr;
}

Handle CPseudoResFile::Get1IndResource(ResType type, int16_t index) {
    const int16_t ti = TypeIndex(type);
    if (ti == 0 || index < 1 || index > CountEntries(ti))
        return SetError(kPseudoErrMissing), nullptr;
    PseudoResMapEntry e = LoadPseudoResMapEntry(EntryBytes(ti, index), true);
    Handle data = HandleOf(e.handle);
    // An empty handle may stem from a fetch with loading switched off. It is disposed of so that
    // Fetch reads again, which means that a caller still holding the old empty handle must not use
    // it.
    if (data && GetHandleSize(data) == 0) {
        DisposeHandle(data);
        e.handle = 0;
        StorePseudoResMapEntry(e, EntryBytes(ti, index), true);
    }
    return Fetch(ti, index);
}

// A scrambled resource is not unscrambled here. The handle belongs to the caller.
Handle CPseudoResFile::ReadResourceCopy(ResType type, int16_t id, uint32_t* date) {
    return ReadCopy(type, id, date, false);
}

Handle CPseudoResFile::ReadPlainResourceCopy(ResType type, int16_t id) {
    return ReadCopy(type, id, nullptr, true);
}

// Reads from the file and not from memory, so changes that were not written yet do not appear. The
// map entry, its counter and a handle already loaded are left alone, and the copy belongs to the
// caller. Scrambled entries are found too.
Handle CPseudoResFile::ReadCopy(ResType type, int16_t id, uint32_t* date, bool unscramble) {
    int16_t ti = 0, ei = 0;
    if (!FindEntry(type, id, &ti, &ei, true)) return SetError(kPseudoErrMissing), nullptr;
    const PseudoResMapEntry e = LoadPseudoResMapEntry(EntryBytes(ti, ei), true);
    if (date) *date = e.date;
    if (!DataBlockIsSound(e)) return SetError(eofErr), nullptr;
    const int32_t length = e.blockSize > 0 ? e.blockSize - kPseudoBlockHeaderSize : 0;
    // An entry without a block gives an empty handle; null is kept for errors.
    Handle copy = NewHandle(length);
    if (!copy) return SetError(MemoryError()), nullptr;
    if (length > 0) {
        HLock(copy);
        const OSErr err = ReadAt(int64_t{e.offset} + kPseudoBlockHeaderSize, *copy, length);
        // The stored image is scrambled in the file's byte order: it is unscrambled before it
        // is converted, as a fetch does.
        if (err == noErr && unscramble && (e.attributes & kPseudoAttrScrambled))
            Scramble(reinterpret_cast<uint8_t*>(*copy), length, ScrambleKey(type, e.id, e));
        HUnlock(copy);
        if (err != noErr) {
            DisposeHandle(copy);
            return SetError(err), nullptr;
        }
        SwapResourceToNative(fSwap != 0, type, length, *copy);
    }
    return SetError(noErr), copy;
}

// Does not load anything. Null with noErr means that the resource exists but is not in memory,
// null with kPseudoErrMissing that there is none.
Handle CPseudoResFile::GetResourceHandle(ResType type, int16_t id) {
    int16_t ti = 0, ei = 0;
    if (!FindEntry(type, id, &ti, &ei, true)) return SetError(kPseudoErrMissing), nullptr;
    SetError(noErr);
    return HandleOf(LoadU32BE(EntryBytes(ti, ei)));
}

// Clears the last error and nothing more; the reading is done in Fetch.
void CPseudoResFile::LoadResource(Handle) {
    SetError(noErr);
}

// Tells whether the latest fetch brought the data in, or found it marked purgeable. False also
// covers a handle that belongs to no entry, which the last error sets apart.
bool CPseudoResFile::IsFresh(Handle data) {
    int16_t ti = 0, ei = 0;
    if (!FindEntryByHandle(data, &ti, &ei)) return SetError(kPseudoErrNoFile), false;
    SetError(noErr);
    return (LoadPseudoResMapEntry(EntryBytes(ti, ei), true).attributes & kPseudoAttrFresh) != 0;
}

// Changes the state bits of the entry that holds the handle. A value without a case of its own
// leaves the entry as it is and still succeeds.
bool CPseudoResFile::SetEntryState(Handle data, int16_t state) {
    int16_t ti = 0, ei = 0;
    if (!FindEntryByHandle(data, &ti, &ei)) return SetError(kPseudoErrNoFile), false;
    uint8_t* bytes = EntryBytes(ti, ei);
    PseudoResMapEntry e = LoadPseudoResMapEntry(bytes, true);
    switch (state) {
    case kPseudoStateLock:
        // The lock is noted in the entry as well as on the handle, because Purge goes by the
        // entry's bit.
        e.attributes |= kPseudoAttrLocked;
        HLock(data);
        break;
    case kPseudoStateUnlock:
        e.attributes &= uint16_t(~kPseudoAttrLocked);
        HUnlock(data);
        break;
    case kPseudoStatePurgeable:
        // Only the entry's bit changes. The Memory Manager is not told, so the data stays until
        // Purge releases it.
        e.attributes |= kPseudoAttrPurge;
        break;
    case kPseudoStateNoPurge:
        e.attributes &= uint16_t(~kPseudoAttrPurge);
        break;
    case kPseudoStateDetach:
        // The entry forgets the handle, which from now on is the caller's to dispose of. Changes
        // not yet written are no longer due, as the changed bit goes too; the next fetch reads the
        // file again.
        e.handle = 0;
        e.attributes &= uint16_t(~(kPseudoAttrLocked | kPseudoAttrPurge | kPseudoAttrChanged));
        break;
    case kPseudoStateScrambleVariant:
        // The data in memory stays readable. Marking it changed makes the next WriteChangedData
        // store it scrambled.
        e.attributes |= kPseudoAttrScrambled | kPseudoAttrKeyVariant | kPseudoAttrChanged;
        break;
    case kPseudoStateScramble:
        e.attributes |= kPseudoAttrScrambled | kPseudoAttrChanged;
        e.attributes &= uint16_t(~kPseudoAttrKeyVariant);
        break;
    default:
        break;
    }
    StorePseudoResMapEntry(e, EntryBytes(ti, ei), true);
    return SetError(noErr), true;
}

bool CPseudoResFile::LockResource(Handle data) {
    return SetEntryState(data, kPseudoStateLock);
}
bool CPseudoResFile::UnlockResource(Handle data) {
    return SetEntryState(data, kPseudoStateUnlock);
}
bool CPseudoResFile::MarkPurgeable(Handle data) {
    return SetEntryState(data, kPseudoStatePurgeable);
}
bool CPseudoResFile::ClearPurgeable(Handle data) {
    return SetEntryState(data, kPseudoStateNoPurge);
}
bool CPseudoResFile::DetachResource(Handle data) {
    return SetEntryState(data, kPseudoStateDetach);
}
bool CPseudoResFile::ScrambleResource(Handle data) {
    return SetEntryState(data, kPseudoStateScrambleVariant);
}

// False can mean "not scrambled" or "unknown handle"; the last error tells which. The variant
// output is set in both cases.
bool CPseudoResFile::GetScrambleState(Handle data, bool* variant) {
    int16_t ti = 0, ei = 0;
    if (variant) *variant = false;
    if (!FindEntryByHandle(data, &ti, &ei)) return SetError(kPseudoErrNoFile), false;
    const uint16_t a = LoadPseudoResMapEntry(EntryBytes(ti, ei), true).attributes;
    if (variant) *variant = (a & kPseudoAttrKeyVariant) != 0;
    SetError(noErr);
    return (a & kPseudoAttrScrambled) != 0;
}

// True for a read-only file as well; whether something cannot be written shows in the result of
// Update.
bool CPseudoResFile::IsUpdatable() {
    return true;
}

// Releases loaded data whose counter is at most limit, if it is marked purgeable and neither
// changed nor locked. It stops once the wanted size is reached and may overshoot: with 1000
// wanted, two resources of 600 bytes give 1200. Callers still holding such a handle must fetch
// again.
int32_t CPseudoResFile::Purge(int32_t limit, int32_t wanted) {
    if (!fMap) return 0;
    int32_t released = 0;
    const int16_t types = LoadS16BE(*fMap);
    for (int32_t i = 1; i <= types && released < wanted; ++i) {
        const int16_t n = CountEntries(i);
        for (int32_t k = 1; k <= n && released < wanted; ++k) {
            PseudoResMapEntry e = LoadPseudoResMapEntry(EntryBytes(i, k), true);
            Handle data = HandleOf(e.handle);
            if (!data || int32_t(e.attributes & kPseudoAttrCounterMask) > limit ||
                !(e.attributes & kPseudoAttrPurge) || (e.attributes & kPseudoAttrChanged) ||
                (e.attributes & kPseudoAttrLocked))
                continue;
            released += HandleSize(data);
            DisposeHandle(data);
            e.handle = 0;
            StorePseudoResMapEntry(e, EntryBytes(i, k), true);
        }
    }
    return released;
}

// --- space ---

int32_t CPseudoResFile::GetPageCount() const {
    // Once the table is loaded its size decides, since Allocate lengthens it together with the
    // used end. Before that the number follows from the used end.
    return fAllocTable ? HandleSize(fAllocTable) / 4 : PseudoPageCount(fUsedEnd);
}

// Gives 0 for a page that does not exist. That lies inside the header block, so PageIsSound
// refuses it without a test of its own.
int32_t CPseudoResFile::PageOffset(int32_t page) const {
    if (!fAllocTable || page < 0 || page >= GetPageCount()) return 0;
    return static_cast<int32_t>(LoadU32BE(*fAllocTable + 4 * page));
}

bool CPseudoResFile::PageIsSound(int32_t page) const {
    const int64_t offset = PageOffset(page);
    return offset >= kPseudoHeaderBlockSize && offset + kPseudoPageBytes <= fUsedEnd;
}

// Reads a page on first use and keeps it in fPages, where later calls and Update find it. Null for
// a page number out of range or an unsound page sets no error; a failed allocation or read does.
Handle CPseudoResFile::LoadPage(int32_t page) {
    if (!fPages || page < 0 || page >= HandleSize(fPages) / 4) return nullptr;
    Handle h = HandleOf(LoadU32BE(*fPages + 4 * page));
    if (h) return h;
    if (!PageIsSound(page)) return nullptr;
    // Cleared first, so that any part of the record the read does not fill is 0.
    h = NewHandleClear(kPseudoPageRecordSize);
    if (!h) return SetError(MemoryError()), nullptr;
    HLock(h);
    const OSErr err = ReadAt(PageOffset(page), *h, kPseudoPageBytes);
    HUnlock(h);
    if (err != noErr) {
        DisposeHandle(h);
        return SetError(err), nullptr;
    }
    Store32BE(*fPages + 4 * page, ToRef32(h));
    return h;
}

// A set bit means a used block. The run is cut at page limits and each page is marked changed for
// Update. Within a page, bit 11 is in byte 1 under mask 8. Blocks whose page cannot be loaded are
// passed over without an error.
void CPseudoResFile::SetBlockBits(int64_t firstBlock, int64_t count, bool used) {
    KZ_ASSERT(firstBlock >= 0 && count >= 0, "a run of blocks starts in the file");
    const int32_t pages = GetPageCount();
    int64_t b = firstBlock;
    const int64_t end = firstBlock + count;
    while (b < end) {
        const int32_t page = static_cast<int32_t>(b / kPseudoBlocksPerPage);
        const int64_t pageEnd = std::min<int64_t>(end, int64_t{page + 1} * kPseudoBlocksPerPage);
        Handle h = page < pages && PageIsSound(page) ? LoadPage(page) : nullptr;
        if (h) {
            auto* bits = reinterpret_cast<uint8_t*>(*h);
            for (int64_t x = b; x < pageEnd; ++x) {
                const int32_t bit = static_cast<int32_t>(x % kPseudoBlocksPerPage);
                const uint8_t mask = uint8_t(1u << (bit % 8));
                if (used)
                    bits[bit / 8] = uint8_t(bits[bit / 8] | mask);
                else
                    bits[bit / 8] = uint8_t(bits[bit / 8] & ~mask);
            }
            bits[kPseudoPageChangedByte] |= 1;
        }
        b = pageEnd;
    }
}

// Finds the first run of free blocks that is long enough, or extends the used end, and answers a
// byte offset. 0 means failure, as that is where the header lies. The change is in memory until
// the next Update.
int32_t CPseudoResFile::Allocate(int32_t length) {
    if (!fAllocTable || !fPages) return SetError(kPseudoErrUnknownReference), 0;
    // Even a length of 0 takes one block, so each allocation has an offset of its own.
    const int32_t n = static_cast<int32_t>(std::max<int64_t>(1, PseudoBlockCount(length)));
    const int32_t pages = GetPageCount();
    int64_t found = -1, runStart = -1;
    int32_t carried = 0;
    for (int32_t p = 0; p < pages && found < 0; ++p) {
        if (!PageIsSound(p)) {
            carried = 0; // a page that cannot be stored hands out none of its blocks
            runStart = -1;
            continue;
        }
        Handle h = LoadPage(p);
        // The page passed the soundness test, so a null comes from a failed allocation or read,
        // and LoadPage has set the error.
        if (!h) return 0;
        // A run may cross from one page to the next. If 5 blocks are needed and a page ends with 3
        // clear ones, carried is 3 and runStart stays on the first of them; 2 clear blocks at the
        // start of the next page then complete the run.
        int32_t run = carried;
        const int32_t start = FindClearRun(*h, &run, n);
        if (start >= 0) runStart = int64_t{p} * kPseudoBlocksPerPage + start;
        if (run >= n) {
            found = runStart;
        } else {
            carried = run;
            if (run == 0) runStart = -1;
        }
    }
    // No run was long enough. A clear run that reaches the end of the last page is used as the
    // beginning and continued past it; otherwise the new space starts at the used end.
    if (found < 0) found = carried > 0 && runStart >= 0 ? runStart : fUsedEnd / kPseudoBlockSize;

    // The used end, and the pages it then needs, each at the used end rounded to 512.
    int64_t usedEnd = std::max<int64_t>(fUsedEnd, (found + n) * kPseudoBlockSize);
    std::vector<int64_t> added;
    // A page takes room in the file itself and raises the used end, which may in turn call for
    // another page. Hence the loop instead of a single computation.
    while (PseudoPageCount(usedEnd) > pages + int32_t(added.size())) {
        if (pages + int32_t(added.size()) >= kPseudoMaxPages) return SetError(dskFulErr), 0;
        const int64_t offset = RoundUp(usedEnd, kPseudoPageAlignment);
        added.push_back(offset);
        usedEnd = offset + kPseudoPageBytes;
    }
    if (usedEnd > INT32_MAX) return SetError(dskFulErr), 0;
    const int32_t total = pages + int32_t(added.size());

    if (!added.empty()) {
        std::vector<Handle> fresh;
        // All memory is obtained before the first entry of either table is set, so a failure only
        // has to drop the new pages and cut both tables back. The error is evaluated as the
        // argument, before these calls can change MemError.
        auto undo = [&](OSErr err) {
            for (Handle h : fresh)
                DisposeHandle(h);
            SetHandleSize(fAllocTable, 4 * pages);
            SetHandleSize(fPages, 4 * pages);
            return SetError(err), 0;
        };
        for (size_t k = 0; k < added.size(); ++k) {
            Handle h = NewHandleClear(kPseudoPageRecordSize);
            if (!h) return undo(MemoryError());
            fresh.push_back(h);
        }
        SetHandleSize(fAllocTable, 4 * total);
        if (MemError() != noErr) return undo(MemoryError());
        SetHandleSize(fPages, 4 * total);
        if (MemError() != noErr) return undo(MemoryError());
        for (size_t k = 0; k < added.size(); ++k) {
            Store32BE(*fAllocTable + 4 * (pages + int32_t(k)), static_cast<uint32_t>(added[k]));
            (*fresh[k])[kPseudoPageChangedByte] = 1;
            Store32BE(*fPages + 4 * (pages + int32_t(k)), ToRef32(fresh[k]));
        }
        fAllocTableChanged = 1;
    }
    // Must come before the bits are set: PageIsSound compares a page's end with fUsedEnd, and a
    // page just added would otherwise be skipped.
    fUsedEnd = static_cast<int32_t>(usedEnd);
    SetBlockBits(found, n, true);
    // The new pages occupy blocks too. Marking them keeps a later allocation from being placed
    // over them.
    for (int64_t offset : added)
        SetBlockBits(offset / kPseudoBlockSize, kPseudoPageBytes / kPseudoBlockSize, true);
    SetError(noErr);
    return static_cast<int32_t>(found * kPseudoBlockSize);
}

// Only notes the range; Update passes it to FreeNow after the header is written. Until then the
// file on disk may still refer to the blocks. Ranges that start inside the header block or have no
// length are ignored.
void CPseudoResFile::Free(int32_t offset, int32_t length) {
    if (!fAllocTable || offset < kPseudoHeaderBlockSize || length <= 0) return;
    fPendingFrees.emplace_back(offset, length);
}

void CPseudoResFile::FreeNow(int32_t offset, int32_t length) {
    if (!fAllocTable || offset < kPseudoHeaderBlockSize || length <= 0) return;
    const int64_t first = offset / kPseudoBlockSize;
    // Block of the last byte, inclusive. Subtracting 1 keeps a range that ends exactly at a block
    // limit from taking the next block along.
    const int64_t last = (int64_t{offset} + length - 1) / kPseudoBlockSize;
    // The bookkeeping's own regions are never given back through an entry: the blocks of the
    // run that none of them holds are cleared.
    std::vector<std::pair<int64_t, int64_t>> reserved; // block ranges, end exclusive
    auto reserve = [&](int64_t at, int64_t size) {
        const int64_t b = at / kPseudoBlockSize;
        const int64_t e = (at + size + kPseudoBlockSize - 1) / kPseudoBlockSize;
        // Only ranges that touch the run are kept, so the sweep below has no others to consider.
        if (e > first && b <= last) reserved.emplace_back(b, e);
    };
    reserve(0, kPseudoHeaderBlockSize);
    // The size of the table's region depends on where it lies. Update has already switched
    // fMapOffset and fAllocTableOffset when old regions arrive here, so those are no longer among
    // the reserved ones.
    reserve(fAllocTableOffset, fAllocTableOffset == kPseudoFirstAllocTableOffset
                                   ? kPseudoFirstAllocTableRegion
                                   : kPseudoMovedAllocTableRegion);
    reserve(fMapOffset, PseudoMapRegionSize(fMapSize));
    const int32_t pages = GetPageCount();
    for (int32_t p = 0; p < pages; ++p)
        reserve(PageOffset(p), kPseudoPageBytes);
    // The sweep moves forward only and needs the ranges in order of their start.
    std::sort(reserved.begin(), reserved.end());
    // Clears what lies between the reserved ranges. For blocks 10 to 19 with 12 and 13 reserved,
    // it clears 10 and 11, goes on at 14 and clears the last 6 after the loop. The maximum keeps
    // the position from moving back when ranges overlap.
    int64_t b = first;
    for (const auto& [start, end] : reserved) {
        if (start > b) SetBlockBits(b, std::min(start, last + 1) - b, false);
        b = std::max(b, end);
        if (b > last) return;
    }
    if (b <= last) SetBlockBits(b, last + 1 - b, false);
}

// The map's size is computed from the entries it has now, not taken from the last one written. The
// data total is capped at the largest 32-bit value, the physical length is 0 without an open fork,
// and each output may be null.
void CPseudoResFile::GetUsage(int32_t* dataBytes, int32_t* bookkeeping, int32_t* physicalLength) {
    int64_t data = 0;
    int64_t mapSize = kPseudoEmptyMapSize;
    if (fMap) {
        const int16_t types = LoadS16BE(*fMap);
        for (int32_t i = 1; i <= types; ++i) {
            const int16_t n = CountEntries(i);
            mapSize += kPseudoTypeListHeaderSize + int64_t{n} * kPseudoMapEntrySize;
            for (int32_t k = 1; k <= n; ++k)
                data += LoadPseudoResMapEntry(EntryBytes(i, k), true).blockSize + 8;
        }
    }
    const int64_t pages = PseudoPageCount(fUsedEnd);
    int32_t physical = 0;
    if (fForkRef) GetEOF(fForkRef, &physical);
    if (dataBytes) *dataBytes = static_cast<int32_t>(std::min<int64_t>(data, INT32_MAX));
    if (bookkeeping) *bookkeeping = static_cast<int32_t>(mapSize + 516 * pages + 36);
    if (physicalLength) *physicalLength = physical;
    SetError(noErr);
}
