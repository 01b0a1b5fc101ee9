/*
 * Builds, checks and frees the tree of information blocks that mirrors a table's descriptor and
 * its subtables, and answers from it whether relations run automatically. Each level is a handle
 * whose entries lead to child blocks, so the work recurses by subtable under a depth bound. Blocks
 * in use and sort criteria are reached through the current table state. An automatic relation is
 * decided by the process-wide switch, then the field's override, then the structure's flags.
 * Whether any automatic relation ends at a field is cached in that field's entry, which setting an
 * override updates.
 */
#include "storage/internal/descriptors/FieldInfo.h"

#include <kzmac/MacMemory.h>

#include <cstring>

#include "storage/DataFile.h"
#include "storage/Records.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace {

// A block for three fields takes 46 + 3 * 24 = 118 bytes. FieldInfoCount divides the size back
// into a count, so a block must be allocated with exactly this sum.
constexpr int32_t kHeaderSize = sizeof(FieldInfoHeader);
constexpr int32_t kEntrySize = sizeof(FieldInfoEntry);

Handle Ref(uint32_t ref) {
    return FromRef32As<char*>(ref);
}

FieldInfoHeader* Header(Handle info) {
    return reinterpret_cast<FieldInfoHeader*>(*info);
}

Handle MakeLevel(Handle descriptor, const uint8_t* name, int32_t depth) {
    const int32_t count = DescriptorFieldCount(descriptor);
    // The cleared block is a valid starting state: zero means no child block, an override that
    // follows the structure and a target answer not yet known.
    Handle info = NewHandleClear(kHeaderSize + kEntrySize * count);
    if (!info) return nullptr;
    Header(info)->fDescriptor = ToRef32(descriptor);
    if (name) {
        // The name slot has 32 bytes including the length byte, so a longer name is cut to 31
        // characters.
        const uint8_t length = name[0] > 31 ? 31 : name[0];
        Header(info)->fTableName[0] = length;
        std::memcpy(Header(info)->fTableName + 1, name + 1, length);
    }
    for (int32_t n = 1; n <= count; ++n) {
        Handle sub = SubtableDescriptor(descriptor, n);
        // At the depth bound the entry stays zero, which ends the recursion even if subtable
        // descriptors refer back to each other.
        if (!sub || depth >= kMaxSubtableDepth) continue;
        Handle child = MakeLevel(sub, nullptr, depth + 1);
        if (!child) {
            // The entries not yet filled are still zero, so the half-built block can be freed by
            // the normal path together with the children already attached.
            DisposeTableFieldInfo(info);
            return nullptr;
        }
        // The entry is located after the child is built, because that allocation may move this
        // block and leave an earlier pointer stale.
        FieldInfoEntry* e = GetFieldInfoEntry(info, n);
        e->fSubtableDescriptor = ToRef32(sub);
        e->fSubtableInfo = ToRef32(child);
    }
    return info;
}

void DisposeLevel(Handle info, int32_t depth) {
    if (!info) return;
    const int32_t count = FieldInfoCount(info);
    // The bound matches the one in MakeLevel, so the children it attached are the ones visited
    // here. Children go before their owner, whose entries hold the references to them; the
    // descriptors are left alone.
    for (int32_t n = 1; n <= count && depth < kMaxSubtableDepth; ++n) {
        Handle child = Ref(GetFieldInfoEntry(info, n)->fSubtableInfo);
        if (child) DisposeLevel(child, depth + 1);
    }
    DisposeHandle(info);
}

Handle StateFieldInfo(int16_t t) {
    StorageTableState state;
    if (!StorageAccessServices().CurrentTableState(t, &state) || !state.fFieldInfo) return nullptr;
    return Ref(*state.fFieldInfo);
}

