#include "forms/execution/StandardActions.h"

#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>

#include <cmath>
#include <cstring>

#include "access/ProcessTableState.h"
#include "access/VSecurityManager.h"
#include "forms/execution/FormCommandStates.h"
#include "forms/execution/FormEventMasks.h"
#include "forms/execution/FormEventShared.h"
#include "forms/execution/FormEvents.h"
#include "forms/execution/FormFocus.h"
#include "forms/execution/FormOpening.h"
#include "forms/execution/FormValidation.h"
#include "forms/execution/TextAreaScrolling.h"
#include "forms/execution/VFormContext.h"
#include "forms/execution/VFormListContext.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/FormObjectKinds.h"
#include "forms/objects/VFormObject.h"
#include "forms/objects/VFormObject_Control.h"
#include "shell/globals/AppState.h"
#include "shell/globals/ShellServices.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/processes/ProcessEvents.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/windows/MessageAlerts.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/system/VClipScrap.h"

int16_t PageCountOf(saisierec* context) {
    FormRecordHandle header = context->GetFormHeader();
    if (!header || !*header || formobjectkinds::TypeOf(header) != kFormHeaderRecordType) return 0;
    return RecordAs<FormHeaderRecord>(header)->pageCount;
}

void EndEntry(saisierec* context, bool cancelled, uint8_t action) {
    context->entryDone = 1;
    context->entryCancelled = cancelled ? 1 : 0;
    context->action = action;
}

namespace {

class DefaultClipboardWindow final : public IFormClipboardWindow {};
DefaultClipboardWindow gDefaultClipboardWindow;
IFormClipboardWindow* gClipboardWindow = &gDefaultClipboardWindow;

// The display kind of the page pop-up and the form event of an edited dialog object.
constexpr uint8_t kPagePopupDisplayKind = 15;
constexpr int32_t kFormEventEditedInDialog = 28;

bool Windowless() {
    return gCurrentProcessRecord && gCurrentProcessRecord->noUserInterface;
}

// The mandatory checks of an accepted entry run unless the form only shows, is a list or
// queries; true when the entry passes.
bool AcceptedEntryPasses(saisierec* context) {
    if (context->displayOnly || context->IsListMode() || context->queryMode) return true;
    return !ValidateRecordEntry(context);
}

// As the change-marks message: not for a dialog, only with a database open and outside the
// dialog variables.
void ClearChangeMarks(saisierec* context) {
    if (context->GetDialogRecord() || !gCurrentTableStates ||
        FormEventDialogs().IsUsingDialogVariables())
        return;
    ClearFormChangeMarks(context->GetTable(), nullptr, context);
}

VFormObject* ObjectOf(FormRecordHandle record) {
    return record && *record ? FromRef32As<VFormObject>((*record)->runtimeObject) : nullptr;
}

VFormObject* FocusedObjectOf(saisierec* context) {
    return context ? ObjectOf(context->focusObject) : nullptr;
}

void TurnPage(saisierec* context, uint8_t action) {
    if (!Windowless() && !ValidateLeaveCurrentObject(context, true)) return;
    const int32_t current = context->GetCurrentPage();
    const int16_t count = PageCountOf(context);
    switch (action) {
    case kStandardActionNextPage:
        if (current < count) GoToPage(int16_t(current + 1), context);
        break;
    case kStandardActionPreviousPage:
        if (current > 1) GoToPage(int16_t(current - 1), context);
        break;
    case kStandardActionFirstPage:
        GoToPage(1, context);
        break;
    default:
        if (count >= 1) GoToPage(count, context);
        break;
    }
}

bool ChangesRows(uint8_t action) {
    return action == kStandardActionEditRow || action == kStandardActionDeleteRows ||
           action == kStandardActionAddRow || action == kStandardActionAddRowInDetail ||
           action == kStandardActionAddRowInList;
}

void ShowRowsNotEnterable() {
    Str255 message;
    GetIndStringCached(message, kRecordEntryList, kRowsNotEnterableItem);
    AlertMessage(message);
}

bool PerformListAction(uint8_t action, saisierec* context) {
    VFormListContext* list = NavigationListContext(context);
    if (!list) return true;
    // A list whose rows may not be entered only goes to and displays its rows.
    if (ChangesRows(action) && !list->RowsMayBeEntered()) {
        ShowRowsNotEnterable();
        return false;
    }
    switch (action) {
    case kStandardActionEditRow:
    case kStandardActionDisplayRow:
        if (list->currentRow >= 0) list->OpenRowInDetailForm(action == kStandardActionEditRow, 1);
        return true;
    case kStandardActionDeleteRows: {
        if (!list->HasSelection()) return true;
        const int16_t item = list->selectedCount == 1 ? kDeleteOneItem : kDeleteSeveralItem;
        if (!ConfirmIndexedMessage(context->GetWindowRef(), kDeleteConfirmList, item)) return false;
        list->DeleteSelectedRecords();
        return true;
    }
    case kStandardActionAddRow:
        if (list->enterableInPlace)
            list->AddRecordInList();
        else
            list->AddRecordThroughDetailForm(1);
        return true;
    case kStandardActionAddRowInDetail:
        list->AddRecordThroughDetailForm(1);
        return true;
    case kStandardActionGoToRow:
        if (list->currentRow >= 0) list->GoToRow(list->currentRow);
        return true;
    default:
        list->AddRecordInList();
        return true;
    }
}

void RunEditCommand(saisierec* context, void (VFormObject::*operation)(), bool dialogEvent) {
    VFormObject* object = FocusedObjectOf(context);
    if (!object) return;
    (object->*operation)();
    if (operation == &VFormObject::Undo || dialogEvent) SyncFocusedTextScrollBar(context);
    if (dialogEvent && context->GetDialogRecord())
        RunFormEventMethods(context, kFormEventEditedInDialog, 0, object, nullptr, false);
}

// The type-9 kinds whose value is a button's: set while pressed, back to 0 after.
bool IsButtonKindObject(FormRecordHandle record) {
    if (!record || !*record || formobjectkinds::TypeOf(record) != kActiveObjectRecordType)
        return false;
    switch (RecordAs<ActiveObjectRecord>(record)->displayKind) {
    case 2:
    case 7:
    case 8:
    case 18:
    case 28:
    case 29:
        return true;
    case 27: {
        // A picture button counts as a button only while it springs back when released.
        auto* picture = dynamic_cast<VFormObject_PictureMenuButtonBase*>(ObjectOf(record));
        return picture && (picture->GetPictureInfo()->fOptions & kPictureButtonPushes) != 0;
    }
    default:
        return false;
    }
}

// The display kind of a non-enterable variable and the entry flags of a subform (bits 3, 4).
constexpr uint8_t kNonEnterableVariableKind = 1;
constexpr uint16_t kSubformRefusesEntryFlags = 0x18;
constexpr int32_t kExtrasEnterableOffset = 34;
constexpr int32_t kFocusForwards = 1;

// The enterable byte of the record's extended properties: false when the block exists and the
// byte is clear.
bool ExtrasSayEnterable(uint32_t extras) {
    auto block = reinterpret_cast<Handle>(FromRef32(extras));
    if (!block || !*block || GetHandleSize(block) <= kExtrasEnterableOffset) return true;
    return (*block)[kExtrasEnterableOffset] != 0;
}

// The end of an entry from the strip: the form's click event runs outside query mode after
// the change marks are cleared, and a method's rejection keeps the entry open.
void RunStripClickEvent(saisierec* context) {
    if (context->queryMode) return;
    ClearChangeMarks(context);
    context->entryRejected = 0;
    RunFormEventMethods(context, kFormEventClick, 0, nullptr, nullptr, false);
    if (context->entryRejected) context->entryDone = 0;
}

// An accepted entry from the strip is validated when still done, unless the form only shows
// or is a list; a failure keeps it open.
void ValidateStripEntry(saisierec* context) {
    if (!context->entryDone || context->displayOnly || context->IsListMode()) return;
    if (ValidateRecordEntry(context)) context->entryDone = 0;
}

} // namespace

