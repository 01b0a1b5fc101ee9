// The QuickDraw helpers: font mapping, the font and clip savers, packed colours, the colour
// pair, the standard colours with the Windows 2000 look's resource colours, the scroll-bar
// width.
#include <gtest/gtest.h>
#include <kzmac/Appearance.h>
#include <kzmac/CFString.h>
#include <kzmac/Fonts.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Resources.h>
#include <kzmac/Script.h>
#include <kzmac/Test.h>

#include "drawing/quickdraw/FontMapping.h"
#include "drawing/quickdraw/PortSavers.h"
#include "drawing/quickdraw/ScreenMetrics.h"
#include "drawing/quickdraw/StandardColors.h"
#include "shell/globals/AppGlobals.h"
#include "shell/windows/ToolBarKz.h"

namespace {

// RGBColor is a plain struct without its own comparison, so the three channels are compared here.
// The match is exact: 0x3000 and 0x3001 differ, which the colour-pair cases rely on.
bool Same(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Gives each test two fresh ports with fPort current; fOther is for the tests that switch ports.
// The helpers also keep state outside the ports, namely the mapped font numbers, the standard
// colours and the recorded Appearance version, so the teardown resets these too.
class QuickDrawHelpers : public ::testing::Test {
protected:
    void SetUp() override {
        fPort = CreateNewPort();
        fOther = CreateNewPort();
        SetPort(fPort);
    }
    void TearDown() override {
        // Without these resets a later test would start from this one's state: the numbers 4 and
        // 20 set by the mapping test, for instance, would break the check that font 1 maps to
        // itself before the start.
        ResetMappedFontNumbers();
        ResetStandardColorsForTest();
        ForgetAppearanceVersion();
        DisposePort(fPort);
        DisposePort(fOther);
    }
    CGrafPtr fPort = nullptr;
    CGrafPtr fOther = nullptr;
};

TEST_F(QuickDrawHelpers, FontsZeroAndOneAreMappedOthersPassUnchanged) {
    SetMappedFontNumbers(4, 20);
    struct Case {
        // The font asked for, and the number the port must then hold. Only 0 and 1 are replaced,
        // by 4 and 20; a negative number and a large one pass through like 2 and 3.
        int16_t asked, set;
    } const cases[] = {{0, 4}, {1, 20}, {2, 2}, {3, 3}, {-5, -5}, {1024, 1024}};
    for (const Case& c : cases) {
        // 99 is none of the expected numbers, so a call that sets nothing leaves 99 in the port
        // and fails the case.
        TextFont(99);
        SetTextFontMapped(c.asked);
        EXPECT_EQ(GetPortTextFont(fPort), c.set) << c.asked;
    }
}

TEST_F(QuickDrawHelpers, BeforeTheStartFontsMapToThemselvesAndTheStartMapsTheThemeFonts) {
    // Nothing has been mapped yet in this test, so 1 must reach the port as 1.
    SetTextFontMapped(1);
    EXPECT_EQ(GetPortTextFont(fPort), 1);
    MapThemeFonts();
    Str255 name;
    int16_t size = 0;
    Style style = 0;
    // The expected numbers are worked out separately from MapThemeFonts: the theme gives a font
    // name, and GetFNum turns that name into the number.
    ASSERT_EQ(GetThemeFont(kThemeSystemFont, smSystemScript, name, &size, &style), noErr);
    int16_t system = -1;
    GetFNum(name, &system);
    ASSERT_EQ(GetThemeFont(kThemeApplicationFont, smSystemScript, name, &size, &style), noErr);
    int16_t application = -1;
    GetFNum(name, &application);
    EXPECT_EQ(GetMappedSystemFont(), system);
    EXPECT_EQ(GetMappedApplicationFont(), application);
    TextFont(99);
    SetTextFontMapped(0);
    EXPECT_EQ(GetPortTextFont(fPort), system);
    TextFont(99);
    SetTextFontMapped(1);
    EXPECT_EQ(GetPortTextFont(fPort), application);
}

// The encoding follows the application globals' 'ISLA' 128 flag, recorded at start-up.
// A Japanese font in the port makes the font script differ from the system encoding.
TEST_F(QuickDrawHelpers, TheSystemTextEncodingFollowsTheStartUpsIslaFlag) {
    // The flag lives in the application globals that other tests share, so its value is kept here
    // and put back at the end, as is the two-byte script setting.
    const bool saved = AppGlobals().hasIslaResource;
    kzplat::SetTwoByteScript(true);
    TextFont(16384);
    // Both preconditions are needed: with the font script Japanese and the system encoding Roman,
    // the two possible answers differ, and the checks below can tell which one was given.
    ASSERT_EQ(FontScript(), smJapanese);
    ASSERT_EQ(CFStringGetSystemEncoding(), kCFStringEncodingMacRoman);
    AppGlobals().hasIslaResource = false;
    // With the flag off, the answer is the script number of the port's font, widened to 32 bits as
    // a signed value before it becomes unsigned.
    EXPECT_EQ(GetSystemTextEncoding(), static_cast<uint32_t>(int32_t{FontScript()}));
    EXPECT_EQ(GetSystemTextEncoding(), static_cast<uint32_t>(smJapanese));
    AppGlobals().hasIslaResource = true;
    EXPECT_EQ(GetSystemTextEncoding(), CFStringGetSystemEncoding());
    EXPECT_EQ(GetSystemTextEncoding(), kCFStringEncodingMacRoman);
    AppGlobals().hasIslaResource = saved;
    kzplat::SetTwoByteScript(false);
}

TEST_F(QuickDrawHelpers, AFontSaverRestoresItsPortWhereItDiffers) {
    TextFont(4);
    TextSize(12);
    TextFace(bold);
    {
        // The saver takes font, size and face from the current port when it is made. There is no
        // call to Restore in this block: the destructor at its end has to put back 4, 12 and bold.
        FontSaver saver(true);
        EXPECT_EQ(saver.GetSavedPort(), fPort);
        TextFont(20);
        TextSize(9);
        TextFace(italic);
    }
    EXPECT_EQ(GetPortTextFont(fPort), 4);
    EXPECT_EQ(GetPortTextSize(fPort), 12);
    EXPECT_EQ(GetPortTextFace(fPort), bold);
    // Not saved: nothing to restore.
    FontSaver idle(false);
    // 21 differs from the 4 that the port held when the idle saver was made, so an unwanted
    // restore would show.
    TextFont(21);
    idle.Restore();
    EXPECT_EQ(GetPortTextFont(fPort), 21);
}

TEST_F(QuickDrawHelpers, AFontSaverOverAnotherPortChangesNothingAndForgetsItsPort) {
    TextFont(4);
    TextSize(12);
    FontSaver saver(true);
    TextFont(20);
    TextSize(9);
    SetPort(fOther);
    TextFont(3);
    TextSize(10);
    // The current port is now fOther, not the one saved. The restore must write to neither port,
    // so fPort keeps 20 and 9, and fOther keeps 3 and 10 instead of receiving the saved 4 and 12.
    saver.Restore();
    EXPECT_EQ(saver.GetSavedPort(), nullptr);
    EXPECT_EQ(GetPortTextFont(fPort), 20);
    EXPECT_EQ(GetPortTextSize(fPort), 9);
    EXPECT_EQ(GetPortTextFont(fOther), 3);
    EXPECT_EQ(GetPortTextSize(fOther), 10);
    // The port is forgotten: back on it, a second restore does nothing either.
    SetPort(fPort);
    saver.Restore();
    EXPECT_EQ(GetPortTextFont(fPort), 20);
}

TEST_F(QuickDrawHelpers, AFontSaverOfADisposedPortDoesNothing) {
    CGrafPtr gone = CreateNewPort();
    SetPort(gone);
    FontSaver saver(true);
    SetPort(fPort);
    // From here the saver refers to a port that no longer exists. Restore has to leave it alone
    // and must not put the saved settings into fPort, which is current. The saver's destructor
    // still runs after that, at the end of the test.
    DisposePort(gone);
    TextFont(7);
    saver.Restore();
    EXPECT_EQ(GetPortTextFont(fPort), 7);
}

TEST_F(QuickDrawHelpers, PackedColoursWidenEachByteRedFromTheLowest) {
    // The lowest byte is red, the next green, the third blue, and each byte is repeated to fill 16
    // bits: 0x563412 gives red 0x1212, green 0x3434 and blue 0x5656. The top byte takes no part,
    // so -1, with all bits set, comes out white.
    struct Case {
        int32_t packed;
        RGBColor rgb;
    } const cases[] = {
        {0x563412, {0x1212, 0x3434, 0x5656}},
        {0x000012, {0x1212, 0, 0}},
        {0x120000, {0, 0, 0x1212}},
        {0xFFFFFF, {0xFFFF, 0xFFFF, 0xFFFF}},
        {-1, {0xFFFF, 0xFFFF, 0xFFFF}}, // no colour, used unchanged: white
        {0x00ABCDEF, {0xEFEF, 0xCDCD, 0xABAB}},
    };
    for (const Case& c : cases) {
        // The odd starting values make a channel that is left unwritten visible, above all in the
        // cases that expect 0.
        RGBColor rgb{1, 2, 3};
        ColorLongToRGB(MakePackedColor(c.packed), &rgb);
        EXPECT_TRUE(Same(rgb, c.rgb)) << std::hex << c.packed;
        // The setters for the port's colours must widen the value in the same way as
        // ColorLongToRGB, so the same expected colour serves all three.
        SetForeColorLong(MakePackedColor(c.packed));
        SetBackColorLong(MakePackedColor(c.packed));
        RGBColor fore, back;
        GetForeColor(&fore);
        GetBackColor(&back);
        EXPECT_TRUE(Same(fore, c.rgb)) << std::hex << c.packed;
        EXPECT_TRUE(Same(back, c.rgb)) << std::hex << c.packed;
    }
    // Packing keeps the high byte of each channel and drops the low one without rounding: red
    // 0x12FF becomes 0x12, not 0x13, and blue 0x56AB becomes 0x56.
    EXPECT_EQ(PackedColorValue(PackedColorOf(RGBColor{0x12FF, 0x3400, 0x56AB})), 0x563412);
}

TEST_F(QuickDrawHelpers, AColourPairIsRestoredWhenOnlyItsBlueDiffers) {
    const RGBColor fore{0x1000, 0x2000, 0x3000};
    const RGBColor back{0x4000, 0x5000, 0x6000};
    RGBForeColor(&fore);
    RGBBackColor(&back);
    ColorPair pair{};
    ColorPairSave(&pair);
    EXPECT_TRUE(Same(pair.fore, fore));
    EXPECT_TRUE(Same(pair.back, back));
    // Both colours differ from the saved pair in a single channel by one step, so a restore that
    // compared only some of the channels would miss at least one case.
    struct Case {
        RGBColor fore, back;
    } const cases[] = {
        {{0x1000, 0x2000, 0x3001}, {0x4000, 0x5000, 0x6001}}, // blue alone
        {{0x1000, 0x2001, 0x3000}, {0x4000, 0x5001, 0x6000}}, // green alone
        {{0x1001, 0x2000, 0x3000}, {0x4001, 0x5000, 0x6000}}, // red alone
    };
    for (const Case& c : cases) {
        RGBForeColor(&c.fore);
        RGBBackColor(&c.back);
        // The same pair is used for every case, so a restore must leave the saved colours in the
        // pair intact.
        ColorPairRestore(&pair);
        RGBColor now;
        GetForeColor(&now);
        EXPECT_TRUE(Same(now, fore)) << c.fore.red << " " << c.fore.green << " " << c.fore.blue;
        GetBackColor(&now);
        EXPECT_TRUE(Same(now, back)) << c.back.red << " " << c.back.green << " " << c.back.blue;
    }
}

TEST_F(QuickDrawHelpers, ResetPenAndColorsGivesTheNormalPenBlackOnWhite) {
    // Size, mode and both colours start away from their normal values, so each check below needs
    // the reset to have done its part.
    PenSize(5, 5);
    PenMode(patXor);
    const RGBColor red{0xFFFF, 0, 0};
    RGBForeColor(&red);
    RGBBackColor(&red);
    ResetPenAndColors();
    PenState pen;
    GetPenState(&pen);
    EXPECT_EQ(pen.pnSize.h, 1);
    EXPECT_EQ(pen.pnSize.v, 1);
    EXPECT_EQ(pen.pnMode, patCopy);
    RGBColor c;
    GetForeColor(&c);
    EXPECT_TRUE(Same(c, RGBColor{0, 0, 0}));
    GetBackColor(&c);
    EXPECT_TRUE(Same(c, RGBColor{0xFFFF, 0xFFFF, 0xFFFF}));
}

// The table before the start-up, after it, and out of its range.
TEST_F(QuickDrawHelpers, TheLookTableBeforeAndAfterTheStart) {
    // Entries 1, 2 and 5 change when the colours are filled, for example entry 1 from 0x404040 to
    // 0x888888. The other four are the same before and after.
    const int32_t before[] = {0x000000, 0x404040, 0xC0C0C0, 0xFFFFFF, 0x000000, 0x808080, 0xFFFFFF};
    const int32_t after[] = {0x000000, 0x888888, 0xDDDDDD, 0xFFFFFF, 0x000000, 0x888888, 0xFFFFFF};
    for (int16_t i = 0; i < kLookColorTableSize; ++i)
        EXPECT_EQ(PackedColorValue(GetLookTableColor(i)), before[i]) << i;
    // The named colour is 0x4000 per channel, whereas widening the 0x40 bytes of the table's entry
    // 1 would give 0x4040. The two are therefore checked separately.
    EXPECT_TRUE(
        Same(GetStandardColor(StandardColor::kShadowGray), RGBColor{0x4000, 0x4000, 0x4000}));
    FillStandardColors();
    for (int16_t i = 0; i < kLookColorTableSize; ++i)
        EXPECT_EQ(PackedColorValue(GetLookTableColor(i)), after[i]) << i;
    struct Case {
        StandardColor which;
        // One value serves for red, green and blue, as all these colours are greys.
        uint16_t level;
    } const colors[] = {
        {StandardColor::kStdBlack, 0},        {StandardColor::kStdWhite, 0xFFFF},
        {StandardColor::kFrameBlack, 0},      {StandardColor::kShadowGray, 0x8888},
        {StandardColor::kFaceGray, 0xDDDD},   {StandardColor::kHighlightWhite, 0xFFFF},
        {StandardColor::kLightWhite, 0xFFFF}, {StandardColor::kMidGray, 0xAAAA},
    };
    for (const Case& c : colors)
        EXPECT_TRUE(Same(GetStandardColor(c.which), RGBColor{c.level, c.level, c.level}))
            << static_cast<int>(c.which);
    // The valid indexes are 0 to 6. The cases are the nearest index outside on each side and the
    // two ends of the 16-bit range; all must give kNone and not a read outside the table.
    for (int16_t i : {-1, 7, 32767, -32768})
        EXPECT_EQ(GetLookTableColor(i), PackedColor::kNone) << i;
}

// Adds the application's resource file, where the look colours are found, and starts each test
// from the filled standard colours, as after the start-up.
class ResourceLookColors : public QuickDrawHelpers {
protected:
    void SetUp() override {
        QuickDrawHelpers::SetUp();
        fRef = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm);
        ASSERT_GT(fRef, 0);
        FillStandardColors();
    }
    void TearDown() override {
        CloseResFile(fRef);
        QuickDrawHelpers::TearDown();
    }
    // Reads the expected colour straight from the resource: three 16-bit channels, high byte
    // first, so the bytes 0x12 0x34 give 0x1234 whatever the machine's byte order. A missing
    // resource fails the test and returns black instead of reading through a null handle. The
    // handle belongs to the resource file and is not disposed here.
    RGBColor Resource(int16_t id) {
        Handle h = GetResource(kLookColorResourceType, id);
        EXPECT_NE(h, nullptr) << id;
        if (!h) return RGBColor{};
        const uint8_t* p = reinterpret_cast<const uint8_t*>(*h);
        return RGBColor{static_cast<uint16_t>(p[0] << 8 | p[1]),
                        static_cast<uint16_t>(p[2] << 8 | p[3]),
                        static_cast<uint16_t>(p[4] << 8 | p[5])};
    }
    // The teardown closes whichever file this names, so a test that closes the file itself must
    // store a newly opened reference here.
    int16_t fRef = 0;
};

// A snapshot of the named colours and the whole table, so that a test can check what changed as
// well as what stayed.
struct LookColorState {
    RGBColor highlight, mid, shadow, light, frame;
    int32_t table[kLookColorTableSize];
};

LookColorState State() {
    // The values must follow the order of the fields. All five have the same type, so a swapped
    // pair would compile and mislead the tests.
    LookColorState s{GetStandardColor(StandardColor::kHighlightWhite),
                     GetStandardColor(StandardColor::kMidGray),
                     GetStandardColor(StandardColor::kShadowGray),
                     GetStandardColor(StandardColor::kLightWhite),
                     GetStandardColor(StandardColor::kFrameBlack),
                     {}};
    for (int16_t i = 0; i < kLookColorTableSize; ++i)
        s.table[i] = PackedColorValue(GetLookTableColor(i));
    return s;
}

void ExpectSameState(const LookColorState& a, const LookColorState& b) {
    EXPECT_TRUE(Same(a.highlight, b.highlight));
    EXPECT_TRUE(Same(a.mid, b.mid));
    EXPECT_TRUE(Same(a.shadow, b.shadow));
    EXPECT_TRUE(Same(a.light, b.light));
    EXPECT_TRUE(Same(a.frame, b.frame));
    for (int i = 0; i < kLookColorTableSize; ++i)
        EXPECT_EQ(a.table[i], b.table[i]) << i;
}

TEST_F(ResourceLookColors, TheWindows2000LookTakesTheResourceColoursAndTheStartColoursComeBack) {
    const LookColorState start = State();
    const RGBColor r0 = Resource(0), r1 = Resource(1), r2 = Resource(2);
    // The resources differ from the start colours, so that the test sees them arrive.
    ASSERT_FALSE(Same(r0, start.highlight));
    ASSERT_FALSE(Same(r1, start.mid));
    ASSERT_FALSE(Same(r2, start.shadow));
    EXPECT_FALSE(HaveSavedLookColors());
    // The second round shows that a load after a restore brings the resource colours again, and
    // that the start colours can still be put back afterwards.
    for (int round = 0; round < 2; ++round) {
        LoadResourceLookColors();
        EXPECT_TRUE(HaveSavedLookColors());
        const LookColorState w = State();
        EXPECT_TRUE(Same(w.highlight, r0));
        EXPECT_TRUE(Same(w.mid, r1));
        EXPECT_TRUE(Same(w.shadow, r2));
        EXPECT_TRUE(Same(w.light, start.light));
        // Resource 0 goes to entry 2 and resource 1 to both 5 and 1, packed to the high byte of
        // each channel. The remaining entries keep their start values.
        EXPECT_EQ(w.table[2], PackedColorValue(PackedColorOf(r0)));
        EXPECT_EQ(w.table[5], PackedColorValue(PackedColorOf(r1)));
        EXPECT_EQ(w.table[1], PackedColorValue(PackedColorOf(r1)));
        for (int i : {0, 3, 4, 6})
            EXPECT_EQ(w.table[i], start.table[i]) << i;
        RestoreDefaultLookColors();
        ExpectSameState(State(), start);
    }
}

// The resources are read once a run: closing their file later changes nothing.
TEST_F(ResourceLookColors, TheResourcesAreReadOnceARun) {
    LoadResourceLookColors();
    const LookColorState windows = State();
    // The start colours are put back first, so that the second load has something to change.
    RestoreDefaultLookColors();
    // Closing a resource file releases its resources from memory, so a handle kept from the first
    // load would no longer be valid; the second load must give the same colours all the same.
    CloseResFile(fRef);
    fRef = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm);
    LoadResourceLookColors();
    ExpectSameState(State(), windows);
}

