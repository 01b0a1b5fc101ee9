// Current selections over a real data file: one table of selections held flat, as a bitmap and
// paged gives the same positional answers; resizing keeps or drops the entries and the spill
// file; changed pages are written back by the purge (a failed write keeps them); growth writes
// its pages through checked writes; two processes' paged selections use two files; the purge
// spills the flat selections of the first process only; records are counted past the chain of
// free numbers.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ByValue.h"
#include "SelectionFixture.h"
#include "access/AccessProcessState.h"
#include "access/RecordSets.h"
#include "access/Selections.h"
#include "storage/DataFile.h"
#include "storage/Selections.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "storage/internal/cache/CacheMemory.h"
#include "storage/internal/cache/CachePurge.h"
#include "storage/internal/file/SwapTemplates.h"
#include "toolbox/core/Ref32.h"

namespace {

using namespace kzaccesstest;

class SelectionForms : public SelectionFixture {};

TEST_F(SelectionForms, EveryFormGivesTheSamePositionalAnswers) {
    // A page holds 1024 entries of 4 bytes, so 1023, 1024 and 1025 fall just below, on and just
    // past the end of the first page, while 0 and 1 cover the empty and the smallest selection.
    for (int32_t n : {0, 1, 1023, 1024, 1025})
        for (Form form : {Form::kFlat, Form::kBitmap, Form::kPaged}) {
            const std::string label = std::string(NameOf(form)) + " " + std::to_string(n);
            Make(form, n);
            ExpectPositions(n, label);
            EXPECT_EQ(kztest::ByValue(State()->fRecord.fSelectionSize), n) << label;
        }
}

TEST_F(SelectionForms, ResizingFrom3000To2500To0KeepsTheEntriesThenEmpties) {
    for (Form form : {Form::kFlat, Form::kBitmap, Form::kPaged}) {
        const std::string label = NameOf(form);
        Make(form, 3000);
        ExpectPositions(3000, label);
        // Shrinking does not turn a paged selection back into a flat one. 3000 and 2500 entries
        // both take three pages of 1024, and only the resize to 0 below drops the file and the
        // form.
        ResizeTableSelection(open.db, 1, 2500);
        EXPECT_EQ(kztest::ByValue(State()->fRecord.fSelectionSize), 2500) << label;
        ExpectPositions(2500, label);
        if (form == Form::kPaged) {
            EXPECT_EQ(State()->fPaged, 1);
            EXPECT_TRUE(SpillFileExists(1, 1)) << "the file stays";
        }
        ResizeTableSelection(open.db, 1, 0);
        ExpectPositions(0, label);
        EXPECT_EQ(State()->fPaged, 0) << label;
        EXPECT_EQ(State()->fBitmap, 0) << label;
        EXPECT_FALSE(SpillFileExists(1, 1)) << label;
    }
}

// The size is (n + 1) * 4 bytes rounded up to a multiple of 512, except for a single entry, which
// gets exactly 8. So 127 entries need 512 bytes and fit, while 128 need 516 and take 1024.
TEST_F(SelectionForms, TheFlatArrayKeepsRoomForOneMoreEntry) {
    const struct {
        int32_t n, bytes;
    } rows[] = {{1, 8}, {2, 512}, {127, 512}, {128, 1024}, {1000, 4096}};
    for (const auto& r : rows) {
        ResizeTableSelection(open.db, 1, r.n);
        EXPECT_EQ(CacheGetHandleSize(FromRef32As<char*>(State()->fSelection)), r.bytes) << r.n;
    }
    SelectSingleRecord(open.db, 1, 77);
    EXPECT_EQ(kztest::ByValue(State()->fRecord.fSelectionSize), 1);
    EXPECT_EQ(GetSelectedRecordNumber(0, 1), 77);
}

// Table number 0 stands for all tables of the running process, whatever form each selection has.
// TearDown depends on this to empty a process in one call.
TEST_F(SelectionForms, ResizingTableZeroEmptiesEveryTable) {
    Make(Form::kFlat, 30, 1);
    Make(Form::kPaged, 1500, 2);
    ResizeTableSelection(open.db, 0, 0);
    EXPECT_EQ(kztest::ByValue(State(1)->fRecord.fSelectionSize), 0);
    EXPECT_EQ(kztest::ByValue(State(2)->fRecord.fSelectionSize), 0);
    EXPECT_EQ(State(2)->fPaged, 0);
    EXPECT_FALSE(SpillFileExists(2, 1));
}

TEST_F(SelectionForms, ARecordSetBecomesTheSelectionInRecordOrder) {
    Handle bitmap = NewHandle(0);
    ASSERT_EQ(ResizeRecordSetBitmap(open.db, bitmap, 1), noErr);
    // The bitmap still belongs to the test after the call: it is filled and passed again below,
    // and disposed at the end.
    SelectionFromRecordSet(open.db, bitmap, 1);
    EXPECT_EQ(kztest::ByValue(State()->fRecord.fSelectionSize), 0) << "an empty set";
    for (int32_t i = 0; i < 3000; ++i)
        (*bitmap)[RecordAt(i) / 8] |= char(1 << (RecordAt(i) % 8));
    // With 1024 added to the table number the call still works on table 1, which is the table
    // ExpectPositions reads.
    SelectionFromRecordSet(open.db, bitmap, 1 + 1024);
    ExpectPositions(3000, "flat");
    EXPECT_EQ(State()->fPaged, 0);
    DisposeHandle(bitmap);
}

TEST_F(SelectionForms, ThePurgeWritesChangedPagesBackAndAFailedWriteKeepsThePage) {
    Make(Form::kPaged, 3000);
    // Spilling leaves no page in memory, so this read loads page 1 (positions 1024 to 2047) from
    // the file. The set that follows then changes the loaded page.
    ASSERT_EQ(GetSelectedRecordNumber(1500, 1), RecordAt(1500));
    ASSERT_EQ(SetSelectedRecordNumber(1500, 1, 4242), 1);
    Handle pages = FromRef32As<char*>(State()->fSelection);
    Handle page1 = FromRef32As<char*>(reinterpret_cast<uint32_t*>(*pages)[1]);
    ASSERT_NE(page1, nullptr);
    // The write of page 1 fails: the page stays, changed, with the error.
    kzplat::InjectFileFault(kzplat::FileFault::IoErrorAt, 4096 + 100, kzplat::kFileFaultUntilReset);
    int32_t freed = 0;
    // The amount asked for is far more than the 4 MB cache holds, so the purge cannot stop early
    // because it has freed enough.
    PurgeProcessSelections(&freed, 1 << 30);
    EXPECT_EQ(FromRef32As<char*>(reinterpret_cast<uint32_t*>(*pages)[1]), page1);
    // The word just after a page's entries is its changed mark. It must stay 1 after the failed
    // write, or a later purge would drop the page and lose 4242.
    EXPECT_EQ(reinterpret_cast<uint32_t*>(*page1 + kSelectionPageBytes)[0], 1u);
    EXPECT_EQ(gLastError, ioErr);
    kzplat::InjectFileFault(kzplat::FileFault::None, 0);
    freed = 0;
    // With the fault gone the same purge writes the page, frees its block and sets its slot to 0,
    // so the next read has to go to the file.
    PurgeProcessSelections(&freed, 1 << 30);
    EXPECT_GE(freed, kSelectionPageBlockBytes);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(*pages)[1], 0u);
    EXPECT_EQ(GetSelectedRecordNumber(1500, 1), 4242) << "read back from the file";
    EXPECT_EQ(GetSelectedRecordNumber(1499, 1), RecordAt(1499));
}

