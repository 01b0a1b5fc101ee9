// The storage engine's state that the scheduler saves per process or reads on every pass: the
// current data segment file, the storage flag and last error, the cache flush state, and the
// count of processes waiting in a modal dialog. Only this much of the storage engine exists yet;
// the data file, its segments and the cache replace it in place.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

// The current data segment: its file reference (0: none) and its number (1 to 64).
extern int16_t gCurrentDataFile;
extern uint16_t gCurrentDataSegment;
// A per-process byte of the storage engine, and its last error (0 = none).
extern uint8_t gStorageFlag;
extern int16_t gStorageLastError;

// The cache flush: set while a flush runs (the scheduler counts the application as busy then),
// and the block the flush is writing now (null: none).
extern bool gCacheFlushInProgress;
extern Handle gFlushBlockBeingWritten;

// A block of the given kind inside the database cache. There is no cache yet, so it is always
// a system block; null on failure, with the Memory Manager's error.
Handle CacheNewHandle(int32_t size, int16_t blockKind);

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

// Back to the start state (no segment, no flush, no marks); the locator stays.
void ResetStorageProcessState();
