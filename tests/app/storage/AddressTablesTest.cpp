/*
 * Exercises the tables that turn a record number or an index page number into a place and a size
 * in the data files. Each fixture test lays out new files in a temporary folder, sets slot or page
 * counts by hand, stores addresses and reads them back; many write back and reopen in between, so
 * that the file answers and not the cache. Outcomes are read from gLastError, gStorageFlag and a
 * recording alert service, which is installed process-wide and removed afterwards. TablesHold runs
 * the engine's own rule checkers over what is in memory. The last parts compare a seeded random
 * workload with a model kept in maps, and fail allocations and file operations one at a time.
 */
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ByValue.h"
#include "Bytes.h"
#include "CacheRegion.h"
#include "FailEachStep.h"
#include "StorageTestSupport.h"
#include "TempFolder.h"
#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "storage/internal/cache/CacheMemory.h"
#include "storage/internal/cache/CachePurge.h"
#include "storage/internal/file/SwapTemplates.h"
#include "storage/internal/tables/SpaceAllocation.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

using kzstoragetest::CacheRegion;
using kzstoragetest::DirectoryEntryOf;
using kzstoragetest::OpenSegments;
using kzstoragetest::SetRecordSlots;

namespace {

// One alert as it was raised. The record is -1 for kinds that carry no record number, and kind
// points to a string literal, so nothing owns it.
struct Alert {
    const char* kind;
    int16_t context;
    OSErr err;
    int32_t record;
};

// Records alerts in the order they come, so a test can check both that a failure was shown and
// that a quiet refusal was not.
class RecordingAlerts final : public IStorageAlertServices {
public:
    void ErrorAlertOS(int16_t context, OSErr err) override { Add("os", context, err, -1); }
    void ErrorAlertDatabase(int16_t context, OSErr err, int16_t, int32_t record) override {
        Add("database", context, err, record);
    }
    void ErrorAlertRecordAction(int16_t context, OSErr err, int16_t, int32_t record) override {
        Add("record", context, err, record);
    }
    void ErrorAlertIndexPage(int16_t context, OSErr err, bool) override {
        Add("index page", context, err, -1);
    }
    // The overrides all end here. The code is also handed to SetEngineError, so an alert leaves
    // its error with the engine as well as in the list.
    void Add(const char* kind, int16_t context, OSErr err, int32_t record) {
        alerts.push_back(Alert{kind, context, err, record});
        SetEngineError(err);
    }
    std::vector<Alert> alerts;
};

// Lets a test play a process with an open transaction. The counter is the same for whichever table
// is asked. A test that installs a local one sets the service back to null before the object ends.
class TransactionProcess final : public IStorageProcessServices {
public:
    bool TransactionOpen() override { return open; }
    int32_t TransactionRecordCounter(int16_t) override { return counter; }
    bool open = false;
    int32_t counter = 0;
};

// Overwrites the page count in the directory entry and nothing else: no page is allocated or
// freed, so a test can make the directory claim pages that are not there.
void SetPageCount(DataFileContext& db, int16_t t, int32_t pages) {
    TableDirectoryEntry e = DirectoryEntryOf(db, t);
    e.fAddressPageCount = pages;
    kzstoragetest::StoreDirectoryEntry(db, t, e);
}

// Looks into the cache without a lookup, which would itself load the page. The table's page list
// is a block of 4-byte references, one per address page, so its size divided by 4 bounds g. Null
// means no list, a list too short, or a page that is not cached. The table must exist and g must
// not be negative.
Handle CachedPage(const DataFileContext& db, int16_t t, int32_t g) {
    const TableEntry* te = GetTableEntry(db.fTableList, t);
    Handle pages = FromRef32As<char*>(te->fAddressPages);
    if (!pages || g >= CacheGetHandleSize(pages) / 4) return nullptr;
    return FromRef32As<char*>(reinterpret_cast<uint32_t*>(*pages)[g]);
}

::testing::AssertionResult TablesHold(const DataFileContext& db) {
    // Tables and indexes are numbered from 1, so both loops include the count itself. The first
    // broken rule ends the check, and its name and place become the failure message.
    for (int32_t t = 1; t <= TableListCount(db.fTableList); ++t) {
        AddressRuleBreak found;
        if (!CheckRecordAddressTables(db, int16_t(t), &found))
            return ::testing::AssertionFailure() << found.fRule << ": " << found.fWhere;
    }
    for (int32_t i = 1; i <= IndexDescriptorCount(db.fIndexDescriptors); ++i) {
        AddressRuleBreak found;
        if (!CheckIndexAddressTables(db, int16_t(i), &found))
            return ::testing::AssertionFailure() << found.fRule << ": " << found.fWhere;
    }
    // Space and cache are checked last, once the address tables themselves have passed.
    return kzstoragetest::SpaceAndCacheHold(db);
}

// Holds one open database with its files and alerts. The tests set slot counts and page counts
// themselves, as the callers of the address tables would.
class AddressTablesTest : public ::testing::Test {
protected:
    // Platform state and lock bits outlive a test, so they are reset before anything else is set
    // up.
    void SetUp() override {
        kzplat::ResetForTest();
        ResetDefaultStorageLocks();
        SetStorageAlertServices(&alerts);
        folder = std::make_unique<kztest::TempFolder>("addr");
        ASSERT_TRUE(kzstoragetest::LoadInstalledTemplates());
    }
    // The files are closed while the alert service and the swap templates are still there. The
    // alert service must be taken back here because it points to a member of this fixture.
    void TearDown() override {
        open.Close();
        SetStorageAlertServices(nullptr);
        SetStorageProcessServices(nullptr);
        DisposeSwapTemplates();
    }
    // Lays out new files and adds tables, and indexes where asked, numbered from 1. The paths are
    // kept because Reopen needs them. An ASSERT that fails here returns from this helper and not
    // from the test that called it.
    void Make(int32_t segments, int32_t tables, int32_t indexes = 0, bool native = true,
              const std::vector<int32_t>& selectors = {}) {
        paths = kzstoragetest::DataFilePaths(folder->Path(), segments);
        ASSERT_TRUE(kzstoragetest::LayOutNewFiles(open, paths, native));
        ASSERT_TRUE(kzstoragetest::AddTables(open.db, tables, selectors));
        if (indexes > 0) {
            ASSERT_TRUE(kzstoragetest::AddIndexes(open.db, indexes));
        }
    }
    // Writes back what changed and opens the same files again, so later lookups have to read what
    // was really stored.
    void Reopen() {
        ASSERT_EQ(kzstoragetest::WriteBack(open.db), noErr);
        ASSERT_EQ(kzstoragetest::OpenDataFiles(open, paths), noErr);
    }
    // The size starts at 0, so a lookup that leaves it alone answers 0 and not a leftover value.
    DataAddress Get(int32_t n, int16_t t = 1, int32_t* size = nullptr) {
        int32_t s = 0;
        const DataAddress a = GetRecordAddress(open.db, n, t, &s);
        if (size) *size = s;
        return a;
    }

