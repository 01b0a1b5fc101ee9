// The operations of a pseudo resource file that change its set of resources (add, replace, mark
// changed, remove), keep their names, count and list them, and check their allocation.
#include <kzmac/DateTimeUtils.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDRandom.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "dbfiles/DbFilesServices.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResSwap.h"
#include "dbfiles/PseudoResources.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/VArray.h"

namespace {

// Map entries keep a handle as a 32-bit reference; 0 stands for no loaded data.
Handle HandleOf(uint32_t ref) {
    return static_cast<Handle>(FromRef32(ref));
}

uint32_t Now() {
    uint32_t secs = 0;
    GetDateTime(&secs);
    return secs;
}

// A null handle counts as empty, so callers can size missing data without a test of their own.
int32_t HandleSize(Handle h) {
    return h ? static_cast<int32_t>(GetHandleSize(h)) : 0;
}

// Called after an allocation has failed. Should the Memory Manager report noErr all the same, an
// error is still answered, so that the failure cannot pass for success.
OSErr MemoryError() {
    const OSErr err = MemError();
    return err != noErr ? err : kPseudoErrNoMemory;
}

int64_t Blocks(int64_t length) {
    return PseudoBlockCount(length);
}

// A name table ('NAM#' 128) in memory, read within its bounds: group count (4), then groups of
// type (4), record count (4) and 34-byte records (id, 32-byte name). A walk stops at the first
// group that does not fit.
struct NameTable {
    // Points straight into the handle's block and copies nothing. Once the handle is resized or
    // moved the view is stale, and the pointer has to be taken from the handle again.
    const uint8_t* bytes;
    int32_t size;

    int32_t GroupCount() const { return size >= 4 ? LoadS32BE(bytes) : 0; }
    // The offset of the first group of the type, or -1; sound tells whether every group the
    // count announces lies wholly inside the table.
    int32_t FindGroup(ResType type, bool* sound) const {
        // The walk goes on after the group has been found, because sound speaks for the whole
        // table. A group found before a damaged one is still answered and lies within bounds.
        bool whole = size >= 4 && GroupCount() >= 0;
        int32_t found = -1;
        const int32_t groups = whole ? GroupCount() : 0;
        int64_t at = 4;
        for (int32_t g = 0; g < groups; ++g) {
            if (!FieldFits(size_t(size), size_t(at), kPseudoNameGroupHeaderSize)) {
                whole = false;
                break;
            }
            const int32_t records = LoadS32BE(bytes + at + 4);
            // Computed in 64 bits, so that a huge record count fails the bounds test instead of
            // wrapping to a small size.
            const int64_t room = int64_t{records} * kPseudoNameRecordSize;
            if (records < 0 || !FieldFits(size_t(size), size_t(at + 8), size_t(room))) {
                whole = false;
                break;
            }
            // The first group of the type wins; a second one of the same type would never be
            // reached.
            if (found < 0 && LoadU32BE(bytes + at) == type) found = static_cast<int32_t>(at);
            // From one group to the next: a group at 4 with two records takes 8 + 68 bytes, so the
            // next one starts at 80.
            at += kPseudoNameGroupHeaderSize + room;
        }
        if (sound) *sound = whole;
        return found;
    }
    // Reads without a bounds test, so the offset must come from FindGroup, which has tested the
    // group and its records.
    int32_t Records(int32_t group) const { return LoadS32BE(bytes + group + 4); }
    // The offset of the record of the id in the group, or -1.
    int32_t FindRecord(int32_t group, int16_t id) const {
        const int32_t records = Records(group);
        for (int32_t r = 0; r < records; ++r) {
            const int32_t at = group + kPseudoNameGroupHeaderSize + r * kPseudoNameRecordSize;
            if (LoadS16BE(bytes + at) == id) return at;
        }
        return -1;
    }
};

// The handle must not be null: it is dereferenced here.
NameTable ViewOf(Handle names) {
    return {reinterpret_cast<const uint8_t*>(*names), HandleSize(names)};
}

// The name field's string (at most 31 characters) into a 32-byte buffer.
void CopyName(const uint8_t* field, unsigned char* name) {
    // The length byte comes from the file and is cut to 31, so that a damaged one cannot overrun
    // the 32-byte buffer. Bytes behind the name are left as they were.
    const uint8_t length = std::min<uint8_t>(field[0], kPseudoNameMaxLength);
    name[0] = length;
    std::memcpy(name + 1, field + 1, length);
}

void StoreName(uint8_t* field, const unsigned char* name) {
    // Cleared first, so that a shorter name leaves no remains of a longer one in the file. A null
    // name is stored as an empty one.
    std::memset(field, 0, kPseudoNameFieldSize);
    const uint8_t length = name ? std::min<uint8_t>(name[0], kPseudoNameMaxLength) : 0;
    field[0] = length;
    if (length) std::memcpy(field + 1, name + 1, length);
}

} // namespace

// --- adding and changing ---

