/*
 * Connects the looks to the drawing layer through one static service object and one process-wide
 * entry. RegisterLooksState hands over the table, whose callbacks then install, tear down or reset
 * the looks. Reset leaves the services installed, while destroy removes them too.
 */
#include "looks/core/LooksInstallation.h"

#include <iterator>

#include "looks/core/VI_Manager.h"
#include "looks/descriptions/IndexedStrings.h"
#include "looks/platinum/PlatinumColors.h"
#include "toolbox/core/ProcessWideState.h"

bool LooksDrawingServices::MakeLookManager() {
    CreateLookManager();
    return gLookManager != nullptr;
}

void LooksDrawingServices::DeleteLookManager() {
    DisposeLookManager();
}

void LooksDrawingServices::SetCurrentLook(int16_t look) {
    ::SetCurrentLook(look);
}

namespace {

LooksDrawingServices gLooksServices;

void MakeLooksEntry(const ProcessWideStart&) {
    InstallLooksServices();
}

void DestroyLooksEntry() {
    // The manager is deleted while the services are still installed; they are taken out last.
    DisposeLookManager();
    ResetPlatinumAccents();
    RemoveLooksServices();
}

// The handlers go, and the accent colours are asked of the system again on first use.
void ResetLooksEntry() {
    DisposeLookManager();
    ResetPlatinumAccents();
}

constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kLookManager, "look manager", MakeLooksEntry, DestroyLooksEntry,
     ResetLooksEntry,
     [] {
         // True when reset has nothing left to undo: no manager, accents at their start, and this
         // file's object still installed.
         return gLookManager == nullptr && ArePlatinumAccentsAtStart() &&
                &DrawingLooks() == &gLooksServices;
     }},
};

} // namespace

void InstallLooksServices() {
    SetDrawingLooks(&gLooksServices);
    InstallLookStringServices();
}

void RemoveLooksServices() {
    // Another looks object installed in the meantime stays in place.
    if (&DrawingLooks() == &gLooksServices) SetDrawingLooks(nullptr);
    RemoveLookStringServices();
}

void RegisterLooksState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
}
