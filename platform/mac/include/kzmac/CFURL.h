// CoreFoundation URLs of file-system items.
#pragma once

#include <kzmac/CFString.h>
#include <kzmac/Files.h>

extern "C" {

typedef const struct __CFURL* CFURLRef;
typedef CFIndex CFURLPathStyle;
enum : CFIndex { kCFURLPOSIXPathStyle = 0, kCFURLHFSPathStyle = 1 };

CFTypeID CFURLGetTypeID(void);
// Absolute POSIX paths only; other styles and relative paths answer null.
CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef allocator, CFStringRef filePath,
                                       CFURLPathStyle pathStyle, Boolean isDirectory);
CFURLRef CFURLCreateFromFSRef(CFAllocatorRef allocator, const FSRef* fsRef);
Boolean CFURLGetFSRef(CFURLRef url, FSRef* fsRef);
CFStringRef CFURLCopyFileSystemPath(CFURLRef anURL, CFURLPathStyle pathStyle);

} // extern "C"
