// Index searches against scans: the records of 100,000 whose long field lies in a range (about
// one in a hundred), found by a range search of the field's index into a record set, and by a
// scan that unpacks every record from the record image cache and tests the field.
#include <benchmark/benchmark.h>
#include <kzmac/MacMemory.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "StorageBenchSupport.h"
#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/Records.h"
#include "storage/Tables.h"
#include "storage/internal/btree/IndexPageAccess.h"
#include "storage/internal/btree/IndexSearches.h"
#include "storage/internal/btree/IndexTree.h"
#include "storage/internal/cache/CacheMemory.h"
#include "storage/internal/tables/SpaceAllocation.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace {

using kzbench::BenchCacheRegion;
using kzbench::BenchDataFile;

// Both benchmarks build the same Table from a fixed seed, with every value stored twice: in a
// cached record image and as a key of index 1 under the same record number. The index search
// leaves its answer as a bit set in process-wide state, which is counted and freed in each
// iteration; the scan loads a record buffer, reads the field and frees the buffer for each record.
// Building the table is outside both loops. The found counters give the mean number of matches per
// iteration, so the two ways can be compared.
constexpr int32_t kRecords = 100000;
// The bounds are both included: 10,000 of the 1,000,000 possible values, so about 1,000 of the
// 100,000 records match.
constexpr int32_t kLow = 400000;
constexpr int32_t kHigh = 409999;

// One long field at offset 0, indexed by index 1.
Handle MakeDescriptor() {
    // A 30-byte header and one field entry of 66 bytes, cleared. The numbers are stored big-endian
    // here, whereas the cached images below use the machine's own byte order.
    Handle d = NewHandleClear(30 + 66);
    auto* p = reinterpret_cast<uint8_t*>(*d);
    Store16BE(p, 1);
    Store16BE(p + 6, 1);
    Store16BE(p + 22, 4);
    uint8_t* f = p + 30;
    f[0] = 1;
    f[1] = 'A';
    f[32] = uint8_t(FieldType::kLongInteger);
    Store16BE(f + 44, 1);
    f[48] = kFieldIndexed;
    return d;
}

Handle CachedImage(int32_t value) {
    // 16 bytes: 8 of header, 4 for the field's slot, which starts with its type at byte 8, and 4
    // for the value at byte 12. The prefix of the cached image comes before them.
    constexpr int32_t kImage = 8 + 4 + 4;
    Handle h = CacheNewHandle(kCachedImagePrefixSize + kImage, kCacheKindRecordImage);
    auto* p = reinterpret_cast<uint8_t*>(*h);
    // Clears the prefix and the image, so that the bytes not stored below are zero.
    std::memset(p, 0, kCachedImagePrefixSize + kImage);
    p[1] = 1;
    uint8_t* image = p + kCachedImagePrefixSize;
    Store16Native(image, 1);
    Store16Native(image + 2, 4);
    Store16Native(image + 4, 1);
    image[8] = uint8_t(FieldType::kLongInteger);
    Store32Native(image + 12, uint32_t(value));
    return h;
}

// The table of 100,000 records with random values from 0 to 999,999, each cached and in the index.
struct Table {
    Table() : region(512 << 20), file("search") {
        file.AddOneTable(kRecords);
        descriptor = MakeDescriptor();
        // The table entry only refers to the descriptor. This struct goes on owning the handle and
        // disposes of it in the destructor.
        GetTableEntry(file.db.fTableList, 1)->fDescriptor = ToRef32(descriptor);
        DataFileContext& db = file.db;
        db.fIndexDescriptors = NewHandleClear(kIndexDescriptorSize);
        IndexDescriptor* d = GetIndexDescriptor(db.fIndexDescriptors, 1);
        d->fRoot = -1;
        d->fFreeHead = -1;
        d->fKeyType = kKeyTypeLongInteger;
        d->fHalfPageSize = static_cast<uint8_t>(IndexPageCapacity(kKeyTypeLongInteger, 0) / 2);
        d->fTable = 1;
        d->fDirectory = AllocateDataSpace(db, kIndexDirectorySize, 0, 0);
        // The index stays taken for the life of the table, so the searches also run with it taken.
        if (d->fDirectory < 0 || !BeginIndexAccess(db, 1)) std::abort();
        std::mt19937 random(3);
        for (int32_t n = 0; n < kRecords; ++n) {
            const int32_t v = int32_t(random() % 1000000);
            if (!CacheRecordImage(db, n, 1, CachedImage(v))) std::abort();
            IndexKeyValue key{};
            key.fType = kKeyTypeLongInteger;
            key.fKey.fLong = v;
            IndexInsertKey(db, key, n);
        }
    }
    // The members are destroyed after this body, so the index and the cached images are given up
    // while the file and its cache region still exist. The table entry's reference is cleared
    // before the handle is disposed of, so that nothing reached through the file afterwards points
    // to a freed descriptor.
    ~Table() {
        EndIndexAccess(file.db);
        DisposeRecordImageCaches(file.db);
        GetTableEntry(file.db.fTableList, 1)->fDescriptor = 0;
        DisposeHandle(descriptor);
    }
    // The order of declaration matters: the region is made before the file and destroyed after it.
    BenchCacheRegion region;
    BenchDataFile file;
    Handle descriptor = nullptr;
};

void BM_IndexRangeSearch(benchmark::State& state) {
    Table table;
    int64_t found = 0;
    for (auto _ : state) {
        IndexKeyValue low{}, high{};
        low.fType = high.fType = kKeyTypeLongInteger;
        low.fKey.fLong = kLow;
        high.fKey.fLong = kHigh;
        SearchIndexKeysIntoSet(table.file.db, 1, &low, &high, false, false, false);
        const auto* bits = reinterpret_cast<const uint8_t*>(*gIndexSearchState.fFoundRecords);
        // One bit stands for one record, so the sum of the set bits is the number of matches,
        // whatever the order of the bits within a byte. This counting is part of the measured
        // time.
        for (int32_t i = 0; i < GetHandleSize(gIndexSearchState.fFoundRecords); ++i)
            found += __builtin_popcount(bits[i]);
        // Frees the set before the next search makes another; bits must not be used after this.
        FreeFoundRecordSets();
    }
    state.counters["found"] = double(found) / double(state.iterations());
    // Counts all records of the table, not just the matches, so that the rate is in the same unit
    // as the scan's.
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_RecordScanForRange(benchmark::State& state) {
    Table table;
    int64_t found = 0;
    for (auto _ : state) {
        for (int32_t n = 0; n < kRecords; ++n) {
            Handle buffer = nullptr;
            LoadRecord(table.file.db, table.descriptor, &buffer, n, 1, false);
            // The value is found through the slot of field 1, whose offset is relative to the
            // start of the buffer's data.
            const int32_t v = LoadS32Native(BufferData(buffer) + BufferSlot(buffer, 1)->fOffset);
            found += v >= kLow && v <= kHigh;
            FreeRecordBuffer(buffer);
        }
    }
    state.counters["found"] = double(found) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kRecords);
}

BENCHMARK(BM_IndexRangeSearch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordScanForRange)->Unit(benchmark::kMillisecond);

} // namespace
