// The cache flush over real data files: what it writes and in which state it leaves the file,
// its write buffer, its failures (an injected write error, a process killed at any write) and
// the edge cases of its rounds.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ByValue.h"
#include "Bytes.h"
#include "CacheRegion.h"
#include "StorageTestSupport.h"
#include "TempFolder.h"
#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/Records.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "storage/internal/cache/CacheFlush.h"
#include "storage/internal/cache/CacheMemory.h"
#include "storage/internal/file/SwapTemplates.h"
#include "storage/internal/tables/SpaceAllocation.h"
#include "storage/internal/transactions/Transactions.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

using kzstoragetest::CacheRegion;
using kzstoragetest::DirectoryEntryOf;
using kzstoragetest::OpenSegments;
using kzstoragetest::SetRecordSlots;
using kztest::Bytes;
using kztest::Hex;
using kztest::ToHex;

namespace {

// A process that watches the flush: at each yield, its hook runs; no other process runs.
class WatchingProcess final : public IStorageProcessServices {
public:
    // Runs inside the flush's own call, so a hook sees the file and the locks exactly as they
    // stand at that point. An empty hook is skipped, so a test may set one of the two and leave
    // the other.
    void YieldIfSliceUsed() override {
        if (onYield) onYield();
    }
    bool YieldNow() override {
        if (onYieldNow) onYieldNow();
        return false;
    }
    bool CommittingTransaction() override { return committing; }
    // Read by the flush through CommittingTransaction. With true, the state byte goes through 7
    // and 8 instead of 6 and 0.
    bool committing = false;
    std::function<void()> onYield;
    std::function<void()> onYieldNow;
};

// Keeps what the flush would draw. Each draw appends three lines in the order title, flushed,
// rate, so lines[0] to lines[2] are the first draw, lines[3] to lines[5] the second.
class FlushWindowRecorder final : public IStorageFlushWindow {
public:
    bool OpenFlushWindow() override {
        ++opened;
        return true;
    }
    bool StatisticsShown() override { return true; }
    void DrawFlushStatistics(ConstStr255Param title, ConstStr255Param flushed,
                             ConstStr255Param rate) override {
        lines.push_back(Text(title));
        lines.push_back(Text(flushed));
        lines.push_back(Text(rate));
    }
    void CloseFlushWindow() override { ++closed; }
    // Turns a Pascal string into a std::string: byte 0 is the length and the text starts at byte
    // 1, without a terminating zero. The bytes 3, 'a', 'b', 'c' give "abc"; a length of 0 gives an
    // empty string.
    static std::string Text(ConstStr255Param s) {
        return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
    }
    int opened = 0;
    int closed = 0;
    std::vector<std::string> lines;
};

// Answers the flush window's preference from flushWindow and hands back the caller's default for
// any other type or id, so turning the window on changes no other setting.
class PrefFiles final : public IStorageFileServices {
public:
    uint8_t GetPrefByte(ResType type, int16_t id, uint8_t dflt) override {
        return type == kPrefFlushWindow && id == kPrefFlushWindowId ? flushWindow : dflt;
    }
    uint8_t flushWindow = 0;
};

// Finds address page g of table t through the table's list of 4-byte references, so a list of 8
// bytes has the pages 0 and 1 and g = 2 gives nullptr, as does a table without a list. The table
// must exist, since its entry is not checked. The tests read the first word of the page as its
// mark: the page's data address while it waits to be written, 0 once it is on file.
Handle CachedPage(const DataFileContext& db, int16_t t, int32_t g) {
    const TableEntry* te = GetTableEntry(db.fTableList, t);
    Handle pages = FromRef32As<char*>(te->fAddressPages);
    if (!pages || g >= CacheGetHandleSize(pages) / 4) return nullptr;
    return FromRef32As<char*>(reinterpret_cast<uint32_t*>(*pages)[g]);
}

// The usual course of a test is Make for a clean file, changes through the storage calls, a flush,
// then a look at the flags in memory and at the bytes on disk. Tests that must prove the data is
// on file go through ReopenWithAFreshCache, because the old cache would answer correctly even if
// nothing had been written.
class CacheFlushTest : public ::testing::Test {
protected:
    // Locks, flush counters and injected faults are shared by the whole process, so they are reset
    // before each test; counts such as fFlushCount == 1 depend on it. The templates are loaded
    // here because files in the other byte order are converted with them.
    void SetUp() override {
        kzplat::ResetForTest();
        ResetDefaultStorageLocks();
        ResetCacheFlushState();
        folder = std::make_unique<kztest::TempFolder>("flush");
        ASSERT_TRUE(kzstoragetest::LoadInstalledTemplates());
    }
    // The files are closed before their cache region goes, the reverse of the order in Make. The
    // service pointers lead to objects local to a test body, so they are cleared before another
    // test can reach them.
    void TearDown() override {
        open.Close();
        region.reset();
        SetStorageProcessServices(nullptr);
        SetStorageFileServices(nullptr);
        SetStorageFlushWindow(nullptr);
        ResetCacheFlushState();
        DisposeSwapTemplates();
    }
    // A data file of one segment with tables, written out and clean; a cache region for it.
    void Make(int32_t tables, bool native = true, int32_t indexes = 0) {
        // The region comes first because laying out the files and adding tables already work in
        // the cache.
        region = std::make_unique<CacheRegion>(4 * 1024 * 1024);
        ASSERT_TRUE(region->Ok());
        paths = kzstoragetest::DataFilePaths(folder->Path(), 1);
        ASSERT_TRUE(kzstoragetest::LayOutNewFiles(open, paths, native));
        ASSERT_TRUE(kzstoragetest::AddTables(open.db, tables));
        if (indexes > 0) {
            ASSERT_TRUE(kzstoragetest::AddIndexes(open.db, indexes));
        }
        // WriteBack puts the layout on disk, and the flags are then cleared by hand, the segments'
        // own included. A flag left set would give the next flush work that the test did not ask
        // for, and its counts of file operations would be off.
        ASSERT_EQ(kzstoragetest::WriteBack(open.db), noErr);
        open.db.fDataChanged = false;
        open.db.fDirectoryChanged = false;
        open.db.fSegmentEndChanged = false;
        for (DataSegment& s : open.db.fSegments)
            s.fEndChanged = false;
    }
    // Closes the files and the cache, then opens them again with a fresh cache.
    void ReopenWithAFreshCache() {
        open.Close();
        region.reset();
        region = std::make_unique<CacheRegion>(4 * 1024 * 1024);
        ASSERT_TRUE(region->Ok());
        ASSERT_EQ(kzstoragetest::OpenDataFiles(open, paths), noErr);
    }
    // Reads the state byte, at offset 4, from the disk and not from the header in memory, so it
    // shows what another program or a restart would find. A file too short to have one gives 0xEE,
    // which matches none of the states the tests expect.
    uint8_t StateOnFile() const {
        const Bytes bytes = kztest::ReadFileBytes(paths[0]);
        return bytes.size() > 4 ? bytes[4] : 0xEE;
    }
    void SetStateOnFile(uint8_t state) {
        Bytes bytes = kztest::ReadFileBytes(paths[0]);
        bytes[4] = state;
        ASSERT_TRUE(kztest::WriteFileBytes(paths[0], bytes));
    }
    // count bytes at the address's offset + delta in segment 1.
    Bytes FileBytesAt(DataAddress address, int32_t count, int32_t delta = 0) const {
        const Bytes bytes = kztest::ReadFileBytes(paths[0]);
        // The offset is taken within paths[0], so the address must lie in segment 1. A range that
        // runs past the end of the file gives an empty result, which makes the comparison fail
        // instead of reading outside the buffer.
        const size_t at = size_t(DataAddressOffset(address) + delta);
        if (at + size_t(count) > bytes.size()) return {};
        return Bytes(bytes.begin() + long(at), bytes.begin() + long(at) + count);
    }
    // Addresses for records of table t: record n at 128 x (n + 1) + 64 x ... (any pattern).
    void SetAddresses(int16_t t, int32_t count) {
        // The slots must exist before their addresses can be set. The directory entry is marked as
        // well, because the new slot count lives there and not in the address pages.
        SetRecordSlots(open.db, t, count);
        MarkTableDirectoryDirty(open.db, t);
        for (int32_t n = 0; n < count; ++n)
            SetRecordAddress(open.db, n, t, AddressOf(t, n), 100 + n);
        ASSERT_EQ(gLastError, noErr);
    }
    // Gives distinct multiples of 128 within a table: record 0 of table 1 is at 128000, record 3
    // of table 2 at 2003 x 128 = 256384. They are just values to store and find again;
    // SetAddresses allocates no space for them, so tables may share values, as record 1000 of
    // table 1 and record 0 of table 2 do.
    static DataAddress AddressOf(int16_t t, int32_t n) { return (n + 1000 * t) * 128; }

