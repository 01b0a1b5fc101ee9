// The theme look's tab layout: the side of the strip from the justification, small and large
// tabs, the margins before and on Mac OS X (where tabs that fit are centred), tabs that fit only
// as icons, an overflow with its scroll buttons, a first visible tab left from a longer list,
// and the zigzag clip before the back scroll button.
#include <kzmac/Appearance.h>
#include <kzmac/CFString.h>
#include <kzmac/MacMemory.h>
#include <kzmac/TextEncodingConverter.h>

#include <memory>
#include <vector>

#include "../core/HandlerTestSupport.h"
#include "looks/core/LooksServices.h"
#include "looks/descriptions/VI_TabInfoBlock.h"
#include "looks/theme/ThemeTabs.h"
#include "shell/globals/StartupValues.h"

static bool operator==(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

static std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.top << "," << r.left << "," << r.bottom << "," << r.right << ")";
}

namespace {

using namespace kzlooktest;

// An icon reference whose width and height the icon service below reads back.
constexpr int32_t Icon(int16_t width, int16_t height) {
    return int32_t{width} << 8 | height;
}

struct TabIcons : ILooksResources {
    void GetIconOrPictureSize(int32_t reference, int16_t* height, int16_t* width) override {
        *height = static_cast<int16_t>(reference & 0xFF);
        *width = static_cast<int16_t>((reference >> 8) & 0xFF);
    }
};

struct Tab {
    const char* label;
    int32_t icon;
};

class ThemeTabLayoutTest : public HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        fSavedMacOSX = gRunningOnMacOSX;
        gRunningOnMacOSX = 0;
        SetLooksResources(&fIcons);
        TextFont(3);
        TextSize(12);
    }
    void TearDown() override {
        SetLooksResources(nullptr);
        gRunningOnMacOSX = fSavedMacOSX;
        HandlerTest::TearDown();
    }
    VI_TabInfoBlock& Tabs(const std::vector<Tab>& tabs, const Rect& bounds, int16_t justification) {
        fTabs = std::make_unique<VI_TabInfoBlock>();
        fTabs->fItems = NewHandleClear(static_cast<Size>(tabs.size() * sizeof(VI_TabItem)));
        fTabs->fTabCount = static_cast<int16_t>(tabs.size());
        for (size_t i = 0; i < tabs.size(); ++i) {
            PText label(tabs[i].label);
            fTabs->SetItem(static_cast<int16_t>(i), label.bytes, i == 0, true, tabs[i].icon);
        }
        Describe(&fObject, kVIKindTabControl, bounds);
        fObject.fData = fTabs.get();
        fObject.fJustification = justification;
        return *fTabs;
    }
    // The width the theme measures a label at in the current port.
    static int32_t Measured(const char* label) {
        PText text(label);
        CFStringRef s = CFStringCreateWithPascalString(nullptr, text.bytes, kTextEncodingMacRoman);
        Point size{0, 0};
        GetThemeTextDimensions(s, kThemeCurrentPortFont, kThemeStateActive, false, &size, nullptr);
        CFRelease(s);
        return size.h;
    }
    Rect TabRect(int16_t i) const { return fTabs->GetItem(i)->fTabBounds; }

    TabIcons fIcons;
    VIObj fObject;
    std::unique_ptr<VI_TabInfoBlock> fTabs;
    uint8_t fSavedMacOSX = 0;
};

TEST_F(ThemeTabLayoutTest, TheJustificationChoosesTheSide) {
    struct Case {
        int16_t justification;
        int16_t side;
        Rect strip, panel;
    };
    // Small tabs before Mac OS X: strip 19 thick, the panel starting the tab height (16) in.
    const Rect bounds{10, 10, 110, 150};
    const Case cases[] = {
        {0, kTabStripTop, {10, 10, 29, 150}, {26, 10, 110, 150}},
        {9, kTabStripBottom, {91, 10, 110, 150}, {10, 10, 94, 150}},
        {11, kTabStripLeft, {10, 10, 110, 29}, {10, 26, 110, 150}},
        {3, kTabStripRight, {10, 131, 110, 150}, {10, 10, 110, 134}},
        {1, kTabStripRight, {10, 131, 110, 150}, {10, 10, 110, 134}},
    };
    for (const Case& c : cases) {
        VI_TabInfoBlock& tabs = Tabs({{"A", 0}}, bounds, c.justification);
        LayoutThemeTabStrip(&fObject);
        EXPECT_EQ(tabs.fStripSide, c.side) << c.justification;
        EXPECT_EQ(tabs.fStripBounds, c.strip) << c.justification;
        EXPECT_EQ(tabs.fPanelBounds, c.panel) << c.justification;
        EXPECT_EQ(tabs.fTabHeight, kThemeSmallTabHeight);
        // The one tab starts 4 into the strip along its length and spans its thickness.
        const Rect tab = TabRect(0);
        const int32_t length = Measured("A") + 24;
        if (c.side == kTabStripTop || c.side == kTabStripBottom)
            EXPECT_EQ(tab, (Rect{c.strip.top, 14, c.strip.bottom, int16_t(14 + length)}));
        else
            EXPECT_EQ(tab, (Rect{14, c.strip.left, int16_t(14 + length), c.strip.right}));
    }
}

