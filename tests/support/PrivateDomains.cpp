/*
 * Points the user and local domains at folders under a test's own root, and back again.
 */
#include "PrivateDomains.h"

#include <kzmac/Folders.h>
#include <kzmac/Test.h>

#include <filesystem>

namespace kztest {

void UsePrivateDomains(const std::string& root) {
    std::error_code ignored;
    // A folder that already exists is no error, so the same root can be passed again.
    std::filesystem::create_directories(root + "/home", ignored);
    std::filesystem::create_directories(root + "/local", ignored);
    kzplat::SetDomainRoot(kUserDomain, (root + "/home").c_str());
    kzplat::SetDomainRoot(kLocalDomain, (root + "/local").c_str());
}

void UseDefaultDomains() {
    kzplat::SetDomainRoot(kUserDomain, nullptr);
    kzplat::SetDomainRoot(kLocalDomain, nullptr);
}

} // namespace kztest
