// Data compaction over a database made in a temporary folder: a structure, a data file whose
// records are written from the stored block layout (some in the other byte order) and whose
// index is built by the engine's builder; compacted into a new file beside it. The new file's
// live records equal the old ones through the renumbering, its index searches equal scans and
// it checks clean; the old file keeps its bytes through every compaction, failed, stopped or
// refused; faults are injected into the file system at seeded offsets.
#include <csignal>
#include <dirent.h>
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Bytes.h"
#include "CacheRegion.h"
#include "DataFileMutations.h"
#include "DatabaseTestSupport.h"
#include "FailEachStep.h"
#include "FailEachSync.h"
#include "IndexBuildSupport.h"
#include "IndexFixture.h"
#include "RecordTestSupport.h"
#include "SelectionStandIn.h"
#include "ShellTestSupport.h"
#include "StorageTestSupport.h"
#include "dbfiles/DataFileOpen.h"
#include "dbfiles/DataSegments.h"
#include "dbfiles/DatabaseOpenState.h"
#include "dbfiles/DatabasePaths.h"
#include "dbfiles/NewDataFile.h"
#include "dbfiles/PreferenceResources.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/VPrefsXMLData.h"
#include "maintenance/DataCheck.h"
#include "maintenance/DataCompaction.h"
#include "maintenance/MaintenanceLog.h"
#include "maintenance/MaintenanceServices.h"
#include "maintenance/PrivateDataFile.h"
#include "maintenance/Recovery.h"
#include "maintenance/ToolsSettings.h"
#include "shell/globals/AppState.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/helpers/TextComparison.h"
#include "shell/lifecycle/CommandLine.h"
#include "shell/lifecycle/StartFiles.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/ProcessSavedGlobals.h"
#include "shell/processes/Scheduler.h"
#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/Records.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "storage/internal/btree/IndexBuilder.h"
#include "storage/internal/btree/IndexJobs.h"
#include "storage/internal/btree/IndexPageAccess.h"
#include "storage/internal/btree/IndexTree.h"
#include "storage/internal/cache/CacheFlush.h"
#include "storage/internal/cache/CachePurge.h"
#include "storage/internal/descriptors/FieldInfo.h"
#include "storage/internal/tables/SpaceAllocation.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace {

constexpr bool kHostBig = std::endian::native == std::endian::big;

// A block of one long-integer field (the builder's one-field table): image 8 + 4 + 4 bytes,
// in the host's order or the other one.
std::vector<uint8_t> LongBlock(int32_t n, int16_t t, int32_t value, bool host,
                               uint16_t date = RecordBlockDate(3, 4, 2005)) {
    const bool big = host ? kHostBig : !kHostBig;
    std::vector<uint8_t> b;
    auto u16 = [&](uint32_t v) {
        if (big) {
            b.push_back(uint8_t(v >> 8));
            b.push_back(uint8_t(v));
        } else {
            b.push_back(uint8_t(v));
            b.push_back(uint8_t(v >> 8));
        }
    };
    auto u32 = [&](uint32_t v) {
        if (big) {
            u16(v >> 16);
            u16(v & 0xFFFF);
        } else {
            u16(v & 0xFFFF);
            u16(v >> 16);
        }
    };
    std::vector<uint8_t> header;
    std::swap(b, header);
    u16(1);
    u16(4);
    u16(1);
    u16(0);
    b.push_back(uint8_t(FieldType::kLongInteger));
    b.push_back(0);
    u16(0);
    u32(uint32_t(value));
    std::vector<uint8_t> image;
    std::swap(b, image);
    const RecordBlockOrder order = host ? RecordBlockOrder::kHost : RecordBlockOrder::kOther;
    u16(kRecordTagWritten);
    u16(RecordImageChecksum(image.data(), int32_t(image.size()), order));
    u16(date);
    u32(RecordBlockKey(n, t));
    u32(uint32_t(image.size()));
    b.insert(b.end(), image.begin(), image.end());
    return b;
}

std::string FileBytes(const std::string& path) {
    const kztest::Bytes b = kztest::ReadFileBytes(path);
    return std::string(b.begin(), b.end());
}

// The names in a folder, hidden ones (the private folders, the platform's "._" files) apart
// or with them.
std::set<std::string> Names(const std::string& folder, bool hidden) {
    std::set<std::string> out;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            if (!hidden && name[0] == '.') continue;
            out.insert(name);
        }
        closedir(d);
    }
    return out;
}

bool HasPrivateFolder(const std::string& folder) {
    for (const std::string& name : Names(folder, true))
        if (name.rfind(".kz-compact-", 0) == 0) return true;
    return false;
}

std::string TextOf(int16_t list, int16_t item) {
    Str255 s;
    GetIndStringCached(s, list, item);
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

class RecordedAlerts final : public IStorageAlertServices {
public:
    void ErrorAlertOS(int16_t, OSErr err) override { os.push_back(err); }
    void ErrorAlertRecordAction(int16_t, OSErr err, int16_t t, int32_t n) override {
        records.push_back({err, t, n});
    }
    struct RecordAlert {
        OSErr err;
        int16_t table;
        int32_t record;
    };
    std::vector<OSErr> os;
    std::vector<RecordAlert> records;
};

// What the progress callback was told.
struct ProgressStep {
    int16_t kind;
    int32_t value;
    int32_t maximum;
    std::string title;
};
std::vector<ProgressStep> gSteps;
int32_t gStopAtUpdate = 0;
int32_t gUpdates = 0;
int16_t Recording(int16_t kind, int32_t value, int32_t maximum, ConstStr255Param title) {
    gSteps.push_back(
        {kind, value, maximum, std::string(reinterpret_cast<const char*>(title + 1), title[0])});
    if (kind != kCompactionProgressUpdate) return kCompactionProgressGoOn;
    ++gUpdates;
    return gUpdates == gStopAtUpdate ? kCompactionProgressStop : kCompactionProgressGoOn;
}

const std::vector<int32_t> kTen = {50, 41, 72, 33, 14, 95, 26, 17, 88, 9};

class DataCompaction : public kzdbtest::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ResetStorageProcessState();
        region = std::make_unique<kzstoragetest::CacheRegion>(8 << 20);
        ASSERT_TRUE(region->Ok());
        SetStorageAlertServices(&alerts);
        gStopRequest = 0;
        gSteps.clear();
        gStopAtUpdate = 0;
        gUpdates = 0;
        gToolsSettings.errorLimit = 0;
    }
    void TearDown() override {
        kzplat::InjectFileFault(kzplat::FileFault::None, 0);
        DisposeIndexJobs(Db());
        CloseDataSegments(state);
        DisposeRecordImageCaches(Db());
        DisposeAddressTables(Db());
        if (Db().fIndexDescriptors) DisposeHandle(Db().fIndexDescriptors);
        Db().fIndexDescriptors = nullptr;
        if (Db().fTableList) {
            for (int32_t t = 1; t <= TableListCount(Db().fTableList); ++t)
                GetTableEntry(Db().fTableList, t)->fDescriptor = 0;
            DisposeHandle(Db().fTableList);
        }
        Db().fTableList = nullptr;
        if (Db().fTableNames) DisposeHandle(Db().fTableNames);
        Db().fTableNames = nullptr;
        DisposeDataFileContext(Db());
        for (Handle d : descriptors)
            DisposeHandle(d);
        descriptors.clear();
        states.reset();
        region.reset();
        SetStorageAlertServices(nullptr);
        DatabaseTest::TearDown();
    }

    DataFileContext& Db() { return state.fData; }
    std::string DataPath() const { return folder.Path("Base.KzD"); }
    std::string NewPath() const { return folder.Path("Base-compacted.KzD"); }
    FSSpec NewSpec(const std::string& name = "Base-compacted.KzD") {
        FSSpec spec;
        const OSErr err = MakeFSSpecFromPath(Colon(name), &spec, false);
        EXPECT_TRUE(err == noErr || err == fnfErr) << err;
        return spec;
    }

    // A data file of the order with `tables` tables of one long-integer field named "T<n>":
    // table t's records 0 .. slots - 1 hold values[k], those in `deleted` are chained as free,
    // and table 1 has its field indexed (built by the engine's builder) unless noIndex.
    void Make(bool native, const std::vector<std::vector<int32_t>>& values,
              const std::vector<std::vector<int32_t>>& deleted, bool index = true,
              int32_t segments = 1) {
        segmentCount = segments;
        MakeDataFile(segments, native);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(kzstoragetest::AddTables(Db(), int32_t(values.size())));
        Db().fTableNames = NewHandleClear(Size(values.size()) * 32);
        for (size_t t = 0; t < values.size(); ++t) {
            const std::string name = "T" + std::to_string(t + 1);
            auto* p = reinterpret_cast<uint8_t*>(*Db().fTableNames) + t * 32;
            p[0] = uint8_t(name.size());
            std::memcpy(p + 1, name.data(), name.size());
            descriptors.push_back(kzstoragetest::LongFieldTableDescriptor());
            GetTableEntry(Db().fTableList, int32_t(t + 1))->fDescriptor =
                ToRef32(descriptors.back());
            WriteTable(int16_t(t + 1), values[t],
                       t < deleted.size() ? deleted[t] : std::vector<int32_t>{}, native);
        }
        ASSERT_EQ(kzstoragetest::WriteBack(Db()), noErr);
        states = std::make_unique<kzstoragetest::TableStates>();
        states->Make(Db());
        if (index) {
            ASSERT_TRUE(QueueIndexCreation(Db(), descriptors[0], 1, 0, 50, 0));
            Db().fIndexBuilder.fProcess = 7;
            RunIndexJobs(Db());
            ASSERT_EQ(IndexJobCount(Db()), 0);
        }
        (void)FlushDatabaseCache(Db(), true);
        ASSERT_EQ(kzstoragetest::WriteBack(Db()), noErr);
        (void)FlushDatabaseCache(Db(), true);
        Snapshot();
        this->values = values;
        this->deleted = deleted;
    }
    // 400 records of scattered keys (every third deleted) and the ten of a second table.
    void MakeManyRecords() {
        std::vector<int32_t> many;
        for (int32_t k = 0; k < 400; ++k)
            many.push_back(int32_t((k * 7919) % 1000));
        std::vector<int32_t> gone;
        for (int32_t k = 0; k < 400; k += 3)
            gone.push_back(k);
        Make(true, {many, kTen}, {gone, {3, 5}});
    }
    void WriteTable(int16_t t, const std::vector<int32_t>& v, const std::vector<int32_t>& free,
                    bool native) {
        TableDirectoryEntry e;
        ASSERT_TRUE(GetTableDirectoryEntry(Db(), t, &e));
        e.fRecordSlots = int32_t(v.size());
        e.fRecordCount = int32_t(v.size() - free.size());
        e.fFreeChainHead = free.empty() ? kFreeChainEnd : free.front();
        ASSERT_TRUE(SetTableDirectoryEntry(Db(), t, e));
        for (int32_t k = 0; k < int32_t(v.size()); ++k) {
            const int32_t n = reversedBlocks ? int32_t(v.size()) - 1 - k : k;
            if (std::find(free.begin(), free.end(), n) != free.end()) continue;
            const std::vector<uint8_t> block = LongBlock(n, t, v[size_t(n)], native);
            // Table t's records lie in segment (t - 1) % segments + 1.
            const int32_t selector = (t - 1) % segmentCount + 1;
            const DataAddress a = AllocateDataSpace(Db(), int32_t(block.size()), 0, selector);
            ASSERT_GT(a, 0);
            ASSERT_EQ(DataAddressSegmentIndex(a), selector - 1);
            ASSERT_EQ(SeekDataAddress(Db(), a, 0), noErr);
            ASSERT_EQ(DataFileWrite(Db(), block.data(), int32_t(block.size()), Db().fCurrentFile),
                      noErr);
            SetRecordAddress(Db(), n, t, a, int32_t(block.size()));
            ASSERT_EQ(gLastError, noErr);
            addresses[{t, n}] = a;
        }
        for (size_t k = 0; k < free.size(); ++k) {
            const int32_t next = k + 1 < free.size() ? free[k + 1] : kFreeChainEnd;
            SetRecordAddress(Db(), free[k], t, -(next + 1), 0);
        }
    }

    CompactionJob Job(const std::string& name = "Base-compacted.KzD") {
        CompactionJob job;
        job.fCompactData = 1;
        job.fNewDataFile = NewSpec(name);
        return job;
    }
    OSErr Compact(CompactionJob job) {
        lastResult = CompactDatabase(state, job, Recording, false);
        return lastResult.fError;
    }
    // What the last Compact answered.
    CompactionResult lastResult;

    // The old data file as it was, still the database's; no new file and no folder left.
    void ExpectOldFileKept() {
        EXPECT_EQ(FileBytes(DataPath()), before);
        ExpectSegmentsKept();
        EXPECT_EQ(state.fDataSpec.name[0], 8);
        EXPECT_EQ(TextOfPString(state.fDataSpec.name), "Base.KzD");
        EXPECT_EQ(Names(folder.Path(), false).count("Base-compacted.KzD"), 0u);
        EXPECT_EQ(Names(folder.Path(), false).count("Base-compacted.KzR"), 0u);
        EXPECT_FALSE(HasPrivateFolder(folder.Path()));
    }

    // The live records of table t in the open data file, in number order, with their values.
    std::vector<std::pair<int32_t, int32_t>> Live(int16_t t) {
        std::vector<std::pair<int32_t, int32_t>> out;
        TableDirectoryEntry e;
        EXPECT_TRUE(GetTableDirectoryEntry(Db(), t, &e));
        for (int32_t n = 0; n < e.fRecordSlots; ++n) {
            int32_t size = 0;
            const DataAddress a = GetRecordAddress(Db(), n, t, &size);
            if (a <= 0) continue;
            std::vector<uint8_t> block(static_cast<size_t>(size));
            EXPECT_EQ(ReadDataAtAddress(Db(), block.data(), size, a, 0, true), noErr);
            const RecordBlockHeader h =
                LoadRecordBlockHeader(block.data(), RecordBlockOrder::kHost);
            EXPECT_EQ(h.fTag, kRecordTagWritten);
            EXPECT_EQ(h.fKey, RecordBlockKey(n, t));
            EXPECT_EQ(h.fChecksum, RecordImageChecksum(block.data() + kRecordBlockHeaderSize,
                                                       h.fLength, RecordBlockOrder::kHost));
            EXPECT_EQ(h.fDate, RecordBlockDate(3, 4, 2005));
            out.push_back({n, int32_t(LoadU32Native(block.data() + kRecordBlockHeaderSize + 12))});
        }
        return out;
    }
    // The old live records renumbered 0, 1, 2, ... in their old order.
    std::vector<std::pair<int32_t, int32_t>> ExpectedLive(size_t t) {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (int32_t n = 0; n < int32_t(values[t].size()); ++n)
            if (std::find(deleted[t].begin(), deleted[t].end(), n) == deleted[t].end())
                out.push_back({int32_t(out.size()), values[t][size_t(n)]});
        return out;
    }
    // The (key, record) pairs of the index of table 1's field, checked against the tree rules.
    std::vector<std::pair<int32_t, int32_t>> IndexPairs() {
        std::vector<std::pair<int32_t, int32_t>> out;
        const int16_t i = GetFieldIndexNumber(descriptors[0], 1);
        EXPECT_GT(i, 0);
        if (i <= 0 || !BeginIndexAccess(Db(), i)) return out;
        IndexTreeCheck check;
        check.fAllowUnderfull = true;
        std::vector<IndexKeyRecord> entries;
        check.fVisit = [](const IndexKeyRecord& e, void* context) {
            static_cast<std::vector<IndexKeyRecord>*>(context)->push_back(e);
        };
        check.fContext = &entries;
        IndexTreeRuleBreak found;
        EXPECT_TRUE(CheckIndexTree(Db(), check, &found)) << found.fRule << ": " << found.fWhere;
        EndIndexAccess(Db());
        for (const IndexKeyRecord& e : entries)
            out.push_back({e.fKey.fLong, e.fRecord});
        return out;
    }
    // What a scan of table 1 finds, as (value, record) pairs in key order.
    std::vector<std::pair<int32_t, int32_t>> ScanPairs() {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const auto& [n, v] : Live(1))
            out.push_back({v, n});
        std::sort(out.begin(), out.end());
        return out;
    }
    // The new file checks clean (8002/1).
    void ExpectChecksClean() {
        DataCheckRequest request;
        DisposeDataCheckErrorList();
        ASSERT_TRUE(CreateDataCheckErrorList());
        EXPECT_EQ(CheckDataFile(Db(), request).fResult, kResultClean);
        DisposeDataCheckErrorList();
    }
    void RebuildIndexes() {
        states = std::make_unique<kzstoragetest::TableStates>();
        states->Make(Db());
        Db().fIndexBuilder.fProcess = 7;
        RunIndexJobs(Db());
        EXPECT_EQ(IndexJobCount(Db()), 0);
    }

    std::unique_ptr<kzstoragetest::CacheRegion> region;
    std::unique_ptr<kzstoragetest::TableStates> states;
    kzstoragetest::SelectionStandIn selections;
    RecordedAlerts alerts;
    std::vector<Handle> descriptors;
    std::map<std::pair<int16_t, int32_t>, DataAddress> addresses;
    std::vector<std::vector<int32_t>> values, deleted;
    std::string before;
    int32_t segmentCount = 1;
    // The records' blocks are placed from the last number to the first.
    bool reversedBlocks = false;
    std::vector<std::string> segmentBytes;
    // The old data file's bytes, segment by segment, as the tests expect them kept.
    void Snapshot() {
        before = FileBytes(DataPath());
        segmentBytes.clear();
        for (const std::string& p : SegmentPaths(segmentCount))
            segmentBytes.push_back(FileBytes(p));
    }
    // Every segment of the old data file as it was.
    void ExpectSegmentsKept() {
        const std::vector<std::string> paths = SegmentPaths(segmentCount);
        for (size_t k = 0; k < paths.size() && k < segmentBytes.size(); ++k)
            EXPECT_EQ(FileBytes(paths[k]), segmentBytes[k]) << paths[k];
    }
};

