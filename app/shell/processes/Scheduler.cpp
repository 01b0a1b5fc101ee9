/*
 * Runs cooperative processes, each in a numbered slot with its own fiber, event queue, menu bar
 * and saved globals. A pass polls for events and then offers the slots their turns: the slot's
 * globals are restored, its fiber runs until it switches back to the main fiber, and the globals
 * are saved again. A process cannot make a new fiber or free its own while it runs, so both are
 * left for the scheduler to do after the turn. The slot table can move when it grows, so slot
 * pointers are fetched again after a switch. InitScheduler must come before the first creation.
 */
#include "shell/processes/Scheduler.h"

#include <kzmac/Events.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <pthread.h>

#include "access/AccessProcessState.h"
#include "shell/globals/AppState.h"
#include "shell/globals/NetworkComponents.h"
#include "shell/processes/ProcessTable.h"
#include "shell/processes/SchedulerCallouts.h"
#include "shell/processes/SchedulerClock.h"
#include "shell/processes/VMacFiber.h"
#include "shell/windows/KeyState.h"
#include "shell/windows/VKzMenuBar.h"
#include "storage/StorageServices.h"
#include "toolbox/system/VKzEvent.h"

namespace {

// Carries one creation request from a running process across the switch to the scheduler. The
// result pointer stays good because the requester is suspended, with its stack intact, until the
// answer is written.
struct CreationRequest {
    void (*entry)() = nullptr;
    int32_t timeSlice = 0;
    int32_t stackSize = 0;
    int16_t keepResFile = 0;
    int16_t* result = nullptr; // on the requester's stack
    bool pending = false;
};

// The scheduler's own state: its slots, the lapse timer, the request for a new process and the
// switch lock.
struct SchedulerTable {
    Handle slotTable = nullptr; // locked relocatable block of SchedulerSlot
    int16_t slotCount = 0;
    bool lapseTimerRunning = false;
    uint32_t lapseTimerStart = 0;
    CreationRequest request;
    // The switch lock: its count and the slot that raised it (0: outside every process).
    int16_t switchLockCount = 0;
    int16_t switchLockSlot = 0;
    // The values the other parts of the shell read and set.
    SchedulerGlobals globals;
};
SchedulerTable gTable;

// The difference is taken as a signed number, so a wrapped tick counter does no harm: now 5 and
// start 0xFFFFFFFB give 10. A start later than now counts by its magnitude, and the 64-bit step
// lets even the lowest 32-bit value be negated.
uint32_t TickDistance(uint32_t now, uint32_t start) {
    const int32_t d = static_cast<int32_t>(now - start);
    return d < 0 ? static_cast<uint32_t>(-static_cast<int64_t>(d)) : static_cast<uint32_t>(d);
}

void SetSliceDeadline(uint32_t timeSlice) {
    // The slice is in ticks of 1/60 second: 30 ticks make 500 milliseconds. The product is formed
    // in 64 bits so that a long slice does not overflow.
    const uint64_t milliseconds = static_cast<uint64_t>(timeSlice) * 1000 / 60;
    Scheduler().sliceDeadline = SchedulerDeadlineAfter(milliseconds);
}

// Books the turn on both counters of the slot. turnStart is not moved on, so this is called once
// per turn; a second call would count the same ticks again.
void AddTurnTicks(int16_t slot) {
    if (SchedulerSlot* s = GetSchedulerSlot(slot)) {
        const uint32_t used = TickDistance(TickCount(), s->turnStart);
        s->totalTicks += used;
        s->ticksSinceQuery += used;
    }
}

// The scheduler slot of the cache process (AppState().cacheProcessNumber is a process number, which
// need not be its slot), 0 when there is none.
int16_t CacheProcessSlot() {
    if (AppState().cacheProcessNumber == 0) return 0;
    const TaskUserBasic* record = GetProcessRecord(AppState().cacheProcessNumber);
    return record && !record->free ? record->fiberSlot : 0;
}

void ReleaseSwitchLock() {
    gTable.switchLockCount = 0;
    gTable.switchLockSlot = 0;
}

// Whether the switch lock keeps slot n from its turn.
bool SwitchLockHoldsBack(int16_t n) {
    // A lock raised by slot 3 lets slot 3 and the cache process run and holds back the rest. One
    // raised outside every process has slot 0, which matches no n, so only the cache process runs.
    // Shutdown overrides the lock, so that processes can finish.
    if (gTable.switchLockCount <= 0 || AppState().shuttingDown || n == gTable.switchLockSlot)
        return false;
    return n != CacheProcessSlot();
}

bool IsCacheProcessRunning() {
    if (AppState().cacheProcessNumber == 0 || Scheduler().runningSlot == 0) return false;
    if (const int16_t slot = CacheProcessSlot()) return Scheduler().runningSlot == slot;
    // Its first turn runs before its record knows its slot: it is the current process then.
    return gCurrentProcessRecord &&
           gCurrentProcessRecord->processNumber == AppState().cacheProcessNumber;
}

// The slot's saved current process record, when it still is a live full record.
taskuser* SavedRecordOf(const SchedulerSlot* s) {
    return FindLiveProcessRecord(s->savedGlobals.processRecord);
}

// A wait word may be cleared from another thread (a plug-in's semaphore call).
bool WaitWordCleared(int16_t* word) {
    // The acquire order lets the process see what the other thread wrote before a releasing store
    // of zero.
    return std::atomic_ref<int16_t>(*word).load(std::memory_order_acquire) == 0;
}

// Tests the waits in a fixed order: the wait word, then the counter, then the delay alone. A delay
// beside a wait word is the time limit of that wait; beside a counter it is ignored. A delay that
// has served its purpose is set to 0, so that it does not hold the slot again.
bool WaitsLetRun(int16_t n) {
    SchedulerSlot* s = GetSchedulerSlot(n);
    const taskuser* record = SavedRecordOf(s);
    const bool aborted = record && record->abort;
    const uint32_t now = TickCount();
    if (s->waitWord) {
        if (WaitWordCleared(s->waitWord) ||
            (record && record->interruptibleWait && (AppState().shuttingDown || record->abort))) {
            s->delay = 0;
            return true;
        }
        if (s->delay) {
            // The comparison is strict: a delay of 60 ends once 61 ticks have been counted.
            if (TickDistance(now, s->delayStart) > s->delay || AppState().shuttingDown) {
                s->delay = 0;
                return true;
            }
            return false;
        }
        // Without a time limit an abort ends the wait. With one, an abort counts only when the
        // record's wait is interruptible.
        return aborted;
    }
    if (s->waitCounter) return *s->waitCounter <= 0 || aborted;
    if (s->delay) {
        bool run = TickDistance(now, s->delayStart) > s->delay;
        if (!run && s->waitingForEvent) {
            // This only asks whether a matching event exists. The reference is dropped at once,
            // and RunProcessSlot looks the event up again when the turn starts.
            if (VKzEvent* e = FindProcessEvent(n, s->eventMask, false)) {
                e->Release();
                run = true;
            }
        }
        if (!run) run = AppState().shuttingDown;
        s = GetSchedulerSlot(n);
        if (run) s->delay = 0;
        return run;
    }
    return true;
}

int16_t PerformPendingCreation();

// Makes a process and runs its first turn before returning. Everything that can fail is built
// first, so a failure returns 0 with no process left behind. The slot number is returned even when
// the process ended within that first turn.
int16_t CreateFiberNow(void (*entry)(), int32_t timeSlice, int32_t stackSize, int16_t keepResFile) {
    if (!gMainFiber) {
        // The main fiber is made with the first process: it is what SwitchToScheduler goes back
        // to.
        gMainFiber = VMacFiber_longjmp::NewMainFiber();
        if (!gMainFiber) return 0;
        gCurrentFiber = gMainFiber;
    }
    if (!gTable.slotTable) return 0;
    int16_t n = 0;
    for (int16_t i = 1; i <= gTable.slotCount; ++i) {
        // Both tests are needed: a process in its first turn already has a fiber while alive is
        // still 0.
        if (!GetSchedulerSlot(i)->alive && !GetSchedulerSlot(i)->fiber) {
            n = i;
            break;
        }
    }
    if (!n) {
        if (gTable.slotCount == INT16_MAX) return 0;
        // A locked block cannot move to find room, so it is unlocked for the resize, then moved
        // high and locked again even when the resize failed. Slot pointers taken before this point
        // are stale afterwards.
        HUnlock(gTable.slotTable);
        SetHandleSize(gTable.slotTable,
                      (gTable.slotCount + 1) * static_cast<Size>(sizeof(SchedulerSlot)));
        // The error is read before MoveHHi, which sets an error code of its own.
        const bool grown = MemError() == noErr;
        MoveHHi(gTable.slotTable);
        HLock(gTable.slotTable);
        if (!grown) return 0;
        ++gTable.slotCount;
        // Cleared bytes make the slot dead and without a fiber. If a later step fails, the slot
        // stays in the count and the next creation finds it free.
        std::memset(GetSchedulerSlot(gTable.slotCount), 0, sizeof(SchedulerSlot));
        n = gTable.slotCount;
    }
    if (stackSize < 0) stackSize = 0;
    const uint32_t size = static_cast<uint32_t>(stackSize) + kFiberStackExtra;
    auto* fiber = new VMacFiber_longjmp(size, entry);
    if (!fiber || !fiber->fStackBase) {
        delete fiber;
        return 0;
    }
    auto* queue = new VKzEventQueue;
    auto* bar = new VKzMenuBar(0);
    if (!queue || !bar || !bar->GetRootMenu()) {
        delete queue;
        if (bar) bar->Release();
        delete fiber;
        return 0;
    }
    // The room for the registered per-process globals is made before the process runs: a
    // process without it would share the others' values.
    ProcessSavedGlobals globals{};
    if (!ReserveProcessGlobals(&globals)) {
        delete queue;
        bar->Release();
        delete fiber;
        return 0;
    }
    // Set before the switch, so that code in the new process finds its own slot from its first
    // instruction.
    Scheduler().runningSlot = n;
    gEventDispatch = 0;
    SchedulerSlot* s = GetSchedulerSlot(n);
    std::memset(s, 0, sizeof *s);
    // The extras pass from the local block to the slot, which frees them in DisposeSlotObjects.
    // This has to follow the memset, which would wipe them out.
    s->savedGlobals.extras = globals.extras;
    s->savedGlobals.extrasSize = globals.extrasSize;
    s->fiber = fiber;
    s->stackBase = fiber->fStackBase;
    s->stackSize = fiber->fStackSize;
    s->turnStart = TickCount();
    s->eventQueue = queue;
    s->menuBar = bar;
    // A negative slice counts by its magnitude: -30 gives 30. Widening first keeps the negation of
    // the lowest value in range.
    s->timeSlice =
        static_cast<uint32_t>(timeSlice < 0 ? -static_cast<int64_t>(timeSlice) : timeSlice);
    s->shiftAtCreation = IsShiftKeyHeld() ? 1 : 0;
    if (!keepResFile) UseDatabaseOrApplicationResFile();
    SetSliceDeadline(s->timeSlice);
    // The first turn runs here and control comes back when the process yields or ends. Unlike
    // later turns, no restore comes before it: the process starts from the globals as they stand.
    SwitchToFiber(fiber);
    s = GetSchedulerSlot(n);
    AddTurnTicks(n);
    Scheduler().runningSlot = 0;
    if (!s->ended) {
        s->alive = 1;
        SaveProcessGlobals(&s->savedGlobals);
        // The saved copy is cleared, so the second turn starts without a parameter list whatever
        // was current during the first.
        s->savedGlobals.currentParameterList = nullptr;
    } else {
        // runningSlot is 0 by now, so this really frees the slot instead of only marking it ended.
        FreeSchedulerSlot(n);
    }
    gEventDispatch = 0;
    // The new process may have asked for another one during its first turn. That answer goes to
    // its own result, and n is still returned here.
    if (gTable.request.pending) PerformPendingCreation();
    return n;
}

int16_t PerformPendingCreation() {
    CreationRequest request = gTable.request;
    // Cleared before the creation, because CreateFiberNow comes back here when the new process
    // makes a request of its own.
    gTable.request = CreationRequest{};
    const int16_t created =
        CreateFiberNow(request.entry, request.timeSlice, request.stackSize, request.keepResFile);
    if (request.result) *request.result = created;
    return created;
}

// The object pointers are cleared as they are released, because DisposeScheduler also visits slots
// freed earlier. A null fiber is also part of what marks a slot as reusable.
void DisposeSlotObjects(SchedulerSlot* s) {
    if (s->menuBar) s->menuBar->Release();
    s->menuBar = nullptr;
    VKzEvent::Release(s->currentEvent);
    s->currentEvent = nullptr;
    delete s->eventQueue;
    s->eventQueue = nullptr;
    delete s->fiber;
    s->fiber = nullptr;
    s->stackBase = nullptr;
    s->stackSize = 0;
    DisposeProcessSavedGlobals(&s->savedGlobals);
}

// Finds the low end of the calling thread's stack and keeps the first answer for all later calls.
// A failed query leaves null, and the next call tries again.
char* ThreadStackLow() {
    static char* low = nullptr;
    if (!low) {
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            void* address = nullptr;
            size_t size = 0;
            if (pthread_attr_getstack(&attr, &address, &size) == 0)
                low = static_cast<char*>(address);
            pthread_attr_destroy(&attr);
        }
    }
    return low;
}

} // namespace

