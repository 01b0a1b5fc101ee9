// The classic Mac and Windows framework looks drawing their widgets: a recorded draw list per
// look and kind over the states (compared with golden logs), the edge cases worked out by hand
// from the drawing rules (pixels and recorded calls), the icons by name, bad input, and a PNG
// sheet of every kind and state per look. The logs are <look>-logs/kind-NN.txt beside the
// sheets; KZ_GOLDEN_DIR names a folder where logs and sheets are written anew, to be looked at
// and committed as the goldens.
#include <gtest/gtest.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../DrawingTestSupport.h"
#include "Bytes.h"
#include "TempFolder.h"
#include "drawing/frameworklooks/LookHandlers.h"
#include "drawing/painters/VPainter.h"
#include "toolbox/core/ApplicationResFile.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/core/VIcon.h"
#include "toolbox/system/VResourceFile.h"

namespace {

const std::string kFixtures = std::string(KZ_FIXTURES_DIR) + "/drawing/frameworklooks/";
// The states every kind is drawn in.
const std::vector<int32_t> kStates = {0, 1, 2, -93, -94, -95, -96, -97, -98, -99, -100};
constexpr int32_t kLastKind = 44;

VResourceFile* gAppFile = nullptr;

// Pixels of the looks' colour codes.
constexpr uint32_t kMacFace = 0xDDDDDD, kMacHighlight = 0xEEEEEE, kMacShadow = 0x666666;
constexpr uint32_t kWinFace = 0xC0C0C0, kWinHighlight = 0xE0E0E0, kWinShadow = 0x7F7F7F;
constexpr uint32_t kWinDarkShadow = 0x7F7F7F;
constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0xFF0000;

int CountContaining(const std::vector<std::string>& log, const std::string& part) {
    return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& line) {
        return line.find(part) != std::string::npos;
    }));
}

std::string FirstContaining(const std::vector<std::string>& log, const std::string& part) {
    for (const std::string& line : log)
        if (line.find(part) != std::string::npos) return line;
    return {};
}

class ClassicLooks : public kzdrawtest::DrawingTest {
protected:
    void SetUp() override {
        kzplat::ResetForTest();
        kzdrawtest::DrawingTest::SetUp();
        fRef = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm);
        ASSERT_GE(fRef, 0);
        fApp = std::make_unique<VMacResFile>(fRef);
        gAppFile = fApp.get();
        SetApplicationResFileSource([]() -> VResourceReader* { return gAppFile; });
        // Made after the resources, so that every test starts with no icon loaded.
        CreateLookHandlers();
        fPort = CreateNewPort();
        ASSERT_NE(fPort, nullptr);
        fText.FromMacCString("Ab");
    }
    void TearDown() override {
        if (fPort) DisposePort(fPort);
        DisposeLookHandlers();
        SetApplicationResFileSource(nullptr);
        gAppFile = nullptr;
        fApp.reset();
        if (fRef >= 0) CloseResFile(fRef);
        kzdrawtest::DrawingTest::TearDown();
    }

    VMacLookHandler* Mac() const {
        return dynamic_cast<VMacLookHandler*>(GetPainterLookHandler(FrameworkLook::kClassicMac));
    }
    VWinLookHandler* Win() const {
        return dynamic_cast<VWinLookHandler*>(GetPainterLookHandler(FrameworkLook::kWindows311));
    }

    // Red all over, so that what a widget leaves untouched shows.
    void ClearPort() {
        VPainter painter(fPort, true);
        painter.SetFillColor(PackedColorFromBytes(0xFF, 0, 0));
        painter.PaintRect(0, 0, 400, 200);
    }
    // The calls the widget makes, drawn on a red port.
    std::vector<std::string> Record(VLookHandler* look, int32_t kind, int32_t state, int32_t x,
                                    int32_t y, int32_t w, int32_t h, const VString* text,
                                    void* extra = nullptr) {
        ClearPort();
        kzplat::RecordPort(fPort, true);
        {
            VPainter painter(fPort, true);
            EXPECT_TRUE(look->DrawWidget(&painter, kind, state, x, y, w, h, text, extra));
        }
        std::vector<std::string> log = kzplat::PortLog(fPort);
        kzplat::RecordPort(fPort, false);
        return log;
    }
    uint32_t Pixel(int16_t h, int16_t v) const { return kzplat::PortPixel(fPort, h, v); }
    // Whether a pixel of the colour lies in the area (left, top) to (right, bottom), exclusive.
    bool HasPixel(uint32_t colour, int16_t left, int16_t top, int16_t right, int16_t bottom) const {
        for (int16_t v = top; v < bottom; ++v)
            for (int16_t h = left; h < right; ++h)
                if (Pixel(h, v) == colour) return true;
        return false;
    }

    short fRef = -1;
    std::unique_ptr<VMacResFile> fApp;
    CGrafPtr fPort = nullptr;
    VMacStr<255> fText;
};

