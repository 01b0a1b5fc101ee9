/*
 * Draws and measures styled text boxes through the two shared frames, in an offscreen world 200
 * pixels wide and 80 high. Without a painter the text takes the font, size and face of the current
 * port, so a test sets these with Reset before it draws. Each call picks a frame, makes it current
 * and leaves its text and options there, which is why the checks read the current frame straight
 * after a call. Other checks look at the world's pixels or compare it with a stored PNG. The
 * fixture sets up string conversion before any text is built, and takes the frames down first.
 */
#include <gtest/gtest.h>
#include <kzmac/Fonts.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Bytes.h"
#include "CharsetTestSupport.h"
#include "TempFolder.h"
#include "ToolboxText.h"
#include "drawing/painters/ScreenPainters.h"
#include "textedit/TextBoxFrames.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/IntlStringServices.h"
#include "toolbox/system/VIntlManagerRoot.h"

namespace {

using kztest::Text;

const std::string kFixtures = std::string(KZ_FIXTURES_DIR) + "/textedit/";

constexpr int16_t kWidth = 200;
constexpr int16_t kHeight = 80;

// Builds the Pascal string that GetFNum takes: the length byte first, then the characters without
// a terminator. "Geneva" gives 6 in byte 0 and its letters in bytes 1 to 6. A name must stay
// within 255 characters, since the length has one byte. An unknown font answers 0.
int16_t FontNumber(const char* name) {
    Str255 pascal = {0};
    pascal[0] = static_cast<unsigned char>(std::strlen(name));
    std::memcpy(pascal + 1, name, pascal[0]);
    int16_t number = 0;
    GetFNum(pascal, &number);
    return number;
}

// Sizes the buffer from the text's length in UTF-16 units before the copy. An empty text skips the
// copy and gives an empty string.
std::u16string FrameText(VFrameTextEdit& frame) {
    VText text;
    frame.GetText(text, 0, -1);
    std::u16string units(static_cast<size_t>(text.GetLength()), u'\0');
    if (!units.empty())
        text.ToUniBlock(reinterpret_cast<UniChar*>(units.data()), 0, text.GetLength(), nullptr);
    return units;
}

// Strings convert through a default manager of the Mac set, as in the application.
class TextBoxTest : public kzcharset::CharsetTest {
protected:
    // The order matters: the default manager and the string services come before the frames and
    // any Text call, and the world has to exist before Reset can make it current.
    void SetUp() override {
        kzcharset::CharsetTest::SetUp();
        gDefaultIntlMgr = Manager(ConverterFromResources(0), 1033);
        SetStringServices(&fServices);
        VTextEngine::ResetProcessState();
        kzplat::SetBoxGlyphs(true);
        CreateTextBoxFrames();
        // A Rect lists top, left, bottom, right, so height comes before width here. The VRect
        // values in the tests list left, top, width, height instead.
        const Rect bounds{0, 0, kHeight, kWidth};
        ASSERT_EQ(NewGWorld(&fWorld, 32, &bounds, nullptr, nullptr, 0), noErr);
        Reset(FontNumber("Geneva"), 12);
    }
    // Runs even when an assertion ended SetUp early, so the world may still be null. The frames go
    // while the world and the conversion services still exist. The services pointer is cleared
    // because fServices is a member and dies with the fixture.
    void TearDown() override {
        DeleteTextBoxFrames();
        if (fWorld) DisposeGWorld(fWorld);
        kzplat::SetBoxGlyphs(false);
        VTextEngine::ResetProcessState();
        SetStringServices(nullptr);
        gDefaultIntlMgr = nullptr;
        kzcharset::CharsetTest::TearDown();
    }
    // The world white and current, with the font, size and face given.
    void Reset(int16_t font, int16_t size, Style face = 0) {
        SetGWorld(fWorld, nullptr);
        ForeColor(blackColor);
        const Rect all{0, 0, kHeight, kWidth};
        EraseRect(&all);
        TextFont(font);
        TextSize(size);
        TextFace(face);
    }
    // Whitens the world but keeps the port's font, size and face, so a second drawing can be
    // compared with the first under the same settings.
    void Erase() {
        SetGWorld(fWorld, nullptr);
        const Rect all{0, 0, kHeight, kWidth};
        EraseRect(&all);
    }
    // Row by row from the top, so the pixel at (h, v) has index v * 200 + h: (5, 2) is entry 405
    // of 16000.
    std::vector<uint32_t> Pixels() {
        std::vector<uint32_t> pixels;
        for (int16_t v = 0; v < kHeight; ++v)
            for (int16_t h = 0; h < kWidth; ++h)
                pixels.push_back(kzplat::PortPixel(fWorld, h, v));
        return pixels;
    }
    bool Blank() {
        for (uint32_t p : Pixels())
            if (p != 0xFFFFFF) return false;
        return true;
    }
    // The first row holding ink, -1 when none.
    int FirstInkRow() {
        // The outer loop goes down the rows, so the first pixel that is not pure white settles the
        // answer, wherever it lies in its row.
        for (int16_t v = 0; v < kHeight; ++v)
            for (int16_t h = 0; h < kWidth; ++h)
                if (kzplat::PortPixel(fWorld, h, v) != 0xFFFFFF) return v;
        return -1;
    }
    // Measures the font of the current port, so the result holds until the next Reset with another
    // font or size.
    int32_t LineHeight() {
        FontInfo info = {};
        GetFontInfo(&info);
        return info.ascent + info.descent + info.leading;
    }
    // Compares the world with the golden of that name (KZ_GOLDEN_DIR writes it anew).
    void ExpectGolden(const std::string& name) {
        // Compares the bytes of the PNG files, not decoded pixels, so a change in how the image is
        // encoded fails as well. The new file is written before the comparison: with KZ_GOLDEN_DIR
        // naming the fixture folder itself, the test then compares the image with its own fresh
        // copy.
        kztest::TempFolder folder("kztextbox");
        const std::string path = folder.Path(name + ".png");
        ASSERT_EQ(kzplat::WritePortPNG(fWorld, path.c_str()), noErr);
        if (const char* out = std::getenv("KZ_GOLDEN_DIR"))
            kztest::WriteFileBytes(std::string(out) + "/" + name + ".png",
                                   kztest::ReadFileBytes(path));
        EXPECT_EQ(kztest::ReadFileBytes(path), kztest::ReadFileBytes(kFixtures + name + ".png"))
            << name;
    }

