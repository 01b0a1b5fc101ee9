// Platinum scenes, one picture each: every kind in its states (enabled, disabled, pressed, with
// and without a scale, at the ends of a range), drawn with box glyphs at fixed metrics and
// compared byte for byte with a golden PNG (KZ_GOLDEN_DIR writes them anew). Each scene also
// checks pixels worked out by hand from the drawing rules, so that a golden written from a
// faulty drawing cannot pass.
#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "../core/HandlerTestSupport.h"
#include "drawing/quickdraw/StandardColors.h"
#include "looks/core/LooksServices.h"
#include "looks/core/VI_ThermoRulerInfo.h"
#include "looks/platinum/PlatinumColors.h"
#include "looks/platinum/VI_Handler_Platinum.h"
#include "shell/globals/StartupValues.h"

namespace {

using namespace kzlooktest;

constexpr uint32_t kGround = 0x808080;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
// Windows 2000 framework colours, the framework look these scenes run under.
constexpr uint32_t kFrameLight = 0xE0E0E0;  // code 20
constexpr uint32_t kFrameShadow = 0x7F7F7F; // code 21
// The accents' start values, as pixels.
constexpr uint32_t kA0 = 0xEFEFEF, kA1 = 0xCECEFF, kA2 = 0x9C9CFF, kA3 = 0x6363CE, kA4 = 0x31319C;
// Range options: ticks, labels, scale before.
constexpr int16_t kTicks = 0x10, kLabels = 0x02, kBefore = 0x01;

struct Ink {
    int16_t h, v;
    uint32_t colour;
};

class RecordingIcons : public ILooksResources {
public:
    void DrawIcon(int16_t icon, const Rect& rect, bool, bool) override {
        icons.push_back(icon);
        rects.push_back(rect);
    }
    std::vector<int16_t> icons;
    std::vector<Rect> rects;
};

class PlatinumScenesTest : public HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        ResetPlatinumAccents();
        const Rect all{0, 0, kHeight, kWidth};
        const RGBColor ground{0x8080, 0x8080, 0x8080};
        RGBBackColor(&ground);
        EraseRect(&all);
        ForeColor(blackColor);
        PenNormal();
        // Box glyphs at size 12: ascent 12, descent 3, no leading, 8 pixels a character.
        TextFont(3);
        TextSize(12);
    }
    void TearDown() override {
        SetLooksResources(nullptr);
        ResetPlatinumAccents();
        HandlerTest::TearDown();
    }
    VIObj& Add(int16_t kind, uint8_t type, const Rect& bounds, uint8_t flags = kVIFlagEnabled) {
        fObjects.emplace_back();
        VIObj& o = fObjects.back();
        Describe(&o, kind, bounds);
        o.fObjectType = type;
        o.fFlags = flags;
        return o;
    }
    void DrawAll() {
        for (VIObj& o : fObjects)
            fHandler.DrawObject(&o, kVIModeActive, false, false);
    }
    void Check(std::initializer_list<Ink> inks) {
        for (const Ink& i : inks)
            EXPECT_EQ(Pixel(i.h, i.v), i.colour) << "at " << i.h << "," << i.v;
    }
    // The colours in the rectangle other than `except`, in the order first met.
    std::vector<uint32_t> Colours(const Rect& r, uint32_t except) const {
        std::vector<uint32_t> found;
        for (int16_t v = r.top; v < r.bottom; ++v)
            for (int16_t h = r.left; h < r.right; ++h) {
                const uint32_t p = Pixel(h, v);
                if (p != except && std::find(found.begin(), found.end(), p) == found.end())
                    found.push_back(p);
            }
        return found;
    }
    void ExpectColours(const Rect& r, uint32_t except, std::initializer_list<uint32_t> expected) {
        const std::vector<uint32_t> got = Colours(r, except);
        EXPECT_EQ(got, std::vector<uint32_t>(expected))
            << "in " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
    VIRangeRecord& Range(double minimum, double maximum, double step, double divisions,
                         int16_t options) {
        fRanges.push_back(VIRangeRecord{minimum, maximum, step, divisions, options, {}});
        return fRanges.back();
    }
    // A thermometer, ruler or dial over a range, with a real value unless it is NaN.
    VIObj& Gauge(int16_t kind, const Rect& bounds, const VIRangeRecord& range, double value,
                 int32_t back = -2, uint8_t flags = kVIFlagEnabled) {
        VIObj& o = Add(kind,
                       kind == kVIKindThermometer ? kVITypeThermometer
                       : kind == kVIKindRuler     ? kVITypeRuler
                                                  : kVITypeDial,
                       bounds, flags);
        o.fRangeRecord = &range;
        if (value == value) {
            o.fFlags |= kVIFlagRealValue;
            o.fRealValue = value;
        }
        o.fBackColor = MakeFormColor(back);
        return o;
    }

    VI_Handler_Platinum fHandler;
    // Deques, so that the references handed out stay put.
    std::deque<VIObj> fObjects;
    std::deque<VIRangeRecord> fRanges;
    PText fOK{"OK"};
    PText fAb{"Ab"};
    PText fMenu{"Menu"};
};

