// The record form context as a form context: its construction and destruction, the form
// context operations it overrides, and what it reads of its page's objects.
#include "forms/execution/saisierec.h"

#include <kzmac/MacMemory.h>

#include <cstring>

#include "access/TableContexts.h"
#include "forms/execution/ButtonStrip.h"
#include "forms/objects/VFormObject.h"
#include "shell/processes/FormStack.h"
#include "shell/processes/ProcessRecords.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"

// The base part is built first, table included, because InitRecordContext asks it for the table
// context that tableNumber comes from.
saisierec::saisierec(DataFileContext* db, Handle table) : VFormContext(db, table, false) {
    InitRecordContext(this);
}

// The base gets no table here. The dialog is stored after InitRecordContext because that call sets
// dialogRecord to null; in the other order the dialog would be lost and IsBlocked would apply the
// rules for record forms to it.
saisierec::saisierec(DataFileContext* db, DialKzRecord* dialog) : VFormContext(db, nullptr, false) {
    InitRecordContext(this);
    dialogRecord = dialog;
}

saisierec::~saisierec() {
    // A detail form still running in the window goes with the form it runs in.
    delete detailContext;
    detailContext = nullptr;
    // The copy goes when present, also when its flag was cleared without disposing it.
    if (savedValue) DisposeHandle(savedValue);
    savedValue = nullptr;
    hasSavedValue = 0;
    DeleteButtonStrip(this);
    if (background) KillPicture(background);
    background = nullptr;
    // This has to happen while the base part still exists: the field types that tell handles from
    // plain values are read through GetTable.
    DisposeQueryValues(this);
    delete pendingSplitterMoves;
    pendingSplitterMoves = nullptr;
    if (hiddenControls) DisposeHandle(hiddenControls);
    hiddenControls = nullptr;
    // A context that goes without its close leaves no slot of the process naming it: the base
    // form context and the form stack's top entry get back the context it replaced.
    if (gBaseFormContext == this) gBaseFormContext = replacedContext;
    // The count doubles as the number of the top entry, so entries count from 1 and an empty stack
    // has none to look up.
    if (taskuser* process = gCurrentProcessRecord; process && process->formStackCount > 0) {
        FormStackEntry* top = GetFormStackEntry(process, process->formStackCount);
        // The reference is made from the base class pointer, the type the form globals use as
        // well, so that both sides of the comparison stand for the same address.
        if (top && top->fContext == ToRef32(static_cast<VFormContext*>(this)))
            top->fContext = ToRef32(replacedContext);
    }
}

// The handle holds one 32-bit entry per field, in field order, and entry i belongs to field i + 1.
// A Boolean field's entry is not a handle and is passed over. With 12 bytes and a Boolean second
// field, entries 0 and 2 are disposed, then the block itself. The member is cleared before
// anything is disposed, so a second call finds nothing to do.
void DisposeQueryValues(saisierec* context) {
    Handle values = context ? context->queryValues : nullptr;
    if (!values) return;
    context->queryValues = nullptr;
    // Without its table a field's kind is unknown: no entry is taken for a handle then.
    Handle table = context->GetTable();
    // The division drops an incomplete entry at the end: 14 bytes give 3 entries.
    const Size count = table ? GetHandleSize(values) / Size(sizeof(uint32_t)) : 0;
    for (Size i = 0; i < count; ++i) {
        if (GetFieldType(table, int32_t(i + 1)) == FieldType::kBoolean) continue;
        uint32_t ref = 0;
        // The handle is dereferenced anew on each turn, since its block may move during the calls
        // of the loop; no pointer into it is kept.
        std::memcpy(&ref, *values + i * Size(sizeof ref), sizeof ref);
        if (Handle criterion = HandleFromRef(ref)) DisposeHandle(criterion);
    }
    DisposeHandle(values);
}

DialKzRecord* saisierec::GetDialogRecord() {
    return dialogRecord;
}

// The strip is drawn after the form, so it lies on top where the two overlap. Each path must reach
// the second EnableWindowUpdates call, or the updates stay switched off.
void saisierec::Draw(const Rect* rect) {
    EnableWindowUpdates(false);
    VFormContext::Draw(rect);
    if (buttonStrip) DrawButtonStrip(buttonStrip);
    EnableWindowUpdates(true);
}

// The order of the tests decides. A block reported by the base counts for dialogs too, but a
// dialog skips the other two tests. A record form is blocked while methodDepth is above 0, or
// while the process's form stack has another window on top: with window B on top, the form in
// window A answers true. With no process or an empty stack the last test does not block.
bool saisierec::IsBlocked() {
    if (VFormContext::IsBlocked()) return true;
    if (dialogRecord) return false;
    if (methodDepth > 0) return true;
    const taskuser* process = GetProcess();
    if (process && process->formStackCount > 0 &&
        static_cast<WindowRef>(FromRef32(process->formStackTop)) != window)
        return true;
    return false;
}

void saisierec::ScrollBy(int32_t dx, int32_t dy, bool redraw) {
    VFormContext::ScrollBy(dx, dy, redraw);
}

