/*
 * Passes lock calls on to the Memory Manager; a null handle is ignored and answers state 0.
 */
#include "storage/CacheHandles.h"

#include <kzmac/MacMemory.h>

void CacheHLock(Handle handle) {
    if (handle) HLock(handle);
}

void CacheHUnlock(Handle handle) {
    if (handle) HUnlock(handle);
}

SignedByte CacheGetLockState(Handle handle) {
    return handle ? HGetState(handle) : 0;
}

void CacheRestoreLockState(Handle handle, SignedByte state) {
    if (handle) HSetState(handle, state);
}
