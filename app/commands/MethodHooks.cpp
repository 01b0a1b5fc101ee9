/*
 * Installs methods by name for errors, event calls and a compiled process, and reports the names
 * of the first two. The error method belongs to the current process record; the other two live in
 * the globals shared through HookProcesses(). For those, an empty name raises a stop flag, while
 * any other name lowers it, is stored, and starts a process unless one already runs. What the
 * process body may need is stored before the process is created, because the body can run before
 * its creator continues.
 */
#include "commands/MethodHooks.h"

#include <kzmac/MacTypes.h>

#include <cstring>

#include "commands/CommandDialogs.h"
#include "commands/TextCells.h"
#include "language/ValueCells.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/processes/HookProcesses.h"
#include "shell/processes/ProcessRecords.h"

namespace {

constexpr int16_t kErrorMethodCommand = 155;
constexpr int16_t kCompiledProcessCommand = 171;
constexpr int16_t kEventCallCommand = 190;
constexpr int16_t kErrorMethodNameCommand = 704;

// Parameter n as a length-byte string of at most 80 characters; empty when it is missing or no
// text.
void ReadNameParameter(const CommandCall* call, int16_t n, Str255 out) {
    out[0] = 0;
    if (const ValueCell* cell = ValueParameter(call, n)) ValueToString80(*cell, out);
    TruncatePStringSafely(out, kHookNameReadMax);
}

void ReadMethodName(const CommandCall* call, Str255 out) {
    ReadNameParameter(call, 1, out);
    TruncatePStringSafely(out, kHookMethodNameMax);
}

// Parameter 2, else the item of the process names.
void ReadProcessName(const CommandCall* call, int16_t item, Str255 out) {
    // A second parameter that is present counts even when it yields an empty name; the listed name
    // stands in just for a missing one.
    if (ValueParameter(call, 2)) {
        ReadNameParameter(call, 2, out);
        return;
    }
    GetIndStringCached(out, kProcessNamesList, item);
}

// Copies a length-byte string of at most 31 characters into a Str31.
void CopyName31(const unsigned char* from, Str31 to) {
    // Bounds the copy to 32 bytes with the length byte, whatever the source holds.
    const uint8_t length = from[0] > kHookMethodNameMax ? kHookMethodNameMax : from[0];
    to[0] = length;
    std::memcpy(to + 1, from + 1, length);
}

void InstallErrorMethod(const Str255 name) {
    taskuser* record = gCurrentProcessRecord;
    if (!record) return;
    CopyName31(name, record->errorMethodName);
    // An empty name is stored too and clears the flag, which removes the error method.
    record->errorMethodFlag = name[0] != 0 ? 1 : 0;
}

// A process made for a hook: its number while it still lives (a body may have run to its end
// before its creator's turn came back), 0 when it is not made (the alert then shows).
int16_t StartHookProcess(ProcessEntry body, int16_t stackId, const Str255 processName,
                         int16_t failedMessage) {
    const int16_t number =
        CreateProcess(body, 1, GetProcessStackSize(stackId), processName, 0, kProcessKindDefault);
    if (number == 0) {
        CommandDialogs().ErrorAlertOS(failedMessage, kHookProcessFailedError);
        return 0;
    }
    // A process that has already ended is no failure: no alert is shown, but its number is not
    // kept.
    return IsLiveProcess(number) ? number : 0;
}

void InstallEventCallMethod(const CommandCall* call, const Str255 name) {
    HookProcessGlobals& hooks = HookProcesses();
    // Stopping leaves the stored method name in place, which is why MethodHookNameCommand looks at
    // this flag before it reports the name.
    hooks.eventCallStopFlag = name[0] == 0 ? 1 : 0;
    if (name[0] == 0) return;
    CopyName31(name, hooks.eventCallMethodName);
    Str255 processName;
    ReadProcessName(call, kEventCallProcessNameItem, processName);
    if (EventCallProcessRuns()) {
        // A running process is renamed instead of started a second time. The name can be up to 80
        // characters long here, so it is cut before it goes into the record.
        TruncatePStringSafely(processName, kHookMethodNameMax);
        CopyName31(processName, GetLiveProcessRecord(hooks.eventCallProcessNumber)->name);
        return;
    }
    hooks.eventCallProcessNumber = StartHookProcess(EventCallProcessMain, kEventCallStackId,
                                                    processName, kEventCallProcessFailedMessage);
}

void StartCompiledProcess(const CommandCall* call, const Str255 name) {
    HookProcessGlobals& hooks = HookProcesses();
    hooks.compiledProcessStopFlag = name[0] == 0 ? 1 : 0;
    if (name[0] == 0) return;
    CopyName31(name, hooks.compiledProcessMethodName);
    // A process already running gets the new method name, but keeps its documents and its process
    // name.
    if (CompiledProcessRuns()) return;
    const taskuser* record = gCurrentProcessRecord;
    const int16_t first = record ? record->documentNumbers[0] : 0;
    // The first number decides for both: a record with 0 and 7 takes both defaults, so the pair
    // never mixes the two sources.
    hooks.compiledProcessDocuments[0] = first != 0 ? first : kNoProcessDocuments[0];
    hooks.compiledProcessDocuments[1] =
        first != 0 ? record->documentNumbers[1] : kNoProcessDocuments[1];
    Str255 processName;
    ReadProcessName(call, kCompiledProcessNameItem, processName);
    hooks.compiledProcessNumber = StartHookProcess(CompiledProcessMain, kCompiledProcessStackId,
                                                   processName, kCompiledProcessFailedMessage);
}

// An inline string result takes the name cut safely to its capacity; any other result becomes
// a text.
void StoreNameResult(ValueCell& result, const unsigned char* name) {
    Str255 copy;
    // Works on a copy because the cut below changes the string, and the name may be the one stored
    // in the process record or the hook globals. One byte more than the length is copied, for the
    // length byte.
    std::memcpy(copy, name, name[0] + 1u);
    if (result.fType == ValueKind::kString)
        TruncatePStringSafely(copy, static_cast<int16_t>(InlineCapacity(result)));
    ValueParamToText(copy, result);
}

} // namespace

void InstallMethodHookCommand(CommandCall* call) {
    Str255 name;
    ReadMethodName(call, name);
    switch (call->commandNumber) {
    case kErrorMethodCommand:
        InstallErrorMethod(name);
        break;
    case kEventCallCommand:
        InstallEventCallMethod(call, name);
        break;
    case kCompiledProcessCommand:
        StartCompiledProcess(call, name);
        break;
    default:
        break;
    }
}

void MethodHookNameCommand(CommandCall* call) {
    if (!call->result) return;
    // A lone zero length byte is a valid empty name, the result when no process is running or
    // event calls are stopped.
    const unsigned char empty[1] = {0};
    const unsigned char* name = empty;
    if (call->commandNumber == kErrorMethodNameCommand) {
        if (gCurrentProcessRecord) name = gCurrentProcessRecord->errorMethodName;
    } else if (!HookProcesses().eventCallStopFlag) {
        name = HookProcesses().eventCallMethodName;
    }
    StoreNameResult(*call->result, name);
}
