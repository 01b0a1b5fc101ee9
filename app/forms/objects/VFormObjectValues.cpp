// Values of form objects: a field object reads and writes a field of a record, an active object
// a process or interprocess variable; list rows that are not being edited read the object's
// value cache; the change stamp; the disabled attribute of variables; and the two formatters
// that turn a value into display text and into entry text.
//
// Ownership of what a read gives: a field read (and a read from the cache) leaves its handles in
// the object's own cell, which the next read of the object (or its destruction) frees; the out
// cell is a shallow copy of it. A variable read shares the variable's handles.
#include <kzmac/MacMemory.h>
#include <kzmac/Script.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "access/CurrentRecords.h"
#include "access/RecordBuffers.h"
#include "forms/objects/FormObjectKinds.h"
#include "forms/objects/FormObjectServices.h"
#include "forms/objects/VFormObject.h"
#include "language/FieldValues.h"
#include "language/Integer64.h"
#include "language/NumberTexts.h"
#include "language/ValueCells.h"
#include "language/ValueConversions.h"
#include "language/VariableTables.h"
#include "shell/globals/ApplicationTextGlobals.h"
#include "shell/globals/ScriptDirection.h"
#include "storage/Tables.h"
#include "toolbox/core/NumericUtils.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/VIntlMgr.h"

namespace {

using namespace formobjectkinds;
using K = ValueKind;

IFormObjectContexts& Contexts() {
    return FormObjectContexts();
}

// A display format cuts alpha values to this many characters before it applies.
constexpr int32_t kFormattedAlphaMax = 80;
// The justification of numbers.
constexpr int16_t kNumberJustification = 9;
// The time format of entry text.
constexpr int32_t kEntryTimeFormat = 1;
// The flag byte of a disabled variable.
constexpr uint8_t kDisabledFlag = 0x80;
// The entry filter text of the extended properties: a length-byte string at this offset.
constexpr int32_t kExtrasFilterOffset = 70;

// Overwrites the type without freeing anything. A cell that still owns handles has to go through
// DisposeValue first, or they leak.
void Undefine(ValueCell& cell) {
    cell.fType = K::kUndefined;
    cell.fFiller = 0;
}

// The variable an active object shows: its name (at most 31 characters) and scope.
struct VariableName {
    Str31 name;
    int16_t scope;
};

// Works on a copy of the name, so the calls that follow don't depend on a pointer into the
// record's relocatable block.
VariableName VariableOf(FormRecordHandle record) {
    VariableName v{};
    const ActiveObjectRecord* active = RecordAs<ActiveObjectRecord>(record);
    std::memcpy(v.name, active->variableName, sizeof v.name);
    // A larger length byte would reach past the 31 characters that a Str31 can hold.
    if (v.name[0] > kFormRecordNameMax) v.name[0] = kFormRecordNameMax;
    v.scope = active->interprocess ? kVariableScopeInterprocess : kVariableScopeProcess;
    return v;
}

// Appends bytes of the Mac character set through the manager (null: the default one).
void AppendMacBytes(VString* sink, const uint8_t* bytes, int32_t count, VIntlMgr* manager) {
    // A null sink or an empty run is simply ignored, which lets the formatters below pass their
    // sink on without testing it.
    if (!sink || count <= 0) return;
    VText text;
    if (text.SetFromBlock(bytes, 0, count, kCharSetMac, manager)) sink->AppendString(text);
}

void AppendPString(VString* sink, const uint8_t* text, VIntlMgr* manager) {
    AppendMacBytes(sink, text + 1, text[0], manager);
}

// Cuts a length-byte string to max characters without splitting a two-byte character.
void CutTo(uint8_t* text, int32_t max, VIntlMgr* manager) {
    // With a manager the result can be one byte shorter than max: if byte 80 would begin a
    // two-byte character, 79 bytes remain. Without one the cut is purely by bytes.
    if (text[0] <= max) return;
    if (manager)
        manager->TruncateAtCharBoundary(text, max);
    else
        text[0] = uint8_t(max);
}

// The characters of an alpha or inline string cell as a length-byte string.
void StringOfCell(const ValueCell& cell, uint8_t* out) {
    // Field strings are limited to kStringFieldMax, while inline strings may use the full 255
    // bytes, so out needs room for 256 bytes. Cells of other kinds must not be passed: they would
    // be read as inline strings.
    if (cell.fType == K::kStringField) {
        const uint8_t* s = cell.uValue.fStringField.fString;
        out[0] = std::min<uint8_t>(s[0], kStringFieldMax);
        std::memcpy(out + 1, s + 1, out[0]);
    } else {
        const uint8_t* s = cell.uValue.fString.fString;
        out[0] = s[0];
        std::memcpy(out + 1, s + 1, out[0]);
    }
}

// The date format code of a display format: its first character when below 32, else its length.
int32_t DateCodeOf(ConstStr255Param format) {
    if (!format || format[0] == 0) return 0;
    return format[1] < 32 ? format[1] : format[0];
}

// Copies a length-byte string from a record's tail, within the record's handle.
void CopyTail(Handle block, int32_t offset, uint8_t* out) {
    // The empty string is set before the checks, so a missing or short block gives an empty
    // result.
    out[0] = 0;
    if (!block || !*block) return;
    const int32_t size = int32_t(GetHandleSize(block));
    if (size <= offset) return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(*block) + offset;
    // The length byte is limited to the bytes actually present. In an 80-byte block with offset
    // 70, a length byte of 20 is cut to 80 - 70 - 1 = 9.
    const int32_t length = std::min<int32_t>(bytes[0], size - offset - 1);
    out[0] = uint8_t(length);
    std::memcpy(out + 1, bytes + 1, size_t(length));
}

bool IsApplicationNonRoman() {
    return GetScriptManagerVariable(smSysScript) != smRoman;
}

} // namespace