    std::unique_ptr<kztest::TempFolder> folder;
    std::unique_ptr<CacheRegion> region;
    std::vector<std::string> paths;
    OpenSegments open;
};

// --- what a flush writes ---

TEST_F(CacheFlushTest, AFlushOfACleanCacheDoesNothingAtAll) {
    Make(1);
    const Bytes before = kztest::ReadFileBytes(paths[0]);
    // Step 0 makes no operation fail and starts the count anew, so this serves as a counter of
    // file operations. It stands after the first read of the file and just before the flush.
    kzplat::FailStep(kzplat::StepKind::FileOperation, 0);
    (void)FlushDatabaseCache(open.db, true);
    EXPECT_EQ(kzplat::StepsCounted(kzplat::StepKind::FileOperation), 0);
    // A flush that finds nothing changed does not count as a flush either.
    EXPECT_EQ(GetCacheFlushState().fFlushCount, 0u);
    EXPECT_EQ(kztest::ReadFileBytes(paths[0]), before);
}

class FlushInBothOrders : public CacheFlushTest, public ::testing::WithParamInterface<bool> {};

// Changes each kind of item the flush writes, flushes once, checks that the marks are gone, and
// then compares everything through a cache that has to load it from the file. The parameter is
// true for a file in this machine's byte order and false for one that must be converted on the way
// out and back.
TEST_P(FlushInBothOrders, AddressesBitmapsAndDescriptorsReadBackThroughAFreshCache) {
    const bool native = GetParam();
    Make(3, native, 2);
    // Three tables over several address pages, allocations in the bitmap, two descriptors.
    SetAddresses(1, 5000);
    SetAddresses(2, 10);
    SetAddresses(3, 4097);
    // The sizes run from 300 to 300 + 128 x 39 = 5292 bytes, none a multiple of 128, so the ranges
    // end inside a block. The first four spaces also serve as the index pages' addresses below.
    std::vector<DataAddress> spaces;
    for (int k = 0; k < 40; ++k)
        spaces.push_back(AllocateDataSpace(open.db, 300 + 128 * k, 0, 0));
    // Index 1 gets page 0, index 2 pages 0, 512 and 600 (two page-address pages).
    const std::vector<std::pair<int16_t, int32_t>> pages = {{1, 0}, {2, 0}, {2, 512}, {2, 600}};
    for (size_t k = 0; k < pages.size(); ++k) {
        auto [i, p] = pages[k];
        // The page count is set to p first, so that page p is the next one to be added, and to p +
        // 1 afterwards. Index 2 thus goes through 1, 513 and 601, and 601 is what must come back
        // from the file, although most pages in between have no address.
        GetIndexDescriptor(open.db.fIndexDescriptors, i)->fPageCount = p;
        SetIndexPageAddress(open.db, p, i, spaces[k], 512 * int32_t(k + 1));
        ASSERT_EQ(gLastError, noErr) << k;
        GetIndexDescriptor(open.db.fIndexDescriptors, i)->fPageCount = p + 1;
    }
    for (int32_t i = 1; i <= 2; ++i) {
        IndexDescriptor* d = GetIndexDescriptor(open.db.fIndexDescriptors, i);
        d->fRoot = 3 * i;
        d->fFirstField = int16_t(10 + i);
        // The root and the first field were stored directly in the descriptor, so the changed flag
        // has to be set by hand; the flush finds its work by such flags.
        d->fFlags |= kIndexDescriptorChanged;
    }
    ASSERT_TRUE(open.db.fDataChanged);
    (void)FlushDatabaseCache(open.db, true);
    EXPECT_FALSE(open.db.fDataChanged);
    EXPECT_EQ(GetCacheFlushState().fFlushCount, 1u);
    EXPECT_EQ(GetCacheFlushState().fFailedFlushes, 0u);
    EXPECT_EQ(StateOnFile(), kStateConsistent);
    EXPECT_EQ(CountDefaultStorageLocksHeld(), 0);
    // Every mark is cleared.
    EXPECT_EQ(LoadU32Native(*CachedPage(open.db, 1, 0)), 0u);
    EXPECT_EQ(GetTableEntry(open.db.fTableList, 1)->fDirectoryChanged, 0);
    // A descriptor has two marks, one for itself and one for its directory of page addresses, and
    // both must be gone.
    EXPECT_FALSE(GetIndexDescriptor(open.db.fIndexDescriptors, 1)->fFlags &
                 (kIndexDescriptorChanged | kIndexDirectoryChanged));
    EXPECT_FALSE(open.db.fSegments[0].fBitmapPageTableChanged);
    // The cached page-address directories are this process's handles: the file holds 0 there
    // (words 18 and 22 of each descriptor), whatever the descriptors in memory hold.
    EXPECT_NE(kztest::ByValue(GetIndexDescriptor(open.db.fIndexDescriptors, 1)->fCachedDirectory),
              0u);
    // The directory header in memory is used just to learn where the index table lies; the
    // descriptors themselves are then read from that address in the file. They stand back to back,
    // so descriptor 2 starts at kIndexDescriptorSize, and bytes 18 to 25 of each cover both words.
    TableDirectoryHeader header;
    LoadTableDirectoryHeader(reinterpret_cast<const uint8_t*>(*open.db.fDirectory), &header);
    uint8_t stored[2 * kIndexDescriptorSize];
    ASSERT_EQ(ReadDataAtAddress(open.db, stored, sizeof stored, header.fIndexTable, 0, true),
              noErr);
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_EQ(
            Bytes(stored + i * kIndexDescriptorSize + 18, stored + i * kIndexDescriptorSize + 26),
            Bytes(8, 0))
            << "descriptor " << i + 1;

    ReopenWithAFreshCache();
    EXPECT_EQ(DirectoryEntryOf(open.db, 1).fRecordSlots, 5000);
    EXPECT_EQ(DirectoryEntryOf(open.db, 1).fAddressPageCount, 2);
    for (int16_t t = 1; t <= 3; ++t) {
        // The loop's limit comes from the reopened directory as well, so it covers the 5000, 10
        // and 4097 records set before the flush. The sizes are checked along with the addresses,
        // since both are stored per record.
        const int32_t slots = DirectoryEntryOf(open.db, t).fRecordSlots;
        for (int32_t n = 0; n < slots; ++n) {
            int32_t size = 0;
            ASSERT_EQ(GetRecordAddress(open.db, n, t, &size), AddressOf(t, n)) << t << "/" << n;
            ASSERT_EQ(size, 100 + n);
        }
    }
    // The spaces must still count as taken after the reopening, which shows that the bitmap went
    // to the file and not just the addresses.
    for (size_t k = 0; k < spaces.size(); ++k)
        EXPECT_FALSE(IsRangeFree(open.db, spaces[k], 300 + 128 * int32_t(k))) << k;
    for (int32_t i = 1; i <= 2; ++i) {
        const IndexDescriptor* d = GetIndexDescriptor(open.db.fIndexDescriptors, i);
        EXPECT_EQ(d->fPageCount, i == 1 ? 1 : 601);
        EXPECT_EQ(d->fRoot, 3 * i);
        EXPECT_EQ(d->fFirstField, 10 + i);
    }
    for (size_t k = 0; k < pages.size(); ++k) {
        int32_t size = 0;
        EXPECT_EQ(GetIndexPageAddress(open.db, pages[k].second, pages[k].first, &size), spaces[k]);
        EXPECT_EQ(size, 512 * int32_t(k + 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, FlushInBothOrders, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Native" : "OtherOrder");
                         });

TEST_F(CacheFlushTest, TheStateIsSixWhileTheFlushWritesAndZeroAfterIt) {
    Make(2);
    SetAddresses(1, 100);
    SetAddresses(2, 100);
    std::vector<uint8_t> seen;
    WatchingProcess process;
    // The hook reads the state from the disk in the middle of the flush. The process is installed
    // after the changes are made, so yields during the setup are not recorded.
    process.onYield = [&] { seen.push_back(StateOnFile()); };
    SetStorageProcessServices(&process);
    EXPECT_EQ(StateOnFile(), kStateConsistent);
    (void)FlushDatabaseCache(open.db, true);
    // Without a yield the loop below would have nothing to compare and would pass without having
    // tested anything.
    ASSERT_FALSE(seen.empty());
    for (uint8_t s : seen)
        EXPECT_EQ(s, kStateFlushing);
    EXPECT_EQ(StateOnFile(), kStateConsistent);
}

TEST_F(CacheFlushTest, AfterAValidationWithoutATransactionTheStatesAreSixThenZero) {
    Make(1);
    SetAddresses(1, 10);
    // The validation runs with no transaction open. It must not leave anything behind that makes
    // the following flush use the states 7 and 8.
    ValidateTransaction(open.db, false);
    std::vector<uint8_t> seen;
    WatchingProcess process;
    process.onYield = [&] { seen.push_back(StateOnFile()); };
    SetStorageProcessServices(&process);
    (void)FlushDatabaseCache(open.db, true);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), kStateFlushing);
    EXPECT_EQ(StateOnFile(), kStateConsistent);
}

TEST_F(CacheFlushTest, WhileATransactionIsValidatedTheStatesAreSevenAndEight) {
    Make(1);
    SetAddresses(1, 10);
    std::vector<uint8_t> seen;
    WatchingProcess process;
    process.committing = true;
    process.onYield = [&] { seen.push_back(StateOnFile()); };
    SetStorageProcessServices(&process);
    (void)FlushDatabaseCache(open.db, true);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), kStateFlushingInCommit);
    // The flush ends at 8 and not at 0: while the transaction is still being validated, the file
    // may not yet claim to be consistent.
    EXPECT_EQ(StateOnFile(), kStateFlushedInCommit);
}

