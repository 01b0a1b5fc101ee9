// The database files' entries of the process-wide table (toolbox/core/ProcessWideState.h).
#pragma once

// kFolderServices: the application's folders for the system services, and the extensions
// folder handed down to the character sets; kPseudoResources: the pseudo resource manager with
// its files, the preferences file and the structure's preferences. A second call changes nothing.
void RegisterDatabaseFilesState();
