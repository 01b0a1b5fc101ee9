#include "dialogs/FormDialogs.h"

#include "shell/ShellServices.h"

namespace {

FormDialogResponder gResponder = nullptr;

class DialogsForShell final : public IShellDialogs {
public:
    bool RunFormDialog(const unsigned char* formName, WindowRef parent) override {
        return ::RunFormDialog(formName, parent);
    }
};

DialogsForShell gDialogsForShell;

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
}
