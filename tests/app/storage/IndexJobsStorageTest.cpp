// Index jobs against a data file: deletion jobs, descriptors made in the index directory, and
// an index's storage freed.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <vector>

#include "ByValue.h"
#include "IndexBuildSupport.h"
#include "IndexFixture.h"
#include "storage/DataFile.h"
#include "storage/Tables.h"
#include "storage/internal/btree/IndexJobs.h"
#include "storage/internal/btree/IndexPageAccess.h"
#include "storage/internal/btree/IndexTree.h"
#include "storage/internal/tables/SpaceAllocation.h"
#include "toolbox/core/Ref32.h"

using kzstoragetest::LongKey;

namespace {

// Works on tables without indexes, so that the tests create each descriptor themselves. The tests
// use MakeTables in place of the fixture's Make.
class IndexJobsFileTest : public kzstoragetest::IndexFixture {
protected:
    // The handles were made by MakeTables and are disposed of here; a table entry holds only a
    // Ref32 to its descriptor.
    void TearDown() override {
        for (Handle d : descriptors)
            DisposeHandle(d);
        IndexFixture::TearDown();
    }
    // A data file of count tables of one long-integer field, no index.
    void MakeTables(int32_t count) {
        // Table t gets the descriptor at position t - 1 of the vector, as tables count from 1.
        paths = kzstoragetest::DataFilePaths(folder->Path(), 1);
        ASSERT_TRUE(kzstoragetest::LayOutNewFiles(open, paths, true));
        ASSERT_TRUE(kzstoragetest::AddTables(open.db, count));
        for (int32_t t = 1; t <= count; ++t) {
            descriptors.push_back(kzstoragetest::LongFieldTableDescriptor());
            GetTableEntry(open.db.fTableList, t)->fDescriptor = ToRef32(descriptors.back());
        }
    }
    // Decodes the header anew from the directory's bytes at each call, so a test sees the present
    // state and not an earlier copy.
    TableDirectoryHeader Header() {
        TableDirectoryHeader header;
        LoadTableDirectoryHeader(reinterpret_cast<uint8_t*>(*open.db.fDirectory), &header);
        return header;
    }
    // The low six bits of an address hold the segment number less one, and the rest is the byte
    // position. With blocks of 512 bytes, address 1024 is block 2 of segment 1.
    bool InUse(DataAddress a) {
        return IsBlockInUse(open.db, (a & 63) + 1, (a & ~63) / open.db.fSegments[0].fBlockSize);
    }
    std::vector<Handle> descriptors;
};

TEST_F(IndexJobsFileTest, ADeletionOfANumberOutsideTheIndexesIsRefused) {
    MakeTables(1);
    ASSERT_EQ(CreateIndexDescriptor(open.db, kKeyTypeLongInteger, MakeIndexDefinition(1, 1)), 1);
    // With one index, 1 is the only valid number. The list takes the neighbours on both sides and
    // the two ends of the 16-bit range; a refusal must leave the queue empty.
    for (int16_t n : {int16_t(-1), int16_t(0), int16_t(2), int16_t(32767), int16_t(-32768)}) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(QueueIndexDeletion(open.db, n));
        EXPECT_EQ(IndexJobCount(open.db), 0);
    }
}

TEST_F(IndexJobsFileTest, ADeletionTakesBackACreationNotStartedAndIsQueuedOnce) {
    MakeTables(2);
    ASSERT_EQ(CreateIndexDescriptor(open.db, kKeyTypeLongInteger, MakeIndexDefinition(1, 1)), 1);
    ASSERT_TRUE(QueueIndexCreation(open.db, descriptors[0], 1, 0, 50, 1));
    ASSERT_TRUE(QueueIndexCreation(open.db, descriptors[1], 1, 0, 50, 1));
    // Index 1 stands for field 1 of table 1, so the queued creation for that table is dropped and
    // the deletion added at the end: 2 - 1 + 1 = 2 jobs. The creation for table 2 moves up to
    // first place.
    ASSERT_TRUE(QueueIndexDeletion(open.db, 1));
    ASSERT_EQ(IndexJobCount(open.db), 2);
    EXPECT_EQ(GetIndexJob(open.db, 1)->fDefinition.fTable, 2);
    const IndexJob deletion = *GetIndexJob(open.db, 2);
    EXPECT_EQ(IndexJobState(deletion), kIndexJobDeleteQueued);
    EXPECT_EQ(deletion.fIndex, 1);
    EXPECT_EQ(deletion.fFill, 0);
    EXPECT_EQ(deletion.fSortedAllowed, 0);
    EXPECT_EQ(deletion.fDefinition.fTable, 1);
    EXPECT_EQ(deletion.fDefinition.fFirstField, 1);
    // Once more: the deletion stands already.
    ASSERT_TRUE(QueueIndexDeletion(open.db, 1));
    EXPECT_EQ(IndexJobCount(open.db), 2);
    // The index being built is told to stop.
    open.db.fIndexBuilder.fBuilding = MakeIndexDefinition(1, 1);
    (void)QueueIndexDeletion(open.db, 1); // only the stop request is checked here
    // The deletion's definition matches the one under construction, which sets the request to
    // cancel.
    EXPECT_TRUE(open.db.fIndexBuilder.fCancelCurrent);
    DisposeIndexJobs(open.db);
}

