/*
 * Runs the cache process: after announcing itself and yielding once, it repeats a periodic flush,
 * an index-builder start and a wait, adds a quit flush during shutdown, and ends when the
 * scheduler allows it.
 */
#include "storage/DataFile.h"

#include "storage/Records.h"
#include "storage/StorageServices.h"
#include "storage/internal/btree/IndexBuilder.h"
#include "storage/internal/cache/CacheFlush.h"

void CacheProcessMain() {
    IStorageProcessServices& scheduler = StorageProcessServices();
    scheduler.CacheProcessStarted();
    scheduler.YieldNow();
    for (;;) {
        CacheProcessPeriodicFlush(GetOpenDataFile());
        CacheProcessStartIndexBuilder(GetOpenDataFile());
        scheduler.WaitForNextCacheLook();
        if (scheduler.ApplicationShuttingDown()) CacheProcessQuitFlush(GetOpenDataFile());
        if (scheduler.CacheProcessMayEnd()) break;
    }
    scheduler.EndCacheProcess();
}