// Records 0 to 9 less 3, 5 and 8 give 0 to 6 in the old order; the key of old record 9 names
// new record 6; the new file checks clean, its index search equals a scan, and the structure
// names the new file.
TEST_F(DataCompaction, DeletedNumbersDisappearAndKeysFollowTheirRecords) {
    // Two segments: table 2's records lie in the second.
    Make(true, {kTen, {1, 2, 3}}, {{3, 5, 8}, {1}}, true, 2);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Compact(Job()), noErr);
    ExpectSegmentsKept();
    EXPECT_EQ(TextOfPString(state.fDataSpec.name), "Base-compacted.KzD");
    EXPECT_FALSE(HasPrivateFolder(folder.Path()));
    EXPECT_EQ(Names(folder.Path(), false).count("Base-compacted.KzR"), 1u);
    EXPECT_EQ(Live(1), ExpectedLive(0));
    EXPECT_EQ(Live(2), ExpectedLive(1));
    TableDirectoryEntry e;
    ASSERT_TRUE(GetTableDirectoryEntry(Db(), 1, &e));
    EXPECT_EQ(e.fRecordSlots, 7);
    EXPECT_EQ(e.fRecordCount, 7);
    EXPECT_EQ(e.fFreeChainHead, kFreeChainEnd);
    const auto pairs = IndexPairs();
    EXPECT_EQ(pairs, ScanPairs());
    // Old record 9 (value 9) is new record 6.
    ASSERT_FALSE(pairs.empty());
    EXPECT_EQ(pairs.front(), (std::pair<int32_t, int32_t>{9, 6}));
    EXPECT_EQ(lastResult.fData.fRecordsCopied, 9);
    EXPECT_EQ(lastResult.fData.fIndexesRebuilt, 0);
    ExpectChecksClean();
    EXPECT_TRUE(alerts.records.empty());
    // The structure's data path names the new file, and the structure has its look.
    Str255 look;
    EXPECT_NE(PseudoGet1Resource(kLookType, kLookId), nullptr);
    (void)look;
}

// Blocks placed against their numbers' order are numbered in the old number order all the
// same, and the new file holds them in that order.
TEST_F(DataCompaction, BlocksPlacedAgainstTheirNumbersOrderKeepTheNumbersOrder) {
    reversedBlocks = true;
    Make(true, {kTen, {1, 2, 3}}, {{3, 5, 8}, {1}}, true, 2);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_GT(addresses[std::make_pair(int16_t(1), 0)], addresses[std::make_pair(int16_t(1), 9)]);
    ASSERT_EQ(Compact(Job()), noErr);
    ExpectSegmentsKept();
    EXPECT_EQ(Live(1), ExpectedLive(0));
    EXPECT_EQ(Live(2), ExpectedLive(1));
    const auto pairs = IndexPairs();
    EXPECT_EQ(pairs, ScanPairs());
    ASSERT_FALSE(pairs.empty());
    EXPECT_EQ(pairs.front(), (std::pair<int32_t, int32_t>{9, 6}));
    DataAddress last = 0;
    for (int32_t n = 0; n < 7; ++n) {
        int32_t size = 0;
        const DataAddress a = GetRecordAddress(Db(), n, 1, &size);
        EXPECT_GT(a, last) << n;
        last = a;
    }
    EXPECT_EQ(lastResult.fData.fRecordsCopied, 9);
    ExpectChecksClean();
}

// A data file in the other byte order is compacted into the host's order; its index is built
// again from the records.
TEST_F(DataCompaction, AnotherOrderIsCompactedNativeWithItsIndexesRebuilt) {
    Make(false, {kTen}, {{3, 5, 8}});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Compact(Job()), noErr);
    EXPECT_EQ(FileBytes(DataPath()), before);
    EXPECT_TRUE(Db().fNative);
    EXPECT_EQ(Live(1), ExpectedLive(0));
    EXPECT_EQ(lastResult.fData.fIndexesRebuilt, 1);
    EXPECT_EQ(lastResult.fData.fIndexPagesCopied, 0);
    RebuildIndexes();
    EXPECT_EQ(IndexPairs(), ScanPairs());
    ExpectChecksClean();
}