bool CPseudoResFile::AddResource(Handle data, ResType type, int16_t id, bool) {
    // Records the handle in the map and reserves space for it; the data itself is not written here
    // but flagged as changed. On success the entry holds the handle, and a later replacement or
    // RemoveResourceByID disposes of it. On failure the caller still has it.
    SetError(noErr);
    if (!fMap) return SetError(kPseudoErrUnknownReference), false;
    int16_t ti = 0, ei = 0;
    const bool exists = FindEntry(type, id, &ti, &ei, true);
    // The one handle that may already be owned is the one this very entry holds; that case is a
    // change, not an addition, and is passed on below.
    if (data && !(exists && LoadU32BE(EntryBytes(ti, ei)) == ToRef32(data))) {
        // A handle that another entry holds would be disposed of twice.
        if (FindPseudoResOwner(data)) return SetError(paramErr), false;
    }
    SetMapChanged();
    const uint32_t now = Now();
    if (exists) {
        PseudoResMapEntry e = LoadPseudoResMapEntry(EntryBytes(ti, ei), true);
        Handle old = HandleOf(e.handle);
        if (data && old == data) return ChangedResource(data, ti, ei);
        // An existing entry given no data keeps its handle and blocks and only gets a new date and
        // the changed flag.
        if (!data) {
            e.date = now;
            e.attributes |= kPseudoAttrChanged;
            StorePseudoResMapEntry(e, EntryBytes(ti, ei), true);
            return true;
        }
        // The new space first; the old blocks are kept back until the next update.
        const int32_t blockSize = HandleSize(data) + kPseudoBlockHeaderSize;
        const int32_t offset = Allocate(blockSize);
        // Offset 0 lies in the file's header and so can stand for failure. The old entry, its
        // blocks and its handle have not been touched up to here.
        if (offset == 0) return false;
        if (e.blockSize > 0) Free(e.offset, e.blockSize);
        // Whoever still holds the replaced handle must not use it any more.
        if (old) DisposeHandle(old);
        // Read again after the calls above, so that the store below rests on the entry as it now
        // stands.
        e = LoadPseudoResMapEntry(EntryBytes(ti, ei), true);
        e.date = now;
        e.attributes |= kPseudoAttrChanged;
        e.handle = ToRef32(data);
        e.blockSize = blockSize;
        e.offset = offset;
        StorePseudoResMapEntry(e, EntryBytes(ti, ei), true);
        return true;
    }
    PseudoResMapEntry e;
    e.date = now;
    e.id = id;
    e.handle = ToRef32(data);
    // Only an entry with data takes space and the changed flag; one without data is appended as a
    // bare entry.
    if (data) {
        e.blockSize = HandleSize(data) + kPseudoBlockHeaderSize;
        e.offset = Allocate(e.blockSize);
        if (e.offset == 0) return false;
        e.attributes = kPseudoAttrChanged;
    }
    if (!AppendEntry(type, e, nullptr, nullptr)) {
        // Saved before FreeNow, which could set the last error anew. The block can be given back
        // at once, since no map entry has referred to it.
        const OSErr err = gPseudoLastError;
        if (data) FreeNow(e.offset, e.blockSize);
        return SetError(err), false;
    }
    return true;
}

// Adds a copy of the bytes, so the handle stays the caller's. A date of 0 means now;
// AddResourceFromData itself stores whatever date it is given.
bool CPseudoResFile::AddResourceFromHandle(Handle data, ResType type, int16_t id, uint32_t date) {
    if (!data) return SetError(paramErr), false;
    if (date == 0) date = Now();
    const SignedByte state = HGetState(data);
    // Locked because the callee works on a bare pointer while it allocates memory, which could
    // move the block. The saved state is put back instead of unlocking, so a handle that came in
    // locked stays locked.
    HLock(data);
    const bool ok = AddResourceFromData(*data, HandleSize(data), type, id, date);
    HSetState(data, state);
    return ok;
}

