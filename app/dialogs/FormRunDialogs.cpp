/*
 * Lets the run loops of record forms drive engine dialogs through an untyped pointer, which is the
 * dialog record: open, repeated modal passes, result, close.
 */
#include "dialogs/FormRunDialogs.h"

#include "dialogs/DialKzEngine.h"
#include "forms/execution/FormRunLoops.h"
#include "forms/execution/saisierec.h"

namespace {

class DialogsForRunLoops final : public IFormRunDialogs {
public:
    bool DispatchEvent(EventRecord* event) override {
        int32_t result = 0;
        return DialKzDispatchEvent(event, &result);
    }
    void Idle() override { DialKzIdleDialogs(); }
    void* OpenDialog(ConstStr255Param formName, int16_t windowKind) override {
        DialKzRecord* record = DialKzOpenDialogNamed(formName, nullptr, nullptr, kDialKzModal,
                                                     windowKind, false, nullptr, false);
        // A record without a window is closed here, so the caller gets either a dialog with a
        // window or null.
        if (record && !DialKzWindowOf(record)) {
            DialKzCloseDialog(record, false);
            return nullptr;
        }
        return record;
    }
    bool ModalPass(void* dialog) override {
        auto* record = static_cast<DialKzRecord*>(dialog);
        // A record that is gone counts as ended, which stops the caller's loop.
        if (!DialKzIsLiveRecord(record)) return true;
        return DialKzModalDialog(record, nullptr, nullptr, nullptr);
    }
    // Must be asked before CloseDialog: a record no longer live, or without a form context, gives
    // 1, the same as a cancelled or unfinished entry.
    int32_t DialogResult(void* dialog) override {
        auto* record = static_cast<DialKzRecord*>(dialog);
        if (!DialKzIsLiveRecord(record) || !record->formContext) return 1;
        return record->formContext->entryDone && !record->formContext->entryCancelled ? 0 : 1;
    }
    void CloseDialog(void* dialog) override {
        auto* record = static_cast<DialKzRecord*>(dialog);
        if (DialKzIsLiveRecord(record)) DialKzCloseDialog(record, false);
    }
};

DialogsForRunLoops gDialogsForRunLoops;

} // namespace

void InstallFormRunDialogs() {
    SetFormRunDialogs(&gDialogsForRunLoops);
    InstallDialKzEngine();
}

void RemoveFormRunDialogs() {
    // Undoes the installation in reverse order.
    RemoveDialKzEngine();
    if (&FormRunDialogs() == &gDialogsForRunLoops) SetFormRunDialogs(nullptr);
}
