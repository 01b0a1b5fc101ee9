// Installs, into the shell's interfaces, what the layers above it give it: the language's
// per-process globals, the plug-in host's process messages, drawing's offscreen mode, the
// icon lists, the form contexts and the dialogs on forms. The removal takes them away again.
#pragma once

void InstallShellServices();
void RemoveShellServices();
