// The cell view: a pane splitter whose panes show one grid of cells, any number of columns and
// rows, each with its own width or height, with optional column headers, row headers and column
// footers, a selection of cell ranges and a current cell. What the cells show is left to hooks
// that derived grid views override; the defaults draw a plain spreadsheet.
//
// Rules:
//  - Columns run horizontally and rows vertically, both from 1; column 0 and row 0 stand for the
//    defaults in the size queries, and any other number outside the counts measures 0.
//  - Records exist only where a column or row differs from the defaults (VCellRecords).
//  - Geometry sums are taken in 64 bits and clamped to kCellIndexLimit before they reach a
//    32-bit field or a content size.
//  - The counts never pass kCellRangeLastShifted; visibleColumnCount and visibleRowCount follow
//    them unless countsFrozen is set.
//  - While layoutBatch is nonzero, size and visibility changes do not lay out again.
#pragma once

#include <cstdint>
#include <vector>

#include "grid/CellGeometry.h"
#include "grid/VCellRange.h"
#include "grid/VCellRecords.h"
#include "ui/VPaneSplitter.h"

class VCellScrolledView;
class VClic;
class VPainter;
class VRegion;
class VScrolledView;
class VString;

// Defaults of a new cell view.
constexpr int16_t kCellPaneMargin = 16;
constexpr int16_t kDefaultColumnWidth = 80;
constexpr int16_t kDefaultRowHeight = 20;
constexpr int16_t kDefaultMaxCellSize = 32000;
constexpr int16_t kDefaultHeaderHeight = 20;
constexpr int16_t kDefaultRowHeaderWidth = 50;
// A pointer within this many pixels of a boundary offers the resize cursor.
constexpr int32_t kResizeSlack = 3;
// The resize cursors of the headers.
constexpr int32_t kColumnResizeCursor = 9008;
constexpr int32_t kRowResizeCursor = 9009;
// The look metric of the scroll-bar width that the pane margins add.
constexpr int32_t kScrollBarWidthMetric = 2;
// Selection modes.
constexpr int16_t kSelectReplace = 0;
constexpr int16_t kSelectAdd = 1;
constexpr int16_t kSelectRemove = 2;
// The views RedrawHeaderRanges draws in (any sum) and the panes (one of three).
constexpr int16_t kRedrawContentViews = 1;
constexpr int16_t kRedrawColumnHeaderViews = 2;
constexpr int16_t kRedrawRowHeaderViews = 4;
constexpr int16_t kRedrawAllPanes = 0;
constexpr int16_t kRedrawCurrentPane = 1;
constexpr int16_t kRedrawOtherPanes = 2;
// Modes of ScrollToCurrentCell.
constexpr int16_t kScrollLeast = 0;
constexpr int16_t kScrollToCorner = 1;
constexpr int16_t kScrollToCentre = 2;

class VCellView : public VPaneSplitter, public ICellRecordsOwner {
public:
    VCellView(VView* parent, bool verticalScrollBar, bool horizontalScrollBar,
              bool verticalSplitBox, bool horizontalSplitBox, int32_t columns, int32_t rows,
              bool rowHeaders, bool columnHeaders, bool columnFooters);
    ~VCellView() override;

    // The mark-dying operation: DisposeRecords.
    void PrepareToDie() override;
    // The click goes to the pane and view under it first (CellEventRouting.cpp).
    bool HandleClick(VClic& click) override;
    void GetPaneMargins(int16_t column, int16_t row, int32_t& left, int32_t& top, int32_t& right,
                        int32_t& bottom) override;

