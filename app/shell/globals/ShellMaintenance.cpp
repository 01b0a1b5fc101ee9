/*
 * Supplies the maintenance object the shell calls, falling back to defaults that do nothing or
 * answer false.
 */
#include "shell/globals/ShellMaintenance.h"

namespace {

class NoMaintenance final : public IShellMaintenance {};
NoMaintenance gNoMaintenance;
IShellMaintenance* gMaintenance = nullptr;

} // namespace

void IShellMaintenance::LoadToolsSettings() {}
bool IShellMaintenance::OpensDatabaseReadOnly() {
    return false;
}
void IShellMaintenance::MaintenanceEventLoop(const DatabaseRequest&) {}
bool IShellMaintenance::ShowsNothing() {
    return false;
}

void SetShellMaintenance(IShellMaintenance* maintenance) {
    gMaintenance = maintenance;
}

IShellMaintenance& ShellMaintenance() {
    // After SetShellMaintenance(nullptr) the next call gets the fallback, so callers need no null
    // test.
    return gMaintenance ? *gMaintenance : gNoMaintenance;
}
