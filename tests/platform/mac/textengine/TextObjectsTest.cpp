// Text objects: layout, offsets and points, selection, editing, undo, attribute runs, echo
// mode, the clipboard and refused references. Metrics at 12 points: advance 8, line 15.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacTextEditor.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Scrap.h>
#include <kzmac/Test.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A Rect lists top, left, bottom, right: the text starts at v 10 and h 20, and the 100 pixels of
// height show six full lines of 15.
constexpr Rect kView{10, 20, 110, 100}; // 80 pixels: ten characters a line

// Makes an activated object with Unicode output switched on beside the given options. The caller
// deletes it. The checks are EXPECT because gtest's ASSERT cannot be used in a function that
// returns a value.
TXNObject Make(TXNFrameOptions options = 0, Rect view = kView, WindowRef window = nullptr) {
    TXNObject object = nullptr;
    TXNFrameID frame = 0;
    EXPECT_EQ(TXNNewObject(nullptr, window, &view, options | kOutputTextInUnicodeEncodingMask,
                           kTXNTextEditStyleFrameType, kTXNTextensionFile, kTXNUnicodeEncoding,
                           &object, &frame, nullptr),
              noErr);
    EXPECT_EQ(TXNActivate(object, frame, kScrollBarsAlwaysActive), noErr);
    return object;
}

// Replaces a range, by default the whole text. The size is passed in bytes, two for each UTF-16
// unit. A failed ASSERT leaves this helper but not the test that called it.
void SetText(TXNObject o, const std::u16string& text, TXNOffset from = kTXNStartOffset,
             TXNOffset to = kTXNEndOffset) {
    ASSERT_EQ(TXNSetData(o, kTXNUnicodeTextData, text.data(), text.size() * 2, from, to), noErr);
}

// Copies a range out as UTF-16 and disposes the handle it was given. An empty range yields a null
// handle and so an empty string.
std::u16string Text(TXNObject o, TXNOffset from = kTXNStartOffset, TXNOffset to = kTXNEndOffset) {
    Handle h = nullptr;
    EXPECT_EQ(TXNGetDataEncoded(o, from, to, &h, kTXNUnicodeTextData), noErr);
    if (!h) return {};
    std::u16string s(static_cast<size_t>(GetHandleSize(h)) / 2, u'\0');
    std::memcpy(s.data(), *h, s.size() * 2);
    DisposeHandle(h);
    return s;
}

// Sends one key down with the character code in the low byte of the message, as a classic event
// record holds it. No result comes back, so tests look at the text and the selection instead.
void Press(TXNObject o, uint8_t code, EventModifiers modifiers = 0) {
    EventRecord e{};
    e.what = keyDown;
    e.message = code;
    e.modifiers = modifiers;
    TXNKeyDown(o, &e);
}

void Type(TXNObject o, const char* text) {
    for (const char* p = text; *p; ++p)
        Press(o, static_cast<uint8_t>(*p));
}

std::pair<TXNOffset, TXNOffset> Selection(TXNObject o) {
    // Starting from 99 makes it show in a failed comparison if the call leaves the offsets
    // unwritten.
    TXNOffset a = 99, b = 99;
    TXNGetSelection(o, &a, &b);
    return {a, b};
}

// Finds the offset at which each line starts by hit testing: it walks down from the destination's
// top by each line's height and asks for the offset at a point left of the text.
std::vector<TXNOffset> LineStarts(TXNObject o) {
    ItemCount count = 0;
    EXPECT_EQ(TXNGetLineCount(o, &count), noErr);
    std::vector<TXNOffset> starts;
    Rect view{};
    TXNGetViewRect(o, &view);
    TXNLongRect dest{};
    TXNGetRectBounds(o, nullptr, &dest, nullptr);
    int32_t v = dest.top;
    for (ItemCount i = 0; i < count; ++i) {
        Fixed w = 0, h = 0;
        EXPECT_EQ(TXNGetLineMetrics(o, static_cast<uint32_t>(i), &w, &h), noErr);
        TXNOffset at = 0;
        // Fifty pixels left of the destination is before the first character of the line, so the
        // nearest offset is the line's start.
        TXNPointToOffset(o, Point{static_cast<int16_t>(v), static_cast<int16_t>(dest.left - 50)},
                         &at);
        starts.push_back(at);
        // Heights are 16.16 fixed point; the shift keeps the whole pixels.
        v += h >> 16;
    }
    return starts;
}

// A text laid out with the given options and wrap state, and the offset at which each resulting
// line must start.
struct LayoutCase {
    const char16_t* text;
    TXNFrameOptions options;
    uint32_t wordWrap;
    std::vector<TXNOffset> starts;
};

// "hello world" has 11 characters and a line holds ten, so the first line breaks after "hello " at
// 6. "world again" is 11 long too, so the next break is at 12.
TEST(TextObjects, LinesWrapAtWordsWithinTheDestination) {
    const LayoutCase cases[] = {
        {u"hello world again", 0, kTXNAutoWrap, {0, 6, 12}},
        {u"abcdefghijklmno", 0, kTXNAutoWrap, {0, 10}}, // a word longer than the line
        // A vertical scroll bar (15 pixels) leaves 65 pixels to the text: eight characters.
        {u"abcdefghijklmno", kTXNWantVScrollBarMask, kTXNAutoWrap, {0, 8}},
        {u"one two   three", 0, kTXNAutoWrap, {0, 10}}, // spaces hang past the edge
        {u"a\rb", 0, kTXNAutoWrap, {0, 2}},
        {u"a\r", 0, kTXNAutoWrap, {0, 2}}, // the empty line after a break
        {u"", 0, kTXNAutoWrap, {0}},
        {u"hello world again", kTXNSingleLineOnlyMask, kTXNAutoWrap, {0}},
        {u"hello world again", 0, kTXNNoAutoWrap, {0}},
        {u"hello world\ragain and again", 0, kTXNNoAutoWrap, {0, 12}},
    };
    for (const auto& c : cases) {
        TXNObject o = Make(c.options);
        const TXNControlTag tag = kTXNWordWrapStateTag;
        TXNControlData data{};
        data.uValue = c.wordWrap;
        // The wrap state is set before the text goes in, so the text is laid out under it from the
        // start.
        ASSERT_EQ(TXNSetTXNObjectControls(o, false, 1, &tag, &data), noErr);
        SetText(o, c.text);
        EXPECT_EQ(LineStarts(o), c.starts)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        TXNDeleteObject(o);
    }
}