// Six push buttons: normal, default, pressed, default disabled, disabled, and state 2 (the
// mouse left while pressed), which is drawn like the normal state.
TEST_F(PlatinumScenesTest, PushButtons) {
    const struct {
        Rect r;
        uint8_t flags;
        int32_t state;
    } buttons[] = {
        {MakeRect(8, 8, 28, 68), kVIFlagEnabled, kVIStateNormal},
        {MakeRect(8, 90, 28, 150), kVIFlagEnabled | kVIFlagDefaultButton, kVIStateNormal},
        {MakeRect(44, 8, 64, 68), kVIFlagEnabled, kVIStatePressed},
        {MakeRect(44, 90, 64, 150), kVIFlagDefaultButton, kVIStateNormal},
        {MakeRect(80, 8, 100, 68), 0, kVIStateNormal},
        {MakeRect(80, 90, 100, 150), kVIFlagEnabled, kVIStateLeft},
    };
    for (const auto& b : buttons) {
        VIObj& o = Add(kVIKindPushButton, kVITypePushButton, b.r, b.flags);
        o.fState = b.state;
        o.fTitle = fOK.bytes;
    }
    DrawAll();
    Check({
        // Normal: black outline, raised bevel (white along T + 2 and L + 2, 0x7777 along B - 2
        // and Rt - 2, 0xAAAA along B - 3 and Rt - 3, a 0xBBBB corner dot), no ring.
        {14, 8, kBlack},
        {14, 10, kWhite},
        {10, 18, kWhite},
        {14, 26, 0x777777},
        {14, 25, 0xAAAAAA},
        {66, 18, 0x777777},
        {65, 18, 0xAAAAAA},
        {10, 9, 0xBBBBBB},
        {14, 6, kGround},
        // Default: the shaded ring on (5, 87, 31, 153) around the same button.
        {96, 5, kBlack},
        {96, 6, 0xDDDDDD},
        {96, 7, 0xAAAAAA},
        {96, 29, 0x777777},
        {96, 28, 0xAAAAAA},
        {96, 8, kBlack},
        {96, 10, kWhite},
        // Pressed: 0x4444 and 0x5555 along the top, 0x9999 and 0x7777 along the bottom.
        {14, 45, 0x444444},
        {14, 46, 0x555555},
        {9, 54, 0x444444},
        {14, 62, 0x999999},
        {14, 61, 0x777777},
        // Default disabled: the flat ring, 0x8888 outside, 0xBBBB, the 0x8888 outline; no bevel.
        {96, 41, 0x888888},
        {96, 42, 0xBBBBBB},
        {96, 43, 0xBBBBBB},
        {96, 44, 0x888888},
        {96, 46, 0xDDDDDD},
        // Disabled: a 0x8888 outline on a flat face.
        {14, 80, 0x888888},
        {14, 82, 0xDDDDDD},
        {14, 77, kGround},
        // State 2: raised like the normal one.
        {96, 82, kWhite},
        {96, 98, 0x777777},
    });
    // The titles: black on 0xDDDD, white on 0x6666 when pressed, 0x9999 when disabled.
    ExpectColours(MakeRect(12, 12, 24, 64), 0xDDDDDD, {kBlack});
    ExpectColours(MakeRect(12, 94, 24, 146), 0xDDDDDD, {kBlack});
    ExpectColours(MakeRect(48, 12, 60, 64), 0x666666, {kWhite});
    ExpectColours(MakeRect(48, 94, 60, 146), 0xDDDDDD, {0x999999});
    ExpectColours(MakeRect(84, 12, 96, 64), 0xDDDDDD, {0x999999});
    ExpectColours(MakeRect(84, 94, 96, 146), 0xDDDDDD, {kBlack});
    ExpectWorldMatchesGolden("platinum", "push-buttons");
}

