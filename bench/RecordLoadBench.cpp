// Loading records: a record of a few fields and a text unpacked from the record image cache,
// and read from the data file (its image dropped from the cache before every load, so that each
// load reads, checks and converts the stored block).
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
#include "storage/Records.h"
#include "storage/Tables.h"
#include "storage/internal/cache/CacheMemory.h"
#include "storage/internal/tables/SpaceAllocation.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace {

constexpr int32_t kRecords = 2000;

// A table of five fields: an alpha of 20 at 0, a long at 22, a real at 26, a date at 36 and a
// text; 42 bytes of fixed data.
Handle MakeDescriptor() {
    const struct {
        FieldType type;
        int16_t alpha, offset;
    } fields[] = {{FieldType::kAlpha, 20, 0},
                  {FieldType::kLongInteger, 0, 22},
                  {FieldType::kReal, 0, 26},
                  {FieldType::kDate, 0, 36},
                  {FieldType::kText, 0, 0}};
    Handle d = NewHandleClear(30 + 66 * 5);
    auto* p = reinterpret_cast<uint8_t*>(*d);
    Store16BE(p, 5);
    Store16BE(p + 6, 1);
    p[8] = 1;
    Store16BE(p + 22, 42);
    for (int i = 0; i < 5; ++i) {
        uint8_t* f = p + 30 + 66 * i;
        f[0] = 1;
        f[1] = uint8_t('A' + i);
        f[32] = uint8_t(fields[i].type);
        Store16BE(f + 34, uint16_t(fields[i].alpha));
        Store16BE(f + 36, uint16_t(fields[i].offset));
    }
    return d;
}

// The host-order block of record n: its values and a text of 200 bytes.
std::vector<uint8_t> MakeBlock(int32_t n) {
    std::vector<uint8_t> image;
    auto put16 = [&](uint16_t v) {
        image.resize(image.size() + 2);
        Store16Native(&image[image.size() - 2], v);
    };
    auto put32 = [&](uint32_t v) {
        image.resize(image.size() + 4);
        Store32Native(&image[image.size() - 4], v);
    };
    put16(1);
    put16(42);
    put16(5);
    image.push_back(1);
    image.push_back(0);
    const uint8_t entries[5][2] = {{0, 0}, {9, 0}, {1, 0}, {4, 0}, {2, 1}};
    const int16_t offsets[5] = {0, 22, 26, 36, 0};
    for (int i = 0; i < 5; ++i) {
        image.push_back(entries[i][0]);
        image.push_back(entries[i][1]);
        put16(uint16_t(offsets[i]));
    }
    const size_t fixed = image.size();
    image.resize(fixed + 42, 0);
    image[fixed] = 8;
    std::memcpy(&image[fixed + 1], "Customer", 8);
    Store32Native(&image[fixed + 22], uint32_t(n));
    StoreX80(&image[fixed + 26], n * 1.5);
    Store16Native(&image[fixed + 36], 1);
    Store16Native(&image[fixed + 38], 2);
    Store16Native(&image[fixed + 40], 2004);
    put32(200);
    for (int i = 0; i < 200; ++i)
        image.push_back(uint8_t('a' + i % 26));
    std::vector<uint8_t> block(14);
    Store16Native(&block[0], kRecordTagWritten);
    Store16Native(&block[2], RecordImageChecksum(image.data(), int32_t(image.size()),
                                                 RecordBlockOrder::kHost));
    Store32Native(&block[6], RecordBlockKey(n, 1));
    Store32Native(&block[10], uint32_t(image.size()));
    block.insert(block.end(), image.begin(), image.end());
    return block;
}

// A cache region, and a data file of one table whose records are stored blocks.
struct RecordFile {
    kzbench::BenchCacheRegion region{32 << 20};
    kzbench::BenchDataFile file{"kz-records"};
    DataFileContext& db = file.db;
    Handle descriptor = nullptr;

    RecordFile() {
        file.AddOneTable(kRecords);
        descriptor = MakeDescriptor();
        GetTableEntry(db.fTableList, 1)->fDescriptor = ToRef32(descriptor);
        for (int32_t n = 0; n < kRecords; ++n) {
            const std::vector<uint8_t> block = MakeBlock(n);
            const DataAddress a = AllocateDataSpace(db, int32_t(block.size()), 0, 0);
            if (a < 0 || SeekDataAddress(db, a, 0) != noErr ||
                DataFileWrite(db, block.data(), int32_t(block.size()), db.fCurrentFile) != noErr)
                std::abort();
            SetRecordAddress(db, n, 1, a, int32_t(block.size()));
        }
    }
    ~RecordFile() {
        DisposeRecordImageCaches(db);
        DisposeHandle(descriptor);
    }
};

void Load(RecordFile& file, int32_t n) {
    Handle buffer = nullptr;
    LoadRecord(file.db, file.descriptor, &buffer, n, 1, false);
    if (!buffer) std::abort();
    benchmark::DoNotOptimize(BufferData(buffer)[22]);
    FreeRecordBuffer(buffer);
}

// A record unpacked from its cached image.
void BM_LoadRecordCached(benchmark::State& state) {
    RecordFile file;
    for (int32_t n = 0; n < kRecords; ++n)
        Load(file, n);
    std::mt19937 random(4);
    for (auto _ : state)
        Load(file, int32_t(random() % kRecords));
}
BENCHMARK(BM_LoadRecordCached);

// A record read from the data file: its address, one sized read, the tag and checksum, and
// the unpacking.
void BM_LoadRecordFromFile(benchmark::State& state) {
    RecordFile file;
    std::mt19937 random(5);
    for (auto _ : state) {
        const int32_t n = int32_t(random() % kRecords);
        state.PauseTiming();
        UncacheRecordImage(file.db, n, 1);
        state.ResumeTiming();
        Load(file, n);
    }
}
BENCHMARK(BM_LoadRecordFromFile);

} // namespace