    virtual int32_t SnapVerticalScroll(VScrolledView* view, int32_t delta);
    virtual int32_t SnapHorizontalScroll(VScrolledView* view, int32_t delta);
    virtual int16_t GetDefaultColumnWidth();
    virtual void InsertColumns(int32_t at, int32_t count, bool adjustSelection);
    virtual void DeleteColumns(int32_t first, int32_t count, bool disposeFrames,
                               bool adjustSelection);
    virtual void UpdateColumnLayout(bool refresh);
    virtual int16_t GetDefaultRowHeight();
    virtual void InsertRows(int32_t at, int32_t count, bool adjustSelection);
    virtual void DeleteRows(int32_t first, int32_t count, bool keepHeaderFrames,
                            bool adjustSelection);
    virtual void UpdateRowLayout(bool refresh);
    VCell* NewCell() override;
    virtual VCell* NewCellKind2();
    virtual VCell* NewCellKind3();
    virtual VCell* NewCellKind4();
    virtual void SelectCells(const VCellRange& range, int16_t mode, int32_t column, int32_t row,
                             bool redraw);
    virtual void SelectRanges(VCellRangeList& ranges, int16_t mode, int32_t column, int32_t row,
                              bool redraw);
    virtual void SetCurrentCell(int32_t column, int32_t row);
    // The drawing hooks: painter, update region (may be none), pane, what is drawn, the pass
    // and a flag that sizes are zoomed.
    virtual void BeginCellsPass(VPainter& painter, const VRegion* update, VSplittedPane* pane,
                                int32_t x, int32_t y, int32_t width, int32_t height, int16_t pass,
                                bool zoomed);
    virtual void EndCellsPass(VPainter& painter, const VRegion* update, VSplittedPane* pane,
                              int32_t x, int32_t y, int32_t width, int32_t height, int16_t pass,
                              bool zoomed);
    virtual void DrawCell(VPainter& painter, const VRegion* update, VSplittedPane* pane,
                          int32_t column, int32_t row, int32_t x, int32_t y, int32_t width,
                          int32_t height, bool currentPane, int16_t pass, bool zoomed);
    virtual void BeginColumnHeaderPass(VPainter& painter, const VRegion* update,
                                       VSplittedPane* pane, int32_t x, int32_t y, int32_t width,
                                       int32_t height, int16_t pass, bool zoomed);
    virtual void EndColumnHeaderPass(VPainter& painter, const VRegion* update, VSplittedPane* pane,
                                     int32_t x, int32_t y, int32_t width, int32_t height,
                                     int16_t pass, bool zoomed);
    virtual void DrawColumnHeaderCell(VPainter& painter, const VRegion* update, VSplittedPane* pane,
                                      int32_t column, int32_t x, int32_t y, int32_t width,
                                      int32_t height, int16_t pass, bool zoomed);
    virtual void BeginColumnFooterPass(VPainter& painter, const VRegion* update,
                                       VSplittedPane* pane, int32_t x, int32_t y, int32_t width,
                                       int32_t height, int16_t pass, bool zoomed);
    virtual void EndColumnFooterPass(VPainter& painter, const VRegion* update, VSplittedPane* pane,
                                     int32_t x, int32_t y, int32_t width, int32_t height,
                                     int16_t pass, bool zoomed);
    virtual void DrawColumnFooterCell(VPainter& painter, const VRegion* update, VSplittedPane* pane,
                                      int32_t column, int32_t x, int32_t y, int32_t width,
                                      int32_t height, int16_t pass, bool zoomed);
    virtual void BeginRowHeaderPass(VPainter& painter, const VRegion* update, VSplittedPane* pane,
                                    int32_t x, int32_t y, int32_t width, int32_t height,
                                    int16_t pass, bool zoomed);
    virtual void EndRowHeaderPass(VPainter& painter, const VRegion* update, VSplittedPane* pane,
                                  int32_t x, int32_t y, int32_t width, int32_t height, int16_t pass,
                                  bool zoomed);
    virtual void DrawRowHeaderCell(VPainter& painter, const VRegion* update, VSplittedPane* pane,
                                   int32_t row, int32_t x, int32_t y, int32_t width, int32_t height,
                                   int16_t pass, bool zoomed);
    virtual bool WantsColumnHeaderUpdates();
    virtual bool WantsRowHeaderUpdates();
    virtual bool WantsColumnFooterUpdates();
    virtual void ColumnHeaderViewChanged(VCellScrolledView* view);
    virtual void RowHeaderViewChanged(VCellScrolledView* view);
    virtual void ColumnFooterViewChanged(VCellScrolledView* view);
    virtual bool FilterCellsClick(VCellScrolledView* view, VClic& click);
    virtual bool FilterColumnHeaderClick(VCellScrolledView* view, VClic& click);
    virtual bool FilterRowHeaderClick(VCellScrolledView* view, VClic& click);
    virtual bool FilterColumnFooterClick(VCellScrolledView* view, VClic& click);
    virtual void CellClicked(VCellScrolledView* view, int32_t column, int32_t row, VClic& click);
    virtual void ColumnHeaderClicked(VCellScrolledView* view, int32_t column, int32_t row,
                                     VClic& click);
    virtual void RowHeaderClicked(VCellScrolledView* view, int32_t column, int32_t row,
                                  VClic& click);
    virtual void ColumnFooterClicked(VCellScrolledView* view, int32_t column, int32_t row,
                                     VClic& click);
    virtual void TrackCellMouse(VCellScrolledView* view, const VPoint& point);
    virtual void TrackColumnHeaderMouse(VCellScrolledView* view, const VPoint& point);
    virtual void TrackRowHeaderMouse(VCellScrolledView* view, const VPoint& point);
    virtual void TrackColumnFooterMouse(VCellScrolledView* view, const VPoint& point);
    virtual int32_t GetCellCursor(VCellScrolledView* view, const VPoint& point);
    virtual int32_t GetColumnHeaderCursor(VCellScrolledView* view, const VPoint& point);
    virtual int32_t GetRowHeaderCursor(VCellScrolledView* view, const VPoint& point);
    virtual int32_t GetColumnFooterCursor(VCellScrolledView* view, const VPoint& point);
    virtual void DrawSelectionRegion(VCellScrolledView* view, VCellRangeList& ranges,
                                     VPainter& painter, VRegion& region);
    virtual void DrawFocusFrame(VPainter& painter, int32_t column, int32_t row, const VRect& rect);

