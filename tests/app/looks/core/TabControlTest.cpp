// Tab controls of the base and the Platinum look: the layout of tabs that fit, of tabs that fit
// only as icons and of an overflow (scroll buttons, last visible tab, zigzag clip against a
// bitmap model), the front tab, the clicks, and malformed descriptions that must lay out and
// draw without fault.
#include <kzmac/MacMemory.h>

#include <memory>
#include <string>
#include <vector>

#include "HandlerTestSupport.h"
#include "looks/core/LooksServices.h"
#include "looks/core/VI_Manager.h"
#include "looks/descriptions/VI_TabInfoBlock.h"
#include "looks/platinum/VI_Handler_Platinum.h"
#include "shell/globals/StartupValues.h"

namespace {

using namespace kzlooktest;

// Windows 2000 framework colours, which both looks draw their framework codes in.
constexpr uint32_t kFace = 0xC0C0C0;   // code 17
constexpr uint32_t kLight = 0xE0E0E0;  // code 20
constexpr uint32_t kShadow = 0x7F7F7F; // codes 21 and 22

// An icon reference whose width and height the icon service below reads back.
constexpr int32_t Icon(int16_t width, int16_t height) {
    return int32_t{width} << 8 | height;
}

struct TabIcons : ILooksResources {
    struct Drawn {
        int32_t icon;
        Rect rect;
        bool enabled;
    };
    std::vector<Drawn> drawn;
    void GetIconOrPictureSize(int32_t reference, int16_t* height, int16_t* width) override {
        *height = static_cast<int16_t>(reference & 0xFF);
        *width = static_cast<int16_t>((reference >> 8) & 0xFF);
    }
    void DrawIconOrPicture(int32_t reference, const Rect& rect, bool enabled, bool) override {
        drawn.push_back({reference, rect, enabled});
    }
};

struct Tab {
    const char* label;
    int32_t icon;
    bool enabled;
};

// The two looks: the handler and how much taller than its content a tab is.
struct Look {
    const char* name;
    bool platinum;
    int16_t margin;
};
const Look kLooks[] = {{"base", false, 7}, {"platinum", true, 10}};

class TabControlTest : public HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        fSavedMacOSX = gRunningOnMacOSX;
        gRunningOnMacOSX = 0;
        SetLooksResources(&fIcons);
        TextFont(3);
        TextSize(12);
        GetFontInfo(&fFont);
        fClip = NewRgn();
        GetClip(fClip);
    }
    void TearDown() override {
        if (fClip) DisposeRgn(fClip);
        SetLooksResources(nullptr);
        gRunningOnMacOSX = fSavedMacOSX;
        HandlerTest::TearDown();
    }

    VI_Handler& HandlerOf(const Look& look) {
        if (look.platinum) return fPlatinum;
        return fBase;
    }
    static std::unique_ptr<VI_TabInfoBlock> MakeTabs(const std::vector<Tab>& tabs,
                                                     int16_t current) {
        auto block = std::make_unique<VI_TabInfoBlock>();
        block->fItems = NewHandleClear(static_cast<Size>(tabs.size() * sizeof(VI_TabItem)));
        block->fTabCount = static_cast<int16_t>(tabs.size());
        for (size_t i = 0; i < tabs.size(); ++i) {
            PText label(tabs[i].label);
            block->SetItem(static_cast<int16_t>(i), label.bytes, int(i) == current, tabs[i].enabled,
                           tabs[i].icon);
        }
        block->fCurrentTab = current;
        return block;
    }
    void DescribeTabs(VIObj* object, const Rect& bounds, VI_TabInfoBlock* tabs) {
        Describe(object, kVIKindTabControl, bounds);
        object->fData = tabs;
    }
    int16_t LineHeight() const { return fFont.ascent + fFont.descent + fFont.leading; }
    static int16_t Width(const char* label) {
        PText text(label);
        return TextWidth(text.bytes + 1, 0, text.bytes[0]);
    }
    RgnHandle TabClip(const Look& look, VIObj* object) {
        if (look.platinum) return fPlatinum.MakeTabControlClip(object);
        return fBase.MakeTabClip(object);
    }
    void ExpectRect(const Rect& actual, const Rect& expected, const char* what) {
        EXPECT_EQ(actual.top, expected.top) << what;
        EXPECT_EQ(actual.left, expected.left) << what;
        EXPECT_EQ(actual.bottom, expected.bottom) << what;
        EXPECT_EQ(actual.right, expected.right) << what;
    }

    VI_Handler fBase{kWindows2000Look};
    VI_Handler_Platinum fPlatinum;
    TabIcons fIcons;
    FontInfo fFont{};
    RgnHandle fClip = nullptr;
    uint8_t fSavedMacOSX = 0;
};

