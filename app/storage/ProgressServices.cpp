/*
 * Routes progress calls through one pointer shared by all callers, with a static fallback object
 * whose inherited bodies run while the pointer is null.
 */
#include "storage/ProgressServices.h"

#include "storage/StorageServices.h"

namespace {

// The interface's destructor is protected, so a static object of it needs this derived class.
class DefaultProgressServices final : public IStorageProgressServices {};

DefaultProgressServices gDefaultProgress;
IStorageProgressServices* gProgress = nullptr;

} // namespace

void IStorageProgressServices::ProgressOpen(int16_t, const uint8_t*) {}

void IStorageProgressServices::ProgressSetValue(int32_t, int32_t) {
    StorageProcessServices().YieldNow();
}

void IStorageProgressServices::ProgressSetText(const uint8_t*) {}

bool IStorageProgressServices::ProgressIsStopped() {
    return false;
}

void IStorageProgressServices::ProgressClose() {}

void SetStorageProgressServices(IStorageProgressServices* services) {
    gProgress = services;
}

IStorageProgressServices& StorageProgressServices() {
    return gProgress ? *gProgress : gDefaultProgress;
}