// True says only that the object is a field object. The descriptor and buffer can still be null,
// so callers test them before use; the out values are cleared first, for the false case too.
bool VFormObject::GetFieldSource(Handle* table, int16_t* field, Handle* buffer) {
    if (table) *table = nullptr;
    if (field) *field = 0;
    if (buffer) *buffer = nullptr;
    if (TypeOf(fRecord) != kFieldRecordType) return false;
    const FieldRecord* record = RecordAs<FieldRecord>(fRecord);
    const int16_t number = record->fieldNumber;
    const int16_t t = record->tableNumber;
    Handle descriptor = nullptr;
    Handle current = nullptr;
    // Table number 0 means the context's own table, whose current record the context supplies. Any
    // other number is resolved through the database.
    if (t == 0) {
        descriptor = Contexts().GetTableDescriptor(fContext);
        current = Contexts().GetCurrentRecordBuffer(fContext);
    } else {
        FieldReference reference;
        reference.fTable = t;
        reference.fField = number;
        const DataFileContext* db = Contexts().GetDatabase(fContext);
        if (ResolveFieldDescriptor(db, reference, &descriptor, nullptr) > 0)
            current = GetTableRecordBuffer(db, descriptor);
        else
            descriptor = nullptr;
    }
    if (table) *table = descriptor;
    if (field) *field = number;
    if (buffer) *buffer = current;
    return true;
}

