// The call through which a plug-in area (an active object of a form whose routine is a plug-in
// routine, or an external window's area) receives an event: the caller puts the event into the
// area-event record, the host finds what serves the area, calls it with the area's parameters
// and copies the event, with the plug-in's replies, back into the record. The shell's plug-in
// windows reach this same call through IShellPluginHost.
//
// What serves an area: an area handler of the dialog whose variables the process uses (below),
// else the plug-in routine that the area's record names. Without either the event's message
// answers kPluginAreaNotServed and nothing is called.
//
// The area fields of an active object's record (shell/windows/FormRecords.h), for a plug-in area:
//   the area name       the variable name (at most 31 characters)
//   the routine name    the display format; a first character 0xFE gives the routine by number
//   the routine number  reservedWord1: an entry of the external routine table
//   the area reference  reservedLong0: the plug-in's own value for the area
//   the pair flags      reservedByte (select, 21 and 22) and reservedWord2 (40 and 41)
//
// Area handlers: a dialog registers a handler for one of its areas and keeps only the
// registration's id in its variable "<area>#". A call finds the handler only when that variable
// holds the id of a live registration of the dialog that is current for the process and of that
// area's name; any other number (forged, stale, another dialog's) calls nothing. Closing a dialog
// ends its registrations. No address is ever read from a variable.
#pragma once

#include <kzmac/Events.h>
#include <kzmac/MacTypes.h>
#include <kzmac/QDPorts.h>

#include <KzPluginAPI.h>

#include <cstdint>

#include "shell/windows/FormRecords.h"

// The kinds of call: the init event, the event as it is, the deinit event, the cursor event.
constexpr int16_t kPluginAreaCallInit = 0;
constexpr int16_t kPluginAreaCallEvent = 1;
constexpr int16_t kPluginAreaCallDeinit = 2;
constexpr int16_t kPluginAreaCallCursor = 3;
// The events the kinds 0, 2 and 3 make of the record.
constexpr int16_t kPluginAreaEventInit = 16;
constexpr int16_t kPluginAreaEventDeinit = 17;
constexpr int16_t kPluginAreaEventCursor = 18;
// The reply of an area that nothing served.
constexpr int32_t kPluginAreaNotServed = 4444;
// The reference slot's value while the event is not to be sent.
constexpr int32_t kPluginAreaNotSent = -2;
// The active-object kind served by the first routine of the first plug-in.
constexpr uint8_t kPluginAreaFirstRoutineKind = 10;

// The rectangle of the band being printed, the area rectangle of eAE_PrintBand; the printing
// code sets it.
extern Rect gPrintBandRect;

// Calls the area of the record with the event, the kind making it an init, deinit or cursor event
// first. The event is the area-event record: the caller fills it and reads the replies from it.
void CallPluginAreaEvent(Handle areaRecord, EventRecord* event, int16_t kind);

// The plug-ins' event record (PA_Event, pointer-sized message and time) and the system's, field
// by field: the two layouts differ in size and places.
PA_Event ToAreaEvent(const EventRecord& event);
void FromAreaEvent(const PA_Event& in, EventRecord* event);

// An area handler: the reference slot, the area name (a length-byte string), the area rectangle
// and the event, which it may change.
using PluginAreaHandler = void (*)(int32_t* reference, const uint8_t* areaName, const PA_Rect* rect,
                                   PA_Event* event);

// Registers the handler for the dialog's area (a length-byte name, at most 31 characters taken);
// answers the registration's id, which the dialog keeps in its variable "<area>#", 0 when the
// dialog, the name or the handler is missing. A new registration of the same dialog and area
// replaces the old one, whose id is then stale. Ids are never 0 and never given twice.
int32_t RegisterAreaHandler(const void* dialog, const uint8_t* areaName, PluginAreaHandler handler);
// Ends one registration, or every registration of a dialog (when the dialog closes).
void UnregisterAreaHandler(int32_t id);
void UnregisterAreaHandlers(const void* dialog);
// The handler of a live registration with that id, of that dialog and area name; null otherwise.
PluginAreaHandler FindAreaHandler(int32_t id, const void* dialog, const uint8_t* areaName);
// Ends every registration.
void ClearAreaHandlers();
// Ends every registration, and the ids start again from 1; whether none is there and none was
// given since.
void ResetAreaHandlers();
bool AreaHandlersAtStart();

// Which dialog's variables the current process uses now, installed by the dialog engine. The
// default answers none, so that no handler is called.
class IAreaHandlerDialogs {
public:
    virtual const void* CurrentDialog();

protected:
    ~IAreaHandlerDialogs() = default;
};
// Null puts the default back. The object stays the caller's.
void SetAreaHandlerDialogs(IAreaHandlerDialogs* dialogs);
IAreaHandlerDialogs& AreaHandlerDialogs();

// What the area call needs of the form objects and the drawing, installed by the form objects.
// The defaults: the record's own bounds for both rectangles, and no offscreen world.
class IPluginAreaForms {
public:
    // The area's rectangle in window coordinates.
    virtual void GetBoundsInWindow(FormRecordHandle record, Rect* out);
    // The part of the area that is visible in its form.
    virtual void GetVisibleBounds(FormRecordHandle record, Rect* out);
    // The window port that the port stands for when it is the shared offscreen world; null when
    // it stands for none.
    virtual CGrafPtr WindowPortOfOffscreen(CGrafPtr port);

protected:
    ~IPluginAreaForms() = default;
};
// Null puts the default back. The object stays the caller's.
void SetPluginAreaForms(IPluginAreaForms* forms);
IPluginAreaForms& PluginAreaForms();
