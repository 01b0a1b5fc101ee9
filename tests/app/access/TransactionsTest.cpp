// Transactions end to end, through the access layer's table states and buffers on a real data
// file with indexes of every key type and a subtable: seeded saves, changes and deletions
// validated or cancelled (each index then equals a rebuild from the records, entry by entry; a
// cancel leaves the directory, the index descriptors, every entry and every block as they
// were); inside, the indexes, a search, the ordered walks and the statistics answer what a scan
// of the transaction's records does, and records load as the transaction saved them; and the
// edge cases of validation and cancellation.
#include "RecordSavingTestSupport.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>

#include "access/CurrentRecords.h"
#include "access/RecordDeletion.h"
#include "access/Selections.h"
#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/Records.h"
#include "storage/StorageServices.h"
#include "storage/internal/btree/IndexPageAccess.h"
#include "storage/internal/btree/IndexSearches.h"
#include "storage/internal/btree/IndexWalks.h"
#include "storage/internal/records/RecordSaving.h"
#include "storage/internal/tables/SpaceAllocation.h"
#include "storage/internal/transactions/Transactions.h"

namespace {

using kzaccesstest::KeyList;
using kzaccesstest::SavingTest;
using kzaccesstest::Values;

// Records created inside a transaction are numbered from this base until validation gives them a
// real number. The tests take a number at or above it as temporary and one below it as committed;
// the first record a transaction creates gets the base itself.
constexpr int32_t kTemporary = 18000000;
constexpr int16_t kIndexes = 7;

IndexKeyValue LongValue(int32_t v) {
    IndexKeyValue key{};
    key.fType = kKeyTypeLongInteger;
    key.fKey.fLong = v;
    return key;
}

// Builds a Pascal string key, with the length byte first and the characters after it: "p" becomes
// the bytes 1, 'p'. The name has to fit in fAlpha, since the copy takes its whole length.
IndexKeyValue AlphaValue(const std::string& s) {
    IndexKeyValue key{};
    key.fType = kKeyTypeAlpha;
    key.fKey.fAlpha[0] = uint8_t(s.size());
    std::memcpy(key.fKey.fAlpha + 1, s.data(), s.size());
    return key;
}

// What a cancel leaves as it was.
struct FileState {
    // Bytes of the table directory, less the stretch that changes with every change.
    std::vector<uint8_t> directory;
    // Sixteen bytes per index, from four 32-bit words, in index order.
    std::vector<uint8_t> descriptors;
    std::vector<KeyList> entries;
    // Element b tells whether block b of segment 1 is in use, so a segment that grew or shrank
    // also shows as a difference in length.
    std::vector<bool> blocks;
    bool operator==(const FileState&) const = default;
};

// Copies the bytes out, so that a snapshot does not follow later changes to the handle's block. A
// null handle gives an empty vector.
std::vector<uint8_t> BytesOf(Handle h) {
    if (!h) return {};
    return {reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h)};
}

class Transactions : public SavingTest {
protected:
    void SetUp() override {
        SavingTest::SetUp();
        BuildIndexedTable();
    }
    // A failed ASSERT leaves a test in the middle of its transaction. It is cancelled here, before
    // the base class takes down what the transaction works on, and the state is reset so that the
    // next test starts with none running.
    void TearDown() override {
        if (gInTransaction) CancelTransaction(open.db, false);
        ResetTransactionState();
        SavingTest::TearDown();
    }

    FileState Snapshot() {
        FileState s;
        // The directory's table count, index table and index count, and its table entries
        // (the change counter and identity stamp between them count every change).
        const std::vector<uint8_t> directory = BytesOf(open.db.fDirectory);
        // The entry of table 1 begins here. The first eight bytes and everything from this offset
        // on are kept; the bytes between them are left out of the comparison.
        const size_t entries = size_t(TableDirectoryEntryOffset(1));
        s.directory.assign(directory.begin(), directory.begin() + 8);
        s.directory.insert(s.directory.end(), directory.begin() + long(entries), directory.end());
        // What each index descriptor stores (its cache references aside).
        for (int16_t i = 1; i <= kIndexes; ++i) {
            const IndexDescriptor* d = GetIndexDescriptor(open.db.fIndexDescriptors, i);
            // The words are written out lowest byte first, so 0x01020304 adds 04, 03, 02, 01.
            // Going through named fields instead of copying the whole descriptor keeps the cache
            // references out of the comparison.
            for (int32_t word : {d->fPageCount, d->fRoot, d->fFreeHead, int32_t(d->fDirectory)})
                for (int k = 0; k < 4; ++k)
                    s.descriptors.push_back(uint8_t(uint32_t(word) >> (8 * k)));
        }
        s.entries = AllIndexEntries();
        const DataSegment* segment = GetDataSegment(open.db, 1);
        // Runs while a block starts before the segment's end, so a partly filled last block counts
        // too: with blocks of 128 bytes and an end of 300, blocks 0, 1 and 2 are recorded. A
        // missing segment leaves the list empty.
        for (int64_t b = 0; segment && b * segment->fBlockSize < segment->fEnd; ++b)
            s.blocks.push_back(IsBlockInUse(open.db, 1, b));
        return s;
    }

