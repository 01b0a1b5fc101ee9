#include "storage/StorageState.h"

#include <iterator>

#include "storage/CacheFlush.h"
#include "storage/DataFileIO.h"
#include "storage/RecordLoading.h"
#include "storage/RecordLocks.h"
#include "storage/RecordSaving.h"
#include "storage/RecordServices.h"
#include "storage/SelectionSpill.h"
#include "storage/StorageProcessState.h"
#include "storage/StorageServices.h"
#include "storage/SwapTemplates.h"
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
