// The access layer's least state: table-state arrays and security tokens.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include "ByValue.h"
#include "access/AccessProcessState.h"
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

TEST(AccessProcessStateTest, ATokenIsCounted) {
    auto* token = new VSecurityToken_Kz(5, nullptr);
    token->Retain();
    EXPECT_EQ(2, token->GetRefCount());
    token->Release();
    token->Release();
}

} // namespace
