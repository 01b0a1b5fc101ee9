/*
 * Connects the storage engine to the shell's cooperative scheduler. The engine calls through one
 * installed interface object, whose methods pass the request to the scheduler, the process records
 * or the application state. Installing also registers globals that must differ from process to
 * process, so the engine can use them as plain variables across yields. The methods work on
 * whichever process is running, found through the current record or the scheduler's running slot,
 * and several do nothing when there is none.
 */
#include "shell/processes/StorageScheduling.h"

#include "access/RecordDeletion.h"
#include "shell/globals/AppState.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/lifecycle/Quit.h"
#include "shell/lifecycle/StartupPreferences.h"
#include "shell/processes/CacheProcess.h"
#include "shell/processes/GlobalWorkBlock.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/ProcessSavedGlobals.h"
#include "shell/processes/Scheduler.h"
#include "storage/DataFile.h"
#include "storage/Records.h"
#include "storage/StorageServices.h"

namespace {

// Outside any process the turn is held under a number no process has.
constexpr int16_t kNoProcessNumber = -1;

// Holds no state of its own, so a single static instance serves all processes. Several methods
// share their name with a global function; the leading :: is what keeps such a method from calling
// itself.
class ShellStorageServices final : public IStorageProcessServices {
public:
    // The address is computed afresh from the global work block for each request, and the lock
    // calls below pass the array's byte size with it as the bound for the bit number.
    uint8_t* LockBits(StorageLockArray array) override {
        return GlobalWorkBlock() + GlobalWorkBlockOffset(array);
    }
    void WaitAndSetLockBit(StorageLockArray array, int32_t bit) override {
        ::WaitAndSetLockBit(LockBits(array), kStorageLockArrayBytes[size_t(array)], bit);
    }
    void ClearLockBit(StorageLockArray array, int32_t bit) override {
        ::ClearLockBit(LockBits(array), kStorageLockArrayBytes[size_t(array)], bit);
    }
    Handle NewHandleNoReserve(int32_t size) override { return ::NewHandleNoReserve(size); }
    // A delay of zero makes the process due at once. Without a live cache process there is nothing
    // to wake and the call does nothing.
    void WakeCacheProcess() override {
        if (const taskuser* cache = GetLiveProcessRecord(AppState().cacheProcessNumber))
            SetProcessDelay(cache->fiberSlot, 0);
    }
    int16_t CurrentProcessNumber() override {
        return gCurrentProcessRecord ? gCurrentProcessRecord->processNumber : kNoProcessNumber;
    }
    bool YieldNow() override {
        ::YieldNow();
        return true;
    }
    void YieldIfSliceUsed() override { ::YieldIfSliceUsed(); }
    // The scheduler's argument has the opposite sense, so raising the inhibit passes false.
    void ChangeCallbackInhibit(bool raise) override {
        ::ChangeCallbackInhibit(GetCurrentProcessSlot(), !raise);
    }
    // Waits for the cache flush to have written the block; the cache process never waits for
    // its own flush.
    void WaitWhileFlushing(Handle block) override {
        if (block) WaitWhileFlushingHandle(block);
    }
    void EnterLockWait() override { ::EnterLockWait(); }
    void LeaveLockWait() override { ::LeaveLockWait(); }
    // Slot 0 means that no process is running; the delay is then dropped, as there is nobody to
    // put to sleep.
    void DelayCurrentProcess(uint32_t ticks) override {
        if (Scheduler().runningSlot != 0) SetProcessDelay(Scheduler().runningSlot, ticks);
    }
    void SetProcessWaitWord(int16_t* word) override {
        if (Scheduler().runningSlot != 0) ::SetProcessWaitWord(word);
    }
    int32_t LiveProcessCount() override { return gLiveProcessCount; }
    bool CacheProcessExists() override {
        return GetLiveProcessRecord(AppState().cacheProcessNumber) != nullptr;
    }
    // Slots are compared, not process numbers; the test for slot 0 keeps code outside any process
    // from being taken for the cache process.
    bool InCacheProcess() override {
        const taskuser* cache = GetLiveProcessRecord(AppState().cacheProcessNumber);
        return cache && Scheduler().runningSlot != 0 && cache->fiberSlot == Scheduler().runningSlot;
    }
    bool CacheProcessPaused() override {
        const taskuser* cache = GetLiveProcessRecord(AppState().cacheProcessNumber);
        return cache && GetProcessState(cache->fiberSlot) == kProcessStatePaused;
    }
    // Lifts the exclusive turn and packs both fields into one value: the slot in the low 16 bits,
    // the no-lapse flag in bit 16. Slot 5 with the flag gives 0x10005. The unsigned cast stops a
    // negative slot from spreading its sign into the flag bit.
    int32_t SuspendExclusiveProcess() override {
        const int32_t saved =
            (Scheduler().exclusiveNoLapse ? 0x10000 : 0) | uint16_t(Scheduler().exclusiveSlot);
        Scheduler().exclusiveSlot = 0;
        Scheduler().exclusiveNoLapse = false;
        return saved;
    }
    // Undoes SuspendExclusiveProcess from its packed value; 0x10005 gives slot 5 with the flag
    // set. It overwrites whatever exclusive turn was set in between.
    void RestoreExclusiveProcess(int32_t saved) override {
        Scheduler().exclusiveSlot = static_cast<int16_t>(saved & 0xFFFF);
        Scheduler().exclusiveNoLapse = (saved & 0x10000) != 0;
    }
    // Makes each live record current in turn, with its table states, so that the callback sees the
    // globals as that process would. No fiber switch happens here. The callback returns false to
    // stop.
    void ForEachLiveProcess(bool (*visit)(void*), void* context) override {
        taskuser* previous = gCurrentProcessRecord;
        ProcessTableStateArray* previousStates = gCurrentTableStates;
        for (int16_t n = 1; n <= gProcessRecordCount; ++n) {
            taskuser* record = GetLiveProcessRecord(n);
            if (!record || record->free) continue;
            gCurrentProcessRecord = record;
            gCurrentTableStates = record->tableStates;
            const bool more = visit(context);
            // Both globals are put back before the stop test, so an early end leaves the caller's
            // process current too.
            gCurrentProcessRecord = previous;
            gCurrentTableStates = previousStates;
            if (!more) break;
        }
    }
    // The quit lets the cache process end: it waits for it with both flags set.
    void CacheProcessStarted() override {
        if (gCurrentProcessRecord) gCurrentProcessRecord->startPending = 0;
    }
    // During shutdown the cache process ends when it is given leave, or when it is at most the
    // last live process and nobody else can need it.
    bool CacheProcessMayEnd() override {
        return AppState().shuttingDown && (gCacheProcessMayEnd || gLiveProcessCount <= 1);
    }
    bool ApplicationShuttingDown() override { return AppState().shuttingDown; }
    void WaitForNextCacheLook() override {
        SetProcessDelay(GetCurrentProcessSlot(), kCacheProcessLookTicks);
        ::YieldNow();
    }
    // The record is closed while it is still current, and the number is cleared before
    // EndCurrentProcess, because the fiber ends there and later statements would not run.
    void EndCacheProcess() override {
        if (gCurrentProcessRecord) CloseProcessRecord(gCurrentProcessRecord->processNumber);
        AppState().cacheProcessNumber = 0;
        EndCurrentProcess();
    }
    int16_t StartIndexBuilder() override { return StartIndexBuilderProcess(); }
    // The cache process that created the builder waits for this before it goes on.
    void IndexBuilderStarted() override {
        if (gCurrentProcessRecord) gCurrentProcessRecord->startPending = 0;
    }
    // Process numbers start at 1, so zero and negative numbers, such as the one used outside any
    // process, count as not alive.
    bool ProcessAlive(int16_t number) override {
        return number > 0 && GetLiveProcessRecord(number) != nullptr;
    }
    bool ProcessAskedToQuit() override {
        return gCurrentProcessRecord && gCurrentProcessRecord->abort != 0;
    }
    void EndIndexBuilder() override {
        if (gCurrentProcessRecord) CloseProcessRecord(gCurrentProcessRecord->processNumber);
        EndCurrentProcess();
    }
    bool SortedIndexBuildsAllowed() override { return ::SortedIndexBuildsAllowed(); }
    void SetEveryOtherPass(int16_t value) override {
        if (Scheduler().runningSlot != 0) SetProcessAlternatePasses(Scheduler().runningSlot, value);
    }
    // The quit's request to the running process waits; a request made meanwhile stays.
    int32_t SuspendQuitRequest() override {
        if (!gCurrentProcessRecord) return 0;
        const int32_t saved = gCurrentProcessRecord->abort;
        gCurrentProcessRecord->abort = 0;
        return saved;
    }
    // Writes back nonzero values only. If 0 was saved and a request set the flag meanwhile,
    // writing 0 would lose that request.
    void RestoreQuitRequest(int32_t saved) override {
        if (gCurrentProcessRecord && saved != 0)
            gCurrentProcessRecord->abort = static_cast<uint8_t>(saved);
    }
};

ShellStorageServices gServices;

} // namespace

