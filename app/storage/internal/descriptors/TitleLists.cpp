/*
 * Keeps, for each title mode, a list of substitute titles for tables and their fields, and looks
 * titles up in it. A list is a handle of 4-byte references to entry handles; an entry holds its
 * table's descriptor reference, a 32-byte table title, a field count and the field slots. Entries
 * are built with NewTitleEntry and SetTitleEntryField, then handed to a list by AddTitleEntry,
 * which needs InitTitleLists to have run. GetFieldTitle and GetTableTitle find an entry by
 * descriptor and can fall back to the plain field or table name.
 */
#include "storage/Tables.h"

#include <kzmac/MacMemory.h>

#include <cstring>

#include "storage/DataFile.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace {

constexpr int32_t kEntryTableTitle = 4;
constexpr int32_t kEntryFieldCount = 36;

Handle Ref(uint32_t ref) {
    return FromRef32As<char*>(ref);
}

int32_t ListCount(Handle list) {
    return list && *list ? GetHandleSize(list) / 4 : 0;
}

Handle ListEntry(Handle list, int32_t i) {
    return Ref(LoadU32Native(*list + 4 * i));
}

// A length-byte string of at most 31 characters into 32 bytes.
void CopyTitle(uint8_t* out, const uint8_t* title) {
    std::memset(out, 0, 32);
    if (!title) return;
    const uint8_t length = title[0] > 31 ? 31 : title[0];
    out[0] = length;
    std::memcpy(out + 1, title + 1, length);
}

// The titled fields the entry holds: its count cut to the room of its handle; -1 for an entry
// without field titles.
int32_t EntryFieldCount(Handle entry) {
    if (!entry || !*entry) return -1;
    const int32_t size = GetHandleSize(entry);
    if (size < kTitleEntryHeaderSize) return -1;
    const int32_t count = LoadS16Native(*entry + kEntryFieldCount);
    if (count < 0) return -1;
    // A stored count of 5 in a handle with room for 3 slots gives 3, so loops over the slots stay
    // inside the block.
    const int32_t room = (size - kTitleEntryHeaderSize) / kTitleEntryFieldSize;
    return count < room ? count : room;
}

bool IsTable(const DataFileContext& db, Handle descriptor, int16_t* table) {
    // The descriptor's own number is used when it lies in 1 to the table count; otherwise the
    // table list is searched for the same handle.
    const int16_t number = DescriptorTableNumber(descriptor);
    const int32_t tables = TableListCount(db.fTableList);
    if (number >= 1 && number <= tables) {
        *table = number;
        return true;
    }
    for (int16_t t = 1; t <= tables; ++t)
        if (Ref(GetTableEntry(db.fTableList, t)->fDescriptor) == descriptor) {
            *table = t;
            return true;
        }
    return false;
}

} // namespace

bool InitTitleLists(DataFileContext& db) {
    // Frees lists from an earlier call first, so the list fields must already be null or valid
    // handles.
    DisposeTitleLists(db);
    for (int16_t mode = 0; mode < kTitleModeCount; ++mode) {
        db.fTitleLists[mode] = NewHandle(0);
        if (!db.fTitleLists[mode]) {
            DisposeTitleLists(db);
            return false;
        }
    }
    return true;
}

void DisposeTitleLists(DataFileContext& db) {
    for (Handle& list : db.fTitleLists) {
        if (!list) continue;
        const int32_t count = ListCount(list);
        // The list owns its entries, so they go before the handle that names them; the descriptors
        // they refer to are left alone.
        for (int32_t i = 0; i < count; ++i)
            if (Handle entry = ListEntry(list, i)) DisposeHandle(entry);
        DisposeHandle(list);
        list = nullptr;
    }
}

Handle NewTitleEntry(Handle descriptor, const uint8_t* tableTitle, int16_t fieldCount) {
    const int32_t fields = fieldCount < 0 ? 0 : fieldCount;
    Handle entry = NewHandleClear(kTitleEntryHeaderSize + kTitleEntryFieldSize * fields);
    if (!entry) return nullptr;
    auto* p = reinterpret_cast<uint8_t*>(*entry);
    Store32Native(p, ToRef32(descriptor));
    CopyTitle(p + kEntryTableTitle, tableTitle);
    // -1 means no field titles, so GetFieldTitle uses the field names; 0 means a title list
    // without fields, so it gives empty titles.
    Store16Native(p + kEntryFieldCount, static_cast<uint16_t>(fieldCount < 0 ? -1 : fieldCount));
    return entry;
}

void SetTitleEntryField(Handle entry, int32_t i, int16_t field, const uint8_t* title) {
    if (i < 1 || i > EntryFieldCount(entry)) return;
    auto* p =
        reinterpret_cast<uint8_t*>(*entry) + kTitleEntryHeaderSize + kTitleEntryFieldSize * (i - 1);
    CopyTitle(p, title);
    Store16Native(p + 32, static_cast<uint16_t>(field));
}

