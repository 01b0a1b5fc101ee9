/*
 * Reads, searches, cuts and upper-cases length-byte strings and byte runs, mostly in two ways
 * chosen by gTwoByteText. InitTwoByteTextFlag has to run first, since while the flag is false each
 * byte counts as a character of its own. The searches share one byte-wise routine, which takes
 * either a mapping table or text upper-cased beforehand. gStrings holds the walk position for list
 * items and the sorted index of STR# 104, which is empty until BuildSpecialCharIndex has run.
 */
#include "shell/helpers/StringHelpers.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Script.h>
#include <kzmac/TextUtils.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "shell/globals/AppSettings.h"
#include "shell/helpers/TextSortTables.h"
#include "toolbox/core/StoredFields.h"

bool gTwoByteText = false;
int32_t gLastTransformedLength = 0;

namespace {

// The script whose two-byte characters the application handles.
constexpr ScriptCode kTwoByteScript = smJapanese;
// The transliterations of upper-casing two-byte text: to the upper-case one-byte form first,
// then, for the sort kinds that fold them, kana and then full-width letters to one byte.
constexpr int16_t kTransliterateUpperOneByte = static_cast<int16_t>(-32768);
constexpr int32_t kTransliterateUpperMask = 1;
constexpr int16_t kSortKindFoldKana1 = 10;
constexpr int16_t kSortKindFoldKana2 = 11;
constexpr int32_t kKanaMask = 240;
constexpr int32_t kAsciiMask = 13;

// index and offset describe one item together and hold only for the same list id, handle and
// resource file. The defaults stand for the first item, whose length byte follows the two-byte
// count.
struct StringListCache {
    int16_t listId = 0;
    Handle list = nullptr;
    int16_t resFile = -1;
    int32_t index = 0;  // 0-based index of the item read last
    int32_t offset = 2; // byte offset of that item
};
// The string-list cache and the special items of STR# 104 read from it.
struct StringTextState {
    StringListCache cache;
    std::vector<int16_t> specialItems;  // items of STR# 104 sorted by code
    std::vector<uint32_t> specialCodes; // their codes, in the same order
};
StringTextState gStrings;

// Whether text[at] starts a character whose byte type is that of a two-byte first byte.
bool IsFirstByteAt(const uint8_t* text, int32_t length, int32_t at) {
    if (at < 0 || at >= length) return false;
    return CharacterByteType(reinterpret_cast<Ptr>(const_cast<uint8_t*>(text)),
                             static_cast<int16_t>(at), kTwoByteScript) == smFirstByte;
}

// Whether text[at] lies on a character boundary (not the second byte of a two-byte character).
bool IsCharBoundary(const uint8_t* text, int32_t length, int32_t at) {
    if (!gTwoByteText || at <= 0 || at >= length) return true;
    const int16_t type = CharacterByteType(reinterpret_cast<Ptr>(const_cast<uint8_t*>(text)),
                                           static_cast<int16_t>(at), kTwoByteScript);
    return type == smSingleByte || type == smFirstByte;
}

// 1-based position of pattern in text comparing through `map` (null: bytes as they are);
// in two-byte text a hit must start on a character boundary, and, with sameType, of the
// pattern's first byte type.
int32_t Search(const uint8_t* pattern, int32_t plen, const uint8_t* text, int32_t tlen,
               const uint8_t* map, bool sameType) {
    if (plen <= 0 || plen > tlen) return 0;
    const bool patternTwoByte = gTwoByteText && IsFirstByteAt(pattern, plen, 0);
    for (int32_t at = 0; at + plen <= tlen; ++at) {
        bool equal = true;
        for (int32_t i = 0; i < plen && equal; ++i) {
            const uint8_t a = map ? map[text[at + i]] : text[at + i];
            const uint8_t b = map ? map[pattern[i]] : pattern[i];
            equal = a == b;
        }
        if (!equal) continue;
        if (gTwoByteText) {
            // A byte match can begin on the second byte of a character: pattern 41 in text 81 41
            // 41 matches at offset 1 first, is passed over there, and is found at offset 2, giving
            // 3.
            if (!IsCharBoundary(text, tlen, at)) continue;
            if (sameType && IsFirstByteAt(text, tlen, at) != patternTwoByte) continue;
        }
        return at + 1;
    }
    return 0;
}

} // namespace