SchedulerGlobals& Scheduler() {
    return gTable.globals;
}

int16_t GetSchedulerSlotCount() {
    return gTable.slotCount;
}

// Slots count from 1, so slot 0, which stands for no running process, gives null. The pointer is
// good only until the table grows.
SchedulerSlot* GetSchedulerSlot(int16_t slot) {
    if (!gTable.slotTable || slot < 1 || slot > gTable.slotCount) return nullptr;
    return reinterpret_cast<SchedulerSlot*>(*gTable.slotTable) + (slot - 1);
}

void InitScheduler() {
    if (gTable.slotTable) DisposeScheduler();
    InstallProcessRecordLocators();
    Scheduler().schedulerSleep = 0;
    Scheduler().schedulerInterval = 0;
    Scheduler().schedulerMinSleep = 0;
    Scheduler().schedulerMaxSleep = 256;
    Scheduler().schedulerSleepStep = 128;
    Scheduler().lastPollTick = 0;
    Scheduler().exclusiveSlot = 0;
    Scheduler().exclusiveNoLapse = false;
    gTable.lapseTimerRunning = false;
    EventGlobals().eventCallProcess = 0;
    EventGlobals().appleEventProcess = 0;
    gTable.request = CreationRequest{};
    EventGlobals().defaultProcess = 0;
    WindowGlobals().modalFocusWindow = nullptr;
    InitWindowTable();
    // The table starts with no slots and grows by one when no free slot is found. If the handle
    // cannot be made, every creation returns 0.
    gTable.slotTable = NewHandle(0);
    if (gTable.slotTable) HLock(gTable.slotTable);
    gTable.slotCount = 0;
    Scheduler().runningSlot = 0;
    if (WindowGlobals().updateInhibitCount > 0) --WindowGlobals().updateInhibitCount;
    RegisterWindowsForFirstProcess();
}

