#include "access/PasswordTables.h"

#include <kzmac/MacMemory.h>

#include <bit>
#include <cstring>

#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/ScrambleKeys.h"
#include "dbfiles/ValueStream.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace {

// 'PAKz' is big-endian on every host: a reader on a little-endian host swaps.
constexpr bool kTableStreamSwaps = std::endian::native != std::endian::big;

constexpr unsigned char kDefaultPasswordKey[1 + kPasswordKeyLength] = {
    kPasswordKeyLength, 0xC5, 0x2E, 0x91, 0x7B, 0x04, 0xDA, 0x63, 0xB8, 0x1F, 0xE7, 0x4C};
// The key set in place of the default (a length-prefixed string), when one is.
struct PasswordKeySetting {
    unsigned char key[256] = {};
    bool set = false;
};
PasswordKeySetting gPasswordKey;

uint8_t* Bytes(Handle h) {
    return reinterpret_cast<uint8_t*>(*h);
}

Handle RecordAt(Handle list, int32_t index) {
    return static_cast<Handle>(FromRef32(LoadU32Native(Bytes(list) + 4 * index)));
}

void SetRecordAt(Handle list, int32_t index, Handle record) {
    Store32Native(Bytes(list) + 4 * index, ToRef32(record));
}

Handle NewCleared(int64_t size) {
    if (size < 0 || size > INT32_MAX) return nullptr;
    Handle h = NewHandle(static_cast<Size>(size));
    if (h && size > 0) std::memset(*h, 0, static_cast<size_t>(size));
    return h;
}

// Frees a list of count records (the entries may be null) and the list.
void DisposeList(Handle list, int32_t count) {
    if (!list) return;
    const int64_t room = GetHandleSize(list) / 4;
    for (int32_t i = 0; i < count && i < room; ++i)
        if (Handle r = RecordAt(list, i)) DisposeHandle(r);
    DisposeHandle(list);
}

bool LengthFits(const uint8_t* record, int32_t offset, int32_t field) {
    return record[offset] < field;
}

CPseudoResFile* StructureFile() {
    return GetPseudoStructureFile();
}

// The legacy rule: 'PRKz' 0 missing, or its version byte 14 or less.
bool IsLegacyStructure(CPseudoResFile* file) {
    Handle prefs = file ? file->Get1Resource(kStructurePrefsType, 0, true) : nullptr;
    if (!prefs || !*prefs || GetHandleSize(prefs) <= kStructurePrefsVersionOffset) return true;
    return Bytes(prefs)[kStructurePrefsVersionOffset] <= kLegacyStructureVersion;
}

bool StoredUnscrambled(bool legacy, int64_t size) {
    return legacy && size > kLegacyUnscrambledAbove;
}

struct ReadLists {
    Handle users = nullptr, groups = nullptr;
    int16_t userCount = 0, groupCount = 0;
    void Dispose() {
        DisposeList(users, userCount);
        DisposeList(groups, groupCount);
        *this = ReadLists{};
    }
};

OSErr ReadTableResource(CPseudoResFile* file, int16_t id, bool legacy, ReadLists& out) {
    if (!file) return kPseudoErrNoFile;
    Handle resource = file->Get1Resource(kPasswordTableType, id, true);
    if (!resource || !*resource)
        return gPseudoLastError != noErr ? gPseudoLastError : kPseudoErrMissing;
    const Size size = GetHandleSize(resource);
    // A copy: the resource itself stays as it is.
    Handle copy = NewCleared(size);
    if (!copy) return memFullErr;
    std::memcpy(*copy, *resource, static_cast<size_t>(size));
    if (!StoredUnscrambled(legacy, size)) ScrambleWithKey(*copy, size, GetPasswordTableKey());
    ValueStream stream;
    ValueStreamOpenReader(&stream, kTableStreamSwaps, copy);
    const OSErr err =
        ReadPasswordTable(&stream, &out.users, &out.userCount, &out.groups, &out.groupCount);
    DisposeHandle(copy);
    return err;
}

