#include "shell/lifecycle/Quit.h"

#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>

#include "access/AccessProcessState.h"
#include "access/Semaphores.h"
#include "dbfiles/PreferenceResources.h"
#include "shell/globals/AppGlobals.h"
#include "shell/globals/AppState.h"
#include "shell/globals/ShellDatabase.h"
#include "shell/globals/ShellServices.h"
#include "shell/lifecycle/DatabaseCache.h"
#include "shell/processes/FormStack.h"
#include "shell/processes/GlobalWorkBlock.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/Scheduler.h"
#include "shell/windows/HelpTips.h"
#include "shell/windows/PluginWindows.h"
#include "shell/windows/ToolBarKz.h"
#include "shell/windows/VKzMenuBar.h"
#include "shell/windows/WindowTable.h"
#include "storage/Records.h"
#include "storage/StorageServices.h"
#include "toolbox/core/Ref32.h"

bool gCacheProcessMayEnd = false;

namespace {

// A purge of everything that is not locked.
constexpr int32_t kPurgeEverything = 0x7FFFFFFE;

uint32_t TicksSince(uint32_t start) {
    const int32_t d = static_cast<int32_t>(TickCount() - start);
    return d < 0 ? static_cast<uint32_t>(-static_cast<int64_t>(d)) : static_cast<uint32_t>(d);
}

int16_t SlotOfProcess(int16_t number) {
    const TaskUserBasic* r = GetProcessRecord(number);
    return r ? r->fiberSlot : 0;
}

// Whether the free record's fiber still lives: its slot exists and no live record (the cache
// process's, the running one's, or any other) has taken the slot over since.
bool FreeRecordSlotLives(const TaskUserBasic* record, int16_t cacheSlot, int16_t running) {
    const int16_t slot = record->fiberSlot;
    if (slot <= 0 || slot == cacheSlot || slot == running || GetProcessState(slot) < 0)
        return false;
    for (int16_t i = 1; i <= gProcessRecordCount; ++i) {
        const TaskUserBasic* other = GetProcessRecord(i);
        if (other && other != record && !other->free && other->fiberSlot == slot) return false;
    }
    return true;
}

void CloseDocuments(taskuser* record) {
    const int16_t first = record->documentNumbers[0];
    const int16_t second = record->documentNumbers[1];
    if (first > 0) FSClose(first);
    if (second > 0 && second != first) FSClose(second);
    record->documentNumbers[0] = record->documentNumbers[1] = 0;
}

} // namespace

void QuitApplication(bool proceed) {
    // A quit already under way: outside every process nothing happens, a live process closes its
    // record and ends, and any other caller waits for the quit to finish.
    if (AppState().quitInProgress) {
        if (GetCurrentProcessSlot() == 0) return;
        if (taskuser* own = gCurrentProcessRecord; own && !own->free) {
            CloseProcessRecord(own->processNumber);
            EndCurrentProcess();
            return;
        }
        while (AppState().quitInProgress)
            YieldNow();
        return;
    }

    AppState().quitInProgress = true;
    AppState().quitRequested = true;
    if (proceed) {
        // The plug-ins' windows close, the tool bar goes inactive and the cache is written.
        ClosePluginWindowsForQuit();
        if (gToolBar) gToolBar->SetActive(false);
        ShellDatabase().FlushDatabaseCache(false);
        // The processes are asked to stop.
        QuitStopProcesses(AppState().finalQuit, &proceed);
        if (proceed) QuitCloseLanguage(AppState().finalQuit, &proceed);
        if (proceed) QuitCloseDatabase(AppState().finalQuit, &proceed);
        if (proceed) QuitCloseResources(AppState().finalQuit, &proceed);
    } else {
        gToolBar = nullptr; // only forgotten
    }

    // A process that refused stops the quit.
    if (!proceed) {
        AppState().restartRequested = false;
        AppState().finalQuit = true;
    }
    AppState().quitInProgress = false;
}

