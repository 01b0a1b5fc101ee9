/*
 * Copies a resource through a handle of its own: the old map's handle is duplicated and released,
 * and the duplicate alone is added to the new map, written and detached. The outcome's step names
 * the stage that failed, and an early return leaves no handle behind.
 */
#include "maintenance/ResourceCopy.h"

ResourceCopyOutcome CopyIndexedResource(int16_t oldMap, int16_t newMap, ResType type,
                                        int16_t index, bool updateMap) {
    ResourceCopyOutcome outcome;
    UseResFile(oldMap);
    Handle h = Get1IndResource(type, index);
    if (!h) {
        outcome.step = ResourceCopyOutcome::kNotRead;
        outcome.err = ResError() != noErr ? ResError() : OSErr(resNotFound);
        return outcome;
    }
    ResType got = 0;
    GetResInfo(h, &outcome.id, &got, outcome.name);
    const int16_t attributes = GetResAttrs(h);
    Handle copy = h;
    const OSErr copied = HandToHand(&copy);
    ReleaseResource(h);
    if (copied != noErr || !copy) {
        outcome.step = ResourceCopyOutcome::kNoMemory;
        outcome.err = memFullErr;
        return outcome;
    }
    UseResFile(newMap);
    AddResource(copy, type, outcome.id, outcome.name);
    OSErr err = ResError();
    if (err == noErr) {
        SetResAttrs(copy, int16_t(attributes | resChanged));
        WriteResource(copy);
        err = ResError();
        if (err == noErr && updateMap) {
            UpdateResFile(newMap);
            err = ResError();
        }
        // Once added, the copy belongs to the new map, so it must be detached before
        // DisposeHandle; a copy that AddResource refused is disposed directly.
        DetachResource(copy);
    }
    DisposeHandle(copy);
    if (err != noErr) {
        outcome.step = ResourceCopyOutcome::kNotWritten;
        outcome.err = err;
    }
    return outcome;
}
