// The Platinum colour vocabulary: the gray ramp, the accent index map and the once-only load of
// the system's accents, shades of a colour at a gray's lightness, and the colour saver.
#include <gtest/gtest.h>
#include <kzmac/Gestalt.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include "looks/platinum/PlatinumColors.h"

namespace {

// The selector that the row without an Appearance Manager marks as missing. A version set with
// SetAppearanceVersion is the other way the rows steer the load.
constexpr OSType kAppearanceSelector = 0x61707672; // 'apvr'

// Exact on each channel, with no tolerance, so an expected shade such as 6266, 6266, 19948 has to
// be met to the last unit.
bool Same(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

RGBColor Gray(uint16_t v) {
    return RGBColor{v, v, v};
}

// The accents that hold until a usable system table replaces them, A0 to A7. The index map reaches
// A0 to A5; A6 and A7 serve in the check that accent 13 equals no table entry.
const RGBColor kA[8] = {
    {0xEFEF, 0xEFEF, 0xEFEF}, {0xCECE, 0xCECE, 0xFFFF}, {0x9C9C, 0x9C9C, 0xFFFF},
    {0x6363, 0x6363, 0xCECE}, {0x3131, 0x3131, 0x9C9C}, {0x0000, 0x0000, 0x8C8C},
    {0x0000, 0x0000, 0x5252}, {0x0000, 0x0000, 0x0000},
};

// The accent table is state shared by the whole process and filled at the first need. It is
// therefore reset before and after each test: otherwise a test that loaded its own system colours
// would hand them to the next one, and a count of requests would depend on the order of the tests.
class PlatinumColorsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetPlatinumAccents(); }
    void TearDown() override { ResetPlatinumAccents(); }

    // Every accent index against A0..A5 of `accents` (index 13 checked on its own).
    static void ExpectAccentMap(const RGBColor (&accents)[8]) {
        // Indexes 0 and 1 are plain black and white; the rest repeat table entries unevenly. For
        // example, 5, 6 and 7 all give A2, while 2 alone gives A0 and 12 alone gives A5.
        const RGBColor expected[13] = {
            Gray(0),    Gray(0xFFFF), accents[0], accents[1], accents[1], accents[2], accents[2],
            accents[2], accents[3],   accents[3], accents[4], accents[4], accents[5],
        };
        for (int16_t i = 0; i < 13; ++i) {
            // The start colour has three unequal channels and matches no expected colour, so a
            // call that leaves its output untouched fails.
            RGBColor got{1, 2, 3};
            GetPlatinumAccent(i, &got);
            EXPECT_TRUE(Same(got, expected[i])) << "accent index " << i;
        }
    }
};

TEST_F(PlatinumColorsTest, TheGrayRampRunsFromBlackAndWhiteDownBy0x1111) {
    // After black at 0 and white at 1, each step takes off 0x1111: gray i is 0xFFFF - (i - 1) *
    // 0x1111, so gray 3 is 0xFFFF - 0x2222 = 0xDDDD.
    const uint16_t expected[16] = {0,      0xFFFF, 0xEEEE, 0xDDDD, 0xCCCC, 0xBBBB, 0xAAAA, 0x9999,
                                   0x8888, 0x7777, 0x6666, 0x5555, 0x4444, 0x3333, 0x2222, 0x1111};
    for (int16_t i = 0; i < 16; ++i) {
        RGBColor got{1, 2, 3};
        GetPlatinumGray(i, &got);
        EXPECT_TRUE(Same(got, Gray(expected[i]))) << "gray " << i;
        // Code may read the table directly, so it has to agree with the function entry by entry.
        EXPECT_TRUE(Same(kPlatinumGrays[i], Gray(expected[i]))) << "gray " << i;
    }
    // Both neighbours of the valid range 0 to 15 and one far value. The answer is black, written
    // to the output, not an untouched colour.
    for (int16_t outside : {-1, 16, 300}) {
        RGBColor got{1, 2, 3};
        GetPlatinumGray(outside, &got);
        EXPECT_TRUE(Same(got, Gray(0))) << outside;
    }
}