bool CPseudoResFile::AddResourceFromData(const void* data, int32_t length, ResType type, int16_t id,
                                         uint32_t date) {
    // Unlike AddResource, this writes the bytes to the file at once and keeps no handle for them.
    // The order is: reserve, write, then change the map.
    SetError(noErr);
    if (!fMap || !fForkRef) return SetError(kPseudoErrUnknownReference), false;
    // No bytes are allowed when the length is 0. The upper limit leaves the size of a block below
    // INT32_MAX, as headroom for the block header added to the length.
    if (length < 0 || (length > 0 && !data) || length > INT32_MAX - kPseudoBlockSize)
        return SetError(paramErr), false;
    int16_t ti = 0, ei = 0;
    const bool exists = FindEntry(type, id, &ti, &ei, true);
    SetMapChanged();
    const int32_t blockSize = length + kPseudoBlockHeaderSize;

    // The new block is written completely before anything of the old entry goes, so that a
    // failed write (a full disk) leaves the resource as it was.
    const int32_t offset = Allocate(blockSize);
    if (offset == 0) return false;
    OSErr err = noErr;
    // A fork without write access takes the same way out as a failed write, which gives the
    // reserved block back.
    if (!fForkWritable) err = wrPermErr;
    if (err == noErr) {
        Handle copy = nullptr;
        uint8_t* bytes = nullptr;
        if (length > 0) {
            // The block is written from a private copy, as the caller's bytes are const while the
            // pointer handed on is not. The copy is locked for as long as that pointer is in use.
            copy = NewHandle(length);
            if (!copy) {
                err = MemoryError();
            } else {
                HLock(copy);
                std::memcpy(*copy, data, size_t(length));
                bytes = reinterpret_cast<uint8_t*>(*copy);
            }
        }
        if (err == noErr) err = WriteDataBlock(type, id, offset, bytes, length, false, 0);
        if (copy) DisposeHandle(copy);
    }
    if (err != noErr) {
        // Nothing in the map points to this block yet, so it need not wait for the next update as
        // the old entry's blocks do.
        FreeNow(offset, blockSize);
        return SetError(err), false;
    }

    PseudoResMapEntry e;
    if (exists) {
        e = LoadPseudoResMapEntry(EntryBytes(ti, ei), true);
        if (e.blockSize > 0) Free(e.offset, e.blockSize);
        Handle old = HandleOf(e.handle);
        // The caller's own bytes may live in the entry's handle; it then stays, written.
        const bool keep = old && length > 0 && *old == data;
        // The loaded copy is out of date once the new bytes are on disk, so it is disposed of and
        // the entry forgets it. Handles to it given out earlier are then dead.
        if (old && !keep) DisposeHandle(old);
        if (!keep) e.handle = 0;
    }
    e.date = date;
    e.id = id;
    e.blockSize = blockSize;
    e.offset = offset;
    // Clears the changed flag, as disk and entry agree, and with it the other attributes the old
    // entry had.
    e.attributes = 0;
    // An existing entry is overwritten where it is, so its place in the type list does not change.
    if (exists) {
        StorePseudoResMapEntry(e, EntryBytes(ti, ei), true);
        return SetError(noErr), true;
    }
    if (!AppendEntry(type, e, nullptr, nullptr)) {
        // The data is on disk but has no entry, so its block is given back; the error of
        // AppendEntry outlives that call.
        err = gPseudoLastError;
        FreeNow(offset, blockSize);
        return SetError(err), false;
    }
    return SetError(noErr), true;
}

// Stamps the entry, makes its space fit the handle's present size and sets the changed flag; the
// data is not written here. The indexes are only hints: 0, 0 means unknown, and others count only
// if the entry there holds this handle.
bool CPseudoResFile::ChangedResource(Handle data, int16_t typeIndex, int16_t entryIndex) {
    int16_t ti = typeIndex, ei = entryIndex;
    const uint8_t* bytes = ti && ei ? EntryBytes(ti, ei) : nullptr;
    if (!bytes || LoadU32BE(bytes) != ToRef32(data)) {
        if (!FindEntryByHandle(data, &ti, &ei)) return SetError(kPseudoErrNoFile), false;
    }
    SetError(noErr);
    PseudoResMapEntry e = LoadPseudoResMapEntry(EntryBytes(ti, ei), true);
    e.date = Now();
    SetMapChanged();
    const int32_t newSize = HandleSize(data) + kPseudoBlockHeaderSize;
    // The old block is kept if it is sound and the number of blocks stays the same. With blocks of
    // 64 bytes, growing from 100 to 120 bytes, header included, stays at two blocks; 130 bytes
    // need three, and the entry moves.
    const bool keep = e.blockSize >= kPseudoBlockHeaderSize && DataBlockIsSound(e) &&
                      Blocks(newSize) == Blocks(e.blockSize);
    if (!keep) {
        const int32_t offset = Allocate(newSize);
        if (offset == 0) {
            // Without new space the entry keeps its old block and size and gets only the new date.
            // The error is saved first, so that it is the one reported.
            const OSErr err = gPseudoLastError;
            StorePseudoResMapEntry(e, EntryBytes(ti, ei), true);
            return SetError(err), false;
        }
        // Freed only after the new space is reserved, so a full file cannot cost the entry its old
        // block.
        if (e.blockSize > 0) Free(e.offset, e.blockSize);
        e.offset = offset;
    }
    e.attributes |= kPseudoAttrChanged;
    // Set even when the block is kept, because the length in bytes can change within the same
    // number of blocks.
    e.blockSize = newSize;
    StorePseudoResMapEntry(e, EntryBytes(ti, ei), true);
    return true;
}

// --- removing ---

void CPseudoResFile::RemoveName(ResType type, int16_t id) {
    // When the name table itself is removed, its names have gone with it and there is nothing left
    // to take out.
    if (type == kPseudoNamesType && id == kPseudoNamesId) return;
    int16_t ti = 0, ei = 0;
    if (!FindEntry(kPseudoNamesType, kPseudoNamesId, &ti, &ei, true)) return;
    Handle names = Fetch(ti, ei);
    if (!names) return;
    const NameTable table = ViewOf(names);
    const int32_t group = table.FindGroup(type, nullptr);
    // A resource without a name is the normal case, so the early returns report nothing.
    if (group < 0) return;
    const int32_t record = table.FindRecord(group, id);
    if (record < 0) return;
    const int32_t size = HandleSize(names);
    auto* p = reinterpret_cast<uint8_t*>(*names);
    // Closes the gap over the 34-byte record. In a table of 80 bytes with the record at 12, the 34
    // bytes from 46 move down to 12 and the table ends up with 46.
    std::memmove(p + record, p + record + kPseudoNameRecordSize,
                 size_t(size - record - kPseudoNameRecordSize));
    // The group stays in the table even when its count falls to 0. Its header lies before the
    // record, so the move has not shifted it.
    Store32BE(p + group + 4, static_cast<uint32_t>(table.Records(group) - 1));
    SetHandleSize(names, size - kPseudoNameRecordSize);
    // The table has shrunk, so its own entry needs the new size; 0, 0 has it looked up by handle.
    ChangedResource(names, 0, 0);
}

