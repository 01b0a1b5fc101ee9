// The scrolled view of a cell view: the content view of a pane, or its column header, row
// header or column footer view. It knows its owner and its pane; its role is found from the
// pane each time. Frames placed on cells are its children, and a frame that leaves it leaves
// its cell.
#pragma once

#include <cstdint>

#include "grid/VCellRange.h"
#include "ui/VScrolledView.h"

class VCellView;
class VRect;
class VRegion;
class VSplittedPane;

class VCellScrolledView : public VScrolledView {
public:
    enum class Role { None, Content, ColumnHeader, RowHeader, ColumnFooter };

    VCellScrolledView(VSplittedPane* pane, VCellView* owner);

    void RemoveChild(VFrame* child) override;
    VFrame* Clone(VView* newParent, bool flag) override;
    // Advances the stamp and draws every cell the view shows.
    void DrawBackground(VPainter& painter) override;
    void CopyFrom(VView* newParent, const VFrame& source, bool flag) override;

    VCellView* GetOwner() const { return fOwner; }
    // The pane it lies in, null outside one.
    VSplittedPane* GetPane() const;
    Role GetRole() const;
    int32_t GetFirstScrollingColumn() const { return firstScrollingColumn; }

    // The owner's hooks over the cells the view shows, or over the cells of the ranges; the
    // update region (may be null) is in content coordinates, else the painter's clip holds.
    void DrawCells(VPainter& painter, const VRegion* update);
    void DrawRanges(VPainter& painter, VCellRangeList& ranges, const VRegion* update);
    // Advanced before every drawing, for the hooks; the cell view does not read it.
    int32_t GetDrawStamp() const { return drawStamp; }
    void AdvanceDrawStamp() { ++drawStamp; }

private:
    // The passes of the view's role over the area, with the cells of columns first .. last
    // and rows first .. last (none when a last is 0); `whole` adds the empty rows after the
    // count, stretches the last column and tests cells against the update region.
    void DrawPasses(VPainter& painter, const VRegion* update, const VRect& area,
                    int32_t firstColumn, int32_t lastColumn, int32_t firstRow, int32_t lastRow,
                    bool whole);

    VCellView* fOwner;
    int32_t firstScrollingColumn = 1;
    int32_t drawStamp = 0;
};
