// The dialog selectors: dialogs on host forms, their variables, objects and arrays, served
// through the dialog service that the dialog engine installs (PluginDialogServices.h), and the
// few window and event services beside them (alerts, the event wait, a plain window).
//
// Each handler moves the block's fields into one call of the service and the answers back; the
// service reports its own errors. Without a service every dialog selector answers fError -1.
// Code addresses a plug-in hands over are called only when tagged 'MACH'; no glue is ever made.
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QuickDraw.h>

#include <algorithm>
#include <cstring>

#include "commands/AlertDialogs.h"
#include "dbfiles/DatabaseOpenState.h"
#include "pluginhost/DialogSelectorHandlers.h"
#include "pluginhost/PluginAreaCalls.h"
#include "pluginhost/PluginDialogServices.h"
#include "pluginhost/SelectorHandlers.h"
#include "pluginhost/VariableConversion.h"
#include "shell/processes/ProcessEvents.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/windows/MessageAlerts.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/core/ServiceSlot.h"

namespace {

// The marker of 201 that makes fOneToMany the don't-show flag.
constexpr int32_t kDontShowMarker = 0x36353635; // '6565'
// The marker of 221 that makes fHandle the area's private data.
constexpr intptr_t kAreaDataMarker = 6642;
// The marker of 224 and 225 for the virtual structure's numbering.
constexpr intptr_t kVirtualNumbering = 911;
// The resource kinds of 223.
constexpr intptr_t kMenuKind = 0x4D454E55;       // 'MENU'
constexpr intptr_t kStringListKind = 0x53545223; // 'STR#'
constexpr intptr_t kTextListKind = 0x54585423;   // 'TXT#'
// The bound kinds of 252 and 253.
constexpr intptr_t kBoundReal = 1;
// SetBound forwards the four kinds listed here and ignores other values, so a new kind needs both
// a constant and a case label there.
constexpr intptr_t kBoundDate = 4;
constexpr intptr_t kBoundNone = 5;
constexpr intptr_t kBoundTime = 11;
// The null event and the idle event it becomes.
constexpr uint16_t kIdleEvent = 18;
// The longest name the block's fString holds, and the longest element string of 218.
constexpr uint8_t kNameMax = sizeof(EngineBlock::fString) - 1;
// GetArrayStringOp applies this cap through PutString. GetStringOp uses the default of 255, so a
// scalar string can come back longer than an array element.
constexpr uint8_t kElementStringMax = 80;
// The most ids 247 reads from a buffer that is no block of the memory manager.
constexpr intptr_t kMostPictureIds = 32767;

// The single slot behind all the dialog handlers: SetPluginDialogServices fills it and
// PluginDialogServices reads it.
ServiceSlot<IPluginDialogServices> gServices;

// The service, or null (with fError -1) when no dialog engine serves the selectors.
IPluginDialogServices* Service(EngineBlock& block) {
    // The slot answers with a reference, so a missing engine cannot show as null. Available()
    // tells instead, and the base class answers false: a service that does not override it is
    // refused here even though it is installed.
    IPluginDialogServices& services = PluginDialogServices();
    if (!services.Available()) {
        // The handlers write fError only when a call is refused. None of them sets it back to 0 on
        // success, so a value that was there before the call stays.
        block.fError = eER_CallNotImplemented;
        return nullptr;
    }
    return &services;
}

// The zero-terminated fString (at most 81 characters) as a length-byte name.
struct BlockName {
    // One length byte and at most 255 characters, the most that byte can count. No zero is added
    // at the end, and the bytes past the length are not set.
    uint8_t text[256];
    explicit BlockName(const uint8_t* zeroTerminated, size_t capacity) {
        // The search stops at capacity, so a field without a zero is taken whole and nothing past
        // it is read. For 'A', 'B', 0 the end is 2 bytes in and text becomes 2, 'A', 'B'.
        const auto* end = static_cast<const uint8_t*>(std::memchr(zeroTerminated, 0, capacity));
        const size_t length = end ? size_t(end - zeroTerminated) : capacity;
        // The length is cut to 255 before it becomes a byte: 256 cast directly would wrap to 0 and
        // lose the whole name.
        text[0] = uint8_t(std::min<size_t>(length, 255));
        std::memcpy(text + 1, zeroTerminated, text[0]);
    }
    // Lets a temporary go straight into a service call. The pointer lives only until the end of
    // that statement, so a service that keeps a name must copy its characters.
    operator const uint8_t*() const { return text; }
};

BlockName NameOf(const EngineBlock& block) {
    // The capacity is one less than the field, so even a fString with no zero in it gives at most
    // kNameMax characters.
    return BlockName(block.fString, kNameMax);
}

// A length-byte string into fString, zero-terminated, at most 81 characters.
void PutName(EngineBlock& block, const uint8_t* name) {
    // The cut leaves the last byte of the field free for the zero written below. A longer name is
    // shortened without an error.
    const uint8_t length = std::min<uint8_t>(name[0], kNameMax);
    std::memcpy(block.fString, name + 1, length);
    block.fString[length] = 0;
}

// A length-byte string into fName, at most `most` characters.
void PutString(EngineBlock& block, const uint8_t* text, uint8_t most = 255) {
    // A text of 100 characters with a limit of 80 gives a length byte of 80 and 80 characters.
    // Bytes of fName beyond the new length keep their old contents, so readers must go by the
    // length byte.
    const uint8_t length = std::min(text[0], most);
    block.fName[0] = length;
    std::memcpy(block.fName + 1, text + 1, length);
}

// fName, its length byte held to the field.
const uint8_t* StringOf(const EngineBlock& block) {
    // Points into the block itself and copies nothing, so it changes when fName does. It suits the
    // handlers that read fName as a length-byte string; OpenDialogOp finds a zero-terminated one
    // there and uses BlockName instead.
    return block.fName;
}

bool LowByte(intptr_t value) {
    // Only the lowest 8 bits count as the flag: 0x101 is true and 0x100 is false. AllowResize and
    // CancelValidateOp test the whole parameter instead.
    return (value & 0xFF) != 0;
}

// A handle the block carries: a live one, or none. `given` tells a forged one from null.
Handle HandleOf(const EngineBlock& block, bool* given = nullptr) {
    // Three outcomes follow for the caller: a live handle is returned with given true, a null
    // field gives null with given false, and an address that is no live handle gives null with
    // given true. The setters accept the first two and skip the third.
    if (given) *given = block.fHandle != nullptr;
    return LiveHandleOf(block.fHandle);
}

// The bytes at an address a plug-in gave, when it is a live handle (its contents) or a live
// fixed block of the memory manager, with their size; null for any other address.
const void* ManagedBytes(const void* address, Size* size) {
    *size = 0;
    // Size is already 0 here, so each null answer comes with a size of 0 and callers need not test
    // the two apart.
    if (!address) return nullptr;
    // The handle test comes first, because a handle must be followed to its contents; only an
    // address that is no live handle is tried as a fixed block.
    if (Handle h = LiveHandleOf(reinterpret_cast<PA_Handle>(const_cast<void*>(address)))) {
        // A live handle may have no contents, as after it was emptied. Its master pointer is then
        // null and there are no bytes to give.
        if (!*h) return nullptr;
        *size = GetHandleSize(h);
        // This is where the contents are now. Moving, resizing or disposing the handle makes the
        // pointer stale, so the callers use it within a single handler and do not store it.
        return *h;
    }
    Ptr p = reinterpret_cast<Ptr>(const_cast<void*>(address));
    // GetPtrSize reports a bad address through MemError, which must be read before another memory
    // manager call replaces it. The size alone would not do, since 0 can also be the size of a
    // real block.
    const Size blockSize = GetPtrSize(p);
    if (MemError() != noErr) return nullptr;
    *size = blockSize;
    return p;
}

// For addresses that travel in the integer fields fParam1 to fParam4; those in fHandle reach the
// pointer form above.
const void* ManagedBytes(intptr_t address, Size* size) {
    return ManagedBytes(reinterpret_cast<const void*>(address), size);
}

Rect ToRect(const PA_Rect& r) {
    // The initialiser goes by position, and the order is top, left, bottom, right. Swapping two
    // members here or in ToPARect would compile and turn rectangles around.
    return Rect{r.fTop, r.fLeft, r.fBottom, r.fRight};
}

PA_Rect ToPARect(const Rect& r) {
    return PA_Rect{r.top, r.left, r.bottom, r.right};
}

bool IsMachTag(intptr_t tag) {
    // Only the low 32 bits are compared, so whatever the upper half of a 64-bit parameter holds
    // does not spoil a correct tag.
    return uint32_t(tag) == kPA_MachCodeTag;
}

void NewArray(EngineBlock& block, PluginDialogArrayKind kind) {
    // The seven NewArray handlers differ only in the kind they pass, so the block layout for
    // making an array, dialog in fParam1 and name in fString, is settled here.
    if (auto* s = Service(block)) s->NewArray(block.fParam1, NameOf(block), kind);
}

int16_t ElementOf(const EngineBlock& block) {
    // Element numbers reach the service as 16 bits, so 65537 would arrive as 1. The searches and
    // DeleteArrayElementsOp pass fParam2 as 32 bits and do not use this helper.
    return int16_t(block.fParam2);
}

} // namespace

