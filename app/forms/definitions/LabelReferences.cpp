/*
 * Replaces a text such as ":200,3" by item 3 of string list 200, in the caller's own buffer. The
 * text is cut at its first comma and both parts are read as numbers by the same routine. The
 * buffer is written last, so a text that is no usable reference stays as it was.
 */
#include "forms/definitions/LabelReferences.h"

#include <kzmac/Resources.h>

#include <cmath>
#include <cstring>

#include "access/NamedSets.h"
#include "commands/ResourceFiles.h"
#include "language/ValueCells.h"
#include "language/ValueConversions.h"
#include "language/VariableTables.h"
#include "toolbox/core/ValueCell.h"

namespace {

constexpr unsigned char kLozenge = 0xD7;

// The length of the interprocess prefix that the part begins with, 0 for none.
int32_t InterprocessPrefixLength(const unsigned char* part) {
    if (part[0] >= 1 && part[1] == kLozenge) return 1;
    if (part[0] >= 2 && part[1] == '<' && part[2] == '>') return 2;
    const int32_t own = gInterprocessPrefix[0];
    // An empty own prefix must not count: comparing zero bytes would match any part.
    if (own > 0 && part[0] >= own &&
        std::memcmp(part + 1, gInterprocessPrefix + 1, size_t(own)) == 0)
        return own;
    return 0;
}

int16_t VariableNumber(const ValueCell& cell) {
    switch (cell.fType) {
    case ValueKind::kReal:
        // Halves round away from zero, so 2.5 gives 3; 70000 keeps its low 16 bits, 4464.
        return int16_t(uint16_t(std::llround(cell.uValue.fReal)));
    case ValueKind::kInteger:
        return cell.uValue.fInteger;
    case ValueKind::kLongint:
        return int16_t(uint16_t(uint32_t(cell.uValue.fLongint)));
    case ValueKind::kInteger64:
        return int16_t(uint16_t(cell.uValue.fInteger64.fLow));
    default:
        return 0;
    }
}

} // namespace

int16_t ReadLabelReferenceNumber(const unsigned char* part) {
    if (!part) return 0;
    if (const int32_t prefix = InterprocessPrefixLength(part)) {
        Str255 name = {0};
        // The prefix was found inside the part, so the length cannot go negative: "<>ab" leaves 2.
        name[0] = uint8_t(part[0] - prefix);
        std::memcpy(name + 1, part + 1 + prefix, name[0]);
        ValueCell cell{};
        cell.fType = ValueKind::kUndefined;
        if (!GetVariable(nullptr, kVariableScopeInterprocess, name, &cell)) return 0;
        const int16_t number = VariableNumber(cell);
        DisposeValue(cell);
        return number;
    }
    return int16_t(uint16_t(uint32_t(PStringToLong(part))));
}

void ResolveIndexedStringReference(unsigned char* text) {
    if (!text) return;
    const int32_t length = text[0];
    int32_t comma = 0;
    for (int32_t i = 1; i <= length; ++i) {
        if (text[i] == ',') {
            comma = i;
            break;
        }
    }
    // In ":200,3" the comma is at 5: the list part takes 5 - 2 = 3 characters from place 2, the
    // item part 6 - 5 = 1. A comma before place 2 would make the first length negative.
    if (comma < 2) return;
    Str255 listPart = {0};
    listPart[0] = uint8_t(comma - 2);
    std::memcpy(listPart + 1, text + 2, listPart[0]);
    Str255 itemPart = {0};
    itemPart[0] = uint8_t(length - comma);
    std::memcpy(itemPart + 1, text + comma + 1, itemPart[0]);
    const int16_t list = ReadLabelReferenceNumber(listPart);
    const int16_t item = ReadLabelReferenceNumber(itemPart);
    if (list == 0 || item == 0) return;
    const int16_t saved = CurResFile();
    RestoreCurrentResFile();
    Str255 result = {0};
    GetIndString(result, list, item);
    UseResFile(saved);
    std::memcpy(text, result, size_t(result[0]) + 1);
}
