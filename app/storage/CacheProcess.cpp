/*
 * Runs the cache process's loop: periodic flush, index builder start, wait and, during shut-down,
 * a quit flush.
 */
#include "storage/CacheProcess.h"

#include "storage/CacheFlush.h"
#include "storage/IndexBuilder.h"
#include "storage/RecordServices.h"
#include "storage/StorageProcessState.h"
#include "storage/StorageServices.h"

void CacheProcessMain() {
    IStorageProcessServices& scheduler = StorageProcessServices();
    scheduler.CacheProcessStarted();
    scheduler.YieldNow();
    for (;;) {
        CacheProcessPeriodicFlush(GetOpenDataFile());
        CacheProcessStartIndexBuilder(GetOpenDataFile());
        scheduler.WaitForNextCacheLook();
        // This comes before the end test, so a process about to end during shut-down has flushed
        // first.
        if (scheduler.ApplicationShuttingDown()) CacheProcessQuitFlush(GetOpenDataFile());
        if (scheduler.CacheProcessMayEnd()) break;
    }
    scheduler.EndCacheProcess();
}
