/*
 * Lets the user pick the steps of a structure check or repair, starts the run and turns its
 * counters and result code into the texts shown at the end. Everything works on the one
 * StructureCheckContext the caller supplies: OpenStructureCheckDialog fills its steps, clicks
 * change them in place, and TimerElapsed hands the same record to RunStructureCheck. Array element
 * n always stands for steps[n - 1], so the three arrays are filled together and in table order.
 * The functions that report progress and results reach the window through the context or a pointer
 * that may be null, and then leave the window's part out.
 */
#include "maintenancewindow/ARepairCheckDial.h"

#include <kzmac/MacWindows.h>
#include <kzmac/Resources.h>

#include <string>

#include "dialogs/DialKzVariables.h"
#include "maintenance/StructureCheck.h"
#include "maintenance/StructureCheckSupport.h"
#include "maintenancewindow/MaintenanceContext.h"
#include "toolbox/core/VPictData.h"
#include "toolbox/core/VUniString.h"

namespace {

using structure_check::Fill;
using structure_check::Text;
using structure_check::ToPString;

constexpr ResType kPictureType = 0x50494354; // 'PICT'
// The bit of a step's state that keeps a click from changing it.
constexpr int32_t kStepLocked = 8;

std::string NameText(const VString& name) {
    char buffer[64];
    name.ToCString(buffer, sizeof buffer, kCharSetMac, nullptr);
    return buffer;
}

// A state that is none of the three named ones gets the mark of a step left out.
int16_t MarkOf(int32_t state) {
    switch (state) {
    case kStepOn:
        return kMarkStepOn;
    case kStepOffLocked:
        return kMarkStepOffLocked;
    case kStepOnLocked:
        return kMarkStepOnLocked;
    default:
        return kMarkStepOff;
    }
}

// The mark as element (or appended, element -1) of "tSelectOp"; a mark the application's
// resources lack leaves the element without a picture.
void SetMark(ARepairCheckDial& dialog, int32_t element, int32_t state) {
    // The Resource Manager can answer null or a handle whose data is not in memory; both are
    // passed on as null.
    Handle picture = GetResource(kPictureType, MarkOf(state));
    VPictData value(picture && *picture ? picture : nullptr, false);
    dialog.SetArrayPicture("tSelectOp", element, value);
}

void SetArrayText(ARepairCheckDial& dialog, const char* name, int32_t element,
                  const std::string& text) {
    // One length byte and at most 255 characters fill the buffer exactly.
    unsigned char p[256];
    ToPString(text, p, 255);
    dialog.SetArrayStringFromPString(name, element, p);
}

void SetStringText(ARepairCheckDial& dialog, const char* name, const std::string& text) {
    unsigned char p[256];
    ToPString(text, p, 255);
    dialog.SetStringFromPString(name, p);
}

// Goes through a VText because a Pascal string could not hold more than 255 characters of the
// statistics or error lines.
void SetLongText(ARepairCheckDial& dialog, const char* name, const std::string& text) {
    VText value;
    value.AppendCString(text.c_str(), kCharSetMac, nullptr);
    dialog.SetText(name, value, 0);
}

// The name follows the step's id, not its place in the table, so reordering the table keeps the
// names right.
std::string StepName(const CheckStep& step) {
    return Text(kCheckDialogTextsList, int16_t(kStepLabelFirst + step.id));
}

// The entry whose kind is kind, or null.
CheckStep* EntryOfKind(StructureCheckContext& c, int32_t kind) {
    for (CheckStep& step : c.steps)
        if (step.id == kind) return &step;
    return nullptr;
}

// Only the lowest bit holds the choice, so the lock bit does not matter: state 9 (8 + 1) counts as
// chosen, state 8 does not.
bool Chosen(const CheckStep& step) {
    return (step.state & 1) != 0;
}

// The closing status of the run's result; empty for result 1, which shows none.
std::string ResultStatus(const StructureCheckContext& c) {
    switch (c.result) {
    // A repair is judged only by whether damage was kept. A check gives item 15 when the structure
    // is not OK; otherwise a single warning, in otherWarnings or in one category, is enough for
    // item 14 instead of 12.
    case 0: {
        if (c.repair) return Text(kCheckMessagesList, c.damageKept ? kRepairIncompleteItem : 13);
        if (!c.structureOK) return Text(kCheckMessagesList, 15);
        bool warned = c.otherWarnings != 0;
        for (int32_t i = 0; i < kWarnedCategoryCount; ++i)
            warned = warned || c.categories[i].warnings != 0;
        return Text(kCheckMessagesList, warned ? 14 : 12);
    }
    case 1:
        return std::string();
    case kCheckMissingRoot:
        return Text(kCheckMessagesList, 8);
    case kCheckErrorLimit:
        return Text(kCheckMessagesList, 45);
    case kCheckStopped:
        return Text(kCheckMessagesList, 10);
    case memFullErr:
        return Text(kCheckMessagesList, 7);
    // A code without a text of its own is put into item 6 as its decimal number.
    default:
        return Fill(Text(kCheckMessagesList, 6), {std::to_string(c.result)});
    }
}

// A dialog's text variable holds less than the error stream may: what does not fit is cut
// after the last whole line that does.
std::string ShownLines(const std::string& text) {
    const size_t room = size_t(kDialKzTextLimit - 1);
    if (text.size() <= room) return text;
    // The search starts at the last character that fits, and end + 1 keeps the return itself. With
    // room for 10 characters and the last return at index 6, 7 characters remain; without a return
    // the text is cut at the room.
    const size_t end = text.rfind('\r', room - 1);
    return text.substr(0, end == std::string::npos ? room : end + 1);
}

} // namespace

