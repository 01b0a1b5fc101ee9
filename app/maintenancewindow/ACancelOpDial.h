// The stop dialog of an interrupted check (form "FDStop"): stop this part of the operation,
// stop all of it, or continue.
#pragma once

#include <cstdint>

#include "ui/VDialKz.h"

class ACancelOpDial : public VDialKz {
public:
    // The answer is written through the pointer when a button is clicked; "bStop" is disabled
    // when asked.
    ACancelOpDial(int32_t* answer, bool disableStop);
    ~ACancelOpDial() override;

    bool CanOpen() override;
    bool Opened() override;
    void ObjectHit(const VString& name, int16_t page) override;

private:
    int32_t* fAnswer;
    uint8_t fDisableStop;
};

// kStopContinue, kStopPhase or kStopAll (maintenance/MaintenanceServices.h); with the
// stop button disabled only "stop all" and "continue" can be chosen. kStopContinue when
// nothing was clicked.
int16_t AskStopOperation(bool disableStop);
