#include "access/AccessProcessState.h"

#include <kzmac/MacMemory.h>

#include "storage/CacheMemory.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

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
        Handle selection = CacheNewHandle(0, kCacheKindSelection);
        if (!selection) {
            DisposePtr(state);
            return false;
        }
        auto* bytes = reinterpret_cast<uint8_t*>(state);
        Store32Native(bytes + kTableStateSelection, ToRef32(selection));
        Store32Native(bytes + kTableStateLeadingRun, uint32_t(-1));
        Store32Native(bytes + kTableStateCurrentRecord, uint32_t(-1));
        Store32Native(bytes + kTableStateSavingWord2, uint32_t(-1));
        bytes[kTableStateReadAhead] = 1;
        entry.set(reinterpret_cast<ProcessTableState*>(state));
    }
    return true;
}

void DisposeProcessTableStates(ProcessTableStateArray* states) {
    if (!states) return;
    for (int32_t i = 0; i < kProcessTableStateCount; ++i) {
        if (ProcessTableState* state = states[i].get()) {
            const uint32_t selection = LoadU32Native(state->bytes + kTableStateSelection);
            if (selection) CacheDisposeHandle(static_cast<Handle>(FromRef32(selection)));
            DisposePtr(reinterpret_cast<Ptr>(state));
        }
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
