// CoreFoundation base: reference-counted objects that live in the low arena.
#pragma once

#include <kzmac/MacTypes.h>

extern "C" {

typedef const void* CFTypeRef;
typedef const void* CFPropertyListRef;
typedef long CFIndex;
typedef unsigned long CFTypeID;
typedef unsigned long CFOptionFlags;
typedef const struct __CFAllocator* CFAllocatorRef;
typedef const struct __CFString* CFStringRef;
typedef struct __CFString* CFMutableStringRef;

#define kCFAllocatorDefault ((CFAllocatorRef) nullptr)

struct CFRange {
    CFIndex location;
    CFIndex length;
};
inline CFRange CFRangeMake(CFIndex loc, CFIndex len) {
    return CFRange{loc, len};
}

typedef CFIndex CFComparisonResult;
enum : CFIndex {
    kCFCompareLessThan = -1,
    kCFCompareEqualTo = 0,
    kCFCompareGreaterThan = 1,
};

// A foreign or freed reference is ignored (null answered), never dereferenced.
CFTypeRef CFRetain(CFTypeRef cf);
void CFRelease(CFTypeRef cf);
CFIndex CFGetRetainCount(CFTypeRef cf);
CFTypeID CFGetTypeID(CFTypeRef cf);

} // extern "C"
