// In-cell editing of the grid view: the edited cell, the editor box over it, the commit of the
// typed value into the column's array, and the form events the list box's methods hear.
//
// Events run methods, and a method may delete columns: whatever runs one looks its column up
// again afterwards and stops when it is gone.
#include "grid/VGridView.h"

#include "forms/execution/VFormContext.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/FrameScripts.h"
#include "forms/objects/VFormObject.h"
#include "grid/VGridColumn.h"
#include "grid/VGridData.h"
#include "grid/VGridFont.h"
#include "grid/VGridFormat.h"
#include "grid/VGridInputControl.h"
#include "grid/VGridTextEditor.h"
#include "textedit/VTextEngine.h"
#include "toolbox/core/VPointer.h"
#include "toolbox/core/VString.h"

namespace {

bool BothStrings(const VValue* a, const VValue* b) {
    return a->GetValueKind() == VValueKind::String && b->GetValueKind() == VValueKind::String;
}

// Whether the typed value differs from the one the editor was loaded with; a load without a
// value always counts as a change.
bool ValueChanged(const VValue* old, const VValue* typed) {
    if (!old) return true;
    if (BothStrings(old, typed))
        return static_cast<const VString*>(old)->CompareWithIntl(
                   *static_cast<const VString*>(typed), true) != 0;
    return old->CompareTo(typed, false, kCurrentElement) != 0;
}

} // namespace

bool VGridView::IsEditing() const {
    return editor != nullptr && editColumn != 0 && editRow != 0;
}

void VGridView::SetEditCell(int32_t column, int32_t row) {
    editColumn = column;
    editRow = row;
}

bool VGridView::GetEditCell(int32_t* column, int32_t* row) const {
    if (column) *column = editColumn;
    if (row) *row = editRow;
    return editColumn != 0 && editRow != 0;
}

bool VGridView::IsEditCell(int32_t column, int32_t row) const {
    return editColumn != 0 && editRow != 0 && editColumn == column && editRow == row;
}

bool VGridView::IsColumnTextEditable(int32_t column) const {
    VGridColumn* c = GetColumn(column);
    if (!c) return false;
    auto* source = dynamic_cast<VGridVarData*>(c->GetDataSource());
    if (!source) return false;
    const VValueKind kind = source->GetValueKind();
    if (kind == VValueKind::Boolean || kind == VValueKind::Picture) return false;
    return c->requiredList == kColumnNoList && !c->GetChoiceArray() &&
           c->controlKind != kGridControlCheckBox;
}

void VGridView::CreateEditor(int32_t column, int32_t row, bool requireEnterable) {
    // An editor left without its cell is still this view's: no second one over it.
    if (IsEditing() || editor) return;
    VGridColumn* c = GetColumn(column);
    if (!c || (requireEnterable && !c->enterable)) return;
    VGridData* source = c->GetDataSource();
    if (!source) return;
    if (row == -1)
        row = source->GetCurrentRow();
    else if (row == 0)
        row = 1;
    if (row < 1 || row > GetRowCount()) return;
    VGridInputControl* box = c->CreateEditor(this, row);
    if (!box) return;
    editor = box;
    box->SuspendDrawing();
    box->SetGridLines(horizontalLines != 0, verticalLines != 0 && column != LastVisibleColumn());
    VValue* value = source->GetCell(row);
    box->SetLoadedValue(value);
    if (value) {
        VGridFormat format;
        c->GetEffectiveFormat(format);
        box->DisplayValue(value, &format, false);
    }
    SetCellFrameInPanes(column, row, box, false, false);
    if (auto* text = dynamic_cast<VGridInputTextBox*>(box)) {
        if (VGridTextEditor* field = text->GetEditor()) {
            VGridFont font;
            c->GetEffectiveFont(font);
            int32_t alignment = font.GetAlignment();
            if (alignment == 0) alignment = DefaultAlignmentForValueKind(source->GetValueKind());
            // A centred column is edited from the left.
            if (alignment == kAlignCentred) alignment = kAlignLeft;
            field->SetAlignment(alignment, true);
        }
    }
    box->ResumeDrawing();
    box->GainFocus();
}

bool VGridView::CommitEditor() {
    if (!IsEditing() || !editor->IsModified()) return false;
    VGridColumn* c = GetColumn(editColumn);
    if (!c) return false;
    VValue* typed = IsColumnTextEditable(editColumn) ? editor->GetValue() : nullptr;
    if (!typed) return false;
    const VValue* old = editor->GetLoadedValue();
    bool stored = false;
    if (ValueChanged(old, typed)) {
        VGridData* source = c->GetDataSource();
        // A method may have shortened the array under the edited row: nothing is stored there,
        // and element 0 keeps what it holds.
        if (source && source->SetCell(editRow, typed)) {
            // Methods read element 0 as the value was before; without a loaded value that is
            // the type's empty value, never what an earlier edit left there.
            VValue* empty = old ? nullptr : typed->Clone();
            if (empty) empty->Clear(kCurrentElement);
            source->SetCell(0, old ? old : empty);
            delete empty;
            source->SetCurrentRow(editRow, false);
            editor->SetModified(false);
            stored = true;
        }
    }
    delete typed;
    return stored;
}

