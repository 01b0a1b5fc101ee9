// Per-process information on the fields of a table: the per-field information block of each
// table state, the automatic relation rules that read it, the walk through subtables, and the
// table's sort criteria.
//
// Per-field information block (an in-memory record, host order, handles as 32-bit references),
// one per process and table, and for a subtable one per subtable field, reached through its
// owner's block:
//   header, 46 bytes: descriptor handle (4), the table's name (a 32-byte length-byte string),
//   the lines that fit the table's editor rectangle (int16), two list objects of other
//   subsystems (4 + 4)
//   then one 24-byte FieldInfoEntry per field, in field order.
// Rules (checked by CheckTableFieldInfo):
//   P1 the block holds exactly the header and one entry per field of its descriptor.
//   P2 a subtable field's entry holds that field's subtable descriptor and a block of it that
//      keeps these rules; every other entry holds neither.
//   P3 overrides lie in 0 to 2, relation-target answers in 0 to 2.
//
// Sort criterion (6 bytes, host order): direction (byte), kind (byte: 1 field, 0 formula),
// then the field number and its table number (int16 each) or a formula handle (32-bit).
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <string>

#include "storage/records/TableRecordState.h"

struct DataFileContext;

#pragma pack(push, 2)
struct FieldInfoHeader {
    uint32_t fDescriptor;
    uint8_t fTableName[32];
    int16_t fEditorLines;
    uint32_t fLists[2];
};
static_assert(sizeof(FieldInfoHeader) == 46, "the information block's header");

struct FieldInfoEntry {
    // Subtable fields: the subtable's descriptor and its own information block.
    uint32_t fSubtableDescriptor;
    uint32_t fSubtableInfo;
    // Subtable fields: the current sub-record (a RecordBuffer) and two change counters.
    uint32_t fCurrentSubrecord;
    int32_t fChangeCounters[2];
    // kOverride…
    uint8_t fManyToOne;
    uint8_t fOneToMany;
    // kTarget…
    uint8_t fTargetAnswer;
    uint8_t fUnused;
};
static_assert(sizeof(FieldInfoEntry) == 24, "the information block's entry");
#pragma pack(pop)

// Relation overrides of a process.
constexpr uint8_t kOverrideAsStructure = 0;
constexpr uint8_t kOverrideManual = 1;
constexpr uint8_t kOverrideAutomatic = 2;
// The relation-target answer.
constexpr uint8_t kTargetUnknown = 0;
constexpr uint8_t kTargetNoAutomatic = 1;
constexpr uint8_t kTargetAutomatic = 2;

constexpr int32_t kSortCriterionSize = 6;
constexpr uint8_t kSortKindFormula = 0;
constexpr uint8_t kSortKindField = 1;

// --- information blocks ---

// A new block for the descriptor (and, recursively, its subtables), zeroed, with the table's
// name (a length-byte string, or null for none); null when memory runs short, with nothing left
// allocated.
Handle NewTableFieldInfo(Handle descriptor, const uint8_t* tableName);
// Frees the block and its subtables' blocks; null does nothing.
void DisposeTableFieldInfo(Handle info);
// The entries the block holds (0 for null).
int32_t FieldInfoCount(Handle info);
Handle FieldInfoDescriptor(Handle info);
// Entry n (1-based) or null; valid until memory moves.
FieldInfoEntry* GetFieldInfoEntry(Handle info, int32_t n);

struct FieldInfoRuleBreak {
    std::string fRule; // "P1" … "P3"
    std::string fWhere;
};
bool CheckTableFieldInfo(Handle info, FieldInfoRuleBreak* found);

// The running process's block of the descriptor: of its table state for a table, found below
// the tables' blocks for a subtable (FindSubtableFieldInfo); null when the process has no table
// states or nothing holds it.
Handle GetTableFieldInfo(const DataFileContext& db, Handle descriptor);
// The block of subtable s below descriptor d whose block is dInfo: depth first over d's subtable
// fields in order; null when d has no subtable fields or s lies under none of them.
Handle FindSubtableFieldInfo(Handle d, Handle dInfo, Handle s);

// For every subtable field at every depth below d, in the running process's blocks: the current
// sub-record becomes 0 and both change counters rise by 1.
void ResetSubtableStates(const DataFileContext& db, Handle d);

// --- automatic relations ---

// True when the running process's switch for the direction is on; else by its override (2
// automatic, 1 manual); else by the structure's flag.
bool IsRelationAutoManyToOne(const DataFileContext& db, Handle d, int32_t n);
bool IsRelationAutoOneToMany(const DataFileContext& db, Handle d, int32_t n);
// Whether an automatic one-to-many relation ends at field n of table t; true for a table
// outside 1 to the table count. The answer of a search is cached in t's block.
bool HasAutoRelationTo(const DataFileContext& db, int16_t t, int32_t n);
// For a field with a relation (not a picture, not a subtable): a non-zero argument v sets the
// override to v - 1; when the one-to-many override changes, the target field's answer in the
// target table's block is reset (or set to automatic). False for a field without a relation.
[[nodiscard]] bool SetFieldRelationOverrides(Handle info, int32_t n, int16_t manyToOne,
                                             int16_t oneToMany);
void SetTableRelationOverrides(Handle info, int16_t manyToOne, int16_t oneToMany);

// --- sort criteria of the running process's table state ---

// Empties criteria (disposing formula handles and the entries) and clears replace-on-next.
void DisposeSortCriteria(TableSortCriteria* sort);

// Empties the criteria of table t (disposing formula handles) and clears replace-on-next.
void DisposeTableCachedItems(int16_t t);
// Appends a criterion to table t's list (emptied first when replace-on-next is set); a field
// criterion on a text, picture, subtable or BLOB field is ignored. A formula handle passes to
// the list; false when it could not be stored (no table state, no memory): it stays the caller's.
[[nodiscard]] bool AddSortCriterion(const DataFileContext& db, int16_t t, uint8_t direction,
                                    uint8_t kind, int16_t field, int16_t tableOfField,
                                    Handle formula);