namespace dialogsel {

// ---- dialogs ----

void NewDialogOp(EngineBlock& block) {
    // The new reference lands in fParam1, where CloseDialogOp, GotoPageOp and the variable
    // handlers look for it, so the block can go straight on to them. NewSharedDialogOp differs
    // only in the flag.
    if (auto* s = Service(block)) block.fParam1 = s->NewDialog(true);
}

void NewSharedDialogOp(EngineBlock& block) {
    if (auto* s = Service(block)) block.fParam1 = s->NewDialog(false);
}

void CloseDialogOp(EngineBlock& block) {
    // fParam1 is not cleared, so after the close it still holds the old reference and the caller
    // must stop using it.
    if (auto* s = Service(block)) s->CloseDialog(block.fParam1);
}

void SaveAndCloseWindowOp(EngineBlock& block) {
    if (auto* s = Service(block)) s->SaveAndCloseWindow(block.fParam1);
}

void CloseWindowOp(EngineBlock& block) {
    if (auto* s = Service(block)) s->CloseWindow(block.fParam1);
}

void HandleEventEndedOp(EngineBlock& block) {
    auto* s = Service(block);
    if (!s) return;
    auto* given = reinterpret_cast<EventRecord*>(block.fParam3);
    // Without an event the handler leaves fOneToMany and fManyToOne as they came in, so the caller
    // cannot take them for an answer.
    if (!given) return;
    // The copy lets the next step change the event kind without the caller seeing its null event
    // turned into another.
    EventRecord event = *given;
    // Only this handler turns a null event into the idle event. HandleEventOp passes a null event
    // on unchanged.
    if (event.what == nullEvent) event.what = EventKind(kIdleEvent);
    bool ended = false;
    const bool taken = s->HandleEventEnded(
        block.fParam1, &event, reinterpret_cast<PluginDialogEventProc>(block.fParam2), &ended);
    // Here fOneToMany means taken and fManyToOne means ended. In HandleEventOp fOneToMany means
    // ended and fManyToOne cancelled, so code that reads the answers must know which of the two
    // was called.
    block.fOneToMany = taken ? 1 : 0;
    block.fManyToOne = ended ? 1 : 0;
}

void RestoreVariablesOp(EngineBlock& block) {
    if (auto* s = Service(block)) s->RestoreVariables(block.fParam1, block.fParam2);
}

void BeginUpdateVariablesOp(EngineBlock& block) {
    if (auto* s = Service(block)) s->BeginUpdateVariables(block.fParam1);
}

void EndUpdateVariablesOp(EngineBlock& block) {
    if (auto* s = Service(block)) s->EndUpdateVariables(block.fParam1);
}

void GotoPageOp(EngineBlock& block) {
    if (auto* s = Service(block)) s->GotoPage(block.fParam1, int16_t(block.fParam2));
}

void GetCurrentPageOp(EngineBlock& block) {
    if (auto* s = Service(block)) block.fParam2 = s->GetCurrentPage(block.fParam1);
}

void SetUserDataOp(EngineBlock& block) {
    // The value is held to 32 bits, so a 64-bit pointer stored here would not come back whole from
    // GetUserDataOp. An index or a small key fits.
    if (auto* s = Service(block)) s->SetUserData(block.fParam1, int32_t(block.fParam2));
}

void GetUserDataOp(EngineBlock& block) {
    if (auto* s = Service(block)) block.fParam2 = s->GetUserData(block.fParam1);
}

void DialogOfWindowOp(EngineBlock& block) {
    // Input is in fParam2 and the answer in fParam1, the reverse of most questions about a dialog,
    // which start from fParam1.
    if (auto* s = Service(block)) block.fParam1 = s->DialogOfWindow(block.fParam2);
}

void WindowOfDialogOp(EngineBlock& block) {
    if (auto* s = Service(block)) block.fParam2 = s->WindowOfDialog(block.fParam1);
}

static void AllowResize(EngineBlock& block, bool horizontal) {
    auto* s = Service(block);
    // A zero dialog reference makes the call do nothing. The service is still asked for first, so
    // a missing engine sets fError even then.
    if (s && block.fParam1) s->AllowResize(block.fParam1, horizontal, block.fParam2 != 0);
}

void AllowXResizeOp(EngineBlock& block) {
    AllowResize(block, true);
}

void AllowYResizeOp(EngineBlock& block) {
    AllowResize(block, false);
}

void GetLastObjectOp(EngineBlock& block) {
    auto* s = Service(block);
    if (!s) return;
    // Zeroed first, so a service that writes nothing leaves a length byte of 0 and the caller gets
    // an empty string, not leftover stack bytes.
    uint8_t name[256] = {};
    s->GetLastObject(block.fParam1, name);
    PutString(block, name);
}

void SetTimerOp(EngineBlock& block) {
    if (auto* s = Service(block))
        s->SetTimer(block.fParam1, int32_t(block.fParam2), int32_t(block.fParam3));
}

// The dialog travels in fHandle, the cancel flag in fParam1.
void CancelValidateOp(EngineBlock& block) {
    if (auto* s = Service(block))
        s->CancelValidate(reinterpret_cast<PluginDialogRef>(block.fHandle), block.fParam1 != 0);
}

void ActiveTextOp(EngineBlock& block) {
    if (auto* s = Service(block))
        block.fHandle = reinterpret_cast<PA_Handle>(s->ActiveText(block.fParam1));
}

void AboutOp(EngineBlock& block) {
    if (auto* s = Service(block)) s->ShowAbout();
}

// The message at fParam1: a length-byte string.
void AlertOp(EngineBlock& block) {
    // This address wins over the string field: fString is looked at only when fParam1 is null.
    const auto* message = reinterpret_cast<const uint8_t*>(block.fParam1);
    // A newer plug-in's message arrives zero-terminated in the string field, converted from its
    // UTF-16 text.
    Str255 converted;
    // An empty fString with a null fParam1 means there is no message at all, and the handler
    // returns without showing an alert.
    if (!message && block.fString[0] != 0) {
        const size_t length =
            strnlen(reinterpret_cast<const char*>(block.fString), sizeof block.fString - 1);
        // The bound above keeps the length below the size of fString, so it fits both the length
        // byte and the buffer. "Hi" becomes 2, 'H', 'i'.
        converted[0] = static_cast<uint8_t>(length);
        std::memcpy(converted + 1, block.fString, length);
        // The buffer is declared outside this block on purpose: message points into it and is
        // still used by the alert calls below.
        message = converted;
    }
    if (!message) return;
    // The ordinary alert needs both a current process and an open database. If either is missing,
    // as before a database is opened, the message goes to the system alert.
    if (!gCurrentProcessRecord || !OpenDatabase())
        SystemAlertMessage(message);
    else
        AlertMessage(message);
}

void ConfirmOp(EngineBlock& block) {
    const auto* message = reinterpret_cast<const uint8_t*>(block.fParam1);
    // The null test comes first, so a missing message shows no dialog and answers 0, the same
    // answer as a refusal.
    block.fParam2 = message && ConfirmMessage(nullptr, message) ? 1 : 0;
}

void RequestOp(EngineBlock& block) {
    // Cleared before the parameters are tested, so an early return reads as cancelled.
    block.fManyToOne = 0;
    const auto* message = reinterpret_cast<const uint8_t*>(block.fParam1);
    auto* value = reinterpret_cast<uint8_t*>(block.fParam2);
    // A message and a value buffer are required. The two titles are not tested and go on to the
    // dialog as given, null included.
    if (!message || !value) return;
    // The entry works on a copy of the value; the text entered (at most 80 characters) replaces it.
    Str255 text = {0};
    // The count is the length byte plus the characters, at most 256, which is exactly the size of
    // a Str255. A value of 3 characters copies 4 bytes.
    std::memcpy(text, value, size_t(value[0]) + 1);
    const bool accepted =
        RunRequestDialog(message, text, reinterpret_cast<const uint8_t*>(block.fParam3),
                         reinterpret_cast<const uint8_t*>(block.fParam4));
    // The text is written back after a cancel too, so the buffer must have room for the longest
    // entry and not just for the text it came with: 80 characters and the length byte make 81
    // bytes.
    std::memcpy(value, text, size_t(text[0]) + 1);
    block.fManyToOne = accepted ? 1 : 0;
}

// ---- 201 to 516: the handler routines ----

// The form name is zero-terminated in fName, the title in fString.
void OpenDialogOp(EngineBlock& block) {
    auto* s = Service(block);
    if (!s) return;
    // Here fName is read up to its zero, not by a length byte, so its first byte is already a
    // character of the name.
    const BlockName form(block.fName, sizeof block.fName);
    const BlockName title(block.fString, kNameMax);
    const auto* given = reinterpret_cast<const PA_Rect*>(block.fParam2);
    Rect rect{0, 0, 0, 0};
    // The rectangle is converted to a local, and the service gets its address only when the caller
    // gave one. A null there tells it that no rectangle was asked for, which four zeros could not.
    if (given) rect = ToRect(*given);
    // fOneToMany counts only beside the marker in fLongint. A caller that sets fOneToMany without
    // the marker still gets its dialog shown.
    const bool dontShow = block.fLongint == kDontShowMarker && block.fOneToMany != 0;
    block.fParam1 =
        s->OpenDialog(form, title, given ? &rect : nullptr, block.fShort, int16_t(block.fParam3),
                      block.fManyToOne != 0, block.fParam4, dontShow);
}

// A procedure tagged other than 'MACH' is not called: the step runs without it and the call
// answers fError -1. Without a procedure the process's current plug-in is 0 for the step.
void ModalStepOp(EngineBlock& block) {
    auto* s = Service(block);
    if (!s) return;
    auto proc = reinterpret_cast<PluginDialogEventProc>(block.fParam2);
    // The tag matters only when there is a procedure. A null fParam2 is a normal step without one,
    // whatever fParam3 holds, and does not set fError.
    const bool refused = proc && !IsMachTag(block.fParam3);
    if (refused) proc = nullptr;
    // This test follows the line that clears a refused procedure, so a refused one also runs its
    // step with current plug-in 0. The record is kept in a local so that the restore reaches the
    // same process even if gCurrentProcessRecord changes during the step.
    taskuser* const process = proc ? nullptr : gCurrentProcessRecord;
    const int16_t plugin = process ? process->currentPlugin : 0;
    if (process) process->currentPlugin = 0;
    // Zeroed, because the default ModalStep writes nothing into it. An untouched step then reads
    // as an empty name, not cancelled and not ended.
    PluginDialogStep step{};
    s->ModalStep(block.fParam1, proc, &step);
    // The number must be put back before the handler returns, or the process would go on with
    // plug-in 0 after the dialog step.
    if (process) process->currentPlugin = plugin;
    PutName(block, step.hitName);
    block.fManyToOne = step.cancelled ? 1 : 0;
    block.fOneToMany = step.ended ? 1 : 0;
    // Set last and beside the answers: the step did run, so a caller that sees the error still
    // finds its name and flags in the block.
    if (refused) block.fError = eER_CallNotImplemented;
}

void HandleEventOp(EngineBlock& block) {
    auto* s = Service(block);
    if (!s) return;
    auto* event = reinterpret_cast<EventRecord*>(block.fParam3);
    // A null event leaves the block untouched, so fLongint is no answer in that case.
    if (!event) return;
    PluginDialogStep step{};
    // The service gets the caller's own record, so a change it makes to the event is seen by the
    // plug-in after the call.
    const bool handled = s->HandleEvent(
        block.fParam1, event, reinterpret_cast<PluginDialogEventProc>(block.fParam2), &step);
    // Four flags share the block: fLongint for handled, fShort for hit, fOneToMany for ended and
    // fManyToOne for cancelled. The name goes into fString and replaces what the caller had there.
    block.fLongint = handled ? 1 : 0;
    block.fShort = step.hit ? 1 : 0;
    PutName(block, step.hitName);
    block.fOneToMany = step.ended ? 1 : 0;
    block.fManyToOne = step.cancelled ? 1 : 0;
}

void InstallModelessOp(EngineBlock& block) {
    if (auto* s = Service(block))
        s->InstallModeless(block.fParam1, reinterpret_cast<PluginDialogWindowProc>(block.fParam2),
                           int32_t(block.fParam3), block.fParam4);
}

void CloseModelessOp(EngineBlock& block) {
    if (auto* s = Service(block)) s->CloseModeless(block.fParam1);
}

void SaveVariablesOp(EngineBlock& block) {
    // The reference to the saved state goes to fParam2 and fParam1 keeps the dialog, which is the
    // layout RestoreVariablesOp expects.
    if (auto* s = Service(block)) block.fParam2 = s->SaveVariables(block.fParam1);
}

// The procedure is in fParam4 (pointer-wide: a code address does not fit fLongint) and must be
// tagged 'MACH' in fParam3; with any other tag nothing is registered and the call answers
// fError -1. The private data is fHandle when fParam2 is 6642.
void SetAreaHandlerOp(EngineBlock& block) {
    auto* s = Service(block);
    if (!s) return;
    // Tested before anything else is read, so a refused call changes nothing in the dialog and
    // only sets fError.
    if (!IsMachTag(block.fParam3)) {
        block.fError = eER_CallNotImplemented;
        return;
    }
    // Without the marker the handler gets null data even if fHandle is set. With it, fHandle is
    // passed as a plain address and is not looked up as a handle.
    void* data = block.fParam2 == kAreaDataMarker ? static_cast<void*>(block.fHandle) : nullptr;
    s->SetAreaHandler(block.fParam1, NameOf(block), reinterpret_cast<void*>(block.fParam4), data);
}

void GetVariableRectOp(EngineBlock& block) {
    auto* s = Service(block);
    if (!s) return;
    auto* out = reinterpret_cast<PA_Rect*>(block.fParam2);
    // Kept in a local because both lookups use the same name and the pointer must stay good across
    // them.
    const BlockName name = NameOf(block);
    Rect rect{0, 0, 0, 0};
    s->FindVariableRect(block.fParam1, name, &rect);
    // EmptyRect is also true for a rectangle with no width or no height, so such a result from the
    // first lookup leads to the second as well.
    if (EmptyRect(&rect)) {
        // Clears what the first lookup may have left, such as a zero-width rectangle, so that if
        // the second one writes nothing the caller receives four zeros.
        rect = Rect{0, 0, 0, 0};
        s->GetVariableRect(block.fParam1, name, &rect);
    }
    // The lookups run even without an output address; only the result is dropped.
    if (out) *out = ToPARect(rect);
}

void SetArrayFromResourceOp(EngineBlock& block) {
    auto* s = Service(block);
    if (!s) return;
    PluginDialogArraySource source;
    // The whole parameter is compared with the resource kinds, and each case picks the source the
    // service understands.
    switch (block.fParam2) {
    case kMenuKind:
        source = PluginDialogArraySource::kMenu;
        break;
    case kStringListKind:
        source = PluginDialogArraySource::kStringList;
        break;
    case kTextListKind:
        source = PluginDialogArraySource::kTextList;
        break;
    // An unknown kind ends quietly, without an error and with the array unchanged. It also
    // guarantees that source has a value when the call below uses it.
    default:
        return;
    }
    s->SetArrayFromResource(block.fParam1, NameOf(block), source, int16_t(block.fParam3));
}

void RedrawExternalAreaOp(EngineBlock& block) {
    if (auto* s = Service(block)) s->RedrawExternalArea(block.fParam1, NameOf(block));
}

static void SetBound(EngineBlock& block, bool maximum) {
    auto* s = Service(block);
    if (!s) return;
    // The full width is compared before the kind is cut to a byte. Otherwise 257 would be cut to 1
    // and pass for kBoundReal.
    switch (block.fParam2) {
    case kBoundReal:
    case kBoundTime:
    case kBoundDate:
    case kBoundNone:
        // The real and the date are both passed whatever the kind, and the kind tells the service
        // which one to use. A caller need fill only the field that belongs to its kind.
        s->SetBound(block.fParam1, NameOf(block), maximum, uint8_t(block.fParam2), block.fReal,
                    block.fDate);
        break;
    default:
        break;
    }
}

void SetMinOp(EngineBlock& block) {
    SetBound(block, false);
}

void SetMaxOp(EngineBlock& block) {
    SetBound(block, true);
}

void GetLimitsOp(EngineBlock& block) {
    auto* s = Service(block);
    if (!s) return;
    PluginDialogLimits limits{};
    // The answer is read into a local first, because fParam1 is the question and also the place of
    // the first answer. A zero dialog skips the call.
    const bool got = block.fParam1 && s->GetLimits(block.fParam1, &limits);
    // A failed lookup may have filled part of the limits. Resetting them gives the caller a whole
    // default set and never a mixture.
    if (!got) limits = PluginDialogLimits{};
    block.fParam1 = limits.minWidth;
    block.fParam2 = limits.maxWidth;
    block.fParam3 = limits.minHeight;
    block.fParam4 = limits.maxHeight;
}

void SetWindowSizeOp(EngineBlock& block) {
    auto* s = Service(block);
    // Same rule as for resizing: a zero dialog reference is ignored after the service test.
    if (s && block.fParam1)
        s->SetWindowSize(block.fParam1, int32_t(block.fParam2), int32_t(block.fParam3));
}

void FindArrayLongOp(EngineBlock& block) {
    // The old fParam2 is read as an argument before the result replaces it. The long sought is in
    // fLongint; the other two searches take theirs from fReal and fName.
    if (auto* s = Service(block))
        block.fParam2 =
            s->FindArrayLong(block.fParam1, NameOf(block), int32_t(block.fParam2), block.fLongint);
}

void FindArrayRealOp(EngineBlock& block) {
    if (auto* s = Service(block))
        block.fParam2 =
            s->FindArrayReal(block.fParam1, NameOf(block), int32_t(block.fParam2), block.fReal);
}

void FindArrayStringOp(EngineBlock& block) {
    if (auto* s = Service(block))
        block.fParam2 = s->FindArrayString(block.fParam1, NameOf(block), int32_t(block.fParam2),
                                           StringOf(block));
}

void DispatchEventOp(EngineBlock& block) {
    auto* s = Service(block);
    if (!s) return;
    auto* event = reinterpret_cast<EventRecord*>(block.fHandle);
    // The event is in fHandle here, not in fParam3 as for HandleEventOp. Without one the service
    // is not called and the answer is 0.
    const bool handled = event && s->DispatchEvent(event, uint8_t(block.fParam1));
    block.fParam2 = handled ? 1 : 0;
}

// The process's event wait; an update event hands the window's pending region to the system
// before the caller sees the event.
// fHandle is the plug-in's PA_Event, read and written field by field: it is no EventRecord.
void WaitNextEventOp(EngineBlock& block) {
    auto* given = reinterpret_cast<PA_Event*>(block.fHandle);
    if (!given) return;
    PA_Event caller;
    // Copied byte by byte into a local, which asks nothing of the alignment of the plug-in's
    // address. The answer goes back the same way.
    std::memcpy(&caller, given, sizeof caller);
    EventRecord event{};
    // The caller's event is converted first, so the wait starts from its fields and not from an
    // empty record.
    FromAreaEvent(caller, &event);
    const int16_t result =
        WaitProcessEvent(uint16_t(block.fParam1), &event, int32_t(block.fParam2));
    // For an update event the message field holds the window, which is why it can be cast here.
    // For other kinds it means something else, so the test must stay.
    if (event.what == updateEvt) FlushPendingUpdate(reinterpret_cast<WindowRef>(event.message));
    const PA_Event answer = ToAreaEvent(event);
    std::memcpy(given, &answer, sizeof answer);
    // The result has a field of its own, so fParam1 and fParam2 keep their values and a plug-in
    // can call again in a loop with the same block.
    block.fParam4 = result;
}

// A plain colour window in front of all windows; its port becomes current.
void NewWindowOp(EngineBlock& block) {
    const auto* bounds = reinterpret_cast<const PA_Rect*>(block.fParam1);
    // Cleared before the bounds are tested, so a call without bounds answers no window and not the
    // old contents of fHandle.
    block.fHandle = nullptr;
    if (!bounds) return;
    const Rect rect = ToRect(*bounds);
    // The null storage lets the toolbox allocate the window record, and the -1 is its usual value
    // for a place in front of the others. The title is fName as a length-byte string, and the
    // window is visible at once.
    WindowRef window =
        NewCWindow(nullptr, &rect, block.fName, true, int16_t(block.fParam2),
                   reinterpret_cast<WindowRef>(-1), LowByte(block.fParam3), int32_t(block.fParam4));
    // Skipped when the window could not be made, so the current port stays and fHandle answers
    // null.
    if (window) SetPort(GetWindowPort(window));
    // The field carries a window reference here, not a memory handle, so it must not be passed to
    // a selector that expects text or a picture in fHandle.
    block.fHandle = reinterpret_cast<PA_Handle>(window);
}

// ---- objects ----

void SetEnableOp(EngineBlock& block) {
    // The state travels in fManyToOne, as it does for SetEnterableOp. The show and hide handlers
    // use the low byte of fParam2 instead.
    if (auto* s = Service(block)) s->SetEnable(block.fParam1, NameOf(block), block.fManyToOne);
}

void SetEnterableOp(EngineBlock& block) {
    if (auto* s = Service(block)) s->SetEnterable(block.fParam1, NameOf(block), block.fManyToOne);
}

void ShowHideVariableOp(EngineBlock& block) {
    if (auto* s = Service(block))
        s->ShowHideVariable(block.fParam1, NameOf(block), LowByte(block.fParam2));
}

void ShowHideObjectOp(EngineBlock& block) {
    if (auto* s = Service(block))
        s->ShowHideObject(block.fParam1, NameOf(block), LowByte(block.fParam2));
}

void SetObjectTitleOp(EngineBlock& block) {
    // Two strings are in play: the object's name zero-terminated in fString, and the title with a
    // length byte in fName. The entry filter and display format handlers follow the same split.
    if (auto* s = Service(block))
        s->SetObjectTitle(block.fParam1, NameOf(block), block.fManyToOne != 0, StringOf(block));
}

void UpdateObjectTitleOp(EngineBlock& block) {
    if (auto* s = Service(block)) s->UpdateObjectTitle(block.fParam1, NameOf(block));
}

void SetEntryFilterOp(EngineBlock& block) {
    if (auto* s = Service(block)) s->SetEntryFilter(block.fParam1, NameOf(block), StringOf(block));
}

void SetDisplayFormatOp(EngineBlock& block) {
    if (auto* s = Service(block))
        s->SetDisplayFormat(block.fParam1, NameOf(block), StringOf(block));
}

void SetVariableRectOp(EngineBlock& block) {
    auto* s = Service(block);
    const auto* given = reinterpret_cast<const PA_Rect*>(block.fParam2);
    // A missing rectangle means no call, so the variable stays where it is.
    if (s && given) s->SetVariableRect(block.fParam1, NameOf(block), ToRect(*given));
}

void GotoVariableOp(EngineBlock& block) {
    if (auto* s = Service(block)) s->GotoVariable(block.fParam1, NameOf(block));
}

void HighlightTextOp(EngineBlock& block) {
    if (auto* s = Service(block))
        s->HighlightText(block.fParam1, int32_t(block.fParam2), int32_t(block.fParam3));
}

void NameEqualsOp(EngineBlock& block) {
    // Compares the length-byte string in fName with the zero-terminated one in fString, brought to
    // the same form by NameOf. The comparison rule is the service's, and no dialog is involved.
    if (auto* s = Service(block))
        block.fManyToOne = s->NameEquals(StringOf(block), NameOf(block)) ? 1 : 0;
}

void IsEnabledOp(EngineBlock& block) {
    if (auto* s = Service(block))
        block.fManyToOne = s->IsEnabled(block.fParam1, NameOf(block)) ? 1 : 0;
}

void SetObjectPairOp(EngineBlock& block) {
    if (auto* s = Service(block))
        s->SetObjectPair(block.fParam1, NameOf(block), int16_t(block.fParam2),
                         int16_t(block.fParam3));
}

void Set3StatesCheckBoxOp(EngineBlock& block) {
    if (auto* s = Service(block))
        s->Set3StatesCheckBox(block.fParam1, NameOf(block), LowByte(block.fParam2));
}

// ---- scalar variables ----

// The PA_Variable at fHandle (a pointer to the caller's 260 bytes).
void GetVariableOp(EngineBlock& block) {
    auto* s = Service(block);
    auto* out = reinterpret_cast<PA_Variable*>(block.fHandle);
    if (!s || !out) return;
    // Starts out as an undefined value, so a service that reports success without writing anything
    // still gives a valid cell.
    ValueCell cell{};
    cell.fType = ValueKind::kUndefined;
    // On failure the cell is reset, since the service may have written part of it. The caller then
    // receives an undefined variable, not its old contents.
    if (!s->GetVariable(block.fParam1, NameOf(block), &cell)) {
        cell = ValueCell{};
        cell.fType = ValueKind::kUndefined;
    }
    PA_Variable variable{};
    // The conversion fills a local, and the caller's 260 bytes are replaced only when it succeeds.
    // After a failed conversion they are as they were.
    if (CellToVariable(cell, variable) == noErr) *out = variable;
}

void SetVariableOp(EngineBlock& block) {
    auto* s = Service(block);
    const auto* in = reinterpret_cast<const PA_Variable*>(block.fHandle);
    if (!s || !in) return;
    ValueCell cell{};
    // A variable that cannot be converted never reaches the service, so the old value remains.
    // Once SetVariable answers true, the elements in the cell belong to the variable and must not
    // be disposed here.
    if (VariableToCell(*in, cell) != noErr) return;
    // Elements a conversion made go with the cell when the variable does not take it.
    if (!s->SetVariable(block.fParam1, NameOf(block), cell, block.fClearOldVariable != 0))
        DisposeConvertedElements(cell);
}

void GetLongOp(EngineBlock& block) {
    if (auto* s = Service(block)) block.fLongint = s->GetLong(block.fParam1, NameOf(block));
}

void SetLongOp(EngineBlock& block) {
    if (auto* s = Service(block)) s->SetLong(block.fParam1, NameOf(block), block.fLongint);
}

void GetRealOp(EngineBlock& block) {
    if (auto* s = Service(block)) block.fReal = s->GetReal(block.fParam1, NameOf(block));
}

void SetRealOp(EngineBlock& block) {
    if (auto* s = Service(block)) s->SetReal(block.fParam1, NameOf(block), block.fReal);
}

void GetStringOp(EngineBlock& block) {
    auto* s = Service(block);
    if (!s) return;
    // Zeroed for the same reason as the name in GetLastObjectOp: a silent service gives an empty
    // string.
    uint8_t text[256] = {};
    s->GetString(block.fParam1, NameOf(block), text);
    PutString(block, text);
}

void SetStringOp(EngineBlock& block) {
    if (auto* s = Service(block)) s->SetString(block.fParam1, NameOf(block), StringOf(block));
}

void SetDateOp(EngineBlock& block) {
    if (auto* s = Service(block)) s->SetDate(block.fParam1, NameOf(block), block.fDate);
}

void GetDateOp(EngineBlock& block) {
    if (auto* s = Service(block)) block.fDate = s->GetDate(block.fParam1, NameOf(block));
}

void SetTimeOp(EngineBlock& block) {
    // A time is a long in fLongint for both the setter and the getter, while a date has fDate to
    // itself.
    if (auto* s = Service(block)) s->SetTime(block.fParam1, NameOf(block), block.fLongint);
}

void GetTimeOp(EngineBlock& block) {
    if (auto* s = Service(block)) block.fLongint = s->GetTime(block.fParam1, NameOf(block));
}

// The handle passes to the variable; a forged one is not taken. fHandle is cleared once the
// variable took it, so that the caller can tell a handle left to it.
void SetTextOp(EngineBlock& block) {
    auto* s = Service(block);
    bool given = false;
    Handle text = HandleOf(block, &given);
    // A null fHandle is passed on as no text, while an address that is no live handle is stopped
    // by the given flag. The service's answer decides ownership: on false the field stays set and
    // the caller keeps the handle.
    if (s && (text || !given) && s->SetText(block.fParam1, NameOf(block), text))
        block.fHandle = nullptr;
}

void GetTextOp(EngineBlock& block) {
    // The old value of fHandle is overwritten, so a caller that still owns a handle there must
    // keep its own copy before the call.
    if (auto* s = Service(block))
        block.fHandle = reinterpret_cast<PA_Handle>(s->GetText(block.fParam1, NameOf(block)));
}

void SetPictureHandleOp(EngineBlock& block) {
    auto* s = Service(block);
    bool given = false;
    Handle picture = HandleOf(block, &given);
    // fHandle is left as it was, whatever happens; unlike SetTextOp, this handler has no answer
    // from the service to report.
    if (s && (picture || !given)) s->SetPictureHandle(block.fParam1, NameOf(block), picture);
}

// ---- arrays and lists ----

void NewArrayStringOp(EngineBlock& block) {
    NewArray(block, PluginDialogArrayKind::kString);
}

void NewArrayTextOp(EngineBlock& block) {
    NewArray(block, PluginDialogArrayKind::kText);
}

void NewArrayLongOp(EngineBlock& block) {
    NewArray(block, PluginDialogArrayKind::kLong);
}

void NewArrayRealOp(EngineBlock& block) {
    NewArray(block, PluginDialogArrayKind::kReal);
}

void NewArrayPictureOp(EngineBlock& block) {
    NewArray(block, PluginDialogArrayKind::kPicture);
}

void NewArrayDateOp(EngineBlock& block) {
    NewArray(block, PluginDialogArrayKind::kDate);
}

void NewArrayBooleanOp(EngineBlock& block) {
    NewArray(block, PluginDialogArrayKind::kBoolean);
}

void SetArrayStringOp(EngineBlock& block) {
    // The element number is in fParam2 and the text in fName, which leaves fString for the array's
    // name.
    if (auto* s = Service(block))
        s->SetArrayString(block.fParam1, NameOf(block), ElementOf(block), StringOf(block));
}

void SetArrayTextOp(EngineBlock& block) {
    auto* s = Service(block);
    bool given = false;
    Handle text = HandleOf(block, &given);
    // The same three-way test as for a scalar text: live and null are passed on, any other address
    // is dropped without changing the element.
    if (s && (text || !given))
        s->SetArrayText(block.fParam1, NameOf(block), ElementOf(block), text);
}

void SetArrayLongOp(EngineBlock& block) {
    if (auto* s = Service(block))
        s->SetArrayLong(block.fParam1, NameOf(block), ElementOf(block), int32_t(block.fParam3));
}

void SetArrayRealOp(EngineBlock& block) {
    if (auto* s = Service(block))
        s->SetArrayReal(block.fParam1, NameOf(block), ElementOf(block), block.fReal);
}

void SetArrayPictureOp(EngineBlock& block) {
    auto* s = Service(block);
    bool given = false;
    Handle picture = HandleOf(block, &given);
    if (s && (picture || !given))
        s->SetArrayPicture(block.fParam1, NameOf(block), ElementOf(block), picture);
}

// fHandle: fParam2 16-bit ids, in a handle or a block of the memory manager, held to its size;
// any other address is not read.
void SetArrayPictureFromResourcesOp(EngineBlock& block) {
    auto* s = Service(block);
    Size size = 0;
    // fHandle may be a real handle or a fixed block, and ManagedBytes finds out which. The size it
    // gives is in bytes and has to be turned into a number of ids below.
    const auto* ids = static_cast<const int16_t*>(ManagedBytes(block.fHandle, &size));
    if (!s || !ids || block.fParam2 <= 0) return;
    // The smallest of the three wins. If fParam2 says 10 but the block has 13 bytes, 13 / 2 leaves
    // 6 whole ids and the odd byte is ignored, so 6 are read.
    const intptr_t count =
        std::min<intptr_t>({block.fParam2, kMostPictureIds, size / Size(sizeof(int16_t))});
    // A block of 0 or 1 bytes holds no whole id, and the array is then left alone.
    if (count > 0)
        s->SetArrayPictureFromResources(block.fParam1, NameOf(block), ids, int32_t(count));
}

void SetArrayDateOp(EngineBlock& block) {
    if (auto* s = Service(block))
        s->SetArrayDate(block.fParam1, NameOf(block), ElementOf(block), block.fDate);
}

void SetArrayBooleanOp(EngineBlock& block) {
    // The new value travels in fClearOldVariable, which clears nothing here. GetArrayBooleanOp
    // answers in fParam3, so a value read cannot be written back without moving it.
    if (auto* s = Service(block))
        s->SetArrayBoolean(block.fParam1, NameOf(block), ElementOf(block),
                           block.fClearOldVariable != 0);
}

void GetArrayStringOp(EngineBlock& block) {
    auto* s = Service(block);
    if (!s) return;
    uint8_t text[256] = {};
    s->GetArrayString(block.fParam1, NameOf(block), ElementOf(block), text);
    // An element of 200 characters comes back as its first 80, with a length byte of 80.
    PutString(block, text, kElementStringMax);
}

void GetArrayTextOp(EngineBlock& block) {
    auto* s = Service(block);
    Handle into = HandleOf(block);
    // The text goes into the handle the caller already owns, so a live one is required. Null and
    // forged addresses are treated alike, and the call does nothing for both.
    if (s && into) s->GetArrayText(block.fParam1, NameOf(block), ElementOf(block), into);
}

void GetArrayLongOp(EngineBlock& block) {
    if (auto* s = Service(block))
        block.fParam3 = s->GetArrayLong(block.fParam1, NameOf(block), ElementOf(block));
}

void GetArrayRealOp(EngineBlock& block) {
    if (auto* s = Service(block))
        block.fReal = s->GetArrayReal(block.fParam1, NameOf(block), ElementOf(block));
}

void GetArrayBooleanOp(EngineBlock& block) {
    if (auto* s = Service(block))
        block.fParam3 = s->GetArrayBoolean(block.fParam1, NameOf(block), ElementOf(block)) ? 1 : 0;
}

void GetArraySizeOp(EngineBlock& block) {
    if (auto* s = Service(block)) block.fParam2 = s->GetArraySize(block.fParam1, NameOf(block));
}

void DeleteArrayElementsOp(EngineBlock& block) {
    // Both numbers are passed as 32 bits and without a range test, so out-of-range values are for
    // the service to handle.
    if (auto* s = Service(block))
        s->DeleteArrayElements(block.fParam1, NameOf(block), int32_t(block.fParam2),
                               int32_t(block.fParam3));
}

void SetArrayFromTableListOp(EngineBlock& block) {
    // Only the exact marker value in fParam4 selects the virtual numbering. Other values, 1
    // included, mean the ordinary one.
    if (auto* s = Service(block))
        s->SetArrayFromTableList(block.fParam1, NameOf(block), block.fParam4 == kVirtualNumbering);
}

// fParam2: the field type codes to keep, a zero-terminated string in a handle or a block of the
// memory manager (held to its size), or null for every type; any other address is not read.
void SetArrayFromFieldListOp(EngineBlock& block) {
    auto* s = Service(block);
    if (!s) return;
    Size size = 0;
    // Null comes back for a zero fParam2, but also for an address that is not the memory
    // manager's. Both take the else branch and keep every field type.
    const auto* filter = static_cast<const uint8_t*>(ManagedBytes(block.fParam2, &size));
    if (filter) {
        // The size bounds the search for the zero, so codes that fill their block to the end need
        // none. A filter that starts with a zero gives an empty code list, which is not the same
        // as passing null.
        const BlockName codes(filter, size_t(std::min<Size>(size, 255)));
        s->SetArrayFromFieldList(block.fParam1, NameOf(block), block.fTable,
                                 block.fParam4 == kVirtualNumbering, codes);
    } else {
        s->SetArrayFromFieldList(block.fParam1, NameOf(block), block.fTable,
                                 block.fParam4 == kVirtualNumbering, nullptr);
    }
}

void SetArrayFromTextOp(EngineBlock& block) {
    auto* s = Service(block);
    Handle text = HandleOf(block);
    // There is nothing to split without a live handle, so null is refused here, where SetTextOp
    // would accept it.
    if (s && text) s->SetArrayFromText(block.fParam1, NameOf(block), text, int32_t(block.fParam2));
}

void DisposeHListOp(EngineBlock& block) {
    if (auto* s = Service(block)) s->DisposeHList(block.fParam1, NameOf(block));
}

// The rows (517) and the current row (528) of the list the variable holds; 0 for no list.
void HListRowCountOp(EngineBlock& block) {
    auto* s = Service(block);
    if (!s) return;
    int32_t rows = 0, current = 0;
    // The service reports both numbers at once, and this handler keeps the rows while
    // HListCurrentRowOp keeps the other. The 0 comes from the false answer, so a number written
    // before a failure is not passed on.
    block.fParam2 = s->GetHListRows(block.fParam1, NameOf(block), &rows, &current) ? rows : 0;
}

void HListCurrentRowOp(EngineBlock& block) {
    auto* s = Service(block);
    if (!s) return;
    int32_t rows = 0, current = 0;
    block.fParam2 = s->GetHListRows(block.fParam1, NameOf(block), &rows, &current) ? current : 0;
}

void SetHListCurrentRowOp(EngineBlock& block) {
    const intptr_t row = block.fParam2;
    // The row is clamped before it is cut to 32 bits: 4294967299 would otherwise become 3 and
    // select a real row, but it arrives as 2147483647. Any value below -1, such as -5, arrives as
    // -1.
    if (auto* s = Service(block))
        s->SetHListCurrentRow(block.fParam1, NameOf(block),
                              static_cast<int32_t>(std::clamp<intptr_t>(row, -1, INT32_MAX)));
}

} // namespace dialogsel

