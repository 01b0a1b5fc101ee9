// A scrolled view of 10^5 lines of 20 pixels in a window with a vertical bar: one thumb drag of
// 1,000 steps (scripted mouse moves on the virtual clock, each step a scroll drawn through the
// burst painter), and 10,000 HitTestPart calls along the bar. Measured, not asserted.
#include <benchmark/benchmark.h>
#include <kzmac/Events.h>
#include <kzmac/Test.h>

#include <memory>

#include "DrawingBenchSupport.h"
#include "drawing/quickdraw/ScreenMetrics.h"
#include "ui/VClic.h"
#include "ui/VScrollBar.h"
#include "ui/VScrolledView.h"
#include "ui/VViewScroller.h"
#include "ui/VWindow.h"

namespace {

constexpr int32_t kLines = 100000;
constexpr int32_t kLineHeight = 20;
constexpr int32_t kDragSteps = 1000;
constexpr int32_t kHitTests = 10000;
constexpr uint32_t kMouseMoved = static_cast<uint32_t>(0xFA) << 24;

struct Scene {
    std::unique_ptr<VWindow> window;
    VViewScroller* scroller = nullptr;
    VScrolledView* view = nullptr;
};

Scene MakeScene() {
    Scene scene;
    scene.window = std::make_unique<VWindow>(nullptr, kWindowTypeDocument, false, false, false);
    scene.window->SetPosition(0, 40, false);
    scene.window->SetSize(400, 600, false);
    scene.window->SetVisible(true);
    scene.scroller = new VViewScroller(scene.window.get(), true, false, false);
    scene.view = new VScrolledView(scene.scroller);
    scene.view->SetContentSize(385, kLines * kLineHeight, false, 0);
    scene.scroller->SetScrolledView(scene.view, true);
    return scene;
}

void Post(EventKind what, int32_t h, int32_t v, uint32_t when) {
    EventRecord e{};
    e.what = what;
    if (what == osEvt) e.message = kMouseMoved;
    e.when = when;
    e.where = Point{static_cast<int16_t>(v), static_cast<int16_t>(h)};
    kzplat::PostEvent(e);
}

void BM_ThumbDragOverHundredThousandLines(benchmark::State& state) {
    StartDrawingBenchOnce();
    RecordAppearanceVersion();
    kzplat::UseVirtualClock(true);
    Scene scene = MakeScene();
    VScrollBar* bar = scene.scroller->GetVerticalBar();
    int32_t gh = 0, gv = 0;
    bar->GetScreenOrigin(&gh, &gv);
    for (auto _ : state) {
        scene.view->SetScrollPosition(0, 0, true, 0);
        const uint32_t t0 = TickCount();
        Post(mouseDown, gh + 7, gv + 5, t0);
        // One step of the mouse every pass of the tracking loop (2 ticks), down the track.
        for (int32_t i = 1; i <= kDragSteps; ++i)
            Post(osEvt, gh + 7, gv + 5 + (i % 400) / 2, t0 + 2 * static_cast<uint32_t>(i));
        Post(mouseUp, gh + 7, gv + 5, t0 + 2 * kDragSteps + 2);
        VClic click;
        click.SetPosTo(7, 5);
        click.SetMouseUp(false);
        click.SetControlKey(false);
        benchmark::DoNotOptimize(bar->MouseDown(click));
        FlushEvents(everyEvent, 0);
    }
    // Where the drag left the content, as a check that it scrolled.
    state.counters["lastScrollV"] = scene.view->GetScrollV();
    state.SetItemsProcessed(state.iterations() * kDragSteps);
}
BENCHMARK(BM_ThumbDragOverHundredThousandLines)->Unit(benchmark::kMillisecond);

void BM_ScrollBarHitTestPart(benchmark::State& state) {
    StartDrawingBenchOnce();
    RecordAppearanceVersion();
    Scene scene = MakeScene();
    VScrollBar* bar = scene.scroller->GetVerticalBar();
    bar->SetValue(bar->GetMaximum() / 2, kInvalNothing);
    const int32_t length = bar->GetHeight();
    for (auto _ : state) {
        int32_t parts = 0;
        for (int32_t i = 0; i < kHitTests; ++i)
            parts += bar->HitTestPart(i % 16, (i * 7) % (length + 1));
        benchmark::DoNotOptimize(parts);
    }
    state.SetItemsProcessed(state.iterations() * kHitTests);
}
BENCHMARK(BM_ScrollBarHitTestPart)->Unit(benchmark::kMillisecond);

} // namespace
