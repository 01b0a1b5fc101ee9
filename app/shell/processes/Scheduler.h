// The scheduler: one slot per fiber, and the pass that gives every slot that may run a turn.
// main calls RunSchedulerPass in its loop, and so does every wait outside a process. A turn
// lasts until the process reaches a yield point after its time slice has run out, or waits
// (an event, a delay, a counter, a wait word, a lock bit).
//
// Slot table: one locked relocatable block of SchedulerSlot numbered from 1; it grows by one
// slot when none is free and never shrinks. It moves when it grows, so code keeps slot
// numbers, never slot addresses, across anything that may create a process. A slot is free
// (alive 0) → first turn (inside CreateFiberProcess) → alive → ended → free again.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "shell/processes/ProcessSavedGlobals.h"
#include "shell/processes/ProcessYields.h"

class VMacFiber_longjmp;
class VKzMenuBar;
class VKzEventQueue;
class VKzEvent;
class taskuser;

struct SchedulerSlot {
    uint8_t paused;
    uint8_t alive;
    uint8_t waitingForEvent;
    uint8_t hidden;
    uint8_t ended;
    uint32_t turnStart;
    uint32_t totalTicks;
    uint32_t delay;
    uint32_t delayStart;
    uint32_t ticksSinceQuery;
    int16_t stateCount;
    int16_t alternatePasses;
    int32_t* waitCounter; // waits until *waitCounter <= 0
    int16_t* waitWord;    // waits until *waitWord == 0
    VMacFiber_longjmp* fiber;
    char* stackBase;
    uint32_t stackSize;
    uint32_t timeSlice; // ticks per turn
    uint32_t eventIdleMark;
    uint32_t lastEventTick;
    int32_t updateInhibit;
    VKzMenuBar* menuBar; // counted
    uint8_t flag;
    uint8_t inUpdateHandler;
    VKzEventQueue* eventQueue;
    VKzEvent* currentEvent; // counted
    uint16_t eventMask;
    uint8_t lastWasUpdate;
    uint32_t word;
    uint8_t shiftAtCreation;
    ProcessSavedGlobals savedGlobals;
};

// The scheduler's answers for a bad slot, and for a paused process.
constexpr int16_t kProcessStateInvalid = -100;
constexpr int16_t kProcessStateDead = -1;
constexpr int16_t kProcessStatePaused = 5;

// The extra stack every fiber gets beyond what is asked.
constexpr int32_t kFiberStackExtra = 131072;
// An exclusivity set outside a lock-bit wait lapses after more than this many ticks.
constexpr uint32_t kExclusiveLapseTicks = 900;

// The scheduler's values, process-wide (none is saved per process): made and reset with the
// shell's entry of the state table, reached through Scheduler().
struct SchedulerGlobals {
    int16_t runningSlot = 0; // 0: the scheduler itself runs
    bool noSwitch = false;   // while set, YieldIfSliceUsed does nothing
    uint64_t sliceDeadline = 0;
    int16_t passParity = 0;
    int16_t exclusiveSlot = 0;
    bool exclusiveNoLapse = false;
    int16_t schedulerInterval = 0;    // event-poll interval, ticks
    int16_t schedulerMinSleep = 0;    // 1/256 tick
    int16_t schedulerMaxSleep = 256;  // 1/256 tick
    int16_t schedulerSleepStep = 128; // 1/256 tick
    int32_t schedulerSleep = 0;       // the current sleep, 1/256 tick
    uint32_t lastPollTick = 0;
    // A nested event wait without a timeout runs (the application counts as busy meanwhile).
    int32_t nestedEventWaits = 0;
};
SchedulerGlobals& Scheduler();

// Slot count and a slot by number (null for a number outside 1..count). The address is good
// only until the next call that may create a process.
int16_t GetSchedulerSlotCount();
SchedulerSlot* GetSchedulerSlot(int16_t slot);

void InitScheduler();
// Frees the slot table and every slot's fiber, queue and menu bar, and the window table.
void DisposeScheduler();

void RunSchedulerPass(bool pollEvents);
// A turn: answers the slot of a process created on this slot's request during the turn, else 0.
int16_t RunProcessSlot(int16_t slot);
// Answers the new slot (> 0), or 0 on failure. Inside a process the creation is done by the
// scheduler at the end of the caller's turn, and the caller continues with its next turn.
int16_t CreateFiberProcess(void (*entry)(), int32_t timeSlice, int32_t stackSize,
                           int16_t keepResFile);
