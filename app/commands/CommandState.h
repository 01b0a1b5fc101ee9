// The built-in commands' entry of the process-wide table (toolbox/core/ProcessWideState.h):
// the dispatcher installed into the language's interface (language/LanguageCommands.h) and
// the command status word registered with the scheduler's per-process globals, and the number
// commands' RunsTranslated read from the system (clear on this build). The removal puts the
// language's default back (no command runs), unregisters the word and closes the documents the
// document commands left open (commands/DocumentReferences.h).
#pragma once

void RegisterCommandsState();

void InstallBuiltinCommands();
void RemoveBuiltinCommands();
