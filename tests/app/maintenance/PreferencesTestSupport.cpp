/*
 * Lays out folders on disk and points the platform's user and local domain roots at them, so that
 * code which looks up the application data folder finds a temporary one or none; the resource file
 * is then written into the folder that the first function answers.
 */
#include "PreferencesTestSupport.h"

#include <kzmac/Folders.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <filesystem>

namespace kzmaintenancetest {

std::string MakeAppDataFolder(const std::string& root) {
    namespace fs = std::filesystem;
    const std::string folder = root + "/home/.local/share/Kz";
    fs::create_directories(folder + "/Preferences");
    kzplat::SetDomainRoot(kUserDomain, (root + "/home").c_str());
    kzplat::SetDomainRoot(kLocalDomain, (root + "/local").c_str());
    return folder;
}

void MakeNoAppDataFolder(const std::string& root) {
    // A file where the domains' folders would have to be.
    std::filesystem::create_directories(root);
    // Since root/file is a plain file, no directory such as root/file/home can be created under
    // it.
    kztest::WriteFileText(root + "/file", "");
    kzplat::SetDomainRoot(kUserDomain, (root + "/file/home").c_str());
    kzplat::SetDomainRoot(kLocalDomain, (root + "/file/local").c_str());
}

bool WritePrefsFile(const std::string& appDataFolder, const std::vector<PrefResource>& resources) {
    // The file goes directly into the folder, not into its Preferences subfolder.
    const std::string path = appDataFolder + "/KzMender Preferences";
    if (kzplat::CreateResFileAtPath(path.c_str()) != noErr) return false;
    // Opening a resource file makes it the current one, where AddResource puts its resources, so
    // the previous one is kept to be restored.
    const short previous = CurResFile();
    const short file = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
    if (file < 0) return false;
    for (const PrefResource& r : resources) {
        Handle h = kztest::NewHandleWith(r.bytes);
        if (!h) return false;
        // The resource map owns the handle from here, so it is not disposed of; closing the file
        // writes it out.
        AddResource(h, r.type, r.id, reinterpret_cast<const uint8_t*>("\0"));
    }
    CloseResFile(file);
    UseResFile(previous);
    return ResError() == noErr;
}

} // namespace kzmaintenancetest
