#include "access/AccessProcessState.h"

#include <kzmac/MacMemory.h>

#include <cstring>

#include "access/AccessServices.h"
#include "access/CurrentRecords.h"
#include "access/IndexSelectionServices.h"
#include "access/NamedSelections.h"
#include "access/NamedSets.h"
#include "access/RecordBuffers.h"
#include "access/RecordDeletion.h"
#include "access/Selections.h"
#include "access/TableRights.h"
#include "access/VSecurityManager.h"
#include "access/VUserSet.h"
#include "storage/DataFile.h"
#include "storage/Records.h"
#include "storage/Selections.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"

namespace {

Handle Ref(uint32_t ref) {
    return FromRef32As<char*>(ref);
}

// What the storage engine asks of the access layer.
class AccessStorageServices final : public IStorageAccessServices {
public:
    bool CurrentTableState(int16_t t, StorageTableState* out) override {
        *out = StorageTableState();
        ProcessTableState* state = GetCurrentTableState(t);
        if (!state) return false;
        out->fRecord = &state->fRecord;
        out->fFieldInfo = &state->fFieldInfo;
        out->fSort = &state->fSort;
        out->fTransactionTrees = state->fTransactionTrees;
        out->fTemporaryRecords = reinterpret_cast<uint8_t*>(&state->fTemporaryRecords);
        out->fNetCount = reinterpret_cast<uint8_t*>(&state->fTransactionNetCount);
        out->fStateStack = reinterpret_cast<uint8_t*>(&state->fStateStack);
        out->fStateStackCount = reinterpret_cast<uint8_t*>(&state->fStateStackCount);
        return true;
    }
    Handle NewRecordBuffer(Handle descriptor, const DataFileContext* resetSubtablesIn) override {
        Handle buffer = nullptr;
        ::NewRecordBuffer(descriptor, &buffer, resetSubtablesIn);
        return buffer;
    }
    void DisposeRecordBuffer(Handle descriptor, Handle buffer) override {
        ::DisposeRecordBuffer(descriptor, buffer);
    }
    // The table's read, create and modify access groups, as the structure gives them.
    bool MayReadTable(int16_t t) override { return CurrentUserHasTableRight(t, TableRight::kRead); }
    bool MayCreateRecords(int16_t t) override {
        return CurrentUserHasTableRight(t, TableRight::kCreate);
    }
    bool MayModifyRecords(int16_t t) override {
        return CurrentUserHasTableRight(t, TableRight::kModify);
    }
    void PurgeSelections(int32_t* freed, int32_t wanted) override {
        PurgeProcessSelections(freed, wanted);
    }
    bool MakeTransactionRecordSet(int16_t t) override {
        VUserSet* highlighted = UserSetOf(t);
        if (!highlighted) return true;
        highlighted->AddTemporaryBitmap();
        return highlighted->TemporaryBitmap() != nullptr;
    }
    void DisposeTransactionRecordSet(int16_t t) override {
        if (VUserSet* highlighted = UserSetOf(t)) highlighted->DropTemporaryBitmap();
    }
    void EmptyTableSelection(DataFileContext& db, int16_t t) override {
        if (GetCurrentTableState(t)) ResizeTableSelection(db, t, 0);
    }
    bool DeleteRecordOfTransaction(DataFileContext& db, int16_t t, int32_t n) override {
        return DeleteTableRecord(db, t, n, true, false);
    }

private:
    static VUserSet* UserSetOf(int16_t t) {
        ProcessTableState* state = GetCurrentTableState(t);
        return state ? FromRef32As<VUserSet>(state->fUserSet) : nullptr;
    }
};

AccessStorageServices gStorageServices;

} // namespace

ProcessTableStateArray* NewProcessTableStateArray() {
    Ptr block =
        NewPtrClear(kProcessTableStateCount * static_cast<Size>(sizeof(ProcessTableStateArray)));
    return reinterpret_cast<ProcessTableStateArray*>(block);
}

