/*
 * Keeps the one installed handler for built-in command calls in a service slot, with the
 * interface's own method as the default.
 */
#include "language/CommandCaller.h"

#include "toolbox/core/ServiceSlot.h"

namespace {

ServiceSlot<ICommandCaller> gInstalledCaller;

} // namespace

bool ICommandCaller::CallBuiltinCommand(ValueCell*, MethodContext*, LineCursor*) {
    return false;
}

void SetCommandCaller(ICommandCaller* caller) {
    gInstalledCaller.Install(caller);
}

ICommandCaller& CommandCaller() {
    return gInstalledCaller.Get();
}
