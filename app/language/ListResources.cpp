/*
 * Finds and adds the structure's named choice lists, passes list streams on to an installed
 * implementation, and builds the field lists of tables. The directory functions work on the
 * current pseudo resource file, so they make the structure current before each group of resource
 * calls; except for GetListNameById, they leave it current. Adding a list grows the directory
 * first, then adds the resource, and writes the entry and count only once both have succeeded.
 * Field lists pass from BuildFieldList through KeepTableList into the table entries, which
 * DisposeTableFieldLists frees.
 */
#include "language/ListResources.h"

#include <kzmac/MacMemory.h>
#include <kzmac/StoredFields.h>

#include <algorithm>
#include <cstring>

#include "access/CurrentRecords.h"
#include "access/TableRights.h"
#include "dbfiles/PseudoResources.h"
#include "language/LanguageNames.h"
#include "shell/helpers/TextComparison.h"
#include "shell/processes/Scheduler.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/ServiceSlot.h"

namespace {

// Calls go to the installed streams, or to the class's own paramErr answers when none are
// installed.
ServiceSlot<IListResourceStreams> gStreams;

// The process for which invisible fields and tables are listed: nothing in this application
// designates one, so they are listed only outside every process (slot 0).
constexpr int16_t kDesignatedProcessNumber = 0;
// The display mode whose titles give the titles order.
constexpr int16_t kTitlesMode = 0;
constexpr int32_t kDirectoryCounter = 2;

// Makes the structure the current pseudo file; false when none is open.
bool UseStructure() {
    CPseudoResFile* structure = GetPseudoStructureFile();
    if (!structure) return false;
    PseudoUseResFile(structure->GetFileRef());
    return true;
}

// The handle belongs to the structure's resource file, so callers do not dispose of it. Finding it
// also leaves the structure current.
Handle Directory() {
    if (!UseStructure()) return nullptr;
    Handle d = PseudoGet1Resource(kListDirectoryType, kListDirectoryId);
    return d && *d && GetHandleSize(d) >= kListDirectoryShortest ? d : nullptr;
}

// R1: the stated count, held to the entries the handle holds whole.
int32_t EntriesOf(Handle d) {
    if (!d || !*d) return 0;
    const int32_t size = static_cast<int32_t>(GetHandleSize(d));
    if (size < kListDirectoryHeader) return 0;
    const int32_t stated = LoadS16BE(reinterpret_cast<const uint8_t*>(*d));
    // An 80-byte directory that states 5 lists gives (80 - 6) / 34 = 2; a stated -1 gives 0.
    return std::clamp(stated, 0, (size - kListDirectoryHeader) / kListDirectoryEntry);
}

// Positions count from 1: entry 1 starts at byte 6 and entry 3 at byte 74. The handle must already
// hold the entry, and the address is good only until the block moves.
uint8_t* EntryAt(Handle d, int32_t i) {
    return reinterpret_cast<uint8_t*>(*d) + kListDirectoryHeader +
           static_cast<size_t>(i - 1) * kListDirectoryEntry;
}

// R2: entry i's name (1-based), at most 31 characters.
void EntryName(Handle d, int32_t i, uint8_t* out) {
    const uint8_t* at = EntryAt(d, i);
    out[0] = std::min<uint8_t>(at[0], kListNameMax);
    std::memcpy(out + 1, at + 1, out[0]);
}

int16_t EntryId(Handle d, int32_t i) {
    return LoadS16BE(EntryAt(d, i) + kListDirectoryIdInEntry);
}

// A null name is copied as an empty one. The output needs max + 1 bytes, and what lies after the
// copied characters is left as it was.
void CopyName(const uint8_t* name, int32_t max, uint8_t* out) {
    out[0] = name ? std::min<uint8_t>(name[0], static_cast<uint8_t>(max)) : 0;
    if (out[0]) std::memcpy(out + 1, name + 1, out[0]);
}

// The directory made afresh when the structure has none (or one too short to be one).
Handle NewDirectory() {
    Handle d = NewHandleClear(kListDirectoryShortest);
    if (!d) return nullptr;
    PseudoAddResource(d, kListDirectoryType, kListDirectoryId);
    // Until the file has accepted the handle it is still ours, so a refusal frees it here.
    if (gPseudoLastError != noErr) {
        DisposeHandle(d);
        return nullptr;
    }
    return d;
}

// An id no 'List' resource has, for 0 and -1 and for an id already taken.
int16_t FreeListId(int16_t id) {
    if (id == 0 || id == -1) return PseudoUnique1ID(kListResourceType);
    if (Handle taken = PseudoGet1Resource(kListResourceType, id)) {
        // The resource was fetched just to learn whether the id is taken, so it is made purgeable
        // again.
        PseudoPurgeableResource(taken);
        UseStructure();
        return PseudoUnique1ID(kListResourceType);
    }
    return id;
}

bool Designated() {
    return GetCurrentProcessSlot() == kDesignatedProcessNumber;
}

bool FieldTaken(Handle descriptor, int32_t field) {
    return Designated() || (FieldAttributes(descriptor, field) & kFieldHidden) == 0;
}

// The count is raised before the write, so the first value lands at byte 2 and entry 0 keeps its
// zero. The list must have room for count + 1 values.
void AppendEntry(Handle list, int16_t* count, int16_t value) {
    ++*count;
    Store16Native(reinterpret_cast<uint8_t*>(*list) + static_cast<size_t>(*count) * 2,
                  static_cast<uint16_t>(value));
}

// Appends table t's field list to the entries when it is to be kept; frees it otherwise.
void KeepTableList(Handle lists, int16_t* count, int16_t t, Handle fields, int16_t fieldCount,
                   bool keep) {
    // The field list is taken over in either case: it is freed here or its reference goes into the
    // entries, so the caller must not free it.
    if (!keep || !fields) {
        if (fields) DisposeHandle(fields);
        return;
    }
    uint8_t* entry = reinterpret_cast<uint8_t*>(*lists) + static_cast<size_t>(*count) * 8;
    Store16Native(entry, static_cast<uint16_t>(t));
    Store16Native(entry + 2, static_cast<uint16_t>(fieldCount));
    Store32Native(entry + 4, ToRef32(fields));
    ++*count;
}

} // namespace

