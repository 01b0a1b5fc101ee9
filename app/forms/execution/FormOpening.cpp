#include "forms/execution/FormOpening.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>

#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/StoredFields.h>

#include "access/ProcessTableState.h"
#include "access/TableContexts.h"
#include "access/VSecurityManager.h"
#include "forms/definitions/FormLoading.h"
#include "forms/execution/ButtonStrip.h"
#include "forms/execution/ChoiceLists.h"
#include "forms/execution/FormCommandStates.h"
#include "forms/execution/FormEventShared.h"
#include "forms/execution/FormEvents.h"
#include "forms/execution/FormFocus.h"
#include "forms/execution/FormResizing.h"
#include "forms/execution/FormRunning.h"
#include "forms/execution/FormWindowPositions.h"
#include "forms/execution/TextAreaScrolling.h"
#include "forms/execution/VFormContext.h"
#include "forms/execution/VFormObjectIterator.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/FormObjectServices.h"
#include "forms/objects/VFormObject.h"
#include "forms/objects/VFormObjectControlSupport.h"
#include "forms/objects/VFormObjectRef.h"
#include "forms/objects/VFormObject_Control.h"
#include "forms/objects/VFormObject_Subform.h"
#include "forms/objects/VFormScroller.h"
#include "shell/globals/AppSettings.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/processes/FormStack.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/windows/MessageAlerts.h"
#include "shell/windows/PluginWindows.h"
#include "shell/windows/WindowTable.h"
#include "storage/Records.h"
#include "storage/StorageErrors.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/VUniString.h"

namespace {

// Ends the entry as refused: the form did not open.
void RefuseOpening(saisierec* context) {
    context->live = 0;
    context->entryDone = 1;
    context->entryCancelled = 1;
}

// The table's form entry number n (1-based), null when there is none.
const uint8_t* FormEntryAt(Handle table, int16_t n) {
    const Handle list = table ? GetTableFormsList(table) : nullptr;
    if (!list || !*list || n < 1) return nullptr;
    const Size size = GetHandleSize(list);
    const auto* bytes = reinterpret_cast<const uint8_t*>(*list);
    if (size < kFormsListHeaderSize) return nullptr;
    const int16_t count = int16_t(bytes[0] << 8 | bytes[1]);
    if (n > count || size < kFormsListHeaderSize + Size(n) * kFormEntrySize) return nullptr;
    return bytes + kFormsListHeaderSize + (n - 1) * kFormEntrySize;
}

// The name of the table's form number n, empty when there is none.
void FormNameAt(Handle table, int16_t n, Str255 out) {
    out[0] = 0;
    const uint8_t* entry = FormEntryAt(table, n);
    if (!entry) return;
    const uint8_t length = std::min<uint8_t>(entry[0], kFormRecordNameMax);
    out[0] = length;
    std::memcpy(out + 1, entry + 1, length);
}

// The alert with item `item` of 'STR#' list, followed by item `then` when not 0.
void IndexedAlert(int16_t list, int16_t item, int16_t then) {
    Str255 text = {0};
    GetIndStringCached(text, list, item);
    if (then) {
        Str255 more = {0};
        GetIndStringCached(more, list, then);
        const uint8_t room = uint8_t(255 - text[0]);
        const uint8_t n = std::min<uint8_t>(more[0], room);
        std::memcpy(text + 1 + text[0], more + 1, n);
        text[0] = uint8_t(text[0] + n);
    }
    AlertMessage(text);
}

// Whether the form may open for the current user: a form number, the form's access group,
// then the table's load group, which every kind of form needs (list forms and queries read
// records too). A refusal shows its alert and leaves its error as the last error.
bool MayOpenForm(saisierec* context) {
    if (context->formNumber == 0) {
        IndexedAlert(kNoFormList, kNoFormItem, 0);
        return false;
    }
    const uint8_t* entry = FormEntryAt(context->GetTable(), context->formNumber);
    const int16_t group = entry ? LoadS16BE(entry + kFormEntryGroupAt) : 0;
    if (!CurrentUserInGroup(group)) {
        IndexedAlert(kAccessRefusedList, kAccessRefusedItem, kAccessRefusedMoreItem);
        SetEngineError(kErrFormAccessRefused);
        return false;
    }
    if (!StorageAccessServices().MayReadTable(int16_t(context->tableNumber))) {
        StorageAlertServices().ErrorAlertDatabase(kAlertContextRecordLoad, kErrFormAccessRefused,
                                                  int16_t(context->tableNumber),
                                                  context->recordNumber);
        SetEngineError(kErrFormAccessRefused);
        return false;
    }
    return true;
}

// The live record form context behind a callback's data, or null when it is gone.
saisierec* LiveContext(void* data) {
    VFormContext* const context = VFormContext::FromObject(data);
    return context ? dynamic_cast<saisierec*>(context) : nullptr;
}

} // namespace