void InitTwoByteTextFlag() {
    gTwoByteText =
        GetScriptManagerVariable(smEnabled) > 1 && GetScriptManagerVariable(smDoubleByte) != 0;
}

bool StartsTwoByteChar(uint8_t byte) {
    if (!gTwoByteText) return false;
    char text[2] = {static_cast<char>(byte), 'A'};
    return CharacterByteType(text, 0, kTwoByteScript) == smFirstByte;
}

int16_t ByteTypeAt(const uint8_t* text, int32_t length, int32_t at) {
    if (!gTwoByteText || !text || at < 0 || at >= length) return smSingleByte;
    return CharacterByteType(reinterpret_cast<Ptr>(const_cast<uint8_t*>(text)),
                             static_cast<int16_t>(at), kTwoByteScript);
}

// Finds the item by stepping from length byte to length byte, starting at the saved place if the
// item lies at or after it, else at the first string. In a list of "ab" and "c", item 2 starts at
// 2 + 1 + 2 = 5. Reading items in descending order therefore walks from the start each time.
void GetIndStringCached(Str255 out, int16_t listId, int16_t item) {
    if (!out) return;
    out[0] = 0;
    if (item < 1) return;
    // The list is looked up again on every call: a handle kept across the closing of its file
    // would be read after it was freed. Only the walk position is kept.
    Handle list = GetResource(kStringListType, listId);
    const int16_t resFile = CurResFile();
    if (listId != gStrings.cache.listId || list != gStrings.cache.list ||
        resFile != gStrings.cache.resFile || !list || !*list) {
        gStrings.cache = StringListCache{};
        gStrings.cache.listId = listId;
        gStrings.cache.list = list;
        gStrings.cache.resFile = resFile;
    }
    if (!list) {
        GetIndString(out, listId, item);
        return;
    }
    if (!*list) return;
    const auto* p = reinterpret_cast<const uint8_t*>(*list);
    const int32_t size = GetHandleSize(list);
    if (size < 2 || item > LoadS16BE(p)) return;
    const int32_t wanted = item - 1;
    int32_t index = 0;
    int32_t offset = 2;
    if (wanted >= gStrings.cache.index) {
        index = gStrings.cache.index;
        offset = gStrings.cache.offset;
    }
    while (index < wanted) {
        if (offset >= size) return;
        offset += 1 + p[offset];
        ++index;
    }
    if (offset >= size || offset + 1 + p[offset] > size) return; // shorter than its count
    std::memcpy(out, p + offset, static_cast<size_t>(p[offset]) + 1);
    // Saved only after a complete read, so a failed one leaves the former position usable.
    gStrings.cache.index = index;
    gStrings.cache.offset = offset;
}

// Also empties the special character index, so FindSpecialCharItem answers 0 until
// BuildSpecialCharIndex runs again.
void ResetIndStringCache() {
    gStrings.cache = StringListCache{};
    gStrings.specialItems.clear();
    gStrings.specialCodes.clear();
}

int16_t FindPStringInPString(ConstStr255Param pattern, ConstStr255Param text) {
    if (!pattern || !text || pattern[0] == 0) return 0;
    if (pattern[0] == text[0]) return std::memcmp(pattern + 1, text + 1, pattern[0]) == 0 ? 1 : 0;
    return static_cast<int16_t>(Search(pattern + 1, pattern[0], text + 1, text[0], nullptr, true));
}

