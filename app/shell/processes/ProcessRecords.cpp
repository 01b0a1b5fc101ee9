#include "shell/processes/ProcessRecords.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <cstring>

#include "access/NamedSelections.h"
#include "access/NamedSets.h"
#include "dbfiles/PseudoResources.h"
#include "shell/processes/AccessProcesses.h"
#include "shell/globals/AppState.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/processes/ProcessSavedGlobals.h"
#include "shell/processes/ProcessTableStates.h"
#include "shell/processes/Scheduler.h"
#include "shell/globals/ShellServices.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/processes/VKzVariables.h"
#include "shell/windows/WindowTable.h"
#include "storage/services/StorageProcessState.h"
#include "toolbox/core/StoredFields.h"

const ProcessEntry kProcessEntryRunningFiber =
    reinterpret_cast<ProcessEntry>(static_cast<intptr_t>(-1));

taskuser* gCurrentProcessRecord = nullptr;
Handle gProcessTable = nullptr;
int16_t gProcessRecordCount = 0;
int16_t gLiveProcessCount = 0;

namespace {

using RecordRef = KzRef32<TaskUserBasic*>;

// The memory test of a new process: a block this large must be had (unless this much is free).
constexpr Size kProcessTestBlock = 100000;
constexpr Size kProcessTestMargin = 10000;

uint32_t gUniqueIdCounter = 0;

RecordRef* Entries() {
    return gProcessTable && *gProcessTable ? reinterpret_cast<RecordRef*>(*gProcessTable) : nullptr;
}

void SetEntry(int16_t n, TaskUserBasic* record) {
    if (RecordRef* e = Entries(); e && n >= 1 && n <= gProcessRecordCount) e[n - 1].set(record);
}

// Grows the table by one entry without the reserve; false (nothing changed) on failure.
bool AppendEntry() {
    if (gProcessRecordCount == INT16_MAX) return false;
    const Size size = (gProcessRecordCount + 1) * static_cast<Size>(sizeof(RecordRef));
    if (!gProcessTable) {
        gProcessTable = NewHandleNoReserve(size);
        if (!gProcessTable) return false;
    } else if (SetHandleSizeNoReserve(gProcessTable, size) != noErr) {
        return false;
    }
    ++gProcessRecordCount;
    Entries()[gProcessRecordCount - 1].set(nullptr);
    return true;
}

void DropLastEntry() {
    if (gProcessRecordCount < 1) return;
    --gProcessRecordCount;
    SetHandleSize(gProcessTable, gProcessRecordCount * static_cast<Size>(sizeof(RecordRef)));
}

uint8_t* ModalMarkOf(int16_t processNumber) {
    taskuser* record =
        processNumber == 0 ? gCurrentProcessRecord : GetLiveProcessRecord(processNumber);
    return record && !record->free ? &record->inModalDialog : nullptr;
}

// The name kept: at most kProcessNameMax characters, never half a two-byte character.
void CopyProcessName(Str31 out, ConstStr255Param name) {
    out[0] = 0;
    if (!name) return;
    Str255 copy;
    std::memcpy(copy, name, static_cast<size_t>(name[0]) + 1);
    TruncatePStringSafely(copy, kProcessNameMax);
    std::memcpy(out, copy, static_cast<size_t>(copy[0]) + 1);
}

} // namespace

TaskUserBasic::TaskUserBasic(const TaskUserBasic& other)
    : VObject(), free(other.free), inUse(other.inUse), fiberSlot(other.fiberSlot),
      processNumber(other.processNumber), startPending(other.startPending),
      startFailed(other.startFailed), spareFlag(other.spareFlag), areaCallFlag(other.areaCallFlag),
      currentAreaObject(other.currentAreaObject), abort(other.abort),
      areaCallFlag2(other.areaCallFlag2) {
    std::memcpy(name, other.name, sizeof name);
}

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

taskuser* FindLiveProcessRecord(const void* record) {
    if (!record) return nullptr;
    for (int16_t n = 1; n <= gProcessRecordCount; ++n) {
        TaskUserBasic* r = GetProcessRecord(n);
        if (r && r == record) return dynamic_cast<taskuser*>(r);
    }
    return nullptr;
}

