#include "toolbox/system/AppFolders.h"

#include <kzmac/Files.h>

namespace {

class DefaultAppFolderServices final : public IAppFolderServices {};

DefaultAppFolderServices gDefaults;
IAppFolderServices* gInstalled = nullptr;

} // namespace

VFolder* IAppFolderServices::GetFolderOfKind(int32_t, bool) {
    return nullptr;
}

OSErr IAppFolderServices::GetExtensionsFolderPath(char* buffer, size_t size) {
    if (buffer && size > 0) buffer[0] = 0;
    return fnfErr;
}

void SetAppFolderServices(IAppFolderServices* services) {
    gInstalled = services;
}

IAppFolderServices& AppFolderServices() {
    return gInstalled ? *gInstalled : gDefaults;
}

bool HasAppFolderServices() {
    return gInstalled != nullptr;
}
