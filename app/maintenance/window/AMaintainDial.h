// The maintenance window: a modeless dialog on the form "FDOtherOps" that offers every
// maintenance operation as a button, shows the sizes and usage of the structure and the data
// file with its segments, the dates of the last checks and repairs, and a report page with what
// the last operation wrote.
#pragma once

#include <cstdint>

#include "maintenance/window/MaintenanceContext.h"
#include "ui/VDialKz.h"

class AMaintainDial : public VDialKz {
public:
    AMaintainDial(VFrame* owner, MaintenanceContext& context);
    ~AMaintainDial() override;

    bool CanOpen() override;
    bool Opened() override;
    void ObjectHit(const VString& name, int16_t page) override;

    MaintenanceContext& Context() { return fContext; }
    MaintenanceReport* Report() { return fReport; }

private:
    MaintenanceContext& fContext;
    MaintenanceReport* fReport = nullptr;
};