// Reads in one of three ways: from the cache while record loading is blocked, from a variable, or
// from a field. A live read with useCache also fills the cache, which is what later blocked reads
// find.
bool VFormObject::GetValue(ValueCell* out, uint8_t* flag, bool useCache) {
    IFormObjectContexts& contexts = Contexts();
    // Outside a list the cache is addressed with row -1.
    const int32_t row = contexts.IsListContext(fContext) ? contexts.GetCurrentRow(fContext) : -1;
    if (flag) *flag = 0;
    // A caller that passes useCache false gets the live value even while loading is blocked.
    if (useCache && contexts.IsRecordLoadingBlocked(fContext)) {
        // The cache's copy stays in the object's own cell until the next read.
        if (!out) return fValueCache.Get(row, nullptr, flag);
        if (!fValueCell) {
            // The cell is allocated on first use and marked undefined at once, so that
            // DisposeValue below never meets a cell without a proper type.
            fValueCell = reinterpret_cast<ValueCell*>(NewPtrClear(sizeof(ValueCell)));
            if (!fValueCell) {
                Undefine(*out);
                return false;
            }
            Undefine(*fValueCell);
        }
        // Frees what the previous read left here. Cells handed out by that read share these
        // handles and must not be used any more.
        DisposeValue(*fValueCell);
        const bool held = fValueCache.Get(row, fValueCell, flag);
        CopyValueCell(*fValueCell, *out);
        return held;
    }
    bool answer = false;
    uint8_t flagByte = 0;
    switch (TypeOf(fRecord)) {
    case kActiveObjectRecordType: {
        const VariableName v = VariableOf(fRecord);
        ValueCell scratch;
        uint8_t mark = 0;
        answer = GetVariable(contexts.GetVariableContext(fContext), v.scope, v.name,
                             out ? out : &scratch, nullptr, &mark, nullptr);
        // The mark is reduced to a single flag byte, which is also what goes into the cache beside
        // the value.
        flagByte = mark ? kDisabledFlag : 0;
        if (flag) *flag = flagByte;
        break;
    }
    case kFieldRecordType: {
        // A field has no flag to report, so without an out cell there is nothing to read.
        if (!out) return false;
        if (fValueCell) {
            DisposeValue(*fValueCell);
        } else {
            fValueCell = reinterpret_cast<ValueCell*>(NewPtrClear(sizeof(ValueCell)));
            if (!fValueCell) {
                Undefine(*out);
                return false;
            }
            Undefine(*fValueCell);
        }
        Handle table = nullptr, buffer = nullptr;
        int16_t field = 0;
        GetFieldSource(&table, &field, &buffer);
        // Field numbers count from 1. An unresolved table or a number beyond the descriptor's
        // fields gives an undefined cell and false, and nothing is cached.
        if (!table || field < 1 || field > DescriptorFieldCount(table)) {
            Undefine(*out);
            return false;
        }
        // During entry, the values being edited take the place of those in the record buffer,
        // provided the context has them for this table.
        Handle perField = contexts.HasEntryContext(fContext)
                              ? contexts.GetPerFieldEntryValues(fContext, table)
                              : nullptr;
        if (perField) {
            // One 32-bit entry per field: a boolean's value, every other field's text handle.
            uint32_t entry = 0;
            // Field 3 has its entry at offset 8, so the block must hold at least 12 bytes. If it
            // is shorter, the entry stays 0 and reads as false or as an empty text.
            const int32_t offset = (field - 1) * 4;
            if (*perField && GetHandleSize(perField) >= offset + 4)
                std::memcpy(&entry, *perField + offset, sizeof entry);
            Undefine(*out);
            if (GetFieldType(table, field) == FieldType::kBoolean) {
                out->fType = K::kLongint;
                out->uValue.fLongint = int32_t(entry);
            } else {
                // The text handle stays the property of the entry values: it is shared with out
                // and isn't put into the object's own cell, so the next read doesn't free it.
                Handle text = static_cast<Handle>(FromRef32(entry));
                const Size size = text ? GetHandleSize(text) : 0;
                out->fType = K::kText;
                // The size field has 16 bits, so a text of more than 32767 bytes is marked with
                // -1. Take the length from the handle, as the two formatters do.
                out->uValue.fText.fSize = int16_t(size > 32767 ? -1 : size);
                out->uValue.fText.fHandle = text;
            }
        } else {
            const bool keepInline = !contexts.HasEntryContext(fContext);
            // The value is built in the object's own cell, which keeps its handles, and out
            // receives the shallow copy.
            if (FieldValueToCellOfItsKind(table, buffer, field, fValueCell, keepInline))
                CopyValueCell(*fValueCell, *out);
            else
                Undefine(*out);
        }
        // A valid field answers true even if its value couldn't be read and out is undefined.
        answer = true;
        break;
    }
    default:
        return false;
    }
    // Variables and fields both reach this point, so an undefined value is cached as well; for
    // fields the flag byte is 0.
    if (useCache && out) fValueCache.Set(row, out, &flagByte);
    return answer;
}

