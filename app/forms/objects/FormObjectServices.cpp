/*
 * Supplies the neutral answers that form objects get from a form context when no other
 * implementation is installed or when an implementation leaves a call alone. Callers go through
 * FormObjectContexts at the end, which reads one shared slot, and virtual dispatch then picks an
 * override or the body here. Most bodies ignore the context they are given and keep nothing
 * between calls, so a setter here has no effect on its getter. Two of them do real work: static
 * objects are drawn from their record, and an entry text view is created. Install an
 * implementation before the calls that depend on it.
 */
#include "forms/objects/FormObjectServices.h"

#include <cstring>

#include "forms/definitions/StaticObjectDrawing.h"
#include "language/ValueCells.h"
#include "looks/core/Justification.h"
#include "textedit/VFrameTextEdit.h"
#include "toolbox/core/ServiceSlot.h"
#include "toolbox/core/VPointer.h"
#include "toolbox/core/VShape.h"
#include "toolbox/core/VString.h"
#include "toolbox/system/VIntlMgr.h"

namespace {

// Private to this file, so the two functions at the end are the sole way to read or replace the
// implementation.
ServiceSlot<IFormObjectContexts> gContexts;

} // namespace

// The row is ignored too: a rectangle comes back the same for row 5 as for row -1, so form and
// window coordinates coincide.
Rect IFormObjectContexts::MapRectToWindow(VFormContext*, const Rect& rect, int32_t) {
    return rect;
}
int32_t IFormObjectContexts::GetCurrentPage(VFormContext*) {
    return 1;
}
bool IFormObjectContexts::IsListContext(VFormContext*) {
    return false;
}
// The empty braces use the struct's own initial values, so all four lines are 0 and still satisfy
// H <= D <= B <= F.
FormListLines IFormObjectContexts::GetListLines(VFormContext*) {
    return {};
}
// Goes through the virtual GetListLines, so an implementation that overrides just that call
// already gets the right form coordinate here: with a header of 20, inForm gives 20. The window
// position stays 0 until this method is overridden as well.
int16_t IFormObjectContexts::GetHeaderLine(VFormContext* context, bool inForm) {
    return inForm ? GetListLines(context).header : 0;
}
// Takes the same route as GetHeaderLine, so both follow one override of GetListLines.
int16_t IFormObjectContexts::GetDetailLine(VFormContext* context, bool inForm) {
    return inForm ? GetListLines(context).detail : 0;
}
// The edges fit 16 bits but the extent does not: 32000 - -32000 is 64000, so widths and heights of
// this rectangle must be computed in a wider type.
Rect IFormObjectContexts::GetOriginInWindow(VFormContext*, bool) {
    return Rect{-32000, -32000, 32000, 32000};
}
void IFormObjectContexts::InvalidateRect(VFormContext*, const Rect&) {}
void IFormObjectContexts::MarkLayoutChanged(VFormContext*, VFormObject*) {}
GrafPtr IFormObjectContexts::GetWindowPort(VFormContext*) {
    return nullptr;
}
int32_t IFormObjectContexts::GetEditedRow(VFormContext*) {
    return -1;
}
VFormObject* IFormObjectContexts::GetObjectInEntry(VFormContext*) {
    return nullptr;
}
// True although nothing was merged, because false is reserved for running out of memory and would
// make a caller treat the unchanged text as a failure.
bool IFormObjectContexts::MergeReferences(VFormContext*, Handle) {
    return true;
}
void IFormObjectContexts::ScrollRectIntoView(VFormContext*, const Rect&, int32_t) {}
VFormContext* IFormObjectContexts::GetParentContext(VFormContext*) {
    return nullptr;
}
VFormObject* IFormObjectContexts::GetSubformObject(VFormContext*) {
    return nullptr;
}
bool IFormObjectContexts::IsDisplayDetailPass() {
    return false;
}
int32_t IFormObjectContexts::RunFormEventMethods(VFormContext*, int32_t, VFormObject*) {
    return 0;
}
bool IFormObjectContexts::IsFormEventEnabled(FormRecordHandle, int32_t event, int32_t* effective) {
    // Written before the refusal, so the caller has a defined event even when the answer is false.
    // The event is passed on as asked: 13 stays 13 here, with no fallback to 4, and events 0 and 2
    // are refused like the others.
    if (effective) *effective = event;
    return false;
}
bool IFormObjectContexts::IsMethodReloadOn() {
    return false;
}
bool IFormObjectContexts::IsBuiltInDialog(VFormContext*) {
    return false;
}
IVariableContext* IFormObjectContexts::GetVariableContext(VFormContext*) {
    return nullptr;
}
DataFileContext* IFormObjectContexts::GetDatabase(VFormContext*) {
    return nullptr;
}
Handle IFormObjectContexts::GetTableDescriptor(VFormContext*) {
    return nullptr;
}
Handle IFormObjectContexts::GetCurrentRecordBuffer(VFormContext*) {
    return nullptr;
}
int32_t IFormObjectContexts::GetCurrentRow(VFormContext*) {
    return -1;
}
bool IFormObjectContexts::IsRecordLoadingBlocked(VFormContext*) {
    return false;
}
bool IFormObjectContexts::IsRowHighlighted(VFormContext*, int32_t) {
    return false;
}
bool IFormObjectContexts::IsDrawingRowHighlighted(VFormContext*) {
    return false;
}
bool IFormObjectContexts::IsInActiveWindow(VFormContext*) {
    return false;
}
WindowRef IFormObjectContexts::GetWindowRef(VFormContext*) {
    return nullptr;
}
bool IFormObjectContexts::HasEntryContext(VFormContext*) {
    return false;
}
Handle IFormObjectContexts::GetPerFieldEntryValues(VFormContext*, Handle) {
    return nullptr;
}
FormRecordHandle IFormObjectContexts::GetCurrentEntryRecord(VFormContext*) {
    return nullptr;
}
void IFormObjectContexts::SetCurrentEntryRecord(VFormContext*, FormRecordHandle) {}
void IFormObjectContexts::SetLosingFocus(VFormContext*, bool) {}
void IFormObjectContexts::SetFocusRedrawFlags(VFormContext*) {}
void IFormObjectContexts::ClearPendingEntry(VFormContext*) {}
void IFormObjectContexts::DisposeSavedText(VFormContext*) {}
void IFormObjectContexts::ResetEntryChangeTracking(VFormContext*, Handle, Handle) {}
// False tells the caller that the focus did not move, which agrees with GetCurrentEntryRecord
// answering null afterwards.
bool IFormObjectContexts::SetFocusObject(VFormContext*, VFormObject*, int32_t) {
    return false;
}
VFormContext* IFormObjectContexts::GetFocusedListContext(VFormContext*) {
    return nullptr;
}
// The runtime object is not consulted; position and look come from the record alone.
void IFormObjectContexts::DrawStaticObject(VFormObject*, FormRecordHandle record) {
    DrawStaticFormObject(record);
}
int16_t IFormObjectContexts::EntryFilterDateFormat(ConstStr255Param, ConstStr255Param) {
    return 4;
}
bool IFormObjectContexts::DrawTextInRect(const VString&, const Rect&, int16_t, bool) {
    return false;
}

