// The lock calls of the database cache's blocks, least form: there is no cache yet, so every
// block is a system handle and these calls use the system's lock and state byte. The cache
// replaces this in place.
#pragma once

#include <kzmac/MacTypes.h>

void CacheHLock(Handle handle);
void CacheHUnlock(Handle handle);
// The lock, purge and resource state bits in the system's state-byte format; 0 for none.
SignedByte CacheGetLockState(Handle handle);
void CacheRestoreLockState(Handle handle, SignedByte state);