// A process killed at any file operation of a flush leaves a file that says so: the state is 6
// from the first write on until the flush has written everything.
TEST_F(CacheFlushTest, AProcessKilledAtAnyWriteOfTheFlushLeavesStateSix) {
    // Runs the same flush again and again, each time in a forked child that is killed one file
    // operation later. The parent never flushes, so its cache stays dirty and each child inherits
    // the same work.
    Make(3);
    SetAddresses(1, 5000);
    SetAddresses(2, 300);
    SetAddresses(3, 20);
    for (int k = 0; k < 10; ++k)
        AllocateDataSpace(open.db, 4096, 0, 0);
    // Forking copies the memory but not the file, which the children really write to. This copy is
    // put back before each run, so that one child's leftovers do not show up in the next one's
    // state.
    const Bytes start = kztest::ReadFileBytes(paths[0]);
    // The run to the end counts the file operations of the flush.
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child ends with _exit, so it neither runs the fixture's TearDown nor goes on with the
    // remaining tests on the parent's files.
    if (child == 0) {
        kzplat::FailStep(kzplat::StepKind::FileOperation, 0);
        (void)FlushDatabaseCache(open.db, true);
        // The count lives in the child's memory, so it has to come back through the pipe.
        const long steps = kzplat::StepsCounted(kzplat::StepKind::FileOperation);
        (void)!::write(pipe[1], &steps, sizeof steps);
        ::_exit(0);
    }
    long total = 0;
    ASSERT_EQ(::read(pipe[0], &total, sizeof total), ssize_t(sizeof total));
    ::close(pipe[0]);
    ::close(pipe[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    // With very few operations the loop below would prove little, so a flush of this size must
    // make more than ten.
    ASSERT_GT(total, 10);
    EXPECT_EQ(StateOnFile(), kStateConsistent);

    std::vector<uint8_t> states;
    for (long n = 1; n <= total; ++n) {
        ASSERT_TRUE(kztest::WriteFileBytes(paths[0], start));
        child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            kzplat::KillAtStep(kzplat::StepKind::FileOperation, n);
            (void)FlushDatabaseCache(open.db, true);
            ::_exit(0);
        }
        ::waitpid(child, &status, 0);
        // A child that ends normally would mean that operation n was never reached, and its state
        // would say nothing about a killed process. states[n - 1] therefore belongs to a kill at
        // operation n.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << n;
        states.push_back(StateOnFile());
    }
    // Killed before the first write: still 0; then 6 up to the last write, which makes it 0.
    EXPECT_EQ(states.front(), kStateConsistent);
    size_t k = 1;
    // k stops at the first state after the run of sixes. With 40 operations it must be more than
    // 20, so at least the kills at operations 2 to 21 left state 6. All later ones must show 0, so
    // the state may not fall back to 6 once it is consistent.
    while (k < states.size() && states[k] == kStateFlushing)
        ++k;
    EXPECT_GT(k, states.size() / 2) << "six until the flush has written its items";
    for (; k < states.size(); ++k)
        EXPECT_EQ(states[k], kStateConsistent) << "after the last write, step " << k + 1;
}

// A failed write ends the flush without the state going back to 0; the item stays marked and
// the cache dirty, and the next flush writes it.
TEST_F(CacheFlushTest, AWriteErrorLeavesStateSixAndADirtyCacheAndTheNextFlushWritesTheItem) {
    Make(1);
    SetAddresses(1, 50);
    Handle page = CachedPage(open.db, 1, 0);
    ASSERT_NE(page, nullptr);
    // While the page is marked, its first word is its own address in the data file, which tells
    // the test where the flush is going to write it.
    const DataAddress at = static_cast<DataAddress>(LoadU32Native(*page));
    ASSERT_GT(at, 0);
    // Byte 8 of the page lies inside the write of that page but away from the state byte, so the
    // state 6 goes out before the failure. The fault is used up by the first flush; the second one
    // succeeds without a reset.
    kzplat::InjectFileFault(kzplat::FileFault::IoErrorAt, DataAddressOffset(at) + 8);
    (void)FlushDatabaseCache(open.db, true);
    EXPECT_EQ(StateOnFile(), kStateFlushing);
    EXPECT_TRUE(open.db.fDataChanged);
    EXPECT_EQ(GetCacheFlushState().fFailedFlushes, 1u);
    EXPECT_EQ(GetCacheFlushState().fFlushError, ioErr);
    EXPECT_EQ(LoadU32Native(*CachedPage(open.db, 1, 0)), uint32_t(at)) << "still marked";
    // The page on file starts with the address of record 0, which would be 128000 had the page
    // been written.
    EXPECT_NE(LoadS32Native(FileBytesAt(at, 8).data()), AddressOf(1, 0));

    (void)FlushDatabaseCache(open.db, true);
    EXPECT_EQ(StateOnFile(), kStateConsistent);
    EXPECT_FALSE(open.db.fDataChanged);
    EXPECT_EQ(LoadU32Native(*CachedPage(open.db, 1, 0)), 0u);
    ReopenWithAFreshCache();
    for (int32_t n = 0; n < 50; ++n)
        EXPECT_EQ(GetRecordAddress(open.db, n, 1, nullptr), AddressOf(1, n)) << n;
}

// A write-out the disk refuses (fsync fails) keeps the file marked not clean: the state stays
// 6, the flush counts as failed and the cache dirty, and the next flush, whose syncs succeed,
// makes the file clean with everything in it.
TEST_F(CacheFlushTest, AFailedSyncLeavesStateSixAndTheNextFlushMakesTheFileClean) {
    Make(2);
    SetAddresses(1, 100);
    SetAddresses(2, 100);
    WatchingProcess process;
    // Once the state shows the flush under way, every sync fails.
    process.onYield = [] {
        kzplat::InjectFileFault(kzplat::FileFault::SyncFails, 0, kzplat::kFileFaultUntilReset);
    };
    SetStorageProcessServices(&process);
    (void)FlushDatabaseCache(open.db, true);
    EXPECT_EQ(StateOnFile(), kStateFlushing);
    EXPECT_TRUE(open.db.fDataChanged);
    EXPECT_EQ(GetCacheFlushState().fFailedFlushes, 1u);
    EXPECT_EQ(GetCacheFlushState().fFlushError, ioErr);

    // The hook has to go before the fault is lifted for good; otherwise the first yield of the
    // next flush would set it again.
    process.onYield = nullptr;
    kzplat::InjectFileFault(kzplat::FileFault::None, 0);
    (void)FlushDatabaseCache(open.db, true);
    EXPECT_EQ(StateOnFile(), kStateConsistent);
    EXPECT_FALSE(open.db.fDataChanged);
    // The count of failed flushes adds up over the session and a success does not clear it, so it
    // stays at 1.
    EXPECT_EQ(GetCacheFlushState().fFailedFlushes, 1u);
    ReopenWithAFreshCache();
    for (int16_t t = 1; t <= 2; ++t)
        for (int32_t n = 0; n < 100; ++n)
            EXPECT_EQ(GetRecordAddress(open.db, n, t, nullptr), AddressOf(t, n)) << t << " " << n;
}

// A sync that fails while the state 6 is made durable ends the flush before anything else is
// written.
TEST_F(CacheFlushTest, AFailedSyncOfTheStateSixWritesNothingElse) {
    Make(1);
    SetAddresses(1, 20);
    const DataAddress at = static_cast<DataAddress>(LoadU32Native(*CachedPage(open.db, 1, 0)));
    // The 0 lets no sync pass first and the 1 makes a single one fail, which is the sync of the
    // state.
    kzplat::InjectFileFault(kzplat::FileFault::SyncFails, 0, 1);
    (void)FlushDatabaseCache(open.db, true);
    EXPECT_TRUE(open.db.fDataChanged);
    EXPECT_EQ(GetCacheFlushState().fFlushError, ioErr);
    EXPECT_EQ(LoadU32Native(*CachedPage(open.db, 1, 0)), uint32_t(at)) << "still marked";
    // The 6 may already have reached the file when its sync fails, so the test just asks that the
    // file does not claim to be consistent.
    EXPECT_NE(StateOnFile(), kStateConsistent);
}

TEST_F(CacheFlushTest, AFailedStateWriteWritesNothingElse) {
    Make(1);
    SetAddresses(1, 20);
    const DataAddress at = static_cast<DataAddress>(LoadU32Native(*CachedPage(open.db, 1, 0)));
    // The state's write is retried once after 10 ticks of the real clock.
    kzplat::UseVirtualClock(false);
    // Offset 4 is the state byte. The fault lasts for two writes, the first try and its retry;
    // with one, the retry would succeed and the flush would go on.
    kzplat::InjectFileFault(kzplat::FileFault::IoErrorAt, 4, 2);
    (void)FlushDatabaseCache(open.db, true);
    EXPECT_TRUE(open.db.fDataChanged);
    EXPECT_EQ(LoadU32Native(*CachedPage(open.db, 1, 0)), uint32_t(at));
    // Here the 6 never reached the file, so the old 0 stands. That is correct because nothing else
    // was written either, and the file still holds its last consistent contents.
    EXPECT_EQ(StateOnFile(), kStateConsistent);
}

// --- the headers ---

// The header alone is converted with its own template: the whole directory's would walk the
// entries past the 42 bytes.
class DirectoryHeaderOrders : public CacheFlushTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DirectoryHeaderOrders, TheHeaderAloneIsWrittenWithItsOwnTemplate) {
    const bool native = GetParam();
    Make(2, native);
    TableDirectoryHeader header;
    LoadTableDirectoryHeader(reinterpret_cast<uint8_t*>(*open.db.fDirectory), &header);
    header.fIdentityStamp = 0x11223344;
    header.fSortOrder = 5;
    header.fChangeHigh = 1;
    header.fChangeLow = 2;
    header.fUnchanged = 0;
    StoreTableDirectoryHeader(header, reinterpret_cast<uint8_t*>(*open.db.fDirectory));
    const DataAddress directory = open.db.fHeader.fTableDirectory;
    // The first 64 bytes after the header, that is, the start of the table entries. They must be
    // the same after the flush, neither converted nor overwritten.
    const Bytes entriesBefore = FileBytesAt(directory, 64, kTableDirectoryHeaderSize);
    // Only the header changed, and something else to flush.
    SetRecordAddress(open.db, 0, 1, 1280, 10);
    // Cleared after the address is set, because a changed directory would be written whole and the
    // path for the header alone would not be taken.
    open.db.fDirectoryChanged = false;
    // Reset here so that it reports on this flush alone and not on conversions made while the file
    // was laid out.
    gSwapOverrun = false;
    (void)FlushDatabaseCache(open.db, true);
    EXPECT_FALSE(gSwapOverrun);
    // The 42 bytes of the header field by field. The stamp 0x11223344 shows the order most
    // clearly: 44 33 22 11 in the native file, 11 22 33 44 in the other.
    const Bytes little = Hex("02 00  FF FF FF FF  00 00  44 33 22 11  05 00  01 00 00 00"
                             "02 00 00 00  00 00 00 00  00 00  00 00  00 00 00 00 00 00"
                             "00 00 00 00 00 00");
    const Bytes big = Hex("00 02  FF FF FF FF  00 00  11 22 33 44  00 05  00 00 00 01"
                          "00 00 00 02  00 00 00 00  00 00  00 00  00 00 00 00 00 00"
                          "00 00 00 00 00 00");
    EXPECT_EQ(ToHex(FileBytesAt(directory, kTableDirectoryHeaderSize)),
              ToHex(native ? little : big));
    EXPECT_EQ(FileBytesAt(directory, 64, kTableDirectoryHeaderSize), entriesBefore);
}

