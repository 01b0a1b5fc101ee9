// The application's resources hold the syntax table that the build compiled: the offset table
// of every command number followed by the blocks of the commands listed, which the load accepts;
// a command that no listing names has no block.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include "LanguageTestSupport.h"
#include "language/SyntaxTable.h"

namespace {

using SyntaxTableResourceTest = kztest::LanguageTest;

TEST_F(SyntaxTableResourceTest, TheApplicationHoldsTheSyntaxTable) {
    Handle table = GetResource(kSyntaxTableType, 0);
    ASSERT_NE(table, nullptr);
    ASSERT_GE(GetHandleSize(table), 4 * 2066);
    ForgetSyntaxTable();
    EXPECT_TRUE(LoadSyntaxTable());
    EXPECT_FALSE(SyntaxTableRefused());
    SyntaxBlock block;
    EXPECT_FALSE(FindSyntaxBlock(0, &block));
    ForgetSyntaxTable();
}

} // namespace