// Reads one user record into a new 112-byte record; false with the stream's error, or -1 when
// a length byte lies beyond its field.
OSErr ReadUserRecord(ValueStream* s, bool current, Handle* out) {
    *out = nullptr;
    Handle record = NewCleared(kUserRecordSize);
    if (!record) return memFullErr;
    uint8_t* r = Bytes(record);
    OSErr err;
    if (current) {
        err = ValueStreamRead(s, r, kUserRecordSize);
    } else {
        uint8_t old[kOldUserRecordSize];
        err = ValueStreamRead(s, old, kOldUserRecordSize);
        if (err == noErr) {
            r = Bytes(record);
            std::memcpy(r, old, kUserSecondNameOffset + kOldUserSecondNameField);
            std::memcpy(r + kUserReservedOffset, old + kOldUserTailOffset, kUserTailSize);
            if (!LengthFits(old, kUserSecondNameOffset, kOldUserSecondNameField)) err = -1;
        }
    }
    r = Bytes(record);
    if (err == noErr && (!LengthFits(r, kUserNameOffset, kUserNameField) ||
                         !LengthFits(r, kUserPasswordOffset, kUserPasswordField) ||
                         !LengthFits(r, kUserSecondNameOffset, kUserSecondNameField)))
        err = -1;
    if (err != noErr) {
        DisposeHandle(record);
        return err;
    }
    *out = record;
    return noErr;
}

// Writes one list into a new handle in the stored form (big-endian), or null when memory fails.
Handle BuildTable(const PasswordTables& t, int list) {
    const int16_t users = t.userCounts[list], groups = t.groupCounts[list];
    int64_t size = kPasswordTableHeaderSize + int64_t{kUserRecordSize} * users;
    for (int32_t i = 0; i < groups; ++i) {
        Handle g = RecordAt(t.groups[list], i);
        const int16_t members = g ? LoadS16BE(Bytes(g) + kGroupCountOffset) : 0;
        size += 2 + kGroupHeaderSize + 2 * int64_t{members < 0 ? 0 : members};
    }
    Handle out = NewCleared(size);
    if (!out) return nullptr;
    uint8_t* p = Bytes(out);
    Store16BE(p, kPasswordTableMark);
    Store16BE(p + 2, static_cast<uint16_t>(users));
    Store16BE(p + 4, static_cast<uint16_t>(groups));
    p += kPasswordTableHeaderSize;
    for (int32_t i = 0; i < users; ++i, p += kUserRecordSize) {
        Handle u = RecordAt(t.users[list], i);
        if (u) std::memcpy(p, *u, kUserRecordSize);
    }
    for (int32_t i = 0; i < groups; ++i) {
        Handle g = RecordAt(t.groups[list], i);
        int16_t members = g ? LoadS16BE(Bytes(g) + kGroupCountOffset) : 0;
        if (members < 0) members = 0;
        const int64_t bytes = kGroupHeaderSize + 2 * int64_t{members};
        Store16BE(p, static_cast<uint16_t>(members));
        // A record shorter than its count says (made in memory by a command) gives what it
        // holds; the rest stays zero.
        if (g) {
            const int64_t have = GetHandleSize(g);
            std::memcpy(p + 2, *g, static_cast<size_t>(have < bytes ? have : bytes));
        }
        p += 2 + bytes;
    }
    return out;
}

OSErr WriteTableResource(CPseudoResFile* file, int16_t id, Handle built) {
    Handle resource = file->Get1Resource(kPasswordTableType, id, true);
    if (!resource) {
        // A new resource: the table itself becomes its data.
        if (!file->AddResource(built, kPasswordTableType, id, true)) {
            DisposeHandle(built);
            return gPseudoLastError != noErr ? gPseudoLastError : kPseudoErrNoFile;
        }
        return WriteStructureResource(built, false);
    }
    const Size size = GetHandleSize(built);
    SetHandleSize(resource, size);
    const OSErr err = MemError();
    if (err != noErr) {
        DisposeHandle(built);
        AccessDialogServices().ErrorAlertMessage(kAlertPasswordTablesUnsaved, err);
        return err;
    }
    std::memcpy(*resource, *built, static_cast<size_t>(size));
    DisposeHandle(built);
    file->ChangedResource(resource, 0, 0);
    return WriteStructureResource(resource, false);
}

} // namespace

