// The application's resources hold the syntax table that the build compiled: the offset table
// of every command number, and blocks for the commands that have a listing, which the table's
// load accepts.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include "LanguageTestSupport.h"
#include "language/SyntaxTable.h"

namespace {

constexpr ResType kSyntaxTableType = 0x53594E54; // 'SYNT'

using SyntaxTableResourceTest = kztest::LanguageTest;

TEST_F(SyntaxTableResourceTest, TheApplicationHoldsTheSyntaxTable) {
    Handle table = GetResource(kSyntaxTableType, 0);
    ASSERT_NE(table, nullptr);
    ASSERT_GE(GetHandleSize(table), 4 * 2066);
    ForgetSyntaxTable();
    ASSERT_TRUE(LoadSyntaxTable());
    EXPECT_FALSE(SyntaxTableRefused());
    // The compression commands: a BLOB, then an optional number or up to three variables.
    const struct {
        int32_t command;
        int16_t states;
    } listed[] = {{534, 3}, {535, 2}, {536, 5}};
    for (const auto& row : listed) {
        SyntaxBlock block;
        ASSERT_TRUE(FindSyntaxBlock(row.command, &block)) << row.command;
        EXPECT_EQ(block.stateCount, row.states) << row.command;
        EXPECT_EQ(SyntaxStateAt(block, 1).kind, 18) << row.command;
        EXPECT_EQ(SyntaxStateAt(block, row.states).kind, 0) << row.command;
    }
    SyntaxBlock none;
    EXPECT_FALSE(FindSyntaxBlock(0, &none));
    ForgetSyntaxTable();
}

} // namespace
