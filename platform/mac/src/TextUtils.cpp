#include <kzmac/TextUtils.h>

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

#include "MacRomanTables.inc"

int Sign(int v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// How many bytes a and b have the same at their start, of the first n: compared eight at a
// time, the rest byte by byte.
int CommonStart(const uint8_t* a, const uint8_t* b, int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) {
            // The first byte that differs: the lowest in memory, which is the word's low end
            // on a little-endian processor.
            if constexpr (std::endian::native == std::endian::little)
                return i + std::countr_zero(x ^ y) / 8;
            break;
        }
    }
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

// Lexicographic over per-byte weights from byte from on (the bytes before it are the same in
// both, so of the same weight at every level); the shorter text orders first on a tie.
int CompareLevel(const uint8_t* table, const uint8_t* a, int aLen, const uint8_t* b, int bLen,
                 int from) {
    const int n = aLen < bLen ? aLen : bLen;
    for (int i = from; i < n; ++i) {
        const int d = table ? int{table[a[i]]} - int{table[b[i]]} : int{a[i]} - int{b[i]};
        if (d != 0) return Sign(d);
    }
    return Sign(aLen - bLen);
}

int CompareBytes(const uint8_t* a, int aLen, const uint8_t* b, int bLen, bool caseSensitive,
                 bool diacSensitive) {
    // Every level compares from the first byte that differs: neighbouring keys of an index
    // mostly share a long start.
    const int same = CommonStart(a, b, aLen < bLen ? aLen : bLen);
    if (same == aLen && same == bLen) return 0;
    int r = CompareLevel(kPrimaryRank, a, aLen, b, bLen, same);
    if (r != 0) return r;
    if (caseSensitive && diacSensitive) {
        r = CompareLevel(kTertiaryRank, a, aLen, b, bLen, same);
        // Distinct characters of equal weight still differ when everything counts.
        return r != 0 ? r : CompareLevel(nullptr, a, aLen, b, bLen, same);
    }
    if (diacSensitive) return CompareLevel(kSecondaryRank, a, aLen, b, bLen, same);
    if (caseSensitive) return CompareLevel(kCaseRank, a, aLen, b, bLen, same);
    return 0;
}

const uint8_t* Bytes(const void* p) {
    static const uint8_t kEmpty = 0;
    return p ? static_cast<const uint8_t*>(p) : &kEmpty;
}

int Length(const void* p, int16_t len) {
    return p && len > 0 ? len : 0;
}

void MapInPlace(uint8_t* text, int len, bool strip) {
    for (int i = 0; i < len; ++i) {
        uint8_t c = text[i];
        if (strip) c = kStripMap[c];
        text[i] = kUpperMap[c];
    }
}

} // namespace

extern "C" {

int16_t RelString(ConstStr255Param str1, ConstStr255Param str2, Boolean caseSensitive,
                  Boolean diacSensitive) {
    const uint8_t* a = Bytes(str1);
    const uint8_t* b = Bytes(str2);
    return static_cast<int16_t>(CompareBytes(a + (str1 ? 1 : 0), str1 ? a[0] : 0,
                                             b + (str2 ? 1 : 0), str2 ? b[0] : 0,
                                             caseSensitive != 0, diacSensitive != 0));
}

int16_t CompareText(const void* aPtr, const void* bPtr, int16_t aLen, int16_t bLen, Handle) {
    return static_cast<int16_t>(
        CompareBytes(Bytes(aPtr), Length(aPtr, aLen), Bytes(bPtr), Length(bPtr, bLen), true, true));
}

int16_t CompareString(ConstStr255Param aStr, ConstStr255Param bStr, Handle itl2Handle) {
    static const unsigned char kEmpty[1] = {0};
    if (!aStr) aStr = kEmpty;
    if (!bStr) bStr = kEmpty;
    return CompareText(aStr + 1, bStr + 1, aStr[0], bStr[0], itl2Handle);
}

int16_t IdenticalText(const void* aPtr, const void* bPtr, int16_t aLen, int16_t bLen, Handle) {
    const int n = Length(aPtr, aLen);
    if (n != Length(bPtr, bLen)) return 1;
    return n == 0 || std::memcmp(aPtr, bPtr, static_cast<size_t>(n)) == 0 ? 0 : 1;
}

void UpperString(StringPtr theString, Boolean diacSensitive) {
    if (!theString) return;
    MapInPlace(theString + 1, theString[0], diacSensitive == 0);
}

void UppercaseText(Ptr textPtr, int16_t len, ScriptCode) {
    if (!textPtr || len <= 0) return;
    MapInPlace(reinterpret_cast<uint8_t*>(textPtr), len, false);
}

void UppercaseStripDiacritics(Ptr textPtr, int16_t len, ScriptCode) {
    if (!textPtr || len <= 0) return;
    MapInPlace(reinterpret_cast<uint8_t*>(textPtr), len, true);
}

} // extern "C"
