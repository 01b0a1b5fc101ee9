/*
 * Measures, breaks and draws plain text with the current port's font, and turns navigation keys
 * into TextEdit selections. The wrapped drawing and measuring functions walk the text paragraph by
 * paragraph and ask LineBreakLength for the bytes of the next line; without two-byte text it
 * searches with FindFitLength and then steps back through the width table. The key filter works
 * out a new selection from the boundary functions, which read the text through the record's
 * handles. Its anchor is kept in one state shared by all records, so a record's disposal calls for
 * ResetTextEditKeyFilter.
 */
#include "drawing/quickdraw/TextDrawingHelpers.h"

#include <kzmac/MacMemory.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Script.h>

#include <algorithm>

#include "shell/helpers/StringHelpers.h"
#include "storage/StorageServices.h"
#include "toolbox/system/PortHelpers.h"
#include "toolbox/system/SystemVersion.h"

namespace {

// A length-byte string: 3, then the three dots, as StringWidth and DrawString expect.
const uint8_t kEllipsis[] = {3, '.', '.', '.'};

const uint8_t* BytesOf(const void* text) {
    return static_cast<const uint8_t*>(text);
}

// Entries 0 to n of the widths of the first bytes.
void MeasureText(int16_t n, const void* text, int16_t* table) {
    // The loop includes n, so the table needs n + 1 entries. Each entry is measured from the first
    // byte, not added up from single characters.
    for (int16_t i = 0; i <= n; ++i)
        table[i] = i == 0 ? 0 : TextWidth(text, 0, i);
}

// A width table of n + 1 entries: on the stack up to 255 bytes, else a block (null when it
// cannot be had).
class WidthTable {
public:
    explicit WidthTable(int32_t n) {
        // The stack array has 256 entries, so n = 255 still fits; n = 256 takes a block of 257 * 2
        // = 514 bytes.
        if (n <= kStackWidthTableBytes) {
            fTable = fStack;
        } else {
            fBlock = NewPtr(static_cast<Size>((n + 1) * 2));
            fTable = reinterpret_cast<int16_t*>(fBlock);
        }
    }
    ~WidthTable() {
        // fBlock stays null when the stack array serves, so only a block that was really allocated
        // is disposed of.
        if (fBlock) DisposePtr(fBlock);
    }
    // A copy would point into the other object's stack array, or dispose of the same block twice.
    WidthTable(const WidthTable&) = delete;
    WidthTable& operator=(const WidthTable&) = delete;
    // Null only when the block could not be allocated; callers test it before measuring.
    int16_t* Get() const { return fTable; }

private:
    int16_t fStack[kStackWidthTableBytes + 1] = {};
    Ptr fBlock = nullptr;
    int16_t* fTable = nullptr;
};

int16_t LineHeight(FontInfo* info) {
    GetFontInfo(info);
    return static_cast<int16_t>(info->ascent + info->descent + info->leading);
}

} // namespace

// The count starts after the length byte and cannot exceed 255, so it fits the result.
int16_t CountReturns(ConstStr255Param text) {
    if (!text) return 0;
    return static_cast<int16_t>(std::count(text + 1, text + 1 + text[0], kCarriageReturn));
}

// A text exactly maxWidth wide is already shortened: at 100 pixels with dots 12 wide, the part
// kept measures at most 88. When the dots alone are wider than maxWidth the limit is negative, n
// runs down to 0 and nothing is drawn, not even the dots.
void DrawTruncatedText(const void* text, int16_t length, int16_t maxWidth) {
    if (!text || length <= 0 || maxWidth <= 0) return;
    if (TextWidth(text, 0, length) < maxWidth) return DrawText(text, 0, length);
    const int16_t ellipsis = StringWidth(kEllipsis);
    int16_t n = length;
    while (n > 0 && TextWidth(text, 0, n) > maxWidth - ellipsis)
        --n;
    if (n <= 0) return;
    DrawText(text, 0, n);
    DrawString(kEllipsis);
}