INSTANTIATE_TEST_SUITE_P(Orders, DirectoryHeaderOrders, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Native" : "OtherOrder");
                         });

TEST_F(CacheFlushTest, ChangedSegmentRecordsAndTheWholeDirectoryAreWritten) {
    Make(1, false);
    // Twenty spaces of 20000 bytes, 400000 in all, push the segment's end outwards; the assertion
    // on fEndChanged makes sure that they did. The file is in the other byte order, so the segment
    // record and the directory are both converted.
    for (int k = 0; k < 20; ++k)
        AllocateDataSpace(open.db, 20000, 0, 0);
    SetRecordSlots(open.db, 1, 77);
    MarkTableDirectoryDirty(open.db, 1);
    ASSERT_TRUE(open.db.fSegments[0].fEndChanged);
    const int32_t end = open.db.fSegments[0].fEnd;
    (void)FlushDatabaseCache(open.db, true);
    EXPECT_FALSE(open.db.fSegments[0].fEndChanged);
    EXPECT_FALSE(open.db.fDirectoryChanged);
    ReopenWithAFreshCache();
    EXPECT_EQ(open.db.fSegments[0].fEnd, end);
    EXPECT_EQ(DirectoryEntryOf(open.db, 1).fRecordSlots, 77);
}

// --- the write buffer ---

