// The plain text helpers: truncation with "...", line breaks at a width and wrapped measures,
// in a port of its own with a fixed font.
#include "drawing/quickdraw/TextDrawingHelpers.h"

#include <gtest/gtest.h>
#include <kzmac/Fonts.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <string>
#include <vector>

#include "PascalStrings.h"

namespace {

class TextHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        GetPort(&fSaved);
        fPort = CreateNewPort();
        ASSERT_NE(fPort, nullptr);
        SetPort(reinterpret_cast<GrafPtr>(fPort));
        TextFont(4); // Monaco: every character as wide as the next
        TextSize(9);
        TextFace(0);
        fChar = TextWidth("m", 0, 1);
        ASSERT_GT(fChar, 0);
        ASSERT_EQ(TextWidth("i.", 0, 2), 2 * fChar);
    }
    void TearDown() override {
        kzplat::SetMemoryBudget(0);
        kzplat::RecordPort(fPort, false);
        SetPort(fSaved);
        DisposePort(fPort);
    }
    // The texts DrawText was given while the block ran.
    template <typename F> std::vector<std::string> Drawn(F&& f) {
        kzplat::RecordPort(fPort, true);
        f();
        std::vector<std::string> texts;
        for (const std::string& line : kzplat::PortLog(fPort)) {
            const size_t open = line.find('"');
            if (line.rfind("DrawText", 0) == 0 && open != std::string::npos)
                texts.push_back(line.substr(open + 1, line.find('"', open + 1) - open - 1));
            else if (line.rfind("DrawString", 0) == 0 && open != std::string::npos)
                texts.push_back(line.substr(open + 1, line.find('"', open + 1) - open - 1));
        }
        kzplat::RecordPort(fPort, false);
        return texts;
    }
    int32_t Break(const std::string& text, int chars) {
        return LineBreakLength(text.data(), static_cast<int32_t>(text.size()), chars * fChar);
    }

    GrafPtr fSaved = nullptr;
    CGrafPtr fPort = nullptr;
    int16_t fChar = 0;
};

TEST_F(TextHelpersTest, TruncationKeepsWhatFitsBeforeTheEllipsis) {
    const std::string text = "abcdefgh";
    struct Case {
        const char* what;
        int width; // in characters
        std::vector<std::string> drawn;
    } cases[] = {
        {"wider than the text", 9, {"abcdefgh"}},
        // The whole-text test is strict: exactly as wide is cut.
        {"exactly as wide", 8, {"abcde", "..."}},
        {"room for one character", 4, {"a", "..."}},
        {"narrower than the ellipsis and one character", 3, {}},
        {"nothing", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Drawn([&] {
                      MoveTo(0, 20);
                      DrawTruncatedText(text.data(), static_cast<int16_t>(text.size()),
                                        static_cast<int16_t>(c.width * fChar));
                  }),
                  c.drawn);
    }
}

TEST_F(TextHelpersTest, FitLengthIsAnUpperBoundWithItsWidths) {
    const std::string text = "abcdefghij";
    int16_t table[11] = {};
    struct Case {
        int width; // in characters, plus half a character
        int16_t fit;
    } cases[] = {{0, 1}, {3, 4}, {9, 10}, {12, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const int16_t hi =
            FindFitLength(10, text.data(), table, static_cast<int16_t>(c.width * fChar + 1));
        EXPECT_EQ(hi, c.fit);
        for (int16_t i = 0; i <= hi; ++i)
            EXPECT_EQ(table[i], i * fChar) << i;
    }
}

TEST_F(TextHelpersTest, LinesBreakAtBlanksAndNeverAreEmpty) {
    struct Case {
        const char* what;
        std::string text;
        int width;
        int32_t length;
    } cases[] = {
        {"fits", "ab cd", 5, 5},
        {"at the last blank", "ab cd ef", 6, 5},
        {"a word longer than the box breaks inside it", "abcdefgh", 3, 2},
        {"a box narrower than one character still takes a byte", "abc", 0, 1},
        {"a control character counts as a blank", "ab\tcdef", 4, 2},
        {"empty", "", 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Break(c.text, c.width), c.length);
    }
}

TEST_F(TextHelpersTest, ALongRunWithoutItsTableBlockIsNotBroken) {
    const std::string text(600, 'x');
    EXPECT_EQ(Break(text, 10), 9);
    kzplat::SetMemoryBudget(1); // the block of 601 entries cannot be had
    EXPECT_EQ(Break(text, 10), 600);
    kzplat::SetMemoryBudget(0);
    // Runs of up to 255 bytes measure on the stack.
    const std::string shorter(200, 'x');
    kzplat::SetMemoryBudget(1);
    EXPECT_EQ(Break(shorter, 10), 9);
}

TEST_F(TextHelpersTest, WrappedTextMeasuresItsLines) {
    FontInfo info{};
    GetFontInfo(&info);
    const int16_t line = static_cast<int16_t>(info.ascent + info.descent + info.leading);
    struct Case {
        const char* what;
        std::string text;
        int width;
        int lines;
        int widest; // in characters
    } cases[] = {
        {"one line", "abc", 10, 1, 3},
        {"wrapped at the blank, which is kept", "abc defg", 6, 2, 5},
        {"paragraphs", "ab\rcdef", 10, 2, 4},
        {"a trailing return begins an empty line", "ab\r", 10, 2, 2},
        {"an empty paragraph is a line", "ab\r\rc", 10, 3, 2},
        {"no width", "abc", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int16_t width = -1, height = -1;
        EXPECT_EQ(MeasureWrappedText(c.text.data(), static_cast<int32_t>(c.text.size()), &width,
                                     &height, static_cast<int16_t>(c.width * fChar)),
                  line);
        EXPECT_EQ(height, c.lines * line);
        EXPECT_EQ(width, c.widest ? c.widest * fChar + 1 : 0);
    }
    int16_t width = 0, height = 0;
    MeasureWrappedLengthByteText(kztest::PStr("abc def"), &width, &height,
                                 static_cast<int16_t>(4 * fChar));
    EXPECT_EQ(height, 2 * line);
    EXPECT_EQ(CountReturns(kztest::PStr("a\rb\r\rc")), 3);
    EXPECT_EQ(CountReturns(kztest::PStr("")), 0);
}

} // namespace
