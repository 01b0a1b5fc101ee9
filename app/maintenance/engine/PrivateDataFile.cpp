/*
 * Builds a complete data file in a hidden folder and supplies the renames that put it in its final
 * place. MakePrivateDataFile creates the folder, the file and an empty layout; PrepareNewTables
 * then gives it its tables, the caller fills them, and FinishPrivateDataFile writes what is still
 * in memory and closes the file. All of them work on the DataFileContext inside one
 * PrivateDataFile, which records each thing as it is made so that Remove can undo a half-finished
 * file.
 */
#include "maintenance/engine/PrivateDataFile.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <kzmac/MacMemory.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "storage/AddressTables.h"
#include "storage/DataFile.h"
#include "storage/DataFileIO.h"
#include "storage/IndexDescriptor.h"
#include "storage/RecordImages.h"
#include "storage/SpaceAllocation.h"
#include "storage/StorageProcessState.h"
#include "storage/TableList.h"

namespace {

constexpr OSErr kErrNameTaken = -48;

// Errors without a case of their own, such as a refused permission, come back as ioErr.
OSErr ErrnoError(int e) {
    switch (e) {
    case EEXIST:
        return kErrNameTaken;
    case ENOSPC:
        return dskFulErr;
    case ENOENT:
        return fnfErr;
    default:
        return ioErr;
    }
}

} // namespace

bool PathOfFileSpec(const FSSpec& spec, std::string* path) {
    FSRef ref;
    uint8_t bytes[1024];
    if (FSpMakeFSRef(&spec, &ref) != noErr || FSRefMakePath(&ref, bytes, sizeof bytes) != noErr)
        return false;
    *path = reinterpret_cast<const char*>(bytes);
    return true;
}

// The file must already exist, since FSPathMakeRef resolves only existing items;
// MakePrivateDataFile therefore creates the file before asking for its FSSpec.
bool FileSpecOfPath(const std::string& path, FSSpec* spec) {
    FSRef ref;
    if (FSPathMakeRef(reinterpret_cast<const uint8_t*>(path.c_str()), &ref, nullptr) != noErr)
        return false;
    return FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, spec, nullptr) == noErr;
}

// "/a/b" gives "/a", "/b" gives "/" and "b" gives ".", so the result can always be joined with "/"
// and a name.
std::string FolderOfPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string NameOfPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The kernel checks the target and renames in one step, so no file can appear at the target in
// between. The "._" companion is not moved here.
OSErr RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return noErr;
    return ErrnoError(errno);
}

OSErr RenameReplacing(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return ErrnoError(errno);
    // The file's companion (its Finder information and resource fork, "._" and its name
    // beside it) goes with it; an old file's companion at the target goes.
    const std::string fromCompanion = FolderOfPath(from) + "/._" + NameOfPath(from);
    const std::string toCompanion = FolderOfPath(to) + "/._" + NameOfPath(to);
    // When the new file has no companion the rename fails, and the old companion at the target is
    // deleted so that its Finder information does not attach to the new file. A failure here is
    // not reported, as the data file is already in place.
    if (::rename(fromCompanion.c_str(), toCompanion.c_str()) != 0) ::unlink(toCompanion.c_str());
    return noErr;
}

OSErr MakePrivateFolder(const std::string& folder, const char* prefix, std::string* made) {
    std::string pattern = folder + "/." + prefix + "-XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so it needs a writable buffer ending
    // in a zero byte.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkdtemp makes the folder with mode 0700 and never reuses an existing name.
    if (!::mkdtemp(buffer.data())) return ErrnoError(errno);
    *made = buffer.data();
    return noErr;
}

// An empty name, as in a PrivateDataFile whose folder was never made, does nothing. Errors are
// ignored, and a subfolder would make the final rmdir fail and leave the folder there.
void RemovePrivateFolder(const std::string& folder) {
    if (folder.empty()) return;
    if (DIR* d = ::opendir(folder.c_str())) {
        std::vector<std::string> names;
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(d);
        // The names are collected first because deleting entries while readdir is still running
        // may change what it returns. Companions starting with "._" are among them.
        for (const std::string& name : names)
            ::unlink((folder + "/" + name).c_str());
    }
    ::rmdir(folder.c_str());
}

// The descriptor is closed at once: the call only claims the name, and the caller opens the file
// again through the File Manager.
OSErr CreateExclusiveFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW, 0600);
    if (fd < 0) return ErrnoError(errno);
    ::close(fd);
    return noErr;
}

PrivateDataFile::PrivateDataFile() {
    InitDataFileContext(fDb);
}