TEST_F(SelectionForms, GrowthWritesItsPagesAndAFailedWriteKeepsThemInMemory) {
    Make(Form::kPaged, 1500);
    // The file has room for 1500 entries (two pages); page 2 and later are written as zeros.
    kzplat::InjectFileFault(kzplat::FileFault::DiskFullPast, 3 * 4096);
    // 5000 entries need five pages. Page 2 ends at byte 12288, exactly where the disk becomes
    // full, so page 3 is the first whose write fails. The resize still takes effect: the size
    // becomes 5000 and the unwritten page waits in memory, marked as changed.
    ResizeTableSelection(open.db, 1, 5000);
    EXPECT_EQ(gLastError, dskFulErr);
    EXPECT_EQ(kztest::ByValue(State()->fRecord.fSelectionSize), 5000);
    Handle pages = FromRef32As<char*>(State()->fSelection);
    ASSERT_EQ(CacheGetHandleSize(pages), 5 * 4);
    Handle page3 = FromRef32As<char*>(reinterpret_cast<uint32_t*>(*pages)[3]);
    ASSERT_NE(page3, nullptr);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(*page3 + kSelectionPageBytes)[0], 1u);
    kzplat::InjectFileFault(kzplat::FileFault::None, 0);
    for (int32_t p = 0; p < 1500; ++p)
        ASSERT_EQ(GetSelectedRecordNumber(p, 1), RecordAt(p)) << p;
    // Position 4999 lies in page 4 and was added by the growth, so it reads as 0 until it is set.
    EXPECT_EQ(GetSelectedRecordNumber(4999, 1), 0);
    ASSERT_EQ(SetSelectedRecordNumber(4999, 1, 31), 1);
    int32_t freed = 0;
    // The disk has room again, so this purge can write the pages kept back, and the value must
    // survive it.
    PurgeProcessSelections(&freed, 1 << 30);
    EXPECT_EQ(GetSelectedRecordNumber(4999, 1), 31);
}

