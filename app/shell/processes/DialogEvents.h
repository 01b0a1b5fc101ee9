// The modeless built-in dialogs as the shell's event loop reaches them: an event for a window of
// one of them goes to the dialog that owns the window, and when no event comes the visible
// dialogs of the running process get their idle turn. The dialogs layer installs the service.
// Defaults: no dialog takes an event (false, result 0) and the idle turn does nothing.
#pragma once

#include <kzmac/Events.h>

#include <cstdint>

class IShellDialogEvents {
public:
    // Offers the event to the modeless dialogs; true when one took it, with the dialog's answer
    // in *result.
    virtual bool DispatchEvent(EventRecord* event, int32_t* result);
    virtual void IdleDialogs();

protected:
    ~IShellDialogEvents() = default;
};
// Null puts the defaults back; what is installed must outlive its installation.
void SetShellDialogEvents(IShellDialogEvents* events);
IShellDialogEvents& ShellDialogEvents();
