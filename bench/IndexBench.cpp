// B-tree indexes: keys inserted per second into an index of a million long integer or alpha keys,
// keys found per second by a descent from the root (alpha keys in the shell's text comparison,
// as the application installs it), and the cache flush's writing of the changed index pages.
#include <benchmark/benchmark.h>
#include <kzmac/MacMemory.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "StorageBenchSupport.h"
#include "shell/helpers/IndexTextServices.h"
#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/internal/btree/IndexEntries.h"
#include "storage/internal/btree/IndexPageAccess.h"
#include "storage/internal/btree/IndexTree.h"
#include "storage/internal/cache/CacheFlush.h"
#include "storage/internal/cache/CacheMemory.h"
#include "storage/internal/tables/SpaceAllocation.h"

namespace {

using kzbench::BenchCacheRegion;
using kzbench::BenchDataFile;

// Each benchmark makes its keys from a fixed seed and inserts them with their position in the
// vector as record number, so a record of 0 or more from Find means a hit. AddIndex leaves the
// index taken, and the insertions, descents and page counts work on that current index until
// EndIndexAccess. The three kinds of benchmark differ in what they time: Insert times the setup
// and the insertions, Search builds the index before its loop and times the descents, and the
// flush benchmark reports a time of its own that leaves the insertions out.
constexpr int32_t kKeys = 1000000;

// One index of the key type in the data file, taken.
void AddIndex(DataFileContext& db, uint8_t keyType, int32_t alphaLength) {
    db.fIndexDescriptors = NewHandleClear(kIndexDescriptorSize);
    // Index numbers start at 1. The handle comes cleared, so the fields not set below stay zero,
    // while the links need an explicit -1: Find takes a root of -1 as an empty tree, and 0 would
    // be followed as a page.
    IndexDescriptor* d = GetIndexDescriptor(db.fIndexDescriptors, 1);
    d->fRoot = -1;
    d->fFreeHead = -1;
    d->fKeyType = keyType;
    // Half of what one page holds for this key type and length, rounded down when the capacity is
    // odd. It is kept in one byte, so the half must not exceed 255.
    d->fHalfPageSize = static_cast<uint8_t>(IndexPageCapacity(keyType, alphaLength) / 2);
    d->fTable = 1;
    d->fDirectory = AllocateDataSpace(db, kIndexDirectorySize, 0, 0);
    if (d->fDirectory < 0 || !BeginIndexAccess(db, 1)) std::abort();
}

// The generator is seeded with a constant, so every run of a key type gets the same keys in the
// same order. Nothing removes duplicates: a long key may occur twice, and both entries go into the
// index under different records.
std::vector<IndexKeyValue> Keys(uint8_t keyType) {
    std::mt19937 random(11);
    std::vector<IndexKeyValue> keys(kKeys);
    for (IndexKeyValue& k : keys) {
        k = IndexKeyValue{};
        k.fType = keyType;
        if (keyType == kKeyTypeLongInteger) {
            k.fKey.fLong = static_cast<int32_t>(random());
        } else {
            // Lengths run from 8 to 16, which is why the callers pass 16 to AddIndex as the alpha
            // length. Byte 0 holds the length and the characters follow from 1. They run from 'A'
            // to 't', so the keys mix both cases and the six punctuation characters between 'Z'
            // and 'a'.
            const int n = 8 + int(random() % 9);
            k.fKey.fAlpha[0] = static_cast<uint8_t>(n);
            for (int i = 1; i <= n; ++i)
                k.fKey.fAlpha[i] = static_cast<uint8_t>('A' + random() % 52);
        }
    }
    return keys;
}

// The record of the first entry of the key, or -1: a descent from the root.
int32_t Find(DataFileContext& db, const IndexKeyValue& key) {
    // Inner pages hold full entries too, so the search can end above the leaves. With duplicate
    // keys the answer is the first one met on the way down, not necessarily the lowest record.
    int32_t p = CurrentIndexDescriptor(db)->fRoot;
    while (p != -1) {
        Handle page = LoadIndexPage(db, p);
        // A page that does not load gives the same -1 as an absent key, and Search then reports it
        // as a key not found.
        if (!page) return -1;
        // Entries count from 1. With entries 10, 20, 30 and key 25, mid is 2 and low becomes 3,
        // then mid is 3 and high becomes 2: the loop ends with high on the last entry smaller than
        // the key.
        int32_t low = 1, high = IndexPageHead(page)->fKeyCount;
        IndexKeyRecord e;
        while (low <= high) {
            const int32_t mid = (low + high) / 2;
            GetIndexEntry(page, mid, &e);
            const uint8_t c = CompareKeyWithEntry(key, e, -1, false);
            if (c == kKeyEqual) {
                // The page is released on this way out as well as after the loop. The entry was
                // read into a local, so its record can still be returned.
                ReleaseIndexPage(&page);
                return e.fRecord;
            }
            if (c == kKeySmaller)
                high = mid - 1;
            else
                low = mid + 1;
        }
        // Keys below the first entry lie under the page's left child, the others under the child
        // of entry high. For key 5 among 10, 20, 30, high ends at 0 and the left child is taken.
        // The link is read before the page is released.
        int32_t next = IndexPageHead(page)->fLeftChild;
        if (high > 0) {
            GetIndexEntry(page, high, &e);
            next = e.fChild;
        }
        ReleaseIndexPage(&page);
        p = next;
    }
    return -1;
}

void Insert(benchmark::State& state, uint8_t keyType) {
    InstallIndexTextServices();
    const std::vector<IndexKeyValue> keys = Keys(keyType);
    for (auto _ : state) {
        // The region is declared before the file, so it is destroyed after it and outlives
        // everything the file keeps in the cache.
        BenchCacheRegion region(512 << 20);
        BenchDataFile file("index");
        AddIndex(file.db, keyType, 16);
        for (int32_t r = 0; r < kKeys; ++r)
            IndexInsertKey(file.db, keys[size_t(r)], r);
        benchmark::DoNotOptimize(CurrentIndexDescriptor(file.db)->fPageCount);
        EndIndexAccess(file.db);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
    RemoveIndexTextServices();
}

void Search(benchmark::State& state, uint8_t keyType) {
    InstallIndexTextServices();
    const std::vector<IndexKeyValue> keys = Keys(keyType);
    BenchCacheRegion region(512 << 20);
    BenchDataFile file("index");
    AddIndex(file.db, keyType, 16);
    for (int32_t r = 0; r < kKeys; ++r)
        IndexInsertKey(file.db, keys[size_t(r)], r);
    // A second seed picks the keys in an order unrelated to their insertion. Each pick is a key
    // that was inserted, so every lookup must succeed, and the count checked after the loop shows
    // whether the descent is right.
    std::mt19937 random(12);
    int64_t found = 0;
    for (auto _ : state) {
        const int32_t record = Find(file.db, keys[random() % kKeys]);
        found += record >= 0;
        benchmark::DoNotOptimize(record);
    }
    if (found != state.iterations()) state.SkipWithError("a key was not found");
    state.SetItemsProcessed(state.iterations());
    EndIndexAccess(file.db);
    RemoveIndexTextServices();
}

// One flush of an index whose million long keys were just inserted: every page is changed and
// written once, in address order, through the write buffer. Pages per second.
void BM_FlushIndexPages(benchmark::State& state) {
    InstallIndexTextServices();
    const std::vector<IndexKeyValue> keys = Keys(kKeyTypeLongInteger);
    int64_t pages = 0;
    for (auto _ : state) {
        BenchCacheRegion region(512 << 20);
        BenchDataFile file("flush");
        AddIndex(file.db, kKeyTypeLongInteger, 16);
        for (int32_t r = 0; r < kKeys; ++r)
            IndexInsertKey(file.db, keys[size_t(r)], r);
        // Read before EndIndexAccess, while the descriptor of the taken index is still the current
        // one.
        pages += CurrentIndexDescriptor(file.db)->fPageCount;
        EndIndexAccess(file.db);
        const auto start = std::chrono::steady_clock::now();
        (void)FlushDatabaseCache(file.db, true);
        // Only the flush lies between the two clock readings. This time counts because the
        // benchmark is registered with UseManualTime; without that, the million insertions would
        // be in the result.
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetItemsProcessed(pages);
    RemoveIndexTextServices();
}

void BM_IndexInsertLong(benchmark::State& state) {
    Insert(state, kKeyTypeLongInteger);
}
void BM_IndexInsertAlpha(benchmark::State& state) {
    Insert(state, kKeyTypeAlpha);
}
void BM_IndexSearchLong(benchmark::State& state) {
    Search(state, kKeyTypeLongInteger);
}
void BM_IndexSearchAlpha(benchmark::State& state) {
    Search(state, kKeyTypeAlpha);
}
BENCHMARK(BM_IndexInsertLong)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexInsertAlpha)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexSearchLong)->Iterations(kKeys);
BENCHMARK(BM_IndexSearchAlpha)->Iterations(kKeys);
BENCHMARK(BM_FlushIndexPages)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