VFrameTextEdit* IFormObjectContexts::NewEntryTextView(VFormContext*, VFormObject*, bool,
                                                      uint32_t options, const Rect& rect) {
    // Rect holds edges while the view's bounds are given as origin and size: left 20, top 10,
    // right 120, bottom 30 becomes 20, 10, 100, 20.
    const VRect bounds(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    // Nothing here keeps the pointer, so the new view is the caller's to look after. It has no
    // parent whether or not the caller asked for a detached one.
    return new VFrameTextEdit(nullptr, options, &bounds);
}
void IFormObjectContexts::InstallDefaultButtonDrawHandler(ControlRef, WindowRef) {}
void IFormObjectContexts::ComputeTextScrollValues(const uint8_t*, int32_t, const Rect&, int16_t,
                                                  int16_t, int16_t, int32_t, int32_t* value,
                                                  int32_t* maximum) {
    // Each result pointer is tested by itself, so a caller may ask for just one of the two values.
    if (value) *value = 0;
    if (maximum) *maximum = 0;
}
void IFormObjectContexts::MarkEntryTable(VFormContext*, int32_t) {}
void IFormObjectContexts::ReloadArrayChoices(FormRecordHandle) {}
void IFormObjectContexts::ReloadHierarchicalData(FormRecordHandle) {}
void IFormObjectContexts::LayoutTabControl(FormRecordHandle) {}
void IFormObjectContexts::ApplyComboText(FormRecordHandle, const uint8_t*, int32_t, Handle) {}
ControlActionUPP IFormObjectContexts::GetLiveScrollActionProc() {
    return nullptr;
}
void IFormObjectContexts::RedrawFromRoot(VFormContext*) {}
HListRecord* IFormObjectContexts::GetHierListOfObject(FormRecordHandle) {
    return nullptr;
}
void IFormObjectContexts::HListLayout(HListRecord*, const HierListPlacement&) {}
void IFormObjectContexts::HListClearOwner(HListRecord*, FormRecordHandle) {}
// The cell must not be null. It is reset even though the answer is false, so no earlier value can
// be mistaken for a result.
bool IFormObjectContexts::ReadObjectBoundVariable(FormRecordHandle, ValueCell* cell) {
    *cell = ValueCell{};
    // Set explicitly, so the answer does not depend on the type a fresh cell starts with.
    cell->fType = ValueKind::kUndefined;
    return false;
}
bool IFormObjectContexts::ReadObjectSelectionArray(FormRecordHandle, ValueCell* cell) {
    *cell = ValueCell{};
    cell->fType = ValueKind::kUndefined;
    return false;
}
// The work cell and the three result pointers are written without a test and must be valid. The
// text comes back null with length 0, so check the answer or the length before reading it.
bool IFormObjectContexts::GetObjectArrayElement(FormRecordHandle, int32_t, ValueCell* work,
                                                const ValueCell&, const uint8_t** text,
                                                int32_t* length, int32_t* reference) {
    *work = ValueCell{};
    work->fType = ValueKind::kUndefined;
    *text = nullptr;
    *length = 0;
    *reference = 0;
    return false;
}
void IFormObjectContexts::TrackObjectScrollBar(FormRecordHandle, Point, ControlRef, int16_t) {}
void IFormObjectContexts::UpdateScrollBarFromText(TEHandle, ControlRef, FormRecordHandle,
                                                  VFormContext*) {}
void IFormObjectContexts::ScrollTextAreaByWheel(VFormObject*, int32_t, ControlRef) {}
bool IFormObjectContexts::StepDropDownByWheel(FormRecordHandle, int32_t) {
    return false;
}
bool IFormObjectContexts::LoadEntryTextRecord(VFormObject*, TEHandle) {
    return false;
}
bool IFormObjectContexts::DrawComboBoxObject(VFormObject*) {
    return false;
}
bool IFormObjectContexts::IsRightToLeftForm(VFormContext*) {
    return false;
}
bool IFormObjectContexts::IsRadioGroupOptionOn() {
    return false;
}
bool IFormObjectContexts::IsListEditMode(VFormContext*) {
    return false;
}
// Clears the whole block, giving the empty reference of kind 0; a null out is accepted.
void IFormObjectContexts::GetObjectDataSourceRef(FormRecordHandle, PointerBlock* out) {
    if (out) std::memset(out, 0, sizeof *out);
}

FormRecordHandle IFormObjectContexts::GetPageObjects(VFormContext*) {
    return nullptr;
}
void IFormObjectContexts::SetEntryKey(VFormContext*, int32_t) {}
// Returning the argument stands in for the missing slot: after SetEntryKey with 66, asking with
// typed 65 still gives 65, so a replaced key is lost.
int32_t IFormObjectContexts::GetEntryKey(VFormContext*, int32_t typed) {
    return typed;
}
void IFormObjectContexts::SaveEntryText(VFormContext*, Handle) {}
void IFormObjectContexts::SetUndoFlag(VFormContext*, bool) {}
// Stays false even after SetUndoFlag with true, in step with GetSavedEntryText, which has no text
// to offer.
bool IFormObjectContexts::IsUndoPresent(VFormContext*) {
    return false;
}
Handle IFormObjectContexts::GetSavedEntryText(VFormContext*) {
    return nullptr;
}
void IFormObjectContexts::AfterEdit(VFormContext*) {}
void IFormObjectContexts::AfterEntry(VFormContext*) {}
void IFormObjectContexts::MoveFocus(VFormContext*, int32_t) {}
bool IFormObjectContexts::FocusRefused(VFormContext*, VFormObject*) {
    return false;
}
bool IFormObjectContexts::IsEntryAllowed(VFormContext*) {
    return true;
}
void IFormObjectContexts::SetDoubleClick(VFormContext*, bool) {}
bool IFormObjectContexts::IsDoubleClick(VFormContext*) {
    return false;
}
bool IFormObjectContexts::RunStandardAction(int32_t, FormRecordHandle, VFormContext*) {
    return true;
}
bool IFormObjectContexts::TrackControl(FormTracker, FormRecordHandle, const EventRecord*) {
    return false;
}
// False without drawing anything, so the caller can go on to draw the look descriptor and the
// object is not painted twice.
bool IFormObjectContexts::DrawExecutionKind(FormRecordHandle, uint8_t) {
    return false;
}

bool IFormObjectContexts::AnimatePictureButton(VFormContext*, FormRecordHandle) {
    return false;
}
void IFormObjectContexts::TrackBevelButton(FormRecordHandle, const EventRecord&, int16_t* pressPart,
                                           int16_t* releasePart) {
    // Both parts come back as 0, meaning none. They are therefore equal, and equality alone does
    // not show that the button was hit.
    if (pressPart) *pressPart = 0;
    if (releasePart) *releasePart = 0;
}
bool IFormObjectContexts::ValidateEnteredText(VFormObject*, bool, const VString&) {
    return true;
}
bool IFormObjectContexts::CheckEnteredValue(VFormObject*) {
    return true;
}
// True lets entry carry on as if the value were stored, though the text is dropped here.
bool IFormObjectContexts::StoreEnteredText(VFormObject*, const VString&) {
    return true;
}
Handle IFormObjectContexts::ParseEntryFilter(ConstStr255Param, Str255 templateText) {
    // The first byte of a Str255 is its length, so clearing it empties the template; the bytes
    // after it are left as they were.
    if (templateText) templateText[0] = 0;
    return nullptr;
}
void IFormObjectContexts::SetTextViewEntryFilter(VFrameTextEdit*, ConstStr255Param) {}
// A caller must be ready for null here and not use the result as a text record untested.
TEHandle IFormObjectContexts::NewEntryTextRecord(const Rect&, int16_t, int16_t, uint8_t, int16_t) {
    return nullptr;
}
bool IFormObjectContexts::TypeKeyThroughFilter(uint8_t, TEHandle, uint16_t, Handle) {
    return false;
}
void IFormObjectContexts::SetEntryTextThroughFilter(const uint8_t*, int32_t, TEHandle, Handle,
                                                    bool) {}

// Looks the slot up on each call. Fetch the reference afresh instead of keeping it, since one
// taken before SetFormObjectContexts does not follow the change.
IFormObjectContexts& FormObjectContexts() {
    return gContexts.Get();
}

// Hands over the pointer itself, not a copy, so the caller's object is the one that answers from
// then on.
void SetFormObjectContexts(IFormObjectContexts* contexts) {
    gContexts.Install(contexts);
}