    RecordingAlerts alerts;
    std::unique_ptr<kztest::TempFolder> folder;
    std::vector<std::string> paths;
    // Declared last and so destroyed first, before the paths and the folder that holds its files.
    OpenSegments open;
};

// --- edge cases ---

TEST_F(AddressTablesTest, TheSlotCountItselfIsRefusedForReadingAndAcceptedForWriting) {
    // Ten slots cover the numbers 0 to 9, so 10 is the first one that reading refuses.
    Make(1, 1);
    SetRecordSlots(open.db, 1, 10);
    EXPECT_EQ(Get(10), kAddressError);
    EXPECT_EQ(gLastError, kErrDamagedRecordAddress);
    EXPECT_EQ(gStorageFlag, 1);
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_STREQ(alerts.alerts[0].kind, "database");
    EXPECT_EQ(alerts.alerts[0].context, kAlertContextRead);
    EXPECT_EQ(alerts.alerts[0].record, 10);
    EXPECT_EQ(Get(-1), kAddressError);
    // Cleared so that the check for no alerts below speaks of the write alone.
    alerts.alerts.clear();
    // A new record's entry is written under the number equal to the slot count, and the count is
    // raised afterwards. Writing must therefore accept one number more than reading does.
    SetRecordAddress(open.db, 10, 1, 640, 114);
    EXPECT_EQ(gLastError, noErr);
    EXPECT_TRUE(alerts.alerts.empty());
    // With 11 slots the number 10 is in range, and the entry written before the count was raised
    // becomes readable.
    SetRecordSlots(open.db, 1, 11);
    int32_t size = 0;
    EXPECT_EQ(Get(10, 1, &size), 640);
    EXPECT_EQ(size, 114);
    // One past the slots is refused for writing too.
    SetRecordAddress(open.db, 12, 1, 640, 114);
    EXPECT_EQ(gLastError, kErrDamagedRecordAddress);
    EXPECT_TRUE(TablesHold(open.db));
}

// Inside a transaction the numbers from kTemporaryRecordBase up to the base plus the record
// counter stand for records that have no place in the file yet; their address is 0, without an
// error.
TEST_F(AddressTablesTest, TemporaryRecordsOfTheTransactionAnswerNothingWithoutReading) {
    Make(1, 1);
    SetRecordSlots(open.db, 1, 5);
    TransactionProcess process;
    process.open = true;
    process.counter = 3;
    SetStorageProcessServices(&process);
    const uint32_t lookups = open.db.fStatistics.fRecordAddressLookups;
    // The counter is 3, so the offsets 0 to 3 are accepted and 4 is the first refused: the upper
    // bound is inclusive.
    for (int32_t k = 0; k <= 3; ++k) {
        EXPECT_EQ(Get(kTemporaryRecordBase + k), 0) << k;
        EXPECT_EQ(gLastError, noErr);
    }
    // The unchanged lookup count shows that the answer was given before the address tables were
    // consulted.
    EXPECT_EQ(open.db.fStatistics.fRecordAddressLookups, lookups);
    EXPECT_EQ(Get(kTemporaryRecordBase + 4), kAddressError);
    // Writing does nothing inside a transaction.
    SetRecordAddress(open.db, 5, 1, 640, 100);
    // No page count means that the write did not even open the first address page.
    EXPECT_EQ(DirectoryEntryOf(open.db, 1).fAddressPageCount, 0);
    SetStorageProcessServices(nullptr);
    // With the process services gone there is no transaction to vouch for the number, and it is
    // refused like one past the slots.
    EXPECT_EQ(Get(kTemporaryRecordBase), kAddressError);
}

// An address page holds 4096 entries, so number 4096 is entry 0 of page 1. The segment's end shows
// when a page is really allocated.
TEST_F(AddressTablesTest, RecordFourThousandNinetySixOpensTheSecondAddressPage) {
    Make(1, 1);
    const int32_t endBefore = open.db.fSegments[0].fEnd;
    // One entry is stored, yet the file grows by a whole address page: space is reserved for the
    // full page at once.
    SetRecordAddress(open.db, 0, 1, 1024, 20);
    EXPECT_EQ(DirectoryEntryOf(open.db, 1).fAddressPageCount, 1);
    const int32_t endOne = open.db.fSegments[0].fEnd;
    EXPECT_EQ(endOne - endBefore, kRecordAddressPageSize);
    // Raises the count so that 4096 is the next number to be written; at a lower count the write
    // would be refused.
    SetRecordSlots(open.db, 1, 4096);
    SetRecordAddress(open.db, 4096, 1, 2048, 30);
    EXPECT_EQ(DirectoryEntryOf(open.db, 1).fAddressPageCount, 2);
    EXPECT_EQ(open.db.fSegments[0].fEnd - endOne, kRecordAddressPageSize);
    Handle page1 = CachedPage(open.db, 1, 1);
    ASSERT_NE(page1, nullptr);
    // The new page: one entry, dirty with its own address.
    EXPECT_EQ(CacheGetHandleSize(page1), 12);
    // The leading word of a changed page holds the page's own file address, here the segment's end
    // before the page was added. Entry 0 starts after it, at byte 4.
    EXPECT_EQ(LoadS32Native(*page1), endOne);
    EXPECT_EQ(LoadS32Native(*page1 + 4), 2048);
    SetRecordSlots(open.db, 1, 4097);
    EXPECT_EQ(Get(4096), 2048);
    EXPECT_TRUE(TablesHold(open.db));
    Reopen();
    EXPECT_EQ(DirectoryEntryOf(open.db, 1).fAddressPageCount, 2);
    EXPECT_EQ(Get(0), 1024);
    EXPECT_EQ(Get(4096), 2048);
    EXPECT_TRUE(TablesHold(open.db));
}

// The two pages are allocated one after the other at the segment's end, so their places are known
// in advance: endBefore, and one page size further.
TEST_F(AddressTablesTest, TheAddressPagesPlacesAreReadFromTheDirectoryInMemoryOrOnTheFile) {
    Make(1, 1);
    const int32_t endBefore = open.db.fSegments[0].fEnd;
    SetRecordAddress(open.db, 0, 1, 1024, 20);
    SetRecordSlots(open.db, 1, 4096);
    SetRecordAddress(open.db, 4096, 1, 2048, 30);
    DataAddress page = 0;
    EXPECT_EQ(PeekRecordAddressPagePlace(open.db, 1, 0, &page), noErr);
    EXPECT_EQ(page, endBefore);
    EXPECT_EQ(PeekRecordAddressPagePlace(open.db, 1, 1, &page), noErr);
    EXPECT_EQ(page, endBefore + kRecordAddressPageSize);
    // A page the table does not have, or a table that is not there: refused without an alert.
    for (const auto& [t, g] : {std::pair<int16_t, int32_t>{1, 2}, {1, -1}, {2, 0}, {0, 0}}) {
        EXPECT_EQ(PeekRecordAddressPagePlace(open.db, t, g, &page), kErrDamagedRecordAddress) << g;
        // A refusal also overwrites the answer with kAddressError, so a caller does not go on with
        // the place from an earlier call.
        EXPECT_EQ(page, kAddressError);
    }
    EXPECT_TRUE(alerts.alerts.empty());
    // Once the file holds the directory and its cached copy is gone, the file answers.
    SetRecordSlots(open.db, 1, 4097);
    Reopen();
    EXPECT_EQ(PeekRecordAddressPagePlace(open.db, 1, 1, &page), noErr);
    EXPECT_EQ(page, endBefore + kRecordAddressPageSize);
    EXPECT_TRUE(TablesHold(open.db));
}

// A free number's entry stores its successor s as -(s + 1). Successor 12 becomes -13, and the end
// mark 17,000,000 becomes -17,000,001. The sign tells a chain link from a place in the file, and
// the added one keeps successor 0 from being stored as address 0.
TEST_F(AddressTablesTest, FreeRecordNumbersHoldTheirSuccessorsChain) {
    Make(1, 1);
    SetRecordSlots(open.db, 1, 20);
    struct Case {
        int32_t n, address;
    };
    // 5 -> 12 -> end: entry 5 holds -13, entry 12 -17,000,001; the head is 5.
    const Case cases[] = {{5, -13}, {12, -(kFreeChainEnd + 1)}, {3, 640}};
    for (const Case& c : cases)
        SetRecordAddress(open.db, c.n, 1, c.address, 0);
    for (const Case& c : cases)
        EXPECT_EQ(Get(c.n), c.address) << c.n;
    EXPECT_TRUE(TablesHold(open.db));
    // A link past the slots breaks the chain's rule.
    SetRecordAddress(open.db, 7, 1, -(20 + 1), 0);
    // The link names record 20, but 20 slots end at number 19. The entry is stored all the same;
    // it is the checker that reports it.
    AddressRuleBreak found;
    EXPECT_FALSE(CheckRecordAddressTables(open.db, 1, &found));
    EXPECT_EQ(found.fRule, "R5");
}

// A cached page can be shorter than the numbers its table has, and must grow when a later entry is
// written.
TEST_F(AddressTablesTest, WritingPastACachedPageGrowsItInBlocksWithEmptyEntries) {
    Make(1, 1);
    SetRecordSlots(open.db, 1, 100);
    for (int32_t n = 0; n < 100; ++n)
        SetRecordAddress(open.db, n, 1, 1024 + 64 * n, n);
    // Drops the cached page, so the next lookup reads it afresh at the length the slot count calls
    // for.
    Reopen();
    EXPECT_EQ(Get(50), 1024 + 64 * 50);
    // Read up to the last slot: 100 entries and the dirty word.
    EXPECT_EQ(CacheGetHandleSize(CachedPage(open.db, 1, 0)), 4 + 800);
    SetRecordSlots(open.db, 1, 601);
    SetRecordAddress(open.db, 600, 1, 99 * 64, 7);
    // Entry 600 ends at byte 4 + 601 * 8 = 4812, and the page grows to 5120 and not to that exact
    // size, so that writing rising numbers does not resize it at each step.
    EXPECT_EQ(CacheGetHandleSize(CachedPage(open.db, 1, 0)), 5120);
    // These numbers lie between the 100 old entries and the new one and were never written.
    // Growing must fill them with -1, or they would answer whatever bytes the memory held.
    for (int32_t n : {100, 300, 599})
        EXPECT_EQ(Get(n), -1) << n;
    EXPECT_EQ(Get(600), 99 * 64);
    EXPECT_EQ(Get(99), 1024 + 64 * 99);
    EXPECT_TRUE(TablesHold(open.db));
    // The filled entries must reach the file too, not just the cached page.
    Reopen();
    EXPECT_EQ(Get(600), 99 * 64);
    EXPECT_EQ(Get(300), -1);
}

// The number is judged before anything else: the file does not grow and the index's directory is
// not brought into the cache. The error and the flag are set, but no alert is raised.
TEST_F(AddressTablesTest, AnIndexPageNumberPastTheLimitChangesNothing) {
    Make(1, 1, 1);
    const int32_t end = open.db.fSegments[0].fEnd;
    SetIndexPageAddress(open.db, kMaxIndexPages, 1, 4096, 512);
    EXPECT_EQ(gLastError, kErrIndexPageNumber);
    EXPECT_EQ(gStorageFlag, 1);
    EXPECT_TRUE(alerts.alerts.empty());
    SetIndexPageAddress(open.db, -1, 1, 4096, 512);
    EXPECT_EQ(gLastError, kErrIndexPageNumber);
    EXPECT_EQ(open.db.fSegments[0].fEnd, end);
    EXPECT_EQ(uint32_t{kztest::ByValue(
                  GetIndexDescriptor(open.db.fIndexDescriptors, 1)->fCachedDirectory)},
              0u);
}

// Index pages follow the records' rule: a page number equal to the count can be written but not
// yet read.
TEST_F(AddressTablesTest, IndexPageAddressesAcrossAddressPages) {
    Make(2, 1, 2);
    IndexDescriptor* d = GetIndexDescriptor(open.db.fIndexDescriptors, 2);
    // Page numbers are handed out by the index code, which raises the count after placing.
    for (int32_t p = 0; p < 1100; ++p) {
        SetIndexPageAddress(open.db, p, 2, MakeDataAddress(65536 + 512 * p, 1), 512);
        ASSERT_EQ(gLastError, noErr) << p;
        // The descriptor is fetched again after each store; a pointer taken before the store is
        // not relied on after it.
        d = GetIndexDescriptor(open.db.fIndexDescriptors, 2);
        // Raised after the store, which makes page p readable and p + 1 the next number that may
        // be written.
        d->fPageCount = p + 1;
    }
    EXPECT_TRUE(uint8_t{d->fFlags} & kIndexDirectoryChanged);
    EXPECT_TRUE(TablesHold(open.db));
    int32_t size = 0;
    EXPECT_EQ(GetIndexPageAddress(open.db, 1099, 2, &size), 65536 + 512 * 1099);
    EXPECT_EQ(size, 512);
    // 1100 equals the page count, so reading it fails with eofErr, a different error from the one
    // a write past the count gives below.
    EXPECT_EQ(GetIndexPageAddress(open.db, 1100, 2, &size), kAddressError);
    EXPECT_EQ(gLastError, eofErr);
    EXPECT_STREQ(alerts.alerts.back().kind, "index page");
    // p above the page count is refused for writing.
    SetIndexPageAddress(open.db, 1101, 2, 4096, 512);
    EXPECT_EQ(gLastError, kErrDamagedIndexAddress);
    // The next number opens a third address page once, however often it is written before the
    // index counts it.
    d = GetIndexDescriptor(open.db.fIndexDescriptors, 2);
    // Raising the count by hand makes 1536 the next number without storing the 436 pages from 1100
    // to 1535.
    d->fPageCount = 1536;
    const int32_t end = open.db.fSegments[0].fEnd;
    SetIndexPageAddress(open.db, 1536, 2, 8192, 512);
    const int32_t grown = open.db.fSegments[0].fEnd;
    EXPECT_EQ(grown - end, kIndexAddressPageSize);
    // The index does not count page 1536 yet, so the second write has to find the address page
    // that the first one made. If it went by the count alone, it would allocate another and the
    // file would grow again.
    SetIndexPageAddress(open.db, 1536, 2, 8256, 512);
    EXPECT_EQ(open.db.fSegments[0].fEnd, grown);
    // Once the index counts the page, the later of the two addresses is the one that answers.
    GetIndexDescriptor(open.db.fIndexDescriptors, 2)->fPageCount = 1537;
    EXPECT_EQ(GetIndexPageAddress(open.db, 1536, 2, &size), 8256);
    EXPECT_TRUE(TablesHold(open.db));
    Reopen();
    for (int32_t p : {0, 511, 512, 1023, 1024, 1099})
        EXPECT_EQ(GetIndexPageAddress(open.db, p, 2, &size), 65536 + 512 * p) << p;
    EXPECT_EQ(GetIndexPageAddress(open.db, 1536, 2, &size), 8256);
    EXPECT_TRUE(TablesHold(open.db));
}

// Index pages 0 .. 1299 of index 2 recorded as a copy does: page by page through the engine,
// or each page-address page's first page so and the rest of it as one run. Answers the files'
// bytes once written back, and what was refused.
std::vector<std::vector<uint8_t>> RecordIndexPages(OpenSegments& open,
                                                   std::vector<std::string>& paths, bool runs) {
    constexpr int32_t kPages = 1300;
    // Even pages go to segment 1 and odd ones to segment 2, so neighbouring entries differ in
    // their segment as well as in their offset.
    const auto address = [](int32_t p) { return MakeDataAddress(65536 + 512 * p, 1 + p % 2); };
    for (int32_t p = 0; p < kPages;) {
        // This single store opens the page-address page where one is needed. A run can only fill a
        // page-address page that exists, so each run has to follow such a store.
        SetIndexPageAddress(open.db, p, 2, address(p), 512 + p);
        EXPECT_EQ(gLastError, noErr) << p;
        // Advances the loop and raises the page count in one step, after the store has been made
        // under the old number.
        GetIndexDescriptor(open.db.fIndexDescriptors, 2)->fPageCount = ++p;
        if (!runs) continue;
        // Rounds p up to the end of its page-address page, because a run may not cross into the
        // next. After page 0 is stored p is 1, which rounds up to kIndexEntriesPerPage, so the run
        // covers the rest of that page. The last run stops at 1300.
        const int32_t end = std::min(kPages, (p + kIndexEntriesPerPage - 1) / kIndexEntriesPerPage *
                                                 kIndexEntriesPerPage);
        std::vector<int32_t> entries;
        for (int32_t q = p; q < end; ++q) {
            // The run is a flat list of address and size in turn. The count passed below is in
            // pages, so it is half the number of integers.
            entries.push_back(address(q));
            entries.push_back(512 + q);
        }
        EXPECT_TRUE(StoreIndexPageAddresses(open.db, p, 2, entries.data(), end - p)) << p;
        GetIndexDescriptor(open.db.fIndexDescriptors, 2)->fPageCount = end;
        p = end;
    }
    // The comparison is made on the files, so the cached tables have to be written out before the
    // bytes are read.
    EXPECT_EQ(kzstoragetest::WriteBack(open.db), noErr);
    std::vector<std::vector<uint8_t>> files;
    for (const std::string& path : paths)
        files.push_back(kztest::ReadFileBytes(path));
    return files;
}

TEST_F(AddressTablesTest, ARunOfIndexPageAddressesLeavesTheBytesTheCallsLeave) {
    // Two files made page by page tell the bytes that differ between any two new files (the
    // stamp of their making), which are left out of the comparison.
    std::vector<std::vector<uint8_t>> made[3];
    // Runs 0 and 1 store page by page and run 2 stores in runs. Each gets a folder of its own, and
    // the old files are closed before their folder is replaced.
    for (int run = 0; run < 3; ++run) {
        if (run > 0) {
            open.Close();
            folder = std::make_unique<kztest::TempFolder>("addr-run" + std::to_string(run));
        }
        Make(2, 1, 2);
        made[run] = RecordIndexPages(open, paths, run == 2);
    }
    ASSERT_EQ(made[2].size(), made[0].size());
    for (size_t k = 0; k < made[0].size(); ++k) {
        // Equal lengths show that storing in runs allocated no more file space than the single
        // calls did.
        ASSERT_EQ(made[1][k].size(), made[0][k].size()) << "segment " << k;
        ASSERT_EQ(made[2][k].size(), made[0][k].size()) << "segment " << k;
        // A byte that differs between the first two files counts as stamp and is not held against
        // the third. Any other difference in the third file is counted as a real one.
        int32_t stamp = 0, differ = 0;
        for (size_t b = 0; b < made[0][k].size(); ++b) {
            if (made[1][k][b] != made[0][k][b])
                ++stamp;
            else if (made[2][k][b] != made[0][k][b])
                ++differ;
        }
        // Keeps the exclusion narrow: if many bytes differed between the two like files, the
        // comparison with the third would prove little.
        EXPECT_LE(stamp, 8) << "segment " << k;
        EXPECT_EQ(differ, 0) << "segment " << k;
    }
    // The database still open is the one from run 2, so these lookups check the entries that were
    // stored in runs.
    EXPECT_TRUE(TablesHold(open.db));
    int32_t size = 0;
    for (int32_t p : {0, 1, 511, 512, 513, 1023, 1024, 1299})
        EXPECT_EQ(GetIndexPageAddress(open.db, p, 2, &size),
                  MakeDataAddress(65536 + 512 * p, 1 + p % 2))
            << p;
}

// A refused run answers false, and the caller can fall back on single calls. The cases here each
// break one or more of the conditions for storing a run.
TEST_F(AddressTablesTest, ARunOfIndexPageAddressesIsRefusedWhereTheCallsWouldNotStoreIt) {
    Make(1, 1, 1);
    // Two entries: address 4096 and address 8192, both of size 512.
    const int32_t entries[4] = {4096, 512, 8192, 512};
    // No page-address page yet.
    EXPECT_FALSE(StoreIndexPageAddresses(open.db, 0, 1, entries, 2));
    // A single store creates the page-address page, so the refusals that follow have other causes
    // than its absence.
    SetIndexPageAddress(open.db, 0, 1, 2048, 512);
    ASSERT_EQ(gLastError, noErr);
    GetIndexDescriptor(open.db.fIndexDescriptors, 1)->fPageCount = 1;
    // Past the page count, across the page-address page's end, an unknown index.
    EXPECT_FALSE(StoreIndexPageAddresses(open.db, 2, 1, entries, 2));
    // The first of the two entries would be the last of its page-address page and the second would
    // belong to the next one.
    EXPECT_FALSE(StoreIndexPageAddresses(open.db, kIndexEntriesPerPage - 1, 1, entries, 2));
    EXPECT_FALSE(StoreIndexPageAddresses(open.db, -1, 1, entries, 2));
    EXPECT_FALSE(StoreIndexPageAddresses(open.db, 1, 9, entries, 2));
    // Inside a transaction the calls store nothing, and neither does the run.
    TransactionProcess process;
    process.open = true;
    SetStorageProcessServices(&process);
    EXPECT_FALSE(StoreIndexPageAddresses(open.db, 1, 1, entries, 2));
    SetStorageProcessServices(nullptr);
    int32_t size = 0;
    // The count already includes pages 1 and 2 here, while RecordIndexPages raises it after the
    // run. Both orders are accepted, since the run starts no later than the count.
    GetIndexDescriptor(open.db.fIndexDescriptors, 1)->fPageCount = 3;
    EXPECT_TRUE(StoreIndexPageAddresses(open.db, 1, 1, entries, 2));
    EXPECT_EQ(GetIndexPageAddress(open.db, 1, 1, &size), 4096);
    EXPECT_EQ(GetIndexPageAddress(open.db, 2, 1, &size), 8192);
    EXPECT_EQ(size, 512);
    EXPECT_TRUE(TablesHold(open.db));
}

// --- faults mended: counts and addresses from the file ---

TEST_F(AddressTablesTest, RecordNumbersBeyondTheTablesCapacityAreRefused) {
    Make(1, 1);
    // The slot count is set past the capacity on purpose, so that the slot check lets these
    // numbers through and the capacity has to refuse them.
    SetRecordSlots(open.db, 1, kMaxRecordNumbers + 5);
    // 4096 pages of 4096 entries hold the numbers 0 to 16,777,215, so kMaxRecordNumbers itself is
    // the first one without a place.
    SetRecordAddress(open.db, kMaxRecordNumbers, 1, 640, 10);
    EXPECT_EQ(gLastError, kErrDamagedRecordAddress);
    SetRecordAddress(open.db, kMaxRecordNumbers + 4, 1, 640, 10);
    EXPECT_EQ(gLastError, kErrDamagedRecordAddress);
    EXPECT_EQ(DirectoryEntryOf(open.db, 1).fAddressPageCount, 0);
    // With all 4096 address pages counted, the first number past them would be the next
    // page's entry 0: it adds no page and writes nothing past the directory.
    SetPageCount(open.db, 1, kMaxAddressPages);
    const int32_t end = open.db.fSegments[0].fEnd;
    SetRecordAddress(open.db, kMaxRecordNumbers, 1, 640, 10);
    EXPECT_EQ(gLastError, kErrDamagedRecordAddress);
    EXPECT_EQ(DirectoryEntryOf(open.db, 1).fAddressPageCount, kMaxAddressPages);
    EXPECT_EQ(open.db.fSegments[0].fEnd, end);
}

// The counts come from the file and so can be anything. They must be refused before they are used
// to size or index a directory.
TEST_F(AddressTablesTest, CraftedCountsAreRefusedBeforeAnythingIsRead) {
    Make(1, 1, 1);
    struct Case {
        int32_t pages;
        const char* what;
    };
    for (const Case& c : {Case{4097, "over 4096 pages"}, Case{-1, "a negative count"},
                          Case{INT32_MAX, "the largest count"}}) {
        SCOPED_TRACE(c.what);
        // With 50 slots the record number 3 is in range, so the page count is the one thing left
        // to refuse.
        SetRecordSlots(open.db, 1, 50);
        SetPageCount(open.db, 1, c.pages);
        const uint32_t lookups = open.db.fStatistics.fRecordAddressLookups;
        EXPECT_EQ(Get(3), kAddressError);
        EXPECT_EQ(gLastError, kErrDamagedRecordAddress);
        // The lookup was not counted, so the refusal came before the tables were consulted. The
        // null directory reference below shows that the write loaded nothing either.
        EXPECT_EQ(open.db.fStatistics.fRecordAddressLookups, lookups);
        SetRecordAddress(open.db, 3, 1, 640, 10);
        EXPECT_EQ(gLastError, kErrDamagedRecordAddress);
        EXPECT_EQ(
            uint32_t{kztest::ByValue(GetTableEntry(open.db.fTableList, 1)->fAddressDirectory)}, 0u);
    }
    IndexDescriptor* d = GetIndexDescriptor(open.db.fIndexDescriptors, 1);
    // One more than an index may have. Page 5 is a valid number in itself, so again it is the
    // count that is refused.
    d->fPageCount = kMaxIndexPages + 1;
    EXPECT_EQ(GetIndexPageAddress(open.db, 5, 1, nullptr), kAddressError);
    EXPECT_EQ(gLastError, kErrDamagedIndexAddress);
    SetIndexPageAddress(open.db, 5, 1, 640, 10);
    EXPECT_EQ(gLastError, kErrDamagedIndexAddress);
    EXPECT_EQ(uint32_t{kztest::ByValue(
                  GetIndexDescriptor(open.db.fIndexDescriptors, 1)->fCachedDirectory)},
              0u);
}

// Slots can be counted before their address page has been added. Such a gap is normal and must not
// be reported as damage.
TEST_F(AddressTablesTest, ANumberWhoseAddressPageDoesNotExistYetHasNoStoredData) {
    Make(1, 1);
    SetRecordAddress(open.db, 0, 1, 640, 10);
    // Slots run ahead of the one page that exists.
    SetRecordSlots(open.db, 1, 9000);
    int32_t size = 7;
    // 4500 / 4096 is 1, and just page 0 exists. The answer is address 0 and size 0 with noErr.
    EXPECT_EQ(Get(4500, 1, &size), 0);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(gLastError, noErr);
    EXPECT_TRUE(alerts.alerts.empty());
    // Writing one page beyond the next is refused: pages are added one at a time.
    SetRecordAddress(open.db, 8500, 1, 640, 10);
    // 8500 / 4096 is page 2 while the next page to add is page 1, so accepting the write would
    // leave a hole in the directory.
    EXPECT_EQ(gLastError, kErrDamagedRecordAddress);
    EXPECT_EQ(DirectoryEntryOf(open.db, 1).fAddressPageCount, 1);
    EXPECT_TRUE(TablesHold(open.db));
}

// A data address has its segment in the low bits, counted from 0, and its offset in steps of 64.
// Adding 5 therefore names a sixth segment and adding 3 a fourth, where these files have two.
TEST_F(AddressTablesTest, CraftedDirectoryAndPageAddressesReadNothingOutside) {
    Make(2, 1);
    SetRecordSlots(open.db, 1, 10);
    SetRecordAddress(open.db, 5, 1, 640, 10);
    Reopen();
    const DataAddress directory = DirectoryEntryOf(open.db, 1).fAddressDirectory;
    // The first 4 bytes of the table's address directory are the file address of its page 0.
    const DataAddress page = [&] {
        int32_t a = 0;
        EXPECT_EQ(ReadDataAtAddress(open.db, &a, 4, directory, 0, true), noErr);
        return a;
    }();
    open.Close();
    struct Case {
        bool inDirectory; // the table's directory address, else its page address
        DataAddress crafted;
        OSErr expected;
    };
    // Addresses that name no segment or are negative give eofErr. Those that name a real segment
    // but a place where no table page can lie give kErrDamagedRecordAddress.
    const Case cases[] = {
        {true, directory + 5, eofErr},                      // a sixth segment of two
        {true, -64, eofErr},                                // negative
        {true, 0, kErrDamagedRecordAddress},                // the header
        {true, 16896 + 64, kErrDamagedRecordAddress},       // the bitmap page table
        {true, 64 * 1024 * 1024, kErrDamagedRecordAddress}, // past the end
        {false, page + 3, eofErr},
        {false, 640, kErrDamagedRecordAddress},
        {false, 1024 * 1024 * 64, kErrDamagedRecordAddress},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.crafted);
        ASSERT_EQ(kzstoragetest::OpenDataFiles(open, paths), noErr);
        // The directory address is changed in the directory held in memory, the page address on
        // the file itself. Both reach the same lookup, one step apart.
        if (c.inDirectory) {
            TableDirectoryEntry e = DirectoryEntryOf(open.db, 1);
            e.fAddressDirectory = c.crafted;
            StoreTableDirectoryEntry(e, reinterpret_cast<uint8_t*>(*open.db.fDirectory) +
                                            TableDirectoryEntryOffset(1));
        } else {
            int32_t crafted = c.crafted;
            ASSERT_EQ(SeekDataAddress(open.db, directory, 0), noErr);
            ASSERT_EQ(DataFileWrite(open.db, &crafted, 4, open.db.fCurrentFile), noErr);
        }
        alerts.alerts.clear();
        EXPECT_EQ(Get(5), kAddressError);
        EXPECT_EQ(gLastError, c.expected);
        ASSERT_FALSE(alerts.alerts.empty());
        EXPECT_EQ(alerts.alerts[0].err, c.expected);
        // Record 6 shares its address page with record 5, so the write needs the same damaged
        // address and must fail with the same error instead of storing anything there.
        SetRecordAddress(open.db, 6, 1, 640, 10);
        EXPECT_EQ(gLastError, c.expected);
        // The walker names the damaged address that the cache now holds.
        AddressRuleBreak found;
        // The check is expected to pass when the directory address was the damaged one and to fail
        // when the page address was, because then the directory that names the page has been read
        // into the cache.
        EXPECT_EQ(CheckRecordAddressTables(open.db, 1, &found), c.inDirectory) << found.fWhere;
        // The failing paths must give back the lock bits they took, or later purges would be held
        // up by pages nobody uses.
        EXPECT_EQ(CountDefaultStorageLocksHeld(), 0);
        open.Close();
        // Put the page address back for the next case.
        ASSERT_EQ(kzstoragetest::OpenDataFiles(open, paths), noErr);
        // Runs after each case, also where just the memory was changed, so that each case starts
        // from the same file.
        int32_t real = page;
        ASSERT_EQ(SeekDataAddress(open.db, directory, 0), noErr);
        ASSERT_EQ(DataFileWrite(open.db, &real, 4, open.db.fCurrentFile), noErr);
        open.Close();
    }
}

