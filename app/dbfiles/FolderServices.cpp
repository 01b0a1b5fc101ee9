// The look-ups the database files put in place for the layers below them (InstallFolderServices
// in SpecialFolders.h): the folders by kind, and the storage engine's file services, which reach
// the preferences, the open database and its segments; apart from the folders so that those
// reach none of them.
#include <kzmac/Files.h>
#include <kzmac/MacTypes.h>

#include <cstddef>
#include <cstdint>

#include "dbfiles/DataSegments.h"
#include "dbfiles/DatabaseOpenState.h"
#include "dbfiles/PreferenceResources.h"
#include "dbfiles/SpecialFolders.h"
#include "storage/StorageServices.h"
#include "toolbox/system/AppFolders.h"

namespace {

class DatabaseFolderServices final : public IAppFolderServices {
public:
    VFolder* GetFolderOfKind(int32_t kind, bool create) override {
        return ::GetFolderOfKind(kind, create);
    }
    OSErr GetExtensionsFolderPath(char* buffer, size_t size) override {
        return ::GetExtensionsFolderPath(buffer, size);
    }
};

class DatabaseFileServices final : public IStorageFileServices {
public:
    bool GetStructureVolume(int16_t* volume) override {
        FSSpec spec;
        if (!GetOpenStructureFileSpec(&spec)) return false;
        *volume = spec.vRefNum;
        return true;
    }
    uint8_t GetPrefByte(ResType type, int16_t id, uint8_t dflt) override {
        return ::GetPrefByte(type, id, dflt);
    }
    OSErr GetVolumeFreeBytes(int16_t volume, int32_t* bytes) override {
        return ::GetVolumeFreeBytes(volume, bytes);
    }
    // The open database's next segment, made and laid out at once.
    bool AddDataSegment(DataFileContext& db, int32_t previousCount, bool silent) override {
        DatabaseOpenState* state = FindOpenDatabase(db);
        if (!state || !::AddDataSegment(*state, true, previousCount, silent)) return false;
        TruncateDataSegments(*state, previousCount, true, false);
        return true;
    }
};

DatabaseFolderServices gFolderServices;
DatabaseFileServices gStorageServices;

} // namespace

void InstallFolderServices() {
    SetAppFolderServices(&gFolderServices);
    SetStorageFileServices(&gStorageServices);
}

bool AreFolderServicesInstalled() {
    return &AppFolderServices() == &gFolderServices && &StorageFileServices() == &gStorageServices;
}

void RemoveFolderServices() {
    if (&AppFolderServices() == &gFolderServices) SetAppFolderServices(nullptr);
    if (&StorageFileServices() == &gStorageServices) SetStorageFileServices(nullptr);
}