    // Takes a second snapshot and compares it part by part, so that a failure names the part that
    // differs. Call it after the transaction has ended, with a snapshot taken before it started.
    void ExpectAsBefore(const FileState& before) {
        const FileState now = Snapshot();
        EXPECT_EQ(before.directory, now.directory) << "the table directory";
        EXPECT_EQ(before.descriptors, now.descriptors) << "the index descriptors";
        EXPECT_EQ(before.entries, now.entries) << "the index entries";
        EXPECT_EQ(before.blocks, now.blocks) << "the blocks in use";
    }

    // The entries of every index as the running transaction sees them: the shared entries less
    // those it removed, and those it added.
    std::vector<KeyList> ViewEntries() {
        std::vector<KeyList> out;
        for (int16_t i = 1; i <= kIndexes; ++i) {
            const KeyList shared = IndexEntries(i);
            const KeyList removed = PrivateEntries(i, false);
            // The view starts with the added entries, and the shared ones that survive are
            // appended. With shared {A, B, C}, removed {B} and added {D} it goes from {D} to {D,
            // A, C}, which is why it is sorted before it is stored.
            KeyList view = PrivateEntries(i, true);
            // set_difference needs both inputs sorted in the same order. It takes out one shared
            // entry per removed entry, so equal entries are matched by count.
            std::set_difference(shared.begin(), shared.end(), removed.begin(), removed.end(),
                                std::back_inserter(view));
            std::sort(view.begin(), view.end());
            out.push_back(view);
        }
        return out;
    }

    // The records an equality search of the name index finds for the name (-1: none).
    int32_t NumberOfName(const std::string& name) {
        // This is EXPECT and not ASSERT because the function returns a value, and a failing ASSERT
        // returns without one. The search runs between the begin and end calls, and the end call
        // must be reached.
        EXPECT_TRUE(BeginIndexAccess(open.db, kNameIndex));
        const int32_t n = FindRecordHoldingKey(open.db, AlphaValue(name), -1);
        EndIndexAccess(open.db);
        return n;
    }

    // The records a range search of the long integer index finds, in number order (temporary
    // records last).
    std::vector<int32_t> FoundInRange(int32_t low, int32_t high) {
        IndexKeyValue lo = LongValue(low);
        const IndexKeyValue hi = LongValue(high);
        EXPECT_TRUE(BeginIndexAccess(open.db, kLongIndex));
        SearchIndexKeysIntoSet(open.db, 1, &lo, &hi, false, false, false);
        EndIndexAccess(open.db);
        Handle records = nullptr;
        Handle temporary = nullptr;
        // The found records come back as two bit sets, one for committed and one for temporary
        // numbers, and belong to this function from here on; collect disposes of each after
        // reading it.
        TakeFoundRecordSets(&records, &temporary);
        std::vector<int32_t> found;
        auto collect = [&](Handle bits, int32_t base) {
            if (!bits) return;
            const int32_t size = GetHandleSize(bits);
            // Bit n is in byte n / 8, lowest bit first: record 10 is byte 1, mask 4. Reading
            // upwards gives the numbers in ascending order.
            for (int32_t n = 0; n < size * 8; ++n)
                if ((*bits)[n / 8] & (1 << (n % 8))) found.push_back(base + n);
            DisposeHandle(bits);
        };
        // Bits of the temporary set count from the temporary base, so bit 3 there is record
        // 18000003. Taking this set second keeps the whole list in number order.
        collect(records, 0);
        collect(temporary, kTemporary);
        return found;
    }