// The recorded log of a look's kind in every state, in the golden's form.
std::string KindLog(int32_t kind,
                    const std::function<std::vector<std::string>(int32_t, void*)>& record) {
    std::ostringstream out;
    uint32_t ascending = kHeaderSortedAscending, descending = kHeaderSortedDescending;
    const bool header = kind >= 39 && kind <= 41;
    for (int32_t state : kStates) {
        out << "state " << state << (header ? " sorted ascending" : "") << "\n";
        for (const std::string& line : record(state, header ? &ascending : nullptr))
            out << "  " << line << "\n";
    }
    if (header) {
        out << "state 0 sorted descending\n";
        for (const std::string& line : record(0, &descending))
            out << "  " << line << "\n";
        out << "state 0 without flags\n";
        for (const std::string& line : record(0, nullptr))
            out << "  " << line << "\n";
    }
    return out.str();
}

void ExpectMatchesGoldenText(const std::string& name, const std::string& text) {
    if (const char* out = std::getenv("KZ_GOLDEN_DIR")) {
        const std::string path = std::string(out) + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        kztest::WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
    }
    const std::vector<uint8_t> golden = kztest::ReadFileBytes(kFixtures + name);
    const std::string expected(golden.begin(), golden.end());
    if (expected == text) return;
    // The first line that differs, to say where.
    std::istringstream a(expected), b(text);
    std::string la, lb;
    int line = 1;
    while (std::getline(a, la) && std::getline(b, lb) && la == lb)
        ++line;
    ADD_FAILURE() << name << " differs from its golden at line " << line << ":\n  golden: " << la
                  << "\n  drawn:  " << lb;
}

// Every kind of both looks, in every state, against its golden log.
TEST_F(ClassicLooks, EveryKindAndStateMatchesItsGoldenLog) {
    const struct {
        const char* name;
        VLookHandler* look;
    } looks[] = {{"classic", Mac()}, {"windows", Win()}};
    for (const auto& l : looks) {
        for (int32_t kind = 0; kind <= kLastKind; ++kind) {
            SCOPED_TRACE(kind);
            const std::string log = KindLog(kind, [&](int32_t state, void* extra) {
                return Record(l.look, kind, state, 10, 10, 80, 20, &fText, extra);
            });
            char name[64];
            std::snprintf(name, sizeof name, "%s-logs/kind-%02d.txt", l.name,
                          static_cast<int>(kind));
            ExpectMatchesGoldenText(name, log);
        }
    }
}

// Kind 1 with width 0: two vertical lines of length h, dark at x and light at x+1.
TEST_F(ClassicLooks, AnEtchedLineOfWidthZeroIsVertical) {
    const struct {
        VLookHandler* look;
        uint32_t dark, light;
    } rows[] = {{Mac(), kMacShadow, kMacHighlight}, {Win(), kWinShadow, kWinHighlight}};
    for (const auto& r : rows) {
        Record(r.look, 1, 0, 20, 10, 0, 30, nullptr);
        for (int16_t v = 10; v <= 40; ++v) {
            EXPECT_EQ(Pixel(20, v), r.dark) << v;
            EXPECT_EQ(Pixel(21, v), r.light) << v;
        }
        EXPECT_EQ(Pixel(20, 41), kRed);
        EXPECT_EQ(Pixel(22, 20), kRed);
        EXPECT_EQ(Pixel(19, 20), kRed);
        // With a width, horizontal: dark at y, light below.
        Record(r.look, 1, 0, 20, 10, 30, 0, nullptr);
        EXPECT_EQ(Pixel(35, 10), r.dark);
        EXPECT_EQ(Pixel(35, 11), r.light);
        EXPECT_EQ(Pixel(35, 12), kRed);
    }
}

