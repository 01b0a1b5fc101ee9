/*
 * Runs host forms as modal or modeless dialogs by sending zeroed request blocks to the engine and
 * receiving events through static procedures. The constructor gets a host reference and joins
 * gDialogList; FindDialog turns a reference back into the object, and HandleFormEvent or CallArea
 * passes the event to virtual hooks. DoModal loops over host steps until a hook clears fContinue,
 * while OpenModeless installs EventProc and returns. fState is 0 when closed, 1 inside CanOpen, 2
 * when open and 3 when open with an update bracket pending. Setters open that bracket, and
 * EndVariableUpdate must close it before the host gets control again.
 */
#include "ui/VDialKz.h"

#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <vector>

#include "pluginhost/SelectorHandlers.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/VString.h"
#include "toolbox/core/VValue.h"
#include "toolbox/system/EngineCallback.h"
#include "toolbox/system/SystemVersion.h"
#include "toolbox/system/VResourceFile.h"
#include "ui/VEngine.h"
#include "ui/VFrame.h"
#include "ui/VKeySwitch.h"

namespace {

// Names travel zero-terminated in fString; titles at most 80 characters; fName strings 255.
constexpr int32_t kNameFieldBytes = 82;
// With the terminating zero a title takes 81 bytes, which PutName carries without cutting.
constexpr int32_t kTitleChars = 80;
constexpr int32_t kFormNameBytes = 256;
// The length byte of a Pascal string can count no further than this.
constexpr int32_t kPStringChars = 255;
// Floating windows of systems below this version take the older kinds.
constexpr int32_t kFloatingKindVersion = 0x750;
// Area events that make the area's object.
constexpr int16_t kAreaInitEvent = 16;
constexpr int16_t kAreaAdvancedInitEvent = 602;
// After this event the object leaves the dialog's area list, so later events no longer reach it.
constexpr int16_t kAreaDeinitEvent = 17;

// Form events, as the engine numbers them.
enum : uint8_t {
    kEvClick = 4,
    kEvOutsideCall = 10,
    kEvActivated = 11,
    kEvDeactivated = 12,
    kEvDoubleClick = 13,
    kEvLosingFocus = 14,
    kEvGettingFocus = 15,
    kEvDrop = 16,
    kEvBeforeKeystroke = 17,
    kEvMenuCommand = 18,
    kEvDataChange = 20,
    kEvDragOver = 21,
    kEvClickAlternate = 25,
    kEvTimer = 27,
    kEvAfterKeystroke = 28,
    kEvResized = 29,
    kEvSelectionChange = 31,
    // Handled exactly as kEvClick: it reaches Clicked with the same arguments.
    kEvMenuClick = 38,
};

// A null name leaves the zeroed field as it is, so the host gets an empty name. Longer names are
// cut to 81 bytes to leave room for the zero: a name of 100 bytes travels as its first 81.
void PutName(EngineBlock& block, const char* name) {
    if (!name) return;
    const size_t length = std::min(std::strlen(name), static_cast<size_t>(kNameFieldBytes - 1));
    std::memcpy(block.fString, name, length);
    block.fString[length] = 0;
}

// The zero-terminated name the host answered in fString, held to the field.
void ReadName(const EngineBlock& block, VString& out) {
    char name[kNameFieldBytes];
    // Copies a fixed 81 bytes and sets the last byte of the local copy to zero, so a field without
    // a terminator still gives a bounded string.
    std::memcpy(name, block.fString, kNameFieldBytes - 1);
    name[kNameFieldBytes - 1] = 0;
    out.FromMacCString(name);
}

// The capacity counts the length byte too. With capacity 32, a length byte of 40 is cut to 31
// characters. A length byte is at most 255, so the 256-byte copy is large enough for any capacity.
void ReadPString(const uint8_t* pstring, size_t capacity, VString& out) {
    uint8_t copy[256];
    const size_t length = std::min<size_t>(pstring[0], capacity - 1);
    copy[0] = static_cast<uint8_t>(length);
    std::memcpy(copy + 1, pstring + 1, length);
    out.FromMacPString(copy);
}

// A text handle the host answered: copied into the string and disposed; none (or a number that
// is no live handle) gives the empty string.
void TakeTextHandle(PA_Handle answered, VString& text) {
    text.ClearChars(false);
    Handle handle = LiveHandleOf(answered);
    if (!handle) return;
    const Size size = GetHandleSize(handle);
    if (size > 0) {
        // The handle is locked because *handle is passed as a raw pointer, and an unlocked block
        // may move when memory is allocated.
        HLock(handle);
        text.SetFromBlock(reinterpret_cast<const uint8_t*>(*handle), 0, size, kCharSetMac, nullptr);
        HUnlock(handle);
    }
    // Reached for an empty handle too, so an answer of size 0 is also disposed.
    DisposeHandle(handle);
}

// DoModal and EventProc call ObjectHit only for names that pass here: not empty and not starting
// with '+'. A name that fails can still end the dialog, because RunEndHooks is called without this
// test. The length is tested first since character 1 exists only in a non-empty string.
bool IsHitName(const VString& name) {
    return name.GetLength() > 0 && name.GetUniChar(1) != '+';
}

// Makes the window's port current for the life of the object, when the window is live.
class PortScope {
public:
    // The port is saved in every case but put back only if it was changed, so a null or dead
    // window leaves the current port alone for the whole scope.
    explicit PortScope(WindowRef window) {
        GetPort(&fSaved);
        if (window && IsValidWindowPtr(window)) {
            SetPort(reinterpret_cast<GrafPtr>(GetWindowPort(window)));
            fSet = true;
        }
    }
    ~PortScope() {
        if (fSet) SetPort(fSaved);
    }
    // A copy would put the saved port back a second time, at the end of its own life.
    PortScope(const PortScope&) = delete;
    PortScope& operator=(const PortScope&) = delete;

private:
    GrafPtr fSaved = nullptr;
    bool fSet = false;
};

} // namespace

void VDialKzArea::AreaEvent(int32_t*, const uint8_t*, const PA_Rect*, PA_Event*) {}

