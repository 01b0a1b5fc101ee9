/*
 * Sets all three damage levels to kDamageNone, answers the dialog with other operations and
 * repairs nothing.
 */
#include "maintenance/window/AToolsShowDamagesDial.h"

bool AssessDamage(int32_t& structureLevel, int32_t& dataLevel, int32_t& indexLevel) {
    structureLevel = dataLevel = indexLevel = kDamageNone;
    return false;
}

int32_t RunDamagesDialog(MaintenanceContext&) {
    return kStartupOtherOperations;
}

void RunChosenRepairs(MaintenanceContext&) {}