TEST_F(IndexJobsFileTest, DescriptorsFillTheIndexDirectoryWhichMovesWhenItOutgrowsItsBlocks) {
    MakeTables(1);
    // A negative address means that the file has no index directory yet.
    ASSERT_LT(Header().fIndexTable, 0);
    IndexDefinition definition = MakeIndexDefinition(1, 1);
    ASSERT_EQ(CreateIndexDescriptor(open.db, kKeyTypeLongInteger, definition), 1);
    // The first index gives the directory its 512 bytes.
    const DataAddress first = Header().fIndexTable;
    ASSERT_GE(first, 0);
    EXPECT_EQ(Header().fIndexCount, 1);
    EXPECT_TRUE(InUse(first));
    const IndexDescriptor d = *Descriptor(1);
    EXPECT_EQ(kztest::ByValue(d.fPageCount), 0);
    EXPECT_EQ(kztest::ByValue(d.fRoot), -1);
    EXPECT_EQ(kztest::ByValue(d.fFreeHead), -1);
    EXPECT_EQ(d.fKeyType, kKeyTypeLongInteger);
    EXPECT_EQ(d.fFlags, kIndexDescriptorChanged | kIndexDirectoryChanged);
    // Half the capacity of a long-integer page, 254 / 2 = 127 entries.
    EXPECT_EQ(d.fHalfPageSize, IndexPageCapacity(kKeyTypeLongInteger, 0) / 2);
    EXPECT_EQ(d.fTable, 1);
    EXPECT_EQ(d.fFirstField, 1);
    EXPECT_TRUE(InUse(d.fDirectory));
    // Twelve descriptors take 528 bytes, which is 44 each. Eleven take 484 and still fit in the
    // first 512, so the directory must stay where it is.
    for (int16_t i = 2; i <= 11; ++i)
        ASSERT_EQ(CreateIndexDescriptor(open.db, kKeyTypeLongInteger, definition), i);
    EXPECT_EQ(Header().fIndexTable, first);
    // Clears the flags so that the marks found after the move can only come from the move.
    for (int16_t i = 1; i <= 11; ++i)
        Descriptor(i)->fFlags = 0;
    // The twelfth (528 bytes) moves the directory to a 1024-byte place.
    ASSERT_EQ(CreateIndexDescriptor(open.db, kKeyTypeLongInteger, definition), 12);
    const DataAddress moved = Header().fIndexTable;
    EXPECT_NE(moved, first);
    EXPECT_TRUE(InUse(moved));
    EXPECT_FALSE(InUse(first));
    // The new place holds none of the old descriptors yet, so all of them must be marked for
    // writing, not just the twelfth.
    for (int16_t i = 1; i <= 12; ++i)
        EXPECT_EQ(Descriptor(i)->fFlags & kIndexDescriptorChanged, kIndexDescriptorChanged) << i;
    // A deleted descriptor's slot is taken by the next index.
    Descriptor(5)->fKeyType = kDeletedIndexKeyType;
    // The slot is reused in place, so the index count stays at 12.
    EXPECT_EQ(CreateIndexDescriptor(open.db, kKeyTypeReal, definition), 5);
    EXPECT_EQ(Descriptor(5)->fKeyType, kKeyTypeReal);
    EXPECT_EQ(Header().fIndexCount, 12);
}

TEST_F(IndexJobsFileTest, WithoutRoomForTheLargerDirectoryTheOldOneStays) {
    MakeTables(1);
    const IndexDefinition definition = MakeIndexDefinition(1, 1);
    for (int16_t i = 1; i <= 11; ++i)
        ASSERT_EQ(CreateIndexDescriptor(open.db, kKeyTypeLongInteger, definition), i);
    const DataAddress old = Header().fIndexTable;
    // Cleared so that a descriptor marked by the failed attempt would show below.
    for (int16_t i = 1; i <= 11; ++i)
        Descriptor(i)->fFlags = 0;
    // Room for the new index's page-address directory, none for a 1024-byte directory.
    DataSegment& segment = open.db.fSegments[0];
    // Lets the segment grow by just 2048 bytes beyond its reserve. The new index's own directory
    // takes them, and the larger index directory then finds no room.
    segment.fMaximumSize = segment.fEnd + kSegmentReserve + 2048;
    // The failure comes after the first allocation, so it must leave things as they were: the same
    // directory address, 11 descriptors, none of them marked, and bitmaps that still agree with
    // the file.
    EXPECT_EQ(CreateIndexDescriptor(open.db, kKeyTypeLongInteger, definition), -1);
    EXPECT_EQ(alerts.CountOf(-9999), 1);
    EXPECT_EQ(Header().fIndexTable, old);
    EXPECT_EQ(Header().fIndexCount, 11);
    EXPECT_TRUE(InUse(old));
    EXPECT_EQ(IndexDescriptorCount(open.db.fIndexDescriptors), 11);
    for (int16_t i = 1; i <= 11; ++i)
        EXPECT_EQ(Descriptor(i)->fFlags, 0) << i;
    BitmapRuleBreak bitmap;
    EXPECT_TRUE(CheckSegmentBitmaps(open.db, 1, &bitmap)) << bitmap.fRule;
}

