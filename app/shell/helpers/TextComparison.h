// Text comparison by the sort order of the database, in two modes, and the single-character
// upper-casing that goes with it.
//
// The language mode (1) compares a text with a pattern: letters compare without regard to case
// and diacritics and the pattern may hold the wildcard ("@" in single-byte scripts), which
// stands for any run of characters. The sort mode (0) orders texts fully: by their base
// characters first, then by their exact form. Every comparison answers a comparison code.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

// Comparison codes.
constexpr uint8_t kCompareEqual = 0;   // equal, or the text matches the pattern
constexpr uint8_t kCompareGreater = 1; // the first text is greater, or does not match
constexpr uint8_t kCompareSmaller = 2; // the first text is smaller

constexpr int16_t kCompareModeSort = 0;
constexpr int16_t kCompareModeLanguage = 1;

// The single-byte wildcard.
constexpr uint8_t kWildcard = '@';
// The German sharp s of the Mac set, counted as "ss" by sort kind 130.
constexpr uint8_t kSharpS = 0xA7;

// A negative length counts as 0.
uint8_t CompareTextsWithSortOrder(const void* a, const void* b, int16_t lengthA, int16_t lengthB,
                                  int16_t mode);
// The two strings are copied first (at most 255 characters each).
uint8_t ComparePStringsMode(ConstStr255Param a, ConstStr255Param b, int16_t mode);
uint8_t ComparePStrings(ConstStr255Param a, ConstStr255Param b);
uint8_t CompareTextRuns(const void* a, int16_t lengthA, const void* b, int16_t lengthB);
// Two text references, each a 16-bit length and a handle (none: the empty text). The handles
// are locked through the database cache for the comparison and get their lock state back; a
// length beyond a handle's size counts only the handle's bytes.
uint8_t CompareCachedTexts(int16_t lengthA, Handle a, int16_t lengthB, Handle b);

// Names of form objects, fields, methods, lists and resources. While name references are
// compared (CompareNameReferences), two strings that are both encoded references to compiled
// variables (exactly 5 characters, the first 0 to 7: the kind, then the 32-bit value) compare
// as signed numbers, the offsets of kinds 1 and 7 first added to the compiled code's
// interprocess and process variable bases. Otherwise a string that is such a reference compares
// with the other as bytes (equal only when both hold the same bytes); anything else compares as
// text in language mode.
uint8_t CompareNameStrings(ConstStr255Param a, ConstStr255Param b);
uint8_t CompareNameReferences(ConstStr255Param a, ConstStr255Param b);

// The system's upper-casing in place; sets gLastTransformedLength.
void UppercaseTextInPlace(Ptr text, int32_t length);

// Whether the wildcard is restricted to the first and last character of patterns (the
// structure's preference, read when the database opens).
bool IsWildcardRestricted();
