/*
 * Makes data files in a temporary folder, opens them in a DataFileContext and changes them for the
 * tests. A new file starts as zero-filled segments and gets its layout, then tables, then indexes;
 * the last two steps need the table directory that the layout step put in the context. Some
 * changes stay in memory until WriteBack puts them into the files, after which OpenDataFilesInto
 * can read the same paths afresh. Failures come back as false, 0, null or an OSErr and can leave
 * the context partly filled, so the caller closes it in either case.
 */
#include "StorageTestSupport.h"

#include <kzmac/Folders.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>
#include <vector>

#include "Bytes.h"
#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/Records.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "storage/internal/btree/IndexPageAccess.h"
#include "storage/internal/cache/CacheMemory.h"
#include "storage/internal/file/SwapTemplates.h"
#include "storage/internal/tables/SpaceAllocation.h"
#include "toolbox/system/VFolder.h"

namespace kzstoragetest {

std::string TempFolderPath() {
    FSRef ref;
    uint8_t path[1024] = {0};
    // A path that does not fit in the 1024 bytes makes the second call fail, which also gives the
    // empty string.
    if (FSFindFolder(kOnSystemDisk, kTemporaryFolderType, kCreateFolder, &ref) != noErr ||
        FSRefMakePath(&ref, path, sizeof path) != noErr)
        return {};
    return reinterpret_cast<char*>(path);
}

bool OpenApplicationResources() {
    // A reference number from 0 up means the file is open; a negative one means failure.
    return kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm) >= 0;
}

bool LoadInstalledTemplates() {
    if (!OpenApplicationResources()) return false;
    const std::string text = kztest::ReadFileText(std::string(KZ_EXTENSIONS_DIR) + "/ByteSwap.txt");
    // An empty text counts as failure, so the loader is not asked to accept a file without
    // templates.
    return !text.empty() && LoadSwapTemplatesFromText(text.data(), text.size()) == noErr;
}

// The caller owns the new object. A path that leads to a file instead of a folder gives null, as
// does a missing one.
VFolder* FolderAt(const std::string& posixPath) {
    FSRef ref;
    Boolean isFolder = false;
    if (FSPathMakeRef(reinterpret_cast<const uint8_t*>(posixPath.c_str()), &ref, &isFolder) !=
            noErr ||
        !isFolder)
        return nullptr;
    return new VFolder(ref);
}

// Works only for something that exists, because FSPathMakeRef fails on a missing path. That is why
// CreateZeroFilledFile writes the file before it opens it.
bool SpecOf(const std::string& posixPath, FSSpec* spec) {
    FSRef ref;
    if (FSPathMakeRef(reinterpret_cast<const uint8_t*>(posixPath.c_str()), &ref, nullptr) != noErr)
        return false;
    return FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, spec, nullptr) == noErr;
}

FSIORefNum CreateZeroFilledFile(const std::string& posixPath, int32_t bytes) {
    if (!kztest::WriteFileBytes(posixPath, kztest::Bytes(size_t(bytes), 0))) return 0;
    return OpenFile(posixPath);
}

FSIORefNum OpenFile(const std::string& posixPath) {
    FSSpec spec;
    if (!SpecOf(posixPath, &spec)) return 0;
    int16_t file = 0;
    // 0 stands for no file throughout these helpers; CloseDataFiles skips a segment whose number
    // is 0.
    return FSpOpenDF(&spec, fsRdWrPerm, &file) == noErr ? file : 0;
}

// Also runs after an explicit Close. By then the file numbers are 0 and the list and descriptor
// handles null, so those are not released twice.
OpenSegments::~OpenSegments() {
    Close();
}

void OpenSegments::Close() {
    CloseDataFiles(db);
}

bool OpenNewSegmentsInto(DataFileContext& db, const std::vector<std::string>& paths,
                         int32_t zeroBytes, bool native) {
    // Has to come first, as the native flag and segment count set next must outlast it.
    InitDataFileContext(db);
    db.fNative = native;
    db.fHeader.fSegmentCount = int32_t(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        DataSegment& s = db.fSegments[i];
        s.fFile = CreateZeroFilledFile(paths[i], zeroBytes);
        // The file number is already in the segment when SpecOf is tried, so CloseDataFiles still
        // closes the file if that fails.
        if (s.fFile == 0 || !SpecOf(paths[i], &s.fSpec)) return false;
        s.fOpen = true;
        // Without a slash, rfind gives npos, and npos + 1 wraps to 0, so the whole path is taken
        // as the name.
        const std::string name = paths[i].substr(paths[i].rfind('/') + 1);
        // A Pascal string: the length byte counts the colon and the name. "Data.KzD" has 8
        // characters, so the length is 9, followed by ':' and the 8 characters.
        s.fPath[0] = static_cast<uint8_t>(name.size() + 1);
        s.fPath[1] = ':';
        std::memcpy(s.fPath + 2, name.data(), name.size());
    }
    return true;
}

