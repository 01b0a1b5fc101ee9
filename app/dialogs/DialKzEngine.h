// The dialog engine on forms: a form shown as a dialog and driven by code that is not a form
// method (the application's own dialogs, the framework's dialogs and plug-ins through the host
// callback). A dialog is a DialKzRecord that owns a record form context (a saisierec made for
// the dialog) and a variables table; the form's objects are bound to variables by name, the
// caller reads and writes those variables while the dialog's variables are switched in, and
// learns which object was hit. The engine runs a modal step loop, or routes each event of the
// application's event loop to the modeless dialog that owns the event's window.
//
// Record: created (closed) -> open (window shown, load event sent) -> running (modal steps or
// modeless events) -> ended (the form's entryDone; entryCancelled tells how) -> closed (close
// event sent, menu bar put back, unlinked) -> disposed (DialKzCloseDialog frees it).
//
// References: a record, a save record or a window that arrives from outside (a plug-in's
// parameter block, a framework object) is looked up first: DialKzIsLiveRecord and
// DialKzIsLiveSaveRecord answer whether the engine made it and has not freed it yet. Every
// operation below given a record that is not live does nothing (and answers null, false or 0),
// so a stale or forged one is never dereferenced.
//
// Dialog-variable mode is per process: the three dialog-mode bytes of the process record
// (dialogFlags2: in dialog variables, dialog variables active, dialog variables suspended), its
// variables table and the compiled-variable block. While the mode is on, the process's table is
// the dialog's and its forms and methods come from the application's resources. Nested switches
// chain their save records per dialog; only the outermost one switches.
//
// The open nesting count and the open-dialog list are process-wide; the list's change counter
// moves on every insertion and removal, and a walker stops when it moves under it (a callback
// may open or close dialogs).
#pragma once

#include <kzmac/Events.h>
#include <kzmac/MacTypes.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>

class saisierec;
class VFormContext;
class VKzVariables;
typedef struct OpaqueWindowPtr* WindowRef;

struct DialKzRecord;
struct DialKzSaveRecord;

// Called for every form event that reaches the dialog's form while the dialog handles an event:
// (record, event record, object name as a length-byte string of at most 31 characters, form
// event, flag byte: 1 when the object was modified).
using DialKzEventCallback = int32_t (*)(DialKzRecord* record, EventRecord* event,
                                        const unsigned char* objectName, uint8_t formEvent,
                                        uint8_t flag);
// Called by DialKzDispatchEvent and DialKzIdleDialogs for the events of the dialog's window
// (window: the window of a mouse-down, else null).
using DialKzWindowEventCallback = int32_t (*)(DialKzRecord* record, EventRecord* event,
                                              WindowRef window);

// Dialog kinds.
constexpr int16_t kDialKzModal = 1;
constexpr int16_t kDialKzLayer3 = 2;
constexpr int16_t kDialKzLayer2 = 3;
// The window kind code of dialog windows ('DLKz').
constexpr OSType kDialKzWindowKind = 0x444C4B7A;
// The form and method resource types.
constexpr ResType kDialKzFormType = 0x464F4B7A;   // 'FOKz'
constexpr ResType kDialKzMethodType = 0x43434B7A; // 'CCKz'
// The internal idle event of the modal step.
constexpr uint16_t kDialKzIdleEvent = 18;
// The hit name a modal step ends with when the window was resized during it.
constexpr unsigned char kDialKzResizedName[] = "\x03+++";
// The hit name of a dialog ended by DialKzCancelValidate.
constexpr unsigned char kDialKzCancelValidateName[] = "\x01+";
// Window types that become plain ones: 2 for a kind-3 dialog, else 1984; 720 also loses its
// title.
constexpr int16_t kDialKzUntitledType = 720;
constexpr int16_t kDialKzPlainType = 722;
constexpr int16_t kDialKzKind3Type = 2;
constexpr int16_t kDialKzOtherType = 1984;
// A dialog window of this type is registered with the shell as a window of its type.
constexpr int16_t kDialKzRegisteredType = 8;
// The menu arrangement of the modal step.
constexpr int16_t kDialKzMenuEditBar = 1500;
constexpr int16_t kDialKzMenuKept = 151;
constexpr int16_t kDialKzMenuEditOnly = 262;
// Headless (no event script and no unscripted handler): a modal form dialog that waited this
// many ticks without input or a timer of its own ends.
constexpr uint32_t kDialKzHeadlessWaitTicks = 600;