int32_t CountListEntries() {
    return EntriesOf(Directory());
}

int16_t FindListIdByName(const uint8_t* name) {
    Handle d = Directory();
    uint8_t wanted[256] = {0};
    // The wanted name is cut just as stored names are, so a 40-character name still finds the list
    // added under it.
    CopyName(name, kListNameMax, wanted);
    const int32_t count = EntriesOf(d);
    for (int32_t i = 1; i <= count; ++i) {
        uint8_t own[256] = {0};
        EntryName(d, i, own);
        if (CompareNameStrings(own, wanted) == 0) return EntryId(d, i);
    }
    // This cannot be mistaken for a list added here, because AddListResource replaces an id of -1
    // before storing it.
    return -1;
}

int32_t FindListIndexById(int16_t id) {
    Handle d = Directory();
    const int32_t count = EntriesOf(d);
    for (int32_t i = 1; i <= count; ++i)
        if (EntryId(d, i) == id) return i;
    return 0;
}

void GetListNameById(int16_t id, uint8_t* name) {
    name[0] = 0;
    // The lookups below make the structure current, so the caller's file is noted first and put
    // back at the end.
    const int16_t current = PseudoCurResFile();
    if (const int32_t index = FindListIndexById(id)) EntryName(Directory(), index, name);
    PseudoUseResFile(current);
}