void FormWindowUpdateCallback(WindowRef window, void* data) {
    saisierec* const context = LiveContext(data);
    if (!context) return;
    // A built-in dialog's window is drawn with its own variables, whatever the running process
    // works on now.
    if (context->GetDialogRecord() && FormEventDialogs().UpdateDialogWindow(context, window))
        return;
    if (FormEventDialogs().IsUsingDialogVariables() && !context->GetDialogRecord()) return;
    // The update names its window: the form's handler draws only the window it is told of.
    EventRecord update{};
    update.what = updateEvt;
    update.message = uint32_t(reinterpret_cast<uintptr_t>(window));
    FormDispatch().HandleEvent(context, &update);
}

void FormWindowEventCallback(WindowRef, void* data) {
    saisierec* const context = LiveContext(data);
    if (!context || context->methodDepth > 0) return;
    AdaptToWindowSize(context, true, false);
    context->RedrawFromRoot();
}

void InstallFormWindowCallbacks(saisierec* context) {
    WindowRef const window = context ? context->window : nullptr;
    if (!window) return;
    void* const data = static_cast<VFormContext*>(context);
    SetWindowUpdateHandler(window, FormWindowUpdateCallback, data, &context->previousUpdateHandler,
                           &context->previousUpdateData);
    SetWindowResizeHandler(window, FormWindowEventCallback, data, &context->previousEventHandler,
                           &context->previousEventData);
    context->previousUpdateSuspension = SetWindowUpdateHold(window, 0);
    context->previousWindowOwner = SetWindowAttachedObject(data, window);
}

void RestoreFormWindowCallbacks(saisierec* context) {
    WindowRef const window = context ? context->window : nullptr;
    WindowRecord record{};
    if (!window || !GetWindowRecordCopy(window, &record)) return;
    void* const data = static_cast<VFormContext*>(context);
    // Only what this context installed is put back: a window another form took over keeps its.
    if (record.attachedObject == data)
        SetWindowAttachedObject(context->previousWindowOwner, window);
    if (record.updateHandler == FormWindowUpdateCallback && record.updateData == data) {
        SetWindowUpdateHandler(window, context->previousUpdateHandler, context->previousUpdateData,
                               nullptr, nullptr);
        SetWindowUpdateHold(window, context->previousUpdateSuspension);
    }
    if (record.resizeHandler == FormWindowEventCallback && record.resizeData == data)
        SetWindowResizeHandler(window, context->previousEventHandler, context->previousEventData,
                               nullptr, nullptr);
}

