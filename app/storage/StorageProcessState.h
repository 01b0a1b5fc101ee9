// The storage engine's per-process and process-wide state as the shell and start-up see it.
// Part of the storage engine's face (README.md): the layers above include only these headers.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstddef>
#include <cstdint>

#include "storage/DataCache.h"
#include "storage/StorageErrors.h"

// The storage engine's state that the scheduler saves per process or reads on every pass: the
// engine error and flag (storage/StorageErrors.h), the current segment of the open data
// file, the cache flush state, and the count of processes waiting in a modal dialog.

struct DataFileContext;

// The open database's data file, whose current segment and file belong to the running process;
// the open code names it, null when no data file is open. It is part of this layer's entry of
// the process-wide table (reset with it). Only what runs for the whole process finds the
// database here (the cache process, the purge, the index builder, and the entries that take no
// database of their own: a plug-in's request, the storage engine's alerts, a process's end);
// every other job takes the database from where it starts and passes it down.
void SetOpenDataFile(DataFileContext* db);
DataFileContext* GetOpenDataFile();
// The open data file's current segment file (0: none) and number (1 to 64), as the scheduler
// saves them; 0 without an open data file. Setting them without one does nothing.
int16_t CurrentDataFile();
uint16_t CurrentDataSegment();
void SetCurrentDataFile(int16_t file, uint16_t segment);

// The cache flush: set while a flush runs (the scheduler counts the application as busy then),
// and the block the flush is writing now (null: none).
extern bool gCacheFlushInProgress;
extern Handle gFlushBlockBeingWritten;

// The running process's in-transaction flag (the transaction code owns it; tests set it
// themselves): nonzero while the process has a transaction open.
extern uint8_t gInTransaction;

// The engine's per-process globals beyond the engine error and flag: the index state
// (storage/internal/btree/IndexPageAccess.h), the in-transaction flag and the search state
// (found-records bitmaps and search limit, storage/internal/btree/IndexSearches.h). The shell
// registers each with the scheduler's registry of per-process globals, so that every process keeps
// its own copy.
struct StorageProcessGlobal {
    void* fAddress;
    size_t fSize;
};
const StorageProcessGlobal* StorageProcessGlobals(size_t* count);

// The mark that a process waits in a modal dialog lives in its process record, which the shell
// keeps: the shell installs the locator that answers the mark's byte of process n (0: the
// current process), or null for a number outside the table or a free record. Without one no
// mark can be set.
using ModalDialogMarkLocator = uint8_t* (*)(int16_t processNumber);
void SetModalDialogMarkLocator(ModalDialogMarkLocator locator);

// Marks or clears process n as waiting in a modal dialog; the count of marked processes changes
// only when the mark does. Nothing for a number below 0 or past the process table.
void SetProcessInModalDialog(int16_t processNumber, bool on);
int16_t CountProcessesInModalDialog();

// Back to the start state (no open data file, no flush, no marks, no error flag, no
// transaction, no index held); the locator stays.
void ResetStorageProcessState();

// The storage engine's entries of the process-wide table (toolbox/core/ProcessWideState.h).

// kStorage: its process state and the loaded swap templates. A second call changes nothing.
void RegisterStorageState();
