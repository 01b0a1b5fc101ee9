// The tokens of one parse of the Unicode parser, each with where its text lies in the parse's
// styled text, and the classes that the class markers give (what sort of symbol or name a
// token is).
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "language/LanguageNames.h"
#include "language/TextBuffer.h"
#include "language/TokenFormat.h"
#include "language/TokenText.h"
#include "toolbox/core/VArray.h"
#include "toolbox/core/VObject.h"

// The class of a token, which its class marker gives: the colour kind the editors show it in
// (TokenText.h), 0 for constants, symbols and operators.
using TokenClass = TokenColour;
// The class marker: the marker 1, then class + 1, then 1.
constexpr UniChar kClassMarker = 1;
constexpr int32_t kClassMarkerLength = 3;
// Appends the marker of the class; false when the text could not grow.
bool AppendClassMarker(TextBuffer& text, int32_t tokenClass);

// The class of a token: a field reference is of class 1 when its table is 0, or when the
// table exists and the field is within its field count; of class 2 otherwise.
int32_t TokenClassOf(const StructureNames* s, const MethodToken& token);

class CToken : public VObject {
public:
    CToken(int32_t start, int32_t end, const TextBuffer& text, const MethodToken& token);
    ~CToken() override = default;

    int32_t Start() const { return fStart; }
    int32_t End() const { return fEnd; }
    const TextBuffer& Text() const { return fText; }
    const MethodToken& Token() const { return fToken; }

private:
    int32_t fStart;
    int32_t fEnd;
    TextBuffer fText; // the marker and the characters, empty when none
    MethodToken fToken;
};

// Owns its tokens: they are deleted with the array or by DeleteAll.
class CTokenArray : public VPtrArray {
public:
    CTokenArray();
    ~CTokenArray() override;

    // Takes the token over; false, the token deleted, when the array cannot grow.
    bool AddToken(CToken* token);
    // Token i (0-based), null outside.
    CToken* TokenAt(int32_t index) const;
    // Deletes every token, the last first, then the elements.
    void DeleteAll();
};
