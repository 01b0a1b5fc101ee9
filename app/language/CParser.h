// The Unicode parser for plug-ins: a formula text in UTF-16 into a tokenized line
// (TokenFormat.h), with a styled copy of the text in which each token's text follows the marker
// of its class (CTokenArray.h), and the tokens with where each lies in the styled text.
//
// It keeps the token rules of the method line tokenizer (Tokenizer.h) with these differences:
// names are never commands or project methods (after the default table's fields come plug-in
// routines, flow keywords, named constants, numbers and process variables); fields and tables
// are found by their first match; a lone ? is an error, not an operator; strings read escapes
// (\n \t \r in either case, \\ \" \' \?, and \x with two hexadecimal digits for that byte), and
// strings and comments too long for one token are split (strings into a sum of strings);
// dates and times are checked character by character and become unresolved names when
// malformed; a number text holds only digits, dots, commas and, after 0x, hexadecimal digits;
// in a subtable path a part that is not found is passed over and the last field must not be a
// subtable.
//
// Parsing never stops early: what cannot be resolved becomes an unresolved name (kind 27) and
// the error code tells the last kind of problem met. When the line cannot grow, the tokens
// that do not fit are left out; when a text cannot grow, the styled text stays shorter.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "language/CBitMask.h"
#include "language/CLex.h"
#include "language/CTokenArray.h"
#include "language/LanguageNames.h"
#include "language/TextBuffer.h"
#include "language/TokenFormat.h"
#include "toolbox/core/VObject.h"

// Error codes of a parse; a later one replaces an earlier one.
enum ParseError : int32_t {
    kParseNoError = 0,
    kParseLoneQuestionMark = 1, // a ? not followed by +, - or ?: nothing is made of it
    kParseBadFieldText = 2,     // a [ that does not open the name, or no closing ]
    kParseLongName = 3,         // a name of 32 characters or more that is nothing else
};

class CParser : public VObject {
public:
    // The structure whose tables the names are looked up in (may be null: no database) and
    // the character sequence map the reader applies.
    explicit CParser(const StructureNames* s,
                     const CharacterSequenceMap& map = CurrentCharacterSequenceMap());
    ~CParser() override;
    CParser(const CParser&) = delete;
    CParser& operator=(const CParser&) = delete;

    // Parses the whole text; answers the error code. Afterwards the line, the styled text and
    // the tokens are in the parser. With noRoutines set, names of plug-in routines become
    // unresolved names.
    int32_t Parse(Handle defaultFields, const TextBuffer& text, uint8_t keptFlag,
                  int32_t noRoutines);

    // Field and table names are looked up among the display titles. The structure view holds
    // no titles, so names are what is compared.
    void SetUseTitles(bool on) { fUseTitles = on; }
    void SetHostFlag(uint8_t value) { fHostFlag = value; }
    // A field of the default table gets the default table's number instead of 0.
    void SetKeepDefaultTableNumber(bool on) { fKeepDefaultTableNumber = on; }

    Handle Line() const { return fLine; }
    // Hands the line to the caller (the parser no longer frees it).
    Handle TakeLine();
    const TextBuffer& StyledText() const { return fStyled; }
    const CTokenArray& Tokens() const { return fTokens; }
    int32_t ErrorCode() const { return fError; }
    uint8_t KeptFlag() const { return fKeptFlag; }

    // Appends the token: its source text after its class marker to the styled text, the token
    // to the line and a CToken to the array; the next token starts where the reader is.
    void AddToken(const MethodToken& token);

private:
    // The scan of the whole text, one token at a time.
    void ScanText();
    void Dispatch(int32_t code);
    // In a two-byte script the symbol the character begins (with the next one when the two
    // make a symbol, which is then consumed); otherwise the pair the character begins, a lone
    // backslash, or the character itself. Pairs get codes apart from every character.
    int32_t MapCharacter(UniChar ch);
    // The symbol whose text the character (and the next one: *consumed its distance) spells.
    int16_t SymbolAt(UniChar ch, int32_t* consumed);

    void ScanName(UniChar ch);
    UniChar CollectName(TextBuffer& text, bool numberCandidate);
    void LocalToken(const TextBuffer& text, UniChar stop, MethodToken& t);
    void ResolveName(const TextBuffer& t, MethodToken& token);
    void ResolveMacName(const TextBuffer& t, MethodToken& token);
    static uint8_t FindFlowKeyword(const TextBuffer& t, const uint8_t* name);
    // The first field of the list whose name is t (1 to 254 characters), 0 when none.
    static int16_t FindField(const TextBuffer& t, Handle list);
    static int16_t FindSubField(const TextBuffer& t, Handle subtable);
    int16_t FindTable(const TextBuffer& t) const;
    bool ParseFieldText(const TextBuffer& t, int16_t* table, int16_t* field);
    bool ResolvePath(const TextBuffer& t, int32_t apostrophe, MethodToken& token);

    void ScanComment();
    void AddTextToken(uint8_t kind, const uint8_t* text);
    bool ReadEscape(uint8_t* bytes, int32_t* k);
    void ScanString();
    void AddStringToken(const uint8_t* text);
    bool CollectLiteral(int16_t symbol, bool time, TextBuffer& text, MethodToken& t);
    void ScanDate();
    void ScanTime();
    void ScanReference();

    TextBuffer fSource;
    TextBuffer fStyled;
    int32_t fNoRoutines = 0;
    CLex* fLex = nullptr;
    Handle fDefaultFields = nullptr;
    Handle fLine = nullptr;
    int16_t fClearedWords[2] = {0, 0};
    int32_t fTokenStart = 0;
    int32_t fError = kParseNoError;
    CTokenArray fTokens;
    uint8_t fKeptFlag = 0;
    bool fUseTitles = false;
    uint8_t fHostFlag = 0;
    bool fKeepDefaultTableNumber = false;

    const StructureNames* fStructure;
    CharacterSequenceMap fMap;
    CBitMask fNameStops; // the characters below 256 that end a name
};

// The symbol (item of the symbol texts) spelled by the Mac text, 0 when none.
int16_t FindSymbolText(const uint8_t* text);

// Whether the text is a number: digits, dots and commas; with hexadecimal allowed and at least
// 3 characters beginning 0x or 0X, the digits A to F and a to f after the prefix too.
bool IsNumberText(const TextBuffer& text, bool hexadecimalAllowed);
// Trailing carriage returns, spaces and non-breaking spaces go, and every leading character up
// to the space and the non-breaking space.
void TrimTextBuffer(TextBuffer& text);
