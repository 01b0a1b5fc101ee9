/*
 * Reads and writes the values that a command's parameters name, and keeps two pieces of state
 * beside them: the text-array result and the animated cursor list. A raw record is decoded into a
 * ParsedParameter, whose kind then picks the route: the current record's buffer for a field, a
 * cell of the running method for a method parameter, or a lookup by name and scope for a variable.
 * Ownership of handles differs by route, so the functions that store a handle settle on each exit
 * who releases it. The text-array result needs a successful ResizeTextArrayResult before
 * AppendTextArrayResult, which writes to the variable recorded there. The window functions walk
 * the window list from the front for the current process.
 */
#include "language/ParameterAccess.h"

#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDCursors.h>
#include <kzmac/Resources.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "access/RecordBuffers.h"
#include "language/ArrayElements.h"
#include "language/FieldValues.h"
#include "language/LanguageArrays.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/ReferenceRecord.h"
#include "language/RuntimeErrors.h"
#include "language/ValueCells.h"
#include "language/VariableRefs.h"
#include "language/VariableTables.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/windows/WindowTable.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace {

using K = ValueKind;

// The scratch cells of a run without a process record.
struct ParameterCellHomes {
    ValueCell first{};
    ValueCell second{};
};
ParameterCellHomes gCellHomes;

// Parameter n as it names a place; nothing past the count or for a record that names none.
std::optional<ParsedParameter> ParameterAt(const CommandParameters& call, int16_t n) {
    if (n < 1 || n > call.count || !call.parameters) return std::nullopt;
    const ParsedParameter p = ReadParameterRecord(call.parameters[n - 1]);
    if (p.kind == 0) return std::nullopt;
    return p;
}

bool IsVariable(const ParsedParameter& p) {
    return p.kind == kParameterVariable;
}

// Method parameter cell n, or null past the count.
ValueCell* MethodParameter(int16_t number) {
    // The number is widened before abs, so that -32768 has a positive counterpart. Only the
    // magnitude counts: both 3 and -3 give cells[2].
    const int32_t n = std::abs(int32_t{number});
    if (n < 1 || n > gMethodParameters.count || !gMethodParameters.cells) return nullptr;
    return &gMethodParameters.cells[n - 1];
}

VariableRef RefOf(const ParsedParameter& p) {
    return MakeVariableRef(p.name, p.element, p.scope, p.frame);
}

// Overwrites the cell without releasing what it held. A handle in it must have been disposed
// already or belong to someone else.
void Undefine(ValueCell& cell) {
    cell = ValueCell{};
    cell.fType = K::kUndefined;
}

// Limits the value before the cast, because converting a double outside the int32_t range is
// undefined in C++. -2.7 gives -2, 3e9 gives INT32_MAX and NaN gives 0.
int32_t TruncToLong(double x) {
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0) return INT32_MAX;
    if (x <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(x);
}

// Stores the text-array result back into the variable it belongs to.
void StoreTextArrayResult() {
    // The owner is looked up again by name and scope on each store, so no pointer to the variable
    // has to stay valid between two appends.
    VariableRef ref = MakeVariableRef(gTextArrayResultOwner.name, gTextArrayResultOwner.element,
                                      gTextArrayResultOwner.scope);
    SetVariableThroughRef(ref, ParameterCell());
}

// A field parameter resolved: its descriptor, the current record's buffer and its number (0
// when it names no field that can be read).
struct ResolvedField {
    Handle descriptor = nullptr;
    Handle buffer = nullptr;
    int16_t field = 0;
};
ResolvedField Resolve(const CommandParameters& call, const ParsedParameter& p) {
    ResolvedField r;
    r.field =
        ResolveFieldReference(call.database, p.field, &r.descriptor, &r.buffer, call.tableContext);
    // A failed lookup also clears any descriptor or buffer it filled in, so callers need to test
    // only field == 0.
    if (r.field <= 0) r = ResolvedField{};
    return r;
}

// The field type that holds values of the kind (kUndefined for none).
FieldType FieldTypeForKind(ValueKind kind) {
    if (kind == K::kPicture) return FieldType::kPicture;
    if (kind == K::kBlob) return FieldType::kBlob;
    return FieldType::kUndefined;
}

