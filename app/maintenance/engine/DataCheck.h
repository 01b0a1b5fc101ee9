// The data file check's rebuild marks: indexes found damaged, or whose records were renumbered,
// are marked in the in-memory index table and rebuilt together through the index jobs.
#pragma once

#include <cstdint>

struct DataFileContext;

// The rebuild flags of the in-memory index table (index numbers from 1).
void SetIndexRebuildFlag(int32_t index);
bool IndexRebuildFlag(int32_t index);
void ClearIndexRebuildFlags();
// For every flagged index that is in use: queues the building of its field's index (the builder
// replaces the index of the same definition first) and clears the flags; then wakes the cache
// process, yields while index jobs are queued (while the cache process, which starts the
// builder, exists and another process can run), and asks for a cache flush. Answers the number
// of indexes queued.
int32_t RebuildFlaggedIndexes(DataFileContext& db);
// Asks the cache process for a flush; with no cache process the flush runs at once.
void RequestCacheFlush(DataFileContext& db);
