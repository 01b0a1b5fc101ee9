#include "language/ParameterAccess.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "language/ArrayElements.h"
#include "language/LanguageArrays.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "language/ValueCells.h"
#include "language/VariableRefs.h"
#include "language/VariableTables.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/processes/ProcessRecords.h"

namespace {

using K = ValueKind;

// The scratch cells of a run without a process record.
ValueCell gParameterCellHome{};
ValueCell gSecondParameterCellHome{};

const ParsedParameter* ParameterAt(const CommandParameters& call, int16_t n) {
    if (n < 1 || n > call.count || !call.parameters) return nullptr;
    return call.parameters[n - 1];
}

bool IsVariable(const ParsedParameter& p) {
    return p.kind != kParameterField && p.kind != kParameterMethod;
}

// Method parameter cell n, or null past the count.
ValueCell* MethodParameter(int16_t number) {
    const int32_t n = std::abs(int32_t{number});
    if (n < 1 || n > gMethodParameters.count || !gMethodParameters.cells) return nullptr;
    return &gMethodParameters.cells[n - 1];
}

VariableRef RefOf(const ParsedParameter& p) {
    return MakeVariableRef(p.name, p.element, p.scope, p.frame);
}

void Undefine(ValueCell& cell) {
    cell = ValueCell{};
    cell.fType = K::kUndefined;
}

int32_t TruncToLong(double x) {
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0) return INT32_MAX;
    if (x <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(x);
}

// Stores the text-array result back into the variable it belongs to.
void StoreTextArrayResult() {
    VariableRef ref = MakeVariableRef(gTextArrayResultOwner.name, gTextArrayResultOwner.element,
                                      gTextArrayResultOwner.scope);
    SetVariableThroughRef(ref, ParameterCell());
}

int64_t BytesOr(int64_t bytes) {
    return bytes < 0 || bytes > kArrayBytesLimit ? -1 : bytes;
}

} // namespace

void SetCurrentMethodParameters(ValueCell* cells, int16_t count) {
    gMethodParameters.cells = cells;
    gMethodParameters.count = cells ? std::max<int16_t>(count, 0) : 0;
}

ValueCell& ParameterCell() {
    return gCurrentProcessRecord ? gCurrentProcessRecord->resultCell : gParameterCellHome;
}

ValueCell& SecondParameterCell() {
    return gCurrentProcessRecord ? gCurrentProcessRecord->secondResultCell
                                 : gSecondParameterCellHome;
}

const ParsedParameter* GetParamVariable(const CommandParameters& call, int16_t n) {
    const ParsedParameter* p = ParameterAt(call, n);
    if (!p) return nullptr;
    if (!p->isVariable || !IsVariable(*p)) {
        RaiseRuntimeErrorAtLine(kErrorNotAVariable);
        return nullptr;
    }
    VariableRef ref = RefOf(*p);
    gVariableRefState = {ref.scope, ref.element, -1};
    GetVariableByRefCore(ref, &SecondParameterCell(), ref.frame);
    return p;
}

bool GetParamVariableLong(const CommandParameters& call, int16_t n, int32_t* out) {
    const ParsedParameter* p = GetParamVariable(call, n);
    if (!p) return false;
    ValueCell& cell = SecondParameterCell();
    bool numeric = true;
    int32_t value = 0;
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
    if (p->element != -1 && !IsArrayKind(cell.fType)) DisposeValue(cell);
    if (numeric && out) *out = value;
    return numeric;
}

ValueKind GetParamValueType(const CommandParameters& call, int16_t n) {
    const ParsedParameter* p = ParameterAt(call, n);
    if (!p || p->kind == kParameterField) return K::kUndefined;
    if (p->kind == kParameterMethod) {
        const ValueCell* cell = MethodParameter(p->number);
        return cell ? cell->fType : K::kUndefined;
    }
    VariableRef ref = RefOf(*p);
    ValueCell value{};
    GetVariableThroughRef(ref, &value);
    const K kind = value.fType;
    ReleaseRefValue(ref, &value);
    return kind;
}

void SetParamLong(const CommandParameters& call, int16_t n, int32_t value) {
    const ParsedParameter* p = ParameterAt(call, n);
    if (!p || p->kind == kParameterField) return;
    if (p->kind == kParameterMethod) {
        ValueCell* cell = MethodParameter(p->number);
        if (!cell) return;
        if (cell->fType == K::kLongint) {
            cell->uValue.fLongint = value;
            return;
        }
        DisposeValue(*cell);
        cell->fType = K::kReal;
        cell->fFiller = 0;
        cell->uValue.fReal = value;
        return;
    }
    VariableRef ref = RefOf(*p);
    SetLongThroughRef(ref, value);
}

