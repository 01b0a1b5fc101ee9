// The access layer's least state: table-state arrays and security tokens.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include "access/AccessProcessState.h"

namespace {

TEST(AccessProcessStateTest, TableStatesAreMadeForTheTablesAfterOneAndFreedWithTheArray) {
    const size_t bytes = kzplat::ArenaBytesInUse();
    ProcessTableStateArray* states = NewProcessTableStateArray();
    ASSERT_NE(nullptr, states);
    EXPECT_EQ(kProcessTableStateCount * 4, GetPtrSize(reinterpret_cast<Ptr>(states)));
    ASSERT_TRUE(AllocProcessTableStates(states, 2, 5));
    EXPECT_EQ(nullptr, states[0].get());
    EXPECT_EQ(nullptr, states[1].get());
    for (int i = 2; i < 5; ++i)
        ASSERT_NE(nullptr, states[i].get());
    EXPECT_EQ(nullptr, states[5].get());
    ProcessTableState* kept = states[3].get();
    ASSERT_TRUE(AllocProcessTableStates(states, 0, 5)); // existing states stay
    EXPECT_EQ(kept, states[3].get());
    EXPECT_NE(nullptr, states[0].get());
    EXPECT_TRUE(AllocProcessTableStates(states, 0, 1000)); // at most 255 tables
    EXPECT_NE(nullptr, states[254].get());
    DisposeProcessTableStates(states);
    EXPECT_EQ(bytes, kzplat::ArenaBytesInUse());
    EXPECT_FALSE(AllocProcessTableStates(nullptr, 0, 3));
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