    // The current selection of table 1.
    std::vector<int32_t> Selected() {
        // The numbers come back in selection order, which the check of the sorts depends on. A
        // caller that wants to compare them as a set has to sort them first.
        std::vector<int32_t> out;
        const int32_t size = Record()->fSelectionSize;
        for (int32_t p = 0; p < size; ++p)
            out.push_back(GetSelectedRecordNumber(p, 1));
        return out;
    }

    // Inside the transaction: a search, the ordered walks and the statistics of the long integer
    // index against a scan of the records the transaction holds.
    void CheckWalksAgainst(const std::map<int32_t, Values>& view) {
        // Pairs of value and record number: sorting them orders by value and, among equal values,
        // by record number, as the ordered walk is expected to do.
        std::vector<std::pair<int32_t, int32_t>> byValue;
        for (const auto& [n, v] : view)
            byValue.push_back({v.longValue, n});
        std::sort(byValue.begin(), byValue.end());
        // The quarter points and the smallest and largest values below need at least one record.
        if (byValue.empty()) return;
        // The range runs from the value at one quarter to the value at three quarters of the
        // sorted list. Eight records give positions 2 and 6; a single record gives position 0
        // twice, a range of one value.
        const int32_t low = byValue[byValue.size() / 4].first;
        const int32_t high = byValue[byValue.size() * 3 / 4].first;
        std::vector<int32_t> inRange;
        for (const auto& [value, n] : byValue)
            if (value >= low && value <= high) inRange.push_back(n);
        // The records were picked in value order, while FoundInRange answers in number order.
        std::sort(inRange.begin(), inRange.end());
        EXPECT_EQ(inRange, FoundInRange(low, high));

        SelectAllRecords(*GetOpenDataFile(), 1);
        std::vector<int32_t> all = Selected();
        std::sort(all.begin(), all.end());
        std::vector<int32_t> scan;
        for (const auto& [n, v] : view)
            scan.push_back(n);
        // An ASSERT, because the sorts below reorder this selection and their results would mean
        // nothing if it held the wrong records. The scan needs no sorting, as the map is already
        // in number order.
        ASSERT_EQ(scan, all) << "all records of the transaction are selected";
        for (bool ascending : {true, false}) {
            SCOPED_TRACE(ascending ? "ascending" : "descending");
            ASSERT_TRUE(SortSelectionByIndex(open.db, table, 4, 1, ascending));
            std::vector<int32_t> expected;
            for (const auto& [value, n] : byValue)
                expected.push_back(n);
            // Reversing the pairs also reverses ties, so among equal values the descending walk
            // must give the higher record number first.
            if (!ascending) std::reverse(expected.begin(), expected.end());
            EXPECT_EQ(expected, Selected());
        }
        double sum = 0;
        for (const auto& [value, n] : byValue)
            sum += value;
        auto statistic = [&](int16_t mode) {
            return IndexStatistic(open.db, kLongIndex, mode, kKeyTypeLongInteger, 1, -1, nullptr);
        };
        EXPECT_DOUBLE_EQ(sum, statistic(kIndexStatisticSum));
        EXPECT_DOUBLE_EQ(sum / double(byValue.size()), statistic(kIndexStatisticAverage));
        EXPECT_DOUBLE_EQ(byValue.front().first, statistic(kIndexStatisticMinimum));
        EXPECT_DOUBLE_EQ(byValue.back().first, statistic(kIndexStatisticMaximum));
    }

    // Takes the sample values and replaces the name and the long integer. With names at 12 the
    // long integer is 1012. The name matters later: TakeValidated finds a new record's real number
    // by it.
    Values NewValues(std::mt19937& random) {
        Values v = SampleValues(uint32_t(random()));
        v.alpha = UniqueName(random);
        v.longValue = 1000 + names;
        return v;
    }

    // The model after a validation: the temporary records under the numbers they received.
    void TakeValidated(const std::map<int32_t, Values>& view) {
        // The model is built anew from the view, so records deleted in the transaction drop out
        // without being named.
        model.clear();
        for (const auto& [n, v] : view) {
            // A temporary number means nothing once the transaction has ended, so the record is
            // looked up by its unique name. A record the transaction did not create keeps its
            // number.
            const int32_t real = n >= kTemporary ? NumberOfName(v.alpha) : n;
            ASSERT_GE(real, 0) << v.alpha;
            ASSERT_LT(real, kTemporary);
            model[real] = v;
        }
    }
};