bool OpenNewSegments(OpenSegments& open, const std::vector<std::string>& paths, int32_t zeroBytes,
                     bool native) {
    open.paths = paths;
    return OpenNewSegmentsInto(open.db, paths, zeroBytes, native);
}

namespace {

// Writes count zero bytes at address.
bool WriteZeros(DataFileContext& db, DataAddress address, int32_t count) {
    // The seek must succeed before the write, which goes to db.fCurrentFile at the position the
    // seek left.
    std::vector<uint8_t> zeros(size_t(count), 0);
    return SeekDataAddress(db, address, 0) == noErr &&
           DataFileWrite(db, zeros.data(), count, db.fCurrentFile) == noErr;
}

// The header lies at data address 0, the start of the first segment.
bool WriteHeader(DataFileContext& db) {
    return SeekDataAddress(db, 0, 0) == noErr &&
           WriteDataFileHeader(db, db.fHeader, db.fCurrentFile, false) == noErr;
}

} // namespace

// Grows the directory in memory, gives each new table its address directory, then finds a new
// place for the larger directory and writes it. Existing entries keep their numbers and contents:
// with 2 tables and count 3, the new ones are 3, 4 and 5.
bool AddTables(DataFileContext& db, int32_t count, const std::vector<int32_t>& selectors) {
    TableDirectoryHeader header;
    LoadTableDirectoryHeader(reinterpret_cast<uint8_t*>(*db.fDirectory), &header);
    const int32_t oldCount = header.fTableCount;
    const int32_t newCount = oldCount + count;
    // Resizing can move the block, so *db.fDirectory is read afresh after this and no pointer into
    // it is kept across the call.
    SetHandleSize(db.fDirectory, TableDirectorySize(newCount));
    if (MemError() != noErr) return false;
    // SetHandleSize does not clear the bytes it adds. An entry takes 32 bytes, and the first new
    // one starts where the old directory ended.
    std::memset(*db.fDirectory + TableDirectorySize(oldCount), 0, size_t(32 * count));
    for (int32_t t = oldCount + 1; t <= newCount; ++t) {
        const DataAddress directory = AllocateDataSpace(db, kAddressDirectorySize, 0, 0);
        // A negative address means that no space was found.
        if (directory < 0 || !WriteZeros(db, directory, kAddressDirectorySize)) return false;
        TableDirectoryEntry entry;
        entry.fAddressDirectory = directory;
        // The selectors count from the first new table: with oldCount 2, table 3 takes
        // selectors[0].
        const size_t k = size_t(t - oldCount - 1);
        entry.fSegmentSelector = k < selectors.size() ? selectors[k] : 0;
        StoreDirectoryEntry(db, t, entry);
    }
    // The count is raised only now that every new entry is stored; the other header fields go back
    // as they were loaded.
    header.fTableCount = int16_t(newCount);
    StoreTableDirectoryHeader(header, reinterpret_cast<uint8_t*>(*db.fDirectory));
    // Needs the old address and old size, so it must run before fTableDirectory is overwritten.
    // The contents are not lost, since the whole directory is in memory and is written below.
    FreeDataSpace(db, db.fHeader.fTableDirectory, TableDirectorySize(oldCount));
    db.fHeader.fTableDirectory = AllocateDataSpace(db, TableDirectorySize(newCount), 0, 0);
    // The file header holds the directory's address, so both must be written for the file to lead
    // to the new place.
    if (db.fHeader.fTableDirectory < 0 || !WriteHeader(db) || WriteTableDirectory(db) != noErr)
        return false;
    if (db.fTableList) DisposeHandle(db.fTableList);
    // The list starts over for all the tables; what the old entries held in memory is not carried
    // across.
    db.fTableList = NewTableList(newCount);
    return db.fTableList != nullptr;
}

// Returns a copy, so a change to it takes effect only through StoreDirectoryEntry. Tables are
// numbered from 1.
TableDirectoryEntry DirectoryEntryOf(const DataFileContext& db, int16_t t) {
    TableDirectoryEntry entry;
    LoadTableDirectoryEntry(
        reinterpret_cast<const uint8_t*>(*db.fDirectory) + TableDirectoryEntryOffset(t), &entry);
    return entry;
}

