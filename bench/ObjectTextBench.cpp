// The cost of the form objects' text drawer: 1,000 short texts drawn into rectangles of a
// 32-bit world, by justification, in the single-line and the multi-line text box.
#include <benchmark/benchmark.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>

#include "DrawingBenchSupport.h"
#include "textedit/TextBoxFrames.h"
#include "forms/execution/ObjectTexts.h"
#include "toolbox/core/VShape.h"
#include "toolbox/core/VUniString.h"

namespace {

void BM_DrawTextInRect1000(benchmark::State& state) {
    StartDrawingBenchOnce();
    CreateTextBoxFrames();
    // The world is 400 high and 300 wide, as sides run top, left, bottom, right.
    const Rect bounds{0, 0, 400, 300};
    BenchWorld world(bounds);
    if (!world.Made()) {
        state.SkipWithError("no world");
        return;
    }
    TextFont(3);
    TextSize(12);
    static const char16_t kUnits[] = u"Invoice 004217 of the customer";
    VText text;
    // The 30 is the exact number of UTF-16 units in the text, without the terminator; it has to
    // change with the literal.
    text.SetFromUniBlock(reinterpret_cast<const UniChar*>(kUnits), 0, 30, nullptr);
    const int16_t justification = static_cast<int16_t>(state.range(0));
    const int16_t height = static_cast<int16_t>(state.range(1));
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            // The modulus keeps each box inside the world: at height 16 the top is at most 383 and
            // the bottom 399. Box 23 wraps, 391 % 384 giving 7. At height 60 the modulus is 340,
            // so the tops repeat after 20 boxes.
            const int16_t top = static_cast<int16_t>((i * 17) % (400 - height));
            const Rect box{top, 10, static_cast<int16_t>(top + height), 290};
            benchmark::DoNotOptimize(DrawTextInRect(text, box, justification, false));
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_DrawTextInRect1000)
    ->ArgNames({"justification", "height"})
    ->Args({-2, 16})
    ->Args({1, 16})
    ->Args({-1, 16})
    ->Args({-2, 60})
    ->Unit(benchmark::kMillisecond);

} // namespace