Handle GetParamPictureOrBlob(const CommandParameters& call, int16_t n, ValueKind kind,
                             ValueCell* cell) {
    const ParsedParameter* p = ParameterAt(call, n);
    if (!p || !cell || p->kind == kParameterField) return nullptr;
    Undefine(*cell);
    if (p->kind == kParameterMethod) {
        if (const ValueCell* m = MethodParameter(p->number)) CopyValueCell(*m, *cell);
    } else {
        GetVariableValueByName(p->scope, p->name, cell);
        if (p->element != -1) {
            const K array = kind == K::kPicture ? K::kArrayPicture : K::kArrayBlob;
            if (cell->fType == array) {
                ValueCell element{};
                GetArrayElement(*cell, p->element, -1, false, &element);
                return element.uValue.fPicture.fHandle.get();
            }
            ValueCell whole = *cell;
            GetArrayElement(whole, p->element, -1, false, cell);
        }
    }
    return cell->fType == kind ? cell->uValue.fPicture.fHandle.get() : nullptr;
}

void SetParamPictureOrBlob(const CommandParameters& call, int16_t n, Handle handle,
                           ValueKind kind) {
    const ParsedParameter* p = ParameterAt(call, n);
    if (!p || p->kind == kParameterField) {
        if (handle) DisposeHandleChecked(handle);
        if (p) RaiseRuntimeErrorAtLine(kErrorCannotTakeHandle);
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
    const bool declared = gLastVariableDeclared != 0;
    const K array = kind == K::kPicture ? K::kArrayPicture : K::kArrayBlob;
    if (p->element != -1 && current.fType == array) {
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
    if (!declared || current.fType == kind || current.fType == K::kUndefined) {
        DisposeValue(current);
        SetVariableValueByName(p->scope, p->name, &made);
        return;
    }
    if (handle) DisposeHandleChecked(handle);
    RaiseRuntimeErrorAtLine(kErrorCannotTakeHandle);
}

void ResizeTextArrayResult(const CommandParameters& call, int16_t n, int32_t size) {
    const ParsedParameter* p = ParameterAt(call, n);
    if (!p || !IsVariable(*p) || gLanguageRuntimeError != 0) return;
    // The result is a whole variable: an element could not share the result's elements.
    if (p->element != -1) {
        RaiseRuntimeErrorAtLine(kErrorNotAnArray);
        return;
    }
    VariableRef ref = RefOf(*p);
    ValueCell& cell = ParameterCell();
    Undefine(cell);
    GetVariableThroughRef(ref, &cell);
    const bool fixed = cell.fType == K::kArrayString && IsSoundArray(cell);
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
    std::memset(*h, 0, static_cast<size_t>(bytes));
    if (fixed) Store16Native(reinterpret_cast<uint8_t*>(*h), static_cast<uint16_t>(width));
    // The old value (which the whole-variable read shares) goes once the new one is stored.
    ValueCell old = cell;
    cell = ValueCell{};
    cell.fType = fixed ? K::kArrayString : K::kArrayText;
    cell.uValue.fArray.fNbElements = size;
    cell.uValue.fArray.fData = h;
    if (!SetVariable(nullptr, ref.scope, ref.name, &cell)) {
        DisposeValue(cell);
        cell = old;
        return;
    }
    DisposeValue(old);
    std::memcpy(gTextArrayResultOwner.name, ref.name, sizeof gTextArrayResultOwner.name);
    gTextArrayResultOwner.element = ref.element;
    gTextArrayResultOwner.scope = ref.scope;
}

bool AppendTextArrayResult(ConstStr255Param text) {
    if (gLastError != noErr || gLanguageRuntimeError != 0) return false;
    if (!AppendTextArrayElement(ParameterCell(), text)) return false;
    StoreTextArrayResult();
    return true;
}

bool ResizeNumberArrayParam(const CommandParameters& call, int16_t n, int32_t size,
                            ValueCell* cell) {
    const ParsedParameter* p = ParameterAt(call, n);
    if (!p || !cell || !IsVariable(*p) || gLanguageRuntimeError != 0) return true;
    if (p->element != -1) {
        RaiseRuntimeErrorAtLine(kErrorNotAnArray);
        return true;
    }
    VariableRef ref = RefOf(*p);
    Undefine(*cell);
    GetVariableThroughRef(ref, cell);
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
    if (!SetVariable(nullptr, ref.scope, ref.name, cell)) {
        DisposeValue(*cell);
        *cell = old;
        return true;
    }
    DisposeValue(old);
    return false;
}
