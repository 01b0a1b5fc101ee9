#include "commands/ArrayElements.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "commands/ArrayDeclarations.h"
#include "language/ArrayCells.h"
#include "language/ArrayElements.h"
#include "language/CompiledMode.h"
#include "language/LanguageArrays.h"
#include "language/RuntimeErrors.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/globals/MemoryHelpers.h"
#include "toolbox/core/NumericUtils.h"

using namespace arraycells;

namespace {

using K = ValueKind;

constexpr int16_t kInsertElements = 227;

bool RefuseGrowth(OSErr err) {
    LanguageAlerts().ErrorAlertOS(kAlertNoMemoryForArray, err ? err : OSErr{memFullErr});
    return false;
}

bool BitAt(Handle h, int32_t i) {
    return ((*h)[i / 8] >> (i % 8)) & 1;
}

void SetBitAt(Handle h, int32_t i, bool on) {
    const auto mask = static_cast<char>(1 << (i % 8));
    (*h)[i / 8] = static_cast<char>(on ? ((*h)[i / 8] | mask) : ((*h)[i / 8] & ~mask));
}

// The block size for count n + k, in 64 bits; -1 past the memory manager's limit or past the
// largest count.
int64_t GrownBlockSize(const ValueCell& cell, int32_t n, int32_t k) {
    const int64_t count = int64_t{n} + k;
    if (count > std::numeric_limits<int32_t>::max()) return -1;
    const int64_t bytes =
        ArrayBytesFor(cell.fType, static_cast<int32_t>(count), Width(Elements(cell)));
    return bytes > kArrayBytesLimit ? -1 : bytes;
}

bool InsertBits(ValueCell& cell, int32_t p, int32_t k) {
    const int32_t n = Count(cell);
    const int64_t bytes = GrownBlockSize(cell, n, k);
    if (bytes < 0) return RefuseGrowth(memFullErr);
    Handle h = Elements(cell);
    if (bytes > SizeOf(h)) {
        const OSErr err = SetHandleSizeNoReserve(h, static_cast<Size>(bytes));
        if (err != noErr) return RefuseGrowth(err);
    }
    for (int32_t i = n; i >= p; --i)
        SetBitAt(h, i + k, BitAt(h, i));
    for (int32_t i = p; i < p + k; ++i)
        SetBitAt(h, i, false);
    cell.uValue.fArray.fNbElements = n + k;
    return true;
}

int16_t DeleteBits(ValueCell& cell, int32_t p, int32_t k) {
    const int32_t n = Count(cell);
    if (p > n) return kErrorIndexOutOfRange;
    k = std::min(k, n - p + 1);
    Handle h = Elements(cell);
    for (int32_t i = p + k; i <= n; ++i)
        SetBitAt(h, i - k, BitAt(h, i));
    cell.uValue.fArray.fNbElements = n - k;
    SetHandleSizeNoReserve(h, static_cast<Size>(ArrayBytesFor(cell.fType, n - k, 0)));
    return 0;
}

// New rows shaped like row 0 (its type, flag byte, count and current element, a cleared block
// of its block's size, a fixed-width row's element size), all made before the array changes;
// rows stay undefined when row 0 is no array. False (the alert shown, none kept) without memory.
bool MakeShapedRows(const ValueCell& cell, int32_t k, std::vector<ShortValueCell>* rows) {
    ShortValueCell first;
    std::memcpy(&first, ElementAt(cell, 0), sizeof first);
    ShortValueCell blank{};
    blank.fType = K::kUndefined;
    rows->assign(static_cast<size_t>(k), blank);
    ValueCell wide{};
    CopyValueCell(first, wide);
    if (!IsSoundArray(wide)) return true;
    const int32_t size = SizeOf(Elements(wide));
    for (ShortValueCell& row : *rows) {
        Handle h = NewHandleChecked(size);
        if (!h) {
            for (ShortValueCell& made : *rows)
                DisposeValue(made);
            return RefuseGrowth(gLastError);
        }
        std::memset(*h, 0, static_cast<size_t>(size));
        if (wide.fType == K::kArrayString)
            Store16Native(reinterpret_cast<uint8_t*>(*h),
                          static_cast<uint16_t>(Width(Elements(wide))));
        row = first;
        row.uValue.fArray.fData = h;
    }
    return true;
}

bool InsertElements(ValueCell& cell, int32_t p, int32_t k) {
    const int32_t n = Count(cell);
    const int64_t bytes = GrownBlockSize(cell, n, k);
    if (bytes < 0) return RefuseGrowth(memFullErr);
    std::vector<ShortValueCell> rows;
    if (cell.fType == K::kArrayOfArray && !MakeShapedRows(cell, k, &rows)) return false;
    Handle h = Elements(cell);
    if (bytes > SizeOf(h)) {
        const OSErr err = SetHandleSizeNoReserve(h, static_cast<Size>(bytes));
        if (err != noErr) {
            for (ShortValueCell& made : rows)
                DisposeValue(made);
            return RefuseGrowth(err);
        }
    }
    const int32_t size = ArrayElementSize(cell.fType, h);
    uint8_t* at = ElementAt(cell, p);
    std::memmove(at + static_cast<size_t>(k) * size, at, static_cast<size_t>(n - p + 1) * size);
    std::memset(at, 0, static_cast<size_t>(k) * size);
    for (size_t i = 0; i < rows.size(); ++i)
        std::memcpy(at + i * size, &rows[i], sizeof rows[i]);
    cell.uValue.fArray.fNbElements = n + k;
    return true;
}

int16_t DeleteElements(ValueCell& cell, int32_t p, int32_t k) {
    const int32_t n = Count(cell);
    if (p > n || p < 1) return kErrorIndexOutOfRange;
    k = std::min(k, n - p + 1);
    DisposeOwnedElements(cell, p, p + k - 1);
    Handle h = Elements(cell);
    const int32_t size = ArrayElementSize(cell.fType, h);
    uint8_t* at = ElementAt(cell, p);
    std::memmove(at, at + static_cast<size_t>(k) * size, static_cast<size_t>(n - p - k + 1) * size);
    cell.uValue.fArray.fNbElements = n - k;
    SetHandleSizeNoReserve(h, static_cast<Size>(ArrayBytesFor(cell.fType, n - k, Width(h))));
    return 0;
}

// The variable of parameter 1 read; false (error 52, the read released) when it is no array.
bool ReadArrayParameter(const CommandCall* call, VariableRef* ref, ValueCell* cell) {
    if (!ArrayCommandVariable(call, 1, ref)) return false;
    GetVariableThroughRef(*ref, cell);
    if (IsArrayKind(cell->fType)) return true;
    if (ref->element != -1) DisposeValue(*cell);
    RaiseRuntimeErrorAtLine(kErrorNotAnArray);
    return false;
}

// Whether an array of the kind takes a value of the kind.
bool ArrayTakes(K array, K value) {
    switch (array) {
    case K::kArrayReal:
    case K::kArrayInteger:
    case K::kArrayLongint:
        return value == K::kReal || value == K::kInteger || value == K::kLongint ||
               value == K::kTime;
    case K::kArrayDate:
        return value == K::kDate;
    case K::kArrayText:
    case K::kArrayString:
        return value == K::kStringField || value == K::kText || value == K::kString;
    case K::kArrayPicture:
        return value == K::kPicture;
    case K::kArrayPointer:
        return value == K::kPointer;
    case K::kArrayBoolean:
        return value == K::kBoolean;
    case K::kArrayInteger64:
        return value == K::kInteger64;
    default:
        return false;
    }
}

} // namespace

