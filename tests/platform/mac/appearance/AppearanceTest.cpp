#include <gtest/gtest.h>
#include <kzmac/Appearance.h>
#include <kzmac/QDPorts.h>

namespace {

bool Same(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

TEST(Appearance, TheThemeHasItsFixedBrushesAndTextColours) {
    struct Case {
        bool brush;
        int16_t id;
        RGBColor expected;
    } const cases[] = {
        {true, kThemeBrushSecondaryHighlightColor, {0xD4D4, 0xD4D4, 0xD4D4}},
        {true, kThemeBrushBlack, {0, 0, 0}},
        {true, kThemeBrushWhite, {0xFFFF, 0xFFFF, 0xFFFF}},
        {true, kThemeBrushAlternatePrimaryHighlightColor, {0x3838, 0x7575, 0xD7D7}},
        {false, kThemeTextColorDialogActive, {0, 0, 0}},
        {false, kThemeTextColorDialogInactive, {0x7F7F, 0x7F7F, 0x7F7F}},
    };
    for (const Case& c : cases) {
        for (int16_t depth : {1, 8, 32}) {
            RGBColor got{1, 2, 3};
            const OSStatus err = c.brush ? GetThemeBrushAsColor(c.id, depth, true, &got)
                                         : GetThemeTextColor(c.id, depth, true, &got);
            EXPECT_EQ(err, noErr) << c.id;
            EXPECT_TRUE(Same(got, c.expected)) << c.id << " at depth " << depth;
        }
    }
}

TEST(Appearance, ThePrimaryHighlightFollowsTheUsersHighlightColour) {
    RGBColor got{};
    ASSERT_EQ(GetThemeBrushAsColor(kThemeBrushPrimaryHighlightColor, 32, true, &got), noErr);
    EXPECT_TRUE(Same(got, RGBColor{0xB5B5, 0xD5D5, 0xFFFF}));
    const RGBColor mine{0x1111, 0x2222, 0x3333};
    LMSetHiliteRGB(&mine);
    ASSERT_EQ(GetThemeBrushAsColor(kThemeBrushPrimaryHighlightColor, 32, true, &got), noErr);
    EXPECT_TRUE(Same(got, mine));
}

TEST(Appearance, UnknownColoursAreRefusedAndLeaveTheAnswerAlone) {
    RGBColor got{1, 2, 3};
    EXPECT_EQ(GetThemeBrushAsColor(1234, 32, true, &got), kThemeUnknownColorErr);
    EXPECT_EQ(GetThemeTextColor(999, 32, true, &got), kThemeUnknownColorErr);
    EXPECT_TRUE(Same(got, RGBColor{1, 2, 3}));
    EXPECT_EQ(GetThemeTextColor(kThemeTextColorDialogActive, 32, true, nullptr), noErr);
}

} // namespace
