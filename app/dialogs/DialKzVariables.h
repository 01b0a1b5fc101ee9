// The variables of a dialog on a form (DialKzEngine.h) and the form objects bound to them: the
// scalar reads and writes by variable name, the whole value cell, the enabled state, the
// operations on the objects bound to a variable or carrying an object name (enterable, shown,
// limits, entry filter, display format, three states, the setting pair, font, title), their
// rectangles, the area handlers, the pages, the focus and the queries about the last hit, the
// last active object and the last drop.
//
// Names are zero-terminated (at most 255 characters taken) and are converted to length-byte
// names before any lookup; variable and object names compare with the system's name
// comparison (shell/helpers/TextComparison.h).
//
// The scalar operations switch to the dialog's variables around the access
// (DialKzSaveVariables / DialKzRestoreVariables) and read and write the variable as a process
// variable, which then is the dialog's own table; a dialog made to share the process's
// variables reads and writes the process's own. The direct operations (DialKzGetVariable,
// DialKzSetVariable, DialKzSetEnable, DialKzIsEnabled) work on the dialog's table itself.
//
// A missing variable reads as the undefined value (numbers 0, texts empty, dates zero); a
// setter creates it. A setter that changes the variable's kind frees what the old value owned
// first; a number set on an array changes only its selected element number. The object
// operations do nothing without a loaded form or when no object matches. Every operation does
// nothing (reads answer the undefined value) for a null record.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/QuickDraw.h>

#include <cstdint>

#include "pluginhost/PluginAreaCalls.h"
#include "toolbox/core/ValueCell.h"

struct DialKzRecord;
class VFormObject;

// The longest text a text variable takes from a handle: the language's text limit.
constexpr int32_t kDialKzTextLimit = 32000;
// The most characters an object name answer holds.
constexpr int32_t kDialKzObjectNameMax = 31;
// The most characters of a list item's text that DialKzGetListCurrentItem answers.
constexpr int32_t kDialKzListItemTextMax = 80;
// The kinds of the limits of DialKzSetMinMax.
constexpr uint8_t kDialKzLimitReal = 1;
constexpr uint8_t kDialKzLimitDate = 4;
constexpr uint8_t kDialKzLimitNone = 5;
constexpr uint8_t kDialKzLimitTime = 11;

// ---- Scalars, with the dialog's variables switched in ----

// A real truncated toward zero, a long as it is, an array's selected element number; 0 for
// other kinds.
int32_t DialKzGetLong(DialKzRecord* record, const char* name);
// The long integer the variable holds, read as it is (no other kind converts); false for any
// other kind or no variable.
bool DialKzGetExactLong(DialKzRecord* record, const char* name, int32_t* value);
// An array's selected element := the value's low 16 bits (the elements stay); anything else
// becomes the long.
void DialKzSetLong(DialKzRecord* record, const char* name, int32_t value);
// A long converted, a real as it is; 0 for other kinds (arrays too).
double DialKzGetReal(DialKzRecord* record, const char* name);
// An array's selected element := the value truncated toward zero; anything else the real.
void DialKzSetReal(DialKzRecord* record, const char* name, double value);
// out: 256 bytes, a length-byte string: a text's first 255 characters, the selected element of
// a text or string array, an inline string; empty for other kinds.
void DialKzGetString(DialKzRecord* record, const char* name, uint8_t* out);
// The variable becomes a text holding the length-byte string.
void DialKzSetString(DialKzRecord* record, const char* name, ConstStr255Param value);
// The variable becomes a picture of the handle's size and takes the handle.
void DialKzSetPictureHandle(DialKzRecord* record, const char* name, Handle picture);
// The variable becomes a text and takes the handle, which is first cut to kDialKzTextLimit
// bytes so that its 16-bit length never wraps; a null handle gives the empty text. False, the
// handle left the caller's, without a live record or a name.
bool DialKzSetText(DialKzRecord* record, const char* name, Handle text);
// A new handle holding the text, the selected element of a text or string array or the inline
// string; null for other kinds, a text without handle, an empty element or string, and when
// memory fails. The handle is the caller's.
Handle DialKzGetText(DialKzRecord* record, const char* name);
void DialKzSetDate(DialKzRecord* record, const char* name, int16_t day, int16_t month,
                   int16_t year);
// Zeros for other kinds.
void DialKzGetDate(DialKzRecord* record, const char* name, int16_t* day, int16_t* month,
                   int16_t* year);
void DialKzSetTime(DialKzRecord* record, const char* name, int32_t seconds);
// 0 for other kinds.
int32_t DialKzGetTime(DialKzRecord* record, const char* name);

// ---- The dialog's table itself ----

// Copies the variable's value cell into out, which shares its handles; the undefined kind and
// false when the variable is missing.
bool DialKzGetVariable(DialKzRecord* record, const char* name, ValueCell* out);
// With clear first the variable's current value is freed; then the cell is stored (the
// variable takes over what it owns), the variable created when missing. False when it could
// not be stored (the cell stays the caller's).
bool DialKzSetVariable(DialKzRecord* record, const char* name, const ValueCell* value,
                       bool clearFirst);
// A missing variable: nothing. Otherwise the disabled mark becomes the opposite of the flag;
// only when it changes, the variable is marked changed (its change stamp rises) so that the
// end of an update batch redraws it.
void DialKzSetEnable(DialKzRecord* record, const char* name, bool enabled);
// True when the variable exists and is not disabled.
bool DialKzIsEnabled(DialKzRecord* record, const char* name);

// ---- Objects bound to a variable (every page, last first; every object of kind 9) ----

