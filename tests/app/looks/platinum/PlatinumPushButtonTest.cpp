// Platinum push buttons: the default ring's segments, the raised and pressed bevels, a disabled
// default button's flat ring, and the title's colours, pixel by pixel from the drawing rules.
#include <algorithm>
#include <iterator>
#include <vector>

#include "../core/HandlerTestSupport.h"
#include "looks/platinum/VI_Handler_Platinum.h"

namespace {

using namespace kzlooktest;

constexpr uint32_t kGround = 0x808080;

class PlatinumPushButtonTest : public HandlerTest {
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
    // The button at (30, 30, 50, 90); its default ring's rectangle is (27, 27, 53, 93).
    void Draw(uint8_t flags, int32_t state, const char* title) {
        PText text(title);
        VIObj button;
        Describe(&button, kVIKindPushButton, MakeRect(30, 30, 50, 90));
        button.fObjectType = kVITypePushButton;
        button.fFlags = flags;
        button.fState = state;
        button.fTitle = text.bytes;
        fHandler.DrawObject(&button, kVIModeActive, false, false);
    }
    struct Expect {
        int16_t h, v;
        uint32_t colour;
    };
    void Check(const Expect* cases, size_t count) {
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(Pixel(cases[i].h, cases[i].v), cases[i].colour)
                << "at " << cases[i].h << "," << cases[i].v;
    }
    // The colours found in the title's area, apart from the face.
    std::vector<uint32_t> TitleColours(uint32_t face) const {
        std::vector<uint32_t> found;
        for (int16_t v = 33; v < 47; ++v)
            for (int16_t h = 34; h < 86; ++h) {
                const uint32_t p = Pixel(h, v);
                if (p != face && std::find(found.begin(), found.end(), p) == found.end())
                    found.push_back(p);
            }
        return found;
    }

    VI_Handler_Platinum fHandler;
};

TEST_F(PlatinumPushButtonTest, AnEnabledDefaultButtonHasTheShadedRingAndTheRaisedBevel) {
    Draw(kVIFlagEnabled | kVIFlagDefaultButton, kVIStateNormal, "");
    const Expect ring[] = {
        // The black round ring on (27, 27, 53, 93).
        {60, 27, 0x000000},
        {60, 52, 0x000000},
        {27, 40, 0x000000},
        {92, 40, 0x000000},
        // 0xDDDD along T + 1 and L + 1; 0xAAAA along T + 2, L + 2, Rt - 3 and B - 3.
        {60, 28, 0xDDDDDD},
        {28, 40, 0xDDDDDD},
        {60, 29, 0xAAAAAA},
        {29, 40, 0xAAAAAA},
        {90, 40, 0xAAAAAA},
        {60, 50, 0xAAAAAA},
        // 0x7777 along B - 2 and Rt - 2; the 0x9999 dots at (L + 3, B - 2) and (Rt - 2, T + 3).
        {60, 51, 0x777777},
        {91, 40, 0x777777},
        {30, 51, 0x999999},
        {91, 30, 0x999999},
    };
    Check(ring, std::size(ring));
    const Expect button[] = {
        // The black outline on the button's rectangle and the 0xDDDD face.
        {60, 30, 0x000000},
        {60, 49, 0x000000},
        {30, 40, 0x000000},
        {89, 40, 0x000000},
        {60, 31, 0xDDDDDD},
        {60, 40, 0xDDDDDD},
        // The raised bevel: white along T + 2 and L + 2, 0x7777 along B - 2 and Rt - 2, 0xAAAA
        // along B - 3 and Rt - 3, and the corner dots.
        {60, 32, 0xFFFFFF},
        {32, 40, 0xFFFFFF},
        {60, 48, 0x777777},
        {88, 40, 0x777777},
        {60, 47, 0xAAAAAA},
        {87, 40, 0xAAAAAA},
        {32, 31, 0xBBBBBB},
        {31, 32, 0xBBBBBB},
        {87, 31, 0xBBBBBB},
        {88, 32, 0xAAAAAA},
        {32, 48, 0xAAAAAA},
        {31, 47, 0xAAAAAA},
        {86, 46, 0xAAAAAA},
        {87, 47, 0x777777},
    };
    Check(button, std::size(button));
    EXPECT_EQ(Pixel(26, 40), kGround);
    EXPECT_EQ(Pixel(93, 40), kGround);
}

TEST_F(PlatinumPushButtonTest, APressedButtonHasADarkFaceAWhiteTitleAndThePressedBevel) {
    Draw(kVIFlagEnabled, kVIStatePressed, "WW");
    const Expect pressed[] = {
        {60, 31, 0x444444},
        {31, 40, 0x444444},
        {32, 32, 0x444444},
        {60, 32, 0x555555},
        {32, 40, 0x555555},
        {33, 33, 0x555555},
        {32, 48, 0x777777},
        {60, 48, 0x999999},
        {88, 40, 0x999999},
        {87, 47, 0x999999},
        {60, 47, 0x777777},
        {87, 40, 0x777777},
        {86, 46, 0x777777},
        {88, 32, 0x777777},
        // No default ring without the flag.
        {60, 28, kGround},
        {60, 29, kGround},
    };
    Check(pressed, std::size(pressed));
    const std::vector<uint32_t> title = TitleColours(0x666666);
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0], 0xFFFFFFu);
}

TEST_F(PlatinumPushButtonTest, ADisabledDefaultButtonHasAFlatRingNoBevelAndAGrayTitle) {
    Draw(kVIFlagDefaultButton, kVIStateNormal, "WW");
    const Expect flat[] = {
        // The 4-pixel 0xBBBB ring with a 1-pixel 0x8888 line on its outer edge; the outline
        // 0x8888 on the button.
        {60, 27, 0x888888},
        {60, 28, 0xBBBBBB},
        {60, 29, 0xBBBBBB},
        {60, 30, 0x888888},
        {27, 40, 0x888888},
        {28, 40, 0xBBBBBB},
        {29, 40, 0xBBBBBB},
        {30, 40, 0x888888},
        {92, 40, 0x888888},
        {89, 40, 0x888888},
        {60, 52, 0x888888},
        {60, 49, 0x888888},
        // No bevel: the face reaches the outline.
        {60, 31, 0xDDDDDD},
        {40, 32, 0xDDDDDD},
        {32, 40, 0xDDDDDD},
        {60, 48, 0xDDDDDD},
        {88, 40, 0xDDDDDD},
    };
    Check(flat, std::size(flat));
    const std::vector<uint32_t> title = TitleColours(0xDDDDDD);
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0], 0x999999u);
}

} // namespace
