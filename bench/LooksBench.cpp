// The theme look: a 200-character tab label drawn turned by a quarter turn each way (two
// offscreen worlds of twice the rectangle's longer side, a pixel rotation and a copy in the
// minimum mode), before and on Mac OS X; and a bevel button's format parsed into its
// description and laid out by the theme look.
#include <benchmark/benchmark.h>
#include <kzmac/QDOffscreen.h>
#include <kzmac/QDPorts.h>
#include <kzmac/TextEncodingConverter.h>

#include <cstring>

#include "DrawingBenchSupport.h"
#include "textedit/TextBoxFrames.h"
#include "textedit/VTextEngine.h"
#include "looks/core/VIObj.h"
#include "looks/descriptions/VI_BevelInfoBlock.h"
#include "looks/theme/RotatedLabels.h"
#include "looks/theme/VI_Handler_MacTheme.h"
#include "shell/globals/StartupValues.h"

namespace {

void BM_DrawRotatedLabel(benchmark::State& state) {
    StartDrawingBenchOnce();
    const Rect bounds{0, 0, 1400, 40};
    BenchWorld world(bounds);
    if (!world.Made()) {
        state.SkipWithError("no world");
        return;
    }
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
}
BENCHMARK(BM_DrawRotatedLabel)
    ->ArgNames({"macosx", "left"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond);

void BM_BevelParseAndLayout(benchmark::State& state) {
    StartDrawingBenchOnce();
    // The shared text-box frames the title is measured in.
    VTextEngine::ResetProcessState();
    CreateTextBoxFrames();
    VI_Handler_MacTheme handler;
    handler.Setup(5);
    // The number separator the start-up reads from the application's strings.
    gSeparatorStrings[kFormatNumberSeparator - 1][0] = 1;
    gSeparatorStrings[kFormatNumberSeparator - 1][1] = ';';
    Str255 format{};
    const char* text = "OK;:64;;3;1;1;8;10;10;2;2;1";
    format[0] = static_cast<uint8_t>(std::strlen(text));
    std::memcpy(format + 1, text, format[0]);
    VIObj object;
    object.fKind = kVIKindBevelButton;
    object.fObjectType = kVITypeBevelButton;
    object.fBounds = Rect{10, 10, 50, 130};
    object.fWidth = 120;
    object.fHeight = 40;
    object.fFlags = kVIFlagEnabled;
    object.fTitle = format;
    object.fHandler = &handler;
    for (auto _ : state) {
        VI_BevelInfoBlock description;
        description.ParseFromDescriptor(&object, true);
        if (!description.fValid) state.SkipWithError("the format did not parse");
        benchmark::DoNotOptimize(description.fContentClip);
    }
    handler.Shutdown();
    DeleteTextBoxFrames();
}
BENCHMARK(BM_BevelParseAndLayout);

} // namespace