// Refusals create nothing and leave the old file in use: a new file naming the data file, the
// structure, the data file's companion or the structure's companion, and the damaged mode.
TEST_F(DataCompaction, RefusalsCreateNothing) {
    Make(true, {kTen}, {{3}});
    ASSERT_FALSE(HasFatalFailure());
    const std::set<std::string> files = Names(folder.Path(), true);
    struct Case {
        const char* name;
        bool damaged;
        OSErr expected;
    };
    const Case cases[] = {
        {"Base.KzD", false, -48},
        {"Base.KzB", false, -48},
        {"Base.KzR", false, -48},
        {"Base-compacted.KzD", true, kErrCompactionDamagedMode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state.fDataFileUnusable = c.damaged;
        EXPECT_EQ(Compact(Job(c.name)), c.expected);
        state.fDataFileUnusable = false;
        ExpectOldFileKept();
        EXPECT_EQ(Names(folder.Path(), true), files);
    }
}

// No room for the new file and no further segment allowed: -34, the old file kept. Disk full
// and input-output errors at seeded offsets: a failure leaves the old file in use and nothing
// new; a success is a complete file that checks clean.
TEST_F(DataCompaction, DiskFullKeepsTheOldFile) {
    Make(true, {kTen}, {{3, 5, 8}});
    ASSERT_FALSE(HasFatalFailure());
    kzplat::InjectFileFault(kzplat::FileFault::DiskFullPast, 20000, kzplat::kFileFaultUntilReset);
    EXPECT_EQ(Compact(Job()), dskFulErr);
    kzplat::InjectFileFault(kzplat::FileFault::None, 0);
    ExpectOldFileKept();
}

// The cache process's state at every allocation lock, with the number of progress calls made
// before it (none while the new file is prepared, at least the opening during the copy).
class SegmentLockStates final : public IStorageProcessServices {
public:
    explicit SegmentLockStates(int16_t slot) : fSlot(slot) { SetStorageProcessServices(this); }
    ~SegmentLockStates() { SetStorageProcessServices(nullptr); }
    void WaitAndSetLockBit(StorageLockArray array, int32_t bit) override {
        if (array == StorageLockArray::kSegment)
            fStates.push_back({gSteps.size(), GetProcessState(fSlot) == kProcessStatePaused});
        IStorageProcessServices::WaitAndSetLockBit(array, bit);
    }
    int16_t fSlot;
    std::vector<std::pair<size_t, bool>> fStates;
};

// The cache process is paused from the start until the new file's tables are prepared, runs
// during the copy, and runs again when the preparation fails.
// Each sync of a compaction failing in turn: the compaction answers the failure, and the old
// file stays the database's unless the structure already names the new one, complete.
TEST_F(DataCompaction, ASyncTheDiskRefusesIsTheCompactionsError) {
    Make(true, {kTen}, {{3, 5, 8}});
    ASSERT_FALSE(HasFatalFailure());
    kztest::FailEachSyncSpec spec;
    // A run that left the new file in use: the old one is taken again and the new one goes.
    spec.prepare = [&] {
        if (TextOfPString(state.fDataSpec.name) == "Base.KzD") return;
        ASSERT_EQ(OpenDataFile(state, NewSpec("Base.KzD")), noErr);
        std::error_code ec;
        std::filesystem::remove(NewPath(), ec);
        std::filesystem::remove(folder.Path("Base-compacted.KzR"), ec);
    };
    // The old file's live records as numbered there.
    std::vector<std::pair<int32_t, int32_t>> old;
    for (int32_t n = 0; n < int32_t(kTen.size()); ++n)
        if (n != 3 && n != 5 && n != 8) old.push_back({n, kTen[size_t(n)]});
    spec.operation = [&] { return Compact(Job()) == noErr; };
    spec.verify = [&](bool failed) {
        if (!failed) return;
        if (TextOfPString(state.fDataSpec.name) != "Base.KzD") {
            EXPECT_EQ(Live(1), ExpectedLive(0));
            return;
        }
        EXPECT_EQ(Live(1), old);
        EXPECT_EQ(Names(folder.Path(), false).count("Base-compacted.KzD"), 0u);
        EXPECT_FALSE(HasPrivateFolder(folder.Path()));
    };
    EXPECT_GT(kztest::FailEachSync(spec), 0);
    EXPECT_EQ(Live(1), ExpectedLive(0));
}

TEST_F(DataCompaction, TheCacheProcessIsPausedWhileTheNewFileIsPrepared) {
    InitScheduler();
    kztest::ScriptedCacheProcess cache;
    ASSERT_GT(cache.Number(), 0);
    const int16_t slot = cache.Slot();
    Make(true, {kTen}, {{3, 5, 8}});
    ASSERT_FALSE(HasFatalFailure());
    {
        SegmentLockStates states(slot);
        EXPECT_EQ(Compact(Job()), noErr);
        size_t pausedWhilePrepared = 0, copying = 0, pausedWhileCopying = 0;
        for (const auto& [steps, paused] : states.fStates) {
            if (steps == 0) pausedWhilePrepared += paused;
            if (steps > 0) ++copying, pausedWhileCopying += paused;
        }
        EXPECT_GT(pausedWhilePrepared, 0u);
        EXPECT_GT(copying, 0u);
        EXPECT_EQ(pausedWhileCopying, 0u);
    }
    EXPECT_NE(GetProcessState(slot), kProcessStatePaused);
    // A new file that cannot be written: the preparation fails, the cache process runs again.
    kzplat::InjectFileFault(kzplat::FileFault::DiskFullPast, 0, kzplat::kFileFaultUntilReset);
    EXPECT_NE(Compact(Job("Base-again.KzD")), noErr);
    kzplat::InjectFileFault(kzplat::FileFault::None, 0);
    EXPECT_NE(GetProcessState(slot), kProcessStatePaused);
}

class DataCompactionFaults : public DataCompaction,
                             public ::testing::WithParamInterface<uint32_t> {};

TEST_P(DataCompactionFaults, AFaultAnywhereLeavesTheOldFileOrACompleteNewOne) {
    MakeManyRecords();
    ASSERT_FALSE(HasFatalFailure());
    std::mt19937 random(GetParam());
    const bool full = GetParam() % 2 == 0;
    const int64_t offset = 16000 + int64_t(random() % 60000);
    kzplat::InjectFileFault(full ? kzplat::FileFault::DiskFullPast : kzplat::FileFault::IoErrorAt,
                            offset, full ? kzplat::kFileFaultUntilReset : 0);
    const OSErr err = Compact(Job());
    kzplat::InjectFileFault(kzplat::FileFault::None, 0);
    if (err != noErr) {
        EXPECT_TRUE(err == dskFulErr || err == ioErr) << err;
        ExpectOldFileKept();
    } else {
        EXPECT_EQ(FileBytes(DataPath()), before);
        EXPECT_EQ(Live(2), ExpectedLive(1));
        EXPECT_EQ(IndexPairs(), ScanPairs());
        ExpectChecksClean();
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, DataCompactionFaults, ::testing::Range(1u, 13u));

// The new table's address pages as a record page block of the cache leaves them: for m entries
// the block holds 12 bytes (m = 1) or the least multiple of 512 with room for a dirty word and
// m entries, its entries are written (at most 32,768 bytes), those past the m-th hold -1, and
// the bytes after that are the file's (zeros in a new file).
class NewAddressPages : public DataCompaction, public ::testing::WithParamInterface<int32_t> {};

TEST_P(NewAddressPages, HoldTheEntriesAsTheCachedPageWroteThem) {
    const int32_t live = GetParam();
    // Every fourth record deleted, so that new numbers differ from the old ones.
    std::vector<int32_t> v, gone;
    for (int32_t k = 0; k < live + live / 3; ++k)
        v.push_back(k);
    for (int32_t k = 3; k < int32_t(v.size()) && int32_t(gone.size()) < live / 3; k += 4)
        gone.push_back(k);
    ASSERT_EQ(int32_t(v.size() - gone.size()), live);
    Make(true, {v}, {gone}, false);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Compact(Job()), noErr);
    EXPECT_EQ(Live(1), ExpectedLive(0));
    TableDirectoryEntry e;
    ASSERT_TRUE(GetTableDirectoryEntry(Db(), 1, &e));
    const int32_t pages = (live + 4095) / 4096;
    ASSERT_EQ(e.fAddressPageCount, pages);
    const std::string file = FileBytes(NewPath());
    const auto at = [&](DataAddress a) { return size_t(DataAddressOffset(a)); };
    for (int32_t g = 0; g < pages; ++g) {
        const DataAddress page =
            DataAddress(LoadU32Native(file.data() + at(e.fAddressDirectory) + 4 * size_t(g)));
        const int32_t m = std::min(4096, live - 4096 * g);
        const int32_t block = m == 1 ? 12 : (8 * (m + 1) + 511) / 512 * 512;
        const int32_t written = std::min(block - 8, 32768);
        for (int32_t h = 0; h < 4096; ++h) {
            const char* entry = file.data() + at(page) + 8 * size_t(h);
            int32_t size = 0;
            const DataAddress expected =
                h < m ? GetRecordAddress(Db(), 4096 * g + h, 1, &size) : DataAddress(0);
            if (h < m) {
                ASSERT_EQ(DataAddress(LoadU32Native(entry)), expected) << g << " " << h;
                ASSERT_EQ(int32_t(LoadU32Native(entry + 4)), size) << g << " " << h;
            } else if (8 * h < written) {
                ASSERT_EQ(LoadU64Native(entry), ~uint64_t{0}) << g << " " << h;
            } else if (at(page) + 8 * size_t(h) + 8 <= file.size()) {
                ASSERT_EQ(LoadU64Native(entry), 0u) << g << " " << h;
            }
        }
    }
    ExpectChecksClean();
}

INSTANTIATE_TEST_SUITE_P(Counts, NewAddressPages,
                         ::testing::Values(1, 2, 62, 63, 64, 127, 128, 4095, 4096, 4097, 8193));

// A stop during the copy deletes the new files; the old file stays in use.
TEST_F(DataCompaction, AStopDeletesTheNewFiles) {
    Make(true, {kTen, kTen}, {{3, 5, 8}, {}}, true, 2);
    ASSERT_FALSE(HasFatalFailure());
    for (int32_t at : {1, 5, 14, 21}) {
        SCOPED_TRACE(at);
        gUpdates = 0;
        gStopAtUpdate = at;
        EXPECT_EQ(Compact(Job()), kErrCompactionStopped);
        EXPECT_TRUE(lastResult.fData.fStopped);
        ExpectOldFileKept();
    }
}

// The progress: opened with 8005/1, each table titled with its name, each record's slot as the
// value, the index titled with 8005/1, 8009/1 and its number, closed at the end.
TEST_F(DataCompaction, TheProgressIsRecorded) {
    Make(true, {kTen, {7, 8}}, {{3, 5, 8}, {}});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Compact(Job()), noErr);
    const std::string base = TextOf(kCompactionProgressList, kCompactionTableTitleItem);
    std::vector<std::string> titles;
    std::vector<std::pair<int32_t, int32_t>> firstTable;
    int32_t table = 0;
    for (const ProgressStep& s : gSteps) {
        if (s.kind == kCompactionProgressOpen || s.kind == kCompactionProgressTitle) {
            titles.push_back(s.title);
            ++table;
        }
        if (s.kind == kCompactionProgressUpdate && table == 2)
            firstTable.push_back({s.value, s.maximum});
    }
    const std::vector<std::string> expected = {
        base, base + "T1", base + "T2",
        base + TextOf(kCompactionIndexTitleList, kCompactionIndexTitleItem) + "1"};
    EXPECT_EQ(titles, expected);
    ASSERT_EQ(firstTable.size(), 10u);
    for (int32_t k = 0; k < 10; ++k)
        EXPECT_EQ(firstTable[size_t(k)], (std::pair<int32_t, int32_t>{k + 1, 10}));
    ASSERT_FALSE(gSteps.empty());
    EXPECT_EQ(gSteps.front().kind, kCompactionProgressOpen);
    EXPECT_EQ(gSteps.back().kind, kCompactionProgressClose);
}

