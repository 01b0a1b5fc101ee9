/*
 * Runs the built-in modal dialogs on named forms and installs the dialog services for the shell
 * and the storage engine. A dialog is opened by OpenWith, stepped by BuiltInDialogStep until it
 * reports an end, and then closed. RunFormDialog does all of this in one call, while
 * OpenBuiltInDialog hands the record to a caller who steps and closes it. The shell reaches
 * RunFormDialog through gDialogsForShell. The process-wide entries at the end tie installation,
 * removal and reset together.
 */
#include "dialogs/FormDialogs.h"

#include "dialogs/DialKzEngine.h"
#include "dialogs/DialKzPressScript.h"
#include "dialogs/DialKzSelectorServices.h"
#include "dialogs/DialKzVariables.h"
#include "dialogs/ErrorAlerts.h"
#include "dialogs/FormListServices.h"
#include "dialogs/FormRunDialogs.h"
#include "dialogs/HierLists.h"
#include "dialogs/IndexDialogs.h"
#include "dialogs/ProgressWindow.h"
#include "shell/globals/ShellServices.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/windows/MessageAlerts.h"
#include "toolbox/core/ProcessWideState.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// The window type of the built-in modal dialogs.
constexpr int16_t kBuiltInDialogWindowType = 5;

// A length-byte name as the zero-terminated name the variable operations take.
struct CName {
    // A null name becomes the empty string, and the longest name, 255 bytes, still leaves room for
    // the final zero. Callers pass the text of a temporary, so the pointer lasts only for that one
    // call.
    explicit CName(const unsigned char* name) {
        const size_t n = name ? name[0] : 0;
        if (n) std::memcpy(text, name + 1, n);
        text[n] = 0;
    }
    char text[256];
};

// Without a current process record nothing counts as aborted.
bool ProcessAborted() {
    return gCurrentProcessRecord && gCurrentProcessRecord->abort;
}