// ---- the default service: nothing served ----

bool IPluginDialogServices::Available() {
    // This false makes Service() refuse, so the handlers do not reach the answers below unless a
    // derived service says it is available. What such a service leaves out then falls back to
    // these: no effect, and 0, null, false or -1 as the result.
    return false;
}
PluginDialogRef IPluginDialogServices::NewDialog(bool) {
    return 0;
}
PluginDialogRef IPluginDialogServices::OpenDialog(const uint8_t*, const uint8_t*, const Rect*,
                                                  int16_t, int16_t, bool, PluginDialogRef, bool) {
    return 0;
}
// Leaves the step untouched, so a caller must zero it beforehand, as ModalStepOp does.
void IPluginDialogServices::ModalStep(PluginDialogRef, PluginDialogEventProc, PluginDialogStep*) {}
bool IPluginDialogServices::HandleEvent(PluginDialogRef, EventRecord*, PluginDialogEventProc,
                                        PluginDialogStep*) {
    return false;
}
// The ended flag is not written either. HandleEventEndedOp sets its own to false before the call.
bool IPluginDialogServices::HandleEventEnded(PluginDialogRef, EventRecord*, PluginDialogEventProc,
                                             bool*) {
    return false;
}
void IPluginDialogServices::CloseDialog(PluginDialogRef) {}
void IPluginDialogServices::SaveAndCloseWindow(PluginDialogRef) {}
void IPluginDialogServices::CloseWindow(PluginDialogRef) {}
void IPluginDialogServices::InstallModeless(PluginDialogRef, PluginDialogWindowProc, int32_t,
                                            intptr_t) {}
