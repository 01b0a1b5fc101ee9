#include "toolbox/system/AppFolders.h"

#include "toolbox/core/ServiceSlot.h"
#include <kzmac/Files.h>

namespace {

ServiceSlot<IAppFolderServices> gSlot;

} // namespace

VFolder* IAppFolderServices::GetFolderOfKind(int32_t, bool) {
    return nullptr;
}

OSErr IAppFolderServices::GetExtensionsFolderPath(char* buffer, size_t size) {
    if (buffer && size > 0) buffer[0] = 0;
    return fnfErr;
}

void SetAppFolderServices(IAppFolderServices* services) {
    gSlot.Install(services);
}

IAppFolderServices& AppFolderServices() {
    return gSlot.Get();
}

bool HasAppFolderServices() {
    return gSlot.IsInstalled();
}