// The handle the field's value holds in the record buffer (the buffer's own), or null.
Handle FieldHandle(const ResolvedField& f) {
    // The value block is a 16-bit size followed, at byte 2, by the 32-bit reference to the handle.
    // StoreFieldHandle builds the same layout. The handle returned is not a copy, so the caller
    // must not dispose it.
    uint8_t block[kFieldValueBlockSize] = {};
    GetFieldValue(f.descriptor, f.buffer, f.field, block);
    return FromRef32As<std::remove_pointer_t<Handle>>(LoadU32Native(block + 2));
}

// The buffer takes the handle (its previous one is disposed).
void StoreFieldHandle(const ResolvedField& f, Handle handle) {
    uint8_t block[kFieldValueBlockSize] = {};
    const Size size = handle ? GetHandleSize(handle) : 0;
    // The size word is signed 16-bit, and a larger size is written as -1: a handle of 40000 bytes
    // stores -1, one of 500 bytes stores 500. A null handle stores size 0 and a null reference.
    Store16Native(block, static_cast<uint16_t>(size > 32767 ? -1 : size));
    Store32Native(block + 2, ToRef32(handle));
    SetFieldValue(f.descriptor, f.buffer, f.field, block);
}

// Replaces what the destination holds by the cell: the old value is released unless it is the
// very handle being stored.
void ReplaceHolding(ValueCell& destination, const ValueCell& made) {
    // The kind is tested first because the handle member of the union means something here only
    // for a picture or a BLOB. Without the comparison, storing a handle back into the cell that
    // already holds it would free it and leave the cell pointing at released memory.
    const bool same =
        (destination.fType == K::kPicture || destination.fType == K::kBlob) &&
        destination.uValue.fPicture.fHandle.get() == made.uValue.fPicture.fHandle.get();
    if (!same) DisposeValue(destination);
    destination = made;
}

// Folds a negative count and one past the limit into -1, so callers test a single sign. The count
// stays 64-bit until then, and only a value within the limit is narrowed to Size.
int64_t BytesOr(int64_t bytes) {
    return bytes < 0 || bytes > kArrayBytesLimit ? -1 : bytes;
}

} // namespace

ParsedParameter ReadParameterRecord(const void* record) {
    ParsedParameter p;
    const auto* bytes = static_cast<const uint8_t*>(record);
    if (!bytes || bytes[1] != 1) return p; // a value cell's flag byte is 0
    if (bytes[0] == kParameterMethod) {
        p.kind = kParameterMethod;
        p.number = LoadS16BE(bytes + kTokenNumberAt);
        return p;
    }
    ReferenceRecord r;
    std::memcpy(&r, bytes, sizeof r);
    if (r.kind == kReferenceVariable) {
        p.kind = kParameterVariable;
        // Copies the length byte along with the characters, hence the + 1: a name of 5 characters
        // takes 6 bytes. No frame is read from the record, so p.frame stays 0.
        std::memcpy(p.name, r.target, std::min<size_t>(r.target[0], kMaxTokenName) + 1);
        p.element = r.element;
        p.scope = r.scope;
    } else if (r.kind == kReferenceField) {
        const FieldTarget f = ReferenceField(r);
        p.kind = kParameterField;
        p.element = r.element;
        p.field.fField = f.field;
        p.field.fTable = f.table;
        // The clamp keeps the loop below inside the path arrays, whatever length the record
        // claims.
        p.field.fDepth = std::clamp<int16_t>(f.pathLength, 0, kMaxFieldPath);
        for (int32_t i = 0; i < p.field.fDepth; ++i)
            p.field.fPath[i] = f.path[i];
    }
    return p;
}

