// The data half of the sample database: the data file made for the sample's structure, its
// second segment, its tables and indexes, and the records saved and deleted through the engine.
#include <kzmac/MacMemory.h>
#include <kzmac/MachVM.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "SampleDatabase.h"
#include "access/AccessProcessState.h"
#include "access/PasswordTables.h"
#include "access/RecordBuffers.h"
#include "access/RecordDeletion.h"
#include "dbfiles/DataFileOpen.h"
#include "dbfiles/DataSegments.h"
#include "dbfiles/DatabaseOpenState.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/NewDataFile.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/StructureOpen.h"
#include "dbfiles/TableDefinitions.h"
#include "shell/helpers/IndexTextServices.h"
#include "storage/DataFile.h"
#include "storage/Records.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "storage/internal/btree/IndexBuilder.h"
#include "storage/internal/btree/IndexJobs.h"
#include "storage/internal/btree/IndexPageAccess.h"
#include "storage/internal/cache/CacheFlush.h"
#include "storage/internal/cache/CacheMemory.h"
#include "storage/internal/cache/CachePurge.h"
#include "storage/internal/records/RecordSaving.h"
#include "storage/internal/tables/SpaceAllocation.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace {

// --- the generator ---

// One 64-bit mixing step (the same on every host and compiler).
uint64_t Mix(uint64_t x) {
    // Each step (an addition, an xor with the value's own right shift, an odd multiplication) can
    // be undone modulo 2^64, so two different inputs never give the same output. A changed
    // constant changes the generated data.
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// The values of one record come from a stream seeded by the table and the record.
class Stream {
public:
    // The start state depends only on the seed and the record number, so a record can be made
    // again alone and in any order. SampleLineRecord relies on this when it asks for another
    // record's product code.
    Stream(uint64_t seed, int32_t i) : fState(Mix(seed * 0x100000001B3ull ^ uint64_t(i))) {}
    uint64_t Next() { return fState = Mix(fState); }
    // The result is 0 to n - 1. For n of 0 or less nothing is drawn and the stream stays where it
    // was.
    int32_t Below(int32_t n) { return n <= 0 ? 0 : int32_t(Next() % uint64_t(n)); }
    std::string Letters(int32_t from, int32_t to) {
        // Both ends are included. The length takes a draw even when there is no choice:
        // Letters(60, 60) uses 61 draws, one for the length and 60 for the letters.
        const int32_t length = from + Below(to - from + 1);
        std::string s;
        for (int32_t k = 0; k < length; ++k)
            s.push_back(char((k == 0 ? 'A' : 'a') + Below(26)));
        return s;
    }

private:
    uint64_t fState;
};

// The cities and words are picked by a draw modulo the array's size, so adding, removing or moving
// an entry changes the records already known for a given number.
const char* const kCities[] = {"Lyon",   "Porto", "Tallinn", "Graz",  "Bergen",
                               "Ghent",  "Turin", "Krakow",  "Cork",  "Malmo",
                               "Zurich", "Split", "Leipzig", "Aarhus"};
const char* const kWords[] = {"calls", "every", "month", "about", "the", "order", "prefers",
                              "mail",  "asked", "for",   "a",     "new", "price", "list"};
const char* const kKinds[] = {"home", "work", "mobile"};

// The words are separated by single spaces and closed with a full stop. The longest notes of the
// wide profile have 43 * 8 = 344 words of at most 7 letters, which is 2752 characters at most.
std::string Sentence(Stream& s, int32_t words) {
    std::string text;
    for (int32_t k = 0; k < words; ++k) {
        if (k > 0) text.push_back(' ');
        text += kWords[s.Below(int32_t(std::size(kWords)))];
    }
    return text + ".";
}

// A small picture: size word, frame, then picture opcodes (version 1): a frame rectangle and
// the end.
std::vector<uint8_t> Picture(Stream& s, int32_t repeat) {
    // The right and bottom edges are 16 to 215. These are the only two draws, so the repeat count
    // does not shift the values that the caller draws afterwards.
    const int16_t right = int16_t(16 + s.Below(200));
    const int16_t bottom = int16_t(16 + s.Below(200));
    std::vector<uint8_t> p;
    auto word = [&](int16_t w) {
        p.push_back(uint8_t(uint16_t(w) >> 8));
        p.push_back(uint8_t(w));
    };
    // Holds the place of the size word, which is filled in once the length is known.
    word(0);
    for (int16_t w : {int16_t(0), int16_t(0), bottom, right})
        word(w);
    p.push_back(0x11); // version 1
    p.push_back(0x01);
    for (int32_t r = 0; r < repeat; ++r) {
        p.push_back(0x30); // frame rectangle
        for (int16_t w : {int16_t(r), int16_t(r), bottom, right})
            word(w);
    }
    p.push_back(0xFF); // end
    // The length is made even before it is stored, so the pad byte counts. There are 13 + 9 *
    // repeat bytes before padding: a repeat of 1 gives 22, a repeat of 2 gives 31 and is padded to
    // 32.
    if (p.size() & 1) p.push_back(0);
    const size_t size = p.size();
    p[0] = uint8_t(size >> 8);
    p[1] = uint8_t(size);
    return p;
}

// One seed for each table, so that record i of one table does not repeat the draws of record i of
// another.
constexpr uint64_t kCustomersSeed = 11, kOrdersSeed = 12, kProductsSeed = 13, kLinesSeed = 14;

// --- the data file's state while it is made ---

// The cache when none is asked for: 48 MB; for the bench profile of more than 100,000 records
// 256 MB, or 48 MB when that cannot be had. The bench profile's indexes of a million records
// take some 80 MB: in a smaller cache nearly every key insertion reads its page from the file
// again.
constexpr int32_t kCacheMegabytes = 48;
constexpr int32_t kLargeCacheMegabytes = 256;
constexpr int32_t kLargeCacheRecords = 100000;

// The database cache's memory, laid out for the cache.
class CacheMemory {
public:
    // An explicit size is tried once, with no fallback. The large size falls back to the usual
    // one, which works because a failed Reserve leaves nothing allocated. The constructor cannot
    // return an error, so the caller has to ask Ok().
    explicit CacheMemory(const SampleOptions& options) {
        if (options.cacheMegabytes > 0) {
            // ParseSampleOptions admits at most 1024 megabytes, and 1024 << 20 is 1073741824,
            // which still fits in the int32_t that Reserve takes.
            Reserve(options.cacheMegabytes << 20);
            return;
        }
        if (options.profile == "bench" && options.recordCount > kLargeCacheRecords &&
            Reserve(kLargeCacheMegabytes << 20))
            return;
        Reserve(kCacheMegabytes << 20);
    }
    ~CacheMemory() { Release(); }
    bool Ok() const { return fBase != 0; }

private:
    bool Reserve(int32_t bytes) {
        vm_address_t address = 0;
        // Rounds up to whole pages: with pages of 4096 bytes, 5000 becomes 8192, and 8192 stays as
        // it is.
        const vm_size_t size = (vm_size_t(bytes) + vm_page_size - 1) & ~(vm_page_size - 1);
        if (vm_allocate(mach_task_self(), &address, size, VM_FLAGS_ANYWHERE) != KERN_SUCCESS)
            return false;
        fBase = address;
        fSize = size;
        // The region is announced before its zone is initialised. When that fails, Release takes
        // the region back and fBase is 0 again, which is what Ok() and a second attempt depend on.
        CacheSetRegion(reinterpret_cast<char*>(address), int32_t(size));
        if (CacheInitZone(int32_t(size)) != noErr) {
            Release();
            return false;
        }
        SetPurgeQuantum(ComputePurgeQuantum(int32_t(size)));
        return true;
    }
    void Release() {
        if (!fBase) return;
        // The cache forgets the region before the pages are given back, so that it keeps no
        // pointer into unmapped memory. Clearing fBase makes another call do nothing.
        CacheSetRegion(nullptr, 0);
        vm_deallocate(mach_task_self(), fBase, fSize);
        fBase = 0;
    }
    vm_address_t fBase = 0;
    vm_size_t fSize = 0;
};

// Makes the data file in stages, each of which needs the state left by the one before: the
// structure is opened, the files are created, the definitions are loaded, the cache and table
// states are made, the indexes are built, and the records are saved. fState carries the open
// database from stage to stage. Every stage answers an error code and may stop half way, and Close
// takes down whatever had been set up by then.
class SampleMaker {
public:
    explicit SampleMaker(const SampleOptions& options) : fOptions(options) {}
    ~SampleMaker() { Close(); }
    OSErr Make();

private:
    OSErr OpenStructureFile();
    OSErr CreateFiles();
    OSErr LoadDefinitions();
    OSErr MakeTableStates();
    OSErr CreateIndexes();
    OSErr SaveRecords(int16_t t, int32_t count, const std::function<OSErr(int32_t)>& fill,
                      const std::function<bool(int32_t)>& deleted);
    OSErr Flush();
    OSErr FlushWhenPurged();
    void Close();

    // The record being made in table t.
    Handle Buffer(int16_t t) const;
    Handle Descriptor(int16_t t) const { return TableDescriptorOf(fState.fData, t); }
    void PutAlpha(int16_t t, int32_t n, const std::string& s);
    // Table and field numbers count from 1 in all the Put methods. They write into the buffer of
    // the table's current record, so SaveRecords must have loaded a new record first.
    void PutShort(int16_t t, int32_t n, int16_t v) {
        SetFieldValue(Descriptor(t), Buffer(t), n, &v);
    }
    void PutLong(int16_t t, int32_t n, int32_t v) {
        SetFieldValue(Descriptor(t), Buffer(t), n, &v);
    }
    void PutReal(int16_t t, int32_t n, double v) { SetFieldValue(Descriptor(t), Buffer(t), n, &v); }
    void PutDate(int16_t t, int32_t n, int16_t day, int16_t month, int16_t year);
    void PutInt64(int16_t t, int32_t n, int64_t v);
    OSErr PutText(int16_t t, int32_t n, const std::string& s);
    OSErr PutBytes(int16_t t, int32_t n, const std::vector<uint8_t>& bytes);
    OSErr PutContacts(int16_t t, int32_t n, const std::vector<SampleContact>& contacts);

    OSErr FillStandard();
    OSErr FillBench();

    // Only a reference: the options must live as long as the maker.
    const SampleOptions& fOptions;
    DatabaseOpenState fState;
    // True from the moment fState is initialised until Close has disposed of it. It makes the
    // second Close, the one from the destructor after Make, do nothing.
    bool fStateMade = false;
    CacheMemory* fCache = nullptr;
    ProcessTableStateArray* fStates = nullptr;
    bool fServicesInstalled = false;
    // The purge generation at the last flush.
    uint32_t fPurges = 0;
};

// Null when the table has no state. SaveRecords tests this once after loading the new record, and
// the Put methods then use the result without a test.
Handle SampleMaker::Buffer(int16_t t) const {
    ProcessTableState* state = GetCurrentTableState(t);
    return state ? FromRef32As<char*>(state->fRecord.fBuffer) : nullptr;
}

void SampleMaker::PutAlpha(int16_t t, int32_t n, const std::string& s) {
    // A length byte and the characters, the rest zero. A longer text is cut to 255 bytes, the most
    // that the length byte can say.
    uint8_t v[kFieldValueBlockSize] = {uint8_t(std::min<size_t>(s.size(), 255))};
    std::memcpy(v + 1, s.data(), v[0]);
    SetFieldValue(Descriptor(t), Buffer(t), n, v);
}

void SampleMaker::PutDate(int16_t t, int32_t n, int16_t day, int16_t month, int16_t year) {
    const int16_t v[3] = {day, month, year};
    SetFieldValue(Descriptor(t), Buffer(t), n, v);
}

void SampleMaker::PutInt64(int16_t t, int32_t n, int64_t value) {
    // The high half comes first, whatever the host's byte order, while each half is a native
    // 32-bit integer. The value 0x100000002 becomes {1, 2}, and -1 becomes {-1, -1}.
    const int32_t words[2] = {int32_t(uint64_t(value) >> 32), int32_t(uint32_t(value))};
    SetFieldValue(Descriptor(t), Buffer(t), n, words);
}

OSErr SampleMaker::PutText(int16_t t, int32_t n, const std::string& s) {
    // The handle is not disposed of here, since the field value refers to it from now on. An empty
    // text still gets a handle, of size 0.
    Handle h = CacheNewHandle(int32_t(s.size()), kCacheKindFieldValue);
    if (!h) return memFullErr;
    if (!s.empty()) std::memcpy(*h, s.data(), s.size());
    uint8_t v[6];
    // The field value is six bytes: a 16-bit length and a 32-bit reference to the handle. A length
    // above 32767 is stored as 0xFFFF, so 40000 bytes give 0xFFFF while the handle keeps its full
    // size.
    Store16Native(v, uint16_t(s.size() > 32767 ? 0xFFFF : s.size()));
    Store32Native(v + 2, ToRef32(h));
    SetFieldValue(Descriptor(t), Buffer(t), n, v);
    return noErr;
}

OSErr SampleMaker::PutBytes(int16_t t, int32_t n, const std::vector<uint8_t>& bytes) {
    // With no bytes the field is left as it is in the new record. That is the case of a customer
    // without a photo or a file.
    if (bytes.empty()) return noErr;
    Handle h = NewHandle(Size(bytes.size()));
    if (!h) return memFullErr;
    std::memcpy(*h, bytes.data(), bytes.size());
    uint8_t v[6];
    Store16Native(v, uint16_t(bytes.size() > 32767 ? 0xFFFF : bytes.size()));
    Store32Native(v + 2, ToRef32(h));
    SetFieldValue(Descriptor(t), Buffer(t), n, v);
    return noErr;
}

// Makes one subrecord for each contact and chains them in the given order. With three contacts,
// field n refers to the first, the first's fAllLink to the second and the second's to the third.
// With none, the field is not touched.
OSErr SampleMaker::PutContacts(int16_t t, int32_t n, const std::vector<SampleContact>& contacts) {
    Handle table = Descriptor(t);
    Handle sub = SubtableDescriptor(table, n);
    if (!sub) return paramErr;
    Handle head = nullptr, last = nullptr;
    for (const SampleContact& c : contacts) {
        Handle r = nullptr;
        NewRecordBuffer(sub, &r, nullptr);
        if (!r) return memFullErr;
        // Field 1 of the subtable is the kind and field 2 the phone, in the order in which
        // BuildSample appends them.
        for (int32_t k = 1; k <= 2; ++k) {
            const std::string& s = k == 1 ? c.kind : c.phone;
            uint8_t v[kFieldValueBlockSize] = {uint8_t(s.size())};
            std::memcpy(v + 1, s.data(), s.size());
            SetFieldValue(sub, r, k, v);
        }
        // Only the first subrecord is stored in the parent's field. The others are reached through
        // the link of the one before, so last has to move on with each contact.
        if (!head) {
            head = r;
            uint8_t value[4];
            Store32Native(value, ToRef32(r));
            SetFieldValue(table, Buffer(t), n, value);
        } else {
            BufferHeader(last)->fAllLink = ToRef32(r);
        }
        last = r;
    }
    return noErr;
}

OSErr SampleMaker::OpenStructureFile() {
    InitDatabaseOpenState(fState);
    // Set before anything can fail, so that Close disposes of the state on the error returns below
    // too.
    fStateMade = true;
    FSSpec spec;
    OSErr err = SampleFileSpec(fOptions.folder, kSampleStructureName, &spec);
    if (err != noErr) return err;
    // Cleared first so that an error found after the call comes from this open. When the open
    // fails without leaving one, fnfErr is returned.
    gPseudoLastError = noErr;
    const int16_t ref = PseudoOpenResFile(&spec, false);
    if (ref <= 0) return gPseudoLastError != noErr ? gPseudoLastError : OSErr(fnfErr);
    fState.fStructureSpec = spec;
    std::memcpy(fState.fStructureName, spec.name, size_t(spec.name[0]) + 1);
    fState.fStructureResFile = ref;
    fState.fHasStructure = true;
    PseudoSetStructureFile(PseudoFindResFile(ref));
    PseudoUseResFile(ref);
    Handle prefs = PseudoGet1Resource(kStructurePrefsType, 0);
    // The size is tested before the table count is read, and again below against the last table's
    // entry: its 16-bit id must lie wholly inside the resource. LoadDefinitions reads the entries
    // without further tests.
    if (!prefs || GetHandleSize(prefs) < kPrefsTablesAt) return resNotFound;
    fState.fStructurePrefs = prefs;
    fState.fTableCount = LoadS16BE(reinterpret_cast<uint8_t*>(*prefs) + kPrefsTableCountAt);
    if (fState.fTableCount < 1 || fState.fTableCount > kMaxStructureTables ||
        GetHandleSize(prefs) < PrefsTableEntryAt(fState.fTableCount) + 2)
        return resNotFound;
    fState.fDefinitions.fData = &fState.fData;
    return noErr;
}

OSErr SampleMaker::CreateFiles() {
    // The command line's form of a new data file: its path given, no dialog.
    fState.fCompacting = true;
    fState.fCommandLine = true;
    const std::string folder = FolderPathOfSpec(fState.fStructureSpec);
    if (folder.empty()) return bdNamErr;
    fState.fNewDataPath = folder + kSampleDataName;
    // CreateDataFile answers through gLastError, so an old error must not remain there to be taken
    // for its own.
    SetEngineError(noErr);
    CreateDataFile(fState);
    // The three command-line settings are undone before the error is looked at, so they do not
    // stay behind on either path.
    fState.fCompacting = false;
    fState.fCommandLine = false;
    fState.fNewDataPath.clear();
    if (gLastError != noErr) return gLastError;
    if (!fState.fHasDataFile) return ioErr;
    if (fOptions.otherByteOrder) {
        // Laid out again, empty as it is, in the other byte order: from here on the engine
        // converts everything it writes through the swap templates.
        fState.fData.fNative = false;
        const OSErr laid = LayOutNewDataFile(fState.fData);
        if (laid != noErr) return laid;
    }
    SetOpenDatabase(&fState);
    SetOpenDataFile(&fState.fData);
    // The second segment, named by the segment rule, laid out at once.
    if (!AddDataSegment(fState, true, 1, true)) return gLastError != noErr ? gLastError : ioErr;
    TruncateDataSegments(fState, 1, true, false);
    if (gLastError != noErr) return gLastError;
    DataFileContext& db = fState.fData;
    // SaveRecords sends the second half of each table to segment 2, so going on with one segment
    // would make no sense.
    if (DataSegmentCount(db) != 2) return ioErr;
    // The segment table of two segments outgrows the place laid out for one: writing it moves
    // it to a new place.
    return WriteSegmentTable(db);
}

OSErr SampleMaker::LoadDefinitions() {
    DataFileContext& db = fState.fData;
    PseudoUseResFile(fState.fStructureResFile);
    db.fTableList = NewTableList(fState.fTableCount);
    if (!db.fTableList) return memFullErr;
    for (int32_t t = 1; t <= fState.fTableCount; ++t) {
        // A table's number is its position t in the preferences, and its definition's id is the
        // big-endian 16-bit value stored there. The two can differ, which is why the descriptor is
        // told its table number below.
        const auto id =
            LoadS16BE(reinterpret_cast<uint8_t*>(*fState.fStructurePrefs) + PrefsTableEntryAt(t));
        Handle d = nullptr;
        LoadTableFields(fState.fDefinitions, &d, id);
        if (fState.fDefinitions.fAbort || !d) return resNotFound;
        SetDescriptorTableNumber(d, int16_t(t));
        GetTableEntry(db.fTableList, t)->fDescriptor = ToRef32(d);
    }
    // Comes after the loop because a relation names another table: by now each table of the list
    // has its descriptor.
    MarkRelationTargets(db.fTableList);
    return AddMissingTables(fState, fState.fTableCount);
}

OSErr SampleMaker::MakeTableStates() {
    // The member is set before the test, so Close deletes the object even when its memory could
    // not be had. The same holds for the states below, which are filled in one by one.
    fCache = new CacheMemory(fOptions);
    if (!fCache->Ok()) return memFullErr;
    fStates = NewProcessTableStateArray();
    if (!fStates) return memFullErr;
    for (int16_t t = 1; t <= fState.fTableCount; ++t) {
        // The array counts from 0 and the tables from 1: table 1 has its state in fStates[0].
        fStates[t - 1].set(NewProcessTableState(&fState.fData, t));
        if (!fStates[t - 1].get()) return memFullErr;
    }
    gCurrentTableStates = fStates;
    InstallAccessStorageServices();
    InstallIndexTextServices();
    fServicesInstalled = true;
    return noErr;
}

OSErr SampleMaker::CreateIndexes() {
    // Every index of the structure is queued and built on the empty tables: each descriptor is
    // made and numbered as the structure's fields say.
    DataFileContext& db = fState.fData;
    PseudoUseResFile(fState.fStructureResFile);
    MarkAllIndexesForRebuild(db, fState.fDefinitions);
    RunIndexJobs(db);
    // The jobs are disposed of before the error is tested, so a failed build does not leave them
    // queued.
    DisposeIndexJobs(db);
    if (gLastError != noErr) return gLastError;
    return Flush();
}

OSErr SampleMaker::Flush() {
    const OSErr flushed = FlushDatabaseCache(fState.fData, true);
    // Read after the flush, so that a purge during the flush itself is not mistaken for a new one
    // by FlushWhenPurged.
    fPurges = PurgeGeneration();
    return flushed;
}

// This tool runs without the cache process, which would flush when a purge finds too little
// clean memory. Without a flush, once the cache is full of changed items every allocation runs a
// purge over the whole cache that frees nothing, so the time grows with the square of the record
// count. So after each record or deletion during which a purge ran: a flush, then a purge of a
// quarter of the cache (the written record images go first) and a compaction. Otherwise the
// free space stays scattered in small holes among the record images, and each search for an
// index page's block walks a large part of the cache.
OSErr SampleMaker::FlushWhenPurged() {
    if (PurgeGeneration() == fPurges) return noErr;
    const OSErr err = Flush();
    if (err != noErr) return err;
    // For a region of 48 MB this asks for 12 MB.
    PurgeCache(CacheRegionBytes() / 4);
    CacheCompact();
    // Read once more because Flush noted the generation before this purge. Otherwise the purge
    // made here could start another round after the next record.
    fPurges = PurgeGeneration();
    return noErr;
}

OSErr SampleMaker::SaveRecords(int16_t t, int32_t count, const std::function<OSErr(int32_t)>& fill,
                               const std::function<bool(int32_t)>& deleted) {
    DataFileContext& db = fState.fData;
    // The engine's record number for each i, needed for the deletions. Entry 0 is unused, so i can
    // be the index directly.
    std::vector<int32_t> numbers(size_t(count) + 1, -1);
    TableDirectoryEntry entry;
    OSErr err = noErr;
    for (int32_t i = 1; i <= count; ++i) {
        // The first half of the records goes to the first segment, the rest to the second.
        const int32_t segment = i <= count / 2 ? 1 : 2;
        // The entry is written only when the selector changes. With a count of 5, records 1 and 2
        // go to segment 1 and 3 to 5 to segment 2. With a count of 1 the half is 0, and the only
        // record goes to segment 2.
        if (GetTableDirectoryEntry(db, t, &entry) && entry.fSegmentSelector != segment) {
            if (segment == 2) {
                // What is still pending is flushed while the table still points to the first
                // segment.
                const OSErr err = Flush();
                if (err != noErr) return err;
            }
            entry.fSegmentSelector = segment;
            (void)SetTableDirectoryEntry(db, t, entry); // t's entry was just read, so t is in range
        }
        SetEngineError(noErr);
        LoadCurrentRecord(db, kNewRecordNumber, t, false, false);
        if (gLastError != noErr || !Buffer(t))
            return gLastError != noErr ? gLastError : OSErr(memFullErr);
        err = fill(i);
        if (err != noErr) return err;
        SaveCurrentRecord(db, t, 0, false);
        if (gLastError != noErr) return gLastError;
        // Has to be read between the save, which gives the record its number, and the unload.
        numbers[size_t(i)] = GetCurrentTableState(t)->fRecord.fCurrentRecord;

        if (numbers[size_t(i)] < 0) return ioErr;
        UnloadCurrentRecord(db, t);
        err = FlushWhenPurged();
        if (err != noErr) return err;
    }
    err = Flush();
    if (err != noErr) return err;
    // Any segment from now on, as for a table of the user's.
    if (GetTableDirectoryEntry(db, t, &entry)) {
        entry.fSegmentSelector = kSelectorAnySegment;
        (void)SetTableDirectoryEntry(db, t, entry); // t's entry was just read, so t is in range
    }
    // Deletions begin only when every record is saved, so a number that they free cannot go to a
    // later record of this run.
    for (int32_t i = 1; i <= count; ++i) {
        if (!deleted(i)) continue;
        SetEngineError(noErr);
        if (!DeleteTableRecord(db, t, numbers[size_t(i)], false, false))
            return gLastError != noErr ? gLastError : OSErr(ioErr);
        err = FlushWhenPurged();
        if (err != noErr) return err;
    }
    return Flush();
}

// Fills the four tables with n records each. The table and field numbers are those that
// BuildSample makes by the order of its calls, so a field inserted there moves the numbers here.
// Field 12 of Customers is passed over, because its type holds no data.
OSErr SampleMaker::FillStandard() {
    const int32_t n = fOptions.recordCount;
    const bool wide = fOptions.profile == "wide";
    // Given to SaveRecords as its deletion test: true means that the record is saved and then
    // deleted.
    auto kept = [](int32_t i) { return IsSampleRecordDeleted(i); };
    OSErr err = SaveRecords(
        1, n,
        [&](int32_t i) {
            const SampleCustomer c = SampleCustomerRecord(i, wide);
            PutLong(1, 1, c.id);
            PutAlpha(1, 2, c.name);
            PutAlpha(1, 3, c.city);
            OSErr e = PutText(1, 4, c.notes);
            // From here on e keeps the first error. The simple values after it are still set, and
            // the calls that can fail are skipped.
            if (e == noErr) e = PutBytes(1, 5, c.photo);
            PutDate(1, 6, c.joinedDay, c.joinedMonth, c.joinedYear);
            PutShort(1, 7, c.active ? 1 : 0);
            PutReal(1, 8, c.rating);
            PutShort(1, 9, c.visits);
            PutLong(1, 10, c.since);
            PutInt64(1, 11, c.big);
            if (e == noErr) e = PutBytes(1, 13, c.file);
            if (e == noErr) e = PutContacts(1, 14, c.contacts);
            return e;
        },
        kept);
    if (err == noErr)
        err = SaveRecords(
            2, n,
            [&](int32_t i) {
                // Takes n, because the customer is chosen among records 1 to n that stay. This
                // works as each table has n records and loses the same numbers.
                const SampleOrder o = SampleOrderRecord(i, n);
                PutLong(2, 1, o.number);
                PutLong(2, 2, o.customer);
                PutDate(2, 3, o.placedDay, o.placedMonth, o.placedYear);
                PutReal(2, 4, o.total);
                return OSErr(noErr);
            },
            kept);
    if (err == noErr)
        err = SaveRecords(
            3, n,
            [&](int32_t i) {
                const SampleProduct p = SampleProductRecord(i);
                PutAlpha(3, 1, p.code);
                PutAlpha(3, 2, p.label);
                PutReal(3, 3, p.price);
                return OSErr(noErr);
            },
            kept);
    if (err == noErr)
        err = SaveRecords(
            4, n,
            [&](int32_t i) {
                const SampleLine l = SampleLineRecord(i, n);
                PutLong(4, 1, l.order);
                PutAlpha(4, 2, l.product);
                PutShort(4, 3, l.quantity);
                return OSErr(noErr);
            },
            kept);
    return err;
}

// The field numbers follow the order of the list in BuildBench, and the record goes to table 1,
// the only one.
OSErr SampleMaker::FillBench() {
    return SaveRecords(
        1, fOptions.recordCount,
        [&](int32_t i) {
            const BenchValues v = BenchRecord(kBenchSeed, i);
            PutLong(1, 1, v.key);
            PutAlpha(1, 2, v.first);
            PutAlpha(1, 3, v.second);
            PutReal(1, 4, v.amount);
            PutLong(1, 5, v.count);
            return PutText(1, 6, v.note);
        },
        IsBenchRecordDeleted);
}

// Takes things down in nearly the reverse order. The current records are unloaded while the table
// states and services still exist, the states are disposed of once the global no longer points to
// them, and the cache's memory goes after the database that used it.
void SampleMaker::Close() {
    if (!fStateMade) return;
    DataFileContext& db = fState.fData;
    if (fStates) {
        for (int16_t t = 1; t <= fState.fTableCount; ++t)
            if (GetCurrentTableState(t)) UnloadCurrentRecord(db, t);
    }
    if (fServicesInstalled) {
        RemoveIndexTextServices();
        RemoveAccessStorageServices();
        fServicesInstalled = false;
    }
    if (gCurrentTableStates == fStates) gCurrentTableStates = nullptr;
    DisposeProcessTableStates(fStates);
    fStates = nullptr;
    DisposeIndexJobs(db);
    SetOpenDataFile(nullptr);
    CloseStructure(fState);
    SetOpenDatabase(nullptr);
    DisposeReadAheadBuffer();
    DisposeDatabaseOpenState(fState);
    delete fCache;
    fCache = nullptr;
    ResetRecordSavingState();
    fStateMade = false;
}

// The first error skips the remaining stages, but Close always runs and err is returned unchanged.
// The methods and the whileOpen callback come after the flush, with the data file still open.
OSErr SampleMaker::Make() {
    FixSampleClock();
    OSErr err = OpenStructureFile();
    if (err == noErr) err = CreateFiles();
    if (err == noErr) err = LoadDefinitions();
    if (err == noErr) err = MakeTableStates();
    if (err == noErr) err = CreateIndexes();
    if (err == noErr) err = fOptions.profile == "bench" ? FillBench() : FillStandard();
    if (err == noErr) err = Flush();
    if (err == noErr && fOptions.methods)
        err = AddSampleMethods(fState.fData, fState.fStructureResFile, fOptions.pluginsFolder);
    if (err == noErr && fOptions.whileOpen) err = fOptions.whileOpen(fState.fData);
    Close();
    return err;
}

} // namespace

