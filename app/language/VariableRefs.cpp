/*
 * Reads and writes a variable, or one element of it, through a VariableRef. The entry points copy
 * scope and indexes into the shared gVariableRefState; the Core functions work from that state and
 * take only the name from the reference. ResolveElement chooses between the whole variable and an
 * element, and may rewrite both reference and state, so it runs before the name is used for the
 * final access. An element write changes the array in place, then stores the array cell back under
 * its name.
 */
#include "language/VariableRefs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "language/ArrayElements.h"
#include "language/LanguageArrays.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"

namespace {

using K = ValueKind;

void LoadState(const VariableRef& ref) {
    gVariableRefState.scope = ref.scope;
    gVariableRefState.element = ref.element;
    gVariableRefState.second = ref.second;
}

// With an element index: reads the whole variable into `whole` and answers true when it has
// elements. A variable without elements turns the reference into the variable whose name ends
// with the index.
bool ResolveElement(VariableRef& ref, ValueCell* whole) {
    if (gVariableRefState.element == -1) return false;
    GetVariableValueByName(gVariableRefState.scope, ref.name, whole);
    if (IsIndexableKind(whole->fType)) return true;
    if (StrictLanguageChecks()) RaiseRuntimeErrorAtLine(kErrorNotAnArray);
    char digits[16];
    const int n = std::snprintf(digits, sizeof digits, "%d", gVariableRefState.element);
    // The name has room for 31 characters, so digits past that are dropped: a 30-character name
    // with element 12 gains only the "1".
    const int length = std::min<int>(ref.name[0] + n, 31);
    std::memcpy(ref.name + 1 + ref.name[0], digits,
                static_cast<size_t>(std::max<int>(length - ref.name[0], 0)));
    ref.name[0] = static_cast<uint8_t>(length);
    // The index is cleared in both places: the state steers the accesses that follow, and
    // ReleaseRefValue later looks at the reference.
    ref.element = -1;
    gVariableRefState.element = -1;
    return false;
}

} // namespace

bool IsIndexableKind(ValueKind kind) {
    return IsArrayKind(kind) || kind == K::kBlob;
}

VariableRef MakeVariableRef(ConstStr255Param name, int32_t element, uint8_t scope, int32_t frame) {
    VariableRef ref;
    if (name) {
        ref.name[0] = std::min<uint8_t>(name[0], 31);
        std::memcpy(ref.name + 1, name + 1, ref.name[0]);
    }
    ref.element = element;
    ref.scope = scope;
    ref.frame = frame;
    return ref;
}

void GetVariableThroughRef(VariableRef& ref, ValueCell* out) {
    LoadState(ref);
    GetVariableByRefCore(ref, out, ref.frame);
}

void SetVariableThroughRef(VariableRef& ref, const ValueCell& cell) {
    LoadState(ref);
    SetVariableByRefCore(ref, cell, ref.frame);
}

void GetVariableByRefCore(VariableRef& ref, ValueCell* out, int32_t) {
    if (!out) return;
    // Not disposed afterwards, since it shares the variable's handles.
    ValueCell whole{};
    if (ResolveElement(ref, &whole))
        GetArrayElement(whole, gVariableRefState.element, gVariableRefState.second, true, out);
    else
        GetVariableValueByName(gVariableRefState.scope, ref.name, out);
}

void SetVariableByRefCore(VariableRef& ref, const ValueCell& cell, int32_t) {
    ValueCell whole{};
    if (!ResolveElement(ref, &whole)) {
        SetVariableValueByName(gVariableRefState.scope, ref.name, &cell);
        return;
    }
    // The array cell shares the variable's elements: the element changes in place, and the
    // store raises the variable's change stamp.
    if (SetArrayElement(whole, cell))
        SetVariableValueByName(gVariableRefState.scope, ref.name, &whole);
}

