// Processes, their events and windows, as plug-ins and the framework ask for them: a process
// ended, a window given to a process or brought up, events posted and taken, and the quit.
// Windows, processes and event messages arrive as numbers: each is looked up among the live
// ones of its kind first, and a number that names none changes nothing.
#include <kzmac/Controls.h>
#include <kzmac/Events.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>

#include <cstdint>
#include <cstring>

#include "pluginhost/PluginAreaCalls.h"
#include "pluginhost/PluginCalls.h"
#include "pluginhost/SelectorHandlers.h"
#include "shell/globals/AppState.h"
#include "shell/globals/ShellServices.h"
#include "shell/lifecycle/Quit.h"
#include "shell/processes/ProcessEvents.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/Scheduler.h"
#include "shell/windows/PluginWindows.h"
#include "shell/windows/ToolBarKz.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/system/VKzEvent.h"

namespace {

// fParam1 of 165 that names the process of the front window.
constexpr int64_t kFrontWindowProcess = -2;
// fParam2 of 90 without a window: the front window, or the front document window.
constexpr int64_t kFrontDocumentWindow = 1;

// The plug-in's PA_Event at fHandle as the system's record, read field by field (its message and
// time are pointer-sized); false for none.
bool CallerEventRecord(const EngineBlock& block, EventRecord* record) {
    const auto* given = reinterpret_cast<const PA_Event*>(block.fHandle);
    if (!given) return false;
    PA_Event event;
    std::memcpy(&event, given, sizeof event);
    FromAreaEvent(event, record);
    return true;
}

// A window a plug-in may close: one that no part of the application holds (the hidden main
// window, a window that carries a form context or object, a built-in dialog's, the tool bar's,
// an external window, which closes through its own protocol). Closing those would leave their
// owners with a window that is gone.
bool ClosableByPlugin(WindowRef window) {
    if (window == gHiddenMainWindow || GetWindowAttachedObject(window)) return false;
    if (IsPluginWindow(window) || (gToolBar && window == gToolBar->GetWindow())) return false;
    return !ShellDialogs().IsBuiltInDialogWindow(window);
}

} // namespace

WindowRef LiveWindowOf(const EngineBlock& block) {
    auto window = reinterpret_cast<WindowRef>(block.fHandle);
    return window && IsValidWindowPtr(window) ? window : nullptr;
}

void CurrentPluginResourceOp(EngineBlock& block) {
    block.fParam1 = gCurrentPluginResourceId;
}

void SetMessagesStatusOp(EngineBlock& block) {
    if (gCurrentProcessRecord) gCurrentProcessRecord->hideMessages = block.fParam1 == 0 ? 1 : 0;
}

// The calling process, whichever process fParam1 names: its database state is closed (the
// plug-ins hear -4) and it ends. Outside every process nothing happens.
void KillProcessOp(EngineBlock&) {
    taskuser* own = gCurrentProcessRecord;
    if (GetCurrentProcessSlot() == 0 || !own || own->free) return;
    CloseProcessRecord(own->processNumber);
    EndCurrentProcess();
}

void WindowProcessOp(EngineBlock& block) {
    WindowRef window = nullptr;
    if (!block.fHandle) {
        window =
            block.fParam2 == kFrontDocumentWindow ? GetFrontDocumentLikeWindow() : FrontWindow();
        block.fHandle = reinterpret_cast<PA_Handle>(window);
    } else {
        window = LiveWindowOf(block);
    }
    block.fParam1 = window ? ProcessNumberOfSlot(GetWindowProcess(window)) : 0;
}

void SetWindowProcessOp(EngineBlock& block) {
    WindowRef window = LiveWindowOf(block);
    const int16_t slot = LiveProcessSlot(block.fParam1);
    if (!window || !slot) {
        block.fError = eER_CallNotImplemented;
        return;
    }
    SetWindowOwner(window, slot);
}

void BringProcessToFrontOp(EngineBlock& block) {
    const int16_t slot = LiveProcessSlot(block.fParam1);
    if (!slot) {
        block.fError = eER_CallNotImplemented;
        return;
    }
    BringProcessToFront(slot);
}

