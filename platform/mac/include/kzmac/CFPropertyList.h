// CoreFoundation data, dictionaries and property lists: reading a file's bytes through its URL
// and parsing an XML property list. A property list here is a dictionary whose string values
// are kept (other values are skipped), which is what the bundles' Info.plist files hold.
#pragma once

#include <kzmac/CFString.h>
#include <kzmac/CFURL.h>

extern "C" {

typedef const struct __CFData* CFDataRef;
typedef const struct __CFDictionary* CFDictionaryRef;
typedef const struct __CFArray* CFArrayRef;

enum : CFOptionFlags { kCFPropertyListImmutable = 0 };

CFTypeID CFDataGetTypeID(void);
CFDataRef CFDataCreate(CFAllocatorRef allocator, const uint8_t* bytes, CFIndex length);
CFIndex CFDataGetLength(CFDataRef theData);
const uint8_t* CFDataGetBytePtr(CFDataRef theData);

CFTypeID CFDictionaryGetTypeID(void);
CFIndex CFDictionaryGetCount(CFDictionaryRef theDict);
// The value of a string key (compared as text), not retained; null when absent.
const void* CFDictionaryGetValue(CFDictionaryRef theDict, const void* key);

// The dictionary of an XML property list; null (with an error text the caller releases, when
// asked) when the data is not one.
CFPropertyListRef CFPropertyListCreateFromXMLData(CFAllocatorRef allocator, CFDataRef xmlData,
                                                  CFOptionFlags mutabilityOption,
                                                  CFStringRef* errorString);

// Reads the whole file a file URL names into *resourceData (released by the caller); no
// properties are given. False with *errorCode -10 (the resource cannot be reached) when it
// cannot be read.
Boolean CFURLCreateDataAndPropertiesFromResource(CFAllocatorRef alloc, CFURLRef url,
                                                 CFDataRef* resourceData,
                                                 CFDictionaryRef* properties,
                                                 CFArrayRef desiredProperties, int32_t* errorCode);

} // extern "C"
