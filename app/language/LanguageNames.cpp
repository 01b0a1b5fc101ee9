#include "language/LanguageNames.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>

#include "storage/DataFile.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"

namespace {

constexpr int32_t kTableNameSize = 32;

int32_t NoMethod(const uint8_t*, uint8_t*) {
    return 0;
}
int32_t NoRoutine(const uint8_t*) {
    return 0;
}
bool NoRoutineInfo(int32_t, uint8_t*, int16_t*, int16_t*) {
    return false;
}

const LanguageNameLookups kNoLookups = {NoMethod, NoRoutine, NoRoutineInfo};
LanguageNameLookups gLookups = kNoLookups;

} // namespace

StructureNames StructureNamesOf(const DataFileContext& db, int16_t defaultTable) {
    StructureNames s;
    s.tableList = db.fTableList;
    s.tableNames = db.fTableNames;
    s.defaultTable = defaultTable;
    return s;
}

int16_t StructureTableCount(const StructureNames* s) {
    if (!s || !s->tableList || !*s->tableList) return 0;
    int32_t count = TableListCount(s->tableList);
    if (s->tableNames && *s->tableNames)
        count = std::min<int32_t>(count, int32_t(GetHandleSize(s->tableNames) / kTableNameSize));
    else
        count = 0;
    return int16_t(std::clamp<int32_t>(count, 0, INT16_MAX));
}

Handle StructureTableDescriptor(const StructureNames* s, int32_t t) {
    if (t < 1 || t > StructureTableCount(s)) return nullptr;
    const TableEntry* entry = GetTableEntry(s->tableList, t);
    if (!entry) return nullptr;
    return FromRef32As<char*>(entry->fDescriptor);
}

void StructureTableName(const StructureNames* s, int32_t t, uint8_t* out) {
    out[0] = 0;
    if (t < 1 || t > StructureTableCount(s)) return;
    const auto* name = reinterpret_cast<const uint8_t*>(*s->tableNames) + kTableNameSize * (t - 1);
    const uint8_t length = std::min<uint8_t>(name[0], kMaxTokenName);
    out[0] = length;
    std::memcpy(out + 1, name + 1, length);
}

void SetLanguageNameLookups(const LanguageNameLookups* lookups) {
    gLookups = lookups ? *lookups : kNoLookups;
    if (!gLookups.findProjectMethod) gLookups.findProjectMethod = NoMethod;
    if (!gLookups.resolveExternalRoutine) gLookups.resolveExternalRoutine = NoRoutine;
    if (!gLookups.routineInfo) gLookups.routineInfo = NoRoutineInfo;
}

const LanguageNameLookups& NameLookups() {
    return gLookups;
}
