// Indexes marked for rebuilding by the maintenance tools, and their rebuild through the index
// jobs. The marks live in memory with the open data file (DataFileContext's rebuild flags) and
// are acted on only by RebuildFlaggedIndexes.
#pragma once

#include <cstdint>

struct DataFileContext;

// Marks index i (1 to the index count; any other number is ignored).
void SetIndexRebuildFlag(DataFileContext& db, int16_t i);
bool IndexRebuildFlag(const DataFileContext& db, int16_t i);
// Clears every mark.
void ClearIndexRebuildFlags(DataFileContext& db);

// For every marked index that is in use: queues the building of its field's index (the builder
// replaces the index of the same definition first), clears its mark; then wakes the cache
// process, yields while index jobs are queued (while the cache process, which starts the
// builder, exists and another process can run), and asks for a cache flush. Answers the number of
// indexes queued.
int32_t RebuildFlaggedIndexes(DataFileContext& db);

// Asks the cache process for a flush (not forced); with no cache process the flush runs at
// once in the caller.
void RequestCacheFlush(DataFileContext& db);