void StoreDirectoryEntry(DataFileContext& db, int16_t t, const TableDirectoryEntry& entry) {
    StoreTableDirectoryEntry(entry, reinterpret_cast<uint8_t*>(*db.fDirectory) +
                                        TableDirectoryEntryOffset(t));
}

// Loads the entry, changes one field and stores it whole, so the other fields keep their values.
void SetRecordSlots(DataFileContext& db, int16_t t, int32_t slots) {
    TableDirectoryEntry entry = DirectoryEntryOf(db, t);
    entry.fRecordSlots = slots;
    StoreDirectoryEntry(db, t, entry);
}

::testing::AssertionResult SpaceAndCacheHold(const DataFileContext& db) {
    // Segments are numbered from 1. The first broken rule ends the check and is the one reported.
    for (int32_t n = 1; n <= DataSegmentCount(db); ++n) {
        BitmapRuleBreak found;
        if (!CheckSegmentBitmaps(db, n, &found))
            return ::testing::AssertionFailure() << found.fRule << ": " << found.fWhere;
    }
    if (CountDefaultStorageLocksHeld() != 0)
        return ::testing::AssertionFailure() << "a lock bit is still held";
    CacheZoneRuleBreak zone;
    if (!CheckCacheZone(&zone))
        return ::testing::AssertionFailure() << zone.fRule << ": " << zone.fWhere;
    return ::testing::AssertionSuccess();
}

namespace {

// Converts all descriptors into one buffer before writing, so a failed conversion leaves the file
// untouched. The target address comes from the directory in memory, which must hold it already.
OSErr WriteIndexArray(DataFileContext& db) {
    const int32_t count = IndexDescriptorCount(db.fIndexDescriptors);
    TableDirectoryHeader header;
    LoadTableDirectoryHeader(reinterpret_cast<uint8_t*>(*db.fDirectory), &header);
    std::vector<uint8_t> bytes(size_t(count) * kIndexDescriptorSize);
    for (int32_t i = 1; i <= count; ++i) {
        // Descriptors count from 1 and the buffer from 0, so descriptor 1 goes to offset 0.
        uint8_t* record = bytes.data() + size_t(i - 1) * kIndexDescriptorSize;
        const OSErr err = WriteIndexDescriptorBytes(*GetIndexDescriptor(db.fIndexDescriptors, i),
                                                    db.fNative, record);
        if (err != noErr) return err;
    }
    OSErr err = SeekDataAddress(db, header.fIndexTable, 0);
    if (err == noErr) err = DataFileWrite(db, bytes.data(), int32_t(bytes.size()), db.fCurrentFile);
    return err;
}

} // namespace

bool AddIndexes(DataFileContext& db, int32_t count) {
    // Each spec keeps its defaults: key type 9, half page size 127, table 1.
    return AddIndexes(db, std::vector<IndexSpec>(size_t(count)));
}

// Builds the descriptors in memory, gives each a zeroed page-address directory, then places and
// writes the array. The array's space is rounded up to 512: 513 bytes would take 1024, while 512
// stay 512.
bool AddIndexes(DataFileContext& db, const std::vector<IndexSpec>& specs) {
    const int32_t count = int32_t(specs.size());
    if (db.fIndexDescriptors) DisposeHandle(db.fIndexDescriptors);
    db.fIndexDescriptors = NewHandleClear(count * kIndexDescriptorSize);
    if (!db.fIndexDescriptors) return false;
    for (int32_t i = 1; i <= count; ++i) {
        IndexDescriptor* d = GetIndexDescriptor(db.fIndexDescriptors, i);
        // The new block is all zero, so -1 has to be set by hand in these two fields.
        d->fRoot = -1;
        d->fFreeHead = -1;
        d->fKeyType = specs[size_t(i - 1)].fKeyType;
        d->fHalfPageSize = specs[size_t(i - 1)].fHalf;
        d->fTable = specs[size_t(i - 1)].fTable;
        const DataAddress directory = AllocateDataSpace(db, kIndexDirectorySize, 0, 0);
        if (directory < 0 || !WriteZeros(db, directory, kIndexDirectorySize)) return false;
        // Looked up again instead of using d, because the allocation and the write can move the
        // block and leave d pointing at its old place.
        GetIndexDescriptor(db.fIndexDescriptors, i)->fDirectory = directory;
    }
    TableDirectoryHeader header;
    LoadTableDirectoryHeader(reinterpret_cast<uint8_t*>(*db.fDirectory), &header);
    header.fIndexCount = int16_t(count);
    // The array occupies whole 512-byte blocks.
    header.fIndexTable = AllocateDataSpace(db, (count * kIndexDescriptorSize + 511) & ~511, 0, 0);
    // Must come before WriteIndexArray, which loads the array's address from this directory.
    StoreTableDirectoryHeader(header, reinterpret_cast<uint8_t*>(*db.fDirectory));
    return header.fIndexTable >= 0 && WriteIndexArray(db) == noErr &&
           WriteTableDirectory(db) == noErr;
}