// Must be called outside every process, since it deletes the fibers of all slots. The slots'
// objects go before the table, which is the only way to reach them.
void DisposeScheduler() {
    for (int16_t i = 1; i <= gTable.slotCount; ++i)
        DisposeSlotObjects(GetSchedulerSlot(i));
    if (gTable.slotTable) DisposeHandle(gTable.slotTable);
    gTable.slotTable = nullptr;
    gTable.slotCount = 0;
    DisposeWindowTable();
    WindowGlobals().updateNestingCount = 0;
    Scheduler().nestedEventWaits = 0;
    Scheduler().exclusiveSlot = 0;
    gTable.lapseTimerRunning = false;
    gTable.request = CreationRequest{};
    ReleaseSwitchLock();
}

// Makes one pass: with pollEvents it first receives events until a round yields none or the poll
// interval stops it, then it visits the slots in order and runs those that may go on.
void RunSchedulerPass(bool pollEvents) {
    if (pollEvents) {
        for (;;) {
            const int16_t activity = PollNetworkActivity();
            // While updates are nested, polling goes on only if some process is in a modal dialog.
            if (WindowGlobals().updateNestingCount > 0 && CountProcessesInModalDialog() <= 0) break;
            const bool busy = activity == kNetworkActive || AnyProcessReady() == 2;
            int32_t interval = Scheduler().schedulerInterval;
            if (busy) {
                // An interval of at least 1 stops a busy loop from receiving twice in the same
                // tick, so the processes get their turns.
                if (interval < 1) interval = 1;
                Scheduler().schedulerSleep = Scheduler().schedulerMinSleep;
            } else {
                // The sleep grows while nothing happens. With the starting settings it goes 0,
                // 128, 256 and stays there, and the shift by 8 below passes on 0, 0 and 1.
                Scheduler().schedulerSleep += Scheduler().schedulerSleepStep;
                if (Scheduler().schedulerSleep > Scheduler().schedulerMaxSleep)
                    Scheduler().schedulerSleep = Scheduler().schedulerMaxSleep;
            }
            const uint32_t now = TickCount();
            if (TickDistance(now, Scheduler().lastPollTick) <
                static_cast<uint32_t>(interval < 0 ? 0 : interval))
                break;
            Scheduler().lastPollTick = now;
            if (!ReceiveAndDispatchEvents(Scheduler().schedulerSleep >> 8)) break;
        }
    }
    // The parity alternates between 0 and 1, so a slot whose alternatePasses is 1 is let through
    // on every second pass only.
    Scheduler().passParity = Scheduler().passParity ? 0 : 1;
    // A holder that is gone can no longer unlock, so its lock is dropped here. Slot 0 means the
    // lock was raised outside every process, and it stays.
    if (gTable.switchLockCount > 0 && gTable.switchLockSlot != 0) {
        const SchedulerSlot* holder = GetSchedulerSlot(gTable.switchLockSlot);
        if (!holder || !holder->alive) ReleaseSwitchLock();
    }
    for (int16_t n = 1; n <= gTable.slotCount; ++n) {
        bool lapsed = false;
        // Times how long one slot has been exclusive. The timer starts at the first slot visited
        // while exclusivity is set. It is read again for each slot, because a turn in between may
        // use up the time; once it has lapsed, other slots may run too.
        if (!Scheduler().exclusiveNoLapse) {
            if (Scheduler().exclusiveSlot == 0) {
                gTable.lapseTimerRunning = false;
            } else if (gTable.lapseTimerRunning) {
                lapsed = TickDistance(TickCount(), gTable.lapseTimerStart) > kExclusiveLapseTicks;
            } else {
                gTable.lapseTimerRunning = true;
                gTable.lapseTimerStart = TickCount();
            }
        }
        const SchedulerSlot* s = GetSchedulerSlot(n);
        if (!s->alive) continue;
        if (!((!s->paused && s->alternatePasses <= Scheduler().passParity) ||
              AppState().shuttingDown))
            continue;
        if (!AppState().shuttingDown && Scheduler().exclusiveSlot != 0 &&
            Scheduler().exclusiveSlot != n && !lapsed && n != CacheProcessSlot())
            continue;
        if (SwitchLockHoldsBack(n)) continue;
        if (!WaitsLetRun(n)) continue;
        if (RunProcessSlot(n) > 0) --n; // the requester continues at once
    }
}