Handle FindBelow(Handle d, Handle dInfo, Handle s, int32_t depth) {
    if (!d || !dInfo || depth >= kMaxSubtableDepth) return nullptr;
    const int32_t count = DescriptorFieldCount(d);
    for (int32_t n = 1; n <= count; ++n) {
        Handle sub = SubtableDescriptor(d, n);
        if (!sub) continue;
        FieldInfoEntry* e = GetFieldInfoEntry(dInfo, n);
        Handle subInfo = e ? Ref(e->fSubtableInfo) : nullptr;
        // Descriptors are matched by handle identity. A match ends the search even when its block
        // is null, so the caller gets null then as well.
        if (sub == s) return subInfo;
        if (Handle found = FindBelow(sub, subInfo, s, depth + 1)) return found;
    }
    return nullptr;
}

// The override of an entry, or as the structure says when there is no entry.
uint8_t OneToManyOverride(Handle info, int32_t n) {
    const FieldInfoEntry* e = GetFieldInfoEntry(info, n);
    return e ? e->fOneToMany : kOverrideAsStructure;
}

// Leaves out the process-wide switch, so that SearchRelationsTo can find an answer that stays
// valid when the switch changes.
bool AutoOneToManyWithoutSwitch(Handle d, Handle info, int32_t n) {
    const uint8_t override = OneToManyOverride(info, n);
    if (override == kOverrideAutomatic) return true;
    if (override == kOverrideManual) return false;
    return (FieldRelationFlags(d, n) & kRelationAutoOneToMany) != 0;
}

// Whether a non-subtable field of d or of its subtables has an automatic one-to-many relation
// that ends at (t, n).
bool SearchRelationsTo(Handle d, Handle info, int16_t t, int32_t n, int32_t depth) {
    if (!d || depth >= kMaxSubtableDepth) return false;
    const int32_t count = DescriptorFieldCount(d);
    for (int32_t f = 1; f <= count; ++f) {
        if (GetFieldType(d, f) == FieldType::kSubtable) {
            const FieldInfoEntry* e = GetFieldInfoEntry(info, f);
            // The subtable's own block goes along, so overrides on subtable fields count too.
            // Without a block the search still runs and goes by the structure's flags.
            if (SearchRelationsTo(SubtableDescriptor(d, f), e ? Ref(e->fSubtableInfo) : nullptr, t,
                                  n, depth + 1))
                return true;
            continue;
        }
        if (FieldRelatedTable(d, f) != t || FieldRelatedField(d, f) != n) continue;
        int16_t path[kMaxRelationPathDepth];
        // A relation that runs along a subtable path does not count, even when its table and field
        // numbers match.
        if (FieldRelationPath(d, f, path) != 0) continue;
        if (AutoOneToManyWithoutSwitch(d, info, f)) return true;
    }
    return false;
}

// Sets the current subrecord of each subtable field to zero and raises both change counters, even
// if the subrecord was zero already, so a comparison with an earlier counter value shows the
// reset.
void ResetLevel(Handle info, int32_t depth) {
    if (!info || depth >= kMaxSubtableDepth) return;
    Handle d = FieldInfoDescriptor(info);
    const int32_t count = FieldInfoCount(info);
    for (int32_t n = 1; n <= count; ++n) {
        if (GetFieldType(d, n) != FieldType::kSubtable) continue;
        FieldInfoEntry* e = GetFieldInfoEntry(info, n);
        e->fCurrentSubrecord = 0;
        ++e->fChangeCounters[0];
        ++e->fChangeCounters[1];
        ResetLevel(Ref(e->fSubtableInfo), depth + 1);
    }
}

