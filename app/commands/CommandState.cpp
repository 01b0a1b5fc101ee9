/*
 * Connects the command dispatcher to the start, removal and reset of the process-wide state. The
 * table entry calls the install and remove functions below, and its last function tells whether
 * the state is as it was at the start.
 */
#include "commands/CommandState.h"

#include <iterator>

#include "commands/CommandDispatcher.h"
#include "commands/CommandTable.h"
#include "commands/DocumentReferences.h"
#include "commands/NumberCommands.h"
#include "commands/ResourceFiles.h"
#include "language/LanguageCommands.h"
#include "shell/processes/ProcessSavedGlobals.h"
#include "toolbox/core/ProcessWideState.h"

namespace {

class Dispatcher final : public ILanguageCommands {
public:
    // The leading :: selects the free function; without it the method would call itself without
    // end.
    void ExecuteBuiltinCommand(void* const* parameters, int16_t count) override {
        ::ExecuteBuiltinCommand(parameters, count);
    }
};

Dispatcher gDispatcher;

constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kBuiltinCommands, "built-in commands",
     [](const ProcessWideStart&) {
         InstallBuiltinCommands();
         // The process is native on this build: nothing runs translated.
         RunsTranslated = false;
     },
     RemoveBuiltinCommands,
     [] {
         // Removal comes first, so the status word is unregistered before the installation
         // registers it again.
         RemoveBuiltinCommands();
         ResetCommandImplementations();
         InstallBuiltinCommands();
         RunsTranslated = false;
     },
     [] {
         return &LanguageCommands() == &gDispatcher && gCommandStatusWord == 0 &&
                AreCommandImplementationsAtStart() && !RunsTranslated && OpenDocumentCount() == 0 &&
                OpenedResFileList().empty();
     }},
};

} // namespace

void InstallBuiltinCommands() {
    gCommandStatusWord = 0;
    RegisterProcessGlobal(&gCommandStatusWord, sizeof gCommandStatusWord);
    SetLanguageCommands(&gDispatcher);
}

void RemoveBuiltinCommands() {
    // Replaced command implementations survive this removal; the reset above restores them
    // separately.
    CloseAllDocumentReferences();
    ForgetOpenedResFiles();
    SetLanguageCommands(nullptr);
    UnregisterProcessGlobal(&gCommandStatusWord);
    gCommandStatusWord = 0;
}

void RegisterCommandsState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
}