// One-byte text is compared through the base table and stays unchanged. Two-byte texts of unequal
// length are upper-cased in copies, because the transliteration works in place and may shorten
// them. Two empty texts have equal lengths and give 1, whereas an empty pattern against a longer
// text gives 0.
int32_t FindTextIgnoringCase(const uint8_t* pattern, const uint8_t* text, int32_t patternLength,
                             int32_t textLength) {
    if (!pattern || !text || patternLength < 0 || textLength < 0) return 0;
    if (!gTwoByteText) {
        const uint8_t* base = GetTextBaseTable();
        if (patternLength == textLength) {
            for (int32_t i = 0; i < patternLength; ++i)
                if (base[pattern[i]] != base[text[i]]) return 0;
            return 1;
        }
        return Search(pattern, patternLength, text, textLength, base, false);
    }
    if (patternLength == textLength)
        return IdenticalText(pattern, text, static_cast<int16_t>(patternLength),
                             static_cast<int16_t>(textLength), nullptr) == 0
                   ? 1
                   : 0;
    if (patternLength == 0) return 0;
    std::vector<uint8_t> p(pattern, pattern + patternLength);
    std::vector<uint8_t> t(text, text + textLength);
    UppercaseStripDiacriticsText(reinterpret_cast<Ptr>(p.data()), patternLength);
    // Has to be taken before the other text is upper-cased, as that call overwrites
    // gLastTransformedLength.
    const int32_t plen = std::min<int32_t>(gLastTransformedLength, patternLength);
    UppercaseStripDiacriticsText(reinterpret_cast<Ptr>(t.data()), textLength);
    const int32_t tlen = std::min<int32_t>(gLastTransformedLength, textLength);
    return Search(p.data(), plen, t.data(), tlen, nullptr, false);
}

// Byte n is at index n - 1 after the length byte. With n = 5 and a two-byte character starting at
// byte 5, the length becomes 4. A string of exactly n bytes goes through the same test, so it too
// can lose its last byte.
void TruncatePStringSafely(StringPtr string, int16_t n) {
    if (!string || n < 0 || string[0] < n) return;
    int16_t length = n;
    if (gTwoByteText && n >= 1 && IsFirstByteAt(string + 1, string[0], n - 1)) length = n - 1;
    string[0] = static_cast<uint8_t>(length);
}

// The result is built in a local buffer, so out may be the same string as templ or value. Only the
// template is scanned: "Save ^?" with the value "A^" gives "Save A^?", and a second "^" in the
// template is copied as it is. A null value just removes the placeholder.
void ReplaceCaretPlaceholder(Str255 out, ConstStr255Param templ, ConstStr255Param value) {
    if (!out) return;
    uint8_t result[256];
    int32_t length = 0;
    const int32_t tlen = templ ? templ[0] : 0;
    bool replaced = false;
    for (int32_t i = 1; i <= tlen && length < 255; ++i) {
        if (!replaced && templ[i] == '^') {
            replaced = true;
            const int32_t vlen = value ? value[0] : 0;
            for (int32_t j = 1; j <= vlen && length < 255; ++j)
                result[1 + length++] = value[j];
            continue;
        }
        result[1 + length++] = templ[i];
    }
    result[0] = static_cast<uint8_t>(length);
    std::memcpy(out, result, static_cast<size_t>(length) + 1);
}

// Sets gLastTransformedLength on every way out, to 0 for an empty text, so that a caller never
// picks up the length of an earlier call.
void UppercaseStripDiacriticsText(Ptr text, int32_t length) {
    if (!text || length <= 0) {
        gLastTransformedLength = 0;
        return;
    }
    if (!gTwoByteText) {
        for (int32_t done = 0; done < length;) {
            // The length passed on is 16 bits wide, so longer texts go in pieces: 40000 bytes are
            // done as 32767 and 7233.
            const int16_t chunk = static_cast<int16_t>(std::min<int32_t>(length - done, 0x7FFF));
            UppercaseStripDiacritics(text + done, chunk, smSystemScript);
            done += chunk;
        }
        gLastTransformedLength = length;
        return;
    }
    // Two-byte text: transliterated to the script's one-byte upper-case form in a handle; the
    // sort kinds 10 and 11 also fold kana and full-width letters. The result is copied back,
    // never past the text's own bytes.
    Handle h = nullptr;
    if (PtrToHand(text, &h, length) != noErr || !h) {
        gLastTransformedLength = length;
        return;
    }
    TransliterateText(h, h, kTransliterateUpperOneByte, kTransliterateUpperMask, kTwoByteScript);
    const int16_t sortKind = GetAppSettingsWord(kSettingsWordSortKind);
    if (sortKind == kSortKindFoldKana1 || sortKind == kSortKindFoldKana2) {
        TransliterateText(h, h, sortKind == kSortKindFoldKana1 ? smTransKana1 : smTransKana2,
                          kKanaMask, kTwoByteScript);
        TransliterateText(h, h, smTransAscii, kAsciiMask, kTwoByteScript);
    }
    const int32_t produced = GetHandleSize(h);
    // A shorter result leaves old bytes of text standing after the first kept ones, so callers
    // must use no more than gLastTransformedLength bytes. A longer result is cut.
    const int32_t kept = produced < length ? produced : length;
    if (kept > 0 && *h) std::memcpy(text, *h, static_cast<size_t>(kept));
    DisposeHandle(h);
    gLastTransformedLength = kept;
}

