// The trackers of the form's controls, which follow a click or a key on an active object and
// answer whether it counts (the value then set), and the draw handler of the theme default
// button.
//
// The trackers come with data entry and the controls' own input: until then each answers false
// (the click or key does not count) and changes neither the value nor the screen.
#pragma once

#include <kzmac/CarbonEvents.h>
#include <kzmac/Events.h>
#include <kzmac/MacTypes.h>

#include "shell/windows/FormRecords.h"

bool TrackButton(FormRecordHandle record, Point where);
bool TrackRadioButton(FormRecordHandle record, Point where);
bool TrackCheckBox(FormRecordHandle record, Point where);
bool TrackHighlightButton(FormRecordHandle record, Point where);
bool TrackHighlightRadio(FormRecordHandle record, Point where);
bool TrackPopUpMenu(FormRecordHandle record, Point where);
bool TrackDropDownList(FormRecordHandle record);
bool SelectDropDownItemByKey(FormRecordHandle record, const EventRecord& keyEvent);
bool TrackTabControl(FormRecordHandle record, const EventRecord& event);
bool TrackRangeIndicator(FormRecordHandle record, Point where);
bool TrackLookPart(FormRecordHandle record, Point where);
bool PopUpPictureMenu(FormRecordHandle record, Point where);
bool TrackPictureButton(FormRecordHandle record, Point where);
bool TrackBevelButton(FormRecordHandle record, Point where);
bool HandleBooleanField(FormRecordHandle record, const EventRecord& event);
bool TrackPictureClick(FormRecordHandle record, Point where);

// The handler of the theme default button's draw event ('cntl', kind 4): the button drawn by
// DrawDefaultButtonControl (DefaultButtonDrawing.h); eventNotHandledErr for any other control,
// which then draws itself.
OSStatus DefaultButtonDrawHandler(EventHandlerCallRef handler, EventRef event, void* data);