struct BufferCase {
    // Becomes part of the test's name, so it may hold letters and digits but no spaces.
    const char* name;
    // Pieces as (address, length) written in order; buffered or not.
    std::vector<std::pair<DataAddress, int32_t>> writes;
    bool buffered;
    // File writes the sequence costs, the write-out included.
    long fileWrites;
};

class BufferedWrites : public CacheFlushTest, public ::testing::WithParamInterface<BufferCase> {};

// Each case sends its pieces through BufferedWrite, writes out the rest, and compares the number
// of file operations. The contents are checked too, since merging in the wrong place could give
// the right count with the wrong bytes.
TEST_P(BufferedWrites, MergeContiguousRunsAndWriteTheRestDirectly) {
    const BufferCase& c = GetParam();
    Make(1);
    // One space of 2 MB holds the offsets of all cases; the furthest ends at 1048832.
    const DataAddress base = AllocateDataSpace(open.db, 2 * 1024 * 1024, 0, 0);
    ASSERT_GT(base, 0);
    VCacheManager manager;
    VCacheWriteBuffer buffer(&manager, open.db);
    // The cases count on the full capacity. With a smaller buffer the runs would break elsewhere
    // and the counts would differ.
    ASSERT_EQ(buffer.fCapacity, kFlushBufferBytes);
    int cleared = 0;
    // The mark is a function with its argument, called once the item is on file. Here it just
    // counts, so each piece must raise the counter by one, whether it went through the buffer or
    // directly.
    const FlushItemMark mark{[](void* n, int32_t) { ++*static_cast<int*>(n); }, &cleared, 0};
    std::vector<uint8_t> data(2 * 1024 * 1024);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 7 + 1);
    kzplat::FailStep(kzplat::StepKind::FileOperation, 0);
    int marks = 0;
    for (auto [offset, length] : c.writes) {
        ASSERT_EQ(BufferedWrite(buffer, base + offset, c.buffered, data.data() + offset, length,
                                nullptr, 0, nullptr, 0, mark),
                  noErr);
        ++marks;
    }
    // The last run is still in the buffer until here, so its write must be included before the
    // operations are counted.
    ASSERT_EQ(buffer.WriteOut(), noErr);
    EXPECT_EQ(kzplat::StepsCounted(kzplat::StepKind::FileOperation), c.fileWrites);
    EXPECT_EQ(cleared, marks);
    for (auto [offset, length] : c.writes)
        EXPECT_EQ(FileBytesAt(base + offset, length),
                  Bytes(data.begin() + offset, data.begin() + offset + length));
}

