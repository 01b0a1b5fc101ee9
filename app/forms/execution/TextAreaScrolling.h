// Scrolling of the text of fields and text variables by their scroll bars.
//
// These come with data entry: until then the scroll bar and the text stay where they are, a
// text counts as one line (none when empty) and its scroll values are 0, and no action
// procedure is made.
#pragma once

#include <kzmac/Controls.h>
#include <kzmac/TextEdit.h>

#include <cstdint>

#include "shell/windows/FormRecords.h"

class VFormContext;
typedef struct OpaqueWindowPtr* WindowRef;

void UpdateScrollBarFromText(TEHandle text, ControlRef control, FormRecordHandle record,
                             VFormContext* context);
void ScrollTextByControl(FormRecordHandle record, int32_t delta, ControlRef control);
void TrackObjectScrollBar(FormRecordHandle record, Point click, ControlRef control, int16_t part);
int32_t CountTextLines(const uint8_t* text, int32_t length, const Rect& rect, int16_t font,
                       int16_t size, int16_t face);
void ComputeTextScrollValues(const uint8_t* text, int32_t length, const Rect& rect, int16_t font,
                             int16_t size, int16_t face, int32_t scroll, int32_t* value,
                             int32_t* maximum);
ControlActionUPP GetLiveScrollActionProc();
// Deletes the window's list of the native controls its objects made. Now: no such list is kept
// (each object disposes of the controls it made when it is detached), so there is nothing to
// delete.
void DisposeObjectControlList(WindowRef window);