// --- seeded batches ---

class SeededTransactions : public Transactions, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(SeededTransactions, EachIndexEqualsARebuildAfterEveryValidationOrCancel) {
    std::mt19937 random(GetParam());
    for (int k = 0; k < 15; ++k) {
        SaveNew(NewValues(random));
        ASSERT_EQ(0, gSaveError);
    }
    for (int batch = 0; batch < 6; ++batch) {
        // Batches 1 and 4 are cancelled, the other four validated, so a cancel has validated
        // batches both before and after it.
        const bool validate = batch % 3 != 1;
        SCOPED_TRACE(validate ? "validated" : "cancelled");
        const FileState before = Snapshot();
        // The view is a copy: the steps change it alone, and the model stays at the committed
        // state, which is what a cancel must bring back.
        std::map<int32_t, Values> view = model;
        StartTransaction(open.db, true, true);
        ASSERT_EQ(noErr, gLastError);
        for (int step = 0; step < 30; ++step) {
            // Collected again at every step, because creations and deletions change which numbers
            // may be picked.
            std::vector<int32_t> live;
            for (const auto& [n, v] : view)
                live.push_back(n);
            const uint32_t pick = random() % 3;
            if (live.empty() || pick == 0) {
                const Values v = NewValues(random);
                NewRecord();
                Put(v);
                Save();
                ASSERT_EQ(0, gSaveError);
                ASSERT_GE(CurrentNumber(), kTemporary);
                view[CurrentNumber()] = v;
            } else if (pick == 1) {
                const int32_t n = live[random() % live.size()];
                // A pending access error would keep the deletion from running.
                gAccessError = 0;
                ASSERT_TRUE(DeleteTableRecord(open.db, 1, n, true, false)) << n;
                view.erase(n);
            } else {
                const int32_t n = live[random() % live.size()];
                Load(n);
                // The record loads as the transaction last saved it.
                ExpectValues(view[n]);
                Values v = view[n];
                v.alpha = UniqueName(random);
                v.integer = int16_t(random() % 5);
                // Half the time a subrecord goes, otherwise one is added. A record without
                // subrecords always gains one, which keeps the remainder below from dividing by
                // zero. Added values come from "s0" to "s2", so equal subrecord keys do occur.
                if (!v.subs.empty() && random() % 2)
                    v.subs.erase(v.subs.begin() + long(random() % v.subs.size()));
                else
                    v.subs.push_back("s" + std::to_string(random() % 3));
                // Needs the old values as well as the new ones, so the view is updated after the
                // save.
                PutChanges(view[n], v);
                Save();
                ASSERT_EQ(0, gSaveError);
                view[n] = v;
            }
        }
        // Checked before the transaction ends: the shared indexes combined with the private
        // changes must equal what the view's records alone would give.
        EXPECT_EQ(ExpectedIndexEntries(view), ViewEntries());
        CheckWalksAgainst(view);
        // Ending a transaction renumbers or reloads a record that is still current. None is left
        // here; separate tests below cover those cases.
        UnloadCurrentRecord(open.db, 1);
        if (validate) {
            ValidateTransaction(open.db, false);
            ASSERT_EQ(noErr, gLastError);
            ASSERT_EQ(1, TransactionOK());
            TakeValidated(view);
        } else {
            CancelTransaction(open.db, true);
            ExpectAsBefore(before);
        }
        EXPECT_FALSE(gInTransaction);
        EXPECT_EQ(0, open.db.fTransactions.fOwner);
        EXPECT_EQ(0, PendingTransactionBytes());
        // After a cancel the model was not touched, so the same check then asks for the indexes as
        // they were before the batch.
        CheckIndexesAgainstModel();
        EXPECT_EQ(int32_t(model.size()), RecordCount());
        // Batch 3 was validated, so the last cancel and the last validation work on a file that
        // has been written out and opened again.
        if (batch == 3) FlushAndReopen();
    }
    for (const auto& [n, v] : model) {
        Load(n);
        ExpectValues(v);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, SeededTransactions, ::testing::Values(7u, 61u, 2718u),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                             return "Seed" + std::to_string(info.param);
                         });

