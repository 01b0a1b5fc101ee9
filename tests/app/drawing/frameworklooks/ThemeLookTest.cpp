// The theme framework look: the Appearance calls each widget kind makes (as the theme's record
// and the port's log show them), the draw context around them, the hand-over to the grey look,
// the picture path, a golden log per kind and state and a PNG sheet of every kind and state.
// KZ_GOLDEN_OUT=folder writes the goldens anew into the folder (theme-log/, theme-sheet.png).
#include <gtest/gtest.h>
#include <kzmac/Appearance.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPictures.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../DrawingTestSupport.h"
#include "../IconFixtures.h"
#include "Bytes.h"
#include "TempFolder.h"
#include "drawing/frameworklooks/LookHandlers.h"
#include "drawing/painters/VPainter.h"
#include "drawing/quickdraw/ScreenMetrics.h"
#include "shell/globals/StartupValues.h"
#include "toolbox/core/ApplicationResFile.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/core/VIcon.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/SystemVersion.h"
#include "toolbox/system/VResourceFile.h"

namespace {

const std::string kFixtures = std::string(KZ_FIXTURES_DIR) + "/drawing/frameworklooks/";

// The states every kind is logged and drawn in.
constexpr int32_t kStates[] = {0, 1, 2, -93, -94, -95, -96, -97, -98, -99, -100};
constexpr int32_t kLastKind = 45;

VResourceFile* gIcons = nullptr;
VResourceReader* IconFile() {
    return gIcons;
}

// The theme look on a 32-bit world, on Mac OS X 10.4.9 with the Appearance Manager 1.1, and an
// application resource file that holds the drop-down arrow icon.
class ThemeLook : public kzdrawtest::DrawingTest {
protected:
    void SetUp() override {
        kzdrawtest::DrawingTest::SetUp();
        SetSystemVersionFlags();
        const std::string path = fTemp.Path("icons.rsrc");
        ASSERT_EQ(kzplat::CreateResFileAtPath(path.c_str()), 0);
        const short ref = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
        ASSERT_GE(ref, 0);
        {
            VMacResFile file(ref);
            VMacStr<255> name;
            name.FromMacCString("ArrowBottom");
            const std::vector<uint8_t> image = kzicon::IconImage();
            ASSERT_EQ(file.AddResource(kResTypeColorIcon, 900, &name, image.data(),
                                       static_cast<int32_t>(image.size())),
                      900);
        }
        fIconFile = std::make_unique<VMacResFile>(ref);
        gIcons = fIconFile.get();
        SetApplicationResFileSource(IconFile);
        fHandler = std::make_unique<VMacThemeLookHandler>();
        MakeWorld(160, 48);
        kzplat::ClearThemeCalls();
    }
    void TearDown() override {
        fHandler.reset();
        SetApplicationResFileSource(nullptr);
        gIcons = nullptr;
        fIconFile.reset();
        DisposeWorld();
        ResetStartupValues();
        kzdrawtest::DrawingTest::TearDown();
    }

    void MakeWorld(int16_t width, int16_t height) {
        DisposeWorld();
        const Rect bounds{0, 0, height, width};
        ASSERT_EQ(NewGWorld(&fWorld, 32, &bounds, nullptr, nullptr, 0), noErr);
        fPainter = std::make_unique<VPainter>(fWorld, true);
        fPainter->SetLook(FrameworkLookNumber(FrameworkLook::kThemeDefault));
    }
    void DisposeWorld() {
        fPainter.reset();
        if (fWorld) DisposeGWorld(fWorld);
        fWorld = nullptr;
    }

    // Draws the widget with the port's log on and answers the log and the theme's record.
    struct Drawn {
        bool answer = false;
        std::vector<std::string> port;
        std::vector<std::string> theme;
    };
    Drawn Draw(int32_t kind, int32_t state, int32_t x, int32_t y, int32_t w, int32_t h,
               const char* label = nullptr, void* extra = nullptr,
               VLookHandler* handler = nullptr) {
        VMacStr<80> text;
        if (label) text.FromMacCString(label);
        kzplat::RecordPort(fWorld, true);
        kzplat::ClearThemeCalls();
        Drawn d;
        d.answer = (handler ? handler : fHandler.get())
                       ->DrawWidget(fPainter.get(), kind, state, x, y, w, h,
                                    label ? &text : nullptr, extra);
        d.port = kzplat::PortLog(fWorld);
        d.theme = kzplat::ThemeCallLines();
        kzplat::RecordPort(fWorld, false);
        return d;
    }

