/*
 * Runs a process body as an endless loop of cache work, a wait and the shutdown tests, left only
 * through the scheduler's consent.
 */
#include "storage/cache/CacheProcess.h"

#include "storage/cache/CacheFlush.h"
#include "storage/btree/IndexBuilder.h"
#include "storage/records/RecordServices.h"
#include "storage/services/StorageProcessState.h"
#include "storage/services/StorageServices.h"

void CacheProcessMain() {
    IStorageProcessServices& scheduler = StorageProcessServices();
    scheduler.CacheProcessStarted();
    scheduler.YieldNow();
    for (;;) {
        // The data file is asked for anew at each call, so none is remembered across the wait.
        CacheProcessPeriodicFlush(GetOpenDataFile());
        CacheProcessStartIndexBuilder(GetOpenDataFile());
        scheduler.WaitForNextCacheLook();
        // Stands before the end test so that a shutdown seen here is flushed before the loop can
        // end; while the end is refused, each further pass flushes again.
        if (scheduler.ApplicationShuttingDown()) CacheProcessQuitFlush(GetOpenDataFile());
        if (scheduler.CacheProcessMayEnd()) break;
    }
    scheduler.EndCacheProcess();
}
