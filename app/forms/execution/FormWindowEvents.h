// The event handler of record forms: one event at a time for one record form context, system
// events (mouse, keys, update, activate) and the engine's internal messages sharing the one
// event record, then the work the event left pending in the context (page change, drop, focus,
// splitter moves, text selection, error method, button states, resize event).
//
// The sub-handlers (opening and closing, mouse, keys, activation and idle, command states,
// standard actions, validation, focus, detail forms) live in files of their own and share the
// handler state below.
#pragma once

#include <kzmac/Events.h>

#include <cstdint>

class saisierec;
typedef struct OpaqueWindowPtr* WindowRef;

// The internal event kinds; the system kinds (1 mouse down, 3 key down, 4 key up, 5 auto key,
// 6 update, 8 activate) come as the platform gives them.
namespace FormMessage {
constexpr uint16_t OpenForm = 16;
constexpr uint16_t CloseForm = 17;
constexpr uint16_t IdleForm = 18;
constexpr uint16_t ValidateEntry = 19;
constexpr uint16_t LoadRecord = 21;
constexpr uint16_t UnloadRecord = 22;
constexpr uint16_t ClearChangeMarks = 31;
constexpr uint16_t RefreshValues = 32;
constexpr uint16_t OutsideCall = 33;
constexpr uint16_t CheckEntry = 34;
constexpr uint16_t WindowResized = 35;
constexpr uint16_t Wake = 36;
constexpr uint16_t RunPending = 37;
constexpr uint16_t ActivateWindow = 38;
constexpr uint16_t MouseWheel = 39;
constexpr uint16_t CommandMessage = 40;
constexpr uint16_t KeyStroke = 44;
constexpr uint16_t SaveRecordNotice = 70;
} // namespace FormMessage

// Pending error codes stored as the last error without running the error method.
constexpr int16_t kPendingErrorAlertShown = 10001;
constexpr int16_t kPendingErrorUserBreak = 2001;
constexpr int16_t kPendingErrorTreatedAsAbort = 2000;

// What the dialog-variable switch (the plug-in dialog API) tells the handler, and the
// notification it gets when a form closes. Defaults: no dialog's variables are in use and no
// notification callback is installed.
class IFormEventDialogs {
public:
    // Whether the running process works on a built-in dialog's variables now.
    virtual bool IsUsingDialogVariables();
    // Calls the process's dialog notification callback, when one is installed, with the
    // notification and value.
    virtual void NotifyDialog(int32_t notification, uint32_t value);
    // The form event dispatch's call-back of a built-in dialog: the dialog value taken from the
    // process goes into the dialog record (and its call-back data block); when the dialog has
    // a call-back it is called, between the switch to the dialog's variables and back, with the
    // current-object name, the event and the modified answer. Defaults: no dialog record to
    // store into and no call-back.
    virtual void StoreDialogValue(saisierec* context, int32_t value);
    virtual bool HasDialogCallback(saisierec* context);
    virtual void CallDialogCallback(saisierec* context, ConstStr255Param objectName, int32_t event,
                                    bool modified);
    // The update of a built-in dialog's window, drawn with that dialog's variables (a modeless
    // one the way its own events go): true when the dialog took it. Default: false.
    virtual bool UpdateDialogWindow(saisierec* context, WindowRef window);

protected:
    ~IFormEventDialogs() = default;
};
// Null puts the defaults back; what is installed must outlive its installation.
void SetFormEventDialogs(IFormEventDialogs* dialogs);
IFormEventDialogs& FormEventDialogs();

// The notification and value sent when a form closes.
constexpr int32_t kDialogNotifyFormClosed = 6;
constexpr uint32_t kDialogNotifyFormClosedValue = 0xFF000001;

// The state the dispatcher shares with its sub-handlers: the context and the event, which
// sub-handlers may rewrite.
struct FormHandlerState {
    saisierec* context;
    EventRecord* event;
};

// Handles one event for the record form context; results travel in the event record (message
// of kinds 19 and 34) and in the context's entry state.
void HandleFormWindowEvent(saisierec* context, EventRecord* event);
// The shell's road for an event of a form window: the window's attached object must be a live
// form context with a record form context, which gets a copy of the event; an event for a
// window whose context is gone (or that carries none) is dropped.
void HandleFormWindowEventForWindow(WindowRef window, const EventRecord& event);
// Checks the focused object's entry without leaving it; true when it passes (also without a
// focused object).
bool FocusedEntryPasses(saisierec* context);
// Gives the event to the detail form running inside the context's window and acts on how its
// entry ended.
void ForwardToDetailForm(saisierec* context, EventRecord* event);
// Redraws the form unless a redraw must wait; answers whether it had to wait.
bool RefreshForm(saisierec* context);
// Whether the entered record has unsaved changes.
bool NeedsSaving(saisierec* context);
// The longest time the entry loop may wait for the next event: 0 when the form timer is due at
// once, 5 without a timer, else the timer interval capped at 5 ticks.
int16_t IdleSleepTicks(saisierec* context);

// The process-wide count of forms opened while the process was aborting or the application
// quitting: opening such a form raises it, closing it lowers it. The shell's quit clears it and
// waits for it through IShellFormExecution.
int32_t CountFormsOpenedDuringStop();
void ClearFormsOpenedDuringStop();
void RaiseFormsOpenedDuringStop();
void LowerFormsOpenedDuringStop();

// Whether the running process has no user interface (nothing is drawn, no port is set).
bool ProcessIsWindowless();
