// The storage of the text kinds: the characters in a relocatable handle of gMemoryMgr,
// followed by one 0 unit, with no length prefix.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <cstring>

#include "toolbox/core/VMemoryMgr.h"

// kUnit: bytes per character unit; kEmpty: bytes of the handle of an empty text.
template <int32_t kUnit, int32_t kEmpty> class VTextStore {
public:
    VTextStore() : fChars(gMemoryMgr->NewHandleClear(kEmpty, 0)) {}
    // A failed duplication leaves an empty text.
    VTextStore(const VTextStore& other) : fChars(Duplicate(other)) {
        if (fChars) fLength = other.fLength;
    }
    // A handle that is not owned belongs to someone else, who disposes of it.
    ~VTextStore() {
        if (!fNotOwned) gMemoryMgr->DisposeHandle(fChars);
    }
    VTextStore& operator=(const VTextStore&) = delete;

    // Takes a duplicate of the other's handle and its length, owned. False when the
    // duplicate cannot be made; the text is then as it was.
    bool Assign(const VTextStore& other) {
        if (&other == this) return true;
        Handle copy = Duplicate(other);
        if (!copy) return false;
        if (!fNotOwned) gMemoryMgr->DisposeHandle(fChars);
        fChars = copy;
        fLength = other.fLength;
        fNotOwned = false;
        return true;
    }

    int32_t GetLength() const { return fLength; }

    bool SetLength(int32_t length) {
        if (length < 0 || length > kMaxStoredLength) return false;
        const int32_t bytes = (length + 1) * kUnit;
        if (!fChars) {
            fChars = gMemoryMgr->NewHandle(bytes, 0);
            if (!fChars) return false;
        } else if (!gMemoryMgr->SetHandleSize(fChars, bytes)) {
            return false;
        }
        fLength = length;
        WriteZeroAt(length);
        return true;
    }

    void Clear(bool release) {
        fLength = 0;
        if (release) {
            if (!fChars)
                fChars = gMemoryMgr->NewHandleClear(kEmpty, 0);
            else
                gMemoryMgr->SetHandleSize(fChars, kEmpty);
            if (fChars) gMemoryMgr->Fill(*fChars, gMemoryMgr->GetHandleSize(fChars), 0);
        } else {
            WriteZeroAt(0);
        }
    }

    void Terminate() { WriteZeroAt(fLength); }

    void* Lock() { return fChars ? gMemoryMgr->LockHandle(fChars) : nullptr; }
    void Unlock() { gMemoryMgr->UnlockHandle(fChars); }
    const void* Peek() const { return fChars ? *fChars : nullptr; }

    Handle GetHandle() const { return fChars; }
    bool IsNotOwned() const { return fNotOwned; }
    void SetNotOwned(bool notOwned) { fNotOwned = notOwned; }

private:
    // Longest length whose handle, with the terminator, a 32-bit size can describe.
    static constexpr int32_t kMaxStoredLength = 0x7FFFFFFF / kUnit - 1;

    static Handle Duplicate(const VTextStore& other) {
        if (!other.fChars) return gMemoryMgr->NewHandleClear(kEmpty, 0);
        return gMemoryMgr->DuplicateHandle(other.fChars);
    }

    void WriteZeroAt(int32_t position) {
        if (!fChars || gMemoryMgr->GetHandleSize(fChars) < (position + 1) * kUnit) return;
        std::memset(*fChars + static_cast<size_t>(position) * kUnit, 0, kUnit);
    }

    int32_t fLength = 0;
    Handle fChars = nullptr;
    bool fNotOwned = false;
};
