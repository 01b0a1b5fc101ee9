// The running form's housekeeping over a page of 200 objects in a record form context shown in
// a window of the screen's size: one idle pass (the form timer firing every pass, the mouse
// tracked over the page, every object's idle), and one command-state refresh (the states
// computed and applied to the page's buttons, half of which carry a record action whose state
// flips between passes). Twenty rows of ten columns: variables, buttons with standard actions,
// check boxes, radio buttons, static texts and rectangles. Reports passes per second; measured,
// not asserted.
#include <benchmark/benchmark.h>

#include "FormGridBenchSupport.h"
#include "forms/execution/FormActivation.h"
#include "forms/execution/FormCommandStates.h"

namespace {

constexpr int kColumns = 10;
constexpr int kRows = 20;
constexpr int16_t kWindowWidth = 1024;
constexpr int16_t kWindowHeight = 768;

// Display kinds of the active objects, by column (-1: a static text, -2: a rectangle); the
// buttons (kind 2) carry standard actions.
constexpr int kColumnKinds[kColumns] = {0, 2, 2, 4, 3, 2, 2, -1, -2, 2};
// The actions the buttons of a row carry: the record moves and deletion, which a new record
// turns off, and the page, clipboard and edit actions.
constexpr uint8_t kRowActions[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 23, 17, 18, 19, 20, 21, 22};

// The form shown in its window as the process's top form, for the passes of `run`.
template <typename Run> void WithShownForm(benchmark::State& state, Run run) {
    const BenchGridPage page{kColumnKinds, kColumns, kRows, kRowActions, int(sizeof kRowActions)};
    WithShownGridForm(state, page, reinterpret_cast<const unsigned char*>("\x04Idle"), kWindowWidth,
                      kWindowHeight, [&](BenchGridForm* context) {
                          gBaseFormContext = context;
                          run(context);
                          gBaseFormContext = nullptr;
                      });
}

void BM_IdlePassOver200Objects(benchmark::State& state) {
    WithShownForm(state, [&](BenchGridForm* context) {
        context->timerInterval = -1;
        int64_t passes = 0;
        for (auto _ : state) {
            IdlePass(context);
            ++passes;
        }
        state.counters["passes/s"] =
            benchmark::Counter(double(passes), benchmark::Counter::kIsRate);
    });
}
BENCHMARK(BM_IdlePassOver200Objects)->Unit(benchmark::kMicrosecond);

void BM_CommandStateRefreshOver200Objects(benchmark::State& state) {
    WithShownForm(state, [&](BenchGridForm* context) {
        context->enterable = 1;
        int64_t passes = 0;
        for (auto _ : state) {
            // A new record and a stored one by turns: the record buttons change every pass.
            context->recordNumber = (passes & 1) ? -3 : 1;
            benchmark::DoNotOptimize(RefreshCommandStates(nullptr, context));
            ++passes;
        }
        state.counters["passes/s"] =
            benchmark::Counter(double(passes), benchmark::Counter::kIsRate);
    });
}
BENCHMARK(BM_CommandStateRefreshOver200Objects)->Unit(benchmark::kMicrosecond);

} // namespace
