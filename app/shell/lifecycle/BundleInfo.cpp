#include "shell/lifecycle/BundleInfo.h"

#include <cstdio>
#include <string>

namespace {

constexpr CFIndex kMaxStringLength = 254;
constexpr char kInfoPlistTail[] = "/Contents/info.plist";
constexpr uint32_t kMaxPathBuffer = 4096;

void ReportLoadFailure(int32_t code) {
    std::fprintf(stderr,
                 "\nLoadPreferences,CFURLCreateDataAndPropertiesFromResource: could not load "
                 "preferences, errcode = %d\n",
                 static_cast<int>(code));
}

} // namespace

CFDictionaryRef LoadInfoPlist(const FSSpec& bundle) {
    FSRef ref;
    uint8_t path[kMaxPathBuffer] = {0};
    if (FSpMakeFSRef(&bundle, &ref) != noErr || FSRefMakePath(&ref, path, sizeof path) != noErr)
        return nullptr;
    std::string plist = reinterpret_cast<const char*>(path);
    plist += kInfoPlistTail;
    if (plist.size() > kMaxInfoPlistPath) return nullptr;
    CFStringRef text =
        CFStringCreateWithCString(kCFAllocatorDefault, plist.c_str(), kCFStringEncodingUTF8);
    CFURLRef url =
        text ? CFURLCreateWithFileSystemPath(kCFAllocatorDefault, text, kCFURLPOSIXPathStyle, false)
             : nullptr;
    if (text) CFRelease(text);
    if (!url) return nullptr;
    CFDataRef data = nullptr;
    int32_t error = 0;
    const bool read = CFURLCreateDataAndPropertiesFromResource(kCFAllocatorDefault, url, &data,
                                                               nullptr, nullptr, &error);
    CFRelease(url);
    if (!read || error != 0) {
        if (data) CFRelease(data);
        ReportLoadFailure(error != 0 ? error : -1);
        return nullptr;
    }
    CFStringRef problem = nullptr;
    CFPropertyListRef list = CFPropertyListCreateFromXMLData(kCFAllocatorDefault, data,
                                                             kCFPropertyListImmutable, &problem);
    CFRelease(data);
    if (problem) CFRelease(problem);
    if (list && CFGetTypeID(list) != CFDictionaryGetTypeID()) {
        CFRelease(list);
        list = nullptr;
    }
    if (!list) ReportLoadFailure(-1);
    return static_cast<CFDictionaryRef>(list);
}

bool CopyInfoPlistString(CFDictionaryRef list, CFStringRef key, Str255 out) {
    if (!out) return false;
    out[0] = 0;
    const void* value = list && key ? CFDictionaryGetValue(list, key) : nullptr;
    if (!value || CFGetTypeID(value) != CFStringGetTypeID()) return false;
    unsigned char buffer[256] = {0};
    if (!CFStringGetPascalString(static_cast<CFStringRef>(value), buffer, sizeof buffer,
                                 CFStringGetSystemEncoding()))
        return false;
    if (buffer[0] > kMaxStringLength) buffer[0] = static_cast<unsigned char>(kMaxStringLength);
    for (int i = 0; i <= buffer[0]; ++i)
        out[i] = buffer[i];
    return true;
}
