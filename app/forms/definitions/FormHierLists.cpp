/*
 * Supplies the do-nothing behaviour of the list interface and the slot through which callers reach
 * whichever implementation is installed. The form layer calls FormHierLists() and uses the result
 * without testing for null, while the layer above swaps the object with SetFormHierLists. The
 * default bodies ignore the list they are given, so they accept a null one. An implementation that
 * overrides just some methods inherits these answers for the rest.
 */
#include "forms/definitions/FormHierLists.h"

#include "toolbox/core/ServiceSlot.h"

namespace {

// One slot for the whole process, shared by the getter and the setter below.
ServiceSlot<IFormHierLists> gLists;

} // namespace

HListRecord* IFormHierLists::ListOfReference(int32_t) {
    return nullptr;
}
bool IFormHierLists::IsValid(const HListRecord*) {
    return false;
}
void IFormHierLists::Place(HListRecord*, const FormHListPlacement&) {}
void IFormHierLists::SetupView(HListRecord*, WindowRef, ControlRef, int16_t, const uint8_t*, bool) {
}
ControlRef IFormHierLists::ScrollBarOf(const HListRecord*) {
    return nullptr;
}
void IFormHierLists::ForgetScrollBar(HListRecord*) {}
void IFormHierLists::RebuildRows(HListRecord*) {}
void IFormHierLists::KeepViewFilled(HListRecord*) {}
bool IFormHierLists::IsLayoutPending(const HListRecord*) {
    return false;
}
bool IFormHierLists::KeepsState(const HListRecord*) {
    return false;
}
void IFormHierLists::SetWindowActive(HListRecord*, bool) {}
void IFormHierLists::Redraw(HListRecord*) {}
void IFormHierLists::SetupPopup(HListRecord*) {}
void IFormHierLists::DrawPopupBox(HListRecord*, const Rect&) {}
int32_t IFormHierLists::CurrentRow(const HListRecord*) {
    // Rows count from 1, so 0 can stand for no current row.
    return 0;
}
void IFormHierLists::SetCurrentRow(HListRecord*, int32_t) {}
HListItem** IFormHierLists::ItemOfRow(HListRecord*, int32_t) {
    return nullptr;
}
HListItem** IFormHierLists::SelectedItem(HListRecord*) {
    return nullptr;
}
void IFormHierLists::SelectItem(HListRecord*, HListItem**) {}
bool IFormHierLists::AllowsMultipleSelection(const HListRecord*) {
    return false;
}
void IFormHierLists::SetMultipleSelection(HListRecord*, bool) {}
void IFormHierLists::SelectAll(HListRecord*) {}
int16_t IFormHierLists::Click(HListRecord*, const EventRecord&) {
    return 0;
}
bool IFormHierLists::Key(HListRecord*, const EventRecord&, bool* modified) {
    // The flag is optional. It is cleared here so that a caller who passes one reads a definite
    // value even though the key was not used.
    if (modified) *modified = false;
    return false;
}
void IFormHierLists::TrackScrollBar(HListRecord*, const EventRecord&, ControlRef) {}
void IFormHierLists::ScrollBy(HListRecord*, int32_t) {}
FormHListReport IFormHierLists::Report(const HListRecord*) {
    // The empty braces take the struct's member defaults: no action, no change and row 0.
    return {};
}
void IFormHierLists::ClearChange(HListRecord*) {}
bool IFormHierLists::IsEditing(const HListRecord*) {
    return false;
}
bool IFormHierLists::BeginEdit(HListRecord*) {
    return false;
}
bool IFormHierLists::EndEditOnEvent(HListRecord*, const EventRecord&) {
    return false;
}
void IFormHierLists::CommitEdit(HListRecord*) {}
void IFormHierLists::CancelEdit(HListRecord*) {}
void IFormHierLists::ActivateEditor(HListRecord*, bool) {}
bool IFormHierLists::Idle(HListRecord*) {
    return false;
}
bool IFormHierLists::TruncatedRowAt(HListRecord*, Point, FormHListTip*) {
    // The tip is left as it was, so its text and rectangle have meaning just after a true result.
    return false;
}

IFormHierLists& FormHierLists() {
    return gLists.Get();
}

void SetFormHierLists(IFormHierLists* lists) {
    gLists.Install(lists);
}
