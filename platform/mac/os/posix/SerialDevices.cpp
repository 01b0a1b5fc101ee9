#include "SerialDevices.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace kzplat::os {

std::vector<std::string> SerialDeviceNames(const std::string& ttyClassFolder) {
    std::vector<std::string> names;
    DIR* dir = opendir(ttyClassFolder.c_str());
    if (!dir) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // Virtual terminals and pseudo-terminals have no device behind them.
        struct stat st;
        if (lstat((ttyClassFolder + "/" + name + "/device").c_str(), &st) == 0)
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace kzplat::os