TEST_F(ThemeTabLayoutTest, TallIconsMakeLargeTabsAndTallTextATextSize) {
    FontInfo font{};
    GetFontInfo(&font);
    // Size 12 of the box glyphs: a line 15 high.
    ASSERT_EQ(font.ascent + font.descent + font.leading, 15);
    // Icons 20 high on the top side: 22 of room, large tabs; the text size stays.
    VI_TabInfoBlock& tabs = Tabs({{"A", Icon(20, 20)}}, Rect{0, 0, 100, 150}, 0);
    LayoutThemeTabStrip(&fObject);
    EXPECT_EQ(tabs.fTabHeight, kThemeLargeTabHeight);
    EXPECT_EQ(tabs.fStripBounds, (Rect{0, 0, 24, 150}));
    EXPECT_EQ(tabs.fPanelBounds, (Rect{21, 0, 100, 150}));
    EXPECT_EQ(tabs.fTextSize, 12);
    // Icon, gap 4 and text, 12 each side.
    EXPECT_EQ(TabRect(0), (Rect{0, 4, 24, int16_t(4 + 20 + 4 + Measured("A") + 24)}));

    // The room is the icon's height + 2: 13-pixel icons keep small tabs, from 14 they are large.
    Tabs({{"A", Icon(10, 13)}}, Rect{0, 0, 100, 150}, 9);
    LayoutThemeTabStrip(&fObject);
    EXPECT_EQ(fTabs->fTabHeight, kThemeSmallTabHeight);
    Tabs({{"A", Icon(10, 14)}}, Rect{0, 0, 100, 150}, 9);
    LayoutThemeTabStrip(&fObject);
    EXPECT_EQ(fTabs->fTabHeight, kThemeLargeTabHeight);
    EXPECT_EQ(fTabs->fStripBounds, (Rect{76, 0, 100, 150}));

    // On the sides the icon's width counts: narrow icons keep small tabs.
    Tabs({{"A", Icon(10, 20)}}, Rect{0, 0, 100, 150}, 11);
    LayoutThemeTabStrip(&fObject);
    EXPECT_EQ(fTabs->fTabHeight, kThemeSmallTabHeight);

    // A line 21 high or more: large tabs at text size 14 (13 on Mac OS X); the port's size
    // comes back.
    for (uint8_t macOSX : {0, 1}) {
        gRunningOnMacOSX = macOSX;
        TextSize(24);
        Tabs({{"A", 0}}, Rect{0, 0, 100, 150}, 0);
        LayoutThemeTabStrip(&fObject);
        EXPECT_EQ(fTabs->fTabHeight, kThemeLargeTabHeight);
        EXPECT_EQ(fTabs->fTextSize, macOSX ? 13 : 14);
        CGrafPtr port = nullptr;
        GDHandle device = nullptr;
        GetGWorld(&port, &device);
        EXPECT_EQ(GetPortTextSize(port), 24);
    }
}

TEST_F(ThemeTabLayoutTest, MacOSXCentresTabsThatFitAndSharesAPixel) {
    const Rect bounds{0, 0, 100, 150};
    const int32_t a = Measured("Ab"), b = Measured("Cde");
    // Before Mac OS X: margin 4, 12 inside each end, neighbours touching.
    Tabs({{"Ab", 0}, {"Cde", 0}}, bounds, 0);
    LayoutThemeTabStrip(&fObject);
    EXPECT_EQ(TabRect(0), (Rect{0, 4, 19, int16_t(4 + a + 24)}));
    EXPECT_EQ(TabRect(1), (Rect{0, int16_t(4 + a + 24), 19, int16_t(4 + a + 24 + b + 24)}));
    EXPECT_EQ(int32_t{fTabs->GetItem(0)->fTextWidth}, a); // a packed field, read by value
    EXPECT_EQ(fTabs->fOverflow, 0);

    // On Mac OS X: margin 5 and 10 inside for small tabs, each text 2 wider while measuring,
    // one pixel shared between neighbours, and the whole centred in the strip.
    gRunningOnMacOSX = 1;
    Tabs({{"Ab", 0}, {"Cde", 0}}, bounds, 0);
    LayoutThemeTabStrip(&fObject);
    const int32_t total = (a + 2 + 20) + (b + 2 + 20) + 10 - 1;
    const int16_t x0 = int16_t((150 - total) / 2 + 5);
    EXPECT_EQ(TabRect(0), (Rect{0, x0, 19, int16_t(x0 + a + 20)}));
    EXPECT_EQ(TabRect(1), (Rect{0, int16_t(x0 + a + 19), 19, int16_t(x0 + a + 19 + b + 20)}));
    EXPECT_EQ(int32_t{fTabs->GetItem(1)->fTextWidth}, b); // a packed field, read by value
    EXPECT_EQ(fTabs->fPanelBounds, (Rect{18, 0, 100, 150}));
}

