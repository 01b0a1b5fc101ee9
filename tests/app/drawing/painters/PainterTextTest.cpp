// The painter's text: runs at the text pen, the character sets, measuring with its conversion
// blocks, and the plain and themed text boxes.
#include <kzmac/Test.h>

#include <string>
#include <vector>

#include "PainterTestSupport.h"
#include "drawing/painters/ScreenPainters.h"
#include "toolbox/core/VByteString.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/VIntlMgr.h"

namespace {

using namespace kzpaint;

// A kanji that the two-byte table writes as 0x88 0x9F.
constexpr UniChar kTwoByteChar = 0x4E9C;

class PainterTextTest : public PainterTest {
protected:
    std::vector<std::string> Log() const { return kzplat::PortLog(fPort); }
    std::vector<std::string> TextLines() const {
        std::vector<std::string> lines;
        for (const std::string& line : Log())
            if (line.rfind("DrawText", 0) == 0) lines.push_back(line);
        return lines;
    }
    // Whether some pixel of the rectangle has the colour.
    bool Any(int16_t left, int16_t top, int16_t right, int16_t bottom, uint32_t color) const {
        for (int16_t y = top; y < bottom; ++y)
            for (int16_t x = left; x < right; ++x)
                if (Pixel(x, y) == color) return true;
        return false;
    }
};

TEST_F(PainterTextTest, RunsContinueTheLineUntilThePenIsSet) {
    VPainter painter(fPort, true);
    painter.SetFontSize(12);
    painter.PushOffset(2, 3);
    painter.SetTextPen(10, 20);
    kzplat::RecordPort(fPort, true);
    painter.DrawText("ab", 2, kRunMac);
    painter.DrawText("cd", 2, kRunMac);
    double h = 0, v = 0;
    painter.GetTextPen(&h, &v);
    EXPECT_EQ(h, 10 + 4 * 8);
    EXPECT_EQ(v, 20);
    painter.SetTextPen(0.9, 40.9);
    painter.DrawText("e", 1, kRunMac);
    const std::vector<std::string> lines = TextLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("DrawText \"ab\" at 12,23 ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("DrawText \"cd\" at 28,23 ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("DrawText \"e\" at 2,43 ", 0), 0u) << lines[2];
    EXPECT_NE(lines[0].find("size 12"), std::string::npos) << lines[0];
}

TEST_F(PainterTextTest, AnsiMacAndUnicodeRunsDrawTheSameBytes) {
    VPainter painter(fPort, true);
    kzplat::RecordPort(fPort, true);
    const uint8_t mac[] = {'C', 'a', 'f', 0x8E};  // é in the Mac set
    const uint8_t ansi[] = {'C', 'a', 'f', 0xE9}; // é in ANSI
    const UniChar uni[] = {'C', 'a', 'f', 0x00E9};
    painter.SetTextPen(0, 20);
    painter.DrawText(mac, 4, kRunMac);
    painter.SetTextPen(0, 20);
    painter.DrawText(ansi, 4, kRunAnsi);
    painter.SetTextPen(0, 20);
    painter.DrawText(uni, 4, kRunUnicode);
    const std::vector<std::string> lines = TextLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], lines[1]);
    EXPECT_EQ(lines[0], lines[2]);
    EXPECT_EQ(painter.MeasureText(mac, 4, kRunMac), painter.MeasureText(ansi, 4, kRunAnsi));
    EXPECT_EQ(painter.MeasureText(mac, 4, kRunMac), painter.MeasureText(uni, 4, kRunUnicode));
}

TEST_F(PainterTextTest, MeasuringAndMetricsFollowTheFont) {
    VPainter painter(fPort, true);
    struct Case {
        double size;
        bool bold;
        float advance;
        int16_t ascent, lineHeight;
    } const cases[] = {{9, false, 6, 9, 11}, {12, false, 8, 12, 15}, {12, true, 9, 12, 15}};
    for (const Case& c : cases) {
        painter.SetFontSize(c.size);
        painter.SetBold(c.bold);
        EXPECT_EQ(painter.MeasureText("abc", 3, kRunMac), 3 * c.advance) << c.size;
        EXPECT_EQ(painter.MeasureChar('x', kRunMac), c.advance) << c.size;
        EXPECT_EQ(painter.GetCharWidth('x'), c.advance) << c.size;
        EXPECT_EQ(painter.GetFontAscent(), c.ascent) << c.size;
        EXPECT_EQ(painter.GetLineHeight(), c.lineHeight) << c.size;
        EXPECT_FALSE(painter.GetFontFlag());
        VStr<80> s;
        s.FromMacCString("abcd");
        EXPECT_EQ(painter.MeasureString(s), 4 * c.advance) << c.size;
    }
    EXPECT_EQ(painter.MeasureText("abc", 0, kRunMac), 0);
    EXPECT_EQ(painter.MeasureText("abc", -5, kRunMac), 0);
    EXPECT_EQ(painter.MeasureText(nullptr, 5, kRunMac), 0);
}

