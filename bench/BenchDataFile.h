// What the storage benchmarks share: a database cache region for the run of one benchmark and a
// data file of one segment in a fresh file under $TMPDIR.
#pragma once

#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MachVM.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "storage/AddressTables.h"
#include "storage/CacheMemory.h"
#include "storage/DataFile.h"
#include "storage/DataFileContext.h"
#include "storage/SpaceAllocation.h"

namespace kzbench {

// Owns the memory for its whole life and registers it as the cache's region, which is global, so
// two of these should not overlap in time.
class Region {
public:
    explicit Region(int32_t bytes) {
        vm_address_t address = 0;
        if (vm_allocate(mach_task_self(), &address, vm_size_t(bytes), VM_FLAGS_ANYWHERE) !=
            KERN_SUCCESS)
            std::abort();
        fBase = address;
        fBytes = bytes;
        // CacheInitZone takes a size but no address, so the region has to be set before it.
        CacheSetRegion(reinterpret_cast<void*>(address), bytes);
        CacheInitZone(bytes);
        SetPurgeQuantum(ComputePurgeQuantum(bytes));
    }
    ~Region() {
        // The cache lets go of the region first, so that it does not keep an address that is about
        // to be unmapped.
        CacheSetRegion(nullptr, 0);
        vm_deallocate(mach_task_self(), fBase, vm_size_t(fBytes));
    }
    // A copy would deallocate the same memory a second time.
    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;

private:
    vm_address_t fBase = 0;
    int32_t fBytes = 0;
};

struct BenchDataFile {
    std::string path;
    DataFileContext db;
    BenchDataFile() {
        const char* tmp = std::getenv("TMPDIR");
        path = std::string(tmp && *tmp ? tmp : "/tmp") + "/kz-storage-XXXXXX";
        // mkstemp writes the final name over the six X characters in place, so path afterwards
        // names the real file, which the destructor unlinks.
        const int fd = ::mkstemp(path.data());
        std::vector<char> zeros(kNewSegmentEnd, 0);
        if (fd < 0 || ::write(fd, zeros.data(), zeros.size()) != ssize_t(zeros.size()))
            std::abort();
        ::close(fd);
        InitDataFileContext(db);
        db.fHeader.fSegmentCount = 1;
        DataSegment& s = db.fSegments[0];
        FSRef ref;
        // Path to FSRef to FSSpec to open fork: each step needs the one before, and the chain
        // stops at the first failure. An FSRef can only be made for an existing file, so the file
        // is created beforehand.
        if (FSPathMakeRef(reinterpret_cast<const uint8_t*>(path.c_str()), &ref, nullptr) != noErr ||
            FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &s.fSpec, nullptr) != noErr ||
            FSpOpenDF(&s.fSpec, fsRdWrPerm, &s.fFile) != noErr)
            std::abort();
        s.fOpen = true;
        if (NewTableDirectory(db, 0) != noErr || LayOutNewDataFile(db) != noErr) std::abort();
    }
    ~BenchDataFile() {
        // Tables and bitmaps go while the context still describes them. The file is closed before
        // the context is disposed, because its reference number is stored there.
        DisposeAddressTables(db);
        DisposeSegmentBitmaps(db);
        if (db.fTableList) DisposeHandle(db.fTableList);
        if (db.fIndexDescriptors) DisposeHandle(db.fIndexDescriptors);
        FSClose(db.fSegments[0].fFile);
        DisposeDataFileContext(db);
        ::unlink(path.c_str());
    }
    BenchDataFile(const BenchDataFile&) = delete;
    BenchDataFile& operator=(const BenchDataFile&) = delete;
};

} // namespace kzbench
