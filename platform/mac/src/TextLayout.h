// Styled UTF-16 text for the text engine: attribute runs, lines laid out on the font
// stand-in's metrics with ICU line breaks, and their drawing into the current port. Internal.
//
// Runs: runs[0].start is 0 and starts strictly increase; a run reaches the next one's start (the
// last one the text's end). An empty text keeps one run, the attributes typing starts with.
// Neighbouring runs always differ (Normalize keeps it so).
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kzplat::mlte {

struct TextAttr {
    int16_t family = 0;
    Fixed size = 12 << 16;
    uint8_t face = 0;
    RGBColor color{0, 0, 0};
    TextEncoding encoding = 0;

    int16_t Points() const { return static_cast<int16_t>(size >> 16 > 0 ? (size >> 16) : 1); }
    int32_t Ascent() const { return Points(); }
    int32_t Descent() const { return (Points() + 2) / 4; }
    int32_t Advance() const;
    bool operator==(const TextAttr& o) const {
        return family == o.family && size == o.size && face == o.face && color.red == o.color.red &&
               color.green == o.color.green && color.blue == o.color.blue && encoding == o.encoding;
    }
};

struct Run {
    uint32_t start;
    TextAttr attr;
};

class StyledText {
public:
    explicit StyledText(const TextAttr& initial = {}) : fRuns{{0, initial}} {}

    const std::u16string& Text() const { return fText; }
    uint32_t Length() const { return static_cast<uint32_t>(fText.size()); }
    const std::vector<Run>& Runs() const { return fRuns; }
    // The run holding the character at offset (the last run at the end).
    size_t RunAt(uint32_t offset) const;
    const TextAttr& AttrAt(uint32_t offset) const { return fRuns[RunAt(offset)].attr; }

    // Replaces [from, to) with the characters in attr. Offsets are cut to the text.
    void Replace(uint32_t from, uint32_t to, const std::u16string& with, const TextAttr& attr);
    // The same with the inserted text's own runs (starts relative to the insertion).
    void Replace(uint32_t from, uint32_t to, const StyledText& with);
    StyledText Slice(uint32_t from, uint32_t to) const;
    // Changes the attributes over [from, to) by the function; an empty range of an empty text
    // changes the one run.
    template <typename F> void Restyle(uint32_t from, uint32_t to, F change) {
        if (fText.empty()) {
            change(fRuns[0].attr);
            return;
        }
        SplitAt(from);
        SplitAt(to);
        for (auto& r : fRuns)
            if (r.start >= from && r.start < to) change(r.attr);
        Normalize();
    }

private:
    void SplitAt(uint32_t offset);
    void Normalize();

    std::u16string fText;
    std::vector<Run> fRuns;
};

// One laid-out line: characters [start, end), where end includes the line's hard break (CR or
// LF) when it has one. Widths in pixels; top from the layout's top.
struct Line {
    uint32_t start = 0;
    uint32_t end = 0;
    int32_t top = 0;
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t width = 0;   // every character but the hard break
    int32_t visible = 0; // without the trailing spaces that hang at the end, unless underlined
    int32_t Height() const { return ascent + descent; }
};

struct LayoutRules {
    // Lines wrap at ICU's line breaks within this width; 0 or less never wraps.
    int32_t wrapWidth = 0;
    // One line whatever the text holds (hard breaks take no room).
    bool singleLine = false;
    // Characters drawn in place of every character (0: the text's own).
    char16_t echo = 0;
};

std::vector<Line> LayOut(const StyledText& text, const LayoutRules& rules);
// The pixel offset of the character at offset from its line's start.
int32_t OffsetInLine(const StyledText& text, const Line& line, uint32_t offset);
// The offset on the line nearest to h (pixels from the line's start); never past its break.
uint32_t NearestOffset(const StyledText& text, const Line& line, int32_t h);
uint32_t LineEndWithoutBreak(const StyledText& text, const Line& line);
bool IsHardBreak(char16_t c);

// Justification shift of a line inside width: 0 flush default and left, 1 right, 0.5 centred
// (kTXNFlushRight, kTXNCenter); trailing hanging spaces take no room.
int32_t LineShift(const Line& line, int32_t width, int32_t just);

// Draws the lines into the current port: line tops from top, starts from left plus their
// justification in width; echo draws that character in place of each.
void DrawLines(const StyledText& text, const std::vector<Line>& lines, int32_t left, int32_t top,
               int32_t width, int32_t just, char16_t echo);

// Word boundaries around offset (ICU word breaks), for double clicks.
void WordAround(const std::u16string& text, uint32_t offset, uint32_t* from, uint32_t* to);

// Mac Roman bytes of UTF-16 text ('?' for characters it lacks) and back.
std::string ToMacRoman(const char16_t* units, size_t count);
std::u16string FromMacRoman(const uint8_t* bytes, size_t count);
char16_t MacRomanToUnicode(uint8_t byte);

} // namespace kzplat::mlte