TEST(TextObjects, LineMetricsFollowTheLargestSizeOnTheLine) {
    TXNObject o = Make();
    SetText(o, u"hello world");
    Fixed w = 0, h = 0;
    ASSERT_EQ(TXNGetLineMetrics(o, 0, &w, &h), noErr);
    EXPECT_EQ(w, 48 << 16); // "hello " with its space
    EXPECT_EQ(h, 15 << 16);
    // With this attribute size the value is a fixed-point size, hence the shift by 16 below; a
    // whole number of points is passed with the QuickDraw size instead.
    TXNTypeAttributes size{kTXNQDFontSizeAttribute, kTXNFontSizeAttributeSize, {}};
    size.data.dataValue = 24 << 16;
    // Offset 7 is the "o" of "world", on the second line, so the first line must keep its height
    // of 15.
    ASSERT_EQ(TXNSetTypeAttributes(o, 1, &size, 7, 8), noErr);
    ASSERT_EQ(TXNGetLineMetrics(o, 0, &w, &h), noErr);
    EXPECT_EQ(h, 15 << 16);
    ASSERT_EQ(TXNGetLineMetrics(o, 1, &w, &h), noErr);
    EXPECT_EQ(h, (24 + 6) << 16); // ascent 24, descent (24 + 2) / 4
    // Four characters at 12 points advance 8 each and the one at 24 points advances 16, which
    // makes 48 for "world".
    EXPECT_EQ(w, (4 * 8 + 16) << 16);
    EXPECT_EQ(TXNGetLineMetrics(o, 2, &w, &h), kTXNOutsideOfLineErr);
    TXNDeleteObject(o);
}

TEST(TextObjects, OffsetsAndPointsConvertBothWays) {
    TXNObject o = Make();
    SetText(o, u"hello world again");
    struct Case {
        TXNOffset offset;
        // A Point lists v before h. Offset 8 is two characters into the second line, which starts
        // at 6: v is 10 + 15 = 25 and h is 20 + 2 * 8 = 36. Offset 17 ends the third line, at v 40
        // and h 20 + 5 * 8 = 60.
        Point point;
    } cases[] = {{0, {10, 20}}, {3, {10, 44}}, {6, {25, 20}}, {8, {25, 36}}, {17, {40, 60}}};
    for (const auto& c : cases) {
        Point p{};
        ASSERT_EQ(TXNOffsetToPoint(o, c.offset, &p), noErr);
        EXPECT_EQ(p.h, c.point.h) << c.offset;
        EXPECT_EQ(p.v, c.point.v) << c.offset;
        TXNOffset back = 99;
        // Going back, the point is moved 5 pixels down so that it lies inside the line and not on
        // its top edge.
        ASSERT_EQ(TXNPointToOffset(o, Point{static_cast<int16_t>(p.v + 5), p.h}, &back), noErr);
        EXPECT_EQ(back, c.offset);
    }
    // Nearest character edge: three pixels into 'l' is before it, four is after.
    TXNOffset at = 0;
    // The "l" at offset 2 starts at h 36 and is 8 pixels wide, so its middle is at 40: 39 gives 2
    // and 40 already gives 3.
    TXNPointToOffset(o, Point{12, 20 + 16 + 3}, &at);
    EXPECT_EQ(at, 2u);
    TXNPointToOffset(o, Point{12, 20 + 16 + 4}, &at);
    EXPECT_EQ(at, 3u);
    // Right of a line is its end, before the wrapped line's start.
    TXNPointToOffset(o, Point{12, 99}, &at);
    // Offset 6 is both the end of the first line and the start of the second. The point finds it
    // from the first line, although TXNOffsetToPoint places it on the second.
    EXPECT_EQ(at, 6u);
    // Below every line, above the first.
    EXPECT_EQ(TXNPointToOffset(o, Point{10 + 45, 30}, &at), kTXNOutsideOfFrameErr);
    // The destination's top is 10, so 9 is the last row above the text. At the other end three
    // lines of 15 reach down to 55, which is the first row below them.
    EXPECT_EQ(TXNPointToOffset(o, Point{9, 30}, &at), kTXNOutsideOfFrameErr);
    TXNDeleteObject(o);
}

TEST(TextObjects, SelectionIsCutToTheTextAndOrdered) {
    TXNObject o = Make();
    SetText(o, u"abcdef");
    EXPECT_EQ(Selection(o), std::make_pair(TXNOffset{6}, TXNOffset{6})); // after the new text
    // Start and end may come in either order; they are read back with the smaller one first.
    ASSERT_EQ(TXNSetSelection(o, 4, 2), noErr);
    EXPECT_EQ(Selection(o), std::make_pair(TXNOffset{2}, TXNOffset{4}));
    // kTXNEndOffset lies beyond any text and is cut to its length, here 6.
    ASSERT_EQ(TXNSetSelection(o, 0, kTXNEndOffset), noErr);
    EXPECT_EQ(Selection(o), std::make_pair(TXNOffset{0}, TXNOffset{6}));
    ASSERT_EQ(TXNSetSelection(o, 1, 2), noErr);
    // With kTXNUseCurrentSelection as the start, the selection gives both ends and the final 0 is
    // not used. The "b" at 1 to 2 is replaced, and the caret lands after the new text at 1 + 3 =
    // 4.
    SetText(o, u"XYZ", kTXNUseCurrentSelection, 0);
    EXPECT_EQ(Text(o), u"aXYZcdef");
    EXPECT_EQ(Selection(o), std::make_pair(TXNOffset{4}, TXNOffset{4}));
    EXPECT_EQ(Text(o, 1, 4), u"XYZ");
    // The handle starts non-null so that the check below proves an empty range writes null and
    // does not just leave the variable alone.
    Handle none = reinterpret_cast<Handle>(1);
    EXPECT_EQ(TXNGetDataEncoded(o, 3, 3, &none, kTXNUnicodeTextData), noErr);
    EXPECT_EQ(none, nullptr);
    TXNDeleteObject(o);
}

