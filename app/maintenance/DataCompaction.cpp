#include "maintenance/DataCompaction.h"

#include <kzmac/CompanionSyncs.h>
#include <kzmac/FileCommits.h>
#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QueuedForkWrites.h>
#include <kzmac/Resources.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "dbfiles/DataFileOpen.h"
#include "dbfiles/DataLink.h"
#include "dbfiles/DataSegments.h"
#include "dbfiles/DatabaseOpenState.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/DbFilesDialogs.h"
#include "dbfiles/NewFilePlaces.h"
#include "dbfiles/PreferenceResources.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/StructureOpen.h"
#include "dbfiles/VPrefsXMLData.h"
#include "maintenance/AFastAppend.h"
#include "maintenance/AFastRead.h"
#include "maintenance/CachePause.h"
#include "maintenance/DataCheck.h"
#include "maintenance/MaintenanceServices.h"
#include "maintenance/PrivateDataFile.h"
#include "maintenance/SelectionSort.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/helpers/TextComparison.h"
#include "shell/lifecycle/CommandLine.h"
#include "shell/lifecycle/RunStatus.h"
#include "shell/lifecycle/StartFiles.h"
#include "shell/processes/ProcessSavedGlobals.h"
#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/Records.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/BitUtils.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/VStringServices.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/PathForms.h"

// A recovery that renumbers a table stamps the compaction's date.
static_assert(kStampRenumbered == kStampCompaction, "one history id for both");

