// The grid view's rows as the language keeps them: the boolean array that mirrors the row
// selection, the header and column marks, the sort of every bound array by one or more
// columns, and the arrays the list box hands to the language.
#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "grid/GridVariables.h"
#include "grid/VGridColumn.h"
#include "grid/VGridData.h"
#include "grid/VGridHeader.h"
#include "grid/VGridView.h"
#include "language/ArrayCells.h"
#include "language/ArrayElements.h"
#include "language/LanguageArrays.h"
#include "language/MultiArraySort.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/ValueCells.h"
#include "toolbox/core/VPointer.h"
#include "toolbox/core/VTypedArrays.h"

using namespace arraycells;

namespace {

using K = ValueKind;

constexpr int16_t kSelectionModeSingle = 1;
constexpr int32_t kSortAscending = 1;
constexpr int32_t kSortDescending = 2;
constexpr int32_t kSortOpposite = -1;
// The names of the exported arrays: elements of 32 bytes, a length byte and 31 characters.
constexpr int32_t kExportNameLength = 31;
constexpr int32_t kPointerIndexOffset = 34;

// Elements are packed eight to a byte, lowest bit first, and i is used without subtracting 1, so
// bit 0 belongs to element 0. Element 10 is bit 2 of byte 1. The caller must keep i within the
// array, as nothing is checked here.
bool BitOf(Handle h, int32_t i) {
    return (static_cast<uint8_t>((*h)[i / 8]) >> (i % 8)) & 1;
}

void SetBitOf(Handle h, int32_t i, bool on) {
    auto& byte = reinterpret_cast<uint8_t&>((*h)[i / 8]);
    const auto bit = static_cast<uint8_t>(1u << (i % 8));
    byte = on ? (byte | bit) : (byte & ~bit);
}

// The last row a call addresses, in 64 bits so that a count near 2^31 does not wrap, clipped
// to the largest element number.
int32_t LastAddressed(int32_t first, int32_t count) {
    // First 5 and count 3 give 7. With first at 0 or below, the call addresses rows from the start
    // and the count itself is the last row. A positive first with count 0 gives first - 1, which
    // makes the caller's range empty.
    const int64_t last = first > 0 ? int64_t{first} + count - 1 : int64_t{count};
    return static_cast<int32_t>(std::min<int64_t>(last, std::numeric_limits<int32_t>::max()));
}

// The range a mode works on, lo > hi when empty.
struct RowRange {
    int32_t lo = 1;
    int32_t hi = 0;
    bool Holds(int32_t i) const { return i >= lo && i <= hi; }
};

// The three modes on elements 1..n of any bit store: read(i) and write(i, on). Answers whether
// any element ends in another state than it had.
template <class Read, class Write>
bool ApplyMode(int32_t n, RowRange range, int16_t mode, bool clearFirst, Read read, Write write) {
    // Writes go through put, which skips an element already in the wanted state. Selecting a row
    // that is selected already therefore does not report a change.
    bool changed = false;
    auto put = [&](int32_t i, bool on) {
        if (read(i) == on) return;
        write(i, on);
        changed = true;
    };
    const bool empty = range.lo > range.hi;
    switch (mode) {
    case kSelectAdd:
        // An empty range must leave before the clearing loop, or adding nothing in single
        // selection would wipe the existing selection.
        if (empty) return false;
        if (clearFirst) {
            for (int32_t i = 1; i <= n; ++i)
                put(i, range.Holds(i));
        } else {
            // Only the range is visited, so marks outside it stay. On five elements with row 2
            // marked, adding 4..5 leaves 2, 4 and 5 marked; with clearFirst, only 4 and 5 would
            // remain.
            for (int32_t i = range.lo; i <= range.hi; ++i)
                put(i, true);
        }
        break;
    case kSelectRemove:
        for (int32_t i = range.lo; i <= range.hi; ++i)
            put(i, false);
        break;
    // An empty range is meaningful here, unlike in the add mode: no element is held by it, so
    // replacing with nothing clears the whole selection.
    case kSelectReplace:
        for (int32_t i = n; i >= 1; --i)
            put(i, range.Holds(i));
        break;
    default:
        break;
    }
    return changed;
}

bool IsSortableArray(K kind) {
    const auto k = static_cast<int32_t>(kind);
    return k >= 13 && k <= 22;
}

// The variable a reference names, when it holds a sound array of kinds 13 to 22.
bool ReadArray(const uint8_t* reference, int32_t scope, ValueCell& out) {
    // The cell goes to out only after the three tests pass, so a caller's cell keeps its earlier
    // content when the answer is false.
    GridVariableRead r = ReadGridVariable(reference, scope);
    if (!r.found || !IsSortableArray(r.cell.fType) || !IsSoundArray(r.cell)) return false;
    out = r.cell;
    return true;
}

bool ReadArray(const VGridData* source, ValueCell& out) {
    // The cast gives null both for a missing source and for one that is not bound to a variable.
    // Such columns count as having no array, and the sort passes over them.
    const auto* var = dynamic_cast<const VGridVarData*>(source);
    return var && ReadArray(var->GetReference(), var->GetScope(), out);
}

ShortValueCell ToShort(const ValueCell& cell) {
    ShortValueCell s{};
    s.fType = cell.fType;
    // Only the leading bytes of the value that fit the short cell are copied. It is a plain bit
    // copy, so the short cell owns nothing and must not be disposed of.
    std::memcpy(&s.uValue, &cell.uValue, sizeof s.uValue);
    return s;
}

// The arrays of one sort: keys first, then the arrays that move along.
struct SortPlan {
    std::vector<ShortValueCell> arrays;
    std::vector<MultiSortKey> keys;
    // Starts at the largest number so that the first counted array sets it, and each further one
    // can only lower it.
    int32_t rows = std::numeric_limits<int32_t>::max();

