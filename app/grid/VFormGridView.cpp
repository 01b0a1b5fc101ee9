/*
 * Ties a form's grid to language variables: column sources, headers, the row selection and the
 * arrays of row attributes all take their values from them. The Bind and Rename methods set which
 * variable each part follows, and PrepareVariables gets the variables ready. SynchronizeRows then
 * does the regular work: it refreshes the sources, takes the shortest one as the row count, and
 * brings the selection and row arrays to that length. InsertRow and DeleteRow change the same row
 * in all of them, so that one index keeps meaning one row. Variables are replaced as a whole
 * through StoreResized, which leaves the old value in place when a step fails.
 */
#include "grid/VFormGridView.h"

#include <algorithm>
#include <cstring>

#include "forms/objects/VFormGrid.h"
#include "grid/GridVariables.h"
#include "grid/VGridColumn.h"
#include "grid/VGridData.h"
#include "grid/VGridFormat.h"
#include "grid/VGridHeader.h"
#include "grid/VGridInputControl.h"
#include "language/ArrayCells.h"
#include "language/ArrayElements.h"
#include "language/CompiledMode.h"
#include "language/ValueCells.h"
#include "toolbox/core/VTypedArrays.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/core/VValue.h"
#include "ui/VariableScopes.h"

namespace {

using K = ValueKind;
using arraycells::Count;

constexpr int32_t kRowArrayNoValue = -255;

// The kinds a data source reads as rows.
bool IsGridArrayKind(K kind) {
    // Relies on the order of the enumerators: every kind between the two ends counts as a row
    // array, including one added there later.
    return int(kind) >= int(K::kArrayOfArray) && int(kind) <= int(K::kArrayBoolean);
}

// The elements an array holds; 0 for anything else and for an array that is not sound.
int32_t ElementCount(const ValueCell& cell) {
    return IsGridArrayKind(cell.fType) && IsSoundArray(cell) ? Count(cell) : 0;
}

bool IsSoundOf(const ValueCell& cell, K kind) {
    return cell.fType == kind && IsSoundArray(cell);
}

// Arrays whose elements take -255.
bool TakesNoValueMark(K kind) {
    return kind == K::kArrayLongint || kind == K::kArrayInteger || kind == K::kArrayReal;
}

ValueCell LongCell(int32_t value) {
    ValueCell cell{};
    cell.fType = K::kLongint;
    cell.uValue.fLongint = value;
    return cell;
}

ValueCell FalseCell() {
    ValueCell cell{};
    cell.fType = K::kBoolean;
    cell.uValue.fBoolean = 0;
    return cell;
}

// An empty span is a success: after shrinking from 7 elements to 5 the span is 8 to 5 and nothing
// is written. On a failure the elements set so far stay, so the caller has to discard the array.
bool FillElements(ValueCell& array, int32_t from, int32_t to, const ValueCell& value) {
    for (int32_t i = from; i <= to; ++i)
        if (!SetArrayElementAt(array, i, -1, value)) return false;
    return true;
}

// Stores the array with the given count: a copy of the old one (keep) whose elements from
// `from` on take fill when one is given, or a new one of the kind with every element fill. The
// variable keeps what it held unless the whole store succeeds; then what it held is released.
bool StoreResized(const VGridVarData& data, const ValueCell& old, K kind, int32_t rows, bool keep,
                  int32_t from, const ValueCell* fill) {
    // Set to undefined explicitly, so that the copy is a valid empty value if the old one is not
    // duplicated into it.
    ValueCell copy{};
    copy.fType = K::kUndefined;
    if (keep) {
        DuplicateValue(old, copy);
        // A kind that differs from the wanted one means that the duplicate was not made, and the
        // variable has not been touched.
        if (copy.fType != kind) return false;
    }
    // The order matters: the elements to fill exist only after the resize, and the variable is
    // written last, when nothing else can fail.
    if (!ResizeArrayValue(copy, kind, rows, true, 0, !keep) ||
        (fill && !FillElements(copy, keep ? from : 1, rows, *fill)) ||
        !WriteGridVariable(data.GetReference(), data.GetScope(), copy)) {
        // The variable did not take the copy, so it is still owned here and must be released.
        DisposeValue(copy);
        return false;
    }
    // The old value goes only after the variable holds the new one. The caller's cell still refers
    // to the released value and must not be used after a successful store.
    ValueCell gone = old;
    DisposeValue(gone);
    return true;
}

// The first 31 characters of a length-byte name in a 32-byte reference.
void ReferenceFrom(uint8_t (&out)[kGridVariableReferenceSize], const uint8_t* name) {
    std::memset(out, 0, sizeof out);
    if (!name) return;
    // The first byte is the length. A name of 40 characters is cut to 31, which with its length
    // byte fills the 32 bytes exactly.
    out[0] = std::min<uint8_t>(name[0], kGridVariableReferenceSize - 1);
    std::memcpy(out + 1, name + 1, out[0]);
}

// Unlike ReferenceFrom, takes the bytes as they come and reads no length from them. Extra bytes
// are cut and missing ones are zero; with no bytes at all the reference is cleared.
void CopyReference(uint8_t (&out)[kGridVariableReferenceSize], const uint8_t* bytes,
                   int32_t length) {
    std::memset(out, 0, sizeof out);
    if (bytes && length > 0)
        std::memcpy(out, bytes, size_t(std::min<int32_t>(length, kGridVariableReferenceSize)));
}

// The cast is valid only after IsVariableSource has said yes. Null comes back for a missing
// column, a missing source or a source of another sort, so callers can pass the result of
// GetColumn unchecked.
VGridVarData* VariableSource(VGridColumn* column) {
    VGridData* source = column ? column->GetDataSource() : nullptr;
    return source && source->IsVariableSource() ? static_cast<VGridVarData*>(source) : nullptr;
}

} // namespace

