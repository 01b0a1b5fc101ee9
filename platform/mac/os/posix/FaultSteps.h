// The test hook's step counters: every allocation of the arena and every file operation of
// this folder counts one step of its kind, and the step the test chose fails. Internal to the
// stand-in layer.
#pragma once

#include <kzmac/Test.h>

namespace kzplat::steps {

// Counts one step of the kind; true when it is the one chosen to fail.
bool Fails(StepKind kind);
// Whether syncs reach the disk.
bool DiskSync();
// Whether a test watches the steps: a step of either kind is chosen to fail or to end the
// process, a whole-program test asked for the count of steps (WatchSteps), or syncs are turned
// off (as they are for a fail-each-step run). A shortcut that would take file operations out
// of the count (a mapped read) is not taken then, so that a run counted and a run failed at a
// step take the same steps.
bool Watched();
void WatchSteps();
// Counts one sync that reaches the disk; true when an injected fault makes it fail.
bool SyncFails();
// After passFirst syncs that go through, the next `times` syncs fail (-1: every one until the
// reset, 0: none).
void FailSyncs(int times, int64_t passFirst = 0);
// Syncs made to fail since the last FailSyncs.
long SyncsFailed();
void Reset();

} // namespace kzplat::steps
