/*
 * Counts a flush request for changed data and, unless forced, wakes the cache process.
 */
#include "storage/CacheFlush.h"

#include "storage/StorageServices.h"

void FlushDatabaseCache(DataFileContext& db, bool forced) {
    if (!db.fDataChanged) return;
    ++db.fStatistics.fFlushRequests;
    if (!forced) StorageProcessServices().WakeCacheProcess();
}