ProcessTableState* NewProcessTableState(const DataFileContext* db, int16_t t) {
    auto* state = reinterpret_cast<ProcessTableState*>(NewPtrClear(kProcessTableStateSize));
    if (!state) return nullptr;
    Handle selection = CacheNewHandle(0, kCacheKindSelection);
    if (!selection) {
        DisposePtr(reinterpret_cast<Ptr>(state));
        return nullptr;
    }
    state->fSelection = ToRef32(selection);
    VUserSet* highlighted = new VUserSet(t);
    if (!highlighted) {
        CacheDisposeHandle(selection);
        DisposePtr(reinterpret_cast<Ptr>(state));
        return nullptr;
    }
    state->fUserSet = ToRef32(highlighted);
    state->fLeadingRun = -1;
    state->fRecord = TableRecordState();
    state->fReadAheadAllowed = 1;
    state->fTableValues[0] = kTableStateValue0;
    state->fTableValues[1] = kTableStateValue1;
    state->fTableValues[2] = kTableStateValue2;
    const TableEntry* entry = db ? GetTableEntry(db->fTableList, t) : nullptr;
    if (entry) {
        for (int i = 0; i < 3; ++i)
            state->fTableValues[i] = entry->fStateValues[i];
        if (Handle descriptor = Ref(entry->fDescriptor)) {
            uint8_t name[32] = {0};
            if (db->fTableNames && GetHandleSize(db->fTableNames) >= 32 * t)
                std::memcpy(name, *db->fTableNames + 32 * (t - 1), 32);
            Handle info = NewTableFieldInfo(descriptor, name);
            if (!info) {
                DisposeProcessTableState(state);
                return nullptr;
            }
            state->fFieldInfo = ToRef32(info);
        }
    }
    return state;
}

void DisposeProcessTableState(ProcessTableState* state) {
    if (!state) return;
    FreeRecordBuffer(Ref(state->fRecord.fBuffer));
    if (Handle selection = Ref(state->fSelection)) {
        // A paged selection's table holds its loaded pages.
        if (state->fPaged) {
            const int32_t slots = CacheGetHandleSize(selection) / 4;
            for (int32_t k = 0; k < slots; ++k)
                CacheDisposeHandle(Ref(reinterpret_cast<const uint32_t*>(*selection)[k]));
        }
        CacheDisposeHandle(selection);
    }
    if (auto* highlighted = FromRef32As<VUserSet>(state->fUserSet)) highlighted->Release();
    DisposeTransactionTrees(state->fTransactionTrees);
    DisposeTableFieldInfo(Ref(state->fFieldInfo));
    DisposeSortCriteria(&state->fSort);
    if (Handle stack = Ref(state->fStateStack)) DisposeHandle(stack);
    DisposePtr(reinterpret_cast<Ptr>(state));
}

void DisposeProcessTableStates(ProcessTableStateArray* states, int16_t process) {
    if (!states) return;
    if (process < 0) process = StorageProcessServices().CurrentProcessNumber();
    for (int32_t i = 0; i < kProcessTableStateCount; ++i) {
        ProcessTableState* state = states[i].get();
        // A paged selection's numbers lie in its spill file, which nothing else will remove.
        if (state && state->fPaged && Ref(state->fSelection))
            // A spill file left behind is only a temporary file
            (void)DeleteSelectionSpillFile(int16_t(i + 1), process, state->fSpillVolume,
                                           state->fSpillDirectory);
        DisposeProcessTableState(state);
    }
    DisposePtr(reinterpret_cast<Ptr>(states));
}

void ReleaseProcessLocks(DataFileContext& db, ProcessTableStateArray* states, int16_t process) {
    int32_t tables = TableListCount(db.fTableList);
    if (tables > kProcessTableStateCount) tables = kProcessTableStateCount;
    for (int16_t t = 1; t <= tables; ++t) {
        const ProcessTableState* state = states ? states[t - 1].get() : nullptr;
        TableEntry* entry = GetTableEntry(db.fTableList, t);
        if (state && entry && state->fTableLockFlag && state->fTableLockSecond == 0 &&
            int64_t{entry->fLockCounter} == int64_t{state->fTableLockNumber} + 1) {
            --entry->fLockCounter;
            db.fLockTablesChanged = true;
        }
        ReleaseProcessRecordLocks(t, process);
    }
}

void InstallAccessStorageServices() {
    SetStorageAccessServices(&gStorageServices);
    InstallIndexSelectionServices();
}

void RemoveAccessStorageServices() {
    if (&StorageAccessServices() == &gStorageServices) SetStorageAccessServices(nullptr);
    RemoveIndexSelectionServices();
}

void ResetAccessProcessState() {
    ResetNamedSets();
    ResetNamedSelections();
    DefaultProcessValues() = AccessDefaultProcessValues();
    gCurrentTableStates = nullptr;
    gAccessError = 0;
    gLastResolvedField = 0;
}

bool AccessProcessStateAtStart() {
    return NamedSetsAtStart() && NamedSelectionsAtStart() &&
           DefaultProcessValues() == AccessDefaultProcessValues() && !gCurrentTableStates &&
           gAccessError == 0 && gLastResolvedField == 0;
}
