/*
 * Turns names into numbers for project methods and plug-in routines, and finds the application's
 * own methods by name, loading their lines on demand. One shared state block holds the borrowed
 * project list, the sorted position indexes, the cached dialog list, and the installed plug-in
 * tables and parser. Project method and routine lookups bisect an index when there is one and
 * otherwise walk the records; application lists are sorted in place and bisected directly.
 * Installing another project list or other plug-in tables drops the indexes over the earlier ones.
 * Method and routine numbers are 1-based with 0 for not found, while the indexes store 0-based
 * positions.
 */
#include "language/MethodLookup.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/TextUtils.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "language/LanguageNames.h"
#include "language/Modules.h"
#include "language/PluginTables.h"
#include "language/TokenFormat.h"
#include "shell/helpers/TextComparison.h"
#include "toolbox/core/HandleGuard.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/ServiceSlot.h"
#include "toolbox/core/StoredFields.h"

namespace {

constexpr ResType kMethodListType = 0x54504B7A; // 'TPKz'
constexpr int16_t kMethodListId = 0;
constexpr uint8_t kAtSign = '@';

// The open structure's project method list (the structure's, borrowed) and the indexes over
// it and over the plug-in routines, the plug-in tables and the forms' method parser installed.
struct MethodListState {
    Handle projectMethods = nullptr;
    // 0 whenever projectMethods is null, and never negative. It may still exceed what the handle
    // holds, so lookups pass it through HeldCount before reading records.
    int16_t projectMethodCount = 0;
    // Positions into the project method list: every method, and the current module's.
    Handle allMethodsIndex = nullptr;
    Handle moduleMethodsIndex = nullptr;
    // Null when not built yet or when memory was short; in both cases the next lookup by plain
    // name tries to build it before it falls back to scanning.
    Handle routineNameIndex = nullptr;
    MethodResourceParser methodResourceParser = nullptr;
    ServiceSlot<ILanguagePluginTables> pluginTables;
    // The built-in dialogs' method list, loaded on the first call in a dialog's context.
    Handle dialogMethods = nullptr;
};
MethodListState gMethods;

// Takes the handle by reference so that the owner's field is null afterwards: a second call does
// nothing, and tests such as HasMethodNameIndex can go by the field alone.
void DisposeIfAny(Handle& h) {
    if (h) DisposeHandle(h);
    h = nullptr;
}

// Counts whole records: the integer division drops a partial one at the end, so 100 bytes of
// 44-byte records count as 2. A null handle, or one whose block is gone, counts as none, which
// spares callers their own test.
int32_t RecordsIn(Handle list, int32_t recordSize) {
    if (!list || !*list) return 0;
    return GetHandleSize(list) / recordSize;
}

// The count held to what the list holds.
int32_t HeldCount(Handle list, int32_t count, int32_t recordSize) {
    // A negative count becomes 0, and a count of 10 over a 132-byte list of 44-byte records
    // becomes 3.
    return std::clamp<int32_t>(count, 0, RecordsIn(list, recordSize));
}

// A record's name, its length held to 31.
void RecordName(const uint8_t* record, Str255 out) {
    // The cap keeps the copy inside the record's 32-byte name field, one length byte and 31
    // characters, whatever the stored length byte says.
    const uint8_t length = std::min<uint8_t>(record[0], kProjectMethodNameMax);
    out[0] = length;
    std::memcpy(out + 1, record + 1, length);
}

// Points straight into the handle's block, so the result holds only while that block stays where
// it is: use it at once or under a HandleGuard. The position is not checked here; callers bound it
// first.
const uint8_t* MethodRecord(Handle list, int32_t position) {
    return reinterpret_cast<const uint8_t*>(*list) + position * kProjectMethodEntrySize;
}

// Without a module manager nothing is restricted: every method counts as usable, and the two
// method indexes come out with the same positions.
bool InCurrentModule(Handle list, int32_t position) {
    ModuleMgr* manager = CurrentModuleMgr();
    if (!manager) return true;
    const int16_t id = LoadS16BE(MethodRecord(list, position) + kProjectMethodIdOffset);
    return manager->IsResourceUsable(kMethodResourceType, id);
}

// The answer describes the list's entry relative to `name`: kCompareSmaller means the entry sorts
// before it. The entry is copied out first so that its length is capped before the comparison
// reads it.
uint8_t CompareMethodName(Handle list, int32_t position, ConstStr255Param name) {
    Str255 entry;
    RecordName(MethodRecord(list, position), entry);
    return CompareNameStrings(entry, name);
}

// The positions of the list sorted by name, each kept when `keep` says so; null when memory
// runs short. The list does not move meanwhile: nothing here allocates in the arena once the
// block is made.
template <typename Keep> Handle SortedPositions(Handle list, int32_t count, Keep keep) {
    // Sized as if every position were kept, since the number that passes `keep` is known only
    // after the loop.
    Handle index = NewHandle(count * Size(sizeof(int16_t)));
    if (!index) return nullptr;
    int32_t used = 0;
    {
        HandleGuard lockList(list);
        // `positions` points into this block through the whole sort. The inner scope ends both
        // guards before SetHandleSize resizes the block.
        HandleGuard lockIndex(index);
        auto* positions = reinterpret_cast<int16_t*>(*index);
        for (int32_t i = 0; i < count; ++i)
            if (keep(i)) positions[used++] = static_cast<int16_t>(i);
        // A merge sort stays within the block whatever the comparison answers.
        std::stable_sort(positions, positions + used, [list](int16_t a, int16_t b) {
            Str255 nameB;
            RecordName(MethodRecord(list, b), nameB);
            return CompareMethodName(list, a, nameB) == kCompareSmaller;
        });
    }
    // The searches take the number of entries from the block's size, so slots left over from
    // rejected positions would be read as positions if they were not cut off.
    SetHandleSize(index, used * Size(sizeof(int16_t)));
    return index;
}

// Binary search of `name` in an index over the list; the method number or 0.
int16_t SearchMethodIndex(Handle list, Handle index, ConstStr255Param name) {
    const int32_t entries = GetHandleSize(index) / Size(sizeof(int16_t));
    const int32_t records = RecordsIn(list, kProjectMethodEntrySize);
    // The range is half-open: a match can only lie from low up to, not including, high. With 5
    // entries the first probe is 2; an entry greater than the name leaves 0 and 1, a smaller one
    // leaves 3 and 4.
    int32_t low = 0;
    int32_t high = entries;
    while (low < high) {
        const int32_t middle = (low + high) / 2;
        const int16_t position = reinterpret_cast<const int16_t*>(*index)[middle];
        // An index entry that does not fit the list ends the search as not found, before
        // CompareMethodName would read outside the block.
        if (position < 0 || position >= records) return 0;
        const uint8_t order = CompareMethodName(list, position, name);
        if (order == kCompareEqual) return static_cast<int16_t>(position + 1);
        if (order == kCompareGreater)
            high = middle;
        else
            low = middle + 1;
    }
    return 0;
}

// --- routines ---

int16_t RoutineCount() {
    return std::max<int16_t>(LanguagePluginTables().CountRoutines(), 0);
}

// Takes a 0-based position, as the index stores it, and adds 1 because the plug-in tables number
// routines from 1. The plug-in that GetRoutine reports is not needed here.
bool RoutineName(int16_t position, Str255 name, bool upperCase) {
    int16_t plugin = 0;
    name[0] = 0;
    if (!LanguagePluginTables().GetRoutine(static_cast<int16_t>(position + 1), name, &plugin))
        return false;
    if (upperCase) UpperString(name, true);
    return true;
}

// Call only while routineNameIndex is null: the field is overwritten without disposing of what it
// held. False means the block could not be allocated, and the field is then left alone.
bool BuildRoutineNameIndex() {
    const int16_t count = RoutineCount();
    Handle index = NewHandle(count * Size(sizeof(int16_t)));
    if (!index) return false;
    int32_t used = 0;
    {
        HandleGuard lock(index);
        auto* positions = reinterpret_cast<int16_t*>(*index);
        // The names are read once; the sort compares the copies.
        std::vector<std::array<uint8_t, 256>> names(static_cast<size_t>(count));
        // Copies are stored by routine position, not in the order they are kept, so the comparison
        // can use an index entry directly as a subscript. Routines named "B", "", "@x" and "A"
        // keep positions 0 and 3, which sort to 3, 0.
        for (int16_t i = 0; i < count; ++i) {
            uint8_t* name = names[i].data();
            if (RoutineName(i, name, false) && name[0] > 0 && name[1] != kAtSign)
                positions[used++] = i;
        }
        std::stable_sort(positions, positions + used, [&names](int16_t a, int16_t b) {
            return CompareNameStrings(names[a].data(), names[b].data()) == kCompareSmaller;
        });
    }
    SetHandleSize(index, used * Size(sizeof(int16_t)));
    gMethods.routineNameIndex = index;
    return true;
}

// Needs routineNameIndex to be built. The index holds positions alone, so each probe asks the
// plug-in tables for the name again; if they cannot supply one, the search ends with 0.
int16_t SearchRoutineIndex(ConstStr255Param name, bool upperCase) {
    const int32_t entries = GetHandleSize(gMethods.routineNameIndex) / Size(sizeof(int16_t));
    int32_t low = 0;
    int32_t high = entries;
    while (low < high) {
        const int32_t middle = (low + high) / 2;
        const int16_t position =
            reinterpret_cast<const int16_t*>(*gMethods.routineNameIndex)[middle];
        Str255 entry;
        if (!RoutineName(position, entry, upperCase)) return 0;
        const uint8_t order = CompareNameStrings(entry, name);
        if (order == kCompareEqual) return static_cast<int16_t>(position + 1);
        if (order == kCompareGreater)
            high = middle;
        else
            low = middle + 1;
    }
    return 0;
}

// Fallback for when the index block cannot be allocated. It goes in table order, so of several
// routines with an equal name the lowest number is returned.
int16_t ScanRoutines(ConstStr255Param name, bool upperCase) {
    const int16_t count = RoutineCount();
    for (int16_t i = 0; i < count; ++i) {
        Str255 entry;
        // The routines the index leaves out stay out of reach by name here too.
        if (!RoutineName(i, entry, upperCase) || entry[0] == 0 || entry[1] == kAtSign) continue;
        if (entry[0] > kProjectMethodNameMax) entry[0] = kProjectMethodNameMax;
        if (CompareNameStrings(entry, name) == kCompareEqual) return static_cast<int16_t>(i + 1);
    }
    return 0;
}

// Works in two steps: the identifier, with the module's key when there is one, selects the
// plug-in, then the index is added to that plug-in's routineBase to give the routine number.
int16_t ResolveEncodedRoutine(const EncodedReference& reference) {
    const int16_t identifier = reference.first;
    const int16_t index = reference.second;
    int16_t plugin = 0;
    if (reference.hasModule) {
        const int16_t module = reference.module;
        int16_t key = -1;
        // The key is set to -1 again after a failed GetModuleKey, so nothing the call may have
        // left in it is used. Here -1 is a key that must match exactly, unlike kAnyModuleKey (-2),
        // which accepts any plug-in with the identifier.
        if (module < 0 || module >= LanguagePluginTables().CountModules() ||
            !LanguagePluginTables().GetModuleKey(module, &key))
            key = -1;
        plugin = FindPluginEntry(identifier, key);
    } else {
        plugin = FindPluginById(identifier);
    }
    PluginTableEntry entry;
    if (plugin == 0 || !LanguagePluginTables().GetPlugin(plugin, &entry)) return 0;
    // Added in 32 bits so that a large base and index cannot wrap into the valid range: 32767 + 1
    // stays 32768 and is rejected by the next test.
    const int32_t routine = int32_t{entry.routineBase} + index;
    // The owner is read only for a routine the table has.
    if (routine < 1 || routine > RoutineCount()) return 0;
    Str255 routineName;
    int16_t owner = 0;
    if (!LanguagePluginTables().GetRoutine(static_cast<int16_t>(routine), routineName, &owner))
        return 0;
    // An index past the plug-in's own routines lands on those of another. With base 10 and three
    // routines, index 5 gives routine 15, whose owner differs, so the answer is 0.
    return owner == plugin ? static_cast<int16_t>(routine) : 0;
}

// --- the application method list ---

uint8_t* ApplicationRecord(Handle list, int32_t position) {
    // Writable, unlike MethodRecord, because FindApplicationMethod stores loaded lines back into
    // the record. The same limit applies: the pointer is good only until the block moves.
    return reinterpret_cast<uint8_t*>(*list) + position * kApplicationMethodRecordSize;
}

// --- the lookups of the tokenizers ---

int32_t FindUsableProjectMethod(const uint8_t* name, uint8_t* spelled) {
    // The name is looked up among all modules' methods, and the module test is then made on the
    // method found. `spelled`, when given, receives the name as the list holds it and needs room
    // for 32 bytes.
    Handle list = gMethods.projectMethods;
    const int16_t method = FindProjectMethodByName(list, gMethods.projectMethodCount, name, true);
    if (method == 0 || !InCurrentModule(list, method - 1)) return 0;
    if (spelled) RecordName(MethodRecord(list, method - 1), spelled);
    return method;
}

int32_t ResolveRoutinePayload(const uint8_t* payload) {
    return ResolveExternalRoutine(payload, false);
}

// The three outputs are optional and are written only after both table lookups succeed, so a false
// result leaves them as they were.
bool RoutineInfo(int32_t routine, uint8_t* name, int16_t* pluginId, int16_t* index) {
    if (routine < 1 || routine > RoutineCount()) return false;
    Str255 routineName;
    int16_t plugin = 0;
    PluginTableEntry entry;
    if (!LanguagePluginTables().GetRoutine(static_cast<int16_t>(routine), routineName, &plugin) ||
        !LanguagePluginTables().GetPlugin(plugin, &entry))
        return false;
    // Copies the length byte and the characters it counts, not the whole Str255, so the caller's
    // buffer needs only that much room.
    if (name) std::memcpy(name, routineName, size_t{routineName[0]} + 1);
    if (pluginId) *pluginId = entry.identifier;
    // The inverse of the sum in ResolveEncodedRoutine: routine 12 of a plug-in with base 10 has
    // index 2.
    if (index) *index = static_cast<int16_t>(routine - entry.routineBase);
    return true;
}

// Has static storage, so the pointer given to SetLanguageNameLookups stays valid for as long as
// the program runs. The functions are matched to the members by position.
constexpr LanguageNameLookups kMethodNameLookups = {FindUsableProjectMethod, ResolveRoutinePayload,
                                                    RoutineInfo};

} // namespace