// Compares byte for byte, so case matters. The lengths are compared first, which keeps memcmp
// inside both names; a null name equals nothing.
bool SameName(const unsigned char* a, const unsigned char* b) {
    return a && b && a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

void WriteToStandardError(const unsigned char* formName, const FormDialogText* texts,
                          int32_t count) {
    // The strings carry a length and no final zero, hence the precision argument. A form "Ask"
    // with the texts "Save?" and "" gives the line "Ask: Save?".
    std::fprintf(stderr, "%.*s:", formName[0], reinterpret_cast<const char*>(formName + 1));
    for (int32_t i = 0; i < count; ++i)
        if (texts[i].text && texts[i].text[0] > 0)
            std::fprintf(stderr, " %.*s", texts[i].text[0],
                         reinterpret_cast<const char*>(texts[i].text + 1));
    std::fputc('\n', stderr);
}

// The alerts, which the headless application ends with their default button.
bool IsAlertForm(const unsigned char* formName) {
    return SameName(formName, kAlertFormName) || SameName(formName, kRecordInUseFormName);
}

// Opens the form on the record given (made by DialKzNewDialog, its variables set) or on a new
// one; null when the form could not be opened, the record then freed.
DialKzRecord* OpenWith(const unsigned char* formName, WindowRef parent, const FormDialogText* texts,
                       int32_t count, const FormDialogExchange* exchange, DialKzRecord* record) {
    if (!record) record = DialKzNewDialog(true);
    if (!record) return nullptr;
    record->parentWindow = parent;
    // The variables are set before the form opens. A named variable with a null text is set to the
    // empty string, not skipped.
    for (int32_t i = 0; i < count; ++i) {
        static const unsigned char kEmpty[1] = {0};
        if (texts[i].variable)
            DialKzSetString(record, CName(texts[i].variable).text,
                            texts[i].text ? texts[i].text : kEmpty);
    }
    if (exchange) {
        for (int32_t i = 0; exchange->disabled && i < exchange->disabledCount; ++i)
            SetBuiltInDialogEnable(record, CName(exchange->disabled[i]).text, false);
    }
    if (!DialKzOpenDialogNamed(formName, nullptr, nullptr, kDialKzModal, kBuiltInDialogWindowType,
                               false, record, false)) {
        // The failed record is closed here, also one the caller supplied, so nobody may use it
        // after a null answer.
        DialKzCloseDialog(record, false);
        return nullptr;
    }
    DialKzSetHeadlessDefault(record, IsAlertForm(formName));
    // Focus and selection wait until the form has opened; without a focus name the selection range
    // is ignored.
    if (exchange && exchange->focus) {
        DialKzGotoVariable(record, CName(exchange->focus).text);
        DialKzHighlightText(record, exchange->selectionStart, exchange->selectionEnd);
    }
    return record;
}

bool IsDisabled(const FormDialogExchange* exchange, const unsigned char* name) {
    if (!exchange || !exchange->disabled) return false;
    for (int32_t i = 0; i < exchange->disabledCount; ++i)
        if (DialKzNameEquals(exchange->disabled[i], CName(name).text)) return true;
    return false;
}

class DialogsForShell final : public IShellDialogs {
public:
    bool RunFormDialog(const unsigned char* formName, WindowRef parent) override {
        // The leading :: is essential: without it the call would find this member again and
        // recurse without end.
        return ::RunFormDialog(formName, parent);
    }
    bool RunFormDialogWithTexts(const unsigned char* formName, WindowRef parent,
                                const FormDialogText* texts, int32_t count,
                                FormDialogExchange* exchange) override {
        return ::RunFormDialog(formName, parent, texts, count, exchange);
    }
    bool StopProgressWindow() override { return ProgressPressStop(); }
};

// The shell is given this object's address, so it has static storage and outlives any
// installation.
DialogsForShell gDialogsForShell;

// The dialogs on forms for the shell, and the error alerts, the progress window and the index
// builder's stop dialog for the storage engine.
void InstallDialogs() {
    InstallDialogShellServices();
    InstallFormRunDialogs();
    InstallStorageAlerts();
    InstallLanguageAlerts();
    InstallStorageProgress();
    InstallStorageListServices();
    InstallFormChoiceLists();
    InstallFormListServices();
    InstallIndexDialogs();
    InstallDialKzSelectorServices();
}

// Undoes InstallDialogs in exactly the reverse order, so each service goes before those installed
// ahead of it. A service added there needs its removal at the mirrored place here.
void RemoveDialogs() {
    RemoveDialKzSelectorServices();
    RemoveIndexDialogs();
    RemoveFormListServices();
    RemoveFormChoiceLists();
    RemoveStorageListServices();
    RemoveStorageProgress();
    RemoveLanguageAlerts();
    RemoveStorageAlerts();
    RemoveFormRunDialogs();
    RemoveDialogShellServices();
}

constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kFormDialogs, "form dialogs",
     [](const ProcessWideStart&) { InstallDialogs(); }, RemoveDialogs,
     [] {
         // The dialogs a test left open close while the services they use are there.
         ResetDialKzEngineState();
         // The removal and new installation that follow give the alerts back their memory reserve
         // and clear their flags and guards.
         DialKzClearPressScript();
         RemoveDialogs();
         InstallDialogs();
     },
     [] {
         // AreErrorAlertsAtStart wants the alerts installed and the reserve kept, so a reset that
         // only removed the services would fail this check.
         return IsDialKzEngineAtStart() && DialKzIsPressScriptClear() && AreErrorAlertsAtStart() &&
                IsStorageProgressAtStart() && AreDialKzSelectorServicesAtStart();
     }},
    {ProcessWidePlace::kAccessDialogs, "access dialogs",
     [](const ProcessWideStart&) { InstallAccessDialogServices(); }, RemoveAccessDialogServices,
     [] { InstallAccessDialogServices(); }},
};

} // namespace

