// The language's entries of the process-wide table (toolbox/core/ProcessWideState.h).
#pragma once

// kLanguageServices: the core's texts of reals, dates and times. A second call changes
// nothing.
void RegisterLanguageState();
