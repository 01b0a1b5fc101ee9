// Damage assessment and the start-up damages dialog (form "FDProblem").
#pragma once

#include <cstdint>

#include "maintenance/window/MaintenanceContext.h"

// The structure, data and index damage levels; true when any is nonzero.
bool AssessDamage(int32_t& structureLevel, int32_t& dataLevel, int32_t& indexLevel);
// Runs the damages dialog on the context: kStartupQuit, kStartupRepaired (a repair choice is
// still pending) or kStartupOtherOperations.
int32_t RunDamagesDialog(MaintenanceContext& context);
// Runs the repairs the context's choices ask for.
void RunChosenRepairs(MaintenanceContext& context);
