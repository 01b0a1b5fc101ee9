// What the storage engine asks of the database files layer above it: the application's
// folders by kind, the volume of the open structure file, and a place for log lines. The
// database files layer installs its services at start-up (InstallStorageFileServices in
// dbfiles/SpecialFolders.h); until then no folder is found, no structure volume is known and
// log lines go to standard error.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

class VFolder;

class IStorageFileServices {
public:
    // A new folder object of the kind that the caller deletes, or null (GetFolderOfKind). The
    // default answers null.
    virtual VFolder* GetFolderOfKind(int32_t kind, bool create);
    // The volume of the open structure file; false when none is open (the default).
    virtual bool GetStructureVolume(int16_t* volume);
    // One line of the engine's log, without its line end. The default writes it to standard
    // error.
    virtual void LogLine(const char* text);

protected:
    ~IStorageFileServices() = default;
};

// Null puts the defaults back. The services must outlive every call made while installed.
void SetStorageFileServices(IStorageFileServices* services);
// The installed services, or the defaults; never null.
IStorageFileServices& StorageFileServices();

// Folder kind of the extensions folder, which holds the swap template file.
constexpr int32_t kStorageExtensionsFolderKind = 6;