// Radio buttons and check boxes, off, on and mixed (three-state), each disabled, normal and
// pressed: the icon chosen for each, then the application's own marks in the picture.
TEST_F(PlatinumScenesTest, Marks) {
    const struct {
        int16_t kind;
        int32_t value;
        uint8_t flags;
        int16_t icons[3]; // disabled, normal, pressed
    } rows[] = {
        {kVIKindRadioButton, 0, 0, {882, 880, 884}},
        {kVIKindRadioButton, 1, 0, {883, 881, 885}},
        {kVIKindRadioButton, 2, kVIFlagThreeState, {893, 892, 894}},
        {kVIKindCheckBox, 0, 0, {888, 886, 890}},
        {kVIKindCheckBox, 1, 0, {889, 887, 891}},
        {kVIKindCheckBox, 2, kVIFlagThreeState, {896, 895, 897}},
    };
    std::vector<int16_t> expected;
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 3; ++column) {
            const int16_t top = static_cast<int16_t>(2 + 19 * row);
            const int16_t left = static_cast<int16_t>(4 + 52 * column);
            VIObj& o =
                Add(rows[row].kind,
                    rows[row].kind == kVIKindRadioButton ? kVITypeRadioButton : kVITypeCheckBox,
                    MakeRect(top, left, static_cast<int16_t>(top + 18),
                             static_cast<int16_t>(left + 50)),
                    static_cast<uint8_t>(rows[row].flags | (column ? kVIFlagEnabled : 0)));
            o.fValue = rows[row].value;
            o.fState = column == 2 ? kVIStatePressed : kVIStateNormal;
            o.fTitle = fAb.bytes;
            expected.push_back(rows[row].icons[column]);
        }
    RecordingIcons recording;
    SetLooksResources(&recording);
    DrawAll();
    SetLooksResources(nullptr);
    EXPECT_EQ(recording.icons, expected);
    ASSERT_EQ(recording.rects.size(), 18u);
    for (size_t i = 0; i < 18; ++i) {
        // The mark's square: 12 x 12 at the left, top + 9 - 6.
        const Rect& bounds = fObjects[i].fBounds;
        EXPECT_EQ(recording.rects[i].left, bounds.left) << i;
        EXPECT_EQ(recording.rects[i].top, bounds.top + 3) << i;
        EXPECT_EQ(recording.rects[i].right, bounds.left + 12) << i;
        EXPECT_EQ(recording.rects[i].bottom, bounds.top + 15) << i;
    }

    const Rect all{0, 0, kHeight, kWidth};
    EraseRect(&all);
    DrawAll();
    for (size_t i = 0; i < 18; ++i) {
        const Rect& b = fObjects[i].fBounds;
        // The title starts 4 pixels right of the mark: 0x9999 when disabled, else black.
        const Rect title = MakeRect(b.top, static_cast<int16_t>(b.left + 16), b.bottom, b.right);
        if (i % 3 == 0)
            ExpectColours(title, kGround, {0x999999});
        else
            ExpectColours(title, kGround, {kBlack});
        // Nothing between the mark and the title.
        ExpectColours(MakeRect(b.top, static_cast<int16_t>(b.left + 12), b.bottom,
                               static_cast<int16_t>(b.left + 16)),
                      kGround, {});
    }
    ExpectWorldMatchesGolden("platinum", "marks");
}

// The plain bevel button raised (value 0 and 2) and pressed (value 1), whose inside moves one
// pixel right and down.
TEST_F(PlatinumScenesTest, BevelButtons) {
    const Rect bounds[] = {MakeRect(10, 10, 40, 70), MakeRect(10, 90, 40, 150),
                           MakeRect(50, 10, 80, 70)};
    const int32_t values[] = {0, 1, 2};
    ForeColor(blackColor);
    MoveTo(120, 25);
    LineTo(120, 25);
    const RGBColor ground{0x8080, 0x8080, 0x8080};
    RGBBackColor(&ground);
    for (int i = 0; i < 3; ++i) {
        VIObj& o = Add(kVIKindBevelButton, kVITypeBevelButton, bounds[i]);
        o.fValue = values[i];
        fHandler.DrawBevelButton(&o);
        RGBBackColor(&ground);
    }
    Check({
        // Raised: 0x6666 top and left, black right and bottom, white then 0x9999 inside them.
        {40, 10, 0x666666},
        {10, 25, 0x666666},
        {69, 25, kBlack},
        {40, 39, kBlack},
        {40, 11, kWhite},
        {11, 25, kWhite},
        {40, 38, 0x999999},
        {68, 25, 0x999999},
        {40, 25, kGround},
        // Pressed: 0x5555 then 0xDDDD inside the top and left; the dot moved by (1, 1).
        {120, 11, 0x555555},
        {91, 25, 0x555555},
        {120, 12, 0xDDDDDD},
        {92, 25, 0xDDDDDD},
        {121, 26, kBlack},
        {120, 25, kGround},
        {120, 38, kGround},
        // Value 2 is raised.
        {40, 51, kWhite},
        {40, 78, 0x999999},
    });
    ExpectWorldMatchesGolden("platinum", "bevel-buttons");
}

