/*
 * Keeps a private copy of the caller's bytes in a handle that the destructor frees. Clone makes a
 * second, independent handle, and comparison is always refused.
 */
#include "toolbox/core/VBlob.h"

#include <cstring>

#include "toolbox/core/VMemoryMgr.h"

VBlob::VBlob(const void* data, int32_t size) {
    if (size < 0 || (size > 0 && !data)) return;
    fData = gMemoryMgr->NewHandle(size, 0);
    // The size is set after this test, so a failed allocation leaves no handle and size 0
    // together.
    if (!fData) return;
    fSize = size;
    if (size > 0) std::memcpy(*fData, data, static_cast<size_t>(size));
}

VBlob::~VBlob() {
    if (!fData) return;
    gMemoryMgr->UnlockHandle(fData);
    gMemoryMgr->DisposeHandle(fData);
}

VValue* VBlob::Clone() const {
    if (!fData) return new VBlob;
    // The copy allocates, so the bytes are locked meanwhile; a lock held before stays.
    bool wasLocked = gMemoryMgr->IsHandleLocked(fData);
    char* bytes = gMemoryMgr->LockHandle(fData);
    VBlob* copy = bytes ? new VBlob(bytes, fSize) : nullptr;
    if (!wasLocked) gMemoryMgr->UnlockHandle(fData);
    return copy;
}

bool VBlob::IsComparable() const {
    return false;
}

VValueKind VBlob::GetValueKind() const {
    return VValueKind::Blob;
}

int32_t VBlob::CompareTo(const VValue*, bool, int32_t) const {
    return kCompareNotComparable;
}
