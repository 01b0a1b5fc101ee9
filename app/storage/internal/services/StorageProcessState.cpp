/*
 * Holds the process-wide state of storage: the open data file, the flush and transaction globals,
 * and a count of processes in a modal dialog. The accessors answer zero, and the setter does
 * nothing, while no data file is open. StorageProcessGlobals lists the address and size of the
 * globals that make up one process's state, and ResetStorageProcessState brings storage back to
 * its starting values.
 */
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

// The process's current database, and the processes in a modal dialog with where their marks
// are.
struct {
    DataFileContext* openDataFile = nullptr;
    ModalDialogMarkLocator modalMarkLocator = nullptr;
    int16_t modalDialogCount = 0;
} gProcess;

constexpr StorageProcessGlobal kProcessGlobals[] = {
    {&gIndexProcessState, sizeof gIndexProcessState},
    {&gInTransaction, sizeof gInTransaction},
    {&gIndexSearchState, sizeof gIndexSearchState},
    {&gTransactionState, sizeof gTransactionState},
};

} // namespace

const StorageProcessGlobal* StorageProcessGlobals(size_t* count) {
    *count = std::size(kProcessGlobals);
    // The table is static, so the caller gets a pointer it must not free and reads *count entries
    // from it.
    return kProcessGlobals;
}

void SetOpenDataFile(DataFileContext* db) {
    gProcess.openDataFile = db;
}

DataFileContext* GetOpenDataFile() {
    return gProcess.openDataFile;
}

int16_t CurrentDataFile() {
    return gProcess.openDataFile ? gProcess.openDataFile->fCurrentFile : 0;
}

uint16_t CurrentDataSegment() {
    return gProcess.openDataFile ? static_cast<uint16_t>(gProcess.openDataFile->fCurrentSegment)
                                 : 0;
}

void SetCurrentDataFile(int16_t file, uint16_t segment) {
    if (!gProcess.openDataFile) return;
    gProcess.openDataFile->fCurrentFile = file;
    gProcess.openDataFile->fCurrentSegment = segment;
}

void SetModalDialogMarkLocator(ModalDialogMarkLocator locator) {
    gProcess.modalMarkLocator = locator;
}

void SetProcessInModalDialog(int16_t processNumber, bool on) {
    if (processNumber < 0 || !gProcess.modalMarkLocator) return;
    uint8_t* mark = gProcess.modalMarkLocator(processNumber);
    if (!mark) return;
    const bool was = *mark != 0;
    // A repeated call must not move the count: on, on, off takes it through 1, 1, 0.
    if (was == on) return;
    *mark = on ? 1 : 0;
    gProcess.modalDialogCount = static_cast<int16_t>(gProcess.modalDialogCount + (on ? 1 : -1));
}

int16_t CountProcessesInModalDialog() {
    return gProcess.modalDialogCount;
}

void ResetStorageProcessState() {
    gProcess.openDataFile = nullptr;
    gStorageFlag = 0;
    gCacheFlushInProgress = false;
    gFlushBlockBeingWritten = nullptr;
    gProcess.modalDialogCount = 0;
    gInTransaction = 0;
    // The transaction, index and lock parts keep their own state elsewhere, so each one is reset
    // through its own function.
    ResetTransactionState();
    ResetIndexProcessState();
    ResetIndexSearchState();
    ResetDefaultStorageLocks();
}
