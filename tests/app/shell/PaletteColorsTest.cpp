// Colour indexes: the standard colours, the application's palette 'pltt' 1010 (hand-written
// bytes) and the automatic markers; nothing is read outside the palette.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include "Bytes.h"
#include "PascalStrings.h"
#include "ShellTestSupport.h"
#include "TempFolder.h"
#include "shell/windows/PaletteColors.h"

namespace {

using kztest::Hex;

constexpr ResType kPaletteType = 0x706C7474; // 'pltt'

class PaletteColorsTest : public kztest::ShellTest {
protected:
    void UsePalette(const kztest::Bytes& bytes) {
        const std::string path = folder.Path("app.rsrc");
        ASSERT_EQ(noErr, kzplat::CreateResFileAtPath(path.c_str()));
        ref = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
        ASSERT_GT(ref, 0);
        AddResource(kztest::NewHandleWith(bytes), kPaletteType, kApplicationPaletteId,
                    kztest::PStr(""));
        ASSERT_EQ(noErr, ResError());
    }
    void TearDown() override {
        if (ref > 0) CloseResFile(ref);
        ShellTest::TearDown();
    }
    kztest::TempFolder folder{"pltt"};
    short ref = -1;
};

// Two entries: 0x123456 and 0xABCDEF (each component's high byte first).
const char* const kTwoEntries = R"(
    0002 0000 0000 0000 0000 0000 0000 0000
    1211 3433 5655 0000 0000 0000 0000 0000
    ABAA CDCC EFEE 0000 0000 0000 0000 0000)";

TEST_F(PaletteColorsTest, StandardAndAutomaticColours) {
    struct Case {
        int32_t fore, back, expectedFore, expectedBack;
    } cases[] = {
        {0, 0, 0x000000, 0xFFFFFF}, // a background 0 is white
        {1, 1, 0xFFFFFF, 0x000000}, // a background 1 black
        {2, 2, 0xDD0806, 0xDD0806}, {3, 3, 0x008011, 0x008011}, {4, 4, 0x0000D4, 0x0000D4},
        {5, 5, 0x02ABEA, 0x02ABEA}, {6, 6, 0xF20884, 0xF20884}, {7, 7, 0xFCF305, 0xFCF305},
        {1000, 1001, -1, -2},
    };
    for (const Case& c : cases) {
        int32_t fore = 0, back = 0;
        GetPaletteColorPair(c.fore, c.back, &fore, &back);
        EXPECT_EQ(c.expectedFore, fore) << c.fore;
        EXPECT_EQ(c.expectedBack, back) << c.back;
    }
}

TEST_F(PaletteColorsTest, PaletteEntriesAndTheLastOnePastTheEnd) {
    UsePalette(Hex(kTwoEntries));
    struct Case {
        int32_t index, expected;
    } cases[] = {{256, 0x123456}, {257, 0xABCDEF}, {258, 0xABCDEF},
                 {600, 0xABCDEF}, {8, 0xABCDEF},   {-5, 0xABCDEF}};
    for (const Case& c : cases) {
        int32_t fore = 0, back = 0;
        GetPaletteColorPair(c.index, c.index, &fore, &back);
        EXPECT_EQ(c.expected, fore) << c.index;
        EXPECT_EQ(c.expected, back) << c.index;
    }
    // 1001 is the automatic background, but a palette index in the foreground.
    int32_t fore = 0, back = 0;
    GetPaletteColorPair(1001, 1000, &fore, &back);
    EXPECT_EQ(0xABCDEF, fore);
    EXPECT_EQ(0xABCDEF, back);
}

TEST_F(PaletteColorsTest, AMissingEmptyOrShortPaletteIsNeverReadPastItsBytes) {
    int32_t fore = 5, back = 5;
    GetPaletteColorPair(256, 256, &fore, &back); // no palette at all
    EXPECT_EQ(0x000000, fore);
    EXPECT_EQ(0xFFFFFF, back);
    // A count of 200 entries in a resource that holds one: only that one is read.
    kztest::Bytes claims = Hex(kTwoEntries);
    claims[1] = 200;
    claims.resize(16 + 16);
    UsePalette(claims);
    GetPaletteColorPair(300, 300, &fore, &back);
    EXPECT_EQ(0x123456, fore);
    EXPECT_EQ(0x123456, back);
}

TEST_F(PaletteColorsTest, AnEmptyPaletteGivesBlackAndWhite) {
    UsePalette(Hex("0000 0000 0000 0000 0000 0000 0000 0000"));
    int32_t fore = 5, back = 5;
    GetPaletteColorPair(256, 257, &fore, &back);
    EXPECT_EQ(0x000000, fore);
    EXPECT_EQ(0xFFFFFF, back);
}

TEST_F(PaletteColorsTest, AHeaderShorterThanItsSizeHasNoEntries) {
    UsePalette(Hex("0003 00"));
    int32_t fore = 5, back = 5;
    GetPaletteColorPair(256, 256, &fore, &back);
    EXPECT_EQ(0x000000, fore);
    EXPECT_EQ(0xFFFFFF, back);
}

// The open structure's palette stands for the application's until it is put back, in both
// readers; the copy is the shell's own (the structure's handle may go).
TEST_F(PaletteColorsTest, TheStructuresPaletteReplacesTheApplicationsOne) {
    UsePalette(Hex(kTwoEntries));
    Handle structure = kztest::NewHandleWith(Hex(R"(
        0001 0000 0000 0000 0000 0000 0000 0000
        0102 0304 0506 0000 0000 0000 0000 0000)"));
    ReplaceApplicationPalette(structure);
    DisposeHandle(structure);
    int32_t fore = 0, back = 0;
    GetPaletteColorPair(256, 257, &fore, &back);
    EXPECT_EQ(0x010305, fore);
    EXPECT_EQ(0x010305, back);
    CGrafPtr port = CreateNewPort();
    SetPort(port);
    SetForeBackColorIndexes(256, 257);
    RGBColor c;
    GetForeColor(&c);
    EXPECT_EQ(c.red, 0x0102);
    EXPECT_EQ(c.blue, 0x0506);
    GetBackColor(&c);
    EXPECT_EQ(c.red, 0xFFFF); // entry 1 is past the structure's palette
    DisposePort(port);
    ReleaseApplicationPalette();
    GetPaletteColorPair(256, 257, &fore, &back);
    EXPECT_EQ(0x123456, fore);
    EXPECT_EQ(0xABCDEF, back);
}

} // namespace