// Button grids: 3 x 2 with cell 5 pressed, 3 x 2 with cell 2 pressed and released again, and
// 10 pixels of 3 columns whose leftover pixels go to the left.
TEST_F(PlatinumScenesTest, ButtonGrids) {
    PText threeByTwo("3;2"), threeByOne("3;1");
    VIObj& a = Add(kVIKindButtonGrid, kVITypeButtonGrid, MakeRect(4, 4, 44, 64));
    a.fTitle = threeByTwo.bytes;
    a.fValue = 5;
    VIObj& b = Add(kVIKindButtonGrid, kVITypeButtonGrid, MakeRect(4, 84, 44, 144));
    b.fTitle = threeByTwo.bytes;
    b.fValue = 7; // no such cell: none is pressed
    VIObj& c = Add(kVIKindButtonGrid, kVITypeButtonGrid, MakeRect(60, 84, 100, 94));
    c.fTitle = threeByOne.bytes;
    LoadSeparatorStrings();
    for (VIObj& o : fObjects) {
        ForeColor(blackColor);
        fHandler.DrawButtonGrid(&o);
    }
    ForeColor(blackColor);
    MoveTo(112, 12);
    LineTo(112, 12);
    const RGBColor ground{0x8080, 0x8080, 0x8080};
    RGBBackColor(&ground);
    EXPECT_EQ(fHandler.DrawPressedGridCell(&b.fBounds, 2, 3, 2, true), noErr);
    EXPECT_EQ(Pixel(113, 13), kBlack);
    EXPECT_EQ(Pixel(104, 12), 0x999999u);
    RGBBackColor(&ground);
    EXPECT_EQ(fHandler.DrawPressedGridCell(&b.fBounds, 2, 3, 2, false), noErr);
    ResetStartupValues();
    Check({
        // Grid lines at x 4, 23, 43, 63 and y 4, 23, 43; white inside each cell's left and top,
        // gray 7 before the next line.
        {4, 14, kBlack},
        {23, 14, kBlack},
        {43, 14, kBlack},
        {63, 14, kBlack},
        {14, 4, kBlack},
        {14, 23, kBlack},
        {14, 43, kBlack},
        {5, 14, kWhite},
        {24, 14, kWhite},
        {22, 14, 0x999999},
        {14, 5, kWhite},
        {14, 22, 0x999999},
        // Cell 5, (23, 23, 43, 43), pressed: gray 7 then gray 3 inside its left and top.
        {24, 34, 0x999999},
        {25, 34, 0xDDDDDD},
        {34, 24, 0x999999},
        {34, 25, 0xDDDDDD},
        // Cell 5 of the second grid is not pressed.
        {104, 34, kWhite},
        {105, 34, kGround},
        // Cell 2, (4, 103, 23, 123), released: white left and top, gray 7 bottom and right,
        // the dot back in place.
        {104, 12, kWhite},
        {110, 5, kWhite},
        {110, 22, 0x999999},
        {122, 12, 0x999999},
        {112, 12, kBlack},
        {113, 13, kGround},
        // Ten pixels over three columns: lines at left, left + 3, left + 6 and right - 1.
        {84, 80, kBlack},
        {85, 80, kWhite},
        {86, 80, 0x999999},
        {87, 80, kBlack},
        {88, 80, kWhite},
        {89, 80, 0x999999},
        {90, 80, kBlack},
        {91, 80, kWhite},
        {92, 80, 0x999999},
        {93, 80, kBlack},
    });
    ExpectWorldMatchesGolden("platinum", "button-grids");
}

// Pop-up menus: enabled, pressed and disabled, then 25 pixels wide (no title), 23 pixels wide
// and disabled (no separator) and 24 pixels wide and disabled (a separator).
TEST_F(PlatinumScenesTest, PopUpMenus) {
    const struct {
        Rect r;
        uint8_t flags;
        int32_t state;
    } menus[] = {
        {MakeRect(4, 4, 24, 104), kVIFlagEnabled, kVIStateNormal},
        {MakeRect(30, 4, 50, 104), kVIFlagEnabled, kVIStatePressed},
        {MakeRect(56, 4, 76, 104), 0, kVIStateNormal},
        {MakeRect(82, 4, 102, 29), kVIFlagEnabled, kVIStateNormal},
        {MakeRect(82, 40, 102, 63), 0, kVIStateNormal},
        {MakeRect(82, 70, 102, 94), 0, kVIStateNormal},
    };
    for (const auto& m : menus) {
        VIObj& o = Add(kVIKindPopUpMenu, kVITypeArrayPopUp, m.r, m.flags);
        o.fState = m.state;
        o.fTitle = fMenu.bytes;
    }
    DrawAll();
    Check({
        // Enabled: the black round outline, white light lines, 0x9999 dark ones; the arrow part
        // from d = right - 20 = 84: its 0xAAAA line at d - 2, 0xDDDD at the top, white at d.
        {54, 4, kBlack},
        {54, 5, kWhite},
        {6, 14, kWhite},
        {54, 22, 0x999999},
        {102, 14, 0x999999},
        {82, 14, 0xAAAAAA},
        {83, 5, 0xDDDDDD},
        {84, 10, kWhite},
        // The double arrow: x0 = 89, y0 = 15; rows 15 to 18 down and 12 to 9 up.
        {89, 15, kBlack},
        {95, 15, kBlack},
        {92, 18, kBlack},
        {91, 18, 0xDDDDDD},
        {89, 12, kBlack},
        {92, 9, kBlack},
        {92, 14, 0xDDDDDD},
        // Pressed: 0x6666 inside, 0x5555 light lines, 0x7777 dark ones, a white arrow.
        {54, 31, 0x555555},
        {54, 48, 0x777777},
        {80, 40, 0x666666},
        {92, 41, kWhite},
        // Disabled: the 0x8888 outline, the 0xAAAA separator at right - 20, a 0x9999 arrow.
        {54, 56, 0x888888},
        {54, 57, 0xDDDDDD},
        {84, 66, 0xAAAAAA},
        {84, 58, 0xAAAAAA},
        {84, 74, 0xAAAAAA},
        {92, 67, 0x999999},
        // 23 wide and disabled: no separator at right - 20; 24 wide: one.
        {43, 92, 0xDDDDDD},
        {74, 92, 0xAAAAAA},
    });
    ExpectColours(MakeRect(8, 8, 20, 80), 0xDDDDDD, {kBlack});
    ExpectColours(MakeRect(34, 8, 46, 80), 0x666666, {kWhite});
    ExpectColours(MakeRect(60, 8, 72, 80), 0xDDDDDD, {0x999999});
    ExpectWorldMatchesGolden("platinum", "pop-up-menus");
}

