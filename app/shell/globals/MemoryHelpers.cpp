/*
 * Wraps Memory and Resource Manager calls so that their results land in gLastError. The no-reserve
 * forms lower gReserveAllowed around the system call, and ShellGrowZone reads that flag when the
 * allocation makes it run. The copy functions share two helpers, one for ordinary handles and one
 * for blocks in the database cache.
 */
#include "shell/globals/MemoryHelpers.h"

#include <kzmac/MacMemory.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Resources.h>

#include <cstring>

#include "dbfiles/PseudoResources.h"
#include "storage/StorageServices.h"

bool gReserveAllowed = false;
Handle gEmergencyReserve = nullptr;
int16_t gLockWaitCount = 0;

namespace {

// Success is stored too, so it replaces an earlier error; callers must test the word before their
// next call here.
OSErr Record(OSErr err) {
    gLastError = err;
    return err;
}

// Runs a system call with the reserve forbidden, then puts the flag back.
template <typename F> auto WithoutReserve(F&& call) {
    // The old value is put back rather than true, so a call made while the reserve is already
    // forbidden leaves it forbidden.
    const bool allowed = gReserveAllowed;
    gReserveAllowed = false;
    auto result = call();
    gReserveAllowed = allowed;
    return result;
}

OSErr CopyInto(Handle handle, Handle* out, bool noReserve) {
    if (out) *out = nullptr;
    if (!handle || !out) return Record(nilHandleErr);
    // HandToHand replaces the handle it is given with the copy, so it works on a local variable
    // and *out is set only on success.
    Handle copy = handle;
    OSErr err = noReserve ? WithoutReserve([&] { return HandToHand(&copy); }) : HandToHand(&copy);
    if (err == noErr) *out = copy;
    return Record(err);
}

OSErr CopyToCache(Handle handle, Handle* out, int16_t blockKind) {
    if (out) *out = nullptr;
    if (!handle || !out) return Record(nilHandleErr);
    const Size size = GetHandleSize(handle);
    Handle copy = CacheNewHandle(size, blockKind);
    // When no block came back but MemError reports nothing, memFullErr stands in, so a null result
    // is never recorded as success.
    if (!copy) return Record(MemError() != noErr ? MemError() : OSErr{memFullErr});
    // The source is dereferenced only after the allocation, which may move blocks.
    if (size > 0 && *handle) std::memcpy(*copy, *handle, static_cast<size_t>(size));
    *out = copy;
    return Record(noErr);
}

} // namespace

// A count rather than a flag, so waits can nest; every enter needs its own leave.
void EnterLockWait() {
    ++gLockWaitCount;
}

void LeaveLockWait() {
    --gLockWaitCount;
}

Handle NewHandleChecked(Size size) {
    Handle h = NewHandle(size);
    // MemError describes the latest memory call, so it is read before any other is made.
    Record(MemError());
    return h;
}

Handle NewHandleNoReserve(Size size) {
    Handle h = WithoutReserve([&] { return NewHandle(size); });
    Record(MemError());
    return h;
}

OSErr SetHandleSizeChecked(Handle handle, Size size) {
    SetHandleSize(handle, size);
    return Record(MemError());
}

OSErr SetHandleSizeNoReserve(Handle handle, Size size) {
    WithoutReserve([&] {
        SetHandleSize(handle, size);
        // WithoutReserve stores and returns the call's result, and SetHandleSize has none, so the
        // lambda returns a dummy 0.
        return 0;
    });
    return Record(MemError());
}

OSErr DisposeHandleChecked(Handle handle) {
    DisposeHandle(handle);
    return Record(MemError());
}

OSErr DisposeHandleAndClear(Handle* variable) {
    if (!variable) return Record(nilHandleErr);
    Handle h = *variable;
    *variable = nullptr;
    return DisposeHandleChecked(h);
}

OSErr DisposeHandleList(Handle* list, int32_t* count) {
    if (!list) return Record(nilHandleErr);
    OSErr result = noErr;
    Handle array = *list;
    if (array) {
        // Widened to 64 bits before the sign change, so even the lowest 32-bit count can be
        // negated. A count of -3 disposes three entries; a null count disposes the array alone.
        int64_t n = count ? *count : 0;
        if (n < 0) n = -n;
        // Whole entries only: a 10-byte block has room for two 4-byte references.
        const int64_t room = GetHandleSize(array) / static_cast<Size>(sizeof(KzRef32<Handle>));
        if (n > room) n = room;
        auto* entries = reinterpret_cast<KzRef32<Handle>*>(*array);
        for (int64_t i = 0; i < n; ++i) {
            Handle item = entries[i].get();
            entries[i].set(nullptr);
            if (item) result = DisposeHandleChecked(item);
        }
        // Comes after the entries, which live inside this block; its result is therefore the one
        // returned.
        result = DisposeHandleChecked(array);
    }
    *list = nullptr;
    if (count) *count = 0;
    return result;
}

OSErr CopyHandleChecked(Handle handle, Handle* out) {
    return CopyInto(handle, out, false);
}

OSErr CopyHandleNoReserve(Handle handle, Handle* out) {
    return CopyInto(handle, out, true);
}

// Reduces the result to yes or no; the code itself stays in gLastError.
bool CopyHandleNoReserveOk(Handle handle, Handle* out) {
    return CopyInto(handle, out, true) == noErr;
}

void CopyHandleIntoRecord(Handle handle, Handle* firstField) {
    if (!firstField) return;
    // Stays null if the copy fails, so the field never keeps its former value.
    Handle copy = nullptr;
    CopyInto(handle, &copy, true);
    *firstField = copy;
}

OSErr CopyHandleToCache(Handle handle, Handle* out, int16_t blockKind) {
    return CopyToCache(handle, out, blockKind);
}

OSErr CopyHandleToCacheSized(Handle handle, Handle* out, int16_t blockKind) {
    return CopyToCache(handle, out, blockKind);
}

Handle GetResourceChecked(ResType type, int16_t id) {
    Handle h = GetResource(type, id);
    Record(ResError());
    return h;
}

int16_t NewUniqueResourceId(ResType type) {
    return PseudoUnique1ID(type);
}

Handle LockHandleNoOp(Handle handle) {
    return handle;
}

Handle UnlockHandleNoOp(Handle handle) {
    return handle;
}

Handle NoPurgeHandleNoOp(Handle handle) {
    return handle;
}

Handle PurgeHandleNoOp(Handle handle) {
    return handle;
}

void* IdentityPointer(void* pointer) {
    return pointer;
}

void ResetMemoryHelpers() {
    gLastError = 0;
    gReserveAllowed = false;
    // Calls DisposeHandle directly, because the checked form would write gLastError again after it
    // was cleared.
    if (gEmergencyReserve) DisposeHandle(gEmergencyReserve);
    gEmergencyReserve = nullptr;
    gLockWaitCount = 0;
}