// A data file cut inside an address page that its table's directory names: the read finds
// damage, and neither the read nor the alert lengthens the file.
TEST_F(AddressTablesTest, AnAddressPageCutByTheFilesEndIsDamageAndTheFileKeepsItsLength) {
    Make(1, 1);
    SetRecordSlots(open.db, 1, 10);
    SetRecordAddress(open.db, 5, 1, 640, 10);
    Reopen();
    const DataAddress directory = DirectoryEntryOf(open.db, 1).fAddressDirectory;
    int32_t page = 0;
    ASSERT_EQ(ReadDataAtAddress(open.db, &page, 4, directory, 0, true), noErr);
    open.Close();
    ASSERT_GT(page, directory) << "the page lies past everything the open reads";
    // 20 bytes into the page there is no room for three 8-byte entries, so the entry of record 5
    // lies behind the cut. The offset is taken from the address because the address also carries
    // the segment.
    const int32_t cut = DataAddressOffset(page) + 20;
    ASSERT_EQ(::truncate(paths[0].c_str(), cut), 0);
    const kztest::Bytes before = kztest::ReadFileBytes(paths[0]);
    ASSERT_EQ(kzstoragetest::OpenDataFiles(open, paths), noErr);
    alerts.alerts.clear();
    EXPECT_EQ(Get(5), kAddressError);
    EXPECT_EQ(gLastError, eofErr);
    ASSERT_FALSE(alerts.alerts.empty());
    EXPECT_EQ(alerts.alerts[0].err, eofErr);
    EXPECT_EQ(CountDefaultStorageLocksHeld(), 0);
    open.Close();
    // Comparing all bytes covers the length as well: reading past the end must not extend the
    // file, and neither may the alert.
    EXPECT_EQ(kztest::ReadFileBytes(paths[0]), before);
}

