// The layout of a 4 x 4 pane splitter, each pane with its view and the bars the grid gives it,
// resized back and forth between 800 x 600 and 1000 x 700 (every pass moves all 6 bars and
// lays out all 16 panes). Measured, not asserted.
#include <benchmark/benchmark.h>

#include <memory>

#include "DrawingBenchSupport.h"
#include "ui/VPaneSplitter.h"
#include "ui/VScrolledView.h"
#include "ui/VWindow.h"

namespace {

constexpr int16_t kGrid = 4;

struct Scene {
    std::unique_ptr<VWindow> window;
    VPaneSplitter* splitter = nullptr;
};

Scene MakeScene() {
    Scene scene;
    scene.window = std::make_unique<VWindow>(nullptr, kWindowTypeDocument, false, false, false);
    scene.window->SetPosition(0, 40, false);
    scene.window->SetSize(1000, 700, false);
    scene.window->SetVisible(true);
    scene.splitter = new VPaneSplitter(scene.window.get());
    scene.splitter->SetSize(800, 600, false);
    auto* pane = new VSplittedPane(scene.splitter);
    pane->SetSize(800, 600, false);
    auto* view = new VScrolledView(pane);
    view->SetContentSize(10000, 10000, false, 0);
    pane->SetScrolledView(view, false);
    pane->SetVerticalBar(true, false);
    pane->SetHorizontalBar(true, false);
    pane->SetVerticalSplitArea(true, false);
    pane->SetHorizontalSplitArea(true, true);
    scene.splitter->AddFirstPane(pane, true);
    // Split the last column and the last row until the grid is 4 x 4.
    for (int16_t i = 1; i < kGrid; ++i) {
        scene.splitter->AddSplit(false, i, scene.splitter->GetColumnWidth(i) / (kGrid - i + 1),
                                 false, false);
        scene.splitter->AddSplit(true, i, scene.splitter->GetRowHeight(i) / (kGrid - i + 1), false,
                                 false);
    }
    return scene;
}

void BM_LayoutOfFourByFourPanes(benchmark::State& state) {
    StartDrawingBenchOnce();
    Scene scene = MakeScene();
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        scene.splitter->SetSize(wide ? 1000 : 800, wide ? 700 : 600, false);
    }
    state.counters["columns"] = scene.splitter->GetColumnCount();
    state.counters["rows"] = scene.splitter->GetRowCount();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LayoutOfFourByFourPanes)->Unit(benchmark::kMicrosecond);

} // namespace