OSErr ReadPasswordTable(ValueStream* s, Handle* users, int16_t* userCount, Handle* groups,
                        int16_t* groupCount) {
    *users = nullptr;
    *groups = nullptr;
    *userCount = 0;
    *groupCount = 0;
    OSErr err = noErr;
    const int16_t first = ValueStreamReadShort(s, &err);
    if (err != noErr) return err;
    const bool current = static_cast<uint16_t>(first) == kPasswordTableMark;
    const int16_t userTotal = current ? ValueStreamReadShort(s, &err) : first;
    if (err != noErr) return err;
    const int16_t groupTotal = ValueStreamReadShort(s, &err);
    if (err != noErr) return err;
    const int32_t recordSize = current ? kUserRecordSize : kOldUserRecordSize;
    // T1, before anything is allocated: every user record and at least every group's count
    // and header.
    if (userTotal < 0 || groupTotal < 0 ||
        int64_t{userTotal} * recordSize + int64_t{groupTotal} * (2 + kGroupHeaderSize) >
            ValueStreamRemaining(s))
        return -1;
    ReadLists read;
    read.users = NewCleared(int64_t{userTotal} * 4);
    read.groups = NewCleared(int64_t{groupTotal} * 4);
    if (!read.users || !read.groups) {
        read.Dispose();
        return memFullErr;
    }
    for (int32_t i = 0; i < userTotal && err == noErr; ++i) {
        Handle record = nullptr;
        err = ReadUserRecord(s, current, &record);
        if (err == noErr) {
            SetRecordAt(read.users, i, record);
            read.userCount = static_cast<int16_t>(i + 1);
        }
    }
    for (int32_t i = 0; i < groupTotal && err == noErr; ++i) {
        const int16_t members = ValueStreamReadShort(s, &err);
        if (err != noErr) break;
        const int64_t bytes = kGroupHeaderSize + 2 * int64_t{members};
        if (members < 0 || bytes > ValueStreamRemaining(s)) {
            err = -1;
            break;
        }
        Handle record = NewCleared(bytes);
        if (!record) {
            err = memFullErr;
            break;
        }
        SetRecordAt(read.groups, i, record);
        read.groupCount = static_cast<int16_t>(i + 1);
        err = ValueStreamRead(s, *record, static_cast<int32_t>(bytes));
        if (err != noErr) break;
        const uint8_t* g = Bytes(record);
        // T2 and T3.
        if (LoadS16BE(g + kGroupCountOffset) != members ||
            !LengthFits(g, kGroupNameOffset, kGroupNameField))
            err = -1;
    }
    if (err != noErr) {
        read.Dispose();
        return err;
    }
    *users = read.users;
    *groups = read.groups;
    *userCount = read.userCount;
    *groupCount = read.groupCount;
    return noErr;
}

OSErr LoadPasswordTables(PasswordTables& tables, int16_t) {
    CPseudoResFile* file = StructureFile();
    if (tables.legacy < 0) tables.legacy = IsLegacyStructure(file) ? 1 : 0;
    ReadLists read[2];
    OSErr err = noErr;
    for (int16_t list = 0; list < 2 && err == noErr; ++list)
        err = ReadTableResource(file, list, tables.legacy == 1, read[list]);
    if (err != noErr) {
        read[0].Dispose();
        read[1].Dispose();
        tables.damaged = true;
        tables.loaded = false;
        AccessDialogServices().ErrorAlertMessage(kAlertPasswordTablesUnreadable, err);
        return err;
    }
    const int8_t legacy = tables.legacy;
    DisposePasswordTables(tables);
    tables.legacy = legacy;
    for (int list = 0; list < 2; ++list) {
        tables.users[list] = read[list].users;
        tables.userCounts[list] = read[list].userCount;
        tables.groups[list] = read[list].groups;
        tables.groupCounts[list] = read[list].groupCount;
    }
    tables.loaded = true;
    tables.damaged = false;
    return noErr;
}

OSErr SavePasswordTables(PasswordTables& tables, bool scramble) {
    CPseudoResFile* file = StructureFile();
    if (!file) return kPseudoErrNoFile;
    if (tables.legacy < 0) tables.legacy = IsLegacyStructure(file) ? 1 : 0;
    OSErr first = noErr;
    for (int16_t list = 0; list < 2; ++list) {
        Handle built = BuildTable(tables, list);
        OSErr err = noErr;
        if (!built) {
            err = memFullErr;
            AccessDialogServices().ErrorAlertMessage(kAlertPasswordTablesUnsaved, err);
        } else {
            const Size size = GetHandleSize(built);
            // A legacy structure keeps a long table unscrambled, as its reader expects.
            if (scramble && !StoredUnscrambled(tables.legacy == 1, size))
                ScrambleWithKey(*built, size, GetPasswordTableKey());
            err = WriteTableResource(file, list, built);
        }
        if (first == noErr) first = err;
    }
    return first;
}

