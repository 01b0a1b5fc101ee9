/*
 * Expands the first # tag of a default value text and answers the kind of value the text now
 * stands for. The letter after the # chooses today's date, the current time or plain removal, and
 * ReplacePair splices the result in.
 */
#include "language/DefaultValueTexts.h"

#include <kzmac/DateTimeUtils.h>

#include <cstring>

#include "language/ValueConversions.h"

namespace {

constexpr int32_t kTagDateFormat = 4;
constexpr int32_t kPaddedTime = 1;

// Puts the replacement in place of the two characters at index (1-based) at, cut to 255.
void ReplacePair(Str255 text, int32_t at, const uint8_t* replacement) {
    uint8_t out[256] = {0};
    int32_t n = 0;
    auto put = [&](const uint8_t* from, int32_t count) {
        for (int32_t i = 0; i < count && n < 255; ++i)
            out[1 + n++] = from[i];
    };
    // The result is built apart because `text` is still being read. For "A#DB" with the tag at 2,
    // one character precedes the replacement and 4 - 3 = 1 follows it.
    put(text + 1, at - 1);
    if (replacement) put(replacement + 1, replacement[0]);
    put(text + at + 2, text[0] - (at + 1));
    out[0] = uint8_t(n);
    std::memcpy(text, out, size_t(n) + 1);
}

} // namespace

ValueKind ExpandDefaultValueTag(Str255 text, int16_t, Handle) {
    if (!text) return ValueKind::kText;
    int32_t at = 0;
    for (int32_t i = 1; i <= text[0]; ++i)
        if (text[i] == '#') {
            at = i;
            break;
        }
    // A # in last place has no letter after it and stays as text.
    if (at == 0 || at == text[0]) return ValueKind::kText;
    uint32_t now = 0;
    GetDateTime(&now);
    DateTimeRec today{};
    SecondsToDate(now, &today);
    uint8_t replacement[256] = {0};
    switch (text[at + 1]) {
    case 'D':
    case 'd': {
        const DateRecord date{today.day, today.month, today.year};
        DateToText(date, replacement, kTagDateFormat);
        ReplacePair(text, at, replacement);
        return ValueKind::kDate;
    }
    case 'H':
    case 'h':
        // Seconds since midnight: 1:02:03 gives 3723.
        TimeToText(today.hour * 3600 + today.minute * 60 + today.second, replacement, kPaddedTime);
        ReplacePair(text, at, replacement);
        return ValueKind::kTime;
    case 'N':
    case 'n':
        ReplacePair(text, at, nullptr);
        return ValueKind::kText;
    default:
        return ValueKind::kText;
    }
}