TEST_F(QuickDrawHelpers, MissingResourceColoursChangeNothing) {
    // This test uses the plain fixture, which opens no resource file, so the load finds no
    // colours. It must then save nothing, and the restore that follows has nothing to put back.
    FillStandardColors();
    const LookColorState start = State();
    LoadResourceLookColors();
    EXPECT_FALSE(HaveSavedLookColors());
    ExpectSameState(State(), start);
    RestoreDefaultLookColors();
    ExpectSameState(State(), start);
    // No structure: the look is not 3 and nothing was saved.
    UpdateLookColors();
    ExpectSameState(State(), start);
}

TEST_F(QuickDrawHelpers, TheScrollBarIsSixteenBelowAppearance11) {
    int32_t theme = 0;
    ASSERT_EQ(GetThemeMetric(kThemeMetricScrollBarWidth, &theme), noErr);
    // If the theme's own width were 16, the cases could not tell the theme's answer from the fixed
    // one.
    ASSERT_NE(theme, 16);
    // The limit lies at 0x0110: 0x010F still gives 16, while 0x0110 itself takes the theme's
    // width. Version 0 counts as below it.
    struct Case {
        int32_t version, width;
    } const cases[] = {{0x0100, 16}, {0x010F, 16}, {0x0110, theme}, {0x0120, theme}, {0, 16}};
    for (const Case& c : cases) {
        kzplat::SetAppearanceVersion(c.version);
        RecordAppearanceVersion();
        EXPECT_EQ(GetScrollBarWidth(), c.width) << std::hex << c.version;
    }
    // Not recorded yet: the start-up has not asked.
    ForgetAppearanceVersion();
    EXPECT_EQ(GetScrollBarWidth(), 16);
}

