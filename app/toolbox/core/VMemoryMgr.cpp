/*
 * Serves handle and pointer requests through the Mac Memory Manager, with a base class that builds
 * a few shared operations on the virtual ones. Allocations and resizes record their outcome in
 * fLastError, and a later success sets it back to 0, so a caller must read the error before its
 * next request. Handles refer to blocks that can move, so their addresses are taken again after
 * calls that may allocate.
 */
#include "toolbox/core/VMemoryMgr.h"

#include <kzmac/MacMemory.h>

#include <cstring>

VMemoryMgr* gMemoryMgr = nullptr;

Handle VMemoryMgr::NewEmptyHandle() {
    return NewHandle(0, 0);
}

int32_t VMemoryMgr::ReservedAnswerZero() {
    return 0;
}

bool VMemoryMgr::SetHandleSizeClear(Handle h, int32_t size) {
    int32_t old = GetHandleSize(h);
    bool ok = SetHandleSize(h, size);
    // The block may have moved while growing, so *h is read only now. Growing from 10 to 16 bytes
    // clears bytes 10 to 15.
    if (ok && size > old) Fill(*h + old, size - old, 0);
    return ok;
}

Handle VMemoryMgr::CloneHandle(Handle h) {
    return DuplicateHandle(h);
}
void VMemoryMgr::ReleaseHandle(Handle h) {
    DisposeHandle(h);
}
// Tests for null only; the block itself is not examined.
bool VMemoryMgr::IsValid(const void* handleOrPointer) {
    return handleOrPointer != nullptr;
}

void VMemoryMgr::MoveBlock(const void* source, void* destination, int32_t length) {
    ::BlockMoveData(source, destination, length);
}

// Writes single bytes up to a 4-byte boundary, then whole words, then the rest. For 40 bytes from
// an address one short of a boundary that is 1 byte, one run of 32, one word and 3 bytes.
void VMemoryMgr::Fill(void* destination, int32_t length, uint8_t byte) {
    // A negative length must stop here, as the conversion to size_t would make it huge.
    if (!destination || length <= 0) return;
    auto* p = static_cast<uint8_t*>(destination);
    size_t n = static_cast<size_t>(length);
    while (n && (reinterpret_cast<uintptr_t>(p) & 3)) {
        *p++ = byte;
        --n;
    }
    uint32_t word = 0x01010101u * byte;
    while (n >= 32) {
        std::memcpy(p, &word, 4);
        std::memcpy(p + 4, &word, 4);
        std::memcpy(p + 8, &word, 4);
        std::memcpy(p + 12, &word, 4);
        std::memcpy(p + 16, &word, 4);
        std::memcpy(p + 20, &word, 4);
        std::memcpy(p + 24, &word, 4);
        std::memcpy(p + 28, &word, 4);
        p += 32;
        n -= 32;
    }
    while (n >= 4) {
        std::memcpy(p, &word, 4);
        p += 4;
        n -= 4;
    }
    while (n--)
        *p++ = byte;
}

void VMemoryMgr_Mac::NoteResult(bool ok) {
    if (ok) {
        fLastError = 0;
        return;
    }
    // MemError reports on the latest Memory Manager call, so no other such call may come between
    // the failure and this one.
    OSErr err = ::MemError();
    fLastError = err != noErr ? err : kErrMemory;
}

Handle VMemoryMgr_Mac::NewHandleFromData(const void* data, int32_t length) {
    Handle h = ::NewHandle(length);
    NoteResult(h != nullptr);
    if (h && length > 0) MoveBlock(data, *h, length);
    return h;
}

Handle VMemoryMgr_Mac::DuplicateHandle(Handle h) {
    // HandToHand replaces the handle in the variable it is given, so it works on a local copy.
    Handle copy = h;
    bool ok = h && ::HandToHand(&copy) == noErr;
    NoteResult(ok);
    return ok ? copy : nullptr;
}

Handle VMemoryMgr_Mac::NewHandle(int32_t size, int32_t) {
    Handle h = ::NewHandle(size);
    NoteResult(h != nullptr);
    return h;
}

Handle VMemoryMgr_Mac::NewHandleClear(int32_t size, int32_t) {
    Handle h = ::NewHandleClear(size);
    NoteResult(h != nullptr);
    return h;
}

void VMemoryMgr_Mac::DisposeHandle(Handle h) {
    if (h) ::DisposeHandle(h);
}

char* VMemoryMgr_Mac::LockHandle(Handle h) {
    if (!h) return nullptr;
    ::HLock(h);
    // The address holds only while the handle stays locked.
    return ::MemError() == noErr ? *h : nullptr;
}

void VMemoryMgr_Mac::UnlockHandle(Handle h) {
    if (h) ::HUnlock(h);
}

int32_t VMemoryMgr_Mac::GetHandleSize(Handle h) {
    return h ? ::GetHandleSize(h) : 0;
}

bool VMemoryMgr_Mac::SetHandleSize(Handle h, int32_t size) {
    if (!h) {
        fLastError = nilHandleErr;
        return false;
    }
    ::SetHandleSize(h, size);
    // If the resize failed, the test stops before GetHandleSize, so NoteResult still finds the
    // resize's own error.
    bool ok = ::MemError() == noErr && ::GetHandleSize(h) == size;
    NoteResult(ok);
    return ok;
}

bool VMemoryMgr_Mac::IsHandleLocked(Handle h) {
    return h && (static_cast<uint8_t>(::HGetState(h)) & kHandleStateLocked) != 0;
}

Handle VMemoryMgr_Mac::UnlockHandleReturn(Handle h, int32_t) {
    UnlockHandle(h);
    return h;
}

Handle VMemoryMgr_Mac::AdoptSystemHandle(Handle h, int32_t) {
    return h;
}

char* VMemoryMgr_Mac::NewPtrFromHandle(Handle h) {
    int32_t size = GetHandleSize(h);
    char* p = h ? ::NewPtr(size) : nullptr;
    NoteResult(p != nullptr);
    // *h is read after NewPtr because that allocation can move the handle's block.
    if (p && size > 0) MoveBlock(*h, p, size);
    return p;
}

char* VMemoryMgr_Mac::NewPtr(int32_t size) {
    char* p = ::NewPtr(size);
    NoteResult(p != nullptr);
    return p;
}

char* VMemoryMgr_Mac::NewPtrClear(int32_t size) {
    char* p = ::NewPtrClear(size);
    NoteResult(p != nullptr);
    return p;
}

void VMemoryMgr_Mac::DisposePtr(void* p) {
    if (p) ::DisposePtr(static_cast<Ptr>(p));
}

int32_t VMemoryMgr_Mac::FreeMem() {
    long n = ::FreeMem();
    // A long can be wider than 32 bits, so larger amounts are held to the int32_t maximum.
    return n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(n);
}
