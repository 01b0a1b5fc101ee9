// Record deletion over a real data file with indexes: the slot onto the free-record chain, the
// space freed and remembered for the flush, the keys removed (against a model after seeded
// batches of saves, changes and deletions), a related record refusing the deletion, the loop
// guard, the load that can be skipped, and a deletion inside a transaction on the private trees.
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <random>
#include <string>

#include "ByValue.h"
#include "RecordSavingTestSupport.h"
#include "access/RecordDeletion.h"
#include "storage/DataFile.h"
#include "storage/Records.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "storage/internal/records/RecordSaving.h"
#include "storage/internal/tables/SpaceAllocation.h"
#include "storage/internal/transactions/Transactions.h"
#include "toolbox/core/BitUtils.h"
#include "toolbox/core/Ref32.h"

namespace {

using kzaccesstest::KeyList;
using kzaccesstest::SavingTest;
using kzaccesstest::Values;

// Each test starts from a freshly built indexed table with the error cleared. The helpers read the
// chain head and the freed-address count from the open database, so assertions see what the
// deletion stored. The fixture's model is not touched by Delete: a test erases the record from it
// by hand before CheckIndexesAgainstModel, or the comparison would still expect its keys.
class Deletion : public SavingTest {
protected:
    void SetUp() override {
        SavingTest::SetUp();
        BuildIndexedTable();
        gAccessError = 0;
    }
    // The error is cleared first, so a value found in gAccessError afterwards comes from this call
    // and not from an earlier one.
    bool Delete(int32_t n, bool report = true) {
        gAccessError = 0;
        return DeleteTableRecord(open.db, current, n, report, false);
    }
    int32_t FreeHead() { return GetTableFreeRecordChain(open.db, current); }
    int32_t FreedCount() { return GetTableEntry(open.db.fTableList, current)->fFreedAddressCount; }
};

TEST_F(Deletion, ARecordGoesToTheHeadOfTheChainWithItsKeysAndSpace) {
    // New records take the numbers 0, 1 and 2 in order, so record 1, deleted below, has a live
    // neighbour on each side.
    for (uint32_t k = 0; k < 3; ++k)
        SaveNew(SampleValues(k + 1));
    int32_t size = 0;
    // The address has to be taken before the deletion: afterwards the slot holds a link of the
    // free chain instead.
    const DataAddress address = GetRecordAddress(open.db, 1, 1, &size);
    ASSERT_GT(address, 0);
    ASSERT_EQ(3, RecordCount());
    ASSERT_EQ(kFreeChainEnd, FreeHead());
    EXPECT_TRUE(Delete(1));
    model.erase(1);
    EXPECT_EQ(1, FreeHead());
    // A free slot stores the next free number n as -(n + 1), which keeps it negative and apart
    // from a real address. Record 1 was the first one freed, so its link encodes the end of the
    // chain.
    EXPECT_EQ(-(kFreeChainEnd + 1), GetRecordAddress(open.db, 1, 1, &size));
    EXPECT_EQ(2, RecordCount());
    EXPECT_TRUE(IsRangeFree(open.db, address, size)) << "its space went back";
    ASSERT_EQ(1, FreedCount());
    // The list of freed addresses is reached through a 32-bit reference; its first four bytes are
    // the one address recorded so far.
    EXPECT_EQ(address, LoadS32Native(*FromRef32As<char*>(
                           GetTableEntry(open.db.fTableList, 1)->fFreedAddresses)));
    EXPECT_TRUE(CachedImage(1).empty());
    EXPECT_EQ(kNoCurrentRecord, CurrentNumber()) << "no current record is left";
    CheckIndexesAgainstModel();
    // The next deletion chains onto it, and a new record takes the last deleted number.
    EXPECT_TRUE(Delete(0));
    model.erase(0);
    EXPECT_EQ(0, FreeHead());
    // The chain is now 0, then 1, then the end: slot 0 holds -(1 + 1) = -2, which decodes to
    // record 1. Adding and taking both happen at the head, so the number freed last is reused
    // first.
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
    // Both snapshots are taken after the first deletion, so they show what the second call alone
    // changes.
    const auto before = AllIndexEntries();
    const int32_t count = RecordCount();
    EXPECT_FALSE(Delete(0));
    // Chaining record 0 a second time would make its slot hold -(0 + 1) = -1, a link to itself,
    // and the rest of the chain would be lost behind it.
    EXPECT_EQ(0, FreeHead());
    EXPECT_EQ(count, RecordCount());
    EXPECT_EQ(1, FreedCount());
    EXPECT_EQ(before, AllIndexEntries());
}

TEST_F(Deletion, TheBitsRecordLoadsLeaveInTheTableMaskStopNoDeletion) {
    SaveNew(SampleValues(1));
    uint8_t* mask = StorageProcessServices().RecordLoadTables();
    // The bit of the very table being deleted from is set beforehand. A loop guard that read this
    // mask would take table 1 as already visited and refuse a deletion that has no loop.
    SetBitInMask(mask, 1, 32);
    gAccessError = 0;
    EXPECT_TRUE(DeleteTableRecord(open.db, 1, 0, true, true));
    EXPECT_EQ(0, gAccessError);
    EXPECT_TRUE(TestBitInMask(mask, 1, 32)) << "the mask is as it was";
    // The mask comes from the process services and not from the fixture, so the test takes back
    // the bit it set.
    ClearBitInMask(mask, 1, 32);
    model.clear();
    CheckIndexesAgainstModel();
}

class SeededDeletions : public SavingTest, public ::testing::WithParamInterface<uint32_t> {
protected:
    void SetUp() override {
        SavingTest::SetUp();
        BuildIndexedTable();
    }
};

// Runs 6 batches of 30 random steps. The vector live holds the same record numbers as the model's
// keys, so that one can be picked by position; each step that saves or deletes must update both.
// The sequence of std::mt19937 is fixed by the standard, so a failing seed replays the same steps.
TEST_P(SeededDeletions, TheIndexesEqualAScanAfterEveryBatchOfSavesChangesAndDeletions) {
    std::mt19937 random(GetParam());
    std::vector<int32_t> live;
    for (int batch = 0; batch < 6; ++batch) {
        for (int step = 0; step < 30; ++step) {
            // 0 saves a new record, 1 deletes one and 2 changes one. With no live record a save is
            // forced, since the other two take a remainder by live.size(), which would then be
            // zero.
            const uint32_t pick = random() % 3;
            if (live.empty() || pick == 0) {
                Values v = SampleValues(uint32_t(random()));
                // Sample values drawn from random numbers may repeat, so the name and the long
                // value are replaced with ones tied to the fixture's own naming; every save in
                // this test is required to succeed.
                v.alpha = UniqueName(random);
                v.longValue = 1000 + int32_t(names);
                SaveNew(v);
                ASSERT_EQ(0, gSaveError);
                // The number is asked for after the save because a new record may reuse a deleted
                // number; it can't be derived from how many records were saved.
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
                // A copy, not a reference: PutChanges needs the old values, still in the model,
                // beside the new ones. The model takes the copy only once the save has succeeded.
                Values v = model[n];
                Load(n);
                v.alpha = UniqueName(random);
                // Only s0, s1 and s2 can be added, and the integer stays between 0 and 4, so equal
                // keys pile up across records and even within one record. Removing a key must then
                // take the entry of the right record and leave its equals.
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
        // After the third batch the file is written and opened again, so the last three batches
        // work on trees and a free chain that came back from disk.
        if (batch == 2) FlushAndReopen();
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, SeededDeletions, ::testing::Values(3u, 77u, 2026u),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and requires them to be unique; seed 77 gives Seed77.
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
    // The flag is set directly, without StartTransaction, which is enough for the deletion to take
    // its transaction path.
    gInTransaction = 1;
    EXPECT_TRUE(Delete(0));
    EXPECT_EQ(-1, GetTransactionRecord(0, 1)) << "the transaction marks it deleted";
    EXPECT_EQ(shared, AllIndexEntries()) << "the shared trees stay as they were";
    // Entries read as key/record number, so abc/0 is the key abc of record 0. The list asked for
    // with false holds the keys the transaction removes; the one asked for with true stays empty,
    // as a deletion adds none.
    EXPECT_EQ((KeyList{"abc/0"}), PrivateEntries(kNameIndex, false));
    EXPECT_EQ((KeyList{"x/0", "y/0"}), PrivateEntries(kSubIndex, false));
    EXPECT_EQ(KeyList{}, PrivateEntries(kNameIndex, true));
    EXPECT_EQ(-1, kztest::ByValue(GetCurrentTableState(1)->fTransactionNetCount));
    // With the flag down, the address and the chain are looked up from outside the transaction,
    // where the record must still be whole. The flag goes up again below so that the second
    // deletion meets the transaction's own mark.
    gInTransaction = 0;
    int32_t after = 0;
    EXPECT_EQ(address, GetRecordAddress(open.db, 0, 1, &after)) << "in place until commit";
    EXPECT_EQ(kFreeChainEnd, FreeHead());
    gInTransaction = 1;
    EXPECT_FALSE(Delete(0)) << "already deleted in the transaction";
}

// Inside a transaction, with each allocation of the deletion failing in turn: a deletion that
// could not remove a key or mark the record answers false and leaves the transaction's count
// and tree as they were; one that answers true has the record marked and every key in the
// private trees.
TEST_F(Deletion, InsideATransactionADeletionThatFailsAnswersFalse) {
    Values v = SampleValues(2);
    v.alpha = "abc";
    v.subs = {"x", "y"};
    SaveNew(v);
    int32_t failed = 0;
    // Pass n makes the nth allocation fail. If a full deletion makes 12, passes 1 to 12 each break
    // one; pass 13 counts 12, fewer than its step, so nothing was broken and the loop ends.
    for (long step = 1;; ++step) {
        SCOPED_TRACE(step);
        // Stops the test if the deletion never completes with fewer allocations than the step,
        // which would otherwise loop without end.
        ASSERT_LT(step, 5000);
        gInTransaction = 1;
        kzplat::FailStep(kzplat::StepKind::Allocation, step);
        const bool deleted = Delete(0, false);
        const long steps = kzplat::StepsCounted(kzplat::StepKind::Allocation);
        // Disarmed right after the count is read, so that the checks and the cancellation below do
        // not run into the injected failure.
        kzplat::FailStep(kzplat::StepKind::Allocation, 0);
        const int32_t net = kztest::ByValue(GetCurrentTableState(1)->fTransactionNetCount);
        // Either answer is allowed for a given step, since an allocation may fail without stopping
        // the deletion; what matters is that the answer agrees with the state left behind.
        if (deleted) {
            EXPECT_EQ(-1, GetTransactionRecord(0, 1));
            EXPECT_EQ(-1, net);
            EXPECT_EQ((KeyList{"abc/0"}), PrivateEntries(kNameIndex, false));
            EXPECT_EQ((KeyList{"x/0", "y/0"}), PrivateEntries(kSubIndex, false));
        } else {
            ++failed;
            EXPECT_NE(-1, GetTransactionRecord(0, 1));
            EXPECT_EQ(0, net);
        }
        // Cancelled while the flag is still up. This drops the mark and the private keys, so the
        // next pass finds record 0 undeleted again.
        CancelTransaction(open.db, false);
        gInTransaction = 0;
        if (steps < step) break;
    }
    // Without this the test would also pass if no injected failure ever reached the deletion.
    EXPECT_GT(failed, 0);
}

// --- deletion control ---

class RelatedDeletion : public SavingTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        SavingTest::SetUp();
        BuildRelatedTables(GetParam());
    }
};

// Table 1 gets record 0 with key 5 and record 1 with key 6; record 0 of table 2 also holds 5, so
// it is related to the first and nothing refers to the second.
TEST_P(RelatedDeletion, ARelatedRecordRefusesTheDeletionOrGoesWithIt) {
    const bool refuse = GetParam();
    SaveRow(1, 5, "five");
    SaveRow(1, 6, "six");
    SaveRow(2, 5, "refers to five");
    const auto before = AllIndexEntries();
    gAccessError = 0;
    int32_t size = 0;
    if (!refuse) {
        // The cascade deletes the related record in a transaction of its own.
        EXPECT_TRUE(DeleteTableRecord(open.db, 1, 0, true, false));
        EXPECT_EQ(0, gAccessError);
        EXPECT_EQ(KeyList{"6/1"}, IndexEntries(1));
        EXPECT_EQ(KeyList{}, IndexEntries(2));
        EXPECT_LT(GetRecordAddress(open.db, 0, 2, &size), 0) << "the related record went";
        EXPECT_FALSE(gInTransaction);
        return;
    }
    EXPECT_FALSE(DeleteTableRecord(open.db, 1, 0, true, false));
    EXPECT_EQ(kErrRelatedRecordsRefuse, gAccessError);
    bool named = false;
    // Other alerts may have been recorded too, so one match on error, table and record together is
    // enough.
    for (const kzstoragetest::AlertSeen& a : alerts.seen)
        named = named || (a.err == kErrRelatedRecordsRefuse && a.table == 1 && a.record == 0);
    EXPECT_TRUE(named) << "the alert names table 1, record 0";
    EXPECT_EQ(before, AllIndexEntries());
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

// The rows are related as in the test above, where the refusing variant blocks this deletion; here
// both variants must let it through.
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

// --- cascades ---

int32_t TableRecordCount(const DataFileContext& db, int16_t t) {
    TableDirectoryEntry entry;
    // An entry that can't be read gives -1, which no expected count equals, so the failure shows
    // in the assertion.
    return GetTableDirectoryEntry(db, t, &entry) ? entry.fRecordCount : -1;
}

// Key 5 is record 0 of table 1 and records 0 and 2 of table 2; key 6 is record 1 in both. Deleting
// the first record of table 1 must therefore take two related records and leave 6/1 in each index.
class Cascade : public SavingTest {
protected:
    void SetUp() override {
        SavingTest::SetUp();
        BuildRelatedTables(false);
        SaveRow(1, 5, "five");
        SaveRow(1, 6, "six");
        SaveRow(2, 5, "a");
        SaveRow(2, 6, "b");
        SaveRow(2, 5, "c");
    }
    void TearDown() override {
        // A failed ASSERT leaves the test body at once, possibly with a transaction open, so it is
        // cancelled here while the base fixture's database is still there.
        if (gInTransaction) CancelTransaction(open.db, false);
        ResetTransactionState();
        SavingTest::TearDown();
    }
};

TEST_F(Cascade, EveryRelatedRecordGoesInATransactionOfItsOwn) {
    gAccessError = 0;
    ASSERT_TRUE(DeleteTableRecord(open.db, 1, 0, true, false));
    EXPECT_EQ(0, gAccessError);
    EXPECT_FALSE(gInTransaction);
    EXPECT_EQ(1, TransactionOK());
    EXPECT_EQ(0, open.db.fTransactions.fValidations);
    EXPECT_EQ(KeyList{"6/1"}, IndexEntries(1));
    EXPECT_EQ(KeyList{"6/1"}, IndexEntries(2));
    EXPECT_EQ(1, TableRecordCount(open.db, 1));
    EXPECT_EQ(1, TableRecordCount(open.db, 2));
    // The cascade has to find the related records of table 2; no selection of them may be left
    // behind in that table.
    EXPECT_EQ(0, GetCurrentTableState(2)->fRecord.fSelectionSize);
}

struct EndCase {
    const char* name;
    bool validate;
};

// The two cases share one file, so their order counts. The validated one removes record 0 of table
// 1 with both its related records; the cancelled one then works on record 1, whose single related
// record is record 1 of table 2. The snapshot is taken anew in each pass for that reason.
TEST_F(Cascade, InsideATransactionTheCascadeIsValidatedOrCancelledWithIt) {
    const EndCase cases[] = {{"validated", true}, {"cancelled", false}};
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = AllIndexEntries();
        StartTransaction(open.db, true, false);
        gAccessError = 0;
        ASSERT_TRUE(DeleteTableRecord(open.db, 1, c.validate ? 0 : 1, true, false));
        EXPECT_TRUE(gInTransaction) << "the cascade ran in the transaction";
        EXPECT_EQ(before, AllIndexEntries()) << "nothing shared changes before the end";
        if (c.validate) {
            ValidateTransaction(open.db, false);
            EXPECT_EQ(1, TransactionOK());
            EXPECT_EQ(KeyList{"6/1"}, IndexEntries(1));
            EXPECT_EQ(KeyList{"6/1"}, IndexEntries(2));
            EXPECT_EQ(1, TableRecordCount(open.db, 2));
        } else {
            CancelTransaction(open.db, false);
            // The related records stay with their keys.
            EXPECT_EQ(before, AllIndexEntries());
            EXPECT_EQ(1, TableRecordCount(open.db, 2));
            int32_t size = 0;
            EXPECT_GT(GetRecordAddress(open.db, 1, 2, &size), 0);
        }
    }
}

// Table 1: 1 long integer (index 1, unique), 2 alpha(10), 3 long integer (index 2) related to
// table 2's field 1; table 2: 1 long integer (index 3) related to table 1's field 1, 2
// alpha(10). Both relations are automatic one-to-many with deletion control: a deletion in
// table 1 cascades to table 2, whose deletions cascade back to table 1.
class CycleDeletion : public SavingTest {
protected:
    void SetUp() override {
        // The second descriptor, the table count and the extra index are set before Build, which
        // puts the tables together. Table 1's relation is written after it, once its descriptor
        // exists.
        SavingTest::SetUp();
        table2 = kzaccesstest::MakeDescriptor(
            {{FieldType::kLongInteger, 0, 0}, {FieldType::kAlpha, 10, 4}}, 16, 2);
        SetFieldIndexNumber(table2, 1, 3);
        SetFieldAttributes(table2, 1, kFieldIndexed);
        Relate(table2, 1, 1, 1);
        // This field plays both parts: it starts the relation to table 1 and is the target of the
        // one from table 1's field 3. That double role closes the cycle.
        SetFieldRelationFlags(
            table2, 1,
            uint8_t(kRelationAutoOneToMany | kRelationDeletionControl | kRelationEndsHere));
        tableCount = 2;
        extraIndexes = {{kKeyTypeLongInteger, 32, 3}};
        // The last number of each field is its offset: 0, 4 and 16. The second long integer fills
        // bytes 16 to 19, which gives the record length of 20.
        Build({{FieldType::kLongInteger, 0, 0},
               {FieldType::kAlpha, 10, 4},
               {FieldType::kLongInteger, 0, 16}},
              20, {{1, true}, {3, false}}, {});
        SetFieldRelationFlags(table, 1, kRelationEndsHere);
        Relate(table, 3, 2, 1);
        SetFieldRelationFlags(table, 3, uint8_t(kRelationAutoOneToMany | kRelationDeletionControl));
        SetDeletionControlOption(true);
    }
    // Writes the related table and field as two-byte numbers, high byte first: table 2 becomes 0,
    // 2. The high byte is fixed at zero, so only numbers below 256 fit.
    static void Relate(Handle d, int32_t field, int16_t t, int16_t targetField) {
        const int32_t at = FieldDescriptorOffset(field);
        (*d)[at + kFdRelatedTable] = 0;
        (*d)[at + kFdRelatedTable + 1] = char(t);
        (*d)[at + kFdRelatedField] = 0;
        (*d)[at + kFdRelatedField + 1] = char(targetField);
    }
    void TearDown() override {
        if (gInTransaction) CancelTransaction(open.db, false);
        ResetTransactionState();
        SavingTest::TearDown();
    }
};

TEST_F(CycleDeletion, ACascadeBackToTheFirstTableStopsWith9985AndKeepsEveryRecord) {
    current = 1;
    NewRecord();
    SetLong(1, 5);
    SetAlpha(2, "five");
    // Field 3 drives the cascade to table 2, and SaveRow has no argument for it, so this row is
    // built by hand. With 5 in each related field, deleting it leads to record 0 of table 2, and
    // that deletion leads back to table 1.
    SetLong(3, 5);
    Save();
    ASSERT_EQ(0, gSaveError);
    SaveRow(2, 5, "refers");
    const auto before = AllIndexEntries();
    gAccessError = 0;
    EXPECT_FALSE(DeleteTableRecord(open.db, 1, 0, true, false));
    EXPECT_EQ(kErrDeletionLoop, gAccessError);
    EXPECT_TRUE(AlertSeen(kAlertContextDeletion, kErrDeletionLoop));
    EXPECT_FALSE(gInTransaction) << "the cascade's transaction was cancelled";
    EXPECT_EQ(before, AllIndexEntries());
    EXPECT_EQ(1, TableRecordCount(open.db, 1));
    EXPECT_EQ(1, TableRecordCount(open.db, 2));
    int32_t size = 0;
    EXPECT_GT(GetRecordAddress(open.db, 0, 1, &size), 0);
    EXPECT_GT(GetRecordAddress(open.db, 0, 2, &size), 0);
}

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
    // The record must be out of memory first; the lookup counter read next then shows whether the
    // deletion fetched it again.
    UnloadCurrentRecord(open.db, 1);
    const uint32_t lookups = open.db.fStatistics.fRecordImageLookups;
    gAccessError = 0;
    EXPECT_TRUE(DeleteTableRecord(open.db, 1, 0, true, false));
    EXPECT_EQ(lookups, open.db.fStatistics.fRecordImageLookups) << "the record was not read";
    EXPECT_EQ(0, GetTableFreeRecordChain(open.db, 1));
    // Preset to true so that the check below passes only if the call really writes false.
    bool subtables = true;
    EXPECT_FALSE(TableHasIndexedFields(table, &subtables));
    EXPECT_FALSE(subtables);
}

TEST_F(PlainTable, ATableUsedReadOnlyKeepsItsRecords) {
    NewRecord();
    SetLong(1, 42);
    Save();
    // Set after the save, which needs the table writable. The refusal is reported with the same
    // error as a record locked by another process.
    Record()->fReadOnly = 1;
    gAccessError = 0;
    EXPECT_FALSE(DeleteTableRecord(open.db, 1, 0, true, false));
    EXPECT_EQ(kErrRecordLocked, gAccessError);
    EXPECT_TRUE(AlertSeen(kAlertContextDeletion, kErrRecordLocked));
    int32_t size = 0;
    EXPECT_GT(GetRecordAddress(open.db, 0, 1, &size), 0);
}

// --- record locks between two processes ---

// The running process's number, as the scheduler answers it; each process has its own table
// states.
class TwoProcesses final : public IStorageProcessServices {
public:
    int16_t CurrentProcessNumber() override { return number; }
    int16_t number = 1;
};

// The two process kinds of table: one whose deletion loads the record first (indexes), one
// whose deletion takes the lock without loading it.
class RecordLocksBetweenProcesses : public SavingTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        SavingTest::SetUp();
        if (GetParam())
            BuildIndexedTable();
        else
            Build({{FieldType::kLongInteger, 0, 0}, {FieldType::kText, 0, 0}}, 4, {}, {});
        SetStorageProcessServices(&processes2);
        others = NewProcessTableStateArray();
        ASSERT_NE(nullptr, others);
        // Element 0 stands for table 1, the one table here. The second process gets a state of its
        // own, so its loaded record and lock flag stay apart from the first's.
        others[0].set(NewProcessTableState(&open.db, 1));
    }
    void TearDown() override {
        // The order matters: the first process's states become current again before the others are
        // disposed of, or the base tear-down would run on a freed array. The services are detached
        // because they are a member of this fixture.
        Become(1);
        SetStorageProcessServices(nullptr);
        DisposeProcessTableStates(others);
        SavingTest::TearDown();
    }
    // The process runs now: its number and its table states.
    void Become(int16_t process) {
        // Number and states change together: the number says who takes a lock, the states say
        // which record is loaded. Switching only one would load a record for one process and lock
        // it for the other.
        processes2.number = process;
        gCurrentTableStates = process == 1 ? states : others;
    }
    void SaveOne() {
        if (GetParam()) {
            SaveNew(SampleValues(1));
        } else {
            NewRecord();
            SetLong(1, 42);
            Save();
        }
        ASSERT_EQ(0, gSaveError);
        // Leaves the record unloaded, so a test starts with no process holding it.
        UnloadCurrentRecord(open.db, 1);
    }
    TwoProcesses processes2;
    ProcessTableStateArray* others = nullptr;
};