// Assigns a variable or stores into the current record's buffer, converting where the kinds
// differ. keepStamp has an effect for variables only, and other record types are ignored.
void VFormObject::SetValue(const ValueCell& cell, bool keepStamp) {
    switch (TypeOf(fRecord)) {
    case kActiveObjectRecordType: {
        const VariableName v = VariableOf(fRecord);
        IVariableContext* context = Contexts().GetVariableContext(fContext);
        int32_t before = 0;
        // The stamp is taken before the assignment, because afterwards an earlier outside change
        // couldn't be told from the object's own.
        GetVariable(context, v.scope, v.name, nullptr, nullptr, nullptr, &before);
        AssignVariableInScope(context, v.scope, v.name, &cell, true, false);
        // The stamp moves on only if the object was up to date. With both at 5 and a write that
        // leads to 6, fValueStamp becomes 6. If the variable already stood at 7, fValueStamp stays
        // 5 and HasValueChanged still reports the outside change.
        if (keepStamp && fValueStamp == before) {
            // The object's own write is not an outside change.
            int32_t after = 0;
            GetVariable(context, v.scope, v.name, nullptr, nullptr, nullptr, &after);
            fValueStamp = after;
        }
        break;
    }
    case kFieldRecordType: {
        Handle table = nullptr, buffer = nullptr;
        int16_t field = 0;
        GetFieldSource(&table, &field, &buffer);
        // Without a current record there is no place to write, and the value is dropped silently.
        if (!table || !buffer || field < 1 || field > DescriptorFieldCount(table)) return;
        const FieldType type = GetFieldType(table, field);
        const K kind = ValueKindOfFieldType(type);
        // An alpha field takes strings and texts directly, without the conversion below.
        const bool sameKind =
            cell.fType == kind ||
            (type == FieldType::kAlpha && (cell.fType == K::kString || cell.fType == K::kText));
        if (sameKind) {
            StoreCellInFieldOfSameKind(table, buffer, field, cell, fIntlMgr);
            return;
        }
        ValueCell converted;
        Undefine(converted);
        // The field's present value is loaded first only to give the converted cell the field's
        // kind. The conversion then replaces it, and if either step fails the field keeps its
        // value.
        if (FieldValueToCellOfItsKind(table, buffer, field, &converted, true) &&
            ConvertValueToKind(cell, converted, true))
            StoreCellInFieldOfSameKind(table, buffer, field, converted, fIntlMgr);
        // This cell belongs to the function, unlike those filled by GetValue, so it is freed on
        // success and failure alike.
        DisposeValue(converted);
        break;
    }
    default:
        break;
    }
}

// Like the getters below, this reads through GetValue and doesn't dispose the cell, whose handles
// belong to the object, the variable or the entry values. For a field object the read also frees
// the handles of the previous read.
ValueKind VFormObject::GetValueKind() {
    ValueCell cell;
    Undefine(cell);
    GetValue(&cell, nullptr, true);
    return cell.fType;
}

// Numbers and booleans give their value, with reals rounded. Other kinds, such as texts and dates,
// give 0, which can't be told from a real 0.
int32_t VFormObject::GetValueAsLong() {
    ValueCell cell;
    Undefine(cell);
    GetValue(&cell, nullptr, true);
    switch (cell.fType) {
    case K::kReal: {
        const double x = cell.uValue.fReal;
        return RoundToLong(&x);
    }
    case K::kBoolean:
        return cell.uValue.fBoolean;
    case K::kInteger:
        return cell.uValue.fInteger;
    case K::kLongint:
        return cell.uValue.fLongint;
    case K::kInteger64: {
        const CellInteger64 x = cell.uValue.fInteger64;
        return Int64ToLong(&x);
    }
    default:
        return 0;
    }
}

