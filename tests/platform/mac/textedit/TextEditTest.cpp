// TextEdit records: their lines at the destination's width, typed keys, clicks, the blinking
// caret, drawing and the private scrap, over real records in a port of their own.
#include <gtest/gtest.h>
#include <kzmac/Events.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>
#include <kzmac/TextEdit.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int kChar = 6; // Monaco 9: every character 6 pixels wide

// Gives each test a port of its own with a fixed-width font, so positions can be worked out as
// columns times kChar. Records made through Make are disposed of by TearDown, even when a test
// stops early.
class TextEditTest : public ::testing::Test {
protected:
    // Keeps the current port for TearDown, then sets the font in the new one before any record is
    // made, because a record takes its font from the port. The width check comes last since the
    // expected wraps, clicks and caret positions all rest on 6 pixels a character.
    void SetUp() override {
        GetPort(&fSaved);
        fPort = CreateNewPort();
        ASSERT_NE(fPort, nullptr);
        SetPort(fPort);
        TextFont(4);
        TextSize(9);
        TextFace(0);
        ASSERT_EQ(TextWidth("m", 0, 1), kChar);
    }
    // Records go first, while the port they refer to still exists. The memory budget and port
    // recording are turned off here too, because a failed assertion can leave a test before it
    // does so. The saved port becomes current before this one is disposed of, so the current port
    // is never a dead one.
    void TearDown() override {
        for (TEHandle te : fRecords)
            TEDispose(te);
        kzplat::SetMemoryBudget(0);
        kzplat::RecordPort(fPort, false);
        SetPort(fSaved);
        DisposePort(fPort);
    }
    // A record laid out chars characters wide, from (10, 20).
    TEHandle Make(const std::string& text, int chars = 10) {
        // A Rect lists top, left, bottom, right. With 10 characters the right edge is 10 + 60 =
        // 70. The destination and the view start out as the same rectangle.
        const Rect r{20, 10, 200, static_cast<int16_t>(10 + chars * kChar)};
        TEHandle te = TENew(&r, &r);
        EXPECT_NE(te, nullptr);
        // Kept before the text is set, so TearDown disposes of it whatever happens next.
        fRecords.push_back(te);
        TESetText(text.data(), static_cast<int32_t>(text.size()), te);
        return te;
    }
    // Copies the bytes out, with the length taken from teLength rather than from a terminator.
    static std::string Text(TEHandle te) {
        return std::string(*(*te)->hText, static_cast<size_t>((*te)->teLength));
    }
    // Reads nLines + 1 entries, as the line starts are followed by the text's length: "abc" on one
    // line gives {0, 3}.
    static std::vector<int> Starts(TEHandle te) {
        return std::vector<int>((*te)->lineStarts, (*te)->lineStarts + (*te)->nLines + 1);
    }
    // The port's log lines of the kind while the block runs.
    template <typename F> std::vector<std::string> Logged(const std::string& kind, F&& f) {
        // Recording covers only the block. The tests that count lines over several calls rely on
        // each recording starting with an empty log.
        kzplat::RecordPort(fPort, true);
        f();
        // Only lines that begin with the kind are kept; the word further along in a line doesn't
        // count.
        std::vector<std::string> lines;
        for (const std::string& line : kzplat::PortLog(fPort))
            if (line.rfind(kind, 0) == 0) lines.push_back(line);
        kzplat::RecordPort(fPort, false);
        return lines;
    }

    GrafPtr fSaved = nullptr;
    CGrafPtr fPort = nullptr;
    std::vector<TEHandle> fRecords;
};

TEST_F(TextEditTest, ANewRecordTakesThePortsFontAndIsActive) {
    TEHandle te = Make("");
    const TERec& r = **te;
    EXPECT_EQ(r.txFont, 4);
    EXPECT_EQ(r.txSize, 9);
    EXPECT_EQ(r.txFace, 0);
    EXPECT_EQ(r.inPort, fPort);
    EXPECT_EQ(r.fontAscent, 9);
    // Integer division: 11 / 4 is 2, so a line is 11 pixels tall. The first line then spans 20 to
    // 31 and the second 31 to 42.
    EXPECT_EQ(r.lineHeight, 9 + (9 + 2) / 4);
    EXPECT_EQ(r.just, teFlushDefault);
    EXPECT_NE(r.active, 0);
    // An empty text has no lines at all, and its single entry in lineStarts is the length, 0.
    EXPECT_EQ(r.nLines, 0);
    EXPECT_EQ(r.lineStarts[0], 0);
}

