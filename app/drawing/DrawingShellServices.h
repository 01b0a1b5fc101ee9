// The drawing services the shell reaches through its interface (shell/globals/ShellServices.h):
// the offscreen mode, the fonts, colours and looks set up at start-up.
#pragma once

// Lets the shell reach the mode and the drawing settings; Remove also forgets the buffer state.
void InstallDrawingShellServices();
void RemoveDrawingShellServices();
bool AreDrawingShellServicesInstalled();
