// The plain text helpers: truncation with "...", line breaks at a width, wrapped text boxes and
// their measures, and the TextEdit key filter over real records, in a port of its own with a
// fixed font.
#include "drawing/quickdraw/TextDrawingHelpers.h"

#include <gtest/gtest.h>
#include <kzmac/Fonts.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>
#include <kzmac/TextEdit.h>

#include "shell/helpers/StringHelpers.h"
#include "toolbox/system/SystemVersion.h"

#include <string>
#include <vector>

#include "PascalStrings.h"

namespace {

// The fixture gives each test a port of its own as the current port, so fonts and pen moves do not
// reach the port that was current before. Box widths in the tests are counted in characters and
// multiplied by fChar, which holds only while the font is fixed width.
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
        // Two of the narrowest characters must measure as two of the widest. With a proportional
        // font in place of Monaco, every expected break below would be meaningless, so the test
        // stops here instead.
        ASSERT_EQ(TextWidth("i.", 0, 2), 2 * fChar);
    }
    void TearDown() override {
        // The memory budget, script, direction and gTwoByteText outlive the port, so they are put
        // back here even when a test has changed none of them. Otherwise one test's two-byte mode
        // would alter the breaks in the next.
        kzplat::SetMemoryBudget(0);
        kzplat::SetTwoByteScript(false);
        kzplat::SetSystemDirection(0);
        gTwoByteText = false;
        kzplat::RecordPort(fPort, false);
        // The former port becomes current before fPort is disposed of, so the current port is not
        // left pointing at freed storage.
        SetPort(fSaved);
        DisposePort(fPort);
    }
    // The texts DrawText was given while the block ran.
    template <typename F> std::vector<std::string> Drawn(F&& f) {
        // The log is read while recording is still on, after f has run. Each entry is the part of
        // a log line between its first two quotes, so a test text that itself holds a quote would
        // come back cut.
        kzplat::RecordPort(fPort, true);
        f();
        std::vector<std::string> texts;
        for (const std::string& line : kzplat::PortLog(fPort)) {
            const size_t open = line.find('"');
            // rfind with position 0 can match only at the start of the line, which makes it a
            // prefix test. Other logged calls, such as pen moves, are passed over.
            if (line.rfind("DrawText", 0) == 0 && open != std::string::npos)
                texts.push_back(line.substr(open + 1, line.find('"', open + 1) - open - 1));
            else if (line.rfind("DrawString", 0) == 0 && open != std::string::npos)
                texts.push_back(line.substr(open + 1, line.find('"', open + 1) - open - 1));
        }
        kzplat::RecordPort(fPort, false);
        return texts;
    }
    // Each text drawn as "text@h,v".
    template <typename F> std::vector<std::string> Placed(F&& f) {
        // Only DrawText lines count here, where Drawn also takes DrawString. Text drawn by
        // DrawString would therefore be missing from the result, not reported at a wrong place.
        kzplat::RecordPort(fPort, true);
        f();
        std::vector<std::string> texts;
        for (const std::string& line : kzplat::PortLog(fPort)) {
            if (line.rfind("DrawText", 0) != 0) continue;
            const size_t open = line.find('"'), close = line.find('"', open + 1);
            // The position runs from just after " at " to the next space. If it ends the line, end
            // is npos and substr takes the rest. A line holding "abc" at 21,19 gives abc@21,19,
            // the form At builds for the expected values.
            const size_t at = line.find(" at ", close), end = line.find(' ', at + 4);
            texts.push_back(line.substr(open + 1, close - open - 1) + "@" +
                            line.substr(at + 4, end - at - 4));
        }
        kzplat::RecordPort(fPort, false);
        return texts;
    }
    static std::string At(const std::string& text, int h, int v) {
        return text + "@" + std::to_string(h) + "," + std::to_string(v);
    }
    // Measured from the current port's font at the time of the call, so a test that changes the
    // font must call it afterwards.
    int16_t LineHeightOf() {
        FontInfo info{};
        GetFontInfo(&info);
        return static_cast<int16_t>(info.ascent + info.descent + info.leading);
    }
    // The width is in characters, the result in bytes. The two agree for one-byte text in the
    // fixed font, but a two-byte character counts as two bytes.
    int32_t Break(const std::string& text, int chars) {
        return LineBreakLength(text.data(), static_cast<int32_t>(text.size()), chars * fChar);
    }

    // Borrowed from whoever set it: it is restored in TearDown but not disposed of. fPort is the
    // one this fixture owns.
    GrafPtr fSaved = nullptr;
    CGrafPtr fPort = nullptr;
    // Pixels per character in the test font, measured in SetUp before any test body uses it.
    int16_t fChar = 0;
};

