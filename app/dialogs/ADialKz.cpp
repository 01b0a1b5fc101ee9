/*
 * Connects the dialog engine's plain callbacks to the virtual hooks of a C++ object, using a
 * linked list of live objects searched by record. LoadForm calls BeforeOpen, has the engine open
 * the form and then calls InitItems. After that RunModal drives a modal dialog pass by pass, while
 * a modeless one is driven by the engine calling ModelessEventCallback. On both routes form events
 * reach HandleEvent through ModalEventCallback, and object hits reach ObjectHit. Hooks may close
 * or delete a dialog, so the modeless route looks the object up again before it goes on.
 */
#include "dialogs/ADialKz.h"

#include <kzmac/Resources.h>

#include <algorithm>
#include <cstring>

#include "dialogs/DialKzEngine.h"
#include "dialogs/DialKzVariables.h"
#include "forms/execution/saisierec.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/windows/AppWindows.h"
#include "shell/windows/ToolBarKz.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/core/Ref32.h"

namespace {

constexpr uint8_t kDeleteChar = 127;
constexpr uint8_t kBackspaceChar = 8;
// With the length byte first, 31 characters of an object name fit.
constexpr size_t kHitNameBytes = 32;

// The head of the live dialogs of the class.
ADialKz* gLiveDialogs = nullptr;

// A variable update batch for the life of the object.
class UpdateBatch {
public:
    // Begin and end are tied to the scope, so a batch is closed on every way out of it; copying is
    // deleted because a copy would end the same batch twice.
    explicit UpdateBatch(DialKzRecord* record) : fRecord(record) {
        DialKzBeginUpdateVariables(fRecord);
    }
    ~UpdateBatch() { DialKzEndUpdateVariables(fRecord); }
    UpdateBatch(const UpdateBatch&) = delete;
    UpdateBatch& operator=(const UpdateBatch&) = delete;

private:
    DialKzRecord* fRecord;
};

// The live check comes before the field is read, so a record that has already been closed is not
// dereferenced.
saisierec* FormOf(DialKzRecord* record) {
    return record && DialKzIsLiveRecord(record) ? record->formContext : nullptr;
}

bool SameName(const unsigned char* name, const char* other) {
    return name && other && DialKzNameEquals(name, other);
}

} // namespace

// --- VMsgHandler ---

int32_t VMsgHandler::HandleMessage(VMsgHandler*, int32_t, void*) {
    return 0;
}

// The call is virtual, so a derived class that overrides only ReceiveMessage also answers
// forwarded messages.
int32_t VMsgHandler::ForwardMessage(VMsgHandler* sender, int32_t message, void* param) {
    return ReceiveMessage(sender, message, param);
}

int32_t VMsgHandler::ReceiveMessage(VMsgHandler*, int32_t, void*) {
    return 0;
}

int32_t VMsgHandler::QueryMessage(VMsgHandler*, int32_t, void*) {
    return 0;
}

// --- ADialKz ---

ADialKz::ADialKz(const char* formName) : fFormName(formName) {
    // New objects go in at the head, whose fPreviousLive stays null; the destructor relies on that
    // to recognise the head.
    fNextLive = gLiveDialogs;
    if (gLiveDialogs) gLiveDialogs->fPreviousLive = this;
    gLiveDialogs = this;
    fRecord = DialKzNewDialog(true);
    // The callbacks find the object through the registry; the user datum names it when it lives
    // in the arena (0 otherwise).
    if (fRecord) DialKzSetUserData(fRecord, ToRef32(this));
}

ADialKz::~ADialKz() {
    // Closing comes before unlinking, so a callback raised by the close would still find this
    // object, though its hooks would resolve to the versions of this class because the derived
    // part is already destroyed.
    if (fRecord && DialKzIsLiveRecord(fRecord)) DialKzCloseDialog(fRecord, false);
    fRecord = nullptr;
    if (fPreviousLive)
        fPreviousLive->fNextLive = fNextLive;
    else if (gLiveDialogs == this)
        gLiveDialogs = fNextLive;
    if (fNextLive) fNextLive->fPreviousLive = fPreviousLive;
    fNextLive = nullptr;
    fPreviousLive = nullptr;
}

ADialKz* ADialKz::FromRecord(const DialKzRecord* record) {
    if (!record) return nullptr;
    // Only addresses are compared and the record itself is never read, so a record that was closed
    // meanwhile can be asked about too.
    for (ADialKz* dialog = gLiveDialogs; dialog; dialog = dialog->fNextLive)
        if (dialog->fRecord == record) return dialog;
    return nullptr;
}

void ADialKz::BeforeOpen() {}
void ADialKz::InitItems() {}
void ADialKz::ModalEnded(bool) {}
int32_t ADialKz::ObjectHit(int16_t, const unsigned char*, bool, bool&) {
    return 0;
}
void ADialKz::MenuSelected(int16_t, int16_t, int16_t) {}