// Gives the slot one turn and returns the slot of the process created at its request, or 0.
// RunSchedulerPass visits the same slot again on a positive answer.
int16_t RunProcessSlot(int16_t slot) {
    SchedulerSlot* s = GetSchedulerSlot(slot);
    if (!s || !s->alive || !s->fiber) return 0;
    s->turnStart = TickCount();
    // The wait ends here and its event is handed over. The event is null when something else ended
    // the wait, such as the delay. Inside an update handler the wait is left standing.
    if (s->waitingForEvent && !s->inUpdateHandler) {
        s->waitingForEvent = 0;
        s->delay = 0;
        VKzEvent::Release(s->currentEvent);
        s->currentEvent = nullptr;
        VKzEvent* next = FindProcessEvent(slot, s->eventMask, true);
        s = GetSchedulerSlot(slot);
        s->currentEvent = next;
    }
    RestoreProcessGlobals(&s->savedGlobals);
    Scheduler().runningSlot = slot;
    SetSliceDeadline(s->timeSlice);
    SwitchToFiber(s->fiber);
    s = GetSchedulerSlot(slot);
    // Saved before anything below changes the globals: the next steps switch the resource file and
    // clear the dispatch flag, and both are among the saved values.
    SaveProcessGlobals(&s->savedGlobals);
    Scheduler().runningSlot = 0;
    UseDatabaseOrApplicationResFile();
    gEventDispatch = 0;
    AddTurnTicks(slot);
    int16_t created = 0;
    // This must follow the save, because the new process's first turn runs inside the call and
    // changes the same globals.
    if (gTable.request.pending) created = PerformPendingCreation();
    s = GetSchedulerSlot(slot);
    // The process marked itself ended during its turn. Its stack is no longer in use, so the slot
    // can go now.
    if (s && s->ended) FreeSchedulerSlot(slot);
    if (Scheduler().exclusiveSlot == 0) gTable.lapseTimerRunning = false;
    // Between turns no process is current.
    gCurrentProcessRecord = nullptr;
    gCurrentTableStates = nullptr;
    return created;
}