TEST_F(TextEditTest, LinesWrapAtWordsAndReturns) {
    // The line holds 10 characters. "hello world" needs 11, so the break comes after the blank at
    // 5 and the next line starts at 6; "world foo" is 9 long and runs to the end at 15. In the
    // last row the three blanks at 10 to 12 hang past the width, and k starts a line at 13.
    struct Case {
        const char* what;
        std::string text;
        std::vector<int> starts;
    } cases[] = {
        {"one line", "abc", {0, 3}},
        {"after the last blank that fits", "hello world foo", {0, 6, 15}},
        {"inside a word wider than the line", "abcdefghijklmn", {0, 10, 14}},
        {"after a return", "ab\rcd", {0, 3, 5}},
        {"a final return opens an empty line", "ab\r", {0, 3, 3}},
        {"empty paragraphs", "\r\r", {0, 1, 2, 2}},
        {"blanks past the width stay on their line", "abcdefghij   k", {0, 13, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TEHandle te = Make(c.text);
        EXPECT_EQ(Starts(te), c.starts);
        EXPECT_EQ((*te)->teLength, static_cast<int16_t>(c.text.size()));
        // Setting the text leaves the caret at its end.
        EXPECT_EQ((*te)->selStart, (*te)->teLength);
    }
    // A wider destination lays the same text out again.
    TEHandle te = Make("hello world foo");
    (*te)->destRect.right = static_cast<int16_t>((*te)->destRect.left + 20 * kChar);
    // The record was laid out for 10 characters; this call makes the lines follow the new width of
    // 20, which holds all 15.
    TECalText(te);
    EXPECT_EQ(Starts(te), (std::vector<int>{0, 15}));
}

TEST_F(TextEditTest, KeysEditAndMoveTheSelection) {
    const std::string lines = "abcdefghij\rxyz"; // line 1 starts at 11
    // The codes are 8 for backspace, 127 for forward delete, and 28 to 31 for left, right, up and
    // down. Vertical moves keep the column within the line: from 2, down lands on 11 + 2 = 13, but
    // from 8 the short line allows only its end, 14. In the wrapped text the second line starts at
    // 7, so column 2 becomes 9.
    struct Case {
        const char* what;
        std::string text;
        int start, end;
        int key;
        std::string after;
        int selStart, selEnd;
    } cases[] = {
        {"a character at the caret", "abc", 3, 3, 'x', "abcx", 4, 4},
        {"a character over the selection", "abc", 1, 2, 'x', "axc", 2, 2},
        {"a return", "abc", 1, 1, '\r', "a\rbc", 2, 2},
        {"backspace", "abc", 3, 3, 8, "ab", 2, 2},
        {"backspace at the start", "abc", 0, 0, 8, "abc", 0, 0},
        {"backspace over a selection", "abcd", 1, 3, 8, "ad", 1, 1},
        {"forward delete", "abc", 1, 1, 127, "ac", 1, 1},
        {"forward delete at the end", "abc", 3, 3, 127, "abc", 3, 3},
        {"forward delete over a selection", "abc", 0, 2, 127, "c", 0, 0},
        {"left", "abc", 2, 2, 28, "abc", 1, 1},
        {"left at the start", "abc", 0, 0, 28, "abc", 0, 0},
        {"left collapses to the start", "abc", 1, 2, 28, "abc", 1, 1},
        {"right", "abc", 1, 1, 29, "abc", 2, 2},
        {"right at the end", "abc", 3, 3, 29, "abc", 3, 3},
        {"right collapses to the end", "abc", 1, 2, 29, "abc", 2, 2},
        {"down keeps the column", lines, 2, 2, 31, lines, 13, 13},
        {"down past the short line's end", lines, 8, 8, 31, lines, 14, 14},
        {"down on the last line goes to the end", lines, 12, 12, 31, lines, 14, 14},
        {"up keeps the column", lines, 13, 13, 30, lines, 2, 2},
        {"up on the first line goes to the start", lines, 4, 4, 30, lines, 0, 0},
        {"down from a wrapped line stops before its end", "abcdef ghij abc", 2, 2, 31,
         "abcdef ghij abc", 9, 9},
        {"arrows in an empty text", "", 0, 0, 29, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TEHandle te = Make(c.text);
        // Has to follow Make, which leaves the caret at the end of the text.
        TESetSelect(c.start, c.end, te);
        TEKey(static_cast<CharParameter>(c.key), te);
        EXPECT_EQ(Text(te), c.after);
        EXPECT_EQ((*te)->selStart, c.selStart);
        EXPECT_EQ((*te)->selEnd, c.selEnd);
    }
}

// After j the line is full at 10 characters. The blank hangs on it, so k starts a new line at 11,
// and the two backspaces take away k and the blank to leave one line again.
TEST_F(TextEditTest, LinesFollowTheTypedText) {
    TEHandle te = Make("abcdefghi");
    EXPECT_EQ((*te)->nLines, 1);
    TEKey('j', te);
    TEKey(' ', te);
    TEKey('k', te);
    EXPECT_EQ(Starts(te), (std::vector<int>{0, 11, 12}));
    TEKey(8, te);
    TEKey(8, te);
    EXPECT_EQ(Starts(te), (std::vector<int>{0, 10}));
}

TEST_F(TextEditTest, TheTextNeverGrowsPastItsLimit) {
    // teLength is a signed 16-bit field, and 32767 is the most it can hold.
    const std::string full(32767, 'a');
    TEHandle te = Make(full);
    TEKey('b', te);
    EXPECT_EQ((*te)->teLength, 32767);
    // The refused key must not overwrite the last byte either.
    EXPECT_EQ((*(*te)->hText)[32766], 'a');
    TESetSelect(0, 1, te);
    TEKey('b', te); // replacing one byte keeps the length
    EXPECT_EQ((*te)->teLength, 32767);
    EXPECT_EQ((*(*te)->hText)[0], 'b');
}

TEST_F(TextEditTest, ClicksPlaceAndExtendTheSelection) {
    TEHandle te = Make("abcdefghij\rxyz");
    const int16_t line = (*te)->lineHeight;
    // A Point is vertical first. 20 + 11 + 2 = 33 falls in the second line, and 10 + 12 + 1 = 23
    // falls just past its second character, so the caret goes to 11 + 2 = 13.
    TEClick(Point{static_cast<int16_t>(20 + line + 2), static_cast<int16_t>(10 + 2 * kChar + 1)},
            false, te);
    EXPECT_EQ((*te)->selStart, 13);
    EXPECT_EQ((*te)->selEnd, 13);
    // With the extend flag the caret at 13 stays as one end, and the click at column 4 of the
    // first line becomes the other.
    TEClick(Point{22, static_cast<int16_t>(10 + 4 * kChar)}, true, te);
    EXPECT_EQ((*te)->selStart, 4);
    EXPECT_EQ((*te)->selEnd, 13);
    // Below the last line: the end of the text; right of a line: before its return.
    TEClick(Point{190, 10}, false, te);
    EXPECT_EQ((*te)->selStart, 14);
    // 150 lies beyond the line's right edge at 70. The answer is 10, the return's own offset, as
    // 11 would already be on the next line.
    TEClick(Point{22, 150}, false, te);
    EXPECT_EQ((*te)->selStart, 10);
}

TEST_F(TextEditTest, TheCaretBlinksOnlyInAnActiveRecord) {
    TEHandle te = Make("abc");
    TESetSelect(1, 1, te);
    EXPECT_TRUE(Logged("InvertRect", [&] { TEIdle(te); }).empty()); // not yet time
    // Enough ticks for the next blink to fall due. The caret is showing at first, so this idle
    // hides it and the one after shows it again, each with a single InvertRect.
    kzplat::AdvanceTicks(40);
    const auto off = Logged("InvertRect", [&] { TEIdle(te); });
    ASSERT_EQ(off.size(), 1u);
    // The caret stands one pixel left of the second character, the line's height tall.
    EXPECT_NE(off[0].find(std::to_string(10 + kChar - 1)), std::string::npos) << off[0];
    EXPECT_EQ((*te)->caretState, 0);
    kzplat::AdvanceTicks(40);
    EXPECT_EQ(Logged("InvertRect", [&] { TEIdle(te); }).size(), 1u);
    EXPECT_NE((*te)->caretState, 0);
    // Deactivating takes the caret away; idle then draws nothing.
    EXPECT_EQ(Logged("InvertRect", [&] { TEDeactivate(te); }).size(), 1u);
    EXPECT_EQ((*te)->active, 0);
    kzplat::AdvanceTicks(40);
    EXPECT_TRUE(Logged("InvertRect", [&] { TEIdle(te); }).empty());
    TEActivate(te);
    EXPECT_NE((*te)->active, 0);
}

TEST_F(TextEditTest, UpdateDrawsTheLinesJustified) {
    TEHandle te = Make("ab cd\rxyz", 10);
    TEDeactivate(te);
    struct Case {
        int16_t just;
        // Five characters take 30 of the 60 pixels, which leaves 30 to share out: none, half or
        // all of it on the left. The 29 in the check below is the baseline, the top at 20 plus the
        // ascent of 9.
        int firstLeft; // pixels from the destination's left: the line is 30 of 60
    } cases[] = {{teFlushDefault, 0}, {teFlushLeft, 0}, {teCenter, 15}, {teFlushRight, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.just);
        TESetAlignment(c.just, te);
        const Rect all{0, 0, 300, 300};
        const auto drawn = Logged("DrawText", [&] { TEUpdate(&all, te); });
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_NE(drawn[0].find("\"ab cd\" at " + std::to_string(10 + c.firstLeft) + ",29"),
                  std::string::npos)
            << drawn[0];
        EXPECT_NE(drawn[1].find("\"xyz\""), std::string::npos) << drawn[1];
    }
    // Only the lines that meet the rectangle.
    TESetAlignment(teFlushLeft, te);
    // 32 to 40 lies wholly inside the second line, which spans 31 to 42, so the first line must
    // not be drawn.
    const Rect second{32, 0, 40, 300};
    const auto drawn = Logged("DrawText", [&] { TEUpdate(&second, te); });
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_NE(drawn[0].find("\"xyz\""), std::string::npos);
    // An active record highlights its selection, one rectangle a line.
    TEActivate(te);
    // Offsets 1 to 8 take in "b cd" with its return and "xy", and so touch both lines.
    TESetSelect(1, 8, te);
    const Rect all{0, 0, 300, 300};
    EXPECT_EQ(Logged("InvertRect", [&] { TEUpdate(&all, te); }).size(), 2u);
}

TEST_F(TextEditTest, DeleteAndCutRemoveTheSelection) {
    TEHandle te = Make("hello world");
    TESetSelect(0, 6, te);
    TECut(te);
    EXPECT_EQ(Text(te), "world");
    EXPECT_EQ((*te)->selStart, 0);
    // Offsets 0 to 6 include the blank after hello, so the scrap holds 6 bytes.
    EXPECT_EQ(TEGetScrapLength(), 6);
    EXPECT_EQ(std::string(*TEScrapHandle(), 6), "hello ");
    TESetSelect(1, 3, te);
    TECopy(te);
    EXPECT_EQ(Text(te), "world");
    EXPECT_EQ(std::string(*TEScrapHandle(), 2), "or");
    // Copying leaves the selection at 1 to 3, so this removes the same "or" that the scrap
    // received.
    TEDelete(te);
    EXPECT_EQ(Text(te), "wld");
    EXPECT_EQ(Starts(te), (std::vector<int>{0, 3}));
}

TEST_F(TextEditTest, AutoViewScrollsToTheCaret) {
    TEHandle te = Make("a\rb\rc\rd");
    const int16_t line = (*te)->lineHeight;
    (*te)->viewRect.bottom = static_cast<int16_t>((*te)->viewRect.top + 2 * line);
    TEAutoView(true, te);
    TESetSelect(0, 0, te);
    // Each line is two bytes long, so two downs move the caret from 0 to 2 to 4, on the third
    // line. The view shows two lines, so the text has to move up by one: destRect shifts while
    // viewRect stays.
    TEKey(31, te);
    TEKey(31, te);
    EXPECT_EQ((*te)->selStart, 4);
    EXPECT_EQ((*te)->destRect.top, (*te)->viewRect.top - line);
    // Going up to the first line again brings the destination back level with the view.
    TEKey(30, te);
    TEKey(30, te);
    EXPECT_EQ((*te)->destRect.top, (*te)->viewRect.top);
}

TEST_F(TextEditTest, LinesThatFindNoMemoryStayOneLine) {
    std::string text;
    for (int i = 0; i < 400; ++i)
        text += "ab\r";
    // Made before the budget is set, so only the text and its line starts compete for the little
    // memory left.
    TEHandle te = Make("");
    // Leaves room for the 1200 bytes of text and 64 more, too little for 401 line starts. The text
    // must still be stored whole, with one line from 0 to 1200 in place of the real layout.
    kzplat::SetMemoryBudget(kzplat::ArenaBytesInUse() + text.size() + 64);
    TESetText(text.data(), static_cast<int32_t>(text.size()), te);
    // A budget of 0 lifts the limit, so the TECalText below can lay the lines out.
    kzplat::SetMemoryBudget(0);
    ASSERT_EQ((*te)->teLength, static_cast<int16_t>(text.size()));
    EXPECT_EQ(Starts(te), (std::vector<int>{0, static_cast<int>(text.size())}));
    TECalText(te);
    // 400 returns make 400 lines, and the last return opens an empty one.
    EXPECT_EQ((*te)->nLines, 401);
}

TEST_F(TextEditTest, NoRecordIsNeverRead) {
    // An address that no TENew returned. Following it would crash, so the calls below pass simply
    // by coming back, and there is nothing else to check.
    const auto forged = reinterpret_cast<TEHandle>(0x1234);
    for (TEHandle te : {static_cast<TEHandle>(nullptr), forged}) {
        TEKey('a', te);
        TECalText(te);
        TEIdle(te);
        TEClick(Point{1, 1}, false, te);
        TESetSelect(0, 1, te);
        TEDelete(te);
        TEActivate(te);
        TEDeactivate(te);
        const Rect r{0, 0, 10, 10};
        TEUpdate(&r, te);
        TESetAlignment(teCenter, te);
        TEDispose(te);
    }
}

} // namespace