// Codes 8 and 127 delete backward and forward, 13 breaks the line, and 28, 29, 30 and 31 are left,
// right, up and down. Every case runs on a fresh object, from its own selection.
TEST(TextObjects, KeysTypeDeleteAndMove) {
    struct Case {
        const char* name;
        const char16_t* text;
        TXNOffset from, to;
        // Keys are pressed in order, and the order matters for shift: from a caret at 2, right
        // gives 2 to 3, left shrinks it to an empty selection at 2, and left again gives 1 to 2,
        // because the anchor stays at 2.
        std::vector<std::pair<uint8_t, EventModifiers>> keys;
        const char16_t* after;
        TXNOffset selFrom, selTo;
    } cases[] = {
        {"typing", u"", 0, 0, {{'a', 0}, {'b', 0}}, u"ab", 2, 2},
        {"backspace", u"abc", 2, 2, {{8, 0}}, u"ac", 1, 1},
        {"backspace at start", u"abc", 0, 0, {{8, 0}}, u"abc", 0, 0},
        {"backspace selection", u"abcd", 1, 3, {{8, 0}}, u"ad", 1, 1},
        {"forward delete", u"abc", 1, 1, {{127, 0}}, u"ac", 1, 1},
        {"forward delete at end", u"abc", 3, 3, {{127, 0}}, u"abc", 3, 3},
        {"typing replaces", u"abcd", 1, 3, {{'X', 0}}, u"aXd", 2, 2},
        {"left right", u"abcd", 2, 2, {{28, 0}, {28, 0}, {29, 0}}, u"abcd", 1, 1},
        {"shift extends", u"abcd", 2, 2, {{29, shiftKey}, {29, shiftKey}}, u"abcd", 2, 4},
        {"shift back over anchor",
         u"abcd",
         2,
         2,
         {{29, shiftKey}, {28, shiftKey}, {28, shiftKey}},
         u"abcd",
         1,
         2},
        {"arrow collapses", u"abcd", 1, 3, {{28, 0}}, u"abcd", 1, 1},
        {"command right", u"hello world again", 1, 1, {{29, cmdKey}}, u"hello world again", 6, 6},
        {"down keeps column", u"hello world again", 2, 2, {{31, 0}}, u"hello world again", 8, 8},
        {"up from the first line", u"hello world", 3, 3, {{30, 0}}, u"hello world", 0, 0},
        {"return breaks", u"ab", 1, 1, {{13, 0}}, u"a\rb", 2, 2},
        {"command letter", u"ab", 1, 1, {{'c', cmdKey}}, u"ab", 1, 1},
        {"arrows in empty", u"", 0, 0, {{28, 0}, {31, 0}}, u"", 0, 0},
    };
    for (const auto& c : cases) {
        TXNObject o = Make();
        SetText(o, c.text);
        // SetText leaves the caret after the text, so the starting selection has to be set
        // afterwards.
        TXNSetSelection(o, c.from, c.to);
        for (const auto& [code, mods] : c.keys)
            Press(o, code, mods);
        EXPECT_EQ(Text(o), c.after) << c.name;
        // Going down from offset 2 keeps column 2: the second line starts at 6, so the caret
        // arrives at 8. Up from the first line has no line to go to and lands at 0.
        EXPECT_EQ(Selection(o), std::make_pair(c.selFrom, c.selTo)) << c.name;
        TXNDeleteObject(o);
    }
}

TEST(TextObjects, SingleLineAndReadOnlyRefuseWhatTheyCannotHold) {
    TXNObject single = Make(kTXNSingleLineOnlyMask);
    // The return is dropped and the typing goes on, so the "c" still joins "ab" on the one line.
    Type(single, "ab\rc");
    EXPECT_EQ(Text(single), u"abc");
    TXNDeleteObject(single);

    TXNObject ro = Make();
    SetText(ro, u"abc");
    const TXNControlTag tag = kTXNIOPrivilegesTag;
    TXNControlData data{};
    data.uValue = kTXNReadOnly;
    ASSERT_EQ(TXNSetTXNObjectControls(ro, false, 1, &tag, &data), noErr);
    Type(ro, "x");
    Press(ro, 8);
    EXPECT_EQ(Text(ro), u"abc");
    // Keys have no result, so typing into a read-only object just has no effect; a paste can
    // report why it was refused.
    EXPECT_EQ(TXNPaste(ro), kTXNReadOnlyErr);
    SetText(ro, u"set"); // programmatic changes still go in
    EXPECT_EQ(Text(ro), u"set");
    TXNControlData read{};
    ASSERT_EQ(TXNGetTXNObjectControls(ro, 1, &tag, &read), noErr);
    EXPECT_EQ(read.uValue, kTXNReadOnly);
    TXNDeleteObject(ro);
}

TEST(TextObjects, UndoAndRedoStepThroughEdits) {
    TXNObject o = Make();
    EXPECT_FALSE(TXNCanUndo(o, nullptr));
    // The three keys in a row merge into one undo step, which is why a single undo further down
    // removes all of "abc".
    Type(o, "abc"); // one typing step
    TXNActionKey key = 99;
    ASSERT_TRUE(TXNCanUndo(o, &key));
    EXPECT_EQ(key, kTXNTypingAction);
    // Selecting the "a" and cutting it leaves "bc"; pasting at 2 then gives "bca". Together with
    // the typing that makes three steps to undo.
    TXNSetSelection(o, 0, 1);
    ASSERT_EQ(TXNCut(o), noErr);
    EXPECT_EQ(Text(o), u"bc");
    TXNSetSelection(o, 2, 2);
    ASSERT_EQ(TXNPaste(o), noErr);
    EXPECT_EQ(Text(o), u"bca");
    ASSERT_TRUE(TXNCanUndo(o, &key));
    EXPECT_EQ(key, kTXNPasteAction);

    TXNUndo(o);
    EXPECT_EQ(Text(o), u"bc");
    TXNUndo(o);
    EXPECT_EQ(Text(o), u"abc");
    // Undo restores the selection along with the text: the "a" is selected again, as it was before
    // the cut.
    EXPECT_EQ(Selection(o), std::make_pair(TXNOffset{0}, TXNOffset{1}));
    TXNUndo(o);
    EXPECT_EQ(Text(o), u"");
    EXPECT_FALSE(TXNCanUndo(o, nullptr));
    ASSERT_TRUE(TXNCanRedo(o, &key));
    EXPECT_EQ(key, kTXNTypingAction);
    // Two of the three undone steps are redone, the typing and the cut. The paste is still waiting
    // to be redone, so the next edit has something to forget.
    TXNRedo(o);
    TXNRedo(o);
    EXPECT_EQ(Text(o), u"bc");
    // A new edit forgets what could be redone.
    Type(o, "z");
    EXPECT_FALSE(TXNCanRedo(o, nullptr));
    // This removes the "z" alone: typing after a redo does not merge with the typing done before
    // it.
    TXNUndo(o);
    EXPECT_EQ(Text(o), u"bc");
    TXNDeleteObject(o);
}

