/*
 * Checks the conversion between RGB and hue, saturation and lightness, first against fixed values
 * in each direction, then by a round trip over a grid of colours. Components run from 0 to 0xFFFF,
 * and hue is a fraction of a full turn of 65536. The functions return no error, so null arguments
 * are checked by their leaving the other argument alone.
 */
#include <gtest/gtest.h>
#include <kzmac/ColorPicker.h>

#include <cstdlib>

namespace {

// Lightness is the mean of the largest and smallest component: 65535 / 2 is 32767.5, rounded to
// 32768. Hue is rounded to the nearest unit, so two thirds of 65536, 43690.67, becomes 43691.
// Greys get hue and saturation 0.
TEST(ColorPicker, ConvertsRgbToHueSaturationAndLightness) {
    struct Case {
        RGBColor rgb;
        HSLColor hsl;
    } const cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{0xFFFF, 0xFFFF, 0xFFFF}, {0, 0, 0xFFFF}},
        {{0x8888, 0x8888, 0x8888}, {0, 0, 0x8888}},
        // Pure primaries sit at a third of a turn apart, half lightness rounding up.
        {{0xFFFF, 0, 0}, {0, 0xFFFF, 32768}},
        {{0, 0xFFFF, 0}, {21845, 0xFFFF, 32768}},
        {{0, 0, 0xFFFF}, {43691, 0xFFFF, 32768}},
        // Magenta lies just before the full turn; dark red keeps full saturation.
        {{0xFFFF, 0, 0xFFFF}, {54613, 0xFFFF, 32768}},
        {{0x8000, 0, 0}, {0, 0xFFFF, 0x4000}},
    };
    for (const Case& c : cases) {
        // Starts with values that match no case, so a field left unwritten fails.
        HSLColor got{1, 2, 3};
        RGB2HSL(&c.rgb, &got);
        EXPECT_EQ(got.hue, c.hsl.hue) << c.rgb.red << "," << c.rgb.green << "," << c.rgb.blue;
        EXPECT_EQ(got.saturation, c.hsl.saturation) << c.rgb.red << "," << c.rgb.green;
        EXPECT_EQ(got.lightness, c.hsl.lightness) << c.rgb.red << "," << c.rgb.green;
    }
}

// With saturation 0 the hue, here 12345, has no effect. In the light red, 2 * 0x8888 - 0xFFFF
// gives 0x1111 for green and blue.
TEST(ColorPicker, ConvertsHueSaturationAndLightnessToRgb) {
    struct Case {
        HSLColor hsl;
        RGBColor rgb;
    } const cases[] = {
        {{12345, 0, 0x7777}, {0x7777, 0x7777, 0x7777}},
        {{0, 0xFFFF, 32767}, {65534, 0, 0}},
        // Red at the lightness of a light gray: the other components are 2l - 1.
        {{0, 0xFFFF, 0x8888}, {0xFFFF, 0x1111, 0x1111}},
        {{0, 0xFFFF, 0xDDDD}, {0xFFFF, 0xBBBB, 0xBBBB}},
        {{0, 0xFFFF, 0xFFFF}, {0xFFFF, 0xFFFF, 0xFFFF}},
        {{0, 0xFFFF, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        RGBColor got{1, 2, 3};
        HSL2RGB(&c.hsl, &got);
        EXPECT_EQ(got.red, c.rgb.red) << c.hsl.hue << "," << c.hsl.lightness;
        EXPECT_EQ(got.green, c.rgb.green) << c.hsl.hue << "," << c.hsl.lightness;
        EXPECT_EQ(got.blue, c.rgb.blue) << c.hsl.hue << "," << c.hsl.lightness;
    }
}

// Near white or black a saturated colour loses a few units to the rounded saturation.
TEST(ColorPicker, ARoundTripComesBackWithinRounding) {
    // The counters are 32 bits wide because b reaches 0xFFFF exactly; a 16-bit one would wrap and
    // never end the loop. The steps give 14 * 8 * 16 = 1792 colours.
    for (uint32_t r = 0; r <= 0xFFFF; r += 0x1357)
        for (uint32_t g = 0; g <= 0xFFFF; g += 0x2468)
            for (uint32_t b = 0; b <= 0xFFFF; b += 0x1111) {
                const RGBColor in{uint16_t(r), uint16_t(g), uint16_t(b)};
                HSLColor hsl;
                RGBColor out;
                RGB2HSL(&in, &hsl);
                HSL2RGB(&hsl, &out);
                EXPECT_LE(std::abs(int(out.red) - int(in.red)), 8) << r << "," << g << "," << b;
                EXPECT_LE(std::abs(int(out.green) - int(in.green)), 8) << r << "," << g << "," << b;
                EXPECT_LE(std::abs(int(out.blue) - int(in.blue)), 8) << r << "," << g << "," << b;
            }
}

TEST(ColorPicker, NullArgumentsDoNothing) {
    RGBColor rgb{1, 2, 3};
    HSLColor hsl{4, 5, 6};
    RGB2HSL(nullptr, &hsl);
    HSL2RGB(nullptr, &rgb);
    RGB2HSL(&rgb, nullptr);
    HSL2RGB(&hsl, nullptr);
    EXPECT_EQ(rgb.red, 1);
    EXPECT_EQ(hsl.hue, 4);
}

} // namespace
