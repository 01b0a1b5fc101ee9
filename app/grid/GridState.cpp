#include "grid/GridState.h"

#include <iterator>

#include "grid/GridDefaults.h"
#include "grid/VCellScrolledView.h"
#include "toolbox/core/ProcessWideState.h"

namespace {

constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kGridDefaults, "grid defaults", MakeGridDefaults, DisposeGridDefaults,
     ResetGridDefaults, AreGridDefaultsAtStart},
    {ProcessWidePlace::kGridDrawStamps, "grid drawing stamps",
     [](const ProcessWideStart&) { VCellScrolledView::ResetDrawStamps(); },
     [] { VCellScrolledView::ResetDrawStamps(); }, [] { VCellScrolledView::ResetDrawStamps(); },
     [] { return VCellScrolledView::DrawStampsAtStart(); }},
};

} // namespace

void RegisterGridState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
}