// A classic check box at x = 30: its 12 x 12 box at 34, its text from 50; on, it is crossed.
TEST_F(ClassicLooks, AClassicCheckBoxPutsItsBoxAndTextByTheLeftEdge) {
    const std::vector<std::string> log = Record(Mac(), 13, 1, 30, 10, 100, 20, &fText);
    // The box: (34, 14) to (45, 25), framed in black, white inside.
    EXPECT_EQ(Pixel(34, 14), kBlack);
    EXPECT_EQ(Pixel(45, 25), kBlack);
    EXPECT_EQ(Pixel(33, 20), kRed);
    EXPECT_EQ(Pixel(46, 20), kRed);
    EXPECT_EQ(Pixel(36, 20), kWhite);
    // The diagonals cross in the middle.
    EXPECT_EQ(Pixel(40, 20), kBlack);
    EXPECT_EQ(Pixel(37, 17), kBlack);
    EXPECT_EQ(Pixel(37, 23), kBlack);
    const std::string text = FirstContaining(log, "DrawText");
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.find(" at 50,"), std::string::npos) << text;
    // Off: no cross; mixed: grey inside.
    Record(Mac(), 13, 0, 30, 10, 100, 20, &fText);
    EXPECT_EQ(Pixel(40, 20), kWhite);
    Record(Mac(), 13, 2, 30, 10, 100, 20, &fText);
    EXPECT_EQ(Pixel(40, 20), 0xB3B3B3u);
    // Disabled: the frame and the text in the disabled grey.
    const std::vector<std::string> disabled = Record(Mac(), 13, -96, 30, 10, 100, 20, &fText);
    EXPECT_EQ(Pixel(34, 14), 0x888888u);
    EXPECT_TRUE(HasPixel(0x888888, 50, 10, 130, 30));
    EXPECT_FALSE(HasPixel(kBlack, 50, 10, 130, 30));
    EXPECT_EQ(CountContaining(disabled, "DrawText"), 1);
}

// Only state -96 engraves a Windows check box's text; -95 draws the disabled checked icon and
// the text once, in the normal text colour.
TEST_F(ClassicLooks, OnlyTheDisabledStateEngravesAWindowsCheckBoxText) {
    const std::vector<std::string> onLog = Record(Win(), 13, -95, 30, 10, 100, 20, &fText);
    EXPECT_EQ(CountContaining(onLog, "DrawText"), 1);
    EXPECT_NE(FirstContaining(onLog, "DrawText").find(" at 50,"), std::string::npos);
    // The text in black alone: no light shadow, no disabled grey.
    EXPECT_TRUE(HasPixel(kBlack, 50, 10, 130, 30));
    EXPECT_FALSE(HasPixel(kWinHighlight, 50, 10, 130, 30));
    EXPECT_FALSE(HasPixel(0xAAAAAA, 50, 10, 130, 30));
    VIcon* icon = Win()->GetButtonIcon(13, -95);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetResourceId(),
              gAppFile->GetIdByCName(kResTypeColorIcon, "WinCheckDisabledChecked"));
    // The icon at (x+4, y + (h - its height) / 2).
    EXPECT_EQ(icon->GetLeft(), 34);
    EXPECT_EQ(icon->GetTop(), 10 + (20 - icon->GetHeight()) / 2);

    const std::vector<std::string> offLog = Record(Win(), 13, -96, 30, 10, 100, 20, &fText);
    ASSERT_EQ(CountContaining(offLog, "DrawText"), 2);
    std::vector<std::string> texts;
    for (const std::string& line : offLog)
        if (line.find("DrawText") != std::string::npos) texts.push_back(line);
    EXPECT_NE(texts[0].find(" at 51,"), std::string::npos) << texts[0];
    EXPECT_NE(texts[1].find(" at 50,"), std::string::npos) << texts[1];
    // Engraved: the light shadow one pixel down and right of the disabled grey.
    EXPECT_TRUE(HasPixel(kWinHighlight, 50, 10, 130, 30));
    EXPECT_TRUE(HasPixel(0xAAAAAA, 50, 10, 130, 30));
    EXPECT_FALSE(HasPixel(kBlack, 50, 10, 130, 30));
}

