// Record deletion over a real data file with indexes: the slot onto the free-record chain, the
// space freed and remembered for the flush, the keys removed (against a model after seeded
// batches of saves, changes and deletions), a related record refusing the deletion, the loop
// guard, the load that can be skipped, and a deletion inside a transaction on the private trees.
#include <kzmac/MacMemory.h>

#include <random>

#include "ByValue.h"
#include "RecordSavingTestSupport.h"
#include "access/RecordDeletion.h"
#include "storage/AddressTables.h"
#include "storage/DataFile.h"
#include "storage/RecordLoading.h"
#include "storage/RecordSaving.h"
#include "storage/SpaceAllocation.h"
#include "storage/StorageProcessState.h"
#include "storage/StorageServices.h"
#include "storage/TableList.h"
#include "toolbox/core/BitUtils.h"
#include "toolbox/core/Ref32.h"

namespace {

using kzaccesstest::KeyList;
using kzaccesstest::SavingTest;
using kzaccesstest::Values;

class Deletion : public SavingTest {
protected:
    void SetUp() override {
        SavingTest::SetUp();
        BuildIndexedTable();
        gAccessError = 0;
    }
    bool Delete(int32_t n, bool report = true) {
        gAccessError = 0;
        return DeleteTableRecord(open.db, current, n, report, false);
    }
    int32_t FreeHead() { return GetTableFreeRecordChain(open.db, current); }
    int32_t FreedCount() { return GetTableEntry(open.db.fTableList, current)->fFreedAddressCount; }
};

TEST_F(Deletion, ARecordGoesToTheHeadOfTheChainWithItsKeysAndSpace) {
    for (uint32_t k = 0; k < 3; ++k)
        SaveNew(SampleValues(k + 1));
    int32_t size = 0;
    const DataAddress address = GetRecordAddress(open.db, 1, 1, &size);
    ASSERT_GT(address, 0);
    ASSERT_EQ(3, RecordCount());
    ASSERT_EQ(kFreeChainEnd, FreeHead());
    EXPECT_TRUE(Delete(1));
    model.erase(1);
    EXPECT_EQ(1, FreeHead());
    EXPECT_EQ(-(kFreeChainEnd + 1), GetRecordAddress(open.db, 1, 1, &size));
    EXPECT_EQ(2, RecordCount());
    EXPECT_TRUE(IsRangeFree(open.db, address, size)) << "its space went back";
    ASSERT_EQ(1, FreedCount());
    EXPECT_EQ(address, LoadS32Native(*FromRef32As<char*>(
                           GetTableEntry(open.db.fTableList, 1)->fFreedAddresses)));
    EXPECT_TRUE(CachedImage(1).empty());
    EXPECT_EQ(kNoCurrentRecord, CurrentNumber()) << "no current record is left";
    CheckIndexesAgainstModel();
    // The next deletion chains onto it, and a new record takes the last deleted number.
    EXPECT_TRUE(Delete(0));
    model.erase(0);
    EXPECT_EQ(0, FreeHead());
    EXPECT_EQ(-(1 + 1), GetRecordAddress(open.db, 0, 1, &size));
    SaveNew(SampleValues(9));
    EXPECT_EQ(0, CurrentNumber());
    CheckIndexesAgainstModel();
}

TEST_F(Deletion, ADeletedRecordIsNotDeletedTwice) {
    SaveNew(SampleValues(1));
    SaveNew(SampleValues(2));
    ASSERT_TRUE(Delete(0));
    model.erase(0);
    const auto before = AllIndexEntries();
    const int32_t count = RecordCount();
    EXPECT_FALSE(Delete(0));
    EXPECT_EQ(0, FreeHead());
    EXPECT_EQ(count, RecordCount());
    EXPECT_EQ(1, FreedCount());
    EXPECT_EQ(before, AllIndexEntries());
}

TEST_F(Deletion, ACascadeBackToATableBeingDeletedFromStops) {
    SaveNew(SampleValues(1));
    uint8_t* mask = StorageProcessServices().RecordLoadTables();
    SetBitInMask(mask, 1, 32);
    gAccessError = 0;
    EXPECT_FALSE(DeleteTableRecord(open.db, 1, 0, true, true));
    EXPECT_EQ(kErrDeletionLoop, gAccessError);
    EXPECT_TRUE(AlertSeen(kAlertContextDeletion, kErrDeletionLoop));
    EXPECT_TRUE(TestBitInMask(mask, 1, 32)) << "the mask is as it was";
    ClearBitInMask(mask, 1, 32);
    CheckIndexesAgainstModel();
}

class SeededDeletions : public SavingTest, public ::testing::WithParamInterface<uint32_t> {
protected:
    void SetUp() override {
        SavingTest::SetUp();
        BuildIndexedTable();
    }
};

TEST_P(SeededDeletions, TheIndexesEqualAScanAfterEveryBatchOfSavesChangesAndDeletions) {
    std::mt19937 random(GetParam());
    std::vector<int32_t> live;
    for (int batch = 0; batch < 6; ++batch) {
        for (int step = 0; step < 30; ++step) {
            const uint32_t pick = random() % 3;
            if (live.empty() || pick == 0) {
                Values v = SampleValues(uint32_t(random()));
                v.alpha = UniqueName(random);
                v.longValue = 1000 + int32_t(names);
                SaveNew(v);
                ASSERT_EQ(0, gSaveError);
                live.push_back(CurrentNumber());
            } else if (pick == 1) {
                const size_t k = random() % live.size();
                const int32_t n = live[k];
                gAccessError = 0;
                ASSERT_TRUE(DeleteTableRecord(open.db, 1, n, true, false)) << n;
                model.erase(n);
                live.erase(live.begin() + long(k));
            } else {
                const int32_t n = live[random() % live.size()];
                Values v = model[n];
                Load(n);
                v.alpha = UniqueName(random);
                v.subs.push_back("s" + std::to_string(random() % 3));
                v.integer = int16_t(random() % 5);
                PutChanges(model[n], v);
                Save();
                ASSERT_EQ(0, gSaveError);
                model[n] = v;
            }
        }
        CheckIndexesAgainstModel();
        EXPECT_EQ(int32_t(model.size()), RecordCount());
        if (batch == 2) FlushAndReopen();
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, SeededDeletions, ::testing::Values(3u, 77u, 2026u),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                             return "Seed" + std::to_string(info.param);
                         });

TEST_F(Deletion, InsideATransactionTheKeysGoToThePrivateTreesAndTheRecordStays) {
    Values v = SampleValues(2);
    v.alpha = "abc";
    v.subs = {"x", "y"};
    SaveNew(v);
    const auto shared = AllIndexEntries();
    int32_t size = 0;
    const DataAddress address = GetRecordAddress(open.db, 0, 1, &size);
    gInTransaction = 1;
    EXPECT_TRUE(Delete(0));
    EXPECT_EQ(-1, GetTransactionRecord(0, 1)) << "the transaction marks it deleted";
    EXPECT_EQ(shared, AllIndexEntries()) << "the shared trees stay as they were";
    EXPECT_EQ((KeyList{"abc/0"}), PrivateEntries(kNameIndex, false));
    EXPECT_EQ((KeyList{"x/0", "y/0"}), PrivateEntries(kSubIndex, false));
    EXPECT_EQ(KeyList{}, PrivateEntries(kNameIndex, true));
    EXPECT_EQ(-1, kztest::ByValue(GetCurrentTableState(1)->fTransactionNetCount));
    gInTransaction = 0;
    int32_t after = 0;
    EXPECT_EQ(address, GetRecordAddress(open.db, 0, 1, &after)) << "in place until commit";
    EXPECT_EQ(kFreeChainEnd, FreeHead());
    gInTransaction = 1;
    EXPECT_FALSE(Delete(0)) << "already deleted in the transaction";
}

// --- deletion control ---

class RelatedDeletion : public SavingTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        SavingTest::SetUp();
        BuildRelatedTables(GetParam());
    }
    void SaveRow(int16_t t, int32_t value, const std::string& name) {
        current = t;
        NewRecord();
        SetLong(1, value);
        SetAlpha(2, name);
        Save();
        ASSERT_EQ(0, gSaveError);
        current = 1;
    }
};

