/*
 * Reads a bundle's type and creator through CFBundle; the FSSpec form first makes an FSRef and
 * hands over to the other.
 */
#include "toolbox/system/PackageInfo.h"

#include <kzmac/CFBundle.h>
#include <kzmac/CFURL.h>

namespace {

// Either pointer may be null when the caller wants one value.
void Clear(OSType* type, OSType* creator) {
    if (type) *type = 0;
    if (creator) *creator = 0;
}

} // namespace

bool GetPackageInfoOfRef(const FSRef* ref, OSType* type, OSType* creator) {
    Clear(type, creator);
    if (!ref) return false;
    CFURLRef url = CFURLCreateFromFSRef(nullptr, ref);
    if (!url) return false;
    CFBundleRef bundle = CFBundleCreate(nullptr, url);
    CFRelease(url);
    if (!bundle) return false;
    uint32_t packageType = 0;
    uint32_t packageCreator = 0;
    CFBundleGetPackageInfo(bundle, &packageType, &packageCreator);
    // The two values are plain integers already copied out, so the bundle can be released before
    // they are stored.
    CFRelease(bundle);
    if (type) *type = packageType;
    if (creator) *creator = packageCreator;
    return true;
}

bool GetPackageInfoOfSpec(const FSSpec* spec, OSType* type, OSType* creator) {
    Clear(type, creator);
    if (!spec) return false;
    FSSpec copy = *spec;
    FSRef ref;
    if (FSpMakeFSRef(&copy, &ref) != noErr) return false;
    return GetPackageInfoOfRef(&ref, type, creator);
}
