// Damage assessment and the start-up damages dialog (form "FDProblem").
//
// The assessment turns the damage registers and the data file's own marks into three levels,
// structure, data records and indexes (kDamageNone, kDamageFew, kDamageMany and, for data and
// indexes, kDamageNeedsCompaction). When a cycle starts with damage the dialog shows them on
// page 1 (page 2 when the data file needs compaction) and lets the user choose per area: repair
// the registered items, repair all, leave it (compact, when the data file needs it). "bRepair"
// runs the chosen repairs through the maintenance engine and shows their report on page 3;
// "bOther" goes on to the maintenance window, "bQuit" quits the application.
#pragma once

#include <cstdint>

#include "maintenancewindow/DamageTexts.h"
#include "maintenancewindow/MaintenanceContext.h"
#include "ui/VDialKz.h"

// The dialog's pages.
constexpr int16_t kDamagesPage = 1;
constexpr int16_t kCompactionPage = 2;
constexpr int16_t kDamagesReportPage = 3;

// The structure, data and index damage levels of the database (null: only what the structure's
// register holds); true when any is nonzero.
bool AssessDamage(const DatabaseOpenState* database, int32_t& structureLevel, int32_t& dataLevel,
                  int32_t& indexLevel);
// Runs the damages dialog on the context: kStartupQuit, kStartupRepaired (a repair choice is
// still pending) or kStartupOtherOperations.
int32_t RunDamagesDialog(MaintenanceContext& context);
// Runs the repairs the context's choices ask for, writing into the context's report.
void RunChosenRepairs(MaintenanceContext& context);

class AToolsShowDamagesDial : public VDialKz {
public:
    // Makes the dialog's report (page 3) and hands it to the context; the report-active flag is
    // set while the dialog lives.
    AToolsShowDamagesDial(VFrame* owner, MaintenanceContext& context);
    ~AToolsShowDamagesDial() override;

    bool CanOpen() override;
    bool Opened() override;
    void ObjectHit(const VString& name, int16_t page) override;

    MaintenanceReport* Report() { return fReport; }

private:
    void ShowStructure();
    void ShowData();
    void ShowIndexes();
    void SetItemText(const char* name, int16_t item);
    void UpdateRepairButton();
    void ShowReport();

    MaintenanceContext& fContext;
    MaintenanceReport* fReport = nullptr;
};