TEST_F(PlatinumColorsTest, AccentIndexesMapOntoTheGraysAndTheAccentTable) {
    ExpectAccentMap(kA);
    RGBColor dark{1, 2, 3};
    GetPlatinumAccent(13, &dark);
    // A3 at the lightness of gray 13, its hue and saturation kept.
    EXPECT_TRUE(Same(dark, (RGBColor{6266, 6266, 19948})));
    // Converted back, the shade shows what was kept. Its lightness is (6266 + 19948) / 2 = 13107 =
    // 0x3333, and its saturation is (19948 - 6266) / 26214, about 0.522, as for A3. The small
    // tolerances absorb integer rounding.
    HSLColor hsl, a3;
    RGBToHSL(dark, &hsl);
    RGBToHSL(kA[3], &a3);
    EXPECT_NEAR(hsl.lightness, 0x3333, 1);
    EXPECT_NEAR(hsl.hue, a3.hue, 2);
    for (const RGBColor& entry : kA)
        EXPECT_FALSE(Same(dark, entry));
    for (int16_t outside : {-1, 14, 100}) {
        RGBColor got{1, 2, 3};
        GetPlatinumAccent(outside, &got);
        EXPECT_TRUE(Same(got, Gray(0))) << outside;
    }
}

TEST_F(PlatinumColorsTest, TheSystemIsAskedForTheAccentsOnceAndItsColoursAreUsed) {
    // Eight distinct grays, none of them a start value at an index the map checks apart from its
    // fixed black and white, so each answer tells which entry it came from.
    const RGBColor system[8] = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4},
                                {5, 5, 5}, {6, 6, 6}, {7, 7, 7}, {8, 8, 8}};
    kzplat::SetThemeAccentColors(system, 8);
    // The colours must be in place before this first lookup, since that is what triggers the load.
    // The two passes make 26 lookups but a single request.
    ExpectAccentMap(system);
    ExpectAccentMap(system);
    EXPECT_EQ(kzplat::ThemeAccentColorRequests(), 1);
    // The table's handle has to be released once the load is done, so later answers cannot lean on
    // it.
    EXPECT_FALSE(kzplat::IsLiveHandle(reinterpret_cast<Handle>(kzplat::LastThemeAccentTable())));
}

TEST_F(PlatinumColorsTest, WithoutAUsableAnswerTheStartValuesStayForTheRun) {
    const RGBColor seven[7] = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4},
                               {5, 5, 5}, {6, 6, 6}, {7, 7, 7}};
    // The request count shows how far the load got: below version 0x0110 the accents are not asked
    // for, while a short table or a failing call is found out by asking once.
    struct Case {
        const char* what;
        int32_t appearance; // 0: Gestalt has no answer
        int accentCount;    // entries of the system's table, -1 a failing call
        long requests;
    } const cases[] = {
        {"no Appearance Manager", 0, 8, 0},
        {"Appearance 1.0", 0x0100, 8, 0},
        {"a table of seven entries", 0x0110, 7, 1},
        {"a failing call", 0x0110, -1, 1},
    };
    for (const Case& c : cases) {
        kzplat::ResetForTest();
        // Without this reset the load made in the first row would count for the later rows, and
        // their settings would never be looked at.
        ResetPlatinumAccents();
        if (c.appearance == 0)
            kzplat::SetGestaltMissing(kAppearanceSelector);
        else
            kzplat::SetAppearanceVersion(c.appearance);
        if (c.accentCount == 7) kzplat::SetThemeAccentColors(seven, 7);
        if (c.accentCount < 0) kzplat::SetThemeAccentColors(nullptr, -1);
        // The table of seven is refused whole, although A0 to A5, the entries the map uses, would
        // all be in it.
        ExpectAccentMap(kA);
        // A later version change is not seen: the load happened.
        kzplat::SetGestaltMissing(0);
        kzplat::SetAppearanceVersion(0x0110);
        kzplat::SetThemeAccentColors(seven, 7);
        ExpectAccentMap(kA);
        // The count is what reveals a second load here: a table of seven would be refused again
        // and leave the same colours. In the first row a repeated load would raise it from 0 to 1.
        EXPECT_EQ(kzplat::ThemeAccentColorRequests(), c.requests) << c.what;
        if (c.accentCount == 7) {
            // A table that was refused must be released just like one that was used.
            const CTabHandle table = kzplat::LastThemeAccentTable();
            EXPECT_FALSE(kzplat::IsLiveHandle(reinterpret_cast<Handle>(table))) << c.what;
        }
    }
}

