// Type-ahead in a drop-down's list of 10^4 texts in a window: typing a ten-character text key by
// key within the type-ahead delay (each key a longer prefix search from the current row), and
// one-key searches for a text no row begins with (each key runs every search over the whole
// list). Measured, not asserted.
#include <benchmark/benchmark.h>
#include <kzmac/Events.h>
#include <kzmac/Test.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "DrawingBenchSupport.h"
#include "drawing/quickdraw/ScreenMetrics.h"
#include "toolbox/core/VArrayString.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/VIntlManagerRoot.h"
#include "ui/VKeySwitch.h"
#include "ui/VTextDropDownList.h"
#include "ui/VViewScroller.h"
#include "ui/VWindow.h"

namespace {

constexpr int32_t kItems = 10000;
constexpr char kTyped[] = "item 09999";

struct Scene {
    std::unique_ptr<VWindow> window;
    std::unique_ptr<VArrayString> items;
    VTextDropDownList* list = nullptr;
};

// The texts compare through the system's international manager, as in the application.
void StartTextsOnce() {
    StartDrawingBenchOnce();
    ::setenv("KZ_APP_RSRC", KZ_APP_RESOURCES, 1);
    if (!gIntlManagerRoot) CreateIntlManagerRoot(kLanguageNotSet);
}

Scene MakeScene() {
    StartTextsOnce();
    Scene scene;
    scene.items = std::make_unique<VArrayString>(0);
    for (int32_t i = 1; i <= kItems; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "item %05d", i);
        VStr<255> s;
        s.FromMacCString(text);
        scene.items->AppendString(&s, false);
    }
    scene.window = std::make_unique<VWindow>(nullptr, kWindowTypeHelp, false, false, false);
    scene.window->SetPosition(100, 100, false);
    scene.window->SetSize(146, 70, false);
    auto* scroller = new VViewScroller(scene.window.get(), true, false, false);
    scene.list = new VTextDropDownList(scroller, scene.items.get(), false);
    scroller->SetScrolledView(scene.list, true);
    scene.list->Refresh(false);
    return scene;
}

int16_t Type(VTextDropDownList* list, char c) {
    EventRecord event{};
    event.what = keyDown;
    event.message = static_cast<uint8_t>(c);
    event.when = TickCount();
    VKeySwitch key(event, false);
    return list->HandleKey(key);
}

void BM_TypeAheadTenCharactersOverTenThousandRows(benchmark::State& state) {
    RecordAppearanceVersion();
    kzplat::UseVirtualClock(true);
    Scene scene = MakeScene();
    for (auto _ : state) {
        scene.items->SetCurrentElement(0);
        kzplat::AdvanceTicks(kTypeAheadTicks);
        for (const char* c = kTyped; *c; ++c) {
            benchmark::DoNotOptimize(Type(scene.list, *c));
            kzplat::AdvanceTicks(1);
        }
    }
    state.counters["current"] = scene.items->GetCurrentElement();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(sizeof kTyped - 1));
}
BENCHMARK(BM_TypeAheadTenCharactersOverTenThousandRows)->Unit(benchmark::kMillisecond);

void BM_TypeAheadMissOverTenThousandRows(benchmark::State& state) {
    RecordAppearanceVersion();
    kzplat::UseVirtualClock(true);
    Scene scene = MakeScene();
    scene.items->SetCurrentElement(kItems / 2);
    for (auto _ : state) {
        kzplat::AdvanceTicks(kTypeAheadTicks);
        benchmark::DoNotOptimize(Type(scene.list, 'z'));
    }
    state.counters["current"] = scene.items->GetCurrentElement();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TypeAheadMissOverTenThousandRows)->Unit(benchmark::kMillisecond);

} // namespace
