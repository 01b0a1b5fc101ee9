// The running list box around its in-cell editing: the end of editing when the focus leaves or
// a mouse press begins, the values its cell controls choose, the edit commands and their
// state, and the activation of its scroll bars, cell controls and headers.
//
// Events run methods, and a method may delete columns or shorten the arrays: after a run the
// column and the row are looked up again, and what is gone is left alone.
#include "grid/VFormGridView.h"

#include "forms/objects/FrameScripts.h"
#include "forms/objects/VFormObject.h"
#include "grid/GridControlCommands.h"
#include "grid/VGridColumn.h"
#include "grid/VGridControl.h"
#include "grid/VGridControlView.h"
#include "grid/VGridData.h"
#include "grid/VGridDropDownList.h"
#include "grid/VGridFormat.h"
#include "grid/VGridHeader.h"
#include "grid/VGridInputControl.h"
#include "grid/VGridTextEditor.h"
#include "toolbox/system/VClipScrap.h"
#include "ui/VCommand.h"
#include "ui/VViewSplitter.h"

namespace {

constexpr uint8_t kEventSelectionChanged = 31;

bool IsString(const VValue* value) {
    return value && value->GetValueKind() == VValueKind::String;
}

bool StringsEqual(const VValue* a, const VValue* b) {
    return static_cast<const VString*>(a)->CompareWithIntl(*static_cast<const VString*>(b), true) ==
           0;
}

// Whether the control's value differs from the cell's old one; no old value is a change.
bool Differs(const VValue* old, const VValue* chosen) {
    if (!old) return true;
    if (IsString(old) && IsString(chosen)) return !StringsEqual(old, chosen);
    return old->CompareTo(chosen, IsString(old), kCurrentElement) != 0;
}

// The value the drop-down of a boolean column stands for: true for the format's first text.
VValue* BooleanFromChoice(const VGridColumn& column, const VValue* chosen) {
    VGridFormat format;
    column.GetEffectiveFormat(format);
    VStr<255> first;
    format.GetBooleanFirstText(&first);
    VGridView::ResolveLabel(first);
    bool on = false;
    if (IsString(chosen))
        on = StringsEqual(chosen, &first);
    else
        on = chosen->CompareTo(&first, false, kCurrentElement) == 0;
    return new VBoolean(on);
}

} // namespace

void VFormGridView::LoseFocus(VFrame* newFocus) {
    const OSType kind = newFocus ? newFocus->GetSignature() : 0;
    const bool inside = kind == kGridTextEditorKind || kind == kGridDropListKind;
    if (!inside && editColumn != 0 && editRow != 0) {
        const int32_t row = editRow;
        // A method that closed the form took the view with it.
        if (!EndEditingWithEvents(editColumn, false)) return;
        // Event 14's method may have shortened the arrays: a row gone is selected nowhere.
        if (row <= GetRowCount()) {
            SelectRows(row, 1, kSelectReplace, nullptr, false);
            cursorRow = row;
        }
    }
    VGridView::LoseFocus(newFocus);
}

void VFormGridView::CommitBeforeFocusLoss() {
    if (!IsEditing()) return;
    VGridColumn* column = GetColumn(editColumn);
    // The last thing done: the method may close the form and the view with it.
    if (CommitEditor()) RunColumnEvent(column, kEventValueStored);
}

int32_t VFormGridView::SendMessage(VFrame* sender, int32_t message, void* param) {
    switch (message) {
    case kMsgScrollBurstBegins:
        if (IsEditing()) {
            // A method that closed the form took the view with it: nothing more of it runs.
            if (!EndEditingWithEvents(editColumn, true)) return 0;
            GainFocus();
        }
        break;
    case kGridDropDownCommand:
    case kGridCheckBoxCommand:
        TakeCellControlValue(sender, message);
        return 1;
    default:
        break;
    }
    return VGridView::SendMessage(sender, message, param);
}

