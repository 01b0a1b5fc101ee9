// CoreFoundation bundles: folders "Name.bundle" or "Name.app" whose executable is a shared
// object in Contents/MacOS, named by the Info.plist key "CFBundleExecutable".
#pragma once

#include <kzmac/CFURL.h>

extern "C" {

typedef struct __CFBundle* CFBundleRef;

CFTypeID CFBundleGetTypeID(void);
// Null when the URL names no folder. The same folder answers the same bundle, retained.
CFBundleRef CFBundleCreate(CFAllocatorRef allocator, CFURLRef bundleURL);
// A bundle made in this process whose "CFBundleIdentifier" matches; not retained.
CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID);
Boolean CFBundleLoadExecutable(CFBundleRef bundle);
// Loads the executable when needed. A data symbol asked for as a function answers null, and
// the other way round.
void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName);
void* CFBundleGetDataPointerForName(CFBundleRef bundle, CFStringRef symbolName);
// The Info.plist's "CFBundlePackageType" and "CFBundleSignature" as four-character codes; a key
// that is missing or not four characters long answers 'BNDL' and '????'. Nothing is written
// for a bundle that is not live.
void CFBundleGetPackageInfo(CFBundleRef bundle, uint32_t* packageType, uint32_t* packageCreator);

} // extern "C"
