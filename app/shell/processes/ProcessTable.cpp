/*
 * Keeps the numbered table of process records in one relocatable block and looks records up in it.
 * Lookups by number go through GetProcessRecord, which checks the range, and the full-record
 * lookups add a dynamic_cast that turns a basic record into null. Growing and dropping keep the
 * entry count and the block size in step.
 */
#include "shell/processes/ProcessTable.h"

#include <kzmac/MacMemory.h>

#include <cstring>

#include "shell/globals/MemoryHelpers.h"
#include "storage/StorageServices.h"
#include "toolbox/core/StoredFields.h"

taskuser* gCurrentProcessRecord = nullptr;
Handle gProcessTable = nullptr;
int16_t gProcessRecordCount = 0;
int16_t gUpdateEveryProcessVariables = 0;
int16_t gLiveProcessCount = 0;

namespace {

using RecordRef = KzRef32<TaskUserBasic*>;

constexpr int16_t kFirstProcessNumber = 1;

// The pointer holds only until the block is resized, so callers ask for it afresh instead of
// keeping it.
RecordRef* Entries() {
    return gProcessTable && *gProcessTable ? reinterpret_cast<RecordRef*>(*gProcessTable) : nullptr;
}

// Number 0 stands for the current process. A free record gives null, so the mark of an entry
// without a process is never handed out.
uint8_t* ModalMarkOf(int16_t processNumber) {
    taskuser* record =
        processNumber == 0 ? gCurrentProcessRecord : GetLiveProcessRecord(processNumber);
    return record && !record->free ? &record->inModalDialog : nullptr;
}

} // namespace

// VObject is built fresh and not copied, so the copy takes over none of the source's base state.
TaskUserBasic::TaskUserBasic(const TaskUserBasic& other)
    : VObject(), free(other.free), inUse(other.inUse), fiberSlot(other.fiberSlot),
      processNumber(other.processNumber), startPending(other.startPending),
      startFailed(other.startFailed), spareFlag(other.spareFlag), areaCallFlag(other.areaCallFlag),
      currentAreaObject(other.currentAreaObject), abort(other.abort),
      areaCallFlag2(other.areaCallFlag2) {
    std::memcpy(name, other.name, sizeof name);
}

// Both maps start as the identity: byte 65 maps to 65.
taskuser::taskuser() {
    for (int i = 0; i < 256; ++i) {
        characterMap1[i] = static_cast<uint8_t>(i);
        characterMap2[i] = static_cast<uint8_t>(i);
    }
}

TaskUserBasic* GetProcessRecord(int16_t processNumber) {
    RecordRef* e = Entries();
    if (!e || processNumber < 1 || processNumber > gProcessRecordCount) return nullptr;
    return e[processNumber - 1].get();
}

taskuser* GetLiveProcessRecord(int16_t processNumber) {
    return dynamic_cast<taskuser*>(GetProcessRecord(processNumber));
}

taskuser* FirstProcessRecord() {
    taskuser* first = GetLiveProcessRecord(kFirstProcessNumber);
    return first && !first->free ? first : nullptr;
}

taskuser* FindLiveProcessRecord(const void* record) {
    if (!record) return nullptr;
    for (int16_t n = 1; n <= gProcessRecordCount; ++n) {
        TaskUserBasic* r = GetProcessRecord(n);
        if (r && r == record) return dynamic_cast<taskuser*>(r);
    }
    return nullptr;
}

void SetProcessRecordEntry(int16_t n, TaskUserBasic* record) {
    if (RecordRef* e = Entries(); e && n >= 1 && n <= gProcessRecordCount) e[n - 1].set(record);
}

bool AppendProcessRecordEntry() {
    if (gProcessRecordCount == INT16_MAX) return false;
    const Size size = (gProcessRecordCount + 1) * static_cast<Size>(sizeof(RecordRef));
    if (!gProcessTable) {
        gProcessTable = NewHandleNoReserve(size);
        if (!gProcessTable) return false;
    } else if (SetHandleSizeNoReserve(gProcessTable, size) != noErr) {
        return false;
    }
    // The count rises only once the block is large enough, so a failed resize leaves the two in
    // agreement.
    ++gProcessRecordCount;
    Entries()[gProcessRecordCount - 1].set(nullptr);
    return true;
}

void DropLastProcessRecordEntry() {
    if (gProcessRecordCount < 1) return;
    // The count falls first, so no lookup reaches the entry that the resize cuts off.
    --gProcessRecordCount;
    SetHandleSize(gProcessTable, gProcessRecordCount * static_cast<Size>(sizeof(RecordRef)));
}

void InstallProcessRecordLocators() {
    SetModalDialogMarkLocator(ModalMarkOf);
}