// Gives a newly built context its starting values. Pointers and handles are overwritten without
// being disposed, so calling this on a context already in use would leak what it owns, such as
// savedValue or queryValues.
void InitRecordContext(saisierec* c) {
    if (!c) return;
    VDBTableContext* tableContext = c->GetTableContext();
    c->entryRejected = 0;
    c->rejectFieldB = 0;
    c->rejectFieldA = 0;
    c->detailSubform = nullptr;
    c->buttonStrip = nullptr;
    c->tableNumber = tableContext ? tableContext->Number() : kRecordFormTableWithoutContext;
    c->startPage = kRecordFormStartPage;
    c->window = nullptr;
    c->savedPortWindow = nullptr;
    c->background = nullptr;
    c->enterable = 0;
    c->subrecordMode = 0;
    c->showScrollBars = 0;
    c->displayOnly = 0;
    c->queryMode = 0;
    c->entryDone = 0;
    c->entryCancelled = 0;
    c->live = 1;
    c->addingRecords = 0;
    c->recordNumber = 0;
    c->focusObject = nullptr;
    c->action = 0;
    c->formNumber = 0;
    c->formStackLevel = 0;
    c->reservedA = 0;
    c->stackEntryFlag = 0;
    std::memset(c->relatedTables, 0, sizeof c->relatedTables);
    c->detailContext = nullptr;
    c->queryValues = nullptr;
    c->detailFromList = 0;
    c->tableWasInEntry = 0;
    c->buttonStatesDirty = 0;
    c->menuStatesDirty = 1;
    c->hasSavedValue = 0;
    c->reservedB = 0;
    c->openedInTransaction = 0;
    c->objectHit = 0;
    c->pendingSelStart = kNoPendingSelection;
    c->pendingSelEnd = kNoPendingSelection;
    c->pendingPage = kNoPendingPage;
    c->formMethodId = 0;
    c->previousFocus = nullptr;
    c->savedValue = nullptr;
    c->replacedContext = nullptr;
    c->fieldInfo = nullptr;
    std::memset(c->hitObjectName, 0, sizeof c->hitObjectName);
    c->eventCallback = nullptr;
    c->eventCallbackData = nullptr;
    c->dropPending = 0;
    c->dropRunning = 0;
    c->dropTarget = nullptr;
    c->dropTargetList = nullptr;
    std::memset(c->dropInfo, 0, sizeof c->dropInfo);
    c->dropPluginWindow = nullptr;
    c->previousWindowOwner = nullptr;
    c->dialogRecord = nullptr;
    c->okTitle = nullptr;
    c->cancelTitle = nullptr;
    c->previousUpdateHandler = nullptr;
    c->previousUpdateData = nullptr;
    c->previousEventHandler = nullptr;
    c->previousEventData = nullptr;
    c->previousUpdateSuspension = 0;
    c->methodDepth = 0;
    c->focusChangeDepth = 0;
    c->detailTransition = 0;
    // The stop state is sampled once, at construction; a stop that begins or ends later does not
    // change the value set here.
    c->openedDuringStop = IsStopInProgress() ? 1 : 0;
    c->reservedC = kRecordFormReservedC;
    c->redrawWindowPending = 0;
    c->resizeEventPending = 0;
    c->eventsSuspended = 0;
    c->eventsOverride = 0;
    c->reservedD = kRecordFormReservedD;
    c->timerInterval = 0;
    c->timerLastTick = 0;
    c->pendingSplitterMoves = nullptr;
    c->splitterDragDepth = 0;
    c->hiddenControls = nullptr;
    c->objectUnderMouse = nullptr;
    c->lastMouseV = 0;
    c->lastMouseH = 0;
    c->lastModifiers = 0;
    c->lastMouseMoveTick = 0;
    c->recordSerial = 0;
    c->pendingFocusRef = nullptr;
    c->pendingFocusIndex = kNoPendingFocusIndex;
    c->pendingFocusFlag = 0;
    c->reservedE = kRecordFormReservedE;
    // Clearing the first byte is enough to make the name empty; the bytes after it stay as they
    // were, unlike hitObjectName, which is cleared whole.
    c->dialogObjectName[0] = 0;
    c->entryKey = 0;
    c->doubleClick = 0;
    c->suspended = 0;
    c->suspendedFocus = nullptr;
}

// Walks the page's records along their next references and stops at the first null or empty
// handle. Records without a runtime object are passed over. Only whether the page is 0 reaches the
// objects: page 0 passes false, pages 1 and 5 both pass true.
void ResetObjectsForPage(saisierec* context, int32_t page) {
    if (!context) return;
    std::memset(context->relatedTables, 0, sizeof context->relatedTables);
    for (FormRecordHandle record = context->GetPageObjects(); record && *record;
         record = FormRecordFromRef((*record)->next)) {
        if (auto* object = static_cast<VFormObject*>(FromRef32((*record)->runtimeObject)))
            object->AttachToPageClipped(page != 0);
    }
}

TEHandle GetFocusedControlView(saisierec* context) {
    // The controls keep no text-edit record yet (their entry text comes with their own
    // behaviour), so a focused control answers none as well.
    (void)context;
    return nullptr;
}
