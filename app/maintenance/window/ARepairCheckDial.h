// The structure check's dialog, on form "FDCheckStruct" (check) or "FDRepairStruct" (repair):
// the twelve steps with their labels ("tObjectList") and states ("tStatusList"), the optional
// steps the user may switch ("tSelectOp"), the "vVerbose" and "vUpdateOldForms" options and
// the "bCheck" button. Until the dialog engine shows it on its form the dialog is run from a
// script: the choices are set before Run, and the check button counts as clicked at the first
// idle (as autoStart makes it), which starts the run once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "maintenance/engine/StructureCheck.h"

class ARepairCheckDial {
public:
    // Fills the context's step table (ids, states, step functions) and adjusts it.
    explicit ARepairCheckDial(StructureCheckContext& context);

    const char* FormName() const;
    // Switches an optional step (state off or on, unlocked); false for a locked one or an id out
    // of range. The states are adjusted again after it.
    bool SwitchStep(int32_t id, bool on);
    void SetVerbose(bool on);
    void SetUpdateOldForms(bool on);
    // Ends the dialog without a run, as its cancel button does.
    void Cancel() { fCancelled = true; }

    // The modal run: RunStructureCheck once at the first idle, then the closing summary into
    // the context's summary. False when it ended without acceptance.
    bool Run();

    // The lines the dialog shows: each step's label, its state text (running, done or empty),
    // and the ids of the steps the user may switch.
    std::vector<std::string> StepLabels() const;
    std::vector<std::string> StepStatusTexts() const;
    std::vector<int32_t> SwitchableSteps() const;

private:
    void MakeSummary();

    StructureCheckContext& fContext;
    bool fStarted = false;
    bool fCancelled = false;
};
