// The theme's menus and separators: what each call records, the procedures it runs, its
// answers to bad arguments, and a few pixels of each rendition worked out from the theme's
// colours.
#include <gtest/gtest.h>
#include <kzmac/Appearance.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <string>
#include <vector>

namespace {

// Expected pixels as packed 24-bit values. White also stands for a pixel nobody painted: SetUp
// fills nothing, so the tests rely on a new world reading white.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kMenuBarBand = 0xF4F4F4;
constexpr uint32_t kMenuBarLine = 0xA5A5A5;
constexpr uint32_t kMenuBackground = 0xFAFAFA;
constexpr uint32_t kSelection = 0x3875D7;
constexpr uint32_t kSeparatorDark = 0x9C9C9C;
constexpr uint32_t kSeparatorDarkInactive = 0xC6C6C6;

// Each test draws into a 32-bit offscreen world of its own. The world is made the current port
// because the theme calls take no port argument and paint wherever the current one points.
class ThemeMenus : public ::testing::Test {
protected:
    void SetUp() override {
        // A Rect lists top, left, bottom, right, so this world is 120 wide and 60 high. The
        // recorded arguments use left, top, right, bottom instead: {0, 0, 22, 120} is logged as
        // "0,0,120,22".
        const Rect bounds{0, 0, 60, 120};
        // A fatal failure here returns before the port is switched to a null world, and gtest then
        // skips the test body.
        ASSERT_EQ(NewGWorld(&fWorld, 32, &bounds, nullptr, nullptr, 0), noErr);
        SetGWorld(fWorld, nullptr);
        // The call log outlives a single test, so it is emptied here to let Last see this test's
        // calls only.
        kzplat::ClearThemeCalls();
    }
    void TearDown() override { DisposeGWorld(fWorld); }
    // Takes the column first and then the row, the reverse of a Rect's order: At(60, 21) reads
    // column 60 of row 21.
    uint32_t At(int16_t h, int16_t v) const { return kzplat::PortPixel(fWorld, h, v); }
    static std::string Last(const char* name) {
        const auto calls = kzplat::ThemeCallsNamed(name);
        return calls.empty() ? std::string("<none>") : calls.back().args;
    }

    GWorldPtr fWorld = nullptr;
};

// What the content procedure was given. The bounds are copied, since the pointer need not stay
// valid once the procedure returns.
struct Seen {
    Rect bounds;
    int16_t depth;
    bool color;
    URefCon data;
};
// Global because the content procedure is a plain function and cannot reach the fixture. It keeps
// its entries from test to test, so a test that counts them clears it first.
std::vector<Seen> gSeen;
void ContentSeen(const Rect* bounds, int16_t depth, Boolean color, URefCon data) {
    gSeen.push_back({*bounds, depth, color != 0, data});
}

TEST_F(ThemeMenus, TheMenuBarBackgroundIsABandWithADarkerBottomLine) {
    const Rect bar{0, 0, 22, 120};
    ASSERT_EQ(DrawThemeMenuBarBackground(&bar, kThemeMenuBarNormal, kThemeMenuSquareMenuBar),
              noErr);
    EXPECT_EQ(Last("DrawThemeMenuBarBackground"), "0,0,120,22 state 0 attributes 0x1");
    EXPECT_EQ(At(0, 0), kMenuBarBand); // square corners
    EXPECT_EQ(At(60, 10), kMenuBarBand);
    // Right and bottom edges are exclusive: a bar with bottom 22 ends at row 21, where the line
    // lies, and row 22 is untouched.
    EXPECT_EQ(At(60, 21), kMenuBarLine);
    EXPECT_EQ(At(60, 22), kWhite);
    // Rounded ends leave the corner pixel alone.
    const Rect lower{30, 0, 52, 120};
    ASSERT_EQ(DrawThemeMenuBarBackground(&lower, kThemeMenuBarNormal, 0), noErr);
    EXPECT_EQ(At(0, 30), kWhite);
    EXPECT_EQ(At(60, 40), kMenuBarBand);
    EXPECT_EQ(DrawThemeMenuBarBackground(nullptr, 0, 0), paramErr);
    // The port's log holds one line for the call, none for the painting it is made of.
    kzplat::RecordPort(fWorld, true);
    DrawThemeMenuBarBackground(&bar, kThemeMenuBarNormal, kThemeMenuSquareMenuBar);
    const auto log = kzplat::PortLog(fWorld);
    kzplat::RecordPort(fWorld, false);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "DrawThemeMenuBarBackground 0,0,120,22 state 0 attributes 0x1");
}

