/*
 * Turns a UTF-16 formula into a tokenized line, a styled copy of the text and an array of tokens,
 * all built in one pass. Parse resets the state and makes the reader; ScanText takes one mapped
 * character at a time, MapCharacter joins pairs into one code, and Dispatch picks the scanner by
 * that code. The scanners build a MethodToken and hand it to AddToken, which cuts the token's
 * source out of fSource between fTokenStart and the reader's position, so the reader's progress at
 * that moment decides a token's text.
 */
#include "language/CParser.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <algorithm>
#include <cstring>

#include "language/CBitMask.h"
#include "language/FieldTokens.h"
#include "language/LineTokens.h"
#include "language/NumberTexts.h"
#include "language/TokenTexts.h"
#include "language/ValueConversions.h"
#include "shell/globals/ApplicationTextGlobals.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/helpers/TextComparison.h"
#include "storage/Tables.h"
#include "toolbox/core/DateRecord.h"

namespace {

constexpr UniChar kTab = 9;
constexpr UniChar kCarriageReturn = 13;
constexpr UniChar kSpace = ' ';
constexpr UniChar kNoBreakSpace = 0x00A0;
constexpr UniChar kQuote = '"';
constexpr UniChar kBackslash = '\\';
constexpr UniChar kGrave = 0x0060;
constexpr UniChar kDagger = 0x2020;
constexpr UniChar kLeftQuote = 0x2018;
constexpr UniChar kPlusMinus = 0x00B1;
constexpr UniChar kSection = 0x00A7;
constexpr UniChar kGuillemet = 0x00BB;
constexpr UniChar kLessEqual = 0x2264;
constexpr UniChar kGreaterEqual = 0x2265;
constexpr UniChar kLozenge = 0x25CA;
constexpr UniChar kYen = 0x00A5;

// Longest texts: names the lookups read, flow keywords, dates and times, their bad forms.
constexpr int32_t kMaxLookupName = 255;
constexpr int32_t kMaxFieldName = 254;
constexpr int32_t kMaxDateText = 11;
constexpr int32_t kMaxLiteralText = 80;
// Counts Mac bytes and includes the mark that CollectLiteral puts in front: with a one-byte mark,
// 49 bytes of the bad text remain.
constexpr int32_t kMaxBadLiteralText = 50;

// What CParser::MapCharacter makes of a pair of characters (or a lone backslash). They are
// kept apart from the characters themselves, so that a control character in the text is never
// taken for one of them.
constexpr int32_t kPairBase = 0x10000;
// Each code needs a row in kSingleTokens. Dispatch casts what it does not find there to UniChar
// for ScanName, which would cut 0x10001 down to the control character 1.
enum PairCode : int32_t {
    kPairAssignment = kPairBase + 1,        // :=
    kPairStarPlus = kPairBase + 2,          // *+
    kPairStarSlash = kPairBase + 3,         // */
    kPairDereference = kPairBase + 4,       // ->
    kPairLessEqual = kPairBase + 5,         // <=
    kPairGreaterEqual = kPairBase + 6,      // >=
    kPairCaretBar = kPairBase + 7,          // ^|
    kPairDoubleGreater = kPairBase + 8,     // >> and //
    kPairDoubleLess = kPairBase + 11,       // << and two backslashes
    kPairQuestionPlus = kPairBase + 12,     // ?+
    kPairQuestionMinus = kPairBase + 14,    // ?-
    kPairQuestionQuestion = kPairBase + 15, // ??
    kPairBackslash = kPairBase + 16,        // a lone backslash
};

// The pairs: the first character, the second, the code.
constexpr struct {
    UniChar first;
    UniChar second;
    int32_t code;
} kPairs[] = {
    {'*', '/', kPairStarSlash},
    {'*', '+', kPairStarPlus},
    {'-', '>', kPairDereference},
    {'/', '/', kPairDoubleGreater},
    {':', '=', kPairAssignment},
    {'<', '=', kPairLessEqual},
    {'<', '<', kPairDoubleLess},
    {'>', '=', kPairGreaterEqual},
    {'>', '>', kPairDoubleGreater},
    {'?', '+', kPairQuestionPlus},
    {'?', '-', kPairQuestionMinus},
    {'?', '?', kPairQuestionQuestion},
    {'\\', '\\', kPairDoubleLess},
    {'^', '|', kPairCaretBar},
    {kDagger, '+', kPairQuestionPlus},
    {kDagger, '-', kPairQuestionMinus},
    {kDagger, kDagger, kPairQuestionQuestion},
};

// Characters and pair codes that are one token each: an operator (kind 0) or a kind.
constexpr struct {
    int32_t code;
    uint8_t kind;
    // Read only when kind is kTokenOperator; the other kinds are complete without it.
    uint8_t op;
} kSingleTokens[] = {
    {'(', kTokenOpenParenthesis, 0},
    {')', kTokenCloseParenthesis, 0},
    {';', kTokenSeparator, 0},
    {'{', kTokenOpenBrace, 0},
    {'}', kTokenCloseBrace, 0},
    {'+', kTokenOperator, kOperatorPlus},
    {'-', kTokenOperator, kOperatorMinus},
    {'*', kTokenOperator, kOperatorStar},
    {'/', kTokenOperator, kOperatorSlash},
    {'^', kTokenOperator, kOperatorCaret},
    {'<', kTokenOperator, kOperatorLess},
    {'>', kTokenOperator, kOperatorGreater},
    {'=', kTokenOperator, kOperatorEqual},
    {'#', kTokenOperator, kOperatorHash},
    {'&', kTokenOperator, kOperatorAmpersand},
    {'|', kTokenOperator, kOperatorBar},
    {'%', kTokenOperator, kOperatorPercent},
    {'~', kTokenOperator, kOperatorTilde},
    {kPlusMinus, kTokenOperator, kOperatorPlusMinus},
    {kSection, kTokenIndirection, 0},
    {kGuillemet, kTokenDereference, 0},
    {kLessEqual, kTokenOpenCharacter, 0},
    {kGreaterEqual, kTokenCloseCharacter, 0},
    {kPairAssignment, kTokenAssignment, 0},
    {kPairStarPlus, kTokenOperator, kOperatorStarPlus},
    {kPairStarSlash, kTokenOperator, kOperatorStarSlash},
    {kPairDereference, kTokenDereference, 0},
    {kPairLessEqual, kTokenOperator, kOperatorLessEqual},
    {kPairGreaterEqual, kTokenOperator, kOperatorGreaterEqual},
    {kPairCaretBar, kTokenOperator, kOperatorCaretBar},
    {kPairDoubleGreater, kTokenOperator, kOperatorDoubleGreater},
    {kPairDoubleLess, kTokenOperator, kOperatorDoubleLess},
    {kPairQuestionPlus, kTokenOperator, kOperatorQuestionPlus},
    {kPairQuestionMinus, kTokenOperator, kOperatorQuestionMinus},
    {kPairQuestionQuestion, kTokenOperator, kOperatorQuestion},
    {kPairBackslash, kTokenOperator, kOperatorBackslash},
};

// The characters below 256 that end a name (the others are checked by hand).
void FillNameStops(CBitMask& stops) {
    // These are the five characters " # $ % and &. The exclamation mark, 0x21, lies just below the
    // range and does not end a name.
    for (UniChar c = 0x22; c <= 0x26; ++c)
        stops.Set(c);
    // Space, apostrophe, colon and square brackets are left out on purpose of the rules below:
    // names may hold spaces, ResolvePath needs the apostrophes, ParseFieldText needs the brackets,
    // and CollectName ends a name at a colon or bracket only when a certain character follows.
    for (UniChar c :
         {'(', ')', '*', '+', '-', '/', ';', '<', '=', '>', '?', '\\', '^', '{', '|', '}', '~'})
        stops.Set(c);
    for (UniChar c : {UniChar(0), kGrave, kYen, kSection, kPlusMinus, kGuillemet})
        stops.Set(c);
}

bool IsNameStop(const CBitMask& stops, UniChar c) {
    return stops.Has(c) || c == kLeftQuote || c == kDagger || c == kLessEqual ||
           c == kGreaterEqual || c == kLozenge;
}

// Wider than the digits LocalToken accepts for a parameter number, which are 0 to 9 only.
bool IsDigit(UniChar c) {
    return (c >= '0' && c <= '9') || IsDigitOfAnySet(c);
}

// Writes *value only when it answers true.
bool IsHexDigit(UniChar c, int32_t* value) {
    if (c >= '0' && c <= '9')
        *value = c - '0';
    else if (c >= 'a' && c <= 'f')
        *value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        *value = c - 'A' + 10;
    else
        return false;
    return true;
}

// The text in the Mac set as a length-byte string (at most 255 bytes).
void MacName(const TextBuffer& t, uint8_t* out) {
    t.ToMacPString(out, 256);
}

// One character in the Mac set (1 to 4 bytes).
int32_t MacBytesOf(UniChar c, uint8_t* out) {
    // Converts through a length-byte string and hands back only its bytes: out gets no length
    // byte, the count is the return value. Callers that build strings add that count to their own
    // length byte.
    TextBuffer one;
    one.AssignChar(c);
    uint8_t p[8] = {0};
    one.ToMacPString(p, sizeof p);
    std::memcpy(out, p + 1, p[0]);
    return p[0];
}

bool SameName(const uint8_t* a, const uint8_t* b) {
    // An empty a never matches, so an unnamed field or a missing list item cannot be taken for an
    // empty name.
    return a[0] > 0 && ComparePStrings(a, b) == kCompareEqual;
}

void MakeUnresolved(MethodToken& t, const TextBuffer& text, int32_t most) {
    uint8_t name[256];
    MacName(text, name);
    TruncatePStringSafely(name, int16_t(most));
    MakeNameToken(t, kTokenUnresolved, name);
}

// Both conditions matter to ResolvePath, which steps straight into the descriptor after this
// answers true.
bool IsSubtableFieldOf(Handle list, int16_t field) {
    return GetFieldType(list, field) == FieldType::kSubtable && SubtableDescriptor(list, field);
}

// What each symbol of the symbol texts stands for in a two-byte script (0: the character
// itself, for symbol 13).
constexpr int32_t kSymbolCharacters[kSymbolCount + 1] = {
    0,
    ';',
    '[',
    ']',
    '!',
    '"',
    '\'',
    '(',
    ')',
    '{',
    '}',
    kGrave,
    '$',
    0,
    kSection,
    kPairAssignment,
    '+',
    '-',
    '*',
    '/',
    '^',
    '<',
    '>',
    '=',
    kPlusMinus,
    '#',
    '&',
    '|',
    kPairLessEqual,
    kPairGreaterEqual,
    kPairStarPlus,
    kPairStarSlash,
    kPairDereference,
    kLessEqual,
    kGreaterEqual,
    kPairBackslash,
    '%',
    kDagger,
    kLeftQuote,
    kLozenge,
    kPairCaretBar,
    '~',
    kPairDoubleGreater,
    kPairDoubleLess,
    kPairQuestionPlus,
    kPairQuestionMinus,
    kPairQuestionQuestion,
};

} // namespace

