// What the tokenizers, the detokenizers and the line checker read of the world around a line:
// the tables and fields of the open structure, and the project methods and plug-in routines,
// which the method and routine lookups own.
//
// The structure is passed as a value (a view of the open database's table list and table
// names); a null view means that no database is open. The lookups are installed by their
// owner; until then they find nothing.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "language/TokenFormat.h"

struct DataFileContext;

// The open structure's tables: the table list (storage/Tables.h, one entry per
// table, each with the table's descriptor) and the table names (32-byte length-byte strings,
// table n at n - 1); and the running process's default table (0: none).
struct StructureNames {
    Handle tableList = nullptr;
    Handle tableNames = nullptr;
    int16_t defaultTable = 0;
};
StructureNames StructureNamesOf(const DataFileContext& db, int16_t defaultTable);
// The tables both lists hold (0 without a view).
int16_t StructureTableCount(const StructureNames* s);
// Table t's descriptor, or null outside 1 to the count.
Handle StructureTableDescriptor(const StructureNames* s, int32_t t);
// Table t's name (at most 31 characters), empty outside 1 to the count.
void StructureTableName(const StructureNames* s, int32_t t, uint8_t* out);

// The project methods and plug-in routines.
struct LanguageNameLookups {
    // The 1-based number of the project method of that name that the current module may use
    // (0: none), with its name as the method list spells it.
    int32_t (*findProjectMethod)(const uint8_t* name, uint8_t* spelled);
    // The 1-based routine number of a plug-in routine token's payload (a name or an encoded
    // reference; 0: none).
    int32_t (*resolveExternalRoutine)(const uint8_t* payload);
    // Routine n's name, the resource id of its plug-in and its index inside that plug-in;
    // false when there is no such routine.
    bool (*routineInfo)(int32_t routine, uint8_t* name, int16_t* pluginId, int16_t* index);
};
// Null puts back the lookups that find nothing.
void SetLanguageNameLookups(const LanguageNameLookups* lookups);
const LanguageNameLookups& NameLookups();
