// The core's entries of the process-wide table (toolbox/core/ProcessWideState.h).
#pragma once

// kMemory: the small-block heap and gMemoryMgr. A second call changes nothing.
void RegisterToolboxCoreState();