// On success the list owns the entry; on false the caller still does.
bool AddTitleEntry(DataFileContext& db, int16_t mode, Handle entry) {
    if (mode < 0 || mode >= kTitleModeCount || !db.fTitleLists[mode] || !entry) return false;
    Handle list = db.fTitleLists[mode];
    const int32_t count = ListCount(list);
    SetHandleSize(list, 4 * (count + 1));
    if (MemError() != noErr) return false;
    // Resizing may move the block, so *list is read only after it.
    Store32Native(*list + 4 * count, ToRef32(entry));
    return true;
}

int32_t CountTitleEntries(const DataFileContext& db, int16_t mode) {
    if (mode < 0 || mode >= kTitleModeCount) return 0;
    return ListCount(db.fTitleLists[mode]);
}

// i counts from 0 here, while the field slots of an entry count from 1.
Handle GetTitleEntry(const DataFileContext& db, int16_t mode, int32_t i) {
    if (i < 0 || i >= CountTitleEntries(db, mode)) return nullptr;
    return ListEntry(db.fTitleLists[mode], i);
}

Handle TitleEntryDescriptor(Handle entry) {
    if (!entry || !*entry || GetHandleSize(entry) < kTitleEntryHeaderSize) return nullptr;
    return Ref(LoadU32Native(*entry));
}

int32_t TitleEntryFieldCount(Handle entry) {
    return EntryFieldCount(entry);
}

int16_t GetTitleEntryField(Handle entry, int32_t i, uint8_t* title) {
    // Cleared first, so an index out of range leaves an empty title beside the 0 result.
    if (title) CopyTitle(title, nullptr);
    if (i < 1 || i > EntryFieldCount(entry)) return 0;
    const auto* p = reinterpret_cast<const uint8_t*>(*entry) + kTitleEntryHeaderSize +
                    kTitleEntryFieldSize * (i - 1);
    if (title) CopyTitle(title, p);
    return LoadS16Native(p + 32);
}

int32_t FindTitleEntryIndex(const DataFileContext& db, Handle descriptor, int16_t mode) {
    if (mode < 0 || mode >= kTitleModeCount || !descriptor) return -1;
    Handle list = db.fTitleLists[mode];
    const int32_t count = ListCount(list);
    // With two entries for one descriptor, the one added first wins.
    for (int32_t i = 0; i < count; ++i) {
        Handle entry = ListEntry(list, i);
        if (entry && *entry && GetHandleSize(entry) >= kTitleEntryHeaderSize &&
            Ref(LoadU32Native(*entry)) == descriptor)
            return i;
    }
    return -1;
}

Handle FindTableTitleEntry(const DataFileContext& db, Handle descriptor, int16_t mode) {
    const int32_t i = FindTitleEntryIndex(db, descriptor, mode);
    return i < 0 ? nullptr : ListEntry(db.fTitleLists[mode], i);
}

void GetFieldTitle(const DataFileContext& db, Handle descriptor, int32_t n, uint8_t* out,
                   int16_t mode) {
    Handle entry = FindTableTitleEntry(db, descriptor, mode);
    const int32_t count = EntryFieldCount(entry);
    if (count < 0) {
        GetFieldName(descriptor, n, out);
        return;
    }
    // An entry with a field list decides alone: a field missing from it gets an empty title, not
    // its name.
    std::memset(out, 0, 32);
    for (int32_t i = 0; i < count; ++i) {
        const auto* p = reinterpret_cast<const uint8_t*>(*entry) + kTitleEntryHeaderSize +
                        kTitleEntryFieldSize * i;
        if (LoadS16Native(p + 32) == n) {
            CopyTitle(out, p);
            return;
        }
    }
}

void GetTableTitle(const DataFileContext& db, Handle descriptor, uint8_t* out, int16_t mode) {
    std::memset(out, 0, 32);
    Handle entry = FindTableTitleEntry(db, descriptor, mode);
    // A found entry has at least a full header, so its title length can be read; an empty title
    // falls through to the table names.
    if (entry && reinterpret_cast<const uint8_t*>(*entry)[kEntryTableTitle] != 0) {
        CopyTitle(out, reinterpret_cast<const uint8_t*>(*entry) + kEntryTableTitle);
        return;
    }
    int16_t table = 0;
    if (!IsTable(db, descriptor, &table) || !db.fTableNames) return;
    // Names lie 32 bytes apart: table 3 needs 96 bytes and starts at offset 64.
    if (GetHandleSize(db.fTableNames) < 32 * table) return;
    CopyTitle(out, reinterpret_cast<const uint8_t*>(*db.fTableNames) + 32 * (table - 1));
}