// --- edge cases ---

TEST_F(Transactions, ARecordCreatedAndDeletedInTheTransactionIsNotSavedAtValidation) {
    std::mt19937 random(3);
    SaveNew(NewValues(random));
    const FileState before = Snapshot();
    StartTransaction(open.db, true, false);
    NewRecord();
    Put(NewValues(random));
    Save();
    ASSERT_EQ(kTemporary, CurrentNumber());
    // One committed record and one temporary.
    EXPECT_EQ(2, RecordCount()) << "counted while the transaction runs";
    gAccessError = 0;
    ASSERT_TRUE(DeleteTableRecord(open.db, 1, kTemporary, true, false));
    ValidateTransaction(open.db, false);
    EXPECT_EQ(1, TransactionOK());
    EXPECT_EQ(1, RecordCount());
    // The entries are compared, not the whole snapshot: a validation is not held to leaving
    // directory and blocks untouched.
    EXPECT_EQ(before.entries, AllIndexEntries());
    CheckIndexesAgainstModel();
}

TEST_F(Transactions, AfterValidationTheCurrentRecordShowsItsRealNumber) {
    std::mt19937 random(4);
    SaveNew(NewValues(random));
    StartTransaction(open.db, true, false);
    const Values v = NewValues(random);
    NewRecord();
    Put(v);
    Save();
    ASSERT_EQ(kTemporary, CurrentNumber());
    ValidateTransaction(open.db, true);
    EXPECT_EQ(1, TransactionOK());
    // Numbers start at 0, so the record saved before the transaction has 0 and the new one
    // receives 1.
    EXPECT_EQ(1, CurrentNumber());
    EXPECT_EQ(1, Record()->fLoaded);
    ExpectValues(v);
    model[1] = v;
    CheckIndexesAgainstModel();
}

TEST_F(Transactions, ACancelDeletesTheCacheFileAndEmptiesTheSelectionOfATableWithNewRecords) {
    std::mt19937 random(5);
    for (int k = 0; k < 3; ++k)
        SaveNew(NewValues(random));
    const FileState before = Snapshot();
    StartTransaction(open.db, true, false);
    SelectAllRecords(*GetOpenDataFile(), 1);
    ASSERT_EQ(3, Record()->fSelectionSize);
    ASSERT_EQ(noErr, OpenTransactionCacheFile());
    int16_t volume = 0;
    int32_t folder = 0;
    // The location and name are taken while the file exists, and noErr below proves that they lead
    // to it. Without that, fnfErr after the cancel could just as well mean a wrong name.
    ASSERT_TRUE(TransactionCacheFileLocation(&volume, &folder));
    uint8_t name[64];
    MakeTransactionCacheFileName(1, name);
    FSSpec spec;
    ASSERT_EQ(noErr, FSMakeFSSpec(volume, folder, name, &spec));
    NewRecord();
    Put(NewValues(random));
    Save();
    ASSERT_EQ(kTemporary, CurrentNumber());
    EXPECT_EQ(4, RecordCount());
    CancelTransaction(open.db, true);
    EXPECT_EQ(fnfErr, FSMakeFSSpec(volume, folder, name, &spec)) << "the file is gone";
    EXPECT_EQ(0, Record()->fSelectionSize);
    // The record with the temporary number is a new record again.
    EXPECT_EQ(kNewRecordNumber, CurrentNumber());
    EXPECT_EQ(1, Record()->fLoaded);
    EXPECT_EQ(1, Record()->fChanged);
    // The counts its save added are taken back.
    EXPECT_EQ(3, RecordCount());
    ExpectAsBefore(before);
}

TEST_F(Transactions, ACancelLoadsACurrentRecordTheTransactionChangedAgainAsCommitted) {
    std::mt19937 random(11);
    SaveNew(NewValues(random));
    StartTransaction(open.db, true, false);
    Load(0);
    SetAlpha(1, "in the transaction");
    SetShort(8, 99);
    Save();
    ASSERT_EQ(0, gSaveError);
    CancelTransaction(open.db, false);
    ASSERT_EQ(0, CurrentNumber());
    // The model was not told of the change made in the transaction, so it still holds the
    // committed values that the buffer must show again.
    ExpectValues(model[0]);
    // A later save replaces the committed keys, not the transaction's.
    SetAlpha(1, "after");
    Save();
    ASSERT_EQ(0, gSaveError);
    model[0].alpha = "after";
    CheckIndexesAgainstModel();
}

