// The system's upper-casing of one character, which the sort tables are built from and the text
// comparison, the tokenizer and the entry filters use.
#pragma once

#include <cstdint>

// Upper case with the diacritics removed, and with them kept.
uint8_t UpperCaseChar(uint8_t c);
uint8_t UpperCaseCharKeepDiacritics(uint8_t c);
