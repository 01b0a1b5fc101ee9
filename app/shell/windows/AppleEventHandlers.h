// The system window event handler that keeps the window table's activation with the system's
// (InstallWindowEventHandler, declared with the window table's other calls upward), and the
// splash window's close. The Apple events themselves, least form, are the event layer's
// (ProcessEvents.h).
#pragma once

#include "shell/windows/WindowCallouts.h"

// Hides and disposes of the splash window when it is shown.
void CloseSplashWindow();
