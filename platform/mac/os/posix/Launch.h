// Handing a target to the host's opener. Internal to the stand-in layer.
#pragma once

#include <string>

namespace kzplat::os {

// True only when the environment says KZ_ALLOW_LAUNCH=1.
bool LaunchesAllowed();
// Runs "xdg-open" (found along PATH) with target as its one argument, no shell between.
// Answers the child's pid, or -1 when it could not be started. Children started earlier and
// since ended are reaped.
int SpawnOpener(const std::string& target);

} // namespace kzplat::os
