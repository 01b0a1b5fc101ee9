// The scheduler's costs: a switch into a process and back (one turn, with the per-process
// globals restored and saved), and the yield point of long loops before the slice runs out.
#include <benchmark/benchmark.h>
#include <kzmac/Resources.h>

#include "shell/globals/AppState.h"
#include "shell/globals/ShellState.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/Scheduler.h"

namespace {

bool gStop = false;
benchmark::State* gState = nullptr;

void YieldingBody() {
    if (gCurrentProcessRecord) gCurrentProcessRecord->startPending = 0;
    while (!gStop)
        YieldNow();
    EndCurrentProcess();
}

// Runs the benchmark's loop inside the process, whose slice never runs out meanwhile.
void SliceBody() {
    if (gCurrentProcessRecord) gCurrentProcessRecord->startPending = 0;
    YieldNow();
    for (auto _ : *gState)
        YieldIfSliceUsed();
    gStop = true;
    EndCurrentProcess();
}

const unsigned char kName[] = "\x05"
                              "bench";

void Start() {
    ResetShellState();
    AppState().applicationResFileRef = CurResFile();
    InitScheduler();
    gStop = false;
}

void BM_SwitchRoundTrip(benchmark::State& state) {
    Start();
    const int16_t n = CreateProcess(YieldingBody, 1, 0x10000, kName, 0, kProcessKindDefault);
    const int16_t slot = n ? GetLiveProcessRecord(n)->fiberSlot : 0;
    if (!slot) {
        state.SkipWithError("no process");
        return;
    }
    for (auto _ : state)
        RunProcessSlot(slot);
    gStop = true;
    RunProcessSlot(slot);
    ResetShellState();
}
BENCHMARK(BM_SwitchRoundTrip);

void BM_YieldIfSliceUsedBeforeTheDeadline(benchmark::State& state) {
    Start();
    gState = &state;
    const int16_t n = CreateProcess(SliceBody, 1000000, 0x10000, kName, 0, kProcessKindDefault);
    const int16_t slot = n ? GetLiveProcessRecord(n)->fiberSlot : 0;
    if (!slot) {
        state.SkipWithError("no process");
        return;
    }
    while (!gStop)
        RunProcessSlot(slot);
    gState = nullptr;
    ResetShellState();
}
BENCHMARK(BM_YieldIfSliceUsedBeforeTheDeadline);

} // namespace
