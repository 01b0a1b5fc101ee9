// I/O Kit, as far as it finds the serial ports: the serial BSD clients and their device names.
#pragma once

#include <kzmac/CFBase.h>
#include <kzmac/MachTypes.h>

extern "C" {

typedef uint32_t io_object_t;
typedef io_object_t io_iterator_t;
typedef io_object_t io_service_t;
typedef io_object_t io_registry_entry_t;
typedef uint32_t IOOptionBits;
typedef const struct __CFDictionary* CFDictionaryRef;
typedef struct __CFDictionary* CFMutableDictionaryRef;

enum : kern_return_t {
    kIOReturnSuccess = 0,
    kIOReturnBadArgument = static_cast<kern_return_t>(0xE00002C2),
};
enum : mach_port_t {
    MACH_PORT_NULL = 0,
    kIOMasterPortDefault = 0,
};

#define kIOSerialBSDServiceValue "IOSerialBSDClient"
#define kIOSerialBSDTypeKey "IOSerialBSDClientType"
#define kIOSerialBSDAllTypes "IOSerialStream"
#define kIOTTYDeviceKey "IOTTYDevice"

kern_return_t IOMasterPort(mach_port_t bootstrapPort, mach_port_t* masterPort);
// A matching dictionary for the services of the class; CFRelease gives it back.
CFMutableDictionaryRef IOServiceMatching(const char* name);
// Consumes the matching dictionary.
kern_return_t IOServiceGetMatchingServices(mach_port_t masterPort, CFDictionaryRef matching,
                                           io_iterator_t* existing);
// The next service, owned by the caller; 0 after the last.
io_object_t IOIteratorNext(io_iterator_t iterator);
// A new CF object, or null when the entry has no such property.
CFTypeRef IORegistryEntryCreateCFProperty(io_registry_entry_t entry, CFStringRef key,
                                          CFAllocatorRef allocator, IOOptionBits options);
kern_return_t IOObjectRelease(io_object_t object);

} // extern "C"
