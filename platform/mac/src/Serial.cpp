/*
 * Answers the IOKit calls that a program uses to list serial ports. IOServiceMatching makes an
 * object holding a class name, IOServiceGetMatchingServices consumes it and returns an iterator
 * over device names, and IOIteratorNext turns one name after another into a service whose
 * properties can be read. Iterators and services are numbered entries in one shared table, where
 * they stay until IOObjectRelease or a reset removes them.
 */
#include <kzmac/CFString.h>
#include <kzmac/Serial.h>
#include <kzmac/Test.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../os/posix/SerialDevices.h"
#include "CFInternal.h"
#include "SystemState.h"

namespace kzplat {

namespace {

// A private CF type: only IOServiceGetMatchingServices reads it.
constexpr CFTypeID kMatchingTypeID = 0x4B5A4D44;
// Counts the terminating zero, so the longest accepted name has 127 characters.
constexpr size_t kMaxClassName = 128;
constexpr size_t kMaxPropertyKey = 128;

struct Matching : cf::Object {
    char className[kMaxClassName];
};

// Serves both kinds of handle; isIterator decides which of the other fields mean anything.
struct IOObject {
    bool isIterator;
    std::vector<std::string> devices; // iterator: what it hands out
    size_t next;
    std::string device; // service: its kernel name
};

struct SerialState {
    std::string folder = os::kTtyClassFolder;
    std::map<io_object_t, IOObject> objects;
    io_object_t lastNumber = 0;
};

SerialState gSerial;

// Numbers count upwards and are not reused before the counter wraps, so a released handle does not
// soon name a different object.
io_object_t Add(IOObject obj) {
    ++gSerial.lastNumber;
    if (gSerial.lastNumber == 0) ++gSerial.lastNumber; // 0 means none
    gSerial.objects[gSerial.lastNumber] = std::move(obj);
    return gSerial.lastNumber;
}

// The pointer goes into the map: adding entries keeps it valid, erasing that entry or resetting
// does not.
IOObject* Find(io_object_t number) {
    auto it = gSerial.objects.find(number);
    return it == gSerial.objects.end() ? nullptr : &it->second;
}

} // namespace

namespace serial {

void Reset() {
    // Drops every open handle, restarts the numbering and restores the default folder.
    gSerial = SerialState{};
}

} // namespace serial

void SetSerialDeviceFolder(const char* posixPath) {
    // Affects later searches only; an existing iterator keeps the names it was created with.
    gSerial.folder = posixPath ? posixPath : os::kTtyClassFolder;
}

} // namespace kzplat

extern "C" {

kern_return_t IOMasterPort(mach_port_t, mach_port_t* masterPort) {
    if (!masterPort) return kIOReturnBadArgument;
    *masterPort = kIOMasterPortDefault;
    return KERN_SUCCESS;
}

CFMutableDictionaryRef IOServiceMatching(const char* name) {
    if (!name || std::strlen(name) >= kzplat::kMaxClassName) return nullptr;
    auto* m = kzplat::cf::Make<kzplat::Matching>(kzplat::kMatchingTypeID, nullptr);
    if (!m) return nullptr;
    std::strcpy(m->className, name);
    return reinterpret_cast<CFMutableDictionaryRef>(m);
}

kern_return_t IOServiceGetMatchingServices(mach_port_t, CFDictionaryRef matching,
                                           io_iterator_t* existing) {
    // Cleared first, so a caller sees no iterator after a failure.
    if (existing) *existing = 0;
    auto* m = static_cast<kzplat::Matching*>(kzplat::cf::Live(matching, kzplat::kMatchingTypeID));
    if (!m || !existing) {
        // The call consumes a reference to the matching object on failure too, so the caller must
        // not release it again.
        if (m) CFRelease(matching);
        return kIOReturnBadArgument;
    }
    // The name is compared before the release, which may free m.
    const bool serial = std::strcmp(m->className, kIOSerialBSDServiceValue) == 0;
    CFRelease(matching);
    // Exceptions from listing or allocating must not cross the C interface, so they become an
    // error code.
    try {
        // Another class name is no error: the caller gets a valid iterator that is empty at once.
        kzplat::IOObject it{true, {}, 0, {}};
        if (serial) it.devices = kzplat::os::SerialDeviceNames(kzplat::gSerial.folder);
        *existing = kzplat::Add(std::move(it));
    } catch (...) {
        return kIOReturnBadArgument;
    }
    return KERN_SUCCESS;
}

io_object_t IOIteratorNext(io_iterator_t iterator) {
    kzplat::IOObject* it = kzplat::Find(iterator);
    if (!it || !it->isIterator || it->next >= it->devices.size()) return 0;
    try {
        // Each step makes a new service with its own number, which the caller releases separately.
        // Releasing the iterator leaves those services in the table.
        const std::string device = it->devices[it->next++];
        return kzplat::Add(kzplat::IOObject{false, {}, 0, device});
    } catch (...) {
        return 0;
    }
}

CFTypeRef IORegistryEntryCreateCFProperty(io_registry_entry_t entry, CFStringRef key,
                                          CFAllocatorRef, IOOptionBits) {
    const kzplat::IOObject* service = kzplat::Find(entry);
    if (!service || service->isIterator || !key) return nullptr;
    char name[kzplat::kMaxPropertyKey];
    // A key that does not fit the buffer or has no Mac Roman form is treated as an unknown
    // property.
    if (!CFStringGetCString(key, name, sizeof name, kCFStringEncodingMacRoman)) return nullptr;
    if (std::strcmp(name, kIOTTYDeviceKey) == 0)
        return CFStringCreateWithCString(nullptr, service->device.c_str(),
                                         kCFStringEncodingMacRoman);
    if (std::strcmp(name, kIOSerialBSDTypeKey) == 0)
        return CFStringCreateWithCString(nullptr, kIOSerialBSDAllTypes, kCFStringEncodingMacRoman);
    return nullptr;
}

kern_return_t IOObjectRelease(io_object_t object) {
    // erase returns how many entries it removed, so releasing the same number twice reports a bad
    // argument the second time.
    return kzplat::gSerial.objects.erase(object) ? kIOReturnSuccess : kIOReturnBadArgument;
}

} // extern "C"