// Builds a style attribute whose value is a set of QuickDraw face bits: 0 is plain, 1 bold and 2
// italic. It also serves as the request when a style is read back.
TXNTypeAttributes Face(uint8_t face) {
    TXNTypeAttributes a{kTXNQDFontStyleAttribute, kTXNQDFontStyleAttributeSize, {}};
    a.data.dataValue = face;
    return a;
}

TEST(TextObjects, AttributeRunsAndContinuousReads) {
    TXNObject o = Make();
    SetText(o, u"abcdefgh");
    TXNTypeAttributes bold = Face(1);
    ASSERT_EQ(TXNSetTypeAttributes(o, 1, &bold, 2, 5), noErr);
    // The text now has three runs: plain 0 to 2, bold 2 to 5 and plain 5 to 8. A read gives the
    // face of the selection's first character, and the flag tells whether the rest agrees: 4 to 6
    // starts bold and turns plain, so it reads 1 and not continuous.
    struct Case {
        TXNOffset from, to;
        uint32_t face;
        bool continuous;
    } cases[] = {{2, 5, 1, true}, {0, 4, 0, false}, {3, 4, 1, true},
                 {5, 8, 0, true}, {1, 2, 0, true},  {4, 6, 1, false}};
    for (const auto& c : cases) {
        TXNSetSelection(o, c.from, c.to);
        TXNTypeAttributes read = Face(0);
        // 77 is no face the test sets, so a value that was not written would show.
        read.data.dataValue = 77;
        TXNContinuousFlags flags = 0;
        ASSERT_EQ(TXNGetContinuousTypeAttributes(o, &flags, 1, &read), noErr);
        EXPECT_EQ(read.data.dataValue, c.face) << c.from << ".." << c.to;
        EXPECT_EQ((flags & kTXNStyleContinuousMask) != 0, c.continuous) << c.from << ".." << c.to;
        // The size is uniform throughout, and its flag is set although the call asked for the
        // style alone.
        EXPECT_NE(flags & kTXNSizeContinuousMask, 0u);
    }
    // Name, size (both widths), colour and encoding, read back over the selection.
    TXNSetSelection(o, 0, 8);
    // A Pascal string: the first byte holds the length. The escape ends before the "G" because
    // that is no hex digit; a name starting with A to F would need the literal split after the
    // length.
    unsigned char geneva[] = "\x06Geneva";
    const RGBColor red{0xFFFF, 0, 0};
    TXNTypeAttributes set[4] = {{kTXNQDFontNameAttribute, kTXNQDFontNameAttributeSize, {}},
                                {kTXNQDFontSizeAttribute, kTXNQDFontSizeAttributeSize, {}},
                                {kTXNQDFontColorAttribute, kTXNQDFontColorAttributeSize, {}},
                                {kTXNTextEncodingAttribute, kTXNTextEncodingAttributeSize, {}}};
    // The name and the colour are passed by pointer, the size and the encoding as values. With the
    // QuickDraw size attribute the 18 is whole points, not fixed point.
    set[0].data.dataPtr = geneva;
    set[1].data.dataValue = 18;
    set[2].data.dataPtr = const_cast<RGBColor*>(&red);
    set[3].data.dataValue = 0x0100;
    ASSERT_EQ(TXNSetTypeAttributes(o, 4, set, kTXNUseCurrentSelection, 0), noErr);
    unsigned char name[256] = {};
    RGBColor color{};
    TXNTypeAttributes get[4] = {{kTXNQDFontNameAttribute, kTXNQDFontNameAttributeSize, {}},
                                {kTXNQDFontSizeAttribute, kTXNQDFontSizeAttributeSize, {}},
                                {kTXNQDFontColorAttribute, kTXNQDFontColorAttributeSize, {}},
                                {kTXNTextEncodingAttribute, kTXNTextEncodingAttributeSize, {}}};
    // For attributes passed by pointer the caller supplies the storage, and the read writes the
    // name and the colour through these pointers. They must be set before the call.
    get[0].data.dataPtr = name;
    get[2].data.dataPtr = &color;
    TXNContinuousFlags flags = 0;
    ASSERT_EQ(TXNGetContinuousTypeAttributes(o, &flags, 4, get), noErr);
    // The length byte tells how many characters to take from the second byte on.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Geneva");
    EXPECT_EQ(get[1].data.dataValue, 18u << 16); // read back in fixed point
    EXPECT_EQ(color.red, 0xFFFF);
    EXPECT_EQ(get[3].data.dataValue, 0x0100u);
    EXPECT_NE(flags & kTXNFontContinuousMask, 0u);
    // None of the four attributes touches the face, so the bold run from 2 to 5 still breaks the
    // style.
    EXPECT_EQ(flags & kTXNStyleContinuousMask, 0u);

    // A size of 0 or an unknown tag changes nothing; a font no family has is passed over.
    TXNTypeAttributes zero{kTXNQDFontSizeAttribute, kTXNFontSizeAttributeSize, {}};
    zero.data.dataValue = 0;
    // The valid bold entry comes first, yet the zero size behind it has the call refused.
    TXNTypeAttributes both[2] = {bold, zero};
    EXPECT_EQ(TXNSetTypeAttributes(o, 2, both, 0, 8), paramErr);
    TXNTypeAttributes unknown{0x78787878, 4, {}};
    EXPECT_EQ(TXNSetTypeAttributes(o, 1, &unknown, 0, 8), kTXNAttributeTagInvalidForRunErr);
    unsigned char nowhere[] = "\x07Nowhere";
    TXNTypeAttributes odd[2] = {{kTXNQDFontNameAttribute, kTXNQDFontNameAttributeSize, {}}, bold};
    odd[0].data.dataPtr = nowhere;
    // The unknown family does not fail the call, and the bold entry after it still applies, to the
    // whole text this time.
    ASSERT_EQ(TXNSetTypeAttributes(o, 2, odd, 0, 8), noErr);
    // The selection is still 0 to 8 and the requests still point at the same name buffer, so this
    // reads the font again: it is the one set before.
    ASSERT_EQ(TXNGetContinuousTypeAttributes(o, &flags, 4, get), noErr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Geneva");
    TXNTypeAttributes face = Face(0);
    ASSERT_EQ(TXNGetContinuousTypeAttributes(o, &flags, 1, &face), noErr);
    EXPECT_EQ(face.data.dataValue, 1u);
    EXPECT_NE(flags & kTXNStyleContinuousMask, 0u);
    TXNDeleteObject(o);
}

TEST(TextObjects, TypingTakesTheCaretsAttributes) {
    TXNObject o = Make();
    // An empty text shows what is set over the whole text and typing follows it.
    TXNTypeAttributes italic = Face(2);
    // With no characters to carry it, the attribute is kept for the caret, and the read below
    // finds it there.
    ASSERT_EQ(TXNSetTypeAttributes(o, 1, &italic, kTXNStartOffset, kTXNEndOffset), noErr);
    TXNTypeAttributes read = Face(0);
    ASSERT_EQ(TXNGetContinuousTypeAttributes(o, nullptr, 1, &read), noErr);
    EXPECT_EQ(read.data.dataValue, 2u);
    Type(o, "ab");
    TXNTypeAttributes bold = Face(1);
    // The selection is an empty caret at 2, so no existing character changes: "ab" stays italic,
    // and "cd" typed afterwards comes out bold.
    ASSERT_EQ(TXNSetTypeAttributes(o, 1, &bold, kTXNUseCurrentSelection, 0), noErr);
    Type(o, "cd");
    TXNSetSelection(o, 0, 2);
    // The flags are optional; null is accepted when just the value matters.
    ASSERT_EQ(TXNGetContinuousTypeAttributes(o, nullptr, 1, &read), noErr);
    EXPECT_EQ(read.data.dataValue, 2u);
    TXNSetSelection(o, 2, 4);
    ASSERT_EQ(TXNGetContinuousTypeAttributes(o, nullptr, 1, &read), noErr);
    EXPECT_EQ(read.data.dataValue, 1u);
    // Whole-text data keeps the first character's attributes.
    SetText(o, u"new");
    TXNSetSelection(o, 0, 3);
    ASSERT_EQ(TXNGetContinuousTypeAttributes(o, nullptr, 1, &read), noErr);
    // Before the replacement the text began italic and ended bold. The new text reads 2, the face
    // of the old first character.
    EXPECT_EQ(read.data.dataValue, 2u);
    TXNDeleteObject(o);
}

TEST(TextObjects, OneStyleObjectsChangeTheWholeText) {
    TXNObject o = Make(kTXNMonostyledTextMask);
    SetText(o, u"abcdef");
    TXNTypeAttributes bold = Face(1);
    // The call names 1 to 2, but an object with a single style applies it to everything, so the
    // whole text reads bold and continuous.
    ASSERT_EQ(TXNSetTypeAttributes(o, 1, &bold, 1, 2), noErr);
    TXNSetSelection(o, 0, 6);
    TXNTypeAttributes read = Face(0);
    TXNContinuousFlags flags = 0;
    ASSERT_EQ(TXNGetContinuousTypeAttributes(o, &flags, 1, &read), noErr);
    EXPECT_EQ(read.data.dataValue, 1u);
    EXPECT_NE(flags & kTXNStyleContinuousMask, 0u);
    TXNSetSelection(o, 6, 6);
    // Typed text joins in the same style, so the "g" at 6 to 7 reads bold as well.
    Type(o, "g");
    TXNSetSelection(o, 6, 7);
    ASSERT_EQ(TXNGetContinuousTypeAttributes(o, &flags, 1, &read), noErr);
    EXPECT_EQ(read.data.dataValue, 1u);
    TXNDeleteObject(o);
}

TEST(TextObjects, ControlsReadBackAndClear) {
    TXNObject o = Make();
    // The arrays below follow this order. Selection state (index 3) and visibility (index 5) start
    // out as 1, the others as 0.
    const TXNControlTag tags[] = {
        kTXNLineDirectionTag,     kTXNIOPrivilegesTag,  kTXNDrawSelectionWhenInactiveTag,
        kTXNSelectionStateTag,    kTXNWordWrapStateTag, kTXNVisibilityTag,
        kTXNKeyboardSyncStateTag, kTXNJustificationTag};
    TXNControlData defaults[8] = {}, set[8] = {}, read[8] = {};
    ASSERT_EQ(TXNGetTXNObjectControls(o, 8, tags, defaults), noErr);
    const uint32_t expected[8] = {0, 0, 0, 1, 0, 1, 0, 0};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(defaults[i].uValue, expected[i]) << i;
        // Each control gets the opposite of its default, so a value read back cannot be a default
        // that was never changed.
        set[i].uValue = expected[i] ? 0 : 1;
    }
    // Justification is set through the signed member, which replaces the flipped value; the loop
    // below therefore stops at 7 and this one is checked apart.
    set[7].sValue = kTXNCenter;
    ASSERT_EQ(TXNSetTXNObjectControls(o, false, 8, tags, set), noErr);
    ASSERT_EQ(TXNGetTXNObjectControls(o, 8, tags, read), noErr);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(read[i].uValue, set[i].uValue) << i;
    EXPECT_EQ(read[7].sValue, kTXNCenter);
    // A tag that is not known sets nothing; clearing all puts every default back.
    const TXNControlTag unknown[] = {kTXNVisibilityTag, 0x7A7A7A7A};
    TXNControlData two[2] = {};
    EXPECT_EQ(TXNSetTXNObjectControls(o, false, 2, unknown, two), kTXNAttributeTagInvalidForRunErr);
    ASSERT_EQ(TXNGetTXNObjectControls(o, 1, tags + 5, read), noErr);
    EXPECT_EQ(read[0].uValue, 0u);
    // With the clear flag set, no tags or data are needed, and all eight controls return to their
    // defaults.
    ASSERT_EQ(TXNSetTXNObjectControls(o, true, 0, nullptr, nullptr), noErr);
    ASSERT_EQ(TXNGetTXNObjectControls(o, 8, tags, read), noErr);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(read[i].uValue, expected[i]) << i;
    // Right justification moves each line to the destination's right edge.
    TXNControlData right{};
    right.sValue = kTXNFlushRight;
    ASSERT_EQ(TXNSetTXNObjectControls(o, false, 1, tags + 7, &right), noErr);
    SetText(o, u"ab");
    Point p{};
    TXNOffsetToPoint(o, 0, &p);
    // "ab" is 2 * 8 = 16 pixels wide and the destination's right edge is 100, so the text starts
    // at 84.
    EXPECT_EQ(p.h, 100 - 16);
    TXNDeleteObject(o);
}

