// The form event masks: which form events run for a record. A form event n (0 to 63) is bit
// n mod 32, from the least significant bit, of word n div 32 of a 64-bit mask. A form header
// record keeps the form's mask; every other record answers its object's mask (the runtime
// object's GetEventMask), which it may not have. Events 0 and 2 always run; a double click
// (13) runs as a click (4) when only clicks are enabled.
#pragma once

#include <cstdint>

#include "shell/windows/FormRecords.h"

constexpr int32_t kFormEventClick = 4;
constexpr int32_t kFormEventDoubleClick = 13;

// Whether the event runs for the record; *eventToRun (may be null) receives the event that
// runs: the event itself, or 4 for a double click that runs as a click. A null record, or one
// whose object is not made yet, has no mask.
bool IsFormEventEnabled(FormRecordHandle record, int32_t event, uint8_t* eventToRun);
// The same test for a form header only: events 0 and 2 run, a null record runs nothing, a
// record that is not a form header runs everything; else the form's mask with the double-click
// fall-back.
bool IsFormHeaderEventEnabled(FormRecordHandle record, int32_t event);
