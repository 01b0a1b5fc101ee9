// What the storage engine asks of the database files layer above it: the volume of the open
// structure file, and a place for log lines. (The application's folders by kind come through
// the system services' folder services, toolbox/system/AppFolders.h.) The database files layer
// installs its services at start-up (InstallFolderServices in dbfiles/SpecialFolders.h); until
// then no structure volume is known and log lines go to standard error.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

class IStorageFileServices {
public:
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