// Combo boxes: enabled, focused (no sunken frame), disabled, and one of object type 26, which is
// drawn as a pop-up menu.
TEST_F(PlatinumScenesTest, ComboBoxes) {
    const struct {
        Rect r;
        uint8_t type;
        uint8_t flags;
    } boxes[] = {
        {MakeRect(4, 4, 24, 124), kVITypeComboBox, kVIFlagEnabled},
        {MakeRect(34, 4, 54, 124), kVITypeComboBox, kVIFlagEnabled | kVIFlagFocus},
        {MakeRect(64, 4, 84, 124), kVITypeComboBox, 0},
        {MakeRect(94, 4, 114, 124), kVITypeArrayPopUp, kVIFlagEnabled},
    };
    for (const auto& b : boxes) {
        VIObj& o = Add(kVIKindComboBox, b.type, b.r, b.flags);
        o.fTitle = fMenu.bytes;
    }
    DrawAll();
    Check({
        // The text part t = (6, 6, 22, 95): framed black one pixel out, sunken two pixels out
        // (0xAAAA top and left, white bottom and right).
        {60, 5, kBlack},
        {5, 14, kBlack},
        {60, 4, 0xAAAAAA},
        {4, 14, 0xAAAAAA},
        {60, 23, kWhite},
        {96, 14, kWhite},
        // The arrow part from right - 23 = 101: its black outline and 0xDDDD face.
        {101, 14, kBlack},
        {110, 5, 0xDDDDDD},
        {103, 10, kWhite},
        // Focused: the black frame without the sunken one.
        {60, 35, kBlack},
        {60, 34, kGround},
        {60, 53, kGround},
        // Disabled: the arrow part's 0x8888 outline.
        {101, 74, 0x888888},
        // Type 26: a pop-up menu over the whole rectangle, its light line from left + 2.
        {6, 104, kWhite},
        {60, 94, kBlack},
        {60, 95, kWhite},
    });
    ExpectWorldMatchesGolden("platinum", "combo-boxes");
}

// Horizontal thermometers: without a scale at a quarter, with ticks before and no value (half
// full), with ticks and labels after at 80, and one with a red back colour.
TEST_F(PlatinumScenesTest, Thermometers) {
    const VIRangeRecord& plain = Range(0, 100, 10, 4, 0);
    const VIRangeRecord& before = Range(0, 100, 10, 4, kTicks | kBefore);
    const VIRangeRecord& after = Range(0, 100, 25, 4, kTicks | kLabels);
    Gauge(kVIKindThermometer, MakeRect(4, 4, 24, 104), plain, 25);
    Gauge(kVIKindThermometer, MakeRect(28, 4, 72, 154), before, std::nan(""));
    Gauge(kVIKindThermometer, MakeRect(76, 4, 116, 154), after, 80);
    Gauge(kVIKindThermometer, MakeRect(4, 108, 24, 156), plain, 50, 0xFF0000);
    DrawAll();
    Check({
        // The bar (5, 4, 19, 104): 0xAAAA left and top, white right and bottom, a black frame
        // inside them.
        {4, 12, 0xAAAAAA},
        {50, 5, 0xAAAAAA},
        {103, 12, kWhite},
        {50, 18, kWhite},
        {50, 6, kBlack},
        {5, 12, kBlack},
        // The empty part from 30 (a quarter of the inset bar (7, 6, 17, 102)): 0x5555 at its
        // left, 0x9999 inside that and along the top, 0xDDDD at the bottom and right, 0xBBBB.
        {30, 12, 0x555555},
        {31, 12, 0x999999},
        {50, 7, 0x999999},
        {50, 16, 0xDDDDDD},
        {101, 12, 0xDDDDDD},
        {60, 12, 0xBBBBBB},
        // The filled part's shades down its rows at x = 15, its black end at 29.
        {15, 7, kA4},
        {15, 8, kA3},
        {15, 9, kA2},
        {15, 10, kA1},
        {15, 11, kA0},
        {15, 16, 0x18184D}, // A3 at the lightness of gray 13
        {29, 12, kBlack},
        // Ticks before: inner (48, 29, 72, 129); bar from 56; no value, so filled to 79; ticks
        // of 4 divisions from 31 to 127, hanging from 48.
        {40, 56, 0xAAAAAA},
        {78, 63, kBlack},
        {79, 63, 0x555555},
        {31, 50, kBlack},
        {55, 50, kBlack},
        {54, 50, kWhite},
        {56, 50, 0x999999},
        {55, 54, 0x999999},
        {127, 50, kBlack},
        {60, 50, kGround},
        // Ticks after: inner (76, 29, 96, 129), bar from 79, ticks from 94 down.
        {40, 79, 0xAAAAAA},
        {31, 96, kBlack},
        {79, 96, kBlack},
        {127, 96, kBlack},
        // Red: the shades of 0xFF0000 at 0x5555, 0x7777, 0xAAAA, 0xCCCC and 0xEEEE.
        {115, 7, 0xAA0000},
        {115, 8, 0xEE0000},
        {115, 9, 0xFF5555},
        {115, 10, 0xFF9999},
        {115, 11, 0xFFDDDD},
        {115, 16, 0x660000},
    });
    ExpectWorldMatchesGolden("platinum", "thermometers");
}