TEST_F(ThemeTabLayoutTest, OnlyIconsFitThenEvenTheyOverflow) {
    // Three tabs with 10-wide icons and long labels: only the icons fit in 120.
    const std::vector<Tab> tabs = {{"A long label", Icon(10, 10)},
                                   {"Another label", Icon(10, 10)},
                                   {"Third label", Icon(10, 10)}};
    VI_TabInfoBlock& fit = Tabs(tabs, Rect{0, 0, 100, 120}, 0);
    fit.fFirstVisible = 2;
    LayoutThemeTabStrip(&fObject);
    EXPECT_EQ(fit.fLabelsHidden, 1);
    EXPECT_EQ(fit.fFirstVisible, 0);
    EXPECT_EQ(fit.fOverflow, 0);
    EXPECT_EQ(fit.fLastVisible, 2);
    // Each tab is its icon and 12 on each side.
    EXPECT_EQ(TabRect(0), (Rect{0, 4, 19, 38}));
    EXPECT_EQ(TabRect(1), (Rect{0, 38, 19, 72}));
    EXPECT_EQ(TabRect(2), (Rect{0, 72, 19, 106}));

    // In 80 even the icons do not fit: hidden labels, an overflow and the scroll buttons 14
    // square at the strip's right end; the last visible tab is the first to pass 80 - 32.
    VI_TabInfoBlock& over = Tabs(tabs, Rect{0, 0, 100, 80}, 0);
    LayoutThemeTabStrip(&fObject);
    EXPECT_EQ(over.fLabelsHidden, 1);
    EXPECT_EQ(over.fOverflow, 1);
    EXPECT_EQ(over.fScrollForwardBounds, (Rect{0, 66, 14, 80}));
    EXPECT_EQ(over.fScrollBackBounds, (Rect{0, 52, 14, 66}));
    EXPECT_EQ(over.fLastVisible, 1);
}

TEST_F(ThemeTabLayoutTest, ScrollButtonsSitAtTheFarEndOfEachSide) {
    struct Case {
        int16_t justification;
        Rect forward, back;
    };
    // Large tabs (icons 20 square): buttons 16 square.
    const Rect bounds{0, 0, 60, 60};
    const Case cases[] = {
        {0, {0, 44, 16, 60}, {0, 28, 16, 44}},
        {9, {44, 44, 60, 60}, {44, 28, 60, 44}},
        {3, {44, 44, 60, 60}, {28, 44, 44, 60}},
        {11, {44, 0, 60, 16}, {28, 0, 44, 16}},
    };
    for (const Case& c : cases) {
        VI_TabInfoBlock& tabs =
            Tabs({{"One", Icon(20, 20)}, {"Two", Icon(20, 20)}, {"Six", Icon(20, 20)}}, bounds,
                 c.justification);
        LayoutThemeTabStrip(&fObject);
        EXPECT_EQ(tabs.fTabHeight, kThemeLargeTabHeight) << c.justification;
        EXPECT_EQ(tabs.fOverflow, 1) << c.justification;
        EXPECT_EQ(tabs.fScrollForwardBounds, c.forward) << c.justification;
        EXPECT_EQ(tabs.fScrollBackBounds, c.back) << c.justification;
        // The first tab (icon 20 + 24) passes 60 - 37 at once.
        EXPECT_EQ(tabs.fLastVisible, 0) << c.justification;
    }
}