int16_t CreateFiberProcess(void (*entry)(), int32_t timeSlice, int32_t stackSize,
                           int16_t keepResFile) {
    // Inside a process the request is left in the table and the scheduler takes over. It makes the
    // new process, writes the answer into result, and this call goes on at the requester's next
    // turn.
    if (Scheduler().runningSlot != 0) {
        int16_t result = 0;
        gTable.request = CreationRequest{entry, timeSlice, stackSize, keepResFile, &result, true};
        SwitchToScheduler();
        return result;
    }
    return CreateFiberNow(entry, timeSlice, stackSize, keepResFile);
}

void FreeSchedulerSlot(int16_t slot) {
    SchedulerSlot* s = GetSchedulerSlot(slot);
    if (!s) return;
    if (slot == Scheduler().runningSlot) { // its own stack is in use: it goes after the turn
        s->ended = 1;
        return;
    }
    // Slot numbers are reused, so every role that names this slot is dropped; otherwise the next
    // process in it would inherit the role.
    if (EventGlobals().eventCallProcess == slot) EventGlobals().eventCallProcess = 0;
    if (EventGlobals().appleEventProcess == slot) EventGlobals().appleEventProcess = 0;
    if (gTable.switchLockSlot == slot) ReleaseSwitchLock();
    RemoveProcessWindows(slot);
    s = GetSchedulerSlot(slot);
    s->alive = 0;
    DisposeSlotObjects(s);
}

