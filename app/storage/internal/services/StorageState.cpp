#include "storage/StorageServices.h"

#include <iterator>

#include "storage/DataFile.h"
#include "storage/Records.h"
#include "storage/Selections.h"
#include "storage/internal/cache/CacheFlush.h"
#include "storage/internal/records/RecordSaving.h"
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