// The ellipsis takes three characters of the width. At 8 characters, 8 - 3 = 5 remain and "abcde"
// is kept; at 4, one remains. At 3 nothing remains, and then the ellipsis is not drawn either.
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

// The result is the first offset whose width passes the limit, or the full length if there is
// none. For width 3 the limit is 3 * fChar + 1: three characters fit, the fourth does not, and 4
// comes back. Callers must still check the table to learn whether the last character fits.
TEST_F(TextHelpersTest, FitLengthIsAnUpperBoundWithItsWidths) {
    const std::string text = "abcdefghij";
    // Ten characters need eleven entries: entry i is the width of the first i characters, and
    // entry 0 is zero.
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
        // Entries are checked up to and including hi. Nothing is promised here about those after
        // it.
        for (int16_t i = 0; i <= hi; ++i)
            EXPECT_EQ(table[i], i * fChar) << i;
    }
}

// A break at a blank leaves the blank to the next line: "ab cd ef" at 6 gives 5, not 6. Text that
// fits exactly is kept whole, but a word broken inside stops one short of an exact fit, so
// "abcdefgh" at 3 gives 2. Non-empty text yields at least 1, which lets a caller that advances by
// the result reach the end.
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
    // A break inside a run stops one character short of the exact width, so 10 characters of room
    // give 9.
    EXPECT_EQ(Break(text, 10), 9);
    kzplat::SetMemoryBudget(1); // the block of 601 entries cannot be had
    // The failure has no code of its own: the whole length comes back, just as for text that fits.
    // The caller goes on with one overlong line.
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
        // Starting from -1 shows that both results are written in every case, also when there is
        // no width and both must become 0.
        int16_t width = -1, height = -1;
        EXPECT_EQ(MeasureWrappedText(c.text.data(), static_cast<int32_t>(c.text.size()), &width,
                                     &height, static_cast<int16_t>(c.width * fChar)),
                  line);
        EXPECT_EQ(height, c.lines * line);
        EXPECT_EQ(width, c.widest ? c.widest * fChar + 1 : 0);
    }
    int16_t width = 0, height = 0;
    // The second line is " def", four characters in a width of four. It stays whole because an
    // exact fit counts as fitting, which gives two lines and not three.
    MeasureWrappedLengthByteText(kztest::PStr("abc def"), &width, &height,
                                 static_cast<int16_t>(4 * fChar));
    EXPECT_EQ(height, 2 * line);
    // Adjacent returns count one each, so the result is the number of return bytes, not of
    // non-empty paragraphs.
    EXPECT_EQ(CountReturns(kztest::PStr("a\rb\r\rc")), 3);
    EXPECT_EQ(CountReturns(kztest::PStr("")), 0);
}

TEST_F(TextHelpersTest, TwoByteLinesNeverSplitACharacter) {
    // Both switches are needed: one sets the script of the platform, the other the program's own
    // global flag. The font must then belong to that script as well.
    kzplat::SetTwoByteScript(true);
    gTwoByteText = true;
    TextFont(16384); // a font of the two-byte script
    // Three characters of two bytes each, so valid breaks lie at 2, 4 and 6. At a width of 3 bytes
    // the second character would be cut, and the break falls back to 2. At width 0 the minimum is
    // 2 bytes, where one-byte text takes 1.
    const std::string kanji = "\x82\xA0\x82\xA0\x82\xA0";
    struct Case {
        const char* what;
        std::string text;
        int width;
        int32_t length;
    } cases[] = {
        {"fits", "ab", 5, 2},
        {"a break before the character that would be cut", kanji, 3, 2},
        {"at least one whole character", kanji, 0, 2},
        {"after the blank, which hangs", "ab cd", 3, 3},
    };
    // In the last case the blank stays with the line it ends: "ab cd" at 3 gives 3. One-byte text
    // breaks before the blank.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Break(c.text, c.width), c.length);
    }
    // The fit search never stops between the two bytes of a character.
    int16_t table[8] = {};
    const std::string mixed = "a\x82\xA0\x82\xA0";
    // Offset 3 is the end of "a" and one whole character; 2 would lie between that character's
    // bytes.
    EXPECT_EQ(FindFitLength(5, mixed.data(), table, static_cast<int16_t>(2 * fChar + 1)), 3);
    // A one-line box drops the first byte of a character cut at its end.
    const Rect box{0, 0, static_cast<int16_t>(LineHeightOf()), static_cast<int16_t>(4 * fChar)};
    const std::string line = "a\x82\xA0\x82\xA0";
    EXPECT_EQ(Drawn([&] {
                  DrawWrappedTextBox(line.data(), static_cast<int32_t>(line.size()), &box, -2);
              }),
              Drawn([&] { DrawText(line.data(), 0, 3); }));
}

