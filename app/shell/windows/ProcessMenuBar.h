// Whether the running process's menu bar is the one on screen, and its redraw, apart from the
// process menus so that the event loop redraws the bar without depending on them (defined with
// the process menus, shell/windows/ProcessMenus.h).
#pragma once

// Whether the running process's bar is the one on screen.
bool RunningProcessOwnsMenuBar();
// Redraws the menu bar when the running process owns it; else nothing.
void RefreshMenuBar();
