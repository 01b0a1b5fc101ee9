// The object lists of a loaded form's pages, object lookup by variable or object name, the size
// a form's content needs, the touch test of an object and a rectangle, and the inversion of the
// highlighted rows of a list.
//
// Page walks write the link from page 0's last record to page n's first into the stored records:
// it stays until the next call for another page, and every walk of page 0 (the lookups' too)
// goes on into the page linked last.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "shell/windows/FormRecords.h"

// The chain of page n with page 0's objects first; a record that is no form header is answered
// as it is, null stays null.
FormRecordHandle GetFormPageObjects(FormRecordHandle form, int16_t page);

// The first active object whose variable name is name (a length-byte string), along the chain,
// or for a form header through pages 0 to its page count in order; null for none.
FormRecordHandle FindFormObjectByName(FormRecordHandle chain, const unsigned char* name);
// The first record of any type whose object name is name, searched in the same order.
FormRecordHandle FindFormObjectByObjectName(FormRecordHandle chain, const unsigned char* name);

// What the edges of a chain ask of the runtime object of a record: the widths of its scroll
// bars. The form objects install theirs; without it every object answers 0.
class FormObjectScrollBars {
public:
    virtual ~FormObjectScrollBars() = default;
    virtual int16_t GetVScrollBarWidth(FormRecordHandle record) const;
    virtual int16_t GetHScrollBarHeight(FormRecordHandle record) const;
};
// Null puts back the one that answers 0.
void SetFormObjectScrollBars(const FormObjectScrollBars* scrollBars);
const FormObjectScrollBars& GetFormObjectScrollBars();

// The furthest right / bottom edge of the chain's objects (at least 1): a line counts with both
// its ends, a header not at all, any other record only with its runtime object, its scroll bar
// added.
int16_t FurthestRight(FormRecordHandle chain);
int16_t FurthestBottom(FormRecordHandle chain);

// The width and height form's content needs with the objects of chain (5 and 5 for a record
// that is no header); each is stored when given.
void ComputeFormContentSize(FormRecordHandle form, FormRecordHandle chain, int16_t* width,
                            int16_t* height);

// Whether an object of the record type with rectangle object touches r. A line of no width or
// height is widened by one pixel first.
bool ObjectTouchesRect(const Rect& r, const Rect& object, uint8_t recordType);

// What the row inversion asks of a list context. The defaults are a list without rows.
class FormListRows {
public:
    virtual ~FormListRows() = default;
    // The list's table, 0 when it has none (table 1 is then used).
    virtual int16_t GetTableNumber() const { return 0; }
    virtual int32_t GetSelectionSize(int16_t) const { return 0; }
    // The record number at a position of the table's selection, -1 beyond it.
    virtual int32_t GetSelectedRecordNumber(int32_t, int16_t) const { return -1; }
    // Whether the record is in the table's highlighted-records bitmap.
    virtual bool IsRecordHighlighted(int16_t, int32_t) const { return false; }
    virtual int16_t GetRowHeight() const { return 0; }
    // The visible rows area; its top and bottom bound the rows.
    virtual Rect GetRowsArea() const { return Rect{0, 0, 0, 0}; }
    virtual int32_t GetScrollOffset() const { return 0; }
    // The rectangle of the row that shows selection position index.
    virtual Rect GetRowRect(int32_t) const { return Rect{0, 0, 0, 0}; }
    // Inverts a rectangle of the list's port.
    virtual void InvertArea(const Rect& area) const;
};

// Inverts the row's rectangle unless it is empty.
void InvertRow(const FormListRows& list, int32_t row);
// Inverts every visible row whose record is highlighted; nothing for an empty selection.
void InvertHighlightedRows(const FormListRows& list);
