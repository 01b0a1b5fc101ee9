/*
 * Holds the slot for the window's services and the answers given when no window has installed its
 * own. Those defaults let a check run unattended: notes and status lines go nowhere, and questions
 * are answered at once.
 */
#include "maintenance/MaintenanceServices.h"

#include "toolbox/core/ServiceSlot.h"

namespace {

ServiceSlot<IMaintenanceWindowServices> gWindowServices;

} // namespace

void IMaintenanceWindowServices::StampOperationDate(const DataFileContext*, int16_t) {}
OSErr IMaintenanceWindowServices::AddOperationDate(int16_t) {
    return noErr;
}
void IMaintenanceWindowServices::ShowCheckStatus(ConstStr255Param, ConstStr255Param) {}
// Makes ShowMaintenanceText append to the report stream rather than raise an alert.
bool IMaintenanceWindowServices::IsReportActive() {
    return true;
}
int16_t IMaintenanceWindowServices::AskStopOperation(bool) {
    return kStopPhase;
}
void IMaintenanceWindowServices::RegisterDamagedIndex(const DataFileContext*, int32_t) {}
void IMaintenanceWindowServices::ClearDamageRegisters(const DataFileContext*, int32_t) {}
void IMaintenanceWindowServices::SetCheckStepStatus(StructureCheckContext&, int32_t, int32_t) {}
void IMaintenanceWindowServices::FinishStructureCheckReport(StructureCheckContext&, int32_t, bool) {
}
// False means no stop click, so this default does not interrupt a check.
bool IMaintenanceWindowServices::ServeStructureCheckDialog(int32_t) {
    return false;
}
// Answers as if the operator had cancelled, leaving the password buffer untouched.
bool IMaintenanceWindowServices::AskNewDesignerPassword(Str255) {
    return false;
}
void IMaintenanceWindowServices::EndMaintenanceCycle() {}
void IMaintenanceWindowServices::RegisterDamagedStructureObject(ResType, int16_t, int32_t,
                                                                ConstStr255Param) {}

void SetMaintenanceWindowServices(IMaintenanceWindowServices* services) {
    gWindowServices.Install(services);
}

IMaintenanceWindowServices& MaintenanceWindowServices() {
    return gWindowServices.Get();
}