// A long UTF-16 run is measured through a block of two bytes a character, freed afterwards;
// without the block the width is 0 and nothing is left behind.
TEST_F(PainterTextTest, LongRunsTakeAndFreeTheirConversionBlock) {
    VPainter painter(fPort, true);
    painter.SetFontSize(12);
    std::vector<UniChar> run(200, 'a');
    ASSERT_GT(painter.GetFontAscent(), 0); // the font buffer is had
    painter.EraseRect(0, 0, 1, 1);         // and the port's pixels
    const size_t before = kzplat::ArenaBytesInUse();
    kzplat::SetMemoryBudget(before + 399);
    EXPECT_EQ(painter.MeasureText(run.data(), 200, kRunUnicode), 0);
    kzplat::SetMemoryBudget(before + 400);
    EXPECT_EQ(painter.MeasureText(run.data(), 200, kRunUnicode), 200 * 8);
    kzplat::SetMemoryBudget(0);
    EXPECT_EQ(kzplat::ArenaBytesInUse(), before);
    // 127 characters fit the local buffer: no block.
    kzplat::FailStep(kzplat::StepKind::Allocation, 1);
    EXPECT_EQ(painter.MeasureText(run.data(), 127, kRunUnicode), 127 * 8);
    EXPECT_EQ(painter.MeasureText(run.data(), 128, kRunUnicode), 0);
    // Drawing a long run without its block draws nothing and leaves the pen.
    std::vector<UniChar> longRun(1500, 'a');
    painter.SetTextPen(0, 20);
    kzplat::RecordPort(fPort, true);
    kzplat::FailStep(kzplat::StepKind::Allocation, 1);
    painter.DrawText(longRun.data(), 1500, kRunUnicode);
    kzplat::FailStep(kzplat::StepKind::Allocation, 0);
    EXPECT_TRUE(TextLines().empty());
    double h = -1, v = -1;
    painter.GetTextPen(&h, &v);
    EXPECT_EQ(h, 0);
    painter.DrawText(longRun.data(), 1500, kRunUnicode);
    EXPECT_EQ(TextLines().size(), 1u);
    EXPECT_EQ(kzplat::ArenaBytesInUse(), before);
}

// A plain text box keeps what lies under it: nothing is erased around or between the
// characters.
TEST_F(PainterTextTest, APlainTextBoxKeepsItsColouredBackground) {
    VPainter painter(fPort, true);
    painter.SetFontSize(12);
    painter.SetFillColor(kRed);
    painter.PaintRect(0, 0, 100, 60);
    VStr<80> text;
    text.FromMacCString("ab cd ef");
    painter.DrawTextBox(text, 0, 0, 10, 10, 80, 45, false);
    EXPECT_TRUE(Any(10, 10, 90, 55, kBlackPixel));
    EXPECT_FALSE(Any(10, 10, 90, 55, kWhitePixel));
    EXPECT_TRUE(Any(10, 10, 90, 55, kRedPixel));
    EXPECT_EQ(GetPortGrafProcs(fPort), nullptr); // the port's procedures are put back
}

TEST_F(PainterTextTest, PlainTextBoxesArePlacedByTheirEstimatedHeight) {
    VPainter painter(fPort, true);
    painter.SetFontSize(12); // advance 8, ascent 12, line height 15
    struct Case {
        const char* name;
        const char* text;
        int32_t hAlign, vAlign, width, height;
        std::string firstLine;
    } const cases[] = {
        // One line in a box three lines high, centred: its line is the middle one.
        {"centred", "abc", 0, 1, 100, 45, "DrawText \"abc\" at 10,42 "},
        {"top", "abc", 0, 0, 100, 45, "DrawText \"abc\" at 10,27 "},
        {"bottom", "abc", 0, 2, 100, 45, "DrawText \"abc\" at 10,57 "},
        {"right", "abc", 2, 0, 100, 45, "DrawText \"abc\" at 86,27 "},
        {"middle", "abc", 1, 0, 100, 45, "DrawText \"abc\" at 48,27 "},
        // Twice as wide as the box, in a box more than two lines high: three lines estimated.
        {"twice", "aaaa bbbb", 0, 1, 36, 50, "DrawText \"aaaa\" at 10,29 "},
        // Limited to the box's height.
        {"limited", "aaaa bbbb", 0, 1, 36, 31, "DrawText \"aaaa\" at 10,27 "},
    };
    for (const Case& c : cases) {
        kzplat::RecordPort(fPort, true);
        VStr<80> text;
        text.FromMacCString(c.text);
        painter.DrawTextBox(text, c.hAlign, c.vAlign, 10, 15, c.width, c.height, false);
        const std::vector<std::string> lines = TextLines();
        ASSERT_FALSE(lines.empty()) << c.name;
        EXPECT_EQ(lines[0].rfind(c.firstLine, 0), 0u) << c.name << ": " << lines[0];
    }
}

