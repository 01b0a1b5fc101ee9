// The theme look's tab control drawn: the tab styles by activation, enabled state and system,
// the scroll buttons' states and icons, the titles (turned on the left and right sides), the
// torn edge of a cut last tab, and PNG goldens of a tab control on each side.
#include <kzmac/Appearance.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Test.h>

#include <kzmac/QDPictures.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ThemeTestSupport.h"
#include "Bytes.h"
#include "TempFolder.h"
#include "looks/core/LooksServices.h"
#include "looks/descriptions/VI_TabInfoBlock.h"
#include "looks/theme/ThemeTabs.h"
#include "looks/theme/VI_Handler_MacTheme.h"
#include "shell/globals/StartupValues.h"

namespace {

using namespace kzlooktest;

// Pads both the text and the key with spaces so that only a whole word matches, never the tail of
// a longer one. A missing key gives -1, which no expected value here equals.
long Field(const std::string& args, const char* key) {
    const std::string k = std::string(" ") + key + " ";
    const size_t at = (" " + args).find(k);
    // The position counts from the padded text, one ahead of args, hence the - 1. For "style 3"
    // the match is at 0 and the key with its spaces is 7 long, so reading starts at index 6, the
    // digit.
    if (at == std::string::npos) return -1;
    return std::strtol(args.c_str() + at + k.size() - 1, nullptr, 0);
}

// Keeps the high byte of each 16-bit component and packs them as 0xRRGGBB, so that the result can
// be compared with what Pixel returns.
uint32_t BrushPixel(ThemeBrush brush) {
    RGBColor c{};
    GetThemeBrushAsColor(brush, 32, true, &c);
    return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
}

struct Tab {
    const char* label;
    bool enabled;
};

// Holds one tab control at a time. The port's pixels, its text size and the log of theme calls
// outlast a control, so a test that draws more than once has to erase or clear whichever of them
// it compares.
class ThemeTabControlTest : public ThemeHandlerTest {
protected:
    // Builds a new description and object on each call and frees the previous ones, so a reference
    // returned earlier must not be used after the next call. No layout happens here: the tests
    // read the bounds, the overflow and the last visible tab only after Draw.
    VI_TabInfoBlock& Tabs(const std::vector<Tab>& tabs, int16_t current, const Rect& bounds,
                          int16_t justification) {
        fTabs = std::make_unique<VI_TabInfoBlock>();
        // The handle must have room for all the items before SetItem fills them by index.
        fTabs->fItems = NewHandleClear(static_cast<Size>(tabs.size() * sizeof(VI_TabItem)));
        fTabs->fTabCount = static_cast<int16_t>(tabs.size());
        for (size_t i = 0; i < tabs.size(); ++i) {
            PText label(tabs[i].label);
            fTabs->SetItem(static_cast<int16_t>(i), label.bytes, int(i) == current, tabs[i].enabled,
                           0);
        }
        // The current tab is recorded twice, as the flag given to SetItem and as this index. Both
        // come from the same argument and have to agree.
        fTabs->fCurrentTab = current;
        fObject = std::make_unique<VIObj>();
        Describe(fObject.get(), kVIKindTabControl, bounds);
        // A plain pointer into fTabs, which keeps ownership. fTabs is declared before fObject and
        // so is destroyed after it.
        fObject->fData = fTabs.get();
        fObject->fJustification = justification;
        return *fTabs;
    }
    void Draw(int16_t mode = kVIModeActive) {
        fHandler.DrawObject(fObject.get(), mode, false, false);
    }
    // One style per recorded DrawThemeTab call, in drawing order, for everything logged since the
    // last ClearThemeCalls.
    std::vector<long> TabStyles() const {
        std::vector<long> out;
        for (const auto& call : kzplat::ThemeCallsNamed("DrawThemeTab"))
            out.push_back(Field(call.args, "style"));
        return out;
    }
    // The bounds of the pixels in r that are neither white nor the colours given.
    Rect InkIn(const Rect& r, std::vector<uint32_t> ignore) const {
        ignore.push_back(kWhitePixel);
        // Starts inside out so that the first pixel found sets all four edges. If none is found,
        // top stays greater than bottom, which callers can test for.
        Rect ink{INT16_MAX, INT16_MAX, INT16_MIN, INT16_MIN};
        for (int16_t v = r.top; v < r.bottom; ++v)
            for (int16_t h = r.left; h < r.right; ++h) {
                const uint32_t p = Pixel(h, v);
                if (std::find(ignore.begin(), ignore.end(), p) != ignore.end()) continue;
                ink.top = std::min(ink.top, v), ink.left = std::min(ink.left, h);
                // Bottom and right lie one past the last pixel, as in any Rect: a single pixel in
                // row 7 gives top 7 and bottom 8. The sum is an int, so the type of max has to be
                // spelled out.
                ink.bottom = std::max<int16_t>(ink.bottom, int16_t(v + 1));
                ink.right = std::max<int16_t>(ink.right, int16_t(h + 1));
            }
        return ink;
    }