// The values depend only on i and wide. The order of the draws is part of the data: a draw added
// in the middle changes what follows it. Record 5 shows the gaps: it has no notes (5 % 5 is 0) and
// no photo (5 % 4 is 1), but it has a file.
SampleCustomer SampleCustomerRecord(int32_t i, bool wide) {
    Stream s(kCustomersSeed, i);
    SampleCustomer c;
    c.id = i;
    c.name = s.Letters(3, 12) + " " + s.Letters(4, 14);
    c.city = kCities[s.Below(int32_t(std::size(kCities)))];
    // The wide profile multiplies the number of words, the picture's rectangles and the file's
    // length by 8. A file of 16 to 615 bytes becomes one of 128 to 4920.
    const int32_t scale = wide ? 8 : 1;
    c.notes = i % 5 == 0 ? std::string() : Sentence(s, (4 + s.Below(40)) * scale);
    if (i % 4 != 1) c.photo = Picture(s, (1 + s.Below(6)) * scale);
    // Days stop at 28, so the date exists in every month.
    c.joinedDay = int16_t(1 + s.Below(28));
    c.joinedMonth = int16_t(1 + s.Below(12));
    c.joinedYear = int16_t(1990 + s.Below(36));
    c.active = s.Below(2) == 1;
    c.rating = double(s.Below(1001)) / 100.0;
    c.visits = int16_t(s.Below(3000));
    c.since = s.Below(86400);
    // The shift leaves a value below 2^62, so the change of sign cannot overflow. Odd records get
    // the positive values and even ones the negative.
    c.big = int64_t(s.Next() >> 2) * (i % 2 ? 1 : -1);
    if (i % 3 != 0) {
        const int32_t length = (16 + s.Below(600)) * scale;
        for (int32_t k = 0; k < length; ++k)
            c.file.push_back(uint8_t(s.Next()));
    }
    const int32_t contacts = s.Below(4);
    for (int32_t k = 0; k < contacts; ++k) {
        SampleContact contact;
        contact.kind = kKinds[s.Below(3)];
        contact.phone =
            "+" + std::to_string(10 + s.Below(90)) + " " + std::to_string(100000 + s.Below(900000));
        c.contacts.push_back(contact);
    }
    return c;
}

