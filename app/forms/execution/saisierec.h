// The record form context: the form through which one record of a table is entered, modified or
// shown, and also the form of a built-in dialog and of a query by form. It adds to the form
// context the state of one entry: the window it runs in, the record and table it works on, how
// the entry ended (done, cancelled, by which action), the entry focus, the work left pending
// for the event handler after each event, the detail form that may run inside its window, and
// what it changed in its window's record so that closing can put it back.
//
// Life: made by its opener (InitRecordContext sets every field below to its initial value),
// given a window, opened by event 16, fed events until entryDone is set, possibly loads further
// records (events 22 and 21), closed by event 17 and deleted by its opener. A context whose
// form did not open has live 0, entryDone 1 and entryCancelled 1.
//
// The fields are the context's state as the entry code reads and writes it; they are public,
// in their order. Form object records are FormRecordHandles (shell/windows/FormRecords.h).
//
// Ownership: the context owns savedValue (one copy, disposed once), buttonStrip, background,
// queryValues and pendingSplitterMoves; it owns neither its window nor the records it names.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/QDPictures.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>

#include "forms/execution/VFormContext.h"
#include "shell/windows/FormRecords.h"
#include "shell/windows/WindowTable.h"

class ButtonStrip;
class VFormObject;
class VFormObject_Subform;
class VFrame;
class VView;
typedef struct TERec** TEHandle;

// Initial values of the fields that do not start at 0.
constexpr int16_t kRecordFormStartPage = 1;
constexpr uint8_t kRecordFormReservedC = 1;
constexpr int16_t kRecordFormReservedD = 205;
constexpr int16_t kNoPendingSelection = -1;
constexpr int16_t kNoPendingPage = -1;
constexpr int32_t kNoPendingFocusIndex = -1;
constexpr int32_t kRecordFormReservedE = -1;
// The table number of a context made without a table context.
constexpr int32_t kRecordFormTableWithoutContext = 1;
// A splitter move value above this moves the splitter by its high 16 bits.
constexpr int32_t kSplitterMoveThreshold = 65535;
// The pending splitter-move list grows by this many entries.
constexpr int32_t kSplitterMoveGrowth = 8;

// The callback the form event code may call around form events, with its data.
using FormEventCallback = void (*)(void* data, int32_t event);

// The splitter moves asked for during an event, applied after it: (object record, value) pairs
// in the order they were asked for, one per object. The entries live in a relocatable block
// that grows by kSplitterMoveGrowth entries.
class VSplitterMoveList : public VObject {
public:
    struct Entry {
        FormRecordHandle record;
        int32_t value;
    };

    VSplitterMoveList() = default;
    ~VSplitterMoveList() override;
    VSplitterMoveList(const VSplitterMoveList&) = delete;
    VSplitterMoveList& operator=(const VSplitterMoveList&) = delete;

    int32_t Count() const { return fCount; }
    // Entry i (0-based, 0 <= i < Count()).
    Entry At(int32_t i) const;
    // Removes the record's entry, if any (the later entries move down by one).
    void Remove(FormRecordHandle record);
    // Puts the pair last; false, the list as it was, when the block cannot grow.
    bool Append(FormRecordHandle record, int32_t value);
    // Removes the last entry.
    void RemoveLast();

private:
    Handle fEntries = nullptr;
    int32_t fCount = 0;
};

class saisierec : public virtual VFormContext {
public:
    // The record form of a table of the database (or of no table: null): the form context part
    // with the database, the table and list mode off, then InitRecordContext.
    saisierec(DataFileContext* db, Handle table);
    // The form of a built-in dialog on the database (null: none): the form context part
    // without a table, InitRecordContext, then dialogRecord.
    saisierec(DataFileContext* db, DialKzRecord* dialog);
    // Disposes savedValue when present (once), the button strip, the background, the query
    // criteria and the pending splitter moves; then the form context part goes.
    ~saisierec() override;
    saisierec(const saisierec&) = delete;
    saisierec& operator=(const saisierec&) = delete;

    // The built-in dialog record this context serves; null for record forms.
    DialKzRecord* GetDialogRecord() override;
    // Window updates suspended around the form context's drawing and the button strip's.
    void Draw(const Rect* rect) override;
    // Blocked when the form context part says so; a dialog context is not blocked otherwise;
    // a record form is while a form or object method runs in it, and while the top entry of
    // the process's form stack is another window.
    bool IsBlocked() override;
    void ScrollBy(int32_t dx, int32_t dy, bool redraw) override;

