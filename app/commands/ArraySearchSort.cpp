#include "commands/ArraySearchSort.h"

#include <kzmac/MacMemory.h>

#include <cstring>
#include <vector>

#include "commands/VariableParameters.h"
#include "language/ArrayElements.h"
#include "language/LanguageArrays.h"
#include "language/MultiArraySort.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "language/TokenFormat.h"
#include "language/ValueCells.h"
#include "language/VariableRefs.h"
#include "toolbox/core/VPointer.h"

namespace {

using K = ValueKind;

// The array kinds these commands take: arrays of arrays to boolean arrays.
bool IsSearchableArray(K kind) {
    return kind >= K::kArrayOfArray && kind <= K::kArrayBoolean;
}

bool IsNumberArray(K kind) {
    return kind == K::kArrayReal || kind == K::kArrayInteger || kind == K::kArrayLongint;
}

// Whether a value of this type may be sought in an array of the kind; picture arrays and arrays
// of arrays take anything and find nothing.
bool ValueSuitsArray(K array, K value) {
    switch (array) {
    case K::kArrayReal:
    case K::kArrayInteger:
    case K::kArrayLongint:
        return value == K::kReal || value == K::kLongint;
    case K::kArrayDate:
        return value == K::kDate;
    case K::kArrayText:
    case K::kArrayString:
        return value == K::kText || value == K::kString;
    case K::kArrayPointer:
        return value == K::kPointer;
    case K::kArrayBoolean:
        return value == K::kBoolean;
    default:
        return true;
    }
}

bool ErrorSet() {
    return gLanguageRuntimeError != 0;
}

// The request of one sort: the arrays' cells, shallow copies sharing the variables' elements, and
// the keys in priority order.
struct SortWalk {
    std::vector<ShortValueCell> arrays;
    std::vector<MultiSortKey> keys;
    int32_t count = -1; // of the first array
};

// Reads the variable as an array to sort; 76 for anything else (75 in place of it for an
// undefined variable when `undefinedError` is given), 74 for a count other than the first's.
bool AddArray(SortWalk& walk, VariableRef& ref, int16_t undefinedError) {
    ValueCell cell{};
    GetVariableThroughRef(ref, &cell);
    if (!IsSearchableArray(cell.fType)) {
        const bool undefined = cell.fType == K::kUndefined;
        ReleaseRefValue(ref, &cell);
        RaiseRuntimeErrorAtLine(undefined && undefinedError ? undefinedError
                                                            : kErrorNotAnArrayToSort);
        return false;
    }
    const int32_t count = GetArraySize(cell);
    if (walk.count >= 0 && count != walk.count) {
        RaiseRuntimeErrorAtLine(kErrorArraySizesDiffer);
        return false;
    }
    if (walk.count < 0) walk.count = count;
    SetVariableThroughRef(ref, cell);
    ShortValueCell shallow{};
    std::memcpy(&shallow, &cell, sizeof shallow);
    walk.arrays.push_back(shallow);
    return true;
}

void AddKey(SortWalk& walk, size_t array, bool ascending) {
    walk.keys.push_back(MultiSortKey{static_cast<int16_t>(array), uint8_t(ascending ? 1 : 0), 0});
}

// Sorts what the walk gathered; a memory error shows the alert.
void RunSort(SortWalk& walk) {
    const auto bytes = static_cast<Size>(walk.arrays.size() * sizeof(ShortValueCell));
    Handle cells = NewHandle(bytes);
    OSErr err = noErr;
    if (!cells) err = MemError() != noErr ? MemError() : OSErr{memFullErr};
    if (cells) {
        std::memcpy(*cells, walk.arrays.data(), static_cast<size_t>(bytes));
        MultiSortRequest request;
        request.arrayCount = static_cast<int16_t>(walk.arrays.size());
        request.arrays = cells;
        request.keyCount = static_cast<int16_t>(walk.keys.size());
        request.keys = walk.keys.data();
        err = SortArraysByIndex(request);
        DisposeHandle(cells);
    }
    if (err != noErr) LanguageAlerts().ErrorAlertOS(kAlertNoMemoryToSort, err);
}

// Arrays each followed by ">" or "<" when it is a key.
void SortByMarkers(const CommandCall* call) {
    SortWalk walk;
    for (int16_t n = 1; n <= call->parameterCount && !ErrorSet(); ++n) {
        VariableRef ref;
        if (!VariableParameterAt(call, n, &ref)) {
            RaiseRuntimeErrorAtLine(kErrorNotAnArrayToSort);
            break;
        }
        if (!AddArray(walk, ref, 0)) break;
        const uint8_t marker = OperatorParameterAt(call, static_cast<int16_t>(n + 1));
        if (marker == 0) continue;
        ++n;
        if (marker != kOperatorGreater && marker != kOperatorLess) {
            RaiseRuntimeErrorAtLine(kErrorBadSortOrder);
            break;
        }
        AddKey(walk, walk.arrays.size() - 1, marker == kOperatorGreater);
    }
    if (!ErrorSet() && walk.keys.empty()) RaiseRuntimeErrorAtLine(kErrorBadSortOrder);
    if (!ErrorSet()) RunSort(walk);
}

// The variable that pointer element i designates, added to the walk.
bool AddPointedArray(SortWalk& walk, const ValueCell& pointers, int32_t i) {
    ValueCell element{};
    GetArrayElement(pointers, i, -1, true, &element);
    PointerBlock block{};
    const Handle record = element.fType == K::kPointer ? element.uValue.fPointer.get() : nullptr;
    if (record && *record && GetHandleSize(record) >= kPointerBlockSize)
        std::memcpy(&block, *record, sizeof block);
    DisposeValue(element);
    const PointerToVariable& v = block.uValue.fVariable;
    if (block.fClass != kPointerClassVariable || v.fName[0] == 0) {
        RaiseRuntimeErrorAtLine(kErrorNotAnArrayToSort);
        return false;
    }
    VariableRef ref = MakeVariableRef(v.fName, v.fIndice, block.fScope, v.fTag);
    return AddArray(walk, ref, kErrorPointerToUndefined);
}

// A pointer array and an order array of -1, 0 and 1.
void SortByPointers(const CommandCall* call, const ValueCell& pointers) {
    VariableRef orderRef;
    ValueCell orders{};
    if (VariableParameterAt(call, 2, &orderRef)) GetVariableThroughRef(orderRef, &orders);
    const bool numeric = IsNumberArray(orders.fType);
    const int32_t n = GetArraySize(pointers);
    if (!numeric || GetArraySize(orders) != n) {
        RaiseRuntimeErrorAtLine(numeric ? kErrorArraySizesDiffer : kErrorOrderArrayNotNumeric);
        ReleaseRefValue(orderRef, &orders);
        return;
    }
    SortWalk walk;
    for (int32_t i = 1; i <= n && !ErrorSet(); ++i) {
        const int32_t order = GetNumberArrayElement(orders, i);
        if (order < -1 || order > 1) {
            RaiseRuntimeErrorAtLine(kErrorBadSortOrder);
            break;
        }
        if (order != 0) AddKey(walk, static_cast<size_t>(i - 1), order == 1);
        if (!AddPointedArray(walk, pointers, i)) break;
    }
    ReleaseRefValue(orderRef, &orders);
    // Every order 0 gives the sort no key: nothing is sorted, as in the form with markers.
    if (!ErrorSet() && n > 0 && walk.keys.empty()) RaiseRuntimeErrorAtLine(kErrorBadSortOrder);
    if (!ErrorSet() && n > 0) RunSort(walk);
}

} // namespace