// Keeps other processes from running and holds back window updates. Calls nest and each needs its
// own unlock; the first one records the owner.
void SchedulerSwitchLock() {
    if (PendingUpdatesLive()) {
        SuspendPendingUpdates();
    } else {
        ++WindowGlobals().updateInhibitCount;
    }
    if (gTable.switchLockCount == 0) gTable.switchLockSlot = Scheduler().runningSlot;
    if (gTable.switchLockCount < INT16_MAX) ++gTable.switchLockCount;
}

void SchedulerSwitchUnlock() {
    // Two locks need two unlocks before the owner is forgotten, while updates are resumed once per
    // call, matching the suspension made by each lock.
    if (gTable.switchLockCount > 0 && --gTable.switchLockCount == 0) gTable.switchLockSlot = 0;
    ResumePendingUpdates();
}

int16_t GetSchedulerSwitchLockCount() {
    return gTable.switchLockCount;
}

// Outside a process there is no slice to measure, so a whole pass runs instead. noSwitch stops
// both ways; YieldNow does not look at it.
void YieldIfSliceUsed() {
    if (Scheduler().noSwitch) return;
    if (Scheduler().runningSlot == 0) {
        RunSchedulerPass(true);
        return;
    }
    if (SchedulerUptime() >= Scheduler().sliceDeadline) SwitchToScheduler();
}

void YieldNow() {
    if (Scheduler().runningSlot == 0) {
        RunSchedulerPass(true);
        return;
    }
    SwitchToScheduler();
}

// Does nothing when already outside a process. Otherwise the call returns only when the process
// gets its next turn.
void SwitchToScheduler() {
    if (Scheduler().runningSlot == 0 || !gMainFiber || gCurrentFiber == gMainFiber) return;
    SwitchToFiber(gMainFiber);
}

void EndCurrentProcess() {
    SchedulerSlot* s = GetSchedulerSlot(Scheduler().runningSlot);
    if (!s) {
        YieldNow();
        return;
    }
    // The slot is only marked here, since this code still runs on the process's own stack. The
    // scheduler frees it after the switch.
    s->ended = 1;
    if (s->fiber) s->fiber->fFinished = 1;
    SwitchToScheduler();
    std::abort(); // an ended fiber is never resumed
}

void KillOtherProcessFiber(int16_t slot) {
    if (slot == Scheduler().runningSlot || !GetSchedulerSlot(slot)) return;
    FreeSchedulerSlot(slot);
}

void PauseProcess(int16_t slot) {
    if (SchedulerSlot* s = GetSchedulerSlot(slot)) s->paused = 1;
}

// The sign chooses what happens to the delay: 3 resumes slot 3 and ends its delay, -3 resumes it
// and lets the delay run on.
void ResumeProcess(int16_t n) {
    const int16_t slot = static_cast<int16_t>(n < 0 ? -n : n);
    if (SchedulerSlot* s = GetSchedulerSlot(slot)) {
        s->paused = 0;
        if (n >= 0) s->delay = 0;
    }
}

// The delay counts from now, and 0 ticks removes it.
void SetProcessDelay(int16_t slot, uint32_t ticks) {
    if (SchedulerSlot* s = GetSchedulerSlot(slot)) {
        s->delay = ticks;
        s->delayStart = TickCount();
    }
}

// The scheduler keeps the pointer and reads the counter on its passes, so the counter must outlive
// the wait. Null ends the wait; nothing here clears it by itself.
void SetProcessWaitCounter(int32_t* counter) {
    if (SchedulerSlot* s = GetSchedulerSlot(Scheduler().runningSlot)) s->waitCounter = counter;
}

