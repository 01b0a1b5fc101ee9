#include "dialogs/DialKzEngine.h"

#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/Menus.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "dialogs/DialKzPressScript.h"
#include "dialogs/DialogPlacement.h"
#include "drawing/quickdraw/PortSavers.h"
#include "forms/definitions/LabelReferences.h"
#include "forms/execution/FormEvents.h"
#include "forms/execution/FormWindowEvents.h"
#include "forms/execution/VFormContext.h"
#include "forms/execution/VFormObjectIterator.h"
#include "forms/execution/VFormWindow.h"
#include "forms/execution/saisierec.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "pluginhost/PluginAreaCalls.h"
#include "shell/helpers/TextComparison.h"
#include "shell/processes/DialogEvents.h"
#include "shell/processes/ProcessEvents.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/Scheduler.h"
#include "shell/processes/VKzVariables.h"
#include "shell/windows/AppWindows.h"
#include "shell/windows/ProcessMenus.h"
#include "shell/windows/VKzMenuBar.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowTable.h"
#include "storage/StorageServices.h"
#include "toolbox/core/Ref32.h"

namespace {

// Every event kind, as the modal step waits for them.
constexpr uint16_t kEveryEvent = 0xFFFF;
// The form events of the dialog's window.
constexpr uint16_t kLoadEvent = 16;
constexpr uint16_t kCloseEvent = 17;
constexpr uint16_t kResizedEvent = 35;
// The application's event kinds the dispatch routes by window.
constexpr uint16_t kActivationKind = 38;
constexpr uint16_t kMouseDownLike = 39;
constexpr uint16_t kKeyStrokeKind = 44;

// The table and compiled-variable block of a process from before its dialog mode began.
struct OuterVariables {
    VKzVariables* table = nullptr;
    void* compiled = nullptr;
};

// What the engine keeps for the process: the records and saves it made and has not disposed
// of, the open-dialog list (newest first) and its change counter, the openings under way, the
// last event a modal step handled and each process's variables from before its dialog mode.
struct DialKzState {
    std::set<const void*> records;
    std::set<const void*> saves;
    DialKzRecord* openList = nullptr;
    int32_t openListChanges = 0;
    int32_t openNesting = 0;
    EventRecord lastEvent{};
    std::map<const taskuser*, OuterVariables> outer;
};
DialKzState gDialKz;

std::set<const void*>& LiveRecords() {
    return gDialKz.records;
}

std::set<const void*>& LiveSaves() {
    return gDialKz.saves;
}

std::map<const taskuser*, OuterVariables>& Outer() {
    return gDialKz.outer;
}

bool Live(const DialKzRecord* record) {
    return record && LiveRecords().count(record) != 0;
}

void FreeRecord(DialKzRecord* record);

// Marks the record's form as running for the scope; a close asked meanwhile frees the record
// at the end of the outermost scope.
class BusyScope {
public:
    explicit BusyScope(DialKzRecord* record) : fRecord(record) { ++fRecord->busy; }
    ~BusyScope() {
        if (--fRecord->busy == 0 && fRecord->disposePending) FreeRecord(fRecord);
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    DialKzRecord* fRecord;
};

// The live dialog record a form context serves (null for none or a record that is no live one).
DialKzRecord* DialogOf(VFormContext* context) {
    if (!context) return nullptr;
    DialKzRecord* record = context->GetDialogRecord();
    return Live(record) ? record : nullptr;
}

void SetModes(taskuser* p, const uint8_t modes[3]) {
    std::memcpy(p->dialogFlags2, modes, 3);
    // Forms and methods come from the application's resources while the dialog's variables are
    // in use.
    p->applicationResourcesMode = modes[0] && modes[1] && !modes[2] ? 1 : 0;
}

void SetModes(taskuser* p, uint8_t a, uint8_t b, uint8_t c) {
    const uint8_t modes[3] = {a, b, c};
    SetModes(p, modes);
}

bool ModeActive(const taskuser* p) {
    return p->dialogFlags2[1] != 0 && p->dialogFlags2[2] == 0;
}

void CopyName(unsigned char* out, const unsigned char* name, uint8_t limit) {
    if (!out) return;
    const uint8_t n = name ? std::min<uint8_t>(name[0], limit) : 0;
    out[0] = n;
    if (n) std::memcpy(out + 1, name + 1, n);
}

// Unlinks the record from the open-dialog list when it is in it.
void Unlink(DialKzRecord* record) {
    bool linked = gDialKz.openList == record;
    for (DialKzRecord* r = gDialKz.openList; r && !linked; r = r->next)
        linked = r == record;
    if (!linked) return;
    if (record->previous)
        record->previous->next = record->next;
    else
        gDialKz.openList = record->next;
    if (record->next) record->next->previous = record->previous;
    record->next = nullptr;
    record->previous = nullptr;
    ++gDialKz.openListChanges;
}

WindowRef WindowOf(const DialKzRecord* record) {
    return record && record->formContext ? record->formContext->window : nullptr;
}

// Sends the form one of its window's internal events, the window's port current meanwhile.
void SendFormEvent(DialKzRecord* record, uint16_t kind) {
    saisierec* const context = record->formContext;
    if (!context) return;
    BusyScope busy(record);
    GrafPtr kept = nullptr;
    GetPort(&kept);
    if (context->window) SetPort(GetWindowPort(context->window));
    EventRecord event{};
    event.what = kind;
    HandleFormWindowEvent(context, &event);
    SetPort(kept);
}

// The running process's menu bar, when it has one.
VKzMenuBar* ProcessMenuBar() {
    return GetProcessMenuBar(GetCurrentProcessSlot());
}

// The modal step's menus: with the edit-menu bar (1500) every menu but 1500 and 151 goes off,
// each recorded; with the edit menu (262) every menu but it; otherwise the process's bar is put
// aside for one holding the edit menu alone. Quit and Preferences are off meanwhile and come
// back as they were.
void InstallDialogMenus(DialKzRecord* record) {
    if (!record->useOwnMenuBar || record->menuBarInstalled) return;
    record->disabledMenus = NewHandle(0);
    VKzMenuBar* bar = ProcessMenuBar();
    if (bar) {
        if (bar->GetMenuById(kDialKzMenuEditBar)) {
            bar->DisableMenusSaving(record->disabledMenus);
        } else if (bar->GetMenuById(kDialKzMenuEditOnly)) {
            bar->DisableAllMenusExcept(kDialKzMenuEditOnly);
        } else {
            bar->Retain();
            record->savedMenuBar = bar;
            auto* own = new VKzMenuBar(VKzMenuBar::kNewEmpty);
            if (own) {
                if (MenuRef edit = GetMenuHandle(kDialKzMenuEditOnly)) own->InsertMenu(edit, 0);
                SetCurrentProcessMenuBar(own);
                own->Release();
            }
        }
    }
    record->quitWasEnabled = SetProcessQuitEnabled(false) ? 1 : 0;
    record->preferencesWereEnabled = SetProcessPreferencesEnabled(false) ? 1 : 0;
    record->menuBarInstalled = 1;
}

void RemoveDialogMenus(DialKzRecord* record) {
    if (!record->menuBarInstalled) return;
    if (auto* saved = static_cast<VKzMenuBar*>(record->savedMenuBar)) {
        SetCurrentProcessMenuBar(saved);
        saved->Release();
        record->savedMenuBar = nullptr;
    }
    if (VKzMenuBar* bar = ProcessMenuBar()) {
        if (bar->GetMenuById(kDialKzMenuEditBar))
            VKzMenuBar::RestoreMenus(record->disabledMenus);
        else
            bar->EnableAllMenus();
    }
    SetProcessQuitEnabled(record->quitWasEnabled != 0);
    SetProcessPreferencesEnabled(record->preferencesWereEnabled != 0);
    RefreshMenuBar();
    if (record->disabledMenus) {
        DisposeHandle(record->disabledMenus);
        record->disabledMenus = nullptr;
    }
    record->menuBarInstalled = 0;
}

// The form's runtime record that shows the object of this name (its object name, or its
// variable's name) on page 0 or the current page.
FormRecordHandle FindPressedObject(saisierec* context, const unsigned char* name) {
    VFormObjectIterator records(context->GetFormHeader());
    const int32_t page = context->GetCurrentPage();
    while (FormRecordHandle r = records.Next()) {
        if (!*r) continue;
        const int32_t at = records.GetPage();
        if (at != 0 && at != page) continue;
        if (CompareNameStrings((*r)->name, name) == 0) return r;
        if ((*r)->type == kActiveObjectRecordType &&
            CompareNameStrings(RecordAs<ActiveObjectRecord>(r)->variableName, name) == 0)
            return r;
    }
    return nullptr;
}

// Posts the form's next scripted press: a mouse-down and a mouse-up at the centre of the
// object's rectangle, in global coordinates. False when nothing is scripted for the form. A
// press of an object the form does not show is taken and posts nothing.
bool PostPress(DialKzRecord* record, const unsigned char* object) {
    saisierec* const context = record->formContext;
    FormRecordHandle target = context ? FindPressedObject(context, object) : nullptr;
    if (!target || !context->window) {
        std::fprintf(stderr, "%.*s: no object \"%.*s\" to press\n", record->name[0],
                     reinterpret_cast<const char*>(record->name + 1), object[0],
                     reinterpret_cast<const char*>(object + 1));
        return true;
    }
    Rect bounds{};
    GetObjectBoundsRect(target, &bounds);
    Point centre{int16_t((bounds.top + bounds.bottom) / 2),
                 int16_t((bounds.left + bounds.right) / 2)};
    GrafPtr kept = nullptr;
    GetPort(&kept);
    SetPort(GetWindowPort(context->window));
    LocalToGlobal(&centre);
    SetPort(kept);
    EventRecord down{};
    down.what = mouseDown;
    down.when = TickCount();
    down.where = centre;
    EventRecord up = down;
    up.what = mouseUp;
    DialKzPostEvent(down);
    DialKzPostEvent(up);
    return true;
}

bool PostNextPress(DialKzRecord* record) {
    Str255 object;
    if (!DialKzTakeScriptedPress(record->name, object)) return false;
    return PostPress(record, object);
}

// Whether a plain entry area of the dialog's form is bound to the variable: what the user typed
// there (a password among others) is never written out.
bool IsEntryVariable(DialKzRecord* record, ConstStr255Param name) {
    constexpr uint8_t kPlainEntryDisplayKind = 0;
    saisierec* const context = record->formContext;
    if (!context || !context->GetFormHeader()) return false;
    VFormObjectIterator records(context->GetFormHeader());
    while (FormRecordHandle r = records.Next()) {
        if (!*r || (*r)->type != kActiveObjectRecordType ||
            GetHandleSize(reinterpret_cast<Handle>(r)) < kActiveObjectRecordFixedSize)
            continue;
        const ActiveObjectRecord* a = RecordAs<ActiveObjectRecord>(r);
        if (a->displayKind == kPlainEntryDisplayKind &&
            CompareNameStrings(a->variableName, name) == 0)
            return true;
    }
    return false;
}

// Calls visit(name, cell) for each of the dialog's variables, in order; cell is null for a
// variable the user types into, whose value is never read, and for one without a value. The
// cell shares the variable's handles: it is read, never released.
template <typename Visit> void VisitVariables(DialKzRecord* record, Visit visit) {
    VKzVariables* table = record->variables;
    if (!table || !table->fRecords || !*table->fRecords) return;
    const int32_t count =
        std::min<int32_t>(table->fCount, int32_t(GetHandleSize(table->fRecords) / 4));
    for (int32_t i = 0; i < count; ++i) {
        uint32_t ref = 0;
        std::memcpy(&ref, *table->fRecords + 4 * i, 4);
        Handle variable = static_cast<Handle>(FromRef32(ref));
        if (!variable || !*variable) continue;
        Str255 name;
        CopyName(name, reinterpret_cast<const unsigned char*>(*variable), 31);
        ValueCell cell{};
        const bool read =
            !IsEntryVariable(record, name) && GetTableVariableValue(*table, name, &cell);
        visit(name, read ? &cell : nullptr);
    }
}

// The dialog's variables as text: "name = value" for each, separated by "; "; a variable the
// user types into is named without its value.
std::string VariablesText(DialKzRecord* record) {
    std::string text;
    VisitVariables(record, [&text](const Str255 name, const ValueCell* cell) {
        if (!text.empty()) text += "; ";
        text.append(reinterpret_cast<const char*>(name + 1), name[0]);
        uint8_t value[256] = {0};
        if (cell && ValueToString255(*cell, value)) {
            text += " = ";
            text.append(reinterpret_cast<const char*>(value + 1), value[0]);
        }
    });
    return text;
}

// What the dialog says, as a sentence: the texts its text variables hold (not those the user
// types into), each once, in order; empty when it says nothing.
std::string DialogSentence(DialKzRecord* record) {
    std::string sentence;
    std::vector<std::string> said;
    VisitVariables(record, [&](const Str255, const ValueCell* cell) {
        uint8_t value[256] = {0};
        if (!cell || (cell->fType != ValueKind::kString && cell->fType != ValueKind::kText) ||
            !ValueToString255(*cell, value) || value[0] == 0)
            return;
        const std::string text(reinterpret_cast<const char*>(value + 1), value[0]);
        if (std::find(said.begin(), said.end(), text) != said.end()) return;
        said.push_back(text);
        if (!sentence.empty()) sentence += ' ';
        sentence += text;
    });
    return sentence;
}

// A modal dialog that waited kDialKzHeadlessWaitTicks (in a process without a user interface:
// one turn) with nothing scripted and no input: the unscripted handler hears it (its variables
// by name) and the dialog ends cancelled; without one, unless it has a timer of its own, it ends
// with its headless default and what it says goes to standard error as a sentence.
bool EndUnscriptedWait(DialKzRecord* record, uint32_t now) {
    saisierec* const context = record->formContext;
    if (!context) return false;
    // A process without a user interface, or an application nothing feeds events to, has nobody
    // to wait for.
    const bool nobodyToWaitFor = ProcessIsWindowless() || !DialKzHasEventSource();
    if (now - record->idleSince < kDialKzHeadlessWaitTicks && !nobodyToWaitFor) return false;
    if (DialKzUnscriptedHandler handler = DialKzGetUnscriptedHandler()) {
        const std::string text = VariablesText(record);
        handler(record->name, text.c_str());
        DialKzCancelValidate(record, true);
        return true;
    }
    if (context->timerInterval > 0) return false;
    const std::string sentence = DialogSentence(record);
    if (!sentence.empty()) std::fprintf(stderr, "%s\n", sentence.c_str());
    DialKzCancelValidate(record, record->headlessAccepts == 0);
    return true;
}

bool IsInput(uint16_t what) {
    switch (what) {
    case mouseDown:
    case mouseUp:
    case keyDown:
    case keyUp:
    case autoKey:
    case kKeyStrokeKind:
        return true;
    default:
        return false;
    }
}

// The wait of one turn of the modal step: the engine's own queue first, then the process's
// next event within the form's timer interval; no event gives the idle event.
void WaitForEvent(DialKzRecord* record, EventRecord* event) {
    if (DialKzTakeQueuedEvent(event)) return;
    const int32_t timer = record->formContext ? record->formContext->timerInterval : 0;
    int32_t ticks = 5;
    if (timer == -1)
        ticks = 1;
    else if (timer >= 1 && timer <= 4)
        ticks = timer;
    *event = EventRecord{};
    if (WaitProcessEvent(kEveryEvent, event, ticks) == 0) {
        *event = EventRecord{};
        event->what = kDialKzIdleEvent;
        event->when = TickCount();
        return;
    }
    // An update of another window, which no modeless dialog would take, is dropped.
    if (event->what == updateEvt) {
        auto* other = reinterpret_cast<WindowRef>(event->message);
        if (other != WindowOf(record) && !DialKzFindByWindow(other)) {
            DiscardWindowUpdate(other);
            *event = EventRecord{};
            event->what = kDialKzIdleEvent;
        }
    }
}

// Puts back, for the length of a call-back, what the head of the chain switched; and back.
void SwapToCaller(DialKzRecord* record, VKzVariables** table, void** compiled, uint8_t modes[3]) {
    taskuser* const p = gCurrentProcessRecord;
    DialKzSaveRecord* const head = record->saveChain;
    if (!p || !head || !head->switched) return;
    *table = p->processVariables;
    *compiled = gCompiledVariableBlock;
    std::memcpy(modes, p->dialogFlags2, 3);
    p->processVariables = head->savedTable;
    gCompiledVariableBlock = head->savedCompiledContext;
    SetModes(p, head->savedModes);
}

void SwapBack(DialKzRecord* record, VKzVariables* table, void* compiled, const uint8_t modes[3]) {
    taskuser* const p = gCurrentProcessRecord;
    DialKzSaveRecord* const head = record->saveChain;
    if (!p || !head || !head->switched) return;
    p->processVariables = table;
    gCompiledVariableBlock = compiled;
    SetModes(p, modes);
}

// What the form engine asks of the dialogs.
class EngineForForms final : public IFormEventDialogs {
public:
    bool IsUsingDialogVariables() override { return DialKzUsingDialogVariables(); }
    void StoreDialogValue(saisierec* context, int32_t value) override {
        DialKzRecord* const record = DialogOf(context);
        if (!record || value == 0) return;
        record->lastMenuChoice = value;
        if (record->currentEvent) record->currentEvent->message = uint32_t(value);
    }
    bool HasDialogCallback(saisierec* context) override {
        DialKzRecord* const record = DialogOf(context);
        return record && record->eventCallback;
    }
    void CallDialogCallback(saisierec* context, ConstStr255Param objectName, int32_t event,
                            bool modified) override {
        DialKzRecord* const record = DialogOf(context);
        if (!record || !record->eventCallback) return;
        Str31 name;
        CopyName(name, objectName, 31);
        EventRecord zero{};
        EventRecord* const current = record->currentEvent ? record->currentEvent : &zero;
        VKzVariables* table = nullptr;
        void* compiled = nullptr;
        uint8_t modes[3] = {0, 0, 0};
        SwapToCaller(record, &table, &compiled, modes);
        const DialKzEventCallback callback = record->eventCallback;
        callback(record, current, name, uint8_t(event), modified ? 1 : 0);
        // The call-back may have closed the dialog.
        if (Live(record)) SwapBack(record, table, compiled, modes);
    }
    bool UpdateDialogWindow(saisierec* context, WindowRef window) override {
        DialKzRecord* const record = DialogOf(context);
        if (!record || !window || WindowOf(record) != window) return false;
        EventRecord update{};
        update.what = updateEvt;
        update.message = uint32_t(reinterpret_cast<uintptr_t>(window));
        update.when = TickCount();
        if (record->windowEventCallback) {
            // As the shell's event loop hands a modeless dialog its update.
            record->windowEventCallback(record, &update, nullptr);
            return true;
        }
        // A modal dialog waiting for its next event: drawn between the switch to its
        // variables and back.
        DialKzSaveRecord save;
        DialKzSaveVariables(record, &save);
        HandleFormWindowEvent(context, &update);
        if (Live(record)) DialKzRestoreVariables(record, &save);
        return true;
    }
};

// What the shell's event loop asks of the dialogs.
class EngineForShell final : public IShellDialogEvents {
public:
    bool DispatchEvent(EventRecord* event, int32_t* result) override {
        return DialKzDispatchEvent(event, result);
    }
    void IdleDialogs() override { DialKzIdleDialogs(); }
};

// What the dialog engine installs for the form layer and the shell.
struct EngineServices {
    EngineForForms forms;
    EngineForShell shell;
};
EngineServices gEngineServices;

// The window's title: the form's own (a label reference resolved), else the given one, else
// none.
void DialogWindowTitle(FormRecordHandle header, ConstStr255Param given, Str255 title) {
    title[0] = 0;
    if (header && *header && (*header)->type == kFormHeaderRecordType && (*header)->name[0] != 0) {
        const uint8_t* own = (*header)->name;
        const uint8_t n = std::min<uint8_t>(own[0], kFormRecordNameSize - 1);
        title[0] = n;
        std::memcpy(title + 1, own + 1, n);
        if (n > 1 && title[1] == ':') ResolveIndexedStringReference(title);
        return;
    }
    if (given) CopyName(title, given, 255);
}

// The window becomes the dialog's: registered as a window of type 8 when it is one, marked as a
// dialog's, and given its form window object.
WindowRef AdoptDialogWindow(DialKzRecord* record, WindowRef window, int16_t type) {
    saisierec* const context = record->formContext;
    if (type == kDialKzRegisteredType)
        RegisterWindow(window, GetCurrentProcessSlot(), kDialKzRegisteredType, record->parentWindow,
                       1);
    SetWindowKindCode(window, kDialKzWindowKind);
    context->window = window;
    context->SetWindow(new VFormWindow(window));
    return window;
}

// The window of a new dialog (steps of window creation), or null: the window the process
// handed over for its next form, when it holds one, else a new one.
WindowRef CreateDialogWindow(DialKzRecord* record, ConstStr255Param title, const Rect* given,
                             int16_t windowType, bool closeBox) {
    if (taskuser* process = gCurrentProcessRecord; process && process->handedOverWindow) {
        WindowRef handed = FromRef32As<OpaqueWindowPtr>(process->handedOverWindow);
        process->handedOverWindow = 0;
        if (IsValidWindowPtr(handed))
            return AdoptDialogWindow(record, handed, int16_t(GetWindowTypeCode(handed)));
    }
    saisierec* const context = record->formContext;
    FormRecordHandle header = context->GetFormHeader();
    context->UpdateContentSize(true);
    DialogPlacementForm form;
    form.width = int16_t(std::clamp<int32_t>(context->GetContentWidth(), 0, 32767));
    form.height = int16_t(std::clamp<int32_t>(context->GetContentHeight(), 0, 32767));
    if (header && *header && (*header)->type == kFormHeaderRecordType) {
        const FormHeaderRecord* h = RecordAs<FormHeaderRecord>(header);
        form.defaultWidth = h->minimumWidth;
        form.defaultHeight = h->minimumHeight;
        form.automaticWidth = h->automaticSize && h->horizontalSize <= 0;
        form.automaticHeight = h->automaticSize && h->verticalSize <= 0;
        form.width = std::max(form.width, h->minimumWidth);
        form.height = std::max(form.height, h->minimumHeight);
    }
    const Rect none{0, 0, 0, 0};
    Rect rect = PlaceDialogWindow(record->name, record->dialogKind, given ? *given : none, form,
                                  CurrentDialogScreen());
    if (EmptyRect(&rect) && rect.right == kDialogNoPlacement) {
        // No placement asked: the window has the form's size at the origin; its creator moves
        // it where it wants it.
        const int16_t width = form.width > 0 ? form.width : form.defaultWidth;
        const int16_t height = form.height > 0 ? form.height : form.defaultHeight;
        rect = Rect{0, 0, height, width};
    }
    Str255 windowTitle = {0};
    DialogWindowTitle(header, title, windowTitle);
    int16_t type = windowType;
    if (type == kDialKzUntitledType || type == kDialKzPlainType) {
        if (type == kDialKzUntitledType) windowTitle[0] = 0;
        type = record->dialogKind == kDialKzLayer2 ? kDialKzKind3Type : kDialKzOtherType;
    }
    int32_t layer = 0;
    switch (record->dialogKind) {
    case kDialKzModal:
        layer = windowType == 0 || windowType == 8 ? 4 : 0;
        break;
    case kDialKzLayer3:
        layer = 3;
        break;
    case kDialKzLayer2:
        layer = 2;
        break;
    default:
        break;
    }
    const bool kind3 = record->dialogKind == kDialKzLayer2;
    WindowRef window = CreateAppWindow(&rect, !kind3, windowTitle, kind3, type, layer,
                                       record->parentWindow, kFirstWindowOfClass, closeBox, 0);
    if (!window) return nullptr;
    return AdoptDialogWindow(record, window, type);
}

} // namespace

bool DialKzIsLiveRecord(const void* record) {
    return record && LiveRecords().count(record) != 0;
}

DialKzRecord* DialKzDialogOfFormContext(uint32_t context) {
    if (context == 0) return nullptr;
    for (const void* live : LiveRecords()) {
        auto* record = static_cast<DialKzRecord*>(const_cast<void*>(live));
        if (record->formContext && ToRef32(record->formContext) == context) return record;
    }
    return nullptr;
}

bool DialKzIsLiveSaveRecord(const void* save) {
    return save && LiveSaves().count(save) != 0;
}

DialKzRecord* DialKzNewDialog(bool ownVariables) {
    auto* record = reinterpret_cast<DialKzRecord*>(NewPtrClear(Size(sizeof(DialKzRecord))));
    if (!record) return nullptr;
    try {
        LiveRecords().insert(record);
    } catch (const std::bad_alloc&) {
        DisposePtr(reinterpret_cast<Ptr>(record));
        return nullptr;
    }
    // A dialog's form context takes the open database (its first table) as every form does.
    record->formContext = new saisierec(GetOpenDataFile(), record);
    if (ownVariables) {
        record->variables = new VKzVariables;
    } else if (gCurrentProcessRecord && gCurrentProcessRecord->processVariables) {
        record->variables = gCurrentProcessRecord->processVariables;
        record->variables->Retain();
    }
    if (!record->formContext || (ownVariables && !record->variables)) {
        DialKzCloseDialog(record, false);
        return nullptr;
    }
    record->useOwnMenuBar = 1;
    record->formContext->startPage = 1;
    record->closed = 1;
    record->resourceFile = CurResFile();
    return record;
}

DialKzRecord* DialKzOpenDialog(const char* formName, const Rect* rect, int16_t dialogKind,
                               int16_t windowType, bool closeBox, DialKzRecord* record,
                               bool dontShow) {
    if (!formName) return nullptr;
    Str255 name;
    name[0] = uint8_t(std::min<size_t>(std::strlen(formName), 255));
    std::memcpy(name + 1, formName, name[0]);
    return DialKzOpenDialogNamed(name, nullptr, rect, dialogKind, windowType, closeBox, record,
                                 dontShow);
}

DialKzRecord* DialKzOpenDialogNamed(ConstStr255Param formName, ConstStr255Param title,
                                    const Rect* rect, int16_t dialogKind, int16_t windowType,
                                    bool closeBox, DialKzRecord* record, bool dontShow) {
    if (!formName || formName[0] == 0) return nullptr;
    if (record && !Live(record)) return nullptr;
    if (record && !record->closed) return nullptr;
    // The form and its method.
    const int16_t current = CurResFile();
    Handle form = GetNamedResource(kDialKzFormType, formName);
    if (!form) return nullptr;
    int16_t formId = 0;
    ResType type = 0;
    Str255 resourceName;
    GetResInfo(form, &formId, &type, resourceName);
    const int16_t home = HomeResFile(form);
    int16_t methodId = 0;
    if (home >= 0) {
        UseResFile(home);
        SetResLoad(false);
        if (Get1Resource(kDialKzMethodType, formId)) methodId = formId;
        SetResLoad(true);
        UseResFile(current);
    }

    // Dialog-variable mode for the opening.
    taskuser* const p = gCurrentProcessRecord;
    uint8_t keptModes[3] = {0, 0, 0};
    void* keptCompiled = gCompiledVariableBlock;
    VKzVariables* keptTable = nullptr;
    if (p) {
        std::memcpy(keptModes, p->dialogFlags2, 3);
        keptTable = p->processVariables;
        SetModes(p, 1, 1, 0);
    }
    gCompiledVariableBlock = nullptr;
    ++gDialKz.openNesting;
    auto restore = [&] {
        gCompiledVariableBlock = keptCompiled;
        --gDialKz.openNesting;
        if (p) {
            p->processVariables = keptTable;
            SetModes(p, keptModes);
        }
    };

    if (!record) record = DialKzNewDialog(true);
    if (!record) {
        restore();
        return nullptr;
    }
    if (p) p->processVariables = record->variables;
    saisierec* const context = record->formContext;
    int16_t loadError = 0;
    const bool loaded = context->LoadFormById(formId, methodId, &loadError);
    record->resourceFile = home >= 0 ? home : current;
    if (loaded && context->GetFormHeader()) {
        record->saveChain = nullptr;
        record->updateNesting = 0;
        record->dialogKind = dialogKind;
        record->closed = 0;
        record->formId = formId;
        // A dialog's form is entered: keys go to its entry areas.
        context->enterable = 1;
        CopyName(record->name, formName, 31);
        WindowRef window = CreateDialogWindow(record, title, rect, windowType, closeBox);
        if (window) {
            GrafPtr keptPort = nullptr;
            GetPort(&keptPort);
            SetPort(GetWindowPort(window));
            WindowRef keptFormWindow = gCurrentFormWindow;
            gCurrentFormWindow = window;
            DialKzLoadHook(record);
            {
                BusyScope busy(record);
                EventRecord load{};
                load.what = kLoadEvent;
                HandleFormWindowEvent(context, &load);
            }
            if (!dontShow && Live(record) && record->formContext->window) {
                ShowAppWindow(window);
                BringWindowToFront(window);
            }
            gCurrentFormWindow = keptFormWindow;
            SetPort(keptPort);
        }
    }
    if (p && Live(record) && p->processVariables != record->variables) {
        // A method of the load replaced the table: the record keeps the one the process has.
        VKzVariables* now = p->processVariables;
        if (now) now->Retain();
        if (record->variables) record->variables->Release();
        record->variables = now;
    }
    restore();
    return Live(record) ? record : nullptr;
}

bool DialKzHandleEvent(DialKzRecord* record, EventRecord* event, unsigned char* objectName,
                       bool* hit, DialKzEventCallback callback) {
    if (objectName) objectName[0] = 0;
    if (hit) *hit = false;
    if (!Live(record) || !event || !record->formContext) return false;
    saisierec* const context = record->formContext;
    const bool windowEvent =
        event->what == updateEvt || event->what == activateEvt || event->what == kActivationKind;
    if ((event->what == updateEvt || event->what == activateEvt) &&
        reinterpret_cast<WindowRef>(event->message) != context->window)
        return false;
    BusyScope busy(record);
    DialKzSaveRecord save;
    DialKzSaveVariables(record, &save);
    record->eventCallback = callback;
    record->currentEvent = event;
    GrafPtr kept = nullptr;
    GetPort(&kept);
    if (context->window) SetPort(GetWindowPort(context->window));
    context->dialogObjectName[0] = 0;
    EventRecord handled = *event;
    if (handled.what == nullEvent) handled.what = kDialKzIdleEvent;
    HandleFormWindowEvent(context, &handled);
    SetPort(kept);
    if (!Live(record)) return true;
    if (record->cancelValidated) {
        CopyName(context->dialogObjectName, kDialKzCancelValidateName, 31);
        record->cancelValidated = 0;
    }
    CopyName(objectName, context->dialogObjectName, 31);
    if (hit) *hit = context->dialogObjectName[0] != 0 || (context->entryCancelled && !windowEvent);
    record->currentEvent = nullptr;
    record->eventCallback = nullptr;
    DialKzRestoreVariables(record, &save);
    return true;
}

bool DialKzHandleEventEnded(DialKzRecord* record, EventRecord* event, DialKzEventCallback callback,
                            bool* ended) {
    if (ended) *ended = false;
    const bool taken = DialKzHandleEvent(record, event, nullptr, nullptr, callback);
    if (ended && Live(record)) *ended = record->formContext->entryDone != 0;
    return taken;
}

bool DialKzModalDialog(DialKzRecord* record, unsigned char* objectName, bool* cancelled,
                       DialKzEventCallback callback) {
    if (objectName) objectName[0] = 0;
    if (cancelled) *cancelled = false;
    if (!Live(record) || !record->formContext) return false;
    saisierec* const context = record->formContext;
    if (record->closed || !context->window) {
        // Nothing to wait for: a record without its form ends cancelled.
        if (cancelled) *cancelled = true;
        return true;
    }
    BusyScope busy(record);
    InstallDialogMenus(record);
    context->entryDone = 0;
    context->entryCancelled = 0;
    record->cancelValidated = 0;
    record->idleSince = TickCount();
    bool hit = false;
    // A press posted and not yet ended by its mouse-up.
    bool pressing = false;
    EventRecord event{};
    Str31 name = {0};
    while (!hit) {
        if (gCurrentProcessRecord && gCurrentProcessRecord->abort) {
            DialKzCancelValidate(record, true);
            record->cancelValidated = 0;
            CopyName(name, kDialKzCancelValidateName, 31);
            break;
        }
        Rect before{};
        GetPortBounds(GetWindowPort(context->window), &before);
        // A waiting step with a press scripted for its form gets the press first.
        if (!pressing) pressing = PostNextPress(record);
        WaitForEvent(record, &event);
        if (IsInput(event.what)) record->idleSince = TickCount();
        // The press's tracking takes its mouse-up, or the mouse-up comes as an event of its own.
        if (event.what == mouseDown || event.what == mouseUp) pressing = false;
        int32_t result = 0;
        if (DialKzDispatchEvent(&event, &result)) continue;
        if (!DialKzHandleEvent(record, &event, name, &hit, callback)) {
            if (!Live(record)) return false;
            continue;
        }
        if (!Live(record)) return false;
        Rect after{};
        if (context->window) GetPortBounds(GetWindowPort(context->window), &after);
        if (!context->window || !EqualRect(&before, &after)) {
            hit = true;
            CopyName(name, kDialKzResizedName, 31);
        }
        if (!hit && !pressing && event.what == kDialKzIdleEvent && !context->entryDone &&
            DialKzCountScriptedPresses(record->name) == 0 &&
            EndUnscriptedWait(record, TickCount())) {
            CopyName(name, context->dialogObjectName, 31);
            record->cancelValidated = 0;
        }
        if (context->entryDone) hit = true;
    }
    if (context->entryDone) RemoveDialogMenus(record);
    if (cancelled) *cancelled = context->entryCancelled != 0;
    CopyName(objectName, name, 31);
    gDialKz.lastEvent = event;
    return context->entryDone != 0;
}

const EventRecord& DialKzLastDialogEvent() {
    return gDialKz.lastEvent;
}

void DialKzCloseForm(DialKzRecord* record) {
    if (!Live(record) || record->closed) return;
    RemoveDialogMenus(record);
    DialKzSaveRecord save;
    DialKzSaveVariables(record, &save);
    SendFormEvent(record, kCloseEvent);
    if (Live(record)) DialKzRestoreVariables(record, &save);
    if (!Live(record)) return;
    if (DialKzFindByWindow(WindowOf(record)) == record) Unlink(record);
    record->closed = 1;
}

void DialKzCloseWindow(DialKzRecord* record) {
    if (!Live(record)) return;
    DialKzCloseForm(record);
    if (!Live(record) || !record->formContext) return;
    saisierec* const context = record->formContext;
    WindowRef window = context->window;
    context->SetWindow(nullptr);
    context->window = nullptr;
    if (window) HideAndDisposeWindow(window);
}

void DialKzCloseDialog(DialKzRecord* record, bool keepWindow) {
    if (!Live(record)) return;
    DialKzCloseForm(record);
    if (!Live(record)) return;
    Unlink(record);
    LiveRecords().erase(record);
    // Its area handlers go with it: a later record at the same address must not find them.
    UnregisterAreaHandlers(record);
    // Switches of the record still in force are undone: the process gets back what the
    // outermost one switched.
    DialKzSaveRecord* outermost = nullptr;
    for (DialKzSaveRecord* save = record->saveChain; save; save = save->next)
        if (save->switched) outermost = save;
    if (outermost && gCurrentProcessRecord && ModeActive(gCurrentProcessRecord) &&
        gCurrentProcessRecord->processVariables == record->variables) {
        UseResFile(outermost->savedResourceFile);
        gCurrentProcessRecord->processVariables = outermost->savedTable;
        gCompiledVariableBlock = outermost->savedCompiledContext;
        SetModes(gCurrentProcessRecord, outermost->savedModes);
    }
    record->saveChain = nullptr;
    record->keepWindowPending = keepWindow ? 1 : 0;
    record->disposePending = 1;
    if (record->busy == 0) FreeRecord(record);
}

namespace {

void FreeRecord(DialKzRecord* record) {
    if (saisierec* context = record->formContext) {
        WindowRef window = context->window;
        context->SetWindow(nullptr);
        context->window = nullptr;
        if (window && !record->keepWindowPending) HideAndDisposeWindow(window);
        context->dialogRecord = nullptr;
        delete context;
    }
    if (record->variables) record->variables->Release();
    if (record->disabledMenus) DisposeHandle(record->disabledMenus);
    if (auto* saved = static_cast<VKzMenuBar*>(record->savedMenuBar)) saved->Release();
    DisposePtr(reinterpret_cast<Ptr>(record));
}

} // namespace

void DialKzSaveVariables(DialKzRecord* record, DialKzSaveRecord* save) {
    if (!Live(record) || !save) return;
    *save = DialKzSaveRecord{};
    save->next = record->saveChain;
    record->saveChain = save;
    taskuser* const p = gCurrentProcessRecord;
    if (!p) return;
    std::memcpy(save->savedModes, p->dialogFlags2, 3);
    const bool active = ModeActive(p);
    if (p->processVariables == record->variables && active) return;
    save->savedResourceFile = CurResFile();
    UseResFile(record->resourceFile);
    save->savedTable = p->processVariables;
    save->savedCompiledContext = gCompiledVariableBlock;
    if (!active) {
        try {
            Outer()[p] = OuterVariables{p->processVariables, gCompiledVariableBlock};
        } catch (const std::bad_alloc&) {
        }
    }
    SetModes(p, 1, 1, 0);
    p->processVariables = record->variables;
    gCompiledVariableBlock = nullptr;
    save->switched = 1;
}

void DialKzRestoreVariables(DialKzRecord* record, DialKzSaveRecord* save) {
    if (!Live(record) || !save) return;
    // Only a save of this record's chain is undone.
    DialKzSaveRecord** link = &record->saveChain;
    while (*link && *link != save)
        link = &(*link)->next;
    if (!*link) return;
    taskuser* const p = gCurrentProcessRecord;
    if (save->switched && p) {
        UseResFile(save->savedResourceFile);
        p->processVariables = save->savedTable;
        gCompiledVariableBlock = save->savedCompiledContext;
    }
    *link = save->next;
    save->next = nullptr;
    if (p) SetModes(p, save->savedModes);
}

void DialKzSuspendVariables(DialKzRecord*, DialKzSaveRecord* save) {
    if (!save) return;
    *save = DialKzSaveRecord{};
    taskuser* const p = gCurrentProcessRecord;
    if (!p) return;
    std::memcpy(save->savedModes, p->dialogFlags2, 3);
    save->savedTable = p->processVariables;
    save->savedCompiledContext = gCompiledVariableBlock;
    if (!ModeActive(p)) return;
    auto it = Outer().find(p);
    if (it != Outer().end()) {
        p->processVariables = it->second.table;
        gCompiledVariableBlock = it->second.compiled;
    }
    SetModes(p, 0, 0, 0);
    save->switched = 1;
}

void DialKzResumeVariables(DialKzRecord*, DialKzSaveRecord* save) {
    if (!save) return;
    taskuser* const p = gCurrentProcessRecord;
    if (!p || !save->switched) return;
    p->processVariables = save->savedTable;
    gCompiledVariableBlock = save->savedCompiledContext;
    SetModes(p, save->savedModes);
    save->switched = 0;
}

void DialKzSwitchContextVariables(VFormContext* source, VFormContext* target,
                                  DialKzSaveRecord* save) {
    if (!save) return;
    *save = DialKzSaveRecord{};
    if (DialKzRecord* to = DialogOf(target)) {
        DialKzSaveVariables(to, save);
    } else if (DialogOf(source)) {
        DialKzSuspendVariables(nullptr, save);
    }
}

void DialKzRestoreContextVariables(VFormContext* source, VFormContext* target,
                                   DialKzSaveRecord* save) {
    if (!save) return;
    if (DialKzRecord* to = DialogOf(target)) {
        DialKzRestoreVariables(to, save);
    } else if (DialogOf(source)) {
        DialKzResumeVariables(nullptr, save);
    }
}

DialKzSaveRecord* DialKzNewSaveRecord() {
    auto* save = new (std::nothrow) DialKzSaveRecord;
    if (!save) return nullptr;
    try {
        LiveSaves().insert(save);
    } catch (const std::bad_alloc&) {
        delete save;
        return nullptr;
    }
    return save;
}

void DialKzDisposeSaveRecord(DialKzSaveRecord* save) {
    if (!DialKzIsLiveSaveRecord(save)) return;
    LiveSaves().erase(save);
    // A save still chained to a live record leaves the chain first.
    for (const void* r : LiveRecords()) {
        auto* record = const_cast<DialKzRecord*>(static_cast<const DialKzRecord*>(r));
        for (DialKzSaveRecord** link = &record->saveChain; *link; link = &(*link)->next)
            if (*link == save) {
                *link = save->next;
                break;
            }
    }
    delete save;
}

bool DialKzUsingDialogVariables() {
    const taskuser* const p = gCurrentProcessRecord;
    return p && p->dialogFlags2[0] != 0 && ModeActive(p);
}

void DialKzSetEventCallback(DialKzRecord* record, DialKzWindowEventCallback callback) {
    if (!Live(record)) return;
    Unlink(record);
    record->windowEventCallback = callback;
    record->previous = nullptr;
    record->next = gDialKz.openList;
    if (gDialKz.openList) gDialKz.openList->previous = record;
    gDialKz.openList = record;
    ++gDialKz.openListChanges;
}

void DialKzUnlinkDialog(DialKzRecord* record) {
    if (!Live(record)) return;
    Unlink(record);
}

DialKzRecord* DialKzFindByWindow(WindowRef window) {
    if (!window) return nullptr;
    for (DialKzRecord* r = gDialKz.openList; r; r = r->next)
        if (WindowOf(r) == window) return r;
    return nullptr;
}

int32_t DialKzOpenDialogListChanges() {
    return gDialKz.openListChanges;
}

namespace {

// The list's dialog of the window gets the event through its callback.
bool SendToDialogOf(WindowRef window, EventRecord* event, WindowRef clicked, int32_t* result) {
    DialKzRecord* record = DialKzFindByWindow(window);
    if (!record) return false;
    const int32_t answer =
        record->windowEventCallback ? record->windowEventCallback(record, event, clicked) : 0;
    if (result) *result = answer;
    return true;
}

} // namespace

bool DialKzDispatchEvent(EventRecord* event, int32_t* result) {
    if (result) *result = 0;
    if (!event) return false;
    switch (event->what) {
    case nullEvent:
    case kDialKzIdleEvent:
        DialKzIdleDialogs();
        return false;
    case mouseDown: {
        WindowRef window = nullptr;
        const WindowPartCode part = FindWindow(event->where, &window);
        if (WindowRef modal = GetModalFocusWindow(); modal && modal != window) window = modal;
        if (part == inMenuBar) return false;
        return SendToDialogOf(window, event, window, result);
    }
    case keyDown:
    case autoKey:
    case kKeyStrokeKind:
        return SendToDialogOf(GetEventTargetWindow(*event), event, nullptr, result);
    case updateEvt:
    case activateEvt:
    case kActivationKind:
        return SendToDialogOf(reinterpret_cast<WindowRef>(event->message), event, nullptr, result);
    case kMouseDownLike: {
        WindowRef window = nullptr;
        FindWindow(event->where, &window);
        return SendToDialogOf(window, event, nullptr, result);
    }
    default:
        return false;
    }
}

bool DialKzPressOpenDialog(ConstStr255Param formName, ConstStr255Param objectName) {
    if (!formName || !objectName) return false;
    for (DialKzRecord* r = gDialKz.openList; r; r = r->next)
        if (CompareNameStrings(r->name, formName) == 0) return PostPress(r, objectName);
    return false;
}

void DialKzIdleDialogs() {
    const int32_t changes = gDialKz.openListChanges;
    const int16_t running = GetCurrentProcessSlot();
    for (DialKzRecord* r = gDialKz.openList; r && changes == gDialKz.openListChanges;) {
        DialKzRecord* const next = r->next;
        WindowRef window = WindowOf(r);
        if (window && IsWindowVisible(window) && GetWindowProcess(window) == running &&
            r->windowEventCallback) {
            EventRecord idle{};
            idle.what = kDialKzIdleEvent;
            idle.when = TickCount();
            r->windowEventCallback(r, &idle, nullptr);
        }
        if (changes != gDialKz.openListChanges) break;
        r = next;
    }
}

DialKzRecord* DialKzFromWindow(WindowRef window) {
    if (!window) return nullptr;
    VFormContext* context = VFormContext::FromObject(GetWindowAttachedObject(window));
    DialKzRecord* record = DialogOf(context);
    return record && WindowOf(record) == window ? record : nullptr;
}

WindowRef DialKzWindowOf(DialKzRecord* record) {
    return Live(record) ? WindowOf(record) : nullptr;
}

OSErr DialKzSaveWindowPosition(DialKzRecord* record, Rect* position) {
    if (!Live(record)) return paramErr;
    WindowRef window = WindowOf(record);
    if (!window) return paramErr;
    Rect bounds{};
    GetWindowPortBoundsGlobal(window, &bounds);
    return DialKzSaveWindowPosition(record->name, record->dialogKind, bounds,
                                    CurrentDialogScreen().toolBarHeight, position);
}

void DialKzWindowResized(DialKzRecord* record) {
    if (!Live(record)) return;
    if (record->closed) {
        record->pendingSize = 1;
        return;
    }
    DialKzSaveRecord save;
    DialKzSaveVariables(record, &save);
    SendFormEvent(record, kResizedEvent);
    if (Live(record)) DialKzRestoreVariables(record, &save);
}

WindowRef DialKzFrontWindow() {
    return GetFrontDocumentWindow();
}

void DialKzLoadHook(DialKzRecord*) {}

void DialKzSetUserData(DialKzRecord* record, uint32_t data) {
    if (Live(record)) record->userData = data;
}

uint32_t DialKzGetUserData(DialKzRecord* record) {
    return Live(record) ? record->userData : 0;
}

void DialKzCancelValidate(DialKzRecord* record, bool cancelled) {
    if (!Live(record) || !record->formContext) return;
    saisierec* const context = record->formContext;
    context->entryDone = 1;
    context->entryCancelled = cancelled ? 1 : 0;
    CopyName(context->dialogObjectName, kDialKzCancelValidateName, 31);
    record->cancelValidated = 1;
}

void DialKzSetHeadlessDefault(DialKzRecord* record, bool accepts) {
    if (Live(record)) record->headlessAccepts = accepts ? 1 : 0;
}

void DialKzGetHitName(DialKzRecord* record, unsigned char* out) {
    if (!out) return;
    out[0] = 0;
    if (Live(record) && record->formContext)
        CopyName(out, record->formContext->dialogObjectName, 31);
}

int32_t DialKzOpenNesting() {
    return gDialKz.openNesting;
}

void InstallDialKzEngine() {
    SetFormEventDialogs(&gEngineServices.forms);
    SetShellDialogEvents(&gEngineServices.shell);
}

void RemoveDialKzEngine() {
    SetFormEventDialogs(nullptr);
    SetShellDialogEvents(nullptr);
}

void ResetDialKzEngineState() {
    // Each dialog a test left open is closed as its owner would; what closing could not free
    // while its form runs is forgotten with the rest.
    while (!gDialKz.records.empty()) {
        auto* record =
            const_cast<DialKzRecord*>(static_cast<const DialKzRecord*>(*gDialKz.records.begin()));
        DialKzCloseDialog(record, false);
        gDialKz.records.erase(record);
    }
    while (!gDialKz.saves.empty())
        DialKzDisposeSaveRecord(const_cast<DialKzSaveRecord*>(
            static_cast<const DialKzSaveRecord*>(*gDialKz.saves.begin())));
    gDialKz.openList = nullptr;
    gDialKz.openListChanges = 0;
    gDialKz.openNesting = 0;
    gDialKz.lastEvent = EventRecord{};
    gDialKz.outer.clear();
}

bool IsDialKzEngineAtStart() {
    return gDialKz.records.empty() && gDialKz.saves.empty() && !gDialKz.openList &&
           gDialKz.openListChanges == 0 && gDialKz.openNesting == 0 &&
           gDialKz.lastEvent.what == 0 && gDialKz.lastEvent.when == 0 && gDialKz.outer.empty();
}
