// The cache process: the process the main loop starts beside the first process on every
// cycle. It flushes the open database's cache when the flush interval has passed
// (CacheProcessPeriodicFlush, storage/cache/CacheFlush.h), starts the index builder while index jobs
// wait and none runs (CacheProcessStartIndexBuilder, storage/btree/IndexBuilder.h), waits for its next
// look, flushes what is left once the application shuts down, and when the quit lets it end (or no
// other process is left) closes its own process record and ends; the scheduler gives it its free
// pass through lock bits and another process's exclusivity.
#pragma once

// The time between two looks of the cache process, in ticks.
constexpr unsigned kCacheProcessLookTicks = 600;

// The process body, started without arguments; ends its process.
void CacheProcessMain();