void ReleaseProcessRecordBlocks(taskuser* r) {
    if (!r) return;
    auto dispose = [](Handle& h) {
        if (h) DisposeHandle(h);
        h = nullptr;
    };
    dispose(r->methodContextBlock);
    dispose(r->fileHandle);
    for (Handle& h : r->spareHandles)
        dispose(h);
    if (r->processVariables) r->processVariables->Release();
    r->processVariables = nullptr;
    if (r->securityToken) r->securityToken->Release();
    r->securityToken = nullptr;
    dispose(r->accessHandle);
    for (uint32_t& chain : r->accessWords) {
        DisposeNamedSetChain(chain);
        chain = 0;
    }
    DisposeNamedSelectionChain(r->namedSelections);
    r->namedSelections = 0;
    DisposeProcessTableStates(r->tableStates, r->processNumber);
    r->tableStates = nullptr;
}

void InstallProcessRecordLocators() {
    SetModalDialogMarkLocator(ModalMarkOf);
}

int16_t CreateProcess(ProcessEntry entry, int32_t timeSlice, int32_t stackSize,
                      ConstStr255Param name, int16_t keepResFile, int32_t kind) {
    const bool bindRunning = entry == kProcessEntryRunningFiber;

    // 1. The creator is marked for the duration; no update handler runs meanwhile.
    taskuser* creator = gCurrentProcessRecord;
    const bool markCreator = GetCurrentProcessSlot() != 0 && creator;
    if (markCreator) creator->creating = 1;
    ++gUpdateInhibitCount;

    // 2. What is put back afterwards.
    ProcessTableStateArray* creatorStates = gCurrentTableStates;
    void* creatorFormWindow = GetSavedGlobalPointer<void>(SavedGlobal::kCurrentFormWindow);
    MethodContextGlobals creatorContext{};
    gNoSwitch = false;
    const bool negativeSlice = timeSlice < 0;
    const bool negativeStack = stackSize < 0;
    const int32_t slice = negativeSlice ? -timeSlice : timeSlice;
    const int32_t stack = negativeStack ? -stackSize : stackSize;
    const int32_t memoryFigure = (stack + (stack >> 1)) & ~3;

    int16_t number = 0;
    bool appended = false;
    bool counted = false;
    taskuser* record = nullptr;
    bool contextSaved = false;

    // Every exit puts the creator back as it was (the record is left to the caller only when
    // bound to the running fiber).
    auto finish = [&](int16_t answer, bool restoreCreator) -> int16_t {
        if (restoreCreator) {
            gCurrentProcessRecord = creator;
            gCurrentTableStates = creatorStates;
            SetSavedGlobalPointer(SavedGlobal::kCurrentFormWindow, creatorFormWindow);
            if (contextSaved) RestoreMethodContextGlobals(&creatorContext);
        }
        --gUpdateInhibitCount;
        if (markCreator) creator->creating = 0;
        return answer;
    };
    // A failure after the entry was claimed: the table goes back to what it was (a reused
    // entry gets its previous free record back, an appended one is removed again) and the
    // counts to what they were.
    TaskUserBasic* previous = nullptr; // the free record a reused entry held, kept until done
    auto fail = [&](OSErr err) -> int16_t {
        if (record) ReleaseProcessRecordBlocks(record);
        if (counted) --gLiveProcessCount;
        const bool ours = record && GetProcessRecord(number) == record;
        if (ours && appended && number == gProcessRecordCount) {
            SetEntry(number, nullptr);
            DeleteProcessRecord(record);
            DropLastEntry();
        } else if (ours && previous) {
            SetEntry(number, previous);
            previous = nullptr;
            DeleteProcessRecord(record);
        } else if (ours) {
            record->inUse = 0;
            record->free = 1;
            record->fiberSlot = 0;
        } else if (!record && appended && number == gProcessRecordCount &&
                   !GetProcessRecord(number)) {
            DropLastEntry();
        }
        DeleteProcessRecord(previous);
        if (err != noErr) gLastError = err;
        return finish(0, true);
    };
    auto commit = [&] {
        DeleteProcessRecord(previous);
        previous = nullptr;
    };

    // 3. The first free entry, or a new one.
    for (int16_t n = 1; n <= gProcessRecordCount; ++n) {
        TaskUserBasic* r = GetProcessRecord(n);
        if (!r || (r->free && !r->inUse)) {
            number = n;
            break;
        }
    }
    if (number) {
        auto* fresh = new taskuser;
        if (!fresh) return fail(memFullErr);
        previous = GetProcessRecord(number);
        SetEntry(number, fresh);
        record = fresh;
    } else {
        if (!AppendEntry()) return fail(memFullErr);
        appended = true;
        number = gProcessRecordCount;
        record = new taskuser;
        if (!record) return fail(memFullErr);
        SetEntry(number, record);
    }

    // The new record becomes the current one.
    gCurrentProcessRecord = record;
    record->inUse = 1;

    // 5. The memory test.
    gLastError = noErr;
    Handle probe = NewHandleNoReserve(kProcessTestBlock);
    if (!probe && FreeMem() > kProcessTestBlock) gLastError = noErr;
    Handle room = nullptr;
    if (gLastError == noErr) room = NewHandleNoReserve(memoryFigure + kProcessTestMargin);
    const OSErr testResult = gLastError;
    if (probe) DisposeHandle(probe);
    if (room) DisposeHandle(room);
    if (testResult != noErr) return fail(testResult);

    // 6. The record's own state.
    ++gLiveProcessCount;
    counted = true;
    record->fiberSlot = 0;
    record->nonNegativeStack = negativeStack ? 0 : 1;
    record->accessHandle = NewHandle(0);
    for (Handle& h : record->spareHandles)
        h = NewHandle(0);
    record->fileHandle = NewHandle(0);
    CopyProcessName(record->name, name);
    record->uniqueId = ++gUniqueIdCounter;
    record->kind = kind;
    record->processVariables = new VKzVariables;
    bool madeAll = record->accessHandle && record->fileHandle && record->processVariables;
    for (Handle h : record->spareHandles)
        madeAll = madeAll && h;
    if (gDatabaseOpen && madeAll) {
        record->tableStates = NewProcessTableStateArray();
        madeAll = record->tableStates &&
                  AllocProcessTableStates(record->tableStates, 0, CountStructureTables());
    }
    if (!madeAll) return fail(memFullErr);
    if (creator && creator->securityToken) {
        creator->securityToken->Retain();
        record->securityToken = creator->securityToken;
    }
    GiveFirstProcessToken(record);

    // No error left from its start.
    gLastError = noErr;
    gStorageFlag = 0;
    gPseudoLastError = 0;
    if (!bindRunning) {
        SaveMethodContextGlobals(&creatorContext);
        contextSaved = true;
    }

    // 8. A new method context, made current.
    record->methodContextBlock = NewHandleClear(kMethodContextBlockSize);
    if (!record->methodContextBlock) return fail(memFullErr);
    HLock(record->methodContextBlock);
    SetSavedGlobalPointer(SavedGlobal::kContextBlockHandle, record->methodContextBlock);
    SetSavedGlobalPointer(SavedGlobal::kCurrentContextBlock, *record->methodContextBlock);
    record->processNumber = number;
    if (gProcessRecordCount > 1) SetSavedGlobalPointer(SavedGlobal::kCurrentFormWindow, nullptr);
    record->free = 0;
    ShellPluginHost().SetCurrentProcess(number);
    ShellPluginHost().BroadcastPackMessage(kPackMessageProcessInit, 0);

    // The start did not fail.
    record->startFailed = 0;
    record->startPending = negativeSlice ? 0 : 1;

    // 10. The caller's fiber is the process.
    if (bindRunning) {
        record->fiberSlot = GetCurrentProcessSlot();
        gCurrentTableStates = record->tableStates;
        commit();
        return finish(number, false);
    }

    // 11. The new process runs its first turn inside this call.
    gCurrentTableStates = record->tableStates;
    const uint32_t uniqueId = record->uniqueId;
    const int16_t slot = CreateFiberProcess(entry, slice, memoryFigure, keepResFile);

    // No free slot: the table grows.
    if (slot <= 0) {
        if (GetProcessRecord(number) != record) record = nullptr; // another owner by now
        return fail(gLastError != noErr ? gLastError : OSErr{memFullErr});
    }
    commit();

    // 13. Other processes may have run meanwhile: the entry is found again by number and
    // checked by its unique id before it is touched.
    gCurrentProcessRecord = creator;
    gCurrentTableStates = creatorStates;
    auto sameEntry = [&]() -> taskuser* {
        taskuser* r = GetLiveProcessRecord(number);
        return r && r->inUse && !r->free && r->uniqueId == uniqueId ? r : nullptr;
    };
    if (taskuser* r = sameEntry()) r->fiberSlot = slot;
    if (!negativeSlice) {
        for (;;) {
            taskuser* r = GetLiveProcessRecord(number);
            if (!r || r->uniqueId != uniqueId || r->free || !r->startPending) break;
            YieldNow();
        }
    }
    // Only a body that reported a failed start makes the creation fail now; one that started
    // and has ended meanwhile was created all the same.
    bool failed = false;
    if (taskuser* r = GetLiveProcessRecord(number);
        r && r->uniqueId == uniqueId && !r->free && r->startFailed) {
        r->fiberSlot = 0;
        failed = true;
    }

    // 14, 15.
    return finish(failed ? 0 : number, true);
}