// The inverse of ReadParameterRecord for the three kinds it recognises. The frame of a variable is
// not written, so it does not survive the round trip.
void MakeParameterRecord(const ParsedParameter& parameter, uint8_t record[kParameterRecordSize]) {
    std::memset(record, 0, kParameterRecordSize);
    if (parameter.kind == kParameterMethod) {
        MethodToken token;
        MakeNumberToken(token, kTokenParameter, parameter.number);
        std::memcpy(record, token.bytes, kParameterRecordSize);
        // ReadParameterRecord rejects a record whose second byte is not 1, so the mark is set
        // after the token has been copied over it.
        record[1] = 1;
        return;
    }
    ReferenceRecord r;
    if (parameter.kind == kParameterField) {
        FieldTarget f;
        f.field = parameter.field.fField;
        f.table = parameter.field.fTable;
        f.pathLength = std::clamp<int16_t>(parameter.field.fDepth, 0, kMaxFieldPath);
        for (int32_t i = 0; i < f.pathLength; ++i)
            f.path[i] = parameter.field.fPath[i];
        SetReferenceField(&r, f);
    } else if (parameter.kind == kParameterVariable) {
        r.kind = kReferenceVariable;
        std::memcpy(r.target, parameter.name,
                    std::min<size_t>(parameter.name[0], kMaxTokenName) + 1);
        r.scope = parameter.scope;
    }
    r.element = parameter.element;
    r.flag = 1;
    std::memcpy(record, &r, sizeof r);
}

// Keeps the pointer, not a copy: the cells must outlive their use, and a call with null ends
// access to them. Null cells force the count to 0, and a negative count becomes 0 too.
void SetCurrentMethodParameters(ValueCell* cells, int16_t count) {
    gMethodParameters.cells = cells;
    gMethodParameters.count = cells ? std::max<int16_t>(count, 0) : 0;
}

// The reference depends on which process record is current at the time of the call. One kept
// across a change of process still names the earlier process's cell.
ValueCell& ParameterCell() {
    return gCurrentProcessRecord ? gCurrentProcessRecord->resultCell : gCellHomes.first;
}

ValueCell& SecondParameterCell() {
    return gCurrentProcessRecord ? gCurrentProcessRecord->secondResultCell : gCellHomes.second;
}

bool GetParamVariable(const CommandParameters& call, int16_t n, ParsedParameter* out) {
    // A number outside the list fails without an error, while a parameter that exists but is no
    // variable raises one. ParameterAt answers nothing in both cases, so the range has to be
    // tested here first.
    if (n < 1 || n > call.count || !call.parameters) return false;
    const std::optional<ParsedParameter> p = ParameterAt(call, n);
    if (!p || !IsVariable(*p)) {
        RaiseRuntimeErrorAtLine(kErrorNotAVariable);
        return false;
    }
    VariableRef ref = RefOf(*p);
    gVariableRefState = {ref.scope, ref.element, -1};
    GetVariableByRefCore(ref, &SecondParameterCell(), ref.frame);
    if (out) *out = *p;
    return true;
}

bool GetParamVariableLong(const CommandParameters& call, int16_t n, int32_t* out) {
    ParsedParameter p;
    if (!GetParamVariable(call, n, &p)) return false;
    ValueCell& cell = SecondParameterCell();
    bool numeric = true;
    int32_t value = 0;
    // The number is taken out before the cell may be released below. A whole variable's cell is
    // left alone. *out is written only for a numeric kind, so on false the caller's value is
    // unchanged.
    switch (cell.fType) {
    case K::kReal:
        value = TruncToLong(cell.uValue.fReal);
        break;
    case K::kLongint:
    case K::kTime:
        value = cell.uValue.fLongint;
        break;
    default:
        numeric = false;
        break;
    }
    // An element read is a copy of its own.
    if (p.element != -1 && !IsArrayKind(cell.fType)) DisposeValue(cell);
    if (numeric && out) *out = value;
    return numeric;
}

ValueKind GetParamValueType(const CommandParameters& call, int16_t n) {
    const std::optional<ParsedParameter> p = ParameterAt(call, n);
    if (!p) return K::kUndefined;
    if (p->kind == kParameterField) {
        // Only the descriptor is requested: the type belongs to the field's definition, so the
        // current record's buffer is not needed.
        Handle descriptor = nullptr;
        const int16_t field =
            ResolveFieldDescriptor(call.database, p->field, &descriptor, call.tableContext);
        return field > 0 ? ValueKindOfFieldType(GetFieldType(descriptor, field)) : K::kUndefined;
    }
    if (p->kind == kParameterMethod) {
        const ValueCell* cell = MethodParameter(p->number);
        return cell ? cell->fType : K::kUndefined;
    }
    VariableRef ref = RefOf(*p);
    ValueCell value{};
    GetVariableThroughRef(ref, &value);
    // The kind is saved before the release, since the cell may not be read afterwards.
    const K kind = value.fType;
    ReleaseRefValue(ref, &value);
    return kind;
}

