#include "toolbox/system/DialogEngineServices.h"

#include <limits>

namespace {
IDialogEngineServices* gDialogServices = nullptr;
}

void SetDialogEngineServices(IDialogEngineServices* services) {
    gDialogServices = services;
}

IDialogEngineServices* GetDialogEngineServices() {
    return gDialogServices;
}

int32_t DialogCheckFreeStack(int32_t required) {
    return gDialogServices ? gDialogServices->CheckFreeStack(required)
                           : std::numeric_limits<int32_t>::max();
}

void DialogBeginSystemDialog() {
    if (gDialogServices) gDialogServices->BeginSystemDialog();
}

void DialogEndSystemDialog() {
    if (gDialogServices) gDialogServices->EndSystemDialog();
}

void DialogSleepProcess(int32_t ticks) {
    if (gDialogServices) gDialogServices->SleepProcess(ticks);
}

void DialogYield(int32_t count) {
    if (gDialogServices) gDialogServices->Yield(count);
}
