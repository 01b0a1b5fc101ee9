// The words and symbols of the language that the tokenizers read and the detokenizers write:
// the 46 symbol texts (STR# 104, item k symbol k), the other operator texts (STR# 404), the flow
// keywords (STR# 34, in the order of kFlowKeywordKinds) and the command names (STR# 8), all
// application resources. The symbol and operator texts are kept, at most 3 characters each,
// from the first use until ReloadTokenTexts.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

constexpr int16_t kSymbolTextList = 104;
constexpr int16_t kOperatorTextList = 404;
constexpr int16_t kFlowKeywordList = 34;
constexpr int16_t kCommandNamesList = 8;
constexpr int32_t kSymbolCount = 46;
constexpr int32_t kOperatorTextCount = 8;
constexpr int32_t kFlowKeywordCount = 12;
constexpr int32_t kTokenTextMax = 3;

// Symbols (items of STR# 104).
enum Symbol : int16_t {
    kSymbolSeparator = 1,
    kSymbolTableOpen = 2,
    kSymbolTableClose = 3,
    kSymbolDate = 4,
    kSymbolString = 5,
    kSymbolSubfield = 6,
    kSymbolOpenParenthesis = 7,
    kSymbolCloseParenthesis = 8,
    kSymbolOpenBrace = 9,
    kSymbolCloseBrace = 10,
    kSymbolComment = 11,
    kSymbolLocal = 12,
    kSymbolUnresolved = 13,
    kSymbolIndirection = 14,
    kSymbolAssignment = 15,
    kSymbolDereference = 32,
    kSymbolOpenCharacter = 33,
    kSymbolCloseCharacter = 34,
    kSymbolTime = 37,
    kSymbolQuote = 38,
    kSymbolInterprocess = 39,
};
// The operator texts of STR# 404: 1 to 7 operators 18 to 24, 8 the pointer dereference.
constexpr int16_t kOperatorTextDereference = 8;

// The separator written around some operators, unresolved names and comments: the
// non-breaking space of the Mac set, or a space under a two-byte script.
constexpr uint8_t kNonBreakingSpace = 0xCA;

// The token kind of flow keyword item 1 to 12.
extern const uint8_t kFlowKeywordKinds[kFlowKeywordCount];
// The keyword item of a flow kind, 0 for other kinds.
int16_t FlowKeywordItemOfKind(uint8_t kind);

// How an operator code is written: the list and item of its text and whether the separator
// stands on both sides; false for codes above 24.
struct OperatorSpelling {
    int16_t list;
    int16_t item;
    bool spaced;
};
bool SpellingOfOperator(uint8_t code, OperatorSpelling* out);
// The operator code of symbol item (16 to 31, 35, 36, 40 to 46), -1 for other items.
int16_t OperatorOfSymbol(int16_t item);

// Symbol k (1 to 46) and operator text k (1 to 8) as length-byte strings; empty outside.
const uint8_t* SymbolText(int32_t item);
const uint8_t* OperatorText(int32_t item);
uint8_t SeparatorCharacter();
// Reads the texts again from the resource chain (start-up, and tests that change them).
void ReloadTokenTexts();
// The next use reads them again; whether they are read now.
void ForgetTokenTexts();
bool TokenTextsAreRead();
