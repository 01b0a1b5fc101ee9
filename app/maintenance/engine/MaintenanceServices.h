// What the maintenance engine asks of the maintenance window (app/maintenance/window) above it: the
// history stamps, the status lines, whether the maintenance runs without its window, the stop
// dialog of a check and the register of damaged indexes. The window installs its services at
// start-up (null puts the defaults back); what is installed must outlive every call made while
// it is installed. The defaults are those of a run without a window: nothing is stamped or
// shown, the run is a batch run (the closing texts go to the report stream), a stop asked for
// stops the current phase, and nothing is registered.
//
// The register of damaged records is the storage engine's (StorageDamageServices,
// storage/records/RecordServices.h); the engine notes damaged records through it.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

// The answers of the stop dialog.
constexpr int16_t kStopContinue = 0;
constexpr int16_t kStopPhase = 1;
constexpr int16_t kStopAll = 2;

// Register kinds that ClearDamageRegisters empties (bits of the mask).
constexpr int32_t kDamagedRecordsRegister = 1;
constexpr int32_t kDamagedIndexesRegister = 2;

class IMaintenanceWindowServices {
public:
    // Stamps the date of the maintenance operation id in the structure's history.
    virtual void StampMaintenanceDate(int16_t id);
    // The window's two status lines; the window's error list shows the check's error list.
    virtual void ShowMaintenanceStatus(ConstStr255Param first, ConstStr255Param second);
    // The maintenance runs without its window: closing texts go to the report stream.
    virtual bool IsBatchMaintenance();
    // The stop dialog (repair: the operation is a repair): kStopContinue, kStopPhase or
    // kStopAll. The default answers kStopPhase.
    virtual int16_t AskCancelOperation(bool repair);
    // Notes index i as damaged.
    virtual void RegisterDamagedIndex(int32_t index);
    // Empties the registers of the kinds in the mask.
    virtual void ClearDamageRegisters(int32_t mask);

protected:
    ~IMaintenanceWindowServices() = default;
};

void SetMaintenanceWindowServices(IMaintenanceWindowServices* services);
IMaintenanceWindowServices& MaintenanceWindowServices();