// A record number of 1 to count that is not deleted, from a draw.
static int32_t KeptRecord(int32_t draw, int32_t count) {
    if (count <= 0) return 0;
    // A deleted record is passed over to the next one, wrapping at the end. With a count of 10,
    // draw 9 gives 10, which is deleted, and the next is 10 % 10 + 1 = 1. The loop ends because
    // record 1 is never deleted.
    int32_t r = 1 + draw % count;
    while (IsSampleRecordDeleted(r))
        r = r % count + 1;
    return r;
}

SampleOrder SampleOrderRecord(int32_t i, int32_t count) {
    Stream s(kOrdersSeed, i);
    SampleOrder o;
    // SampleLineRecord forms its order number by the same rule, so both have to change together.
    o.number = 1000 + i;
    o.customer = KeptRecord(s.Below(1 << 30), count);
    o.placedDay = int16_t(1 + s.Below(28));
    o.placedMonth = int16_t(1 + s.Below(12));
    o.placedYear = int16_t(2015 + s.Below(11));
    o.total = double(s.Below(10000000)) / 100.0;
    return o;
}

SampleProduct SampleProductRecord(int32_t i) {
    Stream s(kProductsSeed, i);
    SampleProduct p;
    char code[16];
    // The number is padded to five digits but not cut: 42 gives P00042 and 123456 gives P123456.
    std::snprintf(code, sizeof code, "P%05d", int(i));
    p.code = code;
    p.label = s.Letters(4, 12) + " " + s.Letters(3, 10);
    p.price = double(1 + s.Below(100000)) / 100.0;
    return p;
}

