/*
 * Checks how a VFileFilter holds its kinds, creators and name, building each filter on the stack
 * and reading it back through its getters. Positions count from 1, and a filter built with kind 0
 * starts with no kinds.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "toolbox/core/VUniString.h"
#include "toolbox/system/VFileFilter.h"

namespace {

TEST(FileFilterTest, KindGivenAtConstructionIsTheMainKindAndTheFirstKind) {
    struct Case {
        OSType kind;
        OSType creator;
        int32_t count;
    };
    const Case cases[] = {{0, 0, 0}, {0x54455854, 0x4B7A3036, 1}, {kAnyFileKind, 0, 1}};
    for (const Case& c : cases) {
        VFileFilter filter("Texts", c.kind, c.creator);
        EXPECT_EQ(filter.GetMainKind(), c.kind);
        ASSERT_EQ(filter.CountKinds(), c.count);
        if (c.count == 1) {
            EXPECT_EQ(filter.GetKindAt(1), c.kind);
            EXPECT_EQ(filter.GetCreatorAt(1), c.creator);
        }
        // Position 2 lies past the end in each case, and reading it gives 0.
        EXPECT_EQ(filter.GetKindAt(2), 0u);
    }
}

TEST(FileFilterTest, AddedKindsKeepTheirOrderAndCreatorsAndTheMainKindStays) {
    VFileFilter filter;
    EXPECT_EQ(filter.AddKind(0x41414141, 1), 0);
    EXPECT_EQ(filter.AddKind(0x42424242, 2), 0);
    // The first AddKind supplies the main kind, and the second leaves it alone.
    EXPECT_EQ(filter.GetMainKind(), 0x41414141u);
    ASSERT_EQ(filter.CountKinds(), 2);
    EXPECT_EQ(filter.GetKindAt(2), 0x42424242u);
    EXPECT_EQ(filter.GetCreatorAt(2), 2u);
}

TEST(FileFilterTest, NameIsCutToSixtyThreeCharacters) {
    // A name exactly at the limit passes whole, while 80 characters come back as 63.
    const int32_t lengths[] = {0, 4, kFileFilterNameChars, 80};
    for (int32_t length : lengths) {
        VText text;
        for (int32_t i = 0; i < length; ++i)
            text.AppendUniChar('n');
        VFileFilter filter(text, 0, 0);
        EXPECT_EQ(filter.GetName().GetLength(), std::min(length, kFileFilterNameChars));
    }
}

} // namespace