void IFormClipboardWindow::ShowClipboardWindow() {}
WindowRef IFormClipboardWindow::ClipboardWindowRef() {
    return nullptr;
}
void IFormClipboardWindow::ActivateClipboardWindow(bool) {}
void IFormClipboardWindow::DrawClipboardWindow() {}
void IFormClipboardWindow::CloseClipboardWindow() {}

void SetFormClipboardWindow(IFormClipboardWindow* window) {
    gClipboardWindow = window ? window : &gDefaultClipboardWindow;
}

IFormClipboardWindow& FormClipboardWindow() {
    return *gClipboardWindow;
}

void GoToPage(int16_t page, saisierec* context) {
    if (!context || page < 1) return;
    (void)ValidateLeaveCurrentObject(context, true);
    DisposeSavedValue(context);
    const int32_t previous = context->GetCurrentPage();
    for (FormRecordHandle r = context->GetPageObjects(); r && *r; r = FormRecordFromRef((*r)->next))
        if (VFormObject* object = ObjectOf(r)) object->DetachFromPageClipped(true);
    context->detailTransition = 0;
    context->detailFromList = 0;
    context->SetCurrentPage(page);
    context->ScrollBy(-context->GetScrollH(), -context->GetScrollV(), false);
    context->UpdateContentSize(true);
    ResetObjectsForPage(context, previous);
    RefreshCommandStates(nullptr, context);
    context->methodDepth = 0;
    context->focusChangeDepth = 0;
    RefreshForm(context);
    if (WindowRef window = context->GetWindowRef()) {
        Rect bounds;
        GetWindowPortBounds(window, &bounds);
        context->InvalidateRect(bounds);
    }
    context->EnableWindowUpdates(false);
    SetInitialFocus(context, nullptr);
    context->EnableWindowUpdates(true);
    context->menuStatesDirty = 1;
    context->buttonStatesDirty = 1;
}

