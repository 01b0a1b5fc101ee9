// Item information from the catalog: a folder is a package when its name carries a bundle
// extension or its Finder flags say it has a bundle.
#include <kzmac/CFBundle.h>
#include <kzmac/CFURL.h>
#include <kzmac/LaunchServices.h>

#include <cstring>

namespace {

constexpr OSType kFolderType = 0x666F6C64; // 'fold'

// Only the name's ASCII capitals are folded, so the suffix must be passed in lower case: "Foo.APP"
// matches ".app".
bool EndsWith(const HFSUniStr255& name, const char* suffix) {
    const size_t n = std::strlen(suffix);
    if (name.length < n + 1) return false; // the extension alone is no package name
    for (size_t i = 0; i < n; ++i) {
        UniChar c = name.unicode[name.length - n + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<UniChar>(c - 'A' + 'a');
        if (c != static_cast<unsigned char>(suffix[i])) return false;
    }
    return true;
}

// Where the extension starts in the name, or -1.
int ExtensionStart(const HFSUniStr255& name) {
    // The scan stops before index 0, so a leading dot starts no extension: ".profile" gives -1,
    // "a.tar.gz" gives 6 and "a." gives -1.
    for (int i = name.length - 1; i > 0; --i)
        if (name.unicode[i] == '.') return i + 1 < name.length ? i + 1 : -1;
    return -1;
}

} // namespace

extern "C" {

OSStatus LSCopyItemInfoForRef(const FSRef* inItemRef, LSRequestedInfo inWhichInfo,
                              LSItemInfoRecord* outItemInfo) {
    if (!inItemRef || !outItemInfo) return paramErr;
    // Cleared before the lookup, so fields that are not requested, and all of them when the lookup
    // fails, read as zero.
    std::memset(outItemInfo, 0, sizeof *outItemInfo);
    FSCatalogInfo cat{};
    HFSUniStr255 name{};
    OSErr err = FSGetCatalogInfo(inItemRef, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, &cat, &name,
                                 nullptr, nullptr);
    if (err != noErr) return err;

    LSItemInfoFlags flags = 0;
    OSType type = 0;
    OSType creator = 0;
    if (cat.nodeFlags & kFSNodeIsDirectoryMask) {
        DInfo folder;
        // The catalog's Finder bytes are read as DInfo for a folder and FInfo for a file; copying
        // them avoids alignment and aliasing trouble.
        std::memcpy(&folder, cat.finderInfo, sizeof folder);
        flags |= kLSItemInfoIsContainer;
        if (folder.frFlags & kIsInvisible) flags |= kLSItemInfoIsInvisible;
        const bool app = EndsWith(name, ".app");
        if (app || EndsWith(name, ".bundle") || EndsWith(name, ".plugin") ||
            EndsWith(name, ".framework") || (folder.frFlags & kHasBundle)) {
            flags |= kLSItemInfoIsPackage;
            if (app) flags |= kLSItemInfoIsApplication;
            type = kFolderType;
            if (inWhichInfo & kLSRequestTypeCreator) {
                // The bundle is opened only when type and creator are requested. If it cannot be
                // opened, the type stays the folder type and the creator stays 0.
                CFURLRef url = CFURLCreateFromFSRef(nullptr, inItemRef);
                CFBundleRef bundle = url ? CFBundleCreate(nullptr, url) : nullptr;
                if (bundle) {
                    CFBundleGetPackageInfo(bundle, &type, &creator);
                    CFRelease(bundle);
                }
                if (url) CFRelease(url);
            }
        } else {
            type = kFolderType;
        }
    } else {
        FInfo info;
        std::memcpy(&info, cat.finderInfo, sizeof info);
        flags |= kLSItemInfoIsPlainFile;
        if (info.fdFlags & kIsAlias) flags |= kLSItemInfoIsAliasFile;
        if (info.fdFlags & kIsInvisible) flags |= kLSItemInfoIsInvisible;
        type = info.fdType;
        creator = info.fdCreator;
    }
    // A name with a leading dot is invisible whatever its Finder flags say, for files and folders
    // alike.
    if (name.length > 0 && name.unicode[0] == '.') flags |= kLSItemInfoIsInvisible;

    // Any one of these requests gets the whole set of flags gathered above, not a subset.
    if (inWhichInfo & (kLSRequestBasicFlagsOnly | kLSRequestAllFlags | kLSRequestAppTypeFlags))
        outItemInfo->flags = flags;
    if (inWhichInfo & kLSRequestTypeCreator) {
        outItemInfo->filetype = type;
        outItemInfo->creator = creator;
    }
    if (inWhichInfo & kLSRequestExtension) {
        const int start = ExtensionStart(name);
        if (start > 0) {
            // The caller owns this string and must release it; with no extension the field stays
            // null.
            outItemInfo->extension =
                CFStringCreateWithCharacters(nullptr, name.unicode + start, name.length - start);
            // Flags, type and creator may already be filled in when this error is returned.
            if (!outItemInfo->extension) return memFullErr;
        }
    }
    return noErr;
}

} // extern "C"