VFormGridView::VFormGridView(VView* parent, VFormGrid* owner) : VGridView(parent, owner) {
    headerMarks = new VArrayBoolean(0);
}

VFormGridView::~VFormGridView() = default;

// ---- variables ----

void VFormGridView::BindSelectionVariable(ConstStr255Param name, int32_t scope) {
    // The old variable goes first, so an empty or null name simply ends the binding.
    delete selectionVariable;
    selectionVariable = nullptr;
    if (!name || name[0] == 0) return;
    auto* selection = new VGridVarData;
    if (!selection) return;
    uint8_t bare[kGridVariableReferenceSize] = {};
    // The scope may be decided by the name as well as by the argument, so the returned value is
    // stored and not the one passed in.
    const int32_t decided = ParseVariableScope(bare, sizeof bare, name, scope);
    VStr<31> text;
    text.FromMacPString(bare);
    selection->SetVariableName(text);
    selection->SetScope(decided);
    selection->SetDataKind(uint8_t(GridDataKind::String));
    // Set last, when the name, scope and kind are complete.
    selectionVariable = selection;
}

void VFormGridView::RenameSelectionVariable(const uint8_t* bytes, int32_t length) {
    if (selectionVariable) selectionVariable->SetReference(bytes, length);
}

// Renames an existing binding only; a column without a variable source is left as it is, whereas
// BindColumn would create one.
void VFormGridView::RenameColumnVariable(int32_t column, const uint8_t* bytes, int32_t length) {
    if (VGridVarData* source = VariableSource(GetColumn(column)))
        source->SetReference(bytes, length);
}

void VFormGridView::RenameHeaderVariable(int32_t column, const uint8_t* bytes, int32_t length) {
    if (VGridHeader* header = GetHeader(column)) {
        CopyReference(header->variableReference, bytes, length);
        // The stamp is reset along with the name; RenameHeaderPictureVariable leaves it alone.
        header->changeStamp = -1;
    }
}

