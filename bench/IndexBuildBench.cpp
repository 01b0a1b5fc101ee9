// Index builds: keys placed per second into a new index of long-integer keys, by the sorted
// build (the keys sorted in index order, then loaded bottom-up at a fill of 50 %) against the
// record-by-record build (one tree insertion per key, in record order), at 10^5 and 10^6 keys.
// Both start from the keys in memory: reading the records is the same work for both and is
// left out.
#include <benchmark/benchmark.h>
#include <kzmac/MacMemory.h>

#include <algorithm>
#include <random>
#include <vector>

#include "StorageBenchSupport.h"
#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/internal/btree/IndexBuilder.h"
#include "storage/internal/btree/IndexEntries.h"
#include "storage/internal/btree/IndexPageAccess.h"
#include "storage/internal/btree/IndexTree.h"
#include "storage/internal/tables/SpaceAllocation.h"

namespace {

using kzbench::BenchCacheRegion;
using kzbench::BenchDataFile;

// Both benchmarks begin each iteration with a new cache region, a new data file and an empty index
// taken here as index 1, so this setup is part of both times. They share the records of one fixed
// seed, so for the same count they build from identical keys. The sorted build copies and sorts
// the records and hands them to LoadSortedKeys in one call, while the other converts and inserts
// them one at a time. Either way EndIndexAccess has to run before the file is destroyed at the end
// of the iteration.
void AddLongIndex(DataFileContext& db) {
    db.fIndexDescriptors = NewHandleClear(kIndexDescriptorSize);
    IndexDescriptor* d = GetIndexDescriptor(db.fIndexDescriptors, 1);
    d->fRoot = -1;
    d->fFreeHead = -1;
    d->fKeyType = kKeyTypeLongInteger;
    d->fHalfPageSize = static_cast<uint8_t>(IndexPageCapacity(kKeyTypeLongInteger, 0) / 2);
    d->fTable = 1;
    d->fDirectory = AllocateDataSpace(db, kIndexDirectorySize, 0, 0);
    if (d->fDirectory < 0 || !BeginIndexAccess(db, 1)) std::abort();
}

// Record numbers are the positions 0 to count - 1 while the keys are random, so record order is
// random key order for the insertions. A child of -1 means that the entry has no page below it.
std::vector<IndexKeyRecord> Records(int32_t count) {
    std::mt19937 random(31);
    std::vector<IndexKeyRecord> keys(static_cast<size_t>(count));
    for (int32_t r = 0; r < count; ++r) {
        IndexKeyRecord& k = keys[size_t(r)];
        k = IndexKeyRecord{};
        k.fRecord = r;
        k.fChild = -1;
        k.fKey.fLong = static_cast<int32_t>(random());
    }
    return keys;
}

void BM_IndexBuildSorted(benchmark::State& state) {
    const int32_t count = static_cast<int32_t>(state.range(0));
    const std::vector<IndexKeyRecord> records = Records(count);
    for (auto _ : state) {
        BenchCacheRegion region(512 << 20);
        BenchDataFile file("indexbuild");
        AddLongIndex(file.db);
        // A new copy for each iteration, because the sort works in place and a second iteration
        // would otherwise sort keys already in order. The copy is timed with the sort.
        std::vector<IndexKeyRecord> keys = records;
        // True only when a comes strictly before b, as std::sort requires: an equal result gives
        // false. The record of a goes into the comparison with its key, so the order can also
        // separate entries whose keys are the same.
        std::sort(keys.begin(), keys.end(), [](const IndexKeyRecord& a, const IndexKeyRecord& b) {
            IndexKeyValue value;
            IndexKeyValueOfRecord(a, kKeyTypeLongInteger, &value);
            return CompareKeyWithEntry(value, b, a.fRecord, true) == kKeySmaller;
        });
        const int32_t fill = SortedBuildFill(gIndexProcessState.fCapacity, 50);
        // SkipWithError does not leave the loop body, so after a failed load the index is still
        // given back below before the file goes.
        if (!LoadSortedKeys(file.db, keys.data(), count, fill)) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(CurrentIndexDescriptor(file.db)->fPageCount);
        EndIndexAccess(file.db);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_IndexBuildByRecords(benchmark::State& state) {
    const int32_t count = static_cast<int32_t>(state.range(0));
    const std::vector<IndexKeyRecord> records = Records(count);
    for (auto _ : state) {
        BenchCacheRegion region(512 << 20);
        BenchDataFile file("indexbuild");
        AddLongIndex(file.db);
        for (const IndexKeyRecord& r : records) {
            IndexKeyValue value;
            IndexKeyValueOfRecord(r, kKeyTypeLongInteger, &value);
            // The tree finds the place of each key by itself, so the records need no order here,
            // unlike those given to LoadSortedKeys.
            IndexInsertKey(file.db, value, r.fRecord);
        }
        benchmark::DoNotOptimize(CurrentIndexDescriptor(file.db)->fPageCount);
        EndIndexAccess(file.db);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

BENCHMARK(BM_IndexBuildSorted)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexBuildByRecords)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