// Compares length and bytes exactly, so case counts, and the lowest matching item wins.
int16_t FindSymbolText(const uint8_t* text) {
    if (!text || text[0] == 0) return 0;
    for (int16_t item = 1; item <= kSymbolCount; ++item) {
        const uint8_t* symbol = SymbolText(item);
        if (symbol[0] == text[0] && std::memcmp(symbol + 1, text + 1, text[0]) == 0) return item;
    }
    return 0;
}

// Tries the longer spelling first: the character's bytes and the next one's are joined in one
// string, and only if no symbol has that text is the character looked up alone. *consumed stays 0
// in that second case, so that the caller's Skip moves nothing. The reader itself is not advanced
// here.
int16_t CParser::SymbolAt(UniChar ch, int32_t* consumed) {
    *consumed = 0;
    uint8_t one[8] = {0};
    one[0] = uint8_t(MacBytesOf(ch, one + 1));
    UniChar next = 0;
    const int32_t distance = fLex->PeekChar(&next, 0);
    if (distance) {
        uint8_t two[12] = {0};
        std::memcpy(two, one, size_t(one[0]) + 1);
        two[0] = uint8_t(two[0] + MacBytesOf(next, two + 1 + two[0]));
        if (const int16_t symbol = FindSymbolText(two)) {
            *consumed = distance;
            return symbol;
        }
    }
    return FindSymbolText(one);
}

