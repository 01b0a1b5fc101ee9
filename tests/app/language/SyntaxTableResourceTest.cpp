// The application's resources hold the syntax table that the build compiled: the offset table
// of every command number, each offset 0 (no block) or inside the resource.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <cstdint>

#include "LanguageTestSupport.h"

namespace {

constexpr ResType kSyntaxTableType = 0x53594E54; // 'SYNT'

using SyntaxTableResourceTest = kztest::LanguageTest;

TEST_F(SyntaxTableResourceTest, TheApplicationHoldsTheSyntaxTable) {
    Handle table = GetResource(kSyntaxTableType, 0);
    ASSERT_NE(table, nullptr);
    ASSERT_GE(GetHandleSize(table), 4 * 2066);
    const auto* bytes = reinterpret_cast<const uint8_t*>(*table);
    for (int32_t n = 0; n < 2066; ++n) {
        const uint32_t offset = uint32_t(bytes[4 * n]) << 24 | uint32_t(bytes[4 * n + 1]) << 16 |
                                uint32_t(bytes[4 * n + 2]) << 8 | bytes[4 * n + 3];
        EXPECT_TRUE(offset == 0 || (offset >= 4 * 2066 && offset < uint32_t(GetHandleSize(table))))
            << n;
    }
}

} // namespace
