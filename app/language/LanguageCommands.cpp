#include "language/LanguageCommands.h"

namespace {

class DefaultCommands final : public ILanguageCommands {};

DefaultCommands gDefaultCommands;
ILanguageCommands* gInstalledCommands = nullptr;

} // namespace

void ILanguageCommands::ExecuteBuiltinCommand(void* const*, int16_t) {}

void SetLanguageCommands(ILanguageCommands* commands) {
    gInstalledCommands = commands;
}

ILanguageCommands& LanguageCommands() {
    return gInstalledCommands ? *gInstalledCommands : gDefaultCommands;
}