void SetParamLong(const CommandParameters& call, int16_t n, int32_t value) {
    const std::optional<ParsedParameter> p = ParameterAt(call, n);
    if (!p || p->kind == kParameterField) return;
    if (p->kind == kParameterMethod) {
        ValueCell* cell = MethodParameter(p->number);
        if (!cell) return;
        // Writing 7 leaves a long cell a long 7, while a cell of another kind, such as a text, is
        // released and becomes the real 7.0.
        if (cell->fType == K::kLongint) {
            cell->uValue.fLongint = value;
            return;
        }
        // The release has to come before the kind changes, because the kind tells which member of
        // the union is in use.
        DisposeValue(*cell);
        cell->fType = K::kReal;
        cell->fFiller = 0;
        cell->uValue.fReal = value;
        return;
    }
    VariableRef ref = RefOf(*p);
    SetLongThroughRef(ref, value);
}

void SetParamBoolean(const CommandParameters& call, int16_t n, bool value) {
    const std::optional<ParsedParameter> p = ParameterAt(call, n);
    if (!p || p->kind == kParameterField) return;
    if (p->kind == kParameterMethod) {
        ValueCell* cell = MethodParameter(p->number);
        if (!cell) return;
        // Released first, since Undefine would drop a handle without freeing it.
        DisposeValue(*cell);
        Undefine(*cell);
        cell->fType = K::kBoolean;
        cell->uValue.fBoolean = value ? 1 : 0;
        return;
    }
    VariableRef ref = RefOf(*p);
    SetBooleanThroughRef(ref, value);
}

// The handle returned remains with its holder: the record buffer for a field, otherwise the value
// that was read. A null answer covers a missing parameter, a value of another kind and an empty
// value alike, and no error is raised here.
Handle GetParamPictureOrBlob(const CommandParameters& call, int16_t n, ValueKind kind,
                             ValueCell* cell) {
    const std::optional<ParsedParameter> p = ParameterAt(call, n);
    if (!p || !cell) return nullptr;
    if (p->kind == kParameterField) {
        const ResolvedField f = Resolve(call, *p);
        if (f.field == 0 || GetFieldType(f.descriptor, f.field) != FieldTypeForKind(kind))
            return nullptr;
        return FieldHandle(f);
    }
    // A field has returned before this point, so for a field `cell` keeps whatever the caller had
    // in it.
    Undefine(*cell);
    if (p->kind == kParameterMethod) {
        if (const ValueCell* m = MethodParameter(p->number)) CopyValueCell(*m, *cell);
    } else {
        GetVariableValueByName(p->scope, p->name, cell);
        if (p->element != -1) {
            const K array = kind == K::kPicture ? K::kArrayPicture : K::kArrayBlob;
            // For an array of the wanted kind, `cell` goes on holding the whole array and only the
            // element's handle is returned. With kind picture and element 3 of a picture array,
            // the caller gets the handle of element 3 and a cell of kind kArrayPicture.
            if (cell->fType == array) {
                ValueCell element{};
                GetArrayElement(*cell, p->element, -1, false, &element);
                return element.uValue.fPicture.fHandle.get();
            }
            // `cell` is both the source and the destination of the element read, so the source is
            // first set aside in a second cell.
            ValueCell whole = *cell;
            GetArrayElement(whole, p->element, -1, false, cell);
        }
    }
    return cell->fType == kind ? cell->uValue.fPicture.fHandle.get() : nullptr;
}