// Kind 10 in state 0 is flat in both looks: no bevel edges; kind 9 in state 0 is raised.
TEST_F(ClassicLooks, AHeaderCellIsFlatInStateZeroAndAHeaderButtonRaised) {
    const struct {
        VLookHandler* look;
        uint32_t face, highlight;
        uint32_t buttonCorner; // kind 9's bottom-right corner
    } rows[] = {{Mac(), kMacFace, kMacHighlight, kBlack}, {Win(), kWinFace, kWinHighlight, kBlack}};
    for (const auto& r : rows) {
        Record(r.look, 10, 0, 10, 10, 60, 20, nullptr);
        for (int16_t h : {10, 40, 69})
            for (int16_t v : {10, 20, 29})
                EXPECT_EQ(Pixel(h, v), r.face) << h << "," << v;
        Record(r.look, 9, 0, 10, 10, 60, 20, nullptr);
        EXPECT_EQ(Pixel(10, 10), r.highlight);
        EXPECT_EQ(Pixel(69, 29), r.buttonCorner);
        EXPECT_EQ(Pixel(40, 20), r.face);
    }
    // The Windows header cell's raised form (state 3) is one pixel wide.
    Record(Win(), 10, 3, 10, 10, 60, 20, nullptr);
    EXPECT_EQ(Pixel(10, 10), kWinHighlight);
    EXPECT_EQ(Pixel(69, 29), kWinShadow);
    EXPECT_EQ(Pixel(68, 28), kWinFace);
}

// A Windows drop-down button at (100, 50, 80, 20) draws its arrow button at (162, 52, 16, 16),
// raised, with the arrow centred in its inner rectangle.
TEST_F(ClassicLooks, AWindowsDropDownButtonPutsItsArrowButtonAtTheRight) {
    const std::vector<std::string> log = Record(Win(), 32, 0, 100, 50, 80, 20, nullptr);
    // The arrow button's bevel: black bottom-right edges at 177 and 67, light inner top-left.
    EXPECT_EQ(Pixel(177, 60), kBlack);
    EXPECT_EQ(Pixel(170, 67), kBlack);
    EXPECT_EQ(Pixel(163, 53), kWinHighlight);
    EXPECT_EQ(Pixel(175, 60), kWinShadow);
    EXPECT_EQ(Pixel(162, 52), kWinFace);
    // The field around it: its outer top-left edge in the shadow colour.
    EXPECT_EQ(Pixel(100, 60), kWinShadow);
    VIcon* arrow = Win()->GetArrowIcon(30);
    ASSERT_NE(arrow, nullptr);
    ASSERT_GT(arrow->GetWidth(), 0);
    EXPECT_EQ(arrow->GetLeft(), 163 + (13 / 2 - arrow->GetWidth() / 2));
    EXPECT_EQ(arrow->GetTop(), 53 + (13 / 2 - arrow->GetHeight() / 2));
    EXPECT_EQ(CountContaining(log, "CopyBits"), 3); // mask twice, then the pixels
}

