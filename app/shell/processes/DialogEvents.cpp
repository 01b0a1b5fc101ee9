#include "shell/processes/DialogEvents.h"

namespace {

class NoDialogEvents final : public IShellDialogEvents {};
NoDialogEvents gNoDialogEvents;
IShellDialogEvents* gDialogEvents = &gNoDialogEvents;

} // namespace

bool IShellDialogEvents::DispatchEvent(EventRecord*, int32_t* result) {
    if (result) *result = 0;
    return false;
}

void IShellDialogEvents::IdleDialogs() {}

void SetShellDialogEvents(IShellDialogEvents* events) {
    gDialogEvents = events ? events : &gNoDialogEvents;
}

IShellDialogEvents& ShellDialogEvents() {
    return *gDialogEvents;
}
