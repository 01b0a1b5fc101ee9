/*
 * Holds the process-wide state that form event handling shares, and the helpers that refresh a
 * form in its own port. Dialogs and dispatcher are reached through two replaceable interfaces
 * whose built-in versions do nothing or answer false, so callers need not test whether one is
 * installed. A port scope switches the current form window and the drawing port together and puts
 * them back when it ends, which the refresh relies on.
 */
#include "forms/execution/FormEventShared.h"

#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>

#include "forms/execution/FormFocus.h"
#include "forms/execution/saisierec.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/Scheduler.h"

namespace {

class DefaultDialogs final : public IFormEventDialogs {};
class DefaultDispatch final : public IFormDispatch {};

// The dialogs a higher layer installed and the dispatcher above the sub-handlers (the default
// answers without them), and the forms opened during a stop that have not closed yet
// (process-wide: the quit waits for them whichever process opened them).
struct FormEventState {
    DefaultDialogs defaultDialogs;
    // This pointer and the dispatcher's start at members of the same object, so a copy of the
    // struct would point into the original.
    IFormEventDialogs* dialogs = &defaultDialogs;
    DefaultDispatch defaultDispatch;
    IFormDispatch* dispatch = &defaultDispatch;
    int32_t formsOpenedDuringStop = 0;
};
FormEventState gEvents;

} // namespace

bool IFormEventDialogs::IsUsingDialogVariables() {
    return false;
}

void IFormEventDialogs::NotifyDialog(int32_t, uint32_t) {}

void IFormEventDialogs::StoreDialogValue(saisierec*, int32_t) {}

bool IFormEventDialogs::HasDialogCallback(saisierec*) {
    return false;
}

void IFormEventDialogs::CallDialogCallback(saisierec*, ConstStr255Param, int32_t, bool) {}

bool IFormEventDialogs::UpdateDialogWindow(saisierec*, WindowRef) {
    return false;
}

void SetFormEventDialogs(IFormEventDialogs* dialogs) {
    // The pointer is kept without taking ownership, so an installed object has to outlive its use
    // here. Null selects the built-in object, which lets the accessor dereference without a test.
    gEvents.dialogs = dialogs ? dialogs : &gEvents.defaultDialogs;
}

IFormEventDialogs& FormEventDialogs() {
    return *gEvents.dialogs;
}

void IFormDispatch::HandleEvent(saisierec*, EventRecord*) {}

void IFormDispatch::HandleEventForWindow(WindowRef, const EventRecord&) {}

void IFormDispatch::SuspendFormWindow(saisierec*) {}

bool IFormDispatch::RunRecordForm(DataFileContext&, Handle, int32_t, int16_t, bool, bool, bool) {
    return false;
}

void IFormDispatch::ResumeFormWindow(saisierec*) {}

void SetFormDispatch(IFormDispatch* dispatch) {
    gEvents.dispatch = dispatch ? dispatch : &gEvents.defaultDispatch;
}

IFormDispatch& FormDispatch() {
    return *gEvents.dispatch;
}

int32_t CountFormsOpenedDuringStop() {
    return gEvents.formsOpenedDuringStop;
}

void ClearFormsOpenedDuringStop() {
    gEvents.formsOpenedDuringStop = 0;
}

void RaiseFormsOpenedDuringStop() {
    ++gEvents.formsOpenedDuringStop;
}

void LowerFormsOpenedDuringStop() {
    // The floor matters after a clear: with two forms counted and then cleared, their later
    // closings leave 0 instead of -2.
    if (gEvents.formsOpenedDuringStop > 0) --gEvents.formsOpenedDuringStop;
}

bool ProcessIsWindowless() {
    return gCurrentProcessRecord && gCurrentProcessRecord->noUserInterface != 0;
}

FormPortScope::FormPortScope(const saisierec* context) {
    // An early return leaves the scope inactive, and the destructor then restores nothing.
    if (ProcessIsWindowless() || !context->window) return;
    fActive = true;
    GetPort(&fPort);
    fPortWindow = gCurrentFormWindow;
    gCurrentFormWindow = context->window;
    SetPort(GetWindowPort(context->window));
}

FormPortScope::~FormPortScope() {
    if (!fActive) return;
    gCurrentFormWindow = fPortWindow;
    // The port of the earlier form window takes precedence; the saved port is used only when no
    // form window was current.
    SetPort(fPortWindow ? GetWindowPort(fPortWindow) : fPort);
}

bool RefreshForm(saisierec* context) {
    if (!context) return false;
    // True means the form was blocked and nothing was refreshed; a completed refresh and a null
    // context both give false.
    if (context->IsBlocked()) return true;
    FormPortScope port(context);
    context->RefreshObjects();
    YieldIfSliceUsed();
    UpdateWindowModalState(context);
    return false;
}
