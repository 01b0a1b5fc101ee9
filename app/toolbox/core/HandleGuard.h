// Keeps a Memory Manager handle from moving while pointers into it are held: locks it, and
// puts its former state back at the end of the scope. A null handle is left alone.
#pragma once

#include <kzmac/MacMemory.h>

class HandleGuard {
public:
    explicit HandleGuard(Handle h) : fHandle(h) {
        if (fHandle) {
            fState = HGetState(fHandle);
            HLock(fHandle);
        }
    }
    ~HandleGuard() {
        if (fHandle) HSetState(fHandle, fState);
    }
    HandleGuard(const HandleGuard&) = delete;
    HandleGuard& operator=(const HandleGuard&) = delete;

private:
    Handle fHandle;
    SignedByte fState = 0;
};
