/*
 * Edits the error limit of the tools settings through two buttons and a number field, where a
 * limit of 0 means never stop. EditToolsPreferences gives the dialog a copy, ObjectHit writes into
 * it at once, and the settings change only when the dialog is accepted.
 */
#include "maintenancewindow/ASetPrefDial.h"

#include "maintenance/ToolsSettings.h"
#include "maintenancewindow/ToolDialogSupport.h"
#include "toolbox/core/VString.h"

using tooldialogs::IsObject;

namespace {

constexpr char kForm[] = "FDPreferences";
constexpr char kNeverStop[] = "bNeverStop";
constexpr char kStopAfter[] = "bStopAfter";
constexpr char kCount[] = "vNbErrors";

} // namespace

ASetPrefDial::ASetPrefDial(ToolsSettings* copy) : VDialKz(nullptr, kForm, true), fCopy(copy) {}

ASetPrefDial::~ASetPrefDial() = default;

bool ASetPrefDial::CanOpen() {
    SetLong(kNeverStop, 0);
    SetLong(kStopAfter, 0);
    SetLong(kCount, 0);
    // Opened reads through the pointer, so a null copy keeps the dialog from opening.
    return fCopy != nullptr;
}

bool ASetPrefDial::Opened() {
    // A limit of 10 sets the stop-after button and an enterable field showing 10; a limit of 0
    // sets the other button and locks the field.
    const int32_t n = fCopy->errorLimit;
    SetLong(kNeverStop, n == 0 ? 1 : 0);
    SetLong(kStopAfter, n != 0 ? 1 : 0);
    SetLong(kCount, n);
    SetEnterable(kCount, n != 0);
    return true;
}

void ASetPrefDial::ObjectHit(const VString& name, int16_t) {
    if (IsObject(name, kNeverStop)) {
        SetEnterable(kCount, false);
        SetEnabled(kCount, false);
        fCopy->errorLimit = 0;
    } else if (IsObject(name, kStopAfter)) {
        SetEnterable(kCount, true);
        SetEnabled(kCount, true);
    } else if (IsObject(name, kCount)) {
        // A count below 0 means nothing: it is taken as never stop.
        const int32_t n = GetLong(kCount);
        fCopy->errorLimit = n > 0 ? n : 0;
    }
}

bool EditToolsPreferences(ToolsSettings& settings) {
    ToolsSettings copy = settings;
    ASetPrefDial dialog(&copy);
    if (dialog.GetReference() == 0) return false;
    // Leaving without accepting drops the copy and its changes.
    if (!dialog.DoModal(0, 0)) return false;
    settings = copy;
    return true;
}
