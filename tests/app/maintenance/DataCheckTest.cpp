// The data file check over data files laid out by the engine's own calls, with records and
// index pages written by hand from their stored layout, then damaged by hand: each finding's
// line and kind, the registers in verify mode, the repairs and a clean check afterwards.
#include <dirent.h>
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>
#include <unistd.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Bytes.h"
#include "DataFileMutations.h"
#include "FailEachStep.h"
#include "FailEachSync.h"
#include "ShellTestSupport.h"
#include "StorageTestSupport.h"
#include "TempFolder.h"
#include "dbfiles/DatabaseOpenState.h"
#include "dbfiles/DatabasePaths.h"
#include "maintenance/DataCheck.h"
#include "maintenance/MaintenanceLog.h"
#include "maintenance/MaintenanceServices.h"
#include "maintenance/Recovery.h"
#include "maintenance/ToolsSettings.h"
#include "shell/globals/AppState.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/Scheduler.h"
#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/Records.h"
#include "storage/StorageServices.h"
#include "storage/internal/btree/IndexBuilder.h"
#include "storage/internal/btree/IndexJobs.h"
#include "storage/internal/cache/CachePurge.h"
#include "storage/internal/tables/SpaceAllocation.h"

using kzstoragetest::OpenSegments;

namespace {

constexpr bool kHostBig = std::endian::native == std::endian::big;

// Bytes in a chosen order.
struct Writer {
    bool big;
    std::vector<uint8_t> bytes;
    void U16(uint32_t v) {
        if (big) {
            bytes.push_back(uint8_t(v >> 8));
            bytes.push_back(uint8_t(v));
        } else {
            bytes.push_back(uint8_t(v));
            bytes.push_back(uint8_t(v >> 8));
        }
    }
    void U32(uint32_t v) {
        if (big) {
            U16(v >> 16);
            U16(v & 0xFFFF);
        } else {
            U16(v & 0xFFFF);
            U16(v >> 16);
        }
    }
    void Byte(uint8_t b) { bytes.push_back(b); }
};

// A plain record image of two fields: a long integer (type 9) at 0 and an alpha (type 0) at 4
// holding "abc": 8 + 2 x 4 + 8 = 24 bytes.
std::vector<uint8_t> PlainImage(bool big, int32_t value) {
    Writer w{big, {}};
    w.U16(1);  // a record follows
    w.U16(8);  // fixed data size
    w.U16(2);  // fields
    w.U16(0);  // flags
    w.Byte(9); // long integer at 0
    w.Byte(0);
    w.U16(0);
    w.Byte(0); // alpha at 4
    w.Byte(0);
    w.U16(4);
    w.U32(uint32_t(value));
    for (uint8_t b : {uint8_t(3), uint8_t('a'), uint8_t('b'), uint8_t('c')})
        w.Byte(b);
    return w.bytes;
}

// The XOR of the image's 16-bit words as the block's order reads them.
uint16_t Checksum(const std::vector<uint8_t>& image, bool big) {
    uint16_t x = 0;
    for (size_t i = 0; i + 1 < image.size(); i += 2)
        x ^= big ? uint16_t(image[i] << 8 | image[i + 1]) : uint16_t(image[i + 1] << 8 | image[i]);
    return x;
}

std::vector<uint8_t> Block(uint16_t tag, int32_t n, int32_t t, const std::vector<uint8_t>& image,
                           bool big, uint16_t date = 3 * 2048 + 3 * 128 + 5) {
    Writer w{big, {}};
    w.U16(tag);
    w.U16(tag == 0x4444 ? 0 : Checksum(image, big));
    w.U16(date);
    w.U32(uint32_t(n) * 256 + uint32_t(t));
    w.U32(uint32_t(image.size()));
    w.bytes.insert(w.bytes.end(), image.begin(), image.end());
    return w.bytes;
}

class Damage final : public IStorageDamageServices {
public:
    Damage() { SetStorageDamageServices(this); }
    ~Damage() { SetStorageDamageServices(nullptr); }
    void RegisterDamagedRecord(const DataFileContext*, int32_t t, int32_t n) override {
        records.emplace_back(t, n);
    }
    std::vector<std::pair<int32_t, int32_t>> records;
};

class Window final : public IMaintenanceWindowServices {
public:
    Window() { SetMaintenanceWindowServices(this); }
    ~Window() { SetMaintenanceWindowServices(nullptr); }
    void RegisterDamagedIndex(const DataFileContext*, int32_t i) override { indexes.push_back(i); }
    void ClearDamageRegisters(const DataFileContext*, int32_t mask) override { cleared |= mask; }
    int16_t AskStopOperation(bool) override {
        ++asked;
        return answer;
    }
    void ShowCheckStatus(ConstStr255Param first, ConstStr255Param) override {
        status = std::string(reinterpret_cast<const char*>(first + 1), first[0]);
    }
    std::vector<int32_t> indexes;
    int32_t cleared = 0;
    int16_t answer = kStopPhase;
    int32_t asked = 0;
    std::string status;
};

std::string TextOf(int16_t list, int16_t item) {
    Str255 s;
    GetIndStringCached(s, list, item);
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

class DataCheck : public ::testing::Test {
protected:
    void SetUp() override {
        fFolder = std::make_unique<kztest::TempFolder>("kz-check");
        fPaths = kzstoragetest::DataFilePaths(fFolder->Path(), 1);
        gToolsSettings.errorLimit = 0;
        ASSERT_TRUE(kzstoragetest::LoadInstalledTemplates());
    }
    void TearDown() override {
        fOpen.Close();
        DisposeDataCheckErrorList();
    }

    // A new file of the given order with one table of count records (numbers 0 to count - 1),
    // record k holding k; tags by record (default 0x4447).
    void Make(bool native, int32_t count, const std::vector<uint16_t>& tags = {}) {
        ASSERT_TRUE(kzstoragetest::LayOutNewFiles(fOpen, fPaths, native));
        ASSERT_TRUE(kzstoragetest::AddTables(fOpen.db, 1));
        fBig = native ? kHostBig : !kHostBig;
        for (int32_t n = 0; n < count; ++n) {
            const uint16_t tag = size_t(n) < tags.size() ? tags[size_t(n)] : 0x4447;
            PutRecord(n, Block(tag, n, 1, PlainImage(fBig, n), fBig));
        }
        TableDirectoryEntry e;
        ASSERT_TRUE(GetTableDirectoryEntry(fOpen.db, 1, &e));
        e.fRecordSlots = count;
        e.fRecordCount = count;
        ASSERT_TRUE(SetTableDirectoryEntry(fOpen.db, 1, e));
    }
    void PutRecord(int32_t n, const std::vector<uint8_t>& block) {
        const DataAddress a = AllocateDataSpace(fOpen.db, int32_t(block.size()), 0, 0);
        ASSERT_GT(a, 0);
        Write(a, 0, block);
        TableDirectoryEntry e;
        ASSERT_TRUE(GetTableDirectoryEntry(fOpen.db, 1, &e));
        if (e.fRecordSlots < n + 1) {
            e.fRecordSlots = n + 1;
            ASSERT_TRUE(SetTableDirectoryEntry(fOpen.db, 1, e));
        }
        SetRecordAddress(fOpen.db, n, 1, a, int32_t(block.size()));
        fAddresses.push_back(a);
    }
    void Write(DataAddress a, int32_t delta, const std::vector<uint8_t>& bytes) {
        ASSERT_EQ(SeekDataAddress(fOpen.db, a, delta), noErr);
        ASSERT_EQ(
            DataFileWrite(fOpen.db, bytes.data(), int32_t(bytes.size()), fOpen.db.fCurrentFile),
            noErr);
    }
    // The first page address a directory of address pages holds (a file in the host's order).
    DataAddress FirstPageOf(DataAddress directory) {
        uint8_t entry[4] = {};
        EXPECT_EQ(ReadDataAtAddress(fOpen.db, entry, 4, directory, 0, true), noErr);
        return DataAddress(LoadS32Native(entry));
    }
    // Writes back what the engine holds and opens the files again.
    void Reopen() {
        ASSERT_EQ(kzstoragetest::WriteBack(fOpen.db), noErr);
        ASSERT_EQ(kzstoragetest::OpenDataFiles(fOpen, fPaths), noErr);
    }
    // Runs the check and answers the lines it logged.
    std::string Run(bool repair, DataCheckRequest request = {}) {
        request.fRepair = repair;
        DisposeDataCheckErrorList();
        EXPECT_TRUE(CreateDataCheckErrorList());
        fReport = NewHandle(0);
        request.fReportStream = fReport;
        fOutcome = CheckDataFile(fOpen.db, request);
        Handle text = GetDataCheckErrorText();
        std::string lines = text ? std::string(*text, size_t(GetHandleSize(text))) : std::string();
        fReportText = std::string(*fReport, size_t(GetHandleSize(fReport)));
        DisposeHandle(fReport);
        return lines;
    }
    std::string Line(int32_t n, int16_t problem) {
        return TextOf(8001, 1) + std::to_string(n) + TextOf(8001, 2) + "1" + TextOf(8000, problem);
    }

    std::unique_ptr<kztest::TempFolder> fFolder;
    std::vector<std::string> fPaths;
    OpenSegments fOpen;
    std::vector<DataAddress> fAddresses;
    bool fBig = kHostBig;
    Handle fReport = nullptr;
    std::string fReportText;
    // What the last check and the last recovery run here answered.
    DataCheckOutcome fOutcome;
    RecoveryOutcome fRecovery;
};

TEST_F(DataCheck, SoundFilesPassInBothOrdersAndAreMarkedConsistent) {
    for (bool native : {true, false}) {
        SCOPED_TRACE(native);
        fAddresses.clear();
        Make(native, 6, {0x4444, 0x4447, 0x4444, 0x4447, 0x4444, 0x4447});
        fOpen.db.fHeader.fConsistencyState = kStateFlushing;
        Reopen();
        EXPECT_EQ(Run(false), "");
        EXPECT_EQ(fOutcome.fResult, kResultClean);
        EXPECT_FALSE(fOutcome.fDamage);
        EXPECT_EQ(fReportText, TextOf(8002, 1) + "\r");
        ASSERT_EQ(kzstoragetest::OpenDataFiles(fOpen, fPaths), noErr);
        EXPECT_EQ(fOpen.db.fHeader.fConsistencyState, kStateConsistent);
        fOpen.Close();
    }
}

// The file is marked consistent only once its table directory is written: a directory that
// cannot be written leaves the file marked for a check.
TEST_F(DataCheck, ADirectoryNotWrittenLeavesTheFileMarkedForACheck) {
    Make(true, 3);
    Reopen();
    // The file as a flush that did not end leaves it.
    ASSERT_EQ(WriteConsistencyState(fOpen.db, kStateFlushing, 0), noErr);
    const DataAddress directory = fOpen.db.fHeader.fTableDirectory;
    kzplat::InjectFileFault(kzplat::FileFault::IoErrorAt, DataAddressOffset(directory),
                            kzplat::kFileFaultUntilReset);
    EXPECT_EQ(Run(false), "");
    kzplat::InjectFileFault(kzplat::FileFault::None, 0);
    EXPECT_EQ(fOutcome.fResult, kResultClean);
    EXPECT_EQ(fOpen.db.fHeader.fConsistencyState, kStateFlushing) << "in memory";
    fOpen.Close();
    ASSERT_EQ(kzstoragetest::OpenDataFiles(fOpen, fPaths), noErr);
    EXPECT_EQ(fOpen.db.fHeader.fConsistencyState, kStateFlushing);
}

TEST_F(DataCheck, AnEmptyFilePasses) {
    ASSERT_TRUE(kzstoragetest::LayOutNewFiles(fOpen, fPaths, true));
    Reopen();
    EXPECT_EQ(Run(false), "");
    EXPECT_EQ(fOutcome.fResult, kResultClean);
}

// A checksum defect: found in both passes, registered in verify mode, the record deleted by
// the repair (onto the chain of deleted records), and the next check is clean.
TEST_F(DataCheck, AChecksumDefectIsRegisteredRepairedAndReverifiedClean) {
    Damage damage;
    Window window;
    Make(true, 5);
    Reopen();
    Write(fAddresses[2], 14 + 13, {0x77});
    const std::string line = Line(2, kProblemChecksum) + "\r";
    EXPECT_EQ(Run(false), line + line);
    EXPECT_EQ(fOutcome.fResult, kResultMendable);
    EXPECT_FALSE(fOutcome.fHardDamage);
    EXPECT_EQ(damage.records, (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {1, 2}}));

    damage.records.clear();
    EXPECT_EQ(Run(true), line + line);
    EXPECT_EQ(fOutcome.fResult, kResultRepaired);
    EXPECT_EQ(fOutcome.fRecordsRepaired, 1);
    EXPECT_TRUE(damage.records.empty());
    EXPECT_EQ(GetTableFreeRecordChain(fOpen.db, 1), 2);
    int32_t size = 0;
    EXPECT_EQ(GetRecordAddress(fOpen.db, 2, 1, &size), -(kFreeChainEnd + 1));

    Reopen();
    EXPECT_EQ(Run(false), "");
    EXPECT_EQ(fOutcome.fResult, kResultClean);
}

// A repair whose first flush the disk refuses (what the cache held may not be in the file it
// mends) shows the cause and mends nothing: the file stays marked for a check.
TEST_F(DataCheck, ARepairWhoseFlushTheDiskRefusesMendsNothingAndShowsTheCause) {
    class OSAlerts final : public IStorageAlertServices {
    public:
        OSAlerts() { SetStorageAlertServices(this); }
        ~OSAlerts() { SetStorageAlertServices(nullptr); }
        void ErrorAlertOS(int16_t context, OSErr err) override { shown.push_back({context, err}); }
        std::vector<std::pair<int16_t, OSErr>> shown;
    };
    Damage damage;
    Window window;
    Make(true, 5);
    Reopen();
    Write(fAddresses[2], 14 + 13, {0x77});
    fOpen.db.fDataChanged = true;
    OSAlerts alerts;
    // The state byte the flush writes first is refused.
    kzplat::InjectFileFault(kzplat::FileFault::IoErrorAt, 4, kzplat::kFileFaultUntilReset);
    Run(true);
    kzplat::InjectFileFault(kzplat::FileFault::None, 0);
    EXPECT_EQ(alerts.shown, (std::vector<std::pair<int16_t, OSErr>>{{kAlertContextWrite, ioErr}}));
    EXPECT_EQ(fOutcome.fRecordsRepaired, 0);
    EXPECT_NE(fOpen.db.fHeader.fConsistencyState, kStateConsistent);
}

// Faults of one record, each with its line and kind.
TEST_F(DataCheck, RecordFaultsAsTable) {
    struct Case {
        const char* name;
        // Bytes written over record 1's block at the offset.
        int32_t offset;
        std::vector<uint8_t> bytes;
        int16_t problem;
        bool hard;
    };
    const bool big = kHostBig;
    auto u32 = [&](uint32_t v) {
        Writer w{big, {}};
        w.U32(v);
        return w.bytes;
    };
    auto u16 = [&](uint32_t v) {
        Writer w{big, {}};
        w.U16(v);
        return w.bytes;
    };
    const std::vector<Case> cases = {
        {"another record's header", 6, u32(7 * 256 + 1), kProblemHeader, true},
        {"an unknown tag", 0, u16(0x1234), kProblemHeader, true},
        {"a length past the segment", 10, u32(0x7FFFFF00), kProblemLength, true},
        {"a zero length", 10, u32(0), kProblemLength, true},
        {"a format word of 2", 14, u16(2), kProblemBody, false},
        {"a field count of 0", 14 + 4, u16(0), kProblemBody, false},
        {"a field table past the record", 14 + 4, u16(500), kProblemBody, false},
        {"an offset past the data", 14 + 8 + 2, u16(9), kProblemBody, false},
        {"an unknown field type", 14 + 8, {5}, kProblemBody, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fAddresses.clear();
        Make(true, 3, {0x4444, 0x4444, 0x4444});
        Reopen();
        Write(fAddresses[1], c.offset, c.bytes);
        const std::string lines = Run(false);
        EXPECT_EQ(lines.substr(0, lines.find('\r')), Line(1, c.problem));
        EXPECT_TRUE(fOutcome.fDamage);
        EXPECT_EQ(fOutcome.fHardDamage, c.hard);
        EXPECT_EQ(fOutcome.fResult, c.hard ? kResultHard : kResultMendable);
        fOpen.Close();
    }
}

// A plain record written in the other byte order in a file of the host's: its header names
// record and table in that order, so it is read as sound (the order rule the record reader
// shares).
TEST_F(DataCheck, APlainRecordOfTheOtherOrderIsSound) {
    Make(true, 2, {0x4444, 0x4444});
    PutRecord(2, Block(0x4444, 2, 1, PlainImage(!kHostBig, 2), !kHostBig));
    TableDirectoryEntry e;
    ASSERT_TRUE(GetTableDirectoryEntry(fOpen.db, 1, &e));
    e.fRecordSlots = e.fRecordCount = 3;
    ASSERT_TRUE(SetTableDirectoryEntry(fOpen.db, 1, e));
    Reopen();
    EXPECT_EQ(Run(false), "");
    EXPECT_EQ(fOutcome.fResult, kResultClean);
}

// Counts the file cannot hold are hard damage before anything is read for them.
TEST_F(DataCheck, TooManyAddressPagesIsHardDamageBeforeAnyRead) {
    Make(true, 2);
    Reopen();
    TableDirectoryEntry e;
    ASSERT_TRUE(GetTableDirectoryEntry(fOpen.db, 1, &e));
    e.fAddressPageCount = kMaxAddressPages + 1;
    ASSERT_TRUE(SetTableDirectoryEntry(fOpen.db, 1, e));
    DataCheckRequest request;
    request.fCheckRecords = false;
    const std::string lines = Run(false, request);
    EXPECT_EQ(lines, TextOf(8003, kStructureAddressDirectory) + TextOf(8000, kProblemRead) + "\r");
    EXPECT_TRUE(fOutcome.fHardDamage);
}

TEST_F(DataCheck, TooManyIndexPagesIsHardDamageBeforeAnyRead) {
    Make(true, 1);
    ASSERT_TRUE(kzstoragetest::AddIndexes(fOpen.db, {kzstoragetest::IndexSpec{9, 127, 1}}));
    Reopen();
    GetIndexDescriptor(fOpen.db.fIndexDescriptors, 1)->fPageCount = kMaxIndexPages + 1;
    DataCheckRequest request;
    request.fCheckRecords = false;
    const std::string lines = Run(false, request);
    EXPECT_EQ(lines, TextOf(8001, 3) + "???????????? - " + TextOf(8003, kStructureIndexDirectory) +
                         TextOf(8000, kProblemRead) + "\r");
    EXPECT_TRUE(fOutcome.fHardDamage);
}

// Only listed records: the deleted count cannot be compared, so a list of two is sound.
// The lookups a check makes that fail with an alert.
class CountedAlerts final : public IStorageAlertServices {
public:
    CountedAlerts() { SetStorageAlertServices(this); }
    ~CountedAlerts() { SetStorageAlertServices(nullptr); }
    void ErrorAlertDatabase(int16_t, OSErr, int16_t, int32_t) override { ++fCount; }
    int fCount = 0;
};

// Crafted counts in a table's directory entry (rows: slots past what its one address page holds;
// address pages the directory does not hold) are hard damage found once, at the first number
// that cannot be looked up; the numbers after it are not looked up (each lookup would fail with
// its own alert).
TEST_F(DataCheck, ATablesFailingLookupsAreOneFinding) {
    const struct {
        int32_t pages, slots;
        int maxAlerts;
    } rows[] = {
        {1, 4096 + 40, 0},
        {900, 900 * 4096, 2},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.pages);
        fAddresses.clear();
        Make(true, 3);
        TableDirectoryEntry e;
        ASSERT_TRUE(GetTableDirectoryEntry(fOpen.db, 1, &e));
        ASSERT_EQ(e.fAddressPageCount, 1);
        e.fAddressPageCount = r.pages;
        e.fRecordSlots = r.slots;
        ASSERT_TRUE(SetTableDirectoryEntry(fOpen.db, 1, e));
        Reopen();
        CountedAlerts alerts;
        const std::string lines = Run(false);
        EXPECT_EQ(fOutcome.fResult, kResultHard);
        int readLines = 0;
        const std::string read = TextOf(8000, kProblemRead);
        for (size_t at = lines.find(read); at != std::string::npos; at = lines.find(read, at + 1))
            ++readLines;
        EXPECT_LE(readLines, 2);
        EXPECT_LE(alerts.fCount, r.maxAlerts);
        if (r.pages == 1) {
            EXPECT_NE(lines.find(Line(4096, kProblemRead)), std::string::npos);
        }
        fOpen.Close();
    }
}

// A file cut inside a table's address page: the page passing the end of the file is hard damage,
// and the verify neither lengthens the file nor takes the page's records for deleted ones.
TEST_F(DataCheck, AnAddressPagePastTheEndOfTheFileIsHardDamage) {
    Make(true, 3);
    Reopen();
    TableDirectoryEntry e;
    ASSERT_TRUE(GetTableDirectoryEntry(fOpen.db, 1, &e));
    const DataAddress page = FirstPageOf(e.fAddressDirectory);
    ASSERT_GT(page, 0);
    fOpen.Close();
    const size_t cut = size_t(DataAddressOffset(page)) + 8;
    ASSERT_EQ(::truncate(fPaths[0].c_str(), off_t(cut)), 0);
    ASSERT_EQ(kzstoragetest::OpenDataFiles(fOpen, fPaths), noErr);
    const std::string lines = Run(false);
    EXPECT_EQ(fOutcome.fResult, kResultHard) << lines;
    EXPECT_NE(lines.find(TextOf(8003, kStructureAddressPage) + TextOf(8000, kProblemLength)),
              std::string::npos)
        << lines;
    EXPECT_EQ(kztest::ReadFileBytes(fPaths[0]).size(), cut);
}

// The same for the page-address pages of an index: the verify leaves the file as it is.
TEST_F(DataCheck, AnIndexPageAddressPagePastTheEndOfTheFileIsHardDamage) {
    Make(true, 3);
    ASSERT_TRUE(kzstoragetest::AddIndexes(fOpen.db, {kzstoragetest::IndexSpec{9, 127, 1}}));
    const DataAddress indexPage = AllocateDataSpace(fOpen.db, 512, 0, 0);
    ASSERT_GT(indexPage, 0);
    SetIndexPageAddress(fOpen.db, 0, 1, indexPage, 512);
    IndexDescriptor* d = GetIndexDescriptor(fOpen.db.fIndexDescriptors, 1);
    d->fPageCount = 1;
    d->fRoot = 0;
    d->fFlags |= kIndexDescriptorChanged;
    Reopen();
    d = GetIndexDescriptor(fOpen.db.fIndexDescriptors, 1);
    ASSERT_NE(d, nullptr);
    const DataAddress page = FirstPageOf(d->fDirectory);
    ASSERT_GT(page, 0);
    fOpen.Close();
    const size_t cut = size_t(DataAddressOffset(page)) + 4;
    ASSERT_EQ(::truncate(fPaths[0].c_str(), off_t(cut)), 0);
    ASSERT_EQ(kzstoragetest::OpenDataFiles(fOpen, fPaths), noErr);
    const std::string lines = Run(false);
    EXPECT_EQ(fOutcome.fResult, kResultHard) << lines;
    EXPECT_NE(lines.find(TextOf(8003, kStructureIndexAddressPage) + TextOf(8000, kProblemLength)),
              std::string::npos)
        << lines;
    EXPECT_EQ(kztest::ReadFileBytes(fPaths[0]).size(), cut);
}

TEST_F(DataCheck, ListModeDoesNotCompareTheDeletedCount) {
    Make(true, 5);
    Reopen();
    DataCheckRequest request;
    request.fAllTables = false;
    request.fSelection = {{1, 1}, {1, 3}};
    EXPECT_EQ(Run(false, request), "");
    EXPECT_EQ(fOutcome.fResult, kResultClean);
    const CheckRange range = GetCheckRange(fOpen.db, 1, request);
    EXPECT_TRUE(range.fListMode);
    EXPECT_EQ(range.fFirst, 0);
    EXPECT_EQ(range.fLast, 1);
    // A whole table in the list checks it all.
    request.fSelection = {{1, -1}};
    const CheckRange whole = GetCheckRange(fOpen.db, 1, request);
    EXPECT_FALSE(whole.fListMode);
    EXPECT_EQ(whole.fLast, 4);
}

// Two records sharing their blocks: the later one in the first pass, the earlier one in the
// second.
TEST_F(DataCheck, SharedBlocksAreReportedOnBothRecords) {
    Make(true, 3, {0x4444, 0x4444, 0x4444});
    // Record 2's entry names record 1's blocks, and its block is written there as record 2.
    SetRecordAddress(fOpen.db, 2, 1, fAddresses[1], 38);
    Reopen();
    Write(fAddresses[1], 0, Block(0x4444, 1, 1, PlainImage(kHostBig, 1), kHostBig));
    const std::string lines = Run(false);
    // Record 2's header names record 1: a header mismatch after the first block was claimed
    // twice.
    EXPECT_NE(lines.find(Line(2, kProblemClaim)), std::string::npos);
    EXPECT_NE(lines.find(Line(1, kProblemClaim)), std::string::npos);
    EXPECT_LT(lines.find(Line(2, kProblemClaim)), lines.find(Line(1, kProblemClaim)));
    EXPECT_TRUE(fOutcome.fHardDamage);
}

// Records whose blocks lie in the reverse order of their numbers: the check reads them in the
// order of their places, and reports, registers and repairs in the order of their numbers.
TEST_F(DataCheck, RecordsPlacedAgainstTheirNumbersAreReportedInNumberOrder) {
    const int32_t count = 24;
    ASSERT_TRUE(kzstoragetest::LayOutNewFiles(fOpen, fPaths, true));
    ASSERT_TRUE(kzstoragetest::AddTables(fOpen.db, 1));
    std::vector<DataAddress> at(count);
    for (int32_t n = count - 1; n >= 0; --n) {
        PutRecord(n, Block(0x4447, n, 1, PlainImage(kHostBig, n), kHostBig));
        at[size_t(n)] = fAddresses.back();
    }
    TableDirectoryEntry e;
    ASSERT_TRUE(GetTableDirectoryEntry(fOpen.db, 1, &e));
    e.fRecordCount = count;
    ASSERT_TRUE(SetTableDirectoryEntry(fOpen.db, 1, e));
    Reopen();
    ASSERT_GT(at[0], at[count - 1]);
    // Checksum mismatches (mendable) on 3, 17 and 20, in the order of their places.
    for (const int32_t n : {20, 17, 3})
        Write(at[size_t(n)], 14 + 16, {0x5A, 0xA5});
    Damage damage;
    Window window;
    std::string expected;
    for (const int32_t n : {3, 17, 20})
        expected += Line(n, kProblemChecksum) + "\r";
    // The second pass reports them again, from the last number to the first.
    for (const int32_t n : {20, 17, 3})
        expected += Line(n, kProblemChecksum) + "\r";
    EXPECT_EQ(Run(false), expected);
    EXPECT_EQ(fOutcome.fResult, kResultMendable);
    const std::vector<std::pair<int32_t, int32_t>> registered = {{1, 3},  {1, 17}, {1, 20},
                                                                 {1, 20}, {1, 17}, {1, 3}};
    EXPECT_EQ(damage.records, registered);
    // A header naming another record (hard damage) among them: the same order.
    Write(at[10], 6, [] {
        Writer w{kHostBig, {}};
        w.U32(11 * 256 + 1);
        return w.bytes;
    }());
    damage.records.clear();
    expected = Line(3, kProblemChecksum) + "\r" + Line(10, kProblemHeader) + "\r" +
               Line(17, kProblemChecksum) + "\r" + Line(20, kProblemChecksum) + "\r" +
               Line(20, kProblemChecksum) + "\r" + Line(17, kProblemChecksum) + "\r" +
               Line(3, kProblemChecksum) + "\r";
    EXPECT_EQ(Run(false), expected);
    EXPECT_EQ(fOutcome.fResult, kResultHard);
    // The repair mends the three, in number order, and nothing else.
    Write(at[10], 6, [] {
        Writer w{kHostBig, {}};
        w.U32(10 * 256 + 1);
        return w.bytes;
    }());
    Run(true);
    EXPECT_EQ(fOutcome.fResult, kResultRepaired);
    EXPECT_EQ(fOutcome.fRecordsRepaired, 3);
    ASSERT_TRUE(GetTableDirectoryEntry(fOpen.db, 1, &e));
    EXPECT_EQ(e.fFreeChainHead, 20);
    EXPECT_EQ(GetRecordAddress(fOpen.db, 20, 1, nullptr), -(17 + 1));
    EXPECT_EQ(GetRecordAddress(fOpen.db, 17, 1, nullptr), -(3 + 1));
    EXPECT_EQ(GetRecordAddress(fOpen.db, 3, 1, nullptr), -(kFreeChainEnd + 1));
    EXPECT_EQ(Run(false), "");
    EXPECT_EQ(fOutcome.fResult, kResultClean);
}

// A table whose blocks lie against the order of their numbers is read in a few long runs, not
// block by block.
TEST_F(DataCheck, BlocksAgainstTheirNumbersAreReadInLongRuns) {
    const int32_t count = 4000;
    ASSERT_TRUE(kzstoragetest::LayOutNewFiles(fOpen, fPaths, true));
    ASSERT_TRUE(kzstoragetest::AddTables(fOpen.db, 1));
    for (int32_t n = count - 1; n >= 0; --n)
        PutRecord(n, Block(0x4447, n, 1, PlainImage(kHostBig, n), kHostBig));
    TableDirectoryEntry e;
    ASSERT_TRUE(GetTableDirectoryEntry(fOpen.db, 1, &e));
    e.fRecordCount = count;
    ASSERT_TRUE(SetTableDirectoryEntry(fOpen.db, 1, e));
    Reopen();
    kzplat::FailStep(kzplat::StepKind::FileOperation, 0);
    EXPECT_EQ(Run(false), "");
    EXPECT_EQ(fOutcome.fResult, kResultClean);
    // The bitmaps, the address tables and a run or two of blocks: a few dozen file operations,
    // where reading the blocks in the order of their numbers takes one for every page of them.
    EXPECT_LT(kzplat::StepsCounted(kzplat::StepKind::FileOperation), 40);
}

// A chain of deleted records that loops is broken, and the second pass is skipped.
TEST_F(DataCheck, ALoopingChainIsBroken) {
    Make(true, 4);
    SetRecordAddress(fOpen.db, 2, 1, -(3 + 1), 0);
    SetRecordAddress(fOpen.db, 3, 1, -(2 + 1), 0);
    TableDirectoryEntry e;
    ASSERT_TRUE(GetTableDirectoryEntry(fOpen.db, 1, &e));
    e.fFreeChainHead = 2;
    e.fRecordCount = 2;
    ASSERT_TRUE(SetTableDirectoryEntry(fOpen.db, 1, e));
    Reopen();
    EXPECT_EQ(Run(false), "[]" + TextOf(8000, kProblemChain) + "\r");
    EXPECT_TRUE(fOutcome.fChainsBroken);
    EXPECT_TRUE(fOutcome.fHardDamage);
}

TEST_F(DataCheck, ClaimBlocksEdgesAsTable) {
    CheckBitmaps bitmaps;
    CheckBitmapSegment s;
    s.fBlockSize = 128;
    s.fSize = 128 * 4096;
    s.fPageCount = 1;
    s.fBits.assign(512, 0xFF);
    bitmaps.fSegments.push_back(s);
    struct Case {
        DataAddress address;
        int64_t length;
        bool result;
    };
    const std::vector<Case> cases = {
        {1280, 256, true},                    // blocks 10, 11
        {1280, 1, false},                     // block 10 again
        {1536, -384, true},                   // blocks 13, 14: the first (12) left out
        {1536, 1, true},                      // block 12
        {1536 + 1, 1, false},                 // segment 2 does not exist
        {128 * 4095, 256, false},             // past the segment's size
        {-64, 1, false},                      // no address
        {128 * 100, int64_t{1} << 40, false}, // a length no segment holds, without overflow
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClaimBlocks(c.address, c.length, bitmaps), c.result)
            << c.address << " " << c.length;
}

// Claims of random runs over three bitmap pages (a segment that says it has a fourth, which
// its table lacks), some of them twice, some across pages and past the pages: each answers and
// leaves the bits as a claim of one block after the other does.
TEST_F(DataCheck, ClaimBlocksOfRunsAsBlockByBlock) {
    for (const int32_t blockSize : {64, 128, 256}) {
        CheckBitmaps bitmaps;
        CheckBitmapSegment s;
        s.fBlockSize = blockSize;
        s.fSize = int64_t{blockSize} * kBlocksPerBitmapPage * 4;
        s.fPageCount = 3;
        s.fBits.assign(size_t(3 * kBitmapPageSize), 0xFF);
        bitmaps.fSegments.push_back(s);
        std::vector<uint8_t> expected = s.fBits;
        // One block after the other, as the claim of a run must come out.
        const auto byBlocks = [&](int64_t block, int64_t blocks) {
            bool all = true;
            for (int64_t b = block; b < block + blocks; ++b) {
                const int64_t page = b / kBlocksPerBitmapPage;
                if (page >= 3) return false;
                const int64_t bit = b % kBlocksPerBitmapPage;
                uint8_t& byte = expected[size_t(page * kBitmapPageSize + bit / 8)];
                const uint8_t mask = uint8_t(1u << (bit % 8));
                if (byte & mask)
                    byte = uint8_t(byte & ~mask);
                else
                    all = false;
            }
            return all;
        };
        uint32_t seed = 7;
        const auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return seed >> 8;
        };
        for (int i = 0; i < 4000; ++i) {
            const int64_t block = int64_t(next() % uint32_t(4 * kBlocksPerBitmapPage));
            const int64_t length = 1 + int64_t(next() % uint32_t(40 * blockSize));
            const bool headerOnly = next() % 3 == 0;
            const int64_t offset = block * blockSize;
            if (offset > INT32_MAX / 2) continue;
            const DataAddress address = MakeDataAddress(int32_t(offset), 1);
            const int64_t claimed = headerOnly ? -length : length;
            int64_t first = block;
            int64_t blocks = (length + blockSize - 1) / blockSize;
            if (headerOnly) ++first, --blocks;
            const bool want = offset + length <= s.fSize && byBlocks(first, blocks);
            SCOPED_TRACE(std::to_string(blockSize) + " " + std::to_string(offset) + " " +
                         std::to_string(claimed));
            ASSERT_EQ(ClaimBlocks(address, claimed, bitmaps), want);
            ASSERT_EQ(bitmaps.fSegments[0].fBits, expected);
        }
    }
}

