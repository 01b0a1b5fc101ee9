// The toolbox's start-up and shut-down: the process-wide objects, made in order and released
// in reverse groups.
#pragma once

#include <cstdint>

#include "KzPluginTypes.h"

// Main calls it once, before anything else of the toolbox is used; a second call while the
// toolbox runs does nothing. An object that cannot be made leaves its global null.
void InitToolbox(EngineProcPtr callback, int32_t languageId);
// Releases what InitToolbox made; nothing when it never ran.
void ExitToolbox();
