// The application's resources hold the syntax table that the build compiled: the offset table
// of every command number, no command with a block yet.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <algorithm>

#include "LanguageTestSupport.h"

namespace {

constexpr ResType kSyntaxTableType = 0x53594E54; // 'SYNT'

using SyntaxTableResourceTest = kztest::LanguageTest;

TEST_F(SyntaxTableResourceTest, TheApplicationHoldsTheSyntaxTable) {
    Handle table = GetResource(kSyntaxTableType, 0);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(GetHandleSize(table), 4 * 2066);
    EXPECT_TRUE(std::all_of(*table, *table + GetHandleSize(table), [](char b) { return b == 0; }));
}

} // namespace
