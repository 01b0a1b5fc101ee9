/*
 * Walks a tokenized line from its start and builds one marked text from it. GetText triggers the
 * walk, Convert does it at most once, and ConvertToken decides for each token whether a marker and
 * characters are written. Output goes through the virtual StartClass and then AppendText, so a
 * subclass can step in at either.
 */
#include "language/CTokens2Text.h"

#include "language/CTokenArray.h"
#include "language/LineTokens.h"
#include "language/TokenText.h"

namespace {

// Kinds whose marker stands even when their text is empty.
bool KeepsMarker(uint8_t kind) {
    return kind == kTokenParameter || kind == kTokenComment || kind == kTokenLocalVariable ||
           kind == kTokenUnresolved || kind == kTokenInterprocessVariable;
}

// Kinds that write nothing at all.
bool WritesNothing(uint8_t kind) {
    return kind == kTokenEndOfLine || kind == kTokenReserved || kind > kLastTokenKind;
}

} // namespace

CTokens2Text::CTokens2Text(const StructureNames* s, Handle line, Handle defaultFields)
    : fLine(line), fDefaultFields(defaultFields), fStructure(s) {
    // Reads the first token with a position of its own, only to record its kind; Convert starts
    // again from 0.
    MethodToken first;
    int32_t position = 0;
    CopyLineTokenHeader(fLine, &first, &position);
    fFirstKind = TokenKindOf(first);
}

void CTokens2Text::GetText(TextBuffer& out) {
    Convert();
    out.Share(fText);
}

void CTokens2Text::Convert() {
    if (fConverted) return;
    fCommentMarkWritten = 0;
    int32_t position = 0;
    for (;;) {
        MethodToken token;
        CopyLineTokenHeader(fLine, &token, &position);
        ConvertToken(token);
        if (TokenKindOf(token) == kTokenEndOfLine) break;
    }
    fConverted = 1;
}

void CTokens2Text::StartClass(int32_t tokenClass) {
    AppendClassMarker(fText, tokenClass);
    fCurrentClass = tokenClass;
}

void CTokens2Text::AppendText(const uint8_t* text) {
    TextBuffer piece;
    if (piece.FromMacPString(text)) fText.Append(piece);
}

void CTokens2Text::ConvertToken(const MethodToken& token) {
    const uint8_t kind = TokenKindOf(token);
    if (WritesNothing(kind)) return;
    TokenTextForm form;
    form.plainSpaces = true;
    form.escapedStrings = true;
    form.bareUnresolved = true;
    // Has to be worked out before the flag is set below, or the first comment would lose its mark
    // too.
    form.commentMark = kind == kTokenComment && !fCommentMarkWritten;
    // Room for the length byte and up to 255 characters; a zero first byte means empty text.
    uint8_t text[256] = {0};
    int16_t tokenClass = 0;
    TokenToTextInForm(fStructure, fDefaultFields, token, form, text, sizeof text, &tokenClass);
    if (kind == kTokenComment) fCommentMarkWritten = 1;
    if (text[0] == 0 && !KeepsMarker(kind)) return;
    StartClass(tokenClass);
    AppendText(text);
}
