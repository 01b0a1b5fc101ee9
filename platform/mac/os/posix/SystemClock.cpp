#include "SystemClock.h"

#include <cerrno>
#include <ctime>

namespace kzplat::os {

uint64_t MonotonicNanoseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

void SleepNanoseconds(uint64_t nanoseconds) {
    timespec ts{static_cast<time_t>(nanoseconds / 1000000000ull),
                static_cast<long>(nanoseconds % 1000000000ull)};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

int64_t UnixSeconds() {
    return static_cast<int64_t>(time(nullptr));
}

int64_t LocalOffsetSeconds(int64_t unixSeconds) {
    tzset();
    time_t t = static_cast<time_t>(unixSeconds);
    tm local{};
    if (!localtime_r(&t, &local)) return 0;
    return local.tm_gmtoff;
}

} // namespace kzplat::os