// A box with no room for two lines takes a path without wrapping: what follows the first return or
// the right edge is lost, not moved to a next line. Five characters fill a box of five exactly,
// where LineBreakLength would stop at four.
TEST_F(TextHelpersTest, AOneLineBoxIsCutAtItsFirstReturnAndWidth) {
    const int16_t line = LineHeightOf();
    FontInfo info{};
    GetFontInfo(&info);
    const int16_t tall = static_cast<int16_t>(3 * line / 2); // one and a half lines: one line
    const Rect box{10, 20, static_cast<int16_t>(10 + tall), static_cast<int16_t>(20 + 5 * fChar)};
    // The baseline is the box's top plus the ascent. The expected 21 is the left edge, 20, plus
    // the one-pixel inset of flush-left text.
    const int top = 10 + info.ascent;
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> placed;
    } cases[] = {
        {"cut at the first return", "abc\rdef", {At("abc", 21, top)}},
        {"cut at the width", "abcdefgh", {At("abcde", 21, top)}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Placed([&] {
                      DrawWrappedTextBox(c.text.data(), static_cast<int32_t>(c.text.size()), &box,
                                         teFlushLeft);
                  }),
                  c.placed);
    }
}

// The slack is 10 - 4 = 6 characters. Flush right puts all of it before the text, centering half,
// so 3. Only the flush-left results carry the one-pixel inset.
TEST_F(TextHelpersTest, AlignmentsPlaceTheLine) {
    FontInfo info{};
    GetFontInfo(&info);
    const Rect box{0, 20, static_cast<int16_t>(LineHeightOf()),
                   static_cast<int16_t>(20 + 10 * fChar)};
    const std::string text = "abcd"; // 4 of the box's 10 characters
    struct Case {
        int16_t align;
        int16_t direction;
        int h;
    } cases[] = {
        {teFlushLeft, 0, 21},
        {teFlushDefault, 0, 21},
        {teFlushDefault, -1, 20 + 6 * fChar}, // right to left: flush right
        {teFlushRight, 0, 20 + 6 * fChar},
        {teCenter, 0, 20 + 3 * fChar},
        {7, 0, 20}, // any other code: the left edge, no inset
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.align << " " << c.direction);
        // Set for each case, also when it is 0, so the right-to-left case does not carry over into
        // those after it.
        kzplat::SetSystemDirection(c.direction);
        EXPECT_EQ(Placed([&] {
                      DrawWrappedTextBox(text.data(), static_cast<int32_t>(text.size()), &box,
                                         c.align);
                  }),
                  (std::vector<std::string>{At(text, c.h, info.ascent)}));
    }
}