TEST_F(TabControlTest, TabsThatFitStartTwoPixelsInAndTheFrontTabStandsOut) {
    for (const Look& look : kLooks) {
        SCOPED_TRACE(look.name);
        auto tabs = MakeTabs({{"One", 0, true}, {"Two", 0, true}, {"Three", 0, true}}, 1);
        tabs->fFirstVisible = 1; // everything fits: back to the first tab
        tabs->fStripSide = kTabStripLeft;
        VIObj object;
        DescribeTabs(&object, MakeRect(10, 5, 100, 155), tabs.get());
        object.fJustification = 9;
        HandlerOf(look).LayoutTabs(&object);

        const int16_t h = static_cast<int16_t>(std::max<int16_t>(2, LineHeight()) + look.margin);
        EXPECT_EQ(object.fJustification, 0);
        EXPECT_EQ(tabs->fStripSide, kTabStripTop);
        EXPECT_EQ(tabs->fTabHeight, h);
        ExpectRect(tabs->fStripBounds, MakeRect(10, 5, 10 + h, 155), "strip");
        ExpectRect(tabs->fPanelBounds, MakeRect(10 + h, 5, 100, 155), "panel");
        EXPECT_EQ(tabs->fFirstVisible, 0);
        EXPECT_EQ(tabs->fLastVisible, 2);
        EXPECT_EQ(tabs->fOverflow, 0);
        EXPECT_EQ(tabs->fLabelsHidden, 0);
        const int16_t r0 = static_cast<int16_t>(7 + Width("One") + 8);
        const int16_t r1 = static_cast<int16_t>(r0 + Width("Two") + 8);
        const int16_t r2 = static_cast<int16_t>(r1 + Width("Three") + 8);
        ExpectRect(tabs->GetItem(0)->fTabBounds, MakeRect(12, 7, 10 + h, r0), "tab 0");
        // The front tab: 2 pixels higher, 1 lower and 2 wider on each side.
        ExpectRect(tabs->GetItem(1)->fTabBounds, MakeRect(10, r0 - 2, 11 + h, r1 + 2), "tab 1");
        ExpectRect(tabs->GetItem(2)->fTabBounds, MakeRect(12, r1, 10 + h, r2), "tab 2");
        EXPECT_EQ(int32_t{tabs->GetItem(1)->fTextWidth}, Width("Two"));

        HandlerOf(look).DrawObject(&object, kVIModeActive, false, false);
        ExpectWorldMatchesGolden("tabs", std::string("fit-") + look.name);
        // No scroll buttons at the strip's right.
        EXPECT_EQ(Pixel(146, 18), kWhitePixel);
        EXPECT_EQ(Pixel(139, 12), kWhitePixel);
        // The panel's top line runs under the back tabs but not under the front tab.
        const uint32_t topLine = look.platinum ? kBlackPixel : kLight;
        EXPECT_EQ(Pixel(20, 10 + h), topLine);
        EXPECT_EQ(Pixel(r0, static_cast<int16_t>(10 + h)), kWhitePixel);
        if (look.platinum) {
            // A back tab is erased in 0xCCCC, the front tab keeps the background.
            EXPECT_EQ(Pixel(10, 20), 0xCCCCCCu);
            EXPECT_EQ(Pixel(static_cast<int16_t>(r0 + 1), 14), kWhitePixel);
            // Its outline: black at the left, white inside it.
            EXPECT_EQ(Pixel(static_cast<int16_t>(r0 - 2), 20), kBlackPixel);
            EXPECT_EQ(Pixel(static_cast<int16_t>(r0 - 1), 20), kWhitePixel);
        } else {
            // The back tab's left edge, and the front tab's drawn over the back tab's right.
            EXPECT_EQ(Pixel(7, 20), kLight);
            EXPECT_EQ(Pixel(static_cast<int16_t>(r0 - 2), 20), kLight);
        }
        const Rect all{0, 0, kHeight, kWidth};
        EraseRect(&all);
    }
}