// Takes the resource out of the map but does not dispose of the handle: it goes back to being the
// caller's.
bool CPseudoResFile::RemoveResource(Handle data) {
    int16_t ti = 0, ei = 0;
    if (!FindEntryByHandle(data, &ti, &ei)) return SetError(kPseudoErrNoFile), false;
    SetError(noErr);
    // Type and id are read while the entry still exists; the name can only be found through them
    // once it is gone.
    const ResType type = TypeOfList(ti);
    const int16_t id = LoadS16BE(EntryBytes(ti, ei) + 14);
    RemoveEntry(ti, ei);
    // An error of the name step is not the removal's.
    const OSErr err = gPseudoLastError;
    RemoveName(type, id);
    SetError(err);
    return err == noErr;
}

bool CPseudoResFile::RemoveResourceByID(ResType type, int16_t id, bool withHidden) {
    int16_t ti = 0, ei = 0;
    // Without withHidden a hidden resource counts as missing and is not removed.
    if (!FindEntry(type, id, &ti, &ei, withHidden)) return SetError(kPseudoErrMissing), false;
    SetError(noErr);
    // The caller named the resource, not its handle, so nobody else can reach the data handle
    // the entry held: it goes with the entry.
    if (Handle data = RemoveEntry(ti, ei)) DisposeHandle(data);
    const OSErr err = gPseudoLastError;
    RemoveName(type, id);
    SetError(err);
    return err == noErr;
}

// Takes out the entry alone: the name stays in the name table, and the handle that RemoveEntry
// answers is not disposed of.
bool CPseudoResFile::DropResource(ResType type, int16_t id) {
    int16_t ti = 0, ei = 0;
    if (!FindEntry(type, id, &ti, &ei, true)) return SetError(kPseudoErrMissing), false;
    SetError(noErr);
    RemoveEntry(ti, ei);
    return true;
}

bool CPseudoResFile::RemoveAllOfType(ResType type) {
    SetError(noErr);
    const int16_t ti = TypeIndex(type);
    // Goes from the last entry down, so that a removal does not shift those still to be visited.
    // The first failure ends the loop and its error decides the answer.
    for (int32_t k = CountEntries(ti); k >= 1; --k) {
        const int16_t id = LoadS16BE(EntryBytes(ti, k) + 14);
        if (!RemoveResourceByID(type, id, true)) break;
    }
    return gPseudoLastError == noErr;
}

// --- names ---

int16_t CPseudoResFile::GetNamedResource(ResType type, const unsigned char* name, bool nameOnly) {
    SetError(noErr);
    // The table comes from PseudoGetResource, not from this file's own FindEntry as in the other
    // name methods.
    Handle names = PseudoGetResource(kPseudoNamesType, kPseudoNamesId, false);
    int16_t found = 0;
    if (names && name) {
        const NameTable table = ViewOf(names);
        const int32_t group = table.FindGroup(type, nullptr);
        const int32_t records = group >= 0 ? table.Records(group) : 0;
        // An id of 0 means "not found" throughout, so a record with id 0 does not end the search
        // and is never answered.
        for (int32_t r = 0; r < records && found == 0; ++r) {
            const uint8_t* rec =
                table.bytes + group + kPseudoNameGroupHeaderSize + r * kPseudoNameRecordSize;
            unsigned char candidate[kPseudoNameFieldSize];
            CopyName(rec + 2, candidate);
            if (DbFilesServices().CompareNames(candidate, name) != 0) continue;
            const int16_t id = LoadS16BE(rec);
            // With nameOnly the record in the table is enough. Otherwise the resource must exist
            // in this file and not be hidden, so a name left behind by DropResource is passed
            // over.
            if (nameOnly || FindEntry(type, id, nullptr, nullptr, false)) found = id;
        }
    }
    return found != 0 ? (SetError(noErr), found) : (SetError(kPseudoErrMissing), int16_t{0});
}

// The answer tells whether the resource exists, not whether it has a name: one without a name
// gives true and an empty string. The buffer needs 32 bytes and may be null.
bool CPseudoResFile::GetResName(ResType type, int16_t id, unsigned char* name) {
    if (name) name[0] = 0;
    if (!FindEntry(type, id, nullptr, nullptr, true)) return SetError(kPseudoErrMissing), false;
    int16_t ti = 0, ei = 0;
    if (name && FindEntry(kPseudoNamesType, kPseudoNamesId, &ti, &ei, true)) {
        Handle names = Fetch(ti, ei);
        if (names) {
            const NameTable table = ViewOf(names);
            const int32_t group = table.FindGroup(type, nullptr);
            const int32_t record = group >= 0 ? table.FindRecord(group, id) : -1;
            if (record >= 0) CopyName(table.bytes + record + 2, name);
        }
    }
    return SetError(noErr), true;
}

