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

// Writes the token's text as a length-byte string of at most size - 1 characters (size at
// most 256) and, when asked, its kinds. The token is a record as CopyLineTokenHeader gives it
// (a real holds a double).
void TokenToText(const StructureNames* s, Handle defaultFields, const MethodToken& token,
                 uint8_t* out, int32_t size, int16_t* style, int16_t* colour);
