// The storage engine's hot paths: cache blocks of record size among live neighbours, record-sized
// runs allocated and freed in a data file, and record addresses looked up in cached pages.
#include <benchmark/benchmark.h>
#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MachVM.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "StorageBenchSupport.h"
#include "storage/DataFile.h"
#include "storage/Tables.h"
#include "storage/internal/cache/CacheMemory.h"
#include "storage/internal/tables/SpaceAllocation.h"

namespace {

using kzbench::BenchCacheRegion;
using kzbench::BenchDataFile;

// Record sizes: a stored block of a few fields to a few hundred bytes of text.
int32_t RecordSize(std::mt19937& random) {
    return int32_t(60 + random() % 1200);
}

// New and dispose of a record-sized block among 2000 live ones.
void BM_CacheNewDispose(benchmark::State& state) {
    BenchCacheRegion region(16 << 20);
    std::mt19937 random(1);
    std::vector<Handle> live;
    for (int i = 0; i < 2000; ++i)
        live.push_back(CacheNewHandle(RecordSize(random), kCacheKindRecordImage));
    size_t next = 0;
    for (auto _ : state) {
        CacheDisposeHandle(live[next]);
        live[next] = CacheNewHandle(RecordSize(random), kCacheKindRecordImage);
        benchmark::DoNotOptimize(*live[next]);
        next = (next + 1) % live.size();
    }
    for (Handle h : live)
        CacheDisposeHandle(h);
}
BENCHMARK(BM_CacheNewDispose);

// A block's data reached through its handle, as every cache hit does.
void BM_CacheHit(benchmark::State& state) {
    BenchCacheRegion region(4 << 20);
    std::vector<Handle> live;
    for (int i = 0; i < 1000; ++i)
        live.push_back(CacheNewHandle(512, kCacheKindBitmapPage));
    size_t next = 0;
    for (auto _ : state) {
        Handle h = live[next];
        benchmark::DoNotOptimize(CacheGetHandleSize(h));
        benchmark::DoNotOptimize((*h)[next % 512]);
        next = (next + 1) % live.size();
    }
    for (Handle h : live)
        CacheDisposeHandle(h);
}
BENCHMARK(BM_CacheHit);

// Allocating and freeing record-sized runs in a segment of 20,000 live records.
void BM_AllocateFreeRecordRun(benchmark::State& state) {
    BenchCacheRegion region(16 << 20);
    BenchDataFile file("kz-storage");
    std::mt19937 random(2);
    struct Run {
        DataAddress address;
        int32_t size;
    };
    std::vector<Run> live;
    for (int i = 0; i < 20000; ++i) {
        const int32_t size = RecordSize(random) + 14;
        live.push_back(Run{AllocateDataSpace(file.db, size, 0, 0), size});
    }
    size_t next = 0;
    for (auto _ : state) {
        Run& run = live[next];
        FreeDataSpace(file.db, run.address, run.size);
        run.size = RecordSize(random) + 14;
        run.address = AllocateDataSpace(file.db, run.size, 0, 0);
        benchmark::DoNotOptimize(run.address);
        next = (next + 7919) % live.size();
    }
}
BENCHMARK(BM_AllocateFreeRecordRun);

// A record address looked up in the cached pages of a table of 100,000 records.
void BM_GetRecordAddressCached(benchmark::State& state) {
    BenchCacheRegion region(16 << 20);
    BenchDataFile file("kz-storage");
    constexpr int32_t kRecords = 100000;
    DataFileContext& db = file.db;
    file.AddOneTable(kRecords);
    for (int32_t n = 0; n < kRecords; ++n)
        SetRecordAddress(db, n, 1, 64 * (n + 1000), 100);
    std::mt19937 random(3);
    for (auto _ : state) {
        int32_t size = 0;
        benchmark::DoNotOptimize(GetRecordAddress(db, int32_t(random() % kRecords), 1, &size));
    }
}
BENCHMARK(BM_GetRecordAddressCached);

} // namespace
