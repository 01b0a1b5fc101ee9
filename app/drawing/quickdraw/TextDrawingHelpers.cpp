#include "drawing/quickdraw/TextDrawingHelpers.h"

#include <kzmac/MacMemory.h>
#include <kzmac/QDPorts.h>

#include <algorithm>

namespace {

const uint8_t kEllipsis[] = {3, '.', '.', '.'};

const uint8_t* BytesOf(const void* text) {
    return static_cast<const uint8_t*>(text);
}

// Entries 0 to n of the widths of the first bytes.
void MeasureText(int16_t n, const void* text, int16_t* table) {
    for (int16_t i = 0; i <= n; ++i)
        table[i] = i == 0 ? 0 : TextWidth(text, 0, i);
}

// A width table of n + 1 entries: on the stack up to 255 bytes, else a block (null when it
// cannot be had).
class WidthTable {
public:
    explicit WidthTable(int32_t n) {
        if (n <= kStackWidthTableBytes) {
            fTable = fStack;
        } else {
            fBlock = NewPtr(static_cast<Size>((n + 1) * 2));
            fTable = reinterpret_cast<int16_t*>(fBlock);
        }
    }
    ~WidthTable() {
        if (fBlock) DisposePtr(fBlock);
    }
    WidthTable(const WidthTable&) = delete;
    WidthTable& operator=(const WidthTable&) = delete;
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

int16_t CountReturns(ConstStr255Param text) {
    if (!text) return 0;
    return static_cast<int16_t>(std::count(text + 1, text + 1 + text[0], kCarriageReturn));
}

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

int16_t FindFitLength(int16_t n, const void* text, int16_t* table, int16_t maxWidth) {
    if (n <= 0) {
        if (table) table[0] = 0;
        return 0;
    }
    int16_t lo = 0, hi = n;
    while (lo + 1 < hi) {
        const int16_t mid = static_cast<int16_t>((lo + hi) / 2);
        if (TextWidth(text, 0, mid) > maxWidth)
            hi = mid;
        else
            lo = mid;
    }
    MeasureText(hi, text, table);
    return hi;
}

int32_t LineBreakLength(const void* text, int32_t length, int32_t width) {
    if (!text || length <= 0) return 0;
    const int16_t n = static_cast<int16_t>(std::min(length, kMaxBreakRun));
    WidthTable widths(n);
    int16_t* table = widths.Get();
    if (!table) return length;
    const int16_t fit = static_cast<int16_t>(std::clamp<int32_t>(width, INT16_MIN, INT16_MAX));
    int32_t k = FindFitLength(n, text, table, fit);
    if (table[k] > width) {
        while (k > 0 && table[k] >= width)
            --k;
        const uint8_t* bytes = BytesOf(text);
        int32_t blank = k;
        while (blank > 0 && bytes[blank] > ' ')
            --blank;
        if (blank > 0) k = blank;
        if (k == 0) k = 1;
    }
    return k;
}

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
    if (!text) {
        if (width) *width = 0;
        if (height) *height = 0;
        return;
    }
    MeasureWrappedText(text + 1, text[0], width, height, maxWidth);
}