TEST_F(TabControlTest, OnMacOSXLabelsAreTwoPixelsWiderAndNeighboursShareAPixel) {
    gRunningOnMacOSX = 1;
    const int16_t sum = static_cast<int16_t>(Width("One") + Width("Two") + Width("Three") + 30);
    for (const Look& look : kLooks) {
        SCOPED_TRACE(look.name);
        auto tabs = MakeTabs({{"One", 0, true}, {"Two", 0, true}, {"Three", 0, true}}, 1);
        tabs->fFirstVisible = 1;
        VIObj object;
        // The tabs need sum + 4 - 2 pixels: one more than that is room enough to start over at
        // the first tab, which it would not be without the two shared pixels.
        DescribeTabs(&object, MakeRect(10, 0, 100, static_cast<int16_t>(sum + 3)), tabs.get());
        HandlerOf(look).LayoutTabs(&object);
        EXPECT_EQ(tabs->fFirstVisible, 0);
        EXPECT_EQ(tabs->fOverflow, 0);
        EXPECT_EQ(tabs->GetItem(0)->fTabBounds.right, 2 + Width("One") + 2 + 8);
        EXPECT_EQ(int32_t{tabs->GetItem(0)->fTextWidth}, Width("One") + 2);
    }
}

TEST_F(TabControlTest, TabsThatFitOnlyAsIconsHideTheirLabelsAndStartAtTheFirstTab) {
    const int32_t icon = Icon(16, 20);
    for (const Look& look : kLooks) {
        SCOPED_TRACE(look.name);
        auto tabs = MakeTabs({{"Alphabet", icon, true},
                              {"Bravissimo", icon, false},
                              {"Charleston", icon, true},
                              {"Delightful", icon, true}},
                             0);
        tabs->fFirstVisible = 2;
        VIObj object;
        // The icons need 4 x (16 + 8) + 4 = 100 pixels, the labels far more.
        DescribeTabs(&object, MakeRect(10, 0, 90, 110), tabs.get());
        HandlerOf(look).DrawObject(&object, kVIModeActive, false, false);
        ExpectWorldMatchesGolden("tabs", std::string("icons-") + look.name);

        const int16_t h = static_cast<int16_t>(std::max<int16_t>(22, LineHeight()) + look.margin);
        EXPECT_EQ(tabs->fTabHeight, h);
        EXPECT_EQ(tabs->fLabelsHidden, 1);
        EXPECT_EQ(tabs->fFirstVisible, 0);
        EXPECT_EQ(tabs->fOverflow, 0);
        EXPECT_EQ(tabs->fLastVisible, 3);
        ExpectRect(tabs->GetItem(1)->fTabBounds, MakeRect(12, 26, 10 + h, 50), "tab 1");
        ASSERT_EQ(fIcons.drawn.size(), 4u);
        // The icon goes into the content rectangle, dimmed for the disabled tab.
        const Rect content =
            look.platinum ? MakeRect(16, 30, 6 + h, 46) : MakeRect(14, 30, 7 + h, 46);
        ExpectRect(fIcons.drawn[1].rect, content, "icon");
        EXPECT_FALSE(fIcons.drawn[1].enabled);
        EXPECT_TRUE(fIcons.drawn[2].enabled);
        fIcons.drawn.clear();

        // One tab without an icon: the labels stay and the strip overflows instead.
        auto mixed = MakeTabs({{"Alphabet", icon, true},
                               {"Bravissimo", 0, true},
                               {"Charleston", icon, true},
                               {"Delightful", icon, true}},
                              0);
        DescribeTabs(&object, MakeRect(10, 0, 90, 110), mixed.get());
        HandlerOf(look).LayoutTabs(&object);
        EXPECT_EQ(mixed->fLabelsHidden, 0);
        EXPECT_EQ(mixed->fOverflow, 1);
        const Rect all{0, 0, kHeight, kWidth};
        EraseRect(&all);
    }
}