TEST_F(PlatinumColorsTest, ShadesKeepHueAndSaturationAtAGraysLightness) {
    const RGBColor red{0xFFFF, 0, 0}, blue{0, 0, 0xFFFF};
    // Worked for red at level 8: gray 8 is 0x8888, and at full saturation the largest channel
    // stays 0xFFFF while the smallest becomes 2 * 0x8888 - 0xFFFF = 0x1111. At level 3 it is 2 *
    // 0xDDDD - 0xFFFF = 0xBBBB. A gray has no saturation to keep, so it simply becomes the gray of
    // the level.
    struct Case {
        int32_t level;
        RGBColor color;
        RGBColor shade;
    } const cases[] = {
        {0, red, Gray(0)},
        {1, red, Gray(0xFFFF)},
        {0, blue, Gray(0)},
        {1, blue, Gray(0xFFFF)},
        // Only the low 16 bits of the level count.
        {0x10000, red, Gray(0)},
        {0x10001, blue, Gray(0xFFFF)},
        {8, red, {0xFFFF, 0x1111, 0x1111}},
        {3, red, {0xFFFF, 0xBBBB, 0xBBBB}},
        {8, {0, 0xFFFF, 0xFFFF}, {0x1111, 0xFFFF, 0xFFFF}},
        {6, Gray(0x2222), Gray(0xAAAA)},
    };
    for (const Case& c : cases) {
        RGBColor got{1, 2, 3};
        ShadeToGrayLevel(c.level, c.color, &got);
        EXPECT_TRUE(Same(got, c.shade))
            << "level " << c.level << " gave " << got.red << "," << got.green << "," << got.blue;
    }
}

TEST_F(PlatinumColorsTest, TheColourSaverPutsThePortsColoursBack) {
    GWorldPtr world = nullptr;
    const Rect bounds{0, 0, 4, 4};
    CGrafPtr oldPort = nullptr;
    GDHandle oldDevice = nullptr;
    // The port and device are noted before the switch, because the world must no longer be current
    // when it is disposed of at the end.
    GetGWorld(&oldPort, &oldDevice);
    ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
    SetGWorld(world, nullptr);
    // High and low bytes differ in each channel, so a saver that kept eight bits of a channel
    // would fail.
    const RGBColor fore{0x1234, 0x5678, 0x9ABC}, back{0xFEDC, 0xBA98, 0x7654};
    RGBForeColor(&fore);
    RGBBackColor(&back);
    RGBColor savedFore, savedBack;
    SaveColors(&savedFore, &savedBack);
    EXPECT_TRUE(Same(savedFore, fore));
    EXPECT_TRUE(Same(savedBack, back));
    // Both colours are changed in between; without that, a restore that did nothing would pass.
    ForeColor(blackColor);
    BackColor(whiteColor);
    RestoreColors(savedFore, savedBack);
    RGBColor now;
    GetForeColor(&now);
    EXPECT_TRUE(Same(now, fore));
    GetBackColor(&now);
    EXPECT_TRUE(Same(now, back));
    SetGWorld(oldPort, oldDevice);
    DisposeGWorld(world);
}

} // namespace
