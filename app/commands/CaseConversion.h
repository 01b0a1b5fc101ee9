// Upper- and lower-casing of a text or inline string (commands 13 and 14, one implementation).
//
// The mechanism follows the script system, the structure's sort kind and its character table
// set (shell/helpers/SortTableChoice.h): the script system's transliteration (two-byte text;
// sort kinds 128 and above, but 130 with a table set active; lower case under 125 to 127), the
// table set's upper-case table and the built-in lower-case mapping (a table set active), or the
// system's upper-casing without diacritics and a narrower lower-case mapping (plain mode).
// Under sort kind 130 on one-byte text, upper-casing first writes each sharp s as two letters s,
// in a copy of the parameter held to 32,767 bytes (255 characters for an inline string).
//
// An inline string result cell keeps its kind and receives what fits its capacity; any other
// result becomes a text. No error is raised: a failed transliteration gives an empty text.
#pragma once

#include <cstdint>

#include "commands/CommandCall.h"

constexpr int16_t kSortKindLowerMaskFive = 126;
constexpr int16_t kSortKindLowerMaskFour = 127;
constexpr int16_t kSortKindLowerFirst = 125;
constexpr int16_t kSortKindTransliterated = 128;

// The built-in lower case of a byte (Mac Roman): A to Z and the accented capitals; the table
// set's mapping includes Ã (204) and Ÿ (239), the plain mapping leaves them.
uint8_t BuiltInLowerCase(uint8_t byte, bool tableMode);

// The source mask of the transliteration: 5 under sort kind 126, 4 under 127, else 1 (the
// ASCII letters).
int32_t TransliterationMask(int16_t sortKind);

void ChangeCaseCommand(CommandCall* call); // 13 upper case, 14 lower case
