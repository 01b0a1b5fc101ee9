// The grid's entry of the process-wide table (toolbox/core/ProcessWideState.h).
#pragma once

// kGridDrawStamps: the counter new scrolled views take their drawing stamps from. A second call
// changes nothing.
void RegisterGridState();
