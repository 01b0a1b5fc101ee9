/*
 * Breaks styled UTF-16 text into lines, measures them, maps between offsets and horizontal
 * positions, and draws them through QuickDraw. StyledText keeps the characters beside a list of
 * attribute runs sorted by start, and layout, hit testing and drawing walk both in step. A Line
 * holds offsets into the text it was laid out from, so the later calls need that same text.
 * Characters are turned into Mac Roman bytes only for drawing.
 */
#include "TextLayout.h"

#include <kzmac/QDPorts.h>

#include <unicode/ubrk.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <array>

#include "../os/posix/TextCodec.h"
#include "QuickDrawState.h"

namespace kzplat::mlte {

namespace {

// Zero means no mapping in both tables. The reverse table has an entry for every 16-bit unit, so a
// lookup needs no range check.
struct MacRomanTables {
    std::array<char16_t, 256> toUnicode{};
    std::vector<uint8_t> fromUnicode = std::vector<uint8_t>(0x10000, 0); // 0: none
};

const MacRomanTables& Tables() {
    static const MacRomanTables tables = [] {
        MacRomanTables t;
        for (int b = 0; b < 256; ++b) {
            const auto byte = static_cast<uint8_t>(b);
            std::vector<uint16_t> units;
            // ASCII maps to itself without asking the codec; upper bytes that do not decode to
            // exactly one unit stay at 0.
            char16_t u = byte < 0x80 ? char16_t(byte) : 0;
            if (byte >= 0x80 && os::DecodeToUtf16(os::Codec::MacRoman, &byte, 1, units) &&
                units.size() == 1)
                u = units[0];
            t.toUnicode[b] = u;
            // If two bytes decode to the same character, the lower byte is kept for the way back.
            if (u && !t.fromUnicode[u]) t.fromUnicode[u] = byte;
        }
        return t;
    }();
    return tables;
}

// The no-break space counts too, so it may hang past the wrap width like an ordinary space.
bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == 0x00A0;
}

// Positions inside [from, to) where ICU allows a line to start.
std::vector<bool> BreaksOf(const std::u16string& text, uint32_t from, uint32_t to) {
    // Entries are relative to from, with one extra for the position at to: a range from 10 to 15
    // has six entries, and entry 3 speaks of offset 13.
    std::vector<bool> allowed(to - from + 1, false);
    if (to <= from) return allowed;
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* it =
        ubrk_open(UBRK_LINE, "en_US", reinterpret_cast<const UChar*>(text.data() + from),
                  static_cast<int32_t>(to - from), &status);
    if (U_FAILURE(status) || !it) {
        // Without ICU every space ends a word.
        for (uint32_t i = from; i < to; ++i)
            if (IsSpace(text[i])) allowed[i + 1 - from] = true;
        return allowed;
    }
    for (int32_t b = ubrk_first(it); b != UBRK_DONE; b = ubrk_next(it))
        allowed[size_t(b)] = true;
    ubrk_close(it);
    return allowed;
}

// Sets the line's height and widths. width covers everything before the hard break, while visible
// leaves out trailing spaces so that they do not disturb alignment. Underlined spaces can be seen
// and so count as visible. With an advance of 6, "ab" and two plain spaces give width 24 and
// visible 12.
void Measure(const StyledText& text, Line& line, char16_t echo) {
    const std::u16string& s = text.Text();
    const uint32_t stop = LineEndWithoutBreak(text, line);
    line.width = 0;
    line.ascent = 0;
    line.descent = 0;
    int32_t hanging = 0;
    // A line without characters of its own still needs a height. At the end of a non-empty text it
    // borrows the attributes of the last character.
    if (line.start == line.end || line.start == stop) {
        const TextAttr& a = text.AttrAt(
            line.start > 0 && line.start == text.Length() ? line.start - 1 : line.start);
        line.ascent = a.Ascent();
        line.descent = a.Descent();
    }
    size_t run = text.RunAt(line.start);
    const auto& runs = text.Runs();
    for (uint32_t i = line.start; i < line.end; ++i) {
        while (run + 1 < runs.size() && runs[run + 1].start <= i)
            ++run;
        const TextAttr& a = runs[run].attr;
        line.ascent = std::max(line.ascent, a.Ascent());
        line.descent = std::max(line.descent, a.Descent());
        // A hard break adds to the line's height but not to its width.
        if (i >= stop) continue;
        const int32_t adv = a.Advance();
        line.width += adv;
        const char16_t c = echo ? echo : s[i];
        if (IsSpace(c) && !(a.face & underline))
            hanging += adv;
        else
            hanging = 0;
    }
    line.visible = line.width - hanging;
}

} // namespace

