// The scheduler's absolute time: the system's uptime, which the slice deadline is kept in, as a
// 64-bit count compared unsigned.
#pragma once

#include <cstdint>

uint64_t SchedulerUptime();
// The uptime `milliseconds` from now.
uint64_t SchedulerDeadlineAfter(uint64_t milliseconds);