// State -98 is no arrow state: the button is raised and no icon is drawn; -96 dims the icon.
TEST_F(ClassicLooks, AnArrowButtonInAStateWithoutAnIconDrawsOnlyTheBevel) {
    for (VLookHandler* look :
         {static_cast<VLookHandler*>(Mac()), static_cast<VLookHandler*>(Win())}) {
        const std::vector<std::string> none = Record(look, 26, -98, 10, 10, 16, 16, nullptr);
        EXPECT_EQ(CountContaining(none, "CopyBits"), 0);
        EXPECT_EQ(Pixel(25, 25), kBlack); // raised: black bottom-right corner
        EXPECT_EQ(CountContaining(Record(look, 26, 0, 10, 10, 16, 16, nullptr), "CopyBits"), 3);
        EXPECT_EQ(CountContaining(Record(look, 26, -100, 10, 10, 16, 16, nullptr), "CopyBits"), 3);
        EXPECT_EQ(CountContaining(Record(look, 26, -96, 10, 10, 16, 16, nullptr), "CopyBits"), 3);
        EXPECT_EQ(CountContaining(Record(look, 26, 1, 10, 10, 16, 16, nullptr), "CopyBits"), 0);
    }
    // Pressed: framed in the shadow colour, the classic arrow at (x+1, y+1).
    Record(Mac(), 28, -100, 10, 10, 16, 16, nullptr);
    EXPECT_EQ(Pixel(25, 25), kMacShadow);
    EXPECT_EQ(Mac()->GetArrowIcon(28)->GetLeft(), 11);
    EXPECT_EQ(Mac()->GetArrowIcon(28)->GetTop(), 11);
}

// Windows list header buttons: the flags choose the sort triangle; a null extra argument draws
// the button off, with no triangle, and reads nothing.
TEST_F(ClassicLooks, AListHeaderButtonWithoutFlagsDrawsNoTriangle) {
    uint32_t none = 0, up = kHeaderSortedAscending, down = kHeaderSortedDescending;
    const std::vector<std::string> off = Record(Win(), 40, 0, 10, 10, 60, 20, nullptr, &none);
    for (int32_t kind : {39, 40, 41}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(Record(Win(), kind, 0, 10, 10, 60, 20, nullptr, nullptr), off);
        // r = 70, t = 10 + 8 = 18: nothing of a triangle.
        EXPECT_EQ(Pixel(61, 18), kWinFace);
        EXPECT_EQ(Pixel(61, 21), kWinFace);
        EXPECT_EQ(Record(Win(), kind, -100, 10, 10, 60, 20, nullptr, nullptr),
                  Record(Win(), kind, -100, 10, 10, 60, 20, nullptr, &none));
    }
    // Ascending: the tip at (r-9, t), the base from r-12 to r-6 on t+3.
    Record(Win(), 39, 0, 10, 10, 60, 20, nullptr, &up);
    EXPECT_EQ(Pixel(61, 18), kWinShadow);
    EXPECT_EQ(Pixel(60, 18), kWinFace);
    EXPECT_EQ(Pixel(58, 21), kWinShadow);
    EXPECT_EQ(Pixel(64, 21), kWinShadow);
    // Descending: widest on top.
    Record(Win(), 39, 0, 10, 10, 60, 20, nullptr, &down);
    EXPECT_EQ(Pixel(58, 18), kWinShadow);
    EXPECT_EQ(Pixel(61, 21), kWinShadow);
    EXPECT_EQ(Pixel(60, 21), kWinFace);
    // The raised edges: light top-left, dark shadow bottom-right, shadow inside it.
    EXPECT_EQ(Pixel(10, 10), kWinHighlight);
    EXPECT_EQ(Pixel(69, 29), kWinDarkShadow);
    EXPECT_EQ(Pixel(68, 28), kWinShadow);
}

// The classic look has no list header buttons or grid header cells: white framed in black.
TEST_F(ClassicLooks, ClassicHeaderButtonsAreTheUnknownKind) {
    uint32_t up = kHeaderSortedAscending;
    for (int32_t kind : {39, 40, 41, 44, 36, 38}) {
        SCOPED_TRACE(kind);
        Record(Mac(), kind, 0, 10, 10, 60, 20, nullptr, &up);
        EXPECT_EQ(Pixel(10, 10), kBlack);
        EXPECT_EQ(Pixel(69, 29), kBlack);
        EXPECT_EQ(Pixel(40, 20), kWhite);
        EXPECT_EQ(Pixel(70, 20), kRed);
    }
    // The Windows grid header cell follows the header-cell rules: raised in state 0.
    Record(Win(), 44, 0, 10, 10, 60, 20, nullptr);
    EXPECT_EQ(Pixel(10, 10), kWinHighlight);
    EXPECT_EQ(Pixel(69, 29), kWinShadow);
    EXPECT_EQ(Pixel(40, 20), kWinFace);
}

