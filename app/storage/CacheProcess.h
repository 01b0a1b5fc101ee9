// The cache process: the process the main loop starts beside the first process on every
// cycle. It looks after the database cache until the quit lets it end, then closes its own
// process record and ends; the scheduler gives it its free pass through lock bits and another
// process's exclusivity. Its periodic and quit flushes (CacheProcessPeriodicFlush,
// CacheProcessQuitFlush) need the open database's context, which the structure open will hand
// it; until then it only waits.
#pragma once

// The time between two looks of the cache process, in ticks.
constexpr unsigned kCacheProcessLookTicks = 60;

// The process body, started without arguments; ends its process.
void CacheProcessMain();