void CParser::ScanText() {
    while (fLex->Position() < fLex->Length()) {
        // Set before the read, so that a token's source includes its first character. Blanks go
        // through this loop too and move the start past themselves, which keeps them out of the
        // next token.
        fTokenStart = fLex->Position();
        UniChar ch = 0;
        // The position can be short of the length with only markers left; the reader then has no
        // character to give.
        if (!fLex->NextMappedChar(&ch)) break;
        Dispatch(MapCharacter(ch));
    }
}

// The table of single tokens is tried before the switch, so a character listed there never reaches
// a scanner. Blanks go to the styled text without a class marker and without a token, and
// therefore lie between the ranges of the tokens.
void CParser::Dispatch(int32_t code) {
    if (code == kTab) {
        fStyled.AppendChar(kSpace);
        return;
    }
    if (code == kSpace || code == kNoBreakSpace) {
        fStyled.AppendChar(UniChar(code));
        return;
    }
    for (const auto& s : kSingleTokens) {
        if (s.code != code) continue;
        MethodToken t;
        if (s.kind == kTokenOperator)
            MakeOperatorToken(t, s.op);
        else
            ClearToken(t, s.kind);
        AddToken(t);
        return;
    }
    switch (code) {
    case '?':
        // Neither a token nor styled text results: ScanText moves fTokenStart on at the next
        // character, so the mark is missing from the styled copy.
        fError = kParseLoneQuestionMark;
        return;
    case '!':
        ScanDate();
        return;
    case kQuote:
        ScanString();
        return;
    case kGrave:
        ScanComment();
        return;
    case kDagger:
        ScanTime();
        return;
    case kLeftQuote:
        ScanReference();
        return;
    // Everything else begins a name here, including digits, the decimal separator, $, the lozenge
    // and an opening square bracket; ScanName and ResolveName sort them out.
    default:
        ScanName(UniChar(code));
        return;
    }
}

