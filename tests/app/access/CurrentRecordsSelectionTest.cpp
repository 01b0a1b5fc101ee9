// Loading, saving and selecting current records over a real data file with indexes: the
// selection of every live record (none, some deleted, the bitmap form's leading run), loading a
// record with and without its one-record selection, a new record saved into its selection, and
// the first record of an indexed value.
#include <cstring>

#include "RecordSavingTestSupport.h"
#include "access/CurrentRecords.h"
#include "access/RecordDeletion.h"
#include "access/Selections.h"
#include "storage/DataFile.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "storage/internal/btree/IndexSearches.h"
#include "toolbox/core/ValueCell.h"

namespace {

using kzaccesstest::SavingTest;

class SelectingRecords : public SavingTest {
protected:
    void SetUp() override {
        SavingTest::SetUp();
        BuildIndexedTable();
        gAccessError = 0;
    }
    // Records 0 .. n - 1, then the listed ones deleted.
    void MakeRecords(int32_t n, const std::vector<int32_t>& deleted = {}) {
        for (int32_t k = 0; k < n; ++k)
            SaveNew(SampleValues(uint32_t(k + 1)));
        ASSERT_EQ(n, RecordCount());
        for (int32_t r : deleted)
            ASSERT_TRUE(DeleteTableRecord(open.db, 1, r, true, false)) << r;
    }
    std::vector<int32_t> Selected() {
        std::vector<int32_t> out;
        for (int32_t p = 0; p < State()->fRecord.fSelectionSize; ++p)
            out.push_back(GetSelectedRecordNumber(p, 1));
        return out;
    }
    ProcessTableState* State() { return GetCurrentTableState(1); }
};

TEST_F(SelectingRecords, EveryRecordDeletedGivesAnEmptySelectionAndNoCurrentRecord) {
    MakeRecords(3, {0, 1, 2});
    LoadRecordAndSelect(*GetOpenDataFile(), -1, 1, false);
    SelectAllRecords(*GetOpenDataFile(), 1);
    EXPECT_EQ(0, State()->fRecord.fSelectionSize);
    EXPECT_EQ(0, State()->fBitmap);
    EXPECT_EQ(0, State()->fRecord.fLoaded);
    EXPECT_EQ(kNoCurrentRecord, State()->fRecord.fCurrentRecord);
}

TEST_F(SelectingRecords, TheSelectionHoldsExactlyTheLiveRecordsAndTheFirstIsLoaded) {
    struct Case {
        int32_t records;
        std::vector<int32_t> deleted;
        std::vector<int32_t> live;
    };
    const Case cases[] = {
        {5, {1, 3}, {0, 2, 4}},
        {4, {0}, {1, 2, 3}},
        {3, {}, {0, 1, 2}},
        {6, {5, 4}, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        MakeRecords(c.records, c.deleted);
        const int32_t stamp = State()->fSelectionStamp;
        SelectAllRecords(*GetOpenDataFile(), 1);
        EXPECT_EQ(c.live, Selected()) << c.records;
        EXPECT_EQ(1, State()->fBitmap);
        EXPECT_EQ(0, State()->fLeadingRun);
        EXPECT_GT(State()->fSelectionStamp, stamp);
        EXPECT_EQ(0, State()->fRecord.fPosition);
        EXPECT_EQ(1, State()->fRecord.fLoaded);
        EXPECT_EQ(c.live.front(), State()->fRecord.fCurrentRecord);
        EXPECT_EQ(nullptr, gIndexSearchState.fFoundRecords) << "no found records left behind";
    }
}

TEST_F(SelectingRecords, ACycleInTheDeletedChainEndsItsWalk) {
    // The chain 3 -> 1 -> end made to run 3 -> 1 -> 3: the walk stops, the live records stay.
    MakeRecords(5, {1, 3});
    SetRecordAddress(open.db, 1, 1, -(3 + 1), 0);
    // The count as it was cached before the damage, so that the bitmap is made.
    GetTableEntry(open.db.fTableList, 1)->fCachedRecordCount = 3;
    SelectAllRecords(*GetOpenDataFile(), 1);
    EXPECT_EQ((std::vector<int32_t>{0, 2, 4}), Selected());
    EXPECT_EQ(0, State()->fRecord.fCurrentRecord);
}

TEST_F(SelectingRecords, TheBitmapFormCountsItsLeadingRunInWholeWords) {
    MakeRecords(70, {35});
    SelectAllRecords(*GetOpenDataFile(), 1);
    ASSERT_EQ(1, State()->fBitmap);
    EXPECT_EQ(69, State()->fRecord.fSelectionSize);
    EXPECT_EQ(32, State()->fLeadingRun);
    EXPECT_EQ(31, GetSelectedRecordNumber(31, 1));
    EXPECT_EQ(34, GetSelectedRecordNumber(34, 1));
    EXPECT_EQ(36, GetSelectedRecordNumber(35, 1));
    EXPECT_EQ(69, GetSelectedRecordNumber(68, 1));
    EXPECT_EQ(-1, GetSelectedRecordNumber(69, 1));
}

TEST_F(SelectingRecords, LoadingARecordSelectsItOnlyWithTheFlag) {
    MakeRecords(4);
    SelectAllRecords(*GetOpenDataFile(), 1);
    ASSERT_EQ(4, State()->fRecord.fSelectionSize);

    LoadRecordAndSelect(*GetOpenDataFile(), 2, 1, false);
    EXPECT_EQ(2, State()->fRecord.fCurrentRecord);
    EXPECT_EQ(1, State()->fRecord.fLoaded);
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3}), Selected()) << "selection kept";

    LoadRecordAndSelect(*GetOpenDataFile(), 3, 1, true);
    EXPECT_EQ(3, State()->fRecord.fCurrentRecord);
    EXPECT_EQ(std::vector<int32_t>{3}, Selected());
    EXPECT_EQ(0, State()->fRecord.fPosition);

    LoadRecordAndSelect(*GetOpenDataFile(), -1, 1, false);
    EXPECT_EQ(kNoCurrentRecord, State()->fRecord.fCurrentRecord);
    EXPECT_EQ(std::vector<int32_t>{3}, Selected());

    LoadRecordAndSelect(*GetOpenDataFile(), -1, 1, true);
    EXPECT_EQ(0, State()->fRecord.fSelectionSize);
    EXPECT_EQ(0, State()->fRecord.fLoaded);
    EXPECT_EQ(kNoCurrentRecord, State()->fRecord.fCurrentRecord);
}

