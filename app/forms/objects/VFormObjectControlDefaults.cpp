// The default value of a control object: the default text of its extended properties, expanded
// ("#D" today, "#H" now; "#N" is removed, DefaultValueTexts.h) and stored into the field
// of the current record or into the variable.
#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>

#include "access/RecordBuffers.h"
#include "forms/objects/FormObjectServices.h"
#include "forms/objects/VFormObjectControlSupport.h"
#include "forms/objects/VFormObject_Control.h"
#include "language/DefaultValueTexts.h"
#include "language/FieldValues.h"
#include "language/Integer64.h"
#include "language/NumberTexts.h"
#include "language/ValueCells.h"
#include "language/ValueConversions.h"
#include "storage/Records.h"
#include "storage/Tables.h"

using namespace controlsupport;

namespace {

// The default text is a length-byte string of at most 31 characters.
constexpr uint8_t kDefaultTextMax = 31;

// Whether the text would be taken as a number: digits, the decimal separator and spaces.
bool IsNumericText(const uint8_t* text) {
    if (!text || text[0] == 0) return false;
    for (int32_t i = 1; i <= text[0]; ++i) {
        const uint8_t c = text[i];
        if ((c >= '0' && c <= '9') || c == '.' || c == ',' || c == ' ') continue;
        return false;
    }
    return true;
}

void Undefine(ValueCell& cell) {
    cell.fType = ValueKind::kUndefined;
    cell.fFiller = 0;
}

// The text as a cell of the kind; false (the cell undefined) for a kind a text does not convert
// to. A text cell gets a new handle, which the caller disposes of.
bool TextToCellOfKind(const uint8_t* text, ValueKind kind, ValueCell& cell) {
    Undefine(cell);
    double real = 0;
    switch (kind) {
    case ValueKind::kReal:
        TextToReal(text, &real);
        cell.fType = ValueKind::kReal;
        cell.uValue.fReal = real;
        return true;
    case ValueKind::kLongint:
        TextToReal(text, &real);
        cell.fType = ValueKind::kLongint;
        cell.uValue.fLongint = int32_t(std::clamp(real, -2147483648.0, 2147483647.0));
        return true;
    case ValueKind::kInteger:
        TextToReal(text, &real);
        cell.fType = ValueKind::kInteger;
        cell.uValue.fInteger = int16_t(std::clamp(real, -32768.0, 32767.0));
        return true;
    case ValueKind::kInteger64:
        cell.fType = ValueKind::kInteger64;
        cell.uValue.fInteger64 = CellInteger64{0, 0};
        Int64FromText(text, &cell.uValue.fInteger64);
        return true;
    case ValueKind::kDate: {
        DateRecord date{0, 0, 0};
        TextToDate(text, &date);
        cell.fType = ValueKind::kDate;
        cell.uValue.fDate = CellDate{date.day, date.month, date.year};
        return true;
    }
    case ValueKind::kTime: {
        int32_t seconds = 0;
        TextToTime(text, &seconds);
        cell.fType = ValueKind::kTime;
        cell.uValue.fTime = seconds;
        return true;
    }
    case ValueKind::kBoolean: {
        int16_t value = 0;
        TextToBoolean(text, &value);
        cell.fType = ValueKind::kBoolean;
        cell.uValue.fBoolean = value != 0;
        return true;
    }
    case ValueKind::kText:
    case ValueKind::kString:
        ValueParamToText(text, cell);
        return cell.fType == ValueKind::kText;
    default:
        return false;
    }
}

} // namespace

// A field takes its default only while its change bit in the current record is set (a new
// record sets them all), so that a loaded record keeps its values. The text is expanded for the
// field's table and converted by the field type: alpha (cut to the field's length) and text
// fields from the text, the number, date, time and boolean types through their conversions;
// pictures, subtables and BLOBs take no default. A variable's default is converted to the
// variable's kind; an undefined variable takes the expansion's kind, a plain text becoming a
// real when it holds only digits, the separator and spaces.
void VFormObject_Control::ApplyDefaultValue() {
    if (!IsField() && !IsActive()) return;
    Handle extras = GetExtendedProperties(false);
    if (!extras || !*extras || GetHandleSize(extras) < kExtrasDefaultValue + 32) return;
    uint8_t text[256] = {0};
    const uint8_t length =
        std::min<uint8_t>(uint8_t((*extras)[kExtrasDefaultValue]), kDefaultTextMax);
    if (length == 0) return;
    text[0] = length;
    std::memcpy(text + 1, *extras + kExtrasDefaultValue + 1, length);

    if (IsField()) {
        Handle table = nullptr;
        Handle buffer = nullptr;
        int16_t field = 0;
        if (!GetFieldSource(&table, &field, &buffer) || !table || !buffer || !*buffer ||
            field < 1 || field > DescriptorFieldCount(table))
            return;
        if (GetHandleSize(buffer) < kRecordBufferHeaderSize ||
            !TestBufferBit(BufferHeader(buffer)->fChangeBits, field))
            return;
        ExpandDefaultValueTag(text, DescriptorTableNumber(table), nullptr);
        ValueKind kind = ValueKindOfFieldType(GetFieldType(table, field));
        if (kind == ValueKind::kStringField) kind = ValueKind::kText;
        ValueCell cell;
        if (!TextToCellOfKind(text, kind, cell)) return;
        StoreCellInFieldOfSameKind(table, buffer, field, cell, nullptr);
        DisposeValue(cell);
        return;
    }

    const ValueKind expanded = ExpandDefaultValueTag(text, 0, nullptr);
    ValueCell current;
    Undefine(current);
    GetValue(&current, nullptr, false);
    ValueKind kind = current.fType;
    if (kind == ValueKind::kUndefined) {
        kind = expanded;
        if (kind == ValueKind::kText && IsNumericText(text)) kind = ValueKind::kReal;
    }
    // A short-integer variable takes a long, as the language stores numbers.
    if (kind == ValueKind::kInteger) kind = ValueKind::kLongint;
    ValueCell cell;
    if (!TextToCellOfKind(text, kind, cell)) return;
    SetValue(cell, true);
    DisposeValue(cell);
}