// The advance depends on size and face, not on the character, so widths are sums over UTF-16
// units.
int32_t TextAttr::Advance() const {
    return qd::CharAdvance(Points(), face);
}

bool IsHardBreak(char16_t c) {
    return c == u'\r' || c == u'\n';
}

// Finds the last run that starts at or before offset. With runs at 0, 5 and 9, offset 7 gives
// index 1; an offset past the end gives the last run.
size_t StyledText::RunAt(uint32_t offset) const {
    auto it = std::upper_bound(fRuns.begin(), fRuns.end(), offset,
                               [](uint32_t o, const Run& r) { return o < r.start; });
    return it == fRuns.begin() ? 0 : size_t(it - fRuns.begin() - 1);
}

// Makes a run start at offset without changing how anything looks. The new run equals its
// neighbour, so Normalize would merge the two again unless attributes are changed in between.
void StyledText::SplitAt(uint32_t offset) {
    if (offset == 0 || offset >= Length()) return;
    const size_t i = RunAt(offset);
    if (fRuns[i].start == offset) return;
    fRuns.insert(fRuns.begin() + long(i) + 1, Run{offset, fRuns[i].attr});
}

// Tidies a list already sorted by start: equal neighbours merge, the later of two runs with the
// same start wins, and the first run starts at 0. At least one run always remains, so the other
// methods can index the list without checking.
void StyledText::Normalize() {
    std::vector<Run> out;
    out.reserve(fRuns.size());
    for (const Run& r : fRuns) {
        // The first run is kept even when the text is empty, so an empty text still has
        // attributes.
        if (!out.empty() && (r.start >= Length() && Length() > 0)) continue; // past the end
        if (!out.empty() && out.back().start == r.start) {
            out.back().attr = r.attr;
            continue;
        }
        if (!out.empty() && out.back().attr == r.attr) continue;
        out.push_back(r);
    }
    if (out.empty()) out.push_back(Run{0, TextAttr{}});
    out[0].start = 0;
    fRuns = std::move(out);
}

void StyledText::Replace(uint32_t from, uint32_t to, const std::u16string& with,
                         const TextAttr& attr) {
    StyledText piece(attr);
    piece.fText = with;
    Replace(from, to, piece);
}

// Builds the new run list from three parts: runs before from, the inserted runs shifted by from,
// and the tail shifted by the change in length. With A at 0 and B at 5 in 8 units, replacing 2 to
// 6 by one unit of C gives A at 0, C at 2 and B at 3.
void StyledText::Replace(uint32_t from, uint32_t to, const StyledText& with) {
    const uint32_t length = Length();
    from = std::min(from, length);
    to = std::clamp(to, from, length);
    const uint32_t added = with.Length();
    // The attributes after the replaced range keep their place.
    const TextAttr afterAttr = AttrAt(to < length ? to : (length ? length - 1 : 0));
    const bool hasAfter = to < length;
    std::vector<Run> runs;
    runs.reserve(fRuns.size() + with.fRuns.size() + 1);
    for (const Run& r : fRuns)
        if (r.start < from) runs.push_back(r);
    // An empty insertion brings no attributes along, unless the whole text is being removed; then
    // its first run becomes the style of the empty text.
    if (added > 0 || length == to - from)
        for (const Run& r : with.fRuns)
            if (r.start < added || (added == 0 && r.start == 0))
                runs.push_back(Run{from + r.start, r.attr});
    if (hasAfter) {
        // The run covering to may have started inside the removed range, so the tail gets a fresh
        // run at its new start. That is why the loop below takes only runs starting after to.
        runs.push_back(Run{from + added, afterAttr});
        for (const Run& r : fRuns)
            if (r.start > to) runs.push_back(Run{r.start - to + from + added, r.attr});
    }
    // The text must change before Normalize runs, because Normalize drops runs by comparing them
    // with the new length.
    fText.replace(from, to - from, with.fText);
    if (runs.empty()) runs.push_back(fRuns[0]);
    fRuns = std::move(runs);
    Normalize();
}

