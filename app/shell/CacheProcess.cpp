/*
 * Runs the cache flush as a loop in its own process, which sets its delay and yields on each
 * round. Shutdown is tested only after the yield, so a quit flush comes before the loop can end.
 */
#include "shell/CacheProcess.h"

#include "shell/AppState.h"
#include "shell/ProcessRecords.h"
#include "shell/Quit.h"
#include "shell/Scheduler.h"
#include "shell/StringHelpers.h"
#include "storage/CacheFlush.h"
#include "storage/StorageProcessState.h"

namespace {

// The live processes other than the cache process.
bool OthersRunning() {
    // The count includes the cache process itself, hence 1 and not 0.
    return gLiveProcessCount > 1;
}

} // namespace

void CacheProcessMain() {
    if (gCurrentProcessRecord) gCurrentProcessRecord->startPending = 0;
    YieldNow();
    for (;;) {
        CacheProcessPeriodicFlush(GetOpenDataFile());
        // Starting the index builder while index jobs wait comes with the index jobs.
        SetProcessDelay(GetCurrentProcessSlot(), kCacheProcessDelayTicks);
        YieldNow();
        // Runs again on each round while the shutdown lasts, until the test below lets the loop
        // end.
        if (gShuttingDown) CacheProcessQuitFlush(GetOpenDataFile());
        if (gShuttingDown && (gCacheProcessMayEnd || !OthersRunning())) break;
    }
    // The record gives the number to close, so this comes before the process ends.
    if (gCurrentProcessRecord) CloseProcessRecord(gCurrentProcessRecord->processNumber);
    gCacheProcessNumber = 0;
    EndCurrentProcess();
}

int16_t StartCacheProcess() {
    Str255 name = {0};
    GetIndStringCached(name, kProcessNameList, kCacheProcessNameItem);
    const int16_t number = CreateProcess(CacheProcessMain, kCacheProcessTimeSlice,
                                         kCacheProcessStackSize, name, 0, kProcessKindDefault);
    if (number == 0) return 0;
    SetProcessKind(number, kProcessKindCache);
    gCacheProcessNumber = number;
    return number;
}
