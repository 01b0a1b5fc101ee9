// The cost of breaking a megabyte of prose into lines at a box's width, as the wrapped text boxes
// and their measures do it: one LineBreakLength per line, in a port with a fixed font.
#include <benchmark/benchmark.h>
#include <kzmac/QDPorts.h>

#include <cstdint>
#include <string>

#include "DrawingBenchSupport.h"
#include "drawing/quickdraw/TextDrawingHelpers.h"

namespace {

// About a megabyte of words of 2 to 11 letters, a return every 40 words or so.
std::string Prose() {
    std::string text;
    text.reserve(1 << 20);
    uint32_t seed = 12345;
    int words = 0;
    while (text.size() < (1u << 20)) {
        seed = seed * 1103515245u + 12345u;
        const int letters = 2 + static_cast<int>((seed >> 16) % 10);
        for (int i = 0; i < letters; ++i)
            text.push_back(static_cast<char>('a' + (seed >> (i % 16)) % 26));
        text.push_back(++words % 40 == 0 ? '\r' : ' ');
    }
    return text;
}

void LineBreakOverAMegabyte(benchmark::State& state) {
    StartDrawingBenchOnce();
    CGrafPtr port = CreateNewPort();
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(port);
    TextFont(4);
    TextSize(9);
    const std::string text = Prose();
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    const int32_t width = static_cast<int32_t>(state.range(0));
    int64_t lines = 0;
    for (auto _ : state) {
        int32_t at = 0;
        while (at < length) {
            int32_t paragraph = at;
            while (paragraph < length && bytes[paragraph] != kCarriageReturn)
                ++paragraph;
            const int32_t n =
                paragraph > at ? LineBreakLength(bytes + at, paragraph - at, width) : 0;
            at += n;
            while (at < length && bytes[at] <= ' ')
                ++at;
            ++lines;
        }
        benchmark::DoNotOptimize(at);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * length);
    state.counters["lines"] =
        benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kAvgIterations);
    SetPort(saved);
    DisposePort(port);
}
// Box widths in pixels: a narrow field and a page-wide box.
BENCHMARK(LineBreakOverAMegabyte)->Arg(120)->Arg(600)->Unit(benchmark::kMillisecond);

} // namespace
