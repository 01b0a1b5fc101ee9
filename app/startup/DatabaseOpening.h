// The application's open database: the shell's database calls (shell/globals/ShellDatabase.h) served by
// the database layers over the one open database's state, and the parts of the structure open
// that the layers above the database files serve (dbfiles/StructureOpen.h, DbFilesServices.h):
// the shell's, the access layer's login, the display's, the maintenance engine's and the
// built-in dialogs. The program's entry installs them before the application runs.
#pragma once

void InstallDatabaseOpening();
void RemoveDatabaseOpening();