    static std::vector<kzplat::ThemeCall> Named(const char* name) {
        return kzplat::ThemeCallsNamed(name);
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& part) {
        for (const std::string& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    static size_t Count(const std::vector<std::string>& lines, const std::string& start) {
        size_t n = 0;
        for (const std::string& l : lines)
            if (l.rfind(start, 0) == 0) ++n;
        return n;
    }

    kztest::TempFolder fTemp{"kztheme"};
    std::unique_ptr<VMacResFile> fIconFile;
    std::unique_ptr<VMacThemeLookHandler> fHandler;
    GWorldPtr fWorld = nullptr;
    std::unique_ptr<VPainter> fPainter;
};

std::string Args(const char* name) {
    const auto calls = kzplat::ThemeCallsNamed(name);
    return calls.empty() ? std::string("<none>") : calls.back().args;
}

// --- the recorded calls of the show-when-done rows ---

TEST_F(ThemeLook, AWholeScrollBarWithMaximumAndValueZeroShowsNothingToScroll) {
    LookScrollBarInfo empty{0, 0, 0, 0, 0};
    for (int32_t state : {0, -96}) {
        SCOPED_TRACE(state);
        const Drawn d = Draw(36, state, 4, 4, 120, 15, nullptr, &empty);
        EXPECT_TRUE(d.answer);
        EXPECT_NE(Args("DrawThemeScrollBarArrows").find("enable 2"), std::string::npos);
        EXPECT_NE(Args("DrawThemeTrack").find("max 0 value 0"), std::string::npos);
        EXPECT_NE(Args("DrawThemeTrack").find("enable 2"), std::string::npos);
    }
    // A null record counts as all 0.
    Draw(36, 0, 4, 4, 120, 15);
    EXPECT_NE(Args("DrawThemeTrack").find("enable 2"), std::string::npos);
    // With something to scroll: active at 0, inactive at -96 and -93.
    LookScrollBarInfo some{0, 100, 0, 20, 0};
    const struct {
        int32_t state;
        const char* enable;
    } rows[] = {{0, "enable 0"}, {-96, "enable 3"}, {-93, "enable 3"}, {1, "enable 0"}};
    for (const auto& r : rows) {
        Draw(36, r.state, 4, 4, 120, 15, nullptr, &some);
        EXPECT_NE(
            Args("DrawThemeTrack").find(std::string("max 100 value 0 attributes 0x5 ") + r.enable),
            std::string::npos)
            << r.state << " " << Args("DrawThemeTrack");
    }
}

TEST_F(ThemeLook, APressedWholeScrollBarPressesThePartsOfItsPressedPart) {
    const struct {
        int32_t part;
        int arrows, track;
    } rows[] = {{1, 0x21, 0x21}, {2, 0x42, 0x42}, {5, 0, 0x08}, {3, 0, 0}, {0, 0, 0}};
    for (const auto& r : rows) {
        LookScrollBarInfo bar{0, 100, 50, 20, r.part};
        Draw(36, -100, 4, 4, 15, 120, nullptr, &bar);
        const std::string arrows = Args("DrawThemeScrollBarArrows");
        const std::string track = Args("DrawThemeTrack");
        if (r.arrows) {
            EXPECT_NE(arrows.find("press " + std::to_string(r.arrows)), std::string::npos)
                << r.part << " " << arrows;
        }
        EXPECT_NE(track.find("press " + std::to_string(r.track)), std::string::npos)
            << r.part << " " << track;
        // A vertical bar: the arrows and the track are both upright.
        EXPECT_NE(arrows.find("horizontal 0"), std::string::npos);
        EXPECT_NE(track.find("attributes 0x4 "), std::string::npos);
    }
    // The proportional thumb takes the view size; the track is the bar less the arrows.
    LookScrollBarInfo bar{0, 100, 50, 20, 0};
    Draw(36, 0, 4, 4, 120, 15, nullptr, &bar);
    EXPECT_EQ(Args("DrawThemeScrollBarArrows"),
              "4,4,124,19 enable 0 press 0 horizontal 1 -> 4,4,94,19");
    EXPECT_EQ(Args("DrawThemeTrack"),
              "4,4,94,19 kind 0 min 0 max 100 value 50 attributes 0x5 enable 0 view 20 press 0");
    EXPECT_EQ(Named("NormalizeThemeDrawingState").size(), 1u);
}

TEST_F(ThemeLook, ACheckBoxIsSmallUpToSixteenPixelsHighOnMacOSX) {
    Draw(13, 1, 10, 10, 80, 16);
    EXPECT_EQ(Args("DrawThemeButton"), "10,10,90,26 kind 13 state 1 value 1 adornment 0x0 label");
    Draw(13, 1, 10, 10, 80, 17);
    EXPECT_EQ(Args("DrawThemeButton"), "10,10,90,27 kind 1 state 1 value 1 adornment 0x0 label");
    Draw(12, 0, 10, 10, 80, 12);
    EXPECT_EQ(Args("DrawThemeButton"), "10,10,90,22 kind 14 state 1 value 0 adornment 0x0 label");
    // Before Mac OS X there are no small ones.
    gRunningOnMacOSX = 0;
    Draw(13, 1, 10, 10, 80, 16);
    EXPECT_EQ(Args("DrawThemeButton"), "10,10,90,26 kind 1 state 1 value 1 adornment 0x0 label");
}

TEST_F(ThemeLook, CheckBoxAndRadioValuesAndStatesFollowTheWidgetState) {
    const struct {
        int32_t state;
        const char* info;
    } rows[] = {
        {0, "state 1 value 0"},    {1, "state 1 value 1"},   {2, "state 1 value 2"},
        {-100, "state 2 value 0"}, {-99, "state 2 value 1"}, {-97, "state 2 value 2"},
        {-96, "state 0 value 0"},  {-95, "state 0 value 1"}, {-94, "state 0 value 2"},
        {-93, "state 1 value 0"},  {-98, "state 1 value 0"}, {7, "state 1 value 0"},
    };
    for (const auto& r : rows) {
        Draw(13, r.state, 0, 0, 80, 20);
        EXPECT_NE(Args("DrawThemeButton").find(r.info), std::string::npos)
            << r.state << " " << Args("DrawThemeButton");
    }
}

// The text starts where the Appearance Manager put the label: the check box's content bounds
// begin 18 pixels in; only -96 draws it engraved, first light one pixel down and right.
TEST_F(ThemeLook, TheLabelOfACheckBoxStartsAtTheLabelBoundsTheProcedureReceived) {
    const Drawn d = Draw(13, 0, 10, 10, 80, 20, "Ab");
    const auto label = Named("InvokeThemeButtonDrawUPP");
    ASSERT_EQ(label.size(), 1u);
    EXPECT_EQ(label[0].bounds.left, 28);
    EXPECT_EQ(Count(d.port, "DrawText"), 1u);
    EXPECT_TRUE(Has(d.port, "DrawText \"Ab\" at 28,")) << d.port.back();
    const Drawn disabled = Draw(13, -96, 10, 10, 80, 20, "Ab");
    EXPECT_EQ(Count(disabled.port, "DrawText"), 2u);
    EXPECT_TRUE(Has(disabled.port, "DrawText \"Ab\" at 29,"));
    EXPECT_TRUE(Has(disabled.port, "DrawText \"Ab\" at 28,"));
    const Drawn disabledOn = Draw(13, -95, 10, 10, 80, 20, "Ab");
    EXPECT_EQ(Count(disabledOn.port, "DrawText"), 1u);
}

TEST_F(ThemeLook, AHeaderCellAtZeroOrMinus96OnlyErasesWithTheDialogBackground) {
    for (int32_t state : {-96, 0}) {
        const Drawn d = Draw(10, state, 4, 4, 60, 18);
        EXPECT_TRUE(d.answer);
        EXPECT_TRUE(Named("DrawThemeButton").empty()) << state;
        EXPECT_EQ(Args("SetThemeBackground"), "brush 1 depth 32 color 1");
        ASSERT_EQ(d.port.size(), 1u) << state;
        EXPECT_EQ(d.port[0].rfind("EraseRect 4,4,64,22", 0), 0u) << d.port[0];
        EXPECT_NE(d.port[0].find("back ECEC,ECEC,ECEC"), std::string::npos) << d.port[0];
    }
    // Pressed in 1, 4, -99 and -100; a header button (9) is a bevel in state 0 too.
    const struct {
        int32_t kind, state;
        const char* info;
    } rows[] = {
        {10, 1, "kind 8 state 2"},    {10, 4, "kind 8 state 2"}, {10, -99, "kind 8 state 2"},
        {10, -100, "kind 8 state 2"}, {10, 2, "kind 8 state 1"}, {9, 0, "kind 8 state 1"},
        {9, -96, "kind 8 state 0"},   {44, 0, "kind 8 state 1"}, {44, 3, "kind 8 state 1"}};
    for (const auto& r : rows) {
        Draw(r.kind, r.state, 4, 4, 60, 18);
        EXPECT_EQ(Args("DrawThemeButton"),
                  std::string("4,4,64,22 ") + r.info + " value 0 adornment 0x0")
            << r.kind << " " << r.state;
    }
}

TEST_F(ThemeLook, HeaderTextIsCentredInTheWholeRectangleMovedWhereTheStepSaysSo) {
    // The painter's font (11 points) advances 8 a character: "Ab" is 16 wide in 60.
    const Drawn normal = Draw(9, 0, 4, 4, 60, 18, "Ab");
    EXPECT_TRUE(Has(normal.port, "DrawText \"Ab\" at 26,")) << normal.port.back();
    const Drawn pressed = Draw(9, -100, 4, 4, 60, 18, "Ab");
    EXPECT_TRUE(Has(pressed.port, "DrawText \"Ab\" at 27,")) << pressed.port.back();
    const Drawn disabled = Draw(10, -96, 4, 4, 60, 18, "Ab");
    EXPECT_EQ(Count(disabled.port, "DrawText"), 2u);
}

TEST_F(ThemeLook, MetricFiveAndColourZeroComeFromTheFallback) {
    VCopLookHandler fallback;
    kzplat::ClearThemeCalls();
    EXPECT_EQ(fHandler->GetMetric(5), fallback.GetMetric(5));
    EXPECT_EQ(fHandler->GetColor(0), fallback.GetColor(0));
    EXPECT_EQ(PackedColorValue(fHandler->GetColor(0)), 0xFFFFFF);
    EXPECT_TRUE(Named("GetThemeBrushAsColor").empty());
    EXPECT_TRUE(Named("GetThemeTextColor").empty());
    // 60 to 64 are the theme's own, asked of the Appearance Manager at each call.
    EXPECT_EQ(PackedColorValue(fHandler->GetColor(62)), 0xD77538);
    EXPECT_EQ(Args("GetThemeBrushAsColor"), "brush 180 depth 32 color 1 -> 3838,7575,D7D7");
    EXPECT_EQ(PackedColorValue(fHandler->GetColor(64)), 0x7F7F7F);
    EXPECT_EQ(fHandler->GetMetric(6), 1);
    EXPECT_EQ(fHandler->GetMetric(8), fallback.GetMetric(8));
}

TEST_F(ThemeLook, BeforeMacOSXTheFontsAreTheFallbacks) {
    VMacStr<80> name;
    int16_t size = 0;
    uint8_t bold = 0, italic = 0;
    ASSERT_TRUE(fHandler->GetFont(nullptr, 1, &name, &size, &bold, &italic));
    EXPECT_EQ(size, 12); // the menu title font, 2 points smaller
    EXPECT_EQ(bold, 0);
    kzplat::SetSystemVersion(0x0922);
    ForgetSystemVersion();
    ASSERT_TRUE(fHandler->GetFont(nullptr, 1, &name, &size, &bold, &italic));
    EXPECT_EQ(size, 9);
    EXPECT_EQ(bold, 1); // the grey look's kind 1
    kzplat::SetSystemVersion(0x1049);
    ForgetSystemVersion();
}

// A port that records a picture gets the theme's drawing as pixels copied back from an
// offscreen world: the picture, played into a clean world, shows the same check box.
TEST_F(ThemeLook, ACheckBoxDrawnWhileAPictureIsRecordedReachesItAsPixels) {
    const Rect frame{0, 0, 48, 160};
    SetGWorld(fWorld, nullptr);
    kzplat::RecordPort(fWorld, true);
    PicHandle picture = OpenPicture(&frame);
    ASSERT_NE(picture, nullptr);
    kzplat::ClearThemeCalls();
    EXPECT_TRUE(fHandler->DrawWidget(fPainter.get(), 13, 1, 10, 10, 80, 20, nullptr, nullptr));
    ClosePicture();
    const std::vector<std::string> log = kzplat::PortLog(fWorld);
    kzplat::RecordPort(fWorld, false);
    // The button was painted elsewhere; the port received a copy of its rectangle.
    EXPECT_FALSE(Has(log, "DrawThemeButton"));
    EXPECT_TRUE(Has(log, "CopyBits 10,10,90,30 to 10,10,90,30 mode 0")) << log.size();
    EXPECT_EQ(Named("DrawThemeButton").size(), 1u);
    EXPECT_EQ(kzplat::LiveThemeDrawingStates(), 0);

    // Drawn straight into a world of its own for comparison.
    GWorldPtr direct = nullptr, played = nullptr;
    ASSERT_EQ(NewGWorld(&direct, 32, &frame, nullptr, nullptr, 0), noErr);
    ASSERT_EQ(NewGWorld(&played, 32, &frame, nullptr, nullptr, 0), noErr);
    {
        VPainter painter(direct, true);
        painter.SetLook(FrameworkLookNumber(FrameworkLook::kThemeDefault));
        fHandler->DrawWidget(&painter, 13, 1, 10, 10, 80, 20, nullptr, nullptr);
    }
    SetGWorld(played, nullptr);
    DrawPicture(picture, &frame);
    int differing = 0, inked = 0;
    for (int16_t v = 10; v < 30; ++v)
        for (int16_t h = 10; h < 90; ++h) {
            const uint32_t want = kzplat::PortPixel(direct, h, v);
            if (kzplat::PortPixel(played, h, v) != want) ++differing;
            if (want != 0xFFFFFF) ++inked;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(inked, 20); // the box and its check mark
    KillPicture(picture);
    DisposeGWorld(direct);
    DisposeGWorld(played);
}

TEST_F(ThemeLook, TheDrawContextPutsThePortAndTheThemeStateBack) {
    GWorldPtr other = nullptr;
    const Rect bounds{0, 0, 10, 10};
    ASSERT_EQ(NewGWorld(&other, 32, &bounds, nullptr, nullptr, 0), noErr);
    SetGWorld(other, nullptr);
    for (int32_t kind = 0; kind <= kLastKind; ++kind) {
        LookScrollBarInfo bar{0, 10, 5, 2, 2};
        uint32_t flags = 5;
        void* extra = kind == 36                 ? static_cast<void*>(&bar)
                      : kind >= 39 && kind <= 41 ? static_cast<void*>(&flags)
                                                 : nullptr;
        fHandler->DrawWidget(fPainter.get(), kind, -100, 2, 2, 60, 18, nullptr, extra);
        EXPECT_EQ(kzplat::LiveThemeDrawingStates(), 0) << kind;
    }
    // Begin and End pair up: a second Begin is refused, End twice is harmless; the port current
    // before Begin is current after End.
    SetGWorld(other, nullptr);
    VMacThemeDrawContext context;
    const Rect r{0, 0, 10, 10};
    EXPECT_EQ(context.Begin(fPainter.get(), r), noErr);
    EXPECT_TRUE(context.IsBegun());
    EXPECT_EQ(context.GetOffscreenWorld(), nullptr);
    EXPECT_EQ(context.Begin(fPainter.get(), r), paramErr);
    context.End();
    context.End();
    EXPECT_FALSE(context.IsBegun());
    EXPECT_EQ(context.Begin(nullptr, r), paramErr);
    VPainter portless;
    EXPECT_EQ(context.Begin(&portless, r), paramErr);
    EXPECT_FALSE(context.IsBegun());
    CGrafPtr port = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&port, &device);
    EXPECT_EQ(port, other);
    // While a picture is recorded the drawing goes offscreen; a world that cannot be made
    // (an empty rectangle) leaves it going to the port, begun, with the world's error.
    SetGWorld(fWorld, nullptr);
    const Rect frame{0, 0, 48, 160};
    PicHandle picture = OpenPicture(&frame);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(context.Begin(fPainter.get(), r), noErr);
    EXPECT_NE(context.GetOffscreenWorld(), nullptr);
    context.End();
    EXPECT_EQ(context.GetOffscreenWorld(), nullptr);
    const Rect empty{5, 5, 5, 5};
    EXPECT_EQ(context.Begin(fPainter.get(), empty), paramErr);
    EXPECT_TRUE(context.IsBegun());
    EXPECT_EQ(context.GetOffscreenWorld(), nullptr);
    context.End();
    ClosePicture();
    KillPicture(picture);
    EXPECT_EQ(kzplat::LiveThemeDrawingStates(), 0);
    DisposeGWorld(other);
}

// The mend: list header buttons read their flags from the extra argument; without one the
// button is drawn off, with no sort triangle and no neighbour adornment.
TEST_F(ThemeLook, AListHeaderButtonWithoutFlagsIsDrawnOffWithNoAdornment) {
    for (int32_t kind : {39, 40, 41}) {
        const Drawn d = Draw(kind, 0, 4, 4, 60, 18, "Ab", nullptr);
        EXPECT_TRUE(d.answer);
        EXPECT_EQ(Args("DrawThemeButton"), "4,4,64,22 kind 10 state 1 value 0 adornment 0x0");
        EXPECT_FALSE(Has(d.port, "DrawText")); // no text in any case
    }
    const struct {
        uint32_t flags;
        int32_t state;
        const char* info;
    } rows[] = {
        {0x1, 0, "state 1 value 1 adornment 0x100"},    {0x2, 0, "state 1 value 1 adornment 0x0"},
        {0x3, -100, "state 2 value 1 adornment 0x100"}, {0x4, 0, "state 1 value 0 adornment 0x40"},
        {0x8, -96, "state 0 value 0 adornment 0x80"},   {0xC, 0, "state 1 value 0 adornment 0x40"},
        {0x6, 1, "state 1 value 1 adornment 0x40"},     {0x0, -93, "state 1 value 0 adornment 0x0"},
    };
    for (const auto& r : rows) {
        uint32_t flags = r.flags;
        Draw(40, r.state, 4, 4, 60, 18, nullptr, &flags);
        EXPECT_EQ(Args("DrawThemeButton"), std::string("4,4,64,22 kind 10 ") + r.info)
            << r.flags << " " << r.state;
    }
}

// With an Appearance Manager older than 1.1 the grey look draws first, then the theme.
TEST_F(ThemeLook, BelowAppearanceOnePointOneTheFallbackDrawsFirst) {
    EXPECT_EQ(fHandler->GetAppearance11Flag(), 1);
    const Drawn modern = Draw(15, 0, 4, 4, 60, 10);
    ASSERT_FALSE(modern.port.empty());
    EXPECT_EQ(modern.port[0].rfind("DrawThemeSeparator", 0), 0u) << modern.port[0];
    kzplat::SetAppearanceVersion(0x0100);
    VMacThemeLookHandler old;
    EXPECT_EQ(old.GetAppearance11Flag(), 0);
    EXPECT_EQ(old.GetMetric(0), 0);
    EXPECT_EQ(old.GetMetric(4), 0);
    EXPECT_EQ(fHandler->GetMetric(0), 1); // the flag is taken once, at construction
    const Drawn d = Draw(15, 0, 4, 4, 60, 10, nullptr, nullptr, &old);
    // The grey look's drawing of the kind, then the theme's.
    VCopLookHandler fallback;
    const Drawn alone = Draw(15, 0, 4, 4, 60, 10, nullptr, nullptr, &fallback);
    ASSERT_FALSE(alone.port.empty());
    std::vector<std::string> both = alone.port;
    both.insert(both.end(), modern.port.begin(), modern.port.end());
    EXPECT_EQ(d.port, both);
    EXPECT_EQ(Count(d.port, "DrawThemeSeparator"), 1u);
    EXPECT_EQ(d.port.back().rfind("DrawThemeSeparator", 0), 0u);
}

TEST_F(ThemeLook, MenuItemsAndTitlesUseTheMenuCallsAndTheMenuTextColours) {
    const Drawn item = Draw(5, -100, 4, 4, 100, 18, "Ab");
    EXPECT_EQ(Args("DrawThemeMenuItem"), "4,4,104,22 menu 4,4,104,22 virtual 4,22 state 1 type 0");
    EXPECT_EQ(Args("GetThemeTextColor"), "color 35 depth 32 color 1 -> FFFF,FFFF,FFFF");
    EXPECT_NE(Args("GetThemeTextDimensions").find("\"Ab\" font 101 state 2"), std::string::npos);
    EXPECT_NE(Args("DrawThemeTextBox").find("font 101 state 2 wrap 0"), std::string::npos);
    EXPECT_NE(Args("DrawThemeTextBox").find("just -2"), std::string::npos);
    // Narrowed to the text's height (18 for the 14-point menu font) in the middle of 18.
    EXPECT_TRUE(Has(item.port, "DrawThemeTextBox 4,4,104,22 font 101"));

    Draw(6, -96, 4, 4, 100, 18, "Ab");
    EXPECT_NE(Args("DrawThemeMenuItem").find("state 3"), std::string::npos);
    EXPECT_NE(Args("GetThemeTextColor").find("color 36 "), std::string::npos);
    EXPECT_NE(Args("DrawThemeTextBox").find("font 1 state 0"), std::string::npos);

    // A title: the menu bar takes the extra rectangle's left and right, the title's top and
    // bottom; the text is centred.
    VRect bar(0, 0, 150, 22);
    Draw(8, 0, 10, 2, 40, 18, "Ab", &bar);
    EXPECT_EQ(Args("DrawThemeMenuTitle"), "10,2,50,20 bar 0,2,150,20 state 0 attributes 0x0");
    EXPECT_NE(Args("GetThemeTextColor").find("color 31 "), std::string::npos);
    EXPECT_NE(Args("DrawThemeTextBox").find("just 1"), std::string::npos);
    Draw(8, 0, 10, 2, 40, 18, "Ab");
    EXPECT_EQ(Args("DrawThemeMenuTitle"), "10,2,50,20 bar 10,2,50,20 state 0 attributes 0x0");

    // Before Mac OS X the painter draws the text.
    gRunningOnMacOSX = 0;
    const Drawn old = Draw(5, 0, 4, 4, 100, 18, "Ab");
    EXPECT_TRUE(Named("DrawThemeTextBox").empty());
    EXPECT_EQ(Count(old.port, "DrawText"), 1u);
}

TEST_F(ThemeLook, PanelsFieldsSeparatorsAndMenuBarsAreTheirAppearanceCalls) {
    Draw(0, 0, 4, 4, 60, 18);
    EXPECT_EQ(Args("SetThemeBackground"), "brush 1 depth 32 color 1");
    const Drawn field = Draw(4, -96, 4, 4, 60, 17, "Ab");
    EXPECT_EQ(Args("DrawThemeEditTextFrame"), "6,6,62,19 state 0");
    EXPECT_EQ(field.port[0].rfind("PaintRect 4,4,64,21", 0), 0u) << field.port[0];
    EXPECT_TRUE(Has(field.port, "DrawText \"Ab\" at 6,")); // 2 pixels in below 18
    const Drawn tall = Draw(4, 0, 4, 4, 60, 18, "Ab");
    EXPECT_EQ(Args("DrawThemeEditTextFrame"), "6,6,62,20 state 1");
    EXPECT_TRUE(Has(tall.port, "DrawText \"Ab\" at 7,"));
    Draw(15, 0, 4, 4, 60, 0);
    EXPECT_EQ(Args("DrawThemeSeparator"), "4,4,64,4 state 1");
    Draw(37, 0, 0, 0, 160, 22);
    EXPECT_EQ(Args("DrawThemeMenuBarBackground"), "0,0,160,22 state 0 attributes 0x1");
    Draw(32, -100, 4, 4, 80, 20);
    EXPECT_EQ(Args("DrawThemeButton"), "4,4,84,24 kind 5 state 2 value 0 adornment 0x0");
}

// The drop-down arrow's icon is loaded once and centred; -100 moves it by (1, 1), states other
// than 0, -96 and -100 draw none.
TEST_F(ThemeLook, TheDropDownArrowCentresItsIconLoadedOnce) {
    EXPECT_EQ(fHandler->GetArrowIcon(), nullptr);
    const Drawn d = Draw(30, 0, 4, 4, 22, 20);
    EXPECT_EQ(Args("DrawThemeButton"), "4,4,26,24 kind 8 state 1 value 0 adornment 0x0");
    const VIcon* icon = fHandler->GetArrowIcon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetWidth(), 16);
    EXPECT_TRUE(Has(d.port, "to 7,6,23,22")) << d.port.back();
    // A red pixel of the icon's square shows at its place.
    EXPECT_EQ(kzplat::PortPixel(fWorld, 7 + 3, 6 + 3), 0xFF0000u);
    const Drawn pressed = Draw(30, -100, 4, 4, 22, 20);
    EXPECT_TRUE(Has(pressed.port, "to 8,7,24,23"));
    EXPECT_EQ(fHandler->GetArrowIcon(), icon);
    const Drawn on = Draw(30, 1, 4, 4, 22, 20);
    EXPECT_FALSE(Has(on.port, "CopyBits"));
}

// The kinds it hands over are drawn exactly as the grey look draws them alone.
TEST_F(ThemeLook, KindsItDoesNotDrawGoToTheFallbackOrAreWhiteFramedInBlack) {
    VCopLookHandler fallback;
    const int32_t handed[] = {1,  2,  3,  7,  11, 14, 16, 17, 18, 19, 20, 21,
                              22, 23, 24, 25, 26, 27, 28, 29, 31, 33, 34, 35};
    for (int32_t kind : handed)
        for (int32_t state : {0, -100, -96}) {
            const Drawn theme = Draw(kind, state, 4, 4, 60, 18, "Ab");
            const Drawn alone = Draw(kind, state, 4, 4, 60, 18, "Ab", nullptr, &fallback);
            EXPECT_EQ(theme.answer, alone.answer) << kind;
            EXPECT_EQ(theme.port, alone.port) << kind << " " << state;
            EXPECT_EQ(theme.theme, alone.theme) << kind << " " << state;
        }
    for (int32_t kind : {38, 42, 43, 45, 1000, -1}) {
        const Drawn d = Draw(kind, 0, 4, 4, 60, 18, "Ab");
        EXPECT_TRUE(d.answer);
        EXPECT_TRUE(d.theme.empty()) << kind;
        EXPECT_EQ(kzplat::PortPixel(fWorld, 4, 10), 0x000000u) << kind;
        EXPECT_EQ(kzplat::PortPixel(fWorld, 20, 10), 0xFFFFFFu) << kind;
    }
}

// Unknown kinds and states, negative and huge rectangles, no text, empty text, no painter, a
// painter without a port: nothing crashes, the context is never left begun.
TEST_F(ThemeLook, BadInputNeverCrashes) {
    VMacStr<80> empty;
    VPainter portless;
    LookScrollBarInfo crafted{7, -5, 1000, -3, 99};
    uint32_t allFlags = 0xFFFFFFFF;
    const int32_t rects[][4] = {{4, 4, 60, 18},
                                {4, 4, -60, -18},
                                {-30000, -30000, 5, 5},
                                {INT32_MAX - 2, INT32_MAX - 2, 40, 40},
                                {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
                                {0, 0, 0, 0}};
    for (int32_t kind = -2; kind <= kLastKind + 2; ++kind)
        for (int32_t state : {0, 7, -98, -1000, INT32_MIN, INT32_MAX})
            for (const auto& r : rects) {
                void* extra = kind == 36                 ? static_cast<void*>(&crafted)
                              : kind >= 39 && kind <= 41 ? static_cast<void*>(&allFlags)
                                                         : nullptr;
                EXPECT_TRUE(fHandler->DrawWidget(fPainter.get(), kind, state, r[0], r[1], r[2],
                                                 r[3], &empty, extra));
                EXPECT_TRUE(fHandler->DrawWidget(&portless, kind, state, r[0], r[1], r[2], r[3],
                                                 nullptr, nullptr));
                EXPECT_TRUE(fHandler->DrawWidget(nullptr, kind, state, r[0], r[1], r[2], r[3],
                                                 nullptr, nullptr));
            }
    EXPECT_EQ(kzplat::LiveThemeDrawingStates(), 0);
    EXPECT_EQ(fHandler->GetColor(INT32_MIN), PackedColor::kNone);
    EXPECT_EQ(fHandler->GetMetric(INT32_MAX), 0);
    EXPECT_FALSE(fHandler->GetFont(nullptr, 0, nullptr, nullptr, nullptr, nullptr));
}

// --- goldens ---

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The extra argument each kind is logged and drawn with.
struct Extras {
    LookScrollBarInfo bar{0, 100, 30, 25, 2};
    uint32_t ascendingLeft = kHeaderSortedAscending | kHeaderLeftNeighbourSelected;
    uint32_t descendingRight = kHeaderSortedDescending | kHeaderRightNeighbourSelected;
    void* For(int32_t kind) {
        switch (kind) {
        case 36:
            return &bar;
        case 39:
            return &ascendingLeft;
        case 40:
            return &descendingRight;
        default:
            return nullptr; // 41 without its flags
        }
    }
};

// One file per kind: for each state the port's log and the theme's record.
TEST_F(ThemeLook, EveryKindAndStateMatchesItsGoldenLog) {
    const char* out = std::getenv("KZ_GOLDEN_OUT");
    Extras extras;
    for (int32_t kind = 0; kind <= kLastKind; ++kind) {
        std::string log;
        for (int32_t state : kStates) {
            MakeWorld(120, 30);
            const Drawn d = Draw(kind, state, 10, 5, 90, 20, "Ab", extras.For(kind));
            log += "state " + std::to_string(state) + (d.answer ? "" : " false") + "\n";
            for (const std::string& l : d.port)
                log += "  port " + l + "\n";
            for (const std::string& l : d.theme)
                log += "  theme " + l + "\n";
        }
        char name[32];
        std::snprintf(name, sizeof name, "theme-log/kind-%02d.txt", kind);
        if (out) WriteText(std::string(out) + "/" + name, log);
        const std::string golden = ReadText(kFixtures + name);
        ASSERT_FALSE(golden.empty()) << name;
        EXPECT_TRUE(log == golden) << name << " differs from its golden";
    }
}

// Every kind a row, every state a column, drawn at 32 bits with box glyphs.
TEST_F(ThemeLook, TheSheetOfEveryKindAndStateMatchesItsGolden) {
    constexpr int16_t kCellW = 66, kCellH = 24, kMargin = 24;
    constexpr int16_t kStateCount = sizeof kStates / sizeof kStates[0];
    MakeWorld(kMargin + kStateCount * kCellW, (kLastKind + 1) * kCellH);
    Extras extras;
    fPainter->SetFillColor(MakePackedColor(0xEEEEEE));
    fPainter->PaintRect(0, 0, kMargin + kStateCount * kCellW, (kLastKind + 1) * kCellH);
    VMacStr<80> text;
    text.FromMacCString("Ab");
    for (int32_t kind = 0; kind <= kLastKind; ++kind) {
        const int32_t top = kind * kCellH;
        VMacStr<8> number;
        number.FromMacCString(std::to_string(kind).c_str());
        fPainter->SetTextColor(MakePackedColor(0));
        fPainter->DrawTextBox(number, 0, 1, 2, top, kMargin - 2, kCellH, false);
        for (int16_t column = 0; column < kStateCount; ++column)
            fHandler->DrawWidget(fPainter.get(), kind, kStates[column],
                                 kMargin + column * kCellW + 2, top + 2, kCellW - 4, kCellH - 4,
                                 &text, extras.For(kind));
    }
    const std::string path = fTemp.Path("theme-sheet.png");
    ASSERT_EQ(kzplat::WritePortPNG(fWorld, path.c_str()), noErr);
    if (const char* out = std::getenv("KZ_GOLDEN_OUT"))
        kztest::WriteFileBytes(std::string(out) + "/theme-sheet.png", kztest::ReadFileBytes(path));
    const kztest::Bytes golden = kztest::ReadFileBytes(kFixtures + "theme-sheet.png");
    ASSERT_FALSE(golden.empty());
    EXPECT_TRUE(kztest::ReadFileBytes(path) == golden) << "theme-sheet.png differs from its golden";
}

} // namespace
