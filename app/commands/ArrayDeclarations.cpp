#include "commands/ArrayDeclarations.h"

#include <kzmac/MacMemory.h>

#include <cstring>

#include "language/ArrayCells.h"
#include "language/ArrayElements.h"
#include "language/CompiledMode.h"
#include "language/ParameterAccess.h"
#include "language/RuntimeErrors.h"
#include "language/TokenFormat.h"
#include "language/ValueCells.h"
#include "shell/globals/MemoryHelpers.h"
#include "toolbox/core/NumericUtils.h"

using namespace arraycells;

namespace {

using K = ValueKind;

constexpr int16_t kDeclareStringArray = 218;

// The element type each declaration makes.
struct Declaration {
    int16_t command;
    K type;
};
constexpr Declaration kDeclarations[] = {
    {kDeclareStringArray, K::kArrayString},
    {219, K::kArrayReal},
    {220, K::kArrayInteger},
    {221, K::kArrayLongint},
    {222, K::kArrayText},
    {223, K::kArrayBoolean},
    {224, K::kArrayDate},
    {279, K::kArrayPicture},
    {280, K::kArrayPointer},
};

K DeclaredArrayType(int16_t command) {
    for (const Declaration& d : kDeclarations)
        if (d.command == command) return d.type;
    return K::kUndefined;
}

// The system error alert of a block that could not be had; nothing else changes.
bool RefuseArrayBlock(OSErr err) {
    LanguageAlerts().ErrorAlertOS(kAlertNoMemoryForArray, err ? err : OSErr{memFullErr});
    return false;
}

// Every element of a fresh or grown block from `from` to `to` cleared: rows undefined, bits and
// bytes zero.
void ClearNewElements(ValueCell& cell, int32_t from, int32_t to, int64_t blockSize) {
    Handle h = Elements(cell);
    if (cell.fType == K::kArrayBoolean) {
        for (int32_t i = from; i <= to; ++i)
            (*h)[i / 8] = static_cast<char>((*h)[i / 8] & ~(1 << (i % 8)));
        return;
    }
    const int64_t start =
        from == 0 ? Header(cell.fType) : ArrayBytesFor(cell.fType, from - 1, Width(h));
    std::memset(*h + start, 0, static_cast<size_t>(blockSize - start));
    if (cell.fType == K::kArrayOfArray)
        for (int32_t i = from; i <= to; ++i)
            *ElementAt(cell, i) = static_cast<uint8_t>(K::kUndefined);
}

// A new cleared array of the type into `fresh`; the cell is left as it is.
bool MakeRetypedCell(const ValueCell& cell, int32_t n, int32_t elementSize, K type,
                     const ArrayResizeContext& context, ValueCell* fresh) {
    if (IsCompiledMode() && cell.fType != K::kUndefined) {
        RaiseRuntimeErrorAtLine(kErrorArrayTypeMismatch);
        return false;
    }
    Handle h = NewHandleNoReserve(static_cast<Size>(context.blockSize));
    if (!h) return RefuseArrayBlock(gLastError);
    std::memset(*h, 0, static_cast<size_t>(context.blockSize));
    if (type == K::kArrayString)
        Store16Native(reinterpret_cast<uint8_t*>(*h), static_cast<uint16_t>(elementSize));
    *fresh = ValueCell{};
    fresh->fType = type;
    fresh->uValue.fArray.fNbElements = n;
    fresh->uValue.fArray.fData = h;
    if (type == K::kArrayOfArray) ClearNewElements(*fresh, 0, n, context.blockSize);
    return true;
}

// The retyped array replaces the cell's value, and the variable's when there is one.
bool ReplaceByRetyped(ValueCell& cell, ValueCell& fresh, VariableRef* variable) {
    if (variable) return StoreReplacingValue(*variable, cell, fresh);
    DisposeValue(cell);
    cell = fresh;
    return true;
}

// The same array grown (the new elements cleared) or shrunk (what the dropped ones own freed).
bool ResizeSameType(ValueCell& cell, int32_t n, const ArrayResizeContext& context) {
    Handle h = Elements(cell);
    const int32_t count = Count(cell);
    if (n > count) {
        if (context.blockSize > SizeOf(h)) {
            const OSErr err = SetHandleSizeNoReserve(h, static_cast<Size>(context.blockSize));
            if (err != noErr) return RefuseArrayBlock(err);
        }
        ClearNewElements(cell, count + 1, n, context.blockSize);
    } else if (n < count) {
        DisposeOwnedElements(cell, n + 1, count);
        SetHandleSizeNoReserve(h, static_cast<Size>(context.blockSize));
    }
    cell.uValue.fArray.fNbElements = n;
    return true;
}

bool NeedsRetype(const ValueCell& cell, int32_t elementSize, K type) {
    if (cell.fType != type || !IsSoundArray(cell)) return true;
    return type == K::kArrayString && Width(Elements(cell)) != elementSize;
}

// The rows of a fresh array of arrays, each made an array of m elements; false (the whole
// array freed) when one cannot be made.
bool MakeRows(ValueCell& cell, int32_t m, int32_t elementSize, K type) {
    for (int32_t i = 0; i <= Count(cell); ++i) {
        ShortValueCell row;
        std::memcpy(&row, ElementAt(cell, i), sizeof row);
        ValueCell wide{};
        CopyValueCell(row, wide);
        ArrayResizeContext alone;
        const bool made = ResizeArrayCell(wide, m, elementSize, type, alone);
        if (made) std::memcpy(ElementAt(cell, i), &wide, sizeof row);
        if (!made) {
            DisposeValue(cell);
            cell.fType = K::kUndefined;
            return false;
        }
    }
    return true;
}

// An array of arrays made whole, rows included, before it replaces the variable's value (read
// into `current`): a failure leaves the variable as it was.
void ReplaceByFreshArrayOfArrays(VariableRef& ref, ValueCell& current, int32_t n, int32_t m,
                                 int32_t elementSize, K type) {
    const bool copy = ref.element != -1;
    if (IsCompiledMode() && current.fType != K::kUndefined) {
        if (copy) DisposeValue(current);
        RaiseRuntimeErrorAtLine(kErrorArrayTypeMismatch);
        return;
    }
    ValueCell fresh{};
    fresh.fType = K::kUndefined;
    ArrayResizeContext alone;
    if (!ResizeArrayCell(fresh, n, kArrayRowElementSize, K::kArrayOfArray, alone) ||
        !MakeRows(fresh, m, elementSize, type)) {
        if (copy) DisposeValue(current);
        return;
    }
    StoreReplacingValue(ref, current, fresh);
}

// An array of arrays resized in place, then each row resized; a row that cannot be made frees
// the whole array and leaves the variable undefined.
void ResizeArrayOfArrays(VariableRef& ref, int32_t n, int32_t m, int32_t elementSize, K type) {
    ValueCell cell{};
    ArrayResizeContext context;
    context.variable = &ref;
    if (!ResizeArrayCell(cell, n, kArrayRowElementSize, K::kArrayOfArray, context)) return;
    GetVariableThroughRef(ref, &cell);
    const bool copy = ref.element != -1;
    const bool made = MakeRows(cell, m, elementSize, type);
    SetVariableThroughRef(ref, cell);
    if (made && copy) DisposeValue(cell);
}

void DeclareArrayOfArrays(VariableRef& ref, int32_t n, int32_t m, int32_t elementSize, K type) {
    // Rows past the limit are refused before the variable changes.
    if (ArrayBytesFor(type, m, elementSize) > kArrayBytesLimit) {
        RefuseArrayBlock(memFullErr);
        return;
    }
    ValueCell current{};
    GetVariableThroughRef(ref, &current);
    if (current.fType != K::kArrayOfArray || !IsSoundArray(current)) {
        ReplaceByFreshArrayOfArrays(ref, current, n, m, elementSize, type);
        return;
    }
    if (ref.element != -1) DisposeValue(current);
    ResizeArrayOfArrays(ref, n, m, elementSize, type);
}

} // namespace