namespace {

// The widest clip, which lets the opening reach every object of the form.
constexpr Rect kWidestRect{-32768, -32768, 32767, 32767};

// Suspends the window's updates for the scope (the update-suspension count raised, lowered
// again at its end).
class UpdatesSuspended {
public:
    explicit UpdatesSuspended(saisierec* context) : fWindow(context->window) {
        if (fWindow) ChangeWindowUpdateHold(fWindow, false);
    }
    ~UpdatesSuspended() {
        if (fWindow) ChangeWindowUpdateHold(fWindow, true);
    }
    UpdatesSuspended(const UpdatesSuspended&) = delete;
    UpdatesSuspended& operator=(const UpdatesSuspended&) = delete;

private:
    WindowRef fWindow;
};

// The window's port current, clipped to the widest rectangle.
void ClipWindowWide(saisierec* context) {
    if (!context->window || ProcessIsWindowless()) return;
    SetPort(reinterpret_cast<GrafPtr>(GetWindowPort(context->window)));
    ClipRect(&kWidestRect);
}

void ComputeAndApplyCommandStates(saisierec* context) {
    uint8_t states[kCommandStateCount];
    ComputeCommandStates(context, states);
    ApplyCommandStates(context, states);
}

// The view covers the content from the form's origin (a list form: its list's height).
void SetViewSizeToContent(saisierec* context) {
    context->SetViewWidth(int16_t(
        std::clamp<int32_t>(context->GetContentWidth() - context->GetOriginH(), 0, INT16_MAX)));
    const int32_t height =
        context->IsListMode() ? context->GetViewHeight() : context->GetContentHeight();
    context->SetViewHeight(
        int16_t(std::clamp<int32_t>(height - context->GetOriginV(), 0, INT16_MAX)));
}

// The form stack's top entry, null when the stack has none.
FormStackEntry* TopStackEntry() {
    taskuser* process = gCurrentProcessRecord;
    if (!process || !process->formStackTop || process->formStackCount <= 0) return nullptr;
    return GetFormStackEntry(process, process->formStackCount);
}

bool WindowHoldsTheProcessSlot(saisierec* context) {
    if (!context->window) return false;
    taskuser* process = gCurrentProcessRecord;
    const WindowRef top = process ? FromRef32As<OpaqueWindowPtr>(process->formStackTop) : nullptr;
    return context->window == gCurrentFormWindow || (top && context->window == top);
}

// The form takes the process's slot its window stands for: the top entry of the form stack,
// or the base form context when the stack is empty; CloseForm gives it back.
void TakeProcessSlot(saisierec* context) {
    if (!WindowHoldsTheProcessSlot(context)) return;
    taskuser* process = gCurrentProcessRecord;
    if (FormStackEntry* top = TopStackEntry()) {
        context->replacedContext = FromRef32As<VFormContext>(top->fContext);
        context->stackEntryFlag = top->fFlag;
        top->fContext = ToRef32(static_cast<VFormContext*>(context));
        ++process->formStackLockLevel;
        context->savedPortWindow = gCurrentFormWindow;
        gCurrentFormWindow = FromRef32As<OpaqueWindowPtr>(process->formStackTop);
    } else {
        context->replacedContext = gBaseFormContext;
        gBaseFormContext = context;
    }
}

// Gives back what TakeProcessSlot took.
void GiveBackProcessSlot(saisierec* context) {
    if (context->GetDialogRecord() || !WindowHoldsTheProcessSlot(context)) return;
    taskuser* process = gCurrentProcessRecord;
    if (FormStackEntry* top = TopStackEntry()) {
        if (process->formStackLockLevel > 0) --process->formStackLockLevel;
        gCurrentFormWindow = context->savedPortWindow;
        top->fFlag = context->stackEntryFlag;
        top->fContext = ToRef32(context->replacedContext);
    } else if (gBaseFormContext == context) {
        gBaseFormContext = context->replacedContext;
    }
}

// With the form's size settings on, the window's size is kept within the form's limits.
void ClampWindowToLimits(saisierec* context) {
    if (!context->window || ProcessIsWindowless() || !context->UsesFormSizeSettings()) return;
    int16_t minW = 0, maxW = 0, minH = 0, maxH = 0;
    GetFormWindowLimits(context, &minW, &maxW, &minH, &maxH);
    Rect bounds;
    if (GetWindowBounds(context->window, kWindowContentRgn, &bounds) != noErr) return;
    const int32_t width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    const int32_t w = std::clamp<int32_t>(width, minW, std::max(minW, maxW));
    const int32_t h = std::clamp<int32_t>(height, minH, std::max(minH, maxH));
    if (w != width || h != height) SizeWindow(context->window, int16_t(w), int16_t(h), true);
}

void InvalidateWholeWindow(saisierec* context) {
    if (!context->window || ProcessIsWindowless()) return;
    Rect port;
    GetPortBounds(GetWindowPort(context->window), &port);
    InvalWindowRect(context->window, &port);
}

// Without a form number the form is the table's current input form (its output form for a
// list form), formNumber its position in the table's forms list. Now: the table keeps no current
// input or output form yet, so it is the table's first form when it has one; 0 without.
void ChooseFormReference(saisierec* context) {
    if (context->formNumber != 0) return;
    context->formNumber = FormEntryAt(context->GetTable(), 1) ? 1 : 0;
}

// The database alert and error of a form that could not be loaded: memory that ran short is
// reported as such, anything else as a damaged form.
void ReportFailedLoad() {
    if (gLastError == memFullErr || MemError() == memFullErr) {
        StorageAlertServices().ErrorAlertOS(kAlertContextAllocation, memFullErr);
        SetEngineError(memFullErr);
        return;
    }
    IndexedAlert(kStructureErrors, kFormLoadFailedItem, 0);
    SetEngineError(kErrFormLoadFailed);
}

// The scroll bar of a text field, or of a text variable of display kind 0 or 1, goes to the top
// of the text, its maximum the text's lines that do not show plus one (at least 0); a variable
// that does not exist gets a maximum of 0.
void ResetTextScrollRange(VFormObject_Control* object) {
    ControlRef bar = object->GetRecordControl();
    FormRecordHandle record = object->GetRecord();
    if (!bar || !record || !*record) return;
    int16_t font = 0, size = 0;
    uint8_t face = 0;
    if ((*record)->type == kFieldRecordType) {
        Handle table = nullptr;
        int16_t field = 0;
        if (!object->GetFieldSource(&table, &field, nullptr) ||
            !controlsupport::IsTextTypeField(table, field))
            return;
        const FieldRecord* f = RecordAs<FieldRecord>(record);
        font = f->fontNumber;
        size = f->fontSize;
        face = f->face;
    } else if ((*record)->type == kActiveObjectRecordType) {
        const ActiveObjectRecord* a = RecordAs<ActiveObjectRecord>(record);
        if (a->displayKind > 1) return;
        const ValueKind kind = object->GetValueKind();
        if (kind == ValueKind::kUndefined) {
            SetControl32BitMaximum(bar, 0);
            SetControl32BitValue(bar, 0);
            return;
        }
        if (kind != ValueKind::kText) return;
        font = a->fontNumber;
        size = a->fontSize;
        face = a->face;
    } else {
        return;
    }
    int32_t maximum = 0;
    VText text;
    int16_t justification = 0;
    object->GetValueAsText(&text, &justification, false);
    if (Handle bytes = text.NewHandleCopy(kCharSetMac, false)) {
        const Rect bounds = (*record)->bounds;
        HLock(bytes);
        const int32_t lines =
            CountTextLines(reinterpret_cast<const uint8_t*>(*bytes), int32_t(GetHandleSize(bytes)),
                           bounds, font, size, face);
        HUnlock(bytes);
        DisposeHandle(bytes);
        const int32_t visible =
            (bounds.bottom - bounds.top) / controlsupport::LineHeightOf(font, size, face);
        maximum = std::max<int32_t>(lines - visible + 1, 0);
    }
    SetControl32BitMaximum(bar, maximum);
    SetControl32BitValue(bar, 0);
}

// A new record: every active object of the current page starts unmodified.
void ClearActiveObjectsModified(saisierec* context) {
    for (FormRecordHandle r = context->GetPageObjects(); r && *r; r = FormRecordFromRef((*r)->next))
        if (ActiveObjectRecord* active = ActiveObjectRecordOf(r)) active->modified = 0;
}

// What the opening does once the page's objects exist.
void OpenBuiltForm(saisierec* context) {
    taskuser* process = gCurrentProcessRecord;
    const bool dialog = context->GetDialogRecord() != nullptr;
    if (dialog) {
        context->formMethodId = 0;
        context->tableWasInEntry = 1;
    } else {
        const uint8_t* entry = FormEntryAt(context->GetTable(), context->formNumber);
        context->formMethodId = entry ? LoadS16BE(entry + kFormEntryMethodIdAt) : 0;
        context->tableWasInEntry = IsTableInEntry(context->tableNumber) ? 1 : 0;
        SetTableInEntry(context->tableNumber, true);
    }
    context->SetCurrentPage(context->startPage);
    context->UpdateContentSize(true);
    context->ScrollHTo(0, false, false);
    context->ScrollVTo(0, false, false);
    SetViewSizeToContent(context);
    if (context->showScrollBars) context->SetScroller(new VFormScroller(context, true, true, true));
    FitDialogButtons(context);
    context->UpdateAllObjects();
    context->OpenPluginAreas(0);
    ResetObjectsForPage(context, 0);
    ComputeAndApplyCommandStates(context);
    // A list form shows the table's selection: no record stays loaded behind it.
    if (context->IsListMode())
        if (VDBTableContext* table = context->GetTableContext()) table->UnloadCurrent(true);
    if (!context->queryMode) {
        context->formStackLevel = process ? process->formStackCount : 0;
        SendEventToSubRecordForms(context, kFormEventLoad, false);
        PopFormContextsTo(int16_t(context->formStackLevel + 1));
        context->UpdateContentSize(true);
    }
    SetViewSizeToContent(context);
    if (VFormScroller* scroller = context->GetScroller()) scroller->UpdateScrollBars();
    ClampWindowToLimits(context);
    AdaptToWindowSize(context, true, false);
    if (context->pendingPage <= 0) SetInitialFocus(context, nullptr);
    ComputeAndApplyCommandStates(context);
    UpdateWindowModalState(context);
    RefreshForm(context);
    InvalidateWholeWindow(context);
}

} // namespace

