// Where the installation keeps its table files: inside the extensions folder that start-up
// finds once and hands down.
#include <sys/stat.h>

#include <string>

#include "toolbox/system/CharsetTables.h"
#include "toolbox/system/VIntlConverterData.h"

namespace {

std::string gExtensionsFolder;

} // namespace

void SetExtensionsFolderPath(const char* path) {
    try {
        gExtensionsFolder = path ? path : "";
    } catch (...) {
        gExtensionsFolder.clear();
    }
}

bool GetLanguageSupportFolder(std::string& folder) {
    try {
        if (gExtensionsFolder.empty()) return false;
        std::string path = gExtensionsFolder;
        if (path.back() != '/') path += '/';
        path += kLanguageSupportFolderName;
        struct stat info;
        if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
        folder = path;
        return true;
    } catch (...) {
        return false;
    }
}
