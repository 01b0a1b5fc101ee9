// What the form objects ask of their contexts, answered by the form contexts: installed by
// InstallFormExecutionShellServices (the kFormContexts entry at start-up). A pointer that is no
// live form context gets the objects' defaults.
#pragma once

void InstallFormObjectContexts();
void RemoveFormObjectContexts();