// Takes over the handle on every path: it is either stored or disposed. The caller must not
// dispose it afterwards, nor count on it still being valid.
void SetParamPictureOrBlob(const CommandParameters& call, int16_t n, Handle handle,
                           ValueKind kind) {
    const std::optional<ParsedParameter> p = ParameterAt(call, n);
    if (!p) {
        if (handle) DisposeHandleChecked(handle);
        return;
    }
    if (p->kind == kParameterField) {
        const ResolvedField f = Resolve(call, *p);
        if (f.field != 0 && GetFieldType(f.descriptor, f.field) == FieldTypeForKind(kind)) {
            StoreFieldHandle(f, handle);
            return;
        }
        if (handle) DisposeHandleChecked(handle);
        RaiseRuntimeErrorAtLine(kErrorCannotTakeHandle);
        return;
    }
    ValueCell made{};
    made.fType = kind;
    made.uValue.fPicture.fHandle = handle;
    made.uValue.fPicture.fSize = handle ? GetHandleSize(handle) : 0;
    if (p->kind == kParameterMethod) {
        ValueCell* m = MethodParameter(p->number);
        if (!m) {
            if (handle) DisposeHandleChecked(handle);
            return;
        }
        DisposeValue(*m);
        *m = made;
        return;
    }
    ValueCell current{};
    GetVariableValueByName(p->scope, p->name, &current);
    // The flag is global and describes the lookup just made, so it is copied before other variable
    // calls are made.
    const bool declared = gLastVariableDeclared != 0;
    const K array = kind == K::kPicture ? K::kArrayPicture : K::kArrayBlob;
    if (p->element != -1 && current.fType == array) {
        // The index is tested before the store, so that an element outside the array raises its
        // own error and leaves the variable as it was.
        if (!ArrayHoldsIndex(current, p->element)) {
            if (handle) DisposeHandleChecked(handle);
            RaiseRuntimeErrorAtLine(kErrorIndexOutOfRange);
            return;
        }
        // The element holds a copy: the given handle goes once it is stored.
        if (SetArrayElementAt(current, p->element, -1, made))
            SetVariableValueByName(p->scope, p->name, &current);
        if (handle) DisposeHandleChecked(handle);
        return;
    }
    // An undeclared variable may change kind, so a text there is replaced by the picture. A
    // declared one accepts the handle only if it already holds that kind or nothing; a declared
    // text variable keeps its value and the error is raised.
    if (!declared || current.fType == kind || current.fType == K::kUndefined) {
        DisposeValue(current);
        SetVariableValueByName(p->scope, p->name, &made);
        return;
    }
    if (handle) DisposeHandleChecked(handle);
    RaiseRuntimeErrorAtLine(kErrorCannotTakeHandle);
}

// Builds the new array completely before touching the variable, so a failure on the way leaves the
// variable's old value in place. An error that is already set, a missing parameter or one that is
// not a variable ends the call without a further error.
void ResizeTextArrayResult(const CommandParameters& call, int16_t n, int32_t size) {
    const std::optional<ParsedParameter> p = ParameterAt(call, n);
    if (!p || !IsVariable(*p) || gLanguageRuntimeError != 0) return;
    // The result is a whole variable: an element could not share the result's elements.
    if (p->element != -1) {
        RaiseRuntimeErrorAtLine(kErrorNotAnArray);
        return;
    }
    VariableRef ref = RefOf(*p);
    ValueCell& cell = ParameterCell();
    // The cell is emptied without a release because its elements are shared with the variable that
    // owns the result; disposing them here would free that variable's array.
    Undefine(cell);
    GetVariableThroughRef(ref, &cell);
    const bool fixed = cell.fType == K::kArrayString && IsSoundArray(cell);
    // The width is read from the array's own data, so this relies on the IsSoundArray test just
    // made. Other arrays have no width and pass 0.
    const int32_t width =
        fixed ? ArrayElementSize(K::kArrayString, cell.uValue.fArray.fData.get()) : 0;
    const int64_t bytes =
        size < 0 ? -1
                 : BytesOr(ArrayBytesFor(fixed ? K::kArrayString : K::kArrayText, size, width));
    if (bytes < 0) {
        gLastError = memFullErr;
        ReleaseRefValue(ref, &cell);
        return;
    }
    Handle h = NewHandleChecked(static_cast<Size>(bytes));
    if (!h) {
        ReleaseRefValue(ref, &cell);
        return;
    }
    // A new handle has undefined contents; clearing it keeps leftover heap bytes from being taken
    // for elements.
    std::memset(*h, 0, static_cast<size_t>(bytes));
    // The clearing also wiped the width, which a fixed-width array keeps in the first two bytes of
    // its data.
    if (fixed) Store16Native(reinterpret_cast<uint8_t*>(*h), static_cast<uint16_t>(width));
    // The old value (which the whole-variable read shares) goes once the new one is stored.
    ValueCell old = cell;
    cell = ValueCell{};
    cell.fType = fixed ? K::kArrayString : K::kArrayText;
    cell.uValue.fArray.fNbElements = size;
    cell.uValue.fArray.fData = h;
    // If the variable refuses the new array, that array is freed and the cell takes the old value
    // back. The old value must therefore not be disposed before this call.
    if (!SetVariable(nullptr, ref.scope, ref.name, &cell)) {
        DisposeValue(cell);
        cell = old;
        return;
    }
    DisposeValue(old);
    // The owner is recorded only once the array is stored. AppendTextArrayResult takes its target
    // from here and not from a parameter.
    std::memcpy(gTextArrayResultOwner.name, ref.name, sizeof gTextArrayResultOwner.name);
    gTextArrayResultOwner.element = ref.element;
    gTextArrayResultOwner.scope = ref.scope;
}

