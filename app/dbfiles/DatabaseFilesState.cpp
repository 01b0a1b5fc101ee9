#include "dbfiles/DatabaseFilesState.h"

#include <kzmac/MacTypes.h>

#include <iterator>

#include "dbfiles/PreferenceResources.h"
#include "dbfiles/PseudoResManager.h"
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

// The folders are found again after a reset, through the services installed again.
void ResetFolders() {
    ResetSpecialFolders();
    InstallFolderServices();
}

bool AreFoldersAtStart() {
    return AreFolderServicesInstalled() && AreSpecialFoldersForgotten();
}

// The pseudo resource manager is made at start-up; the files, the preferences file and the
// structure's preferences start as the reset leaves them.
void MakeStructureState(const ProcessWideStart&) {
    CreatePseudoResManager();
    InstallStorageStructureServices();
}

void ResetStructureState() {
    ResetPreferenceResources();
    ResetPseudoResources();
    ResetStructurePreferences();
}

bool IsStructureStateAtStart() {
    return ArePreferenceResourcesAtStart() && ArePseudoResourcesAtStart() &&
           AreStructurePreferencesAtStart();
}

void DestroyStructureState() {
    RemoveStorageStructureServices();
    ResetStructureState();
    DisposePseudoResManager();
}

constexpr ProcessWideEntry kEntries[] = {
    // The application data folder and the plug-in folder names are found again after a reset.
    {ProcessWidePlace::kFolderServices, "folder services", MakeFolderServices, RemoveFolders,
     ResetFolders, AreFoldersAtStart},
    {ProcessWidePlace::kPseudoResources, "pseudo resources", MakeStructureState,
     DestroyStructureState, ResetStructureState, IsStructureStateAtStart},
};

} // namespace

void RegisterDatabaseFilesState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
}
