#include "shell/processes/HookProcesses.h"

#include <kzmac/Events.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>

#include <cstdint>

#include "shell/globals/AppState.h"
#include "shell/globals/ShellServices.h"
#include "shell/lifecycle/ProcessRecordEnd.h"
#include "shell/processes/ProcessEvents.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/ProcessYields.h"
#include "shell/processes/Scheduler.h"
#include "shell/windows/AppWindows.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/core/Ref32.h"

namespace {

HookProcessGlobals gHooks;

// The hidden window of a hook process: a document window of type code 8, not visible, 300 by
// 150 pixels moved 10000 pixels up and left of the screen.
constexpr Rect kHiddenWindowRect = {50 - 10000, 50 - 10000, 200 - 10000, 350 - 10000};
constexpr int16_t kHiddenWindowTypeCode = 8;
// The character code of the function keys, whose key code the method reads instead (negated).
constexpr uint8_t kFunctionKeyCharacter = 16;
const unsigned char kNoTitle[] = {0};

// The names of the event variables.
const unsigned char kMouseXName[] = "\x06Mousex";
const unsigned char kMouseYName[] = "\x06Mousey";
const unsigned char kMouseProcName[] = "\x09Mouseproc";
const unsigned char kMouseDownName[] = "\x09Mousedown";
const unsigned char kKeyCodeName[] = "\x07Keycode";
const unsigned char kModifiersName[] = "\x09Modifiers";

int16_t RunningProcessNumber() {
    return gCurrentProcessRecord ? gCurrentProcessRecord->processNumber : 0;
}

// A hook process's start, once its creator may go on: compiled code hears of it, the
// delimiters are the standard ones, and beside other processes it gets a hidden window of its
// own as its current window and form window (closed with its record).
void StartHookProcess() {
    if (gCurrentProcessRecord) gCurrentProcessRecord->startPending = 0;
    ShellLanguage().CallCompiledCode(kCompiledRequestProcessStart);
    ShellLanguage().SetDelimiters(kHookFieldDelimiter, kHookRecordDelimiter);
    taskuser* record = gCurrentProcessRecord;
    if (gLiveProcessCount <= 1 || !record) return;
    WindowRef window =
        CreateAppWindow(&kHiddenWindowRect, false, kNoTitle, false, kHiddenWindowTypeCode, 0,
                        nullptr, kFirstWindowOfClass, false, 0);
    if (!window) return;
    gCurrentWindow = window;
    record->currentFormWindow = ToRef32(window);
    record->eventFlag = 0;
}

// A hook process's end: compiled code hears of it, the record closes, the fiber ends.
void EndHookProcess() {
    ShellLanguage().CallCompiledCode(kCompiledRequestProcessEnd);
    CloseProcessRecord(RunningProcessNumber());
    EndCurrentProcess();
}

// The event variables of a mouse down: the point in the window under the mouse (else the
// process's current window), and the process that owns that window.
void SetMouseDownVariables(const EventRecord& event) {
    WindowRef window = nullptr;
    FindWindow(event.where, &window);
    if (!window) window = gCurrentWindow;
    Point local = event.where;
    if (window && IsValidWindowPtr(window)) {
        SetPort(GetWindowPort(window));
        GlobalToLocal(&local);
    }
    IShellLanguage& language = ShellLanguage();
    language.SetEventVariable(kMouseXName, local.h);
    language.SetEventVariable(kMouseYName, local.v);
    language.SetEventVariable(kMouseProcName, window ? GetWindowProcess(window) : 0);
    language.SetEventVariable(kMouseDownName, 1);
}

// One event the wait gave: its variables set and the method run for a mouse or key event, which
// then goes on to the process it belongs to; an update is discarded, anything else skipped.
void HandleEventCallEvent(const EventRecord& event) {
    IShellLanguage& language = ShellLanguage();
    switch (event.what) {
    case mouseDown:
        SetMouseDownVariables(event);
        break;
    case keyDown:
    case autoKey:
        language.SetEventVariable(kMouseDownName, 0);
        break;
    case updateEvt:
        DiscardWindowUpdate(reinterpret_cast<WindowRef>(static_cast<uintptr_t>(event.message)));
        return;
    default:
        return;
    }
    const auto character = static_cast<uint8_t>(event.message & charCodeMask);
    const int32_t keyCode = character == kFunctionKeyCharacter
                                ? -static_cast<int32_t>((event.message & keyCodeMask) >> 8)
                                : character;
    language.SetEventVariable(kKeyCodeName, keyCode);
    language.SetEventVariable(kModifiersName, event.modifiers);
    language.RunMethodByName(gHooks.eventCallMethodName);
    ForwardEventToTargetProcess(GetCurrentProcessEvent());
}

bool EventCallMayGoOn() {
    return !gHooks.eventCallStopFlag && !EventGlobals().eventCallCancelled &&
           !AppState().shuttingDown;
}

} // namespace

HookProcessGlobals& HookProcesses() {
    return gHooks;
}

bool IsLiveProcess(int16_t number) {
    const taskuser* record = number > 0 ? GetLiveProcessRecord(number) : nullptr;
    return record && !record->free;
}

bool EventCallProcessRuns() {
    return IsLiveProcess(gHooks.eventCallProcessNumber);
}

bool CompiledProcessRuns() {
    return IsLiveProcess(gHooks.compiledProcessNumber);
}

void EventCallProcessMain() {
    YieldNow();
    StartHookProcess();
    EventGlobals().eventCallCancelled = false;
    YieldNow();
    SetEventCallProcess(GetCurrentProcessSlot());
    while (EventCallMayGoOn()) {
        EventRecord event{};
        if (WaitProcessEvent(kKzEveryEventMask, &event, kEventCallWaitTicks) == 0) continue;
        if (!EventCallMayGoOn()) break;
        HandleEventCallEvent(event);
    }
    if (GetEventCallProcess() == GetCurrentProcessSlot()) SetEventCallProcess(0);
    if (gHooks.eventCallProcessNumber == RunningProcessNumber()) gHooks.eventCallProcessNumber = 0;
    EndHookProcess();
}

void CompiledProcessMain() {
    taskuser* record = gCurrentProcessRecord;
    if (record) {
        record->documentNumbers[0] = gHooks.compiledProcessDocuments[0];
        record->documentNumbers[1] = gHooks.compiledProcessDocuments[1];
    }
    YieldNow();
    StartHookProcess();
    record = gCurrentProcessRecord;
    if (record) {
        record->documentNumbers[0] = 0;
        record->documentNumbers[1] = 0;
    }
    if (gHooks.compiledProcessNumber == RunningProcessNumber()) gHooks.compiledProcessNumber = 0;
    EndHookProcess();
}

void ResetHookProcesses() {
    gHooks = HookProcessGlobals();
}

bool HookProcessesAtStart() {
    const HookProcessGlobals start;
    auto samePString = [](const unsigned char* a, const unsigned char* b) {
        for (int i = 0; i <= a[0]; ++i)
            if (a[i] != b[i]) return false;
        return true;
    };
    return samePString(gHooks.eventCallMethodName, start.eventCallMethodName) &&
           gHooks.eventCallStopFlag == 0 && gHooks.eventCallProcessNumber == 0 &&
           samePString(gHooks.compiledProcessMethodName, start.compiledProcessMethodName) &&
           gHooks.compiledProcessStopFlag == 0 && gHooks.compiledProcessNumber == 0 &&
           gHooks.compiledProcessDocuments[0] == 0 && gHooks.compiledProcessDocuments[1] == 0;
}
