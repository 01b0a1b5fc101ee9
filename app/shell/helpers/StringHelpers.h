// Length-byte string helpers shared by the application: string-list items through a cache
// that makes consecutive reads cheap, searches, truncation that never cuts a two-byte
// character in two, upper-casing, and character codes of one or more bytes.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

constexpr ResType kStringListType = 0x53545223; // 'STR#'
// The string list of the language's special characters.
constexpr int16_t kSpecialCharList = 104;

// Whether the application handles two-byte text (the system script uses two-byte characters).
// Start-up sets it from the Script Manager.
extern bool gTwoByteText;
void InitTwoByteTextFlag();
// Whether the byte starts a two-byte character in the two-byte script.
bool StartsTwoByteChar(uint8_t byte);
// The byte type (smSingleByte, smFirstByte, smLastByte) of text[at] in the two-byte script;
// always smSingleByte without two-byte text, and for a position outside the text.
int16_t ByteTypeAt(const uint8_t* text, int32_t length, int32_t at);

// The length the last upper-casing produced.
extern int32_t gLastTransformedLength;

// Item `item` of 'STR#' listId into out (empty when the list or the item is missing, or the
// item is below 1). Consecutive reads of one list walk on from the item read last.
void GetIndStringCached(Str255 out, int16_t listId, int16_t item);
void ResetIndStringCache();

// 1-based position of the first exact occurrence, 0 when absent or the pattern is empty.
int16_t FindPStringInPString(ConstStr255Param pattern, ConstStr255Param text);
// With equal lengths: 1 when the texts are equal ignoring case and diacritics, else 0.
// Otherwise the 1-based position of pattern in text by base characters, 0 when absent or the
// pattern is empty.
int32_t FindTextIgnoringCase(const uint8_t* pattern, const uint8_t* text, int32_t patternLength,
                             int32_t textLength);
// Cuts a string of n or more characters to n (to n - 1 when character n starts a two-byte
// character).
void TruncatePStringSafely(StringPtr string, int16_t n);
// The template with its first "^" replaced by value (at most 255 characters).
void ReplaceCaretPlaceholder(Str255 out, ConstStr255Param templ, ConstStr255Param value);
// Upper-cases and strips diacritics in place; sets gLastTransformedLength.
void UppercaseStripDiacriticsText(Ptr text, int32_t length);
// Upper-cases n bytes in place, diacritics kept.
void UpperCaseBytesKeepDiacritics(Ptr text, int32_t n);

// The code's bytes, most significant first, leading zero bytes dropped; 0 gives "".
void CharCodeToPString(Str255 out, uint32_t code);
// The code of the first character (its bytes, at most 4); 0 for the empty string.
uint32_t PStringFirstCharCode(ConstStr255Param string);
// The code of the character at text[position], reading no byte at or past end. Answers
// whether a character was read, with the count of its bytes.
bool GetMultiByteCharCode(const uint8_t* text, int32_t position, int32_t end, uint32_t* code,
                          int32_t* count);

// Builds the index of the special characters (STR# 104 items sorted by their first character's
// code); FindSpecialCharItem answers the item whose first character has the code, 0 when none.
void BuildSpecialCharIndex();
int16_t FindSpecialCharItem(uint32_t code);
