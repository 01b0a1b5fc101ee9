#include "forms/execution/ArrayValues.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "forms/execution/ChoiceListStore.h"
#include "forms/execution/EntryFilterCore.h"
#include "forms/objects/VFormObject.h"
#include "language/ArrayCells.h"
#include "language/ArrayElements.h"
#include "language/Integer64.h"
#include "language/LanguageArrays.h"
#include "language/NumberTexts.h"
#include "language/ValueCells.h"
#include "language/ValueConversions.h"
#include "language/VariableTables.h"
#include "shell/helpers/TextComparison.h"
#include "toolbox/core/NumericUtils.h"
#include "toolbox/core/Ref32.h"

namespace {

using K = ValueKind;

// Display formats cut text elements to this many characters before they apply.
constexpr int32_t kFormattedElementMax = 80;
// The selection array's name: the bound name and "_", cut to this many characters.
constexpr int32_t kSelectionNameMax = 35;
// Time formats are numbered 0 to 7.
constexpr int32_t kTimeFormatCount = 8;

// The shared element text (a length byte and up to 255 characters) and the keys typed into a
// list in a row.
struct ArrayValueState {
    uint8_t elementText[256] = {0};
    TypeAheadBuffer typeAhead;
};
ArrayValueState gArrayValues;

void Undefine(ValueCell* cell) {
    std::memset(cell, 0, sizeof *cell);
    cell->fType = K::kUndefined;
}

VFormObject* ObjectOf(FormRecordHandle record) {
    return record && *record ? FromRef32As<VFormObject>((*record)->runtimeObject) : nullptr;
}

bool IsChoiceArrayKind(K kind) {
    switch (kind) {
    case K::kArrayReal:
    case K::kArrayInteger:
    case K::kArrayLongint:
    case K::kArrayDate:
    case K::kArrayText:
    case K::kArrayString:
        return true;
    default:
        return false;
    }
}

// The kinds GetObjectArrayElement reads elements of.
bool IsElementSourceKind(K kind) {
    return IsChoiceArrayKind(kind) || kind == K::kArrayInteger64;
}

// Reads the variable of the name in the record's scope: through the runtime object when the
// record has one (its context's variables), else the running process's.
void ReadNamedVariable(FormRecordHandle record, const uint8_t* name, ValueCell* cell) {
    Undefine(cell);
    const ActiveObjectRecord* active = ActiveObjectRecordOf(record);
    if (!active || name[0] == 0) return;
    const int16_t scope = active->interprocess ? kVariableScopeInterprocess : kVariableScopeProcess;
    (void)GetVariable(nullptr, scope, name, cell);
}

void BoundName(const ActiveObjectRecord& active, Str255 name) {
    name[0] = std::min<uint8_t>(active.variableName[0], kFormRecordNameMax);
    std::memcpy(name + 1, active.variableName + 1, name[0]);
}

// The date (and time) format number a display format gives: none 0, a first character below
// 32 that character, else the format's length.
int32_t FormatNumberOf(const Str255 format) {
    if (format[0] == 0) return 0;
    return format[1] < 32 ? format[1] : format[0];
}

bool Formats(const Str255 format) {
    return format[0] > 0 && !(format[0] == 1 && format[1] == kPlainDisplayFormat);
}

void SetShared(const uint8_t** text, int32_t* length) {
    *text = gArrayValues.elementText + 1;
    *length = gArrayValues.elementText[0];
}

void FormatCharacters(const uint8_t* chars, int32_t n, const Str255 format) {
    n = std::clamp<int32_t>(n, 0, kFormattedElementMax);
    gArrayValues.elementText[0] = uint8_t(n);
    if (n > 0) std::memcpy(gArrayValues.elementText + 1, chars, size_t(n));
    ApplyAlphaDisplayFormat(gArrayValues.elementText, format);
}

void FormatNumberText(const Str255 format, const double* value) {
    if (Formats(format)) ApplyNumericDisplayFormat(gArrayValues.elementText, format, value);
}

// The characters of element i of a text array (none for a missing handle).
void TextElementOf(const ValueCell& array, int32_t i, const uint8_t** chars, int32_t* n) {
    *chars = nullptr;
    *n = 0;
    const uint8_t* e = arraycells::ElementAt(array, i);
    Handle h = arraycells::HandleAt(e + 2);
    if (!h || !*h) return;
    *chars = reinterpret_cast<const uint8_t*>(*h);
    *n = std::clamp<int32_t>(LoadS16Native(e), 0, arraycells::SizeOf(h));
}

} // namespace