void IPluginDialogServices::CloseModeless(PluginDialogRef) {}
bool IPluginDialogServices::DispatchEvent(EventRecord*, uint8_t) {
    return false;
}
PluginDialogRef IPluginDialogServices::SuspendDialogVariables() {
    return 0;
}
void IPluginDialogServices::ResumeDialogVariables(PluginDialogRef) {}
PluginDialogRef IPluginDialogServices::SaveVariables(PluginDialogRef) {
    return 0;
}
void IPluginDialogServices::RestoreVariables(PluginDialogRef, PluginDialogRef) {}
void IPluginDialogServices::BeginUpdateVariables(PluginDialogRef) {}
void IPluginDialogServices::EndUpdateVariables(PluginDialogRef) {}
void IPluginDialogServices::GotoPage(PluginDialogRef, int16_t) {}
int16_t IPluginDialogServices::GetCurrentPage(PluginDialogRef) {
    return 0;
}
void IPluginDialogServices::SetUserData(PluginDialogRef, int32_t) {}
int32_t IPluginDialogServices::GetUserData(PluginDialogRef) {
    return 0;
}
PluginDialogRef IPluginDialogServices::DialogOfWindow(PluginDialogRef) {
    return 0;
}
PluginDialogRef IPluginDialogServices::WindowOfDialog(PluginDialogRef) {
    return 0;
}
void IPluginDialogServices::AllowResize(PluginDialogRef, bool, bool) {}
// Writes an empty length-byte string, so the caller's buffer is valid even if it was not cleared.
// The string getters below do the same, and all accept a null buffer.
void IPluginDialogServices::GetLastObject(PluginDialogRef, uint8_t* name) {
    if (name) name[0] = 0;
}
void IPluginDialogServices::SetTimer(PluginDialogRef, int32_t, int32_t) {}
void IPluginDialogServices::CancelValidate(PluginDialogRef, bool) {}
Handle IPluginDialogServices::ActiveText(PluginDialogRef) {
    return nullptr;
}
// False leaves the limits as they were; the caller has to supply its own defaults, as GetLimitsOp
// does.
bool IPluginDialogServices::GetLimits(PluginDialogRef, PluginDialogLimits*) {
    return false;
}
void IPluginDialogServices::SetWindowSize(PluginDialogRef, int32_t, int32_t) {}
void IPluginDialogServices::ShowAbout() {}
void IPluginDialogServices::SetEnable(PluginDialogRef, const uint8_t*, bool) {}
bool IPluginDialogServices::IsEnabled(PluginDialogRef, const uint8_t*) {
    return false;
}
void IPluginDialogServices::SetEnterable(PluginDialogRef, const uint8_t*, bool) {}
void IPluginDialogServices::ShowHideVariable(PluginDialogRef, const uint8_t*, bool) {}
void IPluginDialogServices::ShowHideObject(PluginDialogRef, const uint8_t*, bool) {}
void IPluginDialogServices::SetObjectTitle(PluginDialogRef, const uint8_t*, bool, const uint8_t*) {}
void IPluginDialogServices::UpdateObjectTitle(PluginDialogRef, const uint8_t*) {}
void IPluginDialogServices::SetEntryFilter(PluginDialogRef, const uint8_t*, const uint8_t*) {}
void IPluginDialogServices::SetDisplayFormat(PluginDialogRef, const uint8_t*, const uint8_t*) {}
void IPluginDialogServices::SetVariableRect(PluginDialogRef, const uint8_t*, const Rect&) {}
// Neither rectangle lookup writes its output, which is why GetVariableRectOp sets the rectangle to
// zeros before each of them.
void IPluginDialogServices::FindVariableRect(PluginDialogRef, const uint8_t*, Rect*) {}
void IPluginDialogServices::GetVariableRect(PluginDialogRef, const uint8_t*, Rect*) {}
void IPluginDialogServices::RedrawExternalArea(PluginDialogRef, const uint8_t*) {}
void IPluginDialogServices::GotoVariable(PluginDialogRef, const uint8_t*) {}
void IPluginDialogServices::HighlightText(PluginDialogRef, int32_t, int32_t) {}
void IPluginDialogServices::Set3StatesCheckBox(PluginDialogRef, const uint8_t*, bool) {}
void IPluginDialogServices::SetObjectPair(PluginDialogRef, const uint8_t*, int16_t, int16_t) {}
void IPluginDialogServices::SetBound(PluginDialogRef, const uint8_t*, bool, uint8_t, double,
                                     const PA_Date&) {}
