#include "language/TokenText.h"

#include <kzmac/Resources.h>

#include <algorithm>
#include <cstring>

#include "language/FieldTokens.h"
#include "language/Integer64.h"
#include "language/NumberTexts.h"
#include "language/TokenTexts.h"
#include "language/ValueConversions.h"
#include "storage/descriptors/TableDescriptors.h"
#include "toolbox/core/DateRecord.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/ValueCell.h"

namespace {

constexpr int32_t kDateTextFormat = 4;
constexpr int32_t kTimeTextFormat = 1;

struct Out {
    uint8_t text[256] = {0};
    void Add(const uint8_t* s) {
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
        const int32_t room = int32_t(t.bytes + kTokenRecordSize - (s + 1));
        uint8_t held[256];
        held[0] = uint8_t(std::clamp<int32_t>(s[0], 0, std::max(room, 0)));
        std::memcpy(held + 1, s + 1, held[0]);
        Add(held);
    }
};

bool IsSubtable(Handle list, int32_t field) {
    return GetFieldType(list, field) == FieldType::kSubtable && SubtableDescriptor(list, field);
}

void FieldText(const StructureNames* s, Handle defaultFields, const MethodToken& t, Out& out,
               int16_t* colour) {
    *colour = kColourField;
    const int16_t table = FieldTokenTable(t);
    const int16_t field = FieldTokenField(t);
    Handle list = defaultFields;
    uint8_t name[256];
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
    if (n < 0 || n > kMaxFieldPath) {
        *colour = kColourBadField;
        return;
    }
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

void ConstantText(const MethodToken& t, Out& out) {
    uint8_t text[256] = {0};
    switch (ConstantTypeOf(t)) {
    case kConstantString:
        out.Add(SymbolText(kSymbolString));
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

} // namespace

void TokenToText(const StructureNames* s, Handle defaultFields, const MethodToken& token,
                 uint8_t* result, int32_t size, int16_t* style, int16_t* colour) {
    Out out;
    int16_t styleKind = kStylePlain;
    int16_t colourKind = kColourPlain;
    const uint8_t kind = TokenKindOf(token);
    const uint8_t separator = SeparatorCharacter();
    const uint8_t space = ' ';
    uint8_t name[256] = {0};
    switch (kind) {
    case kTokenOperator: {
        OperatorSpelling spelling;
        if (!SpellingOfOperator(TokenOperator(token), &spelling)) break;
        const uint8_t* text = spelling.list == kSymbolTextList ? SymbolText(spelling.item)
                                                               : OperatorText(spelling.item);
        if (spelling.spaced) out.Add(separator);
        out.Add(text);
        if (spelling.spaced) out.Add(separator);
        break;
    }
    case kTokenCommand: {
        styleKind = kStyleKeyword;
        colourKind = kColourCommand;
        const int16_t n = TokenNumber(token);
        if (n > 0) {
            Str255 text;
            GetIndString(text, kCommandNamesList, n);
            out.Add(text);
        }
        break;
    }
    case kTokenConstant:
        ConstantText(token, out);
        break;
    case kTokenField:
        FieldText(s, defaultFields, token, out, &colourKind);
        break;
    case kTokenOpenParenthesis:
        out.Add(SymbolText(kSymbolOpenParenthesis));
        break;
    case kTokenCloseParenthesis:
        out.Add(SymbolText(kSymbolCloseParenthesis));
        break;
    case kTokenSeparator:
        out.Add(SymbolText(kSymbolSeparator));
        break;
    case kTokenAssignment:
        out.Add(SymbolText(kSymbolAssignment));
        break;
    case kTokenProcessVariable:
        colourKind = kColourVariable;
        out.AddOfRecord(token, TokenName(token));
        break;
    case kTokenProjectMethod:
        styleKind = kStyleMethod;
        colourKind = kColourMethod;
        out.AddOfRecord(token, TokenName(token));
        out.Add(space);
        break;
    case kTokenIndirection:
        out.Add(SymbolText(kSymbolIndirection));
        break;
    case kTokenParameter: {
        colourKind = kColourParameter;
        out.Add(SymbolText(kSymbolLocal));
        const int16_t n = TokenNumber(token);
        if (n != -1) {
            uint8_t digits[32];
            NumberToPString(n, digits);
            out.Add(digits);
        }
        break;
    }
    case kTokenRoutine:
        styleKind = kStyleRoutine;
        colourKind = kColourRoutine;
        RoutineReferenceText(name, TokenName(token));
        out.Add(name);
        out.Add(space);
        break;
    case kTokenComment:
        colourKind = kColourComment;
        out.Add(separator);
        out.Add(separator);
        out.Add(SymbolText(kSymbolComment));
        out.AddOfRecord(token, TokenName(token));
        break;
    case kTokenOpenBrace:
        out.Add(SymbolText(kSymbolOpenBrace));
        break;
    case kTokenCloseBrace:
        out.Add(SymbolText(kSymbolCloseBrace));
        break;
    case kTokenLocalVariable:
        colourKind = kColourLocal;
        out.Add(SymbolText(kSymbolLocal));
        out.AddOfRecord(token, TokenName(token));
        break;
    case kTokenUnresolved:
        colourKind = kColourUnresolved;
        out.Add(separator);
        out.Add(SymbolText(kSymbolUnresolved));
        out.AddOfRecord(token, TokenName(token));
        out.Add(SymbolText(kSymbolUnresolved));
        out.Add(separator);
        break;
    case kTokenDereference:
        out.Add(OperatorText(kOperatorTextDereference));
        break;
    case kTokenOpenCharacter:
        out.Add(SymbolText(kSymbolOpenCharacter));
        break;
    case kTokenCloseCharacter:
        out.Add(SymbolText(kSymbolCloseCharacter));
        break;
    case kTokenInterprocessVariable:
        colourKind = kColourInterprocess;
        out.Add(SymbolText(kSymbolInterprocess));
        out.AddOfRecord(token, TokenName(token));
        break;
    case kTokenNamedConstant:
        styleKind = kStyleConstant;
        colourKind = kColourConstant;
        ConstantReferenceText(name, TokenName(token));
        out.Add(name);
        out.Add(space);
        break;
    default:
        if (const int16_t item = FlowKeywordItemOfKind(kind)) {
            styleKind = kStyleKeyword;
            colourKind = kColourKeyword;
            Str255 keyword;
            GetIndString(keyword, kFlowKeywordList, item);
            out.Add(keyword);
            out.Add(space);
        }
        break;
    }
    if (style) *style = styleKind;
    if (colour) *colour = colourKind;
    if (!result || size <= 0) return;
    const int32_t n = std::min<int32_t>(out.text[0], std::min<int32_t>(size, 256) - 1);
    result[0] = uint8_t(n);
    std::memcpy(result + 1, out.text + 1, size_t(n));
}
