/*
 * Keeps the symbol and operator texts of the language in one static table and maps between
 * operator codes, symbol items and flow keyword kinds. The first SymbolText or OperatorText call
 * with a valid item fills the table through Loaded. ReloadTokenTexts refills it at once, and
 * ForgetTokenTexts leaves that to the next lookup.
 */
#include "language/TokenTexts.h"

#include <kzmac/Resources.h>

#include <algorithm>
#include <cstring>

#include "language/TokenFormat.h"
#include "shell/helpers/StringHelpers.h"

// Position i belongs to keyword item i + 1, so the order must match the resource list; swapping
// two entries would pair their kinds with each other's words.
const uint8_t kFlowKeywordKinds[kFlowKeywordCount] = {
    kTokenIf,         kTokenElse,    kTokenEndIf, kTokenWhile,  kTokenEndWhile, kTokenCaseOf,
    kTokenCaseBranch, kTokenEndCase, kTokenFor,   kTokenEndFor, kTokenRepeat,   kTokenUntil,
};

namespace {

// The symbol item (STR# 104) of each operator code: codes 0 to 17 are written with it, and all
// 25 are read from it. Codes 18 to 24 are written with their STR# 404 texts.
constexpr int16_t kOperatorSymbolItems[kLastOperatorCode + 1] = {
    16, 17, 19, 18, 21, 22, 23, 25, 26, 27, 20, 28, 29, 24, 30, 31, 35, 36, // 0 to 17
    40, 41, 42, 43, 44, 45, 46,                                             // 18 to 24
};
// The first code written with a text of STR# 404.
constexpr uint8_t kFirstOperatorTextCode = 18;

// Row 0 of both arrays stays unused, so resource items, which count from 1, index them directly.
struct Texts {
    bool loaded = false;
    uint8_t symbols[kSymbolCount + 1][kTokenTextMax + 1] = {};
    uint8_t operators[kOperatorTextCount + 1][kTokenTextMax + 1] = {};
};

Texts gTexts;
const uint8_t kEmpty[1] = {0};

void LoadItem(int16_t list, int16_t item, uint8_t* out) {
    Str255 text;
    GetIndString(text, list, item);
    // The cut to kTokenTextMax keeps a longer resource string from running into the next row.
    const uint8_t length = std::min<uint8_t>(text[0], kTokenTextMax);
    out[0] = length;
    std::memcpy(out + 1, text + 1, length);
}

const Texts& Loaded() {
    if (!gTexts.loaded) ReloadTokenTexts();
    return gTexts;
}

} // namespace

int16_t FlowKeywordItemOfKind(uint8_t kind) {
    for (int32_t i = 0; i < kFlowKeywordCount; ++i)
        if (kFlowKeywordKinds[i] == kind) return int16_t(i + 1);
    return 0;
}

bool SpellingOfOperator(uint8_t code, OperatorSpelling* out) {
    if (code > kLastOperatorCode) return false;
    // Code 5 gives symbol item 22; code 20 gives operator text 20 - 18 + 1 = 3.
    if (code < kFirstOperatorTextCode) {
        *out = {kSymbolTextList, kOperatorSymbolItems[code],
                code == kOperatorAmpersand || code == kOperatorBar};
    } else {
        *out = {kOperatorTextList, int16_t(code - kFirstOperatorTextCode + 1),
                code != kOperatorTilde};
    }
    return true;
}

int16_t OperatorOfSymbol(int16_t item) {
    if (item < 1 || item > kSymbolCount) return -1;
    for (int16_t code = 0; code <= kLastOperatorCode; ++code)
        if (kOperatorSymbolItems[code] == item) return code;
    // The result is -1 and not 0 because 0 is itself an operator code.
    return -1;
}

const uint8_t* SymbolText(int32_t item) {
    // An item out of range yields an empty string, never null, so callers can append the result
    // untested.
    if (item < 1 || item > kSymbolCount) return kEmpty;
    return Loaded().symbols[item];
}

const uint8_t* OperatorText(int32_t item) {
    if (item < 1 || item > kOperatorTextCount) return kEmpty;
    return Loaded().operators[item];
}

uint8_t SeparatorCharacter() {
    return gTwoByteText ? uint8_t(' ') : kNonBreakingSpace;
}

void ReloadTokenTexts() {
    for (int16_t i = 1; i <= kSymbolCount; ++i)
        LoadItem(kSymbolTextList, i, gTexts.symbols[i]);
    for (int16_t i = 1; i <= kOperatorTextCount; ++i)
        LoadItem(kOperatorTextList, i, gTexts.operators[i]);
    gTexts.loaded = true;
}

void ForgetTokenTexts() {
    // Only the flag is cleared; pointers handed out earlier keep showing the old text until the
    // next read overwrites it in place.
    gTexts.loaded = false;
}

bool TokenTextsAreRead() {
    return gTexts.loaded;
}