// Keeps the fraction that GetValueAsLong rounds away; kinds that aren't numeric again give 0.
double VFormObject::GetValueAsReal() {
    ValueCell cell;
    Undefine(cell);
    GetValue(&cell, nullptr, true);
    switch (cell.fType) {
    case K::kReal:
        return cell.uValue.fReal;
    case K::kBoolean:
        return cell.uValue.fBoolean ? 1.0 : 0.0;
    case K::kInteger:
        return cell.uValue.fInteger;
    case K::kLongint:
        return cell.uValue.fLongint;
    case K::kInteger64: {
        const CellInteger64 x = cell.uValue.fInteger64;
        return Int64ToReal(&x);
    }
    default:
        return 0;
    }
}

bool VFormObject::GetValueAsBoolean() {
    // A real is rounded before the test, so one that rounds to 0 counts as false although it isn't
    // zero.
    return GetValueAsLong() != 0;
}

void VFormObject::SetValueFromLong(int32_t value) {
    ValueCell cell;
    Undefine(cell);
    cell.fType = K::kLongint;
    cell.uValue.fLongint = value;
    // The stamp is kept in step, so HasValueChanged doesn't report this write to a variable as an
    // outside change.
    SetValue(cell, true);
}

void VFormObject::SetValueFromBoolean(bool value) {
    SetValueFromLong(value ? 1 : 0);
}

// Compares the source's present stamp with the one last noted. Only inequality counts, so it
// doesn't matter whether stamps rise. With update false the change stays pending and the next call
// reports it again.
bool VFormObject::HasValueChanged(bool update) {
    int32_t stamp = 0;
    switch (TypeOf(fRecord)) {
    case kActiveObjectRecordType: {
        const VariableName v = VariableOf(fRecord);
        if (!GetVariable(Contexts().GetVariableContext(fContext), v.scope, v.name, nullptr, nullptr,
                         nullptr, &stamp))
            stamp = 0;
        break;
    }
    case kFieldRecordType: {
        Handle buffer = nullptr;
        int16_t field = 0;
        GetFieldSource(nullptr, &field, &buffer);
        stamp = int32_t(FieldChangeStamp(buffer, field));
        break;
    }
    default:
        break;
    }
    const bool changed = stamp != fValueStamp;
    // While record loading is blocked the stamp isn't taken over, so the change is still reported
    // once loading is allowed again.
    if (update && !Contexts().IsRecordLoadingBlocked(fContext)) fValueStamp = stamp;
    return changed;
}

// Only variables carry a disabled mark. Fields, subforms and list boxes are never disabled by this
// test, while the remaining record types always are.
bool VFormObject::IsDisabled() {
    switch (TypeOf(fRecord)) {
    case kActiveObjectRecordType: {
        const VariableName v = VariableOf(fRecord);
        uint8_t mark = 0;
        GetVariable(Contexts().GetVariableContext(fContext), v.scope, v.name, nullptr, nullptr,
                    &mark, nullptr);
        return mark != 0;
    }
    case kFieldRecordType:
    case kSubformRecordType:
    case kListBoxRecordType:
        return false;
    default:
        return true;
    }
}

void VFormObject::SetDisabled(bool disabled) {
    // Quietly does nothing for other record types, in line with IsDisabled, which looks up a mark
    // only for active objects.
    if (TypeOf(fRecord) != kActiveObjectRecordType) return;
    const VariableName v = VariableOf(fRecord);
    SetVariable(Contexts().GetVariableContext(fContext), v.scope, v.name, nullptr, disabled);
}

