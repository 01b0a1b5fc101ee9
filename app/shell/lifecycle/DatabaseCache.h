// The size of the database cache, from the structure's 'mem!' preferences, and its region.
//
// 'mem!' (structure preferences, 32-bit big-endian values; a missing or short one takes the
// default):
//   -8  adaptive sizing on            1
//   -2  maximum size (adaptive)       0x6400000 (100 MB)
//   -3  minimum size (adaptive)       0x1000000 (16 MB)
//   -5  memory kept for the system    0x8000000 (128 MB)
//   -6  percentage of the rest        50
//   -7  fixed size (not adaptive)     0x1000000
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

constexpr ResType kCacheSettingsType = 0x6D656D21; // 'mem!'
constexpr int16_t kCacheAdaptiveId = -8;
constexpr int16_t kCacheMaximumId = -2;
constexpr int16_t kCacheMinimumId = -3;
constexpr int16_t kCacheReserveId = -5;
constexpr int16_t kCachePercentId = -6;
constexpr int16_t kCacheFixedId = -7;
constexpr int32_t kDefaultCacheMaximum = 0x6400000;
constexpr int32_t kDefaultCacheMinimum = 0x1000000;
constexpr int32_t kDefaultCacheReserve = 0x8000000;
constexpr int32_t kDefaultCachePercent = 50;
constexpr int32_t kDefaultCacheFixed = 0x1000000;
// The least region worth taking when memory is short, and the memory the system keeps.
constexpr uint32_t kCacheRegionFloor = 0x400000;
constexpr uint32_t kMemoryKeptFromCache = 64u * 1024 * 1024;

// The adaptive size: min when max equals min; else percent of (P - reserve), with P the
// physical memory (min when reserve is not below P), held between min and max. Computed in 64
// bits, so a percentage above 100 cannot wrap.
int32_t ComputeAdaptiveCacheSize(int32_t max, int32_t min, int32_t reserve, int32_t percent);

// A region of `size` bytes (at most the physical memory minus 64 MB when there are 64 MB or
// more), whole pages, one page less after each refusal until it is made or the size is not
// above `minimum`; made, it is handed to the cache with its flush chunk. Answers the size, 0
// when none was made.
int32_t AllocateCacheRegion(int32_t size, int32_t minimum);
// The region, when one is made, detached from the cache and given back.
void FreeCacheMemory();
// The region's size, 0 without one.
int32_t GetCacheRegionSize();

// The structure open's cache: frees the previous region, makes one of the 'mem!' size and
// answers true when it is at least the wanted size (the minimum when adaptive, else the fixed
// size). No region: alert 91/123 and false. A smaller one: the "CacheAlert" dialog decides.
bool AllocateDatabaseCache();
