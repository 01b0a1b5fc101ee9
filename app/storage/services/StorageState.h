// The storage engine's entries of the process-wide table (toolbox/core/ProcessWideState.h).
#pragma once

// kStorage: its process state and the loaded swap templates. A second call changes nothing.
void RegisterStorageState();