bool CPseudoResFile::SetResName(ResType type, int16_t id, const unsigned char* name) {
    // Only an existing resource can be named. Then there are four cases: no table yet, a record to
    // overwrite, a group that gains a record, or a type that gains a group.
    if (!FindEntry(type, id, nullptr, nullptr, true)) return SetError(kPseudoErrMissing), false;
    int16_t ti = 0, ei = 0;
    Handle names =
        FindEntry(kPseudoNamesType, kPseudoNamesId, &ti, &ei, true) ? Fetch(ti, ei) : nullptr;
    if (!names) {
        // One group with one record makes 4 + 8 + 34 = 46 bytes: group count at 0, type at 4,
        // record count at 8, id at 12 and the name from 14.
        constexpr int32_t kFirstTable = 4 + kPseudoNameGroupHeaderSize + kPseudoNameRecordSize;
        Handle table = NewHandleClear(kFirstTable);
        if (!table) return SetError(MemoryError()), false;
        auto* p = reinterpret_cast<uint8_t*>(*table);
        Store32BE(p, 1);
        Store32BE(p + 4, type);
        Store32BE(p + 8, 1);
        Store16BE(p + 12, static_cast<uint16_t>(id));
        StoreName(p + 14, name);
        // From here on the table belongs to the map; only if adding it fails is it still ours to
        // dispose of.
        if (!AddResource(table, kPseudoNamesType, kPseudoNamesId, true)) {
            const OSErr err = gPseudoLastError;
            DisposeHandle(table);
            return SetError(err), false;
        }
        return SetError(noErr), true;
    }
    bool sound = true;
    NameTable table = ViewOf(names);
    const int32_t group = table.FindGroup(type, &sound);
    // A new group has to go behind the last one, and in a damaged table that place cannot be
    // found. A group found ahead of the damage can still be changed.
    if (group < 0 && !sound) return SetError(kPseudoErrBadMap), false;
    const int32_t size = HandleSize(names);
    if (group >= 0) {
        const int32_t record = table.FindRecord(group, id);
        if (record >= 0) {
            // Written in place; the table keeps its size and only the bytes of this field change.
            StoreName(reinterpret_cast<uint8_t*>(*names) + record + 2, name);
        } else {
            SetHandleSize(names, size + kPseudoNameRecordSize);
            // If growing fails, the table is left as it was.
            if (MemError() != noErr) return SetError(MemoryError()), false;
            // Taken from the handle again because resizing may have moved the block. For the same
            // reason the record count below is read through p and not through the view.
            auto* p = reinterpret_cast<uint8_t*>(*names);
            const int32_t first = group + kPseudoNameGroupHeaderSize;
            // The new record goes to the front of its group, so everything from the old first
            // record to the end of the table moves up by one record.
            std::memmove(p + first + kPseudoNameRecordSize, p + first, size_t(size - first));
            Store16BE(p + first, static_cast<uint16_t>(id));
            StoreName(p + first + 2, name);
            Store32BE(p + group + 4, static_cast<uint32_t>(LoadS32BE(p + group + 4) + 1));
        }
    } else {
        // The groups end where the walk ended; a new group goes there.
        int64_t end = 4;
        // The table is known to be sound here, so the counts can be followed without bounds tests.
        // One group with one record gives 4 + 8 + 34 = 46 as the end.
        const int32_t groups = table.GroupCount();
        for (int32_t g = 0; g < groups; ++g)
            end += kPseudoNameGroupHeaderSize +
                   int64_t{LoadS32BE(table.bytes + end + 4)} * kPseudoNameRecordSize;
        SetHandleSize(names, size + kPseudoNameGroupHeaderSize + kPseudoNameRecordSize);
        if (MemError() != noErr) return SetError(MemoryError()), false;
        auto* p = reinterpret_cast<uint8_t*>(*names);
        const int32_t added = kPseudoNameGroupHeaderSize + kPseudoNameRecordSize;
        // Moves whatever lies behind the last group, which is nothing in a table without spare
        // bytes.
        std::memmove(p + end + added, p + end, size_t(size - end));
        Store32BE(p + end, type);
        Store32BE(p + end + 4, 1);
        Store16BE(p + end + 8, static_cast<uint16_t>(id));
        StoreName(p + end + 10, name);
        Store32BE(p, static_cast<uint32_t>(groups + 1));
    }
    // Its entry gets the new date, size and changed flag; if no space is found for the larger
    // table, that failure is the answer.
    return ChangedResource(names, 0, 0);
}

Handle CPseudoResFile::GetResNamesOfType(ResType type) {
    const int16_t ti = TypeIndex(type);
    const int16_t n = CountEntries(ti);
    // One 32-byte field per entry, in the order in which GetResIDsOfType gives the ids, so the two
    // can be matched by position. The handle is the caller's to dispose of.
    Handle out = NewHandleClear(int32_t{n} * kPseudoNameFieldSize);
    if (!out) return SetError(MemoryError()), nullptr;
    for (int32_t k = 1; k <= n; ++k) {
        const int16_t id = LoadS16BE(EntryBytes(TypeIndex(type), k) + 14);
        unsigned char name[kPseudoNameFieldSize];
        GetResName(type, id, name);
        // The handle is dereferenced only after GetResName, which may load the name table and so
        // move memory. Only the name and its length byte are copied; the rest of the field stays
        // zero from NewHandleClear.
        std::memcpy(*out + (k - 1) * kPseudoNameFieldSize, name, size_t(name[0]) + 1);
    }
    return SetError(noErr), out;
}

