// What a cell format asks of the column it draws for: its control kind, its cell control view
// and its text drawer. The grid column implements these; until a column stands behind a format
// the defaults answer a standard column with neither a control view nor a text drawer, so that
// no text is drawn.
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

// Draws cell texts in the font and alignment the column gave it.
class IGridTextDrawer {
public:
    virtual ~IGridTextDrawer() = default;
    virtual int32_t MeasureTextHeight(const VString& text, int32_t width) = 0;
    virtual void DrawTextInBox(VPainter* painter, const VString& text, const VRect& box) = 0;
};

class IGridFormatColumn {
public:
    virtual ~IGridFormatColumn() = default;
    virtual int32_t GetControlKind() const { return kGridControlStandard; }
    // The column's control view when it is a check-box view, else null.
    virtual IGridCheckBoxView* GetCheckBoxView() { return nullptr; }
    virtual IGridTextDrawer* GetTextDrawer() { return nullptr; }
};
