#include "dbfiles/DatabaseFilesState.h"

#include <kzmac/MacTypes.h>

#include <iterator>

#include "dbfiles/PreferenceResources.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/SpecialFolders.h"
#include "dbfiles/StructurePreferences.h"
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
    ResetPreferenceResources();
    ResetPseudoResources();
    ResetStructurePreferences();
}

// At shut-down (and in a test's reset when the start-up did not make it) the manager goes too,
// with every file object and the registry.
void DisposeStructureState() {
    ResetStructureState();
    DisposePseudoResManager();
}

constexpr ProcessWideEntry kEntries[] = {
    // The application data folder and the plug-in folder names are found again after a reset.
    {ProcessWidePlace::kFolderServices, "folder services", MakeFolderServices, RemoveFolders,
     ResetSpecialFolders},
    // The manager is made at start-up; a test's reset keeps it and closes what the test left.
    {ProcessWidePlace::kPseudoResources, "pseudo resources",
     [](const ProcessWideStart&) { CreatePseudoResManager(); }, DisposeStructureState,
     ResetStructureState},
};

} // namespace

void RegisterDatabaseFilesState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
}
