// The painter over a 1024 × 768 port: fills and thick lines through the lazily applied state,
// text runs, and character widths read from the font buffer's pages (measured once, then two
// array steps). Measured, not asserted.
#include <benchmark/benchmark.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <string>

#include "DrawingBenchSupport.h"
#include "drawing/painters/VPainter.h"

namespace {

void BM_PainterFills(benchmark::State& state) {
    StartDrawingBenchOnce();
    CGrafPtr port = CreateNewPort();
    VPainter painter(port, true);
    int32_t colour = 0;
    for (auto _ : state) {
        // A new colour for every iteration, so a fill state kept from the last one does not
        // already match. The mask keeps the colour within 24 bits.
        painter.SetFillColor(MakePackedColor(colour));
        colour = (colour + 0x010203) & 0xFFFFFF;
        // 48 rows of 64 squares, 3,072 fills in one iteration, all in the same colour.
        for (int32_t y = 0; y < 768; y += 16)
            for (int32_t x = 0; x < 1024; x += 16)
                painter.PaintRect(x, y, 15, 15);
    }
    DisposePort(port);
}
BENCHMARK(BM_PainterFills)->Unit(benchmark::kMillisecond);

void BM_PainterThickLines(benchmark::State& state) {
    StartDrawingBenchOnce();
    CGrafPtr port = CreateNewPort();
    VPainter painter(port, true);
    painter.SetLineWidth(static_cast<double>(state.range(0)));
    // The lines fan across the port: the first runs from y 0 to 767, the last from 693 to 74, so
    // slopes go from falling to rising.
    for (auto _ : state)
        for (int32_t i = 0; i < 100; ++i)
            painter.DrawLine(0, i * 7, 1023, 767 - i * 7);
    DisposePort(port);
}
BENCHMARK(BM_PainterThickLines)->Arg(1)->Arg(3)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_PainterTextRuns(benchmark::State& state) {
    StartDrawingBenchOnce();
    CGrafPtr port = CreateNewPort();
    VPainter painter(port, true);
    painter.SetFontSize(12);
    const std::string line = "The quick brown fox jumps over the lazy dog 0123456789";
    for (auto _ : state) {
        // Baselines from 12 to 762 make 51 runs of 54 characters. The pen is set again for each,
        // as every run starts at the left edge.
        for (int32_t y = 12; y < 768; y += 15) {
            painter.SetTextPen(0, y);
            painter.DrawText(line.data(), static_cast<int32_t>(line.size()), kRunMac);
        }
    }
    DisposePort(port);
}
BENCHMARK(BM_PainterTextRuns)->Unit(benchmark::kMillisecond);

void BM_FontBufferWidths(benchmark::State& state) {
    StartDrawingBenchOnce();
    CGrafPtr port = CreateNewPort();
    VPainter painter(port, true);
    painter.SetFontSize(12);
    float sum = 0;
    for (auto _ : state) {
        // 352 characters, from the space to 0x17F, so the codes go past 0xFF. The first pass may
        // have to measure them; later ones find the widths stored.
        for (UniChar ch = 0x20; ch < 0x180; ++ch)
            sum += painter.GetCharWidth(ch);
    }
    // Using the sum keeps the compiler from dropping the width reads.
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * (0x180 - 0x20));
    DisposePort(port);
}
BENCHMARK(BM_FontBufferWidths)->Unit(benchmark::kMicrosecond);

} // namespace