// --- whole pages for a reader of every entry ---

TEST_F(AddressTablesTest, AWholePageAnswersWhatTheLookupsAnswerWithoutCachingIt) {
    Make(1, 1);
    // 4100 slots fill page 0 with 4096 numbers and leave 4 for page 1, so both a full and a
    // partial page are read.
    SetRecordSlots(open.db, 1, 4100);
    struct Case {
        int32_t n, address, size;
    };
    // The numbers sit on the edges: the first and last entry of page 0, the first and last of page
    // 1, and two free-chain links, whose negative values must come through unchanged.
    const Case cases[] = {{0, 640, 20},
                          {7, -13, 0},
                          {4095, 1280, 30},
                          {4096, 1920, 40},
                          {4099, -(kFreeChainEnd + 1), 0}};
    for (const Case& c : cases)
        SetRecordAddress(open.db, c.n, 1, c.address, c.size);
    Reopen();
    std::vector<int32_t> page0, page1;
    ASSERT_EQ(PeekRecordAddressPage(open.db, 1, 0, page0), noErr);
    ASSERT_EQ(PeekRecordAddressPage(open.db, 1, 1, page1), noErr);
    // One pair per number below the slots; neither page entered in the cache; nothing shown.
    EXPECT_EQ(page0.size(), size_t(2 * 4096));
    EXPECT_EQ(page1.size(), size_t(2 * 4));
    // Checked before the lookups below, which do load the pages into the cache.
    EXPECT_EQ(CachedPage(open.db, 1, 0), nullptr);
    EXPECT_EQ(CachedPage(open.db, 1, 1), nullptr);
    EXPECT_TRUE(alerts.alerts.empty());
    for (int32_t n = 0; n < 4100; ++n) {
        const std::vector<int32_t>& page = n < 4096 ? page0 : page1;
        // Each number takes two integers, so its address is at twice its place in the page: 4099 %
        // 4096 = 3 gives index 6, with the size at 7.
        const size_t h = 2 * size_t(n % 4096);
        int32_t size = 0;
        ASSERT_EQ(Get(n, 1, &size), page[h]) << n;
        ASSERT_EQ(size, page[h + 1]) << n;
    }
    // A page changed in the cache and not yet written: the cache's entries.
    SetRecordAddress(open.db, 3, 1, 2560, 50);
    ASSERT_EQ(PeekRecordAddressPage(open.db, 1, 0, page0), noErr);
    // Record 3 has its address at index 6 and its size at 7. Reading the file here would have
    // given the old entry.
    EXPECT_EQ(page0[6], 2560);
    EXPECT_EQ(page0[7], 50);
    EXPECT_EQ(page0[0], 640);
    // A page past the table's pages: numbers without stored data.
    SetRecordSlots(open.db, 1, 8200);
    std::vector<int32_t> page2;
    ASSERT_EQ(PeekRecordAddressPage(open.db, 1, 2, page2), noErr);
    // 8200 - 2 * 4096 = 8 numbers fall on page 2, each with address 0 and size 0, as a lookup
    // would answer them.
    EXPECT_EQ(page2, std::vector<int32_t>(2 * 8, 0));
    EXPECT_TRUE(TablesHold(open.db));
}