bool ResizeArrayCell(ValueCell& cell, int32_t n, int32_t elementSize, ValueKind type,
                     ArrayResizeContext& context) {
    if (n < 0) return false;
    context.blockSize = ArrayBytesFor(type, n, elementSize);
    if (context.blockSize < 0 || context.blockSize > kArrayBytesLimit)
        return RefuseArrayBlock(memFullErr);
    VariableRef* variable = context.variable;
    if (variable) GetVariableThroughRef(*variable, &cell);
    // An element read is the caller's copy, which the variable copies again when written.
    const bool copy = variable && variable->element != -1;
    if (NeedsRetype(cell, elementSize, type)) {
        ValueCell fresh{};
        if (MakeRetypedCell(cell, n, elementSize, type, context, &fresh))
            return ReplaceByRetyped(cell, fresh, variable);
        if (copy) DisposeValue(cell);
        return false;
    }
    const bool changed = ResizeSameType(cell, n, context);
    if (variable && changed) SetVariableThroughRef(*variable, cell);
    if (copy) DisposeValue(cell);
    return changed;
}

void DeclareArrayCommand(CommandCall* call) {
    const K type = DeclaredArrayType(call->commandNumber);
    if (type == K::kUndefined) return;
    const int16_t first = call->commandNumber == kDeclareStringArray ? 2 : 1;
    const int32_t elementSize =
        ArrayElementSize(type, type == K::kArrayString ? ArrayCommandLong(call, 1) : 0);
    VariableRef ref;
    if (!ArrayCommandVariable(call, first, &ref)) return;
    const int32_t n = ArrayCommandLong(call, static_cast<int16_t>(first + 1));
    if (n < 0) return;
    if (!ArrayCommandValue(call, static_cast<int16_t>(first + 2))) {
        ValueCell cell{};
        ArrayResizeContext context;
        context.variable = &ref;
        ResizeArrayCell(cell, n, elementSize, type, context);
        return;
    }
    const int32_t m = ArrayCommandLong(call, static_cast<int16_t>(first + 2));
    if (m < 0) return;
    DeclareArrayOfArrays(ref, n, m, elementSize, type);
}

