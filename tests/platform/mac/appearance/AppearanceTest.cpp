/*
 * Checks the theme's answers against fixed tables: colours, metrics, fonts, text measures and
 * accent colours, with the error codes for unknown ids and null pointers. The expected text sizes
 * follow from a simple advance and line-height rule, so they can be worked out by hand. Some tests
 * change shared state through the kzplat hooks or the current port, and the exact request counts
 * in the accent tests hold only if the counter starts at zero for each of them.
 */
#include <gtest/gtest.h>
#include <kzmac/Appearance.h>
#include <kzmac/Gestalt.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>
#include <kzmac/TextEdit.h>

#include <string>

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
        {true, kThemeBrushDialogBackgroundActive, {0xECEC, 0xECEC, 0xECEC}},
        {true, kThemeBrushSecondaryHighlightColor, {0xD4D4, 0xD4D4, 0xD4D4}},
        {true, kThemeBrushBlack, {0, 0, 0}},
        {true, kThemeBrushWhite, {0xFFFF, 0xFFFF, 0xFFFF}},
        {true, kThemeBrushAlternatePrimaryHighlightColor, {0x3838, 0x7575, 0xD7D7}},
        {false, kThemeTextColorDialogActive, {0, 0, 0}},
        {false, kThemeTextColorDialogInactive, {0x7F7F, 0x7F7F, 0x7F7F}},
    };
    for (const Case& c : cases) {
        for (int16_t depth : {1, 8, 32}) {
            // No expected colour equals 1, 2, 3, so a call that answers noErr without writing the
            // colour is caught.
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
    // The same brush is asked for again after the change, so an answer remembered from the first
    // call would fail here.
    LMSetHiliteRGB(&mine);
    ASSERT_EQ(GetThemeBrushAsColor(kThemeBrushPrimaryHighlightColor, 32, true, &got), noErr);
    EXPECT_TRUE(Same(got, mine));
}

TEST(Appearance, UnknownColoursAreRefusedAndLeaveTheAnswerAlone) {
    RGBColor got{1, 2, 3};
    EXPECT_EQ(GetThemeBrushAsColor(1234, 32, true, &got), kThemeUnknownColorErr);
    EXPECT_EQ(GetThemeTextColor(999, 32, true, &got), kThemeUnknownColorErr);
    EXPECT_TRUE(Same(got, RGBColor{1, 2, 3}));
    // A known colour with a null result pointer is accepted, unlike GetThemeMetric, which answers
    // paramErr for one.
    EXPECT_EQ(GetThemeTextColor(kThemeTextColorDialogActive, 32, true, nullptr), noErr);
}

// --- metrics, fonts and text ---

std::string Name(const Str255 name) {
    // A Pascal string: byte 0 holds the length and the characters start at byte 1, with no
    // terminator to rely on.
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

std::u16string Characters(CFStringRef s) {
    std::u16string out(static_cast<size_t>(CFStringGetLength(s)), u'\0');
    CFStringGetCharacters(s, CFRange{0, CFStringGetLength(s)},
                          reinterpret_cast<UniChar*>(out.data()));
    return out;
}

TEST(ThemeMetrics, TheThemeAnswersItsTableAndRefusesOtherMetrics) {
    struct Case {
        ThemeMetric metric;
        int32_t value;
    } const cases[] = {{kThemeMetricScrollBarWidth, 15},
                       {kThemeMetricSmallScrollBarWidth, 11},
                       {kThemeMetricPushButtonHeight, 20},
                       {kThemeMetricFocusRectOutset, 4},
                       {kThemeMetricListHeaderHeight, 18}};
    for (const Case& c : cases) {
        int32_t value = -1;
        EXPECT_EQ(GetThemeMetric(c.metric, &value), noErr) << c.metric;
        EXPECT_EQ(value, c.value) << c.metric;
    }
    // The 7 must survive the refused call, so a caller may preset a default and ignore the error.
    int32_t value = 7;
    EXPECT_EQ(GetThemeMetric(9999, &value), paramErr);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(GetThemeMetric(kThemeMetricScrollBarWidth, nullptr), paramErr);
}

TEST(ThemeMetrics, TheAppearanceVersionCanBeVaried) {
    int32_t version = 0;
    EXPECT_EQ(Gestalt(0x61707672, &version), noErr); // 'apvr'
    EXPECT_EQ(version, 0x0110);
    kzplat::SetAppearanceVersion(0x0101);
    EXPECT_EQ(Gestalt(0x61707672, &version), noErr);
    EXPECT_EQ(version, 0x0101);
    int32_t present = 0;
    EXPECT_EQ(Gestalt(0x61707072, &present), noErr); // 'appr'
    EXPECT_EQ(present, 1);
    // The reset brings back 0x0110. It also keeps the varied version from reaching code that runs
    // later.
    kzplat::ResetForTest();
    EXPECT_EQ(Gestalt(0x61707672, &version), noErr);
    EXPECT_EQ(version, 0x0110);
}

TEST(ThemeFonts, EachFontHasItsSizeAndStyleAndTheCurrentPortFontFollowsThePort) {
    struct Case {
        ThemeFontID id;
        int16_t size;
        Style style;
    } const cases[] = {{kThemeSystemFont, 13, normal},
                       {kThemeSmallSystemFont, 11, normal},
                       {kThemeSmallEmphasizedSystemFont, 11, bold},
                       {kThemeEmphasizedSystemFont, 13, bold},
                       {kThemeViewsFont, 12, normal},
                       {kThemeMenuItemFont, 14, normal}};
    for (const Case& c : cases) {
        Str255 name{};
        int16_t size = 0;
        // Plain style is 0, so starting at 0xFF proves that the style is written for the plain
        // fonts too.
        Style style = 0xFF;
        EXPECT_EQ(GetThemeFont(c.id, 0, name, &size, &style), noErr) << c.id;
        EXPECT_EQ(Name(name), "Lucida Grande");
        EXPECT_EQ(size, c.size) << c.id;
        EXPECT_EQ(style, c.style) << c.id;
    }
    Str255 name{};
    int16_t size = 0;
    Style style = 0;
    EXPECT_EQ(GetThemeFont(999, 0, name, &size, &style), paramErr);
    CGrafPtr port = CreateNewPort();
    SetPort(port);
    // Font number 4 is Monaco. None of the theme fonts above has this name or size 10, so the
    // answer can only come from the port.
    TextFont(4);
    TextSize(10);
    TextFace(bold);
    EXPECT_EQ(GetThemeFont(kThemeCurrentPortFont, 0, name, &size, &style), noErr);
    EXPECT_EQ(Name(name), "Monaco");
    EXPECT_EQ(size, 10);
    EXPECT_EQ(style, bold);
    DisposePort(port);
}

TEST(ThemeText, DimensionsWrapAndTruncation) {
    CFStringRef text = CFSTR("Hello World");
    // System font 13: advance (2 × 13 + 2) / 3 = 9, line 13 + 15 / 4 = 16.
    Point bounds{0, 0};
    int16_t baseline = 0;
    EXPECT_EQ(GetThemeTextDimensions(text, kThemeSystemFont, kThemeStateActive, false, &bounds,
                                     &baseline),
              noErr);
    EXPECT_EQ(bounds.h, 99);
    EXPECT_EQ(bounds.v, 16);
    EXPECT_EQ(baseline, -3);
    // With wrapping on, bounds.h goes in as the width to wrap at and comes back as the widest
    // line. All 11 characters need 99, more than 50, so the text breaks at the space: 5 * 9 = 45
    // wide and 2 * 16 = 32 high.
    bounds = Point{0, 50};
    EXPECT_EQ(
        GetThemeTextDimensions(text, kThemeSystemFont, kThemeStateActive, true, &bounds, nullptr),
        noErr);
    EXPECT_EQ(bounds.h, 45); // "Hello" and "World"
    EXPECT_EQ(bounds.v, 32);
    EXPECT_EQ(GetThemeTextDimensions(nullptr, kThemeSystemFont, 1, false, &bounds, nullptr),
              paramErr);
    // Width 50 holds 50 / 9 = 5 characters. The ellipsis takes one place, which leaves four at the
    // start, or two at either end for the middle cut. Width 99 fits the text exactly. Width 5 has
    // no room even for the ellipsis, which is still the answer.
    struct Case {
        int16_t width;
        TruncCode where;
        std::u16string result;
        bool truncated;
    } const cases[] = {{50, truncEnd, u"Hell\u2026", true},
                       {50, truncMiddle, u"He\u2026ld", true},
                       {99, truncEnd, u"Hello World", false},
                       {5, truncEnd, u"\u2026", true}};
    for (const Case& c : cases) {
        CFMutableStringRef s = CFStringCreateMutableCopy(nullptr, 0, text);
        // Starts as the opposite of the expected flag, so the call has to write it.
        Boolean truncated = !c.truncated;
        EXPECT_EQ(
            TruncateThemeText(s, kThemeSystemFont, kThemeStateActive, c.width, c.where, &truncated),
            noErr);
        EXPECT_EQ(Characters(s), c.result) << c.width;
        EXPECT_EQ(truncated, c.truncated) << c.width;
        CFRelease(s);
    }
}

TEST(ThemeText, TheTextBoxDrawsInTheThemeFontWithoutErasing) {
    // Characters are drawn as solid boxes, so the pixels below follow from the font size and not
    // from the shapes of a real font.
    kzplat::SetBoxGlyphs(true);
    GWorldPtr world = nullptr;
    const Rect bounds{0, 0, 30, 60};
    ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
    SetGWorld(world, nullptr);
    const RGBColor red{0xFFFF, 0, 0};
    RGBForeColor(&red);
    PaintRect(&bounds);
    ForeColor(blackColor);
    // A size other than the theme font's 13, so that the later check on the port's text size can
    // tell whether it was put back.
    TextSize(9);
    const Rect box{2, 2, 20, 50};
    EXPECT_EQ(DrawThemeTextBox(CFSTR("ab"), kThemeSystemFont, kThemeStateActive, false, &box,
                               teFlushDefault, nullptr),
              noErr);
    // Size 13: the 'a' box spans columns 2 to 9 and rows 2 to 14.
    EXPECT_EQ(kzplat::PortPixel(world, 2, 2), 0u);
    EXPECT_EQ(kzplat::PortPixel(world, 9, 14), 0u);
    EXPECT_EQ(kzplat::PortPixel(world, 5, 8), 0xFF0000u); // not erased
    EXPECT_EQ(GetPortTextSize(world), 9);                 // the port's settings come back
    EXPECT_EQ(DrawThemeTextBox(CFSTR("ab"), kThemeSystemFont, 1, false, nullptr, 0, nullptr),
              paramErr);
    DisposeGWorld(world);
}

} // namespace

namespace {

TEST(AppearanceAccents, TheThemeAnswersItsEightAccentsInANewTable) {
    const RGBColor expected[] = {
        {0xEFEF, 0xEFEF, 0xEFEF}, {0xCECE, 0xCECE, 0xFFFF}, {0x9C9C, 0x9C9C, 0xFFFF},
        {0x6363, 0x6363, 0xCECE}, {0x3131, 0x3131, 0x9C9C}, {0x0000, 0x0000, 0x8C8C},
        {0x0000, 0x0000, 0x5252}, {0x0000, 0x0000, 0x0000},
    };
    CTabHandle table = nullptr;
    ASSERT_EQ(GetThemeAccentColors(&table), noErr);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table, kzplat::LastThemeAccentTable());
    EXPECT_TRUE(kzplat::IsLiveHandle(reinterpret_cast<Handle>(table)));
    // A colour table's ctSize is the index of the last entry, so eight colours give 7. The caller
    // owns the table and disposes of it.
    ASSERT_EQ((*table)->ctSize, 7);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(Same((*table)->ctTable[i].rgb, expected[i])) << i;
    DisposeCTable(table);
    EXPECT_FALSE(kzplat::IsLiveHandle(reinterpret_cast<Handle>(table)));
    EXPECT_EQ(kzplat::ThemeAccentColorRequests(), 1);
}

TEST(AppearanceAccents, TheHookSetsTheTableOrMakesTheCallFail) {
    const RGBColor three[] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    kzplat::SetThemeAccentColors(three, 3);
    CTabHandle table = nullptr;
    ASSERT_EQ(GetThemeAccentColors(&table), noErr);
    ASSERT_EQ((*table)->ctSize, 2);
    EXPECT_TRUE(Same((*table)->ctTable[2].rgb, three[2]));
    DisposeCTable(table);

    kzplat::SetThemeAccentColors(nullptr, -1);
    // A value that is neither null nor a real table, never dereferenced: it shows that the failing
    // call itself sets the result to null.
    table = reinterpret_cast<CTabHandle>(1);
    EXPECT_EQ(GetThemeAccentColors(&table), memFullErr);
    EXPECT_EQ(table, nullptr);
    EXPECT_EQ(GetThemeAccentColors(nullptr), paramErr);
    // The successful call and the one that ran out of memory are counted; the one with the null
    // pointer is not.
    EXPECT_EQ(kzplat::ThemeAccentColorRequests(), 2);

    // A count of 0 brings the theme's own eight colours back, where -1 made the call fail.
    kzplat::SetThemeAccentColors(nullptr, 0);
    ASSERT_EQ(GetThemeAccentColors(&table), noErr);
    EXPECT_EQ((*table)->ctSize, 7);
    DisposeCTable(table);
}

} // namespace