// Stops at the first broken rule and passes false up through all levels. The place grows with each
// level, for example "block field 3 field 1", and found may be null if just the answer matters.
bool CheckLevel(Handle info, Handle d, const std::string& where, int32_t depth,
                FieldInfoRuleBreak* found) {
    auto broken = [&](const char* rule, const std::string& what) {
        if (found) {
            found->fRule = rule;
            found->fWhere = where + what;
        }
        return false;
    };
    const int32_t count = DescriptorFieldCount(d);
    // This test must come first: once the size fits the descriptor's count, GetFieldInfoEntry
    // cannot return null in the loop below, where its result is dereferenced directly.
    if (!info || !*info || GetHandleSize(info) != kHeaderSize + kEntrySize * count ||
        FieldInfoDescriptor(info) != d)
        return broken("P1", ": not one entry per field of its descriptor");
    for (int32_t n = 1; n <= count; ++n) {
        const FieldInfoEntry e = *GetFieldInfoEntry(info, n);
        const std::string at = " field " + std::to_string(n);
        Handle sub = SubtableDescriptor(d, n);
        if (sub) {
            if (Ref(e.fSubtableDescriptor) != sub || !e.fSubtableInfo)
                return broken("P2", at + ": no block of its subtable");
            if (depth + 1 >= kMaxSubtableDepth)
                return broken("P2", at + ": subtables nested too deep");
            if (!CheckLevel(Ref(e.fSubtableInfo), sub, where + at, depth + 1, found)) return false;
        } else if (e.fSubtableDescriptor || e.fSubtableInfo) {
            return broken("P2", at + ": a subtable block on another field");
        }
        if (e.fManyToOne > 2 || e.fOneToMany > 2 || e.fTargetAnswer > 2)
            return broken("P3", at + ": an override or answer outside 0 to 2");
    }
    return true;
}

// Frees the formulas as well as the list, since a stored formula belongs to its criterion. It
// leaves fReplaceOnNext alone; the callers clear that themselves.
void EmptyCriteria(TableSortCriteria* sort) {
    Handle entries = Ref(sort->fEntries);
    if (entries) {
        const int32_t count = GetHandleSize(entries) / kSortCriterionSize;
        // Both bounds apply, so neither a count too large for the handle nor spare room behind the
        // last criterion is read as a criterion.
        for (int32_t i = 0; i < count && i < sort->fCount; ++i) {
            const uint8_t* e = reinterpret_cast<const uint8_t*>(*entries) + i * kSortCriterionSize;
            if (e[1] != kSortKindField)
                if (Handle formula = Ref(LoadU32Native(e + 2))) DisposeHandle(formula);
        }
        DisposeHandle(entries);
    }
    sort->fEntries = 0;
    sort->fCount = 0;
}

TableSortCriteria* SortOf(int16_t t) {
    StorageTableState state;
    if (!StorageAccessServices().CurrentTableState(t, &state)) return nullptr;
    return state.fSort;
}

} // namespace

// --- information blocks ---

Handle NewTableFieldInfo(Handle descriptor, const uint8_t* tableName) {
    return MakeLevel(descriptor, tableName, 0);
}

void DisposeTableFieldInfo(Handle info) {
    DisposeLevel(info, 0);
}

int32_t FieldInfoCount(Handle info) {
    if (!info || !*info) return 0;
    const int32_t size = GetHandleSize(info);
    // Whole entries are counted: 118 bytes give (118 - 46) / 24 = 3, and a handle shorter than the
    // header gives 0.
    return size < kHeaderSize ? 0 : (size - kHeaderSize) / kEntrySize;
}

Handle FieldInfoDescriptor(Handle info) {
    if (!info || !*info || GetHandleSize(info) < kHeaderSize) return nullptr;
    return Ref(Header(info)->fDescriptor);
}

// Field numbers start at 1. A null block has a count of 0 and so gives null for every n. The
// pointer leads into the handle's block and must not be kept across a call that can move memory.
FieldInfoEntry* GetFieldInfoEntry(Handle info, int32_t n) {
    if (n < 1 || n > FieldInfoCount(info)) return nullptr;
    return reinterpret_cast<FieldInfoEntry*>(*info + kHeaderSize) + (n - 1);
}

bool CheckTableFieldInfo(Handle info, FieldInfoRuleBreak* found) {
    return CheckLevel(info, FieldInfoDescriptor(info), "block", 0, found);
}

