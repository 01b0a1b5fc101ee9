// The drawing of fields and active objects from their runtime records.
#pragma once

#include "shell/windows/FormRecords.h"

// True for an active object of display kind 21, and of kind 26 unless its look handler resolves
// to look 1, 4 or 5 (a null handler is the current look's); false for every other record.
bool IsTextEntryObject(FormRecordHandle record);