void VFormGridView::RenameHeaderPictureVariable(int32_t column, const uint8_t* bytes,
                                                int32_t length) {
    if (VGridHeader* header = GetHeader(column))
        CopyReference(header->pictureReference, bytes, length);
}

void VFormGridView::RenameRowArrayVariable(int32_t number, const uint8_t* bytes, int32_t length) {
    if (VGridVarData* array = GetRowArrayReference(number)) array->SetReference(bytes, length);
}

// Needs a column with a header; without one neither the header nor the data is bound. A null name
// gives an empty reference.
void VFormGridView::BindColumn(int32_t column, const uint8_t* name, int32_t scope,
                               const uint8_t* headerName, int32_t headerScope) {
    VGridColumn* record = GetColumn(column);
    VGridHeader* header = record ? record->GetHeader() : nullptr;
    if (!header) return;
    uint8_t reference[kGridVariableReferenceSize];
    ReferenceFrom(reference, headerName);
    header->BindVariable(reference, headerScope);
    // The buffer is used a second time, which works because ReferenceFrom clears it first: no rest
    // of a longer header name can remain.
    ReferenceFrom(reference, name);
    if (VGridVarData* source = VariableSource(record)) {
        source->BindVariable(reference, scope);
    } else if (auto* fresh = new VGridVarData) {
        fresh->BindVariable(reference, scope);
        // Reached when the column has no source or one that is not a variable. The new source is
        // bound before the column gets it.
        record->SetDataSource(fresh);
    }
    record->SetControlsActive(true);
}

// The selection must be a Boolean array and the row arrays Longint arrays, so their types are seen
// to before the columns are synchronised. Row arrays without a variable are skipped.
void VFormGridView::PrepareVariables() {
    if (selectionVariable) selectionVariable->EnsureArrayType(uint8_t(K::kArrayBoolean));
    for (int32_t k = kRowArrayStyle; k <= kRowArrayBackColor; ++k)
        if (VGridVarData* array = GetRowArrayReference(k))
            array->EnsureArrayType(uint8_t(K::kArrayLongint));
    for (int32_t c = 1; c <= GetColumnCount(); ++c) {
        VGridColumn* column = GetColumn(c);
        if (!column) continue;
        // The qualified name calls the base version directly, past any override in between. Any
        // setting other than 0 shows the column.
        VCellView::SetColumnVisible(c, column->visibleSetting != 0, true);
        if (VGridHeader* header = column->GetHeader()) header->SyncVariable();
        if (VGridVarData* source = VariableSource(column)) source->SyncVariable();
        column->SetControlsActive(true);
    }
}

// ---- rows ----

int32_t VFormGridView::GetCursorAt(VClic&) {
    return 0;
}

int32_t VFormGridView::GetCursorId() const {
    return 0;
}

void VFormGridView::SetCursorId(int32_t) {}