bool ReadIndexDescriptors(DataFileContext& db) {
    TableDirectoryHeader header;
    LoadTableDirectoryHeader(reinterpret_cast<uint8_t*>(*db.fDirectory), &header);
    const int32_t count = header.fIndexCount;
    std::vector<uint8_t> bytes(size_t(count) * kIndexDescriptorSize);
    // With no indexes there is nothing to read and fIndexTable is not used. The old descriptors
    // are disposed only after a successful read, so a read error leaves them in place.
    if (count > 0 && ReadDataAtAddress(db, bytes.data(), int32_t(bytes.size()), header.fIndexTable,
                                       0, true) != noErr)
        return false;
    if (db.fIndexDescriptors) DisposeHandle(db.fIndexDescriptors);
    db.fIndexDescriptors = NewHandleClear(count * kIndexDescriptorSize);
    if (!db.fIndexDescriptors) return false;
    for (int32_t i = 1; i <= count; ++i) {
        const uint8_t* record = bytes.data() + size_t(i - 1) * kIndexDescriptorSize;
        IndexDescriptor* d = GetIndexDescriptor(db.fIndexDescriptors, i);
        if (ReadIndexDescriptorBytes(record, db.fNative, d) != noErr) return false;
        // As the open resets them: the caches are the memory's, not the file's.
        d->fCachedDirectory = d->fCachedPages = 0;
        d->fUse = 0;
        d->fFlags = 0;
        // A smaller stored value, 0 included, is raised to the minimum.
        if (d->fHalfPageSize < kMinHalfPageSize) d->fHalfPageSize = kMinHalfPageSize;
    }
    return true;
}

// Goes on after a failed page, so one error does not keep the others from being written, and
// returns the first error. The callback captures nothing, so the context and that error reach it
// through Pending.
OSErr WriteIndexPages(DataFileContext& db) {
    struct Pending {
        DataFileContext* db;
        OSErr first;
    } pending{&db, noErr};
    for (int32_t i = 1; i <= IndexDescriptorCount(db.fIndexDescriptors); ++i)
        ForEachCachedIndexPage(
            db, int16_t(i),
            [](int32_t, Handle block, void* context) {
                auto* p = static_cast<Pending*>(context);
                IndexPageHeader* h = IndexPageHead(block);
                if (!h->fFlushPending) return;
                WriteIndexPage(*p->db, block, h->fKeyType);
                // WriteIndexPage reports through gLastError. A page that failed keeps its mark, so
                // a later call tries it again; the header is fetched anew in case the write moved
                // the block.
                if (gLastError == noErr)
                    IndexPageHead(block)->fFlushPending = 0;
                else if (p->first == noErr)
                    p->first = gLastError;
            },
            &pending);
    return pending.first;
}

// Every step runs even after an error, and the first error is returned. Pages go before the
// address tables and bitmaps, so that any space taken while writing them is in what is written
// afterwards.
OSErr WriteBack(DataFileContext& db) {
    OSErr first = noErr;
    auto keep = [&](OSErr err) {
        if (first == noErr) first = err;
    };
    keep(WriteIndexPages(db));
    for (int32_t t = 1; t <= TableListCount(db.fTableList); ++t)
        keep(WriteRecordAddressTables(db, int16_t(t)));
    for (int32_t i = 1; i <= IndexDescriptorCount(db.fIndexDescriptors); ++i)
        keep(WriteIndexAddressTables(db, int16_t(i)));
    // Without descriptors the directory need not hold an array address, so nothing may be written
    // there.
    if (IndexDescriptorCount(db.fIndexDescriptors) > 0) keep(WriteIndexArray(db));
    for (int32_t n = 1; n <= DataSegmentCount(db); ++n)
        keep(WriteSegmentBitmaps(db, n));
    if (db.fDirectory) keep(WriteTableDirectory(db));
    keep(WriteSegmentTable(db));
    return first;
}

