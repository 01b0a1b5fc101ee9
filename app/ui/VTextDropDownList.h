// The list of a drop-down's pop-up: a scrolled view with one row per element of a value array
// (or, as a font list, the names of the installed fonts, each with a sample), keyboard
// navigation and type-ahead search. Its scroller (a VViewScroller) takes it with
// SetScrolledView; the list never owns its source.
//
// Row i (1-based) lies at (0, (i - 1) * rowHeight, width, rowHeight) in content coordinates;
// the source's current element (0: none) is the selected row. The vertical scroll unit is the
// row height.
//
// Rules:
//  - searchText keeps at most kSearchTextLimit characters; the search pattern is searchText
//    and the wildcard, so that it matches every text beginning with searchText.
//  - Releasing the button on the list, or a mouse-up over it, asks the drop-down to close
//    (-994); a new current element is announced to the parent (-1000).
//  - An empty or missing source draws no row and selects nothing.
#pragma once

#include <cstdint>

#include "toolbox/core/VUniString.h"
#include "ui/VScrolledView.h"

class VArrayValue;

constexpr int32_t kDropListRowHeight = 14;
// Keys closer than this many ticks extend the type-ahead text.
constexpr uint32_t kTypeAheadTicks = 15;
constexpr int32_t kSearchTextLimit = 255;
// While the button is held above or below the list, one row per this many ticks.
constexpr uint32_t kDropListAutoScrollTicks = 3;
// Look codes of the rows: the list font, the colours of plain and selected rows.
constexpr int32_t kLookFontList = 5;
constexpr int32_t kLookColorListBackground = 27;
constexpr int32_t kLookColorListText = 25;
constexpr int32_t kLookColorListSelectedText = 28;
constexpr int32_t kLookColorListSelectedBackground = 30;

class VTextDropDownList : public VScrolledView {
public:
    VTextDropDownList(VView* scroller, VArrayValue* source, bool fontList);
    ~VTextDropDownList() override;

    void DrawBackground(VPainter& painter) override;
    bool MouseDown(VClic& click) override;
    int16_t HandleKey(VKeySwitch& key) override;
    void MouseMoved(VClic& click) override;
    bool MouseUp(VClic& click) override;
    int32_t GetVerticalLineStep(bool up) override;
    int32_t ConstrainVerticalDelta(int32_t delta, int32_t position) override;

    // The scroller's vertical bar and the content height follow the row count; with
    // scrollToCurrent the current row is brought into view.
    virtual void Refresh(bool scrollToCurrent);

    // Makes row i current and scrolls it into view.
    void SelectItem(int32_t i);

    VArrayValue* GetSource() const { return fSource; }
    int32_t GetRowHeight() const { return fRowHeight; }
    const VString& GetSearchText() const { return fSearchText; }
    uint32_t GetLastKeyTick() const { return fLastKeyTick; }
    bool IsFontList() const { return fFontList != 0; }

private:
    int32_t CountRows() const;
    int32_t CurrentRow() const;
    void GetRowText(int32_t row, VString& text) const;
    void DrawRow(VPainter& painter, const VRect& rect, const VString& text, int32_t state);
    void DrawRowAt(VPainter& painter, int32_t row, int32_t current);
    // Draws the two rows whose selection changed.
    void RedrawRows(int32_t oldRow, int32_t newRow);
    void SendToParent(int32_t message, int64_t param);
    void TypeAhead(UniChar c, uint32_t now);

    VArrayValue* fSource;
    int32_t fRowHeight = kDropListRowHeight;
    VStr<255> fSearchText;
    uint32_t fLastKeyTick = 0;
    uint8_t fFontList;
};
