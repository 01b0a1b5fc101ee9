/*
 * Tests the table of look handlers: how a look number picks an entry, and which colours, fonts,
 * metrics and unknown-kind drawing the entries answer with. The table is global, so a test either
 * uses the LookTable fixture or creates and disposes of the table itself. Fixed answers are
 * compared with literal rows, while those that follow the system are first asked of the Font or
 * Appearance Manager. Several tests also change process-wide settings, such as the highlight
 * colour, the Appearance version or the allocation that fails, and these must be set before the
 * handler is asked.
 */
#include <gtest/gtest.h>
#include <kzmac/QDPorts.h>

#include <kzmac/Appearance.h>
#include <kzmac/Fonts.h>
#include <kzmac/Test.h>

#include <string>
#include <vector>

#include "drawing/frameworklooks/LookHandlers.h"
#include "drawing/painters/VPainter.h"
#include "drawing/quickdraw/ScreenMetrics.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/system/Colors.h"

namespace {

// The look source is a plain function without arguments, so the number it is to answer travels
// through this variable.
int32_t gLook = 0;
int32_t AskedLook() {
    return gLook;
}

// Gives a test a newly made table and leaves none behind. Tests that look at the time before
// creation or after disposal use plain TEST, since this setup would hide it.
class LookTable : public ::testing::Test {
protected:
    void SetUp() override { CreateLookHandlers(); }
    void TearDown() override {
        DisposeLookHandlers();
        // The source is set apart from the table, so disposing of the table is not relied on to
        // remove AskedLook.
        SetPlatformLookSource(nullptr);
    }
};

TEST(LookTableEmpty, NullBeforeCreationAndAfterDisposal) {
    EXPECT_EQ(GetPlatformLookHandler(), nullptr);
    CreateLookHandlers();
    EXPECT_NE(GetPlatformLookHandler(), nullptr);
    DisposeLookHandlers();
    EXPECT_EQ(GetPainterLookHandler(MakeFrameworkLook(1)), nullptr);
    EXPECT_EQ(GetPlatformLookHandler(), nullptr);
}

// The system services' look colours ask the table first while it exists.
TEST(LookTableColors, TheHandlerAnswersTheSystemsLookColorsFirst) {
    EXPECT_EQ(GetLookColor(17), -1);
    CreateLookHandlers();
    EXPECT_EQ(GetLookColor(17), 0xDDDDDD); // the default look's button face
    EXPECT_EQ(GetLookColor(36), 0xAAFFFF);
    EXPECT_EQ(GetLookColor(21), 0x888888);
    EXPECT_EQ(GetLookColor(46), -1);
    // Code 3 has the same answer with the table and after its disposal, so it does not depend on a
    // handler. Code 17 does: it falls back to -1 once the table is gone.
    EXPECT_EQ(GetLookColor(3), 0xB3B3B3);
    DisposeLookHandlers();
    EXPECT_EQ(GetLookColor(17), -1);
    EXPECT_EQ(GetLookColor(3), 0xB3B3B3);
}

// Entries run from 1 to 7. A number on either side, such as 0 or 8, leads to entry 6 instead of
// null, both when a painter names the look and when the platform source answers it.
TEST_F(LookTable, OutOfRangeNumbersGiveEntrySix) {
    VLookHandler* six = GetPainterLookHandler(MakeFrameworkLook(6));
    ASSERT_NE(six, nullptr);
    for (int32_t look : {0, 8, -1, 1000})
        EXPECT_EQ(GetPainterLookHandler(MakeFrameworkLook(look)), six) << look;
    for (int32_t look : {-1, 8, 0}) {
        gLook = look;
        SetPlatformLookSource(AskedLook);
        EXPECT_EQ(GetPlatformLookHandler(), six) << look;
    }
    // Changing the variable is enough, with no new call to SetPlatformLookSource: the source is
    // asked at each lookup, so the platform look can change while the table stays.
    gLook = 2;
    EXPECT_EQ(GetPlatformLookHandler(), GetPainterLookHandler(MakeFrameworkLook(2)));
}

// Looks that share a class must still have objects of their own, as 1 and 7 or 2 and 3 do. The
// casts also prove that the entries exist, since a null entry would give a null cast.
TEST_F(LookTable, EntriesAreDistinctObjectsOfTheirClasses) {
    EXPECT_NE(GetPainterLookHandler(MakeFrameworkLook(2)),
              GetPainterLookHandler(MakeFrameworkLook(3)));
    EXPECT_NE(GetPainterLookHandler(MakeFrameworkLook(1)),
              GetPainterLookHandler(MakeFrameworkLook(7)));
    EXPECT_NE(GetPainterLookHandler(MakeFrameworkLook(4)),
              GetPainterLookHandler(MakeFrameworkLook(5)));
    EXPECT_NE(GetPainterLookHandler(MakeFrameworkLook(5)),
              GetPainterLookHandler(MakeFrameworkLook(6)));
    EXPECT_NE(dynamic_cast<VMacLookHandler*>(GetPainterLookHandler(MakeFrameworkLook(1))), nullptr);
    EXPECT_NE(dynamic_cast<VMacLookHandler*>(GetPainterLookHandler(MakeFrameworkLook(7))), nullptr);
    EXPECT_NE(dynamic_cast<VWinLookHandler*>(GetPainterLookHandler(MakeFrameworkLook(2))), nullptr);
    EXPECT_NE(dynamic_cast<VWinLookHandler*>(GetPainterLookHandler(MakeFrameworkLook(3))), nullptr);
    for (int32_t look : {4, 5, 6})
        EXPECT_NE(
            dynamic_cast<VMacThemeLookHandler*>(GetPainterLookHandler(MakeFrameworkLook(look))),
            nullptr);
}

// The columns are entries 1, 2 and 6. Colours are packed with red in the lowest byte, so 0x800000
// is a dark blue and 0xAAFFFF a light yellow. A value of -1 means that the look has no colour for
// the code, as all three answer for 66 and for the negative code.
TEST_F(LookTable, ColourTablesOfTheLooks) {
    struct Case {
        int32_t code, mac, win, theme;
    } const cases[] = {
        {0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
        {15, 0xFF0FFF, 0xFF0FFF, 0xFF0FFF},
        {17, 0xDDDDDD, 0xC0C0C0, 0xDDDDDD},
        {21, 0x666666, 0x7F7F7F, 0x888888},
        {24, 0xFFFFFF, 0x000000, 0xFFFFFF},
        {28, 0x000000, 0xFFFFFF, 0x000000},
        {34, 0x666666, 0x800000, 0x9C3131}, // the theme's accent entry 4
        {36, 0xAAFFFF, 0xAAFFFF, 0xAAFFFF},
        {37, -1, -1, 0xEEEEEE},
        {58, -1, -1, 0x8C0000}, // the theme's accent entry 5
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
        EXPECT_EQ(PackedColorValue(GetPainterLookHandler(MakeFrameworkLook(1))->GetColor(c.code)),
                  c.mac)
            << c.code;
        EXPECT_EQ(PackedColorValue(GetPainterLookHandler(MakeFrameworkLook(2))->GetColor(c.code)),
                  c.win)
            << c.code;
        EXPECT_EQ(PackedColorValue(GetPainterLookHandler(MakeFrameworkLook(6))->GetColor(c.code)),
                  c.theme)
            << c.code;
    }
}

TEST_F(LookTable, ClassicSelectionFollowsTheHighlightAtEachCall) {
    VLookHandler* mac = GetPainterLookHandler(MakeFrameworkLook(1));
    EXPECT_EQ(PackedColorValue(mac->GetColor(30)), 0xFFD5B5); // high bytes of B5B5, D5D5, FFFF
    const RGBColor other{0x1234, 0x5678, 0x9ABC};
    // The handler was fetched before this change, so it has to read the highlight at each call to
    // follow it. The high bytes 12, 56 and 9A of red, green and blue pack into 0x9A5612, with red
    // lowest.
    LMSetHiliteRGB(&other);
    EXPECT_EQ(PackedColorValue(mac->GetColor(30)), 0x9A5612);
    EXPECT_EQ(PackedColorValue(mac->GetColor(62)), 0x9A5612);
    // The Windows selection is a fixed colour and must not move with the highlight.
    EXPECT_EQ(PackedColorValue(GetPainterLookHandler(MakeFrameworkLook(2))->GetColor(30)),
              0x800000);
}

// The framework's own look, which answers the theme look's other codes: its table, with the
// accent colours of a system that gives none.
TEST_F(LookTable, FallbackColoursOfTheThemeLook) {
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
    // Both steps come before the handler is asked: the system's accent colours are taken away,
    // then the accent table is dropped so that earlier colours cannot linger in it. Codes 34 and
    // 58, accent entries in the theme look, then give the fallback values 0x993333 and 0x880000.
    kzplat::SetThemeAccentColors(nullptr, -1);
    DisposeCopAccentTable();
    VCopLookHandler cop;
    for (const Case& c : cases)
        EXPECT_EQ(PackedColorValue(cop.GetColor(c.code)), c.color) << c.code;
    // 60 and 62 are the fallback's grey; the theme answers them itself.
    EXPECT_EQ(PackedColorValue(cop.GetColor(60)), 0xBBBBBB);
    // For the same two codes, 60 and 62, entry 6 gives 0xD4D4D4 and 0xD77538 in the colour table
    // test above.
    EXPECT_EQ(PackedColorValue(cop.GetColor(62)), 0xBBBBBB);
}

// The text turns white only where the selection comes out black. A white highlight is replaced by
// black and a black one stays black, so both need white text; 0x9A5612 is darker than the default
// but keeps black text.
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
    VCopLookHandler cop;
    for (const Case& c : cases) {
        LMSetHiliteRGB(&c.highlight);
        EXPECT_EQ(PackedColorValue(cop.GetColor(30)), c.selection) << c.highlight.red;
        EXPECT_EQ(PackedColorValue(cop.GetColor(28)), c.textOnSelection) << c.highlight.red;
        EXPECT_EQ(PackedColorValue(cop.GetColor(61)), c.textOnSelection) << c.highlight.red;
        // The theme look must agree with the fallback on the selection, for the replaced white
        // highlight too.
        EXPECT_EQ(PackedColorValue(GetPainterLookHandler(MakeFrameworkLook(6))->GetColor(30)),
                  c.selection)
            << c.highlight.red;
    }
}

// The fonts of the looks, row by row: name, size, bold. The classic looks answer the system's
// font families; the theme the Appearance Manager's theme fonts.
std::string Text(const VString& s) {
    // Room for the 255 characters that AskFont's name can hold and the closing zero.
    char buffer[256] = {0};
    s.ToCString(buffer, sizeof buffer, kCharSetMac, nullptr);
    return buffer;
}

std::string FamilyName(int16_t family) {
    Str255 name{};
    GetFontName(family, name);
    // A Str255 keeps its length in byte 0 and its characters from byte 1, with no closing zero:
    // "Geneva" is a 6 followed by six letters. The length must therefore be passed on.
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

// The starting values are ones no row expects: size -1, bold and italic 9. An output that a
// handler forgets to set thus differs from one it sets to 0.
struct FontAnswer {
    bool answered = false;
    std::string name;
    int16_t size = -1;
    uint8_t bold = 9, italic = 9;
};
const FontAnswer kNoFont{};

FontAnswer AskFont(VLookHandler* handler, int32_t kind) {
    VMacStr<255> name;
    FontAnswer a;
    // The handler writes straight into the answer's fields, so after a refusal they still show
    // whether it touched them.
    a.answered = handler->GetFont(nullptr, kind, &name, &a.size, &a.bold, &a.italic);
    if (a.answered) a.name = Text(name);
    return a;
}

void ExpectFont(const FontAnswer& got, const FontAnswer& want, int32_t kind) {
    EXPECT_EQ(got.answered, want.answered) << kind;
    // A refused kind has no font to compare, so the function returns before the comparisons below.
    if (!want.answered) {
        EXPECT_EQ(got.size, -1) << kind; // the outputs are not set
        return;
    }
    EXPECT_EQ(got.name, want.name) << kind;
    EXPECT_EQ(got.size, want.size) << kind;
    EXPECT_EQ(got.bold, want.bold) << kind;
    EXPECT_EQ(got.italic, want.italic) << kind;
}

TEST_F(LookTable, FontTablesOfTheClassicAndWindowsLooks) {
    // The families are asked of the system and not spelled out, so the rows hold whichever fonts
    // it uses.
    const std::string system = FamilyName(GetSysFont());
    const std::string application = FamilyName(GetAppFont());
    const int16_t systemSize = GetDefFontSize();
    // The index is the kind. Kinds 0 and 2 take the system font at its default size, kind 6 the
    // application font at 10 points and the others the application font at 9.
    const FontAnswer mac[] = {
        {true, system, systemSize, 0, 0}, {true, application, 9, 0, 0},
        {true, system, systemSize, 0, 0}, {true, application, 9, 0, 0},
        {true, application, 9, 0, 0},     {true, application, 9, 0, 0},
        {true, application, 10, 0, 0},    {true, application, 9, 0, 0},
    };
    for (int32_t kind = 0; kind < 8; ++kind) {
        ExpectFont(AskFont(GetPainterLookHandler(FrameworkLook::kClassicMac), kind), mac[kind],
                   kind);
        // The printing look shares the classic look's rows.
        ExpectFont(AskFont(GetPainterLookHandler(FrameworkLook::kPrinting), kind), mac[kind], kind);
    }
    for (int32_t kind : {8, -1, 100})
        ExpectFont(AskFont(GetPainterLookHandler(FrameworkLook::kClassicMac), kind), kNoFont, kind);
    // The Windows looks: one fixed font for every kind but 6, negative kinds too.
    for (int32_t kind : {0, 1, 2, 3, 4, 5, 7, 8, 38, -1, -100, 1000}) {
        ExpectFont(AskFont(GetPainterLookHandler(FrameworkLook::kWindows311), kind),
                   {true, "Geneva", 9, 0, 0}, kind);
        ExpectFont(AskFont(GetPainterLookHandler(FrameworkLook::kWindows2000), kind),
                   {true, "Geneva", 9, 0, 0}, kind);
    }
    ExpectFont(AskFont(GetPainterLookHandler(FrameworkLook::kWindows2000), 6),
               {true, "New York", 10, 0, 0}, 6);
}

TEST_F(LookTable, FontTablesOfTheThemeAndItsFallback) {
    // Builds the expected answer from the Appearance Manager's own. Bit 0 of the style is bold and
    // bit 1 italic, so a style of 3 gives 1 and 1. The second argument is the number of points by
    // which the look's font is smaller than the theme's.
    auto theme = [](ThemeFontID font, int16_t smaller) {
        Str255 name{};
        int16_t size = 0;
        Style style = 0;
        EXPECT_EQ(GetThemeFont(font, 0, name, &size, &style), noErr);
        return FontAnswer{true, std::string(reinterpret_cast<const char*>(name + 1), name[0]),
                          static_cast<int16_t>(size - smaller), uint8_t(style & 1),
                          uint8_t((style & 2) >> 1)};
    };
    // Kinds 1 and 3 are the fonts of kinds 0 and 2 made two points smaller: a 12-point menu title
    // font gives 12 for kind 0 and 10 for kind 1.
    const FontAnswer rows[] = {
        theme(kThemeMenuTitleFont, 0),   theme(kThemeMenuTitleFont, 2),
        theme(kThemePushButtonFont, 0),  theme(kThemePushButtonFont, 2),
        theme(kThemeLabelFont, 0),       theme(kThemeSmallSystemFont, 0),
        theme(kThemeApplicationFont, 0), theme(kThemeSystemFont, 0),
    };
    for (int32_t kind = 0; kind < 8; ++kind)
        for (FrameworkLook look :
             {FrameworkLook::kPlatinum, FrameworkLook::kTheme, FrameworkLook::kThemeDefault})
            ExpectFont(AskFont(GetPainterLookHandler(look), kind), rows[kind], kind);
    for (int32_t kind : {8, -1})
        ExpectFont(AskFont(GetPainterLookHandler(FrameworkLook::kThemeDefault), kind), kNoFont,
                   kind);
    // The grey look: bold for kinds 1 and 3.
    const std::string system = FamilyName(GetSysFont());
    const std::string application = FamilyName(GetAppFont());
    const int16_t systemSize = GetDefFontSize();
    const FontAnswer cop[] = {
        {true, system, systemSize, 0, 0}, {true, application, 9, 1, 0},
        {true, system, systemSize, 0, 0}, {true, application, 9, 1, 0},
        {true, application, 9, 0, 0},     {true, application, 9, 0, 0},
        {true, application, 10, 0, 0},    {true, application, 9, 0, 0},
    };
    VCopLookHandler fallback;
    for (int32_t kind = 0; kind < 8; ++kind)
        ExpectFont(AskFont(&fallback, kind), cop[kind], kind);
    for (int32_t kind : {8, -1})
        ExpectFont(AskFont(&fallback, kind), kNoFont, kind);
}

TEST_F(LookTable, MetricTablesOfTheLooks) {
    // The version is binary-coded, 0x0110 being 1.1. It is set, then recorded, and only then is
    // the fallback made, which must report the new appearance for its column below to hold.
    kzplat::SetAppearanceVersion(0x0110);
    RecordAppearanceVersion();
    int32_t width = 0, header = 0;
    ASSERT_EQ(GetThemeMetric(kThemeMetricScrollBarWidth, &width), noErr);
    ASSERT_EQ(GetThemeMetric(kThemeMetricListHeaderHeight, &header), noErr);
    // This metric may be lacking, unlike the two asserted above. The result is ignored because a
    // failed call that leaves the variable alone keeps the right expectation in it.
    int32_t triangle = 13; // the theme's answer when the Appearance Manager has none
    (void)GetThemeMetric(kThemeMetricDisclosureTriangleWidth, &triangle);
    VCopLookHandler fallback;
    ASSERT_TRUE(fallback.HasNewAppearance());
    struct Row {
        // The theme and fallback columns differ only in codes 6, 11 and 12, where the fallback
        // gives 0. Codes outside the table, such as 13 and -1, give 0 in each look and not the -1
        // that stands for a missing colour.
        int32_t code, mac, win, theme, cop;
    } const rows[] = {
        {0, 0, 1, 1, 1},           {1, 16, 16, width, width}, {2, 16, 16, width, width},
        {3, 16, 10, width, width}, {4, 0, 0, 1, 1},           {5, 16, 16, width, width},
        {6, 0, 0, 1, 0},           {7, 16, 16, 24, 24},       {8, 16, 16, 22, 22},
        {9, 16, 16, 22, 22},       {10, 18, 18, 18, 18},      {11, 12, 12, triangle, 0},
        {12, 0, 17, header, 0},    {13, 0, 0, 0, 0},          {-1, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(GetPainterLookHandler(FrameworkLook::kClassicMac)->GetMetric(r.code), r.mac)
            << r.code;
        EXPECT_EQ(GetPainterLookHandler(FrameworkLook::kWindows2000)->GetMetric(r.code), r.win)
            << r.code;
        EXPECT_EQ(GetPainterLookHandler(FrameworkLook::kThemeDefault)->GetMetric(r.code), r.theme)
            << r.code;
        EXPECT_EQ(fallback.GetMetric(r.code), r.cop) << r.code;
    }
    // The Windows look's codes 7 to 9 are its code 2.
    for (int32_t code : {7, 8, 9})
        EXPECT_EQ(GetPainterLookHandler(FrameworkLook::kWindows311)->GetMetric(code),
                  GetPainterLookHandler(FrameworkLook::kWindows311)->GetMetric(2));
    // Without the Appearance Manager 1.1 the styles are not asked.
    kzplat::SetAppearanceVersion(0x0100);
    // The new version has to be recorded again, since the earlier recording was of 1.1.
    RecordAppearanceVersion();
    CreateLookHandlers(); // the theme takes the version when it is made
    VCopLookHandler old;
    EXPECT_FALSE(old.HasNewAppearance());
    // Both codes gave 1 under version 1.1, for the theme and the fallback alike, so a 0 here shows
    // that the version decides.
    for (int32_t code : {0, 4}) {
        EXPECT_EQ(GetPainterLookHandler(FrameworkLook::kThemeDefault)->GetMetric(code), 0);
        EXPECT_EQ(old.GetMetric(code), 0);
    }
    // Drops the recorded 1.0, so that it does not stay behind for later tests.
    ForgetAppearanceVersion();
}

// Every look draws a kind it does not know as a white rectangle framed one pixel wide in black,
// in the painter's port, and answers true; without a painter it draws nothing and still answers
// true.
TEST_F(LookTable, AnUnknownKindIsWhiteFramedInBlackInEveryLook) {
    CGrafPtr port = CreateNewPort();
    ASSERT_NE(port, nullptr);
    VCopLookHandler fallback;
    // The fallback is tested beside the seven table entries, eight handlers in all.
    std::vector<VLookHandler*> handlers{&fallback};
    for (int32_t look = 1; look <= 7; ++look)
        handlers.push_back(GetPainterLookHandler(MakeFrameworkLook(look)));
    for (VLookHandler* handler : handlers) {
        // These kinds are unknown to every look tested here. Kinds 39 to 41 and 44 would not do,
        // because the Windows looks draw them as header buttons and cells.
        for (int32_t kind : {38, 42, 1000, -1}) {
            SCOPED_TRACE(kind);
            // A new painter and a fresh red ground for each kind, so that the frame left by the
            // kind before cannot satisfy the checks.
            VPainter painter(port, true);
            painter.SetFillColor(PackedColorFromBytes(0xFF, 0, 0));
            painter.PaintRect(0, 0, 60, 30);
            // The rectangle starts at (3, 4) and is 50 by 20, so its last column is 3 + 50 - 1 =
            // 52 and its last row 4 + 20 - 1 = 23. Column 53 must stay red.
            EXPECT_TRUE(handler->DrawWidget(&painter, kind, 0, 3, 4, 50, 20, nullptr, nullptr));
            EXPECT_EQ(kzplat::PortPixel(port, 3, 10), 0x000000u);  // left edge
            EXPECT_EQ(kzplat::PortPixel(port, 52, 10), 0x000000u); // right edge
            EXPECT_EQ(kzplat::PortPixel(port, 20, 4), 0x000000u);  // top edge
            EXPECT_EQ(kzplat::PortPixel(port, 20, 23), 0x000000u); // bottom edge
            EXPECT_EQ(kzplat::PortPixel(port, 20, 10), 0xFFFFFFu); // inside
            EXPECT_EQ(kzplat::PortPixel(port, 2, 2), 0xFF0000u);   // outside, untouched
            EXPECT_EQ(kzplat::PortPixel(port, 53, 10), 0xFF0000u);
        }
        EXPECT_TRUE(handler->DrawWidget(nullptr, 38, 0, 0, 0, 5, 5, nullptr, nullptr));
    }
    DisposePort(port);
}

// A handler whose memory cannot be had leaves its entry null and the creation answers false;
// the others are made, and disposal frees them all.
TEST(LookTableCreation, AHandlerThatCannotBeMadeIsReported) {
    // One full round before the counting, so that anything allocated only at the first creation is
    // not counted among the steps.
    ASSERT_TRUE(CreateLookHandlers());
    DisposeLookHandlers();
    // Step 0 makes no allocation fail; the creation that follows only serves to count how many it
    // needs.
    kzplat::FailStep(kzplat::StepKind::Allocation, 0);
    ASSERT_TRUE(CreateLookHandlers());
    const long steps = kzplat::StepsCounted(kzplat::StepKind::Allocation);
    DisposeLookHandlers();
    // Seven entries, each a separate object, need at least seven allocations. A lower count would
    // mean that the loop below does not reach them all.
    ASSERT_GE(steps, 7);
    // Fails one allocation per round, from the first to the last that a creation makes.
    for (long n = 1; n <= steps; ++n) {
        kzplat::FailStep(kzplat::StepKind::Allocation, n);
        const bool made = CreateLookHandlers();
        // Switched off at once, so that the checks and the disposal run with allocation working.
        kzplat::FailStep(kzplat::StepKind::Allocation, 0);
        int missing = 0;
        for (int32_t look = 1; look <= 7; ++look)
            if (!GetPainterLookHandler(MakeFrameworkLook(look))) ++missing;
        // The answer must agree with the table: true exactly when no entry is null. One failed
        // allocation may cost one handler at most, and the creation has to go on to the entries
        // after it.
        EXPECT_EQ(made, missing == 0) << n;
        EXPECT_LE(missing, 1) << n;
        DisposeLookHandlers();
        // Disposal has to cope with the null entry of a partly made table and still clear the
        // other six.
        for (int32_t look = 1; look <= 7; ++look)
            EXPECT_EQ(GetPainterLookHandler(MakeFrameworkLook(look)), nullptr);
    }
}

// The painters' plain text box sets up its bottleneck record on first use; making the table
// clears it and disposing of the table lets it go.
TEST(LookTableCreation, TheTextBoxBottleneckRecordLivesWithTheTable) {
    ASSERT_TRUE(CreateLookHandlers());
    CGrafPtr port = CreateNewPort();
    ASSERT_NE(port, nullptr);
    const uint8_t text[] = "box";
    {
        VPainter painter(port, true);
        // The length 3 leaves out the closing zero of the array. The painter's block ends before
        // the table is disposed of, so no painter is alive at that point.
        painter.DrawPlainTextBox(text, 3, 0, 0, 20, 40, 0);
    }
    EXPECT_TRUE(AreTextBoxProcsSetUp());
    DisposeLookHandlers();
    EXPECT_FALSE(AreTextBoxProcsSetUp());
    {
        // The plain text box also works without a table and sets the record up again. This gives
        // the next creation something to clear.
        VPainter painter(port, true);
        painter.DrawPlainTextBox(text, 3, 0, 0, 20, 40, 0);
    }
    ASSERT_TRUE(AreTextBoxProcsSetUp());
    ASSERT_TRUE(CreateLookHandlers());
    // Making the table clears a record that was set up while there was none, so the first text box
    // after a creation starts anew.
    EXPECT_FALSE(AreTextBoxProcsSetUp());
    DisposeLookHandlers();
    DisposePort(port);
}

} // namespace