Handle GetTableFieldInfo(const DataFileContext& db, Handle descriptor) {
    if (!descriptor) return nullptr;
    const int16_t number = DescriptorTableNumber(descriptor);
    // A descriptor with a table number leads straight to its state. Otherwise the tables are
    // compared by handle first and their subtables searched after that, because a subtable's block
    // can be reached only through its owner's.
    if (number >= 1) return StateFieldInfo(number);
    const int32_t tables = TableListCount(db.fTableList);
    for (int16_t t = 1; t <= tables; ++t)
        if (TableDescriptorOf(db, t) == descriptor) return StateFieldInfo(t);
    for (int16_t t = 1; t <= tables; ++t)
        if (Handle found =
                FindSubtableFieldInfo(TableDescriptorOf(db, t), StateFieldInfo(t), descriptor))
            return found;
    return nullptr;
}

Handle FindSubtableFieldInfo(Handle d, Handle dInfo, Handle s) {
    return FindBelow(d, dInfo, s, 0);
}

void ResetSubtableStates(const DataFileContext& db, Handle d) {
    ResetLevel(GetTableFieldInfo(db, d), 0);
}

// --- automatic relations ---

bool IsRelationAutoManyToOne(const DataFileContext& db, Handle d, int32_t n) {
    // The process-wide switch outranks even a manual override; the structure's flag counts only
    // when the entry is missing or says to follow the structure.
    if (StorageProcessServices().AllRelationsManyToOne()) return true;
    if (const FieldInfoEntry* e = GetFieldInfoEntry(GetTableFieldInfo(db, d), n)) {
        if (e->fManyToOne == kOverrideAutomatic) return true;
        if (e->fManyToOne == kOverrideManual) return false;
    }
    return (FieldRelationFlags(d, n) & kRelationAutoManyToOne) != 0;
}

bool IsRelationAutoOneToMany(const DataFileContext& db, Handle d, int32_t n) {
    if (StorageProcessServices().AllRelationsOneToMany()) return true;
    return AutoOneToManyWithoutSwitch(d, GetTableFieldInfo(db, d), n);
}

bool HasAutoRelationTo(const DataFileContext& db, int16_t t, int32_t n) {
    const int32_t tables = TableListCount(db.fTableList);
    // A table number outside the list is answered with true, so a caller must not take true as
    // proof that the table exists.
    if (t < 1 || t > tables) return true;
    Handle d = TableDescriptorOf(db, t);
    if (!(FieldRelationFlags(d, n) & kRelationEndsHere)) return false;
    // The switch is tested before the cache and is not written into it, so switching it off brings
    // back the answer found from overrides and flags.
    if (StorageProcessServices().AllRelationsOneToMany()) return true;
    Handle info = StateFieldInfo(t);
    if (const FieldInfoEntry* e = GetFieldInfoEntry(info, n)) {
        if (e->fTargetAnswer == kTargetAutomatic) return true;
        if (e->fTargetAnswer == kTargetNoAutomatic) return false;
    }
    // No cached answer, so all tables and their subtables are searched until one automatic
    // relation is found. The result is stored below, which spares later calls this walk.
    bool found = false;
    for (int16_t u = 1; u <= tables && !found; ++u)
        found = SearchRelationsTo(TableDescriptorOf(db, u), StateFieldInfo(u), t, n, 0);
    if (FieldInfoEntry* e = GetFieldInfoEntry(info, n))
        e->fTargetAnswer = found ? kTargetAutomatic : kTargetNoAutomatic;
    return found;
}