// The form is chosen here from the repair byte, so that byte must be set before the dialog is
// constructed.
ARepairCheckDial::ARepairCheckDial(StructureCheckContext& context)
    : VDialKz(nullptr, context.repair ? kRepairStructureForm : kCheckStructureForm, true),
      fContext(context) {}

// The pointer is cleared only while it still names this dialog, so one set to another dialog
// survives.
ARepairCheckDial::~ARepairCheckDial() {
    if (fContext.dialog == this) fContext.dialog = nullptr;
}

bool ARepairCheckDial::CanOpen() {
    NewArrayPicture("tSelectOp");
    NewArrayText("tObjectList");
    NewArrayText("tStatusList");
    SetLong("vTherm", 0);
    SetLong("vVerbose", 0);
    return true;
}

bool ARepairCheckDial::Opened() {
    // Each step appends one element to all three arrays, the empty status included, so that later
    // calls can address a step's row by the same index everywhere.
    for (const CheckStep& step : fContext.steps) {
        SetMark(*this, -1, step.state);
        SetArrayText(*this, "tObjectList", -1, StepName(step));
        SetArrayText(*this, "tStatusList", -1, std::string());
    }
    SetEnabled("vRetokenise", false);
    SetLong("vRetokenise", 0);
    SetEnabled("vUpdateOldForms", true);
    SetLong("vUpdateOldForms", fContext.updateOldForms);
    RefreshCheckList(this);
    if (fContext.autoStart) SetTimer(1, 0);
    return true;
}

void ARepairCheckDial::ObjectHit(const VString& name, int16_t) {
    const std::string object = NameText(name);
    if (object == "tSelectOp") {
        const int32_t element = GetLong("tSelectOp");
        // Rows count from 1 and 0 means no row: a click on row 3 changes steps[2].
        if (element >= 1 && element <= kCheckStepCount) {
            CheckStep& step = fContext.steps[element - 1];
            if (!(step.state & kStepLocked))
                step.state = step.state == kStepOn ? kStepOff : kStepOn;
        }
        // One step's change may alter others under the table's rules, so the whole list is shown
        // again.
        RefreshCheckList(this);
    } else if (object == "bCheck") {
        // Disabled before the timer starts, so that a second click cannot ask for the run again.
        SetEnabled("bCheck", false);
        SetTimer(1, 0);
    } else if (object == "vVerbose") {
        fContext.verbose = uint8_t(GetLong("vVerbose"));
    } else if (object == "vUpdateOldForms") {
        fContext.updateOldForms = GetLong("vUpdateOldForms") != 0 ? 1 : 0;
    }
    for (const char* list : {"tSelectOp", "tObjectList", "tStatusList", "bCheck"})
        SetLong(list, 0);
}

void ARepairCheckDial::TimerElapsed(int16_t) {
    StopTimer();
    if (fContext.checkStarted) return;
    // Set before the run begins, so that a further tick during or after it returns above.
    fContext.checkStarted = 1;
    RunStructureCheck(fContext);
}

ARepairCheckDial* OpenStructureCheckDialog(StructureCheckContext& context) {
    // Must come before the constructor, which reads the repair byte to choose the form.
    context.repair = context.mode == kRepairMode ? 1 : 0;
    FillStructureCheckSteps(context);
    auto* dialog = new ARepairCheckDial(context);
    // A reference of 0 means the window was not made; the object is deleted and the context is
    // left with a null dialog.
    if (dialog && dialog->GetReference() == 0) {
        delete dialog;
        dialog = nullptr;
    }
    context.dialog = dialog;
    return dialog;
}

bool RunRepairCheckDialog(StructureCheckContext& context) {
    ARepairCheckDial* dialog = OpenStructureCheckDialog(context);
    if (!dialog) return false;
    const bool accepted = dialog->DoModal(0, 0);
    delete dialog;
    context.dialog = nullptr;
    // A dialog cancelled after its run still answers true, because checkStarted stays set.
    return accepted || context.checkStarted != 0;
}