// The host's reference must be known before the object can be attached to it as user data.
// FindDialog accepts only objects in gDialogList, so callbacks can find this dialog only once the
// last step is done.
VDialKz::VDialKz(VFrame* owner, const char* formName, bool ownVariables) : fOwner(owner) {
    if (formName) fFormName.FromMacCString(formName);
    EngineBlock block = NewRequest();
    Send(-(ownVariables ? kDialNewOwnVariables : kDialNewSharedVariables), block);
    fReference = block.fParam1;
    block = NewRequest();
    block.fParam1 = fReference;
    // The user datum has room for 32 bits, so the object travels as a Ref32 and not as a pointer.
    block.fParam2 = static_cast<intptr_t>(ToRef32(this));
    Send(-kDialSetUserData, block);
    if (gDialogList) gDialogList->Add(this);
}

VDialKz::~VDialKz() {
    EngineBlock block = NewRequest();
    block.fParam1 = fReference;
    Send(-kDialDispose, block);
    fAreas.DeleteAll(false);
    if (gDialogList) {
        // Positions in the list start at 1, and a result of 0 means the dialog is not in it.
        const int32_t position = gDialogList->FindPos(this);
        if (position > 0) gDialogList->DeleteItem(position, true);
    }
    fTemporaryLists.DeleteAll(false);
    fShortcuts.DeleteAll(false);
}

// --- default hooks ---

void VDialKz::WillClose() {}
// DoModal ignores this result; the decision to end has already been made by CanAccept.
bool VDialKz::Accepted() {
    return true;
}
// True lets the dialog end as cancelled; false keeps it running. CanAccept decides in the same way
// for an accepted end.
bool VDialKz::CanCancel(const VString&, int16_t) {
    return true;
}
bool VDialKz::CanAccept(const VString&, int16_t) {
    return true;
}
// With no object the area's slot is left untouched and its init event is dropped.
VDialKzArea* VDialKz::CreateArea(const VString&, PA_Event*) {
    return nullptr;
}
// False stops the opening before any open request is sent. It runs with fState at 1, so setters
// called from here open no update bracket.
bool VDialKz::CanOpen() {
    return true;
}
// False ends the opening: AfterOpen does not show the window, and the opener closes the dialog
// again.
bool VDialKz::Opened() {
    return true;
}
void VDialKz::Closed(int32_t) {}
bool VDialKz::QueryA() {
    return false;
}
bool VDialKz::QueryB() {
    return false;
}
void VDialKz::ObjectHit(const VString&, int16_t) {}
void VDialKz::TimerElapsed(int16_t) {}
void VDialKz::FormResized(int16_t) {}
// By default a data change counts as a hit on the object, with fInHit set to 1 for the length of
// the ObjectHit call. An override that does not call this one gets no ObjectHit for the change.
void VDialKz::DataChanged(const VString& name, int16_t page) {
    fInHit = 1;
    ObjectHit(name, page);
    fInHit = 0;
}
void VDialKz::LosingFocus(const VString&, int16_t) {}
void VDialKz::GettingFocus(const VString&, int16_t) {}
void VDialKz::EditUndo(int16_t) {}
void VDialKz::EditCut(int16_t) {}
void VDialKz::EditCopy(int16_t) {}
void VDialKz::EditPaste(int16_t) {}
void VDialKz::EditClear(int16_t) {}
void VDialKz::EditSelectAll(int16_t) {}
void VDialKz::MenuChosen(int16_t, int16_t) {}
void VDialKz::BeforeKeystroke(const VString&, int16_t, VKeySwitch&) {}
void VDialKz::AfterKeystroke(const VString&, int16_t, VKeySwitch&) {}
void VDialKz::Clicked(const VString&, int16_t, int32_t, int32_t, bool, bool, bool) {}
void VDialKz::ClickedAlternate(const VString&, int16_t, int32_t, int32_t, bool, bool, bool) {}
void VDialKz::DoubleClicked(const VString&, int16_t, int32_t, int32_t) {}
void VDialKz::OutsideCall() {}
void VDialKz::Activated() {}
void VDialKz::Deactivated() {}
void VDialKz::DragOver(const VDialKzDragInfo&) {}
void VDialKz::Dropped(const VDialKzDragInfo&) {}
void VDialKz::SelectionChanged(const VString&, int16_t) {}

// fHidden is updated even when there is no live window to show or hide.
void VDialKz::SetVisible(bool visible) {
    if (fWindow && IsValidWindowPtr(fWindow)) {
        if (visible)
            ShowWindow(fWindow);
        else
            HideWindow(fWindow);
    }
    fHidden = visible ? 0 : 1;
}

bool VDialKz::IsPersistent() {
    return false;
}

// OpenModeless asks this for the tag it gives the host. DoModal uses the constant directly, so an
// override has no effect there.
OSType VDialKz::GetWindowTag() {
    return kDialKzWindowTag;
}

// --- requests ---

EngineBlock VDialKz::NewRequest() const {
    // Zeroing matters because callers fill in only the fields a request needs; the rest must reach
    // the host as 0 or null.
    EngineBlock block;
    std::memset(&block, 0, sizeof block);
    return block;
}

// Selectors are passed negated by the callers here. SortArrays is the exception: it sends a
// positive selector and goes to SendEngineRequest itself.
void VDialKz::Send(int32_t selector, EngineBlock& block) const {
    SendEngineRequest(selector, block);
}

// Sends the begin request only in state 2. State 3 means a bracket is already pending, so three
// SetLong calls in one hook send one begin, and a single end follows later. In states 0 and 1 the
// setters go out without a bracket.
void VDialKz::BeginBracket() {
    if (fState != 2) return;
    EngineBlock block = NewRequest();
    block.fParam1 = fReference;
    Send(-kDialBeginUpdate, block);
    fState = 3;
}

void VDialKz::EndVariableUpdate() {
    if (fState != 3) return;
    // The state changes before the request is sent, so a callback that arrives during it finds no
    // bracket left to end.
    fState = 2;
    EngineBlock block = NewRequest();
    block.fParam1 = fReference;
    Send(-kDialEndUpdate, block);
}

