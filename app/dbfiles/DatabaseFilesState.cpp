#include "dbfiles/DatabaseFilesState.h"

#include <kzmac/MacTypes.h>

#include <iterator>

#include "dbfiles/PseudoResources.h"
#include "dbfiles/SpecialFolders.h"
#include "dbfiles/StructurePreferences.h"
#include "dbfiles/StructureServices.h"
#include "toolbox/core/ProcessWideState.h"
#include "toolbox/system/VIntlConverterData.h"

namespace {

// The character sets find their table files in the extensions folder found here, once.
void MakeFolderServices(const ProcessWideStart&) {
    InstallFolderServices();
    char path[kExtensionsFolderPathMax];
    if (GetExtensionsFolderPath(path, sizeof path) == noErr) SetExtensionsFolderPath(path);
}

void RemoveFolders() {
    SetExtensionsFolderPath(nullptr);
    RemoveFolderServices();
    ResetSpecialFolders();
}

void ResetStructureState() {
    ResetPseudoResources();
    ResetStructurePreferences();
}

void MakeStructureState(const ProcessWideStart&) {
    InstallStorageStructureServices();
}

void DestroyStructureState() {
    RemoveStorageStructureServices();
    ResetStructureState();
}

constexpr ProcessWideEntry kEntries[] = {
    // The application data folder and the plug-in folder names are found again after a reset.
    {ProcessWidePlace::kFolderServices, "folder services", MakeFolderServices, RemoveFolders,
     ResetSpecialFolders},
    // The state starts as the reset leaves it; the make installs the structure writes of the
    // storage engine.
    {ProcessWidePlace::kPseudoResources, "pseudo resources", MakeStructureState,
     DestroyStructureState, ResetStructureState},
};

} // namespace

void RegisterDatabaseFilesState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
}
