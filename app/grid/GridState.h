// The grid's entry of the process-wide table (toolbox/core/ProcessWideState.h).
#pragma once

// kGridDefaults: the default column font, header font and format (grid/GridDefaults.h).
// kGridViewMaker: the grid's maker of the list boxes' views (grid/FormGridViewMaker.h),
// installed into forms/objects/FormGridViews.h at the start and again at a reset; the default
// (no views) after the shut-down.
// kGridDrawStamps: the counter new scrolled views take their drawing stamps from.
// kGridColumnSizer: the pinned-right flag of the column sizers, false at the start.
// A second call changes nothing.
void RegisterGridState();