TEST_F(AddressTablesTest, AWholePageOfCraftedAddressesFailsAsTheLookupDoesAndShowsNothing) {
    Make(2, 1);
    SetRecordSlots(open.db, 1, 10);
    SetRecordAddress(open.db, 5, 1, 640, 10);
    Reopen();
    const DataAddress directory = DirectoryEntryOf(open.db, 1).fAddressDirectory;
    int32_t page = 0;
    ASSERT_EQ(ReadDataAtAddress(open.db, &page, 4, directory, 0, true), noErr);
    open.Close();
    struct Case {
        bool inDirectory; // the table's directory address, else its page address
        DataAddress crafted;
    };
    const Case cases[] = {
        {true, directory + 5},     {true, -64},       {true, 0},
        {true, 64 * 1024 * 1024},  {false, page + 3}, {false, 640},
        {false, 1024 * 1024 * 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.crafted);
        ASSERT_EQ(kzstoragetest::OpenDataFiles(open, paths), noErr);
        if (c.inDirectory) {
            TableDirectoryEntry e = DirectoryEntryOf(open.db, 1);
            e.fAddressDirectory = c.crafted;
            StoreTableDirectoryEntry(e, reinterpret_cast<uint8_t*>(*open.db.fDirectory) +
                                            TableDirectoryEntryOffset(1));
        } else {
            int32_t crafted = c.crafted;
            ASSERT_EQ(SeekDataAddress(open.db, directory, 0), noErr);
            ASSERT_EQ(DataFileWrite(open.db, &crafted, 4, open.db.fCurrentFile), noErr);
        }
        alerts.alerts.clear();
        // Filled beforehand, so an empty list afterwards shows that a failed read clears the
        // caller's entries instead of leaving old ones to be taken for an answer.
        std::vector<int32_t> entries(3, 7);
        // The whole-page read comes before the lookup, so it meets the damaged address itself and
        // not something the lookup has already cached.
        const OSErr err = PeekRecordAddressPage(open.db, 1, 0, entries);
        EXPECT_NE(err, noErr);
        EXPECT_TRUE(entries.empty());
        EXPECT_TRUE(alerts.alerts.empty());
        EXPECT_EQ(CountDefaultStorageLocksHeld(), 0);
        // The lookup fails alike, and shows it.
        EXPECT_EQ(Get(5), kAddressError);
        // Both ways of reading must agree on the error. They differ in that the lookup raises an
        // alert and the whole-page read leaves that to its caller.
        EXPECT_EQ(gLastError, err);
        EXPECT_FALSE(alerts.alerts.empty());
        open.Close();
        ASSERT_EQ(kzstoragetest::OpenDataFiles(open, paths), noErr);
        int32_t real = page;
        ASSERT_EQ(SeekDataAddress(open.db, directory, 0), noErr);
        ASSERT_EQ(DataFileWrite(open.db, &real, 4, open.db.fCurrentFile), noErr);
        open.Close();
    }
}

