// The menu choice of a key event's command-key equivalent.
#pragma once

#include <kzmac/Events.h>

#include <cstdint>

// The choice (menu id in the high word, item in the low word) of the menu bar's first enabled
// item whose command character is the event's key; 0 for none, or without an event.
int32_t MenuEventForKey(const EventRecord* event);
