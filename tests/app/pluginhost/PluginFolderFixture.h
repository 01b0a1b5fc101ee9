// An application of its own in a temporary folder, with one test bundle in its plug-ins folder:
// the folder services and the host's tables are installed and the bundle is loaded while the
// object lives; the end unloads the plug-ins and takes the tables and the services out again.
#pragma once

#include <string>

#include "TempFolder.h"

namespace kztest {

class PluginFolderFixture {
public:
    // The bundle (a built bundle's path) is copied in as <name>.bundle.
    PluginFolderFixture(const char* tempName, const std::string& bundle, const std::string& name);
    ~PluginFolderFixture();
    PluginFolderFixture(const PluginFolderFixture&) = delete;
    PluginFolderFixture& operator=(const PluginFolderFixture&) = delete;

    // The number of plug-ins loaded.
    int Loaded() const { return fLoaded; }

private:
    TempFolder fTemp;
    int fLoaded = 0;
};

} // namespace kztest
