/*
 * Answers the Mach host queries with a fixed host port and a basic record of one x86 CPU and a
 * memory size. The size is a set value or, once that is cleared, what the host reports at the time
 * of the call.
 */
#include <kzmac/MachHost.h>
#include <kzmac/Test.h>

#include <algorithm>

#include "../os/posix/HostMemory.h"

namespace kzplat {

namespace {

// Tests start on a machine of 1 GiB; 0 asks the host.
constexpr uint64_t kTestMemoryBytes = 1ull << 30;
uint64_t gMemoryBytes = kTestMemoryBytes;
bool gMemorySet = true;

constexpr host_t kHostPort = 1;
constexpr int32_t kCpuTypeX86 = 7;

} // namespace

namespace hostinfo {

void Reset() {
    gMemoryBytes = kTestMemoryBytes;
    gMemorySet = true;
}

} // namespace hostinfo

void SetPhysicalMemory(uint64_t bytes) {
    // Zero clears the flag, and host_info then ignores gMemoryBytes.
    gMemoryBytes = bytes;
    gMemorySet = bytes != 0;
}

} // namespace kzplat

extern "C" host_t mach_host_self(void) {
    return kzplat::kHostPort;
}

extern "C" kern_return_t host_info(host_t host, host_flavor_t flavor, host_info_t info,
                                   mach_msg_type_number_t* count) {
    if (host != kzplat::kHostPort || !info || !count) return KERN_INVALID_ARGUMENT;
    // A count too small for the older record is refused before anything is written.
    if (flavor != HOST_BASIC_INFO || *count < kHostBasicInfoOldCount) return KERN_FAILURE;
    const uint64_t bytes =
        kzplat::gMemorySet ? kzplat::gMemoryBytes : kzplat::os::PhysicalMemoryBytes();
    host_basic_info record{};
    record.max_cpus = 1;
    record.avail_cpus = 1;
    // The record's field is 32 bits wide: larger memories report the most it can hold.
    record.memory_size = static_cast<natural_t>(std::min<uint64_t>(bytes, 0xFFFFFFFFull));
    record.cpu_type = kzplat::kCpuTypeX86;
    record.cpu_subtype = 0;
    auto* words = reinterpret_cast<integer_t*>(&record);
    // Only the leading words are copied, so a buffer of just that length is not overrun.
    std::copy(words, words + kHostBasicInfoOldCount, info);
    *count = kHostBasicInfoOldCount;
    return KERN_SUCCESS;
}
