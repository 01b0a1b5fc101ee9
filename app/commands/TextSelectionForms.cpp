/*
 * Holds the one installed implementation of the record-form requests and supplies the inert
 * answers used in its place. The selection, page and drag commands call the getter whenever they
 * need a form. Until an implementation is installed, queries answer false, null or zeros and the
 * setters do nothing.
 */
#include "commands/TextSelectionForms.h"

#include "toolbox/core/ServiceSlot.h"

namespace {

ServiceSlot<ITextSelectionForms> gTextSelectionForms;

} // namespace

bool ITextSelectionForms::HasEntryContext(void*) {
    return false;
}
bool ITextSelectionForms::FocusedSelection(void*, int32_t*, int32_t*) {
    return false;
}
void ITextSelectionForms::SetPendingSelection(void*, int16_t, int16_t) {}
void ITextSelectionForms::SetNextFocusObject(void*, const MethodToken&) {}
bool ITextSelectionForms::GetPages(void*, FormPages*) {
    return false;
}
void ITextSelectionForms::SetPendingPage(void*, int16_t) {}
bool ITextSelectionForms::EntryDragInfo(void*, DragDropState*) {
    return false;
}
FormRecordHandle ITextSelectionForms::LiveObjectRecord(uint32_t, int16_t*) {
    return nullptr;
}
bool ITextSelectionForms::ListBoxDropNumber(FormRecordHandle, int32_t*) {
    return false;
}
// The empty braces give column 0 and row 0, from the struct's own initializers.
ListBoxCell ITextSelectionForms::GetListBoxCellPair(void*, int16_t) {
    return {};
}

void SetTextSelectionForms(ITextSelectionForms* forms) {
    gTextSelectionForms.Install(forms);
}

ITextSelectionForms& TextSelectionForms() {
    return gTextSelectionForms.Get();
}
