// Where the installation keeps its table files. The folder services replace this look-up
// with theirs once the extensions folder has one.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "toolbox/system/CharsetTables.h"
#include "toolbox/system/VIntlConverterData.h"

bool GetLanguageSupportFolder(std::string& folder) {
    try {
        char exe[kTablePathMax];
        const ssize_t length = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (length <= 0) return false;
        std::string path(exe, static_cast<std::size_t>(length));
        // The folder that contains the executable's folder.
        for (int up = 0; up < 2; ++up) {
            const std::size_t slash = path.rfind('/');
            if (slash == std::string::npos || slash == 0) return false;
            path.resize(slash);
        }
        path += std::string("/") + kExtensionsFolderName + "/" + kLanguageSupportFolderName;
        struct stat info;
        if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
        folder = path;
        return true;
    } catch (...) {
        return false;
    }
}
