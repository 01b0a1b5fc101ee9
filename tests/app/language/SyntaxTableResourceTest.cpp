// The application's resources hold the syntax table that the build compiled from the listings:
// the offset table of every command number, then the blocks of the commands listed; it passes
// the load's checks, every offset is 0 (no block) or inside the resource, and a number that no
// listing names has no block.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/StoredFields.h>
#include <kzmac/Test.h>

#include <cstdint>

#include "LanguageTestSupport.h"
#include "language/SyntaxTable.h"

namespace {

using SyntaxTableResourceTest = kztest::LanguageTest;

TEST_F(SyntaxTableResourceTest, TheApplicationHoldsTheSyntaxTable) {
    Handle table = GetResource(kSyntaxTableType, kSyntaxTableId);
    ASSERT_NE(table, nullptr);
    ASSERT_GE(GetHandleSize(table), 4 * 2066);
    // The BLOB commands have their blocks; numbers no listing names have none.
    const auto offsetOf = [&](int32_t command) { return LoadU32BE(*table + 4 * command); };
    for (int32_t command :
         {525, 526, 532, 533, 534, 535, 536, 548, 555, 556, 557, 558, 560, 605, 606})
        EXPECT_NE(offsetOf(command), 0u) << command;
    EXPECT_EQ(offsetOf(2049), 0u);
    const auto* bytes = reinterpret_cast<const uint8_t*>(*table);
    for (int32_t n = 0; n < 2066; ++n) {
        const uint32_t offset = uint32_t(bytes[4 * n]) << 24 | uint32_t(bytes[4 * n + 1]) << 16 |
                                uint32_t(bytes[4 * n + 2]) << 8 | bytes[4 * n + 3];
        EXPECT_TRUE(offset == 0 || (offset >= 4 * 2066 && offset < uint32_t(GetHandleSize(table))))
            << n;
    }
    ForgetSyntaxTable();
    EXPECT_TRUE(LoadSyntaxTable());
    EXPECT_FALSE(SyntaxTableRefused());
    // Rounding to places: a number, a number and the end of the list.
    SyntaxBlock block;
    ASSERT_TRUE(FindSyntaxBlock(94, &block));
    EXPECT_EQ(3, block.stateCount);
    EXPECT_EQ(1, SyntaxStateAt(block, 1).kind);
    EXPECT_EQ(0, SyntaxStateAt(block, 3).kind);
    // No command has the number 5, nor 0.
    EXPECT_FALSE(FindSyntaxBlock(5, &block));
    EXPECT_FALSE(FindSyntaxBlock(0, &block));
    ForgetSyntaxTable();
}

// A load that finds no memory for its copy fails that use only: the next use loads the table.
TEST_F(SyntaxTableResourceTest, ALoadShortOfMemoryIsTriedAgainAtTheNextUse) {
    ForgetSyntaxTable();
    kzplat::SetMemoryBudget(kzplat::ArenaBytesInUse());
    SyntaxBlock block;
    EXPECT_FALSE(FindSyntaxBlock(94, &block));
    kzplat::SetMemoryBudget(0);
    EXPECT_FALSE(SyntaxTableRefused());
    EXPECT_TRUE(FindSyntaxBlock(94, &block));
    ForgetSyntaxTable();
}

} // namespace
