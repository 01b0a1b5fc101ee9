// What the maintenance engine asks of the maintenance window (app/maintenancewindow) above it: the
// operation dates, the status lines, whether the maintenance runs without its window, the stop
// dialog of a check and the registers of damaged indexes and structure objects. The window
// installs its services at start-up (null puts the defaults back); what is installed must
// outlive every call made while it is installed. The defaults are those of a run without a window:
// nothing is stamped or shown, the run is a batch run (the closing texts go to the report stream),
// a stop asked for stops the current phase, and nothing is registered.
//
// The register of damaged records is the storage engine's (StorageDamageServices,
// storage/Records.h); the engine notes damaged records through it.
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
constexpr int32_t kDamagedStructureRegister = 4;

struct DataFileContext;
struct StructureCheckContext;

class IMaintenanceWindowServices {
public:
    // Stamps today's date as the date of operation kind 1 to 11 (1, 2 in the structure's
    // resource file, the others in the companion of data file db, null when none is open).
    virtual void StampOperationDate(const DataFileContext* db, int16_t kind);
    // Adds today's date as the date of operation kind to the current resource file (a new data
    // file's companion, written by its maker) and marks it changed; the Resource Manager's error.
    // The default adds nothing.
    virtual OSErr AddOperationDate(int16_t kind);
    // The window's two status lines; the window's error list shows the check's error list.
    virtual void ShowCheckStatus(ConstStr255Param first, ConstStr255Param second);
    // The maintenance runs without its window: closing texts go to the report stream.
    virtual bool IsReportActive();
    // The stop dialog (repair: the operation is a repair): kStopContinue, kStopPhase or
    // kStopAll. The default answers kStopPhase.
    virtual int16_t AskStopOperation(bool repair);
    // Notes index i of data file db as damaged (the maintenance checks and the error alerts).
    virtual void RegisterDamagedIndex(const DataFileContext* db, int32_t index);
    // Empties the registers of the kinds in the mask (those of records and indexes: data file
    // db's).
    virtual void ClearDamageRegisters(const DataFileContext* db, int32_t mask);
    // The structure check's dialog ("FDCheckStruct" or "FDRepairStruct"): fills the step table,
    // lets the user adjust it and calls RunStructureCheck once; false when it ended before the
    // run started. The default fills the steps, runs the check at once and answers true (it is
    // defined beside the run, in StructureCheck.cpp).
    virtual bool RunStructureCheckDialog(StructureCheckContext& context);
    // The run's report of a step's end (kStepStatusDone or kStepStatusFailed), and its closing
    // statistics and result (errors: the problems reported; toLog: the statistics go to the
    // maintenance log rather than to the dialog). Defaults: nothing shown.
    virtual void SetCheckStepStatus(StructureCheckContext& context, int32_t kind, int32_t status);
    virtual void FinishStructureCheckReport(StructureCheckContext& context, int32_t errors,
                                            bool toLog);
    // Shows the thermometer at percent (-1: unchanged) and serves one event of the dialog;
    // true when its stop button was clicked. Default: false.
    virtual bool ServeStructureCheckDialog(int32_t percent);
    // A new Designer password for a repair whose password tables hold no readable Designer
    // (a length-byte string of at most 15 characters, not empty); false when the operator
    // cancelled. Default: false.
    virtual bool AskNewDesignerPassword(Str255 password);
    // Notes a damaged structure object (type, id, extra value and name) in its register.
    // Ends the maintenance cycle at the end of the loop's current pass: a data file that was
    // opened damaged has been rebuilt beside it and the database must be opened again.
    // Default: nothing.
    virtual void EndMaintenanceCycle();
    virtual void RegisterDamagedStructureObject(ResType type, int16_t id, int32_t extra,
                                                ConstStr255Param name);

protected:
    ~IMaintenanceWindowServices() = default;
};

void SetMaintenanceWindowServices(IMaintenanceWindowServices* services);
IMaintenanceWindowServices& MaintenanceWindowServices();
