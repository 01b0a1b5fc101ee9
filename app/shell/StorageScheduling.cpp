/*
 * Lets the storage engine run on the shell's scheduler: one static object answers its calls from
 * the current process record, the quit flags and the yields. Installing it also registers the two
 * storage error variables as process globals, so each process keeps its own values; removal undoes
 * both.
 */
#include "shell/StorageScheduling.h"

#include "shell/AppState.h"
#include "shell/ProcessRecords.h"
#include "shell/ProcessSavedGlobals.h"
#include "shell/Quit.h"
#include "shell/Scheduler.h"
#include "storage/CacheProcess.h"
#include "storage/RecordLoading.h"
#include "storage/RecordSaving.h"
#include "storage/RecordServices.h"
#include "storage/StorageProcessState.h"

namespace {

// Outside any process the turn is held under a number no process has.
constexpr int16_t kNoProcessNumber = -1;

class ShellSchedulerServices final : public IStorageSchedulerServices {
public:
    int16_t CurrentProcessNumber() override {
        return gCurrentProcessRecord ? gCurrentProcessRecord->processNumber : kNoProcessNumber;
    }
    // The leading :: is needed: without it the method would call itself without end.
    void YieldNow() override { ::YieldNow(); }
    void YieldIfSliceUsed() override { ::YieldIfSliceUsed(); }
    void WaitWhileFlushing(Handle block) override {
        // All three conditions are read again after every yield, because other processes change
        // them meanwhile. A null block returns at once.
        while (block && gFlushBlockBeingWritten == block && gCacheFlushInProgress)
            ::YieldNow();
    }
    // The quit lets the cache process end: it waits for it with both flags set.
    void CacheProcessStarted() override {
        if (gCurrentProcessRecord) gCurrentProcessRecord->startPending = 0;
    }
    bool CacheProcessMayEnd() override {
        // During a quit with three live processes the flag must be set; with one left the cache
        // process may end without it. Outside a quit the answer is false.
        return gShuttingDown && (gCacheProcessMayEnd || gLiveProcessCount <= 1);
    }
    bool ApplicationShuttingDown() override { return gShuttingDown; }
    void WaitForNextCacheLook() override {
        // The delay must be set before the yield, which is what puts it to use.
        SetProcessDelay(GetCurrentProcessSlot(), kCacheProcessLookTicks);
        ::YieldNow();
    }
    void EndCacheProcess() override {
        // The record is closed while gCurrentProcessRecord still gives its number; ending the
        // process comes last.
        if (gCurrentProcessRecord) CloseProcessRecord(gCurrentProcessRecord->processNumber);
        gCacheProcessNumber = 0;
        EndCurrentProcess();
    }
};

ShellSchedulerServices gServices;

} // namespace

void InstallShellSchedulerServices() {
    SetStorageSchedulerServices(&gServices);
    RegisterProcessGlobal(&gRecordLoadError, sizeof gRecordLoadError);
    RegisterProcessGlobal(&gSaveError, sizeof gSaveError);
}

void RemoveShellSchedulerServices() {
    // Another object installed in the meantime is left in place.
    if (&StorageSchedulerServices() == &gServices) SetStorageSchedulerServices(nullptr);
    UnregisterProcessGlobal(&gRecordLoadError);
    UnregisterProcessGlobal(&gSaveError);
}
