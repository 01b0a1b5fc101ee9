// A bench's own application for the plug-in loader: "App.app" in a folder, whose Plugins folder
// holds one bundle.
#pragma once

#include <cstdint>
#include <string>

namespace kzbench {

// Makes `folder`/App.app the application, installs the folder services and the plug-in tables,
// copies the bundle into its Plugins folder as `name` and loads that folder; answers the
// plug-ins loaded, 0 when the bundle could not be copied (a tree built without it).
int16_t LoadBundleInOwnApplication(const std::string& folder, const std::string& bundle,
                                   const std::string& name);

} // namespace kzbench