TEST_F(ThemeTabLayoutTest, AFirstVisibleTabBeyondTheTabsIsTheFirst) {
    // Kept from a longer list: 9 of 3 tabs, also negative. Laid out from tab 0, every tab placed.
    for (int16_t first : {int16_t(9), int16_t(3), int16_t(-2)}) {
        VI_TabInfoBlock& tabs = Tabs({{"A", 0}, {"B", 0}, {"C", 0}}, Rect{0, 0, 100, 150}, 0);
        tabs.fFirstVisible = first;
        LayoutThemeTabStrip(&fObject);
        EXPECT_EQ(tabs.fFirstVisible, 0) << first;
        EXPECT_EQ(tabs.fLastVisible, 2) << first;
        EXPECT_EQ(tabs.fOverflow, 0) << first;
        EXPECT_EQ(TabRect(0).left, 4) << first;
    }
    // Tabs that do not fit keep their first visible tab between layouts; one beyond the tabs
    // starts the strip at the first tab, which is placed and drawn.
    for (int16_t first : {int16_t(9), int16_t(-2)}) {
        VI_TabInfoBlock& tabs =
            Tabs({{"One", 0}, {"Two", 0}, {"Three", 0}}, Rect{0, 0, 100, 60}, 0);
        tabs.fFirstVisible = first;
        LayoutThemeTabStrip(&fObject);
        EXPECT_EQ(tabs.fFirstVisible, 0) << first;
        EXPECT_EQ(tabs.fOverflow, 1) << first;
        EXPECT_EQ(tabs.fLastVisible, 0) << first;
        EXPECT_EQ(TabRect(0).left, 4) << first;
    }
}

TEST_F(ThemeTabLayoutTest, TheClipStopsAtAZigzagBeforeTheBackButton) {
    VI_TabInfoBlock& tabs =
        Tabs({{"One", Icon(10, 10)}, {"Two", 0}, {"Three", 0}}, Rect{0, 0, 100, 80}, 0);
    LayoutThemeTabStrip(&fObject);
    ASSERT_EQ(tabs.fOverflow, 1);
    ASSERT_EQ(tabs.fScrollBackBounds.left, 52);
    RgnHandle clip = GetTabStripClipRegion(nullptr, &fObject);
    // Small tabs: 4 before the back button, bands of 3 rows stepping 0, +1, 0, -1.
    const int16_t edge = 48;
    const int16_t wave[] = {0, 1, 0, -1};
    for (int16_t v = 0; v < 19; ++v) {
        const int16_t reach = int16_t(edge + wave[(v / 3) % 4]);
        EXPECT_TRUE(PtInRgn(Point{v, int16_t(reach - 1)}, clip)) << v;
        EXPECT_FALSE(PtInRgn(Point{v, reach}, clip)) << v;
    }
    EXPECT_FALSE(PtInRgn(Point{19, 10}, clip));
    DisposeRgn(clip);

    // On the left side the zigzag runs across the strip, 4 above the back button.
    VI_TabInfoBlock& side =
        Tabs({{"One", Icon(10, 10)}, {"Two", 0}, {"Three", 0}}, Rect{0, 0, 80, 100}, 11);
    LayoutThemeTabStrip(&fObject);
    ASSERT_EQ(side.fOverflow, 1);
    ASSERT_EQ(side.fScrollBackBounds.top, 52);
    clip = GetTabStripClipRegion(nullptr, &fObject);
    for (int16_t h = 0; h < 19; ++h) {
        const int16_t reach = int16_t(edge + wave[(h / 3) % 4]);
        EXPECT_TRUE(PtInRgn(Point{int16_t(reach - 1), h}, clip)) << h;
        EXPECT_FALSE(PtInRgn(Point{reach, h}, clip)) << h;
    }
    EXPECT_FALSE(PtInRgn(Point{10, 19}, clip));
    DisposeRgn(clip);

    // Without an overflow it is the strip.
    Tabs({{"A", 0}}, Rect{0, 0, 100, 150}, 11);
    LayoutThemeTabStrip(&fObject);
    clip = GetTabStripClipRegion(nullptr, &fObject);
    Rect bounds{};
    GetRegionBounds(clip, &bounds);
    EXPECT_EQ(bounds, (Rect{0, 0, 100, 19}));
    DisposeRgn(clip);
}

TEST_F(ThemeTabLayoutTest, DescriptionsWithoutTabsLayOutTheStripOnly) {
    VI_TabInfoBlock& tabs = Tabs({}, Rect{0, 0, 100, 150}, 9);
    tabs.fFirstVisible = 4;
    LayoutThemeTabStrip(&fObject);
    EXPECT_EQ(tabs.fLastVisible, -1);
    EXPECT_EQ(tabs.fFirstVisible, 0);
    EXPECT_EQ(tabs.fOverflow, 0);
    // A huge object and an inverted one do not wrap round.
    Tabs({{"A", 0}, {"B", 0}}, Rect{-32000, -32000, 32000, 32000}, 0);
    LayoutThemeTabStrip(&fObject);
    Tabs({{"A", 0}, {"B", 0}}, Rect{50, 50, 0, 0}, 3);
    LayoutThemeTabStrip(&fObject);
    EXPECT_EQ(fTabs->fOverflow, 1);
}

} // namespace