void OpenForm(FormHandlerState& state) {
    saisierec* const context = state.context;
    if (context->openedDuringStop) RaiseFormsOpenedDuringStop();
    InstallFormWindowCallbacks(context);
    UpdatesSuspended suspended(context);
    ClipWindowWide(context);
    if (!context->GetDialogRecord()) {
        context->openedInTransaction = gInTransaction;
        context->recordSerial = TableContextRecordSerial(context->GetTableContext());
    }
    if (context->queryMode && !context->queryValues) {
        const int16_t fields = context->GetTable() ? DescriptorFieldCount(context->GetTable()) : 0;
        context->queryValues = NewHandleClear(Size(std::max<int16_t>(fields, 0)) * 4);
    }
    if (!context->GetPageObjects()) {
        TakeProcessSlot(context);
        ChooseFormReference(context);
        if (!MayOpenForm(context)) {
            RefuseOpening(context);
            return;
        }
        Str255 name;
        FormNameAt(context->GetTable(), context->formNumber, name);
        gLastError = noErr;
        if (name[0] == 0 || !context->LoadForm(name, true)) {
            ReportFailedLoad();
            RefuseOpening(context);
            return;
        }
    }
    OpenBuiltForm(context);
}

void LoadRecord(FormHandlerState& state) {
    saisierec* const context = state.context;
    taskuser* const process = gCurrentProcessRecord;
    if (context->window) ChangeWindowUpdateHold(context->window, false);
    context->dropPending = 0;
    context->dropRunning = 0;
    context->previousFocus = nullptr;
    context->hasSavedValue = 0;
    Rect portBefore{0, 0, 0, 0};
    const bool withPort = context->window && !ProcessIsWindowless();
    if (withPort) GetPortBounds(GetWindowPort(context->window), &portBefore);
    if (!context->GetDialogRecord()) {
        context->tableWasInEntry = IsTableInEntry(context->tableNumber) ? 1 : 0;
        SetTableInEntry(context->tableNumber, true);
        context->recordSerial = TableContextRecordSerial(context->GetTableContext());
    }
    context->reservedC = kRecordFormReservedC;
    context->entryDone = 0;
    context->entryCancelled = 0;
    context->detailTransition = 0;
    context->detailFromList = 0;
    if (!context->IsListMode()) {
        context->ScrollHTo(0, true, false);
        context->ScrollVTo(0, true, false);
    }
    context->UpdateAllObjects();
    ComputeAndApplyCommandStates(context);
    context->formStackLevel = process ? process->formStackCount : 0;
    SendEventToSubRecordForms(context, kFormEventLoad, false);
    if (context->window) ChangeWindowUpdateHold(context->window, true);
    // The form's own level and one above it stay: what methods opened higher goes.
    PopFormContextsTo(int16_t(context->formStackLevel + 2));
    if (!context->IsListMode()) ClearActiveObjectsModified(context);
    RefreshForm(context);
    if (!context->IsListMode() && !context->displayOnly && context->buttonStrip)
        UpdateButtonStrip(context->buttonStrip, true);
    ResetTextScrollRanges(state);
    const int32_t row =
        context->IsListMode() ? FormObjectContexts().GetCurrentRow(context) : int32_t(-1);
    for (FormRecordHandle r = NextFocusableNode(context, nullptr, false); r;
         r = NextFocusableNode(context, r, false)) {
        auto* object = FromRef32As<VFormObject>((*r)->runtimeObject);
        // A list form's objects may refuse the focus for the current row.
        if (!object || (context->IsListMode() && !object->CanBeFocused(kFocusByEntryOrder, row)))
            continue;
        if (context->pendingPage <= 0) SetInitialFocus(context, r);
        ComputeAndApplyCommandStates(context);
        break;
    }
    context->menuStatesDirty = 1;
    context->buttonStatesDirty = 0;
    if (withPort) {
        Rect portAfter;
        GetPortBounds(GetWindowPort(context->window), &portAfter);
        if (!EqualRect(&portBefore, &portAfter)) AdaptToWindowSize(context, true, false);
    }
}