// A pair of characters the character begins (the second consumed), a lone backslash, or
// the character itself.
int32_t CParser::MapCharacter(UniChar ch) {
    if (gTwoByteText) {
        int32_t consumed = 0;
        const int16_t symbol = SymbolAt(ch, &consumed);
        // Nothing is consumed for this symbol, and the pair table below is not tried either. A
        // character that spells no symbol (0) does go on to the pairs.
        if (symbol == kSymbolUnresolved) return ch;
        if (symbol > 0) {
            fLex->Skip(consumed);
            return kSymbolCharacters[symbol];
        }
    }
    UniChar next = 0;
    const int32_t distance = fLex->PeekChar(&next, 0);
    // Two < signs are one operator only when something other than > follows them. In a<<b they
    // make the pair; in <<> or at the end of the text the first is returned alone, and the second
    // is read in the next round.
    if (ch == '<' && distance && next == '<') {
        UniChar third = 0;
        if (!fLex->PeekChar(&third, 1) || third == '>') return ch;
    }
    if (distance)
        for (const auto& pair : kPairs)
            if (pair.first == ch && pair.second == next) {
                // The distance counts markers lying between the two characters, so it can be more
                // than 1.
                fLex->Skip(distance);
                return pair.code;
            }
    // Tested after the table, since two backslashes are a pair of their own.
    if (ch == kBackslash) return kPairBackslash;
    return ch;
}

// --- names ---

void CParser::ScanName(UniChar ch) {
    // The prefixes $ and lozenge choose the mode and are left out of the text, since the token
    // kind carries them. Any other first character belongs to the name and has already been mapped
    // by the reader, unlike those CollectName adds.
    enum { kPlain, kLocal, kInterprocess } mode = kPlain;
    TextBuffer text;
    bool numberCandidate = false;
    if (ch == '$') {
        mode = kLocal;
    } else if (ch == kLozenge) {
        mode = kInterprocess;
    } else {
        text.AssignChar(ch);
        numberCandidate = IsDigit(ch) || ch == gDecimalSeparator;
    }
    const UniChar stop = CollectName(text, numberCandidate);
    // Only the name is trimmed. AddToken takes the source from fSource, so in "a + b" the first
    // token is named a while its styled text keeps the space after it.
    TrimTextBuffer(text);
    MethodToken t;
    if (mode == kLocal) {
        LocalToken(text, stop, t);
    } else if (mode == kInterprocess) {
        uint8_t name[256];
        MacName(text, name);
        TruncatePStringSafely(name, kMaxTokenName);
        MakeNameToken(t, kTokenInterprocessVariable, name);
    } else {
        // Happens when the text was nothing but blanks, such as a lone carriage return. No token
        // is made.
        if (text.IsEmpty()) return;
        ResolveName(text, t);
    }
    AddToken(t);
}

// Adds the name's characters to the text; answers the character that stopped it (0 at
// the end).
UniChar CParser::CollectName(TextBuffer& text, bool numberCandidate) {
    // Looks ahead and skips only what it accepts, so the stopping character stays unread for
    // ScanText or, as with a brace after $, for LocalToken to judge by.
    for (;;) {
        UniChar c = 0;
        const int32_t distance = fLex->PeekChar(&c, 0);
        if (!distance) return 0;
        const UniChar last = text.At(text.Length() - 1);
        // A sign after e or E would otherwise stop the text. With a digit or decimal separator in
        // front, 1e-5 is collected whole; in one-2 the text does not begin that way and ends
        // before the minus.
        const bool exponentSign =
            numberCandidate && (c == '-' || c == '+') && (last == 'e' || last == 'E');
        if (!exponentSign) {
            if (IsNameStop(fNameStops, c)) return c;
            UniChar after = 0;
            const bool hasAfter = fLex->PeekChar(&after, 1) != 0;
            // Looks one character further, since a single colon or bracket may be part of a name.
            // In a:=1 the name ends before the colon, which leaves := to be read as a pair.
            if (hasAfter && ((c == ':' && after == '=') || (c == '[' && after == '[') ||
                             (c == ']' && after == ']')))
                return c;
        }
        fLex->Skip(distance);
        text.AppendChar(c);
    }
}

void CParser::LocalToken(const TextBuffer& text, UniChar stop, MethodToken& t) {
    if (text.IsEmpty()) {
        // A bare $ gives parameter 0 and ${ gives -1. The brace is not consumed and becomes a
        // token of its own.
        MakeNumberToken(t, kTokenParameter, stop == '{' ? -1 : 0);
        return;
    }
    int64_t value = 0;
    bool digits = true;
    for (int32_t i = 0; i < text.Length() && digits; ++i) {
        const UniChar c = text.At(i);
        digits = c >= '0' && c <= '9';
        // Clamping at each step keeps the value within int16_t however many digits follow: $40000
        // runs 4, 40, 400, 4000 and then 32767 instead of 40000. A character that is no digit
        // spoils the value, but digits is then false and the value unused.
        value = std::min<int64_t>(value * 10 + (c - '0'), INT16_MAX);
    }
    if (digits) {
        MakeNumberToken(t, kTokenParameter, int16_t(value));
        return;
    }
    uint8_t name[256];
    MacName(text, name);
    TruncatePStringSafely(name, kMaxTokenName);
    MakeNameToken(t, kTokenLocalVariable, name);
}