// Goes through the columns first, because the selection and the row arrays can be sized only when
// the final row count is known. The result tells whether a header, a source, the selection or a
// row array reported a change.
bool VFormGridView::SynchronizeRows() {
    const int32_t before = GetRowCount();
    bool changed = false;
    bool sourced = false;
    int32_t rows = 0;
    for (int32_t c = 1; c <= GetColumnCount(); ++c) {
        VGridColumn* column = GetColumn(c);
        if (!column) continue;
        // Only a header that has just changed can set the sorted column. If several changed to a
        // sort mark in one pass, the last one counts.
        if (VGridHeader* header = column->GetHeader(); header && header->Refresh()) {
            changed = true;
            if (header->value == kHeaderSortAscending || header->value == kHeaderSortDescending)
                sortedColumn = c;
        }
        VGridData* source = column->GetDataSource();
        if (!source) continue;
        if (source->Refresh()) {
            changed = true;
            // A method that changed the array while the cell is edited is seen in the editor.
            if (editor && editColumn == c) {
                // The value belongs to this code once returned, so it is deleted after the editor
                // has shown it.
                if (VValue* value = source->GetCell(editRow)) {
                    VGridFormat format;
                    column->GetEffectiveFormat(format);
                    editor->DisplayValue(value, &format, false);
                    delete value;
                }
            }
        }
        const int32_t count = std::max(source->GetRowCount(), int32_t{0});
        // The shortest source decides: 10, 8 and 12 rows give 8. `sourced` tells a first source
        // from one with 0 rows, which must hold the result at 0. Columns without a source do not
        // count.
        rows = sourced ? std::min(rows, count) : count;
        sourced = true;
    }
    if (selectionVariable && SynchronizeSelection(rows)) changed = true;
    for (int32_t k = kRowArrayStyle; k <= kRowArrayBackColor; ++k)
        if (VGridVarData* array = GetRowArrayReference(k);
            array && SynchronizeRowArray(array, rows))
            changed = true;
    if (rows != before) {
        // A row being edited that goes keeps what was typed, without events.
        if (editColumn != 0 && editRow != 0 && rows < editRow) (void)CloseEditing(true);
        // Comes after the editing is closed, so that the editor is still on an existing row: with
        // row 9 in edit and 8 rows left, closing runs while the grid still counts the old rows.
        SetRowCount(rows, false);
        Invalidate(kInvalMark);
    }
    return changed;
}

// The caller must have checked that there is a selection variable. A Boolean array of the right
// length is just refreshed, one of another length is resized, and anything else is replaced by a
// new array of false elements unless the code runs compiled.
bool VFormGridView::SynchronizeSelection(int32_t rows) {
    VGridVarData& selection = *selectionVariable;
    const GridVariableRead read = ReadGridVariable(selection.GetReference(), selection.GetScope());
    const ValueCell false_ = FalseCell();
    if (IsSoundOf(read.cell, K::kArrayBoolean)) {
        const int32_t count = Count(read.cell);
        if (count == rows) return selection.Refresh();
        // From 5 elements to 8 rows, the first 5 are kept and 6 to 8 become false. Down to 3 rows
        // the span to fill is empty.
        if (!StoreResized(selection, read.cell, K::kArrayBoolean, rows, true, count + 1, &false_))
            return false;
        // The source has to read the variable again after the store. Its answer is ignored, as the
        // change is already certain.
        selection.Refresh();
        return true;
    }
    // Compiled code keeps a selection variable of another type as it is.
    if (IsCompiledMode()) return false;
    if (!StoreResized(selection, read.cell, K::kArrayBoolean, rows, false, 1, &false_))
        return false;
    selection.Refresh();
    return true;
}

bool VFormGridView::SynchronizeRowArray(VGridVarData* array, int32_t rows) {
    const GridVariableRead read = ReadGridVariable(array->GetReference(), array->GetScope());
    const int32_t count = ElementCount(read.cell);
    // Only an array is resized: anything else (undefined too) is only followed.
    if (count == rows || !IsGridArrayKind(read.cell.fType) || !IsSoundArray(read.cell))
        return array->Refresh();
    // Longint, Integer and Real arrays get this mark in their new elements: growing from 4 to 6
    // rows sets 5 and 6. Other kinds keep what the resize puts there.
    const ValueCell none = LongCell(kRowArrayNoValue);
    const bool marks = TakesNoValueMark(read.cell.fType);
    if (!StoreResized(*array, read.cell, read.cell.fType, rows, true, count + 1,
                      marks ? &none : nullptr))
        return false;
    array->Refresh();
    return true;
}