TEST_P(RelatedDeletion, ARelatedRecordKeepsTheOneItRefersTo) {
    SaveRow(1, 5, "five");
    SaveRow(1, 6, "six");
    SaveRow(2, 5, "refers to five");
    const auto before = AllIndexEntries();
    gAccessError = 0;
    EXPECT_FALSE(DeleteTableRecord(open.db, 1, 0, true, false));
    // Refused by the relation, or (without the refuse flag) kept because the cascade that
    // would delete the related record needs a transaction of its own.
    EXPECT_EQ(kErrRelatedRecordsRefuse, gAccessError);
    bool named = false;
    for (const kzstoragetest::AlertSeen& a : alerts.seen)
        named = named || (a.err == kErrRelatedRecordsRefuse && a.table == 1 && a.record == 0);
    EXPECT_TRUE(named) << "the alert names table 1, record 0";
    EXPECT_EQ(before, AllIndexEntries());
    int32_t size = 0;
    EXPECT_GT(GetRecordAddress(open.db, 0, 1, &size), 0) << "the record stays";
    // A record nothing refers to goes; once the related record is gone, so does the first.
    gAccessError = 0;
    EXPECT_TRUE(DeleteTableRecord(open.db, 1, 1, true, false));
    gAccessError = 0;
    EXPECT_TRUE(DeleteTableRecord(open.db, 2, 0, true, false));
    gAccessError = 0;
    EXPECT_TRUE(DeleteTableRecord(open.db, 1, 0, true, false));
    EXPECT_EQ(KeyList{}, IndexEntries(1));
    EXPECT_EQ(KeyList{}, IndexEntries(2));
}

