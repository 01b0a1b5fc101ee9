#include <kzmac/TextUtils.h>

#include <cstring>

namespace {

#include "MacRomanTables.inc"

int Sign(int v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// Lexicographic over per-byte weights; the shorter text orders first on a tie.
int CompareLevel(const uint8_t* table, const uint8_t* a, int aLen, const uint8_t* b, int bLen) {
    const int n = aLen < bLen ? aLen : bLen;
    for (int i = 0; i < n; ++i) {
        const int d = table ? int{table[a[i]]} - int{table[b[i]]} : int{a[i]} - int{b[i]};
        if (d != 0) return Sign(d);
    }
    return Sign(aLen - bLen);
}

int CompareBytes(const uint8_t* a, int aLen, const uint8_t* b, int bLen, bool caseSensitive,
                 bool diacSensitive) {
    int r = CompareLevel(kPrimaryRank, a, aLen, b, bLen);
    if (r != 0) return r;
    if (caseSensitive && diacSensitive) {
        r = CompareLevel(kTertiaryRank, a, aLen, b, bLen);
        // Distinct characters of equal weight still differ when everything counts.
        return r != 0 ? r : CompareLevel(nullptr, a, aLen, b, bLen);
    }
    if (diacSensitive) return CompareLevel(kSecondaryRank, a, aLen, b, bLen);
    if (caseSensitive) return CompareLevel(kCaseRank, a, aLen, b, bLen);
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