// A record loaded by one process to be changed is held for it: another process's load sees it
// locked, its deletion is refused as "record locked" and leaves the record; once the first
// unloads it, the second loads it unlocked and may delete it.
TEST_P(RecordLocksBetweenProcesses, ASecondProcessIsRefusedWhileTheFirstHoldsTheRecord) {
    SaveOne();
    Become(1);
    LoadCurrentRecord(open.db, 0, 1, true, false);
    ASSERT_TRUE(GetCurrentTableState(1)->fRecord.fLoaded);
    // fLocked means locked against the process that looks: the holder itself reads 0, while
    // another process loading the same record reads 1. GetRecordLockHolder gives the holder's
    // number, or 0 for none.
    EXPECT_EQ(0, GetCurrentTableState(1)->fRecord.fLocked);
    EXPECT_EQ(1, GetRecordLockHolder(1, 0));

    Become(2);
    LoadCurrentRecord(open.db, 0, 1, true, false);
    EXPECT_EQ(1, GetCurrentTableState(1)->fRecord.fLocked) << "held by process 1";
    UnloadCurrentRecord(open.db, 1);
    EXPECT_EQ(1, GetRecordLockHolder(1, 0)) << "an unload gives back no other process's lock";
    gAccessError = 0;
    EXPECT_FALSE(DeleteTableRecord(open.db, 1, 0, true, false));
    EXPECT_EQ(kErrRecordLocked, gAccessError);
    EXPECT_TRUE(AlertSeen(kAlertContextDeletion, kErrRecordLocked));
    int32_t size = 0;
    EXPECT_GT(GetRecordAddress(open.db, 0, 1, &size), 0);

    // Loaded without the lock asked for, the record is only read: no lock is taken.
    Become(1);
    UnloadCurrentRecord(open.db, 1);
    EXPECT_EQ(0, GetRecordLockHolder(1, 0));
    Become(2);
    LoadCurrentRecord(open.db, 0, 1, false, false);
    EXPECT_EQ(0, GetRecordLockHolder(1, 0));
    UnloadCurrentRecord(open.db, 1);
    LoadCurrentRecord(open.db, 0, 1, true, false);
    EXPECT_EQ(0, GetCurrentTableState(1)->fRecord.fLocked);
    EXPECT_EQ(2, GetRecordLockHolder(1, 0));
    // Process 2 gives its lock back before deleting, so the deletion has to obtain the record by
    // itself in both variants and must leave no holder afterwards.
    UnloadCurrentRecord(open.db, 1);
    gAccessError = 0;
    EXPECT_TRUE(DeleteTableRecord(open.db, 1, 0, true, false));
    EXPECT_EQ(0, GetRecordLockHolder(1, 0)) << "the deleted record holds no lock";
    // Only the indexed variant saves through SaveNew, which works with the model; the plain one
    // has no entry to erase.
    if (GetParam()) model.erase(0);
}