// Keeps lo at a length that fits (or 0) and hi at one that does not, or at n, which the search
// itself does not measure. With ten bytes of 10 pixels and maxWidth 45, hi goes from 10 to 5 and
// lo through 2 and 3 to 4, so the answer is 5 with table[5] = 50, one byte too many. With maxWidth
// 200 the answer is 10, which fits. The caller must therefore compare table[hi] with its width.
int16_t FindFitLength(int16_t n, const void* text, int16_t* table, int16_t maxWidth) {
    if (n <= 0) {
        if (table) table[0] = 0;
        return 0;
    }
    int16_t lo = 0, hi = n;
    while (lo + 1 < hi) {
        int16_t mid = static_cast<int16_t>((lo + hi) / 2);
        // Never between the two bytes of a character: back while the last byte taken starts
        // one.
        while (gTwoByteText && mid > lo && ByteTypeAt(BytesOf(text), n, mid - 1) == smFirstByte)
            --mid;
        // Backing off a two-byte character can bring mid down to lo; setting lo to it again would
        // not shrink the range and the loop would not end.
        if (mid <= lo) break;
        if (TextWidth(text, 0, mid) > maxWidth)
            hi = mid;
        else
            lo = mid;
    }
    // Only now is the table filled, up to hi, so entries beyond the returned length hold nothing
    // usable.
    MeasureText(hi, text, table);
    return hi;
}

int32_t LineBreakLength(const void* text, int32_t length, int32_t width) {
    if (!text || length <= 0) return 0;
    if (gTwoByteText) {
        // Fixed keeps the whole pixels in its upper 16 bits, so the width must be within 0 to
        // 32767 before the shift.
        Fixed room = static_cast<Fixed>(std::clamp<int32_t>(width, 0, INT16_MAX)) << 16;
        // A nonzero offset on entry tells StyledLineBreak that this is the first style run of the
        // line.
        int32_t offset = -1;
        Ptr bytes = static_cast<Ptr>(const_cast<void*>(text));
        if (StyledLineBreak(bytes, length, 0, length, 0, &room, &offset) == smBreakOverflow)
            return length;
        // At least 1 byte, so that a caller looping over the text moves forward even when no
        // character fits.
        return std::clamp<int32_t>(offset, 1, length);
    }
    // A longer paragraph is handed out in pieces: the answer here is at most 1000 bytes, and
    // callers ask again from there.
    const int16_t n = static_cast<int16_t>(std::min(length, kMaxBreakRun));
    WidthTable widths(n);
    int16_t* table = widths.Get();
    if (!table) return length;
    const int16_t fit = static_cast<int16_t>(std::clamp<int32_t>(width, INT16_MIN, INT16_MAX));
    int32_t k = FindFitLength(n, text, table, fit);
    // Text that fits, even exactly, is returned whole. Once it overflows, the part kept must be
    // narrower than the width: bytes of 10 pixels at width 50 give k = 6 (60), then 5 (50) is
    // refused too and 4 remains.
    if (table[k] > width) {
        while (k > 0 && table[k] >= width)
            --k;
        const uint8_t* bytes = BytesOf(text);
        // The search starts at the first byte not taken, so a blank just after the fitting part
        // counts as a break. For "ab cdefghi" with k = 4 it goes back over d and c to the blank at
        // 2; the line is "ab" and the blank stays at the front of the rest.
        int32_t blank = k;
        while (blank > 0 && bytes[blank] > ' ')
            --blank;
        // A blank at offset 0 is no break, since it would give an empty line; the word is then
        // split at k.
        if (blank > 0) k = blank;
        if (k == 0) k = 1;
    }
    return k;
}