void ApplyPagePopup(FormRecordHandle record) {
    if (!record || !*record || formobjectkinds::TypeOf(record) != kActiveObjectRecordType ||
        RecordAs<ActiveObjectRecord>(record)->displayKind != kPagePopupDisplayKind)
        return;
    VFormObject* object = ObjectOf(record);
    if (!object) return;
    ValueCell cell;
    cell.fType = ValueKind::kUndefined;
    cell.fFiller = 0;
    object->GetValue(&cell, nullptr, true);
    int32_t page = 0;
    switch (cell.fType) {
    case ValueKind::kLongint:
        page = int16_t(cell.uValue.fLongint);
        break;
    case ValueKind::kReal:
        if (std::isfinite(cell.uValue.fReal) && std::fabs(cell.uValue.fReal) < 32768.0)
            page = int32_t(std::trunc(cell.uValue.fReal));
        break;
    case ValueKind::kArrayOfArray:
    case ValueKind::kArrayReal:
    case ValueKind::kArrayInteger:
    case ValueKind::kArrayLongint:
    case ValueKind::kArrayDate:
    case ValueKind::kArrayText:
    case ValueKind::kArrayPicture:
    case ValueKind::kArrayPointer:
    case ValueKind::kArrayString:
    case ValueKind::kArrayBoolean:
    case ValueKind::kArrayInteger64:
        page = cell.uValue.fArray.fCurrent;
        break;
    default:
        break;
    }
    if (page <= 0) return;
    VFormContext* c = object->GetFormContext();
    if (saisierec* context = c ? c->GetRecordContext() : nullptr)
        context->pendingPage = int16_t(page);
}

bool PerformStandardAction(uint8_t action, FormRecordHandle object, VFormContext* formContext) {
    VFormContext* c = VFormContext::FromObject(formContext);
    saisierec* context = c ? c->GetRecordContext() : nullptr;
    if (!context) return true;
    switch (action) {
    case kStandardActionCancel:
        EndEntry(context, true, action);
        return true;
    case kStandardActionAccept:
    case kStandardActionNextRecord:
    case kStandardActionPreviousRecord:
    case kStandardActionFirstRecord:
    case kStandardActionLastRecord:
        if (!AcceptedEntryPasses(context)) return false;
        EndEntry(context, false, action);
        return true;
    case kStandardActionDeleteRecord:
        if (!ConfirmIndexedMessage(context->GetWindowRef(), kDeleteConfirmList, kDeleteOneItem))
            return false;
        EndEntry(context, true, action);
        return true;
    case kStandardActionNextPage:
    case kStandardActionPreviousPage:
    case kStandardActionFirstPage:
    case kStandardActionLastPage:
        TurnPage(context, action);
        return true;
    case kStandardActionEditRow:
    case kStandardActionDeleteRows:
    case kStandardActionAddRow:
    case kStandardActionAddRowInDetail:
    case kStandardActionGoToRow:
    case kStandardActionDisplayRow:
    case kStandardActionAddRowInList:
        return PerformListAction(action, context);
    case kStandardActionPagePopup:
        if (object) ApplyPagePopup(object);
        return true;
    case kStandardActionSplitter:
        return false;
    case kStandardActionUndo:
        EditUndo(context);
        return true;
    case kStandardActionRedo:
        EditRedo(context);
        return true;
    case kStandardActionCut:
        EditCut(context);
        return true;
    case kStandardActionCopy:
        EditCopy(context);
        return true;
    case kStandardActionPaste:
        EditPaste(context);
        return true;
    case kStandardActionClear:
        EditClear(context);
        return true;
    case kStandardActionSelectAll:
        EditSelectAll(context);
        return true;
    case kStandardActionShowClipboard:
        FormClipboardWindow().ShowClipboardWindow();
        return true;
    case kStandardActionDesignReturn:
        if (AppState().designReturnSwitch) {
            if (HasDesignAccess()) {
                AppState().designReturnRequested = true;
                BringProcessToFront(1);
            } else {
                AppState().quitRequested = true;
            }
        }
        return true;
    case kStandardActionQuit:
        if (!ConfirmAreYouSure(context->GetWindowRef())) return false;
        PostCommandToProcess(0, kQuitCommand, 1);
        return true;
    default:
        return true;
    }
}