StyledText StyledText::Slice(uint32_t from, uint32_t to) const {
    from = std::min(from, Length());
    to = std::clamp(to, from, Length());
    StyledText out(AttrAt(from));
    out.fText = fText.substr(from, to - from);
    out.fRuns.clear();
    // The run covering from is always taken, with its start clipped to 0, so even an empty slice
    // carries attributes.
    for (size_t i = RunAt(from); i < fRuns.size() && (fRuns[i].start < to || out.fRuns.empty());
         ++i)
        out.fRuns.push_back(Run{fRuns[i].start > from ? fRuns[i].start - from : 0, fRuns[i].attr});
    out.Normalize();
    return out;
}

uint32_t LineEndWithoutBreak(const StyledText& text, const Line& line) {
    uint32_t stop = line.end;
    while (stop > line.start && IsHardBreak(text.Text()[stop - 1]))
        --stop;
    return stop;
}

std::vector<Line> LayOut(const StyledText& text, const LayoutRules& rules) {
    return LayOutParagraphs(text, rules, 0, text.Length());
}

// Lays out whole paragraphs, beginning at from, which is taken as a paragraph start, and stopping
// at the first paragraph that starts at or after to. Tops count from 0 at the first line returned,
// not from the top of the text.
std::vector<Line> LayOutParagraphs(const StyledText& text, const LayoutRules& rules,
                                   uint32_t from, uint32_t to) {
    const std::u16string& s = text.Text();
    const uint32_t length = text.Length();
    std::vector<Line> lines;
    auto emit = [&](uint32_t from, uint32_t to) {
        Line line;
        line.start = from;
        line.end = to;
        line.top = lines.empty() ? 0 : lines.back().top + lines.back().Height();
        Measure(text, line, rules.echo);
        lines.push_back(line);
    };
    // Single-line mode ignores the range, the wrap width and any hard breaks inside the text.
    if (rules.singleLine) {
        emit(0, length);
        return lines;
    }
    const auto& runs = text.Runs();
    uint32_t para = from;
    for (;;) {
        uint32_t paraEnd = para;
        while (paraEnd < length && !IsHardBreak(s[paraEnd]))
            ++paraEnd;
        const bool hasBreak = paraEnd < length;
        // CR LF is one break.
        uint32_t next = paraEnd + (hasBreak ? 1 : 0);
        if (hasBreak && s[paraEnd] == u'\r' && next < length && s[next] == u'\n') ++next;
        if (rules.wrapWidth <= 0 || paraEnd == para || rules.echo) {
            if (rules.wrapWidth > 0 && rules.echo && paraEnd > para) {
                // Echoed text has no words: it wraps at any character.
                uint32_t from = para;
                int32_t x = 0;
                size_t run = text.RunAt(para);
                for (uint32_t i = para; i < paraEnd; ++i) {
                    while (run + 1 < runs.size() && runs[run + 1].start <= i)
                        ++run;
                    const int32_t adv = runs[run].attr.Advance();
                    // Requiring i > from puts at least one character on each line, so a width
                    // narrower than a character cannot loop forever.
                    if (x + adv > rules.wrapWidth && i > from) {
                        emit(from, i);
                        from = i;
                        x = 0;
                    }
                    x += adv;
                }
                emit(from, next);
            } else {
                emit(para, next);
            }
        } else {
            const std::vector<bool> allowed = BreaksOf(s, para, paraEnd);
            uint32_t from = para;
            size_t run = text.RunAt(para);
            // Fills each line greedily, then steps back to the last allowed break. With a width of
            // 30 and an advance of 6, "ab cdefg" overflows at "e"; the last break is at 3, so the
            // lines are "ab " and "cdefg".
            while (from < paraEnd) {
                int32_t x = 0;
                uint32_t lastBreak = 0;
                uint32_t i = from;
                while (i < paraEnd) {
                    while (run + 1 < runs.size() && runs[run + 1].start <= i)
                        ++run;
                    while (run > 0 && runs[run].start > i)
                        --run;
                    const int32_t adv = runs[run].attr.Advance();
                    // A space never causes a wrap; it hangs past the edge, so the next line does
                    // not start with it.
                    if (!IsSpace(s[i]) && x + adv > rules.wrapWidth && i > from) break;
                    x += adv;
                    ++i;
                    // Tested after the step, so lastBreak is the offset where the next line may
                    // start.
                    if (allowed[i - para]) lastBreak = i;
                }
                uint32_t end = i;
                // A word too long for the line has no break to go back to and is cut where it
                // overflowed.
                if (i < paraEnd && lastBreak > from) end = lastBreak;
                // The paragraph's last line also takes in its hard break, so consecutive lines
                // leave no gap in the offsets.
                if (end >= paraEnd) {
                    emit(from, next);
                    from = next;
                    break;
                }
                emit(from, end);
                from = end;
                run = text.RunAt(from);
            }
        }
        if (!hasBreak) break;
        para = next;
        if (para >= length) {
            emit(length, length); // the empty line after a final break
            break;
        }
        if (para >= to) break;
    }
    return lines;
}

