/*
 * Fills the empty entries of a process's table state array for a range of table numbers, and
 * reports how many tables the open data file lists.
 */
#include "shell/processes/ProcessTableStates.h"

#include "storage/DataFile.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"

bool AllocProcessTableStates(ProcessTableStateArray* states, int32_t after, int32_t tableCount) {
    if (!states) return false;
    if (tableCount > kProcessTableStateCount) tableCount = kProcessTableStateCount;
    const DataFileContext* db = GetOpenDataFile();
    // With after 3 and tableCount 5 this makes tables 4 and 5, in states[3] and states[4].
    for (int32_t table = (after < 0 ? 0 : after) + 1; table <= tableCount; ++table) {
        ProcessTableStateArray& entry = states[table - 1];
        // A filled entry is kept, so a call can be repeated after a failure.
        if (entry.get()) continue;
        ProcessTableState* state = NewProcessTableState(db, static_cast<int16_t>(table));
        if (!state) return false;
        entry.set(state);
    }
    return true;
}

int32_t OpenDataFileTableCount() {
    const DataFileContext* db = GetOpenDataFile();
    return db ? TableListCount(db->fTableList) : 0;
}
