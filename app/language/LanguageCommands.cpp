#include "language/LanguageCommands.h"
#include "toolbox/core/ServiceSlot.h"

namespace {

ServiceSlot<ILanguageCommands> gInstalledCommands;

} // namespace

void ILanguageCommands::ExecuteBuiltinCommand(void* const*, int16_t) {}

void SetLanguageCommands(ILanguageCommands* commands) {
    gInstalledCommands.Install(commands);
}

ILanguageCommands& LanguageCommands() {
    return gInstalledCommands.Get();
}