TEST_F(SelectionForms, TwoProcessesPagedSelectionsOfOneTableUseTwoFiles) {
    Make(Form::kPaged, 2000);
    processes.Use(2);
    ResizeTableSelection(open.db, 1, 2000);
    // The two processes hold different numbers at every position compared below, such as 1985 and
    // 5976 at position 1024, so a read from the other process's file would show.
    for (int32_t i = 0; i < 2000; ++i)
        ASSERT_EQ(SetSelectedRecordNumber(i, 1, 7000 - i), 1);
    ASSERT_EQ(SpillSelectionToFile(1, -1), noErr);
    EXPECT_TRUE(SpillFileExists(1, 1));
    EXPECT_TRUE(SpillFileExists(1, 2));
    // They take turns with the single open file.
    for (int32_t p : {0, 1999, 1024, 5}) {
        processes.Use(1);
        int32_t freed = 0;
        // Without this purge the page could still be in memory and the read would not need the
        // file. Emptying it forces the open file to change from one process to the other on each
        // turn.
        PurgeProcessSelections(&freed, 1 << 30);
        EXPECT_EQ(GetSelectedRecordNumber(p, 1), RecordAt(p)) << p;
        EXPECT_TRUE(IsOpenSpillFile(1, 1));
        processes.Use(2);
        freed = 0;
        PurgeProcessSelections(&freed, 1 << 30);
        EXPECT_EQ(GetSelectedRecordNumber(p, 1), 7000 - p) << p;
        EXPECT_TRUE(IsOpenSpillFile(1, 2));
    }
}

TEST_F(SelectionForms, ThePurgeSpillsTheFlatSelectionsOfTheFirstProcessThatHasOne) {
    // Process 1 has none large enough; process 2 has two.
    Make(Form::kFlat, 1024, 1);
    processes.Use(2);
    Make(Form::kFlat, 1025, 1);
    Make(Form::kFlat, 3000, 2);
    processes.Use(1);
    // The purge is started as process 1 but has to reach process 2 through ForEachLiveProcess,
    // which puts process 1 back afterwards.
    EXPECT_GT(PurgeCache(1 << 30), 1 << 30);
    EXPECT_EQ(State(1)->fPaged, 0);
    processes.Use(2);
    EXPECT_EQ(State(1)->fPaged, 1);
    EXPECT_EQ(State(2)->fPaged, 1);
    ExpectPositions(1025, "table 1", 1);
    ExpectPositions(3000, "table 2", 2);
    // A selection being resized is held: it stays flat.
    processes.Use(1);
    Make(Form::kFlat, 2000, 2);
    State(2)->fSelectionBusy = 1;
    PurgeCache(1 << 30);
    EXPECT_EQ(State(2)->fPaged, 0);
    State(2)->fSelectionBusy = 0;
}

TEST_F(SelectionForms, RecordsAreCountedPastTheFreeChainAndTheCountIsCached) {
    SetSlots(1, 10, 2);
    // The chain 2 -> 5 -> 7 -> end.
    SetRecordAddress(open.db, 2, 1, -(5 + 1), 0);
    SetRecordAddress(open.db, 5, 1, -(7 + 1), 0);
    SetRecordAddress(open.db, 7, 1, -(kFreeChainEnd + 1), 0);
    // Ten slots less the three numbers on the chain leave 7 records.
    EXPECT_EQ(CountTableRecords(open.db, 1), 7);
    // With an empty chain a new count would give 10, so an answer of 7 can only come from the
    // cached count.
    SetSlots(1, 10, kFreeChainEnd);
    EXPECT_EQ(CountTableRecords(open.db, 1), 7) << "from the cache";
    EXPECT_EQ(kztest::ByValue(GetTableEntry(open.db.fTableList, 1)->fCachedRecordCount), 7);
    // A cycle is no chain: the walk stops with -10503 and nothing is cached.
    GetTableEntry(open.db.fTableList, 2)->fCachedRecordCount = -1;
    // The chain runs 3, 4, 3 and so on without reaching its end, so the walk has to notice this
    // itself in order to stop.
    SetSlots(2, 10, 3);
    SetRecordAddress(open.db, 3, 2, -(4 + 1), 0);
    SetRecordAddress(open.db, 4, 2, -(3 + 1), 0);
    CountTableRecords(open.db, 2);
    EXPECT_EQ(gLastError, -10503);
    EXPECT_EQ(kztest::ByValue(GetTableEntry(open.db.fTableList, 2)->fCachedRecordCount), -1);
}

