#include "storage/services/StorageState.h"

#include <iterator>

#include "storage/cache/CacheFlush.h"
#include "storage/file/DataFileIO.h"
#include "storage/records/RecordLoading.h"
#include "storage/transactions/RecordLocks.h"
#include "storage/records/RecordSaving.h"
#include "storage/records/RecordServices.h"
#include "storage/selections/SelectionSpill.h"
#include "storage/services/StorageProcessState.h"
#include "storage/services/StorageServices.h"
#include "storage/file/SwapTemplates.h"
#include "toolbox/core/ProcessWideState.h"

namespace {

// The process state and the swap templates, which the application's start loads.
void ResetStorageState() {
    ResetStorageProcessState();
    ResetCacheFlushState();
    DisposeSwapTemplates();
    ForgetVolumeFlushes();
    gRecordLoadError = 0;
    ResetRecordSavingState();
    ResetDefaultRecordLoadTables();
    ResetRecordLocks();
    ResetSelectionSpillState();
}

// Nothing is made at start-up: the state starts as the reset leaves it.
constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kStorage, "storage", nullptr, ResetStorageState, ResetStorageState},
};

} // namespace

void RegisterStorageState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
}
