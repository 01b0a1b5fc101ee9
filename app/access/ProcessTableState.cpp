/*
 * Finds a table's state through one shared array pointer; the record-number and read-only queries
 * go through that lookup and turn its null into their own defaults.
 */
#include "access/ProcessTableState.h"

ProcessTableStateArray* gCurrentTableStates = nullptr;
int16_t gAccessError = 0;

ProcessTableState* GetCurrentTableState(int16_t table) {
    // Table 255 reads slot 254; 0, negatives and 256 stop here, before any indexing.
    if (!gCurrentTableStates || table < 1 || table > kProcessTableStateCount) return nullptr;
    return gCurrentTableStates[table - 1].get();
}

int32_t GetCurrentRecordNumber(int16_t table) {
    const ProcessTableState* state = GetCurrentTableState(table);
    return state ? state->fRecord.fCurrentRecord : kNoCurrentRecord;
}

bool IsTableReadOnly(int16_t table) {
    const ProcessTableState* state = GetCurrentTableState(table);
    return state && state->fRecord.fReadOnly != 0;
}
