/*
 * Supplies the null-answering allocator shared by both root classes, the stream defaults for
 * classes that override nothing, and the release of counted objects.
 */
#include "toolbox/core/VObject.h"

#include <kzmac/LowAlloc.h>

#include <new>

namespace {

// The allocation of the root class: retries through the installed new-handler as long as
// there is one; without a handler a failure answers null.
void* AllocateObject(std::size_t size) noexcept {
    // A request for no bytes still has to yield a block, since null means failure.
    if (size == 0) size = 4;
    for (;;) {
        if (void* p = KzLowAlloc(size)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) return nullptr;
        // The handler must free memory, replace or remove itself, or not return; otherwise the
        // loop goes on.
        handler();
    }
}

} // namespace

int32_t VObject::LoadFromStream(VStream*, uint32_t) {
    return kErrNotSupported;
}
int32_t VObject::SaveToStream(VStream*, uint32_t) {
    return kErrNotSupported;
}

int32_t VObject::GetStreamSize(uint32_t, int32_t* size) {
    if (size) *size = 0;
    return 0;
}

void* VObject::operator new(std::size_t size) noexcept {
    return AllocateObject(size);
}
void* VObject::operator new[](std::size_t size) noexcept {
    return AllocateObject(size);
}
void VObject::operator delete(void* block) noexcept {
    KzLowFree(block);
}
void VObject::operator delete[](void* block) noexcept {
    KzLowFree(block);
}

void IRefCountable::Release() {
    if (--fRefCount > 0) return;
    // Back to 1, so that a Retain and Release pair during destruction goes 1, 2, 1 and does not
    // delete again.
    ++fRefCount;
    delete this;
}

void* IRefCountable::operator new(std::size_t size) noexcept {
    return AllocateObject(size);
}
void IRefCountable::operator delete(void* block) noexcept {
    KzLowFree(block);
}
