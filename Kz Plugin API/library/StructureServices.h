// The host's structure services and the block helpers that both generations of the table and
// field functions share.
#pragma once

#include "LibraryState.h"

namespace kzpa::structure {

enum StructureService : int32_t {
    kCountTablesService = 9,
    kCountFieldsService = 10,
    kTableInfoService = 11,
    kFieldInfoService = 12,
    kFieldPopupService = 48,
    kTableAndFieldPopupService = 49,
    kTableAndFieldNumbersService = 50,
    kFieldListService = 131,
    kUpdateCacheService = 146,
    kCreateTableService = 167,
    kVirtualStructureDefinedService = 301,
    kTrueTableNumberService = 302,
    kTrueFieldNumberService = 303,
    kVirtualTableNumberService = 382,
    kVirtualFieldNumberService = 383,
    kTemplateNamesService = 593,
};

// A block naming a table and a field, with the library's numbering in fParam4.
template <class Block> Block StructureBlock(int16_t table, int16_t field = 0) {
    Block block = kzpa::NewBlockOf<Block>();
    EngineBlock& older = kzpa::Older(block);
    older.fTable = table;
    older.fField = field;
    older.fParam4 = sVirtualStructureMode;
    return block;
}

inline int16_t Low16(intptr_t value) {
    return static_cast<int16_t>(value & 0xFFFF);
}

inline PA_FieldKind KindOf(intptr_t value) {
    return static_cast<PA_FieldKind>(Low16(value));
}

inline void TakeNumbers(const EngineBlock& block, int16_t* table, int16_t* field) {
    if (table) *table = block.fTable;
    if (field) *field = block.fField;
}

} // namespace kzpa::structure
