// The database access layer's entries of the process-wide table
// (toolbox/core/ProcessWideState.h).
#pragma once

// kAccess: its process state. A second call changes nothing.
void RegisterAccessState();