void InstallMethodNameLookups() {
    SetLanguageNameLookups(&kMethodNameLookups);
}

void SetProjectMethodList(Handle methods, int16_t count) {
    gMethods.projectMethods = methods;
    gMethods.projectMethodCount = methods ? std::max<int16_t>(count, 0) : 0;
    // Positions in the old indexes mean nothing in the new list. Passing false leaves both
    // unbuilt, so lookups scan until BuildMethodNameIndex is called with true.
    BuildMethodNameIndex(false);
}

Handle ProjectMethodList() {
    return gMethods.projectMethods;
}

int16_t ProjectMethodCount() {
    return gMethods.projectMethodCount;
}

// The indexes are a snapshot: names are sorted, and InCurrentModule is asked, at build time. After
// a change to the list's records or to the current module they must be built again or dropped.
void BuildMethodNameIndex(bool build) {
    DisposeIfAny(gMethods.allMethodsIndex);
    DisposeIfAny(gMethods.moduleMethodsIndex);
    // Comes after both disposals, so a call that cannot build still leaves no outdated index
    // behind.
    if (!build || !gMethods.projectMethods || !*gMethods.projectMethods) return;
    const int32_t count =
        HeldCount(gMethods.projectMethods, gMethods.projectMethodCount, kProjectMethodEntrySize);
    Handle list = gMethods.projectMethods;
    gMethods.allMethodsIndex = SortedPositions(list, count, [](int32_t) { return true; });
    if (gMethods.allMethodsIndex)
        gMethods.moduleMethodsIndex =
            SortedPositions(list, count, [list](int32_t i) { return InCurrentModule(list, i); });
    if (!gMethods.allMethodsIndex || !gMethods.moduleMethodsIndex) {
        DisposeIfAny(gMethods.allMethodsIndex);
        DisposeIfAny(gMethods.moduleMethodsIndex);
    }
}

