/*
 * Prepares what a storage benchmark runs on: a block of kernel memory registered as the cache's
 * region, and a zero-filled temporary file opened as the single segment of a data file context.
 * Both constructors abort the process when a step they check fails, so no benchmark goes on to
 * time a half-made fixture. AddOneTable works on the context that the data file's constructor has
 * filled.
 */
#include "StorageBenchSupport.h"

#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "storage/DataFile.h"
#include "storage/Tables.h"
#include "storage/internal/cache/CacheMemory.h"
#include "storage/internal/tables/SpaceAllocation.h"

namespace kzbench {

BenchCacheRegion::BenchCacheRegion(int32_t bytes) {
    vm_address_t address = 0;
    if (vm_allocate(mach_task_self(), &address, vm_size_t(bytes), VM_FLAGS_ANYWHERE) !=
        KERN_SUCCESS)
        std::abort();
    fBase = address;
    fBytes = bytes;
    CacheSetRegion(reinterpret_cast<void*>(address), bytes);
    if (CacheInitZone(bytes) != noErr) std::abort();
    SetPurgeQuantum(ComputePurgeQuantum(bytes));
}

BenchCacheRegion::~BenchCacheRegion() {
    // The cache lets go of the region before its pages are unmapped, so it keeps no address into
    // freed memory.
    CacheSetRegion(nullptr, 0);
    vm_deallocate(mach_task_self(), fBase, vm_size_t(fBytes));
}

BenchDataFile::BenchDataFile(const char* stem) {
    const char* tmp = std::getenv("TMPDIR");
    path = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + stem + "-XXXXXX";
    // mkstemp writes the final name over the X's in place, so from here on path names the real
    // file.
    const int fd = ::mkstemp(path.data());
    std::vector<char> zeros(kNewSegmentEnd, 0);
    if (fd < 0 || ::write(fd, zeros.data(), zeros.size()) != ssize_t(zeros.size())) std::abort();
    ::close(fd);
    InitDataFileContext(db);
    db.fHeader.fSegmentCount = 1;
    DataSegment& s = db.fSegments[0];
    FSRef ref;
    // FSPathMakeRef needs a file that exists, hence the creation above.
    if (FSPathMakeRef(reinterpret_cast<const uint8_t*>(path.c_str()), &ref, nullptr) != noErr ||
        FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &s.fSpec, nullptr) != noErr ||
        FSpOpenDF(&s.fSpec, fsRdWrPerm, &s.fFile) != noErr)
        std::abort();
    s.fOpen = true;
    if (NewTableDirectory(db, 0) != noErr || LayOutNewDataFile(db) != noErr) std::abort();
}

void BenchDataFile::AddOneTable(int32_t recordSlots) {
    const DataAddress directory = AllocateDataSpace(db, kAddressDirectorySize, 0, 0);
    // Resizing may move the block, so the handle is dereferenced again in each later line.
    SetHandleSize(db.fDirectory, TableDirectorySize(1));
    std::memset(*db.fDirectory + kTableDirectoryHeaderSize, 0, kTableDirectoryEntrySize);
    TableDirectoryHeader header;
    LoadTableDirectoryHeader(reinterpret_cast<uint8_t*>(*db.fDirectory), &header);
    header.fTableCount = 1;
    StoreTableDirectoryHeader(header, reinterpret_cast<uint8_t*>(*db.fDirectory));
    TableDirectoryEntry entry;
    entry.fAddressDirectory = directory;
    entry.fRecordSlots = recordSlots;
    StoreTableDirectoryEntry(entry, reinterpret_cast<uint8_t*>(*db.fDirectory) +
                                        TableDirectoryEntryOffset(1));
    db.fTableList = NewTableList(1);
}

BenchDataFile::~BenchDataFile() {
    DisposeAddressTables(db);
    DisposeSegmentBitmaps(db);
    if (db.fTableList) DisposeHandle(db.fTableList);
    if (db.fIndexDescriptors) DisposeHandle(db.fIndexDescriptors);
    FSClose(db.fSegments[0].fFile);
    // Goes last, since the lines above still read handles and the file reference from the context.
    DisposeDataFileContext(db);
    ::unlink(path.c_str());
}

} // namespace kzbench