bool StoreReplacingValue(VariableRef& variable, ValueCell& old, ValueCell& fresh) {
    SetVariableThroughRef(variable, fresh);
    if (variable.element != -1) {
        // The element took copies of its own: both cells are the caller's.
        DisposeValue(fresh);
        DisposeValue(old);
        return true;
    }
    ValueCell check{};
    GetVariableThroughRef(variable, &check);
    if (check.fType != fresh.fType ||
        check.uValue.fArray.fData.get() != fresh.uValue.fArray.fData.get()) {
        DisposeValue(fresh);
        return false;
    }
    DisposeValue(old);
    old = fresh;
    return true;
}

const ValueCell* ArrayCommandValue(const CommandCall* call, int16_t n) {
    if (!call || !call->parameters || n < 1 || n > call->parameterCount) return nullptr;
    const auto* bytes = static_cast<const uint8_t*>(call->parameters[n - 1]);
    if (!bytes || bytes[1] != 0) return nullptr;
    return static_cast<const ValueCell*>(call->parameters[n - 1]);
}

int32_t ArrayCommandLong(const CommandCall* call, int16_t n) {
    const ValueCell* cell = ArrayCommandValue(call, n);
    return cell ? ValueToLong(*cell) : 0;
}

bool ArrayCommandVariable(const CommandCall* call, int16_t n, VariableRef* out) {
    if (!call || !call->parameters || n < 1 || n > call->parameterCount) return false;
    const ParsedParameter p = ReadParameterRecord(call->parameters[n - 1]);
    if (p.kind != kParameterVariable) return false;
    *out = MakeVariableRef(p.name, p.element, p.scope, p.frame);
    return true;
}

bool ArrayCommandOperator(const CommandCall* call, int16_t n, uint8_t* code) {
    if (!call || !call->parameters || n < 1 || n > call->parameterCount) return false;
    const auto* bytes = static_cast<const uint8_t*>(call->parameters[n - 1]);
    if (!bytes || bytes[1] != 1 || bytes[0] != kTokenOperator) return false;
    *code = bytes[2];
    return true;
}