    // Counts and settings.
    int32_t GetColumnCount() const { return columnCount; }
    int32_t GetRowCount() const { return rowCount; }
    int32_t GetVisibleColumnCount() const { return visibleColumnCount; }
    int32_t GetVisibleRowCount() const { return visibleRowCount; }
    int32_t GetCurrentColumn() const { return currentColumn; }
    int32_t GetCurrentRow() const { return currentRow; }
    void SetColumnCount(int32_t n, bool disposeFrames);
    void SetRowCount(int32_t n, bool keepHeaderFrames);
    void AppendColumns(int32_t count, bool adjustSelection);
    void AppendRows(int32_t count, bool adjustSelection);
    void SetColumnMajorDrawing(int16_t value) { columnMajorDrawing = value; }
    int16_t GetSelectionMode() const { return selectionMode; }
    void SetSelectionMode(int16_t mode) { selectionMode = mode; }
    void BeginLayoutBatch() { ++layoutBatch; }
    void EndLayoutBatch() { --layoutBatch; }

    // Geometry, in content coordinates; zoomed results are scaled by zoom and truncated.
    int32_t GetColumnWidth(int32_t column, bool zoomed) const;
    int32_t GetRowHeight(int32_t row, bool zoomed) const;
    int32_t GetColumnLeft(int32_t column, bool zoomed) const;
    int32_t GetColumnRight(int32_t column, bool zoomed) const;
    int32_t GetRowTop(int32_t row, bool zoomed) const;
    int32_t GetRowBottom(int32_t row, bool zoomed) const;
    int32_t GetColumnAt(int32_t x, bool zoomed) const;
    int32_t GetRowAt(int32_t y, bool zoomed) const;
    void GetCellRect(int32_t column, int32_t row, VRect& rect, bool zoomed) override;
    void GetVisibleCells(VScrolledView* view, VCellRange& range) const;
    void GetColumnWidthLimits(int32_t column, int32_t& min, int32_t& max, bool zoomed) const;
    void GetRowHeightLimits(int32_t row, int32_t& min, int32_t& max, bool zoomed) const;
    int32_t GetColumnHeaderHeight(bool zoomed) const;
    bool AreColumnHeadersShown() const { return columnHeadersShown != 0; }

    // Sizes and visibility.
    void SetColumnWidth(int32_t width, int32_t column, bool refresh);
    void SetRowHeight(int32_t height, int32_t row, bool refresh);
    void SetColumnVisible(int32_t column, bool visible, bool refresh);
    bool IsColumnVisible(int32_t column) const;
    void SetColumnHeaderHeight(int32_t height);
    void ShowColumnHeaders(bool show, bool force);
    void ShowRowHeaders(bool show, bool force);
    void ShowColumnFooters(bool show);

    // Records and the frames of cells.
    VCellColumn* GetColumnRecord(int32_t column) const { return fRecords.GetColumnRecord(column); }
    VCellRow* GetRowRecord(int32_t row) const { return fRecords.GetRowRecord(row); }
    VIndexedList* GetColumnRecords() const { return fRecords.GetColumnRecords(); }
    VIndexedList* GetRowRecords() const { return fRecords.GetRowRecords(); }
    bool SetCellFrame(VView* view, int32_t column, int32_t row, VFrame* frame, bool dispose);
    void SetCellFrameInPanes(int32_t column, int32_t row, VFrame* frame, bool currentPaneOnly,
                             bool dispose);
    void DetachFrame(VFrame* frame) { fRecords.DetachFrame(frame); }
    void PruneCell(int32_t column, int32_t row) { fRecords.PruneCell(column, row); }
    virtual void DisposeRecords();