    // countsRows is true for column arrays and false for the selection and the row style and
    // colour arrays, so a short one of those does not cut the sort down.
    void Add(const ValueCell& cell, bool countsRows) {
        arrays.push_back(ToShort(cell));
        if (countsRows) rows = std::min(rows, Count(cell));
    }
};

// A length-byte name of at most 31 characters from a text.
void NameElement(const VString& text, uint8_t out[256]) {
    out[0] = 0;
    text.ToPString(out, 255, kCharSetMac);
    // Shortening a Pascal string needs only a smaller length byte: a name of 40 characters keeps
    // its first 31, and the bytes behind them are ignored.
    if (out[0] > kExportNameLength) out[0] = kExportNameLength;
}

// The cell becomes a new cleared array of count elements; false, the cell as it was, when memory
// refuses it.
bool MakeFreshArray(ValueCell& cell, K kind, int32_t count, int32_t width) {
    // The new array is built in a cell of its own and the old value is disposed of only once that
    // has worked. Resizing the old cell directly could carry its elements over or lose them on
    // failure.
    ValueCell fresh{};
    fresh.fType = K::kUndefined;
    if (!ResizeArrayValue(fresh, kind, count, true, width, true)) return false;
    DisposeValue(cell);
    cell = fresh;
    return true;
}

void StorePointer(ValueCell& pointers, int32_t element, const PointerBlock& record) {
    std::memcpy(ElementAt(pointers, element), &record, sizeof record);
}

// A pointer record to a whole variable: kind 1, the scope, the 32-byte reference, index -1.
PointerBlock VariablePointer(int32_t scope, const uint8_t* reference) {
    PointerBlock record{};
    auto* b = reinterpret_cast<uint8_t*>(&record);
    b[0] = kPointerClassVariable;
    b[1] = static_cast<uint8_t>(scope);
    if (reference) std::memcpy(b + 2, reference, kGridVariableReferenceSize);
    const int32_t none = -1;
    // The index starts at byte 34, after two single bytes and the 32-byte reference. That is not a
    // multiple of four, hence the byte copy in place of an int32_t store.
    std::memcpy(b + kPointerIndexOffset, &none, sizeof none);
    return record;
}

} // namespace

// Selection.