TEST_F(ThemeMenus, AMenuTitleFillsItsBoundsByStateAndRunsItsProcedure) {
    const Rect bar{0, 0, 20, 120};
    // The title covers columns 10 to 49 and rows 0 to 19, so (49, 19) is its last pixel and column
    // 50 the first one outside.
    const Rect title{0, 10, 20, 50};
    gSeen.clear();
    ASSERT_EQ(DrawThemeMenuTitle(&bar, &title, kThemeMenuSelected, 0, ContentSeen, 77), noErr);
    EXPECT_EQ(Last("DrawThemeMenuTitle"), "10,0,50,20 bar 0,0,120,20 state 1 attributes 0x0 draw");
    EXPECT_EQ(At(10, 0), kSelection);
    EXPECT_EQ(At(49, 19), kSelection);
    EXPECT_EQ(At(50, 10), kWhite);
    // Fatal on purpose: the lines below index the first entry.
    ASSERT_EQ(gSeen.size(), 1u);
    EXPECT_EQ(gSeen[0].bounds.left, 10);
    EXPECT_EQ(gSeen[0].depth, 32);
    EXPECT_TRUE(gSeen[0].color);
    // The caller's value comes back unchanged, which is how a procedure gets at its own context.
    EXPECT_EQ(gSeen[0].data, 77u);
    // Draws over the selected title with no procedure: the band colour must replace the selection,
    // and gSeen must not grow.
    ASSERT_EQ(DrawThemeMenuTitle(&bar, &title, kThemeMenuActive, 0, nullptr, 0), noErr);
    EXPECT_EQ(At(20, 10), kMenuBarBand);
    EXPECT_EQ(DrawThemeMenuTitle(nullptr, &title, kThemeMenuActive, 0, nullptr, 0), paramErr);
    EXPECT_EQ(DrawThemeMenuTitle(&bar, nullptr, kThemeMenuActive, 0, nullptr, 0), paramErr);
    // State 2 lies in a gap between selected (1) and disabled (3), so a plain range check would
    // wrongly accept it.
    EXPECT_EQ(DrawThemeMenuTitle(&bar, &title, 2, 0, nullptr, 0), paramErr);
    // Still the single entry from the first call: neither the call without a procedure nor the
    // refused ones added to it.
    EXPECT_EQ(gSeen.size(), 1u);
}

TEST_F(ThemeMenus, AMenuItemFillsTheItemWithinTheMenu) {
    const Rect menu{0, 0, 40, 100};
    // Item rows 30 to 49 against menu rows 0 to 39 leave rows 30 to 39 to paint.
    const Rect item{30, 0, 50, 100}; // reaches below the menu
    gSeen.clear();
    ASSERT_EQ(DrawThemeMenuItem(&menu, &item, -5, 45, kThemeMenuSelected, kThemeMenuItemPlain,
                                ContentSeen, 9),
              noErr);
    // The log shows the item as it was passed, down to 50, and not the part left after clipping to
    // the menu.
    EXPECT_EQ(Last("DrawThemeMenuItem"),
              "0,30,100,50 menu 0,0,100,40 virtual -5,45 state 1 type 0 draw");
    EXPECT_EQ(At(50, 30), kSelection);
    EXPECT_EQ(At(50, 39), kSelection);
    EXPECT_EQ(At(50, 40), kWhite); // outside the menu
    ASSERT_EQ(gSeen.size(), 1u);
    EXPECT_EQ(gSeen[0].data, 9u);
    // The menu's own rectangle serves as the item, so the whole menu is repainted.
    ASSERT_EQ(
        DrawThemeMenuItem(&menu, &menu, 0, 40, kThemeMenuDisabled, kThemeMenuItemPlain, nullptr, 0),
        noErr);
    EXPECT_EQ(At(50, 5), kMenuBackground);
    // An item that lies wholly outside the menu paints nothing.
    const Rect away{50, 0, 58, 100};
    ASSERT_EQ(
        DrawThemeMenuItem(&menu, &away, 0, 40, kThemeMenuActive, kThemeMenuItemPlain, nullptr, 0),
        noErr);
    EXPECT_EQ(At(50, 54), kWhite);
    // Each of these calls has one bad argument (the state, the item type, the menu), so each
    // answer belongs to one check.
    EXPECT_EQ(DrawThemeMenuItem(&menu, &item, 0, 0, 7, kThemeMenuItemPlain, nullptr, 0), paramErr);
    EXPECT_EQ(DrawThemeMenuItem(&menu, &item, 0, 0, kThemeMenuActive, 1, nullptr, 0), paramErr);
    EXPECT_EQ(DrawThemeMenuItem(nullptr, &item, 0, 0, kThemeMenuActive, 0, nullptr, 0), paramErr);
}