TEST_F(TabControlTest, AnOverflowShowsScrollButtonsAndAZigzagEdge) {
    std::vector<Tab> eight;
    static const char* const kLabels[] = {"Tab1", "Tab2", "Tab3", "Tab4",
                                          "Tab5", "Tab6", "Tab7", "Tab8"};
    for (const char* label : kLabels)
        eight.push_back({label, 0, true});
    const int16_t T = 10, R = 150;
    for (const Look& look : kLooks) {
        SCOPED_TRACE(look.name);
        auto tabs = MakeTabs(eight, 0);
        VIObj object;
        DescribeTabs(&object, MakeRect(T, 0, 100, R), tabs.get());
        HandlerOf(look).LayoutTabs(&object);
        const int16_t h = tabs->fTabHeight;

        EXPECT_EQ(tabs->fOverflow, 1);
        ExpectRect(tabs->fScrollForwardBounds, MakeRect(T, R - 16, T + 16, R), "right button");
        ExpectRect(tabs->fScrollBackBounds, MakeRect(T, R - 32, T + 16, R - 16), "left button");
        // The last visible tab is the first that passes R - 37.
        const int16_t last = tabs->fLastVisible;
        ASSERT_GT(last, 0);
        ASSERT_LT(last, 7);
        EXPECT_GT(tabs->GetItem(last)->fTabBounds.right, R - 37);
        EXPECT_LE(tabs->GetItem(last - 1)->fTabBounds.right, R - 37);

        // The clip against a bitmap model: rows of the strip (for the base look one more row,
        // the front tab's bottom) from the left up to the zigzag, whose x is the left button's
        // left - 5 moved by 0, 1, 0, -1 for every 3 rows.
        SetClip(fClip);
        RgnHandle clip = TabClip(look, &object);
        const int16_t bottom = static_cast<int16_t>(T + h + (look.platinum ? 0 : 1));
        static const int16_t kWave[] = {0, 1, 0, -1};
        int mismatches = 0;
        for (int16_t v = 0; v < kHeight; ++v)
            for (int16_t x = 0; x < kWidth; ++x) {
                const bool inside =
                    v >= T && v < bottom && x < R - 32 - 5 + kWave[((v - T) / 3) % 4];
                if (bool(PtInRgn(Point{v, x}, clip)) != inside) ++mismatches;
            }
        EXPECT_EQ(mismatches, 0);
        DisposeRgn(clip);

        HandlerOf(look).DrawObject(&object, kVIModeActive, false, false);
        ExpectWorldMatchesGolden("tabs", std::string("overflow-") + look.name);
        // The torn edge: dark pieces at the left button's left - 6 + wave, from the last tab's
        // top; the shadow ones a pixel lower and to the left; nothing right of the zigzag.
        const int16_t top = tabs->GetItem(last)->fTabBounds.top;
        EXPECT_EQ(Pixel(R - 38, top), kShadow);
        EXPECT_EQ(Pixel(R - 38, static_cast<int16_t>(top + 2)), kShadow);
        EXPECT_EQ(Pixel(R - 39, static_cast<int16_t>(top + 1)), kShadow);
        EXPECT_EQ(Pixel(R - 37, static_cast<int16_t>(top + 3)), kShadow); // wave 1
        EXPECT_EQ(Pixel(R - 35, static_cast<int16_t>(top + 1)), kWhitePixel);
        // The two buttons: face inside, highlight at the top left, dark at the bottom right.
        EXPECT_EQ(Pixel(R - 16 + 1, T + 1), kLight);
        EXPECT_EQ(Pixel(R - 1, T + 8), kShadow);
        EXPECT_EQ(Pixel(R - 16 + 3, T + 4), kFace);
        if (look.platinum) {
            // The arrows of four vertical runs: right (centre 142, 18), left (centre 126, 18).
            EXPECT_EQ(Pixel(140, 14), kBlackPixel);
            EXPECT_EQ(Pixel(140, 20), kBlackPixel);
            EXPECT_EQ(Pixel(140, 13), kFace);
            EXPECT_EQ(Pixel(143, 17), kBlackPixel);
            EXPECT_EQ(Pixel(144, 17), kFace);
            EXPECT_EQ(Pixel(127, 14), kBlackPixel);
            EXPECT_EQ(Pixel(124, 17), kBlackPixel);
            EXPECT_EQ(Pixel(123, 17), kFace);
            EXPECT_EQ(Pixel(R - 2, T + 14), kShadow); // the inner bottom right, code 21
        }
        const Rect all{0, 0, kHeight, kWidth};
        EraseRect(&all);
    }
}