void VGridView::SelectRows(int32_t first, int32_t count, int16_t mode, bool* changed, bool grow) {
    // The answer is set before the first early return, so each way out leaves a defined value.
    if (changed) *changed = false;
    if (!selectionVariable) return;
    const uint8_t* reference = selectionVariable->GetReference();
    const int32_t scope = selectionVariable->GetScope();
    GridVariableRead r = ReadGridVariable(reference, scope);
    if (!r.found || r.cell.fType == K::kUndefined) return;
    ValueCell& cell = r.cell;
    // Growing lets a caller select rows the array does not have yet: with 4 elements, first 5 and
    // count 2, the array grows to 6. Without grow the range 5..6 is clipped to nothing, which adds
    // no mark but still clears the old ones in replace mode.
    if (grow && IsArrayKind(cell.fType) && IsSoundArray(cell)) {
        const int32_t last = LastAddressed(first, count);
        if (last > Count(cell)) {
            // A grow memory refuses leaves the selection as it was.
            if (!ResizeArrayValue(cell, cell.fType, last, true, 0, false)) return;
            // The resized cell goes back to the variable before any bit is changed. If that write
            // is refused, the call ends with changed still false.
            if (!WriteGridVariable(reference, scope, cell)) return;
        }
    }
    // Tested again after the growing step, which accepts other array kinds too; only a boolean
    // array can hold the marks.
    if (cell.fType != K::kArrayBoolean || !IsSoundArray(cell)) return;
    bool any = false;
    SetSelectionBits(cell, first, count, mode, &any);
    WriteGridVariable(reference, scope, cell);
    if (changed) *changed = any;
}

// Works on the cell it is given and does not write the variable back; SelectRows does that
// afterwards. A first of 0 or below means the whole array, except as described for adding in
// single selection.
void VGridView::SetSelectionBits(ValueCell& array, int32_t first, int32_t count, int16_t mode,
                                 bool* changed) {
    if (changed) *changed = false;
    if (array.fType != K::kArrayBoolean || !IsSoundArray(array)) return;
    const int32_t n = Count(array);
    const bool single = GetSelectionMode() == kSelectionModeSingle;
    RowRange range;
    if (first > 0) {
        range.lo = first;
        range.hi = std::min(LastAddressed(first, count), n);
    } else {
        // Adding all rows in single selection marks row 1 alone, or nothing when the array is
        // empty. With n = 6, replace and remove still work on 1..6 here.
        range.hi = mode == kSelectAdd && single ? std::min(1, n) : n;
    }
    Handle bits = Elements(array);
    // In single selection an add first clears the other rows, so the new row takes the place of
    // the old one. The lambdas dereference the handle at each access and keep no pointer into the
    // block.
    const bool any = ApplyMode(
        n, range, mode, single && mode == kSelectAdd, [&](int32_t i) { return BitOf(bits, i); },
        [&](int32_t i, bool on) { SetBitOf(bits, i, on); });
    if (changed) *changed = any;
}

bool VGridView::IsRowSelectedInArray(int32_t row) {
    if (!selectionVariable) return false;
    GridVariableRead r =
        ReadGridVariable(selectionVariable->GetReference(), selectionVariable->GetScope());
    if (r.cell.fType != K::kArrayBoolean || !IsSoundArray(r.cell)) return false;
    // Rows count from 1, and BitOf does no range check of its own, so this test must come before
    // it.
    if (row < 1 || row > Count(r.cell)) return false;
    return BitOf(Elements(r.cell), row);
}

int32_t VGridView::GetSelectionSize() {
    if (!selectionVariable) return 0;
    GridVariableRead r =
        ReadGridVariable(selectionVariable->GetReference(), selectionVariable->GetScope());
    if (r.cell.fType != K::kArrayBoolean || !IsSoundArray(r.cell)) return 0;
    return Count(r.cell);
}

int32_t VGridView::GetSelectionCurrentRow() {
    return selectionVariable ? selectionVariable->GetCurrentRow() : -1;
}

