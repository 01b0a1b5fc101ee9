// A file URL keeps its POSIX path (the File Manager's view of it, volumes under /Volumes).
#include <kzmac/CFURL.h>
#include <kzmac/LowAlloc.h>

#include <cstring>
#include <string>
#include <vector>

#include "AppleDouble.h"
#include "CFInternal.h"
#include "CFText.h"
#include "FileState.h"

namespace {

using kzplat::cf::Object;

constexpr CFTypeID kURLTypeID = 29;
constexpr uint32_t kMaxPathBytes = 4096;

struct URL : Object {
    char* path; // NUL-terminated, in the low arena
    bool isDirectory;
};

void FinalizeURL(Object* obj) {
    KzLowFree(static_cast<URL*>(obj)->path);
}

URL* LiveURL(CFURLRef ref) {
    return static_cast<URL*>(kzplat::cf::Live(ref, kURLTypeID));
}

CFURLRef NewURL(const std::string& path, bool isDirectory) {
    URL* url = kzplat::cf::Make<URL>(kURLTypeID, FinalizeURL);
    if (!url) return nullptr;
    url->isDirectory = isDirectory;
    url->path = static_cast<char*>(KzLowAlloc(path.size() + 1));
    if (!url->path) {
        CFRelease(static_cast<Object*>(url));
        return nullptr;
    }
    std::memcpy(url->path, path.c_str(), path.size() + 1);
    return reinterpret_cast<CFURLRef>(static_cast<Object*>(url));
}

constexpr size_t kMaxNameBytes = 255;

// A colon path names its volume first; the startup volume is "/", any other one a folder of
// /Volumes. A '/' inside a name is ':' on disk. Relative paths, empty names ("::" climbs in
// colon paths) and "." or ".." are refused, so a path never leaves the folders it names.
bool HFSToPOSIX(const std::string& hfs, std::string& posix) {
    if (hfs.empty() || hfs[0] == ':') return false;
    std::string body = hfs;
    if (body.back() == ':') body.pop_back();
    std::vector<std::string> names;
    size_t at = 0;
    while (true) {
        const size_t colon = body.find(':', at);
        std::string name = body.substr(at, colon == std::string::npos ? colon : colon - at);
        if (name.empty() || name == "." || name == ".." || name.size() > kMaxNameBytes)
            return false;
        for (char& c : name)
            if (c == '/') c = ':';
        names.push_back(std::move(name));
        if (colon == std::string::npos) break;
        at = colon + 1;
    }
    posix = names[0] == kzplat::files::kStartupVolumeName ? "" : "/Volumes/" + names[0];
    for (size_t i = 1; i < names.size(); ++i)
        posix += "/" + names[i];
    if (posix.empty()) posix = "/";
    return true;
}

// The colon form of a File Manager path: volume name first, no trailing colon.
std::string POSIXToHFS(const std::string& posix) {
    const kzplat::files::Volume volume = kzplat::files::VolumeOf(posix);
    std::string rest = posix.substr(volume.vroot == "/" ? 0 : volume.vroot.size());
    std::string hfs = volume.name;
    for (char& c : hfs)
        if (c == ':') c = '/';
    for (char c : rest) {
        if (c == '/')
            c = ':';
        else if (c == ':')
            c = '/';
        hfs += c;
    }
    if (hfs.size() > 1 && hfs.back() == ':') hfs.pop_back();
    return hfs;
}

// A 0 unit would end the path early and name another item.
bool HoldsZeroUnit(CFStringRef s) {
    const CFIndex n = CFStringGetLength(s);
    std::vector<UniChar> units(static_cast<size_t>(n > 0 ? n : 0));
    if (n > 0) CFStringGetCharacters(s, CFRange{0, n}, units.data());
    for (UniChar u : units)
        if (u == 0) return true;
    return false;
}

} // namespace

namespace kzplat::cf {

bool StringToUTF8(CFStringRef s, std::string& out) {
    out.clear();
    if (!Live(s, kStringTypeID)) return false;
    const CFIndex length = CFStringGetLength(s);
    std::string buffer(static_cast<size_t>(length) * 3 + 1, '\0');
    if (!CFStringGetCString(s, buffer.data(), static_cast<CFIndex>(buffer.size()),
                            kCFStringEncodingUTF8))
        return false;
    out.assign(buffer.c_str());
    return true;
}

bool URLPath(CFURLRef ref, std::string& out) {
    URL* url = LiveURL(ref);
    if (!url) return false;
    out = url->path;
    return true;
}

} // namespace kzplat::cf

extern "C" {

CFTypeID CFURLGetTypeID(void) {
    return kURLTypeID;
}

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef filePath,
                                       CFURLPathStyle pathStyle, Boolean isDirectory) {
    std::string path;
    if (!kzplat::cf::StringToUTF8(filePath, path) || HoldsZeroUnit(filePath)) return nullptr;
    if (pathStyle == kCFURLHFSPathStyle) {
        std::string posix;
        if (!HFSToPOSIX(path, posix)) return nullptr;
        path = posix;
    } else if (pathStyle != kCFURLPOSIXPathStyle) {
        return nullptr;
    }
    if (path.empty() || path[0] != '/') return nullptr;
    return NewURL(path, isDirectory != 0);
}

CFURLRef CFURLCreateFromFSRef(CFAllocatorRef, const FSRef* fsRef) {
    // The item's kind comes from the look-up that checked the reference: its path is looked up
    // once.
    std::string path;
    kzplat::os::FileStat st;
    if (!fsRef || kzplat::files::ResolveRef(fsRef, path, st) != noErr ||
        path.size() + 1 > kMaxPathBytes)
        return nullptr;
    for (std::string p = kzplat::files::NormalizePath(path); p != "/";
         p = kzplat::files::ParentPath(p))
        if (kzplat::appledouble::IsCompanionName(kzplat::files::LastComponent(p))) return nullptr;
    return NewURL(path, st.IsDir());
}

Boolean CFURLGetFSRef(CFURLRef url, FSRef* fsRef) {
    URL* u = LiveURL(url);
    if (!u || !fsRef) return false;
    return FSPathMakeRef(reinterpret_cast<const uint8_t*>(u->path), fsRef, nullptr) == noErr;
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef anURL, CFURLPathStyle pathStyle) {
    URL* u = LiveURL(anURL);
    if (!u || (pathStyle != kCFURLPOSIXPathStyle && pathStyle != kCFURLHFSPathStyle))
        return nullptr;
    std::string path = u->path;
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    if (pathStyle == kCFURLHFSPathStyle) path = POSIXToHFS(kzplat::files::NormalizePath(path));
    return CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8);
}

} // extern "C"
