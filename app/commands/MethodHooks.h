// The method hook commands: the methods that the runtime calls on its own. 155 installs the
// running process's error-handling method (an empty name removes it); 190 installs the
// event-call method and starts the event-call process (an empty name stops it); 171 records a
// method name for compiled code and starts the compiled-code process (an empty name sets its
// stop flag). 704 and 705 give the names of the error-handling and event-call methods (705 the
// empty text while the event-call method is stopped).
//
// A method name is parameter 1, a text or an inline string of at most 80 characters, kept to 31
// without cutting a two-byte character. A process name is parameter 2 when given (80 characters
// at most), else item 4 (190) or 5 (171) of the process names; the process keeps 31 of them.
// While the event-call process or the compiled-code process runs (or is starting), a new
// installation only changes its method (and 190 the event-call process's name): one of each
// runs at most. A process that cannot be made shows the generic error alert with message 93
// (event-call) or 94 (compiled-code) and -9958, the method staying installed. No runtime error is
// raised.
#pragma once

#include <cstdint>

#include "commands/CommandCall.h"

// The process names: list, and the items of the event-call and the compiled-code process.
constexpr int16_t kProcessNamesList = 170;
constexpr int16_t kEventCallProcessNameItem = 4;
constexpr int16_t kCompiledProcessNameItem = 5;
// The stack-size resources of the two processes.
constexpr int16_t kEventCallStackId = 1;
constexpr int16_t kCompiledProcessStackId = 2;
// The messages of the alert shown when a process cannot be made, and its code.
constexpr int16_t kEventCallProcessFailedMessage = 93;
constexpr int16_t kCompiledProcessFailedMessage = 94;
constexpr int16_t kHookProcessFailedError = -9958;
// Method names are read with at most this many characters, and kept with at most the other.
constexpr int16_t kHookNameReadMax = 80;
constexpr int16_t kHookMethodNameMax = 31;

// 155, 171 and 190, chosen by the call's number.
void InstallMethodHookCommand(CommandCall* call);
// 704 and 705, chosen by the call's number.
void MethodHookNameCommand(CommandCall* call);