OSErr SavePasswordChanges(PasswordTables& tables) {
    const OSErr err = SavePasswordTables(tables, true);
    if (err != noErr) return err;
    CPseudoResFile* file = StructureFile();
    if (!file) return kPseudoErrNoFile;
    if (file->Update()) return noErr;
    return gPseudoLastError != noErr ? gPseudoLastError : OSErr{ioErr};
}

void DisposePasswordTables(PasswordTables& tables) {
    for (int list = 0; list < 2; ++list) {
        DisposeList(tables.users[list], tables.userCounts[list]);
        DisposeList(tables.groups[list], tables.groupCounts[list]);
    }
    tables = PasswordTables{};
}

namespace {

// The list's first `count` records, each copied; null (nothing kept) without memory.
Handle CopyList(Handle list, int32_t count) {
    if (!list) return nullptr;
    Handle copy = NewHandleClear(GetHandleSize(list));
    if (!copy) return nullptr;
    const int64_t room = GetHandleSize(list) / 4;
    for (int32_t i = 0; i < count && i < room; ++i) {
        Handle record = RecordAt(list, i);
        if (!record) continue;
        Handle made = record;
        if (HandToHand(&made) != noErr) {
            DisposeList(copy, i);
            return nullptr;
        }
        SetRecordAt(copy, i, made);
    }
    return copy;
}

} // namespace

bool CopyPasswordTables(const PasswordTables& from, PasswordTables& to) {
    to = from;
    for (int list = 0; list < 2; ++list) {
        to.users[list] = CopyList(from.users[list], from.userCounts[list]);
        to.groups[list] = CopyList(from.groups[list], from.groupCounts[list]);
    }
    for (int list = 0; list < 2; ++list) {
        if ((from.users[list] && !to.users[list]) || (from.groups[list] && !to.groups[list])) {
            DisposePasswordTables(to);
            return false;
        }
    }
    return true;
}

const unsigned char* GetPasswordKey() {
    return gPasswordKey.set ? gPasswordKey.key : kDefaultPasswordKey;
}

void SetPasswordKey(const unsigned char* key) {
    gPasswordKey = PasswordKeySetting();
    gPasswordKey.set = key != nullptr;
    if (key) std::memcpy(gPasswordKey.key, key, size_t{key[0]} + 1);
}

bool PasswordKeyIsDefault() {
    return !gPasswordKey.set;
}

void ScramblePassword(unsigned char* out, const unsigned char* password) {
    if (!out) return;
    if (!password) {
        out[0] = 0;
        return;
    }
    const unsigned char* key = GetPasswordKey();
    const int32_t length = password[0];
    out[0] = password[0];
    for (int32_t i = 0; i < length; ++i)
        out[1 + i] = key[0] ? static_cast<unsigned char>(password[1 + i] ^ key[1 + i % key[0]])
                            : password[1 + i];
}

Handle GetUserRecordById(const PasswordTables& t, int16_t id) {
    if (id >= 1 && id <= t.userCounts[0] && t.users[0]) return RecordAt(t.users[0], id - 1);
    const int32_t k = -(int32_t{id} + 10);
    if (id <= kFirstList1UserId && k >= 1 && k <= t.userCounts[1] && t.users[1])
        return RecordAt(t.users[1], k - 1);
    return nullptr;
}

Handle GetGroupRecordById(const PasswordTables& t, int32_t id) {
    if (id > kGroupIdBase && id - kGroupIdBase <= t.groupCounts[0] && t.groups[0])
        return RecordAt(t.groups[0], id - kGroupIdBase - 1);
    if (id < -kGroupIdBase && -id - kGroupIdBase <= t.groupCounts[1] && t.groups[1])
        return RecordAt(t.groups[1], -id - kGroupIdBase - 1);
    return nullptr;
}

bool AppendPasswordRecord(PasswordTables& tables, bool group, int list, Handle record) {
    if (list < 0 || list > 1 || !record) return false;
    Handle& handle = group ? tables.groups[list] : tables.users[list];
    int16_t& count = group ? tables.groupCounts[list] : tables.userCounts[list];
    if (count == INT16_MAX) return false;
    const Size size = Size{4} * (count + 1);
    if (!handle) {
        handle = NewHandle(size);
        if (!handle) return false;
    } else {
        SetHandleSize(handle, size);
        if (MemError() != noErr || GetHandleSize(handle) != size) return false;
    }
    SetRecordAt(handle, count, record);
    ++count;
    return true;
}