int16_t InsertOrDeleteElements(bool insert, VariableRef& variable, ValueCell& cell,
                               int32_t position, int32_t count) {
    if (gLastError != noErr || position < 0 || count <= 0 || !IsSoundArray(cell)) return 0;
    ValueCell work = cell;
    int16_t answer = 0;
    const int32_t n = Count(work);
    const int32_t p = insert ? std::min(position, n + 1) : position;
    if (work.fType == K::kArrayBoolean)
        answer = insert ? (InsertBits(work, p, count), 0) : DeleteBits(work, p, count);
    else
        answer = insert ? (InsertElements(work, p, count), 0) : DeleteElements(work, p, count);
    cell = work;
    SetVariableThroughRef(variable, cell);
    return answer;
}

void ElementCountCommand(CommandCall* call) {
    VariableRef ref;
    ValueCell cell{};
    if (!ReadArrayParameter(call, &ref, &cell)) return;
    if (call->result) LongToValue(*call->result, Count(cell));
    if (ref.element != -1) DisposeValue(cell);
}

void InsertOrDeleteElementsCommand(CommandCall* call) {
    VariableRef ref;
    ValueCell cell{};
    if (!ReadArrayParameter(call, &ref, &cell)) return;
    const int32_t position = ArrayCommandLong(call, 2);
    const int32_t count = ArrayCommandValue(call, 3) ? ArrayCommandLong(call, 3) : 1;
    const bool element = ref.element != -1;
    const int16_t answer = InsertOrDeleteElements(call->commandNumber == kInsertElements, ref, cell,
                                                  position, std::max(count, 0));
    if (element) DisposeValue(cell);
    if (answer) RaiseRuntimeErrorAtLine(answer);
}

void AppendElementCommand(CommandCall* call) {
    VariableRef ref;
    const ValueCell* value = ArrayCommandValue(call, 2);
    if (!ArrayCommandVariable(call, 1, &ref) || !value) return;
    ValueCell cell{};
    GetVariableThroughRef(ref, &cell);
    const bool element = ref.element != -1;
    if (cell.fType == K::kUndefined) InitTypedArrayFromUndefined(cell);
    bool accepted = false;
    if (cell.fType == K::kUndefined && !IsCompiledMode()) {
        accepted = ResizeArrayValue(cell, value->fType, 0, false, 0, true);
    } else {
        accepted = ArrayTakes(cell.fType, value->fType);
    }
    if (accepted && IsSoundArray(cell))
        AppendValueToArray(cell, *value);
    else if (!accepted)
        RaiseRuntimeErrorAtLine(kErrorWrongElementType);
    SetVariableThroughRef(ref, cell);
    if (element) DisposeValue(cell);
}
