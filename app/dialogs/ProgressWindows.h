// The progress window of the engine's long operations, least form: headless, it shows nothing;
// the outermost open and its close each write one line to the engine's log (with the title),
// setting a value yields when the time slice is used, and an operation counts as stopped while
// the running process's stop request is raised. Opens nest per process.
#pragma once

#include <cstdint>

// Installs these as the storage engine's progress services; the removal puts the engine's
// defaults back.
void InstallProgressWindows();
void RemoveProgressWindows();
// Opens not yet closed, for the running process.
int16_t ProgressWindowDepth();
