#include "shell/processes/ProcessRecords.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <cstring>

#include "access/NamedSelections.h"
#include "access/NamedSets.h"
#include "dbfiles/PseudoResources.h"
#include "shell/globals/AppState.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/globals/ShellServices.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/processes/FormStackDisposal.h"
#include "shell/processes/ProcessSavedGlobals.h"
#include "shell/processes/ProcessTableStates.h"
#include "shell/processes/Scheduler.h"
#include "shell/processes/SchedulerCallouts.h"
#include "shell/processes/VKzVariables.h"
#include "storage/StorageServices.h"
#include "toolbox/core/StoredFields.h"

const ProcessEntry kProcessEntryRunningFiber =
    reinterpret_cast<ProcessEntry>(static_cast<intptr_t>(-1));

namespace {

// The memory test of a new process: a block this large must be had (unless this much is free).
constexpr Size kProcessTestBlock = 100000;
constexpr Size kProcessTestMargin = 10000;

uint32_t gUniqueIdCounter = 0;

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

void ReleaseProcessRecordBlocks(taskuser* r) {
    if (!r) return;
    auto dispose = [](Handle& h) {
        if (h) DisposeHandle(h);
        h = nullptr;
    };
    // A process that closes its own record runs on with the block gone: the running fiber's
    // current context must not be left pointing into it.
    if (r->methodContextBlock) {
        if (GetSavedGlobalPointer<void>(SavedGlobal::kContextBlockHandle) == r->methodContextBlock)
            SetSavedGlobalPointer(SavedGlobal::kContextBlockHandle, nullptr);
        if (GetSavedGlobalPointer<void>(SavedGlobal::kCurrentContextBlock) ==
            *r->methodContextBlock)
            SetSavedGlobalPointer(SavedGlobal::kCurrentContextBlock, nullptr);
    }
    dispose(r->methodContextBlock);
    dispose(r->fileHandle);
    DisposeFormStack(r);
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

namespace {

// One creation of a process: the creator's state, put back at every exit, and the entry
// claimed for the new process so far.
struct ProcessCreation {
    taskuser* fCreator = nullptr;
    bool fMarkCreator = false;
    ProcessTableStateArray* fCreatorStates = nullptr;
    void* fCreatorFormWindow = nullptr;
    MethodContextGlobals fCreatorContext{};
    // The creator's runtime error, kept with its method context while the new process starts
    // without one.
    uint64_t fCreatorRuntimeError = 0;
    bool fContextSaved = false;
    int16_t fNumber = 0;
    bool fAppended = false;
    bool fCounted = false;
    taskuser* fRecord = nullptr;
    TaskUserBasic* fPrevious = nullptr; // the free record a reused entry held, kept until done
};

// The cache process and the index builder act for the first process's user: when a record of
// either kind has no token, it gets the first process's (retained). Other kinds are left alone.
void GiveFirstProcessToken(taskuser* record) {
    if (!record || record->securityToken) return;
    if (record->kind != kProcessKindCache && record->kind != kProcessKindIndexBuilder) return;
    taskuser* first = FirstProcessRecord();
    if (first && first != record && first->securityToken)
        AssignCountedReference(&record->securityToken, first->securityToken);
}

// The creator is marked for the duration and no update handler runs meanwhile; what is put
// back afterwards is saved.
void BeginCreation(ProcessCreation& c) {
    c.fCreator = gCurrentProcessRecord;
    c.fMarkCreator = GetCurrentProcessSlot() != 0 && c.fCreator;
    if (c.fMarkCreator) c.fCreator->creating = 1;
    ++WindowGlobals().updateInhibitCount;
    c.fCreatorStates = gCurrentTableStates;
    c.fCreatorFormWindow = GetSavedGlobalPointer<void>(SavedGlobal::kCurrentFormWindow);
    Scheduler().noSwitch = false;
}

// Every exit puts the creator back as it was (the record is left to the caller only when bound
// to the running fiber).
int16_t FinishCreation(ProcessCreation& c, int16_t answer, bool restoreCreator) {
    if (restoreCreator) {
        gCurrentProcessRecord = c.fCreator;
        gCurrentTableStates = c.fCreatorStates;
        SetSavedGlobalPointer(SavedGlobal::kCurrentFormWindow, c.fCreatorFormWindow);
        if (c.fContextSaved) {
            RestoreMethodContextGlobals(&c.fCreatorContext);
            SetSavedGlobalValue(SavedGlobal::kRuntimeError, c.fCreatorRuntimeError);
        }
    }
    --WindowGlobals().updateInhibitCount;
    if (c.fMarkCreator) c.fCreator->creating = 0;
    return answer;
}

// A failure after the entry was claimed: the table goes back to what it was (a reused entry
// gets its previous free record back, an appended one is removed again) and the counts to what
// they were.
int16_t FailCreation(ProcessCreation& c, OSErr err) {
    taskuser* record = c.fRecord;
    const int16_t number = c.fNumber;
    if (record) ReleaseProcessRecordBlocks(record);
    if (c.fCounted) --gLiveProcessCount;
    const bool ours = record && GetProcessRecord(number) == record;
    if (ours && c.fAppended && number == gProcessRecordCount) {
        SetProcessRecordEntry(number, nullptr);
        DeleteProcessRecord(record);
        DropLastProcessRecordEntry();
    } else if (ours && c.fPrevious) {
        SetProcessRecordEntry(number, c.fPrevious);
        c.fPrevious = nullptr;
        DeleteProcessRecord(record);
    } else if (ours) {
        record->inUse = 0;
        record->free = 1;
        record->fiberSlot = 0;
    } else if (!record && c.fAppended && number == gProcessRecordCount &&
               !GetProcessRecord(number)) {
        DropLastProcessRecordEntry();
    }
    DeleteProcessRecord(c.fPrevious);
    if (err != noErr) gLastError = err;
    return FinishCreation(c, 0, true);
}

// The entry is the new process's for good: the free record it held goes.
void CommitEntry(ProcessCreation& c) {
    DeleteProcessRecord(c.fPrevious);
    c.fPrevious = nullptr;
}

// The first free entry, or a new one, gets a new record, which becomes the current one.
OSErr ClaimEntry(ProcessCreation& c) {
    for (int16_t n = 1; n <= gProcessRecordCount; ++n) {
        TaskUserBasic* r = GetProcessRecord(n);
        if (!r || (r->free && !r->inUse)) {
            c.fNumber = n;
            break;
        }
    }
    if (c.fNumber) {
        auto* fresh = new taskuser;
        if (!fresh) return memFullErr;
        c.fPrevious = GetProcessRecord(c.fNumber);
        SetProcessRecordEntry(c.fNumber, fresh);
        c.fRecord = fresh;
    } else {
        if (!AppendProcessRecordEntry()) return memFullErr;
        c.fAppended = true;
        c.fNumber = gProcessRecordCount;
        c.fRecord = new taskuser;
        if (!c.fRecord) return memFullErr;
        SetProcessRecordEntry(c.fNumber, c.fRecord);
    }
    gCurrentProcessRecord = c.fRecord;
    c.fRecord->inUse = 1;
    return noErr;
}

// The memory test: a block of kProcessTestBlock (unless that much is free anyway), then room
// for the stack and a margin; nothing of it is kept.
OSErr TestProcessMemory(int32_t memoryFigure) {
    gLastError = noErr;
    Handle probe = NewHandleNoReserve(kProcessTestBlock);
    if (!probe && FreeMem() > kProcessTestBlock) gLastError = noErr;
    Handle room = nullptr;
    if (gLastError == noErr) room = NewHandleNoReserve(memoryFigure + kProcessTestMargin);
    const OSErr testResult = gLastError;
    if (probe) DisposeHandle(probe);
    if (room) DisposeHandle(room);
    return testResult;
}

// The record's own state: its handles, name, id, variables, table states and security token.
OSErr MakeRecordState(ProcessCreation& c, ConstStr255Param name, int32_t kind, bool negativeStack) {
    taskuser* record = c.fRecord;
    ++gLiveProcessCount;
    c.fCounted = true;
    record->fiberSlot = 0;
    record->nonNegativeStack = negativeStack ? 0 : 1;
    record->accessHandle = NewHandle(0);
    for (Handle& h : record->spareHandles)
        h = NewHandle(0);
    record->fileHandle = NewHandle(0);
    CopyProcessName(record->name, name);
    record->uniqueId = ++gUniqueIdCounter;
    record->kind = kind;
    record->progressEnabled = 1;
    record->processVariables = new VKzVariables;
    bool madeAll = record->accessHandle && record->fileHandle && record->processVariables;
    for (Handle h : record->spareHandles)
        madeAll = madeAll && h;
    if (AppState().databaseOpen && madeAll) {
        record->tableStates = NewProcessTableStateArray();
        madeAll = record->tableStates &&
                  AllocProcessTableStates(record->tableStates, 0, OpenDataFileTableCount());
    }
    if (!madeAll) return memFullErr;
    if (c.fCreator && c.fCreator->securityToken) {
        c.fCreator->securityToken->Retain();
        record->securityToken = c.fCreator->securityToken;
    }
    GiveFirstProcessToken(record);
    return noErr;
}

// A new method context, made current; the plug-ins hear of the new process.
OSErr MakeMethodContext(ProcessCreation& c) {
    taskuser* record = c.fRecord;
    record->methodContextBlock = NewHandleClear(kMethodContextBlockSize);
    if (!record->methodContextBlock) return memFullErr;
    HLock(record->methodContextBlock);
    SetSavedGlobalPointer(SavedGlobal::kContextBlockHandle, record->methodContextBlock);
    SetSavedGlobalPointer(SavedGlobal::kCurrentContextBlock, *record->methodContextBlock);
    record->processNumber = c.fNumber;
    if (gProcessRecordCount > 1) SetSavedGlobalPointer(SavedGlobal::kCurrentFormWindow, nullptr);
    record->free = 0;
    ShellPluginHost().SetCurrentProcess(c.fNumber);
    ShellPluginHost().BroadcastPackMessage(kPackMessageProcessInit, 0);
    return noErr;
}

// The caller's fiber is the process: it stays current.
int16_t BindToRunningFiber(ProcessCreation& c) {
    c.fRecord->fiberSlot = GetCurrentProcessSlot();
    gCurrentTableStates = c.fRecord->tableStates;
    CommitEntry(c);
    return FinishCreation(c, c.fNumber, false);
}

// The new process gets its fiber and runs its first turn inside this call. Other processes may
// run meanwhile: the entry is found again by number and checked by its unique id before it is
// touched. Unless the time slice was negative, the creator waits until the body has started.
int16_t StartFiber(ProcessCreation& c, ProcessEntry entry, int32_t slice, int32_t memoryFigure,
                   int16_t keepResFile, bool negativeSlice) {
    const int16_t number = c.fNumber;
    gCurrentTableStates = c.fRecord->tableStates;
    const uint32_t uniqueId = c.fRecord->uniqueId;
    const int16_t slot = CreateFiberProcess(entry, slice, memoryFigure, keepResFile);
    if (slot <= 0) {
        if (GetProcessRecord(number) != c.fRecord) c.fRecord = nullptr; // another owner by now
        return FailCreation(c, gLastError != noErr ? gLastError : OSErr{memFullErr});
    }
    CommitEntry(c);

    gCurrentProcessRecord = c.fCreator;
    gCurrentTableStates = c.fCreatorStates;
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
    return FinishCreation(c, failed ? 0 : number, true);
}

} // namespace

int16_t CreateProcess(ProcessEntry entry, int32_t timeSlice, int32_t stackSize,
                      ConstStr255Param name, int16_t keepResFile, int32_t kind) {
    const bool bindRunning = entry == kProcessEntryRunningFiber;
    ProcessCreation c;
    BeginCreation(c);
    // A negative time slice starts the process without waiting for it; a negative stack size
    // is noted in the record.
    const bool negativeSlice = timeSlice < 0;
    const bool negativeStack = stackSize < 0;
    const int32_t slice = negativeSlice ? -timeSlice : timeSlice;
    const int32_t stack = negativeStack ? -stackSize : stackSize;
    const int32_t memoryFigure = (stack + (stack >> 1)) & ~3;

    OSErr err = ClaimEntry(c);
    if (err == noErr) err = TestProcessMemory(memoryFigure);
    if (err == noErr) err = MakeRecordState(c, name, kind, negativeStack);
    if (err != noErr) return FailCreation(c, err);

    // No error is left from its start.
    gLastError = noErr;
    gStorageFlag = 0;
    gPseudoLastError = 0;
    if (!bindRunning) {
        SaveMethodContextGlobals(&c.fCreatorContext);
        c.fCreatorRuntimeError = GetSavedGlobalValue(SavedGlobal::kRuntimeError);
        c.fContextSaved = true;
    }
    // Nor a runtime error: that one stays the creator's.
    SetSavedGlobalValue(SavedGlobal::kRuntimeError, 0);
    err = MakeMethodContext(c);
    if (err != noErr) return FailCreation(c, err);
    c.fRecord->startFailed = 0;
    c.fRecord->startPending = negativeSlice ? 0 : 1;

    if (bindRunning) return BindToRunningFiber(c);
    return StartFiber(c, entry, slice, memoryFigure, keepResFile, negativeSlice);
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

bool AllocProcessTableStates(int32_t after) {
    if (!gCurrentProcessRecord || !gCurrentProcessRecord->tableStates) return false;
    return AllocProcessTableStates(gCurrentProcessRecord->tableStates, after,
                                   OpenDataFileTableCount());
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
    SetProcessRecordEntry(processNumber, replacement);
}

void DeleteProcessRecord(TaskUserBasic* record) {
    delete record;
}

void FreeAllProcessRecords() {
    for (int16_t n = 1; n <= gProcessRecordCount; ++n) {
        TaskUserBasic* r = GetProcessRecord(n);
        if (r == gCurrentProcessRecord) gCurrentProcessRecord = nullptr;
        DeleteProcessRecord(r);
        SetProcessRecordEntry(n, nullptr);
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
    gUpdateEveryProcessVariables = 0;
}