// Each line starts one line height below the last, and drawing stops at the first whose top is not
// above the bottom of the box. Blanks at a break are skipped here, although MeasureWrappedText
// counts them in the next line's width.
TEST_F(TextHelpersTest, ATallBoxDrawsBrokenLines) {
    FontInfo info{};
    GetFontInfo(&info);
    const int16_t line = LineHeightOf();
    const auto box = [&](int lines, int chars) {
        return Rect{0, 0, static_cast<int16_t>(lines * line), static_cast<int16_t>(chars * fChar)};
    };
    // Baseline of the first line, since these boxes start at 0. An empty paragraph draws nothing
    // but still uses up a line, which is why "cd" after two returns sits at a + 2 * line.
    const int a = info.ascent;
    struct Case {
        const char* what;
        std::string text;
        Rect box;
        int16_t align;
        std::vector<std::string> placed;
    } cases[] = {
        {"broken at blanks, which begin no line",
         "ab cd ef",
         box(3, 4),
         teFlushLeft,
         {At("ab", 1, a), At("cd", 1, a + line), At("ef", 1, a + 2 * line)}},
        {"paragraphs",
         "ab\r\rcd",
         box(3, 4),
         teFlushLeft,
         {At("ab", 1, a), At("cd", 1, a + 2 * line)}},
        {"the last line is drawn while its top is above the bottom",
         "ab cd ef gh",
         Rect{0, 0, static_cast<int16_t>(2 * line + 1), static_cast<int16_t>(4 * fChar)},
         teFlushLeft,
         {At("ab", 1, a), At("cd", 1, a + line), At("ef", 1, a + 2 * line)}},
        {"flush right drops trailing blanks",
         "abc   \rd",
         box(2, 10),
         teFlushRight,
         {At("abc", 7 * fChar, a), At("d", 9 * fChar, a + line)}},
        {"flush left keeps them",
         "abc   \rd",
         box(2, 10),
         teFlushLeft,
         {At("abc   ", 1, a), At("d", 1, a + line)}},
        {"a word longer than the box is cut",
         "abcdefgh",
         box(2, 4),
         teCenter,
         {At("abc", fChar / 2, a), At("def", fChar / 2, a + line)}},
    };
    // The centered case breaks "abcdefgh" into runs of three in a box of four, and the spare
    // character is halved to fChar / 2. The rest, "gh", would start at the bottom edge and is not
    // drawn.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Placed([&] {
                      DrawWrappedTextBox(c.text.data(), static_cast<int32_t>(c.text.size()), &c.box,
                                         c.align);
                  }),
                  c.placed);
    }
}

// 300 bytes are too many for the stack table, so the cut depends on a memory block. The first call
// shows the cut at 10 characters. Without the block, the same call passes all 300 to DrawText, so
// the text is kept and the limit is lost.
TEST_F(TextHelpersTest, AOneLineBoxWithoutItsTableBlockIsNotCut) {
    const std::string text(300, 'x');
    const Rect box{0, 0, static_cast<int16_t>(LineHeightOf()), static_cast<int16_t>(10 * fChar)};
    EXPECT_EQ(Drawn([&] { DrawWrappedTextBox(text.data(), 300, &box, teFlushLeft); }),
              (std::vector<std::string>{std::string(10, 'x')}));
    kzplat::SetMemoryBudget(1); // the block of 301 entries cannot be had
    EXPECT_EQ(Drawn([&] { DrawWrappedTextBox(text.data(), 300, &box, teFlushLeft); }),
              (std::vector<std::string>{text}));
}

// The key filter over a record of two lines: "one two\r" (0 to 8) and "three four" (8 to 18).
class TextEditKeyFilterTest : public TextHelpersTest {
protected:
    // The base goes first because TENew ties the record to the current port and the rectangle
    // needs fChar. Twenty characters hold either line of the test text without wrapping, so the
    // lines start at 0 and 8.
    void SetUp() override {
        TextHelpersTest::SetUp();
        const Rect r{0, 0, 100, static_cast<int16_t>(20 * fChar)};
        fTE = TENew(&r, &r);
        ASSERT_NE(fTE, nullptr);
        ResetTextEditKeyFilter();
    }
    void TearDown() override {
        // The record goes before the port it was made in, which the base class disposes of last.
        TEDispose(fTE);
        ResetTextEditKeyFilter();
        kzplat::SetSystemVersion(0x1049);
        // The version is remembered once asked for, so setting a new one has to be followed by
        // this call to take effect.
        ForgetSystemVersion();
        TextHelpersTest::TearDown();
    }
    // The selection is set after the text, because TESetText moves it. The filter is reset last,
    // so that an anchor from an earlier case cannot steer the next one.
    void Reset(int start, int end) {
        const std::string text = "one two\rthree four";
        TESetText(text.data(), static_cast<int32_t>(text.size()), fTE);
        TESetSelect(start, end, fTE);
        ResetTextEditKeyFilter();
    }
    std::string Text() const {
        // hText holds no terminating zero, so the length must come from teLength. The bytes are
        // copied, and the result stays valid after later edits.
        return std::string(*(*fTE)->hText, static_cast<size_t>((*fTE)->teLength));
    }
    TEHandle fTE = nullptr;
};

constexpr uint16_t kShift = kFilterShiftKey, kCommand = kFilterCommandKey;

