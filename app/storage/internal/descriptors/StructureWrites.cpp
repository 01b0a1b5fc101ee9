/*
 * Marks structure resources as changed and writes them through the storage structure services,
 * with each function passing its final code, noErr included, through SetEngineError.
 */
#include <kzmac/MacMemory.h>

#include "storage/Records.h"
#include "storage/StorageErrors.h"
#include "storage/Tables.h"

OSErr WriteStructureResource(Handle data, bool flush) {
    IStorageStructureServices& structure = StorageStructureServices();
    OSErr err = structure.ChangedResource(data);
    if (err == noErr && flush) err = structure.UpdateResourceFile(data);
    return SetEngineError(err);
}

OSErr SaveTableDefinitions() {
    IStorageStructureServices& structure = StorageStructureServices();
    OSErr err = noErr;
    const int16_t previous = structure.UseStructureFile(&err);
    // Nothing is switched back on this path; past it, every path reaches
    // UseResourceFile(previous).
    if (err != noErr) return SetEngineError(err);
    Handle header = structure.GetCurrentFileResource(kStructureHeaderType, kStructureHeaderId);
    if (!header) {
        Handle made = NewHandleClear(1);
        err = made
                  ? structure.AddCurrentFileResource(made, kStructureHeaderType, kStructureHeaderId)
                  : OSErr(memFullErr);
        if (err != noErr) {
            // A handle that was not added still belongs to this function, so it is freed here; an
            // added one is kept as the header.
            if (made) DisposeHandle(made);
        } else {
            header = made;
        }
    }
    if (err == noErr) err = structure.ChangedResource(header);
    if (err == noErr) err = structure.UpdateResourceFile(header);
    structure.UseResourceFile(previous);
    return SetEngineError(err);
}
