/*
 * Builds a modeless dialog on a context held by reference, which must outlive it.
 */
#include "maintenance/window/AMaintainDial.h"

#include "maintenance/window/MaintenanceLoop.h"

AMaintainDial::AMaintainDial(VFrame* owner, MaintenanceContext& context)
    : VDialKz(owner, "FDOtherOps", true), fContext(context) {}

AMaintainDial::~AMaintainDial() {
    // The global pointer is cleared only when it names this window.
    if (MaintenanceWindow() == this) ForgetMaintenanceWindow();
}

bool AMaintainDial::CanOpen() {
    return true;
}

bool AMaintainDial::Opened() {
    return true;
}

void AMaintainDial::ObjectHit(const VString&, int16_t) {}
