// What the maintenance loop (MaintenanceLoop.h) shares with the files below it, apart so that
// they reach it without the loop: the leave flag, which the window's services set to end the
// cycle (DamageRegisters.cpp), and the open window, which the window forgets when it goes
// (AMaintainDial.cpp).
#pragma once

class AMaintainDial;

// Set, the loop ends at the end of its current pass; only the loop's start clears it.
extern bool gLeaveMaintenanceLoop;

// The maintenance window the loop opened, or null.
AMaintainDial* MaintenanceWindow();
// The window's destructor calls it: the window is gone.
void ForgetMaintenanceWindow();
