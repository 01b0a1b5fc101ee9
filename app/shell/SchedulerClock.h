// The scheduler's absolute time: the system's uptime, in nanoseconds, which the slice deadline
// is kept in.
#pragma once

#include <cstdint>

uint64_t SchedulerUptime();
uint64_t SchedulerMilliseconds(uint64_t milliseconds);