TEST_F(TabControlTest, ClicksOnTheCurrentADisabledTabOrTheLeftButtonAtTheStartChooseNothing) {
    for (const Look& look : kLooks) {
        SCOPED_TRACE(look.name);
        VI_Handler& handler = HandlerOf(look);
        auto tabs = MakeTabs({{"One", 0, true}, {"Two", 0, true}, {"Three", 0, false}}, 1);
        VIObj object;
        DescribeTabs(&object, MakeRect(10, 0, 100, 150), tabs.get());
        handler.LayoutTabs(&object);
        auto centre = [&](int16_t i) {
            const Rect& r = tabs->GetItem(i)->fTabBounds;
            return Point{static_cast<int16_t>((r.top + r.bottom) / 2),
                         static_cast<int16_t>((r.left + r.right) / 2)};
        };
        int32_t chosen = 99;
        handler.ClickTab(&object, centre(1), &chosen);
        EXPECT_EQ(chosen, -1);
        EXPECT_EQ(object.fPressed, -1);
        EXPECT_EQ(tabs->fCurrentTab, 1);
        handler.ClickTab(&object, centre(2), &chosen);
        EXPECT_EQ(chosen, -1);
        EXPECT_EQ(tabs->fCurrentTab, 1);
        handler.ClickTab(&object, Point{60, 60}, &chosen); // the panel
        EXPECT_EQ(chosen, -1);
        handler.ClickTab(&object, centre(0), &chosen);
        EXPECT_EQ(chosen, 0);
        EXPECT_EQ(object.fPressed, 0);
        EXPECT_EQ(tabs->fCurrentTab, 0);

        // An overflow at its first tab: the left button changes nothing, the right one moves on.
        std::vector<Tab> many(8, Tab{"Tab", 0, true});
        auto strip = MakeTabs(many, 0);
        DescribeTabs(&object, MakeRect(10, 0, 100, 150), strip.get());
        handler.ClickTab(&object, Point{18, 125}, &chosen);
        EXPECT_EQ(chosen, -1);
        EXPECT_EQ(strip->fFirstVisible, 0);
        handler.ClickTab(&object, Point{18, 142}, &chosen);
        EXPECT_EQ(chosen, -1);
        EXPECT_EQ(strip->fFirstVisible, 1);
        handler.ClickTab(&object, Point{18, 125}, &chosen);
        EXPECT_EQ(strip->fFirstVisible, 0);
    }
}

