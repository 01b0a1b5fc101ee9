// TransliterateText: Roman text changes case only; Japanese (Shift-JIS) text converts between
// ASCII and full-width Roman and between the three kana forms, one character at a time.
#include <kzmac/MacMemory.h>
#include <kzmac/Script.h>
#include <kzmac/Test.h>
#include <kzmac/TextUtils.h>

#include <unicode/unorm2.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../os/posix/TextCodec.h"
#include "ScriptState.h"

namespace {

constexpr uint8_t kVoicedMark = 0xDE; // half-width katakana voicing marks
constexpr uint8_t kSemiVoicedMark = 0xDF;
constexpr uint16_t kFullwidthFirst = 0xFF01; // full-width forms of ASCII 0x21 … 0x7E
constexpr uint16_t kFullwidthLast = 0xFF5E;
// Full-width code minus ASCII code: 0xFF21 - 0xFEE0 = 0x41, 'A'. The ideographic space lies
// outside this range, so ToForm handles it separately.
constexpr uint16_t kFullwidthOffset = 0xFEE0;
constexpr uint16_t kIdeographicSpace = 0x3000;
constexpr uint16_t kHiraganaFirst = 0x3041, kHiraganaLast = 0x3096;
constexpr uint16_t kKatakanaFirst = 0x30A1, kKatakanaLast = 0x30FA;
// Katakana code minus hiragana code: 0x30A2 - 0x60 = 0x3042. It holds up to 0x30F6; the katakana
// 0x30F7 to 0x30FA have no hiragana at that distance.
constexpr uint16_t kKatakanaOffset = 0x60;

bool SjisLead(uint8_t b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool HalfwidthKana(uint8_t b) {
    return b >= 0xA1 && b <= 0xDF;
}

// A failed decode gives an empty string, which callers catch by testing for a length of exactly 1.
std::u16string Decode(const std::string& bytes) {
    std::vector<uint16_t> units;
    if (!kzplat::os::DecodeToUtf16(kzplat::os::Codec::ShiftJis,
                                   reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                   units))
        return {};
    return std::u16string(units.begin(), units.end());
}

// The Shift-JIS bytes of the text, or empty when a character has none.
std::string Encode(const std::u16string& text) {
    std::vector<uint8_t> bytes;
    if (!kzplat::os::EncodeFromUtf16(kzplat::os::Codec::ShiftJis,
                                     reinterpret_cast<const uint16_t*>(text.data()), text.size(),
                                     bytes))
        return {};
    return std::string(bytes.begin(), bytes.end());
}

// Turns half-width kana into full-width and joins a voicing mark to its kana: 0xFF76 0xFF9E
// becomes the single unit 0x30AC. The 16-unit buffer suits the one or two characters passed here;
// a longer result makes ICU report overflow, and the text comes back unchanged.
std::u16string Nfkc(const std::u16string& text) {
    UErrorCode err = U_ZERO_ERROR;
    const UNormalizer2* n = unorm2_getNFKCInstance(&err);
    if (U_FAILURE(err)) return text;
    UChar out[16];
    const int32_t len = unorm2_normalize(n, reinterpret_cast<const UChar*>(text.data()),
                                         static_cast<int32_t>(text.size()), out, 16, &err);
    if (U_FAILURE(err)) return text;
    return std::u16string(reinterpret_cast<const char16_t*>(out), static_cast<size_t>(len));
}

// Full-width katakana (and the punctuation that has half-width forms) to half-width bytes.
const std::map<char16_t, std::string>& FullToHalf() {
    // Built on first use by running each half-width code through Decode and Nfkc, then inverting
    // the result, so it agrees with the opposite conversion in ToForm.
    static const std::map<char16_t, std::string>* table = [] {
        auto* t = new std::map<char16_t, std::string>();
        for (int b = 0xA1; b <= 0xDF; ++b) {
            const std::string single(1, static_cast<char>(b));
            const std::u16string full = Nfkc(Decode(single));
            if (full.size() == 1) t->emplace(full[0], single);
        }
        // Kana followed by a voicing mark: bytes 0xB6 0xDE compose to 0x30AC and are entered as a
        // pair. Combinations that do not compose stay two units long and are left out.
        for (int b = 0xA6; b <= 0xDD; ++b)
            for (const uint8_t mark : {kVoicedMark, kSemiVoicedMark}) {
                const std::string pair{static_cast<char>(b), static_cast<char>(mark)};
                const std::u16string full = Nfkc(Decode(pair));
                if (full.size() == 1) t->emplace(full[0], pair);
            }
        return t;
    }();
    return *table;
}

// One character as the converter sees it: its source bytes (one or two) and the mask bits that
// srcMask is tested against. ASCII carries two bits, the other kinds one.
struct Unit {
    std::string bytes;
    int32_t kind = smMaskNative;
};

std::vector<Unit> RomanUnits(const std::string& text) {
    std::vector<Unit> units;
    for (const char c : text)
        units.push_back(Unit{std::string(1, c), static_cast<uint8_t>(c) < 0x80
                                                    ? smMaskAscii | smMaskAscii1
                                                    : smMaskNative});
    return units;
}

// Sorts a full-width character by code range. Whatever falls outside the ranges, such as a kanji,
// is native, and ToForm leaves it as it is.
int32_t KindOfWide(char16_t u) {
    if ((u >= kFullwidthFirst && u <= kFullwidthLast) || u == kIdeographicSpace)
        return smMaskAscii2;
    if (u >= kKatakanaFirst && u <= kKatakanaLast) return smMaskKana2;
    if (u >= kHiraganaFirst && u <= kHiraganaLast) return smMaskGana2;
    return smMaskNative;
}

// Each branch puts at least one byte in the unit, which is what moves the loop forward. The units'
// bytes joined in order give back the input, so unselected text survives exactly.
std::vector<Unit> JapaneseUnits(const std::string& text) {
    std::vector<Unit> units;
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<uint8_t>(text[i]);
        Unit unit;
        // A lead byte at the very end has no second byte; it drops to the last branch and is kept
        // as a single native byte.
        if (SjisLead(b) && i + 1 < text.size()) {
            unit.bytes = text.substr(i, 2);
            const std::u16string u = Decode(unit.bytes);
            unit.kind = u.size() == 1 ? KindOfWide(u[0]) : smMaskNative;
        } else if (b < 0x80) {
            unit.bytes.assign(1, text[i]);
            unit.kind = smMaskAscii | smMaskAscii1;
        } else if (HalfwidthKana(b)) {
            unit.bytes.assign(1, text[i]);
            const bool mark = b == kVoicedMark || b == kSemiVoicedMark;
            // A voicing mark joins the half-width character before it, so 0xB6 0xDE can become one
            // full-width character. A mark at the start or after another mark stands alone.
            if (!mark && i + 1 < text.size()) {
                const auto next = static_cast<uint8_t>(text[i + 1]);
                if (next == kVoicedMark || next == kSemiVoicedMark) unit.bytes += text[i + 1];
            }
            unit.kind = smMaskKana1;
        } else {
            unit.bytes.assign(1, text[i]);
        }
        i += unit.bytes.size();
        units.push_back(std::move(unit));
    }
    return units;
}

// The one wide character a unit holds, or 0.
char16_t Wide(const Unit& unit) {
    const std::u16string u = Decode(unit.bytes);
    return u.size() == 1 ? u[0] : 0;
}

// The unit in the target form; unchanged when the form has no such character.
std::string ToForm(const Unit& unit, int form) {
    const std::string& same = unit.bytes;
    auto encoded = [&](std::u16string text) {
        const std::string bytes = Encode(text);
        return bytes.empty() ? same : bytes;
    };
    switch (form) {
    case smTransAscii:
    case smTransAscii1:
        if (unit.kind == smMaskAscii2) {
            const char16_t u = Wide(unit);
            return std::string(1, u == kIdeographicSpace ? ' '
                                                         : static_cast<char>(u - kFullwidthOffset));
        }
        return same;
    case smTransAscii2:
        // Tested with & because ASCII units carry two mask bits; the equality tests used for the
        // other kinds would not match them.
        if (unit.kind & smMaskAscii) {
            const auto c = static_cast<uint8_t>(same[0]);
            if (c == ' ') return encoded(std::u16string(1, kIdeographicSpace));
            if (c > 0x20 && c < 0x7F)
                return encoded(std::u16string(1, static_cast<char16_t>(c + kFullwidthOffset)));
        }
        return same;
    case smTransKana1: {
        char16_t u = 0;
        if (unit.kind == smMaskKana2) u = Wide(unit);
        // The table is keyed by katakana, so hiragana is shifted first: 0x304C + 0x60 = 0x30AC,
        // found as bytes 0xB6 0xDE. For other kinds u stays 0 and the unit is returned unchanged.
        if (unit.kind == smMaskGana2) u = static_cast<char16_t>(Wide(unit) + kKatakanaOffset);
        auto it = FullToHalf().find(u);
        return u && it != FullToHalf().end() ? it->second : same;
    }
    case smTransKana2:
    case smTransGana2: {
        // Both targets go through full-width katakana, whichever kana form the unit has; hiragana
        // output is then one shift down from there.
        std::u16string u;
        if (unit.kind == smMaskKana1) u = Nfkc(Decode(unit.bytes));
        if (unit.kind == smMaskKana2) u = Decode(unit.bytes);
        if (unit.kind == smMaskGana2)
            u = std::u16string(1, static_cast<char16_t>(Wide(unit) + kKatakanaOffset));
        // Catches units that are not kana (u is still empty) and a kana with a mark that does not
        // compose into one character.
        if (u.size() != 1) return same;
        // The bounds 0x30A1 to 0x30F6 keep out characters without a hiragana partner, including
        // punctuation: half-width 0xA1 becomes 0x3002 and must not be shifted.
        if (form == smTransGana2 && u[0] >= kKatakanaFirst &&
            u[0] <= kHiraganaLast + kKatakanaOffset)
            u[0] = static_cast<char16_t>(u[0] - kKatakanaOffset);
        return encoded(u);
    }
    default:
        return same;
    }
}

// The inverse of UppercaseText for single Roman bytes, built once. Codes that are nobody's
// uppercase map to themselves. Counting down from 255 lets the lowest code win when several share
// one uppercase form.
const uint8_t* RomanLowerMap() {
    static const uint8_t* map = [] {
        auto* m = new uint8_t[256];
        for (int c = 0; c < 256; ++c)
            m[c] = static_cast<uint8_t>(c);
        for (int c = 255; c >= 0; --c) {
            char u = static_cast<char>(c);
            UppercaseText(&u, 1, smRoman);
            if (static_cast<uint8_t>(u) != c) m[static_cast<uint8_t>(u)] = static_cast<uint8_t>(c);
        }
        return m;
    }();
    return map;
}

// Expects the bytes of one unit. Roman text follows the Roman case tables; Japanese text changes
// only ASCII and full-width letters, so a kana with its mark (two bytes, the first not 0x82)
// passes through.
void ChangeCase(std::string& bytes, bool upper, bool roman) {
    if (bytes.size() == 1) {
        const auto c = static_cast<uint8_t>(bytes[0]);
        if (roman) {
            if (upper)
                UppercaseText(bytes.data(), 1, smRoman);
            else
                bytes[0] = static_cast<char>(RomanLowerMap()[c]);
        } else if (upper && c >= 'a' && c <= 'z') {
            bytes[0] = static_cast<char>(c - 0x20);
        } else if (!upper && c >= 'A' && c <= 'Z') {
            bytes[0] = static_cast<char>(c + 0x20);
        }
        return;
    }
    if (bytes.size() != 2 || roman || static_cast<uint8_t>(bytes[0]) != 0x82) return;
    // Full-width letters: A … Z at 0x8260, a … z at 0x8281.
    const auto t = static_cast<uint8_t>(bytes[1]);
    // The two full-width alphabets are 0x21 apart here, not 0x20 as in ASCII: second byte 0x81 (a)
    // - 0x21 = 0x60 (A).
    if (upper && t >= 0x81 && t <= 0x9A) bytes[1] = static_cast<char>(t - 0x21);
    if (!upper && t >= 0x60 && t <= 0x79) bytes[1] = static_cast<char>(t + 0x21);
}

bool KnownForm(int form) {
    switch (form) {
    case smTransAscii:
    case smTransNative:
    case smTransAscii1:
    case smTransAscii2:
    case smTransKana1:
    case smTransKana2:
    case smTransGana2:
    case smTransCase:
    case smTransSystem:
        return true;
    default:
        return false;
    }
}

} // namespace