// Frees memory and closes files but leaves the folder on disk; only Remove deletes it.
PrivateDataFile::~PrivateDataFile() {
    Dispose();
}

void PrivateDataFile::Close() {
    for (DataSegment& s : fDb.fSegments)
        if (s.fFile != 0) {
            FSClose(s.fFile);
            // Zero means not open, so a second Close, such as the one in Dispose after
            // FinishPrivateDataFile, does not close the same number again.
            s.fFile = 0;
        }
}

void PrivateDataFile::Dispose() {
    Close();
    DisposeRecordImageCaches(fDb);
    DisposeAddressTables(fDb);
    DisposeSegmentBitmaps(fDb);
    if (fDb.fTableList) DisposeHandle(fDb.fTableList);
    // Remove disposes and the destructor then disposes again, so the handles are nulled to keep
    // them from being freed twice.
    fDb.fTableList = nullptr;
    if (fDb.fIndexDescriptors) DisposeHandle(fDb.fIndexDescriptors);
    fDb.fIndexDescriptors = nullptr;
    DisposeDataFileContext(fDb);
}

void PrivateDataFile::Remove() {
    Dispose();
    RemovePrivateFolder(fFolder);
    fPath.clear();
    fFolder.clear();
    fMade = false;
}

OSErr StartOneSegmentFile(DataFileContext& db, int16_t ref, const FSSpec& spec,
                          const std::string& name) {
    db.fNative = true;
    db.fHeader.fSegmentCount = 1;
    DataSegment& s = db.fSegments[0];
    // The file number is stored before the first write, so that Dispose closes the file even when
    // a write below fails.
    s.fFile = ref;
    s.fSpec = spec;
    s.fOpen = true;
    // The path is a Pascal string of ":" and the name: "data" gives length 5 and ":data". The
    // length stops at 255, so at most 254 bytes of the name are copied.
    s.fPath[0] = uint8_t(std::min<size_t>(name.size() + 1, 255));
    s.fPath[1] = ':';
    std::memcpy(s.fPath + 2, name.data(), size_t(s.fPath[0]) - 1);
    const std::vector<uint8_t> zeros(size_t(kSegmentZeroFillBlock), 0);
    for (int32_t k = 0; k < kSegmentZeroFillBlocks; ++k) {
        int32_t count = kSegmentZeroFillBlock;
        const OSErr err = FSWrite(ref, &count, zeros.data());
        if (err != noErr) return err;
    }
    return noErr;
}

OSErr MakePrivateDataFile(const std::string& finalPath, const char* prefix, int16_t sortOrder,
                          PrivateDataFile& file) {
    OSErr err = MakePrivateFolder(FolderOfPath(finalPath), prefix, &file.fFolder);
    if (err != noErr) return err;
    file.fPath = file.fFolder + "/" + NameOfPath(finalPath);
    err = CreateExclusiveFile(file.fPath);
    if (err != noErr) return err;
    FSSpec spec;
    if (!FileSpecOfPath(file.fPath, &spec)) return fnfErr;
    int16_t ref = 0;
    err = FSpOpenDF(&spec, fsRdWrPerm, &ref);
    if (err != noErr) return err;
    DataFileContext& db = file.fDb;
    err = StartOneSegmentFile(db, ref, spec, NameOfPath(file.fPath));
    if (err != noErr) return err;
    err = NewTableDirectory(db, sortOrder);
    if (err == noErr) err = LayOutNewDataFile(db);
    // Set only when every step worked. After an early return fFolder and fPath may already be
    // filled, which is what Remove relies on.
    file.fMade = err == noErr;
    return err;
}

