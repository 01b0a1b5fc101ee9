// Line breaks and visible lengths of runs in the current port's font.
#include <kzmac/QDPorts.h>
#include <kzmac/Script.h>

#include <algorithm>
#include <cstdint>

namespace {

bool IsBlank(uint8_t c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Whether a line may end before offset at: not between the two bytes of a character.
bool StartsCharacter(Ptr text, int32_t length, int32_t at) {
    if (at <= 0 || at >= length || at > INT16_MAX) return true;
    return CharacterByteType(text, static_cast<int16_t>(at), FontScript()) != smLastByte;
}

} // namespace

extern "C" {

int32_t VisibleLength(Ptr textPtr, int32_t textLen) {
    if (!textPtr || textLen <= 0) return 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(textPtr);
    int32_t n = textLen;
    while (n > 0 && IsBlank(bytes[n - 1]))
        --n;
    return n;
}

StyledLineBreakCode StyledLineBreak(Ptr textPtr, int32_t textLen, int32_t textStart,
                                    int32_t textEnd, int32_t flags, Fixed* textWidth,
                                    int32_t* textOffset) {
    (void)flags;
    if (!textPtr || !textWidth || !textOffset) return smBreakOverflow;
    textEnd = std::clamp<int32_t>(textEnd, 0, std::max<int32_t>(textLen, 0));
    textStart = std::clamp<int32_t>(textStart, 0, textEnd);
    const bool lineStart = *textOffset != 0;
    const int32_t available = std::max<int32_t>(0, *textWidth >> 16);
    const auto* bytes = reinterpret_cast<const uint8_t*>(textPtr);
    // The bytes that fit: every character of the stand-in's font is as wide as the next, so
    // the width of a prefix is its count times the width of one.
    const int32_t runWidth =
        TextWidth(textPtr, static_cast<int16_t>(std::min<int32_t>(textStart, INT16_MAX)),
                  static_cast<int16_t>(std::min<int32_t>(textEnd - textStart, INT16_MAX)));
    if (runWidth <= available) {
        *textWidth -= static_cast<Fixed>(runWidth) << 16;
        *textOffset = textEnd;
        return smBreakOverflow;
    }
    int32_t fit = textStart;
    while (fit < textEnd && TextWidth(textPtr, static_cast<int16_t>(textStart),
                                      static_cast<int16_t>(fit + 1 - textStart)) <= available)
        ++fit;
    // A word break: after the blanks that follow the last word that fits (blanks hang past the
    // width).
    int32_t end = fit;
    while (end < textEnd && IsBlank(bytes[end]))
        ++end;
    if (end > fit) {
        *textOffset = end;
        return smBreakWord;
    }
    int32_t blank = fit;
    while (blank > textStart && !IsBlank(bytes[blank - 1]))
        --blank;
    if (blank > textStart) {
        *textOffset = blank;
        return smBreakWord;
    }
    if (!lineStart) {
        // Not the first run of its line: the line ends before it.
        *textOffset = textStart;
        return smBreakWord;
    }
    // A word wider than the line breaks at the last whole character that fits, at least one.
    int32_t cut = fit;
    while (cut > textStart && !StartsCharacter(textPtr, textLen, cut))
        --cut;
    if (cut == textStart) {
        cut = textStart + 1;
        while (cut < textEnd && !StartsCharacter(textPtr, textLen, cut))
            ++cut;
    }
    *textOffset = cut;
    return smBreakChar;
}

} // extern "C"