// A vertical thermometer without a scale, one with ticks after, and two disabled ones.
TEST_F(PlatinumScenesTest, ThermometersUprightAndDisabled) {
    const VIRangeRecord& plain = Range(0, 100, 10, 4, 0);
    const VIRangeRecord& after = Range(0, 100, 10, 4, kTicks);
    Gauge(kVIKindThermometer, MakeRect(4, 4, 104, 24), plain, 50);
    Gauge(kVIKindThermometer, MakeRect(4, 34, 104, 94), after, 75);
    Gauge(kVIKindThermometer, MakeRect(4, 100, 24, 156), plain, 50, -2, 0);
    Gauge(kVIKindThermometer, MakeRect(30, 100, 50, 156), plain, 50, 0x0000FF, 0);
    DrawAll();
    Check({
        // Upright without a scale: the bar (4, 5, 104, 19), inset (6, 7, 102, 17), filled
        // from 54 down; the fill's columns from the left, its black end at the top.
        {5, 50, 0xAAAAAA},
        {18, 50, kWhite},
        {6, 50, kBlack},
        {7, 80, kA4},
        {11, 80, kA0},
        {12, 54, kBlack},
        {12, 53, 0x555555},
        {12, 52, 0x999999},
        {10, 30, 0xBBBBBB},
    });
    ExpectWorldMatchesGolden("platinum", "thermometers-upright-disabled");
}

// Rulers: horizontal without a scale (a rounded square thumb), with ticks before (a thumb
// pointing up), with ticks after (pointing down), and disabled.
TEST_F(PlatinumScenesTest, Rulers) {
    const VIRangeRecord& plain = Range(0, 100, 10, 4, 0);
    const VIRangeRecord& before = Range(0, 100, 10, 4, kTicks | kBefore);
    const VIRangeRecord& after = Range(0, 100, 10, 4, kTicks);
    Gauge(kVIKindRuler, MakeRect(2, 4, 18, 154), plain, 50);
    Gauge(kVIKindRuler, MakeRect(20, 4, 64, 154), before, 50);
    Gauge(kVIKindRuler, MakeRect(64, 4, 104, 154), after, 25);
    Gauge(kVIKindRuler, MakeRect(104, 4, 120, 154), plain, 0, -2, 0);
    DrawAll();
    Check({
        // The track (7, 4, 14, 154): the groove's 0xAAAA top and white bottom, the black
        // rounded frame inset 1 and 0xAAAA inside.
        {40, 7, 0xAAAAAA},
        {40, 13, kWhite},
        {40, 8, kBlack},
        {40, 12, kBlack},
        {40, 10, 0xAAAAAA},
        // The 12-pixel square thumb at 50 %: (2, 73, 18, 86), framed black, accent bevel.
        {79, 2, kBlack},
        {79, 17, kBlack},
        {73, 10, kBlack},
        {85, 10, kBlack},
        {74, 3, kA0},
        {80, 3, kA1},
        {84, 10, kA3},
        // Ticks before: inner (40, 29, 64, 129); the 14-pixel thumb (48, 72, 64, 87) points up
        // from its tip at (78..80, 48); five ticks from 37 to 121 hang from 40.
        {79, 48, kBlack},
        {79, 63, kBlack},
        {72, 49, kGround},
        {37, 42, kBlack},
        {58, 42, kBlack},
        {57, 42, kWhite},
        {59, 42, 0x999999},
        {100, 42, kBlack},
        {121, 42, kBlack},
        // Ticks after: inner (64, 29, 84, 129); the thumb (64, 50, 80, 65) at a quarter points
        // down to (56..58, 79); the ticks stand from 82 down.
        {57, 64, kBlack},
        {57, 79, kBlack},
        {50, 78, kGround},
        {37, 84, kBlack},
        {121, 84, kBlack},
        // Disabled: a flat 0xBBBB track framed 0x7777, the square thumb at the start framed in
        // the dark accent on the disabled face.
        {40, 110, 0x777777},
        {40, 112, 0xBBBBBB},
        {10, 104, kA3},
        {10, 112, kA1},
    });
    ExpectWorldMatchesGolden("platinum", "rulers");
}