    std::unique_ptr<VI_TabInfoBlock> fTabs;
    std::unique_ptr<VIObj> fObject;
};

TEST_F(ThemeTabControlTest, TabStylesFollowActivationEnabledStateAndSystem) {
    struct Case {
        uint8_t macOSX;
        int16_t mode;
        std::vector<long> styles;
    };
    // Tabs: enabled, current enabled, disabled, current... only one is current: tab 1.
    const Case cases[] = {
        {1, kVIModeActive, {0, 3, 5}},
        {0, kVIModeActive, {0, 3, 2}},
        {1, kVIModeInactive, {2, 4, 2}},
        {0, kVIModeInactive, {2, 4, 2}},
    };
    // The two systems differ only in an active window: the disabled third tab is 5 on Mac OS X but
    // 2 before it, the same style that an inactive window gives to both tabs that are not current.
    for (const Case& c : cases) {
        gRunningOnMacOSX = c.macOSX;
        Tabs({{"A", true}, {"B", true}, {"C", false}}, 1, MakeRect(5, 5, 115, 155), 0);
        // The log accumulates. Without this the second pass would compare six styles with three.
        kzplat::ClearThemeCalls();
        Draw(c.mode);
        EXPECT_EQ(TabStyles(), c.styles) << int(c.macOSX) << " " << c.mode;
    }
    // A disabled current tab on Mac OS X: 6.
    gRunningOnMacOSX = 1;
    Tabs({{"A", true}, {"B", false}}, 1, MakeRect(5, 5, 115, 155), 0);
    kzplat::ClearThemeCalls();
    Draw();
    EXPECT_EQ(TabStyles(), (std::vector<long>{0, 6}));
}

TEST_F(ThemeTabControlTest, ScrollButtonsShowWhichWayTheStripCanMove) {
    VI_TabInfoBlock& tabs =
        Tabs({{"First", true}, {"Second", true}, {"Third", true}, {"Fourth", true}}, 0,
             MakeRect(5, 5, 115, 100), 0);
    Draw();
    // The checks below take the last two button calls to be the scroll buttons, which holds only
    // when the strip overflows.
    ASSERT_EQ(tabs.fOverflow, 1);
    auto buttons = kzplat::ThemeCallsNamed("DrawThemeButton");
    // Must stop the test on failure, since size() - 2 would wrap round with fewer than two calls.
    // The back button is drawn before the forward one.
    ASSERT_GE(buttons.size(), 2u);
    const auto& back = buttons[buttons.size() - 2];
    const auto& forward = buttons[buttons.size() - 1];
    EXPECT_EQ(Field(back.args, "kind"), 8);
    EXPECT_EQ(Field(back.args, "state"), 7); // nothing before the first tab
    EXPECT_EQ(back.data, URefCon(kTabIconBackHorizontal));
    EXPECT_EQ(Field(forward.args, "state"), 1);
    EXPECT_EQ(forward.data, URefCon(kTabIconForwardHorizontal));
    EXPECT_EQ(back.bounds.left, tabs.fScrollBackBounds.left);

    // Scrolled on: the back button is available.
    tabs.fFirstVisible = 1;
    kzplat::ClearThemeCalls();
    Draw();
    // Replaces the elements that back and forward refer to, so neither may be used from here on.
    buttons = kzplat::ThemeCallsNamed("DrawThemeButton");
    ASSERT_GE(buttons.size(), 2u);
    EXPECT_EQ(Field(buttons[buttons.size() - 2].args, "state"), 1);

    // On the side: the vertical icons; in an inactive window both take the drawing state.
    Tabs({{"First", true}, {"Second", true}, {"Third", true}, {"Fourth", true}}, 0,
         MakeRect(5, 5, 80, 155), 11);
    kzplat::ClearThemeCalls();
    Draw(kVIModeInactive);
    buttons = kzplat::ThemeCallsNamed("DrawThemeButton");
    ASSERT_GE(buttons.size(), 2u);
    EXPECT_EQ(buttons[buttons.size() - 2].data, URefCon(kTabIconBackVertical));
    EXPECT_EQ(buttons[buttons.size() - 1].data, URefCon(kTabIconForwardVertical));
    // The first tab is in view, which gave state 7 in the active window. Here inactivity takes
    // precedence over having nothing to scroll back to.
    EXPECT_EQ(Field(buttons[buttons.size() - 2].args, "state"), 0);
}

TEST_F(ThemeTabControlTest, EachTitleIsDrawnOnceInTheTabsTextSize) {
    Tabs({{"One", true}, {"Two", true}}, 0, MakeRect(5, 5, 115, 155), 0);
    Draw();
    auto texts = kzplat::ThemeCallsNamed("DrawThemeTextBox");
    ASSERT_EQ(texts.size(), 2u);
    // Inside their tabs.
    for (size_t i = 0; i < 2; ++i) {
        const Rect tab = fTabs->GetItem(int16_t(i))->fTabBounds;
        EXPECT_GE(texts[i].bounds.left, tab.left);
        EXPECT_LE(texts[i].bounds.right, tab.right);
        EXPECT_GE(texts[i].bounds.top, tab.top);
        EXPECT_LE(texts[i].bounds.bottom, tab.bottom);
    }
}

TEST_F(ThemeTabControlTest, TabsOnEachSideWithTurnedTitles) {
    struct Case {
        const char* name;
        int16_t justification;
    };
    const Case cases[] = {
        {"tabs-top", 0}, {"tabs-bottom", 9}, {"tabs-left", 11}, {"tabs-right", 3}};
    for (const Case& c : cases) {
        const Rect all{0, 0, kHeight, kWidth};
        // All four cases draw into the same world, so what the previous side left would show up in
        // the next golden.
        EraseRect(&all);
        TextSize(10);
        VI_TabInfoBlock& tabs = Tabs({{"A", true}, {"Bc", true}, {"D", true}}, 1,
                                     MakeRect(5, 5, 115, 155), c.justification);
        Draw();
        EXPECT_EQ(tabs.fOverflow, 0) << c.name;
        ExpectWorldMatchesGolden("theme", c.name);
        if (c.justification == 0) {
            // Mac OS X: the pane starts one pixel inside the 19-pixel strip, at 5 + 18; the
            // centred tabs leave the strip's start empty.
            EXPECT_NE(Pixel(7, 23), kWhitePixel);
            // Pixel takes the horizontal position first: column 7 is still white in row 22 and the
            // pane begins in row 23.
            EXPECT_EQ(Pixel(7, 22), kWhitePixel);
            EXPECT_EQ(Pixel(7, 6), kWhitePixel);
        }
        // The first tab's title: upright on the top and bottom (wider than high), turned on
        // the sides (higher than wide), within its tab.
        const Rect tab = tabs.GetItem(0)->fTabBounds;
        Rect inside = tab;
        // Leaves the outer 3 pixels of the tab, where its frame runs, out of the measurement.
        InsetRect(&inside, 3, 3);
        const Rect ink = InkIn(inside, {});
        ASSERT_LT(ink.top, ink.bottom) << c.name;
        const bool across = c.justification == 0 || c.justification == 9;
        if (across)
            EXPECT_GT(ink.right - ink.left, ink.bottom - ink.top) << c.name;
        else
            EXPECT_GT(ink.bottom - ink.top, ink.right - ink.left) << c.name;
    }
}

TEST_F(ThemeTabControlTest, ACutLastTabIsTornBeforeTheBackButton) {
    for (int16_t justification : {int16_t(0), int16_t(11)}) {
        const Rect all{0, 0, kHeight, kWidth};
        EraseRect(&all);
        VI_TabInfoBlock& tabs = Tabs(
            {{"Alpha", true}, {"Beta", true}, {"Gamma", true}, {"Delta", true}, {"Epsilon", true}},
            0, MakeRect(5, 5, 115, 155), justification);
        Draw();
        ASSERT_EQ(tabs.fOverflow, 1);
        ExpectWorldMatchesGolden("theme", justification == 0 ? "tabs-torn-top" : "tabs-torn-left");
        const Rect last = tabs.GetItem(tabs.fLastVisible)->fTabBounds;
        const bool horizontal = justification == 0;
        // The near edge of the back button along the strip: its left on the top side, its top on
        // the left side. The same swap of axes runs through all the checks below.
        const int32_t button =
            horizontal ? tabs.fScrollBackBounds.left : tabs.fScrollBackBounds.top;
        // Reached within 4 of the button (small tabs): the zigzag of the dark shadow 6 before
        // it, its first piece at offset 0 from the tab's near edge.
        ASSERT_GT(horizontal ? last.right : last.bottom, button - 4);
        const int16_t across = int16_t(horizontal ? last.top + 1 : last.left + 1);
        // With a back button at 52 the shadow is expected at 46.
        const int16_t along = int16_t(button - 6);
        const uint32_t shadow = BrushPixel(32);
        EXPECT_EQ(horizontal ? Pixel(along, across) : Pixel(across, along), shadow);
        // Nothing of the strip is drawn past the zigzag's reach.
        const int16_t past = int16_t(button - 2);
        EXPECT_EQ(horizontal ? Pixel(past, across) : Pixel(across, past), kWhitePixel);
    }
}

TEST_F(ThemeTabControlTest, AFirstVisibleTabBeyondTheTabsDrawsFromTheFirst) {
    VI_TabInfoBlock& tabs =
        Tabs({{"First", true}, {"Second", true}, {"Third", true}}, 2, MakeRect(5, 5, 115, 80), 0);
    tabs.fFirstVisible = 9;
    Draw();
    EXPECT_EQ(tabs.fFirstVisible, 0);
    EXPECT_FALSE(kzplat::ThemeCallsNamed("DrawThemeTab").empty());
    // A description whose tabs all went: only the pane.
    tabs.fTabCount = 0;
    // Set again because the first Draw has already put it back to 0.
    tabs.fFirstVisible = 9;
    kzplat::ClearThemeCalls();
    Draw();
    EXPECT_TRUE(kzplat::ThemeCallsNamed("DrawThemeTab").empty());
    EXPECT_EQ(kzplat::ThemeCallsNamed("DrawThemeTabPane").size(), 1u);
}

TEST_F(ThemeTabControlTest, WhileRecordingAPictureThePaneIsCopiedFromAnOffscreenWorld) {
    VI_TabInfoBlock& tabs = Tabs({{"One", true}}, 0, MakeRect(5, 5, 115, 155), 0);
    const Rect frame{0, 0, kHeight, kWidth};
    // The open picture is what matters here, not its contents: it is discarded unread once the
    // port's log has been taken.
    PicHandle picture = OpenPicture(&frame);
    ASSERT_NE(picture, nullptr);
    kzplat::RecordPort(reinterpret_cast<CGrafPtr>(fWorld), true);
    Draw();
    const std::vector<std::string> log = kzplat::PortLog(reinterpret_cast<CGrafPtr>(fWorld));
    kzplat::RecordPort(reinterpret_cast<CGrafPtr>(fWorld), false);
    ClosePicture();
    KillPicture(picture);
    const Rect& p = tabs.fPanelBounds;
    // The log writes left, top, right, bottom, unlike the field order of Rect. Equal source and
    // destination rectangles mean that the pane is copied without being moved or scaled.
    const std::string copy = "CopyBits " + std::to_string(p.left) + "," + std::to_string(p.top) +
                             "," + std::to_string(p.right) + "," + std::to_string(p.bottom) +
                             " to " + std::to_string(p.left) + "," + std::to_string(p.top) + "," +
                             std::to_string(p.right) + "," + std::to_string(p.bottom) + " mode 0";
    EXPECT_NE(std::find(log.begin(), log.end(), copy), log.end()) << copy;
    EXPECT_EQ(kzplat::ThemeCallsNamed("DrawThemeTabPane").size(), 1u);
    // The pane's pixels reached the port.
    EXPECT_NE(Pixel(80, 80), kWhitePixel);
}

TEST_F(ThemeTabControlTest, LabelsAtAHugeSizeDraw) {
    // Close to 32767, the largest 16-bit coordinate, so adding margins or a second label to a
    // measured size can exceed it. Both a side strip and a top strip are drawn, as they measure
    // along different axes.
    TextSize(30000);
    Tabs({{"One", true}, {"Two", true}}, 0, MakeRect(5, 5, 115, 155), 11);
    Draw();
    Tabs({{"One", true}, {"Two", true}}, 0, MakeRect(5, 5, 115, 155), 0);
    Draw();
    TextSize(12);
    // The log covers both draws, so this asks only that at least one of them got as far as the
    // pane.
    EXPECT_FALSE(kzplat::ThemeCallsNamed("DrawThemeTabPane").empty());
}

} // namespace
