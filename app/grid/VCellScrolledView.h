// The scrolled view of a cell view: the content view of a pane, or its column header, row
// header or column footer view. It knows its owner and its pane; its role is found from the
// pane each time. Frames placed on cells are its children, and a frame that leaves it leaves
// its cell.
#pragma once

#include <cstdint>

#include "ui/VScrolledView.h"

class VCellView;
class VSplittedPane;

class VCellScrolledView : public VScrolledView {
public:
    enum class Role { None, Content, ColumnHeader, RowHeader, ColumnFooter };

    VCellScrolledView(VSplittedPane* pane, VCellView* owner);

    void RemoveChild(VFrame* child) override;
    VFrame* Clone(VView* newParent, bool flag) override;
    void CopyFrom(VView* newParent, const VFrame& source, bool flag) override;

    VCellView* GetOwner() const { return fOwner; }
    // The pane it lies in, null outside one.
    VSplittedPane* GetPane() const;
    Role GetRole() const;
    int32_t GetFirstScrollingColumn() const { return firstScrollingColumn; }

private:
    VCellView* fOwner;
    int32_t firstScrollingColumn = 1;
};