void InstallStorageProcessServices() {
    SetStorageProcessServices(&gServices);
    // Every process keeps its own copy of the engine's per-process globals.
    size_t count = 0;
    const StorageProcessGlobal* globals = StorageProcessGlobals(&count);
    for (size_t i = 0; i < count; ++i)
        RegisterProcessGlobal(globals[i].fAddress, globals[i].fSize);
    // The registry works by address and size, so each entry must be a variable that lives as long
    // as its registration; RemoveStorageProcessServices names the same five addresses.
    RegisterProcessGlobal(&gRecordLoadError, sizeof gRecordLoadError);
    RegisterProcessGlobal(&gSaveError, sizeof gSaveError);
    RegisterProcessGlobal(&gSaveNoRoom, sizeof gSaveNoRoom);
    // The access layer's flag of a deletion error already shown.
    RegisterProcessGlobal(&gAccessErrorReported, sizeof gAccessErrorReported);
    RegisterProcessGlobal(&gDeletionDepth, sizeof gDeletionDepth);
}

void RemoveStorageProcessServices() {
    // Detaches the services only if they are still the installed ones, so that a replacement set
    // by other code stays in place.
    if (&StorageProcessServices() == &gServices) SetStorageProcessServices(nullptr);
    UnregisterProcessGlobal(&gRecordLoadError);
    UnregisterProcessGlobal(&gSaveError);
    UnregisterProcessGlobal(&gSaveNoRoom);
    UnregisterProcessGlobal(&gAccessErrorReported);
    UnregisterProcessGlobal(&gDeletionDepth);
}