void VGridView::SelectInArray(VArrayBoolean* marks, int32_t first, int32_t count, int16_t mode,
                              bool* changed) {
    if (changed) *changed = false;
    if (!marks) return;
    const int32_t n = marks->GetCount();
    // Differs from SetSelectionBits, where a first of 0 means the whole array: here it is moved up
    // to 1 and the count still applies, so first 0 and count 3 mark elements 1 to 3.
    if (first < 1) first = 1;
    const RowRange range{first, std::min(LastAddressed(first, count), n)};
    const bool any = ApplyMode(
        n, range, mode, false, [&](int32_t i) { return marks->GetBoolean(i); },
        [&](int32_t i, bool on) { marks->FromBoolean(on, i); });
    if (changed) *changed = any;
}

// Sorting.

void VGridView::SortByHeader(int32_t column, int32_t direction) {
    // An open edit is closed before the rows move. Otherwise the edited row number would
    // afterwards stand for a different row's values.
    if (editColumn != 0 && editRow != 0) (void)CloseEditing(true);
    GainFocus();
    if (VGridColumn* col = GetColumn(column)) {
        ValueCell array{};
        // A column without a sortable array, or with an empty one, is not sorted: its header goes
        // back to 0 and sortedColumn keeps its value.
        if (ReadArray(col->GetDataSource(), array) && Count(array) >= 1) {
            SortByColumn(column, direction, true);
            sortedColumn = column;
        } else if (VGridHeader* header = col->GetHeader()) {
            header->SetValue(0, true);
        }
    }
    Invalidate(kInvalMark);
}

void VGridView::SortByColumns(std::span<const int32_t> columns,
                              std::span<const int32_t> directions) {
    SortRows(columns, directions, true);
    // The first column listed is the one remembered as sorted, while the later ones serve to order
    // equal rows. An empty list leaves the earlier value in place.
    if (!columns.empty()) sortedColumn = columns.front();
}

void VGridView::SortByColumn(int32_t column, int32_t direction, bool withSelection) {
    const int32_t columns[] = {column};
    const int32_t directions[] = {direction};
    SortRows(columns, directions, withSelection);
}

void VGridView::SortRows(std::span<const int32_t> columns, std::span<const int32_t> directions,
                         bool withSelection) {
    SortPlan plan;
    // One slot more than there are columns, so that the 1-based column numbers index it directly;
    // slot 0 stays unused.
    std::vector<bool> listed(static_cast<size_t>(std::max(GetColumnCount(), 0)) + 1, false);
    for (size_t i = 0; i < columns.size(); ++i) {
        VGridColumn* col = GetColumn(columns[i]);
        ValueCell array{};
        // A column that is missing or has no usable array is dropped as a key. The test also
        // protects the index into listed just below, which is taken from the caller's number.
        if (!col || !ReadArray(col->GetDataSource(), array)) continue;
        listed[static_cast<size_t>(columns[i])] = true;
        VGridHeader* header = col->GetHeader();
        // A shorter direction list sorts the columns past its end ascending.
        int32_t direction = i < directions.size() ? directions[i] : kSortAscending;
        // The opposite is taken from the header's present state: ascending becomes descending, and
        // anything else, a missing header included, becomes ascending.
        if (direction == kSortOpposite)
            direction =
                header && header->value == kHeaderSortAscending ? kSortDescending : kSortAscending;
        // The key holds the position its array is about to get, so it must be pushed before
        // plan.Add. The first key names array 0, the second array 1.
        plan.keys.push_back(MultiSortKey{static_cast<int16_t>(plan.arrays.size()),
                                         static_cast<uint8_t>(direction == kSortAscending), 0});
        plan.Add(array, true);
        if (header) header->SetValue(direction, true);
    }
    if (plan.keys.empty()) return;
    // The remaining columns move along without being keys. They too lower the row limit, and their
    // headers drop any sort mark, so that just the key columns show one.
    for (int32_t c = 1; c <= GetColumnCount(); ++c) {
        if (listed[static_cast<size_t>(c)]) continue;
        VGridColumn* col = GetColumn(c);
        ValueCell array{};
        if (!col || !ReadArray(col->GetDataSource(), array)) continue;
        plan.Add(array, true);
        if (VGridHeader* header = col->GetHeader()) header->SetValue(0, true);
    }
    // These arrays describe rows, so they must move with them, or marks, styles and colours would
    // stay at the old positions. The selection is left out when the caller asks for that.
    ValueCell array{};
    if (withSelection && selectionVariable &&
        ReadArray(selectionVariable->GetReference(), selectionVariable->GetScope(), array))
        plan.Add(array, false);
    for (VGridVarData* rowArray : {rowStyleVariable, rowTextColorVariable, rowBackColorVariable})
        if (rowArray && ReadArray(rowArray->GetReference(), rowArray->GetScope(), array))
            plan.Add(array, false);
    if (gLanguageRuntimeError != 0) return;
    const auto bytes = static_cast<Size>(plan.arrays.size() * sizeof(ShortValueCell));
    Handle cells = NewHandle(bytes);
    if (!cells) return;
    // The vector is copied into the handle right after the allocation, with no Memory Manager call
    // in between that could move the block.
    std::memcpy(*cells, plan.arrays.data(), static_cast<size_t>(bytes));
    MultiSortRequest request;
    request.arrayCount = static_cast<int16_t>(plan.arrays.size());
    request.arrays = cells;
    request.keyCount = static_cast<int16_t>(plan.keys.size());
    // The request borrows the keys from plan, which therefore has to stay alive and unchanged
    // until SortArraysByIndex returns.
    request.keys = plan.keys.data();
    // The view shows the shortest column's rows: the longer arrays sort only as far.
    request.rowLimit = plan.rows;
    SortArraysByIndex(request);
    DisposeHandle(cells);
}

