#include "maintenancewindow/MaintenanceWindowState.h"

#include <iterator>

#include "maintenancewindow/DamageRegisters.h"
#include "maintenancewindow/MaintenanceLoop.h"
#include "toolbox/core/ProcessWideState.h"

namespace {

constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kDamageRegisters, "damage registers",
     [](const ProcessWideStart&) { InstallDamageRegisterServices(); }, RemoveDamageRegisterServices,
     [] {
         RemoveDamageRegisterServices();
         InstallDamageRegisterServices();
     },
     AreDamageRegisterServicesInstalled},
    {ProcessWidePlace::kMaintenanceLoop, "maintenance loop",
     [](const ProcessWideStart&) { InstallShellMaintenance(); },
     [] {
         RemoveShellMaintenance();
         ResetMaintenanceLoop();
     },
     [] {
         RemoveShellMaintenance();
         ResetMaintenanceLoop();
         InstallShellMaintenance();
     },
     IsMaintenanceLoopAtStart},
};

} // namespace

void RegisterMaintenanceWindowState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
}
