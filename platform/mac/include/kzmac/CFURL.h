// CoreFoundation URLs of file-system items.
#pragma once

#include <kzmac/CFString.h>
#include <kzmac/Files.h>

extern "C" {

typedef const struct __CFURL* CFURLRef;
typedef CFIndex CFURLPathStyle;
enum : CFIndex { kCFURLPOSIXPathStyle = 0, kCFURLHFSPathStyle = 1 };

CFTypeID CFURLGetTypeID(void);
// Absolute paths only, relative ones answer null. A colon (HFS) path begins with its volume's
// name and may end with ':'; it refuses empty names and the names "." and "..".
CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef allocator, CFStringRef filePath,
                                       CFURLPathStyle pathStyle, Boolean isDirectory);
CFURLRef CFURLCreateFromFSRef(CFAllocatorRef allocator, const FSRef* fsRef);
Boolean CFURLGetFSRef(CFURLRef url, FSRef* fsRef);
// Without a trailing separator; the colon form of a volume's root is its name alone.
CFStringRef CFURLCopyFileSystemPath(CFURLRef anURL, CFURLPathStyle pathStyle);

} // extern "C"
