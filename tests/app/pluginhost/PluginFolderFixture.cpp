#include "PluginFolderFixture.h"

#include <kzmac/Test.h>

#include <filesystem>
#include <fstream>

#include "dbfiles/SpecialFolders.h"
#include "pluginhost/PluginLoader.h"
#include "pluginhost/PluginTables.h"

namespace fs = std::filesystem;

namespace kztest {

PluginFolderFixture::PluginFolderFixture(const char* tempName, const std::string& bundle,
                                         const std::string& name)
    : fTemp(tempName) {
    const fs::path contents = fs::canonical(fTemp.Path()) / "App.app" / "Contents";
    fs::create_directories(contents / "MacOS");
    fs::create_directories(contents / "Plugins");
    std::ofstream(contents / "MacOS" / "KzMender") << "x";
    kzplat::SetApplicationFile((contents / "MacOS" / "KzMender").c_str());
    InstallFolderServices();
    InstallPluginTables();
    fs::copy(bundle, contents / "Plugins" / (name + ".bundle"), fs::copy_options::recursive);
    fLoaded = LoadPluginsFromFolder((contents / "Plugins").string(), nullptr);
}

PluginFolderFixture::~PluginFolderFixture() {
    UnloadPlugins();
    RemovePluginTables();
    RemoveFolderServices();
}

} // namespace kztest
