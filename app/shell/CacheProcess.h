// The cache process: the cooperative process that flushes the database cache periodically and
// at quit (the flush itself is the storage engine's, storage/CacheFlush.h). It lives from its
// creation by the main loop (or the structure open) to the end of the quit sequence, and it is
// the last process to end.
#pragma once

#include <cstdint>

// The process's name (item 1 of this list), stack and time slice.
constexpr int16_t kProcessNameList = 170;
constexpr int16_t kCacheProcessNameItem = 1;
constexpr int32_t kCacheProcessStackSize = 262144;
constexpr int32_t kCacheProcessTimeSlice = 1;

// The body: clears its start-pending mark and yields once; then, until the application shuts
// down and it may end (or every other process has ended), flushes when the interval has passed,
// waits 600 ticks, and flushes once more when the application shuts down; finally closes its
// record, forgets its number and ends.
void CacheProcessMain();
// Creates the cache process (kind -4) and remembers its number in gCacheProcessNumber; answers
// the number, 0 on failure.
int16_t StartCacheProcess();