// Sends one mouse down. The position and the time both matter, because a second click soon after
// the first at the same spot counts as a double click.
void Click(TXNObject o, int16_t v, int16_t h, uint32_t when, EventModifiers modifiers = 0) {
    EventRecord e{};
    e.what = mouseDown;
    e.where = Point{v, h};
    e.when = when;
    e.modifiers = modifiers;
    TXNClick(o, &e);
}

TEST(TextObjects, ClicksPlaceExtendAndSelectWords) {
    TXNObject o = Make(); // without a window, event points are the view's own
    SetText(o, u"hello world again");
    Click(o, 12, 20 + 8 * 2, 100); // before the first 'l'
    EXPECT_EQ(Selection(o), std::make_pair(TXNOffset{2}, TXNOffset{2}));
    // The h is 24 pixels into the second line, which makes offset 6 + 3 = 9. Shift keeps the
    // anchor of the earlier click at 2 and moves the other end.
    Click(o, 27, 20 + 8 * 3, 200, shiftKey); // line 2: "world " from 6
    EXPECT_EQ(Selection(o), std::make_pair(TXNOffset{2}, TXNOffset{9}));
    Click(o, 27, 20 + 8 * 1 + 1, 300);
    // It comes 10 ticks after the click before it, at the same point. The word "world" is 6 to 11;
    // its trailing space is left out.
    Click(o, 27, 20 + 8 * 1 + 1, 310); // a double click: the word
    EXPECT_EQ(Selection(o), std::make_pair(TXNOffset{6}, TXNOffset{11}));
    // The large gap in time keeps this from counting as part of the double click.
    Click(o, 200, 20, 1000); // below the text: its end
    EXPECT_EQ(Selection(o), std::make_pair(TXNOffset{17}, TXNOffset{17}));
    // Without selection a click does nothing.
    const TXNControlTag tag = kTXNSelectionStateTag;
    TXNControlData off{};
    ASSERT_EQ(TXNSetTXNObjectControls(o, false, 1, &tag, &off), noErr);
    Click(o, 12, 20, 2000);
    EXPECT_EQ(Selection(o), std::make_pair(TXNOffset{17}, TXNOffset{17}));
    TXNDeleteObject(o);
}