void ResetTextScrollRanges(FormHandlerState& state) {
    saisierec* const context = state.context;
    for (FormRecordHandle r = context->GetPageObjects(); r && *r;
         r = FormRecordFromRef((*r)->next)) {
        if (auto* object =
                dynamic_cast<VFormObject_Control*>(FromRef32As<VFormObject>((*r)->runtimeObject)))
            ResetTextScrollRange(object);
    }
}

static void SaveWindowPosition(saisierec* context) {
    if (ProcessIsWindowless() || !GetAppSettingsWord(kSettingsWordSaveWindowPositions)) return;
    if (context->GetDialogRecord() || !context->window || context->GetFormId() == 0) return;
    Rect bounds;
    if (GetWindowBounds(context->window, kWindowContentRgn, &bounds) != noErr) return;
    const int16_t user = gSecurityManager ? gSecurityManager->GetCurrentUserId() : int16_t(-1);
    // A position that cannot be written keeps the entries the resource had.
    (void)StoreFormWindowPosition(context->GetFormId(), user, bounds);
}

// Every object of the current page lets go of its views and controls.
static void DetachPageObjects(saisierec* context) {
    for (FormRecordHandle record = context->GetPageObjects(); record && *record;
         record = FormRecordFromRef((*record)->next)) {
        if (auto* object = FromRef32As<VFormObject>((*record)->runtimeObject))
            object->DetachFromPageClipped(false);
    }
}

