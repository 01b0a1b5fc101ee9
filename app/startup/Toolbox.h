// The toolbox's start-up and shut-down: every layer's process-wide state, made in the order of
// the one table (toolbox/core/ProcessWideState.h) and released in reverse.
#pragma once

#include <cstdint>

#include "KzPluginTypes.h"

// Registers every layer's entries of the process-wide table, lowest layer first; a second call
// changes nothing. InitToolbox does it; test binaries that reset the whole table call it too.
void RegisterProcessWideStateOfEveryLayer();

// Main calls it once, before anything else of the toolbox is used; a second call while the
// toolbox runs does nothing and answers as the first did. An object that cannot be made leaves
// its global null; the answer is false when an entry that the drawing needs was not made whole
// (a look handler), and the run must not go on. A run that shows nothing (a command-line tool)
// sets up no font lists.
bool InitToolbox(EngineProcPtr callback, int32_t languageId, bool showsNothing = false);
// Releases what InitToolbox made; nothing when it never ran.
void ExitToolbox();