// Leaves gLastTransformedLength alone; a caller that needs it, such as UppercaseTextInPlace, sets
// it itself.
void UpperCaseBytesKeepDiacritics(Ptr text, int32_t n) {
    if (!text || n <= 0) return;
    for (int32_t done = 0; done < n;) {
        const int16_t chunk = static_cast<int16_t>(std::min<int32_t>(n - done, 0x7FFF));
        UppercaseText(text + done, chunk, smSystemScript);
        done += chunk;
    }
}

void CharCodeToPString(Str255 out, uint32_t code) {
    if (!out) return;
    out[0] = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const uint8_t b = static_cast<uint8_t>(code >> shift);
        // Only zero bytes before the first other byte are dropped: 0x8140 gives the two bytes 81
        // 40, and 0x4100 gives 41 00.
        if (b == 0 && out[0] == 0) continue;
        out[++out[0]] = b;
    }
}

// The outputs are cleared first, so they hold 0 when false is answered, and either may be null. In
// two-byte text the bytes 81 40 give the code 0x8140 and the count 2, but a first byte standing
// last before end gives its own value and the count 1.
bool GetMultiByteCharCode(const uint8_t* text, int32_t position, int32_t end, uint32_t* code,
                          int32_t* count) {
    if (code) *code = 0;
    if (count) *count = 0;
    if (!text || position < 0 || position >= end) return false;
    uint32_t value = text[position];
    int32_t n = 1;
    if (gTwoByteText && StartsTwoByteChar(text[position]) && position + 1 < end) {
        value = LoadU16BE(text + position); // the lead byte first
        n = 2;
    }
    if (code) *code = value;
    if (count) *count = n;
    return true;
}

uint32_t PStringFirstCharCode(ConstStr255Param string) {
    if (!string || string[0] == 0) return 0;
    uint32_t code = 0;
    GetMultiByteCharCode(string + 1, 0, string[0], &code, nullptr);
    return code;
}

// Items are read in ascending order, so each GetIndStringCached call steps on from the one before.
// If the list is missing, the index stays empty and lookups answer 0.
void BuildSpecialCharIndex() {
    gStrings.specialItems.clear();
    gStrings.specialCodes.clear();
    Handle list = GetResource(kStringListType, kSpecialCharList);
    if (!list || !*list || GetHandleSize(list) < 2) return;
    const int16_t count = LoadS16BE(reinterpret_cast<const uint8_t*>(*list));
    std::vector<std::pair<uint32_t, int16_t>> items;
    // The test item >= 1 ends the loop when a count of 32767 makes the 16-bit item wrap to a
    // negative number.
    for (int16_t item = 1; item >= 1 && item <= count; ++item) {
        Str255 text;
        GetIndStringCached(text, kSpecialCharList, item);
        if (text[0] == 0) continue;
        items.emplace_back(PStringFirstCharCode(text), item);
    }
    // Stability keeps items with the same code in list order, so when items 3 and 7 share one,
    // lower_bound in FindSpecialCharItem reaches item 3.
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [itemCode, item] : items) {
        gStrings.specialCodes.push_back(itemCode);
        gStrings.specialItems.push_back(item);
    }
}

int16_t FindSpecialCharItem(uint32_t code) {
    const auto at =
        std::lower_bound(gStrings.specialCodes.begin(), gStrings.specialCodes.end(), code);
    if (at == gStrings.specialCodes.end() || *at != code) return 0;
    return gStrings.specialItems[static_cast<size_t>(at - gStrings.specialCodes.begin())];
}
