// The database access layer's entries of the process-wide table
// (toolbox/core/ProcessWideState.h).
#pragma once

// kAccess: its process state; kSecurityManager: the security manager; kSemaphores: the list of
// named semaphores. A second call changes nothing.
void RegisterAccessState();