// A click on another tab brings it to the front alone: the tab it replaces goes back to a back
// tab's rectangle, so the strip never shows two front tabs.
TEST_F(TabControlTest, AClickedTabComesToTheFrontAndTheOldOneGoesBack) {
    for (const Look& look : kLooks) {
        SCOPED_TRACE(look.name);
        VI_Handler& handler = HandlerOf(look);
        auto tabs = MakeTabs({{"One", 0, true}, {"Two", 0, true}, {"Three", 0, true}}, 0);
        VIObj object;
        DescribeTabs(&object, MakeRect(10, 0, 100, 150), tabs.get());
        handler.LayoutTabs(&object);
        const Rect& third = tabs->GetItem(2)->fTabBounds;
        const Point inside{static_cast<int16_t>((third.top + third.bottom) / 2),
                           static_cast<int16_t>((third.left + third.right) / 2)};
        int32_t chosen = 99;
        handler.ClickTab(&object, inside, &chosen);
        ASSERT_EQ(chosen, 2);
        EXPECT_EQ(tabs->fCurrentTab, 2);
        EXPECT_EQ(tabs->GetItem(0)->fIsCurrent, 0);
        EXPECT_EQ(tabs->GetItem(1)->fIsCurrent, 0);
        EXPECT_EQ(tabs->GetItem(2)->fIsCurrent, 1);
        // The old front tab is a back tab again: 2 pixels down, ending at the strip's bottom.
        const int16_t h = tabs->fTabHeight;
        EXPECT_EQ(tabs->GetItem(0)->fTabBounds.top, 12);
        EXPECT_EQ(tabs->GetItem(0)->fTabBounds.bottom, 10 + h);
        EXPECT_EQ(tabs->GetItem(0)->fTabBounds.left, 2);
        EXPECT_EQ(tabs->GetItem(2)->fTabBounds.top, 10);
        EXPECT_EQ(tabs->GetItem(2)->fTabBounds.bottom, 11 + h);
    }
}

TEST_F(TabControlTest, TheRightButtonAtTheLastTabShiftsTheTabsUntilTheLastIsClear) {
    // Six tabs of 40 pixels (icons 32 wide, no labels) from the fourth: 2..42, 42..82, 82..122,
    // all showing; the last ends 28 pixels before the strip's right, so one shift of 40.
    for (const Look& look : kLooks) {
        SCOPED_TRACE(look.name);
        std::vector<Tab> six(6, Tab{"", Icon(32, 16), true});
        auto tabs = MakeTabs(six, 0);
        tabs->fFirstVisible = 3;
        VIObj object;
        DescribeTabs(&object, MakeRect(10, 0, 100, 150), tabs.get());
        int32_t chosen = 99;
        HandlerOf(look).ClickTab(&object, Point{18, 142}, &chosen);
        EXPECT_EQ(chosen, -1);
        EXPECT_EQ(tabs->fFirstVisible, 4);
        EXPECT_EQ(tabs->GetItem(3)->fTabBounds.left, -38);
        EXPECT_EQ(tabs->GetItem(4)->fTabBounds.left, 2);
        EXPECT_EQ(tabs->GetItem(5)->fTabBounds.left, 42);
        EXPECT_EQ(tabs->GetItem(5)->fTabBounds.right, 82);
        // Clear of the buttons now: another click scrolls no further.
        HandlerOf(look).ClickTab(&object, Point{18, 142}, &chosen);
        EXPECT_EQ(tabs->fFirstVisible, 4);
    }

    // Sixteen tabs, all 8 pixels wide (nothing in them) but the last 40 (a 32-pixel icon); from
    // the third they end at 106 and the last at 146, 4 before the strip's right: four shifts of
    // 8 leave it 36 clear.
    for (const Look& look : kLooks) {
        SCOPED_TRACE(look.name);
        std::vector<Tab> tabsOf(16, Tab{"", 0, true});
        tabsOf.back().icon = Icon(32, 16);
        auto tabs = MakeTabs(tabsOf, 0);
        tabs->fFirstVisible = 2;
        VIObj object;
        DescribeTabs(&object, MakeRect(10, 0, 100, 150), tabs.get());
        HandlerOf(look).LayoutTabs(&object);
        ASSERT_EQ(tabs->fLastVisible, 15);
        ASSERT_EQ(tabs->GetItem(15)->fTabBounds.right, 146);
        int32_t chosen = 99;
        HandlerOf(look).ClickTab(&object, Point{18, 142}, &chosen);
        EXPECT_EQ(chosen, -1);
        EXPECT_EQ(tabs->fFirstVisible, 6);
        EXPECT_EQ(tabs->GetItem(15)->fTabBounds.left, 106 - 32);
        EXPECT_EQ(tabs->GetItem(15)->fTabBounds.right, 146 - 32);
    }
}