bool AppendTextArrayResult(ConstStr255Param text) {
    // Tests both error states, so after a failed resize that set one of them, a command may go on
    // calling this in a loop without changing the array.
    if (gLastError != noErr || gLanguageRuntimeError != 0) return false;
    if (!AppendTextArrayElement(ParameterCell(), text)) return false;
    StoreTextArrayResult();
    return true;
}

// The answer is inverted compared with the other functions: true means failure. It is also true
// for a missing parameter or one that is not a variable, where no error is raised here.
bool ResizeNumberArrayParam(const CommandParameters& call, int16_t n, int32_t size,
                            ValueCell* cell) {
    const std::optional<ParsedParameter> p = ParameterAt(call, n);
    if (!p || !cell || !IsVariable(*p) || gLanguageRuntimeError != 0) return true;
    if (p->element != -1) {
        RaiseRuntimeErrorAtLine(kErrorNotAnArray);
        return true;
    }
    VariableRef ref = RefOf(*p);
    Undefine(*cell);
    GetVariableThroughRef(ref, cell);
    // An integer array resized to 10 stays an integer array, while a text array or a plain number
    // gives way to a real array of 10.
    const K kind = cell->fType == K::kArrayLongint || cell->fType == K::kArrayInteger
                       ? cell->fType
                       : K::kArrayReal;
    const int64_t bytes = size < 0 ? -1 : BytesOr(ArrayBytesFor(kind, size, 0));
    if (bytes < 0) {
        gLastError = memFullErr;
        ReleaseRefValue(ref, cell);
        return true;
    }
    Handle h = NewHandleChecked(static_cast<Size>(bytes));
    if (!h) {
        ReleaseRefValue(ref, cell);
        return true;
    }
    std::memset(*h, 0, static_cast<size_t>(bytes));
    ValueCell old = *cell;
    *cell = ValueCell{};
    cell->fType = kind;
    cell->uValue.fArray.fNbElements = size;
    cell->uValue.fArray.fData = h;
    // As in ResizeTextArrayResult, the old array is kept until the store succeeds, so on failure
    // the caller's cell gets it back.
    if (!SetVariable(nullptr, ref.scope, ref.name, cell)) {
        DisposeValue(*cell);
        *cell = old;
        return true;
    }
    DisposeValue(old);
    return false;
}