// Joins what was recorded for the port into one string, so that a test can search it and print it
// when a check fails.
std::string Log(CGrafPtr port) {
    std::string all;
    for (const std::string& line : kzplat::PortLog(port))
        all += line + "\n";
    return all;
}

// Reads one flavor from the current scrap: first its size, then the data. The result of the size
// call goes to err, which is how a test sees that the flavor is not there.
std::vector<uint8_t> Flavor(ScrapFlavorType type, OSStatus* err) {
    ScrapRef scrap = nullptr;
    GetCurrentScrap(&scrap);
    Size size = 0;
    *err = GetScrapFlavorSize(scrap, type, &size);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (*err == noErr && size > 0) GetScrapFlavorData(scrap, type, &size, bytes.data());
    return bytes;
}

TEST(TextObjects, CopyPutsUnicodeAndMacRomanOnTheClipboard) {
    TXNObject o = Make();
    SetText(o, u"caf\u00E9 au lait");
    TXNSetSelection(o, 0, 4);
    ASSERT_EQ(TXNCopy(o), noErr);
    OSStatus err = 0;
    const std::vector<uint8_t> utxt = Flavor(kScrapFlavorTypeUnicode, &err);
    ASSERT_EQ(err, noErr);
    std::u16string copied(utxt.size() / 2, u'\0');
    std::memcpy(copied.data(), utxt.data(), utxt.size());
    EXPECT_EQ(copied, u"caf\u00E9");
    EXPECT_EQ(Flavor(kScrapFlavorTypeText, &err), (std::vector<uint8_t>{'c', 'a', 'f', 0x8E}));

    // 'TEXT' alone pastes from Mac Roman; a single-line object stops at the first break.
    ClearCurrentScrap();
    // The reference is fetched after the clear, since clearing the scrap makes earlier references
    // stale.
    ScrapRef scrap = nullptr;
    GetCurrentScrap(&scrap);
    const uint8_t text[] = {'x', 0x8E, '\r', 'y'};
    PutScrapFlavor(scrap, kScrapFlavorTypeText, kScrapFlavorMaskNone, sizeof text, text);
    TXNObject single = Make(kTXNSingleLineOnlyMask);
    ASSERT_EQ(TXNPaste(single), noErr);
    EXPECT_EQ(Text(single), u"x\u00E9");
    TXNSetSelection(o, 4, 4);
    ASSERT_EQ(TXNPaste(o), noErr);
    EXPECT_EQ(Text(o), u"caf\u00E9x\u00E9\ry au lait");
    TXNDeleteObject(single);
    TXNDeleteObject(o);
}

