#include "maintenance/window/MaintenanceLoop.h"

#include "maintenance/engine/ToolsSettings.h"
#include "shell/CommandLine.h"
#include "shell/RunStatus.h"
#include "shell/ShellMaintenance.h"

namespace {

class MaintenanceForShell final : public IShellMaintenance {
public:
    void LoadToolsSettings() override { ::LoadToolsSettings(); }
    void MaintenanceEventLoop() override { ::MaintenanceEventLoop(); }
};

MaintenanceForShell gMaintenanceForShell;

} // namespace

void StartMaintenanceSession() {
    if (gCompactionRequest.present) ReportRunFailure("The compaction did not run", -1);
}

void MaintenanceEventLoop() {
    StartMaintenanceSession();
}

void InstallShellMaintenance() {
    SetShellMaintenance(&gMaintenanceForShell);
}

void RemoveShellMaintenance() {
    if (&ShellMaintenance() == &gMaintenanceForShell) SetShellMaintenance(nullptr);
}