void StoreTextInResultCell(const CommandParameters& call, Handle text) {
    ValueCell* result = call.result;
    if (!result) return;
    const Size size = text && *text ? GetHandleSize(text) : 0;
    if (result->fType == K::kString) {
        // The capacity comes from the cell and is limited to what a length byte can express.
        const int16_t capacity = std::clamp<int16_t>(result->uValue.fString.fSize, 0, 255);
        Str255 s;
        // Two limits apply in turn. With a capacity of 20 and a text of 100 bytes, the string is
        // first cut to kStringFieldMax - 1 bytes and then to at most 20, so no more than 21 bytes
        // with the length byte reach the cell.
        s[0] = static_cast<uint8_t>(std::min<Size>(size, kStringFieldMax - 1));
        if (s[0] > 0) std::memcpy(s + 1, *text, s[0]);
        if (s[0] > capacity) TruncatePStringSafely(s, capacity);
        std::memcpy(result->uValue.fString.fString, s, static_cast<size_t>(s[0]) + 1);
        return;
    }
    DisposeValue(*result);
    *result = ValueCell{};
    result->fType = K::kText;
    Handle copy = NewHandleChecked(size);
    if (copy && size > 0) std::memcpy(*copy, *text, static_cast<size_t>(size));
    // A text longer than 32767 bytes is marked with size -1, and its real length is that of the
    // handle. If the copy failed, size 0 goes with the null handle.
    result->uValue.fText.fSize = copy ? static_cast<int16_t>(size > 32767 ? -1 : size) : 0;
    result->uValue.fText.fHandle = copy;
}

// On false the caller still owns the handle, unlike in SetParamPictureOrBlob. On true for a
// variable or method parameter, `cell` and the parameter hold the same handle, so it may be
// released through only one of them.
bool SetParamHandle(const CommandParameters& call, int16_t n, Handle handle, ValueKind kind,
                    ValueCell* cell) {
    const std::optional<ParsedParameter> p = ParameterAt(call, n);
    if (!p || !cell) return false;
    if (p->kind == kParameterField) {
        const ResolvedField f = Resolve(call, *p);
        if (f.field == 0 || GetFieldType(f.descriptor, f.field) != FieldTypeForKind(kind))
            return false;
        StoreFieldHandle(f, handle);
        return true;
    }
    // Relies on the caller having just read the parameter into `cell`: both the cell's kind and
    // the global declared flag come from that read. Another variable lookup in between would
    // change the flag.
    if (gLastVariableDeclared != 0 && cell->fType != kind && cell->fType != K::kUndefined)
        return false;
    ValueCell made{};
    made.fType = kind;
    made.uValue.fPicture.fHandle = handle;
    made.uValue.fPicture.fSize = handle ? static_cast<int32_t>(GetHandleSize(handle)) : 0;
    if (p->kind == kParameterMethod) {
        ValueCell* m = MethodParameter(p->number);
        if (!m) return false;
        ReplaceHolding(*m, made);
        *cell = made;
        return true;
    }
    ValueCell current{};
    GetVariableValueByName(p->scope, p->name, &current);
    const ValueCell old = current;
    if (!SetVariable(nullptr, p->scope, p->name, &made)) return false;
    // ReplaceHolding is used here on a local copy for its release step alone. If the variable
    // already held this very handle, for instance after a change made in place, nothing is freed;
    // otherwise the old value goes now that the new one is stored.
    ValueCell released = old;
    ReplaceHolding(released, made);
    *cell = made;
    return true;
}

namespace {

// The running process's windows: those its slot owns in the window table.
bool IsProcessWindow(WindowRef w, int16_t slot) {
    // Slot 0 matches no window, not even one for which GetWindowProcess answers 0.
    return slot != 0 && GetWindowProcess(w) == slot;
}

} // namespace

bool IsFirstProcessWindow(WindowRef window) {
    if (!window || !gCurrentProcessRecord) return false;
    const int16_t slot = gCurrentProcessRecord->fiberSlot;
    // The first window of the process met from the front decides. With the order A (another
    // process), B and C (both this one), the answer is true for B and false for C.
    for (WindowRef w = FrontWindow(); w; w = GetNextWindow(w))
        if (IsProcessWindow(w, slot)) return w == window;
    return false;
}