Handle GetListResource(uint8_t* name, int16_t* id, bool* flag) {
    if (flag) *flag = false;
    if (!name || !id || !UseStructure()) return nullptr;
    if (name[0] == 0) {
        // A missing entry leaves the name empty, but the resource is still asked for by its id.
        if (const int32_t index = FindListIndexById(*id)) EntryName(Directory(), index, name);
        UseStructure();
        return PseudoGet1Resource(kListResourceType, *id);
    }
    const int16_t found = FindListIdByName(name);
    if (found == -1) {
        *id = 0;
        return nullptr;
    }
    *id = found;
    UseStructure();
    return PseudoGet1Resource(kListResourceType, found);
}

void AddListResource(Handle data, const uint8_t* name, int16_t id, int16_t* index) {
    if (index) *index = 0;
    Handle d = Directory();
    // Directory also answers null when no structure is open; asking again tells that case from a
    // missing directory, which can be made.
    if (!d && UseStructure()) d = NewDirectory();
    if (!d) return;
    const int32_t count = EntriesOf(d);
    // With 2 lists this asks for 3 * 34 + 10 = 112 bytes, of which the header and 3 entries take
    // 108.
    SetHandleSize(d, (count + 1) * kListDirectoryEntry + kListDirectoryShortest);
    if (MemError() != noErr) return;
    UseStructure();
    id = FreeListId(id);
    UseStructure();
    PseudoAddResource(data, kListResourceType, id);
    // The count has not been touched yet, so a refused resource leaves no entry that names it.
    if (gPseudoLastError != noErr) return;
    // The address is taken only now, after the resize and the resource calls, since the block may
    // have moved.
    uint8_t* bytes = reinterpret_cast<uint8_t*>(*d);
    // Built on the entries really held: a directory that stated 5 but held 2 now states 3.
    Store16BE(bytes, static_cast<uint16_t>(count + 1));
    Store32BE(bytes + kDirectoryCounter,
              static_cast<uint32_t>(LoadS32BE(bytes + kDirectoryCounter) + 1));
    uint8_t* entry = EntryAt(d, count + 1);
    std::memset(entry, 0, kListDirectoryEntry);
    CopyName(name, kListNameMax, entry);
    Store16BE(entry + kListDirectoryIdInEntry, static_cast<uint16_t>(id));
    if (index) *index = static_cast<int16_t>(count + 1);
    // The directory was edited in place, so it has to be marked as changed before the file is
    // updated.
    PseudoChangedResource(d);
    if (CPseudoResFile* structure = GetPseudoStructureFile())
        (void)PseudoUpdateResFile(structure->GetFileRef());
}

// --- the 'List' stream ---

OSErr IListResourceStreams::SaveHierListAsResource(int16_t, HListRecord*) {
    return paramErr;
}

OSErr IListResourceStreams::WriteHierListItems(ValueStream*, HListItem**) {
    return paramErr;
}

HListItem** IListResourceStreams::ReadHierListItems(ValueStream*, HListItem*** last, OSErr* error) {
    // Both outputs are set even though nothing is read, so a caller does not go on with old
    // values.
    if (last) *last = nullptr;
    if (error) *error = paramErr;
    return nullptr;
}

void SetListResourceStreams(IListResourceStreams* streams) {
    gStreams.Install(streams);
}

OSErr SaveHierListAsResource(int16_t id, HListRecord* list) {
    return gStreams.Get().SaveHierListAsResource(id, list);
}

OSErr WriteHierListItems(ValueStream* stream, HListItem** first) {
    return gStreams.Get().WriteHierListItems(stream, first);
}

HListItem** ReadHierListItems(ValueStream* stream, HListItem*** last, OSErr* error) {
    return gStreams.Get().ReadHierListItems(stream, last, error);
}

// --- field lists ---