TEST_F(TabControlTest, MalformedDescriptionsLayOutAndDrawWithoutFault) {
    struct Case {
        const char* name;
        Rect bounds;
        int16_t count; // the count the description claims
        int16_t firstVisible;
        int16_t maxIconHeight;
        int16_t lastVisible; // expected
        int16_t first;       // expected
    } const cases[] = {
        {"two tabs claiming 30000", MakeRect(10, 0, 100, 150), 30000, 0, 0, 1, 0},
        {"a first tab past the end", MakeRect(10, 0, 100, 150), 2, 500, 0, 1, 0},
        {"a first tab before the start", MakeRect(10, 0, 100, 150), 2, -4, 0, 1, 0},
        // Too narrow for both tabs, so the stored first tab is kept, within the tabs.
        {"a first tab past the end, narrow", MakeRect(10, 0, 100, 40), 2, 500, 0, 1, 1},
        {"a first tab before the start, narrow", MakeRect(10, 0, 100, 40), 2, -4, 0, 0, 0},
        // The first tab passes the strip's end at once.
        {"an empty rectangle", MakeRect(0, 0, 0, 0), 2, 0, 0, 0, 0},
        {"a rectangle turned over", MakeRect(90, 140, 10, 10), 2, 0, 0, 0, 0},
        {"an icon of the largest height", MakeRect(10, 0, 100, 150), 2, 0, 32767, 1, 0},
        {"a negative count", MakeRect(10, 0, 100, 150), -3, 0, 0, -1, 0},
    };
    for (const Look& look : kLooks) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(look.name) + ": " + c.name);
            auto tabs = MakeTabs({{"One", 0, true}, {"Two", 0, true}}, 0);
            tabs->fTabCount = c.count;
            tabs->fFirstVisible = c.firstVisible;
            tabs->fMaxIconHeight = c.maxIconHeight;
            VIObj object;
            DescribeTabs(&object, c.bounds, tabs.get());
            HandlerOf(look).DrawObject(&object, kVIModeActive, false, false);
            EXPECT_EQ(tabs->fLastVisible, c.lastVisible);
            EXPECT_EQ(tabs->fFirstVisible, c.first);
            int32_t chosen = 99;
            HandlerOf(look).ClickTab(&object, Point{15, 10}, &chosen);
            HandlerOf(look).ClickTab(&object, Point{15, 145}, &chosen);
            tabs->fTabCount = 2;
        }
        // No tabs at all, and no description: nothing to lay out, nothing chosen.
        VI_TabInfoBlock none;
        VIObj object;
        DescribeTabs(&object, MakeRect(10, 0, 100, 150), &none);
        HandlerOf(look).DrawObject(&object, kVIModeActive, false, false);
        EXPECT_EQ(none.fLastVisible, -1);
        int32_t chosen = 99;
        HandlerOf(look).ClickTab(&object, Point{15, 10}, &chosen);
        EXPECT_EQ(chosen, -1);
        object.fData = nullptr;
        HandlerOf(look).DrawObject(&object, kVIModeActive, false, false);
        HandlerOf(look).ClickTab(&object, Point{15, 10}, &chosen);
        EXPECT_EQ(chosen, -1);
    }
}

} // namespace
