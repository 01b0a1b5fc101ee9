// The text engine over a 32,000-character text of words and line breaks: laying it out in a
// wrapping field (setting the text and counting its lines), and measuring it in a box.
#include <benchmark/benchmark.h>

#include <string>

#include "DrawingBenchSupport.h"
#include "textedit/VTextEngine.h"

namespace {

// Repeats eight words, 47 characters a round, until the length is reached. A break follows every
// 37th word, about 217 characters apart; as 37 and 8 share no factor, successive breaks follow
// different words, first "measure " and then "engine ".
std::u16string LongText() {
    static const char16_t* const kWords[] = {u"text ",    u"engine ",   u"layout ", u"a ",
                                             u"measure ", u"wrapping ", u"of ",     u"lines "};
    std::u16string text;
    for (int i = 0; text.size() < 32000; ++i) {
        text += kWords[i % 8];
        if (i % 37 == 36) text += u'\r';
    }
    // The last word added may run past the end, so the text is cut to exactly 32,000.
    text.resize(32000);
    return text;
}

constexpr uint32_t kWrappingField = kEngineCreateMultiLine | 0x80000;

void BM_TextEngineLayout(benchmark::State& state) {
    StartDrawingBenchOnce();
    const std::u16string text = LongText();
    // A Rect lists top, left, bottom and right, so the field is 300 wide and 400 high.
    VTextEngine engine(Rect{0, 0, 400, 300}, nullptr, kWrappingField);
    for (auto _ : state) {
        // SetData takes its length in bytes, 64,000 here, while Measure below takes 32,000 UTF-16
        // units.
        engine.SetData(reinterpret_cast<const UniChar*>(text.data()),
                       static_cast<int32_t>(text.size() * 2), false);
        benchmark::DoNotOptimize(engine.GetLineCount());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_TextEngineLayout)->Unit(benchmark::kMillisecond);

void BM_TextEngineMeasure(benchmark::State& state) {
    StartDrawingBenchOnce();
    const std::u16string text = LongText();
    VTextEngine engine(Rect{0, 0, 400, 300}, nullptr, kWrappingField);
    for (auto _ : state) {
        int32_t width = 0, height = 0;
        // The text goes in with the call; this engine is never given any through SetData.
        engine.Measure(&width, &height, reinterpret_cast<const UniChar*>(text.data()),
                       static_cast<int32_t>(text.size()));
        benchmark::DoNotOptimize(height);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_TextEngineMeasure)->Unit(benchmark::kMillisecond);

} // namespace
