// The 8-bit text of one token, with the style and colour kinds the editors show it in. Texts
// come from the symbol and operator texts (TokenTexts.h), the command names and the flow
// keywords; the separator (a non-breaking space, a space under a two-byte script) stands
// around operators 8, 9, 18 and 20 to 24 and unresolved names, and twice before a comment.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "language/LanguageNames.h"
#include "language/TokenFormat.h"

// Style kinds.
enum TokenStyle : int16_t {
    kStylePlain = 0,
    kStyleKeyword = 1, // commands and flow keywords
    kStyleMethod = 2,
    kStyleRoutine = 3,
    kStyleConstant = 4,
};
// Colour kinds.
enum TokenColour : int16_t {
    kColourPlain = 0, // operators, punctuation, constants
    kColourField = 1,
    kColourBadField = 2, // table or field out of range
    kColourVariable = 3,
    kColourMethod = 4,
    kColourCommand = 5,
    kColourKeyword = 6,
    kColourRoutine = 7,
    kColourUnresolved = 8,
    kColourComment = 9,
    kColourLocal = 10,
    kColourParameter = 11,
    kColourInterprocess = 12,
    kColourConstant = 13,
};

// How the Unicode converter of tokens to text writes a token where it differs from the 8-bit
// form; the default is the 8-bit form.
struct TokenTextForm {
    // The spaces around operators, unresolved names and comments are 0x20, not the separator.
    bool plainSpaces = false;
    // String constants are written with escapes (ConstantToText).
    bool escapedStrings = false;
    // An unresolved name is its text alone, without the spaces and marks around it.
    bool bareUnresolved = false;
    // A comment is preceded by two spaces and the comment symbol.
    bool commentMark = true;
};

// Writes the token's text as a length-byte string of at most size - 1 characters (size at
// most 256) and, when asked, its kinds. The token is a record as CopyLineTokenHeader gives it
// (a real holds a double).
void TokenToText(const StructureNames* s, Handle defaultFields, const MethodToken& token,
                 uint8_t* out, int32_t size, int16_t* style, int16_t* colour);
// The same in the form given; the colour kind is the token's class (CTokenArray.h).
void TokenToTextInForm(const StructureNames* s, Handle defaultFields, const MethodToken& token,
                       const TokenTextForm& form, uint8_t* out, int32_t size, int16_t* colour);

// The text of a constant token as the Unicode converter writes it, a length-byte string of at
// most size - 1 characters (size at most 256). A string constant stands between two string
// symbols with its tab, line feed, carriage return, double quote and backslash written as \t,
// \n, \r, \" and \\, and every other character below 32 as \x and two lowercase hexadecimal
// digits; the bytes of a two-byte character are copied as they are. A string that does not fit
// is cut before the escape that would not, and still closed.
void ConstantToText(const MethodToken& token, uint8_t* out, int32_t size);