// A live record whose block does not hold it, or fails the record reader's tests (tag, key,
// length, checksum), fails with the damaged-record error naming table and record (its number
// is never given to another record); the old file is kept. Copied, the block would get a fresh
// checksum and its damage could no longer be found.
TEST_F(DataCompaction, ALiveRecordItsBlockDoesNotHoldFails) {
    struct Case {
        const char* what;
        // Changes the block's 30 bytes (an image of 16).
        std::function<void(uint8_t* block)> damage;
        const char* cause;
    };
    const int32_t keyTable = kHostBig ? 9 : 6;
    const int32_t keyRecord = kHostBig ? 8 : 7;
    const int32_t lengthHigh = kHostBig ? 10 : 13;
    const char* header = "its block names another record or table";
    const char* length = "its block's length does not fit its space";
    const char* checksum = "its checksum does not match";
    const Case cases[] = {
        {"another tag", [](uint8_t* b) { b[0] = 0x12; }, "its block has no record tag"},
        {"another record number", [&](uint8_t* b) { b[keyRecord] = 0x33; }, header},
        {"another table", [&](uint8_t* b) { b[keyTable] = 0x02; }, header},
        {"a length past the file", [&](uint8_t* b) { b[lengthHigh] = 0x7F; }, length},
        {"a length of 0", [](uint8_t* b) { std::memset(b + 10, 0, 4); }, length},
        {"a checksum bit", [](uint8_t* b) { b[2] ^= 0x10; }, checksum},
        {"a flipped bit in the image", [](uint8_t* b) { b[26] ^= 0x04; }, checksum},
        {"a zeroed image", [](uint8_t* b) { std::memset(b + 14, 0, 16); }, checksum},
        // A block without a checksum: its field table is tested as the check tests it.
        {"a plain block without its record marker",
         [](uint8_t* b) {
             b[0] = b[1] = 0x44;
             b[14] = b[15] = 0;
         },
         "its record image is not sound"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make(true, {kTen}, {{3}});
        ASSERT_FALSE(HasFatalFailure());
        // Record 6 of table 1: its block changed in the file.
        const DataAddress a = addresses[{1, 6}];
        uint8_t block[30];
        ASSERT_EQ(SeekDataAddress(Db(), a, 0), noErr);
        ASSERT_EQ(DataFileRead(Db(), block, 30, Db().fCurrentFile), noErr);
        c.damage(block);
        ASSERT_EQ(SeekDataAddress(Db(), a, 0), noErr);
        ASSERT_EQ(DataFileWrite(Db(), block, 30, Db().fCurrentFile), noErr);
        UncacheRecordImage(Db(), 6, 1);
        Snapshot();
        alerts.records.clear();
        EXPECT_EQ(Compact(Job()), kErrDamagedRecord);
        EXPECT_EQ(lastResult.fData.fDamagedTable, 1);
        EXPECT_EQ(lastResult.fData.fDamagedRecord, 6);
        EXPECT_EQ(lastResult.fData.fDamagedTableName, "T1");
        EXPECT_EQ(lastResult.fData.fDamagedCause, c.cause);
        EXPECT_EQ(lastResult.fData.fDamagedFile, DataPath());
        ASSERT_EQ(alerts.records.size(), 1u);
        EXPECT_EQ(alerts.records[0].table, 1);
        EXPECT_EQ(alerts.records[0].record, 6);
        ExpectOldFileKept();
        TearDown();
        SetUp();
    }
}

// The new data files a run left under the folder, in its private folders too.
std::vector<std::string> LeftNewFiles(const std::string& top) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(top, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->path().filename() == "Base-compacted.KzD") out.push_back(it->path().string());
    return out;
}

// A damaged block read after sound ones of its chunk gives back only its own bytes: the records
// copied before the compaction meets it hold their own images. Runs killed at each file step
// leave the new file as far as it was written.
TEST_F(DataCompaction, ADamagedBlockLeavesTheChunksOtherBlocksWhole) {
    Make(true, {kTen}, {{3}});
    ASSERT_FALSE(HasFatalFailure());
    // Record 6's block names another record; the blocks of 7, 8 and 9 are read after it.
    const DataAddress a = addresses[{1, 6}];
    const std::vector<uint8_t> other = LongBlock(2, 1, kTen[6], true);
    ASSERT_EQ(SeekDataAddress(Db(), a, 0), noErr);
    ASSERT_EQ(DataFileWrite(Db(), other.data(), int32_t(other.size()), Db().fCurrentFile), noErr);
    UncacheRecordImage(Db(), 6, 1);
    // The copies of the records before it, with their new numbers.
    std::vector<std::string> copies;
    int32_t next = 0;
    for (int32_t r = 0; r < 6; ++r) {
        if (r == 3) continue;
        const std::vector<uint8_t> b = LongBlock(next++, 1, kTen[size_t(r)], true);
        copies.emplace_back(b.begin(), b.end());
    }
    kzplat::FailStep(kzplat::StepKind::FileOperation, 0);
    ASSERT_EQ(Compact(Job()), kErrDamagedRecord);
    const long steps = kzplat::StepsCounted(kzplat::StepKind::FileOperation);
    ASSERT_GT(steps, 0);
    int32_t whole = 0;
    for (long n = 1; n <= steps; ++n) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(120); // a run that hangs ends, and fails the test, instead of hanging it
            kzplat::KillAtStep(kzplat::StepKind::FileOperation, n);
            (void)Compact(Job());
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_FALSE(WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
            << "the run killed at step " << n << " hung";
        for (const std::string& path : LeftNewFiles(folder.Path())) {
            const std::string bytes = FileBytes(path);
            size_t found = 0;
            for (const std::string& c : copies)
                if (bytes.find(c) != std::string::npos) ++found;
            if (found == copies.size()) ++whole;
            std::error_code ec;
            std::filesystem::remove(path, ec);
        }
        for (const std::string& name : Names(folder.Path(), true))
            if (name.rfind(".kz-compact-", 0) == 0) {
                std::error_code ec;
                std::filesystem::remove_all(folder.Path(name), ec);
            }
    }
    // Some run was killed once the records before the damaged one were written.
    EXPECT_GT(whole, 0);
}

// Live records whose address entries were lost (a zeroed address page reads as free slots)
// make the table hold fewer records than it counts: the compaction fails and keeps the old
// file, never drops them.
TEST_F(DataCompaction, FewerLiveRecordsThanTheTableCountsFails) {
    Make(true, {kTen}, {{3}});
    ASSERT_FALSE(HasFatalFailure());
    for (int32_t n : {1, 6})
        SetRecordAddress(Db(), n, 1, 0, 0);
    (void)FlushDatabaseCache(Db(), true);
    Snapshot();
    EXPECT_EQ(Compact(Job()), kErrDamagedRecordAddress);
    EXPECT_EQ(lastResult.fData.fDamagedTable, 1);
    ExpectOldFileKept();
}

// An index page that is not sound inside itself or its recorded size is dropped and its index
// built again from the records, never copied with a hole.
TEST_F(DataCompaction, AnIndexWithADroppedPageIsRebuilt) {
    struct Case {
        const char* what;
        int32_t at;
        uint16_t value;
    };
    const Case cases[] = {
        {"a key count of 300", 2, 300},
        {"bytes used past the page's space", 0, 4000},
        {"no key", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int32_t> many;
        for (int32_t k = 0; k < 600; ++k)
            many.push_back(k * 3 % 601);
        Make(true, {many}, {{10, 20, 30}});
        ASSERT_FALSE(HasFatalFailure());
        const int16_t i = GetFieldIndexNumber(descriptors[0], 1);
        ASSERT_GT(i, 0);
        ASSERT_GT(GetIndexDescriptor(Db().fIndexDescriptors, i)->fPageCount, 1);
        DataAddress page = kAddressError;
        int32_t size = 0;
        ASSERT_EQ(PeekIndexPageAddress(Db(), 1, i, &page, &size), noErr);
        ASSERT_GT(page, 0);
        uint8_t word[2];
        Store16Native(word, c.value);
        ASSERT_EQ(SeekDataAddress(Db(), page, c.at), noErr);
        ASSERT_EQ(DataFileWrite(Db(), word, 2, Db().fCurrentFile), noErr);
        Snapshot();
        ASSERT_EQ(Compact(Job()), noErr);
        EXPECT_EQ(FileBytes(DataPath()), before);
        EXPECT_EQ(lastResult.fData.fIndexesRebuilt, 1);
        EXPECT_EQ(GetIndexDescriptor(Db().fIndexDescriptors, i)->fPageCount, 0);
        RebuildIndexes();
        EXPECT_EQ(IndexPairs(), ScanPairs());
        TearDown();
        SetUp();
    }
}

// An index page the tree does not reach whose address entry names the place of a page it does
// reach: each is copied from the file's bytes, so both copies hold their keys' numbers
// translated once (the copies are the same image).
TEST_F(DataCompaction, TwoIndexPagesAtOnePlaceAreEachTranslatedOnce) {
    std::vector<int32_t> many;
    for (int32_t k = 0; k < 600; ++k)
        many.push_back(k * 3 % 601);
    Make(true, {many}, {{0, 1, 2, 10, 20, 30}});
    ASSERT_FALSE(HasFatalFailure());
    const int16_t i = GetFieldIndexNumber(descriptors[0], 1);
    ASSERT_GT(i, 0);
    IndexDescriptor* d = GetIndexDescriptor(Db().fIndexDescriptors, i);
    const int32_t pages = d->fPageCount;
    ASSERT_GT(pages, 1);
    DataAddress place = kAddressError;
    int32_t size = 0;
    ASSERT_EQ(PeekIndexPageAddress(Db(), 1, i, &place, &size), noErr);
    ASSERT_GT(place, 0);
    SetIndexPageAddress(Db(), pages, i, place, size);
    d = GetIndexDescriptor(Db().fIndexDescriptors, i);
    d->fPageCount = pages + 1;
    d->fFlags = uint8_t(d->fFlags | kIndexDescriptorChanged | kIndexDirectoryChanged);
    (void)FlushDatabaseCache(Db(), true);
    ASSERT_EQ(Compact(Job()), noErr);
    ASSERT_EQ(lastResult.fData.fIndexesRebuilt, 0);
    ASSERT_EQ(GetIndexDescriptor(Db().fIndexDescriptors, i)->fPageCount, pages + 1);
    const auto image = [&](int32_t p) {
        DataAddress a = kAddressError;
        int32_t space = 0;
        EXPECT_EQ(PeekIndexPageAddress(Db(), p, i, &a, &space), noErr);
        std::vector<uint8_t> bytes(8);
        if (ReadDataAtAddress(Db(), bytes.data(), 8, a, 0, true) != noErr) return bytes;
        const int32_t total = 8 + LoadU16Native(bytes.data()) + 4 * LoadU16Native(bytes.data() + 2);
        bytes.resize(size_t(total));
        EXPECT_EQ(ReadDataAtAddress(Db(), bytes.data(), total, a, 0, true), noErr);
        return bytes;
    };
    const std::vector<uint8_t> reached = image(1);
    EXPECT_GT(reached.size(), 8u);
    EXPECT_EQ(image(pages), reached);
}

// An index whose pages are each sound but whose keys stand out of order (two entries of one page
// exchanged in the file): the verify finds it and the repair builds it again from the records;
// the compaction builds it again instead of copying its pages. Either way its search then equals
// a scan and the file checks clean.
class DataCompactionKeyOrder : public DataCompaction {
protected:
    void MakeDisordered() {
        std::vector<int32_t> many;
        for (int32_t k = 0; k < 600; ++k)
            many.push_back(k * 3 % 601);
        Make(true, {many}, {{10, 20, 30}});
        ASSERT_FALSE(HasFatalFailure());
        index = GetFieldIndexNumber(descriptors[0], 1);
        ASSERT_GT(index, 0);
        ASSERT_GT(GetIndexDescriptor(Db().fIndexDescriptors, index)->fPageCount, 1);
        DataAddress page = kAddressError;
        int32_t size = 0;
        ASSERT_EQ(PeekIndexPageAddress(Db(), 1, index, &page, &size), noErr);
        ASSERT_GT(page, 0);
        // Entries 1 and 2 (12 bytes each after the 8-byte head) change places.
        constexpr int32_t kEntry = 12;
        std::vector<uint8_t> entries(2 * kEntry);
        ASSERT_EQ(ReadDataAtAddress(Db(), entries.data(), 2 * kEntry, page, 8, true), noErr);
        std::rotate(entries.begin(), entries.begin() + kEntry, entries.end());
        ASSERT_EQ(SeekDataAddress(Db(), page, 8), noErr);
        ASSERT_EQ(DataFileWrite(Db(), entries.data(), 2 * kEntry, Db().fCurrentFile), noErr);
        // The engine's copies of the pages go, so that everything reads what the file holds.
        PurgeIndexFully(Db(), index);
        Snapshot();
    }
    int16_t Check(bool repair) {
        DataCheckRequest request;
        request.fRepair = repair;
        DisposeDataCheckErrorList();
        EXPECT_TRUE(CreateDataCheckErrorList());
        last = CheckDataFile(Db(), request);
        DisposeDataCheckErrorList();
        return last.fResult;
    }
    int16_t index = 0;
    // What the last check answered.
    DataCheckOutcome last;
};

TEST_F(DataCompactionKeyOrder, TheRepairBuildsTheIndexAgainFromItsRecords) {
    MakeDisordered();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Check(false), kResultMendable);
    EXPECT_EQ(Check(true), kResultRepaired);
    EXPECT_EQ(last.fIndexesRebuilt, 1);
    RebuildIndexes();
    EXPECT_EQ(IndexPairs(), ScanPairs());
    EXPECT_EQ(Check(false), kResultClean);
}