void DialKzSetEnterable(DialKzRecord* record, const char* name, bool enterable);
void DialKzShowHideVariable(DialKzRecord* record, const char* name, bool show);
// Objects of display kind 0 only, the extra-properties block made when missing: the minimum
// (or the maximum) takes the kind; kinds 1 and 11 take the real, kind 4 the date, kind 5 only
// the kind; other kinds change nothing.
void DialKzSetMinMax(DialKzRecord* record, const char* name, bool maximum, uint8_t kind,
                     double real, int16_t day, int16_t month, int16_t year);
// Objects of display kind 0 only: the extra-properties block (made when missing) takes the
// filter.
void DialKzSetEntryFilter(DialKzRecord* record, const char* name, ConstStr255Param filter);
void DialKzSetDisplayFormat(DialKzRecord* record, const char* name, ConstStr255Param format);
// The three-state byte := value; the object's rectangle is invalidated.
void DialKzSet3StatesCheckBox(DialKzRecord* record, const char* name, uint8_t value);
// The object record's two 16-bit setting fields.
void DialKzSetObjectPair(DialKzRecord* record, const char* name, int16_t first, int16_t second);
// The font number, size, style and the byte after the style of the last object found; false
// (zeros) when none.
bool DialKzGetVariableFont(DialKzRecord* record, const char* name, int16_t* font, int16_t* size,
                           uint8_t* style, uint8_t* styleExtra);

// ---- Objects by object name ----

void DialKzShowHideObject(DialKzRecord* record, const char* objectName, bool show);
// Nothing when the dialog is closed. With byVariable only kind-9 objects bound to the name,
// else every object with that object name: static texts take the title as their text, active
// objects as their format text (the picture kinds 18 to 20 through their title operation);
// their rectangles are invalidated.
void DialKzSetObjectTitle(DialKzRecord* record, const char* name, bool byVariable,
                          ConstStr255Param title);
// No effect.
void DialKzUpdateObjectTitle(DialKzRecord* record, const char* name);

// ---- Rectangles and areas ----

// The rectangle of the first kind-9 object bound to the name (pages from the first), else the
// empty rectangle.
Rect DialKzFindVariableRect(DialKzRecord* record, const char* name);
// The rectangle of the first object whose object name is the name, else the empty rectangle.
Rect DialKzGetVariableRect(DialKzRecord* record, const char* name);
// The first kind-9 object bound to the name gives its object name; every object with that
// object name is moved and resized to the rectangle, the dialog's window invalidated when one
// changed.
void DialKzSetVariableRect(DialKzRecord* record, const char* name, const Rect& rect);
// Registers the handler for the dialog's area (pluginhost/PluginAreaCalls.h) and stores only
// the registration's id in the variable "<area>#", as DialKzSetLong would; with a reference
// other than 0 and a loaded form, the area bound to the name keeps the reference in its slot.
// Answers the id (0 when nothing was registered).
int32_t DialKzSetAreaHandler(DialKzRecord* record, const char* areaName, PluginAreaHandler handler,
                             int32_t reference);
// The runtime object of the last kind-9 plug-in area (display kind 11) bound to the name
// (pages last first), or null.
VFormObject* DialKzFindExternalArea(DialKzRecord* record, const char* areaName);

// ---- Pages, focus, hits ----

void DialKzBeginUpdateVariables(DialKzRecord* record);
// With the dialog's variables the form gets the refresh event that redraws changed variables.
void DialKzEndUpdateVariables(DialKzRecord* record);
// A closed dialog opens on the page; an open one goes to it.
void DialKzGotoPage(DialKzRecord* record, int16_t page);
int16_t DialKzGetCurrentPage(DialKzRecord* record);
// Open dialogs only: the object bound to the name becomes the form's pending object.
void DialKzGotoVariable(DialKzRecord* record, const char* name);
// Selects the character range in the form's current entry object.
void DialKzHighlightText(DialKzRecord* record, int32_t start, int32_t end);
// out: 32 bytes; the object name of the form's last active object, empty when none.
void DialKzGetLastObject(DialKzRecord* record, uint8_t* out);
// out: 256 bytes; the current object's name as the form reports it: the last hit name the form
// set while it checked its entry, else the variable (or object) name of its focused object.
void DialKzGetCurrentObjectName(DialKzRecord* record, uint8_t* out);
// Gives the form a menu choice.
void DialKzMenuCommand(DialKzRecord* record, int16_t menu, int16_t item);
// The system's name comparison of a length-byte name and a zero-terminated one.
bool DialKzNameEquals(ConstStr255Param name, const char* other);
bool DialKzNameEquals2(const char* name, ConstStr255Param other);

// What the form recorded of the last drop in the dialog. The form engine records the object
// dropped on; the other fields stay 0 (and empty) until it records them.
struct DialKzDragInfo {
    uint8_t target[32]; // the variable name of the object dropped on, empty when none
    Point point;
    int32_t targetElement;
    uint8_t source[32]; // the variable name of the object the drag came from
    int32_t sourceElement;
    DialKzRecord* sourceDialog; // the dialog the drag came from, null when none
};
void DialKzGetDragInfo(DialKzRecord* record, DialKzDragInfo* out);

// The hierarchical list the variable holds (its long, a live list only): when its current row
// lies within its rows, true with the item's table descriptor (its user data, as the query
// editor's lists keep it), number and text (out: 256 bytes, at most 80 characters); otherwise
// false with 0, 0 and the empty text.
bool DialKzGetListCurrentItem(DialKzRecord* record, const char* name, int32_t* descriptor,
                              int32_t* number, uint8_t* text);