bool ReadObjectBoundVariable(FormRecordHandle record, ValueCell* cell) {
    Undefine(cell);
    const ActiveObjectRecord* active = ActiveObjectRecordOf(record);
    if (!active) return false;
    if (VFormObject* object = ObjectOf(record)) {
        if (!object->GetValue(cell, nullptr, false)) Undefine(cell);
    } else {
        Str255 name;
        BoundName(*active, name);
        ReadNamedVariable(record, name, cell);
    }
    return IsChoiceArrayKind(cell->fType);
}

bool ReadObjectSelectionArray(FormRecordHandle record, ValueCell* cell) {
    Undefine(cell);
    const ActiveObjectRecord* active = ActiveObjectRecordOf(record);
    if (!active) return false;
    Str255 name;
    BoundName(*active, name);
    if (name[0] == 0) return false;
    if (name[0] < kSelectionNameMax) name[++name[0]] = '_';
    ReadNamedVariable(record, name, cell);
    return cell->fType == K::kArrayBoolean;
}

bool IsArrayElementSelected(const ValueCell& cell, int32_t n) {
    if (cell.fType != K::kArrayBoolean || n < 0 || n > arraycells::Count(cell)) return true;
    if (!IsSoundArray(cell)) return true;
    Handle h = arraycells::Elements(cell);
    if (n / 8 >= arraycells::SizeOf(h)) return true;
    return ((reinterpret_cast<const uint8_t*>(*h)[n / 8] >> (n % 8)) & 1) != 0;
}

bool CopyElementToSlotZero(ValueCell& cell, int32_t n) {
    if (!IsChoiceArrayKind(cell.fType) || !IsSoundArray(cell)) return false;
    if (n < 1 || n > arraycells::Count(cell)) return false;
    Handle elements = arraycells::Elements(cell);
    const int32_t size = ArrayElementSize(cell.fType, elements);
    uint8_t* zero = arraycells::ElementAt(cell, 0);
    const uint8_t* from = arraycells::ElementAt(cell, n);
    if (cell.fType != K::kArrayText) {
        std::memmove(zero, from, size_t(size));
        return true;
    }
    // Element 0 gets its own copy of the text, so that the two never share a handle.
    Handle source = arraycells::HandleAt(from + 2);
    Handle copy = nullptr;
    if (source && *source) {
        copy = NewHandle(GetHandleSize(source));
        if (!copy) return false;
        // The new handle may have moved the elements.
        std::memcpy(*copy, *source, size_t(GetHandleSize(source)));
        zero = arraycells::ElementAt(cell, 0);
        from = arraycells::ElementAt(cell, n);
    }
    if (Handle old = arraycells::HandleAt(zero + 2)) DisposeHandle(old);
    Store16Native(zero, copy ? LoadU16Native(from) : uint16_t(0));
    Store32Native(zero + 2, ToRef32(copy));
    return true;
}

void GetObjectDisplayFormat(FormRecordHandle record, Str255 out) {
    out[0] = 0;
    const ActiveObjectRecord* active = ActiveObjectRecordOf(record);
    if (!active) return;
    const int32_t room =
        int32_t(GetHandleSize(reinterpret_cast<Handle>(record))) - kActiveObjectRecordFixedSize;
    const int32_t n = std::min<int32_t>(active->displayFormat[0], room);
    out[0] = uint8_t(std::max<int32_t>(n, 0));
    std::memcpy(out + 1, active->displayFormat + 1, out[0]);
}

bool UsesDisplayFormat(FormRecordHandle record) {
    Str255 format;
    GetObjectDisplayFormat(record, format);
    return !(format[0] == 1 && format[1] == kPlainDisplayFormat);
}

