// Special folders: the user domain under $HOME, the others under KZ_LOCAL_DOMAIN.
#include "FileState.h"

#include <kzmac/Folders.h>
#include <kzmac/Test.h>

#include <cstdlib>
#include <map>

#include <unistd.h>

using namespace kzplat;
using namespace kzplat::files;

namespace {

constexpr const char kDefaultLocalDomain[] = "/usr/local/share/Kz";
constexpr const char kTempFolderPrefix[] = "KzTemp-";

// The roots map holds only what SetDomainRoot has set, under kUserDomain or kLocalDomain; a
// missing entry means that the environment decides.
struct FolderState {
    std::map<int16_t, std::string> roots;
    // The process's private temporary folder, made on first use and removed when the process
    // that made it ends (a forked child inherits the name but never removes it).
    std::string tempFolder;
    pid_t tempFolderOwner = 0;
};

FolderState& F() {
    static FolderState s;
    return s;
}

bool IsUserDomain(int16_t domain) {
    return domain == kUserDomain;
}

std::string DomainRoot(int16_t domain) {
    // Every domain other than the user's shares the local root and its override.
    int16_t key = IsUserDomain(domain) ? kUserDomain : kLocalDomain;
    auto it = F().roots.find(key);
    // An override wins over the environment. The environment is read again on each call, so a
    // change to it shows at once.
    if (it != F().roots.end()) return it->second;
    if (IsUserDomain(domain)) return NormalizePath(os::EnvOr("HOME", "/"));
    return NormalizePath(os::EnvOr("KZ_LOCAL_DOMAIN", kDefaultLocalDomain));
}

// The folder of a type inside a domain; false for a type that cannot name a folder.
bool SubPath(bool user, OSType type, std::string& out) {
    switch (type) {
    case kDocumentsFolderType:
        out = "Documents";
        return true;
    case kPreferencesFolderType:
        out = user ? ".config/Kz/Preferences" : "Preferences";
        return true;
    case kApplicationSupportFolderType:
        out = user ? ".local/share" : "Application Support";
        return true;
    case kDesktopFolderType:
        out = "Desktop";
        return true;
    default:
        break;
    }
    // Any other type names a folder by its four characters, highest byte first, so 'abcd' gives
    // the folder "abcd". A zero byte or a slash is refused, since the name must stay a single path
    // component.
    out.clear();
    for (int shift = 24; shift >= 0; shift -= 8) {
        char c = static_cast<char>((type >> shift) & 0xFF);
        if (c == '\0' || c == '/') return false;
        out += c;
    }
    return out != "." && out != ".." && out.compare(0, 2, "._") != 0;
}

// Makes every missing folder of the path, owner write only.
OSErr MakeFolders(const std::string& real) {
    os::FileStat st;
    OSErr err = os::Stat(real, st);
    if (err == noErr) return st.IsDir() ? OSErr(noErr) : dirNFErr;
    if (err != fnfErr) return err;
    // The parents are made first, by recursion that ends at the first one that exists or at the
    // root.
    if (real != "/") {
        err = MakeFolders(ParentPath(real));
        if (err != noErr) return err;
    }
    err = os::MakeDir(real, kNewFolderMode);
    // Another process may make the folder between the Stat and the MakeDir, so "already there"
    // counts as success.
    return err == dupFNErr ? OSErr(noErr) : err;
}

// Removes the temporary folder if this process made it, and forgets it either way.
void DropTempFolder() {
    FolderState& s = F();
    // A forked child inherits both the name and the exit handler. Without the pid test its exit
    // would delete the folder that the parent still uses.
    if (!s.tempFolder.empty() && s.tempFolderOwner == ::getpid()) os::RemoveTree(s.tempFolder);
    s.tempFolder.clear();
    s.tempFolderOwner = 0;
}

OSErr TempFolder(Boolean create, std::string& real) {
    os::FileStat st;
    FolderState& s = F();
    // The folder is looked up on disk every time, because it may have been deleted since. In that
    // case a new one is made, if the caller allows it.
    if (!s.tempFolder.empty() && os::LinkStat(s.tempFolder, st) == noErr && st.IsDir()) {
        real = s.tempFolder;
        return noErr;
    }
    if (!create) return fnfErr;
    OSErr err = os::MakePrivateDir(NormalizePath(os::EnvOr("TMPDIR", "/tmp")), kTempFolderPrefix,
                                   s.tempFolder);
    if (err != noErr) return err;
    s.tempFolderOwner = ::getpid();
    // The static registers the handler once, however often the folder is made again. F() was built
    // before this point, so at exit the handler runs before that state is destroyed.
    static const bool removedAtExit = std::atexit(DropTempFolder) == 0;
    (void)removedAtExit;
    real = s.tempFolder;
    return noErr;
}

} // namespace

namespace kzplat::files {
void ResetFolders() {
    F().roots.clear();
    DropTempFolder();
}
} // namespace kzplat::files

namespace kzplat {
void SetDomainRoot(int16_t domain, const char* posixPath) {
    int16_t key = domain == kUserDomain ? kUserDomain : kLocalDomain;
    // A null or empty path removes the override and brings the environment's root back.
    if (posixPath && *posixPath)
        F().roots[key] = NormalizePath(posixPath);
    else
        F().roots.erase(key);
}
} // namespace kzplat

extern "C" {

// Without createFolder a missing folder gives fnfErr. A type that cannot name a folder gives
// paramErr before the disk is touched.
OSErr FSFindFolder(int16_t vRefNum, OSType folderType, Boolean createFolder, FSRef* foundRef) {
    if (!foundRef) return paramErr;
    std::string real;
    OSErr err;
    if (folderType == kTemporaryFolderType) {
        // The temporary folder belongs to the process, so vRefNum plays no part here.
        err = TempFolder(createFolder, real);
    } else {
        std::string sub;
        if (!SubPath(IsUserDomain(vRefNum), folderType, sub)) return paramErr;
        real = NormalizePath(DomainRoot(vRefNum) + "/" + sub);
        os::FileStat st;
        err = os::Stat(real, st);
        if (err == noErr && !st.IsDir()) err = dirNFErr;
        if (err == fnfErr && createFolder) err = MakeFolders(real);
    }
    if (err != noErr) return err;
    return RefForPath(ToVirtual(real), foundRef, nullptr);
}

// Finds the folder as an FSRef, then asks the catalog for its volume and directory number. Either
// output pointer may be null, and neither is written unless both steps succeed.
OSErr FindFolder(int16_t vRefNum, OSType folderType, Boolean createFolder, int16_t* foundVRefNum,
                 int32_t* foundDirID) {
    FSRef ref;
    OSErr err = FSFindFolder(vRefNum, folderType, createFolder, &ref);
    if (err != noErr) return err;
    FSCatalogInfo ci;
    err =
        FSGetCatalogInfo(&ref, kFSCatInfoVolume | kFSCatInfoNodeID, &ci, nullptr, nullptr, nullptr);
    if (err != noErr) return err;
    if (foundVRefNum) *foundVRefNum = ci.volume;
    if (foundDirID) *foundDirID = static_cast<int32_t>(ci.nodeID);
    return noErr;
}

} // extern "C"
