// The process table: one relocatable block of 4-byte record references numbered from 1, with an
// entry count and a live-process count, and the records it holds (the database and language
// state of each cooperative process). It only grows; a freed entry keeps its place and is
// reused. An entry is empty (free, not in use) → claimed (in use, being prepared) → starting
// (fiber made, start pending) → running → ended, and goes back to free through
// RetireProcessRecord (ProcessRecords.h). The scheduler reads the records through the lookups
// here; making and retiring them sits above it, in ProcessRecords.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>

#include "access/AccessProcessState.h"
#include "shell/processes/CurrentProcessRecord.h"
#include "shell/processes/DragDropState.h"
#include "toolbox/core/VObject.h"
#include "toolbox/core/ValueCell.h"

class VKzVariables;
typedef struct OpaqueWindowPtr* WindowRef;

constexpr int32_t kProcessNameMax = 30;
constexpr int32_t kMethodContextBlockSize = 124;
constexpr int32_t kProcessPluginAreaSize = 186;

// Process kinds.
constexpr int32_t kProcessKindDefault = -10;
constexpr int32_t kProcessKindFirst = -1;
constexpr int32_t kProcessKindCache = -4;
constexpr int32_t kProcessKindIndexBuilder = -5;
constexpr int32_t kProcessKindAppleEvent = -7;
constexpr int32_t kProcessKindPlugin = -9;

// The fields that survive the end of a process, in this order.
class TaskUserBasic : public VObject {
public:
    TaskUserBasic() = default;
    TaskUserBasic(const TaskUserBasic& other);
    ~TaskUserBasic() override = default;
    TaskUserBasic& operator=(const TaskUserBasic&) = delete;

    uint8_t free = 1;  // the entry holds no process
    uint8_t inUse = 0; // claimed by CreateProcess
    int16_t fiberSlot = 0;
    int16_t processNumber = 0;
    Str31 name = {0};
    uint8_t startPending = 0;
    uint8_t startFailed = 0;
    uint8_t spareFlag = 0;
    // While a form's plug-in area is called (forms): set, the area's record, and the area's
    // request that its form be redrawn after the call.
    uint8_t areaCallFlag = 0;
    uint32_t currentAreaObject = 0;
    uint8_t abort = 0;
    uint8_t areaCallFlag2 = 0;
};

// The whole record. The shell only creates, clears and frees the fields that other subsystems
// give a meaning; their comments name the owner.
class taskuser : public TaskUserBasic {
public:
    taskuser();
    ~taskuser() override = default;

