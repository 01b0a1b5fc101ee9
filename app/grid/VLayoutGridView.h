// The list box as the form editor shows it: a grid view without a window of its own, drawn by
// its design object (VLayoutGrid), which keeps its own column list in step with the view's and
// through which invalidation and clipping reach the form editor.
//
// The view has no rows; because rows beyond the count are drawn, every row down to the bottom
// shows each column's array reference ("name{row}", the name with its scope's mark, or "Array
// undefined"), and the headers their titles. Column and header marks show what the editor has
// selected. A column's design visibility is its visible setting; while showAllColumns is set
// every column is shown all the same.
//
// Rules:
//  - The view is its design object's, which deletes it; the design object must outlive it. A
//    view that goes first is forgotten by its design object. The runtime owner stays null.
//  - The marks arrays exist from construction on and hold one element per column after every
//    copy; elements outside them are unmarked.
//  - Clicks do nothing here: the form editor handles clicks on the design object.
#pragma once

#include <cstdint>

#include "forms/definitions/LayoutGrid.h"
#include "grid/VGridView.h"

// The header display mode a design view asks of its headers: titles with string-list
// references resolved.
constexpr int32_t kDesignHeaderDisplayMode = 1;
// The line pattern cells and headers are drawn with.
constexpr int16_t kDesignLinePattern = 6;

class VLayoutGridView final : public VGridView, public ILayoutGridView {
public:
    // Parent and design object may be null; a design object adopts the view.
    VLayoutGridView(VView* parent, VLayoutGrid* designObject);
    ~VLayoutGridView() override;

    using VGridView::CopyFrom;
    using VGridView::DeleteColumns;
    using VGridView::InsertColumns;

    void DrawCell(VPainter& painter, const VRegion* update, VSplittedPane* pane, int32_t column,
                  int32_t row, int32_t x, int32_t y, int32_t width, int32_t height,
                  bool currentPane, int16_t pass, bool zoomed) override;
    // The header pressed when marked, without the sort indicator.
    void DrawColumnHeaderCell(VPainter& painter, const VRegion* update, VSplittedPane* pane,
                              int32_t column, int32_t x, int32_t y, int32_t width, int32_t height,
                              int16_t pass, bool zoomed) override;
    void CellClicked(VCellScrolledView*, int32_t, int32_t, VClic&) override {}
    void ColumnHeaderClicked(VCellScrolledView*, int32_t, int32_t, VClic&) override {}
    void InvalidateFrameHook(VFrame* frame) override;
    // Moved by the view's position and invalidated in the form editor.
    void InvalidateRectHook(const VRect& rect) override;
    // Emptied, then the design object's rectangle in the form editor's window.
    void ClipRectHook(VRect& rect) override;
    // With showAllColumns the column count, else the grid view's rule.
    int32_t LastVisibleColumn() override;
    // The design visibility; the shown state too unless showAllColumns is set. No layout.
    void SetColumnVisible(int32_t column, bool visible) override; // 0 = all
    // The design visibility (false for no column).
    bool IsColumnVisible(int32_t column) const override;
    bool IsDesignView() const override { return true; }

    // Sets showAllColumns (or toggles it); columns whose design visibility is clear are then
    // shown as it says, and the columns laid out with refresh.
    void SetShowAllColumns(bool show);
    void SetShowAllColumns();
    bool GetShowAllColumns() const { return showAllColumns != 0; }
    int32_t GetHeaderDisplayMode() const { return kDesignHeaderDisplayMode; }
    // Takes the other view's options, row height, header and scroll-bar settings and, through
    // the design object, its columns (each without its object method) and its row-array
    // bindings. The default font and colours, the selection mode and the selection variable
    // stay this view's.
    void CopyFrom(const VLayoutGridView& other);
    VLayoutGrid* GetDesignObject() const { return designObject; }

    // What the design object asks of its view.
    void InsertColumns(int32_t position, int32_t count) override;
    void DeleteColumns(int32_t first, int32_t count) override;
    int32_t CountColumns() const override { return columnCount; }
    int32_t WriteChunks(IffContext* writer) override { return VGridView::WriteChunks(writer); }
    int32_t ReadChunks(FormReadState* state, IffContext* reader) override {
        return VGridView::ReadChunks(state, reader);
    }
    int32_t SaveToStream(VStream* stream, uint32_t tag) override {
        return VGridView::SaveToStream(stream, tag);
    }
    int32_t LoadFromStream(VStream* stream, uint32_t tag) override {
        return VGridView::LoadFromStream(stream, tag);
    }

private:
    // Element column of the marks; false outside them.
    static bool IsMarked(const VArrayBoolean* marks, int32_t column);
    // The design object when this view is still its view.
    VLayoutGrid* LiveDesignObject() const;
    void CopyColumns(const VLayoutGridView& other);
    void CopyRowArrays(const VLayoutGridView& other);

    VLayoutGrid* designObject = nullptr;
    uint8_t showAllColumns = 1;
};
