/*
 * Makes a uniquely named folder under the temporary root and deletes its whole tree when the
 * object is destroyed. The listing methods read the folder afresh at each call.
 */
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace kztest {

std::string TemporaryRoot() {
    const char* dir = std::getenv("TMPDIR");
    std::string root = dir && *dir ? dir : "/tmp";
    // The size check keeps a root of "/" from becoming empty.
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    return root;
}

std::string ColonPathOf(const std::string& posixPath) {
    std::string out = "Disk";
    size_t i = 0;
    while (i < posixPath.size()) {
        size_t j = posixPath.find('/', i);
        if (j == std::string::npos) j = posixPath.size();
        // Empty parts are skipped, so "/tmp//a/" gives "Disk:tmp:a".
        if (j > i) out += ":" + posixPath.substr(i, j - i);
        i = j + 1;
    }
    return out;
}

TempFolder::TempFolder(const std::string& prefix) {
    // mkdtemp replaces the six X's in place, so on success the pattern itself is the path.
    std::string pattern = TemporaryRoot() + "/" + prefix + "-XXXXXX";
    if (::mkdtemp(pattern.data()))
        fPath = pattern;
    else
        ADD_FAILURE() << "cannot make a temporary folder " << pattern;
}

TempFolder::~TempFolder() {
    if (!fPath.empty()) RemoveTree(fPath);
}

std::vector<std::string> TempFolder::Names() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fPath, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> TempFolder::FileNames() const {
    std::vector<std::string> names;
    for (const std::string& name : Names())
        if (name.rfind("._", 0) != 0) names.push_back(name);
    return names;
}

void RemoveTree(const std::string& path) {
    std::error_code ec;
    ::chmod(path.c_str(), 0700);
    for (auto it = fs::recursive_directory_iterator(path, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // The mode is changed before the iterator steps into the folder, which it could not read
        // otherwise. Links are left out because chmod follows them and would alter a target
        // outside the tree.
        if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0700);
    }
    fs::remove_all(path, ec);
}

} // namespace kztest