bool HasMethodNameIndex() {
    return gMethods.allMethodsIndex && gMethods.moduleMethodsIndex;
}

int16_t FindProjectMethodByName(Handle list, int16_t count, ConstStr255Param name,
                                bool allModules) {
    if (!list || !*list || !name) return 0;
    // An index stands in only for the exact list and count it was built over. The last test sends
    // a count larger than the list to the scan: 10 over a block of 8 records is scanned as 8.
    if (list == gMethods.projectMethods && count == gMethods.projectMethodCount &&
        HasMethodNameIndex() && count == HeldCount(list, count, kProjectMethodEntrySize))
        return SearchMethodIndex(
            list, allModules ? gMethods.allMethodsIndex : gMethods.moduleMethodsIndex, name);
    const int32_t held = HeldCount(list, count, kProjectMethodEntrySize);
    for (int32_t i = 0; i < held; ++i) {
        // Tested before the name, so a method of another module cannot hide a later one of the
        // same name that is usable.
        if (!allModules && !InCurrentModule(list, i)) continue;
        if (CompareMethodName(list, i, name) == kCompareEqual) return static_cast<int16_t>(i + 1);
    }
    return 0;
}

int16_t FindProjectMethodByResourceId(Handle list, int16_t count, int16_t resourceId) {
    // A null list holds 0 records, so the loop is skipped and the answer is 0 without a separate
    // null test.
    const int32_t held = HeldCount(list, count, kProjectMethodEntrySize);
    for (int32_t i = 0; i < held; ++i)
        if (LoadS16BE(MethodRecord(list, i) + kProjectMethodIdOffset) == resourceId)
            return static_cast<int16_t>(i + 1);
    return 0;
}