    GWorldPtr fWorld = nullptr;
    // The function given to the services answers null for each request, so the conversions here
    // rest on gDefaultIntlMgr.
    VIntlStringServices fServices{[](int32_t) -> VIntlMgr* { return nullptr; }};
};

TEST_F(TextBoxTest, UpToOneAndAHalfLinesTheSingleLineFrameTallerTheMultiLine) {
    // Integer division rounds down: a line of 15 pixels gives 45 / 2 = 22, so a box of 22 still
    // takes the single-line frame and one of 23 the multi-line frame.
    const int32_t limit = LineHeight() * 3 / 2;
    struct Row {
        int32_t height;
        bool singleLine;
        VFrameTextEdit* expected;
    };
    // The rows stand on the limit, one pixel above it and below it. The last sets the single-line
    // flag at a height of 60, so that the flag decides and not the height.
    const Row rows[] = {
        {limit, false, TextBoxFrames().singleLine},
        {limit + 1, false, TextBoxFrames().multiLine},
        {limit - 5, false, TextBoxFrames().singleLine},
        {60, true, TextBoxFrames().singleLine},
    };
    for (const Row& row : rows) {
        DrawStyledTextBox(nullptr, Text("abc"), kTextBoxLeft, 0, VRect(0, 0, 100, row.height),
                          false, false, row.singleLine, nullptr, false);
        EXPECT_EQ(TextBoxFrames().current, row.expected) << row.height;
        int32_t width = 0, height = 0;
        // Measuring has to settle on the same frame as drawing, or a box would be measured without
        // wrapping and drawn with it, or the reverse.
        MeasureStyledTextBox(nullptr, Text("abc"), kTextBoxLeft, VRect(0, 0, 100, row.height),
                             false, &width, &height, row.singleLine, false);
        EXPECT_EQ(TextBoxFrames().current, row.expected) << row.height;
    }
    // The multi-line frame wraps; its text is what was drawn last.
    EXPECT_EQ(TextBoxFrames().multiLine->GetOption(kTextEditWordWrap), 1);
    EXPECT_EQ(TextBoxFrames().singleLine->GetOption(kTextEditWordWrap), 0);
    EXPECT_EQ(FrameText(*TextBoxFrames().singleLine), u"abc");
}

TEST_F(TextBoxTest, JustificationCodesMapToTheFramesAlignment) {
    struct Row {
        int32_t justification;
        int32_t alignment;
    };
    // The 9 is none of the three named codes and stands for any unknown value, which falls back to
    // the default alignment.
    const Row rows[] = {{kTextBoxLeft, kAlignLeft},
                        {kTextBoxCentred, kAlignCentred},
                        {kTextBoxRight, kAlignRight},
                        {9, kAlignDefault}};
    for (const Row& row : rows) {
        DrawStyledTextBox(nullptr, Text("abc"), row.justification, 0, VRect(0, 0, 100, 15), false,
                          false, false, nullptr, false);
        EXPECT_EQ(TextBoxFrames().current->GetAlignment(), row.alignment) << row.justification;
    }
}

TEST_F(TextBoxTest, AFontOneHundredTwoTitleDrawsInBullets) {
    kzplat::SetBoxGlyphs(false); // the outline font: a bullet and a letter differ
    Reset(kPasswordFontNumber, 12);
    const VRect box(4, 4, 150, 20);
    DrawStyledTextBox(nullptr, Text("secret"), kTextBoxLeft, 0, box, false, false, false, nullptr,
                      false);
    EXPECT_EQ(TextBoxFrames().current->GetOption(kTextEditPassword), 1);
    const std::vector<uint32_t> bullets = Pixels();
    EXPECT_FALSE(Blank());
    Erase();
    // Both words have six letters, so their rows of bullets must match pixel for pixel. A word of
    // another length would give a different row.
    DrawStyledTextBox(nullptr, Text("qwerty"), kTextBoxLeft, 0, box, false, false, false, nullptr,
                      false);
    EXPECT_EQ(Pixels(), bullets);
    // The same title in another font is in the clear, and the password option goes.
    Reset(0, 12);
    DrawStyledTextBox(nullptr, Text("secret"), kTextBoxLeft, 0, box, false, false, false, nullptr,
                      false);
    // The frame is shared by successive boxes, so a password option left on would turn the next
    // ordinary title into bullets.
    EXPECT_EQ(TextBoxFrames().current->GetOption(kTextEditPassword), 0);
    EXPECT_NE(Pixels(), bullets);
}

TEST_F(TextBoxTest, FitShortensToTheLongestPrefixThatFitsBeforeTheDots) {
    const VText text = Text("abcdefghijklmnopqrstuvwxyz");
    int32_t dotsWidth = 0, height = 0;
    // Measured in a wide box with fitting off, to get the natural width of the dots in the current
    // font.
    MeasureStyledTextBox(nullptr, Text("..."), kTextBoxLeft, VRect(0, 0, 500, 15), false,
                         &dotsWidth, &height, false, false);
    ASSERT_GT(dotsWidth, 0);
    // Each pass expects dots, so the 26 letters must be wider than every box tried here. The step
    // of 3 moves the cut through the alphabet without trying each width.
    for (int32_t boxWidth = dotsWidth + 1; boxWidth < 200; boxWidth += 3) {
        int32_t width = 0;
        MeasureStyledTextBox(nullptr, text, kTextBoxLeft, VRect(0, 0, boxWidth, 15), true, &width,
                             &height, false, false);
        const std::u16string shown = FrameText(*TextBoxFrames().current);
        // One kept character and three dots make 4 the least length. Stopping here also keeps the
        // subtractions of 3 below from wrapping round on a shorter string.
        ASSERT_GE(shown.size(), 4u) << boxWidth;
        ASSERT_EQ(shown.substr(shown.size() - 3), u"...") << boxWidth;
        // A shown text of "abcde..." has 8 units, so the prefix is 5.
        const size_t prefix = shown.size() - 3;
        EXPECT_EQ(std::u16string(u"abcdefghijklmnopqrstuvwxyz").substr(0, prefix),
                  shown.substr(0, prefix));
        // It fits, unless no character at all would: then one is kept.
        if (prefix > 1) {
            EXPECT_LE(width, boxWidth) << boxWidth;
        }
        // One character more would not.
        std::string longer = std::string("abcdefghijklmnopqrstuvwxyz").substr(0, prefix + 1);
        // With a prefix of 5 this measures "abcdef..." at its natural width. It must exceed the
        // box; together with the check above, that pins the cut to the longest prefix that fits.
        int32_t longerWidth = 0;
        MeasureStyledTextBox(nullptr, Text(longer + "..."), kTextBoxLeft, VRect(0, 0, 500, 15),
                             false, &longerWidth, &height, false, false);
        EXPECT_GT(longerWidth, boxWidth) << boxWidth;
    }
    // A text that fits stays as it is.
    int32_t width = 0;
    MeasureStyledTextBox(nullptr, Text("abc"), kTextBoxLeft, VRect(0, 0, 190, 15), true, &width,
                         &height, false, false);
    EXPECT_EQ(FrameText(*TextBoxFrames().current), u"abc");
}

TEST_F(TextBoxTest, ABoxNarrowerThanTheDotsKeepsOneCharacter) {
    int32_t width = 0, height = 0;
    // Fitting never cuts down to bare dots: the first character stays even when the result is
    // wider than the box.
    MeasureStyledTextBox(nullptr, Text("abcdef"), kTextBoxLeft, VRect(0, 0, 5, 15), true, &width,
                         &height, false, false);
    EXPECT_EQ(FrameText(*TextBoxFrames().current), u"a...");
}

TEST_F(TextBoxTest, SizeZeroDrawsAtTwelvePoints) {
    const VRect box(4, 4, 150, 20);
    DrawStyledTextBox(nullptr, Text("Sized"), kTextBoxLeft, 0, box, false, false, false, nullptr,
                      false);
    const std::vector<uint32_t> twelve = Pixels();
    Reset(FontNumber("Geneva"), 0);
    DrawStyledTextBox(nullptr, Text("Sized"), kTextBoxLeft, 0, box, false, false, false, nullptr,
                      false);
    EXPECT_EQ(Pixels(), twelve);
    // A third size shows that the comparison can fail: were the port's size ignored, all three
    // drawings would be equal.
    Reset(FontNumber("Geneva"), 18);
    DrawStyledTextBox(nullptr, Text("Sized"), kTextBoxLeft, 0, box, false, false, false, nullptr,
                      false);
    EXPECT_NE(Pixels(), twelve);
}

TEST_F(TextBoxTest, VerticalPlacementMovesTheTextDown) {
    // Box glyphs of 9 points are 11 pixels high.
    Reset(FontNumber("Geneva"), 9);
    int32_t width = 0, textHeight = 0;
    MeasureStyledTextBox(nullptr, Text("Place"), kTextBoxLeft, VRect(0, 10, 150, 40), false, &width,
                         &textHeight, false, false);
    // The shifts below are worked out from this height. The box leaves 40 - 11 = 29 pixels: the
    // bottom placement moves by 29, the centred one by 29 / 2 = 14, plus 1. The code 7 is unknown
    // and behaves like 0, at the top.
    ASSERT_EQ(textHeight, 11);
    struct Row {
        int32_t placement;
        int shift;
    };
    // Centred: half the difference plus 1, 11 pixels in 40 landing 15 below the top (as 12
    // would); bottom: the whole difference.
    const Row rows[] = {{0, 0}, {7, 0}, {kTextBoxPlaceCentred, 15}, {kTextBoxPlaceBottom, 29}};
    Erase();
    DrawStyledTextBox(nullptr, Text("Place"), kTextBoxLeft, 0, VRect(0, 10, 150, 40), false, false,
                      false, nullptr, false);
    // Taken from a drawing at placement 0, not assumed to be 10, because the ink may start below
    // the top of the line. The rows then check shifts relative to it.
    const int top = FirstInkRow();
    ASSERT_GE(top, 10);
    for (const Row& row : rows) {
        Erase();
        DrawStyledTextBox(nullptr, Text("Place"), kTextBoxLeft, row.placement,
                          VRect(0, 10, 150, 40), false, false, false, nullptr, false);
        EXPECT_EQ(FirstInkRow(), top + row.shift) << row.placement;
    }
}

TEST_F(TextBoxTest, NothingIsDrawnOrMeasuredWithoutTheFrames) {
    DeleteTextBoxFrames();
    DrawStyledTextBox(nullptr, Text("abc"), kTextBoxLeft, 0, VRect(0, 0, 100, 20), false, false,
                      false, nullptr, false);
    EXPECT_TRUE(Blank());
    // No measurement gives -7, so finding it again proves the outputs were left untouched. A
    // caller has to set them beforehand if the frames may be gone.
    int32_t width = -7, height = -7;
    MeasureStyledTextBox(nullptr, Text("abc"), kTextBoxLeft, VRect(0, 0, 100, 20), false, &width,
                         &height, false, false);
    EXPECT_EQ(width, -7);
    EXPECT_EQ(height, -7);
    EXPECT_EQ(TextBoxFrames().current, nullptr);
}

// The painter's settings must win over those of the fixture's port, which SetUp left at Geneva 12,
// plain and black.
TEST_F(TextBoxTest, APainterGivesItsFontSizeFaceAndColour) {
    VOffscreenPainter painter(kWidth, kHeight, 32);
    ASSERT_NE(painter.GetWorld(), nullptr);
    painter.SetFontName(Text("Monaco"));
    painter.SetFontSize(12);
    painter.SetBold(true);
    painter.SetTextColorRGB(0xFF, 0, 0);
    DrawStyledTextBox(&painter, Text("Red"), kTextBoxLeft, 0, VRect(4, 4, 150, 20), false, false,
                      false, nullptr, false);
    VTextEngine* engine = TextBoxFrames().current->GetTextEngine();
    Str255 name = {0};
    ASSERT_EQ(engine->GetFont(name, nullptr, nullptr), noErr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]), "Monaco");
    // The engine's colour holds red in its low byte, whereas PortPixel below gives red in the high
    // one: the same red is 0x0000FF here and 0xFF0000 there.
    EXPECT_EQ(engine->GetColor(), 0x0000FFu);
    int16_t bold = 0;
    EXPECT_EQ(TextBoxFrames().current->GetBold(&bold, kTextEditScopeSelection), 0);
    EXPECT_EQ(bold, 1);
    // Drawn into the painter's world, in red.
    bool red = false;
    // One pixel of exact red is enough and ends both loops, so blended pixels at the edges of
    // letters do no harm.
    for (int16_t v = 0; v < kHeight && !red; ++v)
        for (int16_t h = 0; h < kWidth && !red; ++h)
            red =
                kzplat::PortPixel(reinterpret_cast<CGrafPtr>(painter.GetWorld()), h, v) == 0xFF0000;
    EXPECT_TRUE(red);
    EXPECT_TRUE(Blank()); // not into the current port
}

// No single-line flag is set and the box is 60 high, so the height alone selects the wrapping
// frame.
TEST_F(TextBoxTest, AMultiLineBoxMatchesItsGolden) {
    DrawStyledTextBox(nullptr, Text("The quick brown fox jumps over the lazy dog"), kTextBoxCentred,
                      0, VRect(10, 6, 120, 60), false, false, false, nullptr, false);
    EXPECT_EQ(TextBoxFrames().current, TextBoxFrames().multiLine);
    ExpectGolden("text-box-multi-line");
}

// Combines fitting, centred placement and the single-line flag, so a change in any of them shows
// up in one image.
TEST_F(TextBoxTest, AFittedLineMatchesItsGolden) {
    DrawStyledTextBox(nullptr, Text("A title much too long for its box"), kTextBoxLeft,
                      kTextBoxPlaceCentred, VRect(10, 30, 120, 18), true, false, true, nullptr,
                      false);
    EXPECT_EQ(TextBoxFrames().current, TextBoxFrames().singleLine);
    ExpectGolden("text-box-fitted-line");
}

} // namespace
