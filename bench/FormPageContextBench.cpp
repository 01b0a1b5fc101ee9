// A page of 200 form objects drawn through a record form context in a window of the screen's
// size, in the theme look: every record has its runtime object (the controls made and attached
// as the page is shown), and each pass draws the whole page into the window's port. Twenty
// columns of ten: enterable and plain variables, push buttons, check boxes, radio buttons,
// thermometers, pop-ups, static texts, rectangles and the theme's default button (the objects as
// a loaded form has them before its opening attaches them: drawn from their values). Reports
// objects drawn per second; measured, not asserted.
#include <benchmark/benchmark.h>
#include <kzmac/MacWindows.h>

#include "FormGridBenchSupport.h"

namespace {

constexpr int kColumns = 10;
constexpr int kRows = 20;
constexpr int16_t kWindowWidth = 1024;
constexpr int16_t kWindowHeight = 768;

// Display kinds of the active objects, by column (-1: a static text, -2: a rectangle).
constexpr int kColumnKinds[kColumns] = {0, 1, 2, 4, 3, 12, 26, -1, -2, 28};

void BM_FormPageThroughItsContext(benchmark::State& state) {
    const BenchGridPage page{kColumnKinds, kColumns, kRows};
    WithShownGridForm(state, page, reinterpret_cast<const unsigned char*>("\x04Page"), kWindowWidth,
                      kWindowHeight, [&](BenchGridForm* context) {
                          const Rect all{0, 0, kWindowHeight, kWindowWidth};
                          int64_t drawn = 0;
                          for (auto _ : state) {
                              EraseRect(&all);
                              context->Draw(nullptr);
                              drawn += kColumns * kRows;
                          }
                          state.counters["objects/s"] =
                              benchmark::Counter(double(drawn), benchmark::Counter::kIsRate);
                      });
}
BENCHMARK(BM_FormPageThroughItsContext)->Unit(benchmark::kMillisecond);

} // namespace