void CloseForm(FormHandlerState& state) {
    saisierec* const context = state.context;
    if (context->window) ChangeWindowUpdateHold(context->window, false);
    if (context->GetPageObjects())
        SendEventToSubRecordForms(context, kFormEventUnloadRecord, false);
    SaveWindowPosition(context);
    context->previousFocus = nullptr;
    if (!FormEventDialogs().IsUsingDialogVariables() && !context->GetDialogRecord() &&
        !context->tableWasInEntry && context->GetPageObjects())
        SetTableInEntry(context->tableNumber, false);
    if (context->live) {
        DisposeSavedValue(context);
        ValidateLeaveCurrentObject(context, false);
        delete context->detailContext;
        context->detailContext = nullptr;
        context->ClosePluginAreas(0);
        context->SetScroller(nullptr);
        if (context->queryMode) DisposeQueryValues(context);
        DetachPageObjects(context);
        DeleteButtonStrip(context);
        DisposeObjectControlList(context->window);
        if (context->background) KillPicture(context->background);
        context->background = nullptr;
    }
    GiveBackProcessSlot(context);
    if (context->openedDuringStop) LowerFormsOpenedDuringStop();
    if (context->window && !ProcessIsWindowless()) {
        SetPort(reinterpret_cast<GrafPtr>(GetWindowPort(context->window)));
        SetOrigin(0, 0);
    }
    context->timerInterval = 0;
    delete context->pendingSplitterMoves;
    context->pendingSplitterMoves = nullptr;
    context->menuStatesDirty = 0;
    context->buttonStatesDirty = 0;
    // Updates resume before the window gets back the suspension count it had.
    if (context->window) ChangeWindowUpdateHold(context->window, true);
    RestoreFormWindowCallbacks(context);
}