// The whole result is built in out before the destination is touched, so both handles may be the
// same one, and a bad argument or script leaves the destination as it was.
extern "C" OSErr TransliterateText(Handle srcHandle, Handle dstHandle, int16_t target,
                                   int32_t srcMask, ScriptCode script) {
    if (!srcHandle || !dstHandle || !kzplat::IsLiveHandle(srcHandle) ||
        !kzplat::IsLiveHandle(dstHandle))
        return paramErr;
    // The low byte selects the form and the remaining bits carry the case flags. When both flags
    // are set, uppercase wins.
    const int form = static_cast<uint16_t>(target) & 0xFF;
    const bool upper = static_cast<uint16_t>(target) & static_cast<uint16_t>(smTransUpper);
    const bool lower = !upper && (target & smTransLower);
    if (!KnownForm(form)) return paramErr;
    int16_t resolved = smRoman;
    if (!kzplat::script::EnabledScript(script, &resolved)) return smBadScript;
    // Any enabled script other than Roman is split and converted as Shift-JIS.
    const bool roman = resolved == smRoman;
    const std::string text(*srcHandle ? *srcHandle : "",
                           *srcHandle ? static_cast<size_t>(GetHandleSize(srcHandle)) : 0);
    std::string out;
    for (Unit& unit : roman ? RomanUnits(text) : JapaneseUnits(text)) {
        // One shared bit is enough to select a unit; unselected units are copied byte for byte,
        // with no case change either.
        if (!(unit.kind & srcMask)) {
            out += unit.bytes;
            continue;
        }
        // The form comes first, so ChangeCase works on the converted letter: 'a' to full-width
        // gives 0x8281, then uppercase gives 0x8260. Roman text skips ToForm altogether.
        std::string bytes = roman ? unit.bytes : ToForm(unit, form);
        if (upper || lower) ChangeCase(bytes, upper, roman);
        out += bytes;
    }
    if (out.size() > 0x7FFFFFF0u) return memFullErr;
    // Resizing can move the block, so *dstHandle is read only afterwards, once MemError has
    // confirmed the new size.
    SetHandleSize(dstHandle, static_cast<Size>(out.size()));
    if (const OSErr err = MemError(); err != noErr) return err;
    if (!out.empty()) std::memcpy(*dstHandle, out.data(), out.size());
    return noErr;
}
