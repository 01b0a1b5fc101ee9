// Platinum pop-up menus and combo boxes: where the title goes and when it is left out, the
// disabled arrow part's separator, the faces, and a combo box of type 26 drawn as a pop-up.
#include <vector>

#include "../core/HandlerTestSupport.h"
#include "looks/platinum/VI_Handler_Platinum.h"

namespace {

using namespace kzlooktest;

constexpr uint32_t kGround = 0x808080;

// Each override records its arguments and then calls the base class, so the pixels are still drawn
// and one test can check both the calls and the picture.
class RecordingPlatinum : public VI_Handler_Platinum {
public:
    void DrawTitle(VIObj* object, const uint8_t* text, int16_t length, const Rect* rect,
                   int16_t justification, bool ignored, bool wrap, VIntlMgr* intlMgr) override {
        // Copies the rectangle, since the pointer need not stay valid after the call; a null rect
        // would fail here.
        titles.push_back(*rect);
        justifications.push_back(justification);
        VI_Handler_Platinum::DrawTitle(object, text, length, rect, justification, ignored, wrap,
                                       intlMgr);
    }
    void DrawPopUpMenu(VIObj* object) override {
        ++popUps;
        VI_Handler_Platinum::DrawPopUpMenu(object);
    }
    // Grows in step with justifications, so one index names the same call in both. Nothing clears
    // them between draws, so counts add up over a test.
    std::vector<Rect> titles;
    std::vector<int16_t> justifications;
    int popUps = 0;
};

class PlatinumPopUpsTest : public HandlerTest {
protected:
    // The base set-up comes first. EraseRect fills with the back colour, so RGBBackColor must
    // precede it.
    void SetUp() override {
        HandlerTest::SetUp();
        const Rect all{0, 0, kHeight, kWidth};
        const RGBColor ground{0x8080, 0x8080, 0x8080};
        RGBBackColor(&ground);
        EraseRect(&all);
        ForeColor(blackColor);
        TextFont(3);
        TextSize(9);
    }
    void Draw(int16_t kind, uint8_t type, const Rect& bounds, uint8_t flags, int32_t state) {
        VIObj object;
        Describe(&object, kind, bounds);
        object.fObjectType = type;
        // Replaces whatever flags Describe set, so passing 0 draws the object disabled.
        object.fFlags = flags;
        object.fState = state;
        object.fTitle = fTitle.bytes;
        fHandler.DrawObject(&object, kVIModeActive, false, false);
    }
    PText fTitle{"Menu"};
    RecordingPlatinum fHandler;
};

TEST_F(PlatinumPopUpsTest, APopUpNarrowerThan26HasNoTitle) {
    // 36 - 10 = 26 wide, the narrowest with a title. The title's right edge, 36 - 25 = 11, falls
    // left of its left edge, 14, yet the call is still made and recorded.
    Draw(kVIKindPopUpMenu, kVITypeArrayPopUp, MakeRect(10, 10, 30, 36), kVIFlagEnabled, 0);
    ASSERT_EQ(fHandler.titles.size(), 1u);
    const Rect t = fHandler.titles[0];
    EXPECT_EQ(t.top, 12);
    EXPECT_EQ(t.left, 14);
    EXPECT_EQ(t.bottom, 28);
    EXPECT_EQ(t.right, 36 - 25);
    EXPECT_EQ(fHandler.justifications[0], 8);
    // One pixel narrower, 35 - 10 = 25: the count stays at 1, so no second title was drawn.
    Draw(kVIKindPopUpMenu, kVITypeArrayPopUp, MakeRect(40, 10, 60, 35), kVIFlagEnabled, 0);
    EXPECT_EQ(fHandler.titles.size(), 1u);
}

TEST_F(PlatinumPopUpsTest, ADisabledArrowPartBelow24HasNoSeparator) {
    // 24 wide: the separator at right - 20 from top + 2 to bottom - 2, in 0xAAAA.
    Draw(kVIKindPopUpMenu, kVITypeArrayPopUp, MakeRect(10, 10, 30, 34), 0, 0);
    // The separator's column is 34 - 20 = 14, and its rows 12 to 28 include both ends.
    EXPECT_EQ(Pixel(14, 12), 0xAAAAAAu);
    EXPECT_EQ(Pixel(14, 28), 0xAAAAAAu);
    EXPECT_EQ(Pixel(14, 29), 0x888888u); // the disabled face's round outline
    const Rect all{0, 0, kHeight, kWidth};
    const RGBColor ground{0x8080, 0x8080, 0x8080};
    // Clears the first menu, which overlaps the next one, so that none of its pixels can affect
    // the check.
    RGBBackColor(&ground);
    EraseRect(&all);
    // 23 wide: a separator would fall at 33 - 20 = 13, the column scanned below.
    Draw(kVIKindPopUpMenu, kVITypeArrayPopUp, MakeRect(10, 10, 30, 33), 0, 0);
    for (int16_t v = 12; v <= 28; ++v)
        EXPECT_NE(Pixel(13, v), 0xAAAAAAu) << v;
}

TEST_F(PlatinumPopUpsTest, FacesAreLightAndRaisedOrDarkWhenPressed) {
    Draw(kVIKindPopUpMenu, kVITypeArrayPopUp, MakeRect(10, 10, 30, 110), kVIFlagEnabled, 0);
    EXPECT_EQ(Pixel(60, 10), 0x000000u); // the black round outline
    EXPECT_EQ(Pixel(60, 11), 0xFFFFFFu); // light line at top + 1
    // Bottom and right edges are exclusive: with bottom 30 the outline is row 29 and the dark line
    // row 28.
    EXPECT_EQ(Pixel(60, 28), 0x999999u); // dark line at bottom - 2
    EXPECT_EQ(Pixel(108, 20), 0x999999u);
    EXPECT_EQ(Pixel(80, 20), 0xDDDDDDu);
    const Rect all{0, 0, kHeight, kWidth};
    const RGBColor ground{0x8080, 0x8080, 0x8080};
    RGBBackColor(&ground);
    EraseRect(&all);
    Draw(kVIKindPopUpMenu, kVITypeArrayPopUp, MakeRect(10, 10, 30, 110), kVIFlagEnabled,
         kVIStatePressed);
    // Pressing reverses the bevel: the top line is now darker than the bottom one.
    EXPECT_EQ(Pixel(60, 11), 0x555555u);
    EXPECT_EQ(Pixel(60, 28), 0x777777u);
    EXPECT_EQ(Pixel(80, 20), 0x666666u);
}

TEST_F(PlatinumPopUpsTest, AComboBoxOfType26DrawsAsAPopUp) {
    Draw(kVIKindComboBox, kVITypeArrayPopUp, MakeRect(10, 10, 30, 110), kVIFlagEnabled, 0);
    EXPECT_EQ(fHandler.popUps, 1);
    Draw(kVIKindComboBox, kVITypeComboBox, MakeRect(40, 10, 60, 110), kVIFlagEnabled, 0);
    // Still 1: an ordinary combo box does not go through DrawPopUpMenu.
    EXPECT_EQ(fHandler.popUps, 1);
    // One title from each draw, so index 1 below is the ordinary combo box's.
    ASSERT_EQ(fHandler.titles.size(), 2u);
    // The text part: inset 2, less 27 at the right.
    const Rect t = fHandler.titles[1];
    EXPECT_EQ(t.top, 42);
    EXPECT_EQ(t.left, 12);
    EXPECT_EQ(t.bottom, 58);
    EXPECT_EQ(t.right, 110 - 2 - 27);
    // The arrow part's outline starts at right - 23.
    EXPECT_EQ(Pixel(87, 50), 0x000000u);
}

} // namespace