// The shared rules in the two looks' colours: the panel, the sunken field's inner areas, the
// scroll track's 50 % pattern, the dark fill.
TEST_F(ClassicLooks, SharedKindsTakeEachLooksColours) {
    Record(Mac(), 0, 0, 10, 10, 20, 20, nullptr);
    EXPECT_EQ(Pixel(15, 15), kMacFace);
    Record(Win(), 0, 0, 10, 10, 20, 20, nullptr);
    EXPECT_EQ(Pixel(15, 15), kWinFace);
    // Sunken field: outer top-left shadow, inner top-left black, the text area white.
    Record(Win(), 4, 0, 10, 10, 60, 20, nullptr);
    EXPECT_EQ(Pixel(10, 20), kWinShadow);
    EXPECT_EQ(Pixel(11, 20), kBlack);
    EXPECT_EQ(Pixel(69, 20), kWinHighlight);
    EXPECT_EQ(Pixel(20, 20), kWhite);
    // Pressed: the selection colour inside.
    Record(Win(), 4, -100, 10, 10, 60, 20, nullptr);
    EXPECT_EQ(Pixel(20, 20), 0x000080u);
    // Scroll track: every other pixel the track grey, over white (Windows) or white (classic).
    Record(Win(), 19, 0, 10, 10, 20, 20, nullptr);
    EXPECT_EQ(Pixel(10, 10), 0x999999u);
    EXPECT_EQ(Pixel(11, 10), kWhite);
    Record(Win(), 19, -100, 10, 10, 20, 20, nullptr);
    EXPECT_EQ(Pixel(10, 10), kWinShadow);
    Record(Mac(), 31, 0, 10, 10, 20, 20, nullptr);
    EXPECT_EQ(Pixel(15, 15), 0x4D4D4Du);
    Record(Win(), 31, 0, 10, 10, 20, 20, nullptr);
    EXPECT_EQ(Pixel(15, 15), 0x000080u);
    // The scroll-bar corner draws nothing.
    EXPECT_EQ(Record(Mac(), 23, 0, 10, 10, 20, 20, nullptr), std::vector<std::string>{});
    EXPECT_EQ(Pixel(15, 15), kRed);
}

// Every widget starts from solid patterns, a line width of 1 and the copy mode, whatever the
// painter held before.
TEST_F(ClassicLooks, EveryWidgetStartsFromSolidCopyDrawing) {
    for (VLookHandler* look :
         {static_cast<VLookHandler*>(Mac()), static_cast<VLookHandler*>(Win())}) {
        ClearPort();
        VPainter painter(fPort, true);
        painter.SetFillPattern(kPatternWhite);
        painter.SetLinePattern(kPatternWhite);
        painter.SetLineWidth(4.0);
        painter.SetPenMode(kModeXor);
        EXPECT_TRUE(look->DrawWidget(&painter, 0, 0, 10, 10, 20, 20, nullptr, nullptr));
        uint8_t bits[8];
        painter.GetFillPatternBits(bits);
        EXPECT_EQ(bits[0], 0xFF);
        painter.GetLinePatternBits(bits);
        EXPECT_EQ(bits[3], 0xFF);
        EXPECT_EQ(painter.GetLineWidth(), 1.0);
        EXPECT_EQ(painter.GetPenMode(), kModeCopy);
        EXPECT_NE(Pixel(15, 15), kRed);
    }
}