VWordArray* CPseudoResFile::GetResIDsOfType(ResType type) {
    // The array goes to the caller, who deletes it. A type without entries gives an empty array,
    // not null.
    auto* ids = new VWordArray(10, 0);
    if (!ids) return SetError(kPseudoErrNoMemory), nullptr;
    const int16_t ti = TypeIndex(type);
    const int16_t n = CountEntries(ti);
    for (int32_t k = 1; k <= n; ++k) {
        const int16_t id = LoadS16BE(EntryBytes(ti, k) + 14);
        // A list cut short would look complete, so a failed Add gives up the whole array.
        if (ids->Add(&id) < 0) {
            delete ids;
            return SetError(kPseudoErrNoMemory), nullptr;
        }
    }
    return SetError(noErr), ids;
}

VLongArray* CPseudoResFile::GetTypes() {
    auto* types = new VLongArray(10, 0);
    if (!types) return SetError(kPseudoErrNoMemory), nullptr;
    const int16_t count = CountTypes();
    for (int32_t i = 1; i <= count; ++i) {
        // The four bytes of the type are kept unchanged in a signed long; the caller casts them
        // back.
        const int32_t type = static_cast<int32_t>(TypeOfList(i));
        if (types->Add(&type) < 0) {
            delete types;
            return SetError(kPseudoErrNoMemory), nullptr;
        }
    }
    return SetError(noErr), types;
}

// --- counting and listing ---

int16_t CPseudoResFile::CountTypes() {
    SetError(noErr);
    // The map starts with its type count in two bytes; without a map there are no types.
    return fMap ? LoadS16BE(*fMap) : 0;
}

ResType CPseudoResFile::GetIndType(int16_t index) {
    SetError(noErr);
    // Indexes count from 1. One out of range answers kPseudoNoType without an error, so a caller
    // can simply count up until it appears.
    if (!fMap || index < 1 || index > LoadS16BE(*fMap)) return kPseudoNoType;
    return TypeOfList(index);
}

int32_t CPseudoResFile::GetResourceSize(ResType type, int16_t id) {
    int16_t ti = 0, ei = 0;
    // -1 stands for a missing resource, since 0 is the true size of an empty one.
    if (!FindEntry(type, id, &ti, &ei, true)) return SetError(kPseudoErrMissing), -1;
    SetError(noErr);
    return LoadPseudoResMapEntry(EntryBytes(ti, ei), true).blockSize - kPseudoBlockHeaderSize;
}

int16_t CPseudoResFile::CountResources(ResType type, bool withHidden) {
    const int16_t ti = TypeIndex(type);
    if (ti == 0) return SetError(kPseudoErrMissing), 0;
    int16_t count = 0;
    for (int32_t k = 1; k <= CountEntries(ti); ++k)
        if (withHidden ||
            !(LoadPseudoResMapEntry(EntryBytes(ti, k), true).attributes & kPseudoAttrScrambled))
            ++count;
    return SetError(noErr), count;
}

int16_t CPseudoResFile::UniqueID(ResType type) {
    // The ids the type uses, once; then one pass from a random start over 1 to 32767, so that
    // a type whose every id is used answers 0 with an error instead of searching for ever.
    std::vector<uint8_t> used(32768, 0);
    const int16_t ti = TypeIndex(type);
    for (int32_t k = 1; k <= CountEntries(ti); ++k) {
        const int16_t id = LoadS16BE(EntryBytes(ti, k) + 14);
        // Ids of 0 and below are never handed out, so they need no mark.
        if (id > 0) used[size_t(id)] = 1;
    }
    const int32_t start = (static_cast<int32_t>(Random()) & 0x7FFF);
    for (int32_t step = 1; step <= 32767; ++step) {
        // The remainder wraps the search round within 1 to 32767. From start 5 it tries 6, 7 and
        // so on up to 32767, then 1 to 5, so the 32767 steps meet each id exactly once.
        const int32_t id = (start + step - 1) % 32767 + 1;
        if (!used[size_t(id)]) return SetError(noErr), static_cast<int16_t>(id);
    }
    return SetError(kPseudoErrMissing), 0;
}

uint16_t CPseudoResFile::GetIndAttributes(ResType type, int16_t index, int16_t* id) {
    const int16_t ti = TypeIndex(type);
    if (ti == 0 || index < 1 || index > CountEntries(ti)) {
        if (id) *id = 0;
        return SetError(kPseudoErrNotStructure), 0;
    }
    const PseudoResMapEntry e = LoadPseudoResMapEntry(EntryBytes(ti, index), true);
    if (id) *id = e.id;
    return SetError(noErr), e.attributes;
}

bool CPseudoResFile::GetResInfo(Handle data, int16_t* id, ResType* type) {
    int16_t ti = 0, ei = 0;
    if (!FindEntryByHandle(data, &ti, &ei)) {
        // On failure both outputs get fixed "no info" values, so they do not keep what the caller
        // had in them.
        if (type) *type = kPseudoNoInfoType;
        if (id) *id = kPseudoNoInfoId;
        return SetError(kPseudoErrMissing), false;
    }
    if (type) *type = TypeOfList(ti);
    if (id) *id = LoadS16BE(EntryBytes(ti, ei) + 14);
    return SetError(noErr), true;
}

