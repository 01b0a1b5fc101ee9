/*
 * Hands the process-wide table four records of shared grid state, each with the functions that
 * start it, shut it down, reset it and tell whether it is at its start.
 */
#include "grid/GridState.h"

#include <iterator>

#include "forms/objects/FormGridViews.h"
#include "grid/FormGridViewMaker.h"
#include "grid/GridDefaults.h"
#include "grid/VCellScrolledView.h"
#include "grid/VGridColumnTrackers.h"
#include "toolbox/core/ProcessWideState.h"

namespace {

// The lambdas adapt calls whose signatures differ from the table's. The column sizer has nothing
// to do at the start, since its flag is false by then. The view maker's check compares addresses,
// so another installed maker counts as not at the start.
constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kGridDefaults, "grid defaults", MakeGridDefaults, DisposeGridDefaults,
     ResetGridDefaults, AreGridDefaultsAtStart},
    {ProcessWidePlace::kGridDrawStamps, "grid drawing stamps",
     [](const ProcessWideStart&) { VCellScrolledView::ResetDrawStamps(); },
     [] { VCellScrolledView::ResetDrawStamps(); }, [] { VCellScrolledView::ResetDrawStamps(); },
     [] { return VCellScrolledView::DrawStampsAtStart(); }},
    {ProcessWidePlace::kGridViewMaker, "grid view maker",
     [](const ProcessWideStart&) { SetFormGridViews(&FormGridViewMaker()); },
     [] { SetFormGridViews(nullptr); }, [] { SetFormGridViews(&FormGridViewMaker()); },
     [] { return &FormGridViews() == &FormGridViewMaker(); }},
    {ProcessWidePlace::kGridColumnSizer, "grid column sizer", [](const ProcessWideStart&) {},
     [] { VGridColumnSizer::ResetPinnedRight(); }, [] { VGridColumnSizer::ResetPinnedRight(); },
     [] { return !VGridColumnSizer::IsPinnedRight(); }},
};

} // namespace

void RegisterGridState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
}