void SetProcessKind(int16_t processNumber, int32_t kind) {
    if (processNumber < 1) return;
    taskuser* record = GetLiveProcessRecord(processNumber);
    if (!record || record->free) return;
    record->kind = kind;
    GiveFirstProcessToken(record);
}

int32_t GetProcessStackSize(int16_t id) {
    Handle h = GetResource(kStackSizeResType, id);
    if (!h || !*h || GetHandleSize(h) < 4) return kDefaultStackSize;
    return LoadS32BE(*h);
}

void RetireProcessRecord(int16_t processNumber) {
    TaskUserBasic* old = GetProcessRecord(processNumber);
    if (processNumber < 1 || processNumber > gProcessRecordCount) return;
    TaskUserBasic* replacement = nullptr;
    if (auto* live = dynamic_cast<taskuser*>(old)) {
        replacement = new TaskUserBasic(*live);
        if (!replacement) { // without memory the full record stays, free
            live->free = 1;
            return;
        }
        replacement->free = 1;
        if (gCurrentProcessRecord == live) gCurrentProcessRecord = nullptr;
        DeleteProcessRecord(live);
    } else {
        replacement = new taskuser;
        if (!replacement) return;
        DeleteProcessRecord(old);
    }
    SetEntry(processNumber, replacement);
}

void DeleteProcessRecord(TaskUserBasic* record) {
    delete record;
}

void FreeAllProcessRecords() {
    for (int16_t n = 1; n <= gProcessRecordCount; ++n) {
        TaskUserBasic* r = GetProcessRecord(n);
        if (r == gCurrentProcessRecord) gCurrentProcessRecord = nullptr;
        DeleteProcessRecord(r);
        SetEntry(n, nullptr);
    }
    gProcessRecordCount = 0;
    if (gProcessTable) DisposeHandleChecked(gProcessTable);
    gProcessTable = nullptr;
    DisposeScheduler();
}

void ResetProcessRecords() {
    for (int16_t n = 1; n <= gProcessRecordCount; ++n) {
        if (auto* r = GetLiveProcessRecord(n)) ReleaseProcessRecordBlocks(r);
        DeleteProcessRecord(GetProcessRecord(n));
    }
    if (gProcessTable) DisposeHandle(gProcessTable);
    gProcessTable = nullptr;
    gProcessRecordCount = 0;
    gLiveProcessCount = 0;
    gCurrentProcessRecord = nullptr;
    gUniqueIdCounter = 0;
}