int16_t ProjectMethodResourceId(Handle list, int16_t count, int16_t method) {
    if (method < 1 || method > HeldCount(list, count, kProjectMethodEntrySize)) return 0;
    // Method numbers start at 1 and records at 0: method 3 has its id at byte 2 * 44 + 32 = 120.
    return LoadS16BE(MethodRecord(list, method - 1) + kProjectMethodIdOffset);
}

int16_t ProjectMethodGroup(Handle list, int16_t count, int16_t method) {
    if (method < 1 || method > HeldCount(list, count, kProjectMethodEntrySize)) return 0;
    return LoadS16BE(MethodRecord(list, method - 1) + kProjectMethodGroupOffset);
}

void GetProjectMethodName(Handle list, int16_t count, int16_t method, Str255 name) {
    name[0] = 0;
    if (method < 1 || method > HeldCount(list, count, kProjectMethodEntrySize)) return;
    RecordName(MethodRecord(list, method - 1), name);
}

int16_t FindPluginEntry(int16_t identifier, int16_t moduleKey) {
    ILanguagePluginTables& tables = LanguagePluginTables();
    // Counting down makes the first match the last plug-in in table order, so the search can stop
    // there. An entry the tables cannot supply is passed over.
    for (int16_t n = tables.CountPlugins(); n >= 1; --n) {
        PluginTableEntry entry;
        if (!tables.GetPlugin(n, &entry) || entry.identifier != identifier) continue;
        if (moduleKey == kAnyModuleKey || entry.moduleKey == moduleKey) return n;
    }
    return 0;
}