// The quit runs once the call has returned: the main loop stops at its next test and runs the
// final quit from there, so that no module is unloaded while its code is running.
void QuitOp(EngineBlock&) {
    AppState().finalQuit = true;
    AppState().restartRequested = false;
    AppState().quitRequested = true;
}

// This application runs no backup: neither backup-state flag is ever set.
void BackupStatusOp(EngineBlock& block) {
    block.fParam1 = 0;
}

void CurrentPortOp(EngineBlock& block) {
    if (block.fHandle) return;
    GrafPtr port = nullptr;
    GetPort(&port);
    block.fHandle = reinterpret_cast<PA_Handle>(port);
}

void PostEventOp(EngineBlock& block) {
    EventRecord record{};
    if (!CallerEventRecord(block, &record)) return;
    int16_t slot = 0;
    if (block.fParam1 == kFrontWindowProcess) {
        WindowRef front = FrontWindow();
        slot = front ? GetWindowProcess(front) : 0;
    } else {
        slot = LiveProcessSlot(block.fParam1);
    }
    if (!slot) {
        block.fError = eER_CallNotImplemented;
        return;
    }
    PostMessageToProcess(record, slot);
}

// The control in fParam1, the point in fParam2 (vertical in the high 16 bits), the action in
// fParam3 (none when 0).
void TrackControlOp(EngineBlock& block) {
    auto control = reinterpret_cast<ControlRef>(block.fParam1);
    block.fShort = 0;
    if (!control || !IsValidControlHandle(control)) {
        block.fError = eER_CallNotImplemented;
        return;
    }
    Point start;
    start.v = static_cast<int16_t>(static_cast<uint32_t>(block.fParam2) >> 16);
    start.h = static_cast<int16_t>(block.fParam2 & 0xFFFF);
    auto action = reinterpret_cast<ControlActionUPP>(block.fParam3);
    block.fShort = TrackControl(control, start, action);
}

void TakeProcessEventOp(EngineBlock& block) {
    block.fManyToOne = 0;
    auto* out = reinterpret_cast<EventRecord*>(block.fHandle);
    const int16_t slot = GetCurrentProcessSlot();
    if (!out || !slot) return;
    VKzEvent* event = FindProcessEvent(slot, static_cast<uint16_t>(block.fParam1 & 0xFFFF), true);
    if (!event) return;
    *out = event->GetEventRecord();
    block.fManyToOne = 1;
    event->Release();
}

void CloseWindowOp(EngineBlock& block) {
    WindowRef window = LiveWindowOf(block);
    if (!window || !ClosableByPlugin(window)) {
        block.fError = eER_CallNotImplemented;
        return;
    }
    UnregisterWindow(window);
    HideAndDisposeWindow(window);
}

void SetWindowFocusableOp(EngineBlock& block) {
    if (WindowRef window = LiveWindowOf(block)) SetWindowModalState(window, block.fManyToOne != 0);
}

// fManyToOne tells whether the window given is the focused one; fHandle answers it.
void FrontModalWindowOp(EngineBlock& block) {
    WindowRef front = GetFrontModalWindow();
    block.fManyToOne = block.fHandle && reinterpret_cast<WindowRef>(block.fHandle) == front;
    block.fHandle = reinterpret_cast<PA_Handle>(front);
}

void SelectWindowOp(EngineBlock& block) {
    if (WindowRef window = LiveWindowOf(block)) SelectAppWindow(window);
}

// The message goes to process fParam1; a key press meant for another process than the running
// one goes to the owner of its target window, when there is one.
void PostProcessMessageOp(EngineBlock& block) {
    VKzEvent* message = VKzEvent::FromLiveAddress(block.fHandle);
    if (!message) {
        block.fError = eER_CallNotImplemented;
        return;
    }
    int16_t slot = LiveProcessSlot(block.fParam1);
    const EventRecord& record = message->GetEventRecord();
    if (record.what == keyDown && (block.fParam1 == 0 || slot != GetCurrentProcessSlot())) {
        WindowRef target = GetEventTargetWindow(record);
        if (const int16_t owner = target ? GetWindowProcess(target) : 0) slot = owner;
    }
    if (slot) PostMessageNodeToProcess(message, slot);
}

void EventCallProcessOp(EngineBlock& block) {
    block.fParam1 = ProcessNumberOfSlot(GetEventCallProcess());
}
