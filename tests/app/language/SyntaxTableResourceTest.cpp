// The application's resources hold the syntax table that the build compiled from the listings:
// the offset table of every command number, then the blocks of the commands listed; it passes
// the load's checks, and a number that no listing names has no block.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include "LanguageTestSupport.h"
#include "language/SyntaxTable.h"

namespace {

using SyntaxTableResourceTest = kztest::LanguageTest;

TEST_F(SyntaxTableResourceTest, TheApplicationHoldsTheSyntaxTable) {
    Handle table = GetResource(kSyntaxTableType, kSyntaxTableId);
    ASSERT_NE(table, nullptr);
    ASSERT_GE(GetHandleSize(table), 4 * 2066);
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

} // namespace
