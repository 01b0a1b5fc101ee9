// A tokenized line back into UTF-16 text, each token's text after the marker of its class
// (CTokenArray.h); TextBuffer::StripMarkers gives the plain text. The texts are those of the
// 8-bit TokenToText (TokenText.h) in the converter's form: spaces are 0x20, strings carry
// escapes that the Unicode parser reads back, an unresolved name is its text alone, and only
// the first comment of the line is preceded by two spaces and the comment symbol.
//
// A token whose text comes out empty writes nothing, not even its marker, except the
// parameters, comments, local, unresolved and interprocess names, whose marker always stands.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "language/LanguageNames.h"
#include "language/TextBuffer.h"
#include "language/TokenFormat.h"
#include "toolbox/core/VObject.h"

class CTokens2Text : public VObject {
public:
    // The line is not owned; the structure gives the tables, the default fields the fields of
    // field tokens without a table (both may be null).
    CTokens2Text(const StructureNames* s, Handle line, Handle defaultFields);
    ~CTokens2Text() override = default;
    CTokens2Text(const CTokens2Text&) = delete;
    CTokens2Text& operator=(const CTokens2Text&) = delete;

    // Converts (once), then shares the text into out.
    void GetText(TextBuffer& out);
    // Every token of the line up to and including the end; later calls do nothing.
    void Convert();
    // Appends the marker of the class and records it.
    virtual void StartClass(int32_t tokenClass);
    // Appends a length-byte string of the Mac character set.
    virtual void AppendText(const uint8_t* text);

    int32_t CurrentClass() const { return fCurrentClass; }
    uint8_t FirstKind() const { return fFirstKind; }

private:
    void ConvertToken(const MethodToken& token);

    TextBuffer fText;
    int32_t fCurrentClass = 0;
    Handle fLine;
    Handle fDefaultFields;
    const StructureNames* fStructure;
    uint8_t fConverted = 0;
    uint8_t fSetAtConstruction = 1;
    uint8_t fCommentMarkWritten = 0;
    uint8_t fUseTitles = 0;
    uint8_t fFirstKind = kTokenEndOfLine;
};
