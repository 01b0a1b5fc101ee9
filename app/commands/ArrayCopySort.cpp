/*
 * Copies and sorts arrays on cells read through variable references. A read of a whole variable
 * shares that variable's element block, while a read of an array's element is a copy that has to
 * be released. The copy command duplicates the source before anything is stored, then leaves the
 * freeing of the old value to StoreReplacingValue. The sort command gathers its arrays in one
 * SortArrays object, sorts once the parameters are taken, and lets the destructor free the block
 * and the copies.
 */
#include "commands/ArrayCopySort.h"

#include <kzmac/MacMemory.h>

#include <cstring>
#include <vector>

#include "commands/ArrayDeclarations.h"
#include "language/ArrayCells.h"
#include "language/CompiledMode.h"
#include "language/MultiArraySort.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "language/TokenFormat.h"
#include "language/ValueCells.h"
#include "shell/globals/MemoryHelpers.h"

using namespace arraycells;

namespace {

using K = ValueKind;

// A zero code becomes memFullErr, so the alert always carries an error.
void ShowCopyAlert(OSErr err) {
    LanguageAlerts().ErrorAlertOS(kAlertNoMemoryForArrayCopy, err ? err : OSErr{memFullErr});
}

// A variable read through its reference; an element read is a copy the reader releases.
struct ReadArray {
    VariableRef ref;
    ValueCell cell{};
    bool copy = false;
    // Clearing the flag makes a second call harmless; a whole variable's cell is left alone, since
    // its blocks still belong to the variable.
    void Release() {
        if (copy) DisposeValue(cell);
        copy = false;
    }
};

bool ReadVariable(const CommandCall* call, int16_t n, ReadArray* out) {
    if (!ArrayCommandVariable(call, n, &out->ref)) return false;
    GetVariableThroughRef(out->ref, &out->cell);
    out->copy = out->ref.element != -1;
    return true;
}

// The same, for a variable that must hold an array: false (error 52, the read released) when
// it holds something else.
bool ReadArrayVariable(const CommandCall* call, int16_t n, ReadArray* out) {
    if (!ReadVariable(call, n, out)) return false;
    if (IsArrayKind(out->cell.fType)) return true;
    out->Release();
    RaiseRuntimeErrorAtLine(kErrorNotAnArray);
    return false;
}

// Element counts do not matter, but string widths do: widths 10 and 20 differ, while two real
// arrays of 5 and 50 elements match.
bool SameArrayShape(const ValueCell& a, const ValueCell& b) {
    if (a.fType != b.fType) return false;
    return a.fType != K::kArrayString || Width(Elements(a)) == Width(Elements(b));
}

// The arrays of a sort: shallow copies of their cells in the request's block, the block grown
// by one cell for each, checked.
class SortArrays {
public:
    // Only the block of shallow cells is disposed here; the element blocks they point to belong to
    // the variables or to the reads released below.
    ~SortArrays() {
        if (fRequest.arrays) DisposeHandle(fRequest.arrays);
        for (ReadArray& read : fReads)
            read.Release();
    }
    // Takes over the read: the destructor releases it after success, and a failure releases it
    // here, so the caller must not.
    bool Add(ReadArray&& read) {
        // With two arrays held, the block grows to three cells and the new one is written at an
        // offset of two.
        const Size bytes =
            Size{fRequest.arrayCount + 1} * static_cast<Size>(sizeof(ShortValueCell));
        OSErr err = noErr;
        if (!fRequest.arrays) {
            fRequest.arrays = NewHandleChecked(bytes);
            if (!fRequest.arrays) err = gLastError ? gLastError : OSErr{memFullErr};
        } else {
            err = SetHandleSizeChecked(fRequest.arrays, bytes);
        }
        if (err != noErr) {
            read.Release();
            return Refuse(err);
        }
        ShortValueCell shallow{};
        std::memcpy(&shallow, &read.cell, sizeof shallow);
        std::memcpy(*fRequest.arrays + fRequest.arrayCount * sizeof shallow, &shallow,
                    sizeof shallow);
        ++fRequest.arrayCount;
        fReads.push_back(read);
        return true;
    }
    // One key serves the whole sort, so a later order overwrites an earlier one.
    void SetAscending(bool ascending) { fKey.ascending = ascending ? 1 : 0; }
    // Nothing is stored back afterwards: the variables see the new order through the element
    // blocks they share with the request's cells.
    void Sort() {
        fRequest.keyCount = 1;
        fRequest.keys = &fKey;
        if (const OSErr err = SortArraysByIndex(fRequest); err != noErr) ShowCopyAlert(err);
    }

private:
    bool Refuse(OSErr err) {
        ShowCopyAlert(err);
        return false;
    }
    MultiSortRequest fRequest;
    MultiSortKey fKey;
    std::vector<ReadArray> fReads;
};

// One further parameter of 229: an order, or an array added to the sort (written back first).
bool TakeSortParameter(const CommandCall* call, int16_t n, SortArrays& sort) {
    uint8_t code = 0;
    if (ArrayCommandOperator(call, n, &code)) {
        sort.SetAscending(code == kOperatorGreater);
        return true;
    }
    ReadArray read;
    if (!ReadArrayVariable(call, n, &read)) return false;
    if (!read.copy) SetVariableThroughRef(read.ref, read.cell);
    return sort.Add(std::move(read));
}

} // namespace

void CopyArrayCommand(CommandCall* call) {
    ReadArray source;
    if (!ReadArrayVariable(call, 1, &source)) return;
    ReadArray destination;
    if (!ReadVariable(call, 2, &destination)) {
        source.Release();
        return;
    }
    if (IsCompiledMode()) {
        // An undefined destination is first given a typed array, which is then held to the same
        // shape test and freed here if it fails.
        const bool made = destination.cell.fType == K::kUndefined &&
                          InitTypedArrayFromUndefined(destination.cell);
        if (!SameArrayShape(source.cell, destination.cell)) {
            if (made || destination.copy) DisposeValue(destination.cell);
            source.Release();
            RaiseRuntimeErrorAtLine(kErrorArrayTypeMismatch);
            return;
        }
    }
    ValueCell fresh{};
    fresh.fType = K::kUndefined;
    // Duplicating before the store also lets an array be copied onto itself, as the old blocks are
    // freed only later.
    DuplicateValue(source.cell, fresh);
    source.Release();
    // A type still undefined is how a failed duplication shows.
    if (fresh.fType == K::kUndefined) {
        destination.Release();
        ShowCopyAlert(gLastError);
        return;
    }
    // StoreReplacingValue now answers for the old cell, so it must not be released here as well.
    destination.copy = false;
    StoreReplacingValue(destination.ref, destination.cell, fresh);
}

void SortArrayCommand(CommandCall* call) {
    ReadArray first;
    if (!ReadArrayVariable(call, 1, &first)) return;
    if (!first.copy) SetVariableThroughRef(first.ref, first.cell);
    SortArrays sort;
    if (!sort.Add(std::move(first))) return;
    // A parameter that cannot be taken ends the command before any sorting.
    for (int16_t n = 2; n <= call->parameterCount && gLanguageRuntimeError == 0; ++n)
        if (!TakeSortParameter(call, n, sort)) return;
    if (gLanguageRuntimeError == 0) sort.Sort();
}