// GoogleTest allows only letters, digits and underscores in these names, hence no other separator.
std::string SegmentsAndSeedName(const ::testing::TestParamInfo<std::tuple<int, uint32_t>>& info) {
    return "Segments" + std::to_string(std::get<0>(info.param)) + "Seed" +
           std::to_string(std::get<1>(info.param));
}

// The number in a name is the segment's: count 3 gives Data.KzD, Data2.KzS and Data3.KzS. The
// first path is there whatever the count.
std::vector<std::string> DataFilePaths(const std::string& folder, int32_t count) {
    std::vector<std::string> paths = {folder + "/Data.KzD"};
    for (int32_t n = 2; n <= count; ++n)
        paths.push_back(folder + "/Data" + std::to_string(n) + ".KzS");
    return paths;
}

bool LayOutNewFilesInto(DataFileContext& db, const std::vector<std::string>& paths, bool native) {
    // The layout zero-fills what it writes; the files start as long as a new segment.
    if (!OpenNewSegmentsInto(db, paths, kNewSegmentEnd, native)) return false;
    // Makes the directory for 0 tables before the layout runs; AddTables later grows this same
    // handle.
    return NewTableDirectory(db, 0) == noErr && LayOutNewDataFile(db) == noErr;
}

bool LayOutNewFiles(OpenSegments& open, const std::vector<std::string>& paths, bool native) {
    open.paths = paths;
    return LayOutNewFilesInto(open.db, paths, native);
}

// Follows the order in which the file describes itself: the header and segment table tell how many
// segments there are, and the table directory leads to the index descriptors. paths must hold at
// least one path.
OSErr OpenDataFilesInto(DataFileContext& db, const std::vector<std::string>& paths) {
    InitDataFileContext(db);
    const FSIORefNum file = OpenFile(paths[0]);
    if (file == 0) return fnfErr;
    db.fSegments[0].fFile = file;
    OSErr err = ReadDataFileHeader(db, file);
    if (err == noErr) err = ReadSegmentTable(db, file);
    SpecOf(paths[0], &db.fSegments[0].fSpec);
    for (int32_t n = 2; err == noErr && n <= DataSegmentCount(db); ++n) {
        // Fewer paths than the file has segments is an error; extra paths are ignored.
        if (size_t(n) > paths.size()) return fnfErr;
        DataSegment& s = db.fSegments[n - 1];
        s.fFile = OpenFile(paths[size_t(n - 1)]);
        if (s.fFile == 0) return fnfErr;
        s.fOpen = true;
        SpecOf(paths[size_t(n - 1)], &s.fSpec);
        // Catches paths given in the wrong order, as each file must carry the number of its place.
        err = CheckSegmentFileNumber(db, s.fFile, n);
    }
    if (err == noErr) err = ReadTableDirectory(db);
    if (err == noErr) {
        TableDirectoryHeader header;
        LoadTableDirectoryHeader(reinterpret_cast<uint8_t*>(*db.fDirectory), &header);
        db.fTableList = NewTableList(header.fTableCount);
        // Any failure to read the descriptors also comes back as memFullErr, so that code does not
        // always mean a lack of memory.
        if (!db.fTableList || !ReadIndexDescriptors(db)) err = memFullErr;
    }
    return err;
}

OSErr OpenDataFiles(OpenSegments& open, const std::vector<std::string>& paths) {
    // The context is initialized again below, so the files and handles it still holds must be
    // released first.
    open.Close();
    open.paths = paths;
    return OpenDataFilesInto(open.db, paths);
}

// Writes nothing back: changes still in memory are lost unless WriteBack ran before. The caches
// and address tables are released while the table list and index descriptors still exist, since
// the descriptors refer to cached directories and pages.
void CloseDataFiles(DataFileContext& db) {
    for (DataSegment& s : db.fSegments)
        if (s.fFile != 0) {
            FSClose(s.fFile);
            s.fFile = 0;
        }
    DisposeRecordImageCaches(db);
    DisposeAddressTables(db);
    DisposeSegmentBitmaps(db);
    if (db.fTableList) DisposeHandle(db.fTableList);
    if (db.fIndexDescriptors) DisposeHandle(db.fIndexDescriptors);
    db.fTableList = db.fIndexDescriptors = nullptr;
    DisposeDataFileContext(db);
}

} // namespace kzstoragetest
