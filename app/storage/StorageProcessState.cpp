/*
 * Holds the engine's flush and error globals and a running count of processes in modal dialogs.
 * The marks themselves sit behind the installed locator, so the count matches them only while
 * changes go through SetProcessInModalDialog.
 */
#include "storage/StorageProcessState.h"

#include <kzmac/MacMemory.h>

int16_t gCurrentDataFile = 0;
uint16_t gCurrentDataSegment = 0;
uint8_t gStorageFlag = 0;
int16_t gStorageLastError = 0;
bool gCacheFlushInProgress = false;
Handle gFlushBlockBeingWritten = nullptr;

namespace {

ModalDialogMarkLocator gModalMarkLocator = nullptr;
int16_t gModalDialogCount = 0;

} // namespace

// A negative size gives an empty handle; the second argument is ignored.
Handle CacheNewHandle(int32_t size, int16_t) {
    if (size < 0) size = 0;
    return NewHandle(size);
}

void SetModalDialogMarkLocator(ModalDialogMarkLocator locator) {
    gModalMarkLocator = locator;
}

void SetProcessInModalDialog(int16_t processNumber, bool on) {
    if (processNumber < 0 || !gModalMarkLocator) return;
    uint8_t* mark = gModalMarkLocator(processNumber);
    if (!mark) return;
    const bool was = *mark != 0;
    // Repeated calls must not count twice: on, on, off moves the count 0, 1, 1, 0.
    if (was == on) return;
    *mark = on ? 1 : 0;
    gModalDialogCount = static_cast<int16_t>(gModalDialogCount + (on ? 1 : -1));
}

int16_t CountProcessesInModalDialog() {
    return gModalDialogCount;
}

void ResetStorageProcessState() {
    gCurrentDataFile = 0;
    gCurrentDataSegment = 0;
    gStorageFlag = 0;
    gStorageLastError = 0;
    gCacheFlushInProgress = false;
    gFlushBlockBeingWritten = nullptr;
    gModalDialogCount = 0;
}
