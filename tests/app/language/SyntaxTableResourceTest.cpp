// The application's resources hold the syntax table that the build compiled: the offset table
// of every command number, each block it names inside the resource.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/StoredFields.h>

#include "LanguageTestSupport.h"

namespace {

constexpr ResType kSyntaxTableType = 0x53594E54; // 'SYNT'

using SyntaxTableResourceTest = kztest::LanguageTest;

TEST_F(SyntaxTableResourceTest, TheApplicationHoldsTheSyntaxTable) {
    Handle table = GetResource(kSyntaxTableType, 0);
    ASSERT_NE(table, nullptr);
    const int32_t size = GetHandleSize(table);
    ASSERT_GE(size, 4 * 2066);
    const auto* bytes = reinterpret_cast<const uint8_t*>(*table);
    for (int32_t n = 0; n < 2066; ++n) {
        const int32_t offset = LoadS32BE(bytes + 4 * n);
        EXPECT_TRUE(offset == 0 || (offset >= 4 * 2066 && offset + 4 <= size)) << n;
    }
}

} // namespace