    uint32_t accessLink = 0;        // access
    uint32_t transactionRecord = 0; // storage
    int32_t transactionOwnerMark = -1;
    uint32_t transactionWord = 0;
    uint32_t indexAccessWord = 0;
    uint32_t transactionWord2 = 0;
    int16_t transactionNumber = 0;
    // Set while the process's transaction was begun by data entry in a record form (forms).
    uint8_t entryTransaction = 0;
    // The current input form of each table, by table number (its position in the table's forms
    // list; 0: none), which a record form opened without a form number shows (forms).
    int16_t inputForms[256] = {};
    uint8_t indexAccessBusy = 0;
    uint32_t storageWord = 0;
    uint32_t storageWord2 = 0;
    uint8_t flag1 = 0;
    uint8_t accessFlag = 0;
    uint8_t storageFlag = 0;
    uint32_t word1 = 0;
    VSecurityToken* securityToken = nullptr; // counted
    int16_t storageShort = 0;
    Handle methodContextBlock = nullptr;
    uint8_t nonNegativeStack = 0;
    uint8_t interpreterFlag = 0;
    uint32_t storageWord3 = 0;
    Handle accessHandle = nullptr;
    uint32_t word2 = 0;
    uint32_t commandWord = 0;
    uint8_t characterMap1[256] = {};
    uint8_t characterMap2[256] = {};
    uint32_t languageWord = 0;
    VKzVariables* processVariables = nullptr; // counted
    // The window handed over for the next form a dialog opens (32-bit reference): the dialog
    // engine takes it for its window and clears the field.
    uint32_t handedOverWindow = 0;
    // The process's stack of form windows (shell/processes/FormStack.h): the entries (a
    // handle), their count, the window of the top entry, the lock level (while above 0 nothing
    // is popped) and the window to return to when the stack empties.
    uint32_t formStackEntries = 0;
    int16_t formStackCount = 0;
    uint32_t formStackTop = 0;
    int16_t formStackLockLevel = 0;
    int16_t formShorts[2] = {};
    uint32_t formStackReturnWindow = 0;
    // The load flags (forms): the first set and the second clear, form objects keep the values
    // their variables hold when the form loads.
    uint8_t formFlags[2] = {};
    // An outside call waits for the process's top form (its next idle pass runs form event 10).
    uint8_t outsideCallPending = 0;
    // A redraw of the process's top form was asked (its next idle pass redraws it).
    uint8_t redrawRequested = 0;
    ProcessTableStateArray* tableStates = nullptr; // owned
    // The heads of the process's named sets and companion sets (access/NamedSets.h).
    uint32_t accessWords[2] = {};
    // The head of the process's named selections (access/NamedSelections.h).
    uint32_t namedSelections = 0;
    uint32_t currentTable = 0;
    uint32_t currentTableWord = 0;
    uint8_t relationFlags[5] = {};
    int16_t pluginShorts[4] = {};
    int16_t commandError = 0;
    int16_t progressUseCount = 0;
    uint32_t progressWindow = 0;
    uint32_t progressWord = 0;
    // The progress thermometer (dialogs/ProgressWindow.h): set while its window is up; set by
    // CreateProcess for a process that may show one; the last place of its window (global).
    uint8_t progressWindowUp = 0;
    uint8_t progressEnabled = 0;
    Rect progressLastRect = {0, 0, 0, 0};
    int16_t indexErrorShorts[2] = {};
    uint8_t indexErrorBytes[3] = {};
    uint32_t indexAccessWords[3] = {};
    uint32_t indexCursors[4] = {};
    uint8_t dialogFlags[4] = {0, 0, 0, 1};
    uint8_t accessBlock[32] = {};
    // The rectangle kept for redrawing the current window (a front-window redraw buffers it).
    Rect accessRect = {0, 0, 0, 0};
    int16_t documentNumbers[2] = {};
    uint8_t flag2 = 0;
    int16_t interpreterShort = 1;
    int16_t commandShort = 0;
    uint8_t printingFlag = 0;
    uint8_t interpreterFlag2 = 0;
    // The running method is to be aborted (set by the quit when the process does not stop).
    uint8_t methodAbort = 0;
    uint8_t errorShown = 0;
    uint8_t flag3 = 0;
    uint8_t variableRefState = 0;
    uint32_t variableRefWords[2] = {};
    uint8_t interpreterFlags[2] = {0, 1};
    uint32_t lineWord = 0;
    uint8_t commandFlag = 0;
    int16_t currentPlugin = 0;
    // Set while the process may make only the callbacks that change nothing: the dispatcher
    // then refuses the blocked selectors without a word. A new record starts with it clear.
    uint8_t restrictedCallbacks = 0;
    uint8_t pluginFlag = 0;
    uint32_t interpreterWords[2] = {};
    WindowRef processWindow = nullptr;
    uint32_t interpreterWords2[2] = {};
    uint8_t inModalDialog = 0;
    // Set while the process hides its progress messages.
    uint8_t hideMessages = 0;
    // Set for a process whose activity the debug log leaves out.
    uint8_t noLogging = 0;
    // What decides the runtime error dialog (language/RuntimeErrors.h): dialogs are shown while
    // they are allowed and no alert is suppressed; the trace list's entry count (-1: the process
    // has no trace list) and the edit-block flag enable its trace and edit buttons.
    uint8_t dialogsAllowed = 1;
    int16_t alertSuppression = 0;
    int32_t traceListEntries = -1;
    uint8_t editBlocked = 0;
    uint8_t interpreterFlag3 = 1;
    uint32_t currentFormWindow = 0;
    uint8_t flag4 = 0;
    uint8_t eventFlag = 1;
    uint32_t formWord3 = 0;
    uint32_t formEventWord = 0;
    uint8_t formObjectFlags[8] = {};
    uint8_t flags5[2] = {};
    int16_t shorts1[4] = {};
    Handle spareHandles[3] = {};
    int16_t shorts2[2] = {0, 1};
    int16_t methodShort = 0;
    uint32_t currentMethodContext = 0;
    ValueCell resultCell = {};
    ValueCell secondResultCell = {};
    uint8_t languageFlags[4] = {0, 0, 1, 0};
    uint32_t commandWord2 = 0;
    int16_t transactionPairShort = 0;
    uint32_t transactionPairWord = 0;
    int16_t short3 = 0;
    // While set, a wait on a wait word ends as soon as the process is aborted or the
    // application shuts down.
    uint8_t interruptibleWait = 0;
    uint32_t commandWords[2] = {};
    uint32_t queryWord1 = 0;
    uint32_t queryWord2 = 0;
    uint8_t queryByte1 = 0;
    int16_t queryShorts[2] = {};
    uint32_t queryWord3 = 0;
    uint8_t queryByte2 = 0;
    int16_t alertShorts[3] = {};
    uint32_t alertWord = 0;
    uint8_t pluginArea[kProcessPluginAreaSize] = {};
    int16_t commandShorts[2] = {-1, -1};
    uint8_t commandFlag2 = 0;
    int16_t errorShort = 0;
    // Set on the creating process's record while CreateProcess runs inside a process.
    uint8_t creating = 0;
    uint8_t decimalSeparator = '.';
    uint8_t thousandsSeparator = ',';
    uint32_t uniqueId = 0;
    int32_t kind = kProcessKindDefault;
    uint32_t fileWord = 0;
    Handle fileHandle = nullptr;
    uint32_t words[4] = {};
    uint8_t dialogFlags2[3] = {}; // cleared by the constructor
    // Set while a built-in dialog shows its form from the application's resources: forms and
    // methods then come from the current resource chain instead of the structure file.
    uint8_t applicationResourcesMode = 0;
    // Set while the process has an error-handling method installed, and the method's name
    // (language/ErrorMethod.h).
    uint8_t errorMethodFlag = 0;
    Str31 errorMethodName = {0};
    // Set by the error-method call just before the error method runs; the run clears it.
    uint8_t errorMethodRunning = 0;
    // The code an error alert leaves for the error method (0 none); cleared after a method
    // run by name.
    int16_t pendingAlertError = 0;
    // The rectangle reference of the current form object, put aside while a method runs by
    // name.
    uint32_t currentObjectRect = 0;
    // Set for a process that runs without a user interface: its forms set no port and draw
    // nothing.
    uint8_t noUserInterface = 0;
    // The data-source reference (a PointerBlock) of the form object whose method runs, or null;
    // a method run points it at its own reference and puts the previous one back afterwards.
    void* runningObject = nullptr;
    // The value a built-in dialog's call-back receives with the next form event; the form event
    // dispatch takes it and clears it.
    int32_t pendingDialogValue = 0;
    // The tick setting a method stores (in ticks; what uses it is not fixed yet).
    int32_t tickSetting = 0;