// The same lifetime rule holds for the word, which may be cleared from another thread.
void SetProcessWaitWord(int16_t* word) {
    if (SchedulerSlot* s = GetSchedulerSlot(Scheduler().runningSlot)) s->waitWord = word;
}

void SetProcessAlternatePasses(int16_t slot, int16_t value) {
    if (SchedulerSlot* s = GetSchedulerSlot(slot))
        s->alternatePasses = static_cast<int16_t>(value < 0 ? 0 : value > 1 ? 1 : value);
}

// Slot 0 changes the count shared by all processes, another number only that slot's own. A raise
// has to be matched by a lowering.
void ChangeCallbackInhibit(int16_t slot, bool lower) {
    const int delta = lower ? -1 : 1;
    if (slot == 0) {
        WindowGlobals().updateInhibitCount =
            static_cast<int16_t>(WindowGlobals().updateInhibitCount + delta);
        return;
    }
    if (SchedulerSlot* s = GetSchedulerSlot(slot)) s->updateInhibit += delta;
}

int16_t GetCurrentProcessSlot() {
    return Scheduler().runningSlot;
}

VKzMenuBar* GetProcessMenuBar(int16_t slot) {
    const SchedulerSlot* s = GetSchedulerSlot(slot);
    return s && s->alive ? s->menuBar : nullptr;
}

void SetProcessMenuBar(int16_t slot, VKzMenuBar* bar) {
    SchedulerSlot* s = GetSchedulerSlot(slot);
    if (!s) return;
    if (bar) {
        // The new bar is retained before the old one is released, so passing the bar the slot
        // already has does not destroy it.
        bar->Retain();
    } else {
        bar = new VKzMenuBar(0);
        if (!bar) return;
    }
    VKzMenuBar* old = s->menuBar;
    s->menuBar = bar;
    // The default process's bar is the one shown: a new bar of it shows at once.
    if (slot == EventGlobals().defaultProcess) bar->Install();
    if (old) old->Release();
}

uint32_t GetProcessTime(int16_t slot, int32_t ioMode, uint32_t* out) {
    SchedulerSlot* s = GetSchedulerSlot(slot);
    if (!s) return 0;
    // Mode -1 gives only the total, -2 also reads the ticks since the last query, and other modes
    // read and then reset them. A turn still in progress is not included, as its ticks are booked
    // when it ends.
    if (ioMode == -2) {
        if (out) *out = s->ticksSinceQuery;
    } else if (ioMode != -1) {
        if (out) *out = s->ticksSinceQuery;
        s->ticksSinceQuery = 0;
    }
    return s->totalTicks;
}

bool IsProcessHidden(int16_t slot) {
    const SchedulerSlot* s = GetSchedulerSlot(slot);
    return s && s->hidden;
}

// The first matching test decides: a paused process that also waits reports paused, and one with
// both a wait word and a delay reports 4, not 1.
int16_t GetProcessState(int16_t slot) {
    const SchedulerSlot* s = GetSchedulerSlot(slot);
    if (!s) return kProcessStateInvalid;
    if (!s->alive) return kProcessStateDead;
    if (s->paused) return kProcessStatePaused;
    if (s->waitingForEvent) return s->hidden ? 6 : 2;
    if (s->waitCounter) return 3;
    if (s->waitWord) return 4;
    if (s->delay) return 1;
    if (s->hidden && s->stateCount > 0) return 6;
    return 0;
}

taskuser* GetSlotProcessRecord(int16_t slot) {
    const SchedulerSlot* s = GetSchedulerSlot(slot);
    if (!s || !s->alive) return nullptr;
    // The saved record is used only if it names this slot; otherwise the table is searched for the
    // record that does.
    if (taskuser* saved = SavedRecordOf(s); saved && saved->fiberSlot == slot) return saved;
    for (int16_t i = 1; i <= gProcessRecordCount; ++i) {
        taskuser* record = GetLiveProcessRecord(i);
        if (record && record->fiberSlot == slot) return record;
    }
    return nullptr;
}

