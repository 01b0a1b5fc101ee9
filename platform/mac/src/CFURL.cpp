// A file URL keeps its POSIX path (the File Manager's view of it, volumes under /Volumes).
#include <kzmac/CFURL.h>
#include <kzmac/LowAlloc.h>

#include <cstring>
#include <string>

#include "CFInternal.h"
#include "CFText.h"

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
    if (pathStyle != kCFURLPOSIXPathStyle || !kzplat::cf::StringToUTF8(filePath, path))
        return nullptr;
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos) return nullptr;
    return NewURL(path, isDirectory != 0);
}

CFURLRef CFURLCreateFromFSRef(CFAllocatorRef, const FSRef* fsRef) {
    std::string buffer(kMaxPathBytes, '\0');
    if (!fsRef ||
        FSRefMakePath(fsRef, reinterpret_cast<uint8_t*>(buffer.data()), kMaxPathBytes) != noErr)
        return nullptr;
    const std::string path(buffer.c_str());
    Boolean isDirectory = false;
    if (FSPathMakeRef(reinterpret_cast<const uint8_t*>(path.c_str()), nullptr, &isDirectory) !=
        noErr)
        return nullptr;
    return NewURL(path, isDirectory != 0);
}

Boolean CFURLGetFSRef(CFURLRef url, FSRef* fsRef) {
    URL* u = LiveURL(url);
    if (!u || !fsRef) return false;
    return FSPathMakeRef(reinterpret_cast<const uint8_t*>(u->path), fsRef, nullptr) == noErr;
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef anURL, CFURLPathStyle pathStyle) {
    URL* u = LiveURL(anURL);
    if (!u || pathStyle != kCFURLPOSIXPathStyle) return nullptr;
    std::string path = u->path;
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8);
}

} // extern "C"