int16_t FindPluginById(int16_t identifier) {
    return FindPluginEntry(identifier, kAnyModuleKey);
}

int16_t ResolveExternalRoutine(ConstStr255Param name, bool upperCase) {
    if (!name || RoutineCount() == 0) return 0;
    EncodedReference reference;
    // The encoded form is tested first, as its bytes are not a name to be compared. A reference
    // that resolves to nothing gives 0 and is not tried as a name.
    if (ReadEncodedReference(name, &reference)) return ResolveEncodedRoutine(reference);
    int16_t found = 0;
    if (gMethods.routineNameIndex || BuildRoutineNameIndex())
        found = SearchRoutineIndex(name, upperCase);
    else
        found = ScanRoutines(name, upperCase);
    // Checked against the tables' present count, so that a number they do not have is never handed
    // out.
    return found < 0 || found > RoutineCount() ? 0 : found;
}

void ReleaseRoutineNameIndex() {
    DisposeIfAny(gMethods.routineNameIndex);
}

// Looks only at lists and indexes; installed plug-in tables and an installed method parser do not
// count against the start state.
bool MethodListAtStart() {
    return !gMethods.projectMethods && gMethods.projectMethodCount == 0 &&
           !gMethods.dialogMethods && !gMethods.allMethodsIndex && !gMethods.moduleMethodsIndex &&
           !gMethods.routineNameIndex;
}

