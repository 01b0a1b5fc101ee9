// The access layer's least state: table-state arrays and security tokens.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include "ByValue.h"
#include "access/AccessProcessState.h"
#include "storage/RecordServices.h"
#include "storage/StorageServices.h"
#include "toolbox/core/StoredFields.h"

namespace {

TEST(AccessProcessStateTest, AStateStartsWithNoRecordAndIsFreedWithWhatItHolds) {
    const size_t bytes = kzplat::ArenaBytesInUse();
    ProcessTableState* state = NewProcessTableState(nullptr, 1);
    ASSERT_NE(nullptr, state);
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
    states[1] = state;
    gCurrentTableStates = states;
    InstallAccessStorageServices();
    StorageTableState seen;
    ASSERT_TRUE(StorageAccessServices().CurrentTableState(2, &seen));
    ASSERT_NE(nullptr, seen.fTemporaryRecords);
    Store32Native(seen.fTemporaryRecords, 4);
    EXPECT_EQ(4, kztest::ByValue(state->fTemporaryRecords));
    EXPECT_EQ(4, StorageProcessServices().TransactionRecordCounter(2));
    EXPECT_EQ(-1, StorageProcessServices().TransactionRecordCounter(3));
    EXPECT_FALSE(StorageAccessServices().MayCreateRecords(2));
    RemoveAccessStorageServices();
    gCurrentTableStates = nullptr;
    DisposeProcessTableStates(states);
}

TEST(AccessProcessStateTest, ATokenIsCounted) {
    auto* token = new VSecurityToken_Kz(5, nullptr);
    token->Retain();
    EXPECT_EQ(2, token->GetRefCount());
    token->Release();
    token->Release();
}

} // namespace