// A piece joins the run if it starts where the rounded run ends and still fits. After 1048576 -
// 128 bytes just 128 are left, so the next 256 force a write and start a new run: two writes. A
// piece of 1048576 + 128 bytes exceeds the buffer and goes directly, after the 128 waiting bytes:
// two again. After the gap, 1024 starts a run that 1152 joins, so three pieces cost two writes.
const BufferCase kBufferCases[] = {
    {"ContiguousRunsAreOneWrite", {{0, 128}, {128, 256}, {384, 100}}, true, 1},
    // 100 bytes take a whole 128-byte block, so the next run starts at 128.
    {"PiecesAreRoundedToBlocks", {{0, 100}, {128, 28}}, true, 1},
    {"AGapStartsANewRun", {{0, 128}, {1024, 128}, {1152, 128}}, true, 2},
    {"ABackwardStepStartsANewRun", {{1024, 128}, {0, 128}}, true, 2},
    {"AFullBufferStartsANewRun", {{0, 1048576 - 128}, {1048576 - 128, 256}}, true, 2},
    {"ALargerWriteGoesDirectly", {{0, 128}, {128, 1048576 + 128}}, true, 2},
    {"UnbufferedWritesGoDirectly", {{0, 128}, {128, 128}}, false, 2},
};

INSTANTIATE_TEST_SUITE_P(Cases, BufferedWrites, ::testing::ValuesIn(kBufferCases),
                         [](const ::testing::TestParamInfo<BufferCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(CacheFlushTest, ThreePiecesGoOutTogether) {
    Make(1);
    const DataAddress base = AllocateDataSpace(open.db, 4096, 0, 0);
    VCacheManager manager;
    VCacheWriteBuffer buffer(&manager, open.db);
    // The three parts, 4 + 6 + 4 = 14 bytes, are one item at one address; the block's other 114
    // bytes are filled up by the buffer.
    ASSERT_EQ(BufferedWrite(buffer, base, true, "head", 4, "middle", 6, "tail", 4), noErr);
    ASSERT_EQ(buffer.WriteOut(), noErr);
    EXPECT_EQ(kztest::StringOf(FileBytesAt(base, 14)), "headmiddletail");
    // The rounding bytes of the block are zeros.
    EXPECT_EQ(FileBytesAt(base, 114, 14), Bytes(114, 0));
}

TEST_F(CacheFlushTest, AFailedWriteOutKeepsEveryMarkOfItsRun) {
    Make(1);
    const DataAddress base = AllocateDataSpace(open.db, 4096, 0, 0);
    VCacheManager manager;
    VCacheWriteBuffer buffer(&manager, open.db);
    int cleared = 0;
    const FlushItemMark mark{[](void* n, int32_t) { ++*static_cast<int*>(n); }, &cleared, 0};
    const uint8_t bytes[128] = {1};
    ASSERT_EQ(BufferedWrite(buffer, base, true, bytes, 128, nullptr, 0, nullptr, 0, mark), noErr);
    ASSERT_EQ(BufferedWrite(buffer, base + 128, true, bytes, 128, nullptr, 0, nullptr, 0, mark),
              noErr);
    // Byte 200 lies in the second piece, but both pieces are one run of 256 bytes and so one
    // write. The first item's mark must stay as well, since nobody can say how much of the run
    // arrived.
    kzplat::InjectFileFault(kzplat::FileFault::IoErrorAt, DataAddressOffset(base) + 200);
    EXPECT_EQ(buffer.WriteOut(), ioErr);
    EXPECT_EQ(cleared, 0);
    // The buffer is empty even after the failure. The bytes are not kept for another try; the
    // items' marks are what brings them back in the next flush.
    EXPECT_EQ(buffer.fUsed, 0);
}

struct BudgetCase {
    const char* name;
    size_t extraBytes;
    int32_t capacity;
};

class BufferMemory : public CacheFlushTest, public ::testing::WithParamInterface<BudgetCase> {};

// The buffer takes its memory when it is constructed and settles for less if it must: the full
// size, then the short one, then none. With none, writes still work, each going straight to the
// file.
TEST_P(BufferMemory, FallsBackToThirtyTwoKilobytesThenToDirectWrites) {
    Make(1);
    const DataAddress base = AllocateDataSpace(open.db, 4096, 0, 0);
    VCacheManager manager;
    // The limit counts from the bytes already in use, so extraBytes is what is left for the
    // buffer. It is lifted right after the construction and does not touch the writes below.
    kzplat::SetMemoryBudget(kzplat::ArenaBytesInUse() + GetParam().extraBytes);
    auto buffer = std::make_unique<VCacheWriteBuffer>(&manager, open.db);
    kzplat::SetMemoryBudget(0);
    EXPECT_EQ(buffer->fCapacity, GetParam().capacity);
    const uint8_t bytes[256] = {9};
    kzplat::FailStep(kzplat::StepKind::FileOperation, 0);
    ASSERT_EQ(BufferedWrite(*buffer, base, true, bytes, 128), noErr);
    ASSERT_EQ(BufferedWrite(*buffer, base + 128, true, bytes + 128, 128), noErr);
    // Destroying the buffer writes out what it still holds. With a buffer the two pieces therefore
    // make one write here; without one they were already written separately.
    buffer.reset();
    EXPECT_EQ(kzplat::StepsCounted(kzplat::StepKind::FileOperation),
              GetParam().capacity > 0 ? 1 : 2);
    EXPECT_EQ(FileBytesAt(base, 256), Bytes(bytes, bytes + 256));
}

// 200 KB is too little for one megabyte but enough for 32 KB, and 8 KB is too little for either.
const BudgetCase kBudgetCases[] = {
    {"OneMegabyte", 4 * 1024 * 1024, kFlushBufferBytes},
    {"ThirtyTwoKilobytes", 200 * 1024, kFlushBufferShortBytes},
    {"None", 8 * 1024, 0},
};

INSTANTIATE_TEST_SUITE_P(Budgets, BufferMemory, ::testing::ValuesIn(kBudgetCases),
                         [](const ::testing::TestParamInfo<BudgetCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(CacheFlushTest, WriteAtDataAddressRefusesASegmentBeyondTheCount) {
    Make(1);
    const uint8_t bytes[4] = {};
    // The answer and gLastError must agree, because callers may look at either one.
    EXPECT_EQ(WriteAtDataAddress(open.db, 17920 + 1, 0, bytes, 4), eofErr);
    EXPECT_EQ(gLastError, eofErr);
}

// --- rounds ---

TEST_F(CacheFlushTest, ATableHeldByAnotherProcessIsSkippedAndWrittenInALaterRound) {
    Make(2);
    SetAddresses(1, 10);
    SetAddresses(2, 10);
    WatchingProcess process;
    SetStorageProcessServices(&process);
    // Another process changes table 2's addresses until the flush yields.
    TakeStorageLock(StorageLockArray::kRecordAddress, 2);
    int yields = 0;
    process.onYieldNow = [&] {
        // Released at the first wait, so the second round finds the table free. Exactly one yield
        // shows that the flush waits between rounds and not once more when the work is done.
        if (++yields == 1) ReleaseStorageLock(StorageLockArray::kRecordAddress, 2);
    };
    (void)FlushDatabaseCache(open.db, true);
    EXPECT_EQ(yields, 1);
    EXPECT_EQ(StateOnFile(), kStateConsistent);
    EXPECT_EQ(LoadU32Native(*CachedPage(open.db, 2, 0)), 0u);
    EXPECT_EQ(CountDefaultStorageLocksHeld(), 0);
}

TEST_F(CacheFlushTest, AnItemHeldForeverEndsTheFlushAsAFailedOne) {
    Make(1);
    SetAddresses(1, 10);
    TakeStorageLock(StorageLockArray::kRecordAddress, 1);
    (void)FlushDatabaseCache(open.db, true);
    EXPECT_TRUE(open.db.fDataChanged);
    // Table 1's page could not be written, so the flush gives up instead of waiting without end,
    // and the state 6 says that the file is incomplete. Once the lock is free, an ordinary flush
    // completes it.
    EXPECT_EQ(StateOnFile(), kStateFlushing);
    ReleaseStorageLock(StorageLockArray::kRecordAddress, 1);
    (void)FlushDatabaseCache(open.db, true);
    EXPECT_EQ(StateOnFile(), kStateConsistent);
}

TEST_F(CacheFlushTest, FreedRecordSpacesGetFourZeroBytesWhenStillFree) {
    Make(1);
    const DataAddress freed = AllocateDataSpace(open.db, 256, 0, 0);
    const DataAddress taken = AllocateDataSpace(open.db, 256, 0, 0);
    const uint8_t ones[256] = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE};
    for (DataAddress a : {freed, taken}) {
        // The bytes go straight to the file, so both spaces hold something other than zeros before
        // the flush, and an untouched space can be told from a cleared one.
        ASSERT_EQ(SeekDataAddress(open.db, a, 0), noErr);
        ASSERT_EQ(DataFileWrite(open.db, ones, 256, open.db.fCurrentFile), noErr);
    }
    // Just the first space is freed. The other stays allocated although the list names it too,
    // like a space that was freed and has since been given to a new record.
    FreeDataSpace(open.db, freed, 256);
    // Eight bytes for two 4-byte addresses. From the moment the table entry refers to it the list
    // belongs to the flush, which leaves the reference and the count at 0.
    Handle list = CacheNewHandle(8, kCacheKindWork);
    reinterpret_cast<int32_t*>(*list)[0] = taken;
    reinterpret_cast<int32_t*>(*list)[1] = freed;
    TableEntry* entry = GetTableEntry(open.db.fTableList, 1);
    entry->fFreedAddresses = ToRef32(list);
    entry->fFreedAddressCount = 2;
    // The list was put in place by hand, so the change has to be announced by hand too; a flush of
    // an unchanged cache returns at once.
    open.db.fDataChanged = true;
    const int64_t flushedBefore = GetCacheFlushState().fFlushedBytes;
    (void)FlushDatabaseCache(open.db, true);
    // (The rest of the freed block carries no meaning.)
    EXPECT_EQ(FileBytesAt(freed, 4), Hex("00 00 00 00"));
    // Clearing this space would destroy the data of whoever holds it now.
    EXPECT_EQ(FileBytesAt(taken, 5), Hex("AA BB CC DD EE"));
    entry = GetTableEntry(open.db.fTableList, 1);
    EXPECT_EQ(kztest::ByValue(entry->fFreedAddresses), 0u);
    EXPECT_EQ(kztest::ByValue(entry->fFreedAddressCount), 0);
    EXPECT_GT(GetCacheFlushState().fFlushedBytes, flushedBefore);
}

// A flush answers what the disk refused: a write or the sync that makes the items durable,
// failing, is the answer, and the changes stay marked for the next flush, which answers 0.
TEST_F(CacheFlushTest, AFlushTheDiskRefusesAnswersItsError) {
    const struct {
        const char* name;
        kzplat::FileFault fault;
        // The byte whose write fails, or the syncs let through first.
        int64_t offset;
    } rows[] = {
        {"a failed write of the state byte", kzplat::FileFault::IoErrorAt, 4},
        {"a failed sync", kzplat::FileFault::SyncFails, 0},
    };
    Make(1);
    int32_t records = 10;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // One record more each time, 11 and 12 in the first row, 13 and 14 in the second, so that
        // each flush has something to write.
        SetAddresses(1, ++records);
        // The fault lasts until it is reset, because the write of the state byte is tried twice
        // and a single failure would be hidden by the retry.
        kzplat::InjectFileFault(row.fault, row.offset, kzplat::kFileFaultUntilReset);
        EXPECT_EQ(ioErr, FlushDatabaseCache(open.db, true));
        kzplat::InjectFileFault(kzplat::FileFault::None, 0);
        EXPECT_TRUE(open.db.fDataChanged);
        EXPECT_EQ(noErr, FlushDatabaseCache(open.db, true));
        EXPECT_FALSE(open.db.fDataChanged);
        EXPECT_EQ(StateOnFile(), kStateConsistent);
        // Nothing to write, or a file open only for reading: 0, and nothing written.
        EXPECT_EQ(noErr, FlushDatabaseCache(open.db, true));
        SetAddresses(1, ++records);
        open.db.fReadOnly = true;
        // The fault is active again, so any write or sync tried on the read-only file would show
        // up as ioErr. The change stays pending in memory.
        kzplat::InjectFileFault(row.fault, row.offset, kzplat::kFileFaultUntilReset);
        EXPECT_EQ(noErr, FlushDatabaseCache(open.db, true));
        kzplat::InjectFileFault(kzplat::FileFault::None, 0);
        EXPECT_TRUE(open.db.fDataChanged);
        // Made writable again, so that the next row can flush, including the change left over
        // here.
        open.db.fReadOnly = false;
    }
}

// --- requests and the window ---

TEST_F(CacheFlushTest, ARequestedFlushWithoutACacheProcessDoesNotWait) {
    Make(1);
    SetAddresses(1, 10);
    WatchingProcess process;
    int yields = 0;
    process.onYieldNow = [&] { ++yields; };
    SetStorageProcessServices(&process);
    (void)FlushDatabaseCache(open.db, false);
    EXPECT_EQ(yields, 0);
    EXPECT_TRUE(open.db.fDataChanged);
    EXPECT_EQ(GetCacheFlushState().fFlushCount, 0u);
}

TEST_F(CacheFlushTest, TheStatisticsShowZeroBytesPerSecondInTheFlushsFirstTick) {
    Make(1);
    SetAddresses(1, 10);
    PrefFiles files;
    files.flushWindow = 1;
    SetStorageFileServices(&files);
    FlushWindowRecorder window;
    SetStorageFlushWindow(&window);
    // The cache process flushes once the interval has passed.
    open.db.fFlushIntervalMinutes = 1;
    // One tick more than the minimum, since the interval must be exceeded and not just reached.
    kzplat::AdvanceTicks(kMinimumFlushIntervalTicks + 1);
    // The data file is registered as the open one for the time of the periodic flush and removed
    // before the fixture closes it.
    SetOpenDataFile(&open.db);
    CacheProcessPeriodicFlush(&open.db);
    SetOpenDataFile(nullptr);
    EXPECT_FALSE(open.db.fDataChanged);
    EXPECT_EQ(window.opened, 1);
    EXPECT_EQ(window.closed, 1);
    ASSERT_GE(window.lines.size(), 3u);
    // The first item written is an address page.
    EXPECT_EQ(window.lines[0], "Record address tables");
    // Tests for the prefix alone; the number of bytes after it depends on the size of the page.
    EXPECT_EQ(window.lines[1].rfind("Flushed: ", 0), 0u);
    // The first draw comes in the same tick in which the flush began. No time has passed to divide
    // by, so the rate must be given as 0.
    EXPECT_EQ(window.lines[2], "Bytes/s: 0 bytes");
    EXPECT_TRUE(GetCacheFlushState().fFlushFinished);
}

TEST_F(CacheFlushTest, ThePeriodicFlushWaitsForItsInterval) {
    Make(1);
    SetAddresses(1, 10);
    open.db.fFlushIntervalMinutes = 2;
    SetOpenDataFile(&open.db);
    // Two minutes are 2 x 3600 = 7200 ticks. At exactly 7200 the flush still waits; the one tick
    // added below sets it off.
    kzplat::AdvanceTicks(2 * 3600);
    CacheProcessPeriodicFlush(&open.db);
    EXPECT_TRUE(open.db.fDataChanged) << "not more than the interval yet";
    kzplat::AdvanceTicks(1);
    CacheProcessPeriodicFlush(&open.db);
    EXPECT_FALSE(open.db.fDataChanged);
    // An unusable data file is never flushed periodically.
    SetAddresses(1, 11);
    open.db.fUnusable = true;
    // The interval has passed again since the last flush, so it is fUnusable alone that holds this
    // one back.
    kzplat::AdvanceTicks(2 * 3600 + 1);
    CacheProcessPeriodicFlush(&open.db);
    EXPECT_TRUE(open.db.fDataChanged);
    SetOpenDataFile(nullptr);
}

// Starts a second flush from inside the first, at a yield, after making a new change. The inner
// call must return without doing anything, and the outer flush must still pick up the change.
TEST_F(CacheFlushTest, AForcedFlushDoesNotStartWhileAnotherRuns) {
    Make(1);
    SetAddresses(1, 10);
    WatchingProcess process;
    int nested = 0;
    process.onYield = [&] {
        // The change waits, as another process would, until the flush no longer holds the
        // table's address bit.
        const uint8_t held =
            StorageProcessServices().LockBits(StorageLockArray::kRecordAddress)[0] & 0x02;
        // The value 0x02 is the bit of table 1. The counter goes up just when the lock is free, so
        // the change is made once, at the first such yield; changing the table at each yield would
        // give the flush new work in every round.
        if (!held && nested++ == 0) {
            // 7777 is not a multiple of 128, so it cannot be mistaken for an address set by
            // SetAddresses.
            SetRecordAddress(open.db, 3, 1, 7777, 7);
            (void)FlushDatabaseCache(open.db, true);
        }
    };
    SetStorageProcessServices(&process);
    (void)FlushDatabaseCache(open.db, true);
    // The inner request did nothing; the change made meanwhile went out in the next round.
    EXPECT_EQ(GetCacheFlushState().fFlushCount, 1u);
    EXPECT_FALSE(open.db.fDataChanged);
    ReopenWithAFreshCache();
    EXPECT_EQ(GetRecordAddress(open.db, 3, 1, nullptr), 7777);
}

} // namespace