bool HasRoutineNameIndex() {
    return gMethods.routineNameIndex != nullptr;
}

void SetMethodResourceParser(MethodResourceParser parser) {
    gMethods.methodResourceParser = parser;
}

Handle LoadApplicationMethodList() {
    Handle resource = GetResource(kMethodListType, kMethodListId);
    if (!resource || !*resource) return nullptr;
    const int32_t count = RecordsIn(resource, kProjectMethodEntrySize);
    // Cleared memory matters: the line count and the lines reference start at 0, which
    // FindApplicationMethod and DisposeApplicationMethodList take to mean not loaded.
    Handle list = NewHandleClear(count * kApplicationMethodRecordSize);
    if (!list) return nullptr;
    {
        // Locked only after the new block has been allocated. Both guards are needed because the
        // loop and the sort work through raw pointers into the two blocks.
        HandleGuard lockResource(resource);
        HandleGuard lockList(list);
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t* from = MethodRecord(resource, i);
            uint8_t* to = ApplicationRecord(list, i);
            Str255 name;
            RecordName(from, name);
            std::memcpy(to, name, size_t{name[0]} + 1);
            // Moved as an unsigned 16-bit pattern, so a negative resource id comes through
            // unchanged.
            Store16BE(to + kApplicationMethodIdOffset, LoadU16BE(from + kProjectMethodIdOffset));
        }
        // Sorted by the comparison the lookup's binary search makes, so that every name it
        // compares equal to lies where the search goes; records move as whole 40-byte units.
        struct Record {
            // A struct of bytes has no padding and an alignment of 1, so it can be laid over the
            // block, and the sort can assign whole records, which a bare array would not allow.
            // The name comes first, so `bytes` serves directly as the string to compare.
            uint8_t bytes[kApplicationMethodRecordSize];
        };
        auto* records = reinterpret_cast<Record*>(*list);
        std::stable_sort(records, records + count, [](const Record& a, const Record& b) {
            return CompareNameStrings(a.bytes, b.bytes) == kCompareSmaller;
        });
    }
    return list;
}

