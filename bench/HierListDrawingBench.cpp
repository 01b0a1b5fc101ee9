// Hierarchical lists drawn as outlines: a whole redraw and a one-row scroll (down and back up)
// of a list of 1,000 rows in the triangle look, 40 rows in view, in a window's port.
#include <benchmark/benchmark.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <string>

#include "dialogs/HierListDrawing.h"
#include "dialogs/HierLists.h"
#include "forms/definitions/AIconList.h"

namespace {

// 100 parents of 9 children each, all expanded: 1,000 rows, the window's port current.
class ThousandRows {
public:
    ThousandRows() {
        kzplat::SetBoxGlyphs(true);
        fResources = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm);
        fWindow = kzplat::NewTestWindow(Rect{40, 40, 700, 440});
        // Sets the port before any list call, so that drawing goes to this window.
        SetPort(GetWindowPort(fWindow));
        list = HListInit();
        unsigned char text[64];
        for (int32_t top = 1; top <= 100; ++top)
            for (int32_t child = 0; child < 10; ++child) {
                // Child 0 is the parent itself: top 5 gives 5000, then its children 5001 to 5009.
                const int32_t reference = top * 1000 + child;
                const std::string t = "Item " + std::to_string(reference);
                text[0] = uint8_t(t.size());
                std::copy(t.begin(), t.end(), text + 1);
                (void)HListAppendItem(list, child == 0 ? 0 : top * 1000, text, reference);
            }
        HListUpdateRows(list);
        for (HListItemHandle item = list->firstItem; item; item = (*item)->next)
            HListSetExpanded(item, list, true);
        // Expanding changes which items are rows, so the list is marked again before the view is
        // set up.
        HListMarkDirty(list);
        list->dialogMode = 0;
        // In the order top, left, bottom, right: 40 rows of 15 pixels and 2 more make the bottom
        // 612, which stays inside the window's height of 660.
        list->bounds = Rect{10, 10, int16_t(10 + 40 * 15 + 2), 390};
        HListSetupView(list, fWindow, nullptr, 0, nullptr, true);
    }
    // The list goes before the window it draws in. The current icon list is unset before the
    // global one is deleted, so that it does not point at a freed object, and the resource file is
    // closed after both.
    ~ThousandRows() {
        HListDispose(list);
        kzplat::DisposeTestWindow(fWindow);
        SetCurrentIconList(nullptr);
        delete gApplicationIconList;
        gApplicationIconList = nullptr;
        if (fResources > 0) CloseResFile(fResources);
        kzplat::SetBoxGlyphs(false);
    }
    HListRef list = nullptr;

private:
    WindowRef fWindow = nullptr;
    short fResources = -1;
};

void BM_HierListRedraw1000(benchmark::State& state) {
    ThousandRows rows;
    // An error set before the timed loop makes it run no passes, so no return is needed.
    if (rows.list->rowCount != 1000) state.SkipWithError("the rows were not built");
    for (auto _ : state)
        HListRedraw(rows.list);
    // A redraw counts the rows of one page as its items, not all 1,000.
    state.SetItemsProcessed(state.iterations() * rows.list->pageRows);
}
BENCHMARK(BM_HierListRedraw1000)->Unit(benchmark::kMicrosecond);

void BM_HierListScrollOneRow1000(benchmark::State& state) {
    ThousandRows rows;
    HListRedraw(rows.list);
    // Leaves the start of the list before the timing.
    HListScrollBy(rows.list, -400);
    for (auto _ : state) {
        // The two steps cancel out, so the position stays the same however many iterations run.
        // Each step counts as one item below.
        HListScrollTowardEnd(rows.list);
        HListScrollTowardStart(rows.list);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_HierListScrollOneRow1000)->Unit(benchmark::kMicrosecond);

} // namespace
