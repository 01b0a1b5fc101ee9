#include "storage/StorageServices.h"

#include <iterator>

#include "storage/DataFile.h"
#include "storage/Records.h"
#include "storage/Selections.h"
#include "storage/internal/cache/CacheFlush.h"
#include "storage/internal/file/SwapTemplates.h"
#include "storage/internal/records/RecordSaving.h"
#include "storage/internal/transactions/Transactions.h"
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
// database, no flush, transaction or modal dialog under way, no flush counted, no swap
// templates, no error kept, nothing pending.
bool StorageStateAtStart() {
    return !GetOpenDataFile() && gStorageFlag == 0 && !gCacheFlushInProgress &&
           GetCacheFlushState() == CacheFlushState() && !AreSwapTemplatesLoaded() &&
           !gSwapOverrun && !gFlushBlockBeingWritten && gInTransaction == 0 &&
           CountProcessesInModalDialog() == 0 && gRecordLoadError == 0 && gSaveError == 0 &&
           gSaveNoRoom == 0 && PendingTransactionBytes() == 0 && PendingVolumeFlushes() == 0;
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