// Line handles obtained from FindApplicationMethod for this list die with it, so none may be in
// use. The caller must also drop its own copy of the list handle, as ForgetDialogMethodList does.
void DisposeApplicationMethodList(Handle list) {
    if (!list) return;
    const int32_t count = RecordsIn(list, kApplicationMethodRecordSize);
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t ref = LoadU32BE(ApplicationRecord(list, i) + kApplicationMethodLinesOffset);
        if (!ref) continue;
        Handle lines = FromRef32As<char*>(ref);
        const int32_t count = GetHandleSize(lines) / int32_t(sizeof(uint32_t));
        // The array's entries are in native byte order, while the record's reference to the array
        // is big-endian, hence the two different loads. Zero entries hold no line and are skipped.
        for (int32_t n = 0; n < count; ++n)
            if (const uint32_t line = LoadU32Native(*lines + n * sizeof(uint32_t)))
                DisposeHandle(FromRef32As<char*>(line));
        // Has to follow the loop, which reads the line references out of this block.
        DisposeHandle(lines);
    }
    DisposeHandle(list);
}

Handle DialogMethodList() {
    if (!gMethods.dialogMethods) gMethods.dialogMethods = LoadApplicationMethodList();
    return gMethods.dialogMethods;
}

// Does no harm when nothing was loaded, since disposing of a null list returns at once. The field
// is cleared so that the next DialogMethodList loads afresh instead of returning a freed handle.
void ForgetDialogMethodList() {
    DisposeApplicationMethodList(gMethods.dialogMethods);
    gMethods.dialogMethods = nullptr;
}

Handle FindApplicationMethod(Handle list, ConstStr255Param name, int16_t* lineCount,
                             int16_t* resourceNumber) {
    if (lineCount) *lineCount = 0;
    if (resourceNumber) *resourceNumber = 0;
    if (!list || !*list || !name) return nullptr;
    int32_t low = 0;
    int32_t high = RecordsIn(list, kApplicationMethodRecordSize);
    int32_t found = -1;
    while (low < high) {
        const int32_t middle = (low + high) / 2;
        const uint8_t order = CompareNameStrings(ApplicationRecord(list, middle), name);
        if (order == kCompareEqual) {
            found = middle;
            break;
        }
        if (order == kCompareGreater)
            high = middle;
        else
            low = middle + 1;
    }
    if (found < 0) return nullptr;
    const int16_t id = LoadS16BE(ApplicationRecord(list, found) + kApplicationMethodIdOffset);
    // Set before the lines are looked at, so a caller still learns the id of a method whose lines
    // cannot be loaded.
    if (resourceNumber) *resourceNumber = id;
    uint32_t lines = LoadU32BE(ApplicationRecord(list, found) + kApplicationMethodLinesOffset);
    // A reference of 0 means the lines were not loaded yet. Since the record is written only after
    // a successful parse, a failed load is tried again on the next call.
    if (!lines && gMethods.methodResourceParser) {
        Handle resource = GetResource(kMethodResourceType, id);
        int16_t count = 0;
        Handle parsed = resource ? gMethods.methodResourceParser(resource, &count) : nullptr;
        if (parsed) {
            // The address is worked out again here because GetResource and the parser can
            // allocate, which may move the list's block.
            uint8_t* record = ApplicationRecord(list, found);
            Store16BE(record + kApplicationMethodLineCountOffset, static_cast<uint16_t>(count));
            Store32BE(record + kApplicationMethodLinesOffset, ToRef32(parsed));
            lines = ToRef32(parsed);
        }
    }
    if (!lines) return nullptr;
    // Read back from the record, so lines parsed just now and lines kept from an earlier call give
    // the count in the same way.
    if (lineCount)
        *lineCount = LoadS16BE(ApplicationRecord(list, found) + kApplicationMethodLineCountOffset);
    // The list keeps ownership of the returned block: the caller must not dispose of it, as
    // DisposeApplicationMethodList will.
    return FromRef32As<char*>(lines);
}

// The plug-in tables (language/PluginTables.h) are installed here, since the routine name index
// over them is this file's.

void SetLanguagePluginTables(ILanguagePluginTables* tables) {
    gMethods.pluginTables.Install(tables);
    // An index over the tables that were there before would name other routines.
    ReleaseRoutineNameIndex();
}

ILanguagePluginTables& LanguagePluginTables() {
    return gMethods.pluginTables.Get();
}
