// The modules as the database files' interface (dbfiles/DbFilesServices.h) reaches them: the
// manager made when a structure opens, the project method list and its name indexes, and the
// variable lookup hook.
#pragma once

// kLanguageModules of the process-wide table: installs the manager's making and the variable
// lookup hook (VariableTables.h) into the database files' interface; the removal deletes the
// manager and the list and puts the scramble settings back to their defaults.
void InstallModuleServices();
void RemoveModuleServices();