// The arguments count from 1 and are stored from 0: 1 follows the structure, 2 is manual, 3 is
// automatic. Any other value leaves that override unchanged. False means that the field has no
// relation to override or no entry.
bool SetFieldRelationOverrides(Handle info, int32_t n, int16_t manyToOne, int16_t oneToMany) {
    Handle d = FieldInfoDescriptor(info);
    const FieldType type = GetFieldType(d, n);
    if (type == FieldType::kPicture || type == FieldType::kSubtable || FieldRelatedTable(d, n) == 0)
        return false;
    FieldInfoEntry* e = GetFieldInfoEntry(info, n);
    if (!e) return false;
    if (manyToOne >= 1 && manyToOne <= 3) e->fManyToOne = static_cast<uint8_t>(manyToOne - 1);
    if (oneToMany >= 1 && oneToMany <= 3) {
        const uint8_t old = e->fOneToMany;
        const auto now = static_cast<uint8_t>(oneToMany - 1);
        e->fOneToMany = now;
        // Automatic settles the target's answer at once. A change to anything else makes it
        // unknown rather than negative, because another field may still lead there automatically;
        // HasAutoRelationTo then searches again.
        if (now != old || now == kOverrideAutomatic) {
            const int16_t targetField = FieldRelatedField(d, n);
            if (FieldInfoEntry* target =
                    GetFieldInfoEntry(StateFieldInfo(FieldRelatedTable(d, n)), targetField))
                target->fTargetAnswer =
                    now == kOverrideAutomatic ? kTargetAutomatic : kTargetUnknown;
        }
    }
    return true;
}

void SetTableRelationOverrides(Handle info, int16_t manyToOne, int16_t oneToMany) {
    const int32_t count = FieldInfoCount(info);
    for (int32_t n = 1; n <= count; ++n)
        (void)SetFieldRelationOverrides(info, n, manyToOne, oneToMany); // n is within the count
}

// --- sort criteria ---

void DisposeSortCriteria(TableSortCriteria* sort) {
    if (!sort) return;
    EmptyCriteria(sort);
    sort->fReplaceOnNext = 0;
}

void DisposeTableCachedItems(int16_t t) {
    DisposeSortCriteria(SortOf(t));
}

// Once a criterion is stored, the criteria own its formula and dispose of it. When the call
// returns false nothing was stored, so the formula is still the caller's.
bool AddSortCriterion(const DataFileContext& db, int16_t t, uint8_t direction, uint8_t kind,
                      int16_t field, int16_t tableOfField, Handle formula) {
    TableSortCriteria* sort = SortOf(t);
    if (!sort) return false;
    // The old criteria go before the new one is examined, so they are lost even if the new field
    // turns out not to be sortable.
    if (sort->fReplaceOnNext) EmptyCriteria(sort);
    sort->fReplaceOnNext = 0;
    if (kind == kSortKindField) {
        const FieldType type =
            GetFieldType(TableDescriptorOf(db, tableOfField ? tableOfField : t), field);
        // A field that cannot be sorted by is passed over with true, so true does not mean that
        // the count went up.
        if (IsVariableFieldType(type) || type == FieldType::kSubtable) return true;
    }
    Handle entries = Ref(sort->fEntries);
    const int32_t count = sort->fCount < 0 ? 0 : sort->fCount;
    // The count is kept as an int16, so one more criterion would no longer fit.
    if (count >= INT16_MAX) return false;
    if (!entries) {
        entries = NewHandle(kSortCriterionSize);
        if (!entries) return false;
        // The allocation may have moved things, so the state is asked again for its sort record
        // before it is written.
        sort = SortOf(t);
        sort->fEntries = ToRef32(entries);
    } else {
        SetHandleSize(entries, (count + 1) * kSortCriterionSize);
        if (MemError() != noErr) return false;
    }
    sort = SortOf(t);
    // The new criterion follows the existing ones: with two present it starts at byte 2 * 6 = 12
    // and fills bytes 12 to 17.
    uint8_t* e = reinterpret_cast<uint8_t*>(*entries) + count * kSortCriterionSize;
    e[0] = direction;
    e[1] = kind;
    if (kind == kSortKindField) {
        Store16Native(e + 2, static_cast<uint16_t>(field));
        Store16Native(e + 4, static_cast<uint16_t>(tableOfField));
    } else {
        Store32Native(e + 2, ToRef32(formula));
    }
    sort->fCount = static_cast<int16_t>(count + 1);
    return true;
}
