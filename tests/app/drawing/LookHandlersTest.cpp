/*
 * Exercises the table of look handlers and the colours its entries give. Most tests use a fixture
 * that creates the table before each test and disposes of it afterwards; the first two are plain
 * tests because they also check the answers while no table exists. A look number, given directly
 * or asked from an installed source, selects an entry, and that entry turns a colour code into a
 * colour or -1. The selection colours also depend on the system highlight, which the later tests
 * set through LMSetHiliteRGB.
 */
#include <gtest/gtest.h>
#include <kzmac/QDPorts.h>

#include "drawing/LookHandlers.h"
#include "toolbox/system/Colors.h"

namespace {

int32_t gLook = 0;
int32_t AskedLook() {
    // The answer is read from a variable, so a test can change the look while the same source
    // function stays installed.
    return gLook;
}

class LookTable : public ::testing::Test {
protected:
    void SetUp() override { CreateLookHandlers(); }
    void TearDown() override {
        DisposeLookHandlers();
        // Removes AskedLook so that a source installed by one test does not choose the look in the
        // next.
        SetPlatformLookSource(nullptr);
    }
};

TEST(LookTableEmpty, NullBeforeCreationAndAfterDisposal) {
    EXPECT_EQ(GetCurrentLookHandler(), nullptr);
    CreateLookHandlers();
    EXPECT_NE(GetCurrentLookHandler(), nullptr);
    DisposeLookHandlers();
    EXPECT_EQ(GetPainterLookHandler(1), nullptr);
    EXPECT_EQ(GetPlatformLookHandler(), nullptr);
}

// The system services' look colours ask the table first while it exists.
TEST(LookTableColors, TheHandlerAnswersTheSystemsLookColorsFirst) {
    // Code 17 has no answer without the table, while code 3 below gives 0xB3B3B3 both with the
    // table and after its disposal.
    EXPECT_EQ(GetLookColor(17), -1);
    CreateLookHandlers();
    EXPECT_EQ(GetLookColor(17), 0xDDDDDD); // the default look's button face
    EXPECT_EQ(GetLookColor(36), 0xAAFFFF);
    EXPECT_EQ(GetLookColor(21), 0x888888);
    EXPECT_EQ(GetLookColor(46), -1);
    EXPECT_EQ(GetLookColor(3), 0xB3B3B3);
    DisposeLookHandlers();
    EXPECT_EQ(GetLookColor(17), -1);
    EXPECT_EQ(GetLookColor(3), 0xB3B3B3);
}

TEST_F(LookTable, OutOfRangeNumbersGiveEntrySix) {
    VLookHandler* six = GetPainterLookHandler(6);
    ASSERT_NE(six, nullptr);
    // Valid numbers run from 1 to 7, so 0 and 8 test the two edges, and -1 and 1000 lie further
    // out.
    for (int32_t look : {0, 8, -1, 1000})
        EXPECT_EQ(GetPainterLookHandler(look), six) << look;
    for (int32_t look : {-1, 8, 0}) {
        gLook = look;
        SetPlatformLookSource(AskedLook);
        EXPECT_EQ(GetCurrentLookHandler(), six) << look;
    }
    // The source is not installed again here, so this passes only if the handler lookup asks it
    // anew and does not keep the earlier number.
    gLook = 2;
    EXPECT_EQ(GetCurrentLookHandler(), GetPainterLookHandler(2));
}

TEST_F(LookTable, EntriesAreDistinctObjectsOfTheirClasses) {
    // Entries 2 and 3 share a class, as do 1 and 7, so the casts below could not tell them apart;
    // the pointers are compared as well.
    EXPECT_NE(GetPainterLookHandler(2), GetPainterLookHandler(3));
    EXPECT_NE(GetPainterLookHandler(1), GetPainterLookHandler(7));
    EXPECT_NE(GetPainterLookHandler(4), GetPainterLookHandler(5));
    EXPECT_NE(GetPainterLookHandler(5), GetPainterLookHandler(6));
    EXPECT_NE(dynamic_cast<VMacLookHandler*>(GetPainterLookHandler(1)), nullptr);
    EXPECT_NE(dynamic_cast<VMacLookHandler*>(GetPainterLookHandler(7)), nullptr);
    EXPECT_NE(dynamic_cast<VWinLookHandler*>(GetPainterLookHandler(2)), nullptr);
    EXPECT_NE(dynamic_cast<VWinLookHandler*>(GetPainterLookHandler(3)), nullptr);
    for (int32_t look : {4, 5, 6})
        EXPECT_NE(dynamic_cast<VMacThemeLookHandler*>(GetPainterLookHandler(look)), nullptr);
}

TEST_F(LookTable, ColourTablesOfTheLooks) {
    // The columns are entries 1, 2 and 6. A -1 means that the look has no colour for the code, and
    // it cannot be mistaken for a colour because those lie between 0 and 0xFFFFFF.
    struct Case {
        int32_t code, mac, win, theme;
    } const cases[] = {
        {0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
        {15, 0xFF0FFF, 0xFF0FFF, 0xFF0FFF},
        {17, 0xDDDDDD, 0xC0C0C0, 0xDDDDDD},
        {21, 0x666666, 0x7F7F7F, 0x888888},
        {24, 0xFFFFFF, 0x000000, 0xFFFFFF},
        {28, 0x000000, 0xFFFFFF, 0x000000},
        {34, 0x666666, 0x800000, 0x993333},
        {36, 0xAAFFFF, 0xAAFFFF, 0xAAFFFF},
        {37, -1, -1, 0xEEEEEE},
        {58, -1, -1, 0x880000},
        {59, -1, 0xE0E0E0, -1},
        {60, -1, 0x505050, 0xD4D4D4},
        {61, 0x000000, 0xFFFFFF, 0x000000},
        {62, 0xFFD5B5, 0x800000, 0xD77538},
        {63, -1, -1, 0x000000},
        {64, -1, -1, 0x7F7F7F},
        {65, 0x888888, 0xAAAAAA, 0x888888},
        {66, -1, -1, -1},
        {-5, -1, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetPainterLookHandler(1)->GetColor(c.code), c.mac) << c.code;
        EXPECT_EQ(GetPainterLookHandler(2)->GetColor(c.code), c.win) << c.code;
        EXPECT_EQ(GetPainterLookHandler(6)->GetColor(c.code), c.theme) << c.code;
    }
}

TEST_F(LookTable, ClassicSelectionFollowsTheHighlightAtEachCall) {
    VLookHandler* mac = GetPainterLookHandler(1);
    EXPECT_EQ(mac->GetColor(30), 0xFFD5B5); // high bytes of B5B5, D5D5, FFFF
    const RGBColor other{0x1234, 0x5678, 0x9ABC};
    LMSetHiliteRGB(&other);
    // Each component keeps its high byte, with red lowest: 0x1234, 0x5678 and 0x9ABC give 0x12,
    // 0x56 and 0x9A, hence 0x9A5612.
    EXPECT_EQ(mac->GetColor(30), 0x9A5612);
    EXPECT_EQ(mac->GetColor(62), 0x9A5612);
    // Entry 2 has a fixed selection colour, so the new highlight leaves it alone.
    EXPECT_EQ(GetPainterLookHandler(2)->GetColor(30), 0x800000);
}

// The framework's own look, which answers the theme look's other codes: its table, with the
// accent colours of a system that gives none.
TEST_F(LookTable, FallbackColoursOfTheThemeLook) {
    // Codes 28, 30 and 61 are left out because they follow the highlight, which the next test
    // covers; 60 and 62 are checked after the loop.
    struct Case {
        int32_t code, color;
    } const cases[] = {
        {0, 0xFFFFFF},  {20, 0xFFFFFF}, {24, 0xFFFFFF}, {27, 0xFFFFFF}, {32, 0xFFFFFF},
        {35, 0xFFFFFF}, {1, 0xE6E6E6},  {2, 0xCCCCCC},  {39, 0xCCCCCC}, {3, 0xB3B3B3},
        {4, 0x999999},  {23, 0x999999}, {42, 0x999999}, {5, 0x808080},  {6, 0x686868},
        {7, 0x4D4D4D},  {8, 0x343434},  {9, 0x1A1A1A},  {10, 0},        {25, 0},
        {26, 0},        {31, 0},        {11, 0x0000FF}, {12, 0x00FF00}, {13, 0xFF0000},
        {14, 0x00FFFF}, {15, 0xFF0FFF}, {16, 0xFFFF00}, {17, 0xDDDDDD}, {18, 0xDDDDDD},
        {33, 0xDDDDDD}, {38, 0xDDDDDD}, {19, 0xEEEEEE}, {37, 0xEEEEEE}, {21, 0x888888},
        {29, 0x888888}, {43, 0x888888}, {65, 0x888888}, {22, 0x666666}, {45, 0x666666},
        {36, 0xAAFFFF}, {40, 0xBBBBBB}, {41, 0xAAAAAA}, {44, 0x777777}, {47, 0x444444},
        {48, 0x222222}, {49, 0xEEEEEE}, {50, 0xFFCCCC}, {51, 0xFF9999}, {52, 0xCC6666},
        {57, 0xCC6666}, {53, 0x993333}, {34, 0x993333}, {54, 0x880000}, {58, 0x880000},
        {55, 0x550000}, {56, 0},        {46, -1},       {59, -1},       {63, -1},
        {64, -1},       {66, -1},       {1000, -1},     {-1, -1},
    };
    VCopLookHandler cop;
    for (const Case& c : cases)
        EXPECT_EQ(cop.GetColor(c.code), c.color) << c.code;
    // 60 and 62 are the fallback's grey; the theme answers them itself.
    EXPECT_EQ(cop.GetColor(60), 0xBBBBBB);
    EXPECT_EQ(cop.GetColor(62), 0xBBBBBB);
}

TEST_F(LookTable, FallbackSelectionColoursFollowTheHighlight) {
    struct Case {
        RGBColor highlight;
        int32_t selection, textOnSelection;
    } const cases[] = {
        {{0xB5B5, 0xD5D5, 0xFFFF}, 0xFFD5B5, 0x000000},
        {{0x1234, 0x5678, 0x9ABC}, 0x9A5612, 0x000000},
        {{0xFFFF, 0xFFFF, 0xFFFF}, 0x000000, 0xFFFFFF}, // white highlight: black selection
        {{0x0000, 0x0000, 0x0000}, 0x000000, 0xFFFFFF},
    };
    // One handler serves all the cases, so it has to read the highlight in GetColor and not when
    // it is constructed.
    VCopLookHandler cop;
    for (const Case& c : cases) {
        LMSetHiliteRGB(&c.highlight);
        EXPECT_EQ(cop.GetColor(30), c.selection) << c.highlight.red;
        // Text is white in the two cases where the selection comes out black, and black on the
        // other two selections.
        EXPECT_EQ(cop.GetColor(28), c.textOnSelection) << c.highlight.red;
        EXPECT_EQ(cop.GetColor(61), c.textOnSelection) << c.highlight.red;
        // Entry 6 gives the same selection as the fallback for code 30.
        EXPECT_EQ(GetPainterLookHandler(6)->GetColor(30), c.selection) << c.highlight.red;
    }
}

} // namespace