TEST_F(DataCompactionKeyOrder, TheCompactionBuildsTheIndexAgainInsteadOfCopyingIt) {
    MakeDisordered();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Compact(Job()), noErr);
    EXPECT_EQ(FileBytes(DataPath()), before);
    EXPECT_EQ(lastResult.fData.fIndexesRebuilt, 1);
    EXPECT_EQ(lastResult.fData.fIndexPagesCopied, 0);
    EXPECT_EQ(GetIndexDescriptor(Db().fIndexDescriptors, index)->fPageCount, 0);
    RebuildIndexes();
    EXPECT_EQ(IndexPairs(), ScanPairs());
    ExpectChecksClean();
}

// The table chooser: the names sorted in "vTables" with row 1 selected, "vOK" enabled only
// while a row is selected, "vOK" answering the selected row's table, a cancel -1.
TEST_F(DataCompaction, TheTableChooserListsTheTablesByName) {
    Make(true, {kTen, {1}, {2}}, {{}, {}, {}}, false);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::string> names = {"Zeta", "Alpha", "Mid"};
    ASSERT_GE(GetHandleSize(Db().fTableNames), Size(names.size() * 32));
    for (size_t t = 0; t < names.size(); ++t) {
        auto* p = reinterpret_cast<uint8_t*>(*Db().fTableNames) + t * 32;
        std::memset(p, 0, 32);
        p[0] = uint8_t(names[t].size());
        std::memcpy(p + 1, names[t].data(), names[t].size());
    }
    using Session = kzdbtest::ScriptedSession;
    std::vector<std::string> listed;
    std::vector<std::pair<int32_t, bool>> seen; // the selected row and "vOK"'s enabling
    const auto look = [&](Session& s) {
        seen.push_back({s.variables["vTables"].value, s.variables["vOK"].enabled});
    };
    struct Case {
        const char* what;
        std::deque<Session::Step> steps;
        int16_t answer;
        std::vector<std::pair<int32_t, bool>> seen;
    };
    std::vector<Case> cases;
    cases.push_back({"row 1 as opened",
                     {{[&](Session& s) {
                           listed = s.variables["vTables"].texts;
                           look(s);
                       },
                       "vOK"}},
                     2,
                     {{1, true}}});
    cases.push_back({"no row, then row 3",
                     {{[&](Session& s) { s.variables["vTables"].value = 0; }, "vTables"},
                      {[&](Session& s) {
                           look(s);
                           s.variables["vTables"].value = 3;
                       },
                       "vTables"},
                      {look, "vOK"}},
                     1,
                     {{0, false}, {3, true}}});
    cases.push_back({"cancelled", {{look, "", true}}, -1, {{1, true}}});
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        seen.clear();
        dialogs.sessions.push_back(std::make_unique<Session>(std::move(c.steps)));
        EXPECT_EQ(ChooseTableDialog(state), c.answer);
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(dialogs.openedForms.back(), "ToolsSortTable");
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"Alpha", "Mid", "Zeta"}));
}

// What the table tool told the maintenance window: the dates stamped and the last status.
class StampingWindow final : public IMaintenanceWindowServices {
public:
    StampingWindow() { SetMaintenanceWindowServices(this); }
    ~StampingWindow() { SetMaintenanceWindowServices(nullptr); }
    void StampOperationDate(const DataFileContext*, int16_t id) override { stamps.push_back(id); }
    void ShowCheckStatus(ConstStr255Param first, ConstStr255Param) override {
        status = std::string(reinterpret_cast<const char*>(first + 1), first[0]);
    }
    std::vector<int16_t> stamps;
    std::string status;
};

// The table tool on the chosen table stamps its date and the compaction's once the changed
// directory is on the disk; when the disk refuses the flush, the cause is alerted and neither
// date is stamped nor the tool's end shown.
TEST_F(DataCompaction, TheTableToolStampsItsDatesOnlyOnceTheDiskHoldsTheDirectory) {
    Make(true, {kTen}, {{3, 5, 8}}, false);
    ASSERT_FALSE(HasFatalFailure());
    using Session = kzdbtest::ScriptedSession;
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "the flush refused" : "the flush taken");
        StampingWindow window;
        alerts.os.clear();
        dialogs.sessions.push_back(
            std::make_unique<Session>(std::deque<Session::Step>{{[](Session&) {}, "vOK"}}));
        if (refused)
            kzplat::InjectFileFault(kzplat::FileFault::SyncFails, 0, kzplat::kFileFaultUntilReset);
        MaintainChosenTable(state);
        kzplat::InjectFileFault(kzplat::FileFault::None, 0);
        if (refused) {
            EXPECT_EQ(std::count(alerts.os.begin(), alerts.os.end(), OSErr(ioErr)), 1);
            EXPECT_TRUE(window.stamps.empty());
            EXPECT_NE(window.status, TextOf(kTableToolStatusList, kTableToolDoneItem));
        } else {
            EXPECT_TRUE(alerts.os.empty());
            EXPECT_EQ(window.stamps, (std::vector<int16_t>{kStampTableTool, kStampCompaction}));
            EXPECT_EQ(window.status, TextOf(kTableToolStatusList, kTableToolDoneItem));
        }
    }
}

// The table chooser lists the tables by name; sorting is by the text comparison.
TEST(TableChoices, SortByName) {
    std::vector<std::string> names = {"Zeta", "alpha", "Mid", "beta", "Alpha"};
    std::vector<TableChoice> c(names.size());
    for (size_t k = 0; k < names.size(); ++k) {
        c[k].fName[0] = uint8_t(names[k].size());
        std::memcpy(c[k].fName + 1, names[k].data(), names[k].size());
        c[k].fTable = int16_t(k + 1);
    }
    SortTableChoices(int32_t(c.size()), c.data());
    for (size_t k = 1; k < c.size(); ++k)
        EXPECT_NE(ComparePStringsMode(c[k].fName, c[k - 1].fName, 0), 2) << k;
}

} // namespace

namespace {

// The command line's compaction: the new data file it names, then the segments it names, each
// path once; an addition that adds none ends them, the unused paths named on standard error.
class CommandLineCompaction : public DataCompaction {
protected:
    void Request(const std::vector<std::string>& segments) {
        request = CompactionRequest{};
        request.structurePath = folder.Path("Base.KzB");
        request.dataPath = DataPath();
        request.newDataPath = NewPath();
        request.segmentPaths = segments;
        newDataFile = NewSpec();
    }
    OSErr RunCompaction() {
        return RunCommandLineCompaction(state, MaintenanceStartState{}, request, newDataFile)
            .fError;
    }
    CompactionRequest request;
    FSSpec newDataFile = {};
};

TEST_F(CommandLineCompaction, TheNamedSegmentsAreAdded) {
    Make(true, {kTen}, {{3, 5, 8}});
    ASSERT_FALSE(HasFatalFailure());
    Request({folder.Path("Seg2.KzS"), folder.Path("Seg3.KzS")});
    testing::internal::CaptureStderr();
    const OSErr err = RunCompaction();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(err, noErr);
    EXPECT_EQ(TextOfPString(state.fDataSpec.name), "Base-compacted.KzD");
    EXPECT_EQ(DataSegmentCount(Db()), 3);
    EXPECT_EQ(Names(folder.Path(), false).count("Seg2.KzS"), 1u);
    EXPECT_EQ(Names(folder.Path(), false).count("Seg3.KzS"), 1u);
    EXPECT_EQ(FileBytes(DataPath()), before);
    EXPECT_EQ(Live(1), ExpectedLive(0));
    ExpectChecksClean();
}

// A segment path whose folder is not there is refused before anything is made, naming it (the
// compaction used to run, leave the new file in use and fail only afterwards); a segment that
// cannot be made once the copy runs fails the compaction as a whole: the new file and every
// segment added go, the old file stays in use.
TEST_F(CommandLineCompaction, ASegmentThatCannotBeAddedLeavesNothingNew) {
    // The records, and the data file as it stands after one open (a failure once the new file
    // is in use opens the old one again).
    const auto makeOpened = [&] {
        Make(true, {kTen}, {{3}});
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(OpenDataFile(state, state.fDataSpec), noErr);
        states = std::make_unique<kzstoragetest::TableStates>();
        states->Make(Db());
        (void)FlushDatabaseCache(Db(), true);
        Snapshot();
    };
    makeOpened();
    ASSERT_FALSE(HasFatalFailure());
    const std::set<std::string> files = Names(folder.Path(), true);
    const std::string missing = folder.Path("no such folder/Seg3.KzS");
    Request({folder.Path("Seg2.KzS"), missing, folder.Path("Seg4.KzS")});
    testing::internal::CaptureStderr();
    OSErr err = RunCompaction();
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, dirNFErr);
    EXPECT_EQ(said,
              "Cannot make the segment " + missing + ": its folder does not exist (error -120)\n");
    ExpectOldFileKept();
    EXPECT_EQ(DataSegmentCount(Db()), 1);
    EXPECT_EQ(Names(folder.Path(), true), files);
    // A failure at each file step of a run that adds two segments: the run fails with nothing
    // new left and the old file in use, or gets through (a step whose failure it shrugs off).
    Request({folder.Path("Seg2.KzS"), folder.Path("Seg3.KzS")});
    kzplat::FailStep(kzplat::StepKind::FileOperation, 0);
    ASSERT_EQ(RunCompaction(), noErr);
    const long steps = kzplat::StepsCounted(kzplat::StepKind::FileOperation);
    int failed = 0;
    bool fresh = false;
    // Every other step; every sixth in the sanitizer tree, whose runs are many times slower.
#if defined(__SANITIZE_ADDRESS__)
    const long stride = 6;
#else
    const long stride = 2;
#endif
    for (long step = 1; step <= steps; step += stride) {
        SCOPED_TRACE(step);
        if (!fresh) {
            for (const char* name :
                 {"Base-compacted.KzD", "Base-compacted.KzR", "Seg2.KzS", "Seg3.KzS"}) {
                ::unlink(folder.Path(name).c_str());
                ::unlink(folder.Path(std::string("._") + name).c_str());
            }
            TearDown();
            SetUp();
            makeOpened();
            ASSERT_FALSE(HasFatalFailure());
            fresh = true;
        }
        Request({folder.Path("Seg2.KzS"), folder.Path("Seg3.KzS")});
        // A segment of the new file that does not open when it is taken in use is not looked
        // for: the compaction fails.
        for (int k = 0; k < 8; ++k)
            dialogs.files.push_back({FileDialogAnswer::kCancelled, ""});
        kzplat::FailStep(kzplat::StepKind::FileOperation, step);
        testing::internal::CaptureStderr();
        err = RunCompaction();
        said = testing::internal::GetCapturedStderr();
        kzplat::FailStep(kzplat::StepKind::FileOperation, 0);
        dialogs.files.clear();
        if (err == noErr) {
            fresh = false;
            continue;
        }
        ++failed;
        ExpectOldFileKept();
        EXPECT_EQ(Names(folder.Path(), true), files);
    }
    EXPECT_GT(failed, 0);
}