bool OtherProcessWindowInFront() {
    taskuser* record = gCurrentProcessRecord;
    if (!record || record->editBlocked != 0) return false;
    const int16_t slot = record->fiberSlot;
    WindowRef current = FromRef32As<std::remove_pointer_t<WindowRef>>(record->currentFormWindow);
    if (!current) current = record->processWindow;
    for (WindowRef w = FrontWindow(); w; w = GetNextWindow(w)) {
        // This test must come before the next one: the current window normally belongs to the
        // process as well, and would otherwise count as a window in front of itself.
        if (w == current) return false;
        // The default window is compared by itself, so it counts even if the window table does not
        // list it under this slot.
        if (IsProcessWindow(w, slot) || w == record->processWindow) return true;
    }
    return true;
}

namespace {

// The list's frame i: its 4-byte entry (the cursor id in the first two bytes on disk, the
// cursor's handle once loaded).
constexpr ResType kCursorType = 0x43555253; // 'CURS'
constexpr int32_t kCursorListHead = 4;
constexpr int32_t kCursorEntrySize = 4;
Handle gAnimatedCursors = nullptr;

} // namespace

void ReleaseAnimatedCursors() {
    if (!gAnimatedCursors) return;
    // The cursors stay the resource map's (two frames may share one).
    DisposeHandle(gAnimatedCursors);
    gAnimatedCursors = nullptr;
}

bool LoadAnimatedCursors() {
    // The old list goes before anything can fail, so a failed load leaves no list rather than a
    // stale one.
    ReleaseAnimatedCursors();
    Handle resource = GetResource(kAnimatedCursorType, kAnimatedCursorsId);
    if (!resource) resource = GetResource(kAnimatedCursorType, kAnimatedCursorsFallbackId);
    if (!resource || !*resource) return false;
    const Size size = GetHandleSize(resource);
    if (size < kCursorListHead) return false;
    // A copy of our own: the resource stays its file's, which may close before the list goes.
    Handle list = NewHandleChecked(size);
    if (!list) return false;
    std::memcpy(*list, *resource, static_cast<size_t>(size));
    // A list that claims more frames than it holds keeps the frames it holds.
    int32_t count = LoadS16BE(reinterpret_cast<uint8_t*>(*list));
    // A list of 20 bytes has room for (20 - 4) / 4 = 4 frames, so a claimed count of 10 becomes 4.
    // A negative count becomes 0.
    count = std::clamp<int32_t>(count, 0,
                                static_cast<int32_t>((size - kCursorListHead) / kCursorEntrySize));
    // The count is big-endian in the resource but AnimatedCursorCount reads it in native order, so
    // it is written back even when the clamp did not change it.
    Store16Native(reinterpret_cast<uint8_t*>(*list), static_cast<uint16_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* entry = reinterpret_cast<uint8_t*>(*list) + kCursorListHead + kCursorEntrySize * i;
        // The id must be read before the store below, which overwrites all 4 bytes of the entry
        // with the cursor's reference.
        const int16_t id = LoadS16BE(entry);
        Handle cursor = GetResource(kCursorType, id);
        // GetResource may allocate and so move the list's block; the entry's address is worked out
        // again from the handle instead of reusing the earlier pointer.
        entry = reinterpret_cast<uint8_t*>(*list) + kCursorListHead + kCursorEntrySize * i;
        Store32Native(entry, ToRef32(cursor));
    }
    // Published only when every entry has been converted, so the accessors never see an entry that
    // still holds an id.
    gAnimatedCursors = list;
    return true;
}

Handle AnimatedCursorList() {
    return gAnimatedCursors;
}

int16_t AnimatedCursorCount() {
    if (!gAnimatedCursors || !*gAnimatedCursors) return 0;
    return static_cast<int16_t>(LoadU16Native(reinterpret_cast<uint8_t*>(*gAnimatedCursors)));
}

Handle AnimatedCursor(int16_t frame) {
    // With no list loaded the count is 0, so this test also keeps the null handle below from being
    // dereferenced.
    if (frame < 0 || frame >= AnimatedCursorCount()) return nullptr;
    const uint8_t* entry =
        reinterpret_cast<uint8_t*>(*gAnimatedCursors) + kCursorListHead + kCursorEntrySize * frame;
    return FromRef32As<std::remove_pointer_t<Handle>>(LoadU32Native(entry));
}
