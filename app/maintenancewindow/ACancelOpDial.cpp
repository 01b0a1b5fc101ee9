#include "maintenancewindow/ACancelOpDial.h"

#include "dialogs/DialKzPressScript.h"
#include "maintenance/MaintenanceServices.h"
#include "maintenancewindow/ToolDialogSupport.h"
#include "toolbox/core/VString.h"

using tooldialogs::IsObject;

namespace {

constexpr char kForm[] = "FDStop";
constexpr char kStopAllButton[] = "bStopAll";
constexpr char kStopButton[] = "bStop";
constexpr char kContinueButton[] = "bContinue";

} // namespace

ACancelOpDial::ACancelOpDial(int32_t* answer, bool disableStop)
    : VDialKz(nullptr, kForm, true), fAnswer(answer), fDisableStop(disableStop ? 1 : 0) {}

ACancelOpDial::~ACancelOpDial() = default;

bool ACancelOpDial::CanOpen() {
    SetLong(kStopAllButton, 0);
    SetLong(kStopButton, 0);
    SetLong(kContinueButton, 0);
    return true;
}

bool ACancelOpDial::Opened() {
    if (fDisableStop) SetEnabled(kStopButton, false);
    return true;
}

void ACancelOpDial::ObjectHit(const VString& name, int16_t) {
    if (!fAnswer) return;
    if (IsObject(name, kStopAllButton))
        *fAnswer = kStopAll;
    else if (IsObject(name, kStopButton) && !fDisableStop)
        *fAnswer = kStopPhase;
    else if (IsObject(name, kContinueButton))
        *fAnswer = kStopContinue;
}

int16_t AskStopOperation(bool disableStop) {
    // Without a screen or an event script nobody can answer: the interrupt that asked stands,
    // as the stop of the phase, or of everything when the phase cannot be stopped alone.
    if (!DialKzHasEventSource()) return disableStop ? kStopAll : kStopPhase;
    int32_t answer = kStopContinue;
    ACancelOpDial dialog(&answer, disableStop);
    if (dialog.GetReference() != 0) dialog.DoModal(0, 0);
    return int16_t(answer);
}