bool AssignThroughRef(VariableRef& ref, const ValueCell& cell, bool convert) {
    LoadState(ref);
    ValueCell whole{};
    // The force argument is true, so a table variable's stamp rises even when the stored value is
    // equal.
    if (!ResolveElement(ref, &whole))
        return AssignVariableInScope(nullptr, gVariableRefState.scope, ref.name, &cell, convert,
                                     true);
    // The element is read first because its kind is the target of the conversion.
    ValueCell element{};
    GetArrayElement(whole, gVariableRefState.element, gVariableRefState.second, true, &element);
    const bool converted = ConvertValueToKind(cell, element, convert);
    if (converted && SetArrayElement(whole, element))
        SetVariableValueByName(gVariableRefState.scope, ref.name, &whole);
    // The element was read as a duplicate and SetArrayElement stores copies, so the duplicate is
    // released whether or not the conversion worked.
    if (!IsArrayKind(element.fType)) DisposeValue(element);
    return converted;
}

namespace {

// Reads the current value through the reference and releases what the new one replaces;
// answers whether an element is named and the current value's kind and inline capacity.
bool ReadForReplacement(VariableRef& ref, ValueKind* kind, int16_t* capacity) {
    ValueCell current{};
    GetVariableThroughRef(ref, &current);
    // Asked only after the read, because the read may have turned "total" element 3 into the plain
    // variable "total3", which must then be treated as a whole variable.
    const bool element = gVariableRefState.element != -1;
    *kind = current.fType;
    *capacity =
        current.fType == K::kString
            ? static_cast<int16_t>(std::clamp<int32_t>(current.uValue.fString.fSize, 0, 255))
            : 0;
    // The store that follows overwrites the cell without releasing it, so the old value goes here.
    // Until WriteReplacement runs, the variable still names the released handles, so nothing may
    // read it in between.
    if (!element || !IsArrayKind(current.fType)) DisposeValue(current);
    return element;
}

void WriteReplacement(VariableRef& ref, bool element, ValueCell& cell) {
    // The Core function is enough: the read in ReadForReplacement has loaded the state, and any
    // renaming is already in the reference.
    SetVariableByRefCore(ref, cell, ref.frame);
    // An element holds copies: the cell's own handles go.
    if (element) DisposeValue(cell);
}

} // namespace

void SetTextThroughRef(VariableRef& ref, ConstStr255Param text) {
    ValueKind kind;
    int16_t capacity = 0;
    const bool element = ReadForReplacement(ref, &kind, &capacity);
    ValueCell cell{};
    // The old capacity goes along in fSize, so the variable keeps its declared length.
    if (kind == K::kString) {
        cell.fType = K::kString;
        cell.uValue.fString.fSize = capacity;
    } else {
        cell.fType = K::kText;
    }
    ValueParamToText(text, cell);
    WriteReplacement(ref, element, cell);
}

void SetLongThroughRef(VariableRef& ref, int32_t value) {
    ValueKind kind;
    int16_t capacity = 0;
    const bool element = ReadForReplacement(ref, &kind, &capacity);
    ValueCell cell{};
    if (kind == K::kLongint) {
        cell.fType = K::kLongint;
        cell.uValue.fLongint = value;
    } else {
        cell.fType = K::kReal;
        cell.uValue.fReal = value;
    }
    WriteReplacement(ref, element, cell);
}

void SetBooleanThroughRef(VariableRef& ref, bool value) {
    ValueKind kind;
    int16_t capacity = 0;
    const bool element = ReadForReplacement(ref, &kind, &capacity);
    ValueCell cell{};
    cell.fType = K::kBoolean;
    cell.uValue.fBoolean = value ? 1 : 0;
    WriteReplacement(ref, element, cell);
}

void SetDateThroughRef(VariableRef& ref, int16_t day, int16_t month, int16_t year) {
    ValueKind kind;
    int16_t capacity = 0;
    const bool element = ReadForReplacement(ref, &kind, &capacity);
    ValueCell cell{};
    cell.fType = K::kDate;
    cell.uValue.fDate = CellDate{day, month, year};
    WriteReplacement(ref, element, cell);
}

void ReleaseRefValue(const VariableRef& ref, ValueCell* cell) {
    if (!cell) return;
    // A reference renamed by ResolveElement has element -1 here, so handles that belong to the
    // variable itself are left alone.
    if (ref.element != -1 && !IsArrayKind(cell->fType)) DisposeValue(*cell);
    cell->fType = K::kUndefined;
}
