// The memory and resource calls that the whole application makes through the shell. Each
// leaves the system's result in one last-error word that callers test; the no-reserve forms
// forbid the grow-zone procedure to spend the emergency reserve for the duration of the call.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

// gLastError, the last-error word that these helpers leave their results in, is the storage
// engine's (storage/StorageErrors.h).
#include "storage/StorageErrors.h"

// While false, the grow-zone procedure does not spend the emergency reserve.
extern bool gReserveAllowed;
// The emergency reserve, spent at most once by the grow-zone procedure until replaced.
constexpr int32_t kEmergencyReserveSize = 64000;
extern Handle gEmergencyReserve;

// The count of record-lock waits in progress.
extern int16_t gLockWaitCount;
void EnterLockWait();
void LeaveLockWait();

// A negative size gives no block; the error is the system's.
Handle NewHandleChecked(Size size);
Handle NewHandleNoReserve(Size size);
OSErr SetHandleSizeChecked(Handle handle, Size size);
OSErr SetHandleSizeNoReserve(Handle handle, Size size);
OSErr DisposeHandleChecked(Handle handle);
// Clears the variable first, then disposes what it held.
OSErr DisposeHandleAndClear(Handle* variable);
// A handle whose data is an array of 4-byte handle references: disposes each of the |*count|
// handles (clearing each entry), then the array; clears the variable and the count. Answers
// the last result. Counts past the array's size stop at its end.
OSErr DisposeHandleList(Handle* list, int32_t* count);
// A new block of the same size and contents in *out (null on failure).
OSErr CopyHandleChecked(Handle handle, Handle* out);
OSErr CopyHandleNoReserve(Handle handle, Handle* out);
bool CopyHandleNoReserveOk(Handle handle, Handle* out);
// A no-reserve copy stored in the record's first field (null on failure).
void CopyHandleIntoRecord(Handle handle, Handle* firstField);
// A copy allocated as a block of the given kind inside the database cache.
OSErr CopyHandleToCache(Handle handle, Handle* out, int16_t blockKind);
OSErr CopyHandleToCacheSized(Handle handle, Handle* out, int16_t blockKind);
// The resource (searching the chain); the resource error goes to the last error.
Handle GetResourceChecked(ResType type, int16_t id);
// An id unused in the current pseudo resource file.
int16_t NewUniqueResourceId(ResType type);

// They stand where handles are locked, unlocked, made unpurgeable and purgeable around their
// use, and answer their argument.
Handle LockHandleNoOp(Handle handle);
Handle UnlockHandleNoOp(Handle handle);
Handle NoPurgeHandleNoOp(Handle handle);
Handle PurgeHandleNoOp(Handle handle);
void* IdentityPointer(void* pointer);

void ResetMemoryHelpers();
