// Platinum radio buttons and check boxes: the mark chosen by kind, value, three-state flag,
// enabled and pressed state; the application's own mark icons; the title beside the mark.
#include <algorithm>
#include <vector>

#include "../core/HandlerTestSupport.h"
#include "looks/core/LooksServices.h"
#include "looks/platinum/VI_Handler_Platinum.h"

namespace {

using namespace kzlooktest;

constexpr uint32_t kGround = 0x808080;

// Takes the place of the icon service and notes each request without painting. The tests can then
// check which mark was asked for and where, and ink found on the port can come from the title
// alone.
class RecordingIcons : public ILooksResources {
public:
    void DrawIcon(int16_t icon, const Rect& rect, bool dimmed, bool centred) override {
        icons.push_back(icon);
        rects.push_back(rect);
        // Turns false at the first dimmed or centred request and stays so. A disabled mark has an
        // icon of its own, so dimming it as well would be wrong.
        plain = plain && !dimmed && !centred;
    }
    std::vector<int16_t> icons;
    std::vector<Rect> rects;
    bool plain = true;
};

// The tests draw through DrawObject, as the framework does, with the font and size fixed so that a
// line of text has a known height. A test that wants to see the icon requests installs a
// RecordingIcons; without one, the marks are really painted.
class PlatinumMarksTest : public HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        const Rect all{0, 0, kHeight, kWidth};
        const RGBColor ground{0x8080, 0x8080, 0x8080};
        RGBBackColor(&ground);
        EraseRect(&all);
        ForeColor(blackColor);
        TextFont(3);
        TextSize(12);
    }
    void TearDown() override {
        // The recorder is a local of the test body and already destroyed at this point, so the
        // service must not keep pointing at it.
        SetLooksResources(nullptr);
        HandlerTest::TearDown();
    }
    void Draw(int16_t kind, const Rect& bounds, uint8_t flags, int32_t value, int32_t state,
              const uint8_t* title) {
        VIObj object;
        Describe(&object, kind, bounds);
        // The type has to agree with the kind, since both describe the object to the handler.
        object.fObjectType = kind == kVIKindRadioButton ? kVITypeRadioButton : kVITypeCheckBox;
        object.fFlags = flags;
        object.fValue = value;
        object.fState = state;
        object.fTitle = title;
        fHandler.DrawObject(&object, kVIModeActive, false, false);
    }
    // The rows holding anything but the ground, right of the mark.
    int InkRows(int16_t from) const {
        int rows = 0;
        for (int16_t v = 0; v < kHeight; ++v)
            for (int16_t h = from; h < kWidth; ++h)
                if (Pixel(h, v) != kGround) {
                    // One pixel is enough to count a row, and the break keeps it from being
                    // counted again. The result is thus a measure of the text's height, not of its
                    // amount of ink.
                    ++rows;
                    break;
                }
        return rows;
    }

    VI_Handler_Platinum fHandler;
};

TEST_F(PlatinumMarksTest, TheMarkFollowsKindValueThreeStateEnabledAndPressed) {
    constexpr uint8_t kOn = kVIFlagEnabled;
    constexpr uint8_t k3 = kVIFlagThreeState;
    // A value of 2 is the mixed mark only together with the three-state flag; without it 2 counts
    // as set, like 1 or -7. A check box with value 2 thus gives 895 with the flag and 887 without.
    struct Case {
        int16_t kind;
        int32_t value;
        uint8_t flags; // without the enabled bit
        int16_t disabled, normal, pressed;
    } const cases[] = {
        {kVIKindRadioButton, 2, k3, 893, 892, 894},
        {kVIKindRadioButton, 2, 0, 883, 881, 885}, // no three-state flag: a set button
        {kVIKindRadioButton, 1, k3, 883, 881, 885},
        {kVIKindRadioButton, -7, 0, 883, 881, 885},
        {kVIKindRadioButton, 0, k3, 882, 880, 884},
        {kVIKindCheckBox, 2, k3, 896, 895, 897},
        {kVIKindCheckBox, 2, 0, 889, 887, 891},
        {kVIKindCheckBox, 1, 0, 889, 887, 891},
        {kVIKindCheckBox, 0, 0, 888, 886, 890},
        {kVIKindCheckBox, 0, k3, 888, 886, 890},
    };
    for (const Case& c : cases) {
        for (int32_t state : {0, 1, 2, 3, 4}) {
            // States 1 and 4 both count as pressed. Without the enabled bit the state has no say:
            // the disabled mark is expected for all five.
            const bool pressed = state == 1 || state == 4;
            EXPECT_EQ(PlatinumMarkIcon(c.kind, c.value, c.flags, state), c.disabled)
                << c.kind << " value " << c.value << " state " << state;
            EXPECT_EQ(PlatinumMarkIcon(c.kind, c.value, uint8_t(c.flags | kOn), state),
                      pressed ? c.pressed : c.normal)
                << c.kind << " value " << c.value << " state " << state;
        }
    }
    // Through the drawing: the icon service gets the mark and its 12 x 12 square.
    RecordingIcons icons;
    SetLooksResources(&icons);
    PText title("Yes");
    Draw(kVIKindCheckBox, MakeRect(10, 20, 30, 100), kOn | k3, 2, kVIStatePressed, title.bytes);
    // The height of 21 is odd on purpose: 40 + 21 / 2 - 6 = 44, with the half rounded down.
    // Without the enabled flag, value 1 gives the disabled set mark 883.
    Draw(kVIKindRadioButton, MakeRect(40, 20, 61, 100), 0, 1, kVIStateNormal, title.bytes);
    ASSERT_EQ(icons.icons.size(), 2u);
    EXPECT_EQ(icons.icons[0], 897);
    EXPECT_EQ(icons.icons[1], 883);
    const Rect first = icons.rects[0], second = icons.rects[1];
    EXPECT_EQ(first.top, 14); // top + height / 2 - 6
    EXPECT_EQ(first.left, 20);
    EXPECT_EQ(first.bottom, 26);
    EXPECT_EQ(first.right, 32);
    EXPECT_EQ(second.top, 44);
    EXPECT_TRUE(icons.plain);
}

