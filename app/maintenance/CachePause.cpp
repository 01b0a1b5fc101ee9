/*
 * Pauses the cache process at most once and remembers its slot, so that Resume wakes only what
 * Pause stopped and may be called repeatedly.
 */
#include "maintenance/CachePause.h"

#include "shell/globals/AppState.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/Scheduler.h"

void CachePause::Pause() {
    if (fSlot != 0 || AppState().cacheProcessNumber == 0) return;
    const TaskUserBasic* cache = GetProcessRecord(AppState().cacheProcessNumber);
    // Pausing the running process would stop the caller itself.
    if (!cache || cache->free || cache->fiberSlot == 0 ||
        cache->fiberSlot == GetCurrentProcessSlot())
        return;
    fSlot = cache->fiberSlot;
    PauseProcess(fSlot);
}

void CachePause::Resume() {
    if (fSlot != 0) ResumeProcess(fSlot);
    fSlot = 0;
}
