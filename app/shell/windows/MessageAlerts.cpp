/*
 * Shows modal messages by two routes: forms run through the installed shell dialogs, with texts
 * handed over as named variables, and the system's own alert and dialog calls. Form alerts bring
 * the earlier front window forward again, while confirmations return the form's answer. The stack
 * overflow report also leaves an error behind for the process, and the record report chooses its
 * text from the table, the record and its lock.
 */
#include "shell/windows/MessageAlerts.h"

#include <kzmac/Dialogs.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>

#include <cstdlib>
#include <cstring>

#include "access/AccessProcessState.h"
#include "shell/globals/ShellServices.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/ProcessSavedGlobals.h"
#include "shell/windows/DialogHelpers.h"
#include "shell/windows/WindowHelpers.h"
#include "storage/DataFile.h"
#include "storage/Records.h"
#include "storage/StorageErrors.h"
#include "toolbox/core/VUniString.h"

namespace {

// Stands for a "%%" of a template while it is formatted; no Mac character maps to it.
constexpr UniChar kPercentPlaceholder = 0xE000;

bool RunForm(const unsigned char* form, WindowRef parent, const FormDialogText* texts,
             int32_t count) {
    return ShellDialogs().RunFormDialogWithTexts(form, parent, texts, count);
}

// Shows the form with its texts and brings the window that was in front back to the front.
void ShowAlertForm(const unsigned char* form, const FormDialogText* texts, int32_t count) {
    // Taken before the form runs, because the form's own window may become the front one.
    const WindowRef front = FrontWindow();
    RunForm(form, nullptr, texts, count);
    if (front) BringWindowToFront(front);
}

void AlertItem(int16_t item) {
    Str255 message;
    GetIndStringCached(message, kRecordInUseList, item);
    const FormDialogText texts[] = {{kMessageVariable, message}};
    ShowAlertForm(kAlertFormName, texts, 1);
}

// False without a current process record, so a loop relying on it then needs another way to end.
bool ProcessAborted() {
    return gCurrentProcessRecord && gCurrentProcessRecord->abort;
}

} // namespace

// A null message becomes an empty string, so the form variable still gets a valid text.
bool ConfirmMessage(WindowRef window, ConstStr255Param message) {
    const unsigned char empty[1] = {0};
    const FormDialogText texts[] = {{kMessageVariable, message ? message : empty}};
    return RunForm(kConfirmFormName, window, texts, 1);
}

bool ConfirmIndexedMessage(WindowRef window, int16_t listId, int16_t item,
                           std::initializer_list<VFormatArgument> arguments) {
    Str255 templ;
    GetIndStringCached(templ, listId, item);
    VText text;
    text.FromMacPString(templ);
    // "%%" pairs, found left to right as the formatting finds them, wait aside as one character.
    for (int32_t p = 1; p < text.GetLength(); ++p) {
        if (text.GetUniChar(p) != '%') continue;
        // With the template "%%%d" and the argument 7, the first pair becomes the placeholder,
        // "%d" is left for the formatting, and the result is "%7". Replacing shortens the text by
        // one, so the next pass starts just after the pair.
        if (text.GetUniChar(p + 1) == '%') {
            VText placeholder;
            placeholder.AppendUniChar(kPercentPlaceholder);
            text.Replace(placeholder, p, 2);
        } else {
            ++p;
        }
    }
    // Placeholders turn back into per-cent signs only after this call; done earlier, the
    // formatting would meet them as the start of a conversion.
    text.Format(arguments);
    for (int32_t p = 1; p <= text.GetLength(); ++p)
        if (text.GetUniChar(p) == kPercentPlaceholder) text.SetUniChar(p, '%');
    Str255 message;
    text.ToPString(message, 255, kCharSetMac);
    return ConfirmMessage(window, message);
}

void AlertMessage(ConstStr255Param message) {
    const unsigned char empty[1] = {0};
    const FormDialogText texts[] = {{kMessageVariable, message ? message : empty}};
    ShowAlertForm(kAlertFormName, texts, 1);
}

void SystemAlertMessage(ConstStr255Param message) {
    // Kept so that the caller goes on drawing in its own port after the alert.
    GrafPtr port = nullptr;
    GetPort(&port);
    Str255 text = {0};
    if (message) std::memcpy(text, message, static_cast<size_t>(message[0]) + 1);
    ParamText(text, nullptr, nullptr, nullptr);
    NoteAlert(kSystemNoteAlertId, nullptr);
    ParamText(nullptr, nullptr, nullptr, nullptr);
    SetPort(port);
}

void ReportStackOverflow() {
    if (DialogRef dialog =
            GetNewDialogCentered(kStackOverflowDialogId, nullptr, kFirstWindowOfClass)) {
        DialogItemIndex hit = 0;
        // Ends on item 1, on an abort of the running process, or when a pass leaves the hit at 0.
        while (hit != 1 && !ProcessAborted()) {
            ModalDialog(nullptr, &hit);
            if (hit == 0) break; // no dialog in front any more
        }
        DisposeDialog(dialog);
    }
    // Done even when the dialog could not be made. The cast to 16 unsigned bits comes first, so
    // -9996 is stored as 55540 and not sign-extended to 64 bits.
    SetSavedGlobalValue(SavedGlobal::kRuntimeError,
                        static_cast<uint64_t>(static_cast<uint16_t>(kStackOverflowError)));
    gLastError = kStackOverflowError;
}

void ReportRecordInUse(DataFileContext& db, int16_t table) {
    if (IsTableReadOnly(table)) {
        AlertItem(kRecordInUseReadOnlyItem);
        return;
    }
    const int32_t record = GetCurrentRecordNumber(table);
    // A negative record number skips the lock query and counts as having no holder.
    const int16_t holder = record >= 0 ? GetRecordLockHolder(table, record) : 0;
    int32_t size = 0;
    // The record counts as gone only when nobody holds it and it has no number or no positive
    // address. A held record goes straight to the holder's message.
    if (holder == 0 && (record < 0 || GetRecordAddress(db, record, table, &size) <= 0)) {
        AlertItem(kRecordInUseGoneItem);
        return;
    }
    Str255 message;
    GetIndStringCached(message, kRecordInUseList, kRecordInUseHeldItem);
    unsigned char name[kProcessNameMax + 2] = {0};
    // Without a live process for the holder the name stays empty, and the form still opens.
    if (const taskuser* owner = holder > 0 ? GetLiveProcessRecord(holder) : nullptr)
        std::memcpy(name, owner->name, std::min<size_t>(owner->name[0], kProcessNameMax) + 1);
    const FormDialogText texts[] = {{kMessageVariable, message}, {kHolderVariable, name}};
    ShowAlertForm(kRecordInUseFormName, texts, 2);
}