TEST_F(SelectingRecords, ANewRecordSavedThisWayBecomesTheWholeSelection) {
    MakeRecords(3);
    SelectAllRecords(*GetOpenDataFile(), 1);
    NewRecord();
    Put(SampleValues(9));
    SaveRecordAndSelect(*GetOpenDataFile(), 1);
    const int32_t n = State()->fRecord.fCurrentRecord;
    ASSERT_GE(n, 0);
    EXPECT_EQ(std::vector<int32_t>{n}, Selected());
    EXPECT_EQ(0, State()->fRecord.fPosition);
    EXPECT_EQ(4, RecordCount());
}

TEST_F(SelectingRecords, ANewRecordThatCannotBeSavedLeavesAnEmptySelection) {
    MakeRecords(3);
    SelectAllRecords(*GetOpenDataFile(), 1);
    NewRecord();
    Put(SampleValues(1)); // the unique values of record 0
    SaveRecordAndSelect(*GetOpenDataFile(), 1);
    EXPECT_EQ(kNewRecordNumber, State()->fRecord.fCurrentRecord);
    EXPECT_EQ(0, State()->fRecord.fSelectionSize);
    EXPECT_EQ(3, RecordCount());
}

TEST_F(SelectingRecords, SavingAnExistingRecordKeepsTheSelection) {
    MakeRecords(3);
    SelectAllRecords(*GetOpenDataFile(), 1);
    LoadRecordAndSelect(*GetOpenDataFile(), 1, 1, false);
    SetLong(4, 777);
    SaveRecordAndSelect(*GetOpenDataFile(), 1);
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), Selected());
    ValueCell c{};
    c.fType = ValueKind::kLongint;
    const int32_t v = 777;
    std::memcpy(c.uValue.fBytes, &v, 4);
    EXPECT_EQ(1, FindByIndexedField(*GetOpenDataFile(), &c, 4, 1));
}

TEST_F(SelectingRecords, FindingByAnIndexedField) {
    MakeRecords(5);
    struct Case {
        const char* label;
        ValueKind kind;
        int32_t value;
        int16_t field;
        int32_t expected;
    };
    // SampleValues(seed) holds seed * 10 + 1 in its long integer (field 4, indexed), its
    // integer in field 8 (indexed) and a text in field 6 (not indexed).
    const Case cases[] = {
        {"found", ValueKind::kLongint, 31, 4, 2},
        {"none", ValueKind::kLongint, 32, 4, -1},
        {"wrong type", ValueKind::kInteger, 31, 4, -1},
        {"unindexed field", ValueKind::kText, 0, 6, -1},
        {"no such field", ValueKind::kLongint, 31, 99, -1},
    };
    for (const Case& c : cases) {
        ValueCell cell{};
        cell.fType = c.kind;
        if (c.kind == ValueKind::kInteger) {
            const int16_t s = int16_t(c.value);
            std::memcpy(cell.uValue.fBytes, &s, 2);
        } else {
            std::memcpy(cell.uValue.fBytes, &c.value, 4);
        }
        EXPECT_EQ(c.expected, FindByIndexedField(*GetOpenDataFile(), &cell, c.field, 1)) << c.label;
    }
    EXPECT_EQ(-1, FindByIndexedField(*GetOpenDataFile(), nullptr, 4, 1));
    EXPECT_EQ(0, WindowStackPosition(nullptr));
}

} // namespace
