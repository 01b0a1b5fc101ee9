#include "storage/StorageServices.h"

#include <kzmac/MacMemory.h>

#include <iterator>

#include "storage/DataFile.h"
#include "storage/internal/btree/IndexPageAccess.h"
#include "storage/internal/btree/IndexSearches.h"
#include "storage/internal/transactions/Transactions.h"

bool gCacheFlushInProgress = false;
Handle gFlushBlockBeingWritten = nullptr;
uint8_t gInTransaction = 0;

namespace {

ModalDialogMarkLocator gModalMarkLocator = nullptr;
int16_t gModalDialogCount = 0;
DataFileContext* gOpenDataFile = nullptr;

constexpr StorageProcessGlobal kProcessGlobals[] = {
    {&gIndexProcessState, sizeof gIndexProcessState},
    {&gInTransaction, sizeof gInTransaction},
    {&gIndexSearchState, sizeof gIndexSearchState},
    {&gTransactionState, sizeof gTransactionState},
};

} // namespace

const StorageProcessGlobal* StorageProcessGlobals(size_t* count) {
    *count = std::size(kProcessGlobals);
    return kProcessGlobals;
}

void SetOpenDataFile(DataFileContext* db) {
    gOpenDataFile = db;
}

DataFileContext* GetOpenDataFile() {
    return gOpenDataFile;
}

int16_t CurrentDataFile() {
    return gOpenDataFile ? gOpenDataFile->fCurrentFile : 0;
}

uint16_t CurrentDataSegment() {
    return gOpenDataFile ? static_cast<uint16_t>(gOpenDataFile->fCurrentSegment) : 0;
}

void SetCurrentDataFile(int16_t file, uint16_t segment) {
    if (!gOpenDataFile) return;
    gOpenDataFile->fCurrentFile = file;
    gOpenDataFile->fCurrentSegment = segment;
}

void SetModalDialogMarkLocator(ModalDialogMarkLocator locator) {
    gModalMarkLocator = locator;
}

void SetProcessInModalDialog(int16_t processNumber, bool on) {
    if (processNumber < 0 || !gModalMarkLocator) return;
    uint8_t* mark = gModalMarkLocator(processNumber);
    if (!mark) return;
    const bool was = *mark != 0;
    if (was == on) return;
    *mark = on ? 1 : 0;
    gModalDialogCount = static_cast<int16_t>(gModalDialogCount + (on ? 1 : -1));
}

int16_t CountProcessesInModalDialog() {
    return gModalDialogCount;
}

void ResetStorageProcessState() {
    gOpenDataFile = nullptr;
    gStorageFlag = 0;
    gCacheFlushInProgress = false;
    gFlushBlockBeingWritten = nullptr;
    gModalDialogCount = 0;
    gInTransaction = 0;
    ResetTransactionState();
    ResetIndexProcessState();
    ResetIndexSearchState();
    ResetDefaultStorageLocks();
}
