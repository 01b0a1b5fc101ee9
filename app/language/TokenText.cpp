/*
 * Turns one method token into a length-byte string, together with a style and a colour kind.
 * SpellToken switches on the token's kind and passes it to a helper that appends to an Out buffer
 * and sets the kinds in a Spelling. TokenToText and TokenToTextInForm run it with the default or a
 * given form, while ConstantToText goes straight to ConstantText with escapes on. CopyOut then
 * cuts the finished text to the caller's buffer. Symbols and operators come from TokenTexts, names
 * from the token's record, the structure or resources.
 */
#include "language/TokenText.h"

#include <kzmac/Resources.h>

#include <algorithm>
#include <cstring>

#include "language/FieldTokens.h"
#include "language/Integer64.h"
#include "language/NumberTexts.h"
#include "language/TokenTexts.h"
#include "language/ValueConversions.h"
#include "shell/helpers/StringHelpers.h"
#include "storage/Tables.h"
#include "toolbox/core/DateRecord.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/ValueCell.h"

namespace {

constexpr int32_t kDateTextFormat = 4;
constexpr int32_t kTimeTextFormat = 1;

// A length-byte string under construction: text[0] holds the count and the characters follow it.
// The count stays at or below 255, so appends stop at a full buffer instead of failing.
struct Out {
    uint8_t text[256] = {0};
    void Add(const uint8_t* s) {
        // Only what still fits is copied: with 250 characters held and 10 to add, n is 5 and the
        // count ends at 255.
        const int32_t n = std::min<int32_t>(s[0], 255 - text[0]);
        if (n <= 0) return;
        std::memcpy(text + 1 + text[0], s + 1, size_t(n));
        text[0] = uint8_t(text[0] + n);
    }
    void Add(uint8_t c) {
        if (text[0] < 255) text[++text[0]] = c;
    }
    // A name or text of the record: its length byte is held to the record's end, so that a
    // record made by hand is never read past.
    void AddOfRecord(const MethodToken& t, const uint8_t* s) {
        if (!s) return;
        // Bytes left in the record after the length byte at s, which must point into t.bytes. With
        // 27 bytes left, a length byte of 40 is taken as 27; a negative room counts as 0. The cut
        // length goes into a local copy because the token is const.
        const int32_t room = int32_t(t.bytes + kTokenRecordSize - (s + 1));
        uint8_t held[256];
        held[0] = uint8_t(std::clamp<int32_t>(s[0], 0, std::max(room, 0)));
        std::memcpy(held + 1, s + 1, held[0]);
        Add(held);
    }
};

// Tests for a descriptor as well as the type, so the path loop in FieldText never steps into a
// null list.
bool IsSubtable(Handle list, int32_t field) {
    return GetFieldType(list, field) == FieldType::kSubtable && SubtableDescriptor(list, field);
}

// Writes the table name between its symbols, then the field and each subfield of its path. Names
// written before a number proves out of range stay in the text, and the colour alone marks the
// token as bad.
void FieldText(const StructureNames* s, Handle defaultFields, const MethodToken& t, Out& out,
               int16_t* colour) {
    *colour = kColourField;
    const int16_t table = FieldTokenTable(t);
    const int16_t field = FieldTokenField(t);
    Handle list = defaultFields;
    uint8_t name[256];
    // Table 0 means a field of defaultFields, written without a table name. If that handle is
    // null, nothing is written and the colour stays kColourField.
    if (table != 0) {
        if (table < 0 || table > StructureTableCount(s)) {
            *colour = kColourBadField;
            return;
        }
        list = StructureTableDescriptor(s, table);
        out.Add(SymbolText(kSymbolTableOpen));
        StructureTableName(s, table, name);
        out.Add(name);
        out.Add(SymbolText(kSymbolTableClose));
        // Tested after the table name is added, so a valid table with a bad field still shows its
        // table.
        if (field < 1 || field > DescriptorFieldCount(list)) {
            *colour = kColourBadField;
            return;
        }
    } else if (!list) {
        return;
    }
    if (field < 1 || field > DescriptorFieldCount(list)) {
        if (table == 0) *colour = kColourBadField;
        return;
    }
    GetFieldName(list, field, name);
    out.Add(name);
    int16_t f = field;
    const int16_t n = FieldTokenPathLength(t);
    // The path length comes from the token, so it is checked before it is used to index path
    // elements.
    if (n < 0 || n > kMaxFieldPath) {
        *colour = kColourBadField;
        return;
    }
    // Each turn moves list down to the subtable of field f, then reads the next f from the path.
    // For field 3 with path 2, 1, it writes field 3, field 2 of its subtable, and field 1 of the
    // subtable below that. A field that is no subtable ends the path early without the bad colour.
    for (int32_t i = 0; i < n; ++i) {
        if (!IsSubtable(list, f)) break;
        list = SubtableDescriptor(list, f);
        f = FieldTokenPathElement(t, i);
        // An element outside its subtable stops the path.
        if (f < 1 || f > DescriptorFieldCount(list)) {
            *colour = kColourBadField;
            return;
        }
        out.Add(SymbolText(kSymbolSubfield));
        GetFieldName(list, f, name);
        out.Add(name);
    }
}

// The escape of a string byte, or 0 when the byte stands for itself.
int32_t EscapeOf(uint8_t c, uint8_t* escape) {
    static constexpr struct {
        uint8_t byte;
        uint8_t letter;
    } kEscapes[] = {{9, 't'}, {10, 'n'}, {13, 'r'}, {'"', '"'}, {'\\', '\\'}};
    // The named escapes are looked up first: tab, line feed and carriage return are also below 32
    // and would otherwise come out in hexadecimal.
    for (const auto& e : kEscapes)
        if (e.byte == c) {
            escape[0] = '\\';
            escape[1] = e.letter;
            return 2;
        }
    // Bytes of 128 and above also stand for themselves. Below 32 the two halves of the byte become
    // digits: 27 is 1 and 11, giving \x1b, so the caller's array needs room for 4 bytes.
    if (c >= 32) return 0;
    static constexpr char kHex[] = "0123456789abcdef";
    escape[0] = '\\';
    escape[1] = 'x';
    escape[2] = uint8_t(kHex[c >> 4]);
    escape[3] = uint8_t(kHex[c & 15]);
    return 4;
}

// The string with its escapes, leaving room for the closing symbol; the bytes of a two-byte
// character stay whole and unescaped.
void EscapedStringText(const MethodToken& t, Out& out, int32_t room) {
    Out raw;
    raw.AddOfRecord(t, t.bytes + kTokenConstantValueAt);
    const int32_t closing = SymbolText(kSymbolString)[0];
    // Room is the number of characters the caller can take, and out already holds the opening
    // symbol. With room 31 and a one-byte closing symbol the limit is 30, which leaves one place
    // for the closing symbol.
    const int32_t limit = std::min(room, 255) - closing;
    const uint8_t* s = raw.text;
    for (int32_t i = 1; i <= s[0]; ++i) {
        uint8_t piece[4];
        int32_t n = EscapeOf(s[i], piece);
        // This overrides what EscapeOf found, since the second byte of a pair can equal a
        // backslash, as 0x5C does in Shift-JIS, and escaping it would break the character. A lead
        // byte that ends the string has no partner and is handled as a single byte.
        if (gTwoByteText && StartsTwoByteChar(s[i]) && i < s[0]) {
            piece[0] = s[i];
            piece[1] = s[++i];
            n = 2;
        } else if (n == 0) {
            piece[0] = s[i];
            n = 1;
        }
        // Stops at the first piece that does not fit rather than skipping it, so the result is an
        // unbroken beginning of the string with no half escape or half character.
        if (out.text[0] + n > limit) break;
        std::memcpy(out.text + 1 + out.text[0], piece, size_t(n));
        out.text[0] = uint8_t(out.text[0] + n);
    }
}

// Writes the constant according to its stored type; an unknown type adds nothing. Room matters
// only for escaped strings, as the other texts are cut later by CopyOut.
void ConstantText(const MethodToken& t, Out& out, bool escaped, int32_t room) {
    uint8_t text[256] = {0};
    switch (ConstantTypeOf(t)) {
    case kConstantString:
        out.Add(SymbolText(kSymbolString));
        if (escaped)
            EscapedStringText(t, out, room);
        else
            out.AddOfRecord(t, t.bytes + kTokenConstantValueAt);
        out.Add(SymbolText(kSymbolString));
        break;
    case kConstantReal: {
        const double value = RealConstantValue(t);
        RealToText(&value, text, 0);
        out.Add(text);
        break;
    }
    case kConstantLong:
        LongToHexText(uint32_t(LongConstantValue(t)), text, true);
        out.Add(text);
        break;
    case kConstantDate: {
        // The parts are stored high byte first, so they are loaded by byte order rather than by a
        // cast: bytes 0x07 0xE4 give 2020 on any processor.
        DateRecord date{LoadS16BE(t.bytes + 4), LoadS16BE(t.bytes + 6), LoadS16BE(t.bytes + 8)};
        DateToText(date, text, kDateTextFormat);
        out.Add(SymbolText(kSymbolDate));
        out.Add(text);
        out.Add(SymbolText(kSymbolDate));
        break;
    }
    case kConstantTime:
        TimeToText(LongConstantValue(t), text, kTimeTextFormat);
        out.Add(SymbolText(kSymbolTime));
        out.Add(text);
        out.Add(SymbolText(kSymbolTime));
        break;
    case kConstantInteger64: {
        CellInteger64 value{LoadU32BE(t.bytes + 4), LoadU32BE(t.bytes + 8)};
        Int64ToText(&value, text);
        out.Add(text);
        break;
    }
    default:
        break;
    }
}

// A token's text with the style and colour it is shown in.
struct Spelling {
    explicit Spelling(const TokenTextForm& f) : form(f) {}
    // Held by reference, so the form must outlive the Spelling.
    const TokenTextForm& form;
    Out out;
    int16_t style = kStylePlain;
    int16_t colour = kColourPlain;
};

// The kinds spelled by one symbol.
constexpr struct {
    uint8_t kind;
    int16_t symbol;
} kSymbolKinds[] = {
    {kTokenOpenParenthesis, kSymbolOpenParenthesis},
    {kTokenCloseParenthesis, kSymbolCloseParenthesis},
    {kTokenSeparator, kSymbolSeparator},
    {kTokenAssignment, kSymbolAssignment},
    {kTokenIndirection, kSymbolIndirection},
    {kTokenOpenBrace, kSymbolOpenBrace},
    {kTokenCloseBrace, kSymbolCloseBrace},
    {kTokenOpenCharacter, kSymbolOpenCharacter},
    {kTokenCloseCharacter, kSymbolCloseCharacter},
};

int16_t SymbolOfKind(uint8_t kind) {
    for (const auto& k : kSymbolKinds)
        if (k.kind == kind) return k.symbol;
    // Symbol items start at 1, which leaves 0 free to mean that the kind has no single symbol.
    return 0;
}

uint8_t SeparatorOf(const TokenTextForm& form) {
    return form.plainSpaces ? uint8_t(' ') : SeparatorCharacter();
}

void OperatorTokenText(const MethodToken& token, const TokenTextForm& form, Out& out) {
    OperatorSpelling spelling;
    // An operator code outside the table leaves out untouched, so the token's text is empty.
    if (!SpellingOfOperator(TokenOperator(token), &spelling)) return;
    const uint8_t* text =
        spelling.list == kSymbolTextList ? SymbolText(spelling.item) : OperatorText(spelling.item);
    const uint8_t separator = SeparatorOf(form);
    if (spelling.spaced) out.Add(separator);
    out.Add(text);
    if (spelling.spaced) out.Add(separator);
}

void CommandTokenText(const MethodToken& token, Spelling& sp) {
    sp.style = kStyleKeyword;
    sp.colour = kColourCommand;
    const int16_t n = TokenNumber(token);
    // Style and colour are set before this return, so a command without a usable number still
    // reports itself as a command, with empty text.
    if (n <= 0) return;
    Str255 text;
    GetIndString(text, kCommandNamesList, n);
    sp.out.Add(text);
}

void ParameterTokenText(const MethodToken& token, Spelling& sp) {
    sp.colour = kColourParameter;
    sp.out.Add(SymbolText(kSymbolLocal));
    const int16_t n = TokenNumber(token);
    // A number of -1 stands for a parameter written as the local symbol alone, with no digits.
    if (n == -1) return;
    uint8_t digits[32];
    NumberToPString(n, digits);
    sp.out.Add(digits);
}

// A routine or named constant: its reference text and a space.
void ReferenceTokenText(const MethodToken& token, uint8_t kind, Spelling& sp) {
    uint8_t name[256] = {0};
    if (kind == kTokenRoutine) {
        sp.style = kStyleRoutine;
        sp.colour = kColourRoutine;
        RoutineReferenceText(name, TokenName(token));
    } else {
        sp.style = kStyleConstant;
        sp.colour = kColourConstant;
        ConstantReferenceText(name, TokenName(token));
    }
    sp.out.Add(name);
    sp.out.Add(uint8_t(' '));
}

// The kinds spelled by the name the token holds, between their marks.
void NameTokenText(const MethodToken& token, uint8_t kind, Spelling& sp) {
    const uint8_t separator = SeparatorOf(sp.form);
    const uint8_t* name = TokenName(token);
    switch (kind) {
    case kTokenProcessVariable:
        sp.colour = kColourVariable;
        sp.out.AddOfRecord(token, name);
        break;
    case kTokenProjectMethod:
        sp.style = kStyleMethod;
        sp.colour = kColourMethod;
        sp.out.AddOfRecord(token, name);
        // This space is a plain one in both forms; plainSpaces affects only the separator.
        sp.out.Add(uint8_t(' '));
        break;
    case kTokenComment:
        sp.colour = kColourComment;
        if (sp.form.commentMark) {
            sp.out.Add(separator);
            sp.out.Add(separator);
            sp.out.Add(SymbolText(kSymbolComment));
        }
        sp.out.AddOfRecord(token, name);
        break;
    case kTokenLocalVariable:
        sp.colour = kColourLocal;
        sp.out.Add(SymbolText(kSymbolLocal));
        sp.out.AddOfRecord(token, name);
        break;
    case kTokenUnresolved:
        sp.colour = kColourUnresolved;
        if (sp.form.bareUnresolved) {
            sp.out.AddOfRecord(token, name);
            break;
        }
        sp.out.Add(separator);
        sp.out.Add(SymbolText(kSymbolUnresolved));
        sp.out.AddOfRecord(token, name);
        sp.out.Add(SymbolText(kSymbolUnresolved));
        sp.out.Add(separator);
        break;
    case kTokenInterprocessVariable:
        sp.colour = kColourInterprocess;
        sp.out.Add(SymbolText(kSymbolInterprocess));
        sp.out.AddOfRecord(token, name);
        break;
    default:
        break;
    }
}

// A flow keyword (If, End if, …) and a space; nothing for a kind that is none.
void FlowKeywordTokenText(uint8_t kind, Spelling& sp) {
    const int16_t item = FlowKeywordItemOfKind(kind);
    // The kinds are left plain when no keyword matches, so a token kind that nothing here knows
    // ends as empty plain text.
    if (!item) return;
    sp.style = kStyleKeyword;
    sp.colour = kColourKeyword;
    Str255 keyword;
    GetIndString(keyword, kFlowKeywordList, item);
    sp.out.Add(keyword);
    sp.out.Add(uint8_t(' '));
}

void SpellToken(const StructureNames* s, Handle defaultFields, const MethodToken& token,
                Spelling& sp, int32_t size) {
    const uint8_t kind = TokenKindOf(token);
    switch (kind) {
    case kTokenOperator:
        OperatorTokenText(token, sp.form, sp.out);
        break;
    case kTokenCommand:
        CommandTokenText(token, sp);
        break;
    case kTokenConstant:
        // One byte of size goes to the length: 256 gives room for 255 characters, while 0 or a
        // negative size gives 0.
        ConstantText(token, sp.out, sp.form.escapedStrings, std::clamp<int32_t>(size - 1, 0, 255));
        break;
    case kTokenField:
        FieldText(s, defaultFields, token, sp.out, &sp.colour);
        break;
    case kTokenParameter:
        ParameterTokenText(token, sp);
        break;
    case kTokenRoutine:
    case kTokenNamedConstant:
        ReferenceTokenText(token, kind, sp);
        break;
    case kTokenDereference:
        sp.out.Add(OperatorText(kOperatorTextDereference));
        break;
    case kTokenProcessVariable:
    case kTokenProjectMethod:
    case kTokenComment:
    case kTokenLocalVariable:
    case kTokenUnresolved:
    case kTokenInterprocessVariable:
        NameTokenText(token, kind, sp);
        break;
    default:
        // Punctuation is tried first, and a kind not found there is then looked up among the flow
        // keywords.
        if (const int16_t symbol = SymbolOfKind(kind))
            sp.out.Add(SymbolText(symbol));
        else
            FlowKeywordTokenText(kind, sp);
        break;
    }
}

// Writes at most min(size, 256) bytes, length byte included: 40 characters into a size of 32
// become 31. No terminating zero is added, and a null result or a size of 0 or less writes
// nothing.
void CopyOut(const Out& out, uint8_t* result, int32_t size) {
    if (!result || size <= 0) return;
    const int32_t n = std::min<int32_t>(out.text[0], std::min<int32_t>(size, 256) - 1);
    result[0] = uint8_t(n);
    std::memcpy(result + 1, out.text + 1, size_t(n));
}

} // namespace

void TokenToText(const StructureNames* s, Handle defaultFields, const MethodToken& token,
                 uint8_t* result, int32_t size, int16_t* style, int16_t* colour) {
    const TokenTextForm plain;
    Spelling sp(plain);
    SpellToken(s, defaultFields, token, sp, size);
    // Style and colour may each be null when the caller does not want them, and they are set even
    // if no text can be copied.
    if (style) *style = sp.style;
    if (colour) *colour = sp.colour;
    CopyOut(sp.out, result, size);
}

void TokenToTextInForm(const StructureNames* s, Handle defaultFields, const MethodToken& token,
                       const TokenTextForm& form, uint8_t* out, int32_t size, int16_t* colour) {
    Spelling sp(form);
    SpellToken(s, defaultFields, token, sp, size);
    if (colour) *colour = sp.colour;
    CopyOut(sp.out, out, size);
}

void ConstantToText(const MethodToken& token, uint8_t* out, int32_t size) {
    Out text;
    ConstantText(token, text, true, std::clamp<int32_t>(size - 1, 0, 255));
    CopyOut(text, out, size);
}
