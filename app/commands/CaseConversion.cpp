/*
 * Converts a text parameter to upper or lower case and stores it in the call's result.
 * ChangeCaseCommand copies the source's bytes, fits them to the result, and lets ChooseMechanism
 * pick one of three ways from the sort kind, the active character tables and the two-byte flag.
 * Transliteration goes through the Script Manager and may change the length; the table and plain
 * ways work byte for byte in place. The source cell is only read.
 */
#include "commands/CaseConversion.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Script.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "commands/TextCells.h"
#include "shell/globals/AppSettings.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/helpers/SortTableChoice.h"
#include "shell/helpers/StringHelpers.h"

namespace {

using K = ValueKind;
using Bytes = std::vector<uint8_t>;

constexpr int16_t kUpperCaseCommand = 13;
constexpr uint8_t kSharpS = 0xA7;
// The cast is needed because 0x8000 lies above the largest signed 16-bit value; it becomes -32768
// with the same bits.
constexpr int16_t kTargetUpper = static_cast<int16_t>(0x8000);
constexpr int16_t kTargetLower = 0x4000;

// The accented capitals and their lower case; the last two only in table mode.
struct CasePair {
    uint8_t upper;
    uint8_t lower;
    bool plainToo;
};
// BuiltInLowerCase searches these pairs after the letters A to Z. An entry marked false is skipped
// in plain mode: 204 becomes 139 in table mode but stays 204 in plain mode.
constexpr CasePair kAccentedPairs[] = {
    {128, 138, true},  {129, 140, true}, {130, 141, true}, {131, 142, true},  {132, 150, true},
    {133, 154, true},  {134, 159, true}, {174, 190, true}, {175, 191, true},  {203, 136, true},
    {204, 139, false}, {205, 155, true}, {206, 207, true}, {239, 153, false},
};

enum class Mechanism { kTransliteration, kTable, kPlain };

Mechanism ChooseMechanism(bool upper, int16_t sortKind, const CharacterTableSet& set) {
    // The order of the tests decides. Two-byte text must not be converted byte by byte, so it
    // comes before any sort kind. German with an active table set is let past the second test and
    // ends at the table; without one it is transliterated like its neighbours. The third range
    // concerns lower case only, so upper case with the same sort kind can still use the table or
    // plain way.
    if (gTwoByteText) return Mechanism::kTransliteration;
    if (sortKind >= kSortKindTransliterated && !(sortKind == kSortKindGerman && set.Active()))
        return Mechanism::kTransliteration;
    if (!upper && sortKind >= kSortKindLowerFirst && sortKind <= kSortKindLowerMaskFour)
        return Mechanism::kTransliteration;
    return set.Active() ? Mechanism::kTable : Mechanism::kPlain;
}

// Each sharp s written as two letters s, held to `limit` bytes.
Bytes ExpandSharpS(const Bytes& text, int32_t limit) {
    Bytes out;
    out.reserve(std::min<size_t>(text.size() * 2, static_cast<size_t>(limit)));
    for (const uint8_t b : text) {
        if (b == kSharpS) {
            out.push_back('s');
            out.push_back('s');
        } else {
            out.push_back(b);
        }
    }
    // The cut may split a pair: with a limit of 3, the bytes a, b, sharp s give a, b, s.
    if (out.size() > static_cast<size_t>(limit)) out.resize(static_cast<size_t>(limit));
    return out;
}

// The system script's transliteration of the bytes; false on an error.
bool Transliterate(Bytes& text, bool upper, int16_t sortKind) {
    if (text.empty()) return true;
    const int32_t mask = TransliterationMask(sortKind);
    Handle from = NewHandleNoReserve(static_cast<Size>(text.size()));
    Handle out = NewHandleNoReserve(0);
    bool done = false;
    if (from && out) {
        std::memcpy(*from, text.data(), text.size());
        // The output handle starts empty and its size afterwards is taken as the length of the
        // result. The text is replaced only on success, and both handles are disposed on either
        // outcome.
        done = TransliterateText(from, out, upper ? kTargetUpper : kTargetLower, mask,
                                 smSystemScript) == noErr;
        if (done) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(*out);
            text.assign(bytes, bytes + GetHandleSize(out));
        }
    }
    if (from) DisposeHandle(from);
    if (out) DisposeHandle(out);
    return done;
}

void ConvertInPlace(Bytes& text, bool upper, Mechanism mechanism, const CharacterTableSet& set) {
    if (upper && mechanism == Mechanism::kTable) {
        for (uint8_t& b : text)
            b = set.upperCase[b];
    } else if (upper) {
        if (!text.empty())
            UppercaseStripDiacriticsText(reinterpret_cast<Ptr>(text.data()),
                                         static_cast<int32_t>(text.size()));
    } else {
        // Lower case takes nothing from the set: the built-in pairs serve both modes, and the mode
        // only decides whether the entries marked false count.
        for (uint8_t& b : text)
            b = BuiltInLowerCase(b, mechanism == Mechanism::kTable);
    }
}

} // namespace

int32_t TransliterationMask(int16_t sortKind) {
    if (sortKind == kSortKindLowerMaskFive) return smMaskAscii | smMaskAscii1;
    if (sortKind == kSortKindLowerMaskFour) return smMaskAscii1;
    return smMaskAscii;
}

uint8_t BuiltInLowerCase(uint8_t byte, bool tableMode) {
    if (byte >= 'A' && byte <= 'Z') return static_cast<uint8_t>(byte - 'A' + 'a');
    for (const CasePair& pair : kAccentedPairs)
        if (pair.upper == byte && (tableMode || pair.plainToo)) return pair.lower;
    return byte;
}

void ChangeCaseCommand(CommandCall* call) {
    if (!call || !call->result) return;
    const ValueCell* source = ValueParameter(call, 1);
    if (!source) return;
    ValueCell& result = *call->result;
    const bool upper = call->commandNumber == kUpperCaseCommand;
    const int16_t sortKind = SortKind();
    const CharacterTableSet set = ActiveCharacterTableSet();
    const bool inlineResult = result.fType == K::kString;
    Bytes text = TextBytesOf(*source);
    // Expansion runs before the conversion, which then raises the added letters with the rest, and
    // before the cut to an inline result's capacity. Two-byte text is left out because there the
    // byte 0xA7 need not be a sharp s.
    if (upper && sortKind == kSortKindGerman && !gTwoByteText)
        text = ExpandSharpS(text, source->fType == K::kString ? kInlineStringChars : kTextMax);
    // The copy into the result comes first: an inline string result converts what fits it.
    if (inlineResult) text.resize(std::min<size_t>(text.size(), InlineCapacity(result)));
    const Mechanism mechanism = ChooseMechanism(upper, sortKind, set);
    if (mechanism == Mechanism::kTransliteration) {
        // A failed transliteration stores an empty text, not the unconverted one.
        if (!Transliterate(text, upper, sortKind)) text.clear();
        // Two-byte forms may grow the text: it keeps what a text holds.
        if (text.size() > static_cast<size_t>(kTextMax)) text.resize(kTextMax);
    } else {
        ConvertInPlace(text, upper, mechanism, set);
    }
    StoreTextResult(result, text.data(), static_cast<int32_t>(text.size()));
}