// Icons: found by name in the application's resources at their first use, kept, one for kinds
// 29 and 30; every name the looks read exists.
TEST_F(ClassicLooks, IconsLoadByNameOnceAndAreKept) {
    const char* macArrows[] = {"ArrowLeftMac", "ArrowRightMac", "ArrowTopMac", "ArrowBottomMac"};
    const char* winArrows[] = {"ArrowLeft", "ArrowRight", "ArrowTop", "ArrowBottom"};
    for (int32_t kind = 26; kind <= 30; ++kind) {
        const int slot = kind == 30 ? 3 : kind - 26;
        VIcon* mac = Mac()->GetArrowIcon(kind);
        VIcon* win = Win()->GetArrowIcon(kind);
        ASSERT_NE(mac, nullptr);
        ASSERT_NE(win, nullptr);
        EXPECT_EQ(mac->GetResourceId(), gAppFile->GetIdByCName(kResTypeColorIcon, macArrows[slot]));
        EXPECT_EQ(win->GetResourceId(), gAppFile->GetIdByCName(kResTypeColorIcon, winArrows[slot]));
        EXPECT_GT(mac->GetWidth(), 0);
        EXPECT_GT(win->GetWidth(), 0);
        EXPECT_EQ(Mac()->GetArrowIcon(kind), mac);
    }
    EXPECT_EQ(Mac()->GetArrowIcon(29), Mac()->GetArrowIcon(30));
    EXPECT_EQ(Win()->GetArrowIcon(29), Win()->GetArrowIcon(30));
    EXPECT_EQ(Mac()->GetArrowIcon(25), nullptr);
    EXPECT_EQ(Win()->GetArrowIcon(31), nullptr);
    const struct {
        int32_t state;
        const char* suffix;
    } states[] = {{0, "Normal"},           {1, "Checked"},           {2, "Mixed"},
                  {-100, "PushedNormal"},  {-99, "PushedChecked"},   {-97, "PushedMixed"},
                  {-96, "DisabledNormal"}, {-95, "DisabledChecked"}, {-94, "DisabledMixed"},
                  {-98, "Normal"},         {-93, "Normal"},          {7, "Normal"}};
    for (const auto& s : states) {
        SCOPED_TRACE(s.state);
        for (const auto& [kind, prefix] : {std::pair{13, "WinCheck"}, std::pair{12, "WinRadio"}}) {
            VIcon* icon = Win()->GetButtonIcon(kind, s.state);
            ASSERT_NE(icon, nullptr);
            const std::string name = std::string(prefix) + s.suffix;
            EXPECT_EQ(icon->GetResourceId(),
                      gAppFile->GetIdByCName(kResTypeColorIcon, name.c_str()))
                << name;
            EXPECT_GT(icon->GetHeight(), 0);
        }
    }
    EXPECT_EQ(Win()->GetButtonIcon(13, 7), Win()->GetButtonIcon(13, 0));
    EXPECT_EQ(Win()->GetButtonIcon(11, 0), nullptr);
    // Each handler loads its own.
    VWinLookHandler* other =
        dynamic_cast<VWinLookHandler*>(GetPainterLookHandler(FrameworkLook::kWindows2000));
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other->GetArrowIcon(26), Win()->GetArrowIcon(26));
}

// Without the resources an icon stays empty, draws nothing and is not looked up again; the
// widget is still drawn.
TEST_F(ClassicLooks, AMissingIconDrawsNothingAndIsKeptEmpty) {
    SetApplicationResFileSource(nullptr);
    const std::vector<std::string> log = Record(Win(), 13, 1, 10, 10, 80, 20, &fText);
    EXPECT_EQ(CountContaining(log, "CopyBits"), 0);
    EXPECT_EQ(CountContaining(log, "DrawText"), 1);
    VIcon* icon = Win()->GetButtonIcon(13, 1);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetResourceId(), kNoIconResource);
    EXPECT_EQ(icon->GetHeight(), 0);
    // The resources back: the kept empty icon is not replaced.
    SetApplicationResFileSource([]() -> VResourceReader* { return gAppFile; });
    EXPECT_EQ(Win()->GetButtonIcon(13, 1), icon);
    EXPECT_EQ(CountContaining(Record(Win(), 13, 1, 10, 10, 80, 20, &fText), "CopyBits"), 0);
    EXPECT_EQ(CountContaining(Record(Mac(), 27, 0, 10, 10, 16, 16, nullptr), "CopyBits"), 3);
}