TEST_F(ThemeMenus, ASeparatorIsADarkAndALightLineAlongItsLongerSide) {
    // Rows 10 to 13. The pair of lines is centred: 10 + (4 - 2) / 2 puts the dark one at row 11
    // and the light one at row 12, leaving row 10 alone.
    const Rect across{10, 0, 14, 100};
    ASSERT_EQ(DrawThemeSeparator(&across, kThemeStateActive), noErr);
    EXPECT_EQ(Last("DrawThemeSeparator"), "0,10,100,14 state 1");
    EXPECT_EQ(At(50, 11), kSeparatorDark);
    EXPECT_EQ(At(50, 12), kWhite); // the light line
    EXPECT_EQ(At(50, 10), kWhite);
    EXPECT_EQ(At(99, 11), kSeparatorDark);
    EXPECT_EQ(At(100, 11), kWhite);
    // Taller than wide, so the line runs downwards. Across the 6 columns the same sum gives 60 +
    // (6 - 2) / 2 = 62.
    const Rect upright{20, 60, 60, 66};
    ASSERT_EQ(DrawThemeSeparator(&upright, kThemeStateInactive), noErr);
    EXPECT_EQ(At(62, 30), kSeparatorDarkInactive);
    // A rectangle of height 0 still draws its line, at its top.
    const Rect flat{5, 0, 5, 50};
    ASSERT_EQ(DrawThemeSeparator(&flat, kThemeStateActive), noErr);
    EXPECT_EQ(At(20, 5), kSeparatorDark);
    // Bottom and right lie before top and left. The call must accept this, and nothing is asked
    // about pixels.
    const Rect inverted{10, 10, 0, 0};
    EXPECT_EQ(DrawThemeSeparator(&inverted, kThemeStateActive), noErr);
    EXPECT_EQ(DrawThemeSeparator(nullptr, kThemeStateActive), paramErr);
}

TEST_F(ThemeMenus, MenuTextColoursFollowTheMenuState) {
    const struct {
        ThemeTextColor color;
        uint16_t grey;
    } rows[] = {
        {kThemeTextColorMenuItemActive, 0},        {kThemeTextColorMenuItemSelected, 0xFFFF},
        {kThemeTextColorMenuItemDisabled, 0x7F7F}, {kThemeTextColorRootMenuActive, 0},
        {kThemeTextColorRootMenuSelected, 0xFFFF}, {kThemeTextColorRootMenuDisabled, 0x7F7F},
    };
    for (const auto& r : rows) {
        // Three different start values, none of them an expected grey, so a call that leaves the
        // colour alone fails.
        RGBColor c{1, 2, 3};
        ASSERT_EQ(GetThemeTextColor(r.color, 32, true, &c), noErr) << r.color;
        EXPECT_EQ(c.red, r.grey);
        EXPECT_EQ(c.green, r.grey);
        EXPECT_EQ(c.blue, r.grey);
    }
}

TEST_F(ThemeMenus, AListHeaderMarksTheEdgeTowardASelectedNeighbour) {
    const Rect header{0, 0, 18, 60};
    ThemeButtonDrawInfo info{kThemeStateActive, kThemeButtonOff,
                             kThemeAdornmentHeaderButtonLeftNeighborSelected};
    ASSERT_EQ(DrawThemeButton(&header, kThemeListHeaderButton, &info, nullptr, nullptr, nullptr, 0),
              noErr);
    // The two colours are compared with each other and not with constants, so the test holds for
    // any pair of shades as long as the marked edge differs from the inside.
    const uint32_t leftEdge = At(0, 5);
    const uint32_t inside = At(30, 5);
    EXPECT_NE(leftEdge, inside);
    info.adornment = kThemeAdornmentHeaderButtonRightNeighborSelected;
    ASSERT_EQ(DrawThemeButton(&header, kThemeListHeaderButton, &info, nullptr, nullptr, nullptr, 0),
              noErr);
    // With the other neighbour selected, the left edge must go back to the inside colour and the
    // mark must move right. Column 58 is one in from the header's last column, 59.
    EXPECT_EQ(At(0, 5), inside);
    EXPECT_EQ(At(58, 5), leftEdge);
}

} // namespace