void BuildFieldList(Handle descriptor, Handle* fieldList, int16_t* count, bool titlesOrder) {
    *fieldList = nullptr;
    *count = 0;
    // A null descriptor counts as a table without fields and gives a list of just the unused entry
    // 0.
    const int16_t fields = descriptor ? DescriptorFieldCount(descriptor) : 0;
    Handle list = NewHandleClear((int32_t{fields} + 1) * 2);
    if (!list) return;
    const DataFileContext* db = GetOpenDataFile();
    Handle titles = titlesOrder && db ? FindTableTitleEntry(*db, descriptor, kTitlesMode) : nullptr;
    // -1 means no titles entry and selects the plain order; an entry with 0 fields is still
    // followed and gives an empty list.
    const int32_t titled = titles ? TitleEntryFieldCount(titles) : -1;
    if (titled >= 0) {
        // The count is held to the table's fields because the list has room for no more, even if
        // the titles repeat a field. With 3 fields, titles of 2, 9, 2, 1 give 2, 2, 1.
        for (int32_t i = 1; i <= titled && *count < fields; ++i) {
            uint8_t title[32] = {0};
            const int16_t f = GetTitleEntryField(titles, i, title);
            if (f >= 1 && f <= fields && FieldTaken(descriptor, f)) AppendEntry(list, count, f);
        }
    } else {
        for (int16_t f = 1; f <= fields; ++f)
            if (FieldTaken(descriptor, f)) AppendEntry(list, count, f);
    }
    *fieldList = list;
}

void BuildTableFieldLists(Handle* lists, int16_t* count, bool titlesOrder) {
    *lists = nullptr;
    *count = 0;
    const DataFileContext* db = GetOpenDataFile();
    if (!db) return;
    const StructureNames names = StructureNamesOf(*db, 0);
    const int16_t tables = StructureTableCount(&names);
    const int32_t entries = titlesOrder ? CountTitleEntries(*db, kTitlesMode) : 0;
    // Room for the larger of the two numbers, as either branch below may fill it: 10 tables and 4
    // titles entries take 80 bytes.
    Handle out = NewHandleClear(std::max<int32_t>(tables, entries) * kTableFieldListEntry);
    if (!out) return;
    Handle fields = nullptr;
    int16_t fieldCount = 0;
    if (entries > 0) {
        for (int32_t i = 0; i < entries; ++i) {
            Handle descriptor = TitleEntryDescriptor(GetTitleEntry(*db, kTitlesMode, i));
            if (!descriptor) continue;
            const int16_t t = DescriptorTableNumber(descriptor);
            BuildFieldList(descriptor, &fields, &fieldCount, true);
            // The field list is already built at this point; KeepTableList frees it when the table
            // turns out to be hidden.
            const bool hidden = TableIsInvisible(t) || TableHasOnlySubtableFields(db, t);
            KeepTableList(out, count, t, fields, fieldCount, !hidden || Designated());
        }
    } else {
        for (int16_t t = 1; t <= tables; ++t) {
            if (TableIsInvisible(t) && !Designated()) continue;
            BuildFieldList(StructureTableDescriptor(&names, t), &fields, &fieldCount, false);
            // Here a table with no field taken is left out, whereas the titles order above keeps
            // one that is not hidden.
            KeepTableList(out, count, t, fields, fieldCount, fieldCount > 0);
        }
    }
    *lists = out;
}

void DisposeTableFieldLists(Handle lists, int16_t count) {
    if (!lists) return;
    // The entries read are held to what the handle contains, so a count that is too large does not
    // lead past its end.
    const int32_t held = static_cast<int32_t>(GetHandleSize(lists)) / kTableFieldListEntry;
    for (int32_t i = 0; i < std::min<int32_t>(count, held); ++i) {
        const uint8_t* entry = reinterpret_cast<const uint8_t*>(*lists) + i * kTableFieldListEntry;
        if (Handle fields = static_cast<Handle>(FromRef32(LoadU32Native(entry + 4))))
            DisposeHandle(fields);
    }
    // Freed last, because the references to the field lists are read out of it.
    DisposeHandle(lists);
}