namespace {

// The index builder is asked to stop and waited for; with no builder, the queued jobs go.
void StopIndexBuilding(IShellDatabase& db) {
    const int16_t builder = db.GetIndexBuilderProcess();
    if (builder == 0 && db.CountQueuedIndexJobs() > 0) db.DropQueuedIndexJobs();
    if (builder == 0) return;
    if (taskuser* r = GetLiveProcessRecord(builder)) r->abort = 1;
    for (;;) {
        const taskuser* r = GetLiveProcessRecord(builder);
        if (!r || r->free || db.GetIndexBuilderProcess() != builder) break;
        YieldNow();
    }
}

// The processes other than the running one and the cache process are asked to stop, their
// methods aborted once kQuitMethodAbortTicks have passed; false when one still lives after
// kQuitStopTicks.
bool AskOtherProcessesToStop(int16_t running, int16_t cacheSlot) {
    const uint32_t t0 = TickCount();
    bool allStopped = true;
    do {
        allStopped = true;
        for (int16_t i = 1; i <= gProcessRecordCount; ++i) {
            TaskUserBasic* basic = GetProcessRecord(i);
            if (!basic) continue;
            const int16_t slot = basic->fiberSlot;
            if ((cacheSlot && slot == cacheSlot) || i == AppState().cacheProcessNumber ||
                (slot && slot == running))
                continue;
            if (!basic->free) {
                basic->abort = 1;
                allStopped = false;
                if (TicksSince(t0) > kQuitMethodAbortTicks) {
                    if (taskuser* r = GetLiveProcessRecord(i)) {
                        r->methodAbort = 1;
                        ShellLanguage().AbortRunningMethod(r);
                    }
                }
                ResumeProcess(slot);
            } else if (FreeRecordSlotLives(basic, cacheSlot, running)) {
                allStopped = false;
            }
        }
        if (!allStopped) YieldNow();
    } while (TicksSince(t0) <= kQuitStopTicks &&
             (!allStopped || ShellFormExecution().CountClosingForms() > 0));
    return allStopped;
}

// After a refusal the processes left are stopped by force: paused, closed and their fibers
// killed.
void StopProcessesByForce(int16_t running, int16_t cacheSlot) {
    AppState().shuttingDown = false;
    for (int16_t i = 1; i <= gProcessRecordCount; ++i) {
        TaskUserBasic* basic = GetProcessRecord(i);
        if (!basic || basic->free || i == AppState().cacheProcessNumber) continue;
        const int16_t slot = basic->fiberSlot;
        if (slot && (slot == running || slot == cacheSlot)) continue;
        PauseProcess(slot);
        CloseProcessRecord(i);
        KillOtherProcessFiber(slot);
    }
}

// The cache process flushes and ends last; the quit waits for it.
void EndCacheProcess(IShellDatabase& db, int16_t running, int16_t cacheSlot) {
    ResumeProcess(cacheSlot);
    db.MakeCacheFlushDue();
    const bool wasShuttingDown = AppState().shuttingDown;
    AppState().shuttingDown = true;
    gCacheProcessMayEnd = true;
    for (;;) {
        if (AppState().cacheProcessNumber == 0) break;
        const TaskUserBasic* cache = GetProcessRecord(AppState().cacheProcessNumber);
        if (!cache || cache->free || cacheSlot == running || GetProcessState(cacheSlot) < 0) break;
        YieldNow();
    }
    AppState().shuttingDown = wasShuttingDown;
    // Set only for this wait: a later cycle's cache process must not end before its quit.
    gCacheProcessMayEnd = false;
    AppState().cacheProcessNumber = 0;
}

} // namespace

void QuitStopProcesses(bool final, bool* proceed) {
    IShellDatabase& db = ShellDatabase();
    const int16_t running = GetCurrentProcessSlot();
    StopIndexBuilding(db);

    // Shutting down from here on.
    AppState().shuttingDown = true;
    ShellFormExecution().ClearClosingFormCount();
    const int16_t cacheSlot =
        AppState().cacheProcessNumber ? SlotOfProcess(AppState().cacheProcessNumber) : 0;
    if (*proceed && !AskOtherProcessesToStop(running, cacheSlot)) *proceed = false;
    if (!*proceed) StopProcessesByForce(running, cacheSlot);

    // The global work block is cleared; a quit before a restart empties the cache.
    ClearGlobalWorkBlock();
    if (!final) db.PurgeDatabaseCache(kPurgeEverything);
    if (AppState().cacheProcessNumber != 0) EndCacheProcess(db, running, cacheSlot);

    // The running process closes its own record; no update is left pending.
    if (running != 0 && gCurrentProcessRecord && gCurrentProcessRecord->fiberSlot == running)
        CloseProcessRecord(gCurrentProcessRecord->processNumber);
    DisposePendingUpdates();
    gCurrentProcessRecord = nullptr;
}

