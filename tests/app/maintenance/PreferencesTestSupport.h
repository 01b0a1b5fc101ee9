// An application data folder in a temporary folder, with a preferences file holding given
// resources, for the tests of the preference readers and of their users.
#pragma once

#include <kzmac/MacTypes.h>

#include <string>
#include <vector>

#include "Bytes.h"

namespace kzmaintenancetest {

struct PrefResource {
    ResType type;
    int16_t id;
    kztest::Bytes bytes;
};

// Makes root/home the user domain's root and root/local the local one, and root/home/.local/
// share/Kz a usable application data folder; answers its POSIX path.
std::string MakeAppDataFolder(const std::string& root);
// Domain roots under which no application data folder can be found or made.
void MakeNoAppDataFolder(const std::string& root);
// Writes the preferences file (named by text 2/1, "KzMender Preferences") into that folder,
// holding the resources; false when it cannot be written.
bool WritePrefsFile(const std::string& appDataFolder, const std::vector<PrefResource>& resources);

} // namespace kzmaintenancetest