// The bracket must open before the named request is sent, so it is handled first. Pass true for
// requests that change something, and false for plain reads, which then leave fState alone.
EngineBlock VDialKz::NameRequest(const char* name, bool bracketed) {
    if (bracketed) BeginBracket();
    EngineBlock block = NewRequest();
    block.fParam1 = fReference;
    PutName(block, name);
    return block;
}

// Has no effect once the dialog has a window. The kind and the close flag are only stored here;
// SendOpen passes them to the host.
void VDialKz::SetWindowKind(int16_t type, bool flagA, bool flagB, uint8_t closeFlag) {
    if (fWindow) return;
    fCloseFlag = closeFlag;
    switch (type) {
    case 1:
        fWindowKind = 1;
        break;
    case 2:
        fWindowKind = 5;
        break;
    case 3:
        fWindowKind = 2;
        break;
    case 4:
        fWindowKind = 3;
        break;
    case 5:
        // Both flags give 8, flagB alone 12, flagA alone 0 and neither 4. As 0 is a real kind, the
        // openers test for -1 when they look for an unset one.
        fWindowKind = flagA && flagB ? 8 : flagB ? 12 : flagA ? 0 : 4;
        break;
    case 6:
    case 7:
        // Both number ranges add the flags to a base. With both flags set, an older system gets
        // 720 + 4 + 8 = 732 and a newer one 1984 + 2 + 4 = 1990.
        if (GetSystemVersion() < kFloatingKindVersion)
            fWindowKind = static_cast<int16_t>(720 + (flagA ? 4 : 0) + (flagB ? 8 : 0));
        else
            fWindowKind = static_cast<int16_t>(1984 + (flagA ? 2 : 0) + (flagB ? 4 : 0));
        break;
    // An unknown type keeps the previous kind, although fCloseFlag has already been stored.
    default:
        break;
    }
}

// The title is read when SendOpen builds its request, so it has to be set before the dialog opens.
void VDialKz::SetTitle(const VString& title) {
    fTitle.FromString(title);
}

// Takes a size, not the far edges; SendOpen adds it to the corner. Left 100 and width 300 give a
// right edge of 400. The edges are narrowed to 16 bits there, so they must stay within -32768 to
// 32767.
void VDialKz::SetWindowRect(int32_t left, int32_t top, int32_t width, int32_t height) {
    fLeft = left;
    fTop = top;
    fWidth = width;
    fHeight = height;
}

// Sends the form name, title, rectangle, kind and position in one request. On failure it returns
// false and fReference keeps its old value.
bool VDialKz::SendOpen(int16_t kind, int16_t position) {
    EngineBlock block = NewRequest();
    block.fParam1 = fReference;
    char form[kFormNameBytes];
    fFormName.ToCString(form, kFormNameBytes, kCharSetMac, nullptr);
    const size_t length = std::min(std::strlen(form), static_cast<size_t>(kPStringChars));
    // Here fName carries a zero-terminated string, unlike the string setters, which put a Pascal
    // string in the same field.
    std::memcpy(block.fName, form, length);
    block.fName[length] = 0;
    char title[kTitleChars + 1];
    fTitle.ToCString(title, kTitleChars + 1, kCharSetMac, nullptr);
    PutName(block, title);
    block.fParam4 = fReference;
    Rect rect;
    SetRect(&rect, static_cast<int16_t>(fLeft), static_cast<int16_t>(fTop),
            static_cast<int16_t>(fLeft + fWidth), static_cast<int16_t>(fTop + fHeight));
    // The rectangle is a local variable, so this address is good only until SendOpen returns.
    block.fParam2 = reinterpret_cast<intptr_t>(&rect);
    block.fParam3 = kind;
    block.fShort = position;
    block.fManyToOne = fCloseFlag;
    block.fLongint = kDialOpenMarker;
    block.fOneToMany = 1;
    Send(-kDialOpen, block);
    if (block.fParam1 == 0 || block.fError != 0) return false;
    // The reference the host answers replaces the one from the constructor, and later requests and
    // FindDialog go by the new one.
    fReference = block.fParam1;
    return true;
}

// The window of the open dialog, the Opened hook, and the window shown when it goes on.
void VDialKz::AfterOpen() {
    // State 2 comes before the Opened hook so that setters called in the hook can open a bracket.
    fState = 2;
    EngineBlock block = NewRequest();
    block.fParam1 = fReference;
    Send(-kDialWindowOf, block);
    WindowRef window = reinterpret_cast<WindowRef>(block.fParam2);
    // A number that is no live window is stored as null.
    fWindow = window && IsValidWindowPtr(window) ? window : nullptr;
    fContinue = Opened() ? 1 : 0;
    // Ends the bracket the hook may have opened, so its changes are finished before the window
    // appears.
    EndVariableUpdate();
    if (fContinue && fWindow) {
        ShowWindow(fWindow);
        SelectWindow(fWindow);
    }
}

// The hook's answer is inverted: true from CanCancel or CanAccept clears fContinue and ends the
// dialog, false keeps it open. fAccepted is set before the hook runs, so the hook can already see
// which way the dialog is ending.
void VDialKz::RunEndHooks(const VString& name, int16_t page, bool cancelled) {
    if (cancelled) {
        fAccepted = 0;
        fContinue = CanCancel(name, page) ? 0 : 1;
    } else {
        fAccepted = 1;
        fContinue = CanAccept(name, page) ? 0 : 1;
    }
}

// Sends one request for each remembered name. DoModal and OpenModeless call it before their
// closing request, while fReference still stands for the dialog. Removing the first entry on every
// pass ends the loop even if the host refuses a request.
void VDialKz::DisposeTemporaryLists() {
    while (fTemporaryLists.GetCount() > 0) {
        auto* name = static_cast<VString*>(fTemporaryLists.GetFirst());
        EngineBlock block = NewRequest();
        block.fParam1 = fReference;
        char text[kNameFieldBytes];
        name->ToCString(text, kNameFieldBytes - 1, kCharSetMac, nullptr);
        PutName(block, text);
        Send(-kDialDisposeList, block);
        fTemporaryLists.DeleteItem(1, false);
    }
}

