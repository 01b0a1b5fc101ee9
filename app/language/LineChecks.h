// Whole lines: a tokenized line back to text with one token marked, and the checks of a line
// and of every line of a stored method that the structure check runs over any structure.
//
// The checker trusts nothing a line says: a used count past the line's block, a token running
// past the used bytes or a name longer than its kind holds give 32700, and nothing outside the
// block is read.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/TextEdit.h>

#include <cstdint>

#include "language/LanguageNames.h"

// The checker's answers.
constexpr int16_t kLineWellFormed = 0;
constexpr int16_t kLineCorrupt = 32700;       // sizes past the line; an unloadable method
constexpr int16_t kLineBadCommand = 32701;    // a command above the command-name list
constexpr int16_t kLineBadKind = 32702;       // a kind above 36
constexpr int16_t kLineBadOperator = 32703;   // an operator code above 24
constexpr int16_t kLineBadConstant = 32704;   // a constant type other than the six
constexpr int16_t kLineBadField = 32705;      // a field reference out of range
constexpr int16_t kLineBadParameter = 32706;  // a parameter below -1
constexpr int16_t kMethodLineMissing = 32707; // a line missing, or memory ran out loading

// The text block a line is written into starts at this size and grows by it.
constexpr int32_t kDetokenizedTextStep = 10000;

// The line's text in a new block (*text; null when none could be made). When position is not
// -1, the first token after which the read position is at or past it is marked: *start is the
// length of the text before it and *length its text's length; otherwise both are -1.
void DetokenizeLineToText(const StructureNames* s, Handle defaultFields, Handle line, Handle* text,
                          int32_t position, int32_t* start, int32_t* length);

// The line's text into a text-edit record, drawn nowhere: with the current port (the front
// window's without one) in the method text font, size and plain style and the clip empty for
// the time of the call. With create, *record becomes a new record (destination and view
// rectangle left 5, top 10, right 50, bottom 50; null when none can be made). A non-empty text
// replaces the record's; the token that position marks (DetokenizeLineToText) is selected.
// The port, its font and its clip are put back.
void DetokenizeLineIntoTextEdit(const StructureNames* s, Handle defaultFields, Handle line,
                                TEHandle* record, int32_t position, bool create);

// 0 or the first fault's code.
int16_t CheckTokenizedLine(const StructureNames* s, Handle defaultFields, Handle line);

// The stored methods ('CCKz'), which the form definitions load and parse.
struct MethodResourceLoader {
    // Method id's lines (an array of 4-byte handle references) and their stored, signed count;
    // answers 0, kLineCorrupt when the resource is missing or malformed, kMethodLineMissing when
    // memory ran out.
    int16_t (*load)(int16_t id, Handle* lines, int16_t* count);
    // Drops the resource's memory copy from the structure's resource file.
    void (*release)(int16_t id);
};
// Null puts back the loader that finds no method.
void SetMethodResourceLoader(const MethodResourceLoader* loader);

// Method id's lines and count through the installed loader (answers as the loader's load), and
// the drop of the resource's memory copy once the caller has disposed of the lines.
int16_t LoadMethodLines(int16_t id, Handle* lines, int16_t* count);
void ReleaseMethodResource(int16_t id);

// Checks every line of method id; the lines and the resource's memory copy are freed after.
int16_t CheckMethodResource(const StructureNames* s, Handle defaultFields, int16_t id);
