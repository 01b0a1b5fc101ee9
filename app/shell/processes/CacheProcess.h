// The cache process: the cooperative process that flushes the database cache periodically and
// at quit (its body is the storage engine's CacheProcessMain, storage/DataFile.h). It lives
// from its creation by the main loop (or the structure open) to the end of the quit sequence,
// and it is the last process to end.
#pragma once

#include <cstdint>

// The process's name (item 1 of this list), stack and time slice.
constexpr int16_t kProcessNameList = 170;
constexpr int16_t kCacheProcessNameItem = 1;
constexpr int32_t kCacheProcessStackSize = 262144;
constexpr int32_t kCacheProcessTimeSlice = 1;

// The index-building process's name item of the same list, and its stack.
constexpr int16_t kIndexBuilderNameItem = 6;
constexpr int32_t kIndexBuilderStackSize = 524288;

// Creates the index-building process (kind -5, its body the engine's IndexBuilderMain); answers
// the number, 0 on failure.
int16_t StartIndexBuilderProcess();

// Creates the cache process (kind -4) and remembers its number in AppState().cacheProcessNumber;
// answers the number, 0 on failure.
int16_t StartCacheProcess();