bool VGridView::BeginEditing(int32_t column, int32_t row) {
    VGridColumn* c = GetColumn(column);
    if (!c || !IsColumnEditable(column) || c->editing) return false;
    if (editColumn != 0 || editRow != 0 || editor) return false;
    if (row < 1 || row > GetRowCount()) return false;
    if (IsColumnTextEditable(column)) CreateEditor(column, row, false);
    c->editing = 1;
    editColumn = column;
    editRow = row;
    Invalidate(kInvalMark);
    MarkOwnerStatesDirty();
    return true;
}

bool VGridView::BeginEditingWithEvent(int32_t column, int32_t row) {
    if (!BeginEditing(column, row)) return false;
    VGridColumn* c = GetColumn(column);
    bool gone = false;
    RunColumnEvent(c, kEventEditBegins, &gone);
    if (gone) return false;
    return GetColumn(column) == c && IsEditCell(column, row);
}

bool VGridView::EndEditing(int32_t column, bool store) {
    VGridColumn* c = GetColumn(column);
    if (!c || !IsColumnEditable(column) || !c->editing) return false;
    if (editColumn == 0 || editRow == 0) return false;
    bool stored = false;
    if (VGridInputControl* box = editor) {
        if (store) stored = CommitEditor();
        VValue* value = box->GetLoadedValue();
        box->SetLoadedValue(nullptr);
        box->LoseFocus(nullptr);
        // The box leaves its cell itself; the copies other panes hold go with it.
        DetachFrame(box);
        SetCellFrameInPanes(editColumn, editRow, nullptr, false, true);
        editor = nullptr;
        delete box;
        delete value;
    }
    c->editing = 0;
    editColumn = 0;
    editRow = 0;
    Invalidate(kInvalMark);
    MarkOwnerStatesDirty();
    return stored;
}

bool VGridView::EndEditingWithEvents(int32_t column, bool store) {
    VGridColumn* c = GetColumn(column);
    if (!c || !IsColumnEditable(column) || !c->editing) return true;
    if (editColumn == 0 || editRow == 0) return true;
    bool gone = false;
    if (EndEditing(column, store)) {
        RunColumnEvent(c, kEventValueStored, &gone);
        if (gone) return false;
        // A column deleted before this one moves it left; only its own deletion ends here.
        if (!HoldsColumn(c)) return true;
    }
    RunColumnEvent(c, kEventEditEnds, &gone);
    return !gone;
}

bool VGridView::HoldsColumn(const VGridColumn* column) const {
    if (!column) return false;
    for (int32_t i = 1; i <= GetColumnCount(); ++i)
        if (GetColumn(i) == column) return true;
    return false;
}

bool VGridView::PostColumnEvent(VGridColumn* column, uint8_t event) {
    auto* frameOwner = dynamic_cast<IFrameOwner*>(owner);
    if (!frameOwner || !column) return false;
    VKzPointer* pointer = nullptr;
    if (VGridData* source = column->GetDataSource()) {
        PointerBlock block{};
        if (source->GetPointerRecord(block)) pointer = new VKzPointer(block);
    }
    const int16_t method = column->methodId;
    auto* context = new VFrameScriptContext(
        event, pointer, method != 0 ? kScriptScopeMethod : kScriptScopeNone, method);
    if (!context) {
        delete pointer;
        return false;
    }
    frameOwner->SetScriptContext(context);
    return true;
}

int32_t VGridView::RunColumnEvent(VGridColumn* column, uint8_t event, bool* gone) {
    if (gone) *gone = false;
    if (!PostColumnEvent(column, event)) return 0;
    int32_t result = 0;
    const bool closed = DispatchWatched(&result);
    if (gone) *gone = closed;
    return result;
}

bool VGridView::DispatchWatched(int32_t* result) {
    *result = 0;
    auto* frameOwner = dynamic_cast<IFrameOwner*>(owner);
    if (!frameOwner) return false;
    MethodRunWatch watch(runWatches);
    *result = frameOwner->DispatchPendingEvent();
    return watch.Gone();
}

void VGridView::MarkOwnerStatesDirty() {
    VFormContext* context = owner ? owner->GetFormContext() : nullptr;
    saisierec* record = context ? context->GetRecordContext() : nullptr;
    if (!record) return;
    record->menuStatesDirty = 1;
    record->buttonStatesDirty = 1;
}
