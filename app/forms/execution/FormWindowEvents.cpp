#include "forms/execution/FormWindowEvents.h"

#include "shell/processes/ProcessRecords.h"

namespace {

// Forms opened during a stop that have not closed yet (process-wide: the quit waits for them
// whichever process opened them).
int32_t gFormsOpenedDuringStop = 0;

class DefaultDialogs final : public IFormEventDialogs {};
DefaultDialogs gDefaultDialogs;
IFormEventDialogs* gDialogs = &gDefaultDialogs;

} // namespace

bool IFormEventDialogs::IsUsingDialogVariables() {
    return false;
}

void IFormEventDialogs::NotifyDialog(int32_t, uint32_t) {}

void SetFormEventDialogs(IFormEventDialogs* dialogs) {
    gDialogs = dialogs ? dialogs : &gDefaultDialogs;
}

IFormEventDialogs& FormEventDialogs() {
    return *gDialogs;
}

int32_t CountFormsOpenedDuringStop() {
    return gFormsOpenedDuringStop;
}

void ClearFormsOpenedDuringStop() {
    gFormsOpenedDuringStop = 0;
}

void RaiseFormsOpenedDuringStop() {
    ++gFormsOpenedDuringStop;
}

void LowerFormsOpenedDuringStop() {
    if (gFormsOpenedDuringStop > 0) --gFormsOpenedDuringStop;
}

bool ProcessIsWindowless() {
    return gCurrentProcessRecord && gCurrentProcessRecord->noUserInterface != 0;
}
