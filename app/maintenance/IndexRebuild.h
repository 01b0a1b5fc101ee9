// The rebuild of indexes by the maintenance operations, shared by the data check, the
// recovery by record scan, the renumbering of a table and the compaction: which indexes to
// build again, the queueing of their building, and the wait for the index jobs.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <vector>

struct DataFileContext;

// Fill of the pages of an index built again.
constexpr int16_t kRebuildFillPercentage = 48;

// The indexes, by number, that one operation marks for building again. Each operation keeps
// its own and hands it to RebuildFlaggedIndexes.
class IndexRebuildFlags {
public:
    // Nothing for a number below 1.
    void Set(int32_t index);
    bool IsSet(int32_t index) const;
    void Clear();

private:
    std::vector<uint8_t> fFlags;
};

// For every flagged index that is not deleted (of a table's field or of a subtable's, found
// along the index's subtable path): queues its emptying and then its building from the field
// (fill 48 %, sorted build allowed); an index whose field no longer exists is only emptied.
// Clears the flags. Waits while index jobs are queued and the cache process or a builder can
// run them; asks for a cache flush, whose failure goes to *flushed (0 when it succeeded or none
// was asked). Answers the indexes handled.
int32_t RebuildFlaggedIndexes(DataFileContext& db, IndexRebuildFlags& flags, OSErr* flushed);
// Wakes the cache process and yields while index jobs are queued and the cache process or a
// builder can run them; at once when nothing is queued.
void WaitForIndexJobs(DataFileContext& db);
// Asks the cache process for a flush; answers its failure (FlushDatabaseCache).
[[nodiscard]] OSErr RequestCacheFlush(DataFileContext& db);