// The text is appended to the sink, not put in place of what it holds. The answer is false for
// values that can't be displayed, but justification is set even then.
bool VFormObject::GetValueAsText(VString* sink, int16_t* justification, bool useCache) {
    ValueCell cell;
    Undefine(cell);
    GetValue(&cell, nullptr, useCache);
    Str255 format;
    format[0] = 0;
    GetFormatText(format);
    const bool answer = FormatValueForDisplay(cell, format, sink, justification, fIntlMgr);
    if (justification) {
        // The object's own setting replaces the one proposed for the value. Without one, a
        // non-Roman system with right-to-left text direction uses the number justification for
        // every kind of value, texts included.
        const int16_t own = GetJustification();
        if (own != 0)
            *justification = own;
        else if (IsApplicationNonRoman() && GetSystemTextDirection() == -1)
            *justification = kNumberJustification;
    }
    return answer;
}

bool VFormObject::GetValueAsEntryText(VString* sink) {
    ValueCell cell;
    Undefine(cell);
    GetValue(&cell, nullptr, true);
    Str255 filter, format;
    filter[0] = 0;
    format[0] = 0;
    // The filter and format matter only for dates, since FormatValueForEntry doesn't look at them
    // for other kinds. A missing block of extended properties gives an empty filter.
    CopyTail(GetExtendedProperties(false), kExtrasFilterOffset, filter);
    const uint8_t type = TypeOf(fRecord);
    if (type == kFieldRecordType)
        CopyTail(reinterpret_cast<Handle>(fRecord), kFieldRecordFixedSize - 1, format);
    else if (type == kActiveObjectRecordType)
        CopyTail(reinterpret_cast<Handle>(fRecord), kActiveObjectRecordFixedSize - 1, format);
    return FormatValueForEntry(cell, filter, format, sink, fIntlMgr);
}

// Builds the text in a 255-character buffer, except for long texts without a format, and appends
// it to the sink. justification and sink may be null. Numbers propose the number justification,
// other kinds 0.
bool VFormObject::FormatValueForDisplay(const ValueCell& cell, ConstStr255Param format,
                                        VString* sink, int16_t* justification, VIntlMgr* manager) {
    const bool hasFormat = format && format[0] > 0;
    if (justification) *justification = 0;
    uint8_t text[256];
    text[0] = 0;
    switch (cell.fType) {
    case K::kStringField:
    case K::kString:
        StringOfCell(cell, text);
        if (hasFormat) {
            // The cut comes before the format is applied, so the characters that the format adds
            // aren't counted in the 80.
            CutTo(text, kFormattedAlphaMax, manager);
            ApplyAlphaDisplayFormat(text, format);
        }
        break;
    case K::kReal: {
        const double x = cell.uValue.fReal;
        RealToText(&x, text);
        // The format gets the number itself as well as its text, so it needn't parse the digits
        // back.
        if (hasFormat) ApplyNumericDisplayFormat(text, format, &x);
        if (justification) *justification = kNumberJustification;
        break;
    }
    case K::kInteger:
    case K::kLongint: {
        const int32_t v = cell.fType == K::kInteger ? cell.uValue.fInteger : cell.uValue.fLongint;
        NumberToPString(v, text);
        const double x = v;
        if (hasFormat) ApplyNumericDisplayFormat(text, format, &x);
        if (justification) *justification = kNumberJustification;
        break;
    }
    case K::kInteger64: {
        const CellInteger64 v = cell.uValue.fInteger64;
        Int64ToText(&v, text);
        const double x = Int64ToReal(&v);
        if (hasFormat) ApplyNumericDisplayFormat(text, format, &x);
        if (justification) *justification = kNumberJustification;
        break;
    }
    case K::kText:
        // An unformatted text goes straight from its handle to the sink, because the 255-character
        // buffer would cut it. A null or empty handle adds nothing and still counts as success.
        if (!hasFormat) {
            Handle h = cell.uValue.fText.fHandle.get();
            if (h && *h) {
                const int32_t size = int32_t(GetHandleSize(h));
                AppendMacBytes(sink, reinterpret_cast<const uint8_t*>(*h), size, manager);
            }
            return true;
        }
        // With a format, the text has to pass through the length-byte buffer, so at most 80 bytes
        // of it are formatted.
        ValueToString255(cell, text);
        CutTo(text, kFormattedAlphaMax, manager);
        ApplyAlphaDisplayFormat(text, format);
        break;
    case K::kDate: {
        DateRecord date{cell.uValue.fDate.fDay, cell.uValue.fDate.fMonth, cell.uValue.fDate.fYear};
        DateToText(date, text, DateCodeOf(format));
        break;
    }
    case K::kTime:
        // The remainder keeps the code between 0 and 7: a printable format of 10 characters gives
        // 2.
        TimeToText(cell.uValue.fTime, text, DateCodeOf(format) % 8);
        break;
    case K::kBoolean: {
        const int16_t p =
            hasFormat ? FindCharInPString(FormatCharacters[kFormatSectionSeparator], format) : 0;
        // The separator splits the format into a text for true and one for false. With the
        // separator at position 4 of 6 characters, as in Yes;No, true copies the 4 - 1 = 3
        // characters before it and false the 6 - 4 = 2 after it. Without a separator the standard
        // words are used.
        if (p > 0) {
            if (cell.uValue.fBoolean) {
                text[0] = uint8_t(p - 1);
                std::memcpy(text + 1, format + 1, text[0]);
            } else {
                text[0] = uint8_t(format[0] - p);
                std::memcpy(text + 1, format + 1 + p, text[0]);
            }
        } else {
            BooleanToText(cell.uValue.fBoolean != 0, text);
        }
        break;
    }
    default:
        // Undefined and other kinds add nothing to the sink.
        return false;
    }
    AppendPString(sink, text, manager);
    return true;
}

