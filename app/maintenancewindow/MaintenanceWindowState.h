// The maintenance window's entries of the process-wide table (toolbox/core/ProcessWideState.h).
#pragma once

// kDamageRegisters: the registers of damaged records, installed for the storage engine;
// kMaintenanceLoop: the event loop and the maintenance settings, installed for the shell. A
// second call changes nothing.
void RegisterMaintenanceWindowState();
