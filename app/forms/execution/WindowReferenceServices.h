// What the window commands reach of the running forms: the window of the current form context.
#pragma once

// Installs it for the commands (commands/FormWindows.h); the removal puts the default back.
void InstallWindowReferenceServices();
void RemoveWindowReferenceServices();
bool AreWindowReferenceServicesInstalled();