// The order decides what a text means. An apostrophe after the first character makes it a path, a
// bracket makes it a table or field, and either one, when not found, ends as an unresolved name
// rather than falling through to a variable. Fields of the default table come before everything in
// ResolveMacName, so a field named 12 hides the number 12.
void CParser::ResolveName(const TextBuffer& t, MethodToken& token) {
    const int32_t apostrophe = t.Find('\'', 1);
    if (apostrophe > 0) {
        if (!ResolvePath(t, apostrophe, token)) MakeUnresolved(token, t, kMaxUnresolvedText);
        return;
    }
    if (t.Find('[', 0) >= 0) {
        int16_t table = 0, field = 0;
        if (ParseFieldText(t, &table, &field))
            MakeFieldTokenValue(token, field, table, 0, nullptr);
        else
            MakeUnresolved(token, t, kMaxUnresolvedText);
        return;
    }
    if (const int16_t f = FindField(t, fDefaultFields)) {
        // Table 0 in a field token stands for the default table, and ResolvePath reads it the same
        // way.
        const int16_t table =
            fKeepDefaultTableNumber && fDefaultFields ? DescriptorTableNumber(fDefaultFields) : 0;
        MakeFieldTokenValue(token, f, table, 0, nullptr);
        return;
    }
    // Must come before ResolveMacName, whose length-byte string has room for no more than 255
    // bytes.
    if (t.Length() > kMaxLookupName) {
        fError = kParseLongName;
        MakeUnresolved(token, t, kTokenizerTextMax);
        return;
    }
    ResolveMacName(t, token);
}

// Routines, flow keywords, named constants, numbers and variables, by the Mac name.
void CParser::ResolveMacName(const TextBuffer& t, MethodToken& token) {
    uint8_t name[256];
    MacName(t, name);
    // A name recognized as a routine never goes on to the steps below. When routines are barred,
    // or no reference name comes back, it is unresolved and not a variable.
    if (const int32_t routine = NameLookups().resolveExternalRoutine(name)) {
        uint8_t payload[256] = {0};
        RoutineReferenceName(payload, routine);
        if (fNoRoutines || payload[0] == 0)
            MakeNameToken(token, kTokenUnresolved, name);
        else
            MakeNameToken(token, kTokenRoutine, payload);
        return;
    }
    if (const uint8_t kind = FindFlowKeyword(t, name)) {
        ClearToken(token, kind);
        return;
    }
    // The lookup works on a copy that also becomes the token's text, so name stays as typed for
    // the number and variable steps.
    uint8_t constant[256];
    std::memcpy(constant, name, size_t(name[0]) + 1);
    if (ResolveNamedConstant(constant)) {
        MakeNameToken(token, kTokenNamedConstant, constant);
        return;
    }
    const UniChar first = t.At(0);
    // The first character is tested separately because IsNumberText also accepts a leading comma
    // or dot that is not the decimal separator. A bare 0x fails IsNumberText and ends as a process
    // variable.
    if ((IsDigit(first) || first == gDecimalSeparator) && IsNumberText(t, true)) {
        if (t.Length() >= 2 && first == '0' && (t.At(1) == 'x' || t.At(1) == 'X')) {
            MakeLongConstant(token, kConstantLong, int32_t(HexTextToLong(name)));
        } else {
            double value = 0;
            TextToReal(name, &value);
            MakeRealConstant(token, value);
        }
        return;
    }
    if (t.Length() <= kMaxTokenName) {
        MakeNameToken(token, kTokenProcessVariable, name);
        return;
    }
    fError = kParseLongName;
    MakeUnresolved(token, t, kTokenizerTextMax);
}

uint8_t CParser::FindFlowKeyword(const TextBuffer& t, const uint8_t* name) {
    if (t.Length() >= kMaxLiteralText) return 0;
    uint8_t kind = 0;
    for (int16_t item = 1; item <= kFlowKeywordCount; ++item) {
        Str255 keyword;
        // A missing list or item leaves an empty string, which SameName never matches. The loop
        // has no early exit, so with duplicates the last item decides, unlike in FirstNamed. The
        // items must stand in the order of kFlowKeywordKinds.
        GetIndString(keyword, kFlowKeywordList, item);
        if (SameName(keyword, name)) kind = kFlowKeywordKinds[item - 1];
    }
    return kind;
}

namespace {

// The first of items 1 to count whose name (as nameOf writes it) is t in the Mac set, 0 when
// none.
template <typename NameOf> int16_t FirstNamed(const TextBuffer& t, int16_t count, NameOf nameOf) {
    // The name is converted once, before the loop. nameOf must keep within the candidate's 40
    // bytes, length byte included.
    uint8_t name[256];
    MacName(t, name);
    for (int16_t n = 1; n <= count; ++n) {
        uint8_t candidate[40];
        nameOf(n, candidate);
        if (SameName(candidate, name)) return n;
    }
    return 0;
}

} // namespace

// The first field of the list named t (1 to 254 characters), 0 when none.
int16_t CParser::FindField(const TextBuffer& t, Handle list) {
    // A null list finds nothing, so without a default table plain names go on to the other
    // lookups.
    if (!list || t.Length() < 1 || t.Length() > kMaxFieldName) return 0;
    return FirstNamed(t, DescriptorFieldCount(list),
                      [list](int16_t f, uint8_t* out) { GetFieldName(list, f, out); });
}