TEST_F(PlatinumMarksTest, TheApplicationsMarksAreTwelvePixelIcons) {
    // An empty title keeps text out of the picture, so the pixels read below belong to the mark.
    PText none("");
    Draw(kVIKindCheckBox, MakeRect(10, 20, 30, 100), kVIFlagEnabled, 1, kVIStateNormal, none.bytes);
    // Check mark 887: a black square, its inside 0xEEEE, the check in black.
    EXPECT_EQ(Pixel(20, 14), 0x000000u);
    EXPECT_EQ(Pixel(31, 25), 0x000000u);
    EXPECT_EQ(Pixel(21, 15), 0xEEEEEEu);
    EXPECT_EQ(Pixel(22, 20), 0x000000u);
    EXPECT_EQ(Pixel(32, 20), kGround);
    EXPECT_EQ(Pixel(20, 13), kGround);
    // A disabled radio button's mark 882: its ring in 0x8888, the corners outside it untouched.
    Draw(kVIKindRadioButton, MakeRect(40, 20, 60, 100), 0, 0, kVIStateNormal, none.bytes);
    // Here the square starts at column 20, row 44: the ring is met at its top row, the gray 3
    // filling in the middle, and the corner shows the ground because the icon's mask leaves it
    // out.
    EXPECT_EQ(Pixel(24, 44), 0x888888u);
    EXPECT_EQ(Pixel(26, 50), 0xDDDDDDu);
    EXPECT_EQ(Pixel(20, 44), kGround);
}

TEST_F(PlatinumMarksTest, ATitleWithAReturnWrapsEvenWhenItWouldFit) {
    RecordingIcons icons;
    SetLooksResources(&icons);
    PText oneLine("AB");
    Draw(kVIKindCheckBox, MakeRect(10, 20, 60, 150), kVIFlagEnabled, 0, 0, oneLine.bytes);
    // Column 36 is where the title starts: 20 plus 12 for the mark and 4 for the gap. A single
    // line of this font is at most 12 + 3 = 15 rows high.
    const int single = InkRows(36);
    EXPECT_GT(single, 0);
    EXPECT_LE(single, 15);
    const Rect all{0, 0, kHeight, kWidth};
    EraseRect(&all);
    PText twoLines("A\rB");
    Draw(kVIKindCheckBox, MakeRect(10, 20, 60, 150), kVIFlagEnabled, 0, 0, twoLines.bytes);
    // Both letters would fit side by side in this width, so more than 15 rows of ink can only come
    // from the return breaking the line.
    EXPECT_GT(InkRows(36), 15);
}

TEST_F(PlatinumMarksTest, ADisabledTitleIsGrayAndATitleWithoutRoomIsNotDrawn) {
    RecordingIcons icons;
    SetLooksResources(&icons);
    PText title("WW");
    Draw(kVIKindCheckBox, MakeRect(10, 20, 30, 150), 0, 0, kVIStateNormal, title.bytes);
    // Collects the different colours found right of the mark. Exactly one shows both that the
    // title was drawn and that no black is mixed into it.
    std::vector<uint32_t> colours;
    for (int16_t v = 0; v < kHeight; ++v)
        for (int16_t h = 36; h < kWidth; ++h)
            if (Pixel(h, v) != kGround &&
                std::find(colours.begin(), colours.end(), Pixel(h, v)) == colours.end())
                colours.push_back(Pixel(h, v));
    ASSERT_EQ(colours.size(), 1u);
    EXPECT_EQ(colours[0], 0x999999u);

    const Rect all{0, 0, kHeight, kWidth};
    EraseRect(&all);
    // 16 pixels wide: the mark and its gap take the whole width.
    Draw(kVIKindCheckBox, MakeRect(10, 20, 30, 36), kVIFlagEnabled, 0, 0, title.bytes);
    // Counted from column 0: the recorder paints nothing, so no ink at all means the title was
    // left out and did not spill to the right.
    EXPECT_EQ(InkRows(0), 0);
    // One request from each drawing: the mark still appears when there is no room for its title.
    EXPECT_EQ(icons.icons.size(), 2u);
}

} // namespace