void VDialKz::AddTemporaryList(const char* name) {
    auto* text = new VStr<255>;
    if (!text) return;
    text->FromMacCString(name);
    fTemporaryLists.Add(text);
}

// Returns true only for an accepted end. The owner is told it is deactivated at the start and
// activated at the end, also when CanOpen refuses or the open request fails.
bool VDialKz::DoModal(int32_t ownerTag, int16_t position) {
    if (fOwner) fOwner->SendMessage(nullptr, kMsgWindowDeactivated, nullptr);
    fAccepted = 0;
    fState = 1;
    fContinue = CanOpen() ? 1 : 0;
    fState = 0;
    bool opened = false;
    if (fContinue) {
        // This request with fManyToOne 0 is paired with the one after the loop that sends 1. No
        // path leaves the method between them, so the pair is complete even if the dialog fails to
        // open.
        if (ownerTag != 0) {
            EngineBlock block = NewRequest();
            block.fParam1 = ownerTag;
            block.fParam2 = kDialKzWindowTag;
            block.fManyToOne = 0;
            Send(-kDialRetagOwnerWindows, block);
        }
        const int16_t kind = fWindowKind == -1 ? kDialDefaultModalKind : fWindowKind;
        // Positions outside 0 to 2 become 1. A caller passing 3, the place OpenModeless uses for
        // persistent dialogs, therefore gets 1.
        const int16_t place = position < 0 || position > 2 ? 1 : position;
        opened = SendOpen(kind, place);
        if (opened)
            AfterOpen();
        else
            fContinue = 0;
        // Any hook can stop the loop by clearing fContinue, as CancelValidate does. If Opened
        // refused, the body never runs.
        while (fContinue) {
            EngineBlock block = NewRequest();
            block.fParam1 = fReference;
            block.fParam2 = reinterpret_cast<intptr_t>(&VDialKz::FormEventProc);
            block.fParam3 = kNativeProcedureTag;
            // Changes made since the last step must be finished before the host takes control.
            EndVariableUpdate();
            Send(-kDialModalStep, block);
            if (block.fError != 0) {
                // A step the host cannot run never ends by itself: the dialog ends cancelled.
                fAccepted = 0;
                fContinue = 0;
                break;
            }
            VStr<255> name;
            ReadName(block, name);
            // Read before ObjectHit, which may change the page, so both hooks get the page on
            // which the hit happened.
            const int16_t page = GetCurrentPage();
            if (IsHitName(name)) ObjectHit(name, page);
            // fContinue is tested again because ObjectHit may have ended the dialog; the end hooks
            // are then skipped. fOneToMany says the host wants to end, and fManyToOne that it ends
            // cancelled.
            if (fContinue && block.fOneToMany) RunEndHooks(name, page, block.fManyToOne != 0);
            EndVariableUpdate();
        }
        // Runs before the closing request, so the hook can still read the dialog's variables.
        if (fAccepted) Accepted();
        if (ownerTag != 0) {
            EngineBlock block = NewRequest();
            block.fParam1 = ownerTag;
            block.fParam2 = kDialKzWindowTag;
            block.fManyToOne = 1;
            Send(-kDialRetagOwnerWindows, block);
        }
    }
    // Called on every path, with 0 when the dialog never opened.
    Closed(fAccepted);
    DisposeTemporaryLists();
    fWindow = nullptr;
    // A dialog that never opened has no window and form to close.
    if (opened) {
        EngineBlock block = NewRequest();
        block.fParam1 = fReference;
        Send(-kDialCloseWindowAndForm, block);
    }
    if (fState >= 2) fState = 0;
    if (fOwner) fOwner->SendMessage(nullptr, kMsgWindowActivated, nullptr);
    return fAccepted != 0;
}

// Returns true while the dialog stays open. From then on EventProc may close it through
// CloseModeless, which deletes the object, so it must have been made with new.
bool VDialKz::OpenModeless(int32_t param, bool floating) {
    fState = 1;
    fContinue = CanOpen() ? 1 : 0;
    fState = 0;
    bool opened = false;
    if (fContinue) {
        int16_t kind = fWindowKind;
        if (kind == -1) kind = floating ? kDialDefaultFloatingKind : kDialDefaultModelessKind;
        // Persistent wins over floating: 3 for a persistent dialog, 2 for a floating one,
        // otherwise 0.
        const int16_t place = IsPersistent() ? 3 : floating ? 2 : 0;
        opened = SendOpen(kind, place);
        if (opened) {
            AfterOpen();
            // The event procedure is installed only after Opened has agreed, so a refused dialog
            // gets no events through it.
            if (fContinue) {
                EngineBlock block = NewRequest();
                block.fParam1 = fReference;
                block.fParam2 = reinterpret_cast<intptr_t>(&VDialKz::EventProc);
                block.fParam3 = static_cast<intptr_t>(GetWindowTag());
                block.fParam4 = param;
                Send(-kDialInstallModeless, block);
            }
        } else {
            fContinue = 0;
        }
    }
    // Covers a refusal by CanOpen, a failed open request and a refusal by Opened. The last needs
    // the closing request, the other two the one for a dialog that never opened. Neither Closed
    // nor WillClose is called, and the object is not deleted here.
    if (!fContinue) {
        DisposeTemporaryLists();
        EngineBlock block = NewRequest();
        block.fParam1 = fReference;
        Send(-(opened ? kDialCloseModeless : kDialDisposeEmpty), block);
        fWindow = nullptr;
        fState = 0;
    }
    return fContinue != 0;
}

// Both hooks run while the window and the reference are still usable. The object is gone when this
// returns, so a caller must not touch the dialog afterwards.
void VDialKz::CloseModeless(int32_t value) {
    Closed(value);
    WillClose();
    EngineBlock block = NewRequest();
    block.fParam1 = fReference;
    Send(-kDialCloseModeless, block);
    fWindow = nullptr;
    delete this;
}

