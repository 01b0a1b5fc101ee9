// What the form event handler's sub-handlers share below the dispatcher: the internal event
// kinds, the pending error codes, the dialogs a higher layer answers for, the dispatcher and the
// modal runs above them, the handler state, the port scope of a form's window, the redraw, and
// the process-wide count of forms opened during a stop.
#pragma once

#include <kzmac/Events.h>
#include <kzmac/QDPorts.h>

#include <cstdint>

class saisierec;
struct DataFileContext;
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

// What the sub-handlers and the entry checks hand back up to the event handler and the modal
// runs above them: an event for a form (the form's own update, a click or an activation in
// another form's window), and the record form an entry check runs in its form's window for a
// new related record, the form taken off its window meanwhile. The form contexts' entry installs
// the handler's and the run loops' own calls (HandleFormWindowEvent,
// HandleFormWindowEventForWindow, SuspendFormWindow, RunRecordForm, ResumeFormWindow).
// Defaults: no event is handled, no form is suspended or run (RunRecordForm answers false).
class IFormDispatch {
public:
    virtual void HandleEvent(saisierec* context, EventRecord* event);
    virtual void HandleEventForWindow(WindowRef window, const EventRecord& event);
    virtual void SuspendFormWindow(saisierec* context);
    virtual bool RunRecordForm(DataFileContext& db, Handle table, int32_t recordNumber,
                               int16_t tableNumber, bool enterable, bool subrecord,
                               bool withScrollBars);
    virtual void ResumeFormWindow(saisierec* context);

protected:
    ~IFormDispatch() = default;
};
// Null puts the defaults back; what is installed must outlive its installation.
void SetFormDispatch(IFormDispatch* dispatch);
IFormDispatch& FormDispatch();

// The notification and value sent when a form closes.
constexpr int32_t kDialogNotifyFormClosed = 6;
constexpr uint32_t kDialogNotifyFormClosedValue = 0xFF000001;

// The state the dispatcher shares with its sub-handlers: the context and the event, which
// sub-handlers may rewrite.
struct FormHandlerState {
    saisierec* context;
    EventRecord* event;
};

// Makes the context's window the process's current port window and its port current, and gives
// both back at the end of the scope. Nothing in a windowless process or without a window.
class FormPortScope {
public:
    explicit FormPortScope(const saisierec* context);
    ~FormPortScope();
    FormPortScope(const FormPortScope&) = delete;
    FormPortScope& operator=(const FormPortScope&) = delete;

private:
    bool fActive = false;
    GrafPtr fPort = nullptr;
    WindowRef fPortWindow = nullptr;
};

// Redraws the form unless a redraw must wait; answers whether it had to wait.
bool RefreshForm(saisierec* context);

// The process-wide count of forms opened while the process was aborting or the application
// quitting: opening such a form raises it, closing it lowers it. The shell's quit clears it and
// waits for it through IShellFormExecution.
int32_t CountFormsOpenedDuringStop();
void ClearFormsOpenedDuringStop();
void RaiseFormsOpenedDuringStop();
void LowerFormsOpenedDuringStop();

// Whether the running process has no user interface (nothing is drawn, no port is set).
bool ProcessIsWindowless();