// Offsets outside the line are clamped: before it gives 0, and on or after its hard break gives
// the full width.
int32_t OffsetInLine(const StyledText& text, const Line& line, uint32_t offset) {
    const uint32_t stop = std::min(std::max(offset, line.start), LineEndWithoutBreak(text, line));
    int32_t x = 0;
    const auto& runs = text.Runs();
    size_t run = text.RunAt(line.start);
    for (uint32_t i = line.start; i < stop; ++i) {
        while (run + 1 < runs.size() && runs[run + 1].start <= i)
            ++run;
        x += runs[run].attr.Advance();
    }
    return x;
}

// Picks the character edge closest to h. With an advance of 7, h up to 3 stays before the first
// character and 4 moves past it. A point right of the text gives the offset before the hard break,
// so the caret stays on this line.
uint32_t NearestOffset(const StyledText& text, const Line& line, int32_t h) {
    const uint32_t stop = LineEndWithoutBreak(text, line);
    int32_t x = 0;
    const auto& runs = text.Runs();
    size_t run = text.RunAt(line.start);
    for (uint32_t i = line.start; i < stop; ++i) {
        while (run + 1 < runs.size() && runs[run + 1].start <= i)
            ++run;
        const int32_t adv = runs[run].attr.Advance();
        if (h < x + adv / 2 + adv % 2) return i;
        x += adv;
    }
    return stop;
}

// A flush-right or centred line wider than the destination starts at its left edge, as a
// flush-left one does, so that scrolling can always bring its first character into view.
int32_t LineShift(const Line& line, int32_t width, int32_t just) {
    // Trailing spaces are left out of the room. With width 100 and visible 60, a flush-right line
    // moves by 40 and a centred one by 20.
    const int32_t room = width - line.visible;
    if (room <= 0) return 0;
    if (just == 2) return room; // flush right
    if (just == 4) return room / 2;
    return 0;
}