// An unload that keeps the lock (-t) keeps the record held until the process unloads it again
// or its locks are released (as when it ends).
TEST_P(RecordLocksBetweenProcesses, AKeptLockHoldsTheRecordUntilTheProcessGivesItBack) {
    SaveOne();
    Become(1);
    LoadCurrentRecord(open.db, 0, 1, true, false);
    UnloadCurrentRecord(open.db, -1);
    EXPECT_EQ(1, GetRecordLockHolder(1, 0));
    Become(2);
    LoadCurrentRecord(open.db, 0, 1, true, false);
    EXPECT_EQ(1, GetCurrentTableState(1)->fRecord.fLocked);
    UnloadCurrentRecord(open.db, 1);
    // Called while process 2 is current, so the locks are given back by process number and not by
    // who is running.
    ReleaseProcessRecordLocks(1, 1);
    // The record is loaded again because the lock state is settled at load time; the earlier load
    // had found it held.
    LoadCurrentRecord(open.db, 0, 1, true, false);
    EXPECT_EQ(0, GetCurrentTableState(1)->fRecord.fLocked);
    UnloadCurrentRecord(open.db, 1);
}

INSTANTIATE_TEST_SUITE_P(Tables, RecordLocksBetweenProcesses, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Indexed" : "Plain");
                         });

} // namespace
