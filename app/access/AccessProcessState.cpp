#include "access/AccessProcessState.h"

#include <kzmac/MacMemory.h>

ProcessTableStateArray* gCurrentTableStates = nullptr;
int16_t gAccessError = 0;

ProcessTableStateArray* NewProcessTableStateArray() {
    Ptr block =
        NewPtrClear(kProcessTableStateCount * static_cast<Size>(sizeof(ProcessTableStateArray)));
    return reinterpret_cast<ProcessTableStateArray*>(block);
}

bool AllocProcessTableStates(ProcessTableStateArray* states, int32_t after, int32_t tableCount) {
    if (!states) return false;
    if (tableCount > kProcessTableStateCount) tableCount = kProcessTableStateCount;
    for (int32_t table = (after < 0 ? 0 : after) + 1; table <= tableCount; ++table) {
        ProcessTableStateArray& entry = states[table - 1];
        if (entry.get()) continue;
        Ptr state = NewPtrClear(kProcessTableStateSize);
        if (!state) return false;
        entry.set(reinterpret_cast<ProcessTableState*>(state));
    }
    return true;
}

void DisposeProcessTableStates(ProcessTableStateArray* states) {
    if (!states) return;
    for (int32_t i = 0; i < kProcessTableStateCount; ++i) {
        if (ProcessTableState* state = states[i].get()) DisposePtr(reinterpret_cast<Ptr>(state));
    }
    DisposePtr(reinterpret_cast<Ptr>(states));
}

void ResetAccessProcessState() {
    gCurrentTableStates = nullptr;
    gAccessError = 0;
}

ProcessTableState* GetCurrentTableState(int16_t table) {
    if (!gCurrentTableStates || table < 1 || table > kProcessTableStateCount) return nullptr;
    return gCurrentTableStates[table - 1].get();
}

int32_t GetCurrentRecordNumber(int16_t table) {
    const ProcessTableState* state = GetCurrentTableState(table);
    return state ? LoadS32Native(state->bytes + kTableStateCurrentRecord) : -1;
}

bool IsTableReadOnly(int16_t table) {
    const ProcessTableState* state = GetCurrentTableState(table);
    return state && state->bytes[kTableStateReadOnly] != 0;
}
