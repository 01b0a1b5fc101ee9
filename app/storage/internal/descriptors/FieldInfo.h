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

#include "storage/Tables.h"

struct DataFileContext;

#pragma pack(push, 2)
struct FieldInfoHeader {
    uint32_t fDescriptor;
    uint8_t fTableName[32];
    int16_t fEditorLines;
    uint32_t fLists[2];
};
static_assert(sizeof(FieldInfoHeader) == 46, "the information block's header");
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

struct FieldInfoRuleBreak {
    std::string fRule; // "P1" … "P3"
    std::string fWhere;
};
bool CheckTableFieldInfo(Handle info, FieldInfoRuleBreak* found);

// --- automatic relations ---

// --- sort criteria of the running process's table state ---
