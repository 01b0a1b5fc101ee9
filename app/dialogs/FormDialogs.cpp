#include "dialogs/FormDialogs.h"

#include "dialogs/Alerts.h"
#include "dialogs/ErrorAlerts.h"
#include "shell/ShellServices.h"
#include "toolbox/core/ProcessWideState.h"

#include <iterator>

namespace {

FormDialogResponder gResponder = nullptr;

class DialogsForShell final : public IShellDialogs {
public:
    bool RunFormDialog(const unsigned char* formName, WindowRef parent) override {
        return ::RunFormDialog(formName, parent);
    }
};

DialogsForShell gDialogsForShell;

// The dialogs on forms for the shell, the error alerts for the storage engine and the
// attention alert for the database files.
void InstallDialogs() {
    InstallDialogShellServices();
    InstallStorageAlerts();
    InstallDialogAlertServices();
}

void RemoveDialogs() {
    RemoveDialogAlertServices();
    RemoveStorageAlerts();
    RemoveDialogShellServices();
}

constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kFormDialogs, "form dialogs",
     [](const ProcessWideStart&) { InstallDialogs(); }, RemoveDialogs,
     [] {
         RemoveDialogs();
         InstallDialogs();
     }},
};

} // namespace

void SetFormDialogResponder(FormDialogResponder responder) {
    gResponder = responder;
}

bool RunFormDialog(const unsigned char* formName, WindowRef parent) {
    return formName && gResponder ? gResponder(formName, parent) : false;
}

void InstallDialogShellServices() {
    SetShellDialogs(&gDialogsForShell);
}

void RemoveDialogShellServices() {
    SetShellDialogs(nullptr);
    gResponder = nullptr;
}

void RegisterDialogsState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
}
