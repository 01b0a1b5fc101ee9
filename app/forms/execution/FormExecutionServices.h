// The form contexts' services to the shell and their process-wide entry: above the contexts,
// the window events, the run loops and the objects' context answers they install.
#pragma once

// Lets the shell ask whether a window's form context is active and installs the contexts the
// form objects reach, the dispatcher the sub-handlers reach (IFormDispatch) and what the
// language reaches of the forms (LanguageFormServices.h); the removal takes them away.
void InstallFormExecutionShellServices();
void RemoveFormExecutionShellServices();
// kFormContexts of the process-wide table: the two calls above.
void RegisterFormExecutionState();