void IPluginDialogServices::SetAreaHandler(PluginDialogRef, const uint8_t*, void*, void*) {}
bool IPluginDialogServices::NameEquals(const uint8_t*, const uint8_t*) {
    return false;
}
bool IPluginDialogServices::GetVariable(PluginDialogRef, const uint8_t*, ValueCell*) {
    return false;
}
// False means the cell was not taken, so ownership of converted elements stays with the caller. An
// override that keeps them must answer true, or SetVariableOp disposes them under it.
bool IPluginDialogServices::SetVariable(PluginDialogRef, const uint8_t*, const ValueCell&, bool) {
    return false;
}
int32_t IPluginDialogServices::GetLong(PluginDialogRef, const uint8_t*) {
    return 0;
}
void IPluginDialogServices::SetLong(PluginDialogRef, const uint8_t*, int32_t) {}
double IPluginDialogServices::GetReal(PluginDialogRef, const uint8_t*) {
    return 0;
}
void IPluginDialogServices::SetReal(PluginDialogRef, const uint8_t*, double) {}
void IPluginDialogServices::GetString(PluginDialogRef, const uint8_t*, uint8_t* out) {
    if (out) out[0] = 0;
}
void IPluginDialogServices::SetString(PluginDialogRef, const uint8_t*, const uint8_t*) {}
PA_Date IPluginDialogServices::GetDate(PluginDialogRef, const uint8_t*) {
    return PA_Date{0, 0, 0};
}
void IPluginDialogServices::SetDate(PluginDialogRef, const uint8_t*, const PA_Date&) {}
int32_t IPluginDialogServices::GetTime(PluginDialogRef, const uint8_t*) {
    return 0;
}
void IPluginDialogServices::SetTime(PluginDialogRef, const uint8_t*, int32_t) {}
// False leaves the handle with the caller. An override that stores the handle must answer true so
// that SetTextOp clears fHandle; otherwise two sides would believe they own it.
bool IPluginDialogServices::SetText(PluginDialogRef, const uint8_t*, Handle) {
    return false;
}
Handle IPluginDialogServices::GetText(PluginDialogRef, const uint8_t*) {
    return nullptr;
}
void IPluginDialogServices::SetPictureHandle(PluginDialogRef, const uint8_t*, Handle) {}
void IPluginDialogServices::NewArray(PluginDialogRef, const uint8_t*, PluginDialogArrayKind) {}
void IPluginDialogServices::SetArrayString(PluginDialogRef, const uint8_t*, int16_t,
                                           const uint8_t*) {}