TEST_F(PainterTextTest, ThemedTextBoxesPutTheTextTopByTheAlignment) {
    VPainter painter(fPort, true);
    painter.SetFontSize(12);
    // The theme measures the port's font: th 15, ascent 12.
    struct Case {
        int32_t vAlign, top;
    } const cases[] = {
        {0, 15}, {1, 15 + (45 - 15) / 2}, {3, 15 + (45 - 15) / 2}, {2, 15 + 45 - 15}};
    for (const Case& c : cases) {
        kzplat::RecordPort(fPort, true);
        VStr<80> text;
        text.FromMacCString("abc");
        painter.DrawTextBox(text, 0, c.vAlign, 10, 15, 100, 45, true);
        const std::vector<std::string> lines = TextLines();
        ASSERT_EQ(lines.size(), 1u) << c.vAlign;
        EXPECT_EQ(lines[0].rfind("DrawText \"abc\" at 10," + std::to_string(c.top + 12) + " ", 0),
                  0u)
            << c.vAlign << ": " << lines[0];
    }
    // Across, the box itself is placed: centred by (width - tw) / 2 rounding down, or flush
    // right, and the text starts at its left.
    struct Across {
        int32_t hAlign;
        const char* line;
    } const across[] = {{0, "DrawText \"abc\" at 10,27 "},
                        {1, "DrawText \"abc\" at 48,27 "},
                        {3, "DrawText \"abc\" at 48,27 "},
                        {2, "DrawText \"abc\" at 87,27 "}};
    for (const Across& a : across) {
        kzplat::RecordPort(fPort, true);
        VStr<80> text;
        text.FromMacCString("abc");
        painter.DrawTextBox(text, a.hAlign, 0, 10, 15, 101, 45, true);
        ASSERT_EQ(TextLines().size(), 1u) << a.hAlign;
        EXPECT_EQ(TextLines()[0].rfind(a.line, 0), 0u) << a.hAlign << ": " << TextLines()[0];
    }
}

TEST_F(PainterTextTest, TextBoxesWithoutAreaOrTextDrawNothing) {
    VPainter painter(fPort, true);
    kzplat::RecordPort(fPort, true);
    VStr<80> text;
    text.FromMacCString("abc");
    VStr<80> empty;
    painter.DrawTextBox(text, 0, 0, 0, 0, 0, 20, false);
    painter.DrawTextBox(text, 0, 0, 0, 0, 20, -1, true);
    painter.DrawTextBox(empty, 0, 0, 0, 0, 20, 20, false);
    painter.DrawPlainTextBox(nullptr, 3, 0, 0, 10, 10, 0);
    EXPECT_TRUE(Log().empty());
}

// Two-byte text in a text box: 63 characters become 126 bytes and are drawn whole.
TEST_F(PainterTextTest, ASixtyThreeCharacterTwoByteTextDrawsWhole) {
    UseJapanese();
    VPainter painter(fPort, true);
    painter.SetFontSize(9); // advance 6
    for (int32_t length : {1, 31, 32, 63, 64, 200}) {
        VStr<255> text;
        for (int32_t i = 0; i < length; ++i)
            text.AppendUniChar(kTwoByteChar);
        ASSERT_EQ(text.GetLength(), length);
        kzplat::RecordPort(fPort, true);
        painter.DrawTextBox(text, 0, 0, 0, 0, 30000, 20, false);
        const std::vector<std::string> lines = TextLines();
        ASSERT_EQ(lines.size(), 1u) << length;
        const size_t open = lines[0].find('"'), close = lines[0].find("\" at ");
        ASSERT_NE(close, std::string::npos) << lines[0];
        // Each character is two bytes in the log's text.
        std::string logged = lines[0].substr(open + 1, close - open - 1);
        EXPECT_EQ(painter.MeasureString(text), 2 * 6 * length) << length;
        EXPECT_GE(logged.size(), static_cast<size_t>(2 * length)) << length << ": " << lines[0];
    }
    // Without its block a long text draws nothing.
    VStr<255> text;
    for (int32_t i = 0; i < 100; ++i)
        text.AppendUniChar(kTwoByteChar);
    kzplat::RecordPort(fPort, true);
    kzplat::FailStep(kzplat::StepKind::Allocation, 1);
    painter.DrawTextBox(text, 0, 0, 0, 0, 30000, 20, false);
    kzplat::FailStep(kzplat::StepKind::Allocation, 0);
    EXPECT_TRUE(TextLines().empty());
}

TEST_F(PainterTextTest, AMacByteStringIsDrawnFromItsOwnBytes) {
    VPainter painter(fPort, true);
    painter.SetFontSize(12);
    VMacStr<255> text;
    text.FromMacCString("hello");
    kzplat::RecordPort(fPort, true);
    painter.SetTextPen(0, 20);
    painter.DrawString(text);
    painter.DrawTextBox(text, 0, 0, 0, 30, 100, 20, false);
    const std::vector<std::string> lines = TextLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("DrawText \"hello\" at 0,20 ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("DrawText \"hello\" at 0,42 ", 0), 0u) << lines[1];
    EXPECT_EQ(painter.MeasureString(text), 40);
}

} // namespace
