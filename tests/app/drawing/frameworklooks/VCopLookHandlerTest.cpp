// The grey look: its recorded draw lists against golden logs, one per kind over the states 0, 1,
// 2 and -93 to -100; rows and edge cases worked out by hand; its accent colours with and
// without the theme's table; bad input; and a sheet of every kind and state against its golden
// PNG. KZ_GOLDEN_DIR=<folder> writes the logs anew into the folder, KZ_GOLDEN_OUT=<file> the
// sheet.
#include <gtest/gtest.h>
#include <kzmac/Appearance.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../DrawingTestSupport.h"
#include "Bytes.h"
#include "TempFolder.h"
#include "drawing/VCopLookHandler.h"
#include "drawing/painters/ScreenPainters.h"
#include "drawing/painters/VPainter.h"
#include "drawing/quickdraw/ScreenMetrics.h"
#include "toolbox/core/ApplicationResFile.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/core/VIcon.h"
#include "toolbox/system/VResourceFile.h"

namespace {

// Gestalt 'appr', whether the Appearance Manager is there.
constexpr OSType kAppearanceSelector = 0x61707072;
const std::string kFixtures = std::string(KZ_FIXTURES_DIR) + "/drawing/frameworklooks";
constexpr int32_t kStates[] = {0, 1, 2, -93, -94, -95, -96, -97, -98, -99, -100};
// Every kind the grey look draws, and two it does not (36, the whole scroll bar, and 38).
std::vector<int32_t> AllKinds() {
    std::vector<int32_t> kinds;
    for (int32_t kind = 0; kind <= 38; ++kind)
        kinds.push_back(kind);
    return kinds;
}

constexpr uint32_t kGround = 0xE8F0FF; // a pale blue no widget uses
constexpr PackedColor kGroundColor = MakePackedColor(0xFFF0E8);

// The application's resource file as the one the icons are read from.
class CopLook : public kzdrawtest::DrawingTest {
protected:
    void SetUp() override {
        kzdrawtest::DrawingTest::SetUp();
        fRef = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm);
        ASSERT_GE(fRef, 0);
        fFile = std::make_unique<VMacResFile>(fRef);
        sFile = fFile.get();
        SetApplicationResFileSource([]() -> VResourceReader* { return sFile; });
        fPort = CreateNewPort();
        ASSERT_NE(fPort, nullptr);
        fText.FromMacCString("Ab");
    }
    void TearDown() override {
        DisposePort(fPort);
        SetApplicationResFileSource(nullptr);
        sFile = nullptr;
        fFile.reset();
        if (fRef >= 0) CloseResFile(fRef);
        kzdrawtest::DrawingTest::TearDown();
    }

    // The port filled with the ground colour, then the widget drawn on a fresh painter.
    void Draw(VLookHandler& look, int32_t kind, int32_t state, int32_t x, int32_t y, int32_t w,
              int32_t h, const VString* text) {
        VPainter painter(fPort, true);
        painter.SetFillColor(kGroundColor);
        painter.PaintRect(0, 0, 400, 200);
        EXPECT_TRUE(look.DrawWidget(&painter, kind, state, x, y, w, h, text, nullptr));
    }
    // The drawing calls of one widget on a fresh painter.
    std::vector<std::string> Log(VLookHandler& look, int32_t kind, int32_t state, int32_t x,
                                 int32_t y, int32_t w, int32_t h, const VString* text) {
        VPainter painter(fPort, true);
        kzplat::RecordPort(fPort, true);
        EXPECT_TRUE(look.DrawWidget(&painter, kind, state, x, y, w, h, text, nullptr));
        std::vector<std::string> log = kzplat::PortLog(fPort);
        kzplat::RecordPort(fPort, false);
        return log;
    }
    uint32_t Pixel(int16_t h, int16_t v) const { return kzplat::PortPixel(fPort, h, v); }
    // The pixels of a rectangle of the port, row by row.
    std::vector<uint32_t> Pixels(int16_t x, int16_t y, int16_t w, int16_t h) const {
        std::vector<uint32_t> out;
        for (int16_t v = y; v < y + h; ++v)
            for (int16_t hh = x; hh < x + w; ++hh)
                out.push_back(Pixel(hh, v));
        return out;
    }
    // The named icon drawn by itself at (h, v) over the ground colour, and its pixels.
    std::vector<uint32_t> IconPixels(const char* name, int16_t h, int16_t v) {
        VIcon icon(nullptr, nullptr, name);
        EXPECT_GT(icon.GetWidth(), 0) << name;
        VPainter painter(fPort, true);
        painter.SetFillColor(kGroundColor);
        painter.PaintRect(0, 0, 400, 200);
        icon.SetPosTo(h, v);
        SetGWorld(fPort, nullptr);
        painter.DrawIcon(&icon, kIconPlain);
        return Pixels(h, v, static_cast<int16_t>(icon.GetWidth()),
                      static_cast<int16_t>(icon.GetHeight()));
    }

