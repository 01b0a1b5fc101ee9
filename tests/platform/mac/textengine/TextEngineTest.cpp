/*
 * Starts and ends the text engine and checks, through the kzplat queries, whether it counts as
 * started and which default fonts it holds. That state belongs to no object and outlives a test
 * body, so each test here leaves the engine ended for the next one.
 */
#include <gtest/gtest.h>
#include <kzmac/MacTextEditor.h>
#include <kzmac/Test.h>

namespace {

TEST(TextEngine, StartKeepsTheDefaultFontsAndEndForgetsThem) {
    EXPECT_FALSE(kzplat::IsTextEngineStarted());
    const TXNMacOSPreferredFontDescription fonts[2] = {{0, -1, 0xFFFFFFFD, 255},
                                                       {3, 12 << 16, 0, 0}};
    ASSERT_EQ(TXNInitTextension(fonts, 2, 0), noErr);
    EXPECT_TRUE(kzplat::IsTextEngineStarted());
    auto kept = kzplat::TextEngineDefaultFonts();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].pointSize, -1);
    EXPECT_EQ(kept[0].encoding, 0xFFFFFFFDu);
    EXPECT_EQ(kept[0].fontStyle, 255);
    EXPECT_EQ(kept[1].fontID, 3u);
    // A second start replaces the fonts.
    ASSERT_EQ(TXNInitTextension(nullptr, 0, 0), noErr);
    EXPECT_TRUE(kzplat::TextEngineDefaultFonts().empty());
    TXNTerminateTextension();
    EXPECT_FALSE(kzplat::IsTextEngineStarted());
    TXNTerminateTextension(); // not started: nothing
    EXPECT_FALSE(kzplat::IsTextEngineStarted());
}

TEST(TextEngine, CountedFontsWithoutFontsAreRefused) {
    // A count of 1 with a null array is refused, while a null array with a count of 0 starts the
    // engine with no default fonts.
    EXPECT_EQ(TXNInitTextension(nullptr, 1, 0), paramErr);
    EXPECT_FALSE(kzplat::IsTextEngineStarted());
}

TEST(TextEngine, ResetEndsTheEngine) {
    ASSERT_EQ(TXNInitTextension(nullptr, 0, 0), noErr);
    kzplat::ResetForTest();
    EXPECT_FALSE(kzplat::IsTextEngineStarted());
}

} // namespace
