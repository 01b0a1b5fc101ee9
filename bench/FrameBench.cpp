// A document window of 2,000 frames (40 views of 50 frames each, in a grid): 10,000 mouse
// moves and 10,000 clicks routed through the tree, and one drawing of the whole tree.
// Measured, not asserted.
#include <benchmark/benchmark.h>
#include <kzmac/Test.h>

#include <memory>

#include "drawing/frameworklooks/LookHandlers.h"
#include "toolbox/core/ProcessWideState.h"
#include "toolbox/core/ToolboxCoreState.h"
#include "toolbox/core/VMemoryMgr.h"
#include "ui/VClic.h"
#include "ui/VWindow.h"

namespace {

// Builds a fresh window tree for each benchmark and drives it from the top: TrackMouseInWindow for
// moves, HandleClick for clicks, Invalidate on the content view for drawing. StartOnce has to run
// before MakeScene, as it sets up the toolbox state and the look handlers. PointAt gives both
// event benchmarks the same points in the same order on every pass, so their passes can be
// compared.
constexpr int32_t kViews = 40;
constexpr int32_t kFramesPerView = 50;
constexpr int32_t kCell = 20;
constexpr int32_t kViewColumns = 8;
constexpr int32_t kViewWidth = 10 * kCell; // 10 x 5 frames
constexpr int32_t kViewHeight = 5 * kCell;
constexpr int32_t kEvents = 10000;

void StartOnce() {
    static bool started = false;
    if (started) return;
    started = true;
    // A memory manager that already exists means the toolbox state has been made elsewhere in the
    // process, so it is not made twice. The look handlers are created either way.
    if (!gMemoryMgr) {
        RegisterToolboxCoreState();
        MakeProcessWideState(ProcessWideStart{});
    }
    CreateLookHandlers();
    kzplat::SetBoxGlyphs(true);
}

// A frame that takes every click.
class ClickFrame : public VFrame {
public:
    ClickFrame(VView* parent, const VRect& bounds) : VFrame(parent, &bounds) {}
    bool MouseDown(VClic&) override {
        ++fClicks;
        return true;
    }
    int32_t fClicks = 0;
};

// The window is owned here; content only points into its tree and is of use while the window
// lives.
struct Scene {
    std::unique_ptr<VWindow> window;
    VView* content = nullptr;
};

Scene MakeScene() {
    Scene scene;
    scene.window = std::make_unique<VWindow>(nullptr, kWindowTypeDocument, true, true, true);
    VWindow& window = *scene.window;
    window.SetPosition(0, 40, false);
    // Eight columns of 200 by five rows of 100: 1600 by 500.
    window.SetSize(kViewColumns * kViewWidth, (kViews / kViewColumns) * kViewHeight, false);
    window.SetVisible(true);
    scene.content = new VView(&window);
    for (int32_t i = 0; i < kViews; ++i) {
        auto* view = new VView(scene.content);
        // View 13 is in column 5 of row 1, at (1000, 100).
        view->SetPosition((i % kViewColumns) * kViewWidth, (i / kViewColumns) * kViewHeight, false);
        view->SetSize(kViewWidth, kViewHeight, false);
        // Frame 27 is in column 7 of row 2, at (140, 40) in its view. Each is 18 by 18 in a cell
        // of 20, so some points fall in the gaps between frames.
        for (int32_t f = 0; f < kFramesPerView; ++f)
            new ClickFrame(view, VRect((f % 10) * kCell, (f / 10) * kCell, kCell - 2, kCell - 2));
    }
    return scene;
}

// A walk over the window that visits every part of it.
VPoint PointAt(int32_t i, const VWindow& window) {
    // 37 and 53 share no factor with 1600 and 500, so x and y each run through every value. Point
    // 100 is (500, 300); the pairs repeat after 8000 events.
    return VPoint((i * 37) % window.GetWidth(), (i * 53) % window.GetHeight());
}

void BM_FrameMouseMoves(benchmark::State& state) {
    StartOnce();
    Scene scene = MakeScene();
    for (auto _ : state) {
        for (int32_t i = 0; i < kEvents; ++i) {
            const VPoint p = PointAt(i, *scene.window);
            VClic click;
            click.SetPosTo(p.GetX(), p.GetY());
            // The button is up, which makes this a move and not a press.
            click.SetMouseUp(true);
            scene.window->TrackMouseInWindow(click);
        }
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_FrameMouseMoves)->Unit(benchmark::kMillisecond);

void BM_FrameClicks(benchmark::State& state) {
    StartOnce();
    Scene scene = MakeScene();
    for (auto _ : state) {
        for (int32_t i = 0; i < kEvents; ++i) {
            const VPoint p = PointAt(i, *scene.window);
            VClic click;
            click.SetPosTo(p.GetX(), p.GetY());
            click.SetMouseUp(false);
            click.SetControlKey(false);
            benchmark::DoNotOptimize(scene.window->HandleClick(click));
        }
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_FrameClicks)->Unit(benchmark::kMillisecond);

void BM_FrameTreeDrawing(benchmark::State& state) {
    StartOnce();
    Scene scene = MakeScene();
    for (auto _ : state)
        scene.content->Invalidate(kInvalDrawNow);
}
BENCHMARK(BM_FrameTreeDrawing)->Unit(benchmark::kMillisecond);

} // namespace