// --- memory short: the second attempt writes through ---

TEST_F(AddressTablesTest, InATinyRegionTheSecondAttemptWritesThrough) {
    Make(1, 1);
    SetRecordSlots(open.db, 1, 4096);
    // Eight records, 512 apart, give page 0 entries that must survive the writes made without a
    // cached page.
    for (int32_t n = 0; n < 4096; n += 512)
        SetRecordAddress(open.db, n, 1, 640 + n, n);
    Reopen();
    // The allocator's tables are loaded early and kept.
    const DataAddress warm = AllocateDataSpace(open.db, 100, 0, 0);
    // The space was taken just to load the allocator's tables while there is memory for them;
    // giving it back leaves the file's free space as it was.
    FreeDataSpace(open.db, warm, 100);
    // A region of which nothing is left, and a heap that has no room either.
    CacheRegion region(kCacheMinimumRegion);
    ASSERT_TRUE(region.Ok());
    // Takes all but 16 bytes of what the region has free. The check that follows makes sure that
    // the block lies in the region and not in the ordinary heap.
    Handle all = CacheNewHandle(CacheFreeBytes() - 16, kCacheKindWork);
    ASSERT_TRUE(IsCacheHandle(all));
    // The budget is set to what is already in use, so the heap cannot take over when the region
    // has no room.
    kzplat::SetMemoryBudget(kzplat::ArenaBytesInUse());
    const uint32_t generation = PurgeGeneration();
    const uint32_t flushes = open.db.fStatistics.fFlushRequests;
    // An existing page, then a new one: both written straight to the file.
    SetRecordAddress(open.db, 100, 1, 4444, 44);
    EXPECT_EQ(gLastError, noErr);
    // Makes 4096 the next number, so the store below also has to add an address page while no
    // memory is left.
    SetRecordSlots(open.db, 1, 4097);
    SetRecordAddress(open.db, 4096, 1, 5555, 55);
    EXPECT_EQ(gLastError, noErr);
    EXPECT_TRUE(alerts.alerts.empty());
    // A new purge generation and more flush requests show that the first attempt failed and the
    // cache was emptied before the second. Without this the test could pass with memory to spare.
    EXPECT_NE(PurgeGeneration(), generation);
    EXPECT_GT(open.db.fStatistics.fFlushRequests, flushes);
    EXPECT_EQ(CachedPage(open.db, 1, 0), nullptr);
    // Reading needs no memory either: it reads the entry directly.
    EXPECT_EQ(Get(100), 4444);
    EXPECT_EQ(Get(512), 640 + 512);
    // The limit and the block that filled the region go before the checks, which need memory of
    // their own.
    kzplat::SetMemoryBudget(0);
    CacheDisposeHandle(all);
    EXPECT_TRUE(TablesHold(open.db));
    // The flush writes the table directory with the new page count; the entries are on file.
    open.db.fSegments[0].fBitmapPageTableChanged = true;
    Reopen();
    EXPECT_EQ(DirectoryEntryOf(open.db, 1).fAddressPageCount, 2);
    EXPECT_EQ(Get(100), 4444);
    EXPECT_EQ(Get(4096), 5555);
    // A record that the two writes did not touch: writing an entry straight to the file must leave
    // its neighbours alone.
    EXPECT_EQ(Get(1024), 640 + 1024);
}

