/*
 * Drives a structure check from choices made in code: the constructor fills the context's step
 * table, SwitchStep changes it until the run starts, and Run does the check once and then writes
 * the summary. Steps, options and summary live in the caller's context, which is held by reference
 * and must outlive the dialog.
 */
#include "maintenance/window/ARepairCheckDial.h"

#include "shell/helpers/StringHelpers.h"

namespace {

std::string ItemText(int16_t list, int16_t item) {
    Str255 s = {0};
    GetIndStringCached(s, list, item);
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

// Any other state counts as locked: SwitchStep refuses it and SwitchableSteps leaves it out.
bool Switchable(const CheckStep& s) {
    return s.state == kStepOff || s.state == kStepOn;
}

} // namespace

ARepairCheckDial::ARepairCheckDial(StructureCheckContext& context) : fContext(context) {
    FillStructureCheckSteps(fContext);
}

const char* ARepairCheckDial::FormName() const {
    return fContext.repair ? "FDRepairStruct" : "FDCheckStruct";
}

bool ARepairCheckDial::SwitchStep(int32_t id, bool on) {
    if (fStarted || id < 0 || id >= kCheckStepCount) return false;
    CheckStep& s = fContext.steps[id];
    if (!Switchable(s)) return false;
    s.state = on ? kStepOn : kStepOff;
    AdjustStructureCheckSteps(fContext);
    return true;
}

void ARepairCheckDial::SetVerbose(bool on) {
    fContext.verbose = on ? 1 : 0;
}

void ARepairCheckDial::SetUpdateOldForms(bool on) {
    fContext.updateOldForms = on ? 1 : 0;
}

bool ARepairCheckDial::Run() {
    if (fCancelled) return false;
    if (!fStarted) {
        // Set before the check begins, so SwitchStep refuses from here on and a second Run only
        // rebuilds the summary.
        fStarted = true;
        RunStructureCheck(fContext);
    }
    MakeSummary();
    return true;
}

std::vector<std::string> ARepairCheckDial::StepLabels() const {
    std::vector<std::string> out;
    for (const CheckStep& s : fContext.steps)
        out.push_back(ItemText(kCheckDialogTextsList, int16_t(kStepLabelFirst + s.id)));
    return out;
}

std::vector<std::string> ARepairCheckDial::StepStatusTexts() const {
    std::vector<std::string> out;
    for (const CheckStep& s : fContext.steps) {
        // Item 0 stands for no text. The empty string still takes its place in the list, so that
        // entry i belongs to label i in MakeSummary.
        const int16_t item = s.status == 1   ? kStepRunningItem
                             : s.status == 2 ? kStepDoneItem
                                             : int16_t(0);
        out.push_back(item ? ItemText(kCheckDialogTextsList, item) : std::string());
    }
    return out;
}

std::vector<int32_t> ARepairCheckDial::SwitchableSteps() const {
    std::vector<int32_t> out;
    for (const CheckStep& s : fContext.steps)
        if (Switchable(s)) out.push_back(s.id);
    return out;
}

void ARepairCheckDial::MakeSummary() {
    std::string& summary = fContext.summary;
    summary = ItemText(kCheckStepTextsList, kCheckSummaryItem);
    const std::vector<std::string> labels = StepLabels();
    const std::vector<std::string> states = StepStatusTexts();
    for (size_t i = 0; i < labels.size(); ++i) {
        summary += '\r';
        summary += labels[i];
        if (!states[i].empty()) summary += ": " + states[i];
    }
}