void RunObjectClickEvent(saisierec* context, FormRecordHandle record, int32_t event) {
    if (!context || context->queryMode) return;
    if (VFormListContext* list = NavigationListContext(context))
        if (list->currentRow >= 0) list->ValidateCurrentRow();
    ClearChangeMarks(context);
    context->entryRejected = 0;
    VFormObject* object = ObjectOf(record);
    RunFormEventMethods(context, event, 0, object, nullptr, true);
    if (context->entryDone && !context->entryCancelled) {
        if (context->entryRejected)
            context->entryDone = 0;
        else if (!AcceptedEntryPasses(context))
            context->entryDone = 0;
    }
    if (!context->entryDone && IsButtonKindObject(record)) {
        object = ObjectOf(record);
        if (object) object->SetValueFromLong(0);
    }
}

void EditUndo(saisierec* context) {
    RunEditCommand(context, &VFormObject::Undo, false);
}
void EditRedo(saisierec* context) {
    RunEditCommand(context, &VFormObject::Redo, false);
}
void EditCut(saisierec* context) {
    RunEditCommand(context, &VFormObject::Cut, true);
}
void EditCopy(saisierec* context) {
    RunEditCommand(context, &VFormObject::Copy, false);
}
void EditPaste(saisierec* context) {
    RunEditCommand(context, &VFormObject::Paste, true);
}
void EditClear(saisierec* context) {
    RunEditCommand(context, &VFormObject::Clear, true);
}
void EditSelectAll(saisierec* context) {
    RunEditCommand(context, &VFormObject::SelectAll, false);
}

void PerformStripAction(uint8_t action, saisierec* context) {
    if (!context) return;
    switch (action) {
    case kStandardActionCancel:
        EndEntry(context, true, action);
        (void)ValidateLeaveCurrentObject(context, false);
        RunStripClickEvent(context);
        return;
    case kStandardActionAccept:
    case kStandardActionNextRecord:
    case kStandardActionPreviousRecord:
    case kStandardActionFirstRecord:
    case kStandardActionLastRecord:
        if (!ValidateLeaveCurrentObject(context, true)) return;
        context->entryDone = 1;
        context->entryCancelled = 0;
        if (action == kStandardActionAccept) context->action = action;
        RunStripClickEvent(context);
        ValidateStripEntry(context);
        if (context->entryDone) context->action = action;
        return;
    case kStandardActionDeleteRecord:
        if (!ConfirmIndexedMessage(context->GetWindowRef(), kDeleteConfirmList, kDeleteOneItem))
            return;
        EndEntry(context, true, action);
        (void)ValidateLeaveCurrentObject(context, false);
        RunStripClickEvent(context);
        return;
    case kStandardActionNextPage:
    case kStandardActionPreviousPage:
    case kStandardActionFirstPage:
    case kStandardActionLastPage:
        context->action = action;
        TurnPage(context, action);
        return;
    default:
        return;
    }
}

bool ObjectRefusesEntry(FormRecordHandle record) {
    if (!record || !*record) return false;
    switch (formobjectkinds::TypeOf(record)) {
    case kFieldRecordType:
        return !ExtrasSayEnterable(RecordAs<FieldRecord>(record)->extendedProperties);
    case kActiveObjectRecordType: {
        const ActiveObjectRecord* active = RecordAs<ActiveObjectRecord>(record);
        return active->displayKind == kNonEnterableVariableKind ||
               !ExtrasSayEnterable(active->extendedProperties);
    }
    case kSubformRecordType:
        return (RecordAs<SubformRecord>(record)->subformFlags & kSubformRefusesEntryFlags) != 0;
    case kListBoxRecordType: {
        VFormObject* object = ObjectOf(record);
        return object && object->CanTakeFocus(kFocusForwards);
    }
    default:
        return false;
    }
}

int16_t AskPictureCompression(PictureCompressionSettings*) {
    return kNoPictureCodecs;
}

int32_t PastePicture(bool, const PictureCompressionSettings*, Handle* picture) {
    if (!picture) return 0;
    if (!*picture) *picture = NewHandle(0);
    if (!*picture) return 0;
    const int32_t size = GetClipboardFlavorData(*picture, kFlavorPicture);
    if (size <= 0 || GetHandleSize(*picture) != size) {
        DisposeHandle(*picture);
        *picture = nullptr;
        return 0;
    }
    // The tail every stored picture value ends with: a 32-bit 0 and a 16-bit 1.
    static const uint8_t kTail[6] = {0, 0, 0, 0, 0, 1};
    SetHandleSize(*picture, size + Size(sizeof kTail));
    if (MemError() != noErr || GetHandleSize(*picture) != size + Size(sizeof kTail)) return -1;
    std::memcpy(**picture + size, kTail, sizeof kTail);
    const int32_t total = size + int32_t(sizeof kTail);
    return total > kPastedPictureLimit ? -1 : total;
}
