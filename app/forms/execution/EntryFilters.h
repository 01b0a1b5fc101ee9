// Entry filters of fields and variables, and the text view that enters text through one.
//
// Parsing a filter text into its slots and checking typed characters against them come with
// data entry; until then ParseEntryFilter makes no filter, so every text is entered freely.
#pragma once

#include <kzmac/MacMemory.h>
#include <kzmac/MacTypes.h>
#include <kzmac/TextEdit.h>

#include <cstdint>

#include "drawing/text/VFrameTextEdit.h"

class VFormObject;
class VString;

// Answers no filter (null) for every text, with an empty placeholder text.
Handle ParseEntryFilter(ConstStr255Param filterText, Str255 placeholder);
// The date format code for entering a date of the display format through the filter: with a
// template of exactly 8 slot characters 7; without a template (no filter) the format's code
// character (its first, or its second when that one is a control code below 32) gives 7 when
// it is 7 or 15; 4 otherwise.
int16_t EntryFilterDateFormat(Handle filter, ConstStr255Param format);
// The checks of typed text and its storing into the object's field or variable. Now: the text
// is not checked against the filter, the format or the limits and every check passes; the
// text is stored in the kind of the object's value (a text, a string, a number it converts
// to; an undefined value becomes a text). A value of a kind the text does not convert to
// (dates, times, pictures) keeps its value; the answer is then still true.
bool ValidateEnteredText(VFormObject* object, bool noChecks, const VString& text);
bool CheckEnteredValue(VFormObject* object);
bool StoreEnteredText(VFormObject* object, const VString& text);

// The TextEdit record of an object that enters text without a view: its rectangle, the font,
// size and style measured for its lines, the text moved up by the scroll position (in lines),
// right-aligned on a right-to-left system. Null when it cannot be made.
TEHandle NewEntryTextRecord(const Rect& bounds, int16_t font, int16_t size, uint8_t face,
                            int16_t scrollPosition);
// Types one character into the record through the entry filter; whether the filter asks to
// advance to the next object. Now: the character is typed unfiltered and never advances.
bool TypeKeyThroughFilter(uint8_t character, TEHandle record, uint16_t modifiers, Handle filter);
// Puts the text into the record through the entry filter, all of it selected when asked (else
// the caret at its end). Now: the text goes in unfiltered.
void SetEntryTextThroughFilter(const uint8_t* bytes, int32_t length, TEHandle record, Handle filter,
                               bool select);

// Disposes of the handle *handle points to, when there is one, and clears it.
void DisposeAndClearHandle(Handle* handle);

// A text view whose typing is checked against an entry filter. The view keeps the filter text
// and the caller's filter data; typing is not filtered yet.
class VFilteredTextEdit : public VFrameTextEdit {
public:
    VFilteredTextEdit(VView* parent, uint32_t options, const VRect* bounds, Point point,
                      VFormObject* owner);
    // Keeps a copy of the filter text (at most 255 characters).
    void SetEntryFilter(ConstStr255Param filterText);
    void SetFilterData(void* data) { fFilterData = data; }

    const uint8_t* GetEntryFilter() const { return fFilter; }
    void* GetFilterData() const { return fFilterData; }
    VFormObject* GetOwner() const { return fOwner; }
    Point GetPoint() const { return fPoint; }

private:
    Str255 fFilter = {0};
    void* fFilterData = nullptr;
    VFormObject* fOwner = nullptr;
    Point fPoint{0, 0};
};
