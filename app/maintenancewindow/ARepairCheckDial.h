// The structure check's dialog, on the form "FDCheckStruct" for a check or "FDRepairStruct" for
// a repair. Page 1 lists the twelve steps of the check: a mark each ("tSelectOp", the state of
// the step: chosen or not, locked or not), the step's name ("tObjectList") and its status while
// the run goes ("tStatusList"), with the options "vVerbose" and "vUpdateOldForms" and the button
// "bCheck" that starts the run. Page 2 shows the result: "vStatus1", "vStatus2", the closing
// statistics "vStats" and the reported lines "vErrors".
//
// The run itself is started from the dialog's timer (the button, or the opening of a
// start-at-once dialog, starts a timer of one tick), so that it runs inside the dialog's modal
// loop; the check-started byte of the engine's record makes it run once per dialog. The engine
// reports each step's end (SetCheckStepStatus) and its end (FinishStructureCheckReport) through
// its window services. A start-at-once repair closes the dialog at its end; anything else shows
// page 2 and waits for the user.
//
// The step table lives in the engine's record (StructureCheckContext): its states follow
// AdjustStructureCheckSteps's rules, which RefreshCheckList applies before showing them.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "maintenance/StructureCheck.h"
#include "ui/VDialKz.h"

constexpr char kCheckStructureForm[] = "FDCheckStruct";
constexpr char kRepairStructureForm[] = "FDRepairStruct";
// The marks of the step states ('PICT' of the application): left out, chosen, left out and
// locked, chosen and locked. A mark the application lacks shows nothing.
constexpr int16_t kMarkStepOff = 550;
constexpr int16_t kMarkStepOn = 805;
constexpr int16_t kMarkStepOffLocked = 807;
constexpr int16_t kMarkStepOnLocked = 808;
// The page of the results.
constexpr int16_t kCheckResultsPage = 2;
// "vErrors" shows the error stream only below this size.
constexpr size_t kCheckErrorsShownLimit = 32767;
// The length of the two beeps of a failed run.
constexpr int16_t kCheckFailedBeep = 5;
// The status texts of a run's end (of list 8021) that the engine's codes do not name.
constexpr int16_t kCheckErrorsFoundItem = 11;
// The text of "vStatus2" after the passwords were reset (of list 8022).
constexpr int16_t kPasswordsResetItem = 16;

class ARepairCheckDial : public VDialKz {
public:
    // The dialog on the form of the context's mode; the context outlives it.
    explicit ARepairCheckDial(StructureCheckContext& context);
    ~ARepairCheckDial() override;

    // Makes the arrays and clears the thermometer and the verbose option.
    bool CanOpen() override;
    // Fills the arrays from the step table, sets the options, shows the states and, for a
    // start-at-once dialog, starts the run's timer.
    bool Opened() override;
    void ObjectHit(const VString& name, int16_t page) override;
    // Stops the timer and starts the run unless it started already.
    void TimerElapsed(int16_t page) override;

    StructureCheckContext& Context() { return fContext; }

private:
    StructureCheckContext& fContext;
};

// Sets the repair byte from the mode, fills the step table and makes the dialog on the form of
// the mode, stored in the context; answers it (null without memory). The caller runs it modal
// and deletes it, clearing the context's pointer (RunRepairCheckDialog does all of it).
ARepairCheckDial* OpenStructureCheckDialog(StructureCheckContext& context);
// Opens the dialog, runs it modal and deletes it: true when the run started (or the dialog was
// accepted), false when it ended before.
bool RunRepairCheckDialog(StructureCheckContext& context);
// Shows the step's status in "tStatusList": 0 nothing, kStepStatusDone, kStepStatusFailed; and
// draws what changed at once. A null dialog or a kind no entry has does nothing.
void SetCheckStepStatus(ARepairCheckDial* dialog, int32_t kind, int32_t status);
// Applies the step table's rules and shows every mark and name, the statuses cleared; "bCheck"
// is enabled when a step is chosen and the run waits for it.
void RefreshCheckList(ARepairCheckDial* dialog);
// The end of the run: the closing statistics (to the maintenance log when toLog, else to the
// statistics stream and "vStats"), the status of the result in "vStatus1" (and the report of
// the dialog that started the check), the reported lines in "vErrors"; then a start-at-once
// repair closes the dialog, anything else shows page 2.
void FinishStructureCheckReport(StructureCheckContext& context, int32_t errors, bool toLog);
// The thermometer of a run at percent (-1: unchanged).
void ShowCheckProgress(StructureCheckContext& context, int32_t percent);
// The status lines of a long check: the dialog shows a run's progress in its own variables, so
// this shows nothing.
void ShowCheckStatus(ConstStr255Param first, ConstStr255Param second);
