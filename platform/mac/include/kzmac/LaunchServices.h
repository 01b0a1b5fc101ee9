// Launch Services: what an item is (file, folder, package, application, alias), its extension,
// and its file type and creator.
#pragma once

#include <kzmac/CFString.h>
#include <kzmac/Files.h>

extern "C" {

typedef uint32_t LSRequestedInfo;
typedef uint32_t LSItemInfoFlags;

enum : LSRequestedInfo {
    kLSRequestExtension = 0x00000001,
    kLSRequestTypeCreator = 0x00000002,
    kLSRequestBasicFlagsOnly = 0x00000004,
    kLSRequestAppTypeFlags = 0x00000008,
    kLSRequestAllFlags = 0x00000010,
    kLSRequestIconAndKind = 0x00000020,
    kLSRequestExtensionFlagsOnly = 0x00000040,
    kLSRequestAllInfo = 0xFFFFFFFF,
};

enum : LSItemInfoFlags {
    kLSItemInfoIsPlainFile = 0x00000001,
    kLSItemInfoIsPackage = 0x00000002,
    kLSItemInfoIsApplication = 0x00000004,
    kLSItemInfoIsContainer = 0x00000008,
    kLSItemInfoIsAliasFile = 0x00000010,
    kLSItemInfoIsSymlink = 0x00000020,
    kLSItemInfoIsInvisible = 0x00000040,
};

struct LSItemInfoRecord {
    LSItemInfoFlags flags;
    OSType filetype;
    OSType creator;
    CFStringRef extension; // the caller releases it; null when the name has none
    CFStringRef iconFileName;
    uint32_t kindID;
};

// Type and creator: a file's Finder information; a package's bundle package type and
// signature; 'fold' and 0 for another folder. The extension is the text after the name's
// last '.', when that is neither its first nor its last character. An item that cannot be
// read answers the File Manager's error with the record cleared.
OSStatus LSCopyItemInfoForRef(const FSRef* inItemRef, LSRequestedInfo inWhichInfo,
                              LSItemInfoRecord* outItemInfo);

} // extern "C"