DialKzRecord* OpenBuiltInDialog(const unsigned char* formName, WindowRef parent,
                                DialKzRecord* record) {
    // A record that is no longer live is refused untouched. A live one is consumed on every
    // failure: closed here for an empty form name, or by OpenWith when the form does not open. On
    // success the caller has to close it.
    if (record && !DialKzIsLiveRecord(record)) return nullptr;
    if (!formName || formName[0] == 0) {
        if (record) DialKzCloseDialog(record, false);
        return nullptr;
    }
    record = OpenWith(formName, parent, nullptr, 0, nullptr, record);
    if (!record) WriteToStandardError(formName, nullptr, 0);
    return record;
}

void SetBuiltInDialogEnable(DialKzRecord* record, const char* variable, bool enabled) {
    if (!DialKzIsLiveRecord(record) || !variable) return;
    ValueCell cell{};
    // A variable the dialog does not have yet is first made with the number 0; an existing one
    // keeps its value.
    if (!DialKzGetVariable(record, variable, &cell)) DialKzSetLong(record, variable, 0);
    DialKzSetEnable(record, variable, enabled);
}

// Answers true when the dialog has ended. A dead record or an aborted process also counts as an
// end, which lets a loop on this function finish. The hit buffer needs room for 256 bytes.
bool BuiltInDialogStep(DialKzRecord* record, unsigned char* hit, bool* cancelled) {
    // Both outputs get their values for an aborted end first, so the early returns below report an
    // empty name and a cancel.
    if (hit) hit[0] = 0;
    if (cancelled) *cancelled = true;
    if (!DialKzIsLiveRecord(record) || ProcessAborted()) return true;
    unsigned char name[256] = {0};
    bool wasCancelled = false;
    const bool ended = DialKzModalDialog(record, name, &wasCancelled, nullptr);
    // An abort during the modal call discards what the dialog reported; the outputs keep the empty
    // name and the cancel set at the start.
    if (ProcessAborted()) return true;
    if (hit) std::memcpy(hit, name, size_t{name[0]} + 1);
    if (cancelled) *cancelled = wasCancelled;
    return ended;
}

// Answers false for a cancel, an empty form name, an aborted process and a form that did not open.
// Only the last sets formFound to false, so the other cases look alike to the caller.
bool RunFormDialog(const unsigned char* formName, WindowRef parent, const FormDialogText* texts,
                   int32_t count, FormDialogExchange* exchange, bool* formFound) {
    if (exchange) exchange->hit[0] = 0;
    if (formFound) *formFound = true;
    if (!formName || formName[0] == 0) return false;
    if (ProcessAborted()) return false;
    // With a count of 0 neither OpenWith nor WriteToStandardError reads the null array.
    if (!texts) count = 0;
    DialKzRecord* record = OpenWith(formName, parent, texts, count, exchange, nullptr);
    if (!record) {
        // A caller who passes formFound learns of the failure that way and nothing is written; for
        // the others the texts go to standard error.
        if (formFound)
            *formFound = false;
        else
            WriteToStandardError(formName, texts, count);
        return false;
    }
    unsigned char hit[256] = {0};
    bool cancelled = true;
    // The body is empty because each step overwrites hit and cancelled; the values of the last one
    // count.
    while (!BuiltInDialogStep(record, hit, &cancelled)) {
    }
    DialKzCloseDialog(record, false);
    // An end without an object (cancelled from outside, a resize) names none.
    if (SameName(hit, kDialKzCancelValidateName) || SameName(hit, kDialKzResizedName) ||
        IsDisabled(exchange, hit))
        hit[0] = 0;
    // Clearing the name does not change the answer, which depends on cancelled alone: a dialog
    // ended by an object on the disabled list without a cancel gives true with an empty hit.
    if (exchange) std::memcpy(exchange->hit, hit, size_t{hit[0]} + 1);
    return !cancelled;
}

void InstallDialogShellServices() {
    SetShellDialogs(&gDialogsForShell);
}

void RemoveDialogShellServices() {
    SetShellDialogs(nullptr);
}

void RegisterDialogsState() {
    // The table has static storage, so its address stays good for the whole run.
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
}
