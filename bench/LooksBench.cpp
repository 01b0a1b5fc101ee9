// The theme look's turned tab labels: a 200-character label drawn turned by a quarter turn each
// way (two offscreen worlds of twice the rectangle's longer side, a pixel rotation and a copy
// in the minimum mode), before and on Mac OS X.
#include <benchmark/benchmark.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>
#include <kzmac/TextEncodingConverter.h>

#include <cstring>

#include "DrawingBenchSupport.h"
#include "looks/theme/RotatedLabels.h"
#include "shell/globals/StartupValues.h"

namespace {

void BM_DrawRotatedLabel(benchmark::State& state) {
    StartDrawingBenchOnce();
    const Rect bounds{0, 0, 1400, 40};
    GWorldPtr world = nullptr;
    if (NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0) != noErr) {
        state.SkipWithError("no world");
        return;
    }
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(world, nullptr);
    TextFont(3);
    TextSize(12);
    Str255 label{};
    label[0] = 200;
    for (int i = 1; i <= 200; ++i)
        label[i] = static_cast<uint8_t>('a' + i % 26);
    const uint8_t savedMacOSX = gRunningOnMacOSX;
    gRunningOnMacOSX = static_cast<uint8_t>(state.range(0));
    const double angle = state.range(1) ? 90 : -90;
    const Rect box{10, 8, 1390, 32};
    for (auto _ : state)
        DrawRotatedLabel(label, &box, 1, kTextEncodingMacRoman, angle);
    gRunningOnMacOSX = savedMacOSX;
    SetGWorld(savedPort, savedDevice);
    DisposeGWorld(world);
}
BENCHMARK(BM_DrawRotatedLabel)
    ->ArgNames({"macosx", "left"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond);

} // namespace