bool UserRecordIsDeleted(Handle record) {
    return record && *record && LoadS32BE(Bytes(record) + kUserStatusOffset) == kUserDeleted;
}

void GetUserRecordName(Handle record, unsigned char* name) {
    if (!name) return;
    name[0] = 0;
    if (!record || !*record) return;
    const uint8_t* r = Bytes(record);
    const uint8_t length = r[kUserNameOffset] < kUserNameField ? r[kUserNameOffset] : 0;
    std::memcpy(name, r + kUserNameOffset, size_t{length} + 1);
    name[0] = length;
}

void GetGroupRecordName(Handle record, unsigned char* name) {
    if (!name) return;
    name[0] = 0;
    if (!record || !*record || GetHandleSize(record) < kGroupHeaderSize) return;
    const uint8_t* r = Bytes(record);
    const uint8_t length = r[kGroupNameOffset] < kGroupNameField ? r[kGroupNameOffset] : 0;
    std::memcpy(name, r + kGroupNameOffset, size_t{length} + 1);
    name[0] = length;
}

bool UserSlotIsFree(const PasswordTables& tables, IExternalPasswordModule* module, int16_t id) {
    if (module) return false;
    Handle record = GetUserRecordById(tables, id);
    return !record || UserRecordIsDeleted(record);
}

bool IsUserNameUnique(const PasswordTables& tables, IExternalPasswordModule* module,
                      const unsigned char* name, int16_t id) {
    if (!name) return true;
    for (int list = 0; list < 2; ++list) {
        for (int32_t k = 1; k <= tables.userCounts[list]; ++k) {
            const int16_t other = static_cast<int16_t>(list == 0 ? k : -(10 + k));
            if (other == id) continue;
            Handle record = RecordAt(tables.users[list], k - 1);
            if (!record || (!module && UserRecordIsDeleted(record))) continue;
            unsigned char stored[kUserNameField];
            GetUserRecordName(record, stored);
            if (stored[0] == name[0] && std::memcmp(stored + 1, name + 1, stored[0]) == 0)
                return false;
        }
    }
    return true;
}

int16_t GroupNumberOfMenuItem(const PasswordTables& tables, IExternalPasswordModule* module,
                              int16_t item) {
    if (module) {
        unsigned char name[88] = {};
        int16_t group = 0;
        return module->GroupOfMenuPosition(static_cast<int16_t>(item - 1), name, &group) ==
                       kModuleYes
                   ? group
                   : 0;
    }
    if (item <= 1) return 0;
    if (item <= tables.groupCounts[0] + 1) return static_cast<int16_t>(item - 1);
    return static_cast<int16_t>(-(item - 1 - tables.groupCounts[0]));
}

OSErr BuildUserNameList(const PasswordTables& tables, IExternalPasswordModule* module, void* dialog,
                        HListRef* list) {
    if (list) *list = nullptr;
    IAccessDialogServices& dialogs = AccessDialogServices();
    HListRef made = dialogs.NewList();
    if (!made) return memFullErr;
    for (int index = 0; index < 2; ++index) {
        for (int32_t k = 1; k <= tables.userCounts[index]; ++k) {
            Handle record = RecordAt(tables.users[index], k - 1);
            if (!record || (!module && UserRecordIsDeleted(record))) continue;
            unsigned char name[kUserNameField];
            GetUserRecordName(record, name);
            if (!dialogs.AppendListItem(made, name, index == 0 ? k : -(10 + k))) {
                dialogs.DisposeList(made);
                return memFullErr;
            }
        }
    }
    CPseudoResFile* file = StructureFile();
    Handle prefs = file ? file->Get1Resource(kStructurePrefsType, 0, true) : nullptr;
    if (prefs && *prefs && GetHandleSize(prefs) > kStructurePrefsSortUsersOffset &&
        Bytes(prefs)[kStructurePrefsSortUsersOffset] != 0)
        dialogs.SortList(made, true);
    static const unsigned char kListVariable[] = "\x08listpass";
    if (dialog) dialogs.SetDialogList(dialog, kListVariable, made);
    if (list)
        *list = made;
    else
        dialogs.DisposeList(made);
    return noErr;
}
