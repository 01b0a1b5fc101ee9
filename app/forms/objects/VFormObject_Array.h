// Kind 6: the scrollable area of an array. The area shows the elements of its array variable
// one per row from its top row on (the record's top row counts the elements scrolled past),
// highlights the array's current element, selects an element by a click, and scrolls with its
// own live scroll bar or with the mouse wheel.
//
// Areas may be linked into a chain through their records' link field: the area that owns the
// scroll bar heads the areas its link reaches, and every area of a chain scrolls and selects in
// step with the others. A link is followed only to a scrollable area of the same page, and a
// chain is walked at most once round, so a damaged form's links never lead outside the form's
// records nor loop.
//
// Rows are the row height high: the record's fixed row height, else the line height of its
// font; always at least 1 pixel, so a zero font metric or a damaged form's negative fixed row
// height never divides by zero nor gives negative rows.
//
// One action procedure, made by the first construction, serves every area's scroll bar.
#pragma once

#include <kzmac/Controls.h>

#include <cstdint>
#include <vector>

#include "forms/objects/VFormObject_Control.h"

class VFormObject_Array : public VFormObject_Control {
public:
    VFormObject_Array(VFormContext* context, FormRecordHandle record, int32_t page);
    ~VFormObject_Array() override;

    void SetScrollBars(bool horizontal, bool vertical) override;
    // Brings the element (one with the sign bit set: the current element) into view; with
    // force even when it is visible already.
    void ScrollToRow(int32_t row, bool force) override;
    void Draw(VPainter* painter, bool flag) override;
    void Click(const EventRecord& event) override;
    // The mouse wheel (kind 39, the delta in rows in the message).
    bool HandleEvent(const EventRecord& event) override;
    void UpdateFromValue(bool applyDefaults) override;
    void AttachToPage(bool flag) override;
    void DetachFromPage(bool flag) override;
    void Offset(const Rect& oldWindowRect, const Rect& newWindowRect) override;
    bool RefreshDynamicContent(bool dirty) override;
    void DrawTextInRect(const VString& text, const Rect& rect, int32_t flags,
                        const int16_t* justification) override;
    void SetTextStyle(const int16_t* font, const uint8_t* face, const int16_t* size) override;

    // The row height in pixels, at least 1; computed once until the text style changes.
    int16_t GetRowHeight();
    // The area that heads this area's chain (this area when no other does).
    VFormObject_Array* FindChainHead();
    void CreateScrollBar();
    void UpdateScrollBar(bool keepCurrentVisible);
    void DrawRow(int32_t element, const Rect& rowRect, int16_t rowHeight, bool selected);
    // The shared action procedure of the areas' scroll bars (parts 20 to 23; any other part
    // keeps the value): the value spreads along the chain and the form is redrawn.
    static void ScrollBarAction(ControlRef control, ControlPartCode part);

    // The row height as last computed, -1 before.
    int16_t GetCachedRowHeight() const { return fRowHeight; }
    // The shared action procedure (null before the first construction).
    static ControlActionUPP GetScrollBarAction();

private:
    // The array's size, current element and the cell itself (shared with the variable); false
    // when the value is not an array.
    bool ReadArray(ValueCell* cell, int32_t* size, int32_t* current);
    // Makes the element the array's current one when it differs; whether it changed.
    bool SetCurrentElement(int32_t element);
    int32_t GetTopRow() const;
    void SetTopRow(int32_t top);
    bool HasScrollBarFlag() const;
    FormRecordHandle GetLinkedRecord() const;
    // The scrollable areas of the page the area is on (this area's record included).
    std::vector<FormRecordHandle> PageAreas() const;
    // The areas of the chain from the head along the links, each once.
    std::vector<VFormObject_Array*> ChainFromHead();
    // The other areas of the chain take this area's top row and current element (an area with
    // its own scroll bar whose array changed since its last refresh refreshes itself).
    void SpreadToChain();
    // Rows that fit in the height: rounded down, or up to count a partial row.
    int32_t RowsIn(int32_t height, bool roundUp);
    // A selected row's background and text colours, the row erased in them.
    void HighlightRow(const Rect& rowRect, bool transparent);

    int16_t fRowHeight = -1;
};
