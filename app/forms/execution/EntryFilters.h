// Entry filters of fields and variables: the classic entry area that enters text through one,
// and the text view that does the same with the text engine. The filter's rules are those of
// EntryFilterCore.h; only the calls to the engine differ here.
#pragma once

#include <kzmac/MacMemory.h>
#include <kzmac/MacTypes.h>
#include <kzmac/TextEdit.h>

#include <cstdint>

#include "textedit/VFrameTextEdit.h"
#include "forms/execution/EntryFilterCore.h"

class VFormObject;
class VString;

// The date format code for entering a date of the display format through the filter
// (DateDisplayFormat of FormValidation.h).
int16_t EntryFilterDateFormat(Handle filter, ConstStr255Param format);

// The TextEdit record of an object that enters text without a view: its rectangle, the font,
// size and style measured for its lines, the text moved up by the scroll position (in pixels),
// right-aligned on a right-to-left system. Null when it cannot be made.
TEHandle NewEntryTextRecord(const Rect& bounds, int16_t font, int16_t size, uint8_t face,
                            int16_t scrollPosition);
// Puts a value's text into the entry area. Under a template (the record holds it) the value
// fills the slots and the first slot is selected; otherwise the text becomes the value and,
// when asked, the selection is placed: all of it in a view under two lines high, the caret at
// the start when the lines do not fit, else at the end.
void EntryFilterSetText(const uint8_t* bytes, int32_t length, TEHandle record, Handle filter,
                        bool placeSelection);
// Under a template, selects the record's first slot (past the end when it has none); without one
// the selection stays.
void EntryFilterSelectFirstSlot(TEHandle record, Handle filter);
// A mouse-down in the entry area: the record's click, then under a template the caret is moved
// onto a slot and that slot selected.
void EntryFilterClick(Point point, bool extend, TEHandle record, Handle filter);
// The classic key handling of the record: the character typed at its selection.
void HandleTextRecordKey(uint8_t character, uint16_t modifiers, TEHandle record);
// Types one key into the entry area through the filter; true when the template is complete and
// the focus should move on to the next object.
bool EntryFilterKey(uint8_t character, uint16_t modifiers, TEHandle record, Handle filter);
// The entry text of the record as entered (the slots of a template, or all of it).
int32_t EntryFilterRecordText(TEHandle record, Handle filter, uint8_t* destination, int32_t room);

// The entry calls of the form objects: EntryFilterKey and EntryFilterSetText.
bool TypeKeyThroughFilter(uint8_t character, TEHandle record, uint16_t modifiers, Handle filter);
void SetEntryTextThroughFilter(const uint8_t* bytes, int32_t length, TEHandle record, Handle filter,
                               bool select);

// Disposes of the handle *handle points to, when there is one, and clears it.
void DisposeAndClearHandle(Handle* handle);

// The text view that enters text through an entry filter, with the rules of the classic entry
// area. The filter in force is the owner object's when there is an owner, else the view's own
// (built by SetEntryFilter).
class VFilteredTextEdit : public VFrameTextEdit {
public:
    VFilteredTextEdit(VView* parent, uint32_t options, const VRect* bounds, Point point,
                      VFormObject* owner);
    ~VFilteredTextEdit() override;
    VFilteredTextEdit(const VFilteredTextEdit&) = delete;
    VFilteredTextEdit& operator=(const VFilteredTextEdit&) = delete;

    // Builds the own filter of the filter text (at most 255 characters); a non-empty template
    // becomes the whole text. An empty text only frees the own filter.
    void SetEntryFilter(ConstStr255Param filterText);
    // The next SetText writes 1 through the pointer when the text went into a template, else
    // 0, and forgets it.
    void SetFilterData(uint8_t* data) { fFilterData = data; }
    // Under a template the slot characters in template order; otherwise the whole text.
    int32_t GetEnteredText(VString& text);
    // Keeps the characters the filter admits and puts them in place of the selection.
    void InsertFilteredText(const VString& text, Handle filter);

    // Under a template the text fills the slots of the current text, which it replaces whole.
    void SetText(const VString& text, bool replaceSelection) override;
    // 0 the key went to the engine, 1 consumed, refused or only moved the caret, 2 the
    // template is complete and the focus moves on.
    int16_t HandleKey(VKeySwitch& key) override;
    // Under a template the caret is moved onto a slot after the click.
    void Click(VClic& click) override;
    // Nothing under a template; the clipboard's 'TEXT' through the allowed set without one.
    void Paste() override;
    // The drop: under a filter without template the text goes through the allowed set at the
    // offset; otherwise the frame's insertion (which fills a template's slots through SetText).
    void DropText(const VString& text, int32_t offset, bool move, bool copy) override;

    Handle GetFilter() const;
    Handle GetOwnFilter() const { return fOwnFilter; }
    uint8_t* GetFilterData() const { return fFilterData; }
    VFormObject* GetOwner() const { return fOwner; }
    Point GetPoint() const { return fPoint; }

private:
    int16_t SendKey(const VKeySwitch& key, uint8_t character);
    void SelectOneAt(int32_t position);

    Handle fOwnFilter = nullptr;
    uint8_t* fFilterData = nullptr;
    uint8_t fOwnsFilter = 0;
    VFormObject* fOwner = nullptr;
    Point fPoint{0, 0};
};