TEST(TextObjects, EchoModeMasksAndKeepsTheTextOffTheClipboard) {
    TXNObject o = Make(kTXNSingleLineOnlyMask);
    SetText(o, u"secret");
    ASSERT_EQ(TXNEchoMode(o, 0x2022, 0x0103, true), noErr);
    ClearCurrentScrap();
    ScrapRef scrap = nullptr;
    GetCurrentScrap(&scrap);
    // Known data is put on the clipboard first, so that a refused copy can be told from one that
    // emptied or replaced it.
    PutScrapFlavor(scrap, kScrapFlavorTypeText, kScrapFlavorMaskNone, 3, "old");
    TXNSetSelection(o, 0, kTXNEndOffset);
    EXPECT_EQ(TXNCopy(o), kTXNCopyNotAllowedInEchoModeErr);
    EXPECT_EQ(TXNCut(o), kTXNCopyNotAllowedInEchoModeErr);
    OSStatus err = 0;
    EXPECT_EQ(Flavor(kScrapFlavorTypeText, &err), (std::vector<uint8_t>{'o', 'l', 'd'}));
    Flavor(kScrapFlavorTypeUnicode, &err);
    // No Unicode flavor was put there, so finding none shows that the refused copy and cut added
    // nothing.
    EXPECT_EQ(err, noTypeErr);
    EXPECT_EQ(Text(o), u"secret"); // the text stays, and reads in the clear
    // Neither SetText nor the refused cut leaves a step to undo.
    EXPECT_FALSE(TXNCanUndo(o, nullptr));

    // Drawing shows one bullet (Mac Roman 0xA5) per character, never the text.
    GWorldPtr world = nullptr;
    const Rect bounds{0, 0, 120, 120};
    ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
    // Recording must be on before the draw, because the check reads the recorded drawing calls and
    // not the pixels.
    kzplat::RecordPort(world, true);
    TXNDraw(o, world);
    const std::string log = Log(world);
    EXPECT_NE(log.find("DrawText \"\xA5\xA5\xA5\xA5\xA5\xA5\""), std::string::npos) << log;
    EXPECT_EQ(log.find("secret"), std::string::npos);
    // Off again, the text draws as it is.
    ASSERT_EQ(TXNEchoMode(o, 0x2022, 0x0103, false), noErr);
    kzplat::RecordPort(world, true);
    TXNDraw(o, world);
    EXPECT_NE(Log(world).find("DrawText \"secret\""), std::string::npos);
    // With the mode off, copying is allowed again.
    ASSERT_EQ(TXNCopy(o), noErr);
    DisposeGWorld(world);
    TXNDeleteObject(o);
}

TEST(TextObjects, ScrollingStaysInsideTheText) {
    const Rect view{0, 0, 30, 80}; // two lines
    TXNObject o = Make(0, view);
    SetText(o, u"l1\rl2\rl3\rl4\rl5"); // 75 pixels
    // The text is 75 pixels high in a view of 30, so it can scroll 45 pixels at most. The amounts
    // are passed by address and come back as the distance really moved.
    int32_t v = 20, h = 5;
    ASSERT_EQ(TXNScroll(o, kTXNScrollUnitsInPixels, kTXNScrollUnitsInPixels, &v, &h), noErr);
    EXPECT_EQ(v, 20);
    EXPECT_EQ(h, 0); // nothing is wider than the view
    Point p{};
    TXNOffsetToPoint(o, 0, &p);
    // The first line has moved up by 20 from the view's top at 0.
    EXPECT_EQ(p.v, -20);
    v = 100;
    TXNScroll(o, kTXNScrollUnitsInPixels, kTXNScrollUnitsInPixels, &v, &h);
    // Of the 100 pixels asked for, 45 - 20 = 25 were left.
    EXPECT_EQ(v, 25); // the last line at the view's bottom
    v = -1;
    // A negative amount scrolls back, and in line units -1 is 15 pixels: from 45 to 30, which puts
    // the first line at -30. The result comes back in lines too.
    TXNScroll(o, kTXNScrollUnitsInLines, kTXNScrollUnitsInPixels, &v, &h);
    EXPECT_EQ(v, -1);
    TXNOffsetToPoint(o, 0, &p);
    EXPECT_EQ(p.v, -30);
    TXNDeleteObject(o);
}

// The bar runs down the view's right edge, 15 pixels wide (85 to 99): its frame, a square
// arrow part at each end and a square thumb placed in the track between them by the scroll,
// whose maximum is the text's height less the view's.
TEST(TextObjects, AVerticalScrollBarIsDrawnWithTheTextAndShowsTheScroll) {
    const Rect view{0, 0, 90, 100}; // six lines shown
    GWorldPtr world = nullptr;
    const Rect bounds{0, 0, 100, 120};
    ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
    CGrafPtr port = reinterpret_cast<CGrafPtr>(world);
    // Twelve short lines with no break after the last, or there would be a thirteenth empty one.
    // They are 12 * 15 = 180 pixels high, so the most the view of 90 can scroll is 90.
    std::u16string twelve;
    for (int line = 1; line <= 12; ++line)
        twelve += u"l" + std::u16string(1, char16_t(u'a' + line)) + (line < 12 ? u"\r" : u"");
    // Between the arrow parts the track runs from 15 to 75, so a thumb 15 high can travel 45
    // pixels. A scroll of 45 gives 15 + 22.5, cut to 37; 400 is held to the maximum of 90 and
    // gives 60.
    struct Case {
        int32_t scroll;   // pixels down
        int16_t thumbTop; // 15 + 45 * scroll / 90
    } cases[] = {{0, 15}, {45, 37}, {90, 60}, {400, 60}};
    for (const Case& c : cases) {
        TXNObject o = Make(kTXNWantVScrollBarMask, view);
        SetText(o, twelve);
        TXNSetSelection(o, 0, 0);
        int32_t v = c.scroll, h = 0;
        ASSERT_EQ(TXNScroll(o, kTXNScrollUnitsInPixels, kTXNScrollUnitsInPixels, &v, &h), noErr);
        TXNDraw(o, world);
        // The pixel is named by h first and then v, the reverse of a Point. Columns 84 and 85 lie
        // on either side of the bar's left edge.
        EXPECT_EQ(kzplat::PortPixel(port, 85, 45), 0x000000u) << c.scroll; // the bar's frame
        EXPECT_EQ(kzplat::PortPixel(port, 84, 45), 0xFFFFFFu) << c.scroll; // the text's area
        // Column 92 runs down the middle of the bar. The thumb's first and last rows, 14 apart,
        // are black, and the rows just outside them are white, which fixes both its place and its
        // height.
        EXPECT_EQ(kzplat::PortPixel(port, 92, int16_t(c.thumbTop)), 0x000000u) << c.scroll;
        EXPECT_EQ(kzplat::PortPixel(port, 92, int16_t(c.thumbTop + 14)), 0x000000u) << c.scroll;
        EXPECT_EQ(kzplat::PortPixel(port, 92, int16_t(c.thumbTop - 1)), 0xFFFFFFu) << c.scroll;
        EXPECT_EQ(kzplat::PortPixel(port, 92, int16_t(c.thumbTop + 15)), 0xFFFFFFu) << c.scroll;
        TXNDeleteObject(o);
    }
    // Without the bar the text's background runs to the view's edge.
    TXNObject plain = Make(0, view);
    SetText(plain, twelve);
    TXNDraw(plain, world);
    // The same two columns tested as part of a bar above are now plain background.
    EXPECT_EQ(kzplat::PortPixel(port, 85, 45), 0xFFFFFFu);
    EXPECT_EQ(kzplat::PortPixel(port, 92, 20), 0xFFFFFFu);
    TXNDeleteObject(plain);
    DisposeGWorld(world);
}

