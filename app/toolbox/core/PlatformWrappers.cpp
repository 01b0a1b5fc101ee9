#include "toolbox/core/PlatformWrappers.h"

#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <cstdint>

namespace {

StructureLookSource gStructureLookSource = nullptr;

} // namespace

// The system is always 10.0 or later here, so the end is always measured, never asked of the
// File Manager's end-of-file query. Measuring by a move to the end and back answers the fork's
// length and leaves the mark where it was; so one look at the length does the same, and only a
// mark past the end (a file shortened under it) takes the move back, which puts the mark at the
// end and answers its error.
OSErr GetFileEOF(int16_t refNum, int32_t* end) {
    if (!end) return paramErr;
    int32_t saved = 0;
    OSErr err = GetFPos(refNum, &saved);
    if (err != noErr) return err;
    int32_t measured = 0;
    err = GetEOF(refNum, &measured);
    if (err != noErr) return err;
    *end = measured;
    // A mark at the largest place a 32-bit mark shows may stand for one further on.
    if (saved > measured || saved == INT32_MAX) return SetFPos(refNum, fsFromStart, saved);
    return noErr;
}

OSErr SetFileEOF(int16_t refNum, int32_t end) {
    return SetEOF(refNum, end);
}

OSErr GetFilePos(int16_t refNum, int32_t* position) {
    return GetFPos(refNum, position);
}

OSErr SetFilePos(int16_t refNum, int16_t mode, int32_t offset) {
    return SetFPos(refNum, mode, offset);
}

Handle GetPluginResource(int16_t kindFlag, int16_t id) {
    return GetResource(kindFlag != 0 ? kPluginResTypeLower : kPluginResTypeUpper, id);
}

UserItemUPP GetUserItemProc(UserItemProcPtr procedure, UserItemUPP* slot) {
    if (!slot) return nullptr;
    if (!*slot) *slot = NewUserItemUPP(procedure);
    return *slot;
}

OSStatus SwallowEventHandler(EventHandlerCallRef, EventRef event, void*) {
    (void)GetEventKind(event);
    return noErr;
}

void SetStructureLookSource(StructureLookSource source) {
    gStructureLookSource = source;
}

bool IsLookCode2or3() {
    const Handle setting = gStructureLookSource ? gStructureLookSource() : nullptr;
    // The size comes first: the platform answers 0 for a handle that is not live, so a stale
    // one is never read.
    if (!setting || GetHandleSize(setting) < 1 || !*setting) return false;
    const uint8_t look = static_cast<uint8_t>(**setting);
    return look == 2 || look == 3;
}
