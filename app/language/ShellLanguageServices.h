// The language's side of the shell's language interface (shell/globals/ShellServices.h): the
// release of value cells for the variable tables, the compiled code's variable bases for name
// comparisons and the storing of the application's constants.
#pragma once

// A second call changes nothing.
void InstallShellLanguageServices();
// Puts the shell's defaults back when the language's services are the ones installed.
void RemoveShellLanguageServices();