bool GetObjectArrayElement(FormRecordHandle record, int32_t n, ValueCell* work,
                           const ValueCell& source, const uint8_t** text, int32_t* length,
                           int32_t* reference) {
    *reference = 0;
    *text = gArrayValues.elementText + 1;
    *length = 0;
    gArrayValues.elementText[0] = 0;
    Undefine(work);
    if (n < 0 || !IsElementSourceKind(source.fType) || !IsSoundArray(source)) return false;
    if (n > arraycells::Count(source) || !ArrayHoldsIndex(source, n)) return false;
    Str255 format;
    GetObjectDisplayFormat(record, format);
    // The element shares the array's handles: a text stays the array's.
    GetArrayElement(source, n, -1, false, work);
    switch (work->fType) {
    case K::kReal: {
        const double value = work->uValue.fReal;
        RealToText(&value, gArrayValues.elementText);
        FormatNumberText(format, &value);
        break;
    }
    case K::kLongint: {
        const double value = work->uValue.fLongint;
        NumberToPString(work->uValue.fLongint, gArrayValues.elementText);
        FormatNumberText(format, &value);
        break;
    }
    case K::kInteger64: {
        const double value = double(Int64Value(work->uValue.fInteger64));
        Int64ToText(&work->uValue.fInteger64, gArrayValues.elementText);
        FormatNumberText(format, &value);
        break;
    }
    case K::kText: {
        const uint8_t* chars = nullptr;
        int32_t count = 0;
        TextElementOf(source, n, &chars, &count);
        if (!Formats(format)) {
            *text = chars ? chars : gArrayValues.elementText + 1;
            *length = chars ? count : 0;
            return true;
        }
        FormatCharacters(chars, count, format);
        break;
    }
    case K::kString: {
        const uint8_t* s = work->uValue.fString.fString;
        if (!Formats(format)) {
            *text = s + 1;
            *length = s[0];
            return true;
        }
        FormatCharacters(s + 1, s[0], format);
        break;
    }
    case K::kDate: {
        const CellDate& d = work->uValue.fDate;
        DateToText(DateRecord{d.fDay, d.fMonth, d.fYear}, gArrayValues.elementText,
                   FormatNumberOf(format));
        break;
    }
    case K::kTime: {
        const int32_t code = (format[0] == 0 ? 0 : FormatNumberOf(format)) % kTimeFormatCount;
        TimeToText(work->uValue.fTime, gArrayValues.elementText, code);
        break;
    }
    case K::kBoolean:
        break;
    default:
        return false;
    }
    SetShared(text, length);
    return true;
}

void TypeAheadBuffer::AddKey(uint8_t character, uint32_t when) {
    if (when - fLastKey > kPauseTicks) fText[0] = 0;
    fLastKey = when;
    if (fText[0] < kCapacity) fText[++fText[0]] = character;
}

void TypeAheadBuffer::Clear() {
    fText[0] = 0;
    fLastKey = 0;
}

TypeAheadBuffer& SharedTypeAheadBuffer() {
    return gArrayValues.typeAhead;
}

int32_t FindElementByTypedText(FormRecordHandle record, const ValueCell& source,
                               const TypeAheadBuffer& buffer) {
    if (IsHierListReference(source)) return 0;
    if (!IsElementSourceKind(source.fType) || !IsSoundArray(source)) return 0;
    const uint8_t* typed = buffer.Text();
    int32_t best = 0;
    uint8_t bestText[256] = {0};
    ValueCell work;
    const int32_t count = arraycells::Count(source);
    for (int32_t i = 1; i <= count; ++i) {
        const uint8_t* text = nullptr;
        int32_t length = 0, reference = 0;
        if (!GetObjectArrayElement(record, i, &work, source, &text, &length, &reference)) continue;
        const int16_t n = int16_t(std::clamp<int32_t>(length, 0, 255));
        // An element equal to the typed text counts as following it.
        if (CompareTextsWithSortOrder(text, typed + 1, n, typed[0], kCompareModeLanguage) ==
            kCompareSmaller)
            continue;
        if (best != 0 && CompareTextsWithSortOrder(text, bestText + 1, n, bestText[0],
                                                   kCompareModeLanguage) != kCompareSmaller)
            continue;
        best = i;
        bestText[0] = uint8_t(n);
        std::memcpy(bestText + 1, text, size_t(n));
    }
    return best;
}

void ExtractEnteredCharacters(const uint8_t* text, int32_t length, Str255 out, Handle filter) {
    out[0] = 0;
    if (!text || length <= 0) return;
    if (GetEntryFilterState(filter) != EntryFilterState::kWithTemplate) {
        out[0] = uint8_t(std::min<int32_t>(length, 255));
        std::memcpy(out + 1, text, out[0]);
        return;
    }
    Handle scratch = NewHandle(length);
    if (!scratch) return;
    const int32_t n =
        EntryFilterEnteredText(text, length, reinterpret_cast<uint8_t*>(*scratch), filter);
    out[0] = uint8_t(std::clamp<int32_t>(n, 0, 255));
    std::memcpy(out + 1, *scratch, out[0]);
    DisposeHandle(scratch);
}

