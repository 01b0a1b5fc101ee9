// The application's resources hold the syntax table that the build compiled: the offset table
// of every command number, the blocks of the listed commands.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/StoredFields.h>

#include <algorithm>

#include "LanguageTestSupport.h"

namespace {

constexpr ResType kSyntaxTableType = 0x53594E54; // 'SYNT'

using SyntaxTableResourceTest = kztest::LanguageTest;

TEST_F(SyntaxTableResourceTest, TheApplicationHoldsTheSyntaxTable) {
    Handle table = GetResource(kSyntaxTableType, 0);
    ASSERT_NE(table, nullptr);
    ASSERT_GE(GetHandleSize(table), 4 * 2066);
    // The BLOB commands have their blocks; numbers no listing names have none.
    const auto offsetOf = [&](int32_t command) { return LoadU32BE(*table + 4 * command); };
    for (int32_t command : {525, 526, 532, 533, 548, 555, 556, 557, 558, 560, 605, 606})
        EXPECT_NE(offsetOf(command), 0u) << command;
    EXPECT_EQ(offsetOf(2049), 0u);
}

} // namespace