    // The current cell and the selection. Every change of them in look 1 inverts exactly the
    // cells whose state changes, so the change lists below hold no cell twice.
    void ChooseCurrentCell(int32_t column, int32_t row);
    void MoveCurrentCell(int32_t column, int32_t row, bool scroll, bool redraw);
    void MoveFocus(int32_t column, int32_t row);
    void ScrollToCurrentCell(int16_t mode, bool force, bool redraw);
    bool IsCurrentCell(int32_t column, int32_t row) const;
    bool IsRangeSelected(const VCellRange& range) const;
    bool IsCellSelected(int32_t column, int32_t row) const;
    bool IsColumnSelected(int32_t column) const;
    bool IsRowSelected(int32_t row) const;
    void AddToSelection(const VCellRange& range, int32_t column, int32_t row, bool redraw);
    void RemoveFromSelection(const VCellRange& range, int32_t column, int32_t row, bool redraw);
    void ClipSelection();
    void RedrawSelectionChanges(VCellRangeList& changes, int32_t oldColumn, int32_t oldRow,
                                int32_t newColumn, int32_t newRow);
    void RedrawHeaderRanges(VCellRangeList& ranges, int16_t views, int16_t panes);
    const VCellRangeList& GetSelection() const { return selection; }

    // Drawing. Regions and rectangles are in the content coordinates of the view.
    void GetSelectionRegion(VCellScrolledView* view, const VCellRangeList& ranges,
                            VRegion& region) const;
    void GetFocusRect(VCellScrolledView* view, int32_t column, int32_t row, VRect& rect,
                      bool zoomed);
    static void ColumnLetters(VString& text, int32_t column);
    void RedrawRangesInView(VPainter& painter, VCellScrolledView* view, VCellRangeList& ranges);

    // The pane's content view, or null.
    static VCellScrolledView* ContentViewOf(VSplittedPane* pane);
    // The panes in the splitter's order.
    std::vector<VSplittedPane*> Panes() const;

protected:
    // The drawing loop of the scrolled views reads the settings below; their size changes drive
    // the automatic fitting and the snapped extents.
    friend class VCellScrolledView;

    CellAxis ColumnAxis() const;
    CellAxis RowAxis() const;
    // Column k of the automatic fitting changed from the old width to the new one: the columns
    // after it absorb the difference. Rows alike.
    void AbsorbColumnChange(int32_t k, int32_t oldWidth, int32_t newWidth);
    void AbsorbRowChange(int32_t k, int32_t oldHeight, int32_t newHeight);
    void ShiftSelection(bool insert, bool rows, int32_t first, int32_t count);
    void RealignColumnFrames(bool refresh);
    void RealignRowFrames(bool refresh);
    // False, leaving the views as they were, when one of them cannot be made.
    bool ShowHeaderViews(int which, bool show);

    double zoom = 1.0;
    int32_t columnCount = 0;
    int32_t rowCount = 0;
    int32_t currentColumn = 0;
    int32_t currentRow = 0;
    VCellRecords fRecords;
    VCellRangeList selection;
    int16_t columnMajorDrawing = 0;
    int16_t passCount = 1;
    int16_t firstCellPass = 1;
    int16_t lastCellPass = 1;
    int16_t defaultMinColumnWidth = 0;
    int16_t defaultMaxColumnWidth = kDefaultMaxCellSize;
    int16_t defaultColumnWidth = kDefaultColumnWidth;
    uint8_t columnsResizable = 1;
    uint8_t snapColumns = 0;
    uint8_t columnHeadersShown = 0;
    uint8_t columnFootersShown = 0;
    int16_t autoFitColumns = 0;
    int16_t columnHeaderHeight = kDefaultHeaderHeight;
    int16_t columnFooterHeight = kDefaultHeaderHeight;
    int16_t defaultMinRowHeight = 0;
    int16_t defaultMaxRowHeight = kDefaultMaxCellSize;
    int16_t defaultRowHeight = kDefaultRowHeight;
    uint8_t rowsResizable = 1;
    uint8_t snapRows = 0;
    uint8_t rowHeadersShown = 0;
    int16_t autoFitRows = 0;
    int16_t rowHeaderWidth = kDefaultRowHeaderWidth;
    int16_t selectionMode = 0;
    uint8_t selectionActive = 0;
    uint8_t currentCellMode = 0;
    int16_t layoutBatch = 0;
    uint8_t rowsBeyondCount = 0;
    uint8_t stretchLastColumn = 0;
    int32_t visibleColumnCount = 0;
    int32_t visibleRowCount = 0;
    uint8_t countsFrozen = 0;
    int16_t selectionLook = 1;
    uint8_t highlightFullSelection = 0;
};