TEST(TextObjects, TypingKeepsTheCaretInView) {
    TXNObject o = Make(kTXNSingleLineOnlyMask);
    Type(o, "abcdefghijklmno"); // 120 pixels in an 80-pixel view
    Point p{};
    ASSERT_EQ(TXNOffsetToPoint(o, 15, &p), noErr);
    // The caret after 15 characters is at 120 pixels, and it shows in the view's last column, 79
    // pixels in. The text has therefore scrolled by 120 - 79 = 41, which is where the start's
    // offset below comes from.
    EXPECT_EQ(p.h, kView.right - 1);
    TXNOffsetToPoint(o, 0, &p);
    EXPECT_EQ(p.h, kView.left - 41);
    Press(o, 28, cmdKey); // to the line's start, which scrolls back
    TXNOffsetToPoint(o, 0, &p);
    EXPECT_EQ(p.h, kView.left);
    TXNDeleteObject(o);
}

// Covers three kinds of bad reference: null, an object already deleted and a pointer that was
// never an object. Calls with a result must report kTXNInvalidObjectErr, and the others must
// return without effect.
TEST(TextObjects, NullDisposedAndForgedObjectsAreRefused) {
    TXNObject gone = Make();
    TXNDeleteObject(gone);
    int local = 0;
    TXNObject forged = reinterpret_cast<TXNObject>(&local);
    for (TXNObject o : {static_cast<TXNObject>(nullptr), gone, forged}) {
        const UniChar a = 'a';
        EXPECT_EQ(TXNSetData(o, kTXNUnicodeTextData, &a, 2, 0, 0), kTXNInvalidObjectErr);
        Handle h = nullptr;
        EXPECT_EQ(TXNGetDataEncoded(o, 0, 1, &h, kTXNUnicodeTextData), kTXNInvalidObjectErr);
        EXPECT_EQ(TXNSetSelection(o, 0, 0), kTXNInvalidObjectErr);
        EXPECT_EQ(TXNCopy(o), kTXNInvalidObjectErr);
        EXPECT_EQ(TXNCut(o), kTXNInvalidObjectErr);
        EXPECT_EQ(TXNPaste(o), kTXNInvalidObjectErr);
        EXPECT_EQ(TXNEchoMode(o, 0x2022, 0, true), kTXNInvalidObjectErr);
        EXPECT_EQ(TXNActivate(o, 1, true), kTXNInvalidObjectErr);
        ItemCount n = 7;
        EXPECT_EQ(TXNGetLineCount(o, &n), kTXNInvalidObjectErr);
        Point p{};
        EXPECT_EQ(TXNOffsetToPoint(o, 0, &p), kTXNInvalidObjectErr);
        TXNOffset off = 0;
        EXPECT_EQ(TXNPointToOffset(o, p, &off), kTXNInvalidObjectErr);
        int32_t dv = 1, dh = 1;
        EXPECT_EQ(TXNScroll(o, 0, 0, &dv, &dh), kTXNInvalidObjectErr);
        TXNTypeAttributes face = Face(1);
        EXPECT_EQ(TXNSetTypeAttributes(o, 1, &face, 0, 1), kTXNInvalidObjectErr);
        EXPECT_EQ(TXNGetContinuousTypeAttributes(o, nullptr, 1, &face), kTXNInvalidObjectErr);
        const TXNControlTag tag = kTXNVisibilityTag;
        TXNControlData data{};
        EXPECT_EQ(TXNSetTXNObjectControls(o, false, 1, &tag, &data), kTXNInvalidObjectErr);
        EXPECT_EQ(TXNGetTXNObjectControls(o, 1, &tag, &data), kTXNInvalidObjectErr);
        EXPECT_EQ(TXNRecalcTextLayout(o), kTXNInvalidObjectErr);
        EXPECT_FALSE(TXNCanUndo(o, nullptr));
        // This call has no result to report through, so it writes 0 to both offsets; starting from
        // 5 shows that they are written.
        TXNOffset s = 5, e = 5;
        TXNGetSelection(o, &s, &e);
        EXPECT_EQ(s, 0u);
        EXPECT_EQ(e, 0u);
        // These calls return nothing to check; the test is that they come back, with a null event
        // or port as well. The last one deletes an object that is already gone.
        TXNKeyDown(o, nullptr);
        TXNFocus(o, true);
        TXNUndo(o);
        TXNRedo(o);
        TXNDraw(o, nullptr);
        TXNDeleteObject(o);
    }
    // The forged reference points at this variable, so its unchanged value shows that nothing was
    // written through it.
    EXPECT_EQ(local, 0);
    TXNObject out = nullptr;
    const Rect view{0, 0, 10, 10};
    EXPECT_EQ(TXNNewObject(nullptr, nullptr, nullptr, 0, 1, 0, 2, &out, nullptr, nullptr),
              paramErr);
    // A pointer that is no window is refused just as the missing frame rectangle is, and in both
    // cases the object variable stays null.
    EXPECT_EQ(TXNNewObject(nullptr, reinterpret_cast<WindowRef>(&local), &view, 0, 1, 0, 2, &out,
                           nullptr, nullptr),
              paramErr);
    EXPECT_EQ(out, nullptr);
}

} // namespace
