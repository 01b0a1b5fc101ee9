// The grid's entry of the process-wide table (toolbox/core/ProcessWideState.h).
#pragma once

// kGridDefaults: the default column font, header font and format (grid/GridDefaults.h).
// kGridViewMaker: the maker of the list boxes' views (forms/objects/FormGridViews.h), back to
// the default at a reset.
// kGridDrawStamps: the counter new scrolled views take their drawing stamps from.
// kGridColumnSizer: the pinned-right flag of the column sizers, false at the start.
// A second call changes nothing.
void RegisterGridState();