TEST_F(DataCheck, PendingRecordRepairsAreKeptOnce) {
    PendingRepairList repairs;
    repairs.AddRecord(5, 1);
    repairs.AddRecord(5, 1);
    repairs.AddRecord(5, 2);
    repairs.AddIndexPage(5, 1);
    ASSERT_EQ(repairs.Entries().size(), 3u);
}

// A 64-bit integer index whose page holds its keys out of order is damaged; the repair
// rebuilds it (empties it and queues its building), and the next check is clean.
TEST_F(DataCheck, AnInteger64IndexOutOfOrderIsDamagedAndRebuilt) {
    Window window;
    Make(true, 3);
    ASSERT_TRUE(kzstoragetest::AddIndexes(fOpen.db, {kzstoragetest::IndexSpec{25, 127, 1}}));
    // A leaf of 3 keys: -1, 5, 2 (out of order); 8 + 3 x 16 + 3 x 4 = 68 bytes.
    Writer w{kHostBig, {}};
    w.U16(48);
    w.U16(3);
    w.U32(0xFFFFFFFF);
    const int64_t keys[] = {-1, 5, 2};
    for (int k = 0; k < 3; ++k) {
        w.U32(uint32_t(k));
        w.U32(0xFFFFFFFF);
        w.U32(uint32_t(uint64_t(keys[k]) >> 32));
        w.U32(uint32_t(uint64_t(keys[k])));
    }
    for (int k = 0; k < 3; ++k)
        w.U32(uint32_t(16 * k));
    const DataAddress page = AllocateDataSpace(fOpen.db, 512, 0, 0);
    ASSERT_GT(page, 0);
    Write(page, 0, w.bytes);
    SetIndexPageAddress(fOpen.db, 0, 1, page, 512);
    IndexDescriptor* d = GetIndexDescriptor(fOpen.db.fIndexDescriptors, 1);
    d->fPageCount = 1;
    d->fRoot = 0;
    d->fFlags |= kIndexDescriptorChanged;
    Reopen();

    const std::string line = TextOf(8001, 3) + "????????????" + TextOf(8001, 4) + "0" +
                             TextOf(8000, kProblemKeyOrder) + "\r";
    EXPECT_EQ(Run(false), line);
    EXPECT_EQ(fOutcome.fResult, kResultMendable);
    EXPECT_EQ(window.indexes, std::vector<int32_t>{1});

    EXPECT_EQ(Run(true), line);
    EXPECT_EQ(fOutcome.fResult, kResultRepaired);
    EXPECT_EQ(fOutcome.fIndexesRebuilt, 1);
    // The repair queued the emptying; the index's field is gone, so nothing is built again.
    ASSERT_EQ(IndexJobCount(fOpen.db), 1);
    EXPECT_EQ(IndexJobState(*GetIndexJob(fOpen.db, 1)), kIndexJobDeleteQueued);
    RunIndexJobs(fOpen.db);
    EXPECT_EQ(IndexJobCount(fOpen.db), 0);
    const uint8_t keyType = GetIndexDescriptor(fOpen.db.fIndexDescriptors, 1)->fKeyType;
    EXPECT_EQ(keyType, kDeletedIndexKeyType);
    EXPECT_EQ(Run(false), "");
    EXPECT_EQ(fOutcome.fResult, kResultClean);
}