// Looks at the user datum first and then searches the list. Returns null for reference 0, before
// the list exists, or when no listed dialog has this reference.
VDialKz* VDialKz::FindDialog(intptr_t reference) {
    if (!gDialogList || reference == 0) return nullptr;
    EngineBlock block;
    std::memset(&block, 0, sizeof block);
    block.fParam1 = reference;
    SendEngineRequest(-kDialGetUserData, block);
    // The user datum is 32 bits wide: the arena address of the dialog.
    auto* candidate = static_cast<VObject*>(FromRef32(static_cast<uint32_t>(block.fParam2)));
    // The candidate is only a number until the list confirms it. FindPos must come before
    // dynamic_cast, which would read the object's memory.
    if (candidate && gDialogList->FindPos(candidate) > 0) {
        auto* dialog = dynamic_cast<VDialKz*>(candidate);
        if (dialog && dialog->fReference == reference) return dialog;
    }
    // The user datum holds 32 bits: a dialog that lives outside the arena (on the stack) is
    // found by its reference instead.
    const int32_t count = gDialogList->GetCount();
    for (int32_t i = 1; i <= count; ++i) {
        auto* dialog = dynamic_cast<VDialKz*>(gDialogList->GetItem(i));
        if (dialog && dialog->fReference == reference) return dialog;
    }
    return nullptr;
}

// --- variables and objects ---

void VDialKz::SetEnabled(const char* name, bool enabled) {
    EngineBlock block = NameRequest(name, true);
    block.fManyToOne = enabled ? 1 : 0;
    Send(-kDialSetEnable, block);
}

void VDialKz::SetEnterable(const char* name, bool enterable) {
    EngineBlock block = NameRequest(name, true);
    block.fManyToOne = enterable ? 1 : 0;
    Send(-kDialSetEnterable, block);
}

void VDialKz::ShowHideVariable(const char* name, bool show) {
    EngineBlock block = NameRequest(name, true);
    block.fParam2 = show ? 1 : 0;
    Send(-kDialShowHideVariable, block);
    Send(-kDialShowHideObject, block);
}

void VDialKz::GetVariableRect(const char* name, Rect& rect) {
    EngineBlock block = NameRequest(name, false);
    // The host writes straight into the caller's rectangle. If it writes nothing, the old contents
    // stay, so callers such as MouseOffset clear it first.
    block.fParam2 = reinterpret_cast<intptr_t>(&rect);
    Send(-kDialGetVariableRect, block);
}

void VDialKz::SetLong(const char* name, int32_t value) {
    EngineBlock block = NameRequest(name, true);
    block.fLongint = value;
    Send(-kDialSetLong, block);
}

int32_t VDialKz::GetLong(const char* name) {
    EngineBlock block = NameRequest(name, false);
    Send(-kDialGetLong, block);
    return block.fLongint;
}

void VDialKz::SetReal(const char* name, double value) {
    EngineBlock block = NameRequest(name, true);
    block.fReal = value;
    Send(-kDialSetReal, block);
}

void VDialKz::SetString(const char* name, const VString& text) {
    EngineBlock block = NameRequest(name, true);
    text.ToPString(block.fName, kPStringChars, kCharSetMac);
    Send(-kDialSetString, block);
}

void VDialKz::SetStringFromPString(const char* name, const uint8_t* text) {
    EngineBlock block = NameRequest(name, true);
    // Copies the length byte and the characters, 6 bytes for a text of 5. A null text leaves the
    // zeroed field, which reads as an empty Pascal string.
    if (text) std::memcpy(block.fName, text, static_cast<size_t>(text[0]) + 1);
    Send(-kDialSetString, block);
}

void VDialKz::GetString(const char* name, VString& text) {
    EngineBlock block = NameRequest(name, false);
    Send(-kDialGetString, block);
    ReadPString(block.fName, sizeof block.fName, text);
}

void VDialKz::SetDate(const char* name, const VValue& date) {
    EngineBlock block = NameRequest(name, true);
    DateRecord value{0, 0, 0};
    date.GetDate(value, -1);
    block.fDate.fDay = value.day;
    block.fDate.fMonth = value.month;
    block.fDate.fYear = value.year;
    Send(-kDialSetDate, block);
}

void VDialKz::SetText(const char* name, const VString& text, int32_t language) {
    EngineBlock block = NameRequest(name, true);
    // The host's variable takes the handle.
    block.fHandle = reinterpret_cast<PA_Handle>(VEngine::TextToMacHandle(text, language));
    Send(-kDialSetText, block);
}

// Takes only a name: it sends the same request as SetText with a null handle.
void VDialKz::SetTextHandle(const char* name) {
    EngineBlock block = NameRequest(name, true);
    block.fHandle = nullptr;
    Send(-kDialSetText, block);
}

void VDialKz::GetText(const char* name, VString& text) {
    EngineBlock block = NameRequest(name, false);
    Send(-kDialGetText, block);
    // The answered handle belongs to this side, and TakeTextHandle disposes it after copying.
    TakeTextHandle(block.fHandle, text);
}

void VDialKz::NewArrayString(const char* name) {
    EngineBlock block = NameRequest(name, true);
    Send(-kDialNewArrayString, block);
}

void VDialKz::NewArrayLong(const char* name) {
    EngineBlock block = NameRequest(name, true);
    Send(-kDialNewArrayLong, block);
}

void VDialKz::NewArrayPicture(const char* name) {
    EngineBlock block = NameRequest(name, true);
    Send(-kDialNewArrayPicture, block);
}

void VDialKz::NewArrayText(const char* name) {
    EngineBlock block = NameRequest(name, true);
    Send(-kDialNewArrayText, block);
}

void VDialKz::SetArrayString(const char* name, int32_t index, const VString& text) {
    EngineBlock block = NameRequest(name, true);
    block.fParam2 = index;
    text.ToPString(block.fName, kPStringChars, kCharSetMac);
    Send(-kDialSetArrayString, block);
}