    // The fields, in order.
    uint8_t entryRejected;
    int16_t rejectFieldB;
    int16_t rejectFieldA;
    VFormObject_Subform* detailSubform;
    ButtonStrip* buttonStrip;
    int32_t tableNumber;
    int16_t startPage;
    WindowRef window;
    WindowRef savedPortWindow;
    PicHandle background;
    uint8_t enterable;
    uint8_t subrecordMode;
    uint8_t showScrollBars;
    uint8_t displayOnly;
    uint8_t queryMode;
    uint8_t entryDone;
    uint8_t entryCancelled;
    uint8_t live;
    uint8_t addingRecords;
    int32_t recordNumber;
    FormRecordHandle focusObject;
    uint8_t action;
    int16_t formNumber;
    int16_t formStackLevel;
    int32_t reservedA;
    uint8_t stackEntryFlag;
    // One bit per table number (bit n in byte 31 - n / 8, value 1 << (n mod 8)).
    uint8_t relatedTables[32];
    saisierec* detailContext;
    // Query mode: one 4-byte entry per field of the table: a handle reference (0 for none), or a
    // boolean field's value, which is no handle.
    Handle queryValues;
    uint8_t detailFromList;
    uint8_t tableWasInEntry;
    uint8_t buttonStatesDirty;
    uint8_t menuStatesDirty;
    uint8_t hasSavedValue;
    uint8_t reservedB;
    uint8_t openedInTransaction;
    uint8_t objectHit;
    int16_t pendingSelStart;
    int16_t pendingSelEnd;
    int16_t pendingPage;
    int16_t formMethodId;
    FormRecordHandle previousFocus;
    Handle savedValue;
    VFormContext* replacedContext;
    Handle fieldInfo;
    Str31 hitObjectName;
    FormEventCallback eventCallback;
    void* eventCallbackData;
    uint8_t dropPending;
    uint8_t dropRunning;
    FormRecordHandle dropTarget;
    FormRecordHandle dropTargetList;
    uint8_t dropInfo[88];
    void* dropPluginWindow;
    void* previousWindowOwner;
    DialKzRecord* dialogRecord;
    StringPtr okTitle;
    StringPtr cancelTitle;
    WindowUpdateHandler previousUpdateHandler;
    void* previousUpdateData;
    WindowResizeHandler previousEventHandler;
    void* previousEventData;
    int32_t previousUpdateSuspension;
    int32_t methodDepth;
    int32_t focusChangeDepth;
    uint8_t detailTransition;
    uint8_t openedDuringStop;
    uint8_t reservedC;
    uint8_t redrawWindowPending;
    uint8_t resizeEventPending;
    uint8_t eventsSuspended;
    uint8_t eventsOverride;
    int16_t reservedD;
    int32_t timerInterval;
    int32_t timerLastTick;
    VSplitterMoveList* pendingSplitterMoves;
    int32_t splitterDragDepth;
    Handle hiddenControls;
    VFormObject* objectUnderMouse;
    int16_t lastMouseV;
    int16_t lastMouseH;
    uint16_t lastModifiers;
    // When the mouse last moved or the modifiers changed (ticks): a rest long enough shows the
    // help tip of the object under the mouse.
    uint32_t lastMouseMoveTick;
    uint16_t recordSerial;
    void* pendingFocusRef;
    int32_t pendingFocusIndex;
    uint8_t pendingFocusFlag;
    int32_t reservedE;
    // A built-in dialog's current-object name (length byte, up to 255 characters): the form
    // event dispatch sets it from the object of the event for the dialog's call-back.
    Str255 dialogObjectName;
    // The key slot: the character being typed, which the before-keystroke method may replace.
    int32_t entryKey;
    // Set by the double click that is being handled, cleared by the next single click.
    uint8_t doubleClick;
    // Set while another form runs in the window (SuspendFormWindow), with the object that had
    // the focus then.
    uint8_t suspended;
    FormRecordHandle suspendedFocus;
};

// Sets every field of the record form part to its initial value: tableNumber from the table
// context (kRecordFormTableWithoutContext without one), startPage 1, live 1, menuStatesDirty
// 1, reservedC 1, reservedD 205, the pending selection, page and focus index and reservedE -1,
// openedDuringStop from the stop flags, every other field 0 or null.
void InitRecordContext(saisierec* context);

// The running process is being aborted or the application is quitting.
bool IsStopInProgress();