TEST_F(Transactions, ACancelledTransactionIsCancelledByItsValidationWith9445) {
    std::mt19937 random(6);
    SaveNew(NewValues(random));
    StartTransaction(open.db, true, false);
    Load(0);
    SetAlpha(1, "changed");
    Save();
    NewRecord();
    Put(NewValues(random));
    Save();
    // One changed and one new record are pending at this point, so the validation has both kinds
    // to discard.
    MarkTransactionCancelled();
    ValidateTransaction(open.db, false);
    EXPECT_EQ(kErrTransactionCancelled, gLastError);
    EXPECT_EQ(0, TransactionOK());
    EXPECT_FALSE(gInTransaction);
    EXPECT_EQ(1, RecordCount());
    CheckIndexesAgainstModel();
    Load(0);
    ExpectValues(model[0]);
}

TEST_F(Transactions, AFailedReplayGivesItsErrorAndTheOtherChangesAreStillApplied) {
    std::mt19937 random(8);
    for (const char* name : {"p", "q", "r"}) {
        Values v = NewValues(random);
        v.alpha = name;
        SaveNew(v);
    }
    StartTransaction(open.db, true, false);
    // Inside the transaction the names change places through a third; replayed in record
    // order each save meets the other's committed name.
    for (const auto& [n, name] :
         std::vector<std::pair<int32_t, std::string>>{{0, "tmp"}, {1, "p"}, {0, "q"}, {2, "s"}}) {
        Load(n);
        SetAlpha(1, name);
        Save();
        ASSERT_EQ(0, gSaveError) << name;
    }
    ValidateTransaction(open.db, false);
    EXPECT_EQ(0, TransactionOK());
    EXPECT_EQ(kErrDuplicateValue, gLastError);
    EXPECT_FALSE(gInTransaction);
    // Committed are p, q, r and the transaction ends with q, p, s. Record 0 cannot take q while
    // record 1 holds it, nor record 1 take p while record 0 does; record 2 takes s. What remains
    // is p, q, s.
    model[2].alpha = "s";
    CheckIndexesAgainstModel();
}

TEST_F(Transactions, AReplayThatFailsWithoutAnErrorGives9444) {
    std::mt19937 random(9);
    SaveNew(NewValues(random));
    StartTransaction(open.db, true, false);
    gAccessError = 0;
    ASSERT_TRUE(DeleteTableRecord(open.db, 1, 0, true, false));
    // A command error still pending keeps the replayed deletion from running.
    gAccessError = 1;
    ValidateTransaction(open.db, false);
    // Cleared before the checks, so that the error set for the replay does not reach them.
    gAccessError = 0;
    EXPECT_EQ(0, TransactionOK());
    EXPECT_EQ(kErrTransactionIncomplete, gLastError);
    EXPECT_EQ(1, RecordCount());
    CheckIndexesAgainstModel();
}

TEST_F(Transactions, PushedTableStatesComeBackWithTheirBuffers) {
    std::mt19937 random(10);
    SaveNew(NewValues(random));
    Load(0);
    Handle buffer = Buffer();
    PushTableStates(open.db, true);
    EXPECT_EQ(kNoCurrentRecord, CurrentNumber());
    EXPECT_EQ(0, Record()->fLoaded);
    PushTableStates(open.db, false);
    const int16_t pushed = GetCurrentTableState(1)->fStateStackCount;
    EXPECT_EQ(2, pushed);
    // The pops undo the pushes in reverse order, each with the flag its push had.
    PopTableStates(open.db, false);
    PopTableStates(open.db, true);
    EXPECT_EQ(0, CurrentNumber());
    EXPECT_EQ(1, Record()->fLoaded);
    // The same handle, not an equal copy: the buffer went onto the stack with the state and came
    // back with it.
    EXPECT_EQ(buffer, Buffer());
    const int16_t count = GetCurrentTableState(1)->fStateStackCount;
    const uint32_t stack = GetCurrentTableState(1)->fStateStack;
    EXPECT_EQ(0, count);
    EXPECT_EQ(0u, stack) << "an empty stack is freed";
    ExpectValues(model[0]);
}

} // namespace
