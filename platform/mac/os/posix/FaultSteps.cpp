#include "FaultSteps.h"

#include <kzmac/TestSyncFaults.h>

#include <signal.h>

#include <cstdint>

namespace kzplat {
namespace steps {
namespace {

struct Counter {
    long counted = 0;
    long failAt = 0; // 0: none
    // Steps left before the one that kills the process (0: none).
    long killIn = 0;
};

Counter gCounters[2];
bool gDiskSync = true;
bool gStepsWatched = false; // the steps are counted for a whole-program test
int gSyncFaults = 0;        // syncs left that fail; -1: no end
int64_t gSyncPasses = 0;    // syncs that go through before the fault meets one
long gSyncsFailed = 0;      // syncs the fault made fail since it was injected

Counter& Of(StepKind kind) {
    return gCounters[kind == StepKind::Allocation ? 0 : 1];
}

} // namespace

bool Fails(StepKind kind) {
    Counter& c = Of(kind);
    ++c.counted;
    if (c.killIn != 0 && --c.killIn == 0) ::raise(SIGKILL);
    return c.failAt != 0 && c.counted == c.failAt;
}

bool DiskSync() {
    return gDiskSync;
}

bool Watched() {
    for (const Counter& c : gCounters)
        if (c.failAt != 0 || c.killIn != 0) return true;
    return gStepsWatched || !gDiskSync;
}

void WatchSteps() {
    gStepsWatched = true;
}

bool SyncFails() {
    if (gSyncFaults == 0) return false;
    if (gSyncPasses > 0) {
        --gSyncPasses;
        return false;
    }
    if (gSyncFaults > 0) --gSyncFaults;
    ++gSyncsFailed;
    return true;
}

void FailSyncs(int times, int64_t passFirst) {
    gSyncFaults = times < 0 ? -1 : times;
    gSyncPasses = passFirst > 0 ? passFirst : 0;
    gSyncsFailed = 0;
}

long SyncsFailed() {
    return gSyncsFailed;
}

void Reset() {
    gCounters[0] = Counter{};
    gCounters[1] = Counter{};
    gDiskSync = true;
    gSyncFaults = 0;
    gSyncPasses = 0;
    gSyncsFailed = 0;
}

} // namespace steps

void FailStep(StepKind kind, long nth) {
    steps::Counter& c = steps::Of(kind);
    c.counted = 0;
    c.failAt = nth > 0 ? nth : 0;
}

void KillAtStep(StepKind kind, long nth) {
    steps::Of(kind).killIn = nth > 0 ? nth : 0;
}

long StepsCounted(StepKind kind) {
    return steps::Of(kind).counted;
}

void SetDiskSync(bool on) {
    steps::gDiskSync = on;
}

long SyncsFailed() {
    return steps::SyncsFailed();
}

} // namespace kzplat
