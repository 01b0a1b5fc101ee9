#include "dialogs/FormDialogs.h"

#include "dialogs/HierLists.h"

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

constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kFormDialogs, "form dialogs",
     [](const ProcessWideStart&) { InstallDialogShellServices(); }, RemoveDialogShellServices,
     [] {
         RemoveDialogShellServices();
         InstallDialogShellServices();
     }},
    {ProcessWidePlace::kAccessDialogs, "access dialogs",
     [](const ProcessWideStart&) { InstallAccessDialogServices(); }, RemoveAccessDialogServices,
     [] { InstallAccessDialogServices(); }},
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
