// What a cell format asks of the column it draws for: its control kind, its cell control view
// and its text drawer. The grid column implements these; until a column stands behind a format
// the defaults answer a standard column with neither a control view nor a text drawer, so that
// no text is drawn. The cell controls (VGridControl.h) ask the column that owns them for the
// same text drawer to place and draw a check box's title; without one no title is drawn.
#pragma once

#include <cstdint>

class VPainter;
class VRect;
class VString;

// Cell control kinds of a column.
constexpr int32_t kGridControlStandard = 1;
constexpr int32_t kGridControlCheckBox = 2;

// A column's check-box view, drawn in a cell.
class IGridCheckBoxView {
public:
    virtual ~IGridCheckBoxView() = default;
    // Moves and sizes the view to the cell.
    virtual void PlaceInCell(const VRect& cell) = 0;
    // Without notifying anyone.
    virtual void SetValueQuietly(int32_t value) = 0;
    virtual void Draw(VPainter* painter) = 0;
};

// Vertical placements of a text in its area.
constexpr int32_t kGridPlaceTop = 0;
constexpr int32_t kGridPlaceCentred = 1;
constexpr int32_t kGridPlaceBottom = 2;

// Where a text of the measured height lies in rect: rect's left and width, that height (below 0
// as 0), at rect's top (kGridPlaceTop), centred (kGridPlaceCentred, integer halves) or against
// its bottom (any other code); a top beyond the coordinates stops at their end.
void PlaceTextRect(VRect& out, int32_t height, const VRect& rect, int32_t placement);

// Draws cell texts in the font and alignment the column gave it.
class IGridTextDrawer {
public:
    virtual ~IGridTextDrawer() = default;
    virtual int32_t MeasureTextHeight(const VString& text, int32_t width) = 0;
    virtual void DrawTextInBox(VPainter* painter, const VString& text, const VRect& box) = 0;
    // The width and height the text takes; a drawer that measures no widths answers width 0
    // and the height the text needs in the widest box.
    virtual void MeasureTextSize(const VString& text, int32_t* width, int32_t* height);
    // The text's rectangle in the area: the area's left and width, the height the text needs
    // there, at the area's top (kGridPlaceTop), centred (kGridPlaceCentred, integer halves) or
    // against its bottom (any other code).
    virtual VRect PlaceText(const VString& text, const VRect& area, int32_t placement);
};

class IGridFormatColumn {
public:
    virtual ~IGridFormatColumn() = default;
    virtual int32_t GetControlKind() const { return kGridControlStandard; }
    // The column's control view when it is a check-box view, else null.
    virtual IGridCheckBoxView* GetCheckBoxView() { return nullptr; }
    virtual IGridTextDrawer* GetTextDrawer() { return nullptr; }
};