namespace {

// The inset of a line of the given width in a box of boxWidth; other codes keep the previous
// line's.
int32_t LineInset(int16_t align, int32_t boxWidth, int32_t textWidth, int32_t previous) {
    // GetSysDirection gives -1 for a right-to-left system.
    const bool leftToRight = GetSysDirection() != -1;
    if (align == teFlushLeft || (align == teFlushDefault && leftToRight)) return 1;
    // Negative when the text is wider than the box, which puts its start left of the box.
    if (align == teFlushDefault || align == teFlushRight) return boxWidth - textWidth;
    if (align == teCenter) return (boxWidth - textWidth) >> 1;
    return previous;
}

int16_t Clamp16(int64_t v) {
    return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

// Cuts by width at any character, not at a blank as LineBreakLength does, and keeps a line exactly
// as wide as the box. Ten bytes of 10 pixels in a box of 45 give fit = 5 (50), then 4 (40), so the
// inset is 5 flush right and 2 centred.
void DrawOneLineBox(const uint8_t* bytes, int32_t length, const Rect& box, int16_t align,
                    const FontInfo& info) {
    int32_t n = 0;
    while (n < length && n < kMaxBreakRun && bytes[n] != kCarriageReturn)
        ++n;
    const int32_t boxWidth = int32_t{box.right} - box.left;
    int32_t width = TextWidth(bytes, 0, static_cast<int16_t>(n));
    if (width > boxWidth) {
        // Without the table's block the line is drawn whole, as the clip leaves it.
        WidthTable widths(n);
        if (int16_t* table = widths.Get()) {
            int16_t fit = FindFitLength(static_cast<int16_t>(n), bytes, table, Clamp16(boxWidth));
            // Stops at 1 so that a narrow box still shows a byte's worth of text.
            while (fit > 1 && static_cast<uint16_t>(table[fit]) > static_cast<uint32_t>(boxWidth))
                --fit;
            n = fit;
            width = table[fit];
        }
    }
    // The step back above goes byte by byte and the run is capped at 1000 bytes, so either may end
    // on the first half of a character. That half is dropped and the width measured again, because
    // the inset depends on it.
    if (gTwoByteText) {
        const int32_t before = n;
        while (n > 0 && ByteTypeAt(bytes, length, n - 1) == smFirstByte)
            --n;
        if (n != before) width = TextWidth(bytes, 0, static_cast<int16_t>(n));
    }
    const int32_t x = LineInset(align, boxWidth, width, 0);
    DrawTextAntialiased(bytes, static_cast<int16_t>(n), Clamp16(box.left + x),
                        Clamp16(int32_t{box.top} + info.ascent));
}

} // namespace

void DrawWrappedTextBox(const void* text, int32_t length, const Rect* box, int16_t align) {
    if (!text || length <= 0 || !box) return;
    FontInfo info{};
    const int32_t lineHeight = LineHeight(&info);
    const uint8_t* bytes = BytesOf(text);
    // Integer division: with a line height of 15 the limit is 45 / 2 = 22, so a box 22 tall takes
    // one line and one 23 tall is wrapped.
    if (int32_t{box->bottom} - box->top <= 3 * lineHeight / 2)
        return DrawOneLineBox(bytes, length, *box, align, info);
    const int32_t boxWidth = int32_t{box->right} - box->left;
    // Trailing blanks do not move a line set from the left, so their width needs no trimming
    // there.
    const bool keepBlanks =
        align == teFlushLeft || (align == teFlushDefault && GetSysDirection() != -1);
    // y starts above the box by the leading and the baseline adds it back, so the first baseline
    // is at top + ascent.
    int32_t y = int32_t{box->top} - info.leading;
    int32_t x = 0;
    int32_t at = 0;
    // Only the top of a line is tested, so the last one drawn may reach below the box.
    while (y < box->bottom && at < length) {
        int32_t paragraph = at;
        while (paragraph < length && bytes[paragraph] != kCarriageReturn)
            ++paragraph;
        // An empty paragraph draws nothing but still moves y down by a line.
        if (paragraph > at) {
            const int32_t n = LineBreakLength(bytes + at, paragraph - at, boxWidth);
            int32_t shown = n;
            // Trailing blanks would push the visible text away from the right edge or the centre.
            // A text that fits whole on one line keeps them.
            if (!keepBlanks && !(at == 0 && n == length))
                shown = VisibleLength(reinterpret_cast<Ptr>(const_cast<uint8_t*>(bytes + at)), n);
            const int16_t count = Clamp16(shown);
            x = LineInset(align, boxWidth, TextWidth(bytes + at, 0, count), x);
            DrawTextAntialiased(bytes + at, count, Clamp16(box->left + x),
                                Clamp16(y + info.leading + info.ascent));
            // Moves by n, not by the shown count, so that blanks left undrawn are consumed too.
            at += n;
        }
        y += lineHeight;
        // Passing the return goes straight to the next line, so blanks that open a paragraph are
        // kept, unlike those after a break within one.
        if (at < length && bytes[at] == kCarriageReturn) {
            ++at;
            continue;
        }
        // The blanks where a line broke begin no line; a return among them ends the paragraph.
        while (at < length && bytes[at] < 33 && bytes[at] != kCarriageReturn &&
               !(gTwoByteText && ByteTypeAt(bytes, length, at) != smSingleByte))
            ++at;
    }
}

// Runs the same LineBreakLength as the drawing and adds a line height per line. The line height is
// returned even when there is no text to measure.
int16_t MeasureWrappedText(const void* text, int32_t length, int16_t* width, int16_t* height,
                           int16_t maxWidth) {
    FontInfo info{};
    const int16_t lineHeight = LineHeight(&info);
    int32_t w = 0, h = 0;
    if (text && maxWidth > 0) {
        const uint8_t* bytes = BytesOf(text);
        int32_t at = 0;
        while (at < length) {
            h += lineHeight;
            int32_t paragraph = at;
            while (paragraph < length && bytes[paragraph] != kCarriageReturn)
                ++paragraph;
            const int32_t n = LineBreakLength(bytes + at, paragraph - at, maxWidth);
            const int16_t drawn = static_cast<int16_t>(std::min<int32_t>(n, INT16_MAX));
            // The extra pixel matches the one-pixel inset of flush-left lines.
            w = std::max<int32_t>(w, TextWidth(bytes + at, 0, drawn) + 1);
            at += n;
            // The return that ends the paragraph is passed over, unless it ends the text (it
            // then begins one more, empty, line).
            if (at < length && bytes[at] == kCarriageReturn && (at < length - 1 || n == 0)) ++at;
        }
    }
    if (width) *width = static_cast<int16_t>(std::min<int32_t>(w, INT16_MAX));
    if (height) *height = static_cast<int16_t>(std::min<int32_t>(h, INT16_MAX));
    return lineHeight;
}

void MeasureWrappedLengthByteText(ConstStr255Param text, int16_t* width, int16_t* height,
                                  int16_t maxWidth) {
    // Tested here because the length is read from the text itself.
    if (!text) {
        if (width) *width = 0;
        if (height) *height = 0;
        return;
    }
    MeasureWrappedText(text + 1, text[0], width, height, maxWidth);
}

namespace {

// What the key filter keeps between keys.
struct KeyFilterState {
    // Compared as an address and not dereferenced, so it cannot tell a new record at the same
    // address from the old one.
    TEHandle last = nullptr;
    // The end of the selection that stays put while Shift moves the other.
    int16_t anchor = 0;
    // Which end a Shift-up or Shift-down moves next: 0 not known, -1 the start, 1 the end.
    int8_t verticalEnd = 0;
    bool operator==(const KeyFilterState&) const = default;
};
KeyFilterState gFilter;

enum : int16_t {
    kHomeKey = 1,
    kEndKey = 4,
    kHelpKey = 5,
    kBackspaceKey = 8,
    kPageUpKey = 11,
    kPageDownKey = 12,
    kFunctionKey = 16,
    kLeftArrowKey = 28,
    kRightArrowKey = 29,
    kUpArrowKey = 30,
    kDownArrowKey = 31,
    kForwardDeleteKey = 127,
};

constexpr int32_t kFirstMacOSXVersion = 0x1000;

// Checks each level that the helpers below dereference without testing; call it before them.
bool IsLiveRecord(TEHandle te) {
    return te && *te && (*te)->hText;
}

int32_t TextLength(TEHandle te) {
    return std::max<int32_t>((*te)->teLength, 0);
}

// Points into a relocatable block, so fetch it again after anything that can move memory or change
// the text.
const uint8_t* TextOf(TEHandle te) {
    return reinterpret_cast<const uint8_t*>(*(*te)->hText);
}

// Whether the byte at the offset starts a character (it is not the second byte of one).
bool BeginsCharacter(TEHandle te, int32_t at) {
    return ByteTypeAt(TextOf(te), TextLength(te), at) != smLastByte;
}

bool IsBlankAt(TEHandle te, int32_t at) {
    return TextOf(te)[at] == ' ';
}

bool IsWordAt(TEHandle te, int32_t at) {
    const uint8_t* text = TextOf(te);
    return IsWordCharacter(text + at, ByteTypeAt(text, TextLength(te), at) == smFirstByte);
}

} // namespace

// Stays within 0 to the text's length. If bytes 2 and 3 form one character, 2 leads to 4, because
// 3 is its second byte.
int32_t NextCharBoundary(int32_t pos, TEHandle te) {
    if (!IsLiveRecord(te)) return 0;
    const int32_t length = TextLength(te);
    int32_t at = std::clamp<int32_t>(pos + 1, 0, length);
    while (at < length && !BeginsCharacter(te, at))
        ++at;
    return at;
}

int32_t PrevCharBoundary(int32_t pos, TEHandle te) {
    if (!IsLiveRecord(te)) return 0;
    const int32_t length = TextLength(te);
    int32_t at = std::clamp<int32_t>(pos - 1, 0, length);
    // The length itself is a valid boundary with no byte to test, hence the upper check.
    while (at > 0 && at < length && !BeginsCharacter(te, at))
        --at;
    return at;
}

// In "one two" followed by two blanks, 9 goes back over the blanks to 7 and then over the word to
// 4. A run of punctuation counts as a unit of its own.
int32_t PrevWordBoundary(int32_t pos, TEHandle te) {
    if (!IsLiveRecord(te)) return 0;
    int32_t at = std::clamp<int32_t>(pos, 0, TextLength(te));
    while (at > 0 && IsBlankAt(te, PrevCharBoundary(at, te)))
        at = PrevCharBoundary(at, te);
    if (at == 0) return 0;
    const bool word = IsWordAt(te, PrevCharBoundary(at, te));
    while (at > 0) {
        const int32_t before = PrevCharBoundary(at, te);
        if (IsBlankAt(te, before) || IsWordAt(te, before) != word) break;
        at = before;
    }
    return at;
}

// Stops at the end of a word, not at the start of the next: in "one two", 0 leads to 3, and 3
// skips the blank and leads to 7.
int32_t NextWordBoundary(int32_t pos, TEHandle te) {
    if (!IsLiveRecord(te)) return 0;
    const int32_t length = TextLength(te);
    int32_t at = std::clamp<int32_t>(pos, 0, length);
    while (at < length && IsBlankAt(te, at))
        at = NextCharBoundary(at, te);
    if (at >= length) return length;
    const bool word = IsWordAt(te, at);
    while (at < length && !IsBlankAt(te, at) && IsWordAt(te, at) == word)
        at = NextCharBoundary(at, te);
    return at;
}

int32_t LineStartOf(int32_t pos, TEHandle te, bool next) {
    if (!IsLiveRecord(te) || (*te)->nLines <= 0) return 0;
    const TERec& r = **te;
    const int32_t limit = std::min<int32_t>(pos, TextLength(te));
    int32_t i = 0;
    // Ends with i at the first line that starts after the position. With starts 0, 10, 20 and
    // position 12, i is 2: the line's own start is entry 1 (10) and the next one entry 2 (20).
    while (i < r.nLines && r.lineStarts[i] <= limit)
        ++i;
    if (!next && i > 0) return r.lineStarts[i - 1];
    return r.lineStarts[i == r.nLines ? r.nLines - 1 : i];
}

void ResetTextEditKeyFilter() {
    gFilter = KeyFilterState{};
}

bool IsTextEditKeyFilterAtStart() {
    return gFilter == KeyFilterState{};
}

// The Home, End, left and right cases, and up and down with Shift, only work out s and e, which
// are set once at the end. The other cases hand the key to TEKey or drop it, and return.
void FilterTextEditKey(int16_t key, uint16_t modifiers, TEHandle te) {
    if (!IsLiveRecord(te)) return;
    const int32_t selStart = (*te)->selStart, selEnd = (*te)->selEnd;
    const int32_t length = TextLength(te);
    // A new record, or a selection changed elsewhere so that the anchor is at neither end, starts
    // again with the anchor at the selection's start.
    if (te != gFilter.last) {
        gFilter.last = te;
        gFilter.anchor = static_cast<int16_t>(selStart);
    } else if (gFilter.anchor != selStart && gFilter.anchor != selEnd) {
        gFilter.anchor = static_cast<int16_t>(selStart);
    }
    const bool shift = (modifiers & kFilterShiftKey) != 0;
    const bool command = (modifiers & kFilterCommandKey) != 0;
    const bool anchorAtStart = gFilter.anchor == selStart;
    int32_t s = selStart, e = selEnd;
    // The selection between the anchor and a new position of the moving end.
    const auto fromAnchor = [&](int32_t to) {
        // Ordering the two ends lets the moving end cross the anchor: with anchor 5 and selection
        // 5 to 8, a move to 2 selects 2 to 5.
        s = std::min<int32_t>(gFilter.anchor, to);
        e = std::max<int32_t>(gFilter.anchor, to);
    };
    switch (key) {
    case kHomeKey: {
        const int32_t home = command ? 0 : LineStartOf(selStart, te, false);
        s = home;
        if (!shift) {
            e = home;
            gFilter.anchor = static_cast<int16_t>(home);
        }
        break;
    }
    case kEndKey: {
        // One byte before the next line's start. With starts 0, 10, 20 and length 25, a caret at
        // 12 goes to 19. On the last line LineStartOf gives 20 again, 19 lies before a caret at
        // 22, and the text's end is taken instead.
        int32_t end = LineStartOf(selEnd, te, true) - 1;
        if (end < selEnd || command) end = length;
        e = end;
        if (!shift) {
            s = end;
            gFilter.anchor = static_cast<int16_t>(end);
        }
        break;
    }
    case kLeftArrowKey:
        if (command) {
            const int32_t to = PrevWordBoundary(anchorAtStart ? selEnd : selStart, te);
            if (shift)
                fromAnchor(to);
            else
                s = e = to;
        } else if (!shift) {
            // A range collapses to its left edge without a further step; only a caret moves by a
            // character. The old anchor then matches neither end, so the next key resets it.
            s = e = selStart == selEnd ? PrevCharBoundary(selStart, te) : selStart;
        } else if (selStart == selEnd || !anchorAtStart) {
            // Shift extends leftwards from a caret or when the anchor is the right end; otherwise
            // the range shrinks from its right end.
            s = PrevCharBoundary(selStart, te);
        } else {
            e = PrevCharBoundary(selEnd, te);
        }
        break;
    case kRightArrowKey:
        if (command) {
            const int32_t to = NextWordBoundary(anchorAtStart ? selEnd : selStart, te);
            if (shift)
                fromAnchor(to);
            else
                s = e = to;
        } else if (!shift) {
            s = e = selStart == selEnd ? NextCharBoundary(selEnd, te) : selEnd;
        } else if (selStart == selEnd || anchorAtStart) {
            e = NextCharBoundary(selEnd, te);
        } else {
            s = NextCharBoundary(selStart, te);
        }
        break;
    case kUpArrowKey:
    case kDownArrowKey: {
        if (!shift) {
            gFilter.verticalEnd = 0;
            TEKey(key, te);
            if ((*te)->selStart == (*te)->selEnd) TEIdle(te);
            return;
        }
        // The moving end: the one the last vertical step moved, else for a caret the one in
        // the key's direction, else the one away from the anchor.
        bool endMoves = key == kDownArrowKey;
        if (gFilter.verticalEnd != 0)
            endMoves = gFilter.verticalEnd > 0;
        else if (selStart != selEnd)
            endMoves = anchorAtStart;
        // TextEdit moves a caret vertically, so the selection is first collapsed to its moving
        // end. With 5 to 8 selected and 8 moving up to 2, the selection becomes 2 to 5 and
        // verticalEnd -1, so the next step moves the start.
        const int32_t other = endMoves ? selStart : selEnd;
        const int32_t moving = endMoves ? selEnd : selStart;
        TESetSelect(moving, moving, te);
        TEKey(key, te);
        const int32_t caret = (*te)->selStart;
        s = std::min(other, caret);
        e = std::max(other, caret);
        gFilter.anchor = static_cast<int16_t>(other);
        gFilter.verticalEnd = static_cast<int8_t>(caret >= other ? 1 : -1);
        break;
    }
    case kHelpKey:
    case kPageUpKey:
    case kPageDownKey:
    case kFunctionKey:
        return;
    case kForwardDeleteKey:
        gFilter.verticalEnd = 0;
        if (GetSystemVersion() >= kFirstMacOSXVersion) {
            // From this system version on, TEKey takes the key itself; before it, deletion is
            // built from a step right and a backspace.
            TEKey(key, te);
        } else if (selEnd < length) {
            // A caret at 3 steps to 4 and the backspace removes the character between. A range
            // needs no step, as the backspace deletes it. A caret at the text's end matches
            // neither branch, so nothing is deleted.
            if (selStart == selEnd) TEKey(kRightArrowKey, te);
            TEKey(kBackspaceKey, te);
        } else if (selStart != selEnd) {
            TEKey(kBackspaceKey, te);
        }
        return;
    default:
        gFilter.verticalEnd = 0;
        TEKey(key, te);
        return;
    }
    // Compared with the record as it is now, not with selStart and selEnd, because the vertical
    // case has collapsed the selection meanwhile.
    if (s != (*te)->selStart || e != (*te)->selEnd) TESetSelect(s, e, te);
    if ((*te)->selStart == (*te)->selEnd) TEIdle(te);
}