TEST_F(QuickDrawHelpers, TheUsableMainScreenIsTheMainDeviceBelowTheToolBar) {
    // Rectangles are top, left, bottom, right, so the first screen is 800 wide and 600 high. Its
    // corner is not at 0, 0, which exposes a result that assumes the origin.
    const Rect screens[] = {{-20, 100, 580, 900}, {0, -640, 480, 0}};
    kzplat::SetScreens(screens, 2);
    Rect usable{1, 1, 1, 1};
    // No tool bar: the plain bounds of the main device, the menu bar included.
    EXPECT_EQ(GetUsableMainScreenRect(&usable), 0);
    EXPECT_EQ(usable.top, -20);
    EXPECT_EQ(usable.left, 100);
    EXPECT_EQ(usable.bottom, 580);
    EXPECT_EQ(usable.right, 900);
    // A tool bar of no kind adds nothing.
    gToolBar = new ToolBarKz;
    ASSERT_NE(gToolBar, nullptr);
    usable = Rect{1, 1, 1, 1};
    // The result is the height taken off the top, and only the top moves: it becomes -20 plus that
    // height while the bottom stays at 580.
    EXPECT_EQ(GetUsableMainScreenRect(&usable), gToolBar->GetHeight(-1));
    EXPECT_EQ(usable.top, -20 + gToolBar->GetHeight(-1));
    EXPECT_EQ(usable.bottom, 580);
    delete gToolBar;
    // The pointer is cleared because the next call for the usable rectangle looks at this global
    // and would otherwise find a deleted tool bar.
    gToolBar = nullptr;
    kzplat::SetScreens(nullptr, 0);
    EXPECT_EQ(GetUsableMainScreenRect(&usable), 0);
    EXPECT_EQ(usable.top, 0);
    EXPECT_EQ(usable.bottom, 768);
    EXPECT_EQ(usable.right, 1024);
}