void VDialKz::SetArrayStringFromPString(const char* name, int32_t index, const uint8_t* text) {
    EngineBlock block = NameRequest(name, true);
    block.fParam2 = index;
    if (text) std::memcpy(block.fName, text, static_cast<size_t>(text[0]) + 1);
    Send(-kDialSetArrayString, block);
}

void VDialKz::GetArrayString(const char* name, int32_t index, VString& text) {
    EngineBlock block = NameRequest(name, false);
    block.fParam2 = index;
    Send(-kDialGetArrayString, block);
    ReadPString(block.fName, sizeof block.fName, text);
}

void VDialKz::GetArrayText(const char* name, int32_t index, VString& text) {
    // Unlike the other reads, this one opens the update bracket, so an end request follows later.
    EngineBlock block = NameRequest(name, true);
    block.fParam2 = index;
    Send(-kDialGetArrayText, block);
    TakeTextHandle(block.fHandle, text);
}

void VDialKz::SetArrayLong(const char* name, int32_t index, int32_t value) {
    EngineBlock block = NameRequest(name, true);
    block.fParam2 = index;
    block.fParam3 = value;
    Send(-kDialSetArrayLong, block);
}

int32_t VDialKz::GetArrayLong(const char* name, int32_t index) {
    EngineBlock block = NameRequest(name, false);
    block.fParam2 = index;
    Send(-kDialGetArrayLong, block);
    return static_cast<int32_t>(block.fParam3);
}

void VDialKz::SetArrayPicture(const char* name, int32_t index, VValue& picture) {
    EngineBlock block = NameRequest(name, true);
    block.fParam2 = index;
    Handle copy = VEngine::PictureToEngineHandle(picture, true);
    block.fHandle = reinterpret_cast<PA_Handle>(copy);
    Send(-kDialSetArrayPicture, block);
    // The copy stays ours after the request and is disposed here, unlike the handle in SetText. If
    // no copy was made, the request goes out with a null handle and there is nothing to dispose.
    if (copy) DisposeHandle(copy);
}

int32_t VDialKz::GetArraySize(const char* name) {
    EngineBlock block = NameRequest(name, false);
    Send(-kDialGetArraySize, block);
    return static_cast<int32_t>(block.fParam2);
}

int32_t VDialKz::FindInArray(const char* name, int32_t start, const VString& text) {
    EngineBlock block = NameRequest(name, false);
    // fParam2 carries the start position out and the result back.
    block.fParam2 = start;
    text.ToPString(block.fName, kPStringChars, kCharSetMac);
    Send(-kDialFindInArray, block);
    return static_cast<int32_t>(block.fParam2);
}

void VDialKz::DeleteArrayElements(const char* name, int32_t position, int32_t count) {
    EngineBlock block = NameRequest(name, true);
    block.fParam2 = position;
    block.fParam3 = count;
    Send(-kDialDeleteArrayElements, block);
}

// --- other requests ---

int16_t VDialKz::GetCurrentPage() {
    EngineBlock block = NewRequest();
    block.fParam1 = fReference;
    Send(-kDialGetCurrentPage, block);
    return static_cast<int16_t>(block.fParam2);
}

void VDialKz::GotoPage(int16_t page) {
    EngineBlock block = NewRequest();
    block.fParam1 = fReference;
    block.fParam2 = page;
    Send(-kDialGotoPage, block);
}

void VDialKz::SetTimer(int32_t period, int32_t start) {
    EngineBlock block = NewRequest();
    block.fParam1 = fReference;
    block.fParam2 = period;
    block.fParam3 = start;
    Send(-kDialSetTimer, block);
}

void VDialKz::StopTimer() {
    // A period and a start of 0 are what stops the timer.
    SetTimer(0, 0);
}

void VDialKz::CancelValidate() {
    // The host ends the dialog it finds in fHandle, cancelled because fParam1 is set.
    EngineBlock block = NewRequest();
    block.fHandle = reinterpret_cast<PA_Handle>(fReference);
    block.fParam1 = 1;
    Send(-kDialCancelValidate, block);
    // Clearing fContinue ends the DoModal loop after the current hook and makes it skip the end
    // hooks, so CanCancel is not asked.
    fContinue = 0;
    fAccepted = 0;
}

// The names must end with a null pointer, which is the only thing that stops the loop before the
// table is full. If the first name is null, the request still goes out, with no entries.
void VDialKz::SortArrays(bool ascending, const char* first, ...) {
    // One buffer holds the request block and, right behind it, the table of entries. Entry 2
    // starts at sizeof(EngineBlock) + 2 * kSortEntrySize.
    std::vector<uint8_t> request(static_cast<size_t>(kSortRequestSize), 0);
    auto* block = reinterpret_cast<EngineBlock*>(request.data());
    block->fParam1 = fReference;
    int16_t count = 0;
    va_list names;
    va_start(names, first);
    for (const char* name = first; name; name = va_arg(names, const char*)) {
        // Names beyond the table's size are dropped. The test comes before the entry is written,
        // so the write stays within the table.
        if (count == kSortEntryCount) break;
        uint8_t* entry = request.data() + sizeof(EngineBlock) + count * kSortEntrySize;
        entry[0] = 0;
        entry[2] = 0; // 16-bit 1, in the host's order
        const int16_t one = 1;
        const int16_t noColumn = -1;
        // Copied by bytes because the entry's address need not be aligned for a 16-bit store.
        std::memcpy(entry + 2, &one, sizeof one);
        std::memcpy(entry + 4, &noColumn, sizeof noColumn);
        // Only the first array carries the sort order; the others have 0 there.
        entry[kSortEntryOrderOffset] =
            count == 0 ? (ascending ? kSortAscending : kSortDescending) : 0;
        // One byte of the name field is used by the length, so longer names are cut to what
        // remains.
        const size_t room = kSortEntrySize - kSortEntryNameOffset - 1;
        const size_t length = std::min(std::strlen(name), room);
        entry[kSortEntryNameOffset] = static_cast<uint8_t>(length);
        std::memcpy(entry + kSortEntryNameOffset + 1, name, length);
        ++count;
    }
    va_end(names);
    block->fNbSearchLines = count;
    SendEngineRequest(kDialSortArrays, *block);
}

