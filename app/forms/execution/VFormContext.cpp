/*
 * Keeps the runtime state of a form on screen: it ties a process, a table and a loaded form to a
 * window. Construction registers the context in a shared live list and picks up process, table and
 * table context; destruction undoes this in a fixed order and drops the registration near the end.
 * Whole-form work goes through the object iterator, while event dispatch and hit testing follow
 * the current page's record chain from fPageObjects. Questions a nested context can't answer
 * itself, such as its window or record context, climb the parent links.
 */
#include "forms/execution/VFormContext.h"

#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>

#include <algorithm>
#include <vector>

#include <kzmac/StoredFields.h>

#include "access/ProcessTableState.h"
#include "access/TableContexts.h"
#include "forms/definitions/FormLoading.h"
#include "forms/definitions/FormPageObjects.h"
#include "forms/execution/FormObjectFactory.h"
#include "forms/execution/VFormObjectIterator.h"
#include "forms/objects/VFormObject.h"
#include "forms/objects/VFormObject_Plugin.h"
#include "forms/objects/VFormScroller.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/VariableTables.h"
#include "shell/globals/AppState.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/processes/ProcessRecords.h"
#include "storage/DataFile.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/VObject.h"
#include "toolbox/core/VPointer.h"

namespace {

// Every context made and not yet destroyed, so that a pointer handed through the lower layers
// is known for one (FromObject) and a window's contexts are found.
std::vector<const VFormContext*> gLiveContexts;

std::vector<const VFormContext*>& LiveContexts() {
    return gLiveContexts;
}

// Whether the table context's current record was loaded read-only.
bool CurrentRecordIsReadOnly(VDBTableContext* tableContext) {
    if (!tableContext || !tableContext->CurrentRecordBuffer()) return false;
    Handle link = nullptr;
    if (tableContext->GetSubtableLink(&link, nullptr) != 0) return false;
    // The lock flag is read from the process's state for the table, looked up by table number;
    // without such a state the record counts as writable.
    const ProcessTableState* state = GetCurrentTableState(tableContext->Number());
    return state && state->fRecord.fLocked != 0;
}

// The first table of the database, or null.
Handle FirstTableDescriptor(DataFileContext* db) {
    if (!AppState().databaseOpen) return nullptr;
    // The list must hold at least one table, because tables are numbered from 1 and number 1 is
    // asked for next.
    if (!db || !db->fTableList || TableListCount(db->fTableList) < 1) return nullptr;
    return TableDescriptorOf(*db, 1);
}

} // namespace

FormModeSettings gFormModeSettings;

// ---- construction ----

VFormContext::VFormContext(Handle table, VFormContext* parent)
    : fParent(parent), fDatabase(parent ? parent->fDatabase : nullptr) {
    fListMode = 1;
    Init(table);
}

VFormContext::VFormContext(DataFileContext* db, Handle table, bool listMode) : fDatabase(db) {
    fListMode = listMode ? 1 : 0;
    Init(table);
}

void VFormContext::Init(Handle table) {
    // Registration comes first, so FromObject already knows this address while the rest of the
    // setup runs.
    LiveContexts().push_back(this);
    fProcess = gCurrentProcessRecord;
    fTable = table ? table : FirstTableDescriptor(fDatabase);
    // The table context stays null when the database is closed, no table was found or the process
    // has no table states, so users of fTableContext must test it.
    if (AppState().databaseOpen && fTable && fProcess && fProcess->tableStates)
        fTableContext = MakeTableContext(fDatabase, fTable);
    fExcludedRegion = NewRgn();
}

VFormContext::~VFormContext() {
    // The scroller reference goes first, while the window, form and table context still exist.
    SetScroller(nullptr);
    // Lines of a method still running (one that closed this form) go when its run ends.
    int32_t formCount = fFormMethodLineCount < 0 ? -fFormMethodLineCount : fFormMethodLineCount;
    // A negative count marks lines whose method is still running; the size is its absolute value,
    // so -12 is passed on as 12 lines.
    fRunWatches.DisposeLines(&fFormMethodLines, &formCount);
    int32_t tableCount = fTableMethodLineCount < 0 ? -fTableMethodLineCount : fTableMethodLineCount;
    fRunWatches.DisposeLines(&fTableMethodLines, &tableCount);
    DisposeFormAndObjects(&fFormHeader);
    // This pointed into the form records just disposed, so it must not outlive them.
    fPageObjects = nullptr;
    // Deletes the window object this context owns, after unlinking it from the context.
    SetWindow(nullptr);
    if (fTableContext) fTableContext->Release();
    fTableContext = nullptr;
    if (fExcludedRegion) DisposeRgn(fExcludedRegion);
    fExcludedRegion = nullptr;
    auto& live = LiveContexts();
    // Until this point FromObject still finds the context, so the disposals above run with it
    // listed as live.
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // A context that goes while current leaves no current context behind; a later context made
    // at the same address must not be taken for it.
    if (gCurrentFormContext == this) gCurrentFormContext = nullptr;
}