// What stands at a new file's name: a folder, a pipe or a link (to a file or to nothing) is
// refused with -48 before anything is made, and named on standard error; for N, its companion
// and a segment alike. The item stays as it was.
TEST_F(CommandLineCompaction, ANameHoldingSomethingElseThanARegularFileIsRefused) {
    Make(true, {kTen}, {{3}});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(kztest::WriteFileBytes(folder.Path("Other.txt"), kztest::Bytes{'o', 'k'}));
    struct Case {
        const char* what;
        std::string item; // the name made at the place, then refused
        std::string kind; // "folder", "pipe", "link", "dangling"
        bool segment;     // the item is the segment path (else N or its companion)
        const char* said;
    };
    const Case cases[] = {
        {"N is a folder", "Base-compacted.KzD", "folder", false, "a folder"},
        {"N is a pipe", "Base-compacted.KzD", "pipe", false, "a pipe"},
        {"N is a link to a file", "Base-compacted.KzD", "link", false, "a symbolic link"},
        {"N is a dangling link", "Base-compacted.KzD", "dangling", false, "a symbolic link"},
        {"N's companion is a folder", "Base-compacted.KzR", "folder", false, "a folder"},
        {"N's companion is a pipe", "Base-compacted.KzR", "pipe", false, "a pipe"},
        {"a segment is a pipe", "Seg2.KzS", "pipe", true, "a pipe"},
        {"a segment is a folder", "Seg2.KzS", "folder", true, "a folder"},
        {"a segment is a link", "Seg2.KzS", "link", true, "a symbolic link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.Path(c.item);
        int made = 0;
        if (c.kind == "folder") made = ::mkdir(path.c_str(), 0700);
        if (c.kind == "pipe") made = ::mkfifo(path.c_str(), 0600);
        if (c.kind == "link") made = ::symlink(folder.Path("Other.txt").c_str(), path.c_str());
        if (c.kind == "dangling") made = ::symlink("no such file", path.c_str());
        ASSERT_EQ(made, 0) << path;
        const std::set<std::string> files = Names(folder.Path(), true);
        Request(c.segment ? std::vector<std::string>{path} : std::vector<std::string>{});
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunCompaction(), -48);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, "Cannot make a new file in the place of " + path + ": it is " + c.said +
                            " (error -48)\n");
        EXPECT_EQ(FileBytes(DataPath()), before);
        EXPECT_EQ(TextOfPString(state.fDataSpec.name), "Base.KzD");
        EXPECT_FALSE(HasPrivateFolder(folder.Path()));
        EXPECT_EQ(Names(folder.Path(), true), files);
        struct stat st;
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        if (c.kind == "folder") {
            EXPECT_TRUE(S_ISDIR(st.st_mode));
        }
        if (c.kind == "pipe") {
            EXPECT_TRUE(S_ISFIFO(st.st_mode));
        }
        if (c.kind == "link" || c.kind == "dangling") {
            EXPECT_TRUE(S_ISLNK(st.st_mode));
        }
        EXPECT_EQ(FileBytes(folder.Path("Other.txt")), "ok");
        if (c.kind == "folder") {
            ::rmdir(path.c_str());
        } else {
            ::unlink(path.c_str());
        }
    }
}

// An unrelated regular file at N's name is replaced, as the creation of a data file deletes any
// file of its name, and standard error names it.
TEST_F(CommandLineCompaction, AnExistingRegularFileAtNIsReplacedAndNamed) {
    Make(true, {kTen}, {{3, 5, 8}});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(kztest::WriteFileBytes(NewPath(), kztest::Bytes{'o', 'l', 'd'}));
    Request({});
    testing::internal::CaptureStderr();
    ASSERT_EQ(RunCompaction(), noErr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Replacing the existing file " + NewPath() + "\n");
    EXPECT_EQ(TextOfPString(state.fDataSpec.name), "Base-compacted.KzD");
    EXPECT_EQ(Live(1), ExpectedLive(0));
    EXPECT_FALSE(HasPrivateFolder(folder.Path()));
}

// A new data file naming a segment or the data file is refused before anything is made.
TEST_F(CommandLineCompaction, ASegmentPathNamingTheDataFileIsRefused) {
    Make(true, {kTen}, {{3}});
    ASSERT_FALSE(HasFatalFailure());
    Request({DataPath()});
    const std::set<std::string> files = Names(folder.Path(), true);
    EXPECT_EQ(RunCompaction(), -48);
    ExpectOldFileKept();
    EXPECT_EQ(Names(folder.Path(), true), files);
}

} // namespace