// Gives the value in a form meant for editing: numbers without their display format, strings
// uncut, and justification left out. The text is appended, so a sink that should hold only this
// value must be empty beforehand.
bool VFormObject::FormatValueForEntry(const ValueCell& cell, ConstStr255Param filterText,
                                      ConstStr255Param format, VString* sink, VIntlMgr* manager) {
    uint8_t text[256];
    text[0] = 0;
    switch (cell.fType) {
    case K::kStringField:
    case K::kString:
        StringOfCell(cell, text);
        break;
    case K::kText: {
        Handle h = cell.uValue.fText.fHandle.get();
        if (!h) {
            // A null handle empties the sink, whereas a text of length 0 leaves its contents
            // alone.
            if (sink) sink->ClearChars(false);
            return true;
        }
        if (*h)
            AppendMacBytes(sink, reinterpret_cast<const uint8_t*>(*h), int32_t(GetHandleSize(h)),
                           manager);
        return true;
    }
    case K::kReal: {
        const double x = cell.uValue.fReal;
        RealToText(&x, text);
        break;
    }
    case K::kDate: {
        // A null filter or format is replaced by an empty string, so the context's function is
        // given two real strings.
        const Str255 empty = {0};
        const int16_t code = Contexts().EntryFilterDateFormat(filterText ? filterText : empty,
                                                              format ? format : empty);
        DateRecord date{cell.uValue.fDate.fDay, cell.uValue.fDate.fMonth, cell.uValue.fDate.fYear};
        DateToText(date, text, code);
        break;
    }
    case K::kInteger:
        NumberToPString(cell.uValue.fInteger, text);
        break;
    case K::kLongint:
        NumberToPString(cell.uValue.fLongint, text);
        break;
    case K::kTime:
        TimeToText(cell.uValue.fTime, text, kEntryTimeFormat);
        break;
    case K::kInteger64: {
        const CellInteger64 v = cell.uValue.fInteger64;
        Int64ToText(&v, text);
        break;
    }
    default:
        // Booleans arrive here too, as they have no entry text. The sink is emptied, so the caller
        // doesn't go on with old characters after the false answer.
        if (sink) sink->ClearChars(false);
        return false;
    }
    AppendPString(sink, text, manager);
    return true;
}