// The given context; else the form context of the running method when there is one; else the
// process's current form context (null outside form events when no form is open).
VFormContext* CurrentFormContextOr(VFormContext* context);

// Saved value of the focused object: a copy taken when its editing began.
// Disposes savedValue when hasSavedValue is set and clears the flag.
void DisposeSavedValue(saisierec* context);
// Disposes the query's entries that are handles (not the boolean fields' values) and the block,
// and clears queryValues.
void DisposeQueryValues(saisierec* context);
// Disposes any previous copy; with a handle stores a duplicate of it and sets hasSavedValue. A
// duplicate that cannot be made leaves no saved value (false).
bool SetSavedValue(saisierec* context, Handle value);
// Sets hasSavedValue only.
void SetSavedValueFlag(saisierec* context, bool flag);

// The entry context's undo text, as the form objects use it: savedValue with hasSavedValue as
// its present flag.
// Saves a copy of the text as the undo text (null drops it); false when no copy can be made.
bool FormContextSaveText(saisierec* context, Handle text);
// Sets or clears the present flag only (a text view keeps its own undo text).
void FormContextSetUndoFlag(saisierec* context, bool present);
// Drops the undo text, whether or not its flag is set, and clears the flag.
void FormContextDisposeSavedText(saisierec* context);
// The post-edit step (after an edit command changed the text) and the post-entry step (after
// typed text was checked and stored). Now: both only mark the button and menu states for
// recomputing, since what may be undone, cut or pasted has changed.
void FormContextAfterEdit(saisierec* context);
void FormContextAfterEntry(saisierec* context);

// previousFocus = focusObject.
void RememberFocus(saisierec* context);

// Clears relatedTables, then every object of the current page's chain is attached to the page
// again (fields mark their tables in relatedTables); page is the page shown before (0: none).
void ResetObjectsForPage(saisierec* context, int32_t page);

// Asks for a splitter move after the current event: ignored while a splitter is being dragged;
// otherwise the list is made when missing and the pair stored (SetPendingSplitterMove). False
// when memory ran short (nothing is stored).
bool RequestSplitterMove(saisierec* context, FormRecordHandle record, int32_t value);
// Removes the object's previous entry, then adds (record, value). False when the list cannot
// grow: the object then has no entry.
bool SetPendingSplitterMove(VSplitterMoveList* list, FormRecordHandle record, int32_t value);
// From the last entry to the first: a value above 65535 moves its splitter by the value's high
// 16 bits along the splitter's orientation; every entry is removed.
void ApplyPendingSplitterMoves(VSplitterMoveList* list, saisierec* context);

// Moves a splitter object along its axis (a vertical bar horizontally) by delta. The splitter
// moves of the form definitions install theirs; with none installed a pending move moves
// nothing (its entry is still removed).
using SplitterMover = void (*)(VFormObject* splitter, bool verticalBar, int16_t delta);
void SetSplitterMover(SplitterMover mover);

// The runtime object of the focused object, null when none.
VFormObject* FocusedObject(saisierec* context);
// The classic text-edit record of the focused object when it is a control, else null.
TEHandle GetFocusedControlView(saisierec* context);
// The view of the focused object (its GetView: the text engine of a text object), null when no
// object has the focus.
VFrame* CallFocusedObjectSlot60(saisierec* context);

// The process's current form window, current form context (VFormContext.h) and in-handler flag
// (per process). The event handler sets the context and the flag around every event and puts
// them back.
extern WindowRef gCurrentFormWindow;
extern uint8_t gInFormEventHandler;

// The process's set of tables in entry, one bit per table as in relatedTables: a record form
// marks its table while it runs and clears the mark at its close unless the table was in
// entry before (saisierec::tableWasInEntry). Tables outside 0..255 are never in entry.
extern uint8_t gTablesInEntry[32];
bool IsTableInEntry(int32_t table);
void SetTableInEntry(int32_t table, bool inEntry);
// The process's base form context: the record form that runs outside the process's form
// stack (null when none). A form opened in the current port window while the stack is empty
// takes the place and gives the previous one back at its close.
extern VFormContext* gBaseFormContext;

// Binds the current form window to its saved-globals field and registers the current form
// context and the in-handler flag as per-process globals; the second call undoes it.
void RegisterRecordFormProcessGlobals();
void UnregisterRecordFormProcessGlobals();
// The process-wide entry of the three above.
void RegisterRecordFormState();
