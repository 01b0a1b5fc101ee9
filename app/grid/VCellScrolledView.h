// The scrolled view of a cell view: the content view of a pane, or its column header, row
// header or column footer view. It knows its owner and its pane; its role is found from the
// pane each time. It draws through the owner's hooks, hands clicks, mouse tracking and cursor
// requests to the owner's hooks of its role, scrolls by whole rows and columns when the owner
// snaps, and spreads a change of its width (height) over the columns (rows) while the owner
// fits them automatically. Frames placed on cells are its children, and a frame that leaves it
// leaves its cell.
//
// Rules:
//  - Only the content view of pane (1, 1) spreads its size changes; header and footer views
//    and the content views of other panes follow it.
//  - drawStamp advances before every drawing; each new view starts from the process-wide
//    counter, which begins at kFirstDrawStamp and drops by one per view.
//  - A view without owner or role draws nothing and passes every event over.
#pragma once

#include <cstdint>
#include <vector>

#include "grid/VCellRange.h"
#include "ui/VScrolledView.h"

class VCellView;
class VRect;
class VRegion;
class VSplittedPane;

// The first drawing stamp the process hands out.
constexpr int32_t kFirstDrawStamp = 1024;

class VCellScrolledView : public VScrolledView {
public:
    enum class Role { None, Content, ColumnHeader, RowHeader, ColumnFooter };

    VCellScrolledView(VSplittedPane* pane, VCellView* owner);

    void SetSize(int32_t width, int32_t height, bool redraw) override;
    void DrawBackground(VPainter& painter) override;
    void MouseWheel(VClic& click) override;
    int32_t GetCursorAt(VClic& click) override;
    bool WantsTrackingWhileDown() override;
    void MouseStillDown(VClic& click) override;
    bool HandleClick(VClic& click) override;
    VFrame* Clone(VView* newParent, bool flag) override;
    void CopyFrom(VView* newParent, const VFrame& source, bool flag) override;
    void RemoveChild(VFrame* child) override;
    int32_t GetVerticalLineStep(bool up) override;
    int32_t GetHorizontalLineStep(bool left) override;
    int32_t ConstrainVerticalDelta(int32_t delta, int32_t position) override;
    int32_t ConstrainHorizontalDelta(int32_t delta, int32_t position) override;
    void ScrollContentDrawn(VPainter& painter, int32_t dh, int32_t dv) override;
    void GetHorizontalBarState(int32_t& value, int32_t& maximum, int32_t& page) override;

    // The owner's hooks over the cells the view shows, or over the cells of the ranges; the
    // update region (may be null) is in content coordinates, else the painter's clip holds.
    // Defined with the cell view's drawing.
    void DrawCells(VPainter& painter, const VRegion* update);
    void DrawRanges(VPainter& painter, VCellRangeList& ranges, const VRegion* update);

    VCellView* GetOwner() const { return fOwner; }
    // The pane it lies in, null outside one.
    VSplittedPane* GetPane() const;
    Role GetRole() const;
    int32_t GetFirstScrollingColumn() const { return firstScrollingColumn; }
    void SetFirstScrollingColumn(int32_t column) { firstScrollingColumn = column; }
    int32_t GetDrawStamp() const { return drawStamp; }
    void AdvanceDrawStamp() { ++drawStamp; }

    // The process-wide counter: the stamp the next new view takes (the counter then drops by
    // one), the start again, and whether it stands at the start.
    static int32_t NextDrawStamp();
    static void ResetDrawStamps();
    static bool DrawStampsAtStart();

private:
    // The passes of the view's role over the area, with the cells of columns first .. last
    // and rows first .. last (none when a last is 0); `whole` adds the empty rows after the
    // count, stretches the last column and tests cells against the update region.
    void DrawPasses(VPainter& painter, const VRegion* update, const VRect& area,
                    int32_t firstColumn, int32_t lastColumn, int32_t firstRow, int32_t lastRow,
                    bool whole);
    // What every step of DrawPasses draws with.
    struct PassTarget {
        VPainter& painter;
        const VRegion* update;
        VSplittedPane* pane;
        bool currentPane;
        bool whole;
    };
    // A column or row to draw: its number, its zoomed position and its size (above 0).
    struct DrawnLine {
        int32_t index;
        int64_t position;
        int32_t size;
    };
    // The last row to draw: with rowsBeyondCount, empty rows fill the view after the count.
    int32_t LastRowFillingTheView(int32_t lastRow) const;
    std::vector<DrawnLine> ColumnsToDraw(int32_t first, int32_t last, bool whole) const;
    std::vector<DrawnLine> RowsToDraw(int32_t first, int32_t last) const;
    // The role's begin (end) pass hook over the area.
    void RunPassHook(const PassTarget& target, const VRect& area, int16_t pass, bool begin);
    // The cells in the order the owner draws them, each through the hook of the role.
    void DrawBlock(const PassTarget& target, const std::vector<DrawnLine>& columns,
                   const std::vector<DrawnLine>& rows, int16_t pass);
    void DrawCellOfRole(const PassTarget& target, const DrawnLine& column, const DrawnLine& row,
                        int16_t pass);
    // The step of one line along an axis at the scroll position (the line before it going
    // back), when the owner snaps that axis.
    int32_t LineStep(bool rows, bool back);
    // A width (height) change of pane (1, 1)'s content view by delta.
    void WidthChanged(int32_t delta, bool refresh);
    void HeightChanged(int32_t delta, bool refresh);

    VCellView* fOwner;
    int32_t firstScrollingColumn = 1;
    int32_t drawStamp = 0;
};