void StoreTypedTextInArray(const uint8_t* text, int32_t length, FormRecordHandle record,
                           Handle filter) {
    ValueCell shared;
    if (!ReadObjectBoundVariable(record, &shared) || !IsSoundArray(shared)) return;
    // A copy of its own is changed and stored back; the variable's value stays as it is until
    // then.
    ValueCell array;
    Undefine(&array);
    DuplicateValue(shared, array);
    if (array.fType != shared.fType) return;
    Str255 typed;
    ExtractEnteredCharacters(text, length, typed, filter);
    uint8_t& modified = RecordAs<ActiveObjectRecord>(record)->modified;
    uint8_t* zero = arraycells::ElementAt(array, 0);
    auto overwrite = [&](const void* bytes, size_t size) {
        if (!modified && std::memcmp(zero, bytes, size) != 0) modified = 1;
        std::memcpy(zero, bytes, size);
    };
    bool stored = true;
    switch (array.fType) {
    case K::kArrayReal:
    case K::kArrayInteger:
    case K::kArrayLongint: {
        double value = 0;
        TextToReal(typed, &value);
        if (array.fType == K::kArrayReal) {
            uint8_t bytes[8];
            std::memcpy(bytes, &value, 8);
            overwrite(bytes, 8);
        } else if (array.fType == K::kArrayInteger) {
            uint8_t bytes[2];
            Store16Native(bytes, uint16_t(RoundToLong(&value)));
            overwrite(bytes, 2);
        } else {
            uint8_t bytes[4];
            Store32Native(bytes, uint32_t(RoundToLong(&value)));
            overwrite(bytes, 4);
        }
        break;
    }
    case K::kArrayDate: {
        // The typed text itself, unfiltered; a text past 255 characters is held to 255.
        Str255 raw;
        raw[0] = uint8_t(std::clamp<int32_t>(text ? length : 0, 0, 255));
        if (raw[0] > 0) std::memcpy(raw + 1, text, raw[0]);
        DateRecord date{0, 0, 0};
        TextToDate(raw, &date);
        uint8_t bytes[6];
        Store16Native(bytes, uint16_t(date.day));
        Store16Native(bytes + 2, uint16_t(date.month));
        Store16Native(bytes + 4, uint16_t(date.year));
        overwrite(bytes, 6);
        break;
    }
    case K::kArrayText: {
        Handle fresh = NewHandle(typed[0]);
        if (!fresh) {
            stored = false;
            break;
        }
        std::memcpy(*fresh, typed + 1, typed[0]);
        zero = arraycells::ElementAt(array, 0);
        Handle old = arraycells::HandleAt(zero + 2);
        if (old) {
            const int32_t oldLength =
                std::clamp<int32_t>(LoadS16Native(zero), 0, arraycells::SizeOf(old));
            if (oldLength != typed[0] ||
                (oldLength > 0 && std::memcmp(*old, typed + 1, size_t(oldLength)) != 0))
                modified = 1;
            DisposeHandle(old);
        } else {
            modified = typed[0] > 0 ? 1 : 0;
        }
        Store16Native(zero, uint16_t(typed[0]));
        Store32Native(zero + 2, ToRef32(fresh));
        break;
    }
    case K::kArrayString: {
        const int32_t width = arraycells::Width(arraycells::Elements(array));
        std::vector<uint8_t> element(size_t(std::max<int32_t>(width, 1)), 0);
        element[0] = uint8_t(std::min<int32_t>(typed[0], width - 1));
        std::memcpy(element.data() + 1, typed + 1, element[0]);
        if (!modified && std::memcmp(zero, element.data(), size_t(element[0]) + 1) != 0)
            modified = 1;
        std::memcpy(zero, element.data(), element.size());
        break;
    }
    default:
        stored = false;
        break;
    }
    if (stored) {
        if (VFormObject* object = ObjectOf(record)) {
            object->SetValue(array, false);
            object->InvalidateIfVisible(false);
        } else {
            const ActiveObjectRecord* active = ActiveObjectRecordOf(record);
            Str255 name;
            BoundName(*active, name);
            (void)AssignVariableInScope(
                nullptr, active->interprocess ? kVariableScopeInterprocess : kVariableScopeProcess,
                name, &array, true, false);
        }
    }
    DisposeValue(array);
}