namespace {

constexpr OSErr kErrNameTaken = -48;
// The private folders of the new files: ".kz-compact-" and a random number.
constexpr char kCompactionFolderPrefix[] = "kz-compact";
constexpr int32_t kIndexPageDirectorySize = 2048;
constexpr int32_t kIndexTableUnit = 512;
constexpr int32_t kIndexPageUnit = 512;
constexpr int32_t kMaxIndexKeys = 256;
constexpr uint16_t kRecordTagOld = 0x5555;
// The space the copy takes from the new file's allocator at a time.
constexpr int32_t kCopyRunBytes = 64 * 1024;
// The records read ahead of the copy, in a chunk of consecutive numbers: the blocks of a run of
// numbers lie spread over some megabytes of the file, so a chunk must be large for its pass in
// the order of places to read each byte about once.
constexpr int32_t kCopyChunkRecords = 1 << 19;
constexpr int64_t kCopyChunkBytes = 64 * 1024 * 1024;
// The index pages of one index kept in memory for its check and copy (at most), and the largest
// page kept; pages further apart than kIndexImageGap are read apart, in reads of at most
// kIndexImageRun.
constexpr int64_t kIndexImagesBytes = 256 * 1024 * 1024;
constexpr int32_t kIndexImageLargest = 1024 * 1024;
constexpr int64_t kIndexImageGap = 4096;
constexpr int64_t kIndexImageRun = 1024 * 1024;

int16_t Report(CompactionProgressProc progress, int16_t kind, int32_t value, int32_t maximum,
               ConstStr255Param title) {
    static const unsigned char kNone[1] = {0};
    return progress ? progress(kind, value, maximum, title ? title : kNone)
                    : kCompactionProgressGoOn;
}

void Append(Str255 s, const unsigned char* text, size_t length) {
    const size_t n = std::min<size_t>(255 - s[0], length);
    std::memcpy(s + 1 + s[0], text, n);
    s[0] = uint8_t(s[0] + n);
}

void Append(Str255 s, const std::string& text) {
    Append(s, reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

// The folder part of a '/' path ("." when none).
std::string FolderOfPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Whether the folder of a path of the command line ('/' or colon form) is there.
bool FolderExists(const std::string& path) {
    if (path.find('/') == std::string::npos && path.find(':') != std::string::npos) return true;
    std::string folder = FolderOfPath(path);
    struct stat info;
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int32_t TableCount(const DataFileContext& db) {
    if (!db.fDirectory) return 0;
    TableDirectoryHeader h;
    LoadTableDirectoryHeader(reinterpret_cast<const uint8_t*>(*db.fDirectory), &h);
    const int32_t byDirectory = int32_t((GetHandleSize(db.fDirectory) - kTableDirectoryHeaderSize) /
                                        kTableDirectoryEntrySize);
    return std::max<int32_t>(0, std::min<int32_t>(h.fTableCount, byDirectory));
}

std::string TableNameOf(const DataFileContext& db, int32_t t) {
    if (!db.fTableNames || GetHandleSize(db.fTableNames) < Size(t) * 32) return std::to_string(t);
    const auto* p = reinterpret_cast<const uint8_t*>(*db.fTableNames) + size_t(t - 1) * 32;
    return std::string(reinterpret_cast<const char*>(p + 1), std::min<size_t>(p[0], 31));
}

// The old data file's segments, only read: per segment a scan, told the places of a chunk's
// record blocks in their order, which reads them front to back in runs of up to 1 MB and skips
// what lies between them; and a reader whose reads all go straight to the file, for what is
// read where it lies (address pages and directories, index pages).
struct OldSegments {
    std::vector<std::unique_ptr<SegmentPlaceScan>> scans;
    std::vector<std::unique_ptr<AFastRead>> direct;
    std::vector<int32_t> ends;
    // The places of the blocks a pass visits (packed, sorted) and the bytes each takes: the plan
    // of the scans, kept here for as long as the scans may be asked.
    LargeBlockVector<uint64_t> places;
    LargeBlockVector<int32_t> sizes;
    // What sorting the places works in, kept from chunk to chunk.
    PlaceSortScratch sortScratch;
};

// Tells each segment's scan the places to come (the sorted places, with their sizes), so that
// its reads take the blocks and the small gaps between them and skip the rest.
void PlanScans(OldSegments& old) {
    for (size_t first = 0; first < old.places.size();) {
        const int32_t k = PlaceSegmentIndex(old.places[first]);
        size_t last = first;
        while (last < old.places.size() && PlaceSegmentIndex(old.places[last]) == k)
            ++last;
        if (size_t(k) < old.scans.size() && old.scans[size_t(k)])
            old.scans[size_t(k)]->Plan(
                std::span<const uint64_t>(old.places.data() + first, last - first),
                std::span<const int32_t>(old.sizes.data() + first, last - first));
        first = last;
    }
}

// The count bytes of a record block at offset of old segment k, valid until the next request of
// the segment; null when the file does not hold them (or after a failure of its file).
const uint8_t* ReadOld(OldSegments& old, int32_t k, int32_t offset, int32_t count) {
    if (k < 0 || size_t(k) >= old.scans.size() || !old.scans[size_t(k)]) return nullptr;
    if (offset < 0 || count < 0 || int64_t{offset} + count > old.ends[size_t(k)]) return nullptr;
    SegmentPlaceScan& scan = *old.scans[size_t(k)];
    const uint8_t* bytes = scan.Bytes(offset, count);
    return scan.GetError() == noErr ? bytes : nullptr;
}

// Reads count bytes at offset of old segment k where they lie; false when the file does not hold
// them.
bool ReadOldDirect(OldSegments& old, int32_t k, int32_t offset, void* out, int32_t count) {
    if (k < 0 || size_t(k) >= old.direct.size() || !old.direct[size_t(k)]) return false;
    if (offset < 0 || count < 0 || int64_t{offset} + count > old.ends[size_t(k)]) return false;
    // A mapped segment's bytes are copied from where they lie, without a read (a mapped scan
    // keeps no window that the request could disturb).
    if (size_t(k) < old.scans.size() && old.scans[size_t(k)] && old.scans[size_t(k)]->IsMapped()) {
        const uint8_t* bytes = old.scans[size_t(k)]->Bytes(offset, count);
        if (!bytes) return false;
        std::memcpy(out, bytes, size_t(count));
        return true;
    }
    AFastRead& r = *old.direct[size_t(k)];
    r.SetPosition(offset);
    return r.Read(out, count) == count && r.GetError() == noErr;
}

// The segment of the first reader that met a failure of the file system (0 when none did).
int32_t FailedReader(const OldSegments& old) {
    for (size_t k = 0; k < old.scans.size(); ++k)
        if (old.scans[k] && old.scans[k]->GetError() != noErr) return int32_t(k);
    for (size_t k = 0; k < old.direct.size(); ++k)
        if (old.direct[k] && old.direct[k]->GetError() != noErr) return int32_t(k);
    return 0;
}

// The first failure of the file system among the readers (a read past a file's end is none).
OSErr ReadersError(const OldSegments& old) {
    for (const auto& s : old.scans)
        if (s && s->GetError() != noErr) return s->GetError();
    for (const auto& r : old.direct)
        if (r && r->GetError() != noErr) return r->GetError();
    return noErr;
}

int32_t Load32(const uint8_t* p, bool native) {
    const uint32_t v = LoadU32Native(p);
    return int32_t(native ? v : ByteSwapped32(v));
}

// The address tables of the old file, read through the readers (never through the engine,
// which may lengthen a file it reads): a directory of page addresses (4 bytes each) and pages
// of entries of 8 bytes (address, size), in the file's order.
class OldAddressTable {
public:
    OldAddressTable(OldSegments& readers, bool native, int32_t entriesPerPage)
        : fReaders(readers), fNative(native), fPerPage(entriesPerPage) {}
    // Reads the directory of count page addresses; false when the file does not hold it.
    bool Open(DataAddress directory, int32_t count, int32_t segments) {
        fSegments = segments;
        fPages.clear();
        fPage = -1;
        if (count <= 0) return true;
        if (!IsValidDataAddress(directory, segments)) return false;
        std::vector<uint8_t> bytes(size_t(count) * 4);
        if (!ReadOldDirect(fReaders, DataAddressSegmentIndex(directory),
                           DataAddressOffset(directory), bytes.data(), int32_t(bytes.size())))
            return false;
        for (int32_t k = 0; k < count; ++k)
            fPages.push_back(Load32(bytes.data() + 4 * k, fNative));
        return true;
    }
    // Entry n of at most total entries: its address (0 when no page holds it) and size; false
    // when its page cannot be read.
    bool Entry(int32_t n, int32_t total, DataAddress* address, int32_t* size) {
        *address = 0;
        *size = 0;
        const int32_t page = n / fPerPage;
        if (page != fPage) {
            fPage = page;
            fEntries.clear();
            if (size_t(page) < fPages.size() && fPages[size_t(page)] > 0) {
                const DataAddress at = fPages[size_t(page)];
                const int32_t count = std::min(fPerPage, total - page * fPerPage);
                if (!IsValidDataAddress(at, fSegments)) return false;
                fEntries.assign(size_t(count) * 8, 0);
                const int32_t k = DataAddressSegmentIndex(at);
                if (size_t(k) < fReaders.scans.size() && fReaders.scans[size_t(k)])
                    fReaders.scans[size_t(k)]->ReadAhead(DataAddressOffset(at),
                                                         int64_t(fEntries.size()));
                if (!ReadOldDirect(fReaders, k, DataAddressOffset(at), fEntries.data(),
                                   int32_t(fEntries.size())))
                    return false;
            }
        }
        const size_t at = size_t(n % fPerPage) * 8;
        if (at + 8 > fEntries.size()) return true;
        *address = Load32(fEntries.data() + at, fNative);
        *size = Load32(fEntries.data() + at + 4, fNative);
        return true;
    }

private:
    OldSegments& fReaders;
    bool fNative;
    int32_t fPerPage;
    int32_t fSegments = 0;
    std::vector<DataAddress> fPages;
    int32_t fPage = -1;
    std::vector<uint8_t> fEntries;
};

// Blocks kept one after the other in one buffer (the blocks of a chunk of records, the images
// of an index's pages): appending sets no byte, and the buffer grows, moving what it holds,
// only past the room reserved. No memory is an answer, never an exception.
class ByteStore {
public:
    ByteStore() = default;
    ByteStore(const ByteStore&) = delete;
    ByteStore& operator=(const ByteStore&) = delete;
    ByteStore(ByteStore&& o) noexcept : fData(o.fData), fSize(o.fSize), fCapacity(o.fCapacity) {
        o.fData = nullptr;
        o.fSize = 0;
        o.fCapacity = 0;
    }
    ~ByteStore() { Free(); }
    void Clear() { fSize = 0; }
    // Room for n bytes in all; false without memory. From 2 MB on the bytes are a large block:
    // a chunk's tens of megabytes then cost a page fault per large page when first filled.
    bool Reserve(size_t n) {
        if (n <= fCapacity) return true;
        uint8_t* grown = nullptr;
        try {
            grown = LargeBlockAllocator<uint8_t>().allocate(n);
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (fSize > 0) std::memcpy(grown, fData, fSize);
        Free();
        fData = grown;
        fCapacity = n;
        return true;
    }
    // n bytes more (what they hold is to be written), their place in *at; null without memory.
    uint8_t* Append(size_t n, size_t* at) {
        if (n > fCapacity - fSize && !Reserve(std::max(fSize + n, 2 * fCapacity))) return nullptr;
        *at = fSize;
        fSize += n;
        return fData + *at;
    }
    // Gives back the bytes from at on.
    void Truncate(size_t at) { fSize = std::min(fSize, at); }
    uint8_t* At(size_t at) { return fData + at; }
    const uint8_t* At(size_t at) const { return fData + at; }

private:
    void Free() {
        if (fData) LargeBlockAllocator<uint8_t>().deallocate(fData, fCapacity);
        fData = nullptr;
        fCapacity = 0;
    }

    uint8_t* fData = nullptr;
    size_t fSize = 0;
    size_t fCapacity = 0;
};

// The record-number map of a table: bit r is set when old record r was copied, and each word
// of 64 bits has the count of records copied before it. Old record r takes the new number
// (records copied up to r) - 1, so a number that was not copied maps to the last new number
// given before it (-1 before the first). For 1.5 million slots that is 280 KB: the index keys,
// which take the numbers in key order, find it in the processor's cache, where an array of 4
// bytes a number (6 MB) missed it at almost every key.
class NumberMap {
public:
    void Reset(int32_t slots) {
        fSlots = std::max<int32_t>(slots, 0);
        fLive.assign((size_t(fSlots) + 63) / 64, 0);
        fBefore.assign(fLive.size(), 0);
    }
    int32_t Slots() const { return fSlots; }
    void Copied(int32_t r) { fLive[size_t(r) >> 6] |= uint64_t{1} << (r & 63); }
    // Once the table is copied: the counts before each word.
    void Count() {
        int32_t sum = 0;
        for (size_t k = 0; k < fLive.size(); ++k) {
            fBefore[k] = sum;
            sum += BitsSetIn(fLive[k]);
        }
    }
    // r from 0 to Slots() - 1.
    int32_t NewNumber(int32_t r) const {
        const size_t k = size_t(r) >> 6;
        const uint64_t upTo = fLive[k] & (~uint64_t{0} >> (63 - (r & 63)));
        return fBefore[k] + BitsSetIn(upTo) - 1;
    }

private:
    int32_t fSlots = 0;
    std::vector<uint64_t> fLive;
    std::vector<int32_t> fBefore;
};

// The data phase at work: the new file and its writers.
struct Work {
    DatabaseOpenState& database;
    DataFileContext& old;
    CompactionState& state;
    CompactionProgressProc progress;
    PrivateDataFile nf;
    OldSegments readers;
    std::vector<std::unique_ptr<AFastAppend>> writers;
    OSErr writeError = noErr;
    // The record-number map of each table.
    std::vector<NumberMap> maps;
    std::vector<int32_t> oldSlots;
    // Indexes to build again from their records once the new file is in use.
    std::vector<int32_t> rebuild;
    // The run of new space being handed out (Place).
    DataAddress runNext = kNoDataAddress;
    int32_t runLeft = 0;
    // Segments the copy may add to the new file when it runs out of room: with the structure's
    // 'SGGA' set, or while the command line names further segment paths (taken in order).
    bool grow = false;
    size_t nextPath = 0;
    // An addition that added none ends the additions.
    bool addedNone = false;
    // While the copy runs, the new file's segments are lengthened ahead in steps of this many
    // bytes (0: not yet, or no longer).
    int64_t lengthStep = 0;
    OSErr segmentError = noErr;

    // A compaction the user follows (the maintenance window): its failures are also alerts.
    bool interactive = false;

    Work(DatabaseOpenState& d, CompactionState& s, CompactionProgressProc p, bool i)
        : database(d), old(d.fData), state(s), progress(p), interactive(i) {}

    bool CommandLinePathsLeft() const {
        return database.fCommandLine && database.fCompacting &&
               nextPath < database.fSegmentPaths.size();
    }
    // Whether spec may be a new segment's place: none of the database's own files, not the new
    // file, its companion or a segment already added.
    bool FreePlace(const FSSpec& spec) const {
        if (spec.name[0] == 0 || CheckNewFileChoice(database, spec) != noErr) return false;
        FSSpec companion;
        BuildCompanionFileSpec(nf.fFinal, kDataCompanionExtension, &companion);
        if (SameFile(spec, nf.fFinal) || SameFile(spec, companion)) return false;
        for (const PrivateDataFile::AddedSegment& added : nf.fAdded)
            if (SameFile(spec, added.fFinal)) return false;
        return true;
    }
    // The place of the next segment: the command line's next path, else (with 'SGGA') the
    // segment rule's next free name in the folder of the new file's last segment. 0, -48 for
    // a place the new segment may not take, or -120 for a folder that is not there.
    OSErr NextSegmentPlace(FSSpec* out) {
        OSErr err = noErr;
        if (CommandLinePathsLeft()) {
            const std::string& path = database.fSegmentPaths[nextPath++];
            if (path.empty()) return dirNFErr;
            err = MakeFSSpecFromPath(path, out, false);
        } else {
            const FSSpec& last = nf.fAdded.empty() ? nf.fFinal : nf.fAdded.back().fFinal;
            std::vector<FSSpec> taken = {nf.fFinal};
            for (const PrivateDataFile::AddedSegment& added : nf.fAdded)
                taken.push_back(added.fFinal);
            std::string path;
            if (DefaultSegmentNameIn(database, FolderPathOfSpec(last), DataSegmentCount(nf.fDb),
                                     taken, path) != noErr)
                return dirNFErr;
            err = MakeFSSpecFromPath(path, out, false);
        }
        if (err != noErr && err != fnfErr) return err;
        return FreePlace(*out) ? OSErr(noErr) : kErrNameTaken;
    }
    // Adds a segment to the new file, with its writer; false when none was added (and
    // none will be from then on).
    bool AddSegment() {
        if (addedNone || DataSegmentCount(nf.fDb) >= kMaxDataSegments ||
            (!grow && !CommandLinePathsLeft())) {
            addedNone = true;
            return false;
        }
        FSSpec place;
        OSErr err = NextSegmentPlace(&place);
        if (err == noErr) err = AddPrivateSegment(nf, place, kCompactionFolderPrefix);
        if (err != noErr) {
            addedNone = true;
            segmentError = err;
            return false;
        }
        // The added segment has no size limit, as every segment added to a data file.
        DataSegment& added = nf.fDb.fSegments[DataSegmentCount(nf.fDb) - 1];
        AddWriter(added);
        if (lengthStep > 0) StartLengtheningAhead(added, lengthStep);
        return true;
    }
    // The writer of a new segment. The segment's fork is this copy's alone, written forward:
    // its writes go to the file layer's writing thread while the copy goes on; a failed one is
    // answered by a later write or by the flush that ends the new file, as every fork's is.
    void AddWriter(const DataSegment& s) {
        (void)KzQueueForkWrites(s.fFile);
        writers.emplace_back(new AFastAppend(s.fFile, s.fBlockSize, &writeError));
    }
    // An engine call on the new file that needs space (an address page): tried again once a
    // segment was added when it found none.
    template <typename Call> OSErr WithRoom(Call call) {
        gLastError = noErr;
        call();
        if (gLastError == kErrNoDataSpace && AddSegment()) {
            gLastError = noErr;
            call();
        }
        return OSErr(gLastError);
    }

    void Fail(OSErr err) {
        // The engine's "no room" is the file system's disk full to the caller.
        if (err == kErrNoDataSpace) err = dskFulErr;
        // A read of the old file that failed names the segment it read.
        if (!state.fFailure.IsSet() && err != noErr && ReadersError(readers) == err)
            NoteFailure(FileAction::kReadData, old.fSegments[size_t(FailedReader(readers))].fSpec,
                        err);
        if (state.fError == noErr) state.fError = err;
        state.fFailed = 1;
    }
    // The first failure's file: what was being done to which file.
    void NoteFailure(FileAction action, const FSSpec& spec, OSErr err) {
        if (state.fFailure.IsSet() || err == noErr) return;
        if (err == kErrNoDataSpace) err = dskFulErr;
        // A file that could not be made for want of room could not be written.
        if (action == FileAction::kMakeNewData && err == dskFulErr)
            action = FileAction::kWriteNewData;
        state.fFailure = MakeFileFailure(action, spec, err);
    }
    void FailOn(FileAction action, const FSSpec& spec, OSErr err) {
        NoteFailure(action, spec, err);
        Fail(err);
    }
    // Where segment k of the new file (0 for the file itself) goes.
    FSSpec NewSegmentPlace(int32_t k) const {
        const int32_t own = DataSegmentCount(nf.fDb) - int32_t(nf.fAdded.size());
        if (k <= 0 || k >= DataSegmentCount(nf.fDb)) return nf.fFinal;
        return k < own ? nf.fDb.fSegments[k].fSpec : nf.fAdded[size_t(k - own)].fFinal;
    }
    bool Going() const { return !state.fFailed; }
    bool Update(int32_t value, int32_t maximum) {
        if (Report(progress, kCompactionProgressUpdate, value, maximum, nullptr) !=
            kCompactionProgressGoOn) {
            state.fStopped = true;
            state.fFailed = 1;
            return false;
        }
        return true;
    }
    // Space of size bytes in the new file (in an added segment when the segments are full and
    // one may be added), -34 without room.
    DataAddress Allocate(int32_t size) {
        gLastError = noErr;
        DataAddress a = AllocateDataSpace(nf.fDb, size, 0, 0);
        if (a <= 0 && (gLastError == noErr || gLastError == kErrNoDataSpace) && AddSegment()) {
            gLastError = noErr;
            a = AllocateDataSpace(nf.fDb, size, 0, 0);
        }
        if (a <= 0) {
            // No room: disk full, or why the segment that would have given room was not added.
            FailOn(FileAction::kWriteNewData, nf.fFinal,
                   gLastError != noErr && gLastError != kErrNoDataSpace ? OSErr(gLastError)
                   : segmentError != noErr                              ? segmentError
                                                                        : OSErr(dskFulErr));
            return kNoDataAddress;
        }
        return a;
    }
    // Space for a copied record or index page. The new file is written front to back, so the
    // space is taken from the allocator in runs of kCopyRunBytes and handed out block by block
    // in order, where one allocation each would have placed the blocks too; what a run cannot
    // hand out is given back before the next run. -34 without room.
    DataAddress Place(int32_t size) {
        if (size <= 0) size = 1;
        if (runLeft > 0) {
            const int32_t k = DataAddressSegmentIndex(runNext);
            const int64_t rounded = WholeBlocks(size, k);
            if (rounded <= runLeft) {
                const DataAddress a = runNext;
                runNext = MakeDataAddress(int32_t(DataAddressOffset(a) + rounded), k + 1);
                runLeft -= int32_t(rounded);
                return a;
            }
        }
        ReleaseRun();
        const int32_t want = std::max(size, kCopyRunBytes);
        gLastError = noErr;
        const DataAddress run = AllocateDataSpace(nf.fDb, want, 0, 0);
        if (run <= 0) {
            // Without room for a whole run the record takes only its own space; another failure
            // ends the copy.
            if (gLastError != noErr && gLastError != kErrNoDataSpace) {
                FailOn(FileAction::kWriteNewData, nf.fFinal, OSErr(gLastError));
                return kNoDataAddress;
            }
            return Allocate(size);
        }
        runNext = run;
        runLeft = int32_t(WholeBlocks(want, DataAddressSegmentIndex(run)));
        return Place(size);
    }
    // n bytes rounded up to whole blocks of the new file's segment k.
    int64_t WholeBlocks(int64_t n, int32_t k) const {
        const int64_t block = std::max<int32_t>(nf.fDb.fSegments[k].fBlockSize, 1);
        return (n + block - 1) / block * block;
    }
    // Gives back the part of the current run not handed out.
    void ReleaseRun() {
        if (runLeft > 0) FreeDataSpace(nf.fDb, runNext, runLeft);
        runLeft = 0;
        runNext = kNoDataAddress;
    }
    // Makes sure the engine finds size bytes when it allocates next (an address page it adds):
    // the space is found as Allocate finds it, a segment added when needed, and given back.
    bool Reserve(int32_t size) {
        const DataAddress a = Allocate(size);
        if (a == kNoDataAddress) return false;
        FreeDataSpace(nf.fDb, a, size);
        return true;
    }
    // Writes bytes at the new address through the segment's writer.
    // Writes count bytes at a, then the more bytes after them; false when the copy failed.
    bool Put(DataAddress a, const uint8_t* bytes, int32_t count, const uint8_t* more = nullptr,
             int32_t moreCount = 0) {
        const int32_t k = DataAddressSegmentIndex(a);
        if (size_t(k) >= writers.size() || !writers[size_t(k)]) {
            Fail(ioErr);
            return false;
        }
        AFastAppend& w = *writers[size_t(k)];
        w.MoveTo(DataAddressOffset(a));
        if (w.Append(bytes, count) != count ||
            (moreCount > 0 && w.Append(more, moreCount) != moreCount) || w.GetError() != noErr) {
            FailOn(FileAction::kWriteNewData, NewSegmentPlace(k),
                   w.GetError() != noErr ? w.GetError() : OSErr(ioErr));
            return false;
        }
        return true;
    }
};

// The tables of the new file, each with the old entry's long at offset 26.
OSErr PrepareTables(Work& w, int32_t tables) {
    OSErr err = PrepareNewTables(w.nf.fDb, tables, std::vector<int32_t>(size_t(tables) + 1, 0));
    if (err != noErr) return err;
    auto* fresh = reinterpret_cast<uint8_t*>(*w.nf.fDb.fDirectory);
    const auto* old = reinterpret_cast<const uint8_t*>(*w.old.fDirectory);
    for (int32_t t = 1; t <= tables; ++t) {
        uint8_t* entry = fresh + TableDirectoryEntryOffset(t);
        const uint8_t* from = old + TableDirectoryEntryOffset(t);
        std::memcpy(entry + 26, from + 26, 4);
        if (!w.old.fNative) {
            std::swap(entry[26], entry[29]);
            std::swap(entry[27], entry[28]);
        }
    }
    // The old file's stamp, sort order and change counter go with the tables.
    TableDirectoryHeader oldHeader, header;
    LoadTableDirectoryHeader(old, &oldHeader);
    LoadTableDirectoryHeader(fresh, &header);
    header.fIdentityStamp = oldHeader.fIdentityStamp;
    header.fSortOrder = oldHeader.fSortOrder;
    header.fChangeHigh = oldHeader.fChangeHigh;
    header.fChangeLow = oldHeader.fChangeLow;
    StoreTableDirectoryHeader(header, fresh);
    return noErr;
}

// The new index table, every descriptor's pages and directory reset; a 2048-byte page
// directory of zeros for each index that is not deleted.
OSErr PrepareIndexes(Work& w) {
    const int32_t count =
        w.old.fIndexDescriptors ? IndexDescriptorCount(w.old.fIndexDescriptors) : 0;
    if (count <= 0) return noErr;
    DataFileContext& db = w.nf.fDb;
    db.fIndexDescriptors = NewHandleClear(Size(count) * kIndexDescriptorSize);
    if (!db.fIndexDescriptors) return memFullErr;
    const int32_t tableBytes =
        (count * kIndexDescriptorSize + kIndexTableUnit - 1) / kIndexTableUnit * kIndexTableUnit;
    gLastError = noErr;
    const DataAddress table = AllocateDataSpace(db, tableBytes, 0, 0);
    if (table <= 0) return gLastError != noErr ? OSErr(gLastError) : OSErr(dskFulErr);
    const std::vector<uint8_t> zeros(kIndexPageDirectorySize, 0);
    for (int32_t i = 1; i <= count; ++i) {
        IndexDescriptor d;
        std::memcpy(&d, GetIndexDescriptor(w.old.fIndexDescriptors, i), sizeof d);
        d.fPageCount = 0;
        d.fDirectory = 0;
        d.fCachedDirectory = 0;
        d.fCachedPages = 0;
        d.fUse = 0;
        if (!w.old.fNative) {
            // Built again from the records once the new file is in use.
            d.fRoot = -1;
            d.fFreeHead = -1;
        }
        if (d.fKeyType != kDeletedIndexKeyType) {
            gLastError = noErr;
            const DataAddress directory = AllocateDataSpace(db, kIndexPageDirectorySize, 0, 0);
            if (directory <= 0) return gLastError != noErr ? OSErr(gLastError) : OSErr(dskFulErr);
            OSErr err = SeekDataAddress(db, directory, 0);
            if (err == noErr)
                err = DataFileWrite(db, zeros.data(), kIndexPageDirectorySize, db.fCurrentFile);
            if (err != noErr) return err;
            d.fDirectory = directory;
            if (!w.old.fNative) w.rebuild.push_back(i);
        }
        d.fFlags = uint8_t(d.fFlags | kIndexDescriptorChanged | kIndexDirectoryChanged);
        std::memcpy(GetIndexDescriptor(db.fIndexDescriptors, i), &d, sizeof d);
    }
    auto* bytes = reinterpret_cast<uint8_t*>(*db.fDirectory);
    TableDirectoryHeader header;
    LoadTableDirectoryHeader(bytes, &header);
    header.fIndexTable = table;
    header.fIndexCount = int16_t(count);
    StoreTableDirectoryHeader(header, bytes);
    return noErr;
}

// A record of the chunk being copied: where its block is, and the block once read. A chunk
// holds one for each of up to kCopyChunkRecords numbers, so it is kept small: filling a
// chunk's records costs a page fault per large page.
struct ChunkRecord {
    // For a block of a mapped segment, where its data lies in the mapping (not copied).
    const uint8_t* mapped = nullptr;
    DataAddress address = 0;
    // The size of the block's space by the address table.
    int32_t size = 0;
    // Where the block (header, then data) lies in the chunk's bytes, once read.
    uint32_t at = 0;
    // The header's data length, checksum and date, once the block was read sound.
    int32_t length = 0;
    uint16_t checksum = 0;
    uint16_t date = 0;
    OSErr error = noErr;
    // Why a damaged block is (status 1).
    RecordBlockFault fault = RecordBlockFault::kNone;
    // What the read found: 0 read and sound, 1 damaged, 2 a read failure (error), 3 no block.
    uint8_t status : 7 = 3;
    // The read compared the image with the header's checksum in the host's order: the copy,
    // whose image is the same, takes that checksum.
    uint8_t checksumChecked : 1 = 0;
};
static_assert(sizeof(ChunkRecord) <= 32, "a chunk's records stay small");

// The bytes of a record page block in the engine's cache that holds entries up to h: the next
// multiple of 512 at least 8 x (h + 2) + 3 (a dirty word, then the entries).
constexpr int32_t GrownRecordPageBlock(int32_t h) {
    return (8 * (h + 2) + 3 + 511) & ~511;
}

// The new table's address page being filled, in number order. The engine adds each page (its
// space, the directory's entry, the table's page count) when the page's first number is
// recorded through it; the other entries go into this array, and the page is written whole
// once it is full or the table is done. Its bytes are those the engine's cached page would have
// written: the block grows as the engine grows it (12 bytes for one entry, then steps of 512),
// the entries past the last one hold -1, at most 32,768 bytes. The engine's cached copy holds
// only the first entry, which its flush writes again with the same bytes.
struct NewAddressPage {
    DataAddress at = kNoDataAddress;
    int32_t entries = 0;
    int32_t block = 0;
    std::vector<uint8_t> bytes;
};

// The copy of one table's records: the old table's entry and address table, the number map,
// the next new number and its address page, and the chunk's bytes.
struct TableCopy {
    Work& w;
    const int32_t t;
    TableDirectoryEntry entry;
    int32_t slots = 0;
    OldAddressTable addresses;
    int32_t next = 0;
    // The first number whose address entry could not be read (-1 none), and why.
    int32_t entryFailure = -1;
    OSErr entryError = noErr;
    NewAddressPage page;
    // The blocks of the chunk being copied, one after the other (ChunkRecord::at), and what the
    // address table's sizes say they take.
    ByteStore bytes;
    int64_t chunkBytes = 0;

    TableCopy(Work& work, int32_t table)
        : w(work), t(table), addresses(work.readers, work.old.fNative, kRecordEntriesPerPage) {}
    NumberMap& Map() { return w.maps[size_t(t)]; }
};

// The old table's entry read and checked, the number map made, the progress titled with the
// table's name; false when the copy failed.
bool StartTableCopy(TableCopy& c) {
    Work& w = c.w;
    if (!GetTableDirectoryEntry(w.old, c.t, &c.entry)) {
        w.Fail(kErrDamagedRecordAddress);
        return false;
    }
    // A count the address tables cannot hold is damage, before anything is allocated for it.
    if (c.entry.fRecordSlots > kMaxRecordNumbers || c.entry.fAddressPageCount < 0 ||
        c.entry.fAddressPageCount > kMaxAddressPages) {
        w.Fail(kErrDamagedRecordAddress);
        return false;
    }
    c.slots = std::max<int32_t>(0, c.entry.fRecordSlots);
    c.Map().Reset(c.slots);
    w.oldSlots[size_t(c.t)] = c.slots;
    Str255 title;
    GetIndStringCached(title, kCompactionProgressList, kCompactionTableTitleItem);
    Append(title, TableNameOf(w.old, c.t));
    Report(w.progress, kCompactionProgressTitle, 0, c.slots, title);
    // While the copy runs the new table has the old one's slots, which no new number reaches;
    // its own count is set once it is complete.
    TableDirectoryEntry fresh;
    GetTableDirectoryEntry(w.nf.fDb, c.t, &fresh);
    fresh.fRecordSlots = c.slots;
    // Table t is one of the new file's directory
    (void)SetTableDirectoryEntry(w.nf.fDb, c.t, fresh);
    if (c.slots > 0 && !c.addresses.Open(c.entry.fAddressDirectory, c.entry.fAddressPageCount,
                                         DataSegmentCount(w.old))) {
        const OSErr readErr = ReadersError(w.readers);
        w.Fail(readErr != noErr ? readErr : kErrDamagedRecordAddress);
        return false;
    }
    return true;
}

// The chunk that starts at number base: up to kCopyChunkRecords numbers, or fewer when their
// blocks would hold more than kCopyChunkBytes (by the address table's sizes), with the places
// of those that have a block. Answers the number after the chunk; an address entry that cannot
// be read ends the chunk there (entryFailure).
int32_t ReadChunkAddresses(TableCopy& c, int32_t base, LargeBlockVector<ChunkRecord>& chunk) {
    LargeBlockVector<uint64_t>& order = c.w.readers.places;
    chunk.clear();
    order.clear();
    // Room for the chunk's numbers at once: grown entry by entry, the vectors would move their
    // tens of megabytes into fresh pages several times. Without that much memory they grow as
    // they fill.
    const size_t numbers = size_t(std::min(c.slots - base, kCopyChunkRecords));
    try {
        chunk.reserve(numbers);
        order.reserve(numbers);
    } catch (const std::bad_alloc&) {
    }
    int64_t bytes = 0;
    int32_t end = base;
    while (end < c.slots && end - base < kCopyChunkRecords &&
           (end == base || bytes < kCopyChunkBytes)) {
        ChunkRecord record;
        int32_t size = 0;
        if (!c.addresses.Entry(end, c.slots, &record.address, &size)) {
            c.entryFailure = end;
            const OSErr readErr = ReadersError(c.w.readers);
            c.entryError = readErr != noErr ? readErr : kErrDamagedRecordAddress;
            break;
        }
        if (record.address > 0) {
            order.push_back(PackPlace(record.address, end - base));
            bytes += std::max<int32_t>(size, 0);
            record.size = size;
        }
        chunk.push_back(std::move(record));
        ++end;
    }
    c.chunkBytes = bytes;
    return end;
}

// Reads the block of record r of table t, header then data, and tests that it holds that
// record: as the record reader tests it (tag, key, length, checksum), and a block without a
// checksum by its field table as the check does. The copy gets a fresh checksum, which would
// make damage copied into it undetectable.
void ReadRecordBlock(Work& w, ChunkRecord& c, int32_t t, int32_t r, ByteStore& bytes) {
    const DataAddress a = c.address;
    const int32_t k = DataAddressSegmentIndex(a);
    const int32_t offset = DataAddressOffset(a);
    bool held = false;
    const auto failed = [&](bool readFailure) {
        const OSErr readErr =
            readFailure && size_t(k) < w.readers.scans.size() && w.readers.scans[size_t(k)]
                ? w.readers.scans[size_t(k)]->GetError()
                : OSErr(noErr);
        c.status = readErr != noErr ? 2 : 1;
        c.error = readErr;
        // The chunk's bytes give back this block's, never those of the blocks before it.
        if (held) bytes.Truncate(c.at);
    };
    uint8_t head[kRecordBlockHeaderSize];
    const bool valid = IsValidDataAddress(a, DataSegmentCount(w.old));
    // The block's space by the address table, which the scan reads for it anyway, is asked for
    // in one request when the file holds it: the header and, mostly, the data with it.
    const uint8_t* space = nullptr;
    if (valid && c.size >= kRecordBlockHeaderSize && c.size <= kPlaceScanRunBytes &&
        int64_t{offset} + c.size <= w.readers.ends[size_t(k)])
        space = ReadOld(w.readers, k, offset, c.size);
    const uint8_t* headBytes = space   ? space
                               : valid ? ReadOld(w.readers, k, offset, kRecordBlockHeaderSize)
                                       : nullptr;
    if (!headBytes) return failed(true);
    std::memcpy(head, headBytes, kRecordBlockHeaderSize);
    const int64_t room = int64_t{w.readers.ends[size_t(k)]} - offset;
    RecordBlockOrder blockOrder = RecordBlockOrder::kNone;
    RecordBlockHeader h;
    c.fault = TestRecordBlockHeader(head, r, t, room, w.old.fNative, RecordBlockKeyTest::kMustMatch,
                                    &blockOrder, &h);
    if (c.fault != RecordBlockFault::kNone) return failed(false);
    // The bytes of a mapped segment stay where they lie until the copy ends: the data of the
    // host's order is tested and written from there. Others are read into the chunk's bytes (a
    // scan's bytes last only until its next request; an image of the other order is converted
    // where it lies).
    const bool inPlace =
        w.readers.scans[size_t(k)]->IsMapped() && blockOrder != RecordBlockOrder::kOther;
    uint8_t* block = nullptr;
    if (!inPlace) {
        const size_t count = size_t(h.fLength) + kRecordBlockHeaderSize;
        size_t at = 0;
        block = bytes.Append(count, &at);
        // A place in the chunk's bytes past 4 GB is as much memory as there is.
        if (block && at > UINT32_MAX - count) {
            bytes.Truncate(at);
            block = nullptr;
        }
        c.at = uint32_t(at);
        if (!block) {
            c.status = 2;
            c.error = memFullErr;
            return;
        }
        held = true;
    }
    const uint8_t* dataBytes =
        space && int64_t{h.fLength} + kRecordBlockHeaderSize <= c.size
            ? space + kRecordBlockHeaderSize
            : ReadOld(w.readers, k, offset + kRecordBlockHeaderSize, h.fLength);
    if (!dataBytes) return failed(true);
    // Bytes of the host's order are only read where they lie; only a copy is converted.
    uint8_t* copy = nullptr;
    if (inPlace) {
        c.mapped = dataBytes;
    } else {
        copy = block + kRecordBlockHeaderSize;
        std::memcpy(copy, dataBytes, size_t(h.fLength));
    }
    const uint8_t* data = copy ? copy : dataBytes;
    const uint16_t storedTag = LoadU16Native(head);
    if (!RecordBlockTagIsChecked(storedTag) && !PlainRecordBodyIsSound(data, h.fLength, blockOrder))
        c.fault = RecordBlockFault::kImage;
    if (c.fault == RecordBlockFault::kNone)
        c.fault = copy ? TestRecordBlockImage(storedTag, copy, h, blockOrder)
                       : TestRecordBlockChecksum(storedTag, data, h, blockOrder);
    if (c.fault != RecordBlockFault::kNone) return failed(false);
    c.checksumChecked = RecordBlockTagIsChecked(storedTag) && blockOrder == RecordBlockOrder::kHost;
    c.length = h.fLength;
    c.checksum = h.fChecksum;
    c.date = h.fDate;
    c.status = 0;
}

// The chunk's blocks read in the order of their places in the old file: a table's blocks lie
// near their numbers' order but not in it, and the segment readers then go through the file
// front to back.
void ReadChunkRecords(TableCopy& c, int32_t base, LargeBlockVector<ChunkRecord>& chunk) {
    OldSegments& old = c.w.readers;
    LargeBlockVector<uint64_t>& order = old.places;
    SortPlaces(order, old.sortScratch);
    old.sizes.resize(order.size());
    for (size_t j = 0; j < order.size(); ++j)
        old.sizes[j] = chunk[size_t(PlaceItem(order[j]))].size;
    PlanScans(old);
    c.bytes.Clear();
    // Room for the blocks as the sizes count them (a crafted size asks for no more than a chunk;
    // without that much memory the blocks take what they need one by one).
    (void)c.bytes.Reserve(
        size_t(std::min<int64_t>(c.chunkBytes, kCopyChunkBytes + kIndexImageLargest)));
    for (uint64_t place : order) {
        const int32_t n = PlaceItem(place);
        ReadRecordBlock(c.w, chunk[size_t(n)], c.t, base + n, c.bytes);
    }
}

// A damaged record ends the compaction, naming its table, number, cause and file: its number
// would otherwise be given to another record.
void FailOnDamagedRecord(Work& w, int32_t t, int32_t r, const ChunkRecord& c) {
    w.state.fDamagedTable = int16_t(t);
    w.state.fDamagedRecord = r;
    w.state.fDamagedTableName = TableNameOf(w.old, t);
    w.state.fDamagedCause = c.fault != RecordBlockFault::kNone
                                ? RecordBlockFaultText(c.fault)
                                : "its block lies outside the data file";
    // The file that holds the block (the data file or one of its segments).
    const int32_t k = DataAddressSegmentIndex(c.address);
    if (!IsValidDataAddress(c.address, DataSegmentCount(w.old)) ||
        !PathOfFileSpec(w.old.fSegments[k].fSpec, &w.state.fDamagedFile))
        PathOfFileSpec(w.old.fSegments[0].fSpec, &w.state.fDamagedFile);
    w.Fail(kErrDamagedRecord);
    // The command line's run says it all in its last line: nothing was registered.
    if (!w.database.fCommandLine)
        StorageAlertServices().ErrorAlertRecordAction(kAlertContextAllocation, kErrDamagedRecord,
                                                      int16_t(t), r);
}

// Writes the address page being filled, if any; false when the copy failed.
bool WriteAddressPage(TableCopy& c) {
    NewAddressPage& page = c.page;
    if (page.entries == 0) return true;
    const int32_t count = std::min((page.block - 4) / 8 * 8, kRecordAddressPageSize);
    page.entries = 0;
    return c.w.Put(page.at, page.bytes.data(), count);
}

// The address of new number n: the first number of an address page is recorded through the
// engine, which adds the page (with room found for it as for a record); every number's entry
// goes into the page's array. False when the copy failed.
bool RecordNewAddress(TableCopy& c, int32_t n, DataAddress placed, int32_t size) {
    Work& w = c.w;
    NewAddressPage& page = c.page;
    const int32_t h = n % kRecordEntriesPerPage;
    if (h == 0) {
        if (!w.Reserve(kRecordAddressPageSize)) return false;
        OSErr err = w.WithRoom([&] { SetRecordAddress(w.nf.fDb, n, int16_t(c.t), placed, size); });
        if (err == noErr)
            err = PeekRecordAddressPagePlace(w.nf.fDb, int16_t(c.t), n / kRecordEntriesPerPage,
                                             &page.at);
        if (err != noErr) {
            w.Fail(err);
            return false;
        }
        page.bytes.assign(size_t(kRecordAddressPageSize), 0xFF);
        page.block = 12;
    } else if (h >= (page.block - 4) / 8) {
        page.block = GrownRecordPageBlock(h);
    }
    uint8_t* e = page.bytes.data() + size_t(h) * 8;
    const bool native = w.nf.fDb.fNative;
    Store32Native(e, native ? uint32_t(placed) : ByteSwapped32(uint32_t(placed)));
    Store32Native(e + 4, native ? uint32_t(size) : ByteSwapped32(uint32_t(size)));
    page.entries = h + 1;
    return page.entries < kRecordEntriesPerPage || WriteAddressPage(c);
}

// A sound record written into the new file under the next new number: its space, its number's
// address, the block with its new key and checksum. False when the copy failed.
bool WriteRecord(TableCopy& c, ChunkRecord& record) {
    Work& w = c.w;
    uint8_t head[kRecordBlockHeaderSize];
    uint8_t* block = record.mapped ? head : c.bytes.At(record.at);
    const uint8_t* data = record.mapped ? record.mapped : block + kRecordBlockHeaderSize;
    const int32_t size = record.length + kRecordBlockHeaderSize;
    const DataAddress placed = w.Place(size);
    if (placed == kNoDataAddress) return false;
    const int32_t number = c.next++;
    if (!RecordNewAddress(c, number, placed, size)) return false;
    Store16Native(block, kRecordTagWritten);
    Store16Native(block + 2, record.checksumChecked ? record.checksum
                                                    : RecordImageChecksum(data, record.length,
                                                                          RecordBlockOrder::kHost));
    Store16Native(block + 4, record.date);
    Store32Native(block + 6, RecordBlockKey(number, c.t));
    Store32Native(block + 10, uint32_t(record.length));
    if (record.mapped ? !w.Put(placed, head, kRecordBlockHeaderSize, data, record.length)
                      : !w.Put(placed, block, size))
        return false;
    ++w.state.fRecordsCopied;
    return true;
}

// The chunk's records in number order, from base to end (and the number whose address entry
// could not be read, which fails the copy there).
void WriteChunkRecords(TableCopy& c, int32_t base, int32_t end,
                       LargeBlockVector<ChunkRecord>& chunk) {
    Work& w = c.w;
    NumberMap& map = c.Map();
    for (int32_t r = base; r < end + (c.entryFailure == end ? 1 : 0) && w.Going(); ++r) {
        if (!w.Update(r + 1, c.slots)) break;
        if (r == c.entryFailure) {
            w.Fail(c.entryError);
            break;
        }
        ChunkRecord& record = chunk[size_t(r - base)];
        if (record.status == 2) {
            w.Fail(record.error);
            break;
        }
        if (record.status == 1) {
            FailOnDamagedRecord(w, c.t, r, record);
            break;
        }
        if (record.status == 0) {
            if (!WriteRecord(c, record)) break;
            map.Copied(r);
        }
    }
}

// The new table's counts once its records are in: fewer live records than the old table
// counts means lost address entries (a zeroed or cut address page reads as free slots). The
// copy would drop those records without a word, so it fails; a repair of the old file comes
// first.
void FinishTableCopy(TableCopy& c) {
    Work& w = c.w;
    c.Map().Count();
    if (w.Going()) WriteAddressPage(c);
    if (w.Going() && c.next < c.entry.fRecordCount) {
        w.state.fDamagedTable = int16_t(c.t);
        w.state.fDamagedRecord = -1;
        w.Fail(kErrDamagedRecordAddress);
    }
    TableDirectoryEntry fresh;
    GetTableDirectoryEntry(w.nf.fDb, c.t, &fresh);
    fresh.fRecordSlots = c.next;
    fresh.fRecordCount = c.next;
    fresh.fFreeChainHead = kFreeChainEnd;
    // Table t is one of the new file's directory
    (void)SetTableDirectoryEntry(w.nf.fDb, c.t, fresh);
}

// The records of table t, in chunks of consecutive numbers: a chunk's blocks are read in the
// order of their places in the old file and written in number order.
void CopyTable(Work& w, int32_t t) {
    TableCopy c(w, t);
    if (!StartTableCopy(c)) return;
    LargeBlockVector<ChunkRecord> chunk;
    for (int32_t base = 0; base < c.slots && w.Going() && c.entryFailure < 0;) {
        const int32_t end = ReadChunkAddresses(c, base, chunk);
        ReadChunkRecords(c, base, chunk);
        WriteChunkRecords(c, base, end, chunk);
        base = end;
    }
    FinishTableCopy(c);
}

// An index page being copied: its number, and its old address and space (once copied, its new
// ones; -1 and 0 when it was not).
struct PageCopy {
    int32_t page;
    DataAddress address;
    int32_t size;
};

// The images of one index's pages, read once in the order of their places (an index's pages lie
// all over the file) and kept for the check of its keys' order, which takes them in the tree's
// order, and for the copy: of each page, what the file holds of its recorded space. The pages
// are read exactly, those less than kIndexImageGap apart together: they lie far apart, and the
// scans' reads from page boundaries would read a page and a half for each. A page that is not
// kept (one larger than kIndexImageLargest, past kIndexImagesBytes, or whose read failed) is
// read where it lies when it is needed.
struct IndexImages {
    ByteStore bytes;
    // Per page (as in the copies): where its bytes start and how many are kept (-1 none).
    std::vector<int64_t> at;
    std::vector<int32_t> held;
    // Per page: the key-order walk took its kept image, which it tests as the copy would
    // (CheckIndexPageImage with the same image, space, capacity and page count) before it uses
    // it; once the walk found the whole tree in order, every such page passed that test.
    std::vector<uint8_t> viewed;
    bool walkedInOrder = false;
};

void LoadIndexImages(Work& w, const std::vector<PageCopy>& copies, IndexImages& images) {
    images.bytes.Clear();
    images.at.assign(copies.size(), -1);
    images.held.assign(copies.size(), -1);
    images.viewed.assign(copies.size(), 0);
    images.walkedInOrder = false;
    std::vector<uint64_t> order;
    for (size_t j = 0; j < copies.size(); ++j) {
        const PageCopy& c = copies[j];
        if (c.address > 0 && IsValidDataAddress(c.address, DataSegmentCount(w.old)) && c.size > 0 &&
            c.size <= kIndexImageLargest &&
            DataAddressOffset(c.address) <
                w.readers.ends[size_t(DataAddressSegmentIndex(c.address))])
            order.push_back(PackPlace(c.address, int32_t(j)));
    }
    SortPlaces(order);
    const auto held = [&](uint64_t place) {
        return int32_t(std::min<int64_t>(copies[size_t(PlaceItem(place))].size,
                                         w.readers.ends[size_t(PlaceSegmentIndex(place))] -
                                             PlaceOffset(place)));
    };
    // Runs of pages of one segment, each less than the gap after the bytes before it: first,
    // the bytes they take in all.
    struct Run {
        size_t first, last;
        int64_t from, to;
    };
    std::vector<Run> runs;
    int64_t room = 0;
    for (size_t first = 0; first < order.size();) {
        const int32_t k = PlaceSegmentIndex(order[first]);
        const int64_t from = PlaceOffset(order[first]);
        int64_t to = from + held(order[first]);
        size_t last = first + 1;
        for (; last < order.size(); ++last) {
            const int64_t offset = PlaceOffset(order[last]);
            const int64_t end = std::max(to, offset + held(order[last]));
            if (PlaceSegmentIndex(order[last]) != k || offset > to + kIndexImageGap ||
                end - from > kIndexImageRun)
                break;
            to = end;
        }
        if (room + (to - from) <= kIndexImagesBytes) {
            runs.push_back({first, last, from, to});
            room += to - from;
        }
        first = last;
    }
    if (!images.bytes.Reserve(size_t(room))) return;
    // A mapped segment's system reads the runs meanwhile, the pages and nothing between them.
    for (const Run& run : runs) {
        const size_t k = size_t(PlaceSegmentIndex(order[run.first]));
        if (k < w.readers.scans.size() && w.readers.scans[k])
            w.readers.scans[k]->ReadAhead(run.from, run.to - run.from);
    }
    for (const Run& run : runs) {
        size_t base = 0;
        uint8_t* into = images.bytes.Append(size_t(run.to - run.from), &base);
        if (!into) break;
        if (!ReadOldDirect(w.readers, PlaceSegmentIndex(order[run.first]), int32_t(run.from), into,
                           int32_t(run.to - run.from))) {
            images.bytes.Truncate(base);
            continue;
        }
        // A page whose bytes overlap those of the page before it is read where it lies: the
        // copy translates a kept image in place, which must belong to that page alone.
        int64_t keptEnd = run.from;
        for (size_t n = run.first; n < run.last; ++n) {
            const size_t j = size_t(PlaceItem(order[n]));
            const int64_t offset = PlaceOffset(order[n]);
            if (offset < keptEnd) continue;
            images.at[j] = int64_t(base) + (offset - run.from);
            images.held[j] = held(order[n]);
            keptEnd = offset + images.held[j];
        }
    }
}

// Reads count bytes of page j (at its old address a, valid) from its start: from its kept image,
// else where it lies; false when the file does not hold them.
bool ReadIndexPage(Work& w, const IndexImages& images, size_t j, DataAddress a, int32_t count,
                   uint8_t* out) {
    if (j < images.at.size() && images.at[j] >= 0 && count <= images.held[j]) {
        std::memcpy(out, images.bytes.At(size_t(images.at[j])), size_t(count));
        return true;
    }
    return ReadOldDirect(w.readers, DataAddressSegmentIndex(a), DataAddressOffset(a), out, count);
}

// Whether the keys of index i stand in order through its whole tree (pages[p] holds page p's old
// address and space): pages that are each sound may still hold their keys out of order, and a
// copy would keep searches missing records. Only a file in the host's order has its pages
// copied.
bool IndexKeysInOrder(Work& w, const IndexDescriptor& old, int32_t i,
                      const std::vector<PageCopy>& pages, IndexImages& images, int32_t capacity) {
    IndexImageTree tree;
    tree.fIndex = int16_t(i);
    tree.fKeyType = old.fKeyType;
    tree.fCapacity = capacity;
    tree.fPageCount = old.fPageCount;
    tree.fRoot = old.fRoot;
    tree.fNative = w.old.fNative;
    tree.fRead = [&](int32_t p, std::vector<uint8_t>& image, int32_t& space) {
        if (p < 0 || size_t(p) >= pages.size()) return false;
        const DataAddress a = pages[size_t(p)].address;
        space = pages[size_t(p)].size;
        uint8_t words[4];
        if (!IsValidDataAddress(a, DataSegmentCount(w.old)) ||
            !ReadIndexPage(w, images, size_t(p), a, 4, words))
            return false;
        const int32_t bytesUsed = int16_t(LoadU16Native(words));
        const int32_t keys = int16_t(LoadU16Native(words + 2));
        const int64_t total = int64_t{bytesUsed} + int64_t{keys} * 4 + 8;
        if (bytesUsed < 0 || keys < 0 || total > space) return false;
        image.resize(size_t(total));
        return ReadIndexPage(w, images, size_t(p), a, int32_t(total), image.data());
    };
    // A page whose image is kept whole is read where it lies; any other goes through fRead,
    // which meets the same tests first.
    tree.fView = [&](int32_t p, int32_t& bytes, int32_t& space) -> const uint8_t* {
        if (p < 0 || size_t(p) >= pages.size()) return nullptr;
        const size_t j = size_t(p);
        space = pages[j].size;
        if (!IsValidDataAddress(pages[j].address, DataSegmentCount(w.old)) ||
            j >= images.at.size() || images.at[j] < 0 || images.held[j] < 4)
            return nullptr;
        const uint8_t* image = images.bytes.At(size_t(images.at[j]));
        const int32_t bytesUsed = int16_t(LoadU16Native(image));
        const int32_t keys = int16_t(LoadU16Native(image + 2));
        const int64_t total = int64_t{bytesUsed} + int64_t{keys} * 4 + 8;
        if (bytesUsed < 0 || keys < 0 || total > space || total > images.held[j]) return nullptr;
        bytes = int32_t(total);
        images.viewed[j] = 1;
        return image;
    };
    // A leaf whose kept image passes the page rules is checked by its summary, its keys compared
    // where they lie; any other page goes through fView and fRead, which test it again.
    IndexLeafSummary leaf;
    tree.fLeaf = [&](int32_t p) -> const IndexLeafSummary* {
        int32_t bytes = 0, space = 0;
        const uint8_t* image = tree.fView(p, bytes, space);
        if (!image || CheckIndexPageImage(image, bytes, tree.fNative, tree.fKeyType, tree.fCapacity,
                                          tree.fPageCount, space) != noErr)
            return nullptr;
        return SummarizeIndexLeafImage(image, tree.fNative, tree.fKeyType, &leaf) ? &leaf : nullptr;
    };
    IndexTreeRuleBreak found;
    images.walkedInOrder = CheckIndexKeyOrder(w.old, tree, &found);
    return images.walkedInOrder;
}

// The progress titled with the index's number.
void TitleIndexProgress(Work& w, int32_t i, int32_t pages) {
    Str255 title, part;
    GetIndStringCached(title, kCompactionProgressList, kCompactionTableTitleItem);
    GetIndStringCached(part, kCompactionIndexTitleList, kCompactionIndexTitleItem);
    Append(title, part + 1, part[0]);
    Append(title, std::to_string(i));
    Report(w.progress, kCompactionProgressTitle, 0, pages, title);
}

// The old addresses of the index's pages, in page order. A directory or an entry that cannot
// be read drops the index (it is built again); false when the file system failed.
bool ReadIndexPageAddresses(Work& w, const IndexDescriptor& old, int32_t pages,
                            std::vector<PageCopy>& copies, bool* dropped) {
    OldAddressTable addresses(w.readers, w.old.fNative, kIndexEntriesPerPage);
    if (pages > 0 &&
        !addresses.Open(old.fDirectory, kIndexDirectorySize / 4, DataSegmentCount(w.old))) {
        if (ReadersError(w.readers) != noErr) {
            w.Fail(ReadersError(w.readers));
            return false;
        }
        *dropped = true;
        return true;
    }
    copies.reserve(size_t(pages));
    for (int32_t p = 0; p < pages; ++p) {
        DataAddress a = kAddressError;
        int32_t size = 0;
        if (!addresses.Entry(p, pages, &a, &size)) {
            if (ReadersError(w.readers) != noErr) {
                w.Fail(ReadersError(w.readers));
                return false;
            }
            *dropped = true;
            break;
        }
        copies.push_back({p, a, size});
    }
    return true;
}

// What became of one page.
enum class PageOutcome : uint8_t { kCopied, kDropped, kEnded };

// Copies one page: read and checked inside the page and its recorded space, every key's record
// number translated through the table's map, written to new space. A page that is not sound is
// dropped; a failure ends the copy. A page whose image is kept whole is translated where it lies
// (its image is not needed after its copy), any other in the buffer image.
PageOutcome CopyIndexPage(Work& w, const IndexDescriptor& old, const NumberMap* map,
                          int32_t capacity, int32_t pages, PageCopy& c, IndexImages& images,
                          size_t j, std::vector<uint8_t>& image) {
    const DataAddress a = c.address;
    const int32_t size = c.size;
    c.address = -1;
    c.size = 0;
    uint8_t words[4];
    int32_t bytesUsed = -1, keys = -1;
    if (IsValidDataAddress(a, DataSegmentCount(w.old)) &&
        ReadIndexPage(w, images, j, a, 4, words)) {
        bytesUsed = int16_t(LoadU16Native(words));
        keys = int16_t(LoadU16Native(words + 2));
    }
    const int64_t total = int64_t{bytesUsed} + int64_t{keys} * 4 + 8;
    bool sound = keys >= 1 && keys <= std::min(kMaxIndexKeys, capacity) && bytesUsed > 0 &&
                 total <= size && size > 0;
    uint8_t* page = nullptr;
    if (sound) {
        if (j < images.at.size() && images.at[j] >= 0 && total <= images.held[j]) {
            page = images.bytes.At(size_t(images.at[j]));
        } else {
            // The read sets every byte: the buffer is only sized, not cleared.
            image.resize(size_t(total));
            if (ReadIndexPage(w, images, j, a, int32_t(total), image.data())) page = image.data();
        }
        // A page the walk of a tree in order tested from the same kept image is not tested again.
        const bool tested = images.walkedInOrder && j < images.viewed.size() && images.viewed[j] &&
                            page != image.data();
        sound = page && (tested || CheckIndexPageImage(page, int32_t(total), true, old.fKeyType,
                                                       capacity, pages, size) == noErr);
    }
    // Every key's record number lies inside the page (an entry at e times the fixed size, or at
    // the offset the page's table gives).
    const int32_t fixed = IndexFixedEntrySize(old.fKeyType);
    const uint8_t* offsets = page ? page + 8 + bytesUsed : nullptr;
    for (int32_t e = 0; sound && e < keys; ++e) {
        const int32_t at = fixed > 0 ? e * fixed : LoadS32Native(offsets + 4 * e);
        sound = at >= 0 && int64_t{at} + 8 <= bytesUsed;
    }
    if (!sound && ReadersError(w.readers) != noErr) {
        w.Fail(ReadersError(w.readers));
        return PageOutcome::kEnded;
    }
    if (!sound) return PageOutcome::kDropped;
    if (map) {
        const int32_t slots = map->Slots();
        for (int32_t e = 0; e < keys; ++e) {
            uint8_t* rec = page + 8 + (fixed > 0 ? e * fixed : LoadS32Native(offsets + 4 * e));
            const int32_t r = LoadS32Native(rec);
            if (r >= 0 && r < slots) Store32Native(rec, uint32_t(map->NewNumber(r)));
        }
    }
    const DataAddress placed = w.Place(int32_t(total));
    if (placed == kNoDataAddress) return PageOutcome::kEnded;
    if (!w.Put(placed, page, int32_t(total))) return PageOutcome::kEnded;
    c.address = placed;
    c.size = int32_t((total + kIndexPageUnit - 1) / kIndexPageUnit * kIndexPageUnit);
    ++w.state.fIndexPagesCopied;
    return PageOutcome::kCopied;
}

// The pages copied in the order of their places in the old file, so that the segment readers
// go through the file front to back (pages in page order lie all over it). True when a page
// was dropped.
bool CopyIndexPages(Work& w, const IndexDescriptor& old, const NumberMap* map, int32_t capacity,
                    int32_t pages, std::vector<PageCopy>& copies, IndexImages& images) {
    std::vector<size_t> order(copies.size());
    for (size_t n = 0; n < order.size(); ++n)
        order[n] = n;
    const auto place = [&](size_t n) {
        const DataAddress a = copies[n].address;
        return a > 0 ? int64_t{DataAddressSegmentIndex(a)} << 32 | uint32_t(DataAddressOffset(a))
                     : int64_t{-1};
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t x, size_t y) { return place(x) < place(y); });
    bool dropped = false;
    std::vector<uint8_t> image;
    int32_t done = 0;
    for (size_t n : order) {
        if (!w.Going() || !w.Update(++done, pages)) break;
        if (copies[n].address <= 0) continue;
        const PageOutcome outcome =
            CopyIndexPage(w, old, map, capacity, pages, copies[n], images, n, image);
        if (outcome == PageOutcome::kEnded) break;
        if (outcome == PageOutcome::kDropped) dropped = true;
    }
    return dropped;
}

// The new addresses recorded in page order. The first page of each page-address page goes
// through the engine, which adds that page; the rest of its pages are stored in the engine's
// copy of it at once (or, when they cannot be, one by one as the first).
void RecordIndexPageAddresses(Work& w, int32_t i, const std::vector<PageCopy>& copies) {
    std::vector<int32_t> entries;
    for (size_t n = 0; n < copies.size();) {
        if (!w.Going()) break;
        const PageCopy& c = copies[n];
        const int32_t p = c.page;
        if (p % kIndexEntriesPerPage == 0 && !w.Reserve(kIndexAddressPageSize)) break;
        const OSErr recorded =
            w.WithRoom([&] { SetIndexPageAddress(w.nf.fDb, p, int16_t(i), c.address, c.size); });
        if (recorded != noErr) {
            w.Fail(recorded);
            break;
        }
        GetIndexDescriptor(w.nf.fDb.fIndexDescriptors, i)->fPageCount = p + 1;
        ++n;
        // The pages after p on the same page-address page, numbered one after the other.
        size_t end = n;
        entries.clear();
        while (end < copies.size() && copies[end].page == p + int32_t(end - n) + 1 &&
               copies[end].page % kIndexEntriesPerPage != 0) {
            entries.push_back(copies[end].address);
            entries.push_back(copies[end].size);
            ++end;
        }
        if (end > n && StoreIndexPageAddresses(w.nf.fDb, p + 1, int16_t(i), entries.data(),
                                               int32_t(end - n))) {
            GetIndexDescriptor(w.nf.fDb.fIndexDescriptors, i)->fPageCount =
                copies[end - 1].page + 1;
            n = end;
        }
    }
}

// The pages of index i, copied with their record numbers translated. An index whose pages are
// not all sound, or whose keys are out of order, is built again from the records instead,
// never copied with a hole.
void CopyIndex(Work& w, int32_t i) {
    const IndexDescriptor* od = GetIndexDescriptor(w.old.fIndexDescriptors, i);
    if (!od) return;
    IndexDescriptor old;
    std::memcpy(&old, od, sizeof old);
    if (old.fKeyType == kDeletedIndexKeyType) return;
    const int32_t pages = old.fPageCount;
    if (pages < 0 || pages > kMaxIndexPages) {
        w.rebuild.push_back(i);
        return;
    }
    TitleIndexProgress(w, i, pages);
    const int16_t table = old.fTable;
    const NumberMap* map =
        table >= 1 && size_t(table) < w.maps.size() ? &w.maps[size_t(table)] : nullptr;
    const int32_t capacity = std::max<int32_t>(2 * old.fHalfPageSize, 1);
    bool dropped = false;
    std::vector<PageCopy> copies;
    if (!ReadIndexPageAddresses(w, old, pages, copies, &dropped)) return;
    IndexImages images;
    LoadIndexImages(w, copies, images);
    if (!dropped && !IndexKeysInOrder(w, old, i, copies, images, capacity)) {
        if (ReadersError(w.readers) != noErr) return w.Fail(ReadersError(w.readers));
        copies.clear();
        dropped = true;
    }
    if (CopyIndexPages(w, old, map, capacity, pages, copies, images)) dropped = true;
    RecordIndexPageAddresses(w, i, copies);
    IndexDescriptor* d = GetIndexDescriptor(w.nf.fDb.fIndexDescriptors, i);
    d->fFlags = uint8_t(d->fFlags | kIndexDescriptorChanged | kIndexDirectoryChanged);
    if (dropped && w.Going()) {
        d->fPageCount = 0;
        d->fRoot = -1;
        d->fFreeHead = -1;
        DisposeIndexAddressTables(w.nf.fDb, int16_t(i));
        w.rebuild.push_back(i);
    }
}

// The old companion's link stamp ('WEDD' 0), detached, or null when it has none. A companion
// that is there but cannot be read is noted: the new one is made without what it holds.
Handle OldLinkStamp(Work& w) {
    const int16_t oldMap = OpenDataResourceFile(w.database.fDataSpec, fsRdPerm);
    Handle link = nullptr;
    if (oldMap != -1) {
        UseResFile(oldMap);
        link = Get1Resource(kLinkStampType, 0);
        if (link) DetachResource(link);
        CloseResFile(oldMap);
        return link;
    }
    FSSpec oldCompanion;
    BuildCompanionFileSpec(w.database.fDataSpec, kDataCompanionExtension, &oldCompanion);
    NewFilePlace place = NewFilePlace::kFree;
    if (FindNewFilePlace(oldCompanion, &place) == noErr && place != NewFilePlace::kFree) {
        const OSErr err = ResError() != noErr ? ResError() : OSErr(ioErr);
        FileFailure unread = MakeFileFailure(FileAction::kOpenDataCompanion, oldCompanion, err);
        w.state.fLeftOut = FileFailureLine(unread) +
                           "; the new data file's companion was made without its link stamp";
    }
    return nullptr;
}

// The companion of the new file, written once: the old companion's 'WEDD' 0 and the
// compaction's date.
OSErr MakeCompanion(Work& w, const FSSpec& newSpec) {
    OSErr err = CreateDataResourceFile(newSpec);
    if (err != noErr) return err;
    const int16_t saved = CurResFile();
    Handle link = OldLinkStamp(w);
    const int16_t newMap = OpenDataResourceFile(newSpec, fsRdWrPerm);
    if (newMap == -1) {
        err = ResError() != noErr ? ResError() : OSErr(resFNotFound);
        if (link) DisposeHandle(link);
        UseResFile(saved);
        return err;
    }
    UseResFile(newMap);
    if (link) {
        const unsigned char empty[1] = {0};
        AddResource(link, kLinkStampType, 0, empty);
        err = ResError();
        if (err != noErr) DisposeHandle(link);
    }
    if (err == noErr) err = MaintenanceWindowServices().AddOperationDate(kStampCompaction);
    UpdateResFile(newMap);
    if (err == noErr) err = ResError();
    CloseResFile(newMap);
    UseResFile(saved);
    return err;
}

// The old file's preference document goes into the new file.
OSErr CopyPreferences(Work& w) {
    if (!w.database.fPreferences) return noErr;
    Handle text = nullptr;
    if (w.database.fPreferences->ReadDocument(&text) != noErr || !text) return noErr;
    OSErr err = noErr;
    {
        VPrefsXMLData fresh(w.nf.fDb, kPrefsReadByAddress);
        fresh.LeaveSyncToMaker();
        Size length = GetHandleSize(text);
        if (length > 0 && (*text)[length - 1] == 0) SetHandleSize(text, length - 1);
        err = fresh.WriteDocument(text);
        if (err == kPrefsResultNoSpace) err = dskFulErr;
    }
    DisposeHandle(text);
    return err;
}

// The structure's path goes into the new file's preference document before the file is
// finished, as its open in place would store it there: so it reaches the disk with the file's
// own sync, and the open after the move finds nothing to write. A path the document cannot keep
// is left to that open, which answers for it as before.
OSErr StoreStructurePath(Work& w) {
    VText path;
    if (!w.database.fHasStructure ||
        GetItemNameFromFSSpec(w.database.fStructureSpec, path) != noErr || path.GetLength() <= 0)
        return noErr;
    VPrefsXMLData fresh(w.nf.fDb, kPrefsReadByAddress);
    fresh.LeaveSyncToMaker();
    VText stored;
    if (fresh.GetStructurePath(stored) == 0 && CompareStringUnits(stored, path) == 0) return noErr;
    if (fresh.SetStructurePath(path) == 0) return noErr;
    const int16_t cause = fresh.GetLastResult();
    if (cause == kPrefsResultNoSpace) return dskFulErr;
    return cause == 0 || cause == kPrefsResultFailed ? OSErr(noErr) : OSErr(cause);
}

// The new file in use: the old file's engine state goes, the new file opens in its place.
OSErr AdoptNewFile(DatabaseOpenState& database, const FSSpec& newSpec) {
    DataFileContext& db = database.fData;
    DisposeRecordImageCaches(db);
    DisposeAddressTables(db);
    DisposeIndexJobs(db);
    const bool commandLine = database.fCommandLine;
    database.fCommandLineDataPath.clear();
    // The new file is the compaction's own: it opens for writing, also when the old one was
    // open only for reading.
    database.fReadOnly = false;
    OSErr err = OpenDataFile(database, newSpec);
    // The structure's path the new file was given at its open, refused by the disk, fails it;
    // so does a write test that found the new file could not be written.
    if (err == noErr && database.fStructurePathStored != noErr) err = database.fStructurePathStored;
    if (err == noErr && database.fDataReadOnly) err = ioErr;
    database.fCommandLine = commandLine;
    return err;
}

// While it lives (until End), the companions written leave their syncs to the next flush of
// the volume.
class CompanionSyncsLeftToFlush {
public:
    explicit CompanionSyncsLeftToFlush(bool leave) : fLeft(leave) {
        if (fLeft) KzLeaveCompanionSyncsToFlush(true);
    }
    ~CompanionSyncsLeftToFlush() { End(); }
    CompanionSyncsLeftToFlush(const CompanionSyncsLeftToFlush&) = delete;
    CompanionSyncsLeftToFlush& operator=(const CompanionSyncsLeftToFlush&) = delete;
    void End() {
        if (fLeft) KzLeaveCompanionSyncsToFlush(false);
        fLeft = false;
    }

private:
    bool fLeft;
};

// The old data file's job claim for the run: another compaction of it is refused while it
// lasts (kzmac/FileCommits.h).
class OldFileClaim {
public:
    OldFileClaim() = default;
    ~OldFileClaim() {
        if (fFork != 0) KzEndForkJob(fFork);
    }
    OldFileClaim(const OldFileClaim&) = delete;
    OldFileClaim& operator=(const OldFileClaim&) = delete;
    OSErr Take(FSIORefNum fork) {
        const OSErr err = fork != 0 ? KzClaimForkForJob(fork) : OSErr(noErr);
        if (err == noErr) fFork = fork;
        return err;
    }
    // The old file closes when the new one is adopted: the claim goes with it.
    void Forget() { fFork = 0; }

private:
    FSIORefNum fFork = 0;
};

// The new data file's FSSpec: the job's, the command line's, or the proposal.
OSErr ChooseNewDataFile(DatabaseOpenState& database, const CompactionJob& job, bool interactive,
                        FSSpec* out) {
    if (job.fNewDataFile.name[0] != 0) {
        *out = job.fNewDataFile;
        return noErr;
    }
    if (database.fCommandLine && !database.fNewDataPath.empty()) {
        const OSErr err = MakeFSSpecFromPath(database.fNewDataPath, out, false);
        return err == fnfErr ? OSErr(noErr) : err;
    }
    Str255 proposed;
    proposed[0] = 0;
    DefaultDataFileName(database.fStructureName, true, proposed);
    if (interactive) {
        Str255 prompt = {0};
        if (DbFilesDialogs().PutFileDialog(kDataFileKind, prompt, proposed, nullptr, out) !=
            FileDialogAnswer::kChosen)
            return kErrCompactionStopped;
        return noErr;
    }
    if (proposed[0] == 0) return bdNamErr;
    const OSErr err =
        FSMakeFSSpec(database.fStructureSpec.vRefNum, database.fStructureSpec.parID, proposed, out);
    return err == fnfErr ? OSErr(noErr) : err;
}

// The new files' places: the new data file, its companion and the segment paths that name a
// place, checked before anything is made.
struct NewPlaces {
    bool prepared = false;
    FSSpec file = {};
    FSSpec companion = {};
    std::vector<FSSpec> segments;
};

std::string Quoted(const FSSpec& spec) {
    return "\"" + FileFailurePath(spec) + "\"";
}

// The database's own file that spec names, or null.
const FSSpec* OwnFileNamed(const std::vector<ResolvedFile>& own, const ResolvedFile& spec) {
    for (const ResolvedFile& file : own)
        if (SameFile(file, spec)) return &file.spec;
    return nullptr;
}

// Each file looked up once: the new files do not exist yet, and looking up a missing name
// searches its whole folder without regard to case.
std::vector<ResolvedFile> ResolveFiles(const std::vector<FSSpec>& specs) {
    std::vector<ResolvedFile> ids;
    ids.reserve(specs.size());
    for (const FSSpec& spec : specs)
        ids.push_back(ResolveFile(spec));
    return ids;
}

// Refuses a new file whose name meets another file: N or its companion one of the database's,
// N's companion N itself, a segment N, its companion, one of the database's or another segment.
// True when none does; otherwise the refusal names both files.
bool NamesMeetNoFile(Work& w, const NewPlaces& places) {
    const std::vector<ResolvedFile> own = ResolveFiles(OwnFiles(w.database));
    const ResolvedFile file = ResolveFile(places.file);
    const ResolvedFile companion = ResolveFile(places.companion);
    const std::vector<ResolvedFile> segments = ResolveFiles(places.segments);
    std::string refusal;
    const std::string n = "Cannot make the new data file " + Quoted(places.file) + ": ";
    if (const FSSpec* owned = OwnFileNamed(own, file)) {
        refusal = n + "it is the database's file " + Quoted(*owned);
    } else if (SameFile(companion, file)) {
        refusal = n + "its companion " + Quoted(places.companion) + " would be the file itself";
    } else if (const FSSpec* owned = OwnFileNamed(own, companion)) {
        refusal = n + "its companion " + Quoted(places.companion) +
                  " would be the database's file " + Quoted(*owned);
    }
    for (size_t k = 0; refusal.empty() && k < segments.size(); ++k) {
        const ResolvedFile& segment = segments[k];
        const std::string m = "Cannot make the segment " + Quoted(segment.spec) + ": ";
        if (SameFile(segment, file)) {
            refusal = m + "it would be the new data file " + Quoted(places.file);
        } else if (SameFile(segment, companion)) {
            refusal = m + "it would be the new data file's companion " + Quoted(places.companion);
        } else if (const FSSpec* owned = OwnFileNamed(own, segment)) {
            refusal = m + "it would be the database's file " + Quoted(*owned);
        } else {
            for (size_t j = 0; j < k && refusal.empty(); ++j)
                if (SameFile(segment, segments[j]))
                    refusal = m + "it is given twice, as " + Quoted(places.segments[j]);
        }
    }
    if (refusal.empty()) return true;
    w.state.fRefusal = refusal;
    w.Fail(kErrNameTaken);
    return false;
}

// Refuses an N whose path the structure cannot keep so that it reads it back as N; true when it
// can.
bool StructureCanNameNewFile(Work& w, const CompactionJob& job, const NewPlaces& places) {
    DatabaseOpenState& database = w.database;
    std::string cause;
    if (!database.fHasStructure ||
        DataPathReadsBack(database.fStructureSpec, places.file, job.fNewDataPathGiven, &cause))
        return true;
    w.state.fRefusal = "Cannot make the new data file " + Quoted(places.file) + ": " + cause;
    w.Fail(bdNamErr);
    return false;
}

// A new file takes a free name or replaces a regular file; a folder, a link, a device or a
// pipe at one of the names is refused before anything is made.
bool PlacesAreFree(Work& w, const NewPlaces& places) {
    std::vector<FSSpec> all = {places.file, places.companion};
    all.insert(all.end(), places.segments.begin(), places.segments.end());
    for (const FSSpec& place : all) {
        const OSErr e =
            places.prepared && (SameFile(place, places.file) || SameFile(place, places.companion))
                ? OSErr(noErr)
                : CheckNewFilePlace(place);
        if (e == kErrNameTaken) w.state.fRefusedPlace = ExistingItemPath(place);
        if (e != noErr) {
            w.Fail(e);
            return false;
        }
    }
    return true;
}

// The new data file and its companion, a prepared file being one; false when the compaction
// may not go on (the state says why).
bool ChooseNewFile(Work& w, const CompactionJob& job, bool interactive, NewPlaces& places) {
    places.prepared = job.fPreparedDataFile.fSpec.name[0] != 0;
    if (places.prepared &&
        (!job.fPreparedDataFile.fState || DataSegmentCount(*job.fPreparedDataFile.fState) < 1 ||
         !job.fPreparedDataFile.fState->fDirectory)) {
        w.Fail(paramErr);
        return false;
    }
    const OSErr err = places.prepared
                          ? OSErr(noErr)
                          : ChooseNewDataFile(w.database, job, interactive, &places.file);
    if (places.prepared) places.file = job.fPreparedDataFile.fSpec;
    if (err == kErrCompactionStopped) {
        w.state.fStopped = true;
        w.state.fFailed = 1;
        return false;
    }
    if (err != noErr) {
        w.Fail(err);
        return false;
    }
    BuildCompanionFileSpec(places.file, kDataCompanionExtension, &places.companion);
    for (const std::string& path : w.database.fSegmentPaths) {
        FSSpec segment;
        const OSErr e = MakeFSSpecFromPath(path, &segment, false);
        if (e == noErr || e == fnfErr) places.segments.push_back(segment);
    }
    return true;
}

// The refusals before anything is made: the damaged mode, a prepared file that is not one, a
// new file (its companion, a segment) meeting another file, a path the structure cannot keep, a
// place that is not free for a file, an old file another compaction reads. True when the
// compaction may go on; otherwise the state says why.
bool ChooseNewPlaces(Work& w, const CompactionJob& job, bool interactive, NewPlaces& places,
                     OldFileClaim& claim) {
    DatabaseOpenState& database = w.database;
    const DataFileContext& old = w.old;
    if (database.fDataFileUnusable || old.fUnusable || !database.fHasDataFile || !old.fDirectory ||
        DataSegmentCount(old) < 1) {
        w.Fail(kErrCompactionDamagedMode);
        return false;
    }
    if (!ChooseNewFile(w, job, interactive, places) || !NamesMeetNoFile(w, places) ||
        !StructureCanNameNewFile(w, job, places))
        return false;
    FSRef newFolder;
    if (ParentFolderOf(places.file, &newFolder) != noErr) {
        w.Fail(dirNFErr);
        return false;
    }
    if (!PlacesAreFree(w, places)) return false;
    const OSErr claimed = claim.Take(old.fSegments[0].fFile);
    if (claimed != noErr) w.FailOn(FileAction::kCompactData, database.fDataSpec, claimed);
    return claimed == noErr;
}

// One reader per old segment, each reading up to the segment's end as it is now.
void OpenOldReaders(Work& w) {
    for (int32_t k = 0; k < DataSegmentCount(w.old); ++k) {
        const DataSegment& s = w.old.fSegments[k];
        int32_t end = 0;
        if (s.fFile == 0 || GetEOF(s.fFile, &end) != noErr) end = 0;
        w.readers.ends.push_back(end);
        w.readers.scans.emplace_back(s.fFile != 0 ? new SegmentPlaceScan(s.fFile, end) : nullptr);
        // An empty plan until the first chunk's: the scans read only what the copy names (its
        // chunks' blocks, the pages read where they lie), never the whole file ahead.
        if (w.readers.scans.back()) w.readers.scans.back()->Plan({}, {});
        // One page: no read fits its buffer.
        w.readers.direct.emplace_back(s.fFile != 0 ? new AFastRead(1, s.fFile) : nullptr);
    }
}

// The new file (the caller's, or one in its private folder) with the old file's tables and
// its indexes prepared.
OSErr MakeNewDataFile(Work& w, const CompactionJob& job, const NewPlaces& places, int32_t tables) {
    TableDirectoryHeader oldHeader;
    LoadTableDirectoryHeader(reinterpret_cast<const uint8_t*>(*w.old.fDirectory), &oldHeader);
    OSErr err = noErr;
    if (places.prepared) {
        TakePreparedDataFile(*job.fPreparedDataFile.fState, places.file, w.nf);
        err = w.nf.fDb.fNative && TableCount(w.nf.fDb) == 0 ? OSErr(noErr) : OSErr(paramErr);
    } else {
        err = MakePrivateDataFile(places.file, kCompactionFolderPrefix, oldHeader.fSortOrder, w.nf);
    }
    if (err == noErr) err = PrepareTables(w, tables);
    if (err == noErr) err = PrepareIndexes(w);
    return err;
}

// The blocks in use of old segment k by its bitmap (one bit a block, the page table at the
// segment's start), as runs of bytes joined through gaps below kPlaceScanGapBytes: what the copy
// will read of the segment, its records, index pages and tables, and nothing of its free space.
// Empty when the bitmap cannot be read (the chunks' plans then read ahead what they name).
std::vector<std::pair<int64_t, int64_t>> UsedRunsOfSegment(Work& w, int32_t k) {
    std::vector<std::pair<int64_t, int64_t>> runs;
    const DataSegment& s = w.old.fSegments[k];
    const int64_t block = s.fBlockSize;
    const int64_t pages =
        std::clamp<int64_t>(BitmapPageCount(s.fEnd, s.fBlockSize), 0, kMaxBitmapPages);
    if (pages == 0 || block <= 0) return runs;
    std::vector<uint8_t> table(size_t(pages) * 4);
    const int32_t at =
        k == 0 ? BitmapPageTableOffset1(s.fBlockSize) : kSegmentBitmapPageTableOffset;
    if (!ReadOldDirect(w.readers, k, at, table.data(), int32_t(table.size()))) return {};
    uint8_t page[kBitmapPageSize];
    for (int64_t p = 0; p < pages; ++p) {
        const DataAddress address = Load32(table.data() + 4 * p, w.old.fNative);
        if (!IsValidDataAddress(address, DataSegmentCount(w.old)) ||
            DataAddressSegmentIndex(address) != k ||
            !ReadOldDirect(w.readers, k, DataAddressOffset(address), page, kBitmapPageSize))
            return {};
        for (int32_t b = 0; b < kBlocksPerBitmapPage; ++b) {
            if (!((page[b >> 3] >> (b & 7)) & 1)) continue;
            const int64_t from = (p * kBlocksPerBitmapPage + b) * block;
            if (!runs.empty() && from <= runs.back().second + kPlaceScanGapBytes)
                runs.back().second = from + block;
            else
                runs.emplace_back(from, from + block);
        }
    }
    return runs;
}

// The old file's blocks in use asked for at once, segment by segment: the system reads them
// while the copy goes on, and the copy finds them read when it comes to them. A segment asked
// for so needs no asks of its chunks, index pages and address pages.
void ReadUsedBlocksAhead(Work& w) {
    for (int32_t k = 0; k < DataSegmentCount(w.old); ++k) {
        if (size_t(k) >= w.readers.scans.size() || !w.readers.scans[size_t(k)]) continue;
        SegmentPlaceScan& scan = *w.readers.scans[size_t(k)];
        const std::vector<std::pair<int64_t, int64_t>> runs = UsedRunsOfSegment(w, k);
        for (const auto& [from, to] : runs)
            scan.ReadAhead(from, to - from);
        if (!runs.empty()) scan.NoteAllAskedAhead();
    }
}

// The new file's segments are lengthened in large steps while the copy fills them (a tenth of
// the old file's bytes, at least kLengthAheadLeast), not in the allocator's 128 KB: a step of
// the file system's allocation costs about the same whatever its size, and each one stops the
// writes of the file meanwhile.
void StartLengtheningNewFile(Work& w) {
    int64_t old = 0;
    for (const int32_t end : w.readers.ends)
        old += end;
    w.lengthStep = std::max<int64_t>(kLengthAheadLeast, old / 10);
    for (int32_t k = 0; k < DataSegmentCount(w.nf.fDb); ++k)
        StartLengtheningAhead(w.nf.fDb.fSegments[k], w.lengthStep);
}

// Once the copy is done, each segment gets the length the allocator's rule gave it, as if it
// had been lengthened by the rule's steps: the new file's bytes do not depend on the steps.
void FinishLengtheningNewFile(Work& w) {
    w.lengthStep = 0;
    for (int32_t k = 0; k < DataSegmentCount(w.nf.fDb); ++k)
        if (const OSErr err = FinishLengtheningAhead(w.nf.fDb.fSegments[k]); err != noErr)
            w.Fail(err);
}

// The records table by table, then the index pages (an old file in the other order has its
// indexes built again instead); the space the copy did not use goes back to the new file's
// free space.
void CopyTablesAndIndexes(Work& w, int32_t tables) {
    w.maps.assign(size_t(tables) + 1, {});
    w.oldSlots.assign(size_t(tables) + 1, 0);
    StartLengtheningNewFile(w);
    ReadUsedBlocksAhead(w);
    for (int32_t t = 1; t <= tables && w.Going(); ++t)
        CopyTable(w, t);
    const int32_t indexes =
        w.old.fIndexDescriptors ? IndexDescriptorCount(w.old.fIndexDescriptors) : 0;
    if (w.old.fNative)
        for (int32_t i = 1; i <= indexes && w.Going(); ++i)
            CopyIndex(w, i);
    if (w.Going()) w.ReleaseRun();
    FinishLengtheningNewFile(w);
}

// Every writer and reader goes (the writers flushing); their first failure counts.
void CloseWritersAndReaders(Work& w) {
    w.writers.clear();
    if (w.writeError != noErr) w.FailOn(FileAction::kWriteNewData, w.nf.fFinal, w.writeError);
    if (ReadersError(w.readers) != noErr) w.Fail(ReadersError(w.readers));
    w.readers.scans.clear();
    w.readers.direct.clear();
}

// The new file completed: the preferences, its header and tables written out, its type and
// creator, and its companion (with the old file's link and the compaction's date); madeCompanion
// gets the companion's FSSpec. Nothing is synced here: the flush before the structure
// names the file syncs each once.
void CompleteNewDataFile(Work& w, const NewPlaces& places, FSSpec* madeCompanion) {
    OSErr err = noErr;
    if (w.Going()) {
        err = CopyPreferences(w);
        if (err == noErr) err = StoreStructurePath(w);
        if (err == noErr) err = FinishPrivateDataFile(w.nf, false);
        if (err != noErr) w.FailOn(FileAction::kWriteNewData, places.file, err);
    }
    if (w.Going()) {
        // A file made with its kind and creator (not one prepared beforehand) has them already:
        // its companion is not written and synced a second time with the same bytes.
        FInfo info = {};
        const bool known = FSpGetFInfo(&w.nf.fMade, &info) == noErr;
        if (!known || info.fdType != kDataFileKind || info.fdCreator != DatabaseCreator()) {
            info.fdType = kDataFileKind;
            info.fdCreator = DatabaseCreator();
            err = FSpSetFInfo(&w.nf.fMade, &info);
            if (err != noErr) w.FailOn(FileAction::kWriteNewData, places.file, err);
        }
    }
    if (w.Going()) {
        BuildCompanionFileSpec(w.nf.fMade, kDataCompanionExtension, madeCompanion);
        err = MakeCompanion(w, w.nf.fMade);
        if (err != noErr) w.FailOn(FileAction::kWriteNewDataCompanion, places.companion, err);
    }
}

// What the new file is made of once in place: the file, its companion, then its segments
// (those it had before the copy, a prepared file's, then those added).
std::vector<FSSpec> PlacedFilesOf(const Work& w, const NewPlaces& places) {
    std::vector<FSSpec> placed = {places.file, places.companion};
    const int32_t count = DataSegmentCount(w.nf.fDb);
    const int32_t own = count - int32_t(w.nf.fAdded.size());
    for (int32_t n = 2; n <= count; ++n)
        placed.push_back(n <= own ? w.nf.fDb.fSegments[n - 1].fSpec
                                  : w.nf.fAdded[size_t(n - own - 1)].fFinal);
    return placed;
}

// The added segments, the file and then its companion take their places (N exists only once
// it is complete), each move noted first in the journal of the first private folder, which
// stays until the structure names the file. False when the compaction failed: nothing new is
// left but the folders, which the caller removes.
bool MoveNewDataFileIntoPlace(Work& w, const NewPlaces& places, const FSSpec& madeCompanion,
                              const std::vector<FSSpec>& placedFiles) {
    const bool madeInFolder = !w.nf.fPrepared;
    w.nf.Dispose();
    PrivateFolder* journal = w.nf.fFolders.empty() ? nullptr : &w.nf.fFolders.front();
    std::string structure;
    OSErr err = noErr;
    if (journal && (!PathOfFileSpec(w.database.fStructureSpec, &structure) ||
                    (err = StartMoveJournal(*journal, structure)) != noErr)) {
        w.FailOn(FileAction::kMakeNewData, places.file, err != noErr ? err : OSErr(fnfErr));
        return false;
    }
    err = MovePrivateDataFileIntoPlace(w.nf, journal);
    if (err != noErr) {
        w.FailOn(FileAction::kWriteNewData, places.file, err);
        return false;
    }
    // N is complete from here on; its companion follows it (the journal's note is the making of
    // N's, the move the companion's).
    OSErr noted = noErr;
    if (madeInFolder && journal)
        noted = NoteMoveInJournal(*journal, madeCompanion, places.companion);
    if (madeInFolder && noted == noErr) err = MoveIntoPlace(madeCompanion, places.companion);
    if (noted != noErr || err != noErr) {
        // The file and the segments that reached their places go again.
        for (const FSSpec& spec : placedFiles)
            if (!SameFile(spec, places.companion) && FileSpecExists(spec)) FSpDelete(&spec);
        if (noted != noErr) w.FailOn(FileAction::kWriteNewData, places.file, noted);
        w.FailOn(FileAction::kWriteNewDataCompanion, places.companion, err);
        return false;
    }
    return true;
}

// The current structure holds a look: a 'Look' 128 of one byte, 5, added and written when it
// has none.
OSErr AddLookIfMissing() {
    if (PseudoGet1Resource(kLookType, kLookId)) return noErr;
    Handle look = NewHandle(1);
    if (!look) return memFullErr;
    **look = 5;
    PseudoAddResource(look, kLookType, kLookId);
    if (gPseudoLastError != noErr) {
        DisposeHandle(look);
        return gPseudoLastError;
    }
    return WriteStructureResource(look, true);
}

// Whether the structure, open only for reading, can be put in its place rewritten: the file may
// be written, and its folder too (its copy is made there). The error that refuses it.
OSErr StructureCanBeReplaced(const FSSpec& structure) {
    int16_t probe = 0;
    OSErr err = FSpOpenDF(&structure, fsRdWrPerm, &probe);
    if (err != noErr) return err;
    FSClose(probe);
    const std::string folder = FolderOfPath(FileFailurePath(structure));
    if (::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) != 0) return afpAccessDenied;
    return noErr;
}

// The structure's data path names the open data file, and the structure holds a look.
OSErr StoreDataPathAndLook(DatabaseOpenState& database) {
    const OSErr err = StoreDataPath(database);
    return err != noErr ? err : AddLookIfMissing();
}

// The new file becomes the data file, its indexes that could not be copied are built again, it
// is flushed to disk with its companions and the folders that received them, and last the
// structure names it, in one step. A failure before that uses the old file again (as it was
// opened) and removes the new one with its companion and segments. A structure open for
// writing in place (the maintenance window's) may already name the new file when its write
// fails: the new file then stays.
void UseNewDataFile(Work& w, const NewPlaces& places, const std::vector<FSSpec>& placedFiles,
                    OldFileClaim& claim) {
    DatabaseOpenState& database = w.database;
    CompactionState& state = w.state;
    PathOfFileSpec(places.file, &state.fNewDataPath);
    FSSpec placed = places.file;
    FSMakeFSSpec(places.file.vRefNum, places.file.parID, places.file.name, &placed);
    const bool oldReadOnly = database.fReadOnly;
    const auto putOldBack = [&](FileAction action, const FSSpec& file, OSErr cause) {
        w.FailOn(action, file, cause);
        database.fReadOnly = oldReadOnly;
        // The cause is what is answered; the old file is untouched
        (void)OpenDataFile(database, state.fOldDataFile);
        for (const FSSpec& spec : placedFiles)
            if (FileSpecExists(spec)) FSpDelete(&spec);
    };
    claim.Forget();
    OSErr err = AdoptNewFile(database, placed);
    if (err != noErr)
        return putOldBack(err == ioErr ? FileAction::kWriteNewData : FileAction::kOpenData,
                          places.file, err);
    // The indexes that could not be copied are built again from the records.
    IndexRebuildFlags rebuild;
    for (int32_t i : w.rebuild)
        rebuild.Set(i);
    OSErr flushed = noErr;
    if (!w.rebuild.empty())
        state.fIndexesRebuilt = RebuildFlaggedIndexes(database.fData, rebuild, &flushed);
    if (flushed == noErr) flushed = FlushDatabaseCache(database.fData, true);
    // A new file the disk did not take whole is not named by the structure: the old one stays.
    if (flushed != noErr) return putOldBack(FileAction::kWriteNewData, places.file, flushed);
    // The structure's path in the new file's preferences (stored before it was finished: mostly
    // nothing to write), then the flush: what the structure is to name is on the disk first.
    err = SaveStructurePathPreference(database);
    if (err == noErr) err = FlushDatabaseVolumes(&database.fData);
    if (err != noErr) return putOldBack(FileAction::kWriteNewData, places.file, err);
    const CPseudoResFile* open = GetPseudoStructureFile();
    const bool inPlace = open && !open->IsReadOnly();
    // A structure file that names the new file already and holds the look (a compaction into
    // the name of the last one) is left as it is: the same bytes written again would only cost
    // a copy of it and the syncs that put the copy in its place.
    const bool held = StructureFileHolds(database, [&database] {
        return DataPathIsStored(database) && PseudoGet1Resource(kLookType, kLookId) != nullptr;
    });
    if (!held)
        err = WriteIntoStructureFile(database,
                                     [&database] { return StoreDataPathAndLook(database); });
    // A structure written in place is made durable here (a copy was synced with its folder).
    if (err == noErr && inPlace && !held) err = FlushDatabaseVolumes(&database.fData);
    if (err != noErr) {
        state.fStructureWriteFailed = true;
        if (!inPlace) return putOldBack(FileAction::kWriteStructure, database.fStructureSpec, err);
        return w.FailOn(FileAction::kWriteStructure, database.fStructureSpec, err);
    }
    state.fStructureNamesNew = true;
}

} // namespace

void RemoveEndedCompactionLeftovers(const std::vector<FSSpec>& items) {
    std::vector<std::string> looked;
    for (const FSSpec& item : items) {
        FSRef folder;
        uint8_t bytes[4096];
        if (item.name[0] == 0 || ParentFolderOf(item, &folder) != noErr ||
            FSRefMakePath(&folder, bytes, sizeof bytes) != noErr)
            continue;
        const std::string path = reinterpret_cast<const char*>(bytes);
        if (std::find(looked.begin(), looked.end(), path) != looked.end()) continue;
        looked.push_back(path);
        std::vector<std::string> removed;
        RemoveEndedPrivateFolders(folder, kCompactionFolderPrefix, &removed);
        for (const std::string& gone : removed)
            std::fprintf(stderr, "Removed %s a compaction that did not end: %s\n",
                         gone.find("/.kz-compact-") != std::string::npos ? "the private folder of"
                                                                         : "a file put in place by",
                         gone.c_str());
        KzRemoveEndedSaves(
            &folder,
            [](const char* gone, void*) {
                std::fprintf(stderr, "Removed the unfinished save of a run that did not end: %s\n",
                             gone);
            },
            nullptr);
        std::fflush(stderr);
    }
}

int16_t CompactionProgress(int16_t kind, int32_t value, int32_t maximum, ConstStr255Param title) {
    IStorageProgressServices& window = StorageProgressServices();
    switch (kind) {
    case kCompactionProgressOpen:
        gStopRequest = 0;
        window.ProgressOpen(title);
        window.ProgressSetValue(value, maximum, false);
        return kCompactionProgressGoOn;
    case kCompactionProgressUpdate:
        // Told at every record; the window is shown the first, every 64th and the last value
        // (showing yields to the other processes and reads the clock; the line is drawn a few
        // times a second at most).
        if (value <= 1 || value % 64 == 0 || value >= maximum)
            window.ProgressSetValue(value, maximum, false);
        if (window.ProgressIsStopped()) gStopRequest = 1;
        return gStopRequest ? kCompactionProgressStop : kCompactionProgressGoOn;
    case kCompactionProgressClose:
        window.ProgressClose();
        return kCompactionProgressGoOn;
    case kCompactionProgressTitle:
        window.ProgressSetText(title);
        window.ProgressSetValue(value, maximum, false);
        return kCompactionProgressGoOn;
    default:
        return kCompactionProgressGoOn;
    }
}

namespace {

// What the cache holds of the old file reaches it and the cache gives up what it can; a flush
// that failed fails the compaction with its error (changes the disk did not take are not surely
// in the old file the copy reads), and nothing is made. False then.
bool FlushOldFile(Work& w) {
    if (const OSErr flushed = FlushDatabaseCache(w.old, true); flushed != noErr) {
        w.FailOn(FileAction::kWriteData, w.database.fDataSpec, flushed);
        return false;
    }
    PurgeDatabaseCache();
    return true;
}

// The new file made and filled: its tables prepared while the cache process is paused, the
// records and index pages copied, the segments the command line names added, the file finished
// with its companion.
void WriteNewDataFile(Work& w, const CompactionJob& job, const NewPlaces& places,
                      FSSpec* madeCompanion, CompactionProgressProc progress) {
    CachePause cache;
    cache.Pause();
    OpenOldReaders(w);
    // Segments may be added while the new file is written.
    w.grow = GetPrefByte(kPrefSegmentGrow, kPrefSegmentGrowId, 0) != 0;
    const int32_t tables = TableCount(w.old);
    const OSErr made = MakeNewDataFile(w, job, places, tables);
    if (made != noErr) w.FailOn(FileAction::kMakeNewData, places.file, made);
    cache.Resume();
    for (int32_t k = 0; w.Going() && k < DataSegmentCount(w.nf.fDb); ++k)
        w.AddWriter(w.nf.fDb.fSegments[k]);
    Str255 title;
    GetIndStringCached(title, kCompactionProgressList, kCompactionTableTitleItem);
    Report(progress, kCompactionProgressOpen, 0, 0, title);
    CopyTablesAndIndexes(w, tables);
    // The segments the command line names that the copy did not need, each path once: added
    // now, so that they take their places with the file (or go with it).
    while (w.Going() && job.fAllSegmentPaths && w.CommandLinePathsLeft())
        if (!w.AddSegment()) w.Fail(w.segmentError != noErr ? w.segmentError : OSErr(dskFulErr));
    CloseWritersAndReaders(w);
    CompleteNewDataFile(w, places, madeCompanion);
    Report(progress, kCompactionProgressClose, 0, 0, nullptr);
}

} // namespace

void CompactDataFile(CompactionState& state, const CompactionJob& job,
                     CompactionProgressProc progress, bool interactive) {
    DatabaseOpenState& database = *state.fDatabase;
    state.fOldDataFile = database.fDataSpec;
    Work w(database, state, progress, interactive);
    DataFileContext& old = database.fData;
    NewPlaces places;
    OldFileClaim claim;
    if (!ChooseNewPlaces(w, job, interactive, places, claim)) {
        // A file the caller prepared is the compaction's: it goes with the refusal.
        if (places.prepared && places.file.name[0] != 0 && job.fPreparedDataFile.fState) {
            TakePreparedDataFile(*job.fPreparedDataFile.fState, places.file, w.nf);
            w.nf.Remove();
        }
        return;
    }
    // What killed runs left where this one makes its files goes first.
    {
        std::vector<FSSpec> folders = {places.file, database.fDataSpec, database.fStructureSpec};
        folders.insert(folders.end(), places.segments.begin(), places.segments.end());
        RemoveEndedCompactionLeftovers(folders);
    }
    // The cache process stays paused until the new file's tables are prepared (resumed by the
    // pause's end on every way out).
    if (!FlushOldFile(w)) return;
    // The companions of the files made in the private folder (its owner file's, the new
    // file's and its resource file's) are synced once, by the flush that makes the new file
    // durable at its place before the structure names it (FlushDatabaseVolumes), after the
    // file's own sync; the owner file's is never synced.
    CompanionSyncsLeftToFlush companionSyncs(!places.prepared);
    FSSpec madeCompanion = {};
    WriteNewDataFile(w, job, places, &madeCompanion, progress);

    // Failure or stop: the new file goes with its segments and folders, the cache is flushed
    // and gives up what it can; the old file stays in use.
    if (!w.Going()) {
        w.nf.Remove();
        // The compaction's own failure is its answer; what a refused flush leaves stays marked
        // for the next one.
        (void)FlushDatabaseCache(old, true);
        PurgeDatabaseCache();
        return;
    }
    const std::vector<FSSpec> placedFiles = PlacedFilesOf(w, places);
    if (MoveNewDataFileIntoPlace(w, places, madeCompanion, placedFiles)) {
        companionSyncs.End();
        UseNewDataFile(w, places, placedFiles, claim);
    }
    // The folders go last: once the structure names the new file, or once it is gone again.
    w.nf.Remove();
}

namespace {

// Whether the open structure's map holds the look.
bool StructureHoldsLook() {
    CPseudoResFile* open = GetPseudoStructureFile();
    if (!open) return false;
    const int16_t saved = PseudoCurResFile();
    PseudoUseResFile(open->GetFileRef());
    const bool holds = PseudoGet1Resource(kLookType, kLookId) != nullptr;
    PseudoUseResFile(saved);
    return holds;
}

} // namespace

CompactionResult CompactDatabase(DatabaseOpenState& database, CompactionJob& job,
                                 CompactionProgressProc progress, bool interactive) {
    job.fStructureCopyFailed = 0;
    CompactionResult result;
    OSErr& err = result.fError;
    if (job.fCompactStructure) err = CompactStructure(database, job, progress, interactive);
    if (err == noErr && job.fCompactData) {
        CompactionState& state = result.fData;
        state.fDatabase = &database;
        CompactDataFile(state, job, progress, interactive);
        if (state.fFailed)
            err = state.fStopped && state.fError == noErr ? kErrCompactionStopped : state.fError;
    }
    // The structure holds a look (a structure opened only for reading takes this write alone;
    // one whose map, read from the disk at its open, has the look is not opened again for it,
    // nor one that took the look with the new data file's path).
    if (err == noErr && database.fStructureResFile > 0 && !result.fData.fStructureNamesNew &&
        !StructureHoldsLook())
        (void)WriteIntoStructureFile(database, AddLookIfMissing); // only the appearance
    return result;
}

CompactionResult RunCommandLineCompaction(DatabaseOpenState& database,
                                          const MaintenanceStartState& start,
                                          const CompactionRequest& request,
                                          const FSSpec& newDataFile) {
    CompactionJob job;
    job.fCompiled = start.fCompiled;
    job.fCompactStructure = 0;
    job.fCompactData = 1;
    // Every path's folder is there, before anything is made.
    const auto refuse = [](const char* what, const std::string& path, OSErr err) {
        std::fprintf(stderr, "Cannot make the %s %s: %s (error %d)\n", what, path.c_str(),
                     err == dirNFErr || err == fnfErr ? "its folder does not exist"
                                                      : "the path names no place for it",
                     int(err));
        std::fflush(stderr);
        return CompactionResult{err == fnfErr ? OSErr(dirNFErr) : err, {}};
    };
    if (!request.newDataPath.empty() && !FolderExists(request.newDataPath))
        return refuse("new data file", request.newDataPath, dirNFErr);
    if (newDataFile.name[0] != 0) job.fNewDataFile = newDataFile;
    job.fNewDataPathGiven = request.newDataPath;
    const size_t given = std::min<size_t>(request.segmentPaths.size(), kMaxSegmentPaths);
    std::vector<std::string> segmentPaths;
    for (size_t n = 0; n < given; ++n) {
        FSSpec spec;
        const std::string& path = request.segmentPaths[n];
        const OSErr found = FolderExists(path) ? MakeFSSpecFromPathText(path, &spec) : dirNFErr;
        if (found != noErr && found != fnfErr) return refuse("segment", path, found);
        segmentPaths.push_back(FullPathOfSpec(spec));
        if (segmentPaths.back().empty()) return refuse("segment", path, dirNFErr);
    }
    // The run ends by naming the new file in the structure: a structure that cannot be written
    // (its copy put in its place: its folder too) is refused before anything is made. A
    // structure already open for writing is writable.
    const CPseudoResFile* structure = GetPseudoStructureFile();
    if (structure && structure->IsReadOnly()) {
        const OSErr writable = StructureCanBeReplaced(database.fStructureSpec);
        if (writable != noErr) {
            CompactionResult refused{writable, {}};
            refused.fData.fStructureWriteFailed = true;
            return refused;
        }
    }
    database.fCompacting = true;
    database.fCommandLine = true;
    // The copy takes the segments in order as the new file runs out of room, and adds those
    // left at its end: the new file has them all once it is in place.
    database.fSegmentPaths = segmentPaths;
    job.fAllSegmentPaths = 1;
    return CompactDatabase(database, job, CompactionProgress, false);
}

void SortTableChoices(int32_t count, TableChoice* entries) {
    for (int32_t i = 0; i < count; ++i)
        for (int32_t j = i + 1; j < count; ++j)
            if (ComparePStringsMode(entries[j].fName, entries[i].fName, 0) == 2)
                std::swap(entries[i], entries[j]);
}

int16_t ChooseTableDialog(DatabaseOpenState& database) {
    std::vector<TableChoice> choices;
    const int32_t tables = TableCount(database.fData);
    for (int32_t t = 1; t <= tables; ++t) {
        TableChoice c;
        const std::string name = TableNameOf(database.fData, t);
        c.fName[0] = uint8_t(std::min<size_t>(name.size(), 31));
        std::memcpy(c.fName + 1, name.data(), c.fName[0]);
        c.fTable = int16_t(t);
        choices.push_back(c);
    }
    SortTableChoices(int32_t(choices.size()), choices.data());
    Str255 form;
    form[0] = 0;
    Append(form, std::string(kChooseTableForm));
    std::unique_ptr<IDbFilesDialogSession> dialog(
        DbFilesDialogs().OpenDialog(form, kChooseTableLayer));
    if (!dialog) return -1;
    std::vector<std::string> names;
    for (const TableChoice& c : choices)
        names.emplace_back(reinterpret_cast<const char*>(c.fName + 1), c.fName[0]);
    dialog->SetTextArray(kChooseTableList, names);
    dialog->SetLong(kChooseTableList, names.empty() ? 0 : 1);
    dialog->SetEnable(kChooseTableOK, !names.empty());
    for (;;) {
        Str255 hit = {0};
        bool cancelled = false;
        const bool ended = dialog->ModalDialog(hit, &cancelled);
        const std::string name(reinterpret_cast<const char*>(hit + 1), hit[0]);
        const int32_t row = dialog->GetLong(kChooseTableList);
        if (ended) {
            if (cancelled || row < 1 || size_t(row) > choices.size()) return -1;
            return choices[size_t(row - 1)].fTable;
        }
        if (name == kChooseTableList) dialog->SetEnable(kChooseTableOK, row >= 1);
        if (name == kChooseTableOK) {
            if (row < 1 || size_t(row) > choices.size()) return -1;
            return choices[size_t(row - 1)].fTable;
        }
    }
}

void MaintainChosenTable(DatabaseOpenState& database) {
    const int16_t table = ChooseTableDialog(database);
    if (table == -1) return;
    IMaintenanceWindowServices& window = MaintenanceWindowServices();
    Str255 status, none = {0};
    if (window.IsReportActive()) {
        GetIndStringCached(status, kTableToolStatusList, kTableToolRunningItem);
        window.ShowCheckStatus(status, none);
    }
    DataFileContext& db = database.fData;
    (void)SortTableSelection(db, table, 0, true, true); // the sort alerts its own failures
    if (db.fDirectory) {
        auto* bytes = reinterpret_cast<uint8_t*>(*db.fDirectory);
        TableDirectoryHeader header;
        LoadTableDirectoryHeader(bytes, &header);
        header.fUnchanged = 0;
        header.fIdentityStamp += 1;
        StoreTableDirectoryHeader(header, bytes);
        (void)WriteTableDirectory(db); // the stamp stays in the directory in memory
        // What the disk did not take is no finished operation: the cause is shown instead.
        const OSErr synced = FlushDatabaseVolumes(&db);
        if (synced != noErr) {
            StorageAlertServices().ErrorAlertOS(kAlertContextWrite, synced);
            return;
        }
    }
    window.StampOperationDate(&database.fData, kStampTableTool);
    window.StampOperationDate(&database.fData, kStampCompaction);
    GetIndStringCached(status, kTableToolStatusList, kTableToolDoneItem);
    window.ShowCheckStatus(status, none);
}