// Answers 2 when some process could run at once, which keeps the scheduler's sleep at its minimum,
// else 0. Delays are not timed here: one that has just run out is noticed by WaitsLetRun when the
// slot is visited.
int16_t AnyProcessReady() {
    if (Scheduler().nestedEventWaits > 0 || gCacheFlushInProgress) return 2;
    // An update is pending for a paused process that waits for an event: no sleep now.
    if (const SchedulerSlot* owner = GetSchedulerSlot(FirstPendingUpdateOwner()))
        if (owner->alive && owner->paused && owner->waitingForEvent) return 2;
    for (int16_t n = 1; n <= gTable.slotCount; ++n) {
        const SchedulerSlot* s = GetSchedulerSlot(n);
        if (!s->alive || s->paused) continue;
        if (s->waitWord && WaitWordCleared(s->waitWord)) return 2;
        if (s->waitCounter && *s->waitCounter <= 0) return 2;
        if (!s->delay && !s->waitCounter && !s->waitWord) return 2;
        if (s->delay && s->waitingForEvent && s->eventQueue && s->eventQueue->GetCount() > 0)
            return 2;
    }
    return 0;
}

// For the running process this is the value saved at its last switch, not the current one.
void* GetProcessVariableBlock(int16_t slot) {
    const SchedulerSlot* s = GetSchedulerSlot(slot);
    return s && s->alive ? s->savedGlobals.compiledVariableBlock : nullptr;
}

// The stack grows downward, so what is left is the distance from this frame to the low end: a base
// of 1000 and a frame at 5000 leave 4000. Outside a process the thread's own stack is measured.
int32_t GetStackSpaceLeft() {
    char* position = static_cast<char*>(__builtin_frame_address(0));
    const SchedulerSlot* s = GetSchedulerSlot(Scheduler().runningSlot);
    char* base = s ? s->stackBase : ThreadStackLow();
    if (!base || position < base) return 0;
    const ptrdiff_t left = position - base;
    return left > INT32_MAX ? INT32_MAX : static_cast<int32_t>(left);
}

bool WaitAndSetLockBit(uint8_t* bits, int32_t size, int32_t n) {
    if (!bits || n < 0 || size <= 0 || n / 8 >= size) return false;
    if (IsCacheProcessRunning()) return true;
    // Bit 10 lies in byte 1 under mask 4.
    const uint8_t mask = static_cast<uint8_t>(1u << (n % 8));
    // No yield comes between the last test and the setting of the bit, so no other process can
    // take it in between.
    while (bits[n / 8] & mask)
        YieldNow();
    bits[n / 8] |= mask;
    return true;
}

bool ClearLockBit(uint8_t* bits, int32_t size, int32_t n) {
    if (!bits || n < 0 || size <= 0 || n / 8 >= size) return false;
    // The cache process set no bit when it locked, so it must clear none here, or it would release
    // a bit held by another process.
    if (IsCacheProcessRunning()) return true;
    bits[n / 8] &= static_cast<uint8_t>(~(1u << (n % 8)));
    return true;
}

void WaitWhileFlushingHandle(Handle h) {
    if (IsCacheProcessRunning()) return;
    // Both conditions are tested again after each yield, as the flush may end or move on to
    // another block meanwhile.
    while (gCacheFlushInProgress && gFlushBlockBeingWritten == h)
        YieldNow();
}

// Brings the scheduler back to the state that SchedulerAtStart tests for; a field added to one
// belongs in the other. It also deletes the main fiber, so it must not be called from a process.
void ResetScheduler() {
    DisposeScheduler();
    delete gMainFiber;
    gMainFiber = nullptr;
    gCurrentFiber = nullptr;
    Scheduler().runningSlot = 0;
    Scheduler().noSwitch = false;
    ReleaseSwitchLock();
    Scheduler().sliceDeadline = 0;
    Scheduler().passParity = 0;
    Scheduler().exclusiveNoLapse = false;
    Scheduler().schedulerInterval = 0;
    Scheduler().schedulerMinSleep = 0;
    Scheduler().schedulerMaxSleep = 256;
    Scheduler().schedulerSleepStep = 128;
    Scheduler().schedulerSleep = 0;
    Scheduler().lastPollTick = 0;
}

bool SchedulerAtStart() {
    return !gTable.slotTable && gTable.slotCount == 0 && !gTable.lapseTimerRunning &&
           !gTable.request.pending && gTable.switchLockCount == 0 && Scheduler().runningSlot == 0 &&
           !Scheduler().noSwitch && Scheduler().sliceDeadline == 0 && Scheduler().passParity == 0 &&
           Scheduler().exclusiveSlot == 0 && !Scheduler().exclusiveNoLapse &&
           Scheduler().schedulerInterval == 0 && Scheduler().schedulerMinSleep == 0 &&
           Scheduler().schedulerMaxSleep == 256 && Scheduler().schedulerSleepStep == 128 &&
           Scheduler().schedulerSleep == 0 && Scheduler().lastPollTick == 0 &&
           Scheduler().nestedEventWaits == 0;
}