uint32_t CPseudoResFile::GetResDate(Handle data) {
    int16_t ti = 0, ei = 0;
    // The stored date can itself be 0, so only the error tells a missing resource from one with
    // that date.
    if (!FindEntryByHandle(data, &ti, &ei)) return SetError(kPseudoErrMissing), 0;
    return SetError(noErr), LoadPseudoResMapEntry(EntryBytes(ti, ei), true).date;
}

uint32_t CPseudoResFile::GetResDateByID(ResType type, int16_t id, bool withHidden) {
    int16_t ti = 0, ei = 0;
    if (!FindEntry(type, id, &ti, &ei, withHidden)) return SetError(kPseudoErrMissing), 0;
    return SetError(noErr), LoadPseudoResMapEntry(EntryBytes(ti, ei), true).date;
}

namespace {

// The record holds type at 0, id at 4, length at 6, offset at 10 and date at 14, 18 bytes in all.
// The length is passed apart from the entry because FindDuplicateIDs takes it from another one.
void StoreResourceRecord(uint8_t* out, ResType type, const PseudoResMapEntry& e, int32_t length) {
    Store32BE(out, type);
    Store16BE(out + 4, static_cast<uint16_t>(e.id));
    Store32BE(out + 6, static_cast<uint32_t>(length));
    Store32BE(out + 10, static_cast<uint32_t>(e.offset));
    Store32BE(out + 14, e.date);
}

} // namespace

Handle CPseudoResFile::ListResources() {
    int32_t total = 0;
    const int16_t types = CountTypes();
    for (int32_t i = 1; i <= types; ++i)
        total += CountEntries(i);
    // The entries are counted first, so that the handle is allocated once and does not grow while
    // it is being filled. The caller disposes of it.
    Handle out = NewHandle(total * kPseudoResourceRecordSize);
    if (!out) return SetError(MemoryError()), nullptr;
    int32_t at = 0;
    for (int32_t i = 1; i <= types; ++i) {
        const ResType type = TypeOfList(i);
        for (int32_t k = 1; k <= CountEntries(i); ++k, at += kPseudoResourceRecordSize) {
            const PseudoResMapEntry e = LoadPseudoResMapEntry(EntryBytes(i, k), true);
            StoreResourceRecord(reinterpret_cast<uint8_t*>(*out) + at, type, e,
                                e.blockSize - kPseudoBlockHeaderSize);
        }
    }
    return SetError(noErr), out;
}

int32_t CPseudoResFile::CollectResources(ResType type, int32_t count, VPtrArray* handles,
                                         VWordArray* ids, VPtrArray* names) {
    // Fills exactly count slots in each array given, so the arrays stay in step. Where there is no
    // resource the slot gets a null handle, id 0 and a null name. The resources come from the
    // Pseudo calls, not from this file's own entries.
    for (int32_t i = 1; i <= count; ++i) {
        Handle data =
            i <= INT16_MAX ? PseudoGet1IndResource(type, static_cast<int16_t>(i), false) : nullptr;
        if (handles) handles->AddLong(static_cast<int32_t>(ToRef32(data)));
        int16_t id = 0;
        ResType ignored = 0;
        if (data && !PseudoGetResInfo(data, &id, &ignored)) id = 0;
        if (ids) ids->Add(&id);
        if (names) {
            Ptr text = nullptr;
            if (data) {
                unsigned char name[kPseudoNameFieldSize];
                PseudoGetResName(type, id, name);
                // Each name is a C string in a block of its own, which belongs to the caller; it
                // is null if the memory for it is lacking.
                text = NewPtr(int32_t{name[0]} + 1);
                if (text) {
                    std::memcpy(text, name + 1, name[0]);
                    text[name[0]] = 0;
                }
            }
            names->AddLong(static_cast<int32_t>(ToRef32(text)));
        }
    }
    return count;
}

