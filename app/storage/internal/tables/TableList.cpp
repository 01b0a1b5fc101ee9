/*
 * Creates and indexes the handle-based table list. The list holds one entry more than its tables:
 * creation adds the spare and the count takes it off again, so both must change together.
 */
#include "storage/Tables.h"

#include <kzmac/MacMemory.h>

#include <cstring>

#include "storage/DataFile.h"
#include "toolbox/core/Ref32.h"

Handle NewTableList(int32_t count) {
    if (count < 0) return nullptr;
    const int64_t bytes = (int64_t{count} + 1) * int64_t(sizeof(TableEntry));
    if (bytes > INT32_MAX) return nullptr;
    Handle list = NewHandleClear(static_cast<Size>(bytes));
    if (!list) return nullptr;
    auto* entries = reinterpret_cast<TableEntry*>(*list);
    for (int32_t i = 0; i <= count; ++i) {
        entries[i].fCachedRecordCount = -1;
        entries[i].fStateValues[0] = kTableStateValue0;
        entries[i].fStateValues[1] = kTableStateValue1;
        entries[i].fStateValues[2] = kTableStateValue2;
    }
    return list;
}

int32_t TableListCount(Handle list) {
    if (!list || !*list) return 0;
    const int32_t entries = GetHandleSize(list) / int32_t(sizeof(TableEntry));
    return entries > 0 ? entries - 1 : 0;
}

// Tables count from 1, so table 1 is entry 0 and the spare last entry is never returned. The
// pointer leads into the handle's block and holds only until that block moves.
TableEntry* GetTableEntry(Handle list, int32_t t) {
    if (t < 1 || t > TableListCount(list)) return nullptr;
    return reinterpret_cast<TableEntry*>(*list) + (t - 1);
}

Handle TableDescriptorOf(const DataFileContext& db, int32_t t) {
    const TableEntry* entry = GetTableEntry(db.fTableList, t);
    return entry ? FromRef32As<char*>(entry->fDescriptor) : nullptr;
}
