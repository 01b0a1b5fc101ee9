#include "shell/windows/AppleEventHandlers.h"

#include <kzmac/Events.h>

#include "shell/processes/ProcessEvents.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/lifecycle/Quit.h"
#include "shell/processes/Scheduler.h"
#include "shell/windows/WindowTable.h"

WindowRef gSplashWindow = nullptr;

namespace {

constexpr int16_t kAppleEventStackId = 3;
constexpr uint16_t kEveryEventButMouseDown = 0xFFFD;
const unsigned char kAppleEventProcessName[] = "\x0D"
                                               "Apple events";

} // namespace

void CloseSplashWindow() {
    if (gSplashWindow) HideAndDisposeWindow(gSplashWindow);
    gSplashWindow = nullptr;
}

OSErr HandleQuitEvent() {
    PostCommandToProcess(0, kQuitCommand, 0);
    return noErr;
}

void AppleEventProcessMain() {
    const int16_t number =
        CreateProcess(kProcessEntryRunningFiber, 1, GetProcessStackSize(kAppleEventStackId),
                      kAppleEventProcessName, 0, kProcessKindDefault);
    if (number > 0) {
        if (taskuser* record = GetLiveProcessRecord(number)) record->startPending = 0;
        EventRecord event;
        BlockUntilProcessEvent(kEveryEventButMouseDown, &event);
        CloseProcessRecord(number);
    }
    EndCurrentProcess();
}
