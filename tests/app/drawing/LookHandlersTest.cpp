#include <gtest/gtest.h>
#include <kzmac/QDPorts.h>

#include "drawing/LookHandlers.h"

namespace {

int32_t gLook = 0;
int32_t AskedLook() {
    return gLook;
}

class LookTable : public ::testing::Test {
protected:
    void SetUp() override { CreateLookHandlers(); }
    void TearDown() override {
        DisposeLookHandlers();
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

TEST_F(LookTable, OutOfRangeNumbersGiveEntrySix) {
    VLookHandler* six = GetPainterLookHandler(6);
    ASSERT_NE(six, nullptr);
    for (int32_t look : {0, 8, -1, 1000})
        EXPECT_EQ(GetPainterLookHandler(look), six) << look;
    for (int32_t look : {-1, 8, 0}) {
        gLook = look;
        SetPlatformLookSource(AskedLook);
        EXPECT_EQ(GetCurrentLookHandler(), six) << look;
    }
    gLook = 2;
    EXPECT_EQ(GetCurrentLookHandler(), GetPainterLookHandler(2));
}

TEST_F(LookTable, EntriesAreDistinctObjectsOfTheirClasses) {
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
    struct Case {
        int32_t code, mac, win, theme;
    } const cases[] = {
        {0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
        {15, 0xFF0FFF, 0xFF0FFF, 0xFF0FFF},
        {17, 0xDDDDDD, 0xC0C0C0, 0xDDDDDD},
        {21, 0x666666, 0x7F7F7F, 0x666666},
        {24, 0xFFFFFF, 0x000000, 0xFFFFFF},
        {28, 0x000000, 0xFFFFFF, 0x000000},
        {34, 0x666666, 0x800000, 0x666666},
        {36, 0xAAFFFF, 0xAAFFFF, 0xAAFFFF},
        {37, -1, -1, -1},
        {58, -1, -1, -1},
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
    EXPECT_EQ(mac->GetColor(30), 0x9A5612);
    EXPECT_EQ(mac->GetColor(62), 0x9A5612);
    EXPECT_EQ(GetPainterLookHandler(2)->GetColor(30), 0x800000);
}

} // namespace