TEST_F(QuickDrawHelpers, TheClipSaverPutsTheClipBackInItsOwnPort) {
    const Rect wide{0, 0, 100, 100};
    ClipRect(&wide);
    ClipSaver saver;
    // The saver is filled by hand here. From now on it owns the region, which ClipSaverDispose
    // frees, and its port says where the clip belongs.
    saver.region = NewRgn();
    GetClip(saver.region);
    saver.port = fPort;
    // Clipped to the saved region and a rectangle, from another port.
    SetPort(fOther);
    const Rect part{10, 20, 200, 50};
    // The call makes the saver's port current and returns the one that was current before. The
    // clip becomes the overlap of 0 to 100 both ways with the rectangle: top 10, left 20, right
    // 50, and bottom 100 because the saved region ends before 200.
    EXPECT_EQ(ClipSaverClipToRect(&saver, &part), fOther);
    GrafPtr now = nullptr;
    GetPort(&now);
    EXPECT_EQ(now, fPort);
    RgnHandle clip = NewRgn();
    GetClip(clip);
    Rect bounds;
    GetRegionBounds(clip, &bounds);
    EXPECT_EQ(bounds.top, 10);
    EXPECT_EQ(bounds.left, 20);
    EXPECT_EQ(bounds.bottom, 100);
    EXPECT_EQ(bounds.right, 50);
    // Restored from the other port: that port stays current.
    SetPort(fOther);
    // This one call puts the wide clip back into fPort, frees the region and clears the pointer,
    // so that a second dispose finds nothing to do.
    ClipSaverDispose(&saver);
    EXPECT_EQ(saver.region, nullptr);
    GetPort(&now);
    EXPECT_EQ(now, fOther);
    SetPort(fPort);
    GetClip(clip);
    GetRegionBounds(clip, &bounds);
    EXPECT_EQ(bounds.bottom, 100);
    EXPECT_EQ(bounds.right, 100);
    DisposeRgn(clip);
    // A disposed saver does nothing.
    ClipSaverDispose(&saver);
    ClipSaverRestore(nullptr);
}

TEST_F(QuickDrawHelpers, ClippingToARegionAndARectangleTakesTheirIntersection) {
    RgnHandle region = NewRgn();
    // SetRectRgn takes left, top, right, bottom, unlike the order of the fields in Rect below.
    SetRectRgn(region, 0, 0, 30, 30);
    const Rect r{20, 10, 60, 60}; // top, left, bottom, right
    // The overlap takes top 20 and left 10 from the rectangle, bottom 30 and right 30 from the
    // region, so neither shape alone gives the expected bounds.
    ClipToRegionAndRect(region, &r);
    RgnHandle clip = NewRgn();
    GetClip(clip);
    Rect bounds;
    GetRegionBounds(clip, &bounds);
    EXPECT_EQ(bounds.left, 10);
    EXPECT_EQ(bounds.top, 20);
    EXPECT_EQ(bounds.right, 30);
    EXPECT_EQ(bounds.bottom, 30);
    ClipToRegionAndRect(nullptr, &r); // nothing
    DisposeRgn(clip);
    // The clip call does not take over the region; it still belongs to the caller, who disposes
    // it.
    DisposeRgn(region);
}

} // namespace
