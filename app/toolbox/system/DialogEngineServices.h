// What the file dialogs ask of the engine bridge, which sits above this library: the stack
// left to the running process, the news that a system dialog starts and ends, and the sleeps
// and yields of the wait loop. The UI framework installs its bridge; without one the stack
// counts as enough and the rest does nothing.
#pragma once

#include <cstdint>

class IDialogEngineServices {
public:
    // Bytes of stack left to the current process; fewer than required makes the engine
    // report a stack overflow first.
    virtual int32_t CheckFreeStack(int32_t required) = 0;
    virtual void BeginSystemDialog() = 0;
    virtual void EndSystemDialog() = 0;
    // Ticks of sleep for the current process.
    virtual void SleepProcess(int32_t ticks) = 0;
    virtual void Yield(int32_t count) = 0;

protected:
    ~IDialogEngineServices() = default;
};

// Null uninstalls. The services must outlive every call made while they are installed.
void SetDialogEngineServices(IDialogEngineServices* services);
IDialogEngineServices* GetDialogEngineServices();

// Stack the dialogs need before they open.
constexpr int32_t kDialogStackBytes = 12000;
// The wait loop's sleep between polls, and its yields after each sleep.
constexpr int32_t kDialogSleepTicks = 120;
constexpr int32_t kDialogYieldCount = 1;

// The calls the dialogs make, through the installed services or their defaults.
int32_t DialogCheckFreeStack(int32_t required);
void DialogBeginSystemDialog();
void DialogEndSystemDialog();
void DialogSleepProcess(int32_t ticks);
void DialogYield(int32_t count);