// --- the page table of cached index pages ---

TEST_F(AddressTablesTest, CachedIndexPagesAreFoundRegisteredAndForgotten) {
    // Cached index pages hang in a tree: a root entry for each index, nodes below it, and the
    // pages in the nodes. Index 3 has root entry 2, page 7 lies in its node 0 and page 700 in node
    // 1.
    Make(1, 1, 3);
    // A zeroed page begins with a use counter of 0 and no flush pending, so the values checked
    // below come from the calls.
    auto page = [] {
        Handle h = CacheNewHandle(64, kCacheKindIndexPage);
        std::memset(*h, 0, 64);
        return h;
    };
    Handle a = page();
    Handle b = page();
    EXPECT_EQ(FindCachedIndexPage(open.db, 7, 3, true), nullptr);
    // A miss counts as a lookup but not as a hit.
    EXPECT_EQ(open.db.fStatistics.fIndexPageLookups, 1u);
    ASSERT_TRUE(RegisterIndexPage(open.db, 7, 3, a));
    EXPECT_EQ(LoadS16Native(*a), 1);
    ASSERT_TRUE(RegisterIndexPage(open.db, 700, 3, b));
    (*b)[kIndexPageFlushPendingAt] = 1;
    // Reset here so that the check below can tell that entering the modified page set it again.
    open.db.fDataChanged = false;
    EXPECT_EQ(FindCachedIndexPage(open.db, 7, 3, true), a);
    EXPECT_EQ(LoadS16Native(*a), 2);
    // With false as the last argument the page is found without counting a use: neither its
    // counter nor the number of hits moves, so a mere look does not change how recently used it
    // seems.
    EXPECT_EQ(FindCachedIndexPage(open.db, 7, 3, false), a);
    EXPECT_EQ(LoadS16Native(*a), 2);
    EXPECT_EQ(open.db.fStatistics.fIndexPageHits, 1u);
    // The counter starts again at 100 once it passes 32,000.
    Store16Native(*a, 32000);
    // One more use takes the counter from 32,000 past its limit and back to 100. It is a signed
    // 16-bit number, which would otherwise run over after 32,767.
    FindCachedIndexPage(open.db, 7, 3, true);
    EXPECT_EQ(LoadS16Native(*a), 100);
    // A modified page sets the data-changed flag when entered.
    Handle c = page();
    (*c)[kIndexPageFlushPendingAt] = 1;
    ASSERT_TRUE(RegisterIndexPage(open.db, 8, 1, c));
    EXPECT_TRUE(open.db.fDataChanged);
    // Out of range: nothing.
    EXPECT_FALSE(RegisterIndexPage(open.db, kMaxIndexPages, 1, c));
    EXPECT_EQ(FindCachedIndexPage(open.db, -1, 1, true), nullptr);

    // Forgetting the page the flush writes does nothing; otherwise the page goes and empty
    // nodes with it, unless the flush walks them.
    gFlushBlockBeingWritten = a;
    // The page named as being written is kept, because the flush is still reading from it.
    ForgetIndexPage(open.db, 7, 3);
    EXPECT_EQ(FindCachedIndexPage(open.db, 7, 3, false), a);
    gFlushBlockBeingWritten = nullptr;
    uint8_t* walk = StorageProcessServices().LockBits(StorageLockArray::kFlushIndexWalk);
    uint8_t* nodes = StorageProcessServices().LockBits(StorageLockArray::kFlushNodeWalk);
    // The bits mark what a flush is walking: bit 3 for index 3, bit 1 for its node 1. A marked
    // node or index table must stay in place even when it becomes empty.
    walk[0] |= 1 << 3;
    nodes[0] |= 1 << 1; // node of page 700
    // Read through the handle on each use, because the block behind a handle may move or change
    // between calls.
    const auto root = [&] { return reinterpret_cast<uint32_t*>(*open.db.fIndexPageTables); };
    Handle level1 = FromRef32As<char*>(root()[2]);
    ForgetIndexPage(open.db, 700, 3);
    EXPECT_EQ(FindCachedIndexPage(open.db, 700, 3, false), nullptr);
    EXPECT_NE(reinterpret_cast<uint32_t*>(*level1)[1], 0u); // walked: the node stays
    ForgetIndexPage(open.db, 7, 3);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(*level1)[0], 0u); // node 0 is not walked
    EXPECT_NE(root()[2], 0u);                               // the index is walked
    // With the marks cleared, forgetting the one page of index 2 takes its node and its table
    // along, and the root entry becomes 0.
    walk[0] = 0;
    nodes[0] = 0;
    ResetDefaultStorageLocks();
    Handle d = page();
    ASSERT_TRUE(RegisterIndexPage(open.db, 9, 2, d));
    ForgetIndexPage(open.db, 9, 2);
    EXPECT_EQ(root()[1], 0u);
}

// --- a seeded workload over tables, segments and indexes ---

class AddressWorkload : public AddressTablesTest,
                        public ::testing::WithParamInterface<std::tuple<int, uint32_t>> {};

TEST_P(AddressWorkload, EveryStepKeepsTheTablesAndTheModel) {
    // The parameters are the number of segments and the seed, so a failing run can be repeated
    // exactly.
    const int segments = std::get<0>(GetParam());
    CacheRegion region(4 * 1024 * 1024);
    ASSERT_TRUE(region.Ok());
    std::vector<int32_t> selectors = {0, segments, 1};
    // The two-segment runs ask for files that are not in native form, so the same steps also cover
    // the other layout.
    Make(segments, 3, 2, segments != 2, selectors);
    std::mt19937 random(std::get<1>(GetParam()));
    // The model: table and record number, or index and page number, to the address and size last
    // stored there.
    std::map<std::pair<int16_t, int32_t>, std::pair<int32_t, int32_t>> records;
    std::map<std::pair<int16_t, int32_t>, std::pair<int32_t, int32_t>> pages;
    // Tables and indexes count from 1, so element 0 stays unused in both arrays.
    int32_t slots[4] = {0, 0, 0, 0};
    int32_t indexPages[3] = {0, 0, 0};
    for (int step = 0; step < 2500; ++step) {
        const auto t = int16_t(1 + random() % 3);
        // Of ten draws, four add a record, two turn one into a free-chain link, two read, and two
        // store an index page. While the table has no slots, the draws meant for links and reads
        // store an index page instead.
        const unsigned op = random() % 10;
        if (op < 4) {
            // A new record: the number is the slot count, raised once the entry is written.
            const int32_t n = slots[t] + int32_t(random() % 3 == 0 ? random() % 900 : 0);
            // A write may open the next address page but none beyond it. At 4000 slots there is
            // (4000 + 4095) / 4096 = 1 page, so numbers up to 8191 can be written.
            if (n / 4096 > (slots[t] + 4095) / 4096) continue;
            const int32_t a = int32_t(random() % 100000) * 64, s = int32_t(random() % 4000);
            // Moves the count up to n, which makes n the next number even when the draw skipped
            // some. It goes to n + 1 once the entry is stored.
            SetRecordSlots(open.db, t, std::max(slots[t], n));
            SetRecordAddress(open.db, n, t, a, s);
            ASSERT_EQ(gLastError, noErr) << "step " << step;
            records[{t, n}] = {a, s};
            slots[t] = std::max(slots[t], n + 1);
            SetRecordSlots(open.db, t, slots[t]);
        } else if (op < 6 && slots[t] > 0) {
            const int32_t n = int32_t(random() % slots[t]);
            // Encodes a successor below the slot count, so the link keeps the chain rule and
            // TablesHold goes on passing.
            const int32_t a = -int32_t(random() % slots[t]) - 1;
            SetRecordAddress(open.db, n, t, a, 0);
            ASSERT_EQ(gLastError, noErr) << "step " << step;
            records[{t, n}] = {a, 0};
        } else if (op < 8 && slots[t] > 0) {
            const int32_t n = int32_t(random() % slots[t]);
            int32_t size = 0;
            const DataAddress a = Get(n, t, &size);
            ASSERT_EQ(gLastError, noErr) << "step " << step;
            // Numbers that were skipped have no entry in the model; for them it is enough that the
            // lookup gave no error.
            auto it = records.find({t, n});
            if (it != records.end()) {
                ASSERT_EQ(a, it->second.first) << "step " << step << " table " << t << " " << n;
                ASSERT_EQ(size, it->second.second) << "step " << step;
            }
        } else {
            const auto i = int16_t(1 + random() % 2);
            // One draw in four rewrites a page the index already has; the others append at the
            // page count.
            const int32_t p = random() % 4 == 0 && indexPages[i] > 0
                                  ? int32_t(random() % indexPages[i])
                                  : indexPages[i];
            const int32_t a = int32_t(random() % 50000) * 64;
            SetIndexPageAddress(open.db, p, i, a, 512);
            ASSERT_EQ(gLastError, noErr) << "step " << step;
            pages[{i, p}] = {a, 512};
            // The count goes up just for an appended page. Raising it for a rewrite would count a
            // page that was never stored.
            if (p == indexPages[i]) {
                ++indexPages[i];
                GetIndexDescriptor(open.db.fIndexDescriptors, i)->fPageCount = indexPages[i];
            }
        }
        ASSERT_TRUE(alerts.alerts.empty()) << "step " << step << ": " << alerts.alerts[0].err;
        // Checked after each step, so a broken rule is reported at the step that broke it and not
        // thousands of steps later.
        ASSERT_TRUE(TablesHold(open.db)) << "step " << step;
    }
    Reopen();
    for (const auto& [key, value] : records) {
        int32_t size = 0;
        ASSERT_EQ(Get(key.second, key.first, &size), value.first)
            << "table " << key.first << " record " << key.second;
        ASSERT_EQ(size, value.second);
    }
    for (const auto& [key, value] : pages) {
        int32_t size = 0;
        ASSERT_EQ(GetIndexPageAddress(open.db, key.second, key.first, &size), value.first);
        ASSERT_EQ(size, value.second);
    }
    EXPECT_TRUE(TablesHold(open.db));
    // The tables' pages lie in their segments.
    for (int16_t t = 1; t <= 3; ++t) {
        const TableDirectoryEntry e = DirectoryEntryOf(open.db, t);
        // Rounding up gives the pages needed: 4096 slots take one and 4097 take two. Rewrites and
        // links must not have added any.
        EXPECT_EQ(e.fAddressPageCount, (slots[t] + 4095) / 4096) << t;
    }
}