// Expects the empty directory that MakePrivateDataFile laid out, since the space given back is
// that of a directory with 0 tables. Tables count from 1, so slots[0] is not used, and a table
// beyond the end of slots gets 0 record slots.
OSErr PrepareNewTables(DataFileContext& db, int32_t count, const std::vector<int32_t>& slots) {
    const int32_t oldSize = TableDirectorySize(0);
    SetHandleSize(db.fDirectory, TableDirectorySize(count));
    if (MemError() != noErr) return memFullErr;
    auto* bytes = reinterpret_cast<uint8_t*>(*db.fDirectory);
    std::memset(bytes + kTableDirectoryHeaderSize, 0, size_t(count) * kTableDirectoryEntrySize);
    TableDirectoryHeader header;
    LoadTableDirectoryHeader(bytes, &header);
    header.fTableCount = int16_t(count);
    StoreTableDirectoryHeader(header, bytes);
    db.fTableList = NewTableList(count);
    if (!db.fTableList) return memFullErr;
    const std::vector<uint8_t> zeros(kAddressDirectorySize, 0);
    for (int32_t t = 1; t <= count; ++t) {
        // Cleared first so that a negative address can be told apart: an error set by the
        // allocation is passed on, and none set is reported as a full disk.
        gLastError = noErr;
        const DataAddress directory = AllocateDataSpace(db, kAddressDirectorySize, 0, 0);
        if (directory < 0) return gLastError != noErr ? OSErr(gLastError) : OSErr(dskFulErr);
        OSErr err = SeekDataAddress(db, directory, 0);
        if (err == noErr)
            err = DataFileWrite(db, zeros.data(), kAddressDirectorySize, db.fCurrentFile);
        if (err != noErr) return err;
        TableDirectoryEntry e;
        e.fAddressDirectory = directory;
        e.fRecordSlots = size_t(t) < slots.size() ? slots[size_t(t)] : 0;
        StoreTableDirectoryEntry(e, bytes + TableDirectoryEntryOffset(t));
    }
    FreeDataSpace(db, db.fHeader.fTableDirectory, oldSize);
    gLastError = noErr;
    // The grown directory needs new space, and its address goes into the header, which is
    // therefore written only after this allocation.
    db.fHeader.fTableDirectory =
        AllocateDataSpace(db, TableDirectorySize(count), 0, kSelectorEngine);
    if (db.fHeader.fTableDirectory < 0)
        return gLastError != noErr ? OSErr(gLastError) : OSErr(dskFulErr);
    OSErr err = SeekDataAddress(db, 0, 0);
    if (err == noErr) err = WriteDataFileHeader(db, db.fHeader, db.fCurrentFile, false);
    if (err == noErr) err = WriteTableDirectory(db);
    return err;
}

OSErr FinishPrivateDataFile(PrivateDataFile& file) {
    DataFileContext& db = file.fDb;
    OSErr first = noErr;
    // Keeps the first error and lets later steps run, so one failed table does not hide behind the
    // result of the next.
    auto keep = [&](OSErr err) {
        if (first == noErr) first = err;
    };
    for (int32_t t = 1; db.fTableList && t <= TableListCount(db.fTableList); ++t)
        keep(WriteRecordAddressTables(db, int16_t(t)));
    const int32_t indexes = db.fIndexDescriptors ? IndexDescriptorCount(db.fIndexDescriptors) : 0;
    for (int32_t i = 1; i <= indexes; ++i)
        keep(WriteIndexAddressTables(db, int16_t(i)));
    if (indexes > 0 && first == noErr) {
        TableDirectoryHeader header;
        LoadTableDirectoryHeader(reinterpret_cast<const uint8_t*>(*db.fDirectory), &header);
        std::vector<uint8_t> bytes(size_t(indexes) * kIndexDescriptorSize);
        for (int32_t i = 1; i <= indexes && first == noErr; ++i) {
            IndexDescriptor d;
            std::memcpy(&d, GetIndexDescriptor(db.fIndexDescriptors, i), sizeof d);
            // These three fields are zeroed in the copy only: the file stores 0 while the
            // descriptors in memory keep their values.
            d.fUse = 0;
            d.fCachedDirectory = 0;
            d.fCachedPages = 0;
            keep(WriteIndexDescriptorBytes(d, db.fNative,
                                           bytes.data() + size_t(i - 1) * kIndexDescriptorSize));
        }
        if (first == noErr) keep(SeekDataAddress(db, header.fIndexTable, 0));
        if (first == noErr)
            keep(DataFileWrite(db, bytes.data(), int32_t(bytes.size()), db.fCurrentFile));
    }
    for (int32_t n = 1; n <= DataSegmentCount(db); ++n)
        keep(WriteSegmentBitmaps(db, n));
    keep(WriteTableDirectory(db));
    keep(WriteSegmentTable(db));
    db.fHeader.fConsistencyState = kStateConsistent;
    keep(SeekDataAddress(db, 0, 0));
    // The header that marks the file consistent is written last and only if nothing failed before
    // it, so a failed file does not receive that mark on disk.
    if (first == noErr) keep(WriteDataFileHeader(db, db.fHeader, db.fCurrentFile, false));
    for (int32_t n = 1; n <= DataSegmentCount(db); ++n)
        if (db.fSegments[n - 1].fFile != 0) keep(FSFlushFork(db.fSegments[n - 1].fFile));
    // The files are closed on failure too; the memory stays until Dispose.
    file.Close();
    return first;
}