VCommand* VDialKz::FindCommand(int32_t id) {
    return fCommands.GetCommand(id);
}

// Positions start at 1. If two entries share a key, the one added first in the list order is
// returned; null means there is none.
VDialKzShortcut* VDialKz::FindShortcut(int32_t key) {
    const int32_t count = fShortcuts.GetCount();
    for (int32_t i = 1; i <= count; ++i) {
        auto* entry = static_cast<VDialKzShortcut*>(fShortcuts.GetItem(i));
        if (entry && entry->GetKey() == key) return entry;
    }
    return nullptr;
}

// --- procedures given to the engine ---

void VDialKz::MouseOffset(const EventRecord* event, const VString& name, int32_t* h, int32_t* v) {
    Point where = event ? event->where : Point{0, 0};
    // GlobalToLocal works with the current port, so callers set up a PortScope on the dialog's
    // window first. Without a live window the point stays in global coordinates.
    if (fWindow && IsValidWindowPtr(fWindow)) GlobalToLocal(&where);
    // Starts at zero so that an unanswered request gives offsets from the origin. For a local
    // point of h 120, v 80 and a rectangle at left 100, top 50, the result is 20 and 30.
    Rect rect{0, 0, 0, 0};
    char text[kNameFieldBytes];
    name.ToCString(text, kNameFieldBytes - 1, kCharSetMac, nullptr);
    GetVariableRect(text, rect);
    *h = where.h - rect.left;
    *v = where.v - rect.top;
}

void VDialKz::ReadDragInfo(VDialKzDragInfo& drag, bool alwaysAskPage) {
    EngineBlock block = NewRequest();
    block.fParam1 = fReference;
    Send(-kDialGetDragInfo, block);
    ReadName(block, drag.target);
    drag.element = block.fParam2;
    drag.position = block.fParam3;
    drag.source = block.fParam4;
    ReadPString(block.fName, sizeof block.fName, drag.sourceObject);
    drag.kind = block.fLongint;
    // A drop without a source dialog skips the page request, and sourcePage keeps its initial
    // value. DragOver passes true and asks in any case.
    if (drag.source != 0 || alwaysAskPage) {
        EngineBlock page = NewRequest();
        // Asks for the page of the dialog the drag came from, not of this one.
        page.fParam1 = drag.source;
        Send(-kDialGetCurrentPage, page);
        drag.sourcePage = static_cast<int16_t>(page.fParam2);
    }
}

// Passes one form event to its hook. The page is read once before the hook runs, and a null event
// counts as no modifiers. Events not listed are ignored.
void VDialKz::HandleFormEvent(EventRecord* event, const VString& name, uint8_t formEvent) {
    const int16_t page = GetCurrentPage();
    const int16_t modifiers = event ? static_cast<int16_t>(event->modifiers) : 0;
    const bool control = (modifiers & controlKey) != 0;
    const bool command = (modifiers & cmdKey) != 0;
    const bool option = (modifiers & optionKey) != 0;
    switch (formEvent) {
    case kEvClick:
    case kEvMenuClick:
    case kEvClickAlternate: {
        // Must exist before MouseOffset converts the point, and it lasts through the hook, which
        // thus runs with the dialog's port current.
        PortScope port(fWindow);
        int32_t h = 0;
        int32_t v = 0;
        MouseOffset(event, name, &h, &v);
        if (formEvent == kEvClickAlternate)
            ClickedAlternate(name, page, h, v, control, command, option);
        else
            Clicked(name, page, h, v, control, command, option);
        break;
    }
    case kEvDoubleClick: {
        PortScope port(fWindow);
        int32_t h = 0;
        int32_t v = 0;
        MouseOffset(event, name, &h, &v);
        DoubleClicked(name, page, h, v);
        break;
    }
    case kEvOutsideCall:
        OutsideCall();
        break;
    case kEvActivated:
        Activated();
        break;
    case kEvDeactivated:
        Deactivated();
        break;
    case kEvLosingFocus:
        LosingFocus(name, page);
        break;
    case kEvGettingFocus:
        GettingFocus(name, page);
        break;
    case kEvDataChange:
        DataChanged(name, page);
        break;
    case kEvSelectionChange:
        SelectionChanged(name, page);
        break;
    case kEvBeforeKeystroke:
    case kEvAfterKeystroke: {
        // Without an event record the key object is built from a zeroed one.
        EventRecord none{};
        VKeySwitch key(event ? *event : none, false);
        if (formEvent == kEvBeforeKeystroke)
            BeforeKeystroke(name, page, key);
        else
            AfterKeystroke(name, page, key);
        break;
    }
    case kEvMenuCommand: {
        // The high 16 bits hold the menu and the low 16 the item: 0x00030004 is menu 3, item 4.
        const uint32_t message = event ? static_cast<uint32_t>(event->message) : 0;
        const auto menu = static_cast<int16_t>(message >> 16);
        const auto item = static_cast<int16_t>(message & 0xFFFF);
        if (menu != kDialEditMenu) {
            MenuChosen(menu, item);
            break;
        }
        // Only the listed items of the edit menu have a hook; others, such as item 2, do nothing.
        switch (item) {
        case 1:
            EditUndo(menu);
            break;
        case 3:
            EditCut(menu);
            break;
        case 4:
            EditCopy(menu);
            break;
        case 5:
            EditPaste(menu);
            break;
        case 6:
            EditClear(menu);
            break;
        case 7:
            EditSelectAll(menu);
            break;
        default:
            break;
        }
        break;
    }
    case kEvDrop:
    case kEvDragOver: {
        VDialKzDragInfo drag;
        ReadDragInfo(drag, formEvent == kEvDragOver);
        if (formEvent == kEvDrop)
            Dropped(drag);
        else
            DragOver(drag);
        break;
    }
    case kEvTimer:
        TimerElapsed(page);
        break;
    case kEvResized:
        FormResized(page);
        break;
    default:
        break;
    }
}