bool VGridView::IsSortedColumn(int32_t column) const {
    return column == sortedColumn;
}

// Array export.

void VGridView::GetColumnArrays(ValueCell& names, ValueCell& pointers) {
    const int32_t n = std::max(GetColumnCount(), 0);
    // If memory is refused here, both results keep their old content. If it is refused for the
    // pointers further down, the names are already the new ones.
    if (!MakeFreshArray(names, K::kArrayString, n, kExportNameLength)) return;
    for (int32_t c = 1; c <= n; ++c) {
        uint8_t name[256];
        if (VGridColumn* col = GetColumn(c)) {
            NameElement(col->name, name);
            SetTextArrayElement(names, c, name);
        }
    }
    if (!MakeFreshArray(pointers, K::kArrayPointer, n, 0)) return;
    for (int32_t c = 1; c <= n; ++c) {
        VGridColumn* col = GetColumn(c);
        VGridData* source = col ? col->GetDataSource() : nullptr;
        PointerBlock record{};
        // A column without a source, or whose source gives no record, keeps the cleared element,
        // so element c still belongs to column c.
        if (source && source->GetPointerRecord(record)) StorePointer(pointers, c, record);
    }
}

void VGridView::GetHeaderArrays(ValueCell& names, ValueCell& pointers) {
    const int32_t n = std::max(GetColumnCount(), 0);
    if (!MakeFreshArray(names, K::kArrayString, n, kExportNameLength)) return;
    for (int32_t c = 1; c <= n; ++c) {
        uint8_t name[256];
        if (VGridHeader* header = GetHeader(c)) {
            NameElement(header->name, name);
            SetTextArrayElement(names, c, name);
        }
    }
    if (!MakeFreshArray(pointers, K::kArrayPointer, n, 0)) return;
    for (int32_t c = 1; c <= n; ++c)
        if (VGridHeader* header = GetHeader(c))
            StorePointer(pointers, c, VariablePointer(header->scope, header->variableReference));
}

void VGridView::GetRowArrayPointers(ValueCell& pointers) {
    // The three elements have a fixed order: row style, text colour, back colour. An unbound one
    // is not skipped but gets a record with the unbound scope, a zero reference and index -1.
    if (!MakeFreshArray(pointers, K::kArrayPointer, 3, 0)) return;
    const VGridVarData* references[] = {rowStyleVariable, rowTextColorVariable,
                                        rowBackColorVariable};
    for (int32_t k = 0; k < 3; ++k) {
        const VGridVarData* ref = references[k];
        StorePointer(pointers, k + 1,
                     ref ? VariablePointer(ref->GetScope(), ref->GetReference())
                         : VariablePointer(kGridScopeUnbound, nullptr));
    }
}