void VFormGridView::TakeCellControlValue(VFrame* sender, int32_t message) {
    VGridColumn* column = GetColumn(controlColumn);
    if (!column || controlRow < 1 || controlRow > GetRowCount()) return;
    VGridData* source = column->GetDataSource();
    if (!source) return;
    // The value is read only from a sender that is this column's own control.
    VGridControlView* controls = column->GetControlView();
    const VCommand* command = nullptr;
    if (message == kGridDropDownCommand) {
        auto* list = dynamic_cast<VGridDropDownList*>(sender);
        if (list && controls && list->GetParent() == controls)
            command = controls->FindCommand(kGridDropDownCommand);
    } else if (controls && sender == controls) {
        command = controls->FindCommand(kGridCheckBoxCommand);
    }
    const VValue* chosen = command ? command->GetValue() : nullptr;
    if (!chosen) return;
    VValue* value = nullptr;
    if (message == kGridDropDownCommand && source->GetValueKind() == VValueKind::Boolean)
        value = BooleanFromChoice(*column, chosen);
    else if (message == kGridCheckBoxCommand)
        value = chosen->Clone();
    if (!value) {
        VStr<255> text;
        chosen->GetFormattedString(&text, nullptr, kCurrentElement);
        value = GridTextToValue(text, ValueKind(source->GetTypeCode()), column->choiceList,
                                column->requiredList, column->excludedList);
    }
    if (!value) return;
    VValue* old = source->GetCell(controlRow);
    if (Differs(old, value)) {
        source->SetCell(0, old);
        source->SetCell(controlRow, value);
        source->SetCurrentRow(controlRow, false);
        PostColumnEvent(column, kEventValueStored);
    }
    delete old;
    delete value;
}

void VFormGridView::Cut() {
    if (IsEditing()) editor->Cut();
}

void VFormGridView::Copy() {
    if (IsEditing()) editor->Copy();
}

void VFormGridView::Paste() {
    if (IsEditing()) editor->Paste();
}

void VFormGridView::Clear() {
    if (IsEditing()) editor->ClearAll();
}

void VFormGridView::SelectAll() {
    if (IsEditing()) {
        editor->SelectAll();
        return;
    }
    if (GetSelectionMode() != kGridSelectionSeveral || !selectionVariable) return;
    const int32_t rows = GetRowCount();
    if (rows < 1) return;
    bool changed = false;
    SelectRows(1, rows, kSelectReplace, &changed, false);
    if (!changed) return;
    if (!RunSelectionEvent()) return;
    Invalidate(kInvalMark);
}

bool VFormGridView::RunSelectionEvent() {
    auto* frameOwner = dynamic_cast<IFrameOwner*>(owner);
    if (!frameOwner) return true;
    auto* context = new VFrameScriptContext(kEventSelectionChanged, nullptr, kScriptScopeNone, 0);
    frameOwner->SetScriptContext(context);
    int32_t result = 0;
    return !DispatchWatched(&result);
}

void VFormGridView::GetEditCommandState(EditCommandState& state) {
    state.selectAll = 1;
    VGridTextEditor* text = GetCellTextEditor();
    if (!text) return;
    int32_t start = 0, end = 0;
    text->GetSelection(&start, &end);
    state.cut = start < end ? 1 : 0;
    state.copy = state.cut;
    state.paste = ClipboardHasFlavor(kFlavorMacText) ? 1 : 0;
    state.clear = 1;
}

VGridTextEditor* VFormGridView::GetCellTextEditor() const {
    if (!IsEditing()) return nullptr;
    auto* box = dynamic_cast<VGridInputTextBox*>(editor);
    return box ? box->GetEditor() : nullptr;
}

void VFormGridView::GetEditedCellPointer(PointerBlock& record) {
    if (editColumn == 0 || editRow == 0) return;
    VGridColumn* column = GetColumn(editColumn);
    auto* source = column ? dynamic_cast<VGridVarData*>(column->GetDataSource()) : nullptr;
    if (source) source->GetPointerRecord(record);
}

void VFormGridView::SetActive(bool active, bool second) {
    if (!active && !second) return;
    if (VSplittedPane* pane = GetCurrentPane()) {
        if (VScrollBar* bar = pane->GetHorizontalBar()) bar->WindowActivated(active);
        if (VScrollBar* bar = pane->GetVerticalBar()) bar->WindowActivated(active);
    }
    for (int32_t c = 1; c <= GetColumnCount(); ++c) {
        VGridColumn* column = GetColumn(c);
        if (!column) continue;
        if (VGridControlView* controls = column->GetControlView())
            if (VCommand* command = controls->GetOwnCommand())
                command->SetEnabled(active && column->enterable != 0, true);
        if (VGridHeader* header = column->GetHeader()) header->drawState = active ? 0 : 3;
    }
}