// Dials of a gray back colour (its shades are the plain grays): at the minimum, halfway, at the
// maximum, and disabled halfway.
TEST_F(PlatinumScenesTest, Dials) {
    const VIRangeRecord& range = Range(0, 100, 10, 4, 0);
    Gauge(kVIKindDial, MakeRect(4, 0, 44, 80), range, 0, 0x808080);
    Gauge(kVIKindDial, MakeRect(4, 80, 44, 160), range, 50, 0x808080);
    Gauge(kVIKindDial, MakeRect(50, 0, 90, 80), range, 100, 0x808080);
    Gauge(kVIKindDial, MakeRect(50, 80, 90, 160), range, 50, 0x808080, 0);
    for (VIObj& o : fObjects)
        fHandler.DrawDial(&o);
    Check({
        // The minimum: a gray 4 half-disc, no needle, no dark base line, the white one.
        {10, 34, 0xCCCCCC},
        {40, 34, 0xCCCCCC},
        {70, 34, 0xCCCCCC},
        {40, 24, 0xCCCCCC},
        {20, 42, 0xCCCCCC},
        {40, 43, kWhite},
        {0, 42, kBlack},
        // Halfway: the face on the left, gray on the right, the needle up the middle, the base
        // lines to the middle.
        {100, 29, 0xAAAAAA},
        {140, 29, 0xCCCCCC},
        {120, 9, 0x555555},
        {120, 24, 0x555555},
        {120, 39, 0x555555},
        {100, 42, 0x555555},
        {140, 42, 0xCCCCCC},
        {100, 41, 0x888888},
        {119, 41, 0xAAAAAA},
        // The maximum: the whole face, the dark and mid base lines across.
        {10, 80, 0xAAAAAA},
        {40, 80, 0xAAAAAA},
        {70, 80, 0xAAAAAA},
        {1, 88, 0x555555},
        {40, 88, 0x555555},
        {78, 88, 0x555555},
        {2, 87, 0x888888},
        {77, 87, 0x888888},
        {40, 89, kWhite},
    });
    ExpectWorldMatchesGolden("platinum", "dials");
}

// Frames: raised, sunken and well rectangles (one tinted red), automatic frames on a field and
// on a button, a focused raised field, and group boxes with a title and with an empty one.
TEST_F(PlatinumScenesTest, FramesWellsAndGroupBoxes) {
    const struct {
        int16_t kind;
        uint8_t type;
        Rect r;
        int16_t style;
        uint8_t flags;
        int32_t fore;
    } frames[] = {
        {kVIKindRectangle, kVITypeStaticText, MakeRect(4, 4, 24, 34), 3, kVIFlagEnabled, -1},
        {kVIKindRectangle, kVITypeStaticText, MakeRect(4, 40, 24, 70), 4, kVIFlagEnabled, -1},
        {kVIKindRectangle, kVITypeStaticText, MakeRect(4, 76, 24, 106), 5, kVIFlagEnabled, -1},
        {kVIKindRectangle, kVITypeStaticText, MakeRect(4, 112, 24, 142), 5, kVIFlagEnabled,
         0xFF0000},
        {kVIKindFrame, kVITypeField, MakeRect(36, 8, 50, 38), 6, kVIFlagEnabled, -1},
        {kVIKindFrame, kVITypePushButton, MakeRect(36, 48, 50, 78), 6, kVIFlagEnabled, -1},
        {kVIKindFrame, kVITypeField, MakeRect(36, 90, 50, 120), 3, kVIFlagEnabled | kVIFlagFocus,
         -1},
    };
    for (const auto& f : frames) {
        VIObj& o = Add(f.kind, f.type, f.r, f.flags);
        o.fStyle = f.style;
        o.fForeColor = MakeFormColor(f.fore);
    }
    for (VIObj& o : fObjects) {
        if (o.fKind == kVIKindRectangle)
            fHandler.DrawRectangle(&o);
        else
            fHandler.DrawFrame(&o);
    }
    TextHandle title("Group"), empty("");
    VIObj& titled = Add(kVIKindGroupBox, kVITypeStaticText, MakeRect(60, 4, 116, 76));
    titled.fData = title.h;
    VIObj& untitled = Add(kVIKindGroupBox, kVITypeStaticText, MakeRect(60, 84, 116, 156));
    untitled.fData = empty.h;
    fHandler.DrawGroupBox(&titled);
    fHandler.DrawGroupBox(&untitled);
    Check({
        // Raised: white top and left, 0xAAAA bottom and right; sunken the other way round.
        {10, 4, kWhite},
        {4, 10, kWhite},
        {10, 23, 0xAAAAAA},
        {33, 10, 0xAAAAAA},
        {50, 4, 0xAAAAAA},
        {50, 23, kWhite},
        // The well's rings down from the top at x = 90: white, gray 2, gray 6, gray 7; up from
        // the bottom: gray 7, gray 6, gray 3, white.
        {90, 4, kWhite},
        {90, 5, 0xEEEEEE},
        {90, 6, 0xAAAAAA},
        {90, 7, 0x999999},
        {90, 23, 0x999999},
        {90, 22, 0xAAAAAA},
        {90, 21, 0xDDDDDD},
        {90, 20, kWhite},
        {76, 14, kWhite},
        {105, 14, 0x999999},
        // The red well: shades of red at levels 8 and 3, white kept white.
        {126, 4, kWhite},
        {126, 23, 0xFF1111},
        {126, 21, 0xFFBBBB},
        {126, 20, kWhite},
        // Automatic on a field: a black ring just outside, no bevel; on a button nothing.
        {20, 35, kBlack},
        {7, 42, kBlack},
        {20, 34, kGround},
        {20, 36, kGround},
        {60, 35, kGround},
        {47, 42, kGround},
        // Focused raised field: its black ring and the accent ring, no bevel.
        {105, 35, kBlack},
        {105, 36, kGround},
        {105, 33, kA3},
        {105, 34, kA3},
        // The titled group box: the line at top + 7 with a gap from 9 to 53 for the title.
        {6, 67, kFrameShadow},
        {9, 67, kFrameShadow},
        {10, 67, kGround},
        {52, 67, kGround},
        {53, 67, kFrameShadow},
        {60, 67, kFrameShadow},
        {4, 90, kFrameShadow},
        {40, 114, kFrameShadow},
        {74, 90, kFrameShadow},
        {5, 90, kFrameLight},
        {40, 115, kFrameLight},
        {75, 90, kFrameLight},
        // The empty title: the top line whole.
        {86, 67, kFrameShadow},
        {120, 67, kFrameShadow},
        {150, 67, kFrameShadow},
    });
    ExpectColours(MakeRect(60, 11, 75, 51), kGround, {kBlack});
    ExpectWorldMatchesGolden("platinum", "frames-wells-group-boxes");
}

