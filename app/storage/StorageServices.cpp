/*
 * Hands callers the installed file services, or a static default object while none is installed,
 * choosing anew on each call.
 */
#include "storage/StorageServices.h"

#include <cstdio>

namespace {

class DefaultStorageFileServices final : public IStorageFileServices {};

DefaultStorageFileServices gDefaultServices;
IStorageFileServices* gServices = nullptr;

} // namespace

bool IStorageFileServices::GetStructureVolume(int16_t*) {
    return false;
}

void IStorageFileServices::LogLine(const char* text) {
    // Null text prints an empty line, as %s needs a valid pointer.
    std::fprintf(stderr, "%s\n", text ? text : "");
}

void SetStorageFileServices(IStorageFileServices* services) {
    gServices = services;
}

IStorageFileServices& StorageFileServices() {
    return gServices ? *gServices : gDefaultServices;
}