void QuitCloseLanguage(bool final, bool*) {
    ClearGlobalWorkBlock();
    if (final) ShellDrawing().EndSpellChecking();
    DeleteDesignTipsManager();
    ShellLanguage().QuitLanguage(final, AppState().databaseOpen);
    if (AppState().databaseOpen) {
        ShellDrawing().ReloadAnimatedCursors();
        ReleaseOrRemakeInterprocessVariables(final);
        ReleaseConstantTable();
        ReleaseOrRemakeEngineBuffers(final);
        if (gHiddenMainWindow && IsValidWindowPtr(gHiddenMainWindow))
            SetPort(GetWindowPort(gHiddenMainWindow));
        ClearLastMenuChoice();
    }
    ShellDatabase().LogOutAllUsers();
}

void QuitCloseDatabase(bool final, bool*) {
    ShellDatabase().CloseDatabase(final);
    RestoreDefaultLockMode();
    FreeCacheMemory();
    AppState().databaseOpen = false;
}

void QuitCloseResources(bool final, bool*) {
    if (final) {
        CloseLocalizedResourceFile();
        DisposeMessageLibraryBuffer();
    }
    // The database is closed by now, and its cache flush already kept the data file marked
    // not clean if its write-out failed; a failure here is left in the engine error.
    (void)ShellDatabase().FlushDatabaseVolumes();
    if (final) EndPrefsResFile();
    ShellLanguage().QuitLanguageResources(final);
    if (final) {
        ShellDrawing().DeleteLookManager();
        delete gToolBar;
        gToolBar = nullptr;
        ShellFormObjects().DeletePictureCache();
    }
}

void CloseProcessRecord(int16_t n) {
    // No process record, nothing to close.
    if (n == 0) return;
    taskuser* record = GetLiveProcessRecord(n);
    if (!record || record->free) return;

    // The closed process becomes current while it closes.
    taskuser* previous = gCurrentProcessRecord;
    ProcessTableStateArray* previousStates = gCurrentTableStates;
    gCurrentProcessRecord = record;
    gCurrentTableStates = record->tableStates;

    // The plug-ins hear of its end; the record is free but still in use while it closes.
    ShellPluginHost().SetCurrentProcess(n);
    ShellPluginHost().BroadcastPackMessage(kPackMessageProcessDeinit, 0);
    record->free = 1;
    record->inUse = 1;

    // The named semaphores it owns go (their waiters woken), and so do its own waits.
    ReleaseProcessSemaphores(n);

    // The database state, and the record numbers the process had reserved for
    // records it was saving.
    ShellDatabase().ReleaseProcessDatabaseState(record);
    if (DataFileContext* db = GetOpenDataFile()) ReleaseAllProcessReservations(*db, n);

    // Its documents, windows and files.
    CloseDocuments(record);
    record->handedOverWindow = 0;
    DisposeFormStack(record);
    record->formWord3 = 0;

    // The current form window of a process other than the first.
    WindowRef formWindow = FromRef32As<OpaqueWindowPtr>(record->currentFormWindow);
    record->currentFormWindow = 0;
    if (n > 1 && formWindow && formWindow != gHiddenMainWindow) HideAndDisposeWindow(formWindow);

    // The handles, the table states and the token.
    ReleaseProcessRecordBlocks(record);
    gCurrentTableStates = nullptr;

    // The record's slot is retired.
    RetireProcessRecord(n);
    --gLiveProcessCount;
    if (TaskUserBasic* entry = GetProcessRecord(n)) entry->inUse = 0;
    if (previous == record) {
        gCurrentProcessRecord = nullptr;
        gCurrentTableStates = nullptr;
    } else {
        gCurrentProcessRecord = FindLiveProcessRecord(previous);
        gCurrentTableStates = gCurrentProcessRecord ? previousStates : nullptr;
    }
}

void ResetQuit() {
    gCacheProcessMayEnd = false;
}