TEST_F(SelectionForms, ASelectionThatCannotGetTheRoomKeepsItsSizeAndEntries) {
    Make(Form::kFlat, 40);
    // More than the cache holds, and the spill file cannot be written either.
    kzplat::InjectFileFault(kzplat::FileFault::DiskFullPast, 4096);
    // 2,000,000 entries need about 8 MB against a 4 MB cache, so a flat array is impossible and
    // the resize falls back on the spill file, whose write fails past byte 4096.
    ResizeTableSelection(open.db, 1, 2000000);
    EXPECT_EQ(gLastError, dskFulErr);
    EXPECT_EQ(kztest::ByValue(State()->fRecord.fSelectionSize), 40);
    EXPECT_EQ(State()->fPaged, 0);
    // The busy mark must be cleared on the failing path too, because the purge passes over a
    // selection that carries it.
    EXPECT_EQ(State()->fSelectionBusy, 0);
    ExpectPositions(40, "kept");
    EXPECT_EQ(GetSelectedRecordNumber(1000000, 1), -1);
    EXPECT_EQ(SetSelectedRecordNumber(1000000, 1, 5), 0);
}

TEST_F(SelectionForms, ARecordSetTooLargeForTheCacheIsWrittenPageByPageToItsFile) {
    // 1,100,000 records do not fit a flat array in the 4 MB cache.
    constexpr int32_t kMany = 1100000;
    // The bitmap takes its size from the table's slots, so the slot count has to be raised before
    // ResizeRecordSetBitmap.
    SetSlots(1, kMany);
    Handle bitmap = NewHandle(0);
    ASSERT_EQ(ResizeRecordSetBitmap(open.db, bitmap, 1), noErr);
    // 1,100,000 records are exactly 137,500 bytes of bits. Clearing bit 0 of the first byte leaves
    // out record 0, so position p holds record p + 1 and the two numbers can't be mistaken for
    // each other.
    std::memset(*bitmap, 0xFF, kMany / 8);
    (*bitmap)[0] = char(0xFE);
    // The write of page 100 fails: that page stays in memory, changed, with the error.
    processes.onSlice = [](int32_t k) {
        // The yield count starts at 0 for each test, so yield 100 comes at page 100. The fault
        // offset lies 8 bytes into that page.
        if (k == 100) kzplat::InjectFileFault(kzplat::FileFault::IoErrorAt, 100 * 4096 + 8);
    };
    SelectionFromRecordSet(open.db, bitmap, 1);
    processes.onSlice = nullptr;
    // The error does not end the work: the pages after 100 are still made and the selection has
    // its full size.
    EXPECT_EQ(gLastError, ioErr);
    ASSERT_EQ(State()->fPaged, 1);
    ASSERT_EQ(kztest::ByValue(State()->fRecord.fSelectionSize), kMany - 1);
    Handle pages = FromRef32As<char*>(State()->fSelection);
    Handle page100 = FromRef32As<char*>(reinterpret_cast<uint32_t*>(*pages)[100]);
    ASSERT_NE(page100, nullptr);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(*page100 + kSelectionPageBytes)[0], 1u);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(*pages)[99], 0u) << "written pages are read back";
    // The positions cover both sides of the first page boundary, page 100, which exists only in
    // memory, and the last entry. The others must be loaded from the file.
    for (int32_t p : {0, 1023, 1024, 100 * 1024 + 5, 500000, kMany - 2})
        EXPECT_EQ(GetSelectedRecordNumber(p, 1), p + 1) << p;
    EXPECT_EQ(GetSelectedRecordNumber(kMany - 1, 1), -1);
    DisposeHandle(bitmap);
}

} // namespace