// In the text, 3 is the blank, 7 the return and 13 the second blank. Command-left from 6 stops at
// the word's start, 4; from 4 it crosses the blank and the word to 0. Up and down keep the column:
// 2 on the first line is 8 + 2 = 10 on the second.
TEST_F(TextEditKeyFilterTest, KeysMoveAndExtendTheSelection) {
    struct Case {
        const char* what;
        int start, end;
        int16_t key;
        uint16_t mods;
        int selStart, selEnd;
    } cases[] = {
        {"Home", 10, 10, 1, 0, 8, 8},
        {"Command-Home", 10, 10, 1, kCommand, 0, 0},
        {"Shift-Home", 10, 12, 1, kShift, 8, 12},
        {"End stops before the return", 2, 2, 4, 0, 7, 7},
        {"End of the last line", 10, 10, 4, 0, 18, 18},
        {"Command-End", 2, 2, 4, kCommand, 18, 18},
        {"Shift-End", 1, 2, 4, kShift, 1, 7},
        {"left", 3, 3, 28, 0, 2, 2},
        {"left collapses to the start", 2, 5, 28, 0, 2, 2},
        {"left at the start", 0, 0, 28, 0, 0, 0},
        {"right", 5, 5, 29, 0, 6, 6},
        {"right collapses to the end", 2, 5, 29, 0, 5, 5},
        {"Command-left inside a word", 6, 6, 28, kCommand, 4, 4},
        {"Command-left over a blank", 4, 4, 28, kCommand, 0, 0},
        {"Command-left over punctuation", 8, 8, 28, kCommand, 7, 7},
        {"Command-right", 0, 0, 29, kCommand, 3, 3},
        {"Command-right over a blank", 3, 3, 29, kCommand, 7, 7},
        {"Shift-left", 5, 5, 28, kShift, 4, 5},
        {"Shift-right", 5, 5, 29, kShift, 5, 6},
        {"Shift-left from the anchor at the start", 4, 7, 28, kShift, 4, 6},
        {"Shift-Command-right", 4, 4, 29, kShift | kCommand, 4, 7},
        {"Shift-Command-left back to the anchor", 4, 7, 28, kShift | kCommand, 4, 4},
        {"down", 2, 2, 31, 0, 10, 10},
        {"up", 10, 10, 30, 0, 2, 2},
        {"Shift-down", 2, 2, 31, kShift, 2, 10},
        {"Shift-up", 10, 10, 30, kShift, 2, 10},
        {"help", 3, 5, 5, 0, 3, 5},
        {"page up", 3, 5, 11, kShift, 3, 5},
        {"page down", 3, 5, 12, 0, 3, 5},
        {"function key", 3, 5, 16, 0, 3, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset(c.start, c.end);
        // With Shift and no known anchor, the arrows hold the start of an existing selection: 4 to
        // 7 with Shift-left gives 4 to 6. Shift-Home holds the end instead, so 10 to 12 becomes 8
        // to 12.
        FilterTextEditKey(c.key, c.mods, fTE);
        EXPECT_EQ((*fTE)->selStart, c.selStart);
        EXPECT_EQ((*fTE)->selEnd, c.selEnd);
        EXPECT_EQ(Text(), "one two\rthree four");
    }
}

// The selection alone does not say which end moves. From 5, two Shift-rights give 5 to 7 and
// Shift-left then pulls the end back to 6. Two Shift-lefts give 3 to 5, and Shift-right then moves
// the start to 4. The filter must remember the anchor, 5, between calls.
TEST_F(TextEditKeyFilterTest, TheAnchorStaysAcrossKeys) {
    struct Step {
        int16_t key;
        uint16_t mods;
        int selStart, selEnd;
    };
    // Reset runs once, before the first step, so what the filter remembers passes from step to
    // step.
    const auto run = [&](int start, const std::vector<Step>& steps) {
        Reset(start, start);
        for (const Step& s : steps) {
            SCOPED_TRACE(s.key);
            FilterTextEditKey(s.key, s.mods, fTE);
            EXPECT_EQ((*fTE)->selStart, s.selStart);
            EXPECT_EQ((*fTE)->selEnd, s.selEnd);
        }
    };
    run(5, {{29, kShift, 5, 6}, {29, kShift, 5, 7}, {28, kShift, 5, 6}});
    run(5, {{28, kShift, 4, 5}, {28, kShift, 3, 5}, {29, kShift, 4, 5}});
    // Up from the end of the text lands before the first line's return.
    run(2, {{31, kShift, 2, 10}, {31, kShift, 2, 18}, {30, kShift, 2, 7}});
    // A plain arrow on a selection only collapses it: right after 8 to 12 gives 12, not 13.
    run(12, {{1, kShift, 8, 12}, {29, 0, 12, 12}});
    // Another record takes its anchor afresh.
    Reset(5, 5);
    // Leaves an anchor at 5 for fTE. Used on the other record, it would spoil the result there,
    // where the anchor has to be that selection's own start, 2.
    FilterTextEditKey(29, kShift, fTE);
    const Rect r{0, 0, 100, 100};
    TEHandle other = TENew(&r, &r);
    TESetText("abcdef", 6, other);
    TESetSelect(2, 4, other);
    FilterTextEditKey(28, kShift, other); // anchor at its start: the end moves
    EXPECT_EQ((*other)->selStart, 2);
    EXPECT_EQ((*other)->selEnd, 3);
    // The fixture disposes only of fTE, so this record must go here.
    TEDispose(other);
}

// Before 10.0 forward delete is made of two keys: from 2, right moves to 3 and backspace removes
// the "e". At the end, right cannot move and backspace would eat the last character, so nothing is
// sent. A selection that reaches the end, 14 to 18, is still deleted.
TEST_F(TextEditKeyFilterTest, ForwardDeleteAndOtherKeysEdit) {
    struct Case {
        const char* what;
        int32_t system;
        int start, end;
        int16_t key;
        std::string text;
        int selStart;
    } cases[] = {
        {"forward delete", 0x1049, 2, 2, 127, "on two\rthree four", 2},
        {"forward delete at the end", 0x1049, 18, 18, 127, "one two\rthree four", 18},
        {"forward delete of a selection", 0x1049, 0, 4, 127, "two\rthree four", 0},
        {"before 10.0: right, then backspace", 0x0922, 2, 2, 127, "on two\rthree four", 2},
        {"before 10.0: at the end nothing", 0x0922, 18, 18, 127, "one two\rthree four", 18},
        {"before 10.0: a selection at the end", 0x0922, 14, 18, 127, "one two\rthree ", 14},
        {"a character", 0x1049, 3, 3, 'x', "onex two\rthree four", 4},
        {"backspace", 0x1049, 3, 3, 8, "on two\rthree four", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Versions are in hexadecimal digits: 0x0922 is 9.2.2 and 0x1049 is 10.4.9, one on each
        // side of the 10.0 limit.
        kzplat::SetSystemVersion(c.system);
        ForgetSystemVersion();
        Reset(c.start, c.end);
        FilterTextEditKey(c.key, 0, fTE);
        EXPECT_EQ(Text(), c.text);
        EXPECT_EQ((*fTE)->selStart, c.selStart);
    }
}

// These helpers take an offset, not the selection, and clamp it: 30 is past the end and counts as
// on the last line, which starts at 8. With true, LineStartOf gives the start of the following
// line.
TEST_F(TextEditKeyFilterTest, StepsStayInsideTheText) {
    Reset(0, 0);
    EXPECT_EQ(NextCharBoundary(18, fTE), 18);
    EXPECT_EQ(PrevCharBoundary(0, fTE), 0);
    EXPECT_EQ(NextWordBoundary(15, fTE), 18);
    EXPECT_EQ(PrevWordBoundary(2, fTE), 0);
    EXPECT_EQ(LineStartOf(30, fTE, false), 8);
    EXPECT_EQ(LineStartOf(3, fTE, true), 8);
    // Two-byte text steps over whole characters and runs them on as words.
    kzplat::SetTwoByteScript(true);
    gTwoByteText = true;
    // The characters start at 0, 1, 3, 5 and 6. Offsets 2 and 4 lie inside one: stepping forward
    // from 2 gives its end, 3, and back from 4 its start, 3. The first word runs from 0 to the
    // blank at 5.
    const std::string text = "a\x82\xA0\x82\xA0 b";
    TESetText(text.data(), static_cast<int32_t>(text.size()), fTE);
    EXPECT_EQ(NextCharBoundary(1, fTE), 3);
    EXPECT_EQ(NextCharBoundary(2, fTE), 3);
    EXPECT_EQ(PrevCharBoundary(5, fTE), 3);
    EXPECT_EQ(PrevCharBoundary(4, fTE), 3);
    EXPECT_EQ(NextWordBoundary(0, fTE), 5);
    EXPECT_EQ(PrevWordBoundary(5, fTE), 0);
    // Not a record: nothing is read.
    FilterTextEditKey(29, 0, nullptr);
    EXPECT_EQ(LineStartOf(3, nullptr, false), 0);
}

} // namespace
