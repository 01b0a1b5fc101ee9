#include "storage/CacheProcess.h"

#include "storage/RecordServices.h"

void CacheProcessMain() {
    IStorageSchedulerServices& scheduler = StorageSchedulerServices();
    scheduler.CacheProcessStarted();
    while (!scheduler.CacheProcessMayEnd())
        scheduler.WaitForNextCacheLook();
    scheduler.EndCacheProcess();
}
