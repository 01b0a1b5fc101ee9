// A boolean field shown as a check box, changed by the mouse or the keyboard. Values: 0 false,
// 1 true and, in three-state mode, -1 mixed (which the look shows as its state 2).
//
// The keys: space and the arrow keys toggle (mixed and false become true, true becomes false);
// any other character, compared in upper case, chooses true by the first character of the
// first state name and false by that of the second, and then, when the title holds ";", true
// by the title's first character or false by the character after the ";" (these win).
#pragma once

#include <kzmac/Events.h>
#include <kzmac/MacTypes.h>

#include <cstdint>

#include "shell/windows/FormRecords.h"

// The state names: items 1 (true) and 2 (false); a field without a title is titled with both,
// joined by ";".
constexpr int16_t kBooleanStateNamesList = 145;
constexpr int16_t kBooleanTrueName = 1;
constexpr int16_t kBooleanFalseName = 2;
constexpr int32_t kBooleanMixed = -1;

// The new value of the field for the event: a mouse-down is tracked through the look (from the
// record's object, or a boolean field over r titled with the title); a key-down or auto-key
// sets the value from the key; any other event leaves the value and *handled as they are.
int32_t TrackBooleanObject(const EventRecord* event, const Rect* r, int32_t value,
                           ConstStr255Param title, FormRecordHandle record, bool threeState,
                           bool* handled);