// Given to the host by DoModal and EventProc. The record's address is the number kept in
// fReference, which is how the dialog is found. Returns 0 if no dialog matches, otherwise 1.
int32_t VDialKz::FormEventProc(DialKzRecord* record, EventRecord* event, const uint8_t* name,
                               uint8_t formEvent, uint8_t) {
    VDialKz* dialog = FindDialog(reinterpret_cast<intptr_t>(record));
    if (!dialog) return 0;
    VStr<255> text;
    // The name is a Pascal string in a field of 32 bytes, so at most 31 characters are taken.
    if (name) ReadPString(name, 32, text);
    dialog->HandleFormEvent(event, text, formEvent);
    // The hooks may have closed the dialog.
    if (FindDialog(reinterpret_cast<intptr_t>(record)) == dialog) dialog->EndVariableUpdate();
    return 1;
}

// Does for a modeless dialog what one pass of the DoModal loop does for a modal one. Returns 0
// when there is no dialog or the host did not use the event, and 1 when it was handled.
int32_t VDialKz::EventProc(DialKzRecord* record, EventRecord* event, WindowRef) {
    VDialKz* dialog = FindDialog(reinterpret_cast<intptr_t>(record));
    if (!dialog) return 0;
    EngineBlock block = dialog->NewRequest();
    block.fParam1 = dialog->fReference;
    // The step reports form events through FormEventProc, so hooks can run inside the Send below.
    block.fParam2 = reinterpret_cast<intptr_t>(&VDialKz::FormEventProc);
    block.fParam3 = reinterpret_cast<intptr_t>(event);
    dialog->EndVariableUpdate();
    dialog->Send(-kDialEventStep, block);
    if (block.fLongint == 0) return 0;
    // Starts at 1 for the ObjectHit and end hooks below; if either clears it, the dialog closes at
    // the end.
    dialog->fContinue = 1;
    VStr<255> name;
    ReadName(block, name);
    const int16_t page = dialog->GetCurrentPage();
    // A hit needs fShort as well as a usable name, whereas DoModal looks at the name alone.
    if (block.fShort && IsHitName(name)) {
        dialog->ObjectHit(name, page);
        dialog->EndVariableUpdate();
    }
    if (dialog->fContinue && block.fOneToMany)
        dialog->RunEndHooks(name, page, block.fManyToOne != 0);
    // Must be the last use of the dialog, since CloseModeless deletes it. Closed gets 0 from here
    // for an accepted end as well as a cancelled one. A persistent dialog is left open.
    if (!dialog->fContinue && !dialog->IsPersistent()) dialog->CloseModeless(0);
    return 1;
}

void VDialKz::CallArea(int32_t* reference, const uint8_t* name, const PA_Rect* rect,
                       PA_Event* event) {
    const int16_t what = event ? event->fWhat : 0;
    VDialKzArea* area = nullptr;
    if (what == kAreaInitEvent || what == kAreaAdvancedInitEvent) {
        VStr<255> text;
        if (name) ReadPString(name, 32, text);
        area = CreateArea(text, event);
        if (area) {
            // The object joins the list and its number goes into the host's slot before the init
            // event is passed on. Later events bring back that number and are accepted only if the
            // list still holds the object.
            fAreas.Add(area);
            if (reference) *reference = static_cast<int32_t>(ToRef32(area));
        }
    } else if (reference) {
        // Only an object this dialog made for one of its areas is called.
        auto* kept = static_cast<VObject*>(FromRef32(static_cast<uint32_t>(*reference)));
        if (kept && fAreas.FindPos(kept) > 0) area = static_cast<VDialKzArea*>(kept);
    }
    if (!area) return;
    // The deinit event is delivered before the object leaves the list, so it can still clean up.
    area->AreaEvent(reference, name, rect, event);
    if (what == kAreaDeinitEvent) {
        const int32_t position = fAreas.FindPos(area);
        if (position > 0) fAreas.DeleteItem(position, false);
        if (reference) *reference = 0;
    }
}

// No dialog is passed in, so it has to be found. For an init event the slot has no object yet, and
// the window of the current port leads to the dialog. For other events the object in the slot
// does.
void VDialKz::AreaProc(int32_t* reference, const uint8_t* name, const PA_Rect* rect,
                       PA_Event* event) {
    if (!gDialogList || !event) return;
    const int16_t what = event->fWhat;
    VDialKz* dialog = nullptr;
    if (what == kAreaInitEvent || what == kAreaAdvancedInitEvent) {
        GrafPtr port = nullptr;
        GetPort(&port);
        WindowRef window = port ? GetWindowFromPort(reinterpret_cast<CGrafPtr>(port)) : nullptr;
        if (!window) return;
        EngineBlock block;
        std::memset(&block, 0, sizeof block);
        block.fParam2 = reinterpret_cast<intptr_t>(window);
        SendEngineRequest(-kDialFromWindow, block);
        dialog = FindDialog(block.fParam1);
    } else if (reference) {
        // The dialog whose area list holds the object in the slot.
        auto* kept = static_cast<VObject*>(FromRef32(static_cast<uint32_t>(*reference)));
        const int32_t count = gDialogList->GetCount();
        // An empty slot ends the search at once and the event is dropped.
        for (int32_t i = 1; i <= count && kept; ++i) {
            auto* candidate = dynamic_cast<VDialKz*>(gDialogList->GetItem(i));
            if (candidate && candidate->fAreas.FindPos(kept) > 0) {
                dialog = candidate;
                break;
            }
        }
    }
    if (!dialog) return;
    VMacResFile* resources = gEngine ? gEngine->GetApplicationResFile() : nullptr;
    // The application's resource file is current while the area runs, and EndUse puts the previous
    // one back. The pointer is kept in a local so that both calls go to the same object.
    if (resources) resources->BeginUse();
    dialog->CallArea(reference, name, rect, event);
    if (resources) resources->EndUse();
}
