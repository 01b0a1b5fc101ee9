// The application's companion folders, which the database files' folder services find by kind
// (they sit above the system services). The keyboard-mapping file reaches the extensions
// folder through them. The database files install their services at start-up; without them
// no folder of any kind is found.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstddef>
#include <cstdint>

class VFolder;

// The folder that holds the application's executable.
constexpr int32_t kFolderKindApplication = 0;
// The extensions folder, beside the application's folder.
constexpr int32_t kFolderKindExtensions = 6;

// The least buffer GetExtensionsFolderPath writes into.
constexpr size_t kExtensionsFolderPathMax = 4000;

class IAppFolderServices {
public:
    // A new folder object the caller deletes, or null. The default finds none.
    virtual VFolder* GetFolderOfKind(int32_t kind, bool create);
    // The POSIX path of the extensions folder ending in '/', or an empty buffer and the error.
    // The default answers fnfErr.
    virtual OSErr GetExtensionsFolderPath(char* buffer, size_t size);

protected:
    ~IAppFolderServices() = default;
};

// Null puts the defaults back. The services must outlive every call made while they are
// installed.
void SetAppFolderServices(IAppFolderServices* services);
// The installed services, or the defaults; never null.
IAppFolderServices& AppFolderServices();
// Whether services other than the defaults are installed.
bool HasAppFolderServices();