void IPluginDialogServices::SetArrayText(PluginDialogRef, const uint8_t*, int16_t, Handle) {}
void IPluginDialogServices::SetArrayLong(PluginDialogRef, const uint8_t*, int16_t, int32_t) {}
void IPluginDialogServices::SetArrayReal(PluginDialogRef, const uint8_t*, int16_t, double) {}
void IPluginDialogServices::SetArrayPicture(PluginDialogRef, const uint8_t*, int16_t, Handle) {}
void IPluginDialogServices::SetArrayPictureFromResources(PluginDialogRef, const uint8_t*,
                                                         const int16_t*, int32_t) {}
void IPluginDialogServices::SetArrayDate(PluginDialogRef, const uint8_t*, int16_t, const PA_Date&) {
}
void IPluginDialogServices::SetArrayBoolean(PluginDialogRef, const uint8_t*, int16_t, bool) {}
void IPluginDialogServices::GetArrayString(PluginDialogRef, const uint8_t*, int16_t, uint8_t* out) {
    if (out) out[0] = 0;
}
void IPluginDialogServices::GetArrayText(PluginDialogRef, const uint8_t*, int16_t, Handle) {}
int32_t IPluginDialogServices::GetArrayLong(PluginDialogRef, const uint8_t*, int16_t) {
    return 0;
}
double IPluginDialogServices::GetArrayReal(PluginDialogRef, const uint8_t*, int16_t) {
    return 0;
}
bool IPluginDialogServices::GetArrayBoolean(PluginDialogRef, const uint8_t*, int16_t) {
    return false;
}
int32_t IPluginDialogServices::GetArraySize(PluginDialogRef, const uint8_t*) {
    return 0;
}
void IPluginDialogServices::DeleteArrayElements(PluginDialogRef, const uint8_t*, int32_t, int32_t) {
}
void IPluginDialogServices::SetArrayFromResource(PluginDialogRef, const uint8_t*,
                                                 PluginDialogArraySource, int16_t) {}