// Compares addresses without ever reading through the pointer, so a stale or foreign one may be
// passed. The address must be that of the VFormContext part itself: a derived class has it as a
// virtual base, and a pointer to the derived object can differ.
VFormContext* VFormContext::FromObject(const void* object) {
    if (!object) return nullptr;
    const auto& live = LiveContexts();
    const auto it = std::find(live.begin(), live.end(), object);
    return it == live.end() ? nullptr : const_cast<VFormContext*>(*it);
}

// ---- the virtual operations without a topic of their own ----

saisierec* VFormContext::GetRecordContext() {
    // The nearest record context wins: a subform that is one itself answers before its parent is
    // asked.
    if (saisierec* own = AsRecordContext(this)) return own;
    return fParent ? fParent->GetRecordContext() : nullptr;
}

DialKzRecord* VFormContext::GetDialogRecord() {
    return nullptr;
}

void VFormContext::ValidateCurrentRow() {}

bool VFormContext::AllowLeave(int32_t) {
    return true;
}

// A nested context is blocked exactly when its parent says so; the chain ends at a root, which is
// not blocked unless a derived class overrides this.
bool VFormContext::IsBlocked() {
    return fParent ? fParent->IsBlocked() : false;
}

// ---- pages and objects ----

void VFormContext::SetCurrentPage(int32_t n) {
    if (n == fCurrentPage) return;
    fCurrentPage = n;
    // Without a form only the number is kept, and loading respects it: a context set to page 3
    // beforehand opens on page 3, while 0 becomes page 1.
    if (fFormHeader) fPageObjects = GetFormPageObjects(fFormHeader, int16_t(n));
}

void VFormContext::SetScroller(VFormScroller* scroller) {
    AssignCountedReference(&fScroller, scroller);
}

void VFormContext::RefreshObjects() {
    // An object's update may lead back here; the depth counter turns such a nested call into a
    // no-op instead of an endless recursion.
    if (fRefreshDepth != 0) return;
    ++fRefreshDepth;
    // A list context's own list refresh runs first; list contexts come with list forms.
    VFormObjectIterator objects(fFormHeader);
    while (VFormObject* object = objects.NextObject())
        object->UpdateAtCycleEnd();
    // Sizing comes after the objects have taken their new values, and still inside the guard, so
    // scroll bar updates can't start another refresh.
    UpdateContentSize(false);
    --fRefreshDepth;
}

void VFormContext::UpdateAllObjects() {
    bool readOnly = false;
    // The lock is considered only for a plain record form; list forms and built-in dialogs update
    // their objects as writable.
    if (!fListMode && !GetDialogRecord() && fTableContext)
        readOnly = CurrentRecordIsReadOnly(fTableContext);
    VFormObjectIterator objects(fFormHeader);
    while (VFormObject* object = objects.NextObject())
        object->CallUpdateFromValue(readOnly);
}

void VFormContext::UpdateVariableObjects(bool readAgain) {
    VFormObjectIterator objects(fFormHeader);
    while (VFormObject* object = objects.NextObject()) {
        // Cleared for each object, so an object that leaves it untouched isn't judged by the
        // previous object's source.
        PointerBlock source{};
        object->GetDataSourceRef(&source);
        if (source.fClass != kPointerClassVariable) continue;
        // The end of a cycle compares each object with its variable and shows what changed.
        if (readAgain) object->UpdateAtCycleEnd();
        object->InvalidateIfVisible(false);
    }
}

void VFormContext::OpenPluginAreas(int32_t how) {
    VFormObjectIterator objects(fFormHeader);
    while (VFormObject* object = objects.NextObject())
        if (auto* area = dynamic_cast<VFormObject_Plugin*>(object)) area->OpenArea(how);
}

void VFormContext::ClosePluginAreas(int32_t how) {
    VFormObjectIterator objects(fFormHeader);
    while (VFormObject* object = objects.NextObject())
        if (auto* area = dynamic_cast<VFormObject_Plugin*>(object)) area->CloseArea(how);
}

void VFormContext::RunObjectMethodsForEvent(int32_t event, int32_t visibilityFlags) {
    // Cleared first, or an error left from earlier code would end the walk after the first method.
    gLanguageRuntimeError = 0;
    // A method that closes the form ends the walk: this context is gone with it.
    MethodRunWatch watch(fRunWatches);
    for (FormRecordHandle r = fPageObjects; r; r = FormRecordFromRef((*r)->next)) {
        auto* object = FromRef32As<VFormObject>((*r)->runtimeObject);
        // Visibility is tested as each object is reached, so a method can show or hide objects
        // that come later on the page.
        if (!object || !object->IsVisibleInContext(visibilityFlags)) continue;
        object->RunObjectMethod(event);
        // Must leave before the loop step: once the context is gone, reading the next link would
        // touch disposed records.
        if (watch.Gone() || gLanguageRuntimeError != 0) break;
    }
}

