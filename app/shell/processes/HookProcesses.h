// The two processes that the method hook commands start: the event-call process, which runs the
// installed event-call method for every user event the event layer hands it, and the
// compiled-code process, which hands itself to compiled code once and ends. Their process-wide
// values (the method names, the stop flags, the process numbers and the documents handed over)
// are one struct of the shell's entry of the state table, reached through HookProcesses().
//
// Rules that hold:
//  1. eventCallProcessNumber is the process number of the event-call process while its record
//     lives, 0 once its body has ended; so one event-call process runs at most, however often
//     the method is installed before the new process has registered itself.
//  2. compiledProcessNumber likewise for the compiled-code process (its body clears it). A
//     process that has already ended when CreateProcess answers (the compiled-code body may
//     run to its end before its creator's next turn) is not recorded, so a later start is not
//     refused for a process that no longer runs.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

// The requests the process bodies make of compiled code: a process starts, a process ends.
constexpr int16_t kCompiledRequestProcessStart = 11;
constexpr int16_t kCompiledRequestProcessEnd = 12;
// The longest wait for an event of the event-call process, in ticks.
constexpr int32_t kEventCallWaitTicks = 60;
// The documents a compiled-code process gets when its creator has none open.
constexpr int16_t kNoProcessDocuments[2] = {-6, -7};
// The import and export delimiters a hook process starts with: tab between fields, return
// between records.
constexpr uint8_t kHookFieldDelimiter = 9;
constexpr uint8_t kHookRecordDelimiter = 13;

struct HookProcessGlobals {
    Str31 eventCallMethodName = {0};
    uint8_t eventCallStopFlag = 0;
    int16_t eventCallProcessNumber = 0;
    Str31 compiledProcessMethodName = {0};
    uint8_t compiledProcessStopFlag = 0;
    int16_t compiledProcessNumber = 0;
    int16_t compiledProcessDocuments[2] = {0, 0};
};
HookProcessGlobals& HookProcesses();

// Whether process n has a live record (not retired, not closed).
bool IsLiveProcess(int16_t processNumber);
// Whether the event-call process, or the compiled-code process, lives: its number names a live
// record (rules 1 and 2).
bool EventCallProcessRuns();
bool CompiledProcessRuns();

// The body of the event-call process: it registers itself with the event layer, then waits for
// events (at most kEventCallWaitTicks a wait) and for each mouse or key event sets the
// language's event variables, runs the event-call method by its name and passes the event on to
// the process it belongs to. It ends once the method is stopped, the event-call process is
// cancelled from the keyboard or the application shuts down.
void EventCallProcessMain();
// The body of the compiled-code process: it takes the documents its creator handed over, tells
// compiled code that it starts and that it ends (without compiled code nothing happens), gives
// the documents back and ends.
void CompiledProcessMain();

void ResetHookProcesses();
bool HookProcessesAtStart();
