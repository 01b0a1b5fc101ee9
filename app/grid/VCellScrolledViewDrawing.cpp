// The drawing loop of the scrolled views belongs with the cell view's drawing, which defines it
// in full; until that is linked in, these weak defaults draw nothing.
#include "grid/VCellScrolledView.h"

[[gnu::weak]] void VCellScrolledView::DrawCells(VPainter&, const VRegion*) {}

[[gnu::weak]] void VCellScrolledView::DrawRanges(VPainter&, VCellRangeList&, const VRegion*) {}
