// The root class's round trips through memory: a handle or a block read or written through the
// memory streams, which stand on the root class and so are built after it.
#include "toolbox/core/VObject.h"

#include "toolbox/core/VStream.h"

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