void RecordSaved(bool popContexts, saisierec* context) {
    if (!context || !gCurrentTableStates) return;
    const ProcessTableState* state = GetCurrentTableState(int16_t(context->tableNumber));
    if (!state) return;
    context->recordNumber = state->fRecord.fCurrentRecord;
    if (popContexts) PopFormContextsTo(int16_t(context->formStackLevel + 2));
    if (!context->GetDialogRecord())
        context->recordSerial = TableContextRecordSerial(context->GetTableContext());
    context->menuStatesDirty = 1;
    context->buttonStatesDirty = 1;
    AdaptToWindowSize(context, false, false);
}

namespace {

// The record of the form named name (a length-byte string), null when none.
FormRecordHandle FindNamedRecord(saisierec* context, const unsigned char* name) {
    VFormObjectIterator records(context->GetFormHeader());
    while (FormRecordHandle record = records.Next()) {
        const uint8_t* own = (*record)->name;
        if (own[0] == name[0] && std::memcmp(own + 1, name + 1, name[0]) == 0) return record;
    }
    return nullptr;
}

// The title's width in the object's font, size and style (the port's text state put back).
int32_t TitleWidth(FormRecordHandle record, const unsigned char* title) {
    GrafPtr port = nullptr;
    GetPort(&port);
    if (!port) return StringWidth(title);
    const CGrafPtr cport = reinterpret_cast<CGrafPtr>(port);
    const int16_t font = GetPortTextFont(cport), size = GetPortTextSize(cport);
    const Style face = GetPortTextFace(cport);
    if ((*record)->type == kActiveObjectRecordType) {
        const ActiveObjectRecord* active = RecordAs<ActiveObjectRecord>(record);
        TextFont(active->fontNumber);
        TextSize(active->fontSize);
        TextFace(active->face);
    }
    const int32_t width = StringWidth(title);
    TextFont(font);
    TextSize(size);
    TextFace(face);
    return width;
}

void MoveRecord(FormRecordHandle record, const Rect& bounds) {
    auto* object = static_cast<VFormObject*>(FromRef32((*record)->runtimeObject));
    if (object)
        object->SetBounds(bounds, false);
    else
        (*record)->bounds = bounds;
}

// Gives the button its title and widens it to the left to the title's width plus the margin;
// answers by how much it grew.
int16_t FitButton(saisierec* context, StringPtr title, const unsigned char* name) {
    FormRecordHandle record = title ? FindNamedRecord(context, name) : nullptr;
    if (!record) return 0;
    Str255 text = {0};
    text[0] = std::min<uint8_t>(title[0], kDialogButtonTitleMax);
    std::memcpy(text + 1, title + 1, text[0]);
    if (auto* object = static_cast<VFormObject*>(FromRef32((*record)->runtimeObject)))
        object->SetTitle(text);
    Rect bounds = (*record)->bounds;
    const int32_t wanted = TitleWidth(record, text) + kDialogButtonMargin;
    if (bounds.right - bounds.left >= wanted) return 0;
    const int16_t grown = int16_t(wanted - (bounds.right - bounds.left));
    bounds.left = int16_t(bounds.left - grown);
    MoveRecord(record, bounds);
    return grown;
}

} // namespace