namespace {

// Seeded mutations of the data file (bit flips, a cut, crafted counts, record headers turned
// to the other order) through the compaction: no crash and no sanitizer report; a file in which
// a live record's block was changed never compacts; a success leaves a new file in use and the
// old one as it was, any other result the old file in use and nothing new beside it.
class DataCompactionFuzz : public DataCompaction, public ::testing::WithParamInterface<uint32_t> {
protected:
    // The database a seed mutates: 120 records of random keys (a quarter of them deleted) and
    // ten of a second table, in the host's order for even seeds, the other for odd ones.
    void MakeFuzzDatabase(uint32_t seed, std::mt19937& random) {
        std::vector<int32_t> many, gone;
        for (int32_t k = 0; k < 120; ++k)
            many.push_back(int32_t(random() % 500));
        for (int32_t k = 1; k < 120; k += 4)
            gone.push_back(k);
        Make(seed % 2 == 0, {many, kTen}, {gone, {2}});
    }
};

TEST_P(DataCompactionFuzz, EveryRunEndsInAResult) {
    const uint32_t seed = GetParam();
    std::mt19937 random(seed * 2654435761u);
    MakeFuzzDatabase(seed, random);
    ASSERT_FALSE(HasFatalFailure());
    const std::string path = DataPath();
    ASSERT_GT(kztest::ReadFileBytes(path).size(), 18000u);
    std::vector<DataAddress> records;
    for (const auto& [key, address] : addresses)
        records.push_back(address);
    const kztest::Bytes sound = kztest::ReadFileBytes(path);
    ASSERT_TRUE(kzmainttest::MutateDataFile(kzmainttest::MutationOfSeed(seed), random, Db(), path,
                                            records));
    // Whether a live record's block (30 bytes, in the one segment) was changed or cut, its date
    // word apart, which nothing protects: such a record must not be copied.
    const kztest::Bytes mutated = kztest::ReadFileBytes(path);
    bool liveRecordDamaged = false;
    for (const DataAddress a : records)
        for (size_t at = size_t(DataAddressOffset(a)), k = 0; k < 30; ++k)
            if (k != 4 && k != 5 && (at + k >= mutated.size() || mutated[at + k] != sound[at + k]))
                liveRecordDamaged = true;
    // The engine's caches of the file go, so that the compaction reads what the file holds.
    DisposeRecordImageCaches(Db());
    DisposeAddressTables(Db());
    // What the engine holds of the file (the crafted counts) reaches it first: the old file's
    // bytes are those after a flush.
    (void)FlushDatabaseCache(Db(), true);
    Snapshot();
    const OSErr err = Compact(Job());
    if (liveRecordDamaged) {
        EXPECT_NE(err, noErr) << "a damaged live record was copied";
    }
    if (err == noErr) {
        EXPECT_EQ(FileBytes(path), before);
        EXPECT_EQ(TextOfPString(state.fDataSpec.name), "Base-compacted.KzD");
        EXPECT_FALSE(HasPrivateFolder(folder.Path()));
        DataCheckRequest request;
        DisposeDataCheckErrorList();
        ASSERT_TRUE(CreateDataCheckErrorList());
        EXPECT_NE(CheckDataFile(Db(), request).fResult, 0);
        DisposeDataCheckErrorList();
    } else {
        ExpectOldFileKept();
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, DataCompactionFuzz, ::testing::Range(1u, 41u));

} // namespace

namespace {

// The same seeded mutations through a verify, a repair (with the recovery by scan when the
// damage is hard) and a second verify: no crash and no sanitizer report. Each run ends in one of
// the results: the check's 8002/1 to 8002/6, and after hard damage the recovery's 8010/4 (done),
// 8010/3 (done, the file still unusable) or 8021/10 (failed, the old file kept). After a repair
// that mended everything (8002/1 or 8002/5) or a recovery that was done, the second verify finds
// the file sound (8002/1); otherwise it ends in one of the check's results. Seed 30 crafts a
// slot count of millions over address pages the directory does not hold.
class DataCheckFuzz : public DataCompactionFuzz {
protected:
    int16_t Check(bool repair) {
        DataCheckRequest request;
        request.fRepair = repair;
        DisposeDataCheckErrorList();
        EXPECT_TRUE(CreateDataCheckErrorList());
        last = CheckDataFile(Db(), request);
        DisposeDataCheckErrorList();
        return last.fResult;
    }
    // What the last check answered.
    DataCheckOutcome last;
};

TEST_P(DataCheckFuzz, VerifyAndRepairEndInAResult) {
    const uint32_t seed = GetParam();
    std::mt19937 random(seed * 2654435761u);
    MakeFuzzDatabase(seed, random);
    ASSERT_FALSE(HasFatalFailure());
    std::vector<DataAddress> records;
    for (const auto& [key, address] : addresses)
        records.push_back(address);
    ASSERT_TRUE(kzmainttest::MutateDataFile(kzmainttest::MutationOfSeed(seed), random, Db(),
                                            DataPath(), records));
    DisposeRecordImageCaches(Db());
    DisposeAddressTables(Db());
    (void)FlushDatabaseCache(Db(), true);

    const int16_t verified = Check(false);
    EXPECT_TRUE(verified >= kResultClean && verified <= kResultNoMemory) << verified;
    const int16_t repaired = Check(true);
    bool sound = false;
    if (last.fHardDamage) {
        const RecoveryOutcome& recovery = last.fRecovery;
        const std::pair<int16_t, int16_t> shown{recovery.fShownList, recovery.fShownItem};
        EXPECT_TRUE(shown == std::make_pair(kRecoveryTexts, kRecoveryDone) ||
                    shown == std::make_pair(kRecoveryTexts, kRecoveryStillUnusable) ||
                    shown == std::make_pair(kRecoveryFailedList, kRecoveryFailedItem))
            << shown.first << "/" << shown.second;
        EXPECT_EQ(recovery.fDone, recovery.fError == noErr);
        sound = recovery.fDone;
    } else {
        EXPECT_TRUE(repaired >= kResultClean && repaired <= kResultNoMemory) << repaired;
        sound = repaired == kResultClean || repaired == kResultRepaired;
    }
    // The indexes queued for building are built, as the builder would.
    if (IndexJobCount(Db()) > 0) {
        Db().fIndexBuilder.fProcess = 7;
        RunIndexJobs(Db());
    }
    const int16_t again = Check(false);
    if (sound) {
        EXPECT_EQ(again, kResultClean);
    } else {
        EXPECT_TRUE(again >= kResultClean && again <= kResultNoMemory) << again;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, DataCheckFuzz, ::testing::Range(1u, 41u));

// A new data file whose first segment holds only a little more than the new tables: made by
// the data file creation as a caller prepares one and handed to the compaction, which fills it
// and adds segments as it runs out of room, with the structure's 'SGGA' or the command line's
// segment paths; an added segment has no limit, so one is enough.
class SegmentedCompaction : public DataCompaction {
protected:
    // Room for the new file's tables and indexes (two tables) and a little more.
    static constexpr int32_t kRoom = 40960;
    static constexpr int32_t kLimit = kAddedSegmentEnd + 512 + kSegmentReserve + kRoom;

    void TearDown() override {
        if (prepared) DisposeDatabaseOpenState(*prepared);
        prepared.reset();
        DataCompaction::TearDown();
    }
    // The records, and the data file as it stands after one open (an open stores the link in
    // the file's preferences): its bytes are those a failed compaction keeps.
    void MakeRecords() {
        MakeManyRecords();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(OpenDataFile(state, state.fDataSpec), noErr);
        states = std::make_unique<kzstoragetest::TableStates>();
        states->Make(Db());
        (void)FlushDatabaseCache(Db(), true);
        Snapshot();
    }
    // The prepared file, its first segment limited to limit bytes.
    CompactionJob Prepare(int32_t limit = kLimit) {
        if (prepared) DisposeDatabaseOpenState(*prepared);
        prepared = std::make_unique<DatabaseOpenState>();
        InitDatabaseOpenState(*prepared);
        std::memcpy(prepared->fStructureName, state.fStructureName, sizeof(Str255));
        prepared->fCompacting = true;
        prepared->fCommandLine = true;
        prepared->fNewDataPath = Colon("Base-compacted.KzD");
        prepared->fProtectedFiles.push_back(state.fDataSpec);
        CreateDataFile(*prepared);
        EXPECT_EQ(gLastError, noErr);
        delete prepared->fPreferences;
        prepared->fPreferences = nullptr;
        prepared->fData.fSegments[0].fMaximumSize = limit;
        CompactionJob job;
        job.fCompactData = 1;
        job.fPreparedDataFile.fState = &prepared->fData;
        job.fPreparedDataFile.fSpec = prepared->fDataSpec;
        return job;
    }
    // Every record and every index search as they were; the file checks clean.
    void ExpectEqualRecords() {
        EXPECT_EQ(FileBytes(DataPath()), before);
        EXPECT_EQ(TextOfPString(state.fDataSpec.name), "Base-compacted.KzD");
        EXPECT_EQ(Live(1), ExpectedLive(0));
        EXPECT_EQ(Live(2), ExpectedLive(1));
        EXPECT_EQ(IndexPairs(), ScanPairs());
        ExpectChecksClean();
        EXPECT_FALSE(HasPrivateFolder(folder.Path()));
    }
    // The segments of the open (new) data file that hold records of table t.
    std::set<int32_t> SegmentsOf(int16_t t) {
        std::set<int32_t> out;
        TableDirectoryEntry e;
        EXPECT_TRUE(GetTableDirectoryEntry(Db(), t, &e));
        for (int32_t n = 0; n < e.fRecordSlots; ++n) {
            int32_t size = 0;
            const DataAddress a = GetRecordAddress(Db(), n, t, &size);
            if (a > 0) out.insert(DataAddressSegmentIndex(a) + 1);
        }
        return out;
    }
    std::string StructureBytes() { return FileBytes(folder.Path("Base.KzB")); }
    // The new file, its companion and every segment file beside them go (the cases of a test
    // share the folder).
    void RemoveNewFiles() {
        for (const std::string& name : Names(folder.Path(), true)) {
            const std::string plain = name.rfind("._", 0) == 0 ? name.substr(2) : name;
            const bool segment = plain.size() > 4 && plain.substr(plain.size() - 4) == ".KzS";
            if (segment || plain.rfind("Base-compacted.", 0) == 0)
                ::unlink(folder.Path(name).c_str());
        }
    }

    std::unique_ptr<DatabaseOpenState> prepared;
};

// The copy runs out of room in the first segment and goes on into a second one:
// with 'SGGA' named by the segment rule beside the new file, with the command line's paths
// taken in order; without either the compaction fails with -34 and nothing new is left.
TEST_F(SegmentedCompaction, TheCopyGoesOnInAddedSegments) {
    struct Case {
        const char* what;
        bool grow;
        std::vector<std::string> paths;
        OSErr expected;
        std::string name; // the added segment's file
    };
    const Case cases[] = {
        {"'SGGA'", true, {}, noErr, "Base.KzS"},
        {"the command line's paths",
         false,
         {"Seg2.KzS", "Seg3.KzS", "Seg4.KzS"},
         noErr,
         "Seg2.KzS"},
        {"the paths and 'SGGA'", true, {"Seg2.KzS"}, noErr, "Seg2.KzS"},
        {"neither", false, {}, dskFulErr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveNewFiles();
        MakeRecords();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(SetPrefByte(kPrefSegmentGrow, kPrefSegmentGrowId, c.grow ? 1 : 0), noErr);
        state.fCompacting = state.fCommandLine = !c.paths.empty();
        for (const std::string& p : c.paths)
            state.fSegmentPaths.push_back(Colon(p));
        CompactionJob job = Prepare();
        ASSERT_FALSE(HasFatalFailure());
        Snapshot();
        const std::string structure = StructureBytes();
        EXPECT_EQ(Compact(job), c.expected);
        if (c.expected != noErr) {
            ExpectOldFileKept();
            EXPECT_EQ(StructureBytes(), structure);
            EXPECT_EQ(Names(folder.Path(), true).count("Base.KzS"), 0u);
        } else {
            ExpectEqualRecords();
            EXPECT_EQ(DataSegmentCount(Db()), 2);
            EXPECT_EQ(Names(folder.Path(), false).count(c.name), 1u) << c.name;
            const DataSegment* s = GetDataSegment(Db(), 2);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(TextOfPString(s->fPath), ":" + c.name);
            EXPECT_EQ(s->fMaximumSize, 0);
            // Table 1's records fill the first segment and go on in the second.
            EXPECT_GE(SegmentsOf(1).size(), 2u);
        }
        ASSERT_EQ(SetPrefByte(kPrefSegmentGrow, kPrefSegmentGrowId, 0), noErr);
        state.fCompacting = state.fCommandLine = false;
        state.fSegmentPaths.clear();
        TearDown();
        SetUp();
    }
}

// A path the new segment may not take ends the additions at once (the paths after it are not
// tried): the compaction fails with the path's reason, and nothing new is left.
TEST_F(SegmentedCompaction, ASegmentPathThatCannotBeTakenEndsTheCopy) {
    struct Case {
        const char* what;
        std::string path;
        OSErr expected;
    };
    const Case cases[] = {
        {"the new file itself", "Base-compacted.KzD", kErrFileInUse},
        {"the new file's companion", "Base-compacted.KzR", kErrFileInUse},
        {"a folder that is not there", "", dirNFErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveNewFiles();
        MakeRecords();
        ASSERT_FALSE(HasFatalFailure());
        state.fCompacting = state.fCommandLine = true;
        state.fSegmentPaths = {c.path.empty() ? std::string() : Colon(c.path), Colon("Seg4.KzS"),
                               Colon("Seg5.KzS")};
        CompactionJob job = Prepare();
        ASSERT_FALSE(HasFatalFailure());
        Snapshot();
        EXPECT_EQ(Compact(job), c.expected);
        ExpectOldFileKept();
        for (const char* name : {"Seg4.KzS", "Seg5.KzS"})
            EXPECT_EQ(Names(folder.Path(), true).count(name), 0u) << name;
        state.fCompacting = state.fCommandLine = false;
        state.fSegmentPaths.clear();
        TearDown();
        SetUp();
    }
}

// A failure at any file step of a compaction that adds segments (the folder's creation, the
// files', their writes, flushes and moves) leaves the old file, its segments and the structure
// as they were and nothing new beside the new file's place; a run that gets through is
// complete.
TEST_F(SegmentedCompaction, AFailureAtEachFileStepLeavesEverythingAsItWas) {
    // The files are made again for every step: their syncs do not wait for the disk.
    kzplat::SetDiskSync(false);
    struct SyncBack {
        ~SyncBack() { kzplat::SetDiskSync(true); }
    } syncBack;
    MakeRecords();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(SetPrefByte(kPrefSegmentGrow, kPrefSegmentGrowId, 1), noErr);
    (void)FlushDatabaseCache(Db(), true);
    Snapshot();
    const std::set<std::string> files = Names(folder.Path(), true);
    // The steps of a run that gets through, counted from the compaction's start.
    CompactionJob job = Prepare();
    ASSERT_FALSE(HasFatalFailure());
    kzplat::FailStep(kzplat::StepKind::FileOperation, 0);
    ASSERT_EQ(Compact(job), noErr);
    const long steps = kzplat::StepsCounted(kzplat::StepKind::FileOperation);
    ASSERT_EQ(DataSegmentCount(Db()), 2);
    ASSERT_GT(steps, 20);
    int failures = 0;
    // Every step; every fourth in the sanitizer tree, whose runs are many times slower.
#if defined(__SANITIZE_ADDRESS__)
    const long stride = 4;
#else
    const long stride = 1;
#endif
    for (long step = 1; step <= steps; step += stride) {
        SCOPED_TRACE(step);
        TearDown();
        SetUp();
        RemoveNewFiles();
        MakeRecords();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(SetPrefByte(kPrefSegmentGrow, kPrefSegmentGrowId, 1), noErr);
        (void)FlushDatabaseCache(Db(), true);
        Snapshot();
        const std::string structureNow = StructureBytes();
        CompactionJob again = Prepare();
        ASSERT_FALSE(HasFatalFailure());
        // A segment of the new file that does not open when it is taken in use is not looked
        // for: the compaction fails.
        for (int k = 0; k < 8; ++k)
            dialogs.files.push_back({FileDialogAnswer::kCancelled, ""});
        kzplat::FailStep(kzplat::StepKind::FileOperation, step);
        const OSErr err = Compact(again);
        kzplat::FailStep(kzplat::StepKind::FileOperation, 0);
        dialogs.files.clear();
        if (err != noErr) {
            ++failures;
            ExpectOldFileKept();
            EXPECT_EQ(StructureBytes(), structureNow);
            // Nothing new: the prepared file went with its segments, the folders with theirs.
            EXPECT_EQ(Names(folder.Path(), true), files);
        } else {
            ExpectEqualRecords();
        }
    }
    // The steps after the new file is in place (its opening, the structure's paths) pass.
    EXPECT_GT(failures, int(steps / stride / 3));
}

// The compaction takes a new data file the caller made through the data file creation: it is
// filled in its place, becomes the data file, and is deleted when the compaction fails.
TEST_F(SegmentedCompaction, APreparedFileIsTakenAsTheNewFile) {
    MakeRecords();
    ASSERT_FALSE(HasFatalFailure());
    CompactionJob job = Prepare(0);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Names(folder.Path(), false).count("Base-compacted.KzD"), 1u);
    ASSERT_EQ(Compact(job), noErr);
    // The caller's context was given up.
    EXPECT_EQ(DataSegmentCount(prepared->fData), 0);
    ExpectEqualRecords();
    EXPECT_EQ(DataSegmentCount(Db()), 1);
    TearDown();
    SetUp();
    RemoveNewFiles();
    MakeRecords();
    ASSERT_FALSE(HasFatalFailure());
    job = Prepare(0);
    ASSERT_FALSE(HasFatalFailure());
    kzplat::InjectFileFault(kzplat::FileFault::DiskFullPast, 40000, kzplat::kFileFaultUntilReset);
    EXPECT_EQ(Compact(job), dskFulErr);
    kzplat::InjectFileFault(kzplat::FileFault::None, 0);
    ExpectOldFileKept();
}

// Before the copy and after a failure the cache is asked for more than it holds: it purges
// what it can and refuses, and nothing is taken from the heap.
TEST_F(SegmentedCompaction, TheCacheIsPurgedBeforeTheCopyAndAfterAFailure) {
    MakeRecords();
    ASSERT_FALSE(HasFatalFailure());
    const size_t heap = kzplat::ArenaBytesInUse();
    uint32_t purges = PurgeGeneration();
    ASSERT_EQ(Compact(Job()), noErr);
    EXPECT_GE(PurgeGeneration(), purges + 1);
    EXPECT_LT(kzplat::ArenaBytesInUse(), heap + (64u << 20));
    TearDown();
    SetUp();
    RemoveNewFiles();
    MakeRecords();
    ASSERT_FALSE(HasFatalFailure());
    purges = PurgeGeneration();
    kzplat::InjectFileFault(kzplat::FileFault::DiskFullPast, 30000, kzplat::kFileFaultUntilReset);
    EXPECT_EQ(Compact(Job()), dskFulErr);
    kzplat::InjectFileFault(kzplat::FileFault::None, 0);
    EXPECT_GE(PurgeGeneration(), purges + 2);
    ExpectOldFileKept();
}

// The private folder's steps go through the File Manager: a failure at the first file step of
// each makes it fail and leave nothing.
TEST_F(DataCompaction, ThePrivateFolderStepsMeetTheFileHooks) {
    FSSpec spec = NewSpec("Made.KzD");
    FSRef parent;
    ASSERT_EQ(ParentFolderOf(spec, &parent), noErr);
    const std::set<std::string> files = Names(folder.Path(), true);
    struct Case {
        const char* what;
        std::function<OSErr()> run;
    };
    PrivateFolder made;
    ASSERT_EQ(MakePrivateFolder(parent, "kz-compact", &made), noErr);
    FSSpec inside;
    ASSERT_EQ(SpecInPrivateFolder(made, spec.name, &inside), noErr);
    const std::vector<Case> cases = {
        {"the folder",
         [&] {
             PrivateFolder other;
             const OSErr err = MakePrivateFolder(parent, "kz-compact", &other);
             if (err == noErr) RemovePrivateFolder(other);
             return err;
         }},
        {"a file", [&] { return CreateExclusiveFile(inside, DatabaseCreator(), kDataFileKind); }},
        {"the move",
         [&] {
             OSErr err = CreateExclusiveFile(inside, DatabaseCreator(), kDataFileKind);
             if (err != noErr) return err;
             kzplat::FailStep(kzplat::StepKind::FileOperation, 1);
             err = MoveIntoPlace(inside, spec);
             FSpDelete(&inside);
             return err;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kzplat::FailStep(kzplat::StepKind::FileOperation, 1);
        EXPECT_EQ(c.run(), ioErr);
        kzplat::FailStep(kzplat::StepKind::FileOperation, 0);
        EXPECT_FALSE(FileSpecExists(inside));
        EXPECT_FALSE(FileSpecExists(spec));
    }
    // The removal is a step too: a failed one is tried again, and the folder goes.
    kzplat::FailStep(kzplat::StepKind::FileOperation, 1);
    RemovePrivateFolder(made);
    EXPECT_GE(kzplat::StepsCounted(kzplat::StepKind::FileOperation), 2);
    kzplat::FailStep(kzplat::StepKind::FileOperation, 0);
    EXPECT_FALSE(made.fMade);
    EXPECT_EQ(Names(folder.Path(), true), files);
}

// A process id that no process has: a child's, once it has ended and been waited for.
pid_t EndedProcessId() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// A private folder as a killed run leaves it: its owner file holding text, and a partial file.
void MakeLeftFolder(const std::string& path, const std::string& ownerText) {
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
    const std::string name = path.substr(path.rfind('/') + 1);
    if (!ownerText.empty()) {
        ASSERT_TRUE(kztest::WriteFileBytes(path + "/" + name,
                                           kztest::Bytes(ownerText.begin(), ownerText.end())));
    }
    ASSERT_TRUE(kztest::WriteFileBytes(path + "/Base-compacted.KzD", kztest::Bytes(5000, 7)));
}

FSRef RefOfPath(const std::string& path) {
    FSRef ref = {};
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const uint8_t*>(path.c_str()), &ref, nullptr), noErr)
        << path;
    return ref;
}

// The folders a killed run left are removed by the next run when their owner is gone: a folder
// named with its run's process id at whatever step the run died (no owner file yet, or one being
// written), one of the earlier form once its owner file names its run. Any other folder, one that
// only looks like a private folder, a link, and a folder whose owner runs, stay as they are.
TEST_F(DataCompaction, OnlyTheFoldersOfEndedRunsAreRemoved) {
    const std::string deadId = std::to_string(EndedProcessId());
    const std::string dead = deadId + "\n";
    const std::string alive = std::to_string(::getppid()) + "\n";
    const std::string self = std::to_string(::getpid()) + "\n";
    const std::string named = ".kz-compact-" + deadId + "-0000a1b2";
    struct Case {
        const char* what;
        std::string name;
        std::string owner; // the owner file's text; empty: none
        bool removed;
    };
    const Case cases[] = {
        {"an ended run's", ".kz-compact-0000a1b2", dead, true},
        {"a running process's", ".kz-compact-0000a1b2", alive, false},
        {"this process's", ".kz-compact-0000a1b2", self, false},
        {"no owner file", ".kz-compact-0000a1b2", "", false},
        {"an owner file being written", ".kz-compact-0000a1b2", dead.substr(0, dead.size() - 1),
         false},
        {"an owner file of other text", ".kz-compact-0000a1b2", "x" + dead, false},
        {"another prefix", ".kz-recover-0000a1b2", dead, false},
        {"capital digits", ".kz-compact-0000A1B2", dead, false},
        {"seven digits", ".kz-compact-000a1b2", dead, false},
        {"no leading dot", "kz-compact-0000a1b2", dead, false},
        {"named by an ended run", named, dead, true},
        {"named by an ended run, no owner file", named, "", true},
        {"named by an ended run, an owner file being written", named,
         dead.substr(0, dead.size() - 1), true},
        {"named by a running process", ".kz-compact-" + std::to_string(::getppid()) + "-0000a1b2",
         "", false},
        {"named by this process", ".kz-compact-" + std::to_string(::getpid()) + "-0000a1b2", "",
         false},
        {"named by no process id", ".kz-compact-x" + deadId + "-0000a1b2", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kztest::TempFolder parent("left");
        MakeLeftFolder(parent.Path(c.name), c.owner);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(kztest::WriteFileBytes(parent.Path("Keep.KzD"), kztest::Bytes(100, 1)));
        std::vector<std::string> removed;
        RemoveEndedPrivateFolders(RefOfPath(parent.Path()), "kz-compact", &removed);
        struct stat st;
        EXPECT_EQ(::lstat(parent.Path(c.name).c_str(), &st) == 0, !c.removed);
        EXPECT_EQ(removed, c.removed ? std::vector<std::string>{parent.Path(c.name)}
                                     : std::vector<std::string>{});
        EXPECT_EQ(FileBytes(parent.Path("Keep.KzD")), std::string(100, 1));
        if (!c.removed) {
            EXPECT_EQ(FileBytes(parent.Path(c.name + "/Base-compacted.KzD")), std::string(5000, 7));
        }
    }
}

// A link named as a private folder, to a folder that holds what an ended run leaves, is not
// followed: the link and the folder stay.
TEST_F(DataCompaction, ALinkNamedAsAPrivateFolderIsNotFollowed) {
    kztest::TempFolder parent("left");
    const std::string dead = std::to_string(EndedProcessId()) + "\n";
    MakeLeftFolder(parent.Path(".kz-compact-0000a1b2"), dead);
    ASSERT_FALSE(HasFatalFailure());
    kztest::TempFolder other("linked");
    ASSERT_EQ(::symlink(parent.Path(".kz-compact-0000a1b2").c_str(),
                        other.Path(".kz-compact-0000a1b2").c_str()),
              0);
    std::vector<std::string> removed;
    RemoveEndedPrivateFolders(RefOfPath(other.Path()), "kz-compact", &removed);
    EXPECT_TRUE(removed.empty());
    EXPECT_EQ(FileBytes(parent.Path(".kz-compact-0000a1b2/Base-compacted.KzD")),
              std::string(5000, 7));
    struct stat st;
    EXPECT_EQ(::lstat(other.Path(".kz-compact-0000a1b2").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// A folder made by MakePrivateFolder holds this process's id, in its name and its owner file,
// and its claim: another look at it leaves it while it is open (even named as an ended process's,
// with that id written over), and removes it once its owner file is closed.
TEST_F(DataCompaction, APrivateFolderIsClaimedWhileItsOwnerRuns) {
    kztest::TempFolder parent("claimed");
    PrivateFolder made;
    ASSERT_EQ(MakePrivateFolder(RefOfPath(parent.Path()), "kz-compact", &made), noErr);
    ASSERT_NE(made.fOwner, 0);
    const std::string name(reinterpret_cast<const char*>(made.fSpec.name + 1), made.fSpec.name[0]);
    const std::string self = std::to_string(::getpid());
    EXPECT_EQ(name.rfind(".kz-compact-" + self + "-", 0), 0u) << name;
    EXPECT_EQ(FileBytes(parent.Path(name + "/" + name)), self + "\n");
    struct stat st;
    ASSERT_EQ(::stat(parent.Path(name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Renamed as an ended process's folder, with that process's id in its owner file.
    const std::string deadId = std::to_string(EndedProcessId());
    const std::string renamed = ".kz-compact-" + deadId + name.substr(name.rfind('-'));
    ASSERT_EQ(::rename(parent.Path(name).c_str(), parent.Path(renamed).c_str()), 0);
    ASSERT_EQ(::rename(parent.Path(renamed + "/" + name).c_str(),
                       parent.Path(renamed + "/" + renamed).c_str()),
              0);
    const std::string dead = deadId + "\n";
    ASSERT_TRUE(kztest::WriteFileBytes(parent.Path(renamed + "/" + renamed),
                                       kztest::Bytes(dead.begin(), dead.end())));
    std::vector<std::string> removed;
    RemoveEndedPrivateFolders(RefOfPath(parent.Path()), "kz-compact", &removed);
    EXPECT_TRUE(removed.empty());
    EXPECT_EQ(::stat(parent.Path(renamed).c_str(), &st), 0);
    FSClose(made.fOwner);
    made.fOwner = 0;
    RemoveEndedPrivateFolders(RefOfPath(parent.Path()), "kz-compact", &removed);
    EXPECT_EQ(removed, std::vector<std::string>{parent.Path(renamed)});
    EXPECT_NE(::stat(parent.Path(renamed).c_str(), &st), 0);
}

// A failure at each file step of the removal leaves the folder whole enough for a later run
// (its owner file in place) or removes it; nothing else changes, and nothing is kept open.
TEST_F(DataCompaction, AFailureAtEachStepOfTheRemovalLeavesTheFolderOrNone) {
    kztest::TempFolder parent("leftfail");
    const std::string path = parent.Path(".kz-compact-0000a1b2");
    const std::string dead = std::to_string(EndedProcessId()) + "\n";
    ASSERT_TRUE(kztest::WriteFileBytes(parent.Path("Keep.KzD"), kztest::Bytes(100, 1)));
    std::vector<std::string> removed;
    kztest::FailEachStepSpec spec;
    spec.kind = kzplat::StepKind::FileOperation;
    spec.prepare = [&] {
        kztest::RemoveTree(path);
        MakeLeftFolder(path, dead);
        removed.clear();
    };
    spec.operation = [&] {
        RemoveEndedPrivateFolders(RefOfPath(parent.Path()), "kz-compact", &removed);
        return true;
    };
    spec.verify = [&](const kztest::StepRun&) {
        struct stat st;
        const bool there = ::lstat(path.c_str(), &st) == 0;
        EXPECT_EQ(removed.empty(), there);
        if (there) {
            EXPECT_EQ(FileBytes(path + "/.kz-compact-0000a1b2"), dead);
        }
        EXPECT_EQ(FileBytes(parent.Path("Keep.KzD")), std::string(100, 1));
    };
    EXPECT_GT(kztest::FailEachStep(spec), 3);
}

} // namespace
