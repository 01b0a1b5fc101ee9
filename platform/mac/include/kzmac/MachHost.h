// Mach host information: the machine's processors and memory.
#pragma once

#include <kzmac/MachTypes.h>

extern "C" {

typedef mach_port_t host_t;
typedef int host_flavor_t;
typedef int integer_t;
typedef uint32_t natural_t;
typedef natural_t mach_msg_type_number_t;
typedef integer_t* host_info_t;

enum : host_flavor_t {
    HOST_BASIC_INFO = 1,
};

// The first five words are the older form of the record.
struct host_basic_info {
    integer_t max_cpus;
    integer_t avail_cpus;
    natural_t memory_size; // bytes, at most 0xFFFFFFFF
    int32_t cpu_type;
    int32_t cpu_subtype;
};
static_assert(sizeof(host_basic_info) == 20, "host_basic_info");
typedef host_basic_info* host_basic_info_t;

constexpr mach_msg_type_number_t kHostBasicInfoOldCount = 5;

host_t mach_host_self(void);
// *count is in and out, in 4-byte words; fewer words than the flavour needs fail.
kern_return_t host_info(host_t host, host_flavor_t flavor, host_info_t info,
                        mach_msg_type_number_t* count);

} // extern "C"
