/*
 * Holds the one pointer through which the engine reaches the maintenance window, and the default
 * answers used while it is null. Every base method has a body, so an implementation overrides only
 * what it needs.
 */
#include "maintenance/engine/MaintenanceServices.h"

namespace {

class DefaultWindowServices final : public IMaintenanceWindowServices {};

DefaultWindowServices gDefaultWindowServices;
IMaintenanceWindowServices* gWindowServices = nullptr;

} // namespace

void IMaintenanceWindowServices::StampMaintenanceDate(int16_t) {}
void IMaintenanceWindowServices::ShowMaintenanceStatus(ConstStr255Param, ConstStr255Param) {}
bool IMaintenanceWindowServices::IsBatchMaintenance() {
    return true;
}
int16_t IMaintenanceWindowServices::AskCancelOperation(bool) {
    return kStopPhase;
}
void IMaintenanceWindowServices::RegisterDamagedIndex(int32_t) {}
void IMaintenanceWindowServices::ClearDamageRegisters(int32_t) {}

void SetMaintenanceWindowServices(IMaintenanceWindowServices* services) {
    gWindowServices = services;
}

// The pointer is read at each call, so a reference kept by a caller does not follow a later
// installation.
IMaintenanceWindowServices& MaintenanceWindowServices() {
    return gWindowServices ? *gWindowServices : gDefaultWindowServices;
}