TEST_F(IndexJobsFileTest, DeletingAnIndexsStorageFreesItsPagesAndMarksItDeleted) {
    MakeTables(1);
    const int16_t n =
        CreateIndexDescriptor(open.db, kKeyTypeLongInteger, MakeIndexDefinition(1, 1));
    ASSERT_EQ(n, 1);
    ASSERT_TRUE(Begin(n));
    // 7 and 1000 have no common factor, so the keys run through all of 0 to 999 out of order, and
    // each occurs 20 times with different record numbers.
    for (int32_t r = 0; r < 20000; ++r)
        IndexInsertKey(open.db, LongKey(r * 7 % 1000), r);
    End();
    const int32_t pages = Descriptor(n)->fPageCount;
    ASSERT_GT(pages, 100);
    // Every page and address table written, half of the caches dropped, so that the freeing
    // reads some of them back.
    Reopen();
    // Reopen opens the files only; the index descriptors have to be read in before Descriptor can
    // be used.
    ASSERT_TRUE(kzstoragetest::ReadIndexDescriptors(open.db));
    std::vector<std::pair<DataAddress, int32_t>> spaces;
    // The page addresses and sizes are noted now, because the deletion gives up the tables they
    // are looked up in. Pages count from 0.
    for (int32_t p = 0; p < pages; ++p) {
        int32_t size = 0;
        DataAddress a = -2;
        ASSERT_EQ(PeekIndexPageAddress(open.db, p, n, &a, &size), noErr);
        spaces.push_back({a, size});
    }
    const DataAddress directory = Descriptor(n)->fDirectory;
    ASSERT_EQ(DeleteIndexStorage(open.db, n), noErr);
    EXPECT_EQ(Descriptor(n)->fKeyType, kDeletedIndexKeyType);
    EXPECT_EQ(Descriptor(n)->fFlags & kIndexDescriptorChanged, kIndexDescriptorChanged);
    EXPECT_EQ(kztest::ByValue(Descriptor(n)->fCachedDirectory), 0u);
    EXPECT_EQ(kztest::ByValue(Descriptor(n)->fCachedPages), 0u);
    // A page without a positive address has no place in the file, so there is nothing to check for
    // it.
    for (const auto& [a, size] : spaces)
        if (a > 0) {
            EXPECT_TRUE(IsRangeFree(open.db, a, size)) << a;
        }
    // The index's own 2048-byte directory must be given back too, not only the pages it leads to.
    EXPECT_TRUE(IsRangeFree(open.db, directory, 2048));
    BitmapRuleBreak bitmap;
    EXPECT_TRUE(CheckSegmentBitmaps(open.db, 1, &bitmap)) << bitmap.fRule;
    EXPECT_EQ(CountDefaultStorageLocksHeld(), 0);
}

TEST_F(IndexJobsFileTest, AnIndexWhoseDirectoryLiesLowHoldsNothingToFree) {
    MakeTables(1);
    const int16_t n =
        CreateIndexDescriptor(open.db, kKeyTypeLongInteger, MakeIndexDefinition(1, 1));
    ASSERT_EQ(n, 1);
    // Gives the descriptor pages and a directory address that were never allocated, to see that
    // the deletion does not try to free them.
    Descriptor(n)->fPageCount = 3;
    Descriptor(n)->fDirectory = 8714;
    Descriptor(n)->fFlags = 0;
    // The call reports -1 but still marks the descriptor as deleted and changed, so its slot can
    // be taken by a later index.
    EXPECT_EQ(DeleteIndexStorage(open.db, n), -1);
    EXPECT_EQ(Descriptor(n)->fKeyType, kDeletedIndexKeyType);
    EXPECT_EQ(Descriptor(n)->fFlags & kIndexDescriptorChanged, kIndexDescriptorChanged);
    EXPECT_EQ(CountDefaultStorageLocksHeld(), 0);
}

} // namespace
