// The bevel description's format: its fields in order, the fields a short format leaves as
// they were, the validity that comes with the menu-mode field, the styles that cannot be
// clicked and the part a point lies in.
#include <gtest/gtest.h>

#include <kzmac/Test.h>

#include <string>

#include "PascalStrings.h"
#include "looks/descriptions/VI_BevelInfoBlock.h"
#include "shell/globals/StartupValues.h"

namespace {

using kztest::PascalText;
using kztest::PStr;

class BevelInfoBlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        kzplat::ResetForTest();
        ResetStartupValues();
        gSeparatorStrings[0][0] = 1;
        gSeparatorStrings[0][1] = ';';
    }
    void TearDown() override { ResetStartupValues(); }
};

TEST_F(BevelInfoBlockTest, ACompleteFormatFillsEveryField) {
    VI_BevelInfoBlock block;
    block.fUnderlineWhenActive = 7;
    block.ParseFormat(PStr("OK;?128;;3;1;1;8;10;10;0;0"));
    EXPECT_EQ("OK", PascalText(block.fTitleText));
    EXPECT_EQ("?128", PascalText(block.fPictureRef));
    EXPECT_EQ("", PascalText(block.fBackgroundRef));
    EXPECT_EQ(3, block.fTitlePlacement);
    EXPECT_EQ(1, block.fShowTitle);
    EXPECT_EQ(1, block.fShowPicture);
    EXPECT_EQ(8, block.fStyleCode);
    EXPECT_EQ(10, block.fMarginH);
    EXPECT_EQ(10, block.fMarginV);
    EXPECT_EQ(0, block.fPressedOffset);
    EXPECT_EQ(0, block.fMenuMode);
    EXPECT_TRUE(block.fValid);
    EXPECT_EQ(7, block.fUnderlineWhenActive); // ten separators: the underline flag is kept

    block.ParseFormat(PStr("OK;?128;;3;1;1;8;10;10;0;2;1"));
    EXPECT_EQ(2, block.fMenuMode);
    EXPECT_EQ(1, block.fUnderlineWhenActive);
}

TEST_F(BevelInfoBlockTest, AShortFormatLeavesTheRestAsItWas) {
    struct Case {
        const char* format;
        bool valid;
        int16_t style;
        int16_t offset;
        const char* title;
    };
    const Case cases[] = {
        {"Title;", false, 1, 0, "Title"},
        {"", false, 1, 0, ""},
        {"no separator", false, 1, 0, ""},
        {"a;b;c;1;1;1;5;1;1;-5", false, 5, 0, "a"},     // nine separators: the offset is not read
        {"a;b;c;1;1;1;5;1;1;-5;", true, 5, -5, "a"},    // ten: valid, menu mode empty
        {"a;b;c;1;1;1;5;1;1;1-0;3", true, 5, -10, "a"}, // every minus flips the sign
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        VI_BevelInfoBlock block;
        block.ParseFormat(PStr(c.format));
        EXPECT_EQ(c.valid, block.fValid != 0);
        EXPECT_EQ(c.style, block.fStyleCode);
        EXPECT_EQ(c.offset, block.fPressedOffset);
        EXPECT_EQ(c.title, PascalText(block.fTitleText));
    }
    // A further separator after the menu mode keeps the underline flag.
    VI_BevelInfoBlock block;
    block.fUnderlineWhenActive = 4;
    block.ParseFormat(PStr("a;b;c;1;1;1;5;1;1;0;2;1;9"));
    EXPECT_EQ(2, block.fMenuMode);
    EXPECT_EQ(4, block.fUnderlineWhenActive);
}

// Without a separator string (its resource item missing) nothing past the text is read; a
// separator of several bytes and a format made only of separators read within the text.
TEST_F(BevelInfoBlockTest, SeparatorsOfAnyLengthReadWithinTheText) {
    gSeparatorStrings[0][0] = 0;
    VI_BevelInfoBlock none;
    none.ParseFormat(PStr("OK;?128;;3;1;1;8;10;10;0;0"));
    EXPECT_FALSE(none.fValid);
    EXPECT_EQ(kBevelStylePlain, none.fStyleCode);
    EXPECT_EQ("", PascalText(none.fTitleText));

    gSeparatorStrings[0][0] = 2;
    gSeparatorStrings[0][1] = '|';
    gSeparatorStrings[0][2] = '|';
    VI_BevelInfoBlock twoBytes;
    twoBytes.ParseFormat(PStr("OK||:7||||5||1||1||8||3||4||-2||2||1|"));
    EXPECT_TRUE(twoBytes.fValid);
    EXPECT_EQ("OK", PascalText(twoBytes.fTitleText));
    EXPECT_EQ(":7", PascalText(twoBytes.fPictureRef));
    EXPECT_EQ(5, twoBytes.fTitlePlacement);
    EXPECT_EQ(8, twoBytes.fStyleCode);
    EXPECT_EQ(3, twoBytes.fMarginH);
    EXPECT_EQ(4, twoBytes.fMarginV);
    EXPECT_EQ(-2, twoBytes.fPressedOffset);
    EXPECT_EQ(2, twoBytes.fMenuMode);
    EXPECT_EQ(1, twoBytes.fUnderlineWhenActive); // a lone "|" is no separator

    gSeparatorStrings[0][0] = 1;
    VI_BevelInfoBlock separators;
    separators.ParseFormat(PStr(std::string(255, '|')));
    EXPECT_TRUE(separators.fValid);
    EXPECT_EQ(0, separators.fStyleCode);
    EXPECT_EQ(0, separators.fMenuMode);
    EXPECT_EQ(0, separators.fUnderlineWhenActive);
    EXPECT_EQ("", PascalText(separators.fTitleText));
}

TEST_F(BevelInfoBlockTest, SomeStylesCannotBeClicked) {
    for (int16_t style : {0, 1, 2, 3, 4, 8, 1970, 1972, 2001, 2010}) {
        VI_BevelInfoBlock block;
        block.fStyleCode = style;
        EXPECT_TRUE(block.IsTrackableStyle()) << style;
    }
    for (int16_t style : {1966, 1967, 1971, 2000, 2002, 2011}) {
        VI_BevelInfoBlock block;
        block.fStyleCode = style;
        EXPECT_FALSE(block.IsTrackableStyle()) << style;
    }
}

TEST_F(BevelInfoBlockTest, TheMenuModeChoosesThePartHit) {
    VI_BevelInfoBlock block;
    block.fButtonPartBounds = Rect{0, 0, 20, 80};
    block.fArrowPartBounds = Rect{5, 70, 15, 78}; // 8 wide: hit within 2 pixels around it
    struct Case {
        int16_t mode;
        Point point; // v, h
        int16_t part;
    };
    const Case cases[] = {
        {0, {10, 10}, 1}, {0, {10, 90}, 0}, {1, {10, 10}, 2}, {1, {50, 500}, 2}, {2, {10, 72}, 2},
        {2, {3, 68}, 2},  {2, {10, 10}, 0}, {2, {2, 72}, 0},  {7, {10, 10}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.point.h));
        block.fMenuMode = c.mode;
        EXPECT_EQ(c.part, block.HitTest(c.point));
    }
    block.fMenuMode = 2;
    block.fArrowPartBounds = Rect{5, 60, 15, 78}; // wide: no slop
    EXPECT_EQ(0, block.HitTest(Point{3, 62}));
    EXPECT_EQ(2, block.HitTest(Point{5, 62}));
}

} // namespace
