// The call through which a plug-in area (a form's area object or an external window's area)
// receives an event: the event record in, the plug-in's reply copied back into it.
//
// No plug-in area routine is called yet: the area's routine is not looked up, so every call
// answers kPluginAreaNotServed in the event's message. The shell's plug-in windows reach this
// same call through IShellPluginHost.
#pragma once

#include <kzmac/Events.h>
#include <kzmac/MacTypes.h>

#include <cstdint>

// The kinds of call: the init event, the event as it is, the deinit event, the cursor event.
constexpr int16_t kPluginAreaCallInit = 0;
constexpr int16_t kPluginAreaCallEvent = 1;
constexpr int16_t kPluginAreaCallDeinit = 2;
constexpr int16_t kPluginAreaCallCursor = 3;
// The events the kinds 0, 2 and 3 make of the record.
constexpr int16_t kPluginAreaEventInit = 16;
constexpr int16_t kPluginAreaEventDeinit = 17;
constexpr int16_t kPluginAreaEventCursor = 18;
// The reply of an area that no routine served.
constexpr int32_t kPluginAreaNotServed = 4444;

// Calls the area of the record (a form object record, or an external window's area record)
// with the event, the kind making it an init, deinit or cursor event first.
void CallPluginAreaEvent(Handle areaRecord, EventRecord* event, int16_t kind);
