// Line breaks and visible lengths of runs in the current port's font.
#include <gtest/gtest.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Script.h>
#include <kzmac/Test.h>

#include <string>

namespace {

// Gives each test its own port with font 4 at size 9. Widths are counted in fChar, the width of
// one "m", which works only while the other characters used in the cases are equally wide.
class LineBreakTest : public ::testing::Test {
protected:
    void SetUp() override {
        GetPort(&fSaved);
        fPort = CreateNewPort();
        SetPort(fPort);
        TextFont(4);
        TextSize(9);
        fChar = TextWidth("m", 0, 1);
    }
    void TearDown() override {
        // The saved port is made current before the test's port is disposed of, so the current
        // port never points at freed memory.
        kzplat::SetTwoByteScript(false);
        SetPort(fSaved);
        DisposePort(fPort);
    }
    GrafPtr fSaved = nullptr;
    CGrafPtr fPort = nullptr;
    int16_t fChar = 0;
};

TEST_F(LineBreakTest, BreaksAtBlanksThenAtCharacters) {
    struct Case {
        const char* what;
        std::string text;
        int width;      // characters
        int32_t offset; // in: non-zero for the line's first run
        StyledLineBreakCode code;
        int32_t after; // offset out
        // Only a run that fits uses up width: 6 - 5 = 1 is left for "ab cd". At a break the width
        // comes back unchanged, as with "abc def", where 3 stay 3.
        int left;      // characters of width left
    } cases[] = {
        {"the run fits", "ab cd", 6, -1, smBreakOverflow, 5, 1},
        {"after the blank past the width", "abc def", 3, -1, smBreakWord, 4, 3},
        {"after the last blank that fits", "ab cd ef", 6, -1, smBreakWord, 6, 6},
        {"a word wider than the line", "abcdefgh", 3, -1, smBreakChar, 3, 3},
        {"at least one character", "abc", 0, -1, smBreakChar, 1, 0},
        {"not the line's first run: before it", "abcdefgh", 3, 0, smBreakWord, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fixed has 16 fraction bits, so whole pixels are shifted up here and back down for the
        // comparison.
        Fixed width = static_cast<Fixed>(c.width * fChar) << 16;
        int32_t offset = c.offset;
        const auto length = static_cast<int32_t>(c.text.size());
        EXPECT_EQ(StyledLineBreak(const_cast<char*>(c.text.data()), length, 0, length, 0, &width,
                                  &offset),
                  c.code);
        EXPECT_EQ(offset, c.after);
        EXPECT_EQ(width >> 16, c.left * fChar);
    }
}

TEST_F(LineBreakTest, TwoByteCharactersStayWhole) {
    kzplat::SetTwoByteScript(true);
    TextFont(16384);
    const std::string text = "\x82\xA0\x82\xA0\x82\xA0";
    Fixed width = static_cast<Fixed>(3 * fChar) << 16;
    int32_t offset = -1;
    EXPECT_EQ(StyledLineBreak(const_cast<char*>(text.data()), 6, 0, 6, 0, &width, &offset),
              smBreakChar);
    // One whole character; a break at byte 3 would split the second one.
    EXPECT_EQ(offset, 2);
    // Even without any width one character is taken, both bytes of it, so a caller that loops over
    // a text always moves on.
    width = 0;
    offset = -1;
    StyledLineBreak(const_cast<char*>(text.data()), 6, 0, 6, 0, &width, &offset);
    EXPECT_EQ(offset, 2);
}

TEST(VisibleLength, LeavesOutTrailingBlanks) {
    struct Case {
        // Tabs and returns count as blanks, leading blanks do not: " a" keeps its length of 2.
        std::string text;
        int32_t length;
    } cases[] = {{"ab  ", 2}, {"ab\t\r", 2}, {"  ", 0}, {" a", 2}, {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(
            VisibleLength(const_cast<char*>(c.text.data()), static_cast<int32_t>(c.text.size())),
            c.length);
    }
    EXPECT_EQ(VisibleLength(nullptr, 4), 0);
}

} // namespace
