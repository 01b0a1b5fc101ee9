#include "toolbox/core/VObject.h"

#include "toolbox/core/VStream.h"

#include <kzmac/LowAlloc.h>

#include <new>

namespace {

// The allocation of the root class: retries through the installed new-handler as long as
// there is one; without a handler a failure answers null.
void* AllocateObject(std::size_t size) noexcept {
    if (size == 0) size = 4;
    for (;;) {
        if (void* p = KzLowAlloc(size)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) return nullptr;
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

int32_t VObject::LoadFromHandle(Handle handle, uint32_t tag) {
    // A null handle reads as empty data from a block the stream makes and frees itself.
    Handle copy = handle;
    VHandleStream stream(handle ? &copy : nullptr);
    int32_t result = stream.OpenReading();
    if (result != 0) return result;
    result = LoadFromStream(&stream, tag);
    int32_t closed = stream.CloseReading();
    return result != 0 ? result : closed;
}

int32_t VObject::SaveToHandle(Handle* variable, uint32_t tag) {
    if (!variable) return kErrNotFound;
    VHandleStream stream(variable);
    int32_t result = stream.OpenWriting();
    if (result != 0) return result;
    result = SaveToStream(&stream, tag);
    int32_t closed = stream.CloseWriting(true);
    return result != 0 ? result : closed;
}

int32_t VObject::LoadFromBlock(const void* block, int32_t size, uint32_t tag) {
    VPtrStream stream(block, size);
    int32_t result = stream.OpenReading();
    if (result != 0) return result;
    result = LoadFromStream(&stream, tag);
    int32_t closed = stream.CloseReading();
    return result != 0 ? result : closed;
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
    ++fRefCount;
    delete this;
}

void* IRefCountable::operator new(std::size_t size) noexcept {
    return AllocateObject(size);
}
void IRefCountable::operator delete(void* block) noexcept {
    KzLowFree(block);
}