// Unknown kinds and states, negative and huge rectangles, no text and no extra argument: every
// call answers true and none crashes or reads outside its arguments.
TEST_F(ClassicLooks, BadInputNeverCrashes) {
    std::vector<int32_t> kinds;
    for (int32_t k = -3; k <= 50; ++k)
        kinds.push_back(k);
    kinds.insert(kinds.end(), {INT32_MIN, INT32_MAX, 1000});
    const int32_t states[] = {INT32_MIN, -101, -100, -98, -93, -1, 0, 3, 4, 5, 6, 100, INT32_MAX};
    const struct {
        int32_t x, y, w, h;
    } rects[] = {{10, 10, -50, -20},
                 {-40, -40, 30, 30},
                 {0, 0, 0, 0},
                 {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
                 {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN},
                 {INT32_MIN, 5, INT32_MAX, 3},
                 {5, 5, 3, -4}};
    VMacStr<16> empty;
    for (VLookHandler* look :
         {static_cast<VLookHandler*>(Mac()), static_cast<VLookHandler*>(Win())}) {
        VPainter painter(fPort, true);
        for (int32_t kind : kinds)
            for (int32_t state : states)
                for (const auto& r : rects) {
                    EXPECT_TRUE(look->DrawWidget(&painter, kind, state, r.x, r.y, r.w, r.h, nullptr,
                                                 nullptr));
                    EXPECT_TRUE(look->DrawWidget(&painter, kind, state, r.x, r.y, r.w, r.h, &fText,
                                                 nullptr));
                    EXPECT_TRUE(look->DrawWidget(&painter, kind, state, r.x, r.y, r.w, r.h, &empty,
                                                 nullptr));
                }
        EXPECT_TRUE(look->DrawWidget(nullptr, 13, 0, 0, 0, 20, 20, &fText, nullptr));
    }
}

// A sheet of every kind (rows) in every state (columns) per look, as a person sees it.
class ClassicLookSheets : public ClassicLooks {
protected:
    static constexpr int16_t kCellWidth = 90;
    static constexpr int16_t kCellHeight = 26;

    void DrawSheet(VLookHandler* look, const std::string& name) {
        const int16_t width = static_cast<int16_t>(kCellWidth * (kStates.size() + 1));
        const int16_t height = static_cast<int16_t>(kCellHeight * (kLastKind + 1) + 4);
        const Rect bounds{0, 0, height, width};
        GWorldPtr world = nullptr;
        ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
        SetGWorld(world, nullptr);
        {
            VPainter painter(reinterpret_cast<CGrafPtr>(world), true);
            painter.SetFillColor(PackedColorFromBytes(0x70, 0x90, 0x70));
            painter.PaintRect(0, 0, width, height);
            uint32_t ascending = kHeaderSortedAscending;
            for (int32_t kind = 0; kind <= kLastKind; ++kind) {
                const int32_t top = kind * kCellHeight + 3;
                VMacStr<16> label;
                label.FromMacCString(std::to_string(kind).c_str());
                painter.SetFontFromLook(*look, 5);
                painter.SetTextColor(PackedColorFromBytes(0, 0, 0));
                painter.DrawTextBox(label, 0, 1, 4, top, 30, 20, false);
                for (size_t s = 0; s < kStates.size(); ++s) {
                    const int32_t left = static_cast<int32_t>((s + 1) * kCellWidth);
                    // Each widget clipped to its cell, as its frame clips it.
                    painter.PushClip(true);
                    painter.ClipToRect(VRect(left, top, kCellWidth - 8, 20), true);
                    look->DrawWidget(&painter, kind, kStates[s], left, top, kCellWidth - 8, 20,
                                     &fText, &ascending);
                    painter.PopClip();
                }
            }
        }
        kztest::TempFolder temp("kzclassiclooks");
        const std::string path = temp.Path(name);
        ASSERT_EQ(kzplat::WritePortPNG(reinterpret_cast<CGrafPtr>(world), path.c_str()), noErr);
        DisposeGWorld(world);
        if (const char* out = std::getenv("KZ_GOLDEN_DIR"))
            kztest::WriteFileBytes(std::string(out) + "/" + name, kztest::ReadFileBytes(path));
        EXPECT_EQ(kztest::ReadFileBytes(path), kztest::ReadFileBytes(kFixtures + name)) << name;
    }
};

TEST_F(ClassicLookSheets, TheClassicSheetMatchesItsGolden) {
    DrawSheet(Mac(), "classic-kinds-and-states.png");
}

TEST_F(ClassicLookSheets, TheWindowsSheetMatchesItsGolden) {
    DrawSheet(Win(), "windows-kinds-and-states.png");
}

} // namespace
