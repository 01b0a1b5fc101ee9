// The maintenance window's entries of the process-wide table (toolbox/core/ProcessWideState.h).
#pragma once

// kDamageRegisters: the registers of damaged records, installed for the storage engine. A
// second call changes nothing.
void RegisterMaintenanceWindowState();