void FreeSchedulerSlot(int16_t slot);

// The switch lock, raised while a plug-in holds the system-modal state: while its count is above
// 0 no process but the one that raised it (none, when it was raised outside every process) is
// switched in. The cache process still runs, so that the holder can wait for a flush, and every
// process runs while the application shuts down; the lock goes with its holder when that
// process ends. Raising it lets the pending window updates go and stops collecting them (when
// they are not being collected, it holds updates back one level more); lowering it lowers the
// count when it is raised and collects updates again.
void SchedulerSwitchLock();
void SchedulerSwitchUnlock();
int16_t GetSchedulerSwitchLockCount();

void PauseProcess(int16_t slot);
// For slot |n|: unpaused; n >= 0 also cancels the delay.
void ResumeProcess(int16_t n);
void SetProcessDelay(int16_t slot, uint32_t ticks);
void SetProcessWaitCounter(int32_t* counter);
void SetProcessWaitWord(int16_t* word);
void SetProcessAlternatePasses(int16_t slot, int16_t value);
void ChangeCallbackInhibit(int16_t slot, bool lower);
int16_t GetCurrentProcessSlot();
VKzMenuBar* GetProcessMenuBar(int16_t slot);
void SetProcessMenuBar(int16_t slot, VKzMenuBar* bar);
uint32_t GetProcessTime(int16_t slot, int32_t ioMode, uint32_t* out);
bool IsProcessHidden(int16_t slot);
int16_t GetProcessState(int16_t slot);
taskuser* GetSlotProcessRecord(int16_t slot);
int16_t AnyProcessReady();

// The compiled-variable block saved in a slot (null for a slot outside 1..count or not alive).
void* GetProcessVariableBlock(int16_t slot);
// Bytes between the caller's stack position and the running process's stack base; outside a
// process, the room left on the thread's own stack.
int32_t GetStackSpaceLeft();

// Lock bits: bit n of a byte array of `size` bytes (bit n mod 8 of byte n div 8). The waiter
// yields until the bit is clear, letting every process run, then sets it; the cache process
// neither waits nor sets. A bit outside the array is refused (false, nothing set).
bool WaitAndSetLockBit(uint8_t* bits, int32_t size, int32_t n);
bool ClearLockBit(uint8_t* bits, int32_t size, int32_t n);
// Yields while the cache flush writes the block h; the cache process passes at once.
void WaitWhileFlushingHandle(Handle h);

// Scheduler settings, 'schd' of the structure file: interval ticks and sleeps in 1/256 tick.
// The resource, 26 bytes, big-endian:
//   0  2  event-poll interval in ticks (clamped to 0..60 when read)
//   2  2  maximum sleep in ticks (kept in memory as 1/256 tick)
//   4  2  minimum sleep in ticks (likewise)
//   6  2  preset number + 1 (0: none stored; 4: custom values)
//   8 18  zero
// A record shorter than 8 bytes counts as missing. A stored sleep whose 1/256 form would not
// fit 16 bits is taken as the nearest that does (127 ticks).
struct SchedulerPreset {
    int16_t interval;
    int16_t minSleep;
    int16_t maxSleep;
};
constexpr ResType kSchedulerSettingsType = 0x73636864; // 'schd'
constexpr int32_t kSchedulerSettingsSize = 26;
constexpr int16_t kSchedulerPresetCustom = 3;
OSErr LoadSchedulerSettings(int16_t id, int16_t* interval, int16_t* minSleep, int16_t* maxSleep);
OSErr SaveSchedulerSettings(int16_t id, int16_t interval, int16_t minSleep, int16_t maxSleep);
// Preset n (0 to 2); false for other numbers.
bool GetSchedulerPreset(int16_t n, SchedulerPreset* out);
int16_t FindSchedulerPreset(int16_t interval, int16_t minSleep, int16_t maxSleep);

void ResetScheduler();
// Whether the scheduler is as the reset leaves it: no slots, no process running or asked for,
// no lock, the built-in timing.
bool SchedulerAtStart();