void FitDialogButtons(saisierec* context) {
    if (!context || !context->GetDialogRecord() || !context->GetFormHeader()) return;
    const int16_t grown = FitButton(context, context->okTitle, kDialogOKName);
    FitButton(context, context->cancelTitle, kDialogCancelName);
    if (grown == 0) return;
    if (FormRecordHandle cancel = FindNamedRecord(context, kDialogCancelName)) {
        Rect bounds = (*cancel)->bounds;
        OffsetRect(&bounds, int16_t(-grown), 0);
        MoveRecord(cancel, bounds);
    }
}

void DisposeFormHierLists(FormHandlerState& state) {
    saisierec* const context = state.context;
    if (!context || !context->GetFormHeader()) return;
    IFormChoiceLists& lists = FormChoiceLists();
    VFormObjectIterator records(context->GetFormHeader());
    while (FormRecordHandle record = records.Next()) {
        if ((*record)->type != kActiveObjectRecordType) continue;
        if (HListRecord* list = GetHierListOfObject(record)) {
            lists.ClearOwner(list, record);
            lists.DisposeList(list);
        }
    }
}

void DeliverDrop(FormHandlerState& state) {
    saisierec* const context = state.context;
    VFormContext* list = nullptr;
    if (FormRecordHandle holder = context->dropTargetList; holder && *holder) {
        if (auto* subform = dynamic_cast<VFormObject_Subform*>(
                FromRef32As<VFormObject>((*holder)->runtimeObject)))
            list = subform->GetListContext();
    }
    if (FormRecordHandle target = context->dropTarget; target && *target) {
        if (IsPluginAreaObject(target)) {
            EventRecord& event = CurrentAreaEvent();
            event = EventRecord{};
            event.what = kAreaEventDrop;
            event.message = ToRef32(context->dropInfo);
            (void)CallPluginAreaForObject(context, target, kAreaCallEvent);
        }
        // The area call may have ended the drop's record: it is read again.
        target = context->dropTarget;
        if (!target || !*target) return;
        if (auto* object = FromRef32As<VFormObject>((*target)->runtimeObject))
            RunFormEventMethods(context, kFormEventDrop, 0, object, list, false);
        return;
    }
    if (!context->dropPluginWindow) return;
    const int16_t n = FindPluginWindowIndex(static_cast<WindowRef>(context->dropPluginWindow));
    if (n == 0) return;
    gPluginWindowEvent = EventRecord{};
    gPluginWindowEvent.what = kAreaEventDrop;
    gPluginWindowEvent.message = ToRef32(context->dropInfo);
    SendEventToPluginWindow(n, kPluginCallEvent);
}

void SetInitialFocus(saisierec* context, FormRecordHandle record) {
    if (!context || !context->GetPageObjects()) return;
    VFormObject* object =
        record && *record ? FromRef32As<VFormObject>((*record)->runtimeObject) : nullptr;
    auto* request = static_cast<VFormObjectRef*>(context->pendingFocusRef);
    bool restoreSelection = false;
    int32_t index = kNoPendingFocusIndex;
    if (request) {
        request->Retain();
        for (FormRecordHandle r = context->GetPageObjects(); r && *r;
             r = FormRecordFromRef((*r)->next)) {
            auto* candidate = FromRef32As<VFormObject>((*r)->runtimeObject);
            if (candidate && candidate->MatchesRef(request) &&
                candidate->CanTakeFocus(kFocusByEntryOrder)) {
                object = candidate;
                break;
            }
        }
        restoreSelection = context->pendingFocusFlag != 0;
        index = context->pendingFocusIndex;
        FormContextSetObjectRef(context, nullptr);
    }
    if (!object) {
        for (FormRecordHandle r = NextFocusableNode(context, nullptr, false); r;
             r = NextFocusableNode(context, r, false)) {
            auto* candidate = FromRef32As<VFormObject>((*r)->runtimeObject);
            if (candidate && candidate->HasView()) {
                object = candidate;
                break;
            }
        }
    }
    if (object && FormContextSetFocusObject(context, object, kFocusByEntryOrder) &&
        restoreSelection && object->HasFocus())
        object->GotoRow(index);
    if (request) request->Release();
}
