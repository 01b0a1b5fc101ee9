// Mach basics shared by the Mach and I/O Kit calls: ports and kernel result codes.
#pragma once

#include <cstdint>

extern "C" {

typedef uint32_t mach_port_t;
typedef int kern_return_t;
typedef int boolean_t;

enum : kern_return_t {
    KERN_SUCCESS = 0,
    KERN_INVALID_ADDRESS = 1,
    KERN_PROTECTION_FAILURE = 2,
    KERN_NO_SPACE = 3,
    KERN_INVALID_ARGUMENT = 4,
    KERN_FAILURE = 5,
    KERN_RESOURCE_SHORTAGE = 6,
};

} // extern "C"
