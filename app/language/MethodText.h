// Method resources made from text: a text cut into lines at carriage returns, each line
// tokenized, and the lines stored as a 'CCKz' method resource (forms/definitions/
// MethodResources.h gives its layout).
//
// A stored line is the line's header and its tokens with two of the line's four spare bytes:
// its length word is the used count + 18. A line whose used count is negative (compiled), lies
// outside its block or is too long for the length word cannot be stored.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <vector>

#include "language/LanguageNames.h"

// The editor rectangle a new method resource gets.
constexpr int16_t kNewMethodTop = 80;
constexpr int16_t kNewMethodLeft = 40;
constexpr int16_t kNewMethodBottom = 400;
constexpr int16_t kNewMethodRight = 400;
// What a stored line takes beyond its tokens.
constexpr int32_t kStoredLineOverhead = 18;

// The lines of the text (length bytes), cut at carriage returns (with two-byte text never at
// the second byte of a character), each tokenized with no default table for unqualified field
// references; one empty line for an empty text. The caller owns the handles. On a memory
// failure every line made is disposed, the answer is empty and memFullErr is left in the
// last-error word.
std::vector<Handle> TextToTokenizedLines(const StructureNames* names, Handle defaultFields,
                                         const uint8_t* text, int32_t length);

// A method resource of the lines (plain lines: a negative count), or null when a line cannot be
// stored or memory runs out. With disposeLines the lines are disposed whatever the answer.
Handle BuildMethodResource(std::vector<Handle>& lines, bool disposeLines);
