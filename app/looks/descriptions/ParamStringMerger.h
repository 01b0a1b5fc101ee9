// Merging a new parameter text into an object's stored format, field by field. Both texts are
// length-byte strings of semicolon-separated fields; a non-empty field of the parameters
// replaces the stored field of the same rank, an empty one keeps it. A bevel button merges
// the parameters it is given at run time this way before it parses its format again.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

constexpr int16_t kMaxParameterFields = 50;
constexpr uint8_t kParameterSeparator = ';';

// A text cut into fields: each field's 1-based start and its length in fText.
struct ParamSplit {
    Str255 fText;
    int16_t fCount;
    uint8_t fStart[kMaxParameterFields];
    uint8_t fLength[kMaxParameterFields];
};

class ParamStringMerger {
public:
    // Merges at once into out (at most 255 characters, cut there); an empty parameter text
    // gives an empty text. Nothing is kept afterwards.
    ParamStringMerger(ConstStr255Param stored, ConstStr255Param parameters, Str255 out);

    // Every ";" ends a field while fewer than 49 are recorded; the rest after the last one
    // recorded is one more field, possibly empty, so the 50th holds any further ";". A text
    // without ";" is one field, the empty text none.
    static void SplitParameters(ConstStr255Param text, ParamSplit* split);
    // As many fields as the longer of the two, joined by ";".
    static void MergeParameters(const ParamSplit& stored, const ParamSplit& parameters, Str255 out);
};