Handle CPseudoResFile::FindDuplicateIDs(PseudoProgressProc progress, void* userData) {
    int32_t total = 0;
    const int16_t types = CountTypes();
    for (int32_t i = 1; i <= types; ++i)
        total += CountEntries(i);
    Handle out = NewHandle(0);
    if (!out) return SetError(MemoryError()), nullptr;
    // A true answer from progress means cancel; what has been gathered is then dropped, and the
    // result is null with kPseudoErrCancelled.
    if (progress && progress(0, total, userData)) {
        DisposeHandle(out);
        return SetError(kPseudoErrCancelled), nullptr;
    }
    int32_t done = 0;
    for (int32_t i = 1; i <= types; ++i) {
        const ResType type = TypeOfList(i);
        const int16_t n = CountEntries(i);
        // The next entry of the same id after each entry, found by sorting (id, entry) pairs.
        std::vector<std::pair<int16_t, int32_t>> ids;
        ids.reserve(size_t(std::max<int16_t>(n, 0)));
        for (int32_t k = 1; k <= n; ++k)
            ids.push_back({LoadPseudoResMapEntry(EntryBytes(i, k), true).id, k});
        // Sorting brings equal ids together in entry order. Ids 5, 7, 5 become (5,1), (5,3),
        // (7,2), so entry 1 gets 3 as its next and the others keep 0, which means none.
        std::sort(ids.begin(), ids.end());
        std::vector<int32_t> nextOfSameId(size_t(n) + 1, 0);
        for (size_t j = 0; j + 1 < ids.size(); ++j)
            if (ids[j].first == ids[j + 1].first)
                nextOfSameId[size_t(ids[j].second)] = ids[j + 1].second;
        for (int32_t k = 1; k <= n; ++k, ++done) {
            if (progress && progress(done, total, userData)) {
                DisposeHandle(out);
                return SetError(kPseudoErrCancelled), nullptr;
            }
            // The last entry of an id has no next one, so three entries with one id give two
            // records.
            const int32_t m = nextOfSameId[size_t(k)];
            if (m != 0) {
                const PseudoResMapEntry e = LoadPseudoResMapEntry(EntryBytes(i, k), true);
                const PseudoResMapEntry later = LoadPseudoResMapEntry(EntryBytes(i, m), true);
                const int32_t size = HandleSize(out);
                SetHandleSize(out, size + kPseudoResourceRecordSize);
                if (MemError() != noErr) {
                    const OSErr err = MemoryError();
                    DisposeHandle(out);
                    return SetError(err), nullptr;
                }
                // The record carries the id, offset and date of the earlier entry but the data
                // length of the later one, so both can be compared from it.
                StoreResourceRecord(reinterpret_cast<uint8_t*>(*out) + size, type, e,
                                    later.blockSize - kPseudoBlockHeaderSize);
            }
        }
    }
    if (progress) progress(total, total, userData);
    return SetError(noErr), out;
}

// Checks only that the blocks of the entries are marked and not shared. Blocks marked but held by
// nothing are not looked for; CheckPseudoResFile does that.
bool CPseudoResFile::CheckAllocation(PseudoProgressProc progress, void* userData) {
    int32_t total = 0;
    const int16_t types = CountTypes();
    for (int32_t i = 1; i <= types; ++i)
        total += CountEntries(i);
    if (progress && progress(0, total, userData)) return SetError(kPseudoErrCancelled), false;
    // A private copy of the bitmap on disk, page by page as needed.
    const int32_t pages = GetPageCount();
    std::vector<std::vector<uint8_t>> copy(size_t(std::max(pages, 0)));
    OSErr err = noErr;
    auto page = [&](int32_t p) -> uint8_t* {
        std::vector<uint8_t>& bits = copy[size_t(p)];
        // Read on first use and then kept, because the loop below clears bits in it; reading the
        // page again would bring them back.
        if (bits.empty()) {
            bits.assign(kPseudoPageBytes, 0);
            // A page the table places outside the used part of the file reads as empty.
            if (PageIsSound(p)) {
                const OSErr read = ReadAt(PageOffset(p), bits.data(), kPseudoPageBytes);
                if (read != noErr) err = read;
            }
        }
        return bits.data();
    };
    bool ok = true;
    for (int32_t i = 1; i <= types && ok && err == noErr; ++i) {
        if (progress && progress(i - 1, total, userData))
            return SetError(kPseudoErrCancelled), false;
        const int16_t n = CountEntries(i);
        for (int32_t k = 1; k <= n && ok && err == noErr; ++k) {
            const PseudoResMapEntry e = LoadPseudoResMapEntry(EntryBytes(i, k), true);
            if (e.blockSize == 0) continue; // an entry without data holds no blocks
            // The sum is taken in 64 bits, so a damaged offset and size cannot wrap round and
            // pass.
            if (e.offset < kPseudoHeaderBlockSize || e.offset > fUsedEnd ||
                e.blockSize < kPseudoBlockHeaderSize ||
                int64_t{e.offset} + e.blockSize > fUsedEnd) {
                ok = false;
                break;
            }
            // Every block of the entry must be marked, and by no other entry before it.
            const int64_t first = e.offset / kPseudoBlockSize;
            // The last block is the one that holds the last byte: with blocks of 64 bytes, 100
            // bytes at 128 end at byte 227 and take blocks 2 and 3.
            const int64_t last = (int64_t{e.offset} + e.blockSize - 1) / kPseudoBlockSize;
            for (int64_t b = first; b <= last && ok; ++b) {
                const int64_t p = b / kPseudoBlocksPerPage;
                if (p >= pages) {
                    ok = false;
                    break;
                }
                uint8_t* bits = page(static_cast<int32_t>(p));
                if (err != noErr) break;
                const int32_t bit = static_cast<int32_t>(b % kPseudoBlocksPerPage);
                const uint8_t mask = uint8_t(1u << (bit % 8));
                if (!(bits[bit / 8] & mask)) ok = false;
                // The bit is cleared once it is claimed, so a second entry that claims the same
                // block finds it unmarked and the check fails. This touches only the private copy.
                bits[bit / 8] = uint8_t(bits[bit / 8] & ~mask);
            }
        }
    }
    // A read error comes first: with a page unread, nothing can be said about the allocation
    // itself.
    if (err != noErr) return SetError(err), false;
    if (progress) progress(total, total, userData);
    return ok ? (SetError(noErr), true) : (SetError(kPseudoErrNotAllocated), false);
}