TEST_P(RelatedDeletion, WithoutTheStructuresOptionNoRelationIsConsulted) {
    SaveRow(1, 5, "five");
    SaveRow(2, 5, "refers to five");
    SetDeletionControlOption(false);
    gAccessError = 0;
    EXPECT_TRUE(DeleteTableRecord(open.db, 1, 0, true, false));
}

INSTANTIATE_TEST_SUITE_P(RefuseFlag, RelatedDeletion, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Refuses") : std::string("Cascades");
                         });

// --- a table whose records need not be loaded ---

class PlainTable : public SavingTest {
protected:
    void SetUp() override {
        SavingTest::SetUp();
        Build({{FieldType::kLongInteger, 0, 0}, {FieldType::kText, 0, 0}}, 4, {}, {});
    }
};

TEST_F(PlainTable, ARecordOfATableWithoutIndexesIsDeletedWithoutLoadingIt) {
    NewRecord();
    SetLong(1, 42);
    Save();
    ASSERT_EQ(0, gSaveError);
    UnloadCurrentRecord(open.db, 1);
    const uint32_t lookups = open.db.fStatistics.fRecordImageLookups;
    gAccessError = 0;
    EXPECT_TRUE(DeleteTableRecord(open.db, 1, 0, true, false));
    EXPECT_EQ(lookups, open.db.fStatistics.fRecordImageLookups) << "the record was not read";
    EXPECT_EQ(0, GetTableFreeRecordChain(open.db, 1));
    bool subtables = true;
    EXPECT_FALSE(TableHasIndexedFields(table, &subtables));
    EXPECT_FALSE(subtables);
}

TEST_F(PlainTable, ATableUsedReadOnlyKeepsItsRecords) {
    NewRecord();
    SetLong(1, 42);
    Save();
    Record()->fReadOnly = 1;
    gAccessError = 0;
    EXPECT_FALSE(DeleteTableRecord(open.db, 1, 0, true, false));
    EXPECT_EQ(kErrRecordLocked, gAccessError);
    EXPECT_TRUE(AlertSeen(kAlertContextDeletion, kErrRecordLocked));
    int32_t size = 0;
    EXPECT_GT(GetRecordAddress(open.db, 0, 1, &size), 0);
}

} // namespace
