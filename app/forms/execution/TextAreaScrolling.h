// Scrollable text areas: fields and text variables (display kinds 0 and 1) that show more text
// than fits carry a vertical scroll bar, a native control of the object. The text scrolls by
// whole lines: the record's scroll offset (pixels) is always line × line height, and the scroll
// bar's value is the first line shown. An object being edited has a classic text record whose
// destination rectangle is moved by the offset; one only displayed is measured and redrawn
// with the offset.
//
// Also here: the value of a field or variable loaded into its entry text record (formatted and
// passed through its entry filter), the drawing of the entry text of combo boxes and drop-down
// lists, and the form window's list of the native controls of its objects.
#pragma once

#include <kzmac/Controls.h>
#include <kzmac/Events.h>
#include <kzmac/QDPorts.h>
#include <kzmac/TextEdit.h>

#include <cstdint>

#include "toolbox/core/ValueCell.h"

class VFormObject;
class saisierec;
typedef struct OpaqueWindowPtr* WindowRef;

// What scrolling an object's text needs: the object's rectangle in its window, the line height
// and the largest first line. With an entry text record the maximum is its line count less the
// lines its view shows; otherwise the object's text (a field's value, a variable's text value)
// is measured in the rectangle and the maximum is lines − shown lines + 1 (no lines: 0). The
// maximum is never below 0. False (outputs zero) for objects that have no scrollable text.
bool GetTextAreaScrollInfo(VFormObject* object, Rect* rect, int16_t* lineHeight, int32_t* maximum,
                           bool* hasTextRecord);

// The number of lines the text takes in the rectangle, laid out by a temporary classic text
// record in the font, size and face (0 and 1: the system and application fonts); 0 for an
// empty text. The line height used goes to *lineHeight (may be null).
int32_t CountTextLines(const uint8_t* text, int32_t length, const Rect& rect, int16_t font,
                       int16_t size, int16_t face, int16_t* lineHeight = nullptr);
// The scroll bar's value (the first line shown at the scroll offset) and maximum (lines − shown
// lines + 1, at least 0) of a text displayed in the rectangle.
void ComputeTextScrollValues(const uint8_t* text, int32_t length, const Rect& rect, int16_t font,
                             int16_t size, int16_t face, int32_t scroll, int32_t* value,
                             int32_t* maximum);

// The object's scroll offset (pixels) and its setter; 0 and nothing for other objects.
int16_t GetTextAreaScrollOffset(VFormObject* object);
void SetTextAreaScrollOffset(VFormObject* object, int32_t offset);

// Shows the text from the line: the offset becomes line × line height. Without a text record the
// object is drawn again with it; with one the record's destination is moved so that its top
// lies offset pixels above the view's top (bottom 20000), the view erased in the object's
// colours and the text laid out and drawn again.
void ScrollTextAreaTo(VFormObject* object, const Rect& rect, int16_t lineHeight, int32_t line,
                      bool hasTextRecord);
// Moves the pixels of the rectangle by lines × line height (positive: the text moves down) and
// draws the uncovered band (lines × line height + 2 pixels, at the top for positive counts, at
// the bottom for negative ones) within the form's visible area. Nothing for 0 lines.
void ScrollTextAreaBy(int32_t lines, VFormObject* object, const Rect& rect, int16_t lineHeight);

// The action procedure of every text-area scroll bar while it is tracked: the arrows move one
// line, the page parts a page (within 0 .. maximum), the thumb to the control's value; other
// parts, and a control that is not being tracked, do nothing.
void TextAreaScrollAction(ControlRef control, ControlPartCode part);
// The action procedure above, made on first use and kept.
ControlActionUPP GetTextAreaScrollAction();
// Tracks a mouse-down (global point) on the object's scroll bar with the action procedure; the
// control's reference is lent to the tracking for the time of the click and then restored.
void TrackTextAreaScrollBar(VFormObject* object, const EventRecord& mouseDown, ControlRef control);
// Scrolls by the wheel's delta in lines (positive: towards the start), stopping at both ends.
void ScrollTextAreaByWheel(VFormObject* object, int32_t delta, ControlRef control);
// After the record's text changed: the scroll bar's maximum becomes max(0, lines − shown lines +
// 1), its value the first line shown, and the offset that value × line height.
void SyncTextAreaScrollBar(TEHandle text, ControlRef control, VFormObject* object);
// After an edit command on the form's current entry object: when it is being edited it is
// marked modified, and its scroll bar (when its entry settings ask for one) follows its text.
void SyncFocusedTextScrollBar(saisierec* context);

// The value into the text record as entry text: formatted by its kind (dates long when the
// filter has 8 slots, else short; array elements the array's current element when it lies in
// 0 .. count, else nothing), then under the filter's template filled into its slots, or without
// one set as the record's text (a caret at the end when the selection was empty, else all
// selected, when the length changed). The filter text is a length-byte string (may be null).
void LoadValueIntoEntryText(const ValueCell& value, ConstStr255Param filterText, TEHandle text);
// The object's variable, with the object's entry filter.
void LoadVariableIntoEntryText(VFormObject* object, TEHandle text);
// The object's field of the record (buffer) of the table, with the field's entry filter:
// alpha, real, text, date, integer, long, time and 64-bit integer fields; pictures and booleans
// are not loaded; other types load an empty value. Without a record the text is emptied.
void LoadFieldIntoEntryText(Handle table, Handle buffer, VFormObject* object, TEHandle text);
// The field's or variable's entry text into its record, as above; false for other objects.
bool LoadObjectIntoEntryText(VFormObject* object, TEHandle text);

// Combo boxes and drop-down lists (kinds 21, 25, 26): nothing with the display format "!";
// otherwise the look draws the object in its colours and the text of its entry record, when it
// has one, is drawn again into the record's erased view.
void DrawComboBoxObject(VFormObject* object);

// A rectangle drawing procedure that draws nothing.
void IgnoreRectProc(GrafVerb verb, const Rect* rect);

// The form window's list of the native controls of its objects: each with the object's number
// and a flag byte. Redrawing an object's controls draws, from the end of the list, every control
// of that number whose flag byte is 0, in the window's port; disposing clears the list.
void AddObjectControl(WindowRef window, ControlRef control, int16_t objectNumber, uint8_t flags);
int32_t CountObjectControls(WindowRef window);
void RedrawObjectControls(WindowRef window, int16_t objectNumber);
void DisposeObjectControlList(WindowRef window);
// Forgets every window's list (the tests' reset: the windows a test left are no form's).
void ForgetObjectControlLists();
// No list kept and no scroll bar tracked.
bool AreTextAreasAtStart();