// Index pages: a key count of 257 is mendable, a page whose blocks are free is hard damage.
TEST_F(DataCheck, IndexPageFaultsAsTable) {
    struct Case {
        const char* name;
        int32_t keys;
        bool freeBlocks;
        int16_t problem;
        bool hard;
    };
    const std::vector<Case> cases = {
        {"257 keys", 257, false, kProblemKeyCount, false},
        {"no key", 0, false, kProblemKeyCount, false},
        {"free blocks", 1, true, kProblemClaim, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fAddresses.clear();
        Make(true, 1);
        ASSERT_TRUE(kzstoragetest::AddIndexes(fOpen.db, {kzstoragetest::IndexSpec{9, 127, 1}}));
        Writer w{kHostBig, {}};
        w.U16(12);
        w.U16(uint32_t(c.keys));
        w.U32(0xFFFFFFFF);
        const DataAddress page = AllocateDataSpace(fOpen.db, 512, 0, 0);
        Write(page, 0, w.bytes);
        SetIndexPageAddress(fOpen.db, 0, 1, page, 512);
        IndexDescriptor* d = GetIndexDescriptor(fOpen.db.fIndexDescriptors, 1);
        d->fPageCount = 1;
        d->fRoot = 0;
        d->fFlags |= kIndexDescriptorChanged;
        if (c.freeBlocks) FreeDataSpace(fOpen.db, page, 512);
        Reopen();
        const std::string lines = Run(false);
        const std::string line =
            TextOf(8001, 3) + "????????????" + TextOf(8001, 4) + "0" + TextOf(8000, c.problem);
        EXPECT_EQ(lines.substr(0, lines.find('\r')), line);
        EXPECT_EQ(fOutcome.fHardDamage, c.hard);
        fOpen.Close();
    }
}

// A data file that ends a few bytes into an index page: the page's head cannot be read whole, so
// the page is one to rebuild for a read failure, never judged from bytes that were not read.
TEST_F(DataCheck, AnIndexPageCutShortIsAReadFailureToRebuild) {
    Make(true, 1);
    ASSERT_TRUE(kzstoragetest::AddIndexes(fOpen.db, {kzstoragetest::IndexSpec{9, 127, 1}}));
    Writer w{kHostBig, {}};
    w.U16(12);
    w.U16(1);
    w.U32(0xFFFFFFFF);
    // The page's address page first, so that the page is the last space handed out.
    SetIndexPageAddress(fOpen.db, 0, 1, 0, 0);
    const DataAddress page = AllocateDataSpace(fOpen.db, 512, 0, 0);
    Write(page, 0, w.bytes);
    SetIndexPageAddress(fOpen.db, 0, 1, page, 512);
    IndexDescriptor* d = GetIndexDescriptor(fOpen.db.fIndexDescriptors, 1);
    d->fPageCount = 1;
    d->fRoot = 0;
    d->fFlags |= kIndexDescriptorChanged;
    Reopen();
    // The page was the last space handed out: the file is cut 4 bytes into its 8-byte head.
    fOpen.Close();
    const std::string& segment = fPaths[0];
    ASSERT_GE(std::filesystem::file_size(segment), uint64_t(DataAddressOffset(page)) + 512);
    std::filesystem::resize_file(segment, uint64_t(DataAddressOffset(page)) + 4);
    ASSERT_EQ(kzstoragetest::OpenDataFiles(fOpen, fPaths), noErr);
    Window window;
    const std::string lines = Run(false);
    const std::string line =
        TextOf(8001, 3) + "????????????" + TextOf(8001, 4) + "0" + TextOf(8000, kProblemRead);
    EXPECT_EQ(lines.substr(0, lines.find('\r')), line);
    EXPECT_TRUE(fOutcome.fDamage);
    EXPECT_FALSE(fOutcome.fHardDamage);
    EXPECT_EQ(window.indexes, std::vector<int32_t>{1});
}

// The repair keeps no error limit, and gives the limit back afterwards.
TEST_F(DataCheck, RepairSuspendsTheErrorLimit) {
    Make(true, 4);
    Reopen();
    for (int32_t n = 0; n < 4; ++n)
        Write(fAddresses[size_t(n)], 14 + 13, {0x55});
    gToolsSettings.errorLimit = 2;
    const std::string lines = Run(true);
    EXPECT_EQ(fOutcome.fRecordsRepaired, 4);
    EXPECT_EQ(gToolsSettings.errorLimit, 2);
    EXPECT_EQ(lines.find(TextOf(8021, 45)), std::string::npos);
    gToolsSettings.errorLimit = 0;
}

// The stop button: the dialog's answer decides. Continue goes on to a clean end; stop all ends
// every phase with the stop line in the log and the window's status, and no result.
class AlwaysStopped final : public IStorageProgressServices {
public:
    AlwaysStopped() { SetStorageProgressServices(this); }
    ~AlwaysStopped() { SetStorageProgressServices(nullptr); }
    bool ProgressIsStopped() override { return true; }
};

TEST_F(DataCheck, TheStopDialogDecidesAsTable) {
    struct Case {
        int16_t answer;
        bool stoppedAll;
        int16_t result;
    };
    for (const Case& c : {Case{kStopContinue, false, kResultClean}, Case{kStopAll, true, 0}}) {
        SCOPED_TRACE(c.answer);
        fAddresses.clear();
        Make(true, 3);
        Reopen();
        Window window;
        window.answer = c.answer;
        DataCheckRequest request;
        std::string lines;
        {
            AlwaysStopped stopped;
            lines = Run(false, request);
        }
        EXPECT_GT(window.asked, 0);
        EXPECT_EQ(fOutcome.fStoppedAll, c.stoppedAll);
        EXPECT_EQ(fOutcome.fResult, c.result);
        if (c.stoppedAll) {
            EXPECT_EQ(window.asked, 1);
            EXPECT_EQ(lines, TextOf(8004, kProgressStoppedAll) + "\r");
            EXPECT_EQ(window.status, TextOf(8004, kProgressStoppedAll));
            EXPECT_EQ(fReportText, "");
        } else {
            EXPECT_EQ(lines, "");
        }
        fOpen.Close();
    }
}

// The stop button pressed once, as a user presses it.
class StoppedOnce final : public IStorageProgressServices {
public:
    StoppedOnce() { SetStorageProgressServices(this); }
    ~StoppedOnce() { SetStorageProgressServices(nullptr); }
    bool ProgressIsStopped() override {
        const bool first = !fTaken;
        fTaken = true;
        return first;
    }

private:
    bool fTaken = false;
};

// Stopping a phase leaves the rest of it out and goes on with the next one without asking again;
// the run as a whole is stopped: it reports no verdict, keeps the registers and does not mark the
// file consistent, even when the user lets a later question go on.
TEST_F(DataCheck, AStoppedPhaseLeavesTheRunWithoutAVerdict) {
    for (const bool repair : {false, true}) {
        SCOPED_TRACE(repair ? "repair" : "check");
        fAddresses.clear();
        Make(true, 3);
        Reopen();
        Window window;
        window.answer = kStopPhase;
        DataCheckRequest request;
        std::string lines;
        {
            StoppedOnce stopped;
            lines = Run(repair, request);
        }
        EXPECT_EQ(window.asked, 1);
        EXPECT_TRUE(fOutcome.fStopped);
        EXPECT_FALSE(fOutcome.fStoppedAll);
        EXPECT_EQ(fOutcome.fResult, 0);
        EXPECT_EQ(window.cleared, 0);
        EXPECT_EQ(fReportText.find(TextOf(kCheckResultTexts, kResultClean)), std::string::npos);
        fOpen.Close();
    }
}

// --- the recovery by record scan ---

class Recovery : public DataCheck {
protected:
    // The value (field 1) of record n of table 1 in the open file; -1 when it has none.
    int32_t ValueOf(int32_t n) {
        int32_t size = 0;
        const DataAddress a = GetRecordAddress(fOpen.db, n, 1, &size);
        if (a <= 0) return -1;
        std::vector<uint8_t> block(static_cast<size_t>(size));
        if (ReadDataAtAddress(fOpen.db, block.data(), size, a, 0, true) != noErr) return -1;
        const uint8_t* v = block.data() + 14 + 16;
        return kHostBig ? int32_t(v[0] << 24 | v[1] << 16 | v[2] << 8 | v[3])
                        : int32_t(v[3] << 24 | v[2] << 16 | v[1] << 8 | v[0]);
    }
    TableDirectoryEntry Entry() {
        TableDirectoryEntry e;
        EXPECT_TRUE(GetTableDirectoryEntry(fOpen.db, 1, &e));
        return e;
    }
    bool Exists(const std::string& name) {
        return ::access(fFolder->Path(name).c_str(), F_OK) == 0;
    }
    // The names in the folder other than the old and new data files.
    std::vector<std::string> Others() {
        std::vector<std::string> names;
        if (DIR* d = ::opendir(fFolder->Path().c_str())) {
            while (dirent* e = ::readdir(d)) {
                const std::string n = e->d_name;
                // "._" files hold the type and creator of the file they follow.
                if (n != "." && n != ".." && n != "Data.KzD" && n != "Dat_.KzD" &&
                    n.find(".KzR") == std::string::npos && n.rfind("._", 0) != 0)
                    names.push_back(n);
            }
            ::closedir(d);
        }
        return names;
    }
};

// The repair of a file whose block structure is damaged hands over to the recovery: the new
// file takes the old one's name, the old one is kept as "Dat_", and the new file is sound.
TEST_F(Recovery, HardDamageIsRecoveredIntoANewFile) {
    Make(false, 10, {0x4444, 0x4447, 0x4444, 0x4447, 0x4444, 0x4447, 0x4444, 0x4447, 0x4444});
    Reopen();
    // Record 3's header names record 9: hard damage.
    Write(fAddresses[3], 6, [] {
        Writer w{!kHostBig, {}};
        w.U32(9 * 256 + 1);
        return w.bytes;
    }());
    Run(true);
    EXPECT_TRUE(fOutcome.fHardDamage);
    const RecoveryOutcome& r = fOutcome.fRecovery;
    EXPECT_EQ(r.fError, noErr);
    EXPECT_TRUE(r.fDone);
    EXPECT_EQ(fReportText, TextOf(8010, kRecoveryDone) + "\r");
    EXPECT_TRUE(Exists("Dat_.KzD"));
    EXPECT_TRUE(Exists("Data.KzD"));
    EXPECT_TRUE(fOpen.db.fNative);
    // Record 9 was found twice (its own and record 3's block naming it); the same date keeps
    // the first found, record 3's block, which comes first in the file.
    for (int32_t n : {0, 1, 2, 4, 5, 6, 7, 8})
        EXPECT_EQ(ValueOf(n), n) << n;
    EXPECT_EQ(ValueOf(9), 3);
    EXPECT_EQ(ValueOf(3), -1);
    EXPECT_EQ(Entry().fRecordSlots, 10);
    EXPECT_EQ(Entry().fRecordCount, 9);
    EXPECT_EQ(Entry().fFreeChainHead, 3);
    EXPECT_EQ(Run(false), "");
    EXPECT_EQ(fOutcome.fResult, kResultClean);
    // Nothing of the private folder stays.
    EXPECT_TRUE(Others().empty()) << (Others().empty() ? "" : Others()[0]);
}

// Two copies of record 7: the later change date wins, whichever comes first.
TEST_F(Recovery, CopiesAreChosenByDateAsTable) {
    const uint16_t newer = 3 * 2048 + 3 * 128 + 5; // year 5, month 3, day 3
    const uint16_t older = 1 * 2048 + 4 * 128 + 4; // year 4, month 4, day 1
    struct Case {
        uint16_t first, second;
        int32_t kept;
    };
    for (const Case& c : {Case{newer, older, 70}, Case{older, newer, 71}, Case{older, older, 70}}) {
        fAddresses.clear();
        Make(true, 7);
        PutRecord(7, Block(0x4447, 7, 1, PlainImage(kHostBig, 70), kHostBig, c.first));
        const DataAddress a = AllocateDataSpace(fOpen.db, 38, 0, 0);
        Write(a, 0, Block(0x4447, 7, 1, PlainImage(kHostBig, 71), kHostBig, c.second));
        TableDirectoryEntry e = Entry();
        e.fRecordCount = 8;
        ASSERT_TRUE(SetTableDirectoryEntry(fOpen.db, 1, e));
        Reopen();
        fRecovery = RecoverDataByScan(fOpen.db, nullptr);
        ASSERT_EQ(fRecovery.fError, noErr);
        EXPECT_EQ(ValueOf(7), c.kept);
        EXPECT_EQ(fRecovery.fCopiesDropped, 1);
        fOpen.Close();
        ::unlink(fFolder->Path("Dat_.KzD").c_str());
        ::unlink(fFolder->Path("Dat_.KzR").c_str());
    }
}

// A table of which only 3 of 9001 numbers survive is renumbered in scan order; one of 9 of 10
// keeps its numbers, the missing one on the chain of deleted records.
TEST_F(Recovery, TheThirtyPercentRule) {
    Make(true, 0);
    for (int32_t n : {100, 5000, 9000})
        PutRecord(n, Block(0x4447, n, 1, PlainImage(kHostBig, n), kHostBig));
    TableDirectoryEntry e = Entry();
    e.fRecordCount = 3;
    ASSERT_TRUE(SetTableDirectoryEntry(fOpen.db, 1, e));
    Reopen();
    fRecovery = RecoverDataByScan(fOpen.db, nullptr);
    ASSERT_EQ(fRecovery.fError, noErr);
    EXPECT_TRUE(fRecovery.fRenumbered);
    EXPECT_EQ(Entry().fRecordSlots, 3);
    EXPECT_EQ(ValueOf(0), 100);
    EXPECT_EQ(ValueOf(1), 5000);
    EXPECT_EQ(ValueOf(2), 9000);
    fOpen.Close();
    ::unlink(fFolder->Path("Dat_.KzD").c_str());
    ::unlink(fFolder->Path("Dat_.KzR").c_str());

    fAddresses.clear();
    Make(true, 10);
    SetRecordAddress(fOpen.db, 4, 1, -(kFreeChainEnd + 1), 0);
    e = Entry();
    e.fFreeChainHead = 4;
    e.fRecordCount = 9;
    ASSERT_TRUE(SetTableDirectoryEntry(fOpen.db, 1, e));
    Reopen();
    // The block of record 4 is gone.
    Write(fAddresses[4], 0, std::vector<uint8_t>(38, 0));
    fRecovery = RecoverDataByScan(fOpen.db, nullptr);
    ASSERT_EQ(fRecovery.fError, noErr);
    EXPECT_FALSE(fRecovery.fRenumbered);
    EXPECT_EQ(Entry().fRecordSlots, 10);
    EXPECT_EQ(Entry().fFreeChainHead, 4);
    EXPECT_EQ(ValueOf(9), 9);
}

TEST_F(Recovery, ChangedNamesAsTable) {
    const std::pair<const char*, const char*> cases[] = {
        {"Data.KzD", "Dat_.KzD"},
        {"Data_.KzD", "Data_.KzD"},
        {"Base", "Bas_.KzD"},
        {"A.b.KzD", "A._.KzD"},
    };
    for (const auto& [name, changed] : cases)
        EXPECT_EQ(ChangedDataFileName(name), changed) << name;
    EXPECT_EQ(RecordDateOrder(3 * 2048 + 3 * 128 + 5), 50303);
    EXPECT_EQ(RecordDateOrder(1 * 2048 + 4 * 128 + 4), 40401);
}

// The old file's changed name is taken: nothing replaces it, the recovery ends with -48 and the
// old file stays the data file, unchanged.
TEST_F(Recovery, TheChangedNameNeverReplacesAFile) {
    Make(true, 3);
    Reopen();
    ASSERT_TRUE(kztest::WriteFileBytes(fFolder->Path("Dat_.KzD"), kztest::Bytes{1, 2, 3}));
    const kztest::Bytes before = kztest::ReadFileBytes(fPaths[0]);
    fRecovery = RecoverDataByScan(fOpen.db, nullptr);
    EXPECT_EQ(fRecovery.fError, -48);
    EXPECT_FALSE(fRecovery.fDone);
    EXPECT_EQ(kztest::ReadFileBytes(fFolder->Path("Dat_.KzD")), (kztest::Bytes{1, 2, 3}));
    EXPECT_EQ(kztest::ReadFileBytes(fPaths[0]), before);
    EXPECT_EQ(ValueOf(2), 2);
    EXPECT_EQ(Run(false), "");
}

// A failed allocation or write in the new file (the disk is full) ends the recovery with the
// error; the old file is kept, and nothing of the new one stays.
TEST_F(Recovery, ADiskFullEndsWithTheErrorAndKeepsTheOldFile) {
    Make(true, 3);
    Reopen();
    kzplat::InjectFileFault(kzplat::FileFault::DiskFullPast, 20000, kzplat::kFileFaultUntilReset);
    fRecovery = RecoverDataByScan(fOpen.db, nullptr);
    kzplat::InjectFileFault(kzplat::FileFault::None, 0);
    EXPECT_NE(fRecovery.fError, noErr);
    EXPECT_FALSE(fRecovery.fDone);
    EXPECT_FALSE(Exists("Dat_.KzD"));
    EXPECT_TRUE(Others().empty());
    EXPECT_EQ(ValueOf(2), 2);
    EXPECT_EQ(Run(false), "");
}

// A plain record of the other byte order in a file of the host's: the scan takes the order in
// which its body is sound, and the new file holds it in the host's order.
TEST_F(Recovery, APlainRecordOfTheOtherOrderIsFoundByItsBody) {
    Make(true, 2, {0x4444, 0x4444});
    PutRecord(2, Block(0x4444, 2, 1, PlainImage(!kHostBig, 0x01020304), !kHostBig));
    TableDirectoryEntry e = Entry();
    e.fRecordSlots = e.fRecordCount = 3;
    ASSERT_TRUE(SetTableDirectoryEntry(fOpen.db, 1, e));
    Reopen();
    fRecovery = RecoverDataByScan(fOpen.db, nullptr);
    ASSERT_EQ(fRecovery.fError, noErr);
    EXPECT_EQ(fRecovery.fRecordsWritten, 3);
    EXPECT_EQ(ValueOf(2), 0x01020304);
    EXPECT_EQ(Run(false), "");
}

// The scan's progress: each value it reports is stored (none asks to keep the old values), and
// the values rise toward the maximum.
class ScanProgress final : public IStorageProgressServices {
public:
    ScanProgress() { SetStorageProgressServices(this); }
    ~ScanProgress() { SetStorageProgressServices(nullptr); }
    void ProgressSetValue(int32_t value, int32_t maximum, bool keepValues) override {
        ++calls;
        if (keepValues) ++kept;
        if (maximum > 0 && value > highest) highest = value;
    }
    int calls = 0;
    int kept = 0;
    int32_t highest = 0;
};

TEST_F(Recovery, TheScanReportsItsProgressValues) {
    Make(true, 0);
    for (int32_t n : {1, 2, 3})
        PutRecord(n, Block(0x4447, n, 1, PlainImage(kHostBig, n), kHostBig));
    TableDirectoryEntry e = Entry();
    e.fRecordCount = 3;
    ASSERT_TRUE(SetTableDirectoryEntry(fOpen.db, 1, e));
    Reopen();
    ScanProgress progress;
    fRecovery = RecoverDataByScan(fOpen.db, nullptr);
    ASSERT_EQ(fRecovery.fError, noErr);
    EXPECT_GT(progress.calls, 0);
    EXPECT_EQ(progress.kept, 0);
    EXPECT_GT(progress.highest, 0);
}

// The stop button during the second scan: everything written so far goes, the old file stays.
class StopInCopy final : public IStorageProgressServices {
public:
    StopInCopy() { SetStorageProgressServices(this); }
    ~StopInCopy() { SetStorageProgressServices(nullptr); }
    void ProgressSetText(ConstStr255Param text) override {
        copying = std::string(reinterpret_cast<const char*>(text + 1), text[0]) == TextOf(8004, 2);
    }
    bool ProgressIsStopped() override { return copying && ++calls > 2; }
    bool copying = false;
    int calls = 0;
};

// Each sync of a recovery failing in turn: the recovery answers the failure, never a new file
// the disk may not hold.
TEST_F(Recovery, ASyncTheDiskRefusesIsTheRecoverysError) {
    kztest::FailEachSyncSpec spec;
    spec.prepare = [&] {
        fOpen.Close();
        fFolder = std::make_unique<kztest::TempFolder>("kz-check");
        fPaths = kzstoragetest::DataFilePaths(fFolder->Path(), 1);
        fAddresses.clear();
        Make(true, 3);
        Reopen();
    };
    spec.operation = [&] {
        fRecovery = RecoverDataByScan(fOpen.db, nullptr);
        return fRecovery.fError == noErr;
    };
    EXPECT_GT(kztest::FailEachSync(spec), 0);
}

TEST_F(Recovery, AStopDuringTheCopyDeletesTheNewFile) {
    Make(true, 5);
    Reopen();
    const kztest::Bytes before = kztest::ReadFileBytes(fPaths[0]);
    {
        StopInCopy stop;
        fRecovery = RecoverDataByScan(fOpen.db, nullptr);
    }
    EXPECT_EQ(fRecovery.fError, 1);
    EXPECT_FALSE(fRecovery.fDone);
    EXPECT_EQ(fRecovery.fShownItem, kRecoveryFailedItem);
    EXPECT_TRUE(Others().empty());
    EXPECT_FALSE(Exists("Dat_.KzD"));
    EXPECT_EQ(kztest::ReadFileBytes(fPaths[0]), before);
}

// Resources of a resource file at a path: add one holding a length-byte text, or read it back
// ("" when missing; "?" when the file does not open).
void AddTextResource(const std::string& path, ResType type, int16_t id, const std::string& text) {
    const int16_t saved = CurResFile();
    const int16_t ref = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
    ASSERT_GE(ref, 0) << path;
    UseResFile(ref);
    Handle h = NewHandle(Size(text.size() + 1));
    ASSERT_NE(h, nullptr);
    **h = char(text.size());
    std::memcpy(*h + 1, text.data(), text.size());
    static const unsigned char kNoName[1] = {0};
    AddResource(h, type, id, kNoName);
    ASSERT_EQ(ResError(), noErr);
    UpdateResFile(ref);
    CloseResFile(ref);
    UseResFile(saved);
}

std::string TextResource(const std::string& path, ResType type, int16_t id) {
    const int16_t saved = CurResFile();
    const int16_t ref = kzplat::OpenResFileAtPath(path.c_str(), fsRdPerm);
    if (ref < 0) return "?";
    UseResFile(ref);
    std::string text;
    if (Handle h = Get1Resource(type, id)) {
        if (GetHandleSize(h) >= 1)
            text.assign(*h + 1, size_t(std::min<Size>(uint8_t(**h), GetHandleSize(h) - 1)));
        ReleaseResource(h);
    }
    CloseResFile(ref);
    UseResFile(saved);
    return text;
}

constexpr ResType kWEDD = 0x57454444;
constexpr ResType kSTR = 0x53545220;

// The new data file's companion takes the old companion's link to the structure ('WEDD' 0), the
// old companion goes with the old file to its changed name, and the structure's companion loses
// 'STR ' 13000 (only that one).
TEST_F(Recovery, TheLinkMovesToTheNewCompanionAndString13000Goes) {
    Make(true, 3);
    Reopen();
    ASSERT_EQ(CreateDataResourceFile(fOpen.db.fSegments[0].fSpec), noErr);
    AddTextResource(fFolder->Path("Data.KzR"), kWEDD, 0, "the stamp");
    const std::string structure = fFolder->Path("Base.RSR");
    ASSERT_EQ(kzplat::CreateResFileAtPath(structure.c_str()), noErr);
    AddTextResource(structure, kSTR, 13000, "gone");
    AddTextResource(structure, kSTR, 13001, "kept");
    const int16_t saved = CurResFile();
    const int16_t companion = kzplat::OpenResFileAtPath(structure.c_str(), fsRdWrPerm);
    ASSERT_GE(companion, 0);
    UseResFile(saved);
    DatabaseOpenState state;
    InitDatabaseOpenState(state);
    state.fStructureCompanion = companion;
    SetOpenDatabase(&state);
    fRecovery = RecoverDataByScan(fOpen.db, nullptr);
    SetOpenDatabase(nullptr);
    CloseResFile(companion);
    UseResFile(saved);
    ASSERT_EQ(fRecovery.fError, noErr);
    ASSERT_TRUE(fRecovery.fDone);
    EXPECT_EQ(TextResource(fFolder->Path("Data.KzR"), kWEDD, 0), "the stamp");
    EXPECT_EQ(TextResource(fFolder->Path("Dat_.KzR"), kWEDD, 0), "the stamp");
    EXPECT_EQ(TextResource(structure, kSTR, 13000), "");
    EXPECT_EQ(TextResource(structure, kSTR, 13001), "kept");
    EXPECT_EQ(ValueOf(2), 2);
    // The new file was made through the File Manager: a data file of the database's creator;
    // the data file in use names it.
    FInfo info;
    ASSERT_EQ(FSpGetFInfo(&fOpen.db.fSegments[0].fSpec, &info), noErr);
    EXPECT_EQ(info.fdType, kDataFileKind);
    EXPECT_EQ(info.fdCreator, DatabaseCreator());
}

// Without an old companion the new file still gets one, empty of a link.
TEST_F(Recovery, WithoutAnOldCompanionTheNewOneHasNoLink) {
    Make(true, 2);
    Reopen();
    fRecovery = RecoverDataByScan(fOpen.db, nullptr);
    ASSERT_EQ(fRecovery.fError, noErr);
    EXPECT_EQ(TextResource(fFolder->Path("Data.KzR"), kWEDD, 0), "");
    EXPECT_FALSE(Exists("Dat_.KzR"));
}

// The changed name of the old companion is taken: -48 before anything moves.
TEST_F(Recovery, TheCompanionsChangedNameNeverReplacesAFile) {
    Make(true, 2);
    Reopen();
    ASSERT_EQ(CreateDataResourceFile(fOpen.db.fSegments[0].fSpec), noErr);
    ASSERT_TRUE(kztest::WriteFileBytes(fFolder->Path("Dat_.KzR"), kztest::Bytes{7}));
    const kztest::Bytes before = kztest::ReadFileBytes(fPaths[0]);
    const kztest::Bytes companion = kztest::ReadFileBytes(fFolder->Path("Data.KzR"));
    fRecovery = RecoverDataByScan(fOpen.db, nullptr);
    EXPECT_EQ(fRecovery.fError, -48);
    EXPECT_EQ(kztest::ReadFileBytes(fFolder->Path("Dat_.KzR")), (kztest::Bytes{7}));
    EXPECT_EQ(kztest::ReadFileBytes(fFolder->Path("Data.KzR")), companion);
    EXPECT_EQ(kztest::ReadFileBytes(fPaths[0]), before);
    EXPECT_FALSE(Exists("Dat_.KzD"));
    EXPECT_TRUE(Others().empty());
}

// Every file operation of the recovery failing in turn (the folder, the files, their writes,
// the companions, the renames and moves): each run either ends with an error, the old file and
// its companion as they were, no changed name and nothing of the private folder left, or
// succeeds with the old file under its changed name and a new file that verifies clean.
TEST_F(Recovery, AFailureAtEachFileStepKeepsTheOldFile) {
    Make(true, 4, {0x4444, 0x4447, 0x4444, 0x4447});
    Reopen();
    ASSERT_EQ(CreateDataResourceFile(fOpen.db.fSegments[0].fSpec), noErr);
    AddTextResource(fFolder->Path("Data.KzR"), kWEDD, 0, "link");
    fOpen.Close();
    const kztest::Bytes oldFile = kztest::ReadFileBytes(fPaths[0]);
    const kztest::Bytes oldCompanion = kztest::ReadFileBytes(fFolder->Path("Data.KzR"));
    const std::string data = fPaths[0];
    const std::string companion = fFolder->Path("Data.KzR");
    kztest::FailEachStepSpec spec;
    spec.kind = kzplat::StepKind::FileOperation;
    spec.prepare = [&] {
        ASSERT_TRUE(kztest::WriteFileBytes(data, oldFile));
        ASSERT_TRUE(kztest::WriteFileBytes(companion, oldCompanion));
        ::unlink(fFolder->Path("Dat_.KzD").c_str());
        ::unlink(fFolder->Path("Dat_.KzR").c_str());
        // A folder a run left (reported by that run) does not disturb the next ones.
        for (const std::string& name : Others())
            std::filesystem::remove_all(fFolder->Path(name));
    };
    spec.operation = [&] {
        if (kzstoragetest::OpenDataFiles(fOpen, fPaths) != noErr) {
            fOpen.Close();
            return false;
        }
        fRecovery = RecoverDataByScan(fOpen.db, nullptr);
        // Done: the new file took the old one's place (opening it afterwards may still fail).
        const bool done = fRecovery.fDone;
        fOpen.Close();
        return done;
    };
    // The texts a failure shows are read once and kept, as on the first failure of a run.
    Str255 text;
    GetIndStringCached(text, kRecoveryFailedList, kRecoveryFailedItem);
    spec.verify = [&](const kztest::StepRun& run) {
        if (!run.succeeded) {
            EXPECT_EQ(kztest::ReadFileBytes(data), oldFile);
            EXPECT_EQ(kztest::ReadFileBytes(companion), oldCompanion);
            EXPECT_FALSE(Exists("Dat_.KzD"));
            EXPECT_FALSE(Exists("Dat_.KzR"));
            for (const std::string& name : Others())
                ADD_FAILURE() << "left: " << name;
            return;
        }
        EXPECT_EQ(kztest::ReadFileBytes(fFolder->Path("Dat_.KzD")), oldFile);
        EXPECT_EQ(kztest::ReadFileBytes(fFolder->Path("Dat_.KzR")), oldCompanion);
        EXPECT_EQ(TextResource(companion, kWEDD, 0), "link");
        // A failure while the empty private folder is removed may leave only that folder.
        for (const std::string& name : Others())
            EXPECT_EQ(name.rfind(".kz-recovery-", 0), 0u) << name;
        ASSERT_EQ(kzstoragetest::OpenDataFiles(fOpen, fPaths), noErr);
        EXPECT_EQ(Run(false), "");
        fOpen.Close();
        for (const std::string& name : Others())
            ::rmdir(fFolder->Path(name).c_str());
    };
    EXPECT_GT(kztest::FailEachStep(spec), 10);
}

// The cache process is paused while the old file is scanned and the new one prepared, and runs
// again for the copy and afterwards.
class CacheStates final : public IStorageProgressServices {
public:
    explicit CacheStates(int16_t slot) : fSlot(slot) { SetStorageProgressServices(this); }
    ~CacheStates() { SetStorageProgressServices(nullptr); }
    void ProgressSetText(ConstStr255Param text) override {
        fStates.emplace_back(std::string(reinterpret_cast<const char*>(text + 1), text[0]),
                             GetProcessState(fSlot));
    }
    int16_t fSlot;
    std::vector<std::pair<std::string, int16_t>> fStates;
};

TEST_F(Recovery, TheCacheProcessIsPausedWhileTheOldFileIsScanned) {
    AppState().applicationResFileRef = CurResFile();
    InitScheduler();
    kztest::ScriptedCacheProcess cache;
    ASSERT_GT(cache.Number(), 0);
    const int16_t slot = cache.Slot();
    Make(true, 3);
    Reopen();
    {
        CacheStates states(slot);
        fRecovery = RecoverDataByScan(fOpen.db, nullptr);
        ASSERT_EQ(fRecovery.fError, noErr);
        ASSERT_GE(states.fStates.size(), 2u);
        EXPECT_EQ(states.fStates[0].first, TextOf(8004, kProgressScan));
        EXPECT_EQ(states.fStates[0].second, kProcessStatePaused);
        EXPECT_EQ(states.fStates[1].first, TextOf(8004, kProgressCopy));
        EXPECT_NE(states.fStates[1].second, kProcessStatePaused);
    }
    EXPECT_NE(GetProcessState(slot), kProcessStatePaused);
}

// The lock bits taken and released and the progress titles, in the order they came.
class LockLog final : public IStorageProcessServices, public IStorageProgressServices {
public:
    struct Event {
        char kind; // 'T' taken, 'R' released, 'P' a progress title
        StorageLockArray array;
        int32_t bit;
        std::string title;
    };
    LockLog() {
        SetStorageProcessServices(this);
        SetStorageProgressServices(this);
    }
    ~LockLog() {
        SetStorageProcessServices(nullptr);
        SetStorageProgressServices(nullptr);
    }
    void WaitAndSetLockBit(StorageLockArray array, int32_t bit) override {
        IStorageProcessServices::WaitAndSetLockBit(array, bit);
        fEvents.push_back({'T', array, bit, {}});
    }
    void ClearLockBit(StorageLockArray array, int32_t bit) override {
        IStorageProcessServices::ClearLockBit(array, bit);
        fEvents.push_back({'R', array, bit, {}});
    }
    void ProgressSetText(ConstStr255Param text) override {
        fEvents.push_back({'P', StorageLockArray::kCount, 0,
                           std::string(reinterpret_cast<const char*>(text + 1), text[0])});
    }
    std::vector<Event> fEvents;
};

// Between the first and the second scan each table's two record-address bits are held while its
// new address tables are allocated and written, and given back before the copy starts.
TEST_F(Recovery, EachTablesLockBitsAreHeldWhileItsNewTablesArePrepared) {
    Make(true, 3);
    Reopen();
    std::vector<LockLog::Event> events;
    {
        LockLog log;
        fRecovery = RecoverDataByScan(fOpen.db, nullptr);
        events = log.fEvents;
    }
    ASSERT_EQ(fRecovery.fError, noErr);
    EXPECT_EQ(CountDefaultStorageLocksHeld(), 0);
    auto title = [&](int16_t item) {
        for (size_t k = 0; k < events.size(); ++k)
            if (events[k].kind == 'P' && events[k].title == TextOf(8004, item)) return k;
        return events.size();
    };
    const size_t scan = title(kProgressScan), copy = title(kProgressCopy);
    ASSERT_LT(scan, copy);
    auto find = [&](char kind, StorageLockArray array, int32_t bit, size_t from) {
        for (size_t k = from; k < copy; ++k)
            if (events[k].kind == kind && events[k].array == array && events[k].bit == bit)
                return k;
        return copy;
    };
    const size_t taken = find('T', StorageLockArray::kRecordAddress, 1, scan);
    const size_t taken2 = find('T', StorageLockArray::kRecordAddress2, 1, scan);
    ASSERT_LT(taken, copy);
    ASSERT_LT(taken2, copy);
    const size_t released = find('R', StorageLockArray::kRecordAddress, 1, taken);
    const size_t released2 = find('R', StorageLockArray::kRecordAddress2, 1, taken2);
    ASSERT_LT(released, copy);
    ASSERT_LT(released2, copy);
    // The allocation of the table's address directory falls inside.
    bool allocated = false;
    for (size_t k = std::max(taken, taken2); k < std::min(released, released2); ++k)
        allocated |= events[k].kind == 'T' && events[k].array == StorageLockArray::kSegment;
    EXPECT_TRUE(allocated);
}

// A recovery that fails or is stopped once the new file is being prepared flushes and then
// empties the database cache; one that succeeds does not.
TEST_F(Recovery, AFailedOrStoppedRecoveryPurgesTheCache) {
    enum class Run { kDiskFull, kStopInCopy, kSuccess };
    for (const Run run : {Run::kDiskFull, Run::kStopInCopy, Run::kSuccess}) {
        SCOPED_TRACE(static_cast<int>(run));
        fAddresses.clear();
        Make(true, 5);
        Reopen();
        const uint32_t generation = PurgeGeneration();
        {
            std::unique_ptr<StopInCopy> stop;
            if (run == Run::kStopInCopy) stop = std::make_unique<StopInCopy>();
            if (run == Run::kDiskFull)
                kzplat::InjectFileFault(kzplat::FileFault::DiskFullPast, 20000,
                                        kzplat::kFileFaultUntilReset);
            fRecovery = RecoverDataByScan(fOpen.db, nullptr);
            kzplat::InjectFileFault(kzplat::FileFault::None, 0);
        }
        EXPECT_EQ(fRecovery.fDone, run == Run::kSuccess);
        EXPECT_EQ(PurgeGeneration() != generation, run != Run::kSuccess);
        fOpen.Close();
        ::unlink(fFolder->Path("Dat_.KzD").c_str());
        ::unlink(fFolder->Path("Dat_.KzR").c_str());
    }
}

// Seeded mutations of a sound file of plain and checksum-protected records (bit flips, a cut,
// crafted counts in the table directory, record headers of the other order; the mutations of
// the engine's other fuzz runs) through a verify, a repair with its recovery and a second
// verify: no crash, and each run ends in one of the check's or the recovery's results; a repair
// that mended everything (8002/1 or 8002/5) or a recovery that was done leaves the file sound.
// Seed 37 cuts the file inside the table's address page.
class RecoveryFuzz : public Recovery, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(RecoveryFuzz, MutatedFilesEndInAResult) {
    {
        const uint32_t seed = GetParam();
        std::mt19937 random(seed * 2654435761u);
        fAddresses.clear();
        Make(seed % 2 == 0, 12, {0x4444, 0x4447, 0x4444, 0x4444, 0x4447, 0x4444});
        Reopen();
        ASSERT_GT(kztest::ReadFileBytes(fPaths[0]).size(), 20000u);
        ASSERT_TRUE(kzmainttest::MutateDataFile(kzmainttest::MutationOfSeed(seed), random, fOpen.db,
                                                fPaths[0], fAddresses));
        if (kzmainttest::MutationOfSeed(seed) == kzmainttest::DataFileMutation::kCraftedCounts) {
            ASSERT_EQ(kzstoragetest::WriteBack(fOpen.db), noErr);
        }
        fOpen.Close();
        if (kzstoragetest::OpenDataFiles(fOpen, fPaths) != noErr) {
            fOpen.Close();
            return;
        }
        Run(false);
        const int16_t verified = fOutcome.fResult;
        EXPECT_TRUE(verified >= kResultClean && verified <= kResultNoMemory) << verified;
        Run(true);
        const DataCheckOutcome& repaired = fOutcome;
        bool sound = false;
        if (repaired.fHardDamage) {
            const RecoveryOutcome& recovery = repaired.fRecovery;
            EXPECT_TRUE(recovery.fShownList == kRecoveryTexts ||
                        (recovery.fShownList == kRecoveryFailedList &&
                         recovery.fShownItem == kRecoveryFailedItem))
                << recovery.fShownList << "/" << recovery.fShownItem;
            sound = recovery.fDone;
        } else {
            EXPECT_TRUE(repaired.fResult >= kResultClean && repaired.fResult <= kResultNoMemory);
            sound = repaired.fResult == kResultClean || repaired.fResult == kResultRepaired;
        }
        Run(false);
        const int16_t again = fOutcome.fResult;
        if (sound) {
            EXPECT_EQ(again, kResultClean);
        } else {
            EXPECT_TRUE(again >= kResultClean && again <= kResultNoMemory) << again;
        }
        fOpen.Close();
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RecoveryFuzz, ::testing::Range(1u, 41u));

} // namespace