int16_t CParser::FindSubField(const TextBuffer& t, Handle subtable) {
    return FindField(t, subtable);
}

int16_t CParser::FindTable(const TextBuffer& t) const {
    if (t.IsEmpty() || t.Length() > kMaxLookupName) return 0;
    const StructureNames* s = fStructure;
    return FirstNamed(t, StructureTableCount(s),
                      [s](int16_t n, uint8_t* out) { StructureTableName(s, n, out); });
}

// Field text without [ (a field of the default table), or [Table]Field.
bool CParser::ParseFieldText(const TextBuffer& t, int16_t* table, int16_t* field) {
    // Three results need telling apart: [Table]Field sets both numbers, [Table] alone succeeds
    // with field 0, and a plain name gives table 0. Only misplaced brackets set fError; an unknown
    // table or field just answers false.
    const int32_t open = t.Find('[', 0);
    if (open < 0) {
        *table = 0;
        *field = FindField(t, fDefaultFields);
        return *field != 0;
    }
    const int32_t close = t.Find(']', 1);
    if (open != 0 || close < 0) {
        // For example a[b], where the bracket does not come first, or [Staff without its end.
        fError = kParseBadFieldText;
        return false;
    }
    *table = FindTable(t.Mid(1, close - 1));
    if (*table == 0) return false;
    // In [Staff]Name the closing bracket is at 6, the table name is the 5 characters from 1 and
    // the field starts at 7. The count passed is larger than what is left and relies on Mid ending
    // with the text.
    const TextBuffer rest = t.Mid(close + 1, t.Length());
    *field = rest.IsEmpty() ? 0 : FindField(rest, StructureTableDescriptor(fStructure, *table));
    return rest.IsEmpty() || *field != 0;
}

// Field'Part'Part…: the head a subtable field, each part found is a level of the path;
// a part not found is passed over. The last level must not be a subtable.
bool CParser::ResolvePath(const TextBuffer& t, int32_t apostrophe, MethodToken& token) {
    int16_t table = 0, field = 0;
    // Field 0 means the head was a table alone, which cannot begin a path.
    if (!ParseFieldText(t.Left(apostrophe), &table, &field) || field == 0) return false;
    Handle list = table ? StructureTableDescriptor(fStructure, table) : fDefaultFields;
    if (!IsSubtableFieldOf(list, field)) return false;
    Handle current = SubtableDescriptor(list, field);
    int16_t path[kMaxFieldPath] = {};
    int16_t n = 0;
    // Starts true so that a path in which no part was found fails at the end like one that stops
    // on a subtable.
    bool lastIsSubtable = true;
    // In Lines'Item'Code the apostrophe is at 5: the parts are the 4 characters from 6 and the 4
    // from 11, then from is 16, past the length of 15, and the loop ends. A trailing apostrophe
    // gives one empty part, which is not found and is passed over.
    for (int32_t from = apostrophe + 1; from <= t.Length();) {
        int32_t end = t.Find('\'', from);
        if (end < 0) end = t.Length();
        const int16_t f = FindField(t.Mid(from, end - from), current);
        from = end + 1;
        if (f == 0) continue;
        if (n == kMaxFieldPath) return false;
        path[n++] = f;
        lastIsSubtable = IsSubtableFieldOf(current, f);
        // Only a subtable changes the list in which the next part is looked up. A part that was
        // not found leaves current as it was.
        if (lastIsSubtable)
            current = SubtableDescriptor(current, f);
        else if (from <= t.Length())
            return false; // more parts follow a field
    }
    if (lastIsSubtable) return false;
    MakeFieldTokenValue(token, field, table, n, path);
    return true;
}

// --- literals ---

void CParser::ScanComment() {
    // There is no closing mark: the comment takes the rest of the text, carriage returns included,
    // and an empty one still makes a token.
    Str255 text = {0};
    for (;;) {
        UniChar c = 0;
        const int32_t distance = fLex->PeekChar(&c, 0);
        if (!distance) break;
        uint8_t bytes[4];
        const int32_t k = MacBytesOf(c, bytes);
        // The full token goes out before the character is skipped. AddToken takes the source up to
        // the reader's position, so this character falls into the next token's styled text as well
        // as into its data.
        if (text[0] + k > kMaxCommentText) {
            AddTextToken(kTokenComment, text);
            text[0] = 0;
        }
        fLex->Skip(distance);
        std::memcpy(text + 1 + text[0], bytes, size_t(k));
        text[0] = uint8_t(text[0] + k);
    }
    AddTextToken(kTokenComment, text);
}

void CParser::AddTextToken(uint8_t kind, const uint8_t* text) {
    MethodToken t;
    MakeNameToken(t, kind, text);
    AddToken(t);
}

