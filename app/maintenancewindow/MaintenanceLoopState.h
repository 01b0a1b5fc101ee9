// What the maintenance loop (MaintenanceLoop.h) shares with the files below it, apart so that
// they reach it without the loop: its context, the leave flag, which the window's services set to
// end the cycle (DamageRegisters.cpp), and the open window, which the window forgets when it goes
// (AMaintainDial.cpp).
#pragma once

#include "maintenancewindow/MaintenanceContext.h"

class AMaintainDial;

// What the loop keeps from its start to its end, reset with the entry kMaintenanceLoop of the
// process-wide table.
struct MaintenanceLoopState {
    // The context of the current cycle.
    MaintenanceContext context;
    // The maintenance window the loop opened, or null.
    AMaintainDial* window = nullptr;
    // Set, the loop ends at the end of its current pass; only the loop's start clears it.
    bool leave = false;
};
MaintenanceLoopState& TheMaintenanceLoop();

// The maintenance window the loop opened, or null.
AMaintainDial* MaintenanceWindow();
// The window's destructor calls it: the window is gone.
void ForgetMaintenanceWindow();
