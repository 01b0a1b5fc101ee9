// The trackers of the form's controls, which follow a click or a key on an active object and
// answer whether it counts (the value then set through the object), the drawing of the
// three-dimensional buttons, and the draw handler of the theme default button.
//
// A disabled object never tracks: every tracker answers false at once for it, as it does for a
// record that is no live active object with a runtime object. The mouse-down events carry the
// click in global coordinates; a null event is a press from the keyboard.
//
// The pop-up menus, drop-down lists, tab controls, range indicators, the look's own parts,
// picture pop-up menus and picture clicks come with their own controls: until then
// each of those answers false (the click or key does not count) and changes neither the value nor
// the screen.
#pragma once

#include <kzmac/CarbonEvents.h>
#include <kzmac/Events.h>
#include <kzmac/MacTypes.h>

#include "shell/windows/FormRecords.h"

class VFormObject;

// Kinds 2 and 28: in the theme look a kind-28 button with its native push button is tracked by
// the control and counts when it answers the button part; otherwise the look's tracker follows
// the mouse from the click point. A hit sets the value to 1.
bool TrackPushButton(FormRecordHandle record, const EventRecord* event);
// Kind 4: the look's tracker from the mouse's current position; a hit stores the value the
// tracker gives (0 or 1, or a three-state box's next state).
bool TrackCheckBox(FormRecordHandle record, const EventRecord* event);
// Kind 3: a hit sets the value to 1 and the rest of the group to 0 (each changed one
// invalidated). True whenever the object is enabled, hit or not.
bool TrackRadioButton(FormRecordHandle record, const EventRecord* event);
// Kinds 8 and 9: the rectangle highlighted at once; from the keyboard held for 3 ticks, with
// the mouse following the pointer in and out while the button is down. Released outside: false,
// the value unchanged. Released inside: kind 8 sets the value to 1; kind 9 toggles it and sets
// every other true object of its group to 0.
bool TrackInvisibleButton(FormRecordHandle record, bool keyboard);
bool TrackHighlightButton(FormRecordHandle record, bool keyboard);
// Kinds 18, 19 and 20: the look's bevel tracker given the object's state (checked, enabled,
// the keyboard, a contextual-menu click). A release on the body that counts: kind 18 sets 1,
// kind 20 sets 1 and clears its group, kind 19 toggles. *pressPart and *releasePart (may be
// null) receive the parts under the mouse (1 the body, 2 the menu part, 0 none).
bool TrackThreeDButton(FormRecordHandle record, const EventRecord* event, int16_t* pressPart,
                       int16_t* releasePart);
// A click on a field whose field is boolean (shown as a check box or a radio pair): the current
// object's entry validated first, the field's value tracked by the boolean-field tracker in
// the field's font with its display format (default labels STR# 145, items 1 and 2), the
// object marked modified meanwhile. A change is written into the record and sends the field's
// click event (4). True when the value changed. Not for the rows of list forms (false).
bool TrackBooleanField(FormRecordHandle record, const EventRecord* event);
// Draws a three-dimensional button through the look (bevel drawing) with its colours, value
// (none for kind 18) and enabled state. A disabled bevel button with a value and background
// mode 1 first has what lies under it captured (CaptureBackgroundAsPicture).
void DrawThreeDButtonObject(FormRecordHandle record);
// What the object's window shows in the object's bounds, recorded as a picture and drawn back
// there, in the window's port (the current port put back). Nothing while printing, while a
// picture is being recorded in the window's port, or for empty bounds. True when drawn back.
bool CaptureBackgroundAsPicture(VFormObject* object);

bool TrackPopUpMenu(FormRecordHandle record, Point where);
bool TrackDropDownList(FormRecordHandle record);
bool SelectDropDownItemByKey(FormRecordHandle record, const EventRecord& keyEvent);
bool TrackTabControl(FormRecordHandle record, const EventRecord& event);
bool TrackRangeIndicator(FormRecordHandle record, Point where);
bool TrackLookPart(FormRecordHandle record, Point where);
bool PopUpPictureMenu(FormRecordHandle record, Point where);
bool TrackPictureClick(FormRecordHandle record, Point where);

// The handler of the theme default button's draw event ('cntl', kind 4): the button drawn by
// DrawDefaultButtonControl (DefaultButtonDrawing.h); eventNotHandledErr for any other control,
// which then draws itself.
OSStatus DefaultButtonDrawHandler(EventHandlerCallRef handler, EventRef event, void* data);