void SetCheckStepStatus(ARepairCheckDial* dialog, int32_t kind, int32_t status) {
    if (!dialog) return;
    StructureCheckContext& c = dialog->Context();
    // 0 stands for not found, which works because array elements count from 1.
    int32_t element = 0;
    for (int32_t i = 0; i < kCheckStepCount; ++i)
        if (c.steps[i].id == kind) element = i + 1;
    if (element == 0) return;
    const std::string text = status == kStepStatusDone ? Text(kCheckDialogTextsList, kStepDoneItem)
                             : status == kStepStatusFailed
                                 ? Text(kCheckDialogTextsList, kStepFailedItem)
                                 : std::string();
    SetArrayText(*dialog, "tStatusList", element, text);
    dialog->EndVariableUpdate();
}

void RefreshCheckList(ARepairCheckDial* dialog) {
    if (!dialog) return;
    StructureCheckContext& c = dialog->Context();
    // The rules run first, so that the marks and the count of chosen steps below reflect the
    // adjusted states.
    AdjustStructureCheckSteps(c);
    int32_t chosen = 0;
    for (int32_t i = 0; i < kCheckStepCount; ++i) {
        const CheckStep& step = c.steps[i];
        SetMark(*dialog, i + 1, step.state);
        SetArrayText(*dialog, "tObjectList", i + 1, StepName(step));
        SetArrayText(*dialog, "tStatusList", i + 1, std::string());
        if (Chosen(step)) ++chosen;
    }
    // A start-at-once dialog keeps the button off, since its timer starts the run.
    dialog->SetEnabled("bCheck", chosen > 0 && !c.autoStart);
}

void FinishStructureCheckReport(StructureCheckContext& c, int32_t errors, bool toLog) {
    auto write = [&](const std::string& line) {
        if (toLog) {
            LogStructureCheckLine(c, line);
        } else {
            c.stats += line;
            c.stats += '\r';
        }
    };
    write(Text(kCheckStepTextsList, kStatsHeadingItem));
    for (int32_t i = 0; i < kCheckCategoryCount; ++i) {
        // A category is listed only when its step was chosen; a count of 0 for a step left out
        // would read as a clean result.
        const CheckStep* step = EntryOfKind(c, StepOfCategory(i));
        if (!step || !Chosen(*step)) continue;
        write(Fill(Text(kCheckStepTextsList, int16_t(kStatsCategoryFirstItem + i)),
                   {std::to_string(c.categories[i].errors)}));
    }
    write(std::string());
    write(Fill(Text(kCheckMessagesList, kCheckErrorsFoundItem), {std::to_string(errors)}));

    ARepairCheckDial* dialog = c.dialog;
    if (!toLog && dialog) SetLongText(*dialog, "vStats", c.stats);

    // Results 0 and 1 are not failures, and a stopped run gets its blank log line but no beeps.
    if (c.result != 0 && c.result != 1) {
        if (toLog) LogStructureCheckLine(c, std::string());
        if (c.result != kCheckStopped) {
            SysBeep(kCheckFailedBeep);
            SysBeep(kCheckFailedBeep);
        }
    }
    const std::string status = ResultStatus(c);
    if (c.result != 1) {
        if (dialog) SetStringText(*dialog, "vStatus1", status);
        if (c.maintenanceReport) ReportAppendString(c.maintenanceReport, status);
        if (c.result == 0 && c.passwordsReset && dialog)
            SetStringText(*dialog, "vStatus2", Text(kCheckStepTextsList, kPasswordsResetItem));
    }
    // Result 1 ends without a message: both status lines are emptied and the collected report is
    // discarded.
    if (c.result == 1) {
        if (dialog) {
            SetStringText(*dialog, "vStatus1", std::string());
            SetStringText(*dialog, "vStatus2", std::string());
        }
        c.report.clear();
    } else if (dialog && c.report.size() < kCheckErrorsShownLimit) {
        SetLongText(*dialog, "vErrors", ShownLines(c.report));
    }

    if (toLog || !dialog) return;
    if (c.autoStart && c.repair) {
        // Set before closing, so that RunRepairCheckDialog answers true whatever DoModal returns.
        c.checkStarted = 1;
        dialog->CancelValidate();
    } else {
        dialog->GotoPage(kCheckResultsPage);
    }
}

void ShowCheckProgress(StructureCheckContext& c, int32_t percent) {
    // A negative percentage leaves the thermometer where it is.
    if (!c.dialog || percent < 0) return;
    c.dialog->SetLong("vTherm", percent);
    c.dialog->EndVariableUpdate();
}

void ShowCheckStatus(ConstStr255Param, ConstStr255Param) {}
