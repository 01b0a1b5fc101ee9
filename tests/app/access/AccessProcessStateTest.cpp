// The access layer's least state: table-state arrays and security tokens.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include "ByValue.h"
#include "access/AccessProcessState.h"
#include "storage/DataFile.h"
#include "storage/Records.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/StoredFields.h"

namespace {

// A new state is checked through its fields and then disposed. The arena's byte count from before
// must return, which shows that what the state holds was freed with it.
TEST(AccessProcessStateTest, AStateStartsWithNoRecordAndIsFreedWithWhatItHolds) {
    const size_t bytes = kzplat::ArenaBytesInUse();
    ProcessTableState* state = NewProcessTableState(nullptr, 1);
    ASSERT_NE(nullptr, state);
    // The current record is read by its byte offset in the state, in native byte order; -1 means
    // there is none.
    EXPECT_EQ(-1,
              LoadS32Native(reinterpret_cast<const uint8_t*>(state) + kTableStateCurrentRecord));
    EXPECT_EQ(0, reinterpret_cast<const uint8_t*>(state)[kTableStateReadOnly]);
    EXPECT_EQ(-1, kztest::ByValue(state->fLeadingRun));
    EXPECT_EQ(-1, kztest::ByValue(state->fRecord.fImageSize));
    EXPECT_EQ(1, state->fReadAheadAllowed);
    EXPECT_EQ(9000, kztest::ByValue(state->fTableValues[0]));
    EXPECT_NE(0u, kztest::ByValue(state->fSelection));
    EXPECT_EQ(0u, kztest::ByValue(state->fFieldInfo)); // no table is known
    DisposeProcessTableState(state);
    EXPECT_EQ(bytes, kzplat::ArenaBytesInUse());
    // Both disposal functions must accept null and do nothing.
    DisposeProcessTableState(nullptr);
    DisposeProcessTableStates(nullptr);
}

// The engine reads and counts a table's temporary record numbers in the state itself, and
// without a security manager no record may be created.
TEST(AccessProcessStateTest, TheEngineSeesTheStatesTemporaryRecordsAndCreatingFailsClosed) {
    ProcessTableStateArray* states = NewProcessTableStateArray();
    ASSERT_NE(nullptr, states);
    ProcessTableState* state = NewProcessTableState(nullptr, 2);
    ASSERT_NE(nullptr, state);
    // The array starts at zero while table numbers start at one, so table 2 has its state at index
    // 1.
    states[1] = state;
    gCurrentTableStates = states;
    InstallAccessStorageServices();
    StorageTableState seen;
    ASSERT_TRUE(StorageAccessServices().CurrentTableState(2, &seen));
    ASSERT_NE(nullptr, seen.fTemporaryRecords);
    // The pointer leads into the state itself: the 4 written through it shows up in the state's
    // own field and in the engine's counter.
    Store32Native(seen.fTemporaryRecords, 4);
    EXPECT_EQ(4, kztest::ByValue(state->fTemporaryRecords));
    EXPECT_EQ(4, StorageProcessServices().TransactionRecordCounter(2));
    // Table 3 has no state, and the counter reports that as -1, which differs from a state with
    // zero records.
    EXPECT_EQ(-1, StorageProcessServices().TransactionRecordCounter(3));
    EXPECT_FALSE(StorageAccessServices().MayCreateRecords(2));
    RemoveAccessStorageServices();
    // The global pointer is cleared before the array is freed, so it does not keep pointing at
    // freed memory.
    gCurrentTableStates = nullptr;
    DisposeProcessTableStates(states);
}

// A process's table lock gives back its count only while it is the last one taken and its
// second byte is clear; its record locks go in every table, another process's stay.
TEST(AccessProcessStateTest, AProcessReleasesItsTableAndRecordLocks) {
    // Lock numbers count from zero, so the last lock taken has the number counter - 1. Number 2
    // with counter 3 brings the counter down to 2; numbers 1 and 3 leave it at 3.
    struct Case {
        const char* what;
        uint8_t flag, second;
        int32_t number;
        int16_t counter, counterAfter;
    } cases[] = {
        {"the last lock taken", 1, 0, 2, 3, 2},
        {"the only lock", 1, 0, 0, 1, 0},
        {"a lock taken before another", 1, 0, 1, 3, 3},
        {"no lock", 0, 0, 2, 3, 3},
        {"the second byte set", 1, 1, 2, 3, 3},
        {"a number past the counter", 1, 0, 3, 3, 3},
    };
    // Two process numbers, so that each release can be seen to spare the other's locks.
    constexpr int16_t kMine = 4, kOther = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataFileContext db;
        // The database has two tables. Table 1 carries the case's lock; table 2 has a state whose
        // lock fields are left as created.
        db.fTableList = NewTableList(2);
        ASSERT_NE(nullptr, db.fTableList);
        ProcessTableStateArray* states = NewProcessTableStateArray();
        ASSERT_NE(nullptr, states);
        for (int16_t t = 1; t <= 2; ++t)
            states[t - 1].set(NewProcessTableState(&db, t));
        ProcessTableState* state = states[0].get();
        state->fTableLockFlag = c.flag;
        state->fTableLockSecond = c.second;
        state->fTableLockNumber = c.number;
        GetTableEntry(db.fTableList, 1)->fLockCounter = c.counter;
        ASSERT_TRUE(SetRecordLockEntry(1, 3, kMine));
        ASSERT_TRUE(SetRecordLockEntry(1, 4, kOther));
        // The holder is stored with a negative sign here, and releasing process 4 must clear this
        // entry as well as the positive one.
        ASSERT_TRUE(SetRecordLockEntry(2, 1000, -kMine));
        ASSERT_TRUE(SetRecordLockEntry(3, 5, kMine)); // a table the database does not have

        ReleaseProcessLocks(db, states, kMine);
        EXPECT_EQ(c.counterAfter, GetTableEntry(db.fTableList, 1)->fLockCounter);
        // The database is marked as changed exactly when the counter moved.
        EXPECT_EQ(c.counterAfter != c.counter, db.fLockTablesChanged);
        EXPECT_EQ(0, GetTableEntry(db.fTableList, 2)->fLockCounter);
        EXPECT_EQ(0, GetRecordLockHolder(1, 3));
        EXPECT_EQ(kOther, GetRecordLockHolder(1, 4));
        EXPECT_EQ(0, GetRecordLockHolder(2, 1000));
        // Table 3 is outside the list of two tables, so its entry stays although the same process
        // holds it.
        EXPECT_EQ(kMine, GetRecordLockHolder(3, 5));

        // Without table states only the record locks go.
        ASSERT_TRUE(SetRecordLockEntry(2, 7, kOther));
        // This releases the other process's entries in both tables, while table 1's counter stays
        // as the first release left it.
        ReleaseProcessLocks(db, nullptr, kOther);
        EXPECT_EQ(0, GetRecordLockHolder(1, 4));
        EXPECT_EQ(0, GetRecordLockHolder(2, 7));
        EXPECT_EQ(c.counterAfter, GetTableEntry(db.fTableList, 1)->fLockCounter);
        DisposeProcessTableStates(states, kMine);
        DisposeHandle(db.fTableList);
        // The entry for table 3 outlived both releases and would otherwise carry over into the
        // next case.
        ResetRecordLocks();
    }
}

// A new token starts with a count of one, so Retain makes two. Two releases then balance the
// creation and the Retain, and the token must not be used after the second.
TEST(AccessProcessStateTest, ATokenIsCounted) {
    auto* token = new VSecurityToken_Kz(5, nullptr);
    token->Retain();
    EXPECT_EQ(2, token->GetRefCount());
    token->Release();
    token->Release();
}

} // namespace
