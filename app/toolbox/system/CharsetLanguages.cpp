#include "toolbox/system/CharsetLanguages.h"

#include <kzmac/MacTypes.h>

#include <algorithm>

#include "toolbox/system/CharsetTables.h"
#include "toolbox/system/VIntlMgr.h"

namespace {

#include "WesternByteTables.inc"

struct CharsetRange {
    int32_t first;
    int32_t last;
    int32_t charset;
};

// Primary language ids to GDI character sets; every other id is the default set.
constexpr CharsetRange kWindowsCharsets[] = {
    {3, 3, 0},     {6, 7, 0},     {9, 12, 0},    {15, 16, 0},   {19, 20, 0},   {22, 22, 0},
    {28, 29, 0},   {33, 33, 0},   {43, 43, 0},   {45, 45, 0},   {47, 47, 0},   {54, 54, 0},
    {56, 57, 0},   {62, 62, 0},   {65, 65, 0},   {69, 79, 0},   {86, 90, 0},   {96, 97, 0},
    {101, 101, 0}, {17, 17, 128}, {18, 18, 129}, {4, 4, 136},   {8, 8, 161},   {31, 31, 163},
    {42, 42, 163}, {13, 13, 177}, {1, 1, 178},   {32, 32, 178}, {41, 41, 178}, {2, 2, 204},
    {25, 25, 204}, {34, 35, 204}, {44, 44, 204}, {55, 55, 204}, {63, 64, 204}, {68, 68, 204},
    {80, 80, 204}, {30, 30, 222}, {5, 5, 238},   {14, 14, 238}, {21, 21, 238}, {24, 24, 238},
    {26, 27, 238}, {36, 39, 238}, {67, 67, 238},
};

enum class ByteCopyRule { Unchanged, WesternTable, ThroughUnicode };

ByteCopyRule RuleForLanguage(int32_t language) {
    switch (language) {
    case 1028:
    case 1041:
    case 1042:
    case 2052:
        return ByteCopyRule::Unchanged;
    case 1030:
    case 1031:
    case 1033:
    case 1036:
    case 1040:
    case 1044:
    case 1053:
    case 2070:
    case 3082:
        return ByteCopyRule::WesternTable;
    default:
        return ByteCopyRule::ThroughUnicode;
    }
}

// Largest run that goes through the UTF-16 step at once.
constexpr int32_t kThroughUnicodeChunk = 256;

bool ConvertBytes(bool ansiToMac, const uint8_t*& src, uint8_t*& dst, const uint8_t* dstEnd,
                  int32_t srcLength) {
    if (srcLength <= 0) return true;
    if (!src || !dst || dst > dstEnd) return false;
    const uint8_t* srcEnd = src + srcLength;
    const int32_t language = gDefaultIntlMgr ? gDefaultIntlMgr->GetLanguage() : kLanguageUSEnglish;
    const uint8_t* table = ansiToMac ? kWesternAnsiToMac : kWesternMacToAnsi;
    switch (RuleForLanguage(language)) {
    case ByteCopyRule::Unchanged:
        while (src < srcEnd && dst < dstEnd)
            *dst++ = *src++;
        break;
    case ByteCopyRule::WesternTable:
        while (src < srcEnd && dst < dstEnd)
            *dst++ = table[*src++];
        break;
    case ByteCopyRule::ThroughUnicode: {
        // n = the smaller of the source and the room; the source advances by n, the
        // destination by the bytes the conversion really gave.
        const int32_t n =
            static_cast<int32_t>(std::min<std::ptrdiff_t>(srcEnd - src, dstEnd - dst));
        const uint8_t* stop = src + n;
        while (src < stop) {
            UniChar units[kThroughUnicodeChunk];
            const int32_t chunk =
                static_cast<int32_t>(std::min<std::ptrdiff_t>(stop - src, kThroughUnicodeChunk));
            const uint8_t* in = src;
            UniChar* u = units;
            if (ansiToMac)
                gDefaultIntlMgr->AnsiTextToUnicode(in, u, units + chunk, chunk);
            else
                gDefaultIntlMgr->MacTextToUnicode(in, u, units + chunk, chunk);
            const UniChar* back = units;
            const uint8_t* limit = std::min<const uint8_t*>(dstEnd, dst + (stop - src));
            if (ansiToMac)
                gDefaultIntlMgr->UnicodeToMacText(back, dst, limit,
                                                  static_cast<int32_t>(u - units));
            else
                gDefaultIntlMgr->UnicodeToAnsiText(back, dst, limit,
                                                   static_cast<int32_t>(u - units));
            src += chunk;
        }
        break;
    }
    }
    return src == srcEnd;
}

} // namespace

int32_t WindowsCharsetForLanguage(int32_t primaryLanguage) {
    if (primaryLanguage <= 0) {
        const int32_t language =
            gDefaultIntlMgr ? gDefaultIntlMgr->GetLanguage() : kLanguageUSEnglish;
        primaryLanguage = language & 0xFF;
    }
    for (const CharsetRange& range : kWindowsCharsets)
        if (primaryLanguage >= range.first && primaryLanguage <= range.last) return range.charset;
    return kDefaultWindowsCharset;
}

bool ConvertAnsiTextToMac(const uint8_t*& src, uint8_t*& dst, const uint8_t* dstEnd,
                          int32_t srcLength) {
    return ConvertBytes(true, src, dst, dstEnd, srcLength);
}

bool ConvertMacTextToAnsi(const uint8_t*& src, uint8_t*& dst, const uint8_t* dstEnd,
                          int32_t srcLength) {
    return ConvertBytes(false, src, dst, dstEnd, srcLength);
}