    // Message output and process windows (commands/MessageOutput.h). The output window is the
    // form stack's top window (formStackTop) and the base window its return window
    // (formStackReturnWindow). The text cursor: the top-left of the next text in the output
    // window, in pixels. The next window's default width, height (-1: unset) and title, reset
    // after every window the commands open. The drawing flag: set while a list form's records
    // are drawn (form event 5), when messages and the alert, confirm and request dialogs are
    // refused (an error instead).
    int16_t textCursorH = 0;
    int16_t textCursorV = 0;
    int16_t nextWindowWidth = -1;
    int16_t nextWindowHeight = -1;
    Str255 nextWindowTitle = {0};
    uint8_t drawingFlag = 0;

    // Text selection, pages and drag information: the source side of the last drag this
    // process started from one of its form objects (the drag code fills it); the drag
    // commands read it while a method runs for a drag over an object.
    DragDropState dragInfo;

    // Plug-in host: the export and import filter settings of the process, which plug-ins read
    // as the host keeps them (length-byte names; empty: no filter).
    Str255 exportFilter = {0};
    Str255 importFilter = {0};
    // Plug-in host: requests to the process's running form, which its next idle pass serves and
    // clears: redraw the objects that show variables; bring them up to date with the variables.
    uint8_t variablesRedrawRequested = 0;
    uint8_t variablesUpdateRequested = 0;
};

// The request that every process bring its forms' variables up to date: kUpdateEveryProcess
// while asked, 0 once the form runtime has handed it to each process's own flag.
constexpr int16_t kUpdateEveryProcess = -1;
extern int16_t gUpdateEveryProcessVariables;

// The process table and its counts.
extern Handle gProcessTable;
extern int16_t gProcessRecordCount;
extern int16_t gLiveProcessCount;

// The record of process n (1-based), null outside the table.
TaskUserBasic* GetProcessRecord(int16_t processNumber);
// The full record of process n when it is one (not a retired basic copy), else null.
taskuser* GetLiveProcessRecord(int16_t processNumber);
// The first process's full record while it is not free, else null.
taskuser* FirstProcessRecord();
// The record when it is the full record of some entry of the table (never dereferences a
// pointer that is not), else null.
taskuser* FindLiveProcessRecord(const void* record);

// Entry n takes the record (the table keeps its 32-bit reference); nothing outside 1..count.
void SetProcessRecordEntry(int16_t processNumber, TaskUserBasic* record);
// Grows the table by one empty entry without the reserve; false (nothing changed) on failure.
bool AppendProcessRecordEntry();
// Drops the last entry (the record it held is the caller's).
void DropLastProcessRecordEntry();

// Lets the storage engine reach the modal-dialog mark of a process record.
void InstallProcessRecordLocators();