void IPluginDialogServices::SetArrayFromTableList(PluginDialogRef, const uint8_t*, bool) {}
void IPluginDialogServices::SetArrayFromFieldList(PluginDialogRef, const uint8_t*, int16_t, bool,
                                                  const uint8_t*) {}
void IPluginDialogServices::SetArrayFromText(PluginDialogRef, const uint8_t*, Handle, int32_t) {}
// The searches answer -1 and not 0 when nothing is found, since 0 could be read as an element
// number.
int32_t IPluginDialogServices::FindArrayLong(PluginDialogRef, const uint8_t*, int32_t, int32_t) {
    return -1;
}
int32_t IPluginDialogServices::FindArrayReal(PluginDialogRef, const uint8_t*, int32_t, double) {
    return -1;
}
int32_t IPluginDialogServices::FindArrayString(PluginDialogRef, const uint8_t*, int32_t,
                                               const uint8_t*) {
    return -1;
}
void IPluginDialogServices::DisposeHList(PluginDialogRef, const uint8_t*) {}
// Both counts are left unwritten on false, so the caller must check the answer before using them.
bool IPluginDialogServices::GetHListRows(PluginDialogRef, const uint8_t*, int32_t*, int32_t*) {
    return false;
}
void IPluginDialogServices::SetHListCurrentRow(PluginDialogRef, const uint8_t*, int32_t) {}
bool IPluginDialogServices::GetHListTableField(PluginDialogRef, const uint8_t*, int32_t*,
                                               int32_t*) {
    return false;
}
bool IPluginDialogServices::SelectHListTableField(PluginDialogRef, const uint8_t*, int32_t,
                                                  int16_t) {
    return false;
}

bool IPluginDialogServices::StoreTableFieldList(PluginDialogRef, const uint8_t*, int32_t, bool) {
    return false;
}
// The address must not be null: it is written without a test, unlike the string outputs above. The
// caller gets a fresh default record.
void IPluginDialogServices::GetDragInfo(PluginDialogRef, PluginDialogDrag* out) {
    *out = PluginDialogDrag{};
}

void SetPluginDialogServices(IPluginDialogServices* services) {
    // The handlers ask for the service again at each call, so a newly installed one serves from
    // the next selector on. A handler already running goes on with the service it fetched, which
    // must therefore stay alive until that handler returns.
    gServices.Install(services);
}

IPluginDialogServices& PluginDialogServices() {
    // The result is a reference, so callers need no null test, but they should ask Available()
    // before relying on real answers.
    return gServices.Get();
}