// A saved variable switch (see DialKzSaveVariables).
struct DialKzSaveRecord {
    VKzVariables* savedTable = nullptr;
    int16_t savedResourceFile = 0;
    uint8_t savedModes[3] = {0, 0, 0};
    void* savedCompiledContext = nullptr;
    uint8_t switched = 0;
    DialKzSaveRecord* next = nullptr;
};

// The record. Zero-filled at creation; owned by whoever created it.
struct DialKzRecord {
    saisierec* formContext;
    VKzVariables* variables; // counted
    DialKzWindowEventCallback windowEventCallback;
    DialKzRecord* next;
    DialKzRecord* previous;
    uint32_t userData;
    int16_t dialogKind;
    uint8_t closed;
    uint8_t pendingSize;
    uint8_t useOwnMenuBar;
    uint8_t menuBarInstalled;
    void* savedMenuBar;
    Handle disabledMenus;
    int16_t updateNesting;
    int32_t lastMenuChoice;
    int16_t resourceFile;
    int16_t formId;
    Str31 name;
    DialKzSaveRecord* saveChain;
    WindowRef parentWindow;
    // For the time of one DialKzHandleEvent: the caller's callback and event.
    DialKzEventCallback eventCallback;
    EventRecord* currentEvent;
    // Set by DialKzSetHeadlessDefault: what the headless rule answers for this dialog (an
    // alert ends accepted with its default button).
    uint8_t headlessAccepts;
    // The tick of the modal step's last input (or of its start), for the headless rule.
    uint32_t idleSince;
    // Set by DialKzCancelValidate until the event being handled reports it (the form's own
    // restoring of the hit name after a call-back does not hide it).
    uint8_t cancelValidated;
    // The depth of the engine's calls running the record's form now; a close asked meanwhile
    // takes the record out of the live ones at once and frees it when the depth is 0 again.
    int16_t busy;
    uint8_t disposePending;
    uint8_t keepWindowPending;
    // Quit and Preferences as they were before the modal step turned them off.
    uint8_t quitWasEnabled;
    uint8_t preferencesWereEnabled;
};

// Whether the pointer is a record the engine made and has not freed; a save record likewise.
bool DialKzIsLiveRecord(const void* record);
bool DialKzIsLiveSaveRecord(const void* save);
// The live dialog whose form context has that 32-bit reference; null for none (0 included).
DialKzRecord* DialKzDialogOfFormContext(uint32_t context);

// New dialog: a closed record with a new empty variables table (own variables) or the running
// process's table retained. Null when memory fails.
DialKzRecord* DialKzNewDialog(bool ownVariables);
// Opens the form (a zero-terminated name) of the application's resources as a dialog: rect
// (null or empty: placed, see dialogs/DialogPlacement.h), dialog kind, window type, close box,
// a record made by DialKzNewDialog or null (a new one with its own variables), and the
// don't-show flag. Null when no 'FOKz' of that name exists, and the process's variables are
// left untouched; a form found but not loaded leaves the record without a window.
DialKzRecord* DialKzOpenDialog(const char* formName, const Rect* rect, int16_t dialogKind,
                               int16_t windowType, bool closeBox, DialKzRecord* record,
                               bool dontShow);
// The same with a length-byte form name and a window title (null or empty: the form's).
DialKzRecord* DialKzOpenDialogNamed(ConstStr255Param formName, ConstStr255Param title,
                                    const Rect* rect, int16_t dialogKind, int16_t windowType,
                                    bool closeBox, DialKzRecord* record, bool dontShow);
// One modal step: events until one is a hit; objectName (32 bytes, may be null) gets the hit
// name, cancelled the form's cancelled flag; answers the form's ended flag.
bool DialKzModalDialog(DialKzRecord* record, unsigned char* objectName, bool* cancelled,
                       DialKzEventCallback callback);
// One event for the dialog: false when it was not for this dialog (an update or activate of
// another window). objectName (32 bytes) gets the last hit name, hit whether it counts.
bool DialKzHandleEvent(DialKzRecord* record, EventRecord* event, unsigned char* objectName,
                       bool* hit, DialKzEventCallback callback);
// The same answering the form's ended flag in ended.
bool DialKzHandleEventEnded(DialKzRecord* record, EventRecord* event, DialKzEventCallback callback,
                            bool* ended);
// The last modal step's last event (type, message, when, where, modifiers).
const EventRecord& DialKzLastDialogEvent();

// Close: the form hears its close event, the menu bar comes back, the record leaves the
// open-dialog list; nothing for a record already closed.
void DialKzCloseForm(DialKzRecord* record);
// Also detaches the form window and hides and disposes the window.
void DialKzCloseWindow(DialKzRecord* record);
// Closes the form, disposes the window unless keepWindow, releases the variables, deletes the
// form context and frees the record. Asked while the record's form is handling an event (from a
// call-back), the record stops being live at once and is freed when that event is over.
void DialKzCloseDialog(DialKzRecord* record, bool keepWindow);

