#include "dialogs/FormRunDialogs.h"

#include "dialogs/DialKzDialogs.h"
#include "forms/execution/FormRunLoops.h"

namespace {

class DialogsForRunLoops final : public IFormRunDialogs {
public:
    bool DispatchEvent(EventRecord*) override { return false; }
    void Idle() override {}
    void* OpenDialog(ConstStr255Param formName, int16_t) override {
        DialKzDialog* dialog = DialKzNewDialog();
        if (!dialog) return nullptr;
        if (!DialKzOpenDialog(dialog, formName)) {
            DialKzCloseDialog(dialog);
            return nullptr;
        }
        return dialog;
    }
    bool ModalPass(void* dialog) override {
        if (!DialKzIsLive(dialog)) return true;
        return DialKzModalDialog(static_cast<DialKzDialog*>(dialog), nullptr, nullptr);
    }
    int32_t DialogResult(void* dialog) override {
        return DialKzIsLive(dialog) && DialKzIsValidated(static_cast<DialKzDialog*>(dialog)) ? 0
                                                                                             : 1;
    }
    void CloseDialog(void* dialog) override {
        if (DialKzIsLive(dialog)) DialKzCloseDialog(static_cast<DialKzDialog*>(dialog));
    }
};

DialogsForRunLoops gDialogsForRunLoops;

} // namespace

void InstallFormRunDialogs() {
    SetFormRunDialogs(&gDialogsForRunLoops);
}

void RemoveFormRunDialogs() {
    if (&FormRunDialogs() == &gDialogsForRunLoops) SetFormRunDialogs(nullptr);
}