VFormObject* VFormContext::FindObjectAt(Point point, bool clickableOnly) {
    VFormObject* found = nullptr;
    for (FormRecordHandle r = fPageObjects; r; r = FormRecordFromRef((*r)->next)) {
        auto* object = FromRef32As<VFormObject>((*r)->runtimeObject);
        if (!object || !object->HitTest(point, -1)) continue;
        if (clickableOnly && !object->IsActiveObject()) continue;
        // The search goes on after a hit, so the last match wins. DrawObjects paints in the same
        // order, so with two overlapping objects the later one lies on top and is the one
        // returned.
        found = object;
    }
    return found;
}

VKzVariables* VFormContext::GetVariablesTable(int32_t kind) {
    switch (kind) {
    case 0:
        // The context's own process supplies its variables, which need not be the current
        // process's; the global lookup serves a context without a process.
        return fProcess ? fProcess->processVariables : GetVariableTable(kVariableScopeProcess);
    case 1:
        return GetVariableTable(kVariableScopeLocal);
    case 2:
        return GetVariableTable(kVariableScopeInterprocess);
    default:
        return nullptr;
    }
}

bool VFormContext::GetFormEntry(uint8_t* entry) {
    if (!entry) return false;
    std::fill(entry, entry + kFormEntryBytes, uint8_t(0));
    Handle list = fTable ? GetTableFormsList(fTable) : nullptr;
    if (!list || !*list) return false;
    const int32_t size = GetHandleSize(list);
    if (size < 2) return false;
    // The count is a signed big-endian word; zero or a negative value skips the loop and answers
    // false.
    const int16_t count = LoadS16BE(reinterpret_cast<const uint8_t*>(*list));
    for (int32_t i = 0; i < count; ++i) {
        const int32_t at = kFormsListHeaderSize + i * kFormEntryBytes;
        // Stops when the stored count promises more entries than the handle holds, so a short list
        // is never read past its end.
        if (at + kFormEntryBytes > size) break;
        const uint8_t* e = reinterpret_cast<const uint8_t*>(*list) + at;
        if (LoadS16BE(e + kFormEntryFormIdAt) != fFormId) continue;
        std::copy(e, e + kFormEntryBytes, entry);
        return true;
    }
    return false;
}

bool VFormContext::TestFormModeFlag() {
    if (gFormModeSettings.modeWord != 2) return false;
    if (fFormHeader && RecordAs<FormHeaderRecord>(fFormHeader)->headerByte != 0) return false;
    return !GetDialogRecord() || gFormModeSettings.dialogOverride;
}

// The stored order is footer, header, detail, break, not the order down the page;
// NormalizeListLayout reads and writes the same offsets.
ListLayoutMarkers VFormContext::GetListMarkers() const {
    ListLayoutMarkers m;
    m.footer = LoadS16BE(fListLayout + 0);
    m.header = LoadS16BE(fListLayout + 2);
    m.detail = LoadS16BE(fListLayout + 4);
    m.breakLine = LoadS16BE(fListLayout + 6);
    return m;
}

// ---- window link ----

VFormContext* VFormContext::GetRoot() {
    VFormContext* root = this;
    while (root->fParent)
        root = root->fParent;
    return root;
}

VFormWindow* VFormContext::GetWindow() const {
    // The nearest linked window answers, so a subform context without one reports the window of
    // its root.
    for (const VFormContext* c = this; c; c = c->fParent)
        if (c->fWindow) return c->fWindow;
    return nullptr;
}

void VFormContext::SetWindow(VFormWindow* window) {
    // Without this test, setting the same window again would delete it and then link to freed
    // memory.
    if (window == fWindow) return;
    VFormWindow* old = fWindow;
    // The field is switched before the old object is deleted, so a ForgetWindow call for the old
    // window finds no match and leaves the new link alone.
    fWindow = window;
    if (old) {
        old->SetFormContext(nullptr);
        delete old;
    }
    if (!window) return;
    // A window object moved over from another context is that context's no longer: it would
    // delete it a second time.
    if (IFormWindowOwner* previous = window->GetFormContext(); previous && previous != this)
        previous->ForgetWindow(window);
    window->SetFormContext(this);
}

void VFormContext::ForgetWindow(const VFormWindow* window) {
    // Compares only and never reads the window object, so it can be called while that object is
    // being destroyed.
    if (fWindow == window) fWindow = nullptr;
}

WindowRef VFormContext::GetWindowRef() const {
    VFormWindow* window = GetWindow();
    return window ? window->GetWindowRef() : nullptr;
}

const std::vector<const VFormContext*>& LiveFormContexts() {
    return gLiveContexts;
}

void ForgetLiveFormContexts() {
    // The contexts themselves are not destroyed: FromObject stops recognising them, and their
    // later destruction simply finds nothing to erase.
    gLiveContexts.clear();
}
