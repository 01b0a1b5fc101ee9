// The cache process: the process the main loop starts beside the first process on every
// cycle. It looks after the database cache until the quit lets it end, then closes its own
// process record and ends; the scheduler gives it its free pass through lock bits and another
// process's exclusivity. No cache is flushed by it yet: the flush of an open database runs in
// the process that asks for it (FlushDatabaseCache).
#pragma once

// The time between two looks of the cache process, in ticks.
constexpr unsigned kCacheProcessLookTicks = 60;

// The process body, started without arguments; ends its process.
void CacheProcessMain();