// The character an escape stands for, as Mac bytes; false when the backslash stands for
// itself.
bool CParser::ReadEscape(uint8_t* bytes, int32_t* k) {
    // On false nothing has been skipped or written, so ScanString can store the backslash itself
    // and read the following characters as usual.
    UniChar c = 0;
    const int32_t distance = fLex->PeekChar(&c, 0);
    if (!distance) return false;
    static constexpr struct {
        UniChar letter;
        uint8_t byte;
    } kEscapes[] = {{'n', 10}, {'N', 10},    {'t', 9},   {'T', 9},     {'r', 13},
                    {'R', 13}, {'\\', '\\'}, {'"', '"'}, {'\'', '\''}, {'?', '?'}};
    for (const auto& e : kEscapes)
        if (e.letter == c) {
            fLex->Skip(distance);
            bytes[0] = e.byte;
            *k = 1;
            return true;
        }
    if (c != 'x' && c != 'X') return false;
    UniChar h1 = 0, h2 = 0;
    int32_t v1 = 0, v2 = 0;
    if (!fLex->PeekChar(&h1, 1) || !IsHexDigit(h1, &v1)) return false;
    // The distance of the second digit covers the x, both digits and any markers among them, so
    // one Skip passes the whole escape. \x41 gives 4 * 16 + 1 = 65, stored as a Mac byte without
    // conversion.
    const int32_t last = fLex->PeekChar(&h2, 2);
    if (!last || !IsHexDigit(h2, &v2)) return false;
    fLex->Skip(last);
    bytes[0] = uint8_t(v1 * 16 + v2);
    *k = 1;
    return true;
}

void CParser::ScanString() {
    Str255 text = {0};
    UniChar c = 0;
    // A quote written as an escape is consumed by ReadEscape and never seen by this test. A string
    // without a closing quote runs to the end of the text and is still a constant.
    while (fLex->NextChar(&c) && c != kQuote) {
        uint8_t bytes[4];
        int32_t k = 0;
        if (c != kBackslash || !ReadEscape(bytes, &k)) k = MacBytesOf(c, bytes);
        // Tested with all k bytes of the character, so a character of several bytes is never split
        // between two constants.
        if (text[0] + k > kMaxStringConstant) {
            // The text so far, then a sum: the next part starts with this character.
            AddStringToken(text);
            // The reader has not moved since the string token was added, so this operator has no
            // source characters in the styled text.
            MethodToken plus;
            MakeOperatorToken(plus, kOperatorPlus);
            AddToken(plus);
            text[0] = 0;
        }
        std::memcpy(text + 1 + text[0], bytes, size_t(k));
        text[0] = uint8_t(text[0] + k);
    }
    AddStringToken(text);
}

void CParser::AddStringToken(const uint8_t* text) {
    MethodToken t;
    MakeStringConstant(t, text);
    AddToken(t);
}

// The characters of a date or time up to its closing mark; false, with the token made an
// unresolved name, at a character that is not allowed or a text too long.
bool CParser::CollectLiteral(int16_t symbol, bool time, TextBuffer& text, MethodToken& t) {
    // Text that ends before the closing mark also answers true, and what was collected is then
    // converted.
    UniChar c = 0;
    while (time ? fLex->NextMappedChar(&c) : fLex->NextChar(&c)) {
        if (time && (c == kDagger || (!gTwoByteText && c == '?'))) return true;
        if (!time && c == '!') return true;
        const bool allowed =
            c == kSpace || IsDigit(c) || (time ? c == ':' : (c == '-' || c == '.' || c == '/'));
        // Added before the test, so the offending character shows in the unresolved name.
        if (text.Length() < kMaxLiteralText) text.AppendChar(c);
        // The twelfth character is already too many. Returning here leaves the reader just after
        // the bad character, and the rest of the literal is scanned as ordinary text.
        if (!allowed || text.Length() > kMaxDateText) {
            uint8_t bad[256];
            MacName(text, bad);
            uint8_t name[256];
            const uint8_t* mark = SymbolText(symbol);
            std::memcpy(name, mark, size_t(mark[0]) + 1);
            // A mark that filled the limit would make n negative; the max below turns that into
            // copying nothing.
            const int32_t n = std::min<int32_t>(bad[0], kMaxBadLiteralText - name[0]);
            std::memcpy(name + 1 + name[0], bad + 1, size_t(std::max(n, 0)));
            name[0] = uint8_t(name[0] + std::max(n, 0));
            MakeNameToken(t, kTokenUnresolved, name);
            return false;
        }
    }
    return true;
}

void CParser::ScanDate() {
    TextBuffer text;
    MethodToken t;
    // On false t already holds the unresolved name, so AddToken below has a complete token either
    // way.
    if (CollectLiteral(kSymbolDate, false, text, t)) {
        uint8_t s[256];
        MacName(text, s);
        DateRecord date{};
        TextToDate(s, &date);
        MakeDateConstant(t, date.day, date.month, date.year);
    }
    AddToken(t);
}

void CParser::ScanTime() {
    TextBuffer text;
    MethodToken t;
    if (CollectLiteral(kSymbolTime, true, text, t)) {
        uint8_t s[256];
        MacName(text, s);
        int32_t seconds = 0;
        TextToTime(s, &seconds);
        MakeLongConstant(t, kConstantTime, seconds);
    }
    AddToken(t);
}

