// Splitters: active objects that divide a form into panes.
#pragma once

#include <cstdint>

#include "shell/windows/FormRecords.h"

// Orientations of a splitter.
constexpr int16_t kSplitterHorizontalBar = 0; // moves vertically
constexpr int16_t kSplitterVerticalBar = 1;   // moves horizontally

// An active object of display kind 29, or of kind 2, 7, 8, 18, 27 or 28 whose standard action
// is 16. *orientation (may be null) is a vertical bar when the object is higher than wide,
// else a horizontal bar.
bool IsSplitterObject(FormRecordHandle record, int16_t* orientation);
