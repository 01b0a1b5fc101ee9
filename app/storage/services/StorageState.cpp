#include "storage/services/StorageState.h"

#include <iterator>

#include "storage/cache/CacheFlush.h"
#include "storage/file/DataFileIO.h"
#include "storage/file/SwapTemplates.h"
#include "storage/records/RecordLoading.h"
#include "storage/records/RecordSaving.h"
#include "storage/records/RecordServices.h"
#include "storage/selections/SelectionSpill.h"
#include "storage/services/StorageErrors.h"
#include "storage/services/StorageProcessState.h"
#include "storage/services/StorageServices.h"
#include "storage/transactions/RecordLocks.h"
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

// What the reset leaves of the process state, the error words and the pending writes: no open
// database, no flush, transaction or modal dialog under way, no error kept, nothing pending.
bool StorageStateAtStart() {
    return !GetOpenDataFile() && gStorageFlag == 0 && !gCacheFlushInProgress &&
           !gFlushBlockBeingWritten && gInTransaction == 0 && CountProcessesInModalDialog() == 0 &&
           gRecordLoadError == 0 && gSaveError == 0 && gSaveNoRoom == 0 &&
           PendingTransactionBytes() == 0 && PendingVolumeFlushes() == 0;
}

// Nothing is made at start-up: the state starts as the reset leaves it.
constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kStorage, "storage", nullptr, ResetStorageState, ResetStorageState,
     StorageStateAtStart},
};

} // namespace

void RegisterStorageState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
}
