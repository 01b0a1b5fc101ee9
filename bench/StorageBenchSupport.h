// What the storage benchmarks stand on: a cache region, and a data file of one segment in a
// fresh file under $TMPDIR, laid out as a new data file.
#pragma once

#include <kzmac/MachVM.h>

#include <cstdint>
#include <string>

#include "storage/DataFile.h"

namespace kzbench {

// A cache region for the run of one benchmark.
class BenchCacheRegion {
public:
    explicit BenchCacheRegion(int32_t bytes);
    ~BenchCacheRegion();
    BenchCacheRegion(const BenchCacheRegion&) = delete;
    BenchCacheRegion& operator=(const BenchCacheRegion&) = delete;

private:
    vm_address_t fBase = 0;
    int32_t fBytes = 0;
};

// The file is removed, and the context's tables, bitmaps and table list disposed of, at the end.
struct BenchDataFile {
    explicit BenchDataFile(const char* stem);
    ~BenchDataFile();
    // Gives the file one table of the given record slots: its address directory, its directory
    // entry and its table list entry.
    void AddOneTable(int32_t recordSlots);
    BenchDataFile(const BenchDataFile&) = delete;
    BenchDataFile& operator=(const BenchDataFile&) = delete;

    std::string path;
    DataFileContext db;
};

} // namespace kzbench