// Draws into the current port and leaves its font, size, face, colour and pen position changed.
void DrawLines(const StyledText& text, const std::vector<Line>& lines, int32_t left, int32_t top,
               int32_t width, int32_t just, char16_t echo) {
    const std::u16string& s = text.Text();
    const auto& runs = text.Runs();
    const std::string echoByte = echo ? ToMacRoman(&echo, 1) : std::string();
    for (const Line& line : lines) {
        const uint32_t stop = LineEndWithoutBreak(text, line);
        // Positions are summed in 64 bits, since a long text can exceed QuickDraw's 16-bit
        // coordinates; they are clamped only for MoveTo.
        int64_t x = int64_t{left} + LineShift(line, width, just);
        const int64_t baseline = int64_t{top} + line.top + line.ascent;
        // Lines are expected from top to bottom: the first one below the coordinate range ends the
        // loop, while those above it are skipped.
        if (baseline - line.ascent > INT16_MAX) break;
        if (baseline + line.descent < INT16_MIN) continue;
        size_t run = text.RunAt(line.start);
        uint32_t i = line.start;
        while (i < stop) {
            while (run + 1 < runs.size() && runs[run + 1].start <= i)
                ++run;
            const uint32_t runEnd =
                std::min<uint32_t>(stop, run + 1 < runs.size() ? runs[run + 1].start : stop);
            const TextAttr& a = runs[run].attr;
            // DrawText takes at most 32767 bytes at a time.
            const uint32_t count = std::min<uint32_t>(runEnd - i, 0x7FFF);
            std::string bytes;
            if (echo) {
                for (uint32_t k = 0; k < count; ++k)
                    bytes += echoByte;
            } else {
                bytes = ToMacRoman(s.data() + i, count);
            }
            TextFont(a.family);
            TextSize(a.Points());
            TextFace(a.face);
            RGBForeColor(&a.color);
            // The pen is placed anew for each piece from the computed x, so drawing agrees with
            // OffsetInLine whatever DrawText does to the pen.
            MoveTo(qd::Clamp16(x), qd::Clamp16(baseline));
            DrawText(bytes.data(), 0, static_cast<int16_t>(bytes.size()));
            x += int64_t{count} * a.Advance();
            i += count;
        }
    }
}

// Gives the range between the word boundaries around offset. For empty text, or if ICU fails, the
// range is empty at the clamped offset.
void WordAround(const std::u16string& text, uint32_t offset, uint32_t* from, uint32_t* to) {
    *from = *to = std::min<uint32_t>(offset, static_cast<uint32_t>(text.size()));
    if (text.empty()) return;
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* it = ubrk_open(UBRK_WORD, "en_US", reinterpret_cast<const UChar*>(text.data()),
                                   static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status) || !it) return;
    // An offset at the very end looks at the last character instead. In "one two", offset 5 asks
    // for the boundary before 6 and the one after 5, giving 4 to 7.
    const int32_t at = static_cast<int32_t>(std::min<size_t>(offset, text.size() - 1));
    int32_t start = ubrk_preceding(it, at + 1);
    int32_t end = ubrk_following(it, at);
    ubrk_close(it);
    if (start == UBRK_DONE) start = 0;
    if (end == UBRK_DONE) end = static_cast<int32_t>(text.size());
    *from = static_cast<uint32_t>(start);
    *to = static_cast<uint32_t>(end);
}

// Writes exactly one byte per unit, with '?' for units Mac Roman lacks, so a surrogate pair
// becomes two. DrawLines relies on this when it limits the byte count and advances x by units.
std::string ToMacRoman(const char16_t* units, size_t count) {
    const MacRomanTables& t = Tables();
    std::string out(count, '?');
    for (size_t i = 0; i < count; ++i) {
        const char16_t u = units[i];
        // ASCII is handled before the table, where a NUL would look like a missing mapping.
        if (u < 0x80)
            out[i] = static_cast<char>(u);
        else if (const uint8_t b = t.fromUnicode[u])
            out[i] = static_cast<char>(b);
    }
    return out;
}

char16_t MacRomanToUnicode(uint8_t byte) {
    return Tables().toUnicode[byte];
}

// Keeps the length: each byte becomes one unit, and a byte without a mapping becomes 0.
std::u16string FromMacRoman(const uint8_t* bytes, size_t count) {
    std::u16string out(count, u'\0');
    for (size_t i = 0; i < count; ++i)
        out[i] = MacRomanToUnicode(bytes[i]);
    return out;
}

} // namespace kzplat::mlte
