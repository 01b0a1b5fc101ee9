#include "dbfiles/DbFilesServices.h"

#include <kzmac/MacMemory.h>

#include "storage/StorageErrors.h"
#include "toolbox/system/TextCompare.h"

namespace {

class DefaultDbFilesServices final : public IDbFilesServices {};

DefaultDbFilesServices gDefaultServices;
IDbFilesServices* gServices = nullptr;

} // namespace

bool IDbFilesServices::ConfirmMessage(const unsigned char*) {
    return false;
}

bool IDbFilesServices::SharedPermissionsSetting() {
    return false;
}

int16_t IDbFilesServices::CompareNames(const unsigned char* a, const unsigned char* b) {
    if (!a || !b) return a == b ? 0 : 1;
    return CompareTextOrder(a + 1, b + 1, a[0], b[0]);
}

namespace {

Handle NewHandleRecorded(Size size) {
    Handle h = size >= 0 ? NewHandle(size) : nullptr;
    SetEngineError(size >= 0 ? MemError() : OSErr{memFullErr});
    return h;
}

OSErr SetHandleSizeRecorded(Handle handle, Size size) {
    if (!handle || size < 0) return SetEngineError(handle ? memFullErr : nilHandleErr);
    SetHandleSize(handle, size);
    return SetEngineError(MemError());
}

} // namespace

Handle IDbFilesServices::NewHandleChecked(Size size) {
    return NewHandleRecorded(size);
}

Handle IDbFilesServices::NewHandleNoReserve(Size size) {
    return NewHandleRecorded(size);
}

OSErr IDbFilesServices::SetHandleSizeChecked(Handle handle, Size size) {
    return SetHandleSizeRecorded(handle, size);
}

OSErr IDbFilesServices::SetHandleSizeNoReserve(Handle handle, Size size) {
    return SetHandleSizeRecorded(handle, size);
}

void SetDbFilesServices(IDbFilesServices* services) {
    gServices = services;
}

IDbFilesServices& DbFilesServices() {
    return gServices ? *gServices : gDefaultServices;
}