// Variable switching. Save switches the process to the dialog's variables (pushing save on the
// record's chain); restore pops it and puts back what the save switched.
void DialKzSaveVariables(DialKzRecord* record, DialKzSaveRecord* save);
void DialKzRestoreVariables(DialKzRecord* record, DialKzSaveRecord* save);
// Suspend puts the outer (non-dialog) variables back while the focus is on a form that is no
// dialog; resume undoes it.
void DialKzSuspendVariables(DialKzRecord* record, DialKzSaveRecord* save);
void DialKzResumeVariables(DialKzRecord* record, DialKzSaveRecord* save);
// A focus move between two form contexts: to a dialog's context switches to its variables;
// from a dialog's context to another suspends; otherwise nothing changes.
void DialKzSwitchContextVariables(VFormContext* source, VFormContext* target,
                                  DialKzSaveRecord* save);
void DialKzRestoreContextVariables(VFormContext* source, VFormContext* target,
                                   DialKzSaveRecord* save);
// Save records that travel outside the engine (215 and 216): made here, registered, freed here.
DialKzSaveRecord* DialKzNewSaveRecord();
void DialKzDisposeSaveRecord(DialKzSaveRecord* save);
// Whether the running process works on a dialog's variables now (mode on, not suspended).
bool DialKzUsingDialogVariables();

// The open-dialog list (modeless dialogs).
void DialKzSetEventCallback(DialKzRecord* record, DialKzWindowEventCallback callback);
void DialKzUnlinkDialog(DialKzRecord* record);
DialKzRecord* DialKzFindByWindow(WindowRef window);
int32_t DialKzOpenDialogListChanges();
// The event to the dialog its window belongs to; answers whether a dialog took it, with the
// callback's result in *result (0 when none).
bool DialKzDispatchEvent(EventRecord* event, int32_t* result);
// The idle event to every visible dialog of the running process in the list.
void DialKzIdleDialogs();
// Posts a press of the object (a mouse-down and a mouse-up at its centre, through
// DialKzPostEvent) in the first open modeless dialog on the form, at once; false when no open
// dialog shows the form. An object the form does not show is reported and posts nothing.
bool DialKzPressOpenDialog(ConstStr255Param formName, ConstStr255Param objectName);

// The record a window shows (null for another window); the window of a record.
DialKzRecord* DialKzFromWindow(WindowRef window);
WindowRef DialKzWindowOf(DialKzRecord* record);
// Saves where the dialog's window is (nothing for a modal one); see DialogPlacement.h.
OSErr DialKzSaveWindowPosition(DialKzRecord* record, Rect* position);
// After the window was sized: the form hears event 35 (a closed record keeps the request).
void DialKzWindowResized(DialKzRecord* record);
// The shell's front document window.
WindowRef DialKzFrontWindow();
// Called just before the load event; empty.
void DialKzLoadHook(DialKzRecord* record);
void DialKzSetUserData(DialKzRecord* record, uint32_t data);
uint32_t DialKzGetUserData(DialKzRecord* record);
// Ends the dialog: ended := 1, cancelled := the flag, last hit "+"; the next modal step or
// DialKzHandleEvent reports the end.
void DialKzCancelValidate(DialKzRecord* record, bool cancelled);
// What the headless rule answers for the dialog: accepted (an alert's default) or cancelled.
void DialKzSetHeadlessDefault(DialKzRecord* record, bool accepts);
// The record's last hit name (a length-byte string of at most 31 characters; out: 32 bytes).
void DialKzGetHitName(DialKzRecord* record, unsigned char* out);

// The count of openings under way (DialKzOpenDialogNamed raises it for the time of its load).
int32_t DialKzOpenNesting();

// Installs the engine for the form engine (IFormEventDialogs) and the shell's event loop
// (IShellDialogEvents); the removal puts the defaults back. InstallFormRunDialogs
// (dialogs/FormRunDialogs.h) installs it with the run loops' dialogs.
void InstallDialKzEngine();
void RemoveDialKzEngine();
// The tests' reset and the shut-down: every dialog still open is closed and every save record
// disposed of; the open-dialog list, its counters, the last dialog event and the processes'
// outer variables are forgotten.
void ResetDialKzEngineState();
// Nothing live, nothing open, the counters at 0.
bool IsDialKzEngineAtStart();