// Three segment counts with two seeds each make six runs.
INSTANTIATE_TEST_SUITE_P(Segments, AddressWorkload,
                         ::testing::Combine(::testing::Values(1, 2, 3), ::testing::Values(5u, 77u)),
                         kzstoragetest::SegmentsAndSeedName);

// --- every step failing in turn ---

void CheckFailEachStep(kzplat::StepKind kind) {
    // Stores one record that needs a new address page, over and over, with a different step of the
    // given kind failing each time. The variables below carry the outcome from the operation to
    // the check that follows it.
    RecordingAlerts alerts;
    SetStorageAlertServices(&alerts);
    kztest::TempFolder folder("addrfail");
    const auto paths = kzstoragetest::DataFilePaths(folder.Path(), 1);
    OpenSegments open;
    bool answered = false;
    OSErr error = noErr;
    int32_t pagesSeen = 0;
    std::string broken;
    kztest::FailEachStepSpec spec;
    spec.kind = kind;
    spec.prepare = [&] {
        // The run before may have stopped halfway, so its files are closed and new ones laid out.
        open.Close();
        ASSERT_TRUE(kzstoragetest::LayOutNewFiles(open, paths, true));
        ASSERT_TRUE(kzstoragetest::AddTables(open.db, 1));
        SetRecordSlots(open.db, 1, 4096);
        // Five records, 0 to 4000, open address page 0 and leave page 1 to the operation.
        for (int32_t n = 0; n < 4096; n += 1000)
            SetRecordAddress(open.db, n, 1, 640 + n * 64, n);
        ASSERT_EQ(kzstoragetest::WriteBack(open.db), noErr);
        // The cached tables are dropped so that the operation has to load them again, and those
        // loads are among the steps that can fail.
        DisposeAddressTables(open.db);
        DisposeSegmentBitmaps(open.db);
    };
    spec.operation = [&] {
        // A record in the second address page, and the write-back of everything it changed.
        SetRecordAddress(open.db, 4096, 1, 777 * 64, 77);
        // Taken at once, before the checks and the write-back can change it.
        error = gLastError;
        answered = error == noErr;
        pagesSeen = DirectoryEntryOf(open.db, 1).fAddressPageCount;
        AddressRuleBreak found;
        broken.clear();
        // The rules are checked in memory right after the store, whether it succeeded or not. What
        // breaks is collected as text and judged in verify.
        if (!CheckRecordAddressTables(open.db, 1, &found))
            broken = found.fRule + ": " + found.fWhere;
        BitmapRuleBreak bitmaps;
        if (!CheckSegmentBitmaps(open.db, 1, &bitmaps))
            broken += bitmaps.fRule + ": " + bitmaps.fWhere;
        if (CountDefaultStorageLocksHeld() != 0) broken += " a lock bit is held";
        // Written back just when the store succeeded. The write-back can still fail, so the
        // operation as a whole succeeds when both did.
        const OSErr written = answered ? kzstoragetest::WriteBack(open.db) : OSErr(noErr);
        DisposeAddressTables(open.db);
        DisposeSegmentBitmaps(open.db);
        return answered && written == noErr;
    };
    spec.verify = [&](const kztest::StepRun& run) {
        EXPECT_TRUE(broken.empty()) << broken;
        if (!answered) {
            // All or nothing: a refused store leaves the one page there was, and an accepted one
            // has added exactly one.
            EXPECT_EQ(pagesSeen, 1) << "a failed write adds no page (error " << error << ")";
        } else {
            EXPECT_EQ(pagesSeen, 2);
        }
        // After a failed write-back the files may hold a part of the change, so they are read
        // again just for a run that went through.
        if (!run.succeeded) return;
        open.Close();
        OpenSegments back;
        ASSERT_EQ(kzstoragetest::OpenDataFiles(back, paths), noErr);
        // The operation stored the entry without raising the slot count, so the number 4096 could
        // not be read before this.
        SetRecordSlots(back.db, 1, 4097);
        int32_t size = 0;
        EXPECT_EQ(GetRecordAddress(back.db, 4096, 1, &size), 777 * 64);
        EXPECT_EQ(size, 77);
        // An older record in the first address page must have come through unchanged.
        EXPECT_EQ(GetRecordAddress(back.db, 3000, 1, &size), 640 + 3000 * 64);
        AddressRuleBreak found;
        EXPECT_TRUE(CheckRecordAddressTables(back.db, 1, &found)) << found.fWhere;
        BitmapRuleBreak bitmaps;
        EXPECT_TRUE(CheckSegmentBitmaps(back.db, 1, &bitmaps)) << bitmaps.fWhere;
    };
    // Demands more than two, so the test does not pass when hardly any step was there to fail.
    EXPECT_GT(kztest::FailEachStep(spec), 2);
    open.Close();
    // The alert object is local to this function, so the service must not go on pointing to it.
    SetStorageAlertServices(nullptr);
}

TEST(AddressTableFaults, EveryAllocationFailingLeavesTheTablesConsistent) {
    // These tests do not use the fixture, so they reset the platform and the lock bits themselves.
    kzplat::ResetForTest();
    ResetDefaultStorageLocks();
    CheckFailEachStep(kzplat::StepKind::Allocation);
}

TEST(AddressTableFaults, EveryFileOperationFailingLeavesTheTablesConsistent) {
    kzplat::ResetForTest();
    ResetDefaultStorageLocks();
    CheckFailEachStep(kzplat::StepKind::FileOperation);
}

} // namespace
