// Data, string dictionaries and the XML property lists of bundles.
#include <kzmac/CFPropertyList.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../os/posix/FileSystem.h"
#include "CFInternal.h"
#include "InfoPlist.h"

namespace {

using kzplat::cf::Object;

constexpr CFTypeID kDataTypeID = 20;
constexpr CFTypeID kDictionaryTypeID = 17;
constexpr int32_t kResourceAccessViolation = -10;
constexpr CFIndex kMaxPathBytes = 4096;

// The object sits in the arena, but the vector's storage is on the ordinary heap, so a finalizer
// has to run the destructor.
struct Data : Object {
    std::vector<uint8_t> bytes;
};

struct Dictionary : Object {
    std::vector<std::pair<CFStringRef, CFStringRef>> entries; // both retained
};

void FinalizeData(Object* obj) {
    static_cast<Data*>(obj)->~Data();
}

// The references are dropped while the vector still holds them; the destructor alone would free
// the pairs but not release the strings.
void FinalizeDictionary(Object* obj) {
    auto* d = static_cast<Dictionary*>(obj);
    for (auto& [key, value] : d->entries) {
        CFRelease(key);
        CFRelease(value);
    }
    d->~Dictionary();
}

Data* LiveData(CFDataRef ref) {
    return static_cast<Data*>(kzplat::cf::Live(ref, kDataTypeID));
}

Dictionary* LiveDictionary(CFDictionaryRef ref) {
    return static_cast<Dictionary*>(kzplat::cf::Live(ref, kDictionaryTypeID));
}

// Gives the caller one reference, or null when memory runs out or the bytes do not decode. The
// text passes as a C string, so it ends at its first zero byte.
CFStringRef Utf8String(const std::string& text) {
    return CFStringCreateWithCString(kCFAllocatorDefault, text.c_str(), kCFStringEncodingUTF8);
}

} // namespace

extern "C" {

CFTypeID CFDataGetTypeID(void) {
    return kDataTypeID;
}

CFDataRef CFDataCreate(CFAllocatorRef, const uint8_t* bytes, CFIndex length) {
    // Null bytes are accepted with length 0, which yields a live, empty object.
    if (length < 0 || (length > 0 && !bytes)) return nullptr;
    Data* d = kzplat::cf::Make<Data>(kDataTypeID, FinalizeData);
    if (!d) return nullptr;
    try {
        d->bytes.assign(bytes, bytes + length);
    } catch (...) {
        CFRelease(static_cast<Object*>(d));
        return nullptr;
    }
    return reinterpret_cast<CFDataRef>(static_cast<Object*>(d));
}

CFIndex CFDataGetLength(CFDataRef theData) {
    Data* d = LiveData(theData);
    return d ? static_cast<CFIndex>(d->bytes.size()) : 0;
}

// The pointer is borrowed from the object and must not outlive it. Null stands for empty data as
// well as for a dead reference.
const uint8_t* CFDataGetBytePtr(CFDataRef theData) {
    Data* d = LiveData(theData);
    return d && !d->bytes.empty() ? d->bytes.data() : nullptr;
}

CFTypeID CFDictionaryGetTypeID(void) {
    return kDictionaryTypeID;
}

CFIndex CFDictionaryGetCount(CFDictionaryRef theDict) {
    Dictionary* d = LiveDictionary(theDict);
    return d ? static_cast<CFIndex>(d->entries.size()) : 0;
}

// Searches linearly and returns the stored value without retaining it, so a caller that keeps it
// past the dictionary's life must retain it.
const void* CFDictionaryGetValue(CFDictionaryRef theDict, const void* key) {
    Dictionary* d = LiveDictionary(theDict);
    if (!d || CFGetTypeID(key) != CFStringGetTypeID()) return nullptr;
    for (const auto& [k, value] : d->entries)
        if (CFStringCompare(k, static_cast<CFStringRef>(key), 0) == kCFCompareEqualTo) return value;
    return nullptr;
}

// The caller owns the returned dictionary and also the error string. That string is set just for
// input that is not live data or does not parse; running out of memory returns null and leaves it
// null.
CFPropertyListRef CFPropertyListCreateFromXMLData(CFAllocatorRef, CFDataRef xmlData, CFOptionFlags,
                                                  CFStringRef* errorString) {
    if (errorString) *errorString = nullptr;
    Data* data = LiveData(xmlData);
    std::map<std::string, std::string> strings;
    try {
        if (!data || !kzplat::bundles::ReadInfoPlistStrings(
                         std::string(data->bytes.begin(), data->bytes.end()), strings)) {
            if (errorString) *errorString = Utf8String("not a property list");
            return nullptr;
        }
    } catch (...) {
        return nullptr;
    }
    Dictionary* d = kzplat::cf::Make<Dictionary>(kDictionaryTypeID, FinalizeDictionary);
    if (!d) return nullptr;
    for (const auto& [key, value] : strings) {
        CFStringRef k = Utf8String(key);
        CFStringRef v = Utf8String(value);
        // Records whether the entry took over both references. If not, k and v are released here,
        // while the pairs already stored are released by the dictionary's finalizer.
        bool kept = false;
        if (k && v) {
            try {
                d->entries.emplace_back(k, v);
                kept = true;
            } catch (...) {
            }
        }
        if (!kept) {
            if (k) CFRelease(k);
            if (v) CFRelease(v);
            CFRelease(static_cast<Object*>(d));
            return nullptr;
        }
    }
    return static_cast<Object*>(d);
}

// Reads the whole file behind the URL. The outputs are cleared first, every failure reports the
// same code, and properties stays null even on success.
Boolean CFURLCreateDataAndPropertiesFromResource(CFAllocatorRef, CFURLRef url,
                                                 CFDataRef* resourceData,
                                                 CFDictionaryRef* properties, CFArrayRef,
                                                 int32_t* errorCode) {
    if (resourceData) *resourceData = nullptr;
    if (properties) *properties = nullptr;
    if (errorCode) *errorCode = 0;
    auto fail = [&] {
        if (errorCode) *errorCode = kResourceAccessViolation;
        return Boolean(false);
    };
    CFStringRef path = url ? CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle) : nullptr;
    if (!path) return fail();
    // The size includes the closing zero, so a path of up to 4095 UTF-8 bytes fits.
    char buffer[kMaxPathBytes];
    const bool named = CFStringGetCString(path, buffer, sizeof buffer, kCFStringEncodingUTF8);
    CFRelease(path);
    std::vector<uint8_t> bytes;
    if (!named || kzplat::os::ReadWholeFile(buffer, bytes) != noErr) return fail();
    // The file has been read by now even if the caller wants no data, so a true result still means
    // that it was readable.
    if (resourceData) {
        *resourceData = CFDataCreate(kCFAllocatorDefault, bytes.data(), CFIndex(bytes.size()));
        if (!*resourceData) return fail();
    }
    return true;
}

} // extern "C"