SampleLine SampleLineRecord(int32_t i, int32_t count) {
    Stream s(kLinesSeed, i);
    SampleLine l;
    l.order = 1000 + KeptRecord(s.Below(1 << 30), count);
    // The code comes from the product's own generator, so it matches a product that stays. That
    // generator has its own stream and takes no draws from this one.
    l.product = SampleProductRecord(KeptRecord(s.Below(1 << 30), count)).code;
    l.quantity = int16_t(1 + s.Below(50));
    return l;
}

bool IsSampleRecordDeleted(int32_t i) {
    // Deletes 3, 10, 17 and so on. Record 1 must stay, or KeptRecord might not end for a count of
    // 1.
    return i % 7 == 3;
}

BenchValues BenchRecord(uint32_t seed, int32_t i) {
    Stream s(uint64_t(seed) << 8 | 0x42, i);
    BenchValues v;
    // Odd multiplication is one to one modulo 2^31: the keys are unique and out of order.
    v.key = int32_t((uint64_t(uint32_t(i)) * 2654435761ull) & 0x7FFFFFFFull);
    v.first = s.Letters(6, 20);
    v.second = s.Letters(6, 20);
    // The remainder is 0 to 200000000, so the amount runs from -1000000.00 to 1000000.00 in steps
    // of 0.01.
    v.amount = double(int64_t(s.Next() % 200000001ull) - 100000000) / 100.0;
    v.count = int32_t(s.Next() & 0x7FFFFFFF) - 0x40000000;
    v.note = s.Letters(60, 60);
    return v;
}

// The structure file must already be in the folder, since the first stage opens it.
OSErr MakeSampleData(const SampleOptions& options) {
    SampleMaker maker(options);
    return maker.Make();
}
