#include "maintenance/window/AMaintainDial.h"

AMaintainDial::AMaintainDial(VFrame* owner, MaintenanceContext& context)
    : VDialKz(owner, "FDOtherOps", true), fContext(context) {}

AMaintainDial::~AMaintainDial() = default;

bool AMaintainDial::CanOpen() {
    return true;
}

bool AMaintainDial::Opened() {
    return true;
}

void AMaintainDial::ObjectHit(const VString&, int16_t) {}