void FindOrCountInArray(CommandCall* call) {
    const bool counting = call->commandNumber == kCommandCountEqualElements;
    const int32_t none = counting ? 0 : -1;
    VariableRef ref;
    ValueCell array{};
    if (VariableParameterAt(call, 1, &ref)) GetVariableThroughRef(ref, &array);
    if (!IsSearchableArray(array.fType)) {
        ReleaseRefValue(ref, &array);
        RaiseRuntimeErrorAtLine(kErrorNotAnArray);
        StoreNumberResult(call, none);
        return;
    }
    int32_t start = 1;
    if (const ValueCell* given = ValueParameter(call, 3)) start = LongOfNumber(*given);
    const ValueCell* value = ValueParameter(call, 2);
    if (!value || !ValueSuitsArray(array.fType, value->fType)) {
        RaiseRuntimeErrorAtLine(kErrorWrongElementType);
        ReleaseRefValue(ref, &array);
        StoreNumberResult(call, none);
        return;
    }
    int32_t answer = none;
    if (start >= 0) {
        int32_t matches = 0;
        const int32_t found = FindInArray(array, *value, start, counting ? &matches : nullptr);
        answer = counting ? matches : found;
    }
    ReleaseRefValue(ref, &array);
    StoreNumberResult(call, answer);
}

void SortArraysTogether(CommandCall* call) {
    if (call->parameterCount < 1) {
        RaiseRuntimeErrorAtLine(kErrorNotAnArray);
        return;
    }
    VariableRef ref;
    ValueCell first{};
    if (VariableParameterAt(call, 1, &ref)) GetVariableThroughRef(ref, &first);
    if (first.fType == K::kArrayPointer)
        SortByPointers(call, first);
    else
        SortByMarkers(call);
    ReleaseRefValue(ref, &first);
}