// A negative row is ignored and 0 means the first one. The length of the selection array decides
// where the end is: with 5 elements, row 9 becomes 6.
void VFormGridView::InsertRow(int32_t row) {
    if (row < 0) return;
    if (row == 0) row = 1;
    int32_t count = 0;
    if (selectionVariable) {
        const GridVariableRead read =
            ReadGridVariable(selectionVariable->GetReference(), selectionVariable->GetScope());
        if (IsSoundOf(read.cell, K::kArrayBoolean)) count = Count(read.cell);
    }
    // Past the end appends.
    if (count < row) row = count + 1;
    // Sources, selection and row arrays all take the new row at the same index; leaving one out
    // would shift its values against the others.
    for (int32_t c = 1; c <= GetColumnCount(); ++c)
        if (VGridColumn* column = GetColumn(c))
            if (VGridData* source = column->GetDataSource()) source->InsertRows(row, 1);
    if (selectionVariable) selectionVariable->InsertRows(row, 1);
    for (int32_t k = kRowArrayStyle; k <= kRowArrayBackColor; ++k)
        if (VGridVarData* array = GetRowArrayReference(k)) array->InsertRows(row, 1);
    // A second pass, because the new element must exist before it can be marked. Arrays that are
    // not Longint, or did not reach the row, are skipped.
    for (int32_t k = kRowArrayStyle; k <= kRowArrayBackColor; ++k) {
        VGridVarData* array = GetRowArrayReference(k);
        if (!array) continue;
        GridVariableRead read = ReadGridVariable(array->GetReference(), array->GetScope());
        if (!IsSoundOf(read.cell, K::kArrayLongint) || Count(read.cell) < row) continue;
        // The element is changed in the cell that was read, and the cell is then written back to
        // the variable.
        if (SetArrayElementAt(read.cell, row, -1, LongCell(kRowArrayNoValue)))
            WriteGridVariable(array->GetReference(), array->GetScope(), read.cell);
    }
}

void VFormGridView::DeleteRow(int32_t row) {
    if (row < 1 || !selectionVariable) return;
    const GridVariableRead read =
        ReadGridVariable(selectionVariable->GetReference(), selectionVariable->GetScope());
    // The Boolean selection array sets the bounds, so without it or past its end nothing is
    // deleted anywhere.
    if (!IsSoundOf(read.cell, K::kArrayBoolean) || row > Count(read.cell)) return;
    for (int32_t c = 1; c <= GetColumnCount(); ++c)
        if (VGridColumn* column = GetColumn(c))
            if (VGridData* source = column->GetDataSource()) source->DeleteRows(row, 1);
    selectionVariable->DeleteRows(row, 1);
    for (int32_t k = kRowArrayStyle; k <= kRowArrayBackColor; ++k)
        if (VGridVarData* array = GetRowArrayReference(k)) array->DeleteRows(row, 1);
}

void VFormGridView::SetCursorRow(int32_t row) {
    if (!selectionVariable || row < 1) return;
    const GridVariableRead read =
        ReadGridVariable(selectionVariable->GetReference(), selectionVariable->GetScope());
    // Accepts a row up to the length of the selection array, whatever its element kind; for any
    // other row the cursor stays where it was.
    if (row <= ElementCount(read.cell)) cursorRow = row;
}

// ---- accessors ----

void VFormGridView::SetLastCell(int32_t column, int32_t row) {
    lastCellColumn = column;
    lastCellRow = row;
}

// Either pointer may be null when the caller wants just one of the two numbers.
void VFormGridView::GetMovedColumn(int32_t* from, int32_t* to) const {
    if (from) *from = movedColumnFrom;
    if (to) *to = movedColumnTo;
}

void VFormGridView::GetMovedRow(int32_t* from, int32_t* to) const {
    if (from) *from = movedRowFrom;
    if (to) *to = movedRowTo;
}

int32_t VFormGridView::GetColumnValueKind(int32_t column) {
    VGridColumn* record = GetColumn(column);
    VGridData* source = record ? record->GetDataSource() : nullptr;
    // The kind is passed on as its enumerator number, and 0 stands for a missing column or a
    // column without a source.
    return source ? int32_t(source->GetValueKind()) : 0;
}