void ADialKz::GetWindowRect(Rect& rect) {
    rect.top = 0;
    rect.left = 0;
    rect.bottom = 0;
    rect.right = 0;
}

int32_t ADialKz::HandleEvent(EventRecord*, const unsigned char*, uint8_t formEvent, uint8_t) {
    // RunModal reads this after the pass and then skips ObjectHit, unless the pass ended the
    // dialog.
    if (formEvent == kADialKzBeforeKeystroke) fSuppressHit = 1;
    if (formEvent == kADialKzMenuEvent && fRecord) {
        // The menu is in the high 16 bits and the item in the low ones: 0x01060003 is menu 262,
        // item 3. Modifiers are not known on this route and go as 0.
        const uint32_t choice = static_cast<uint32_t>(fRecord->lastMenuChoice);
        MenuSelected(static_cast<int16_t>(choice >> 16), static_cast<int16_t>(choice & 0xFFFF), 0);
    }
    return 1;
}

bool ADialKz::LoadForm(const char* formName, const Rect& rect, int16_t dialogKind,
                       int16_t windowKind, bool closeBox) {
    if (!fRecord || !formName) return false;
    Str255 name;
    // A Str255 length byte holds at most 255, so a name of 300 characters is cut to its first 255.
    const size_t length = std::min<size_t>(std::strlen(formName), 255);
    name[0] = static_cast<unsigned char>(length);
    std::memcpy(name + 1, formName, length);
    // Only the resource's ID is wanted, so the form is found without reading its data. The setting
    // affects all later resource calls and must be turned on again at once.
    SetResLoad(false);
    Handle form = GetNamedResource(kDialKzFormType, name);
    SetResLoad(true);
    if (form) {
        short id = 0;
        ResType type = 0;
        Str255 found;
        GetResInfo(form, &id, &type, found);
        fRecord->formId = id;
    }
    if (dialogKind == kADialKzModal) SetNextWindowKind(kADialKzModalLayerKind);
    BeforeOpen();
    // The open overwrites fRecord, with null on failure, so this copy is then the only way left to
    // reach the old record and close it.
    DialKzRecord* record = fRecord;
    fRecord = DialKzOpenDialog(formName, &rect, dialogKind, windowKind, closeBox, record, false);
    // No form of the name: the record the object made goes, and the object keeps none.
    if (!fRecord && DialKzIsLiveRecord(record)) DialKzCloseDialog(record, false);
    if (fRecord) {
        UpdateBatch batch(fRecord);
        InitItems();
    }
    return fRecord != nullptr;
}

bool ADialKz::OpenModal(const char* formName) {
    Rect rect;
    GetWindowRect(rect);
    return LoadForm(formName, rect, kADialKzModal, fWindowKind, false);
}

bool ADialKz::OpenModeless(const char* formName) {
    Rect rect;
    GetWindowRect(rect);
    if (!LoadForm(formName, rect, kADialKzModeless, fWindowKind, true)) return false;
    WindowRef window = DialKzWindowOf(fRecord);
    if (window) SetWRefCon(window, static_cast<int32_t>(ToRef32(this)));
    // From here on an event can end the dialog and delete this object, so callers must not count
    // on the pointer once events are being handled.
    DialKzSetEventCallback(fRecord, &ADialKz::ModelessEventCallback);
    if (window) SetWindowKindCode(window, kDialKzWindowKind);
    return true;
}

int32_t ADialKz::RunModal() {
    bool cancelled = true;
    bool ended = true;
    int32_t result = 0;
    if (!fRecord) return 0;
    // A form that did not load has no window to wait on: it ends as cancelled at once.
    if (!DialKzWindowOf(fRecord)) return 0;
    unsigned char name[kHitNameBytes] = {0};
    // This points at a buffer on the stack, so it has to be cleared before returning or IsHit
    // would read a dead frame.
    fHitName = name;
    do {
        // HandleEvent sets the flag during a pass and the form keeps its cancelled state, so both
        // are cleared here to keep one pass from affecting the next.
        fSuppressHit = 0;
        if (saisierec* form = FormOf(fRecord)) form->entryCancelled = 0;
        cancelled = false;
        name[0] = 0;
        ended = DialKzModalDialog(fRecord, name, &cancelled, &ADialKz::ModalEventCallback);
        const int16_t page = DialKzGetCurrentPage(fRecord);
        if (ended) {
            result = ObjectHit(page, name, cancelled, ended);
            ModalEnded(cancelled);
        } else if (!fSuppressHit && name[0] != 0) {
            // The hook can set ended here to stop the loop; its result is then returned unless the
            // pass was cancelled.
            UpdateBatch batch(fRecord);
            result = ObjectHit(page, name, cancelled, ended);
        }
        // Abort is tested after the hooks and overrides them: if ObjectHit answered 7 in this
        // pass, RunModal still returns 0.
        if (gCurrentProcessRecord && gCurrentProcessRecord->abort) {
            cancelled = true;
            ended = true;
        }
    } while (!ended);
    fHitName = nullptr;
    return cancelled ? 0 : result;
}