void CParser::ScanReference() {
    TextBuffer text;
    UniChar c = 0;
    // Past the limit characters are still read but not kept, so the reader reaches the closing
    // mark and no remainder is taken for a name.
    while (fLex->NextMappedChar(&c) && c != kLeftQuote)
        if (text.Length() < kMaxLiteralText) text.AppendChar(c);
    uint8_t s[256];
    MacName(text, s);
    uint8_t payload[8] = {0};
    const bool constant = ParseReferenceText(s, payload);
    MethodToken t;
    MakeNameToken(t, constant ? kTokenNamedConstant : kTokenRoutine, payload);
    AddToken(t);
}

// Judges the characters and not their arrangement: an empty text and 1.2.3 both pass.
// ResolveMacName therefore checks the first character itself.
bool IsNumberText(const TextBuffer& text, bool hexadecimalAllowed) {
    int32_t from = 0;
    bool hex = false;
    if (hexadecimalAllowed && text.Length() >= 3 && text.At(0) == '0' &&
        (text.At(1) == 'x' || text.At(1) == 'X')) {
        from = 2;
        hex = true;
    }
    for (int32_t i = from; i < text.Length(); ++i) {
        const UniChar c = text.At(i);
        int32_t value = 0;
        if (IsDigit(c) || c == '.' || c == ',') continue;
        if (hex && IsHexDigit(c, &value)) continue;
        return false;
    }
    return true;
}

void TrimTextBuffer(TextBuffer& text) {
    // The end is found first and bounds the search for the start, so a text of blanks alone
    // becomes empty without the two crossing.
    int32_t end = text.Length();
    while (end > 0 && (text.At(end - 1) == kCarriageReturn || text.At(end - 1) == kSpace ||
                       text.At(end - 1) == kNoBreakSpace))
        --end;
    int32_t start = 0;
    while (start < end && (text.At(start) <= kSpace || text.At(start) == kNoBreakSpace))
        ++start;
    if (start == 0 && end == text.Length()) return;
    text = text.Mid(start, end - start);
}

// The structure is kept as a pointer and never freed here, so it must outlive the parser; the map
// is held by value.
CParser::CParser(const StructureNames* s, const CharacterSequenceMap& map)
    : fStructure(s), fMap(map) {
    FillNameStops(fNameStops);
}

CParser::~CParser() {
    delete fLex;
    if (fLine) DisposeHandle(fLine);
    fTokens.DeleteAll();
}

// Answers null before the first parse and on a second call, since ownership passes only once. The
// destructor and the next Parse then have nothing to dispose of.
Handle CParser::TakeLine() {
    Handle line = fLine;
    fLine = nullptr;
    return line;
}

// Can be called repeatedly: the previous line and tokens are freed first, so a handle from Line()
// is good only until the next call unless TakeLine took it. The default field list is borrowed.
// keptFlag is only stored for KeptFlag and does not steer the scan.
int32_t CParser::Parse(Handle defaultFields, const TextBuffer& text, uint8_t keptFlag,
                       int32_t noRoutines) {
    fKeptFlag = keptFlag;
    fNoRoutines = noRoutines;
    fTokens.DeleteAll();
    fDefaultFields = defaultFields;
    // The reader is built from this same copy, because AddToken uses the reader's positions as
    // indexes into fSource.
    fSource.Assign(text);
    delete fLex;
    fLex = new CLex(fSource, fMap);
    if (fLine) DisposeHandle(fLine);
    fLine = NewHandleClear(kLineOverhead);
    // The answer has to be handed back to FinishGrowingLine once the last token is in.
    const int16_t kept = BeginGrowingLine(fLine);
    fClearedWords[0] = fClearedWords[1] = 0;
    fError = kParseNoError;
    fStyled.Clear();
    if (fLex) ScanText();
    delete fLex;
    fLex = nullptr;
    if (fLine) FinishGrowingLine(fLine, kept);
    return fError;
}

void CParser::AddToken(const MethodToken& token) {
    // Without a reader, outside Parse, the position equals the start, and the token is added with
    // no source text.
    const int32_t position = fLex ? fLex->Position() : fTokenStart;
    // The reader passes over markers but the slice still contains them; they are removed so that
    // only the class marker added below styles the token.
    const TextBuffer source = fSource.Mid(fTokenStart, position - fTokenStart).StripMarkers();
    // Taken before the marker is appended, so the token's range and its copy of the text include
    // the marker.
    const int32_t start = fStyled.Length();
    AppendClassMarker(fStyled, TokenClassOf(fStructure, token));
    fStyled.Append(source);
    if (fLine) AppendTokenToLineGrowing(fLine, token);
    const int32_t end = fStyled.Length();
    fTokens.AddToken(new CToken(start, end, fStyled.Mid(start, end - start), token));
    // Lets one scanner add several tokens, as split strings and comments do, without repeating
    // source text.
    fTokenStart = position;
}
