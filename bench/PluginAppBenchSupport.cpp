/*
 * Lays out a minimal application bundle on disk, makes it the process's application and only then
 * installs the services and runs the loader over its Plugins folder. The folder is left for the
 * caller to remove.
 */
#include "PluginAppBenchSupport.h"

#include <kzmac/Test.h>

#include <filesystem>
#include <fstream>

#include "dbfiles/SpecialFolders.h"
#include "pluginhost/PluginLoader.h"
#include "pluginhost/PluginTables.h"

namespace kzbench {

int16_t LoadBundleInOwnApplication(const std::string& folder, const std::string& bundle,
                                   const std::string& name) {
    const std::filesystem::path contents = std::filesystem::path(folder) / "App.app/Contents";
    std::filesystem::create_directories(contents / "MacOS");
    std::filesystem::create_directories(contents / "Plugins");
    std::ofstream(contents / "MacOS" / "KzMender") << "x";
    kzplat::SetApplicationFile((contents / "MacOS" / "KzMender").c_str());
    InstallFolderServices();
    InstallPluginTables();
    std::error_code ec;
    // Existing files are not overwritten, so repeating a folder and name gives an error and 0.
    std::filesystem::copy(bundle, contents / "Plugins" / name,
                          std::filesystem::copy_options::recursive, ec);
    return ec ? 0 : LoadPluginsFromFolder((contents / "Plugins").string(), nullptr);
}

} // namespace kzbench