// The record is not closed here, only in the destructor, so the caller can still read the dialog's
// variables after this returns.
int32_t ADialKz::Run() {
    if (!OpenModal(fFormName)) return 0;
    return RunModal();
}

bool ADialKz::IsHit(const char* name) const {
    // ModelessEventCallback does not set fHitName, so the ObjectHit of a modeless dialog must
    // compare the name it is given instead.
    return fHitName && SameName(fHitName, name);
}

void ADialKz::SetObjectEnabled(const char* name, bool enabled) {
    if (fRecord) DialKzSetEnable(fRecord, name, enabled);
}

bool ADialKz::TrackListTransfer(const EventRecord* event, const unsigned char* objectName,
                                uint8_t formEvent, const char* sourceList, const char* targetList,
                                int32_t* position, bool* isMove) {
    if (isMove) *isMove = false;
    if (!fRecord) return false;
    if ((formEvent == kADialKzClickEvent || formEvent == kADialKzBeforeKeystroke) && event &&
        (event->what == keyDown || event->what == autoKey)) {
        const auto character = static_cast<uint8_t>(event->message & charCodeMask);
        if ((character == kDeleteChar || character == kBackspaceChar) &&
            SameName(objectName, targetList)) {
            if (isMove) *isMove = true;
            if (position) *position = kTransferRemoveSelected;
            return true;
        }
        return false;
    }
    if (formEvent == kADialKzDoubleClickEvent && SameName(objectName, sourceList)) {
        if (position) *position = kTransferAppend;
        return true;
    }
    if (formEvent == kADialKzDropEvent && SameName(objectName, targetList)) {
        DialKzDragInfo drag;
        // Zeroed so that, if the engine fills nothing in, sourceDialog is null and cannot match
        // fRecord.
        std::memset(&drag, 0, sizeof drag);
        DialKzGetDragInfo(fRecord, &drag);
        if (drag.sourceDialog != fRecord) return false;
        // Use position only when the answer is true: a drop from some other object of this dialog
        // sets it and still answers false.
        if (position) *position = drag.targetElement;
        if (SameName(drag.source, sourceList)) return true;
        if (SameName(drag.source, targetList)) {
            if (isMove) *isMove = true;
            return true;
        }
    }
    return false;
}

int32_t ADialKz::ModalEventCallback(DialKzRecord* record, EventRecord* event,
                                    const unsigned char* objectName, uint8_t formEvent,
                                    uint8_t flag) {
    ADialKz* dialog = FromRecord(record);
    if (!dialog) return 0;
    return dialog->HandleEvent(event, objectName, formEvent, flag);
}

int32_t ADialKz::ModelessEventCallback(DialKzRecord* record, EventRecord* event, WindowRef) {
    ADialKz* dialog = FromRecord(record);
    if (!dialog || !event) return 1;
    WindowRef under = nullptr;
    // FindWindow is asked only for a mouse down; clicks outside the menu bar and all other events
    // go to the engine below.
    if (event->what == mouseDown && FindWindow(event->where, &under) == inMenuBar) {
        const auto choice = static_cast<uint32_t>(MenuSelectWithToolBar(event));
        const auto menu = static_cast<int16_t>(choice >> 16);
        const auto item = static_cast<int16_t>(choice & 0xFFFF);
        if (menu != 0) {
            // Item 8 of menu 262 goes to the engine as an edit command, while item 9 of the same
            // menu goes to MenuSelected.
            if ((menu == kADialKzEditMenu || menu == kADialKzEditMenuAlternate) && item >= 1 &&
                item <= kADialKzLastEditItem)
                DialKzMenuCommand(record, menu, item);
            else
                dialog->MenuSelected(menu, item, static_cast<int16_t>(event->modifiers));
        }
    } else {
        unsigned char name[kHitNameBytes] = {0};
        bool hit = false;
        DialKzHandleEvent(record, event, name, &hit, &ADialKz::ModalEventCallback);
        saisierec* form = FormOf(record);
        // The engine may have run hooks that deleted the object, so it must still own the record
        // before it is used.
        if (hit && form && FromRecord(record) == dialog) {
            UpdateBatch batch(record);
            // The hook sees the form's own end state and can change it either way; the write back
            // decides whether the dialog is deleted below.
            bool ended = form->entryDone != 0;
            dialog->ObjectHit(DialKzGetCurrentPage(record), name, form->entryCancelled != 0, ended);
            form->entryDone = ended ? 1 : 0;
        }
    }
    // A hook may have deleted the dialog already.
    if (FromRecord(record) != dialog) return 1;
    saisierec* form = FormOf(record);
    // Deletion comes last because the destructor closes the record and its window; nothing may
    // touch the dialog, form or record afterwards.
    if (form && form->entryDone) delete dialog;
    return 1;
}
