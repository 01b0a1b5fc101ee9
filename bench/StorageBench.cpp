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

#include "storage/AddressTables.h"
#include "storage/CacheMemory.h"
#include "storage/DataFile.h"
#include "storage/DataFileContext.h"
#include "storage/SpaceAllocation.h"
#include "storage/TableList.h"

namespace {

// A cache region for the run of one benchmark.
class Region {
public:
    explicit Region(int32_t bytes) {
        vm_address_t address = 0;
        if (vm_allocate(mach_task_self(), &address, vm_size_t(bytes), VM_FLAGS_ANYWHERE) !=
            KERN_SUCCESS)
            std::abort();
        fBase = address;
        fBytes = bytes;
        CacheSetRegion(reinterpret_cast<void*>(address), bytes);
        CacheInitZone(bytes);
        SetPurgeQuantum(ComputePurgeQuantum(bytes));
    }
    ~Region() {
        CacheSetRegion(nullptr, 0);
        vm_deallocate(mach_task_self(), fBase, vm_size_t(fBytes));
    }

private:
    vm_address_t fBase = 0;
    int32_t fBytes = 0;
};

// Record sizes: a stored block of a few fields to a few hundred bytes of text.
int32_t RecordSize(std::mt19937& random) {
    return int32_t(60 + random() % 1200);
}

// New and dispose of a record-sized block among 2000 live ones.
void BM_CacheNewDispose(benchmark::State& state) {
    Region region(16 << 20);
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
    Region region(4 << 20);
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

// A data file of one segment in a fresh file under $TMPDIR.
struct BenchDataFile {
    std::string path;
    DataFileContext db;
    BenchDataFile() {
        const char* tmp = std::getenv("TMPDIR");
        path = std::string(tmp && *tmp ? tmp : "/tmp") + "/kz-storage-XXXXXX";
        const int fd = ::mkstemp(path.data());
        std::vector<char> zeros(kNewSegmentEnd, 0);
        if (fd < 0 || ::write(fd, zeros.data(), zeros.size()) != ssize_t(zeros.size()))
            std::abort();
        ::close(fd);
        InitDataFileContext(db);
        db.fHeader.fSegmentCount = 1;
        DataSegment& s = db.fSegments[0];
        FSRef ref;
        if (FSPathMakeRef(reinterpret_cast<const uint8_t*>(path.c_str()), &ref, nullptr) != noErr ||
            FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &s.fSpec, nullptr) != noErr ||
            FSpOpenDF(&s.fSpec, fsRdWrPerm, &s.fFile) != noErr)
            std::abort();
        s.fOpen = true;
        if (NewTableDirectory(db, 0) != noErr || LayOutNewDataFile(db) != noErr) std::abort();
    }
    ~BenchDataFile() {
        DisposeAddressTables(db);
        DisposeSegmentBitmaps(db);
        if (db.fTableList) DisposeHandle(db.fTableList);
        FSClose(db.fSegments[0].fFile);
        DisposeDataFileContext(db);
        ::unlink(path.c_str());
    }
};

// Allocating and freeing record-sized runs in a segment of 20,000 live records.
void BM_AllocateFreeRecordRun(benchmark::State& state) {
    Region region(16 << 20);
    BenchDataFile file;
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
    Region region(16 << 20);
    BenchDataFile file;
    constexpr int32_t kRecords = 100000;
    // One table: its address directory, its directory entry and its table list entry.
    DataFileContext& db = file.db;
    const DataAddress directory = AllocateDataSpace(db, kAddressDirectorySize, 0, 0);
    SetHandleSize(db.fDirectory, TableDirectorySize(1));
    std::memset(*db.fDirectory + kTableDirectoryHeaderSize, 0, kTableDirectoryEntrySize);
    TableDirectoryHeader header;
    LoadTableDirectoryHeader(reinterpret_cast<uint8_t*>(*db.fDirectory), &header);
    header.fTableCount = 1;
    StoreTableDirectoryHeader(header, reinterpret_cast<uint8_t*>(*db.fDirectory));
    TableDirectoryEntry entry;
    entry.fAddressDirectory = directory;
    entry.fRecordSlots = kRecords;
    StoreTableDirectoryEntry(entry, reinterpret_cast<uint8_t*>(*db.fDirectory) +
                                        TableDirectoryEntryOffset(1));
    db.fTableList = NewTableList(1);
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