// Lines raised, sunken and triple (horizontal, vertical, and a rising diagonal), a plain line, a
// raised and a triple oval, and the triple rounded rectangle.
TEST_F(PlatinumScenesTest, LinesOvalsAndRoundRectangles) {
    const struct {
        int16_t kind;
        Rect r;
        int16_t style;
        uint8_t direction;
    } shapes[] = {
        {kVIKindLine, MakeRect(10, 10, 10, 70), 3, 0},
        {kVIKindLine, MakeRect(20, 10, 20, 70), 4, 0},
        {kVIKindLine, MakeRect(30, 10, 30, 70), 5, 0},
        {kVIKindLine, MakeRect(40, 10, 80, 10), 3, 0},
        {kVIKindLine, MakeRect(40, 20, 80, 20), 5, 0},
        {kVIKindLine, MakeRect(40, 30, 80, 60), 5, 1},
        {kVIKindLine, MakeRect(90, 10, 90, 70), 1, 0},
        {kVIKindOval, MakeRect(10, 90, 40, 150), 3, 0},
        {kVIKindOval, MakeRect(50, 90, 80, 150), 5, 0},
        {kVIKindRoundRect, MakeRect(90, 90, 116, 150), 5, 0},
    };
    for (const auto& s : shapes) {
        VIObj& o = Add(s.kind, kVITypeStaticText, s.r);
        o.fStyle = s.style;
        o.fLineDirection = s.direction;
        ForeColor(blackColor);
        PenNormal();
        if (s.kind == kVIKindLine)
            fHandler.DrawLine(&o);
        else if (s.kind == kVIKindOval)
            fHandler.DrawOval(&o);
        else
            fHandler.DrawRoundRect(&o);
    }
    auto pixel = [](StandardColor c) {
        const RGBColor& rgb = GetStandardColor(c);
        return uint32_t(rgb.red >> 8) << 16 | uint32_t(rgb.green >> 8) << 8 |
               uint32_t(rgb.blue >> 8);
    };
    Check({
        // Raised: white then gray 7 one pixel lower and further; sunken the other way round.
        {10, 10, kWhite},
        {69, 10, kWhite},
        {70, 10, kGround},
        {11, 11, 0x999999},
        {70, 11, 0x999999},
        {10, 11, kGround},
        {10, 20, 0x999999},
        {11, 21, kWhite},
        // Triple horizontal: white, gray 3 below it, gray 7 below that and a gray 7 end dot.
        {10, 30, kWhite},
        {10, 31, kWhite},
        {40, 30, kWhite},
        {40, 31, 0xDDDDDD},
        {40, 32, 0x999999},
        {70, 31, 0x999999},
        {70, 32, 0x999999},
        // Raised vertical; triple vertical.
        {10, 60, kWhite},
        {11, 60, 0x999999},
        {11, 80, 0x999999},
        {20, 60, kWhite},
        {21, 40, kWhite},
        {21, 60, 0xDDDDDD},
        {22, 60, 0x999999},
        {21, 80, 0x999999},
        // The rising triple diagonal: gray 7 from (32, 81) to (60, 40), white from (34, 80) to
        // (64, 40).
        {32, 81, 0x999999},
        {60, 40, 0x999999},
        {34, 80, kWhite},
        {64, 40, kWhite},
        {30, 40, kGround},
        // The plain line in the pen's black.
        {10, 90, kBlack},
        {69, 90, kBlack},
        // The raised oval: white over its upper left half, gray 10 over its lower right.
        {120, 10, kWhite},
        {90, 25, kWhite},
        {120, 39, 0x666666},
        {149, 25, 0x666666},
        // The triple oval: white outside, gray 3 inside it, black three pixels in.
        {120, 50, kWhite},
        {120, 51, kWhite},
        {120, 52, 0xDDDDDD},
        {120, 53, kBlack},
        {120, 54, kGround},
        // The triple rounded rectangle in the standard highlight, face and shadow colours.
        {120, 90, pixel(StandardColor::kHighlightWhite)},
        {120, 91, pixel(StandardColor::kFaceGray)},
        {120, 92, pixel(StandardColor::kFaceGray)},
        {120, 93, pixel(StandardColor::kShadowGray)},
        {120, 94, kGround},
    });
    ExpectWorldMatchesGolden("platinum", "lines-ovals-round-rectangles");
}

} // namespace