    static inline VMacResFile* sFile = nullptr;
    int16_t fRef = -1;
    std::unique_ptr<VMacResFile> fFile;
    CGrafPtr fPort = nullptr;
    VMacStr<255> fText;
};

std::string KindLogName(int32_t kind) {
    char name[32];
    std::snprintf(name, sizeof name, "kind-%02d.txt", kind);
    return name;
}

// FNV-1a over the pixels, in hex.
std::string PixelDigest(const std::vector<uint32_t>& pixels) {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (uint32_t p : pixels)
        for (int shift = 0; shift < 32; shift += 8) {
            hash ^= (p >> shift) & 0xFF;
            hash *= 0x100000001B3ull;
        }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each kind's calls over every state, and a digest of the pixels they left, against its golden
// log.
TEST_F(CopLook, EachKindDrawsItsGoldenLogInEveryState) {
    VCopLookHandler look;
    ASSERT_TRUE(look.HasNewAppearance());
    const char* regenerate = std::getenv("KZ_GOLDEN_DIR");
    for (int32_t kind : AllKinds()) {
        std::ostringstream text;
        for (int32_t state : kStates) {
            text << "state " << state << "\n";
            for (const std::string& line : Log(look, kind, state, 10, 12, 60, 20, &fText))
                text << line << "\n";
            // What the calls left in the port, the text colours and icons among it.
            Draw(look, kind, state, 10, 12, 60, 20, &fText);
            text << "pixels " << PixelDigest(Pixels(0, 0, 90, 50)) << "\n";
        }
        const std::string path = kFixtures + "/grey-logs/" + KindLogName(kind);
        if (regenerate) {
            std::ofstream out(std::string(regenerate) + "/" + KindLogName(kind), std::ios::binary);
            out << text.str();
        }
        EXPECT_EQ(text.str(), ReadText(path)) << "kind " << kind;
    }
}

TEST_F(CopLook, SeparatorsDrawTwoFullLengthLines) {
    VCopLookHandler look;
    // Horizontal: colour 21 from (x, y) to (x + w, y), colour 20 one pixel below.
    Draw(look, 1, 0, 10, 20, 30, 8, nullptr);
    for (int16_t h : {10, 25, 40}) {
        EXPECT_EQ(Pixel(h, 20), 0x888888u) << h;
        EXPECT_EQ(Pixel(h, 21), 0xFFFFFFu) << h;
        EXPECT_EQ(Pixel(h, 22), kGround) << h;
    }
    EXPECT_EQ(Pixel(41, 20), kGround);
    EXPECT_EQ(Pixel(9, 20), kGround);
    // Width 0: vertical, the light line one pixel to the right.
    Draw(look, 1, 0, 10, 20, 0, 8, nullptr);
    for (int16_t v : {20, 24, 28}) {
        EXPECT_EQ(Pixel(10, v), 0x888888u) << v;
        EXPECT_EQ(Pixel(11, v), 0xFFFFFFu) << v;
    }
    EXPECT_EQ(Pixel(10, 29), kGround);
}

// The state's icon at (x + 4, y + (h - icon height) / 2).
TEST_F(CopLook, CheckBoxesAndRadiosShowTheirStatesIcon) {
    VCopLookHandler look;
    struct Case {
        int32_t kind, state;
        const char* icon;
    } const cases[] = {
        {13, 0, "CopCheckNormal"},
        {13, 1, "CopCheckChecked"},
        {13, 2, "CopCheckMixed"},
        {13, -100, "CopCheckPushedNormal"},
        {13, -99, "CopCheckPushedChecked"},
        {13, -97, "CopCheckPushedMixed"},
        {13, -96, "CopCheckDisabledNormal"},
        {13, -95, "CopCheckDisabledChecked"},
        {13, -94, "CopCheckDisabledMixed"},
        {13, -98, "CopCheckNormal"},
        {13, -93, "CopCheckNormal"},
        {13, 7, "CopCheckNormal"},
        {12, 1, "CopRadioChecked"},
        {12, -97, "CopRadioPushedMixed"},
        {12, -98, "CopRadioNormal"},
        {12, -94, "CopRadioDisabledMixed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon);
        SCOPED_TRACE(c.state);
        const std::vector<uint32_t> want = IconPixels(c.icon, 24, 34);
        Draw(look, c.kind, c.state, 20, 30, 100, 20, nullptr);
        EXPECT_EQ(Pixels(24, 34, 12, 12), want);
    }
    // The pushed mixed and the normal icons differ, so the rows above tell them apart.
    EXPECT_NE(IconPixels("CopCheckPushedMixed", 0, 0), IconPixels("CopCheckNormal", 0, 0));
    EXPECT_NE(IconPixels("CopCheckMixed", 0, 0), IconPixels("CopCheckPushedMixed", 0, 0));
}

TEST_F(CopLook, AnIconTallerThanItsRectangleIsPlacedAboveIt) {
    VCopLookHandler look;
    // Height 8 for a 12-pixel icon: the half difference is -2.
    const std::vector<uint32_t> want = IconPixels("CopCheckChecked", 24, 28);
    Draw(look, 13, 1, 20, 30, 100, 8, nullptr);
    EXPECT_EQ(Pixels(24, 28, 12, 12), want);
    EXPECT_EQ(Pixel(24, 27), kGround);
    // An odd difference halves towards minus infinity: height 9 gives -2 as well.
    Draw(look, 13, 1, 20, 30, 100, 9, nullptr);
    EXPECT_EQ(Pixels(24, 28, 12, 12), want);
}

// The lines of a log that draw text, and the colour each was drawn in.
std::vector<std::string> TextLines(const std::vector<std::string>& log) {
    std::vector<std::string> lines;
    for (const std::string& line : log)
        if (line.rfind("DrawText", 0) == 0) lines.push_back(line);
    return lines;
}

std::string PositionOf(const std::string& line) {
    const size_t at = line.find(" at ");
    return at == std::string::npos ? "" : line.substr(at + 4, line.find(' ', at + 4) - at - 4);
}

TEST_F(CopLook, DisabledCaptionsAreDrawnTwiceLeftAligned) {
    VCopLookHandler look;
    auto colours = [&] {
        std::set<uint32_t> seen;
        for (uint32_t p : Pixels(40, 30, 80, 20))
            seen.insert(p);
        return seen;
    };
    for (int32_t kind : {12, 13}) {
        SCOPED_TRACE(kind);
        const std::vector<std::string> disabled =
            TextLines(Log(look, kind, -96, 20, 30, 100, 20, &fText));
        ASSERT_EQ(disabled.size(), 2u);
        const std::vector<std::string> normal =
            TextLines(Log(look, kind, 0, 20, 30, 100, 20, &fText));
        ASSERT_EQ(normal.size(), 1u);
        // The engraving is one pixel right and down of the caption, which starts 20 pixels in.
        int h0 = 0, v0 = 0, h1 = 0, v1 = 0;
        ASSERT_EQ(std::sscanf(PositionOf(disabled[0]).c_str(), "%d,%d", &h0, &v0), 2);
        ASSERT_EQ(std::sscanf(PositionOf(disabled[1]).c_str(), "%d,%d", &h1, &v1), 2);
        EXPECT_EQ(h0, h1 + 1);
        EXPECT_EQ(v0, v1 + 1);
        EXPECT_EQ(h1, 40);
        EXPECT_EQ(PositionOf(normal[0]), PositionOf(disabled[1]));
        // In colours 20 (white) and 29 (grey); enabled, in colour 25 (black).
        Draw(look, kind, -96, 20, 30, 100, 20, &fText);
        EXPECT_EQ(colours(), (std::set<uint32_t>{kGround, 0xFFFFFF, 0x888888}));
        Draw(look, kind, 0, 20, 30, 100, 20, &fText);
        EXPECT_EQ(colours(), (std::set<uint32_t>{kGround, 0x000000}));
        Draw(look, kind, -95, 20, 30, 100, 20, &fText);
        EXPECT_EQ(colours(), (std::set<uint32_t>{kGround, 0x000000}));
    }
}

// Kinds made of other kinds draw the same calls as those kinds.
TEST_F(CopLook, CompositeKindsDrawTheirParts) {
    VCopLookHandler look;
    auto log = [&](int32_t kind, int32_t state, int32_t x, int32_t y, int32_t w, int32_t h) {
        return Log(look, kind, state, x, y, w, h, &fText);
    };
    auto joined = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    for (int32_t state : kStates) {
        SCOPED_TRACE(state);
        EXPECT_EQ(log(33, state, 10, 10, 80, 18), log(6, state, 10, 10, 58, 18));
        EXPECT_EQ(log(35, state, 10, 10, 80, 18), log(3, state, 10, 10, 80, 18));
        EXPECT_EQ(log(34, state, 10, 10, 80, 18),
                  joined(Log(look, 4, state, 10, 10, 56, 18, &fText),
                         Log(look, 32, state, 68, 10, 22, 18, nullptr)));
        EXPECT_EQ(log(37, state, 10, 10, 80, 18),
                  joined(log(0, state, 10, 10, 80, 18), log(16, state, 10, 10, 80, 18)));
    }
    // The arrow box is a ringed bevel one pixel taller each way and one wider, then its icon
    // in states 0, -100 and -96 only.
    for (int32_t state : {1, 2, -93, -95, -99}) {
        SCOPED_TRACE(state);
        EXPECT_EQ(log(30, state, 10, 10, 22, 18), log(9, state, 10, 9, 23, 20));
    }
    for (int32_t state : {0, -100, -96}) {
        const std::vector<std::string> box = log(30, state, 10, 10, 22, 18);
        const std::vector<std::string> bevel = log(9, state, 10, 9, 23, 20);
        EXPECT_GT(box.size(), bevel.size()) << state;
    }
}

TEST_F(CopLook, TheArrowBoxIconIsCentredAndMovedWhenPushed) {
    VCopLookHandler look;
    // The 7 x 4 arrow in 22 x 18 at (10, 10): at (17, 17); pushed at (18, 18).
    Draw(look, 30, 0, 10, 10, 22, 18, nullptr);
    EXPECT_EQ(Pixel(17, 17), 0x000000u);
    EXPECT_EQ(Pixel(23, 17), 0x000000u);
    EXPECT_EQ(Pixel(20, 20), 0x000000u);
    Draw(look, 30, -100, 10, 10, 22, 18, nullptr);
    EXPECT_EQ(Pixel(18, 18), 0x000000u);
    EXPECT_EQ(Pixel(21, 21), 0x000000u);
    // Disabled, lighter than black; in state 1 not drawn.
    Draw(look, 30, -96, 10, 10, 22, 18, nullptr);
    EXPECT_NE(Pixel(20, 20), 0x000000u);
    EXPECT_NE(Pixel(20, 20), 0xDDDDDDu);
    Draw(look, 30, 1, 10, 10, 22, 18, nullptr);
    EXPECT_EQ(Pixel(20, 20), Pixel(14, 14));
}

TEST_F(CopLook, FieldsInsetTheirInnerAreaByHeight) {
    VCopLookHandler look;
    // Taller than 17: inset 3, so (13, 13) is white and (12, 12) the field's grey.
    Draw(look, 4, 0, 10, 10, 60, 18, nullptr);
    EXPECT_EQ(Pixel(13, 13), 0xFFFFFFu);
    EXPECT_EQ(Pixel(12, 12), 0xDDDDDDu);
    EXPECT_EQ(Pixel(11, 11), 0x000000u); // the frame
    EXPECT_EQ(Pixel(10, 10), 0xAAAAAAu); // the top-left edge
    EXPECT_EQ(Pixel(69, 27), 0xFFFFFFu); // the bottom-right edge
    Draw(look, 4, 0, 10, 10, 60, 17, nullptr);
    EXPECT_EQ(Pixel(12, 12), 0xFFFFFFu);
    // Pushed, the inner area is the selection.
    Draw(look, 4, -100, 10, 10, 60, 17, nullptr);
    EXPECT_EQ(Pixel(12, 12), 0xB5D5FFu); // the highlight colour
}

TEST_F(CopLook, PanelsNeedTheNewAppearance) {
    kzplat::SetAppearanceVersion(0x0100);
    VCopLookHandler old;
    EXPECT_FALSE(old.HasNewAppearance());
    const std::vector<std::string> none = Log(old, 0, 0, 10, 10, 40, 20, nullptr);
    EXPECT_TRUE(none.empty());
    kzplat::SetAppearanceVersion(0x0110);
    VCopLookHandler look;
    Draw(look, 0, 0, 10, 10, 40, 20, nullptr);
    EXPECT_EQ(Pixel(20, 20), 0xDDDDDDu); // colour 38
    EXPECT_EQ(Pixel(20, 10), 0x888888u); // the separator along the top
    EXPECT_EQ(Pixel(20, 11), 0xFFFFFFu);
}

TEST_F(CopLook, ThumbsShowTheirGripOnlyWhenWiderThanNine) {
    VCopLookHandler look;
    const size_t narrow = Log(look, 21, 0, 10, 10, 9, 16, nullptr).size();
    const size_t wide = Log(look, 21, 0, 10, 10, 10, 16, nullptr).size();
    EXPECT_EQ(wide, narrow + 12);
    // The fill is accent colour 51, pressed 52: the theme's entries 2 and 3.
    Draw(look, 21, 0, 10, 10, 40, 16, nullptr);
    EXPECT_EQ(Pixel(14, 14), 0x9C9CFFu);
    Draw(look, 21, -100, 10, 10, 40, 16, nullptr);
    EXPECT_EQ(Pixel(14, 14), 0x6363CEu);
    EXPECT_EQ(Pixel(10, 10), 0x000000u); // the frame, colour 56
}

// Without the accent table, the built-in accents; with it, entry i for code 49 + i, entry 4 for
// 34, 3 for 57 and 5 for 58, each component's low byte.
TEST_F(CopLook, AccentColoursWithAndWithoutTheThemesTable) {
    kzplat::SetThemeAccentColors(nullptr, -1);
    DisposeCopAccentTable();
    {
        VCopLookHandler look;
        EXPECT_FALSE(HasCopAccentTable());
        const struct {
            int32_t code, color;
        } builtIn[] = {{49, 0xEEEEEE}, {50, 0xFFCCCC}, {51, 0xFF9999}, {52, 0xCC6666},
                       {53, 0x993333}, {54, 0x880000}, {55, 0x550000}, {56, 0x000000},
                       {57, 0xCC6666}, {58, 0x880000}, {34, 0x993333}};
        for (const auto& c : builtIn)
            EXPECT_EQ(PackedColorValue(look.GetColor(c.code)), c.color) << c.code;
    }
    RGBColor accents[8];
    for (uint16_t i = 0; i < 8; ++i)
        accents[i] = RGBColor{static_cast<uint16_t>(0xA000 + 0x10 + i),
                              static_cast<uint16_t>(0xB000 + 0x20 + i),
                              static_cast<uint16_t>(0xC000 + 0x30 + i)};
    kzplat::SetThemeAccentColors(accents, 8);
    VCopLookHandler look;
    ASSERT_TRUE(HasCopAccentTable());
    auto entry = [](int32_t i) { return (0x30 + i) << 16 | (0x20 + i) << 8 | (0x10 + i); };
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(PackedColorValue(look.GetColor(49 + i)), entry(i)) << i;
    EXPECT_EQ(PackedColorValue(look.GetColor(34)), entry(4));
    EXPECT_EQ(PackedColorValue(look.GetColor(57)), entry(3));
    EXPECT_EQ(PackedColorValue(look.GetColor(58)), entry(5));
    // The other codes keep the table.
    EXPECT_EQ(PackedColorValue(look.GetColor(48)), 0x222222);
    EXPECT_EQ(PackedColorValue(look.GetColor(59)), -1);
    // The table is shared: a second handler asks for nothing.
    const long requests = kzplat::ThemeAccentColorRequests();
    VCopLookHandler second;
    EXPECT_EQ(kzplat::ThemeAccentColorRequests(), requests);
    EXPECT_EQ(PackedColorValue(second.GetColor(49)), entry(0));
}

// A table that does not reach entry 7 is not kept: codes 49 to 56 would read past it.
TEST_F(CopLook, AShortAccentTableIsNotKept) {
    RGBColor accents[9];
    for (uint16_t i = 0; i < 9; ++i)
        accents[i] = RGBColor{static_cast<uint16_t>(i), 0, 0};
    for (int count : {1, 6, 7}) {
        SCOPED_TRACE(count);
        DisposeCopAccentTable();
        kzplat::SetThemeAccentColors(accents, count);
        VCopLookHandler look;
        EXPECT_FALSE(HasCopAccentTable());
        EXPECT_EQ(PackedColorValue(look.GetColor(49)), 0xEEEEEE);
        EXPECT_EQ(PackedColorValue(look.GetColor(56)), 0x000000);
        EXPECT_EQ(PackedColorValue(look.GetColor(34)), 0x993333);
    }
    for (int count : {8, 9}) {
        SCOPED_TRACE(count);
        DisposeCopAccentTable();
        kzplat::SetThemeAccentColors(accents, count);
        VCopLookHandler look;
        EXPECT_TRUE(HasCopAccentTable());
        EXPECT_EQ(PackedColorValue(look.GetColor(49)), 0x000000);
        EXPECT_EQ(PackedColorValue(look.GetColor(56)), 0x000007);
    }
}

// The table is asked for only with the Appearance Manager there at a version above 0x100.
TEST_F(CopLook, TheAccentTableNeedsTheAppearanceManager) {
    const struct {
        int32_t version;
        bool missing, asked, newAppearance;
    } cases[] = {
        {0x0100, false, false, false},
        {0x0101, false, true, false},
        {0x0110, false, true, true},
        {0x0110, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        DisposeCopAccentTable();
        ResetAppearanceCheck();
        kzplat::SetAppearanceVersion(c.version);
        kzplat::SetGestaltMissing(c.missing ? kAppearanceSelector : 0);
        const long before = kzplat::ThemeAccentColorRequests();
        VCopLookHandler look;
        EXPECT_EQ(kzplat::ThemeAccentColorRequests() - before, c.asked ? 1 : 0);
        EXPECT_EQ(HasCopAccentTable(), c.asked);
        EXPECT_EQ(look.HasNewAppearance(), c.newAppearance);
        // Without the new appearance the style metrics are 0.
        if (!c.newAppearance) {
            EXPECT_EQ(look.GetMetric(0), 0);
            EXPECT_EQ(look.GetMetric(4), 0);
        }
    }
    kzplat::SetGestaltMissing(0);
    ResetAppearanceCheck();
}

// Unknown kinds and states, negative and extreme rectangles, no text, no painter: every call
// answers true and nothing breaks.
TEST_F(CopLook, BadInputNeverBreaksTheDrawing) {
    VCopLookHandler look;
    VPainter painter(fPort, true);
    const int32_t kinds[] = {-1000, -1, 0,  1,  2,  3,  4,  9,  12, 13, 14,   21,      22,
                             26,    29, 30, 32, 34, 36, 37, 38, 39, 44, 1000, INT_MIN, INT_MAX};
    const int32_t states[] = {INT_MIN, -101, -100, -96, -93, -50, 0, 1, 5, 6, 1000, INT_MAX};
    const struct {
        int32_t x, y, w, h;
    } boxes[] = {{10, 10, -30, -20},
                 {10, 10, 0, 0},
                 {-50, -50, 20, 20},
                 {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
                 {INT_MIN, INT_MIN, INT_MIN, INT_MIN},
                 {INT_MIN, 0, INT_MAX, 30},
                 {0, 0, 1, 1},
                 {5, 5, 3, 100000}};
    for (int32_t kind : kinds)
        for (int32_t state : states)
            for (const auto& b : boxes) {
                EXPECT_TRUE(
                    look.DrawWidget(&painter, kind, state, b.x, b.y, b.w, b.h, &fText, nullptr));
                EXPECT_TRUE(
                    look.DrawWidget(nullptr, kind, state, b.x, b.y, b.w, b.h, &fText, nullptr));
            }
    // A kind it does not know is white framed in black, over any state.
    Draw(look, 38, -100, 10, 10, 30, 20, &fText);
    EXPECT_EQ(Pixel(10, 10), 0x000000u);
    EXPECT_EQ(Pixel(20, 20), 0xFFFFFFu);
}

// Without the icons' resources a check box draws its caption only.
TEST_F(CopLook, MissingIconsDrawNothing) {
    SetApplicationResFileSource(nullptr);
    VCopLookHandler look;
    Draw(look, 13, 1, 20, 30, 100, 20, nullptr);
    EXPECT_EQ(Pixels(24, 34, 12, 12), std::vector<uint32_t>(144, kGround));
    Draw(look, 30, 0, 10, 10, 22, 18, nullptr);
    EXPECT_NE(Pixel(20, 20), 0x000000u);
}

// Every kind in every state on one sheet, kinds 0 to 38 down, states 0, 1, 2, -93 to -100
// across, each widget with the text "Ab" in box glyphs.
TEST_F(CopLook, TheSheetOfEveryKindAndStateMatchesItsGolden) {
    VCopLookHandler look;
    constexpr int32_t kCellW = 64, kCellH = 22, kGap = 6;
    const std::vector<int32_t> kinds = AllKinds();
    const int32_t width = kGap + static_cast<int32_t>(std::size(kStates)) * (kCellW + kGap);
    const int32_t height = kGap + static_cast<int32_t>(kinds.size()) * (kCellH + kGap);
    VOffscreenPainter painter(width, height, 32);
    ASSERT_NE(painter.GetWorld(), nullptr);
    painter.SetFillColor(kGroundColor);
    painter.PaintRect(0, 0, width, height);
    for (size_t row = 0; row < kinds.size(); ++row)
        for (size_t column = 0; column < std::size(kStates); ++column) {
            const int32_t x = kGap + static_cast<int32_t>(column) * (kCellW + kGap);
            const int32_t y = kGap + static_cast<int32_t>(row) * (kCellH + kGap);
            // The arrow box shows its arrow without a text over it.
            const VString* text = kinds[row] == 30 ? nullptr : &fText;
            EXPECT_TRUE(look.DrawWidget(&painter, kinds[row], kStates[column], x, y, kCellW, kCellH,
                                        text, nullptr));
        }
    kztest::TempFolder folder("kzcoplook");
    const std::string path = folder.Path("grey-every-kind-and-state.png");
    ASSERT_EQ(kzplat::WritePortPNG(painter.GetWorld(), path.c_str()), noErr);
    if (const char* out = std::getenv("KZ_GOLDEN_OUT"))
        kztest::WriteFileBytes(out, kztest::ReadFileBytes(path));
    EXPECT_EQ(kztest::ReadFileBytes(path),
              kztest::ReadFileBytes(kFixtures + "/grey-every-kind-and-state.png"));
}

} // namespace
