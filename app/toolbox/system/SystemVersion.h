// The running system's version.
#pragma once

#include <cstdint>

// 0x1000 + minor * 16 + patch for 10.minor.patch (10.4.9 is 0x1049); learnt once per run.
int32_t GetSystemVersion();
// The same answer asked of the system again, without the cache.
int32_t ComputeSystemVersion();
// Drops the kept answer, so that the next GetSystemVersion asks the system again (after the
// system's version was changed under a running program).
void ForgetSystemVersion();
