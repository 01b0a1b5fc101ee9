// The pane splitter: a view divided into a grid of panes, columns by rows, separated by bars of
// one thickness. The panes of a column scroll together horizontally and the panes of a row
// vertically, so the grid behaves as one document seen through several windows: only the last
// row carries horizontal scroll bars (one per column), only the last column vertical ones (one
// per row). The user adds a split by dragging a pane's split area, moves a bar by dragging it,
// and removes a split by dragging a bar past its neighbour or double-clicking it.
//
// The multi split bar is one frame over the whole splitter holding every bar position; it
// answers hit tests only on the bars, so every other point reaches the panes.
//
// Rules:
//  - Once the first pane is registered there are columnCount x rowCount panes, one per
//    (column, row); bars exist only between panes, so the last pane is never removed.
//  - Pane (c, r) spans from 0 (c = 1) or column bar c - 1 + thickness to the width (c last) or
//    column bar c; rows alike. A bar's position is its left (top) edge.
//  - A bar position, index, column or row that arrives in a message is checked against the
//    bars and panes before use; one that names nothing changes nothing.
#pragma once

#include <vector>

#include <cstdint>

#include "toolbox/core/VTypedArrays.h"
#include "ui/VViewSplitter.h"

class VPaneSplitter;

class VMultiSplitBar : public VFrame {
public:
    explicit VMultiSplitBar(VPaneSplitter* parent);
    ~VMultiSplitBar() override;

    bool ContainsLocalPoint(const VPoint& point) const override;
    bool ContainsPoint(const VPoint& point) const override;
    void DrawBackground(VPainter& painter) override;
    bool MouseDown(VClic& click) override;
    int32_t GetCursorAt(VClic& click) override;
    VFrame* FindTarget(const VPoint& local, bool mustBeClickable) override;

    // Answers the index the bar took.
    int16_t InsertRowBar(int16_t position, bool fixed);
    void MoveRowBar(int16_t oldPosition, int16_t newPosition);
    void SetRowBarPosition(int16_t index, int16_t position);
    void DeleteRowBar(int16_t index);
    int16_t GetRowBarPosition(int16_t index) const;
    // -1 when no bar lies there.
    int16_t FindRowBar(int16_t position) const;
    // The position of the bar under the local point, 0 when none.
    int16_t RowBarAt(const VPoint& local) const;
    bool IsRowFixed(int16_t row) const;
    int16_t InsertColumnBar(int16_t position, bool fixed);
    void MoveColumnBar(int16_t oldPosition, int16_t newPosition);
    void SetColumnBarPosition(int16_t index, int16_t position);
    void DeleteColumnBar(int16_t index);
    int16_t GetColumnBarPosition(int16_t index) const;
    int16_t FindColumnBar(int16_t position) const;
    int16_t ColumnBarAt(const VPoint& local) const;
    bool IsColumnFixed(int16_t column) const;
    void SetKeepSorted(bool sorted);

    int16_t CountRowBars() const { return static_cast<int16_t>(fRowBars.GetCount()); }
    int16_t CountColumnBars() const { return static_cast<int16_t>(fColumnBars.GetCount()); }
    bool CanDragRowBar(int16_t index) const;
    bool CanDragColumnBar(int16_t index) const;
    void SetLastColumnFixed(bool fixed) { fLastColumnFixed = fixed ? 1 : 0; }
    void SetLastRowFixed(bool fixed) { fLastRowFixed = fixed ? 1 : 0; }

private:
    int32_t Thickness() const;
    bool BarUnder(const VPoint& local) const;
    static int16_t Insert(VArrayWord& bars, VArrayBoolean& fixed, int16_t position, bool isFixed);
    static int16_t Find(const VArrayWord& bars, int16_t position);
    void DragBar(VClic& click, bool isRow, int16_t position, int16_t index);

    VArrayWord fRowBars;
    VArrayBoolean fRowFixed;
    VArrayWord fColumnBars;
    VArrayBoolean fColumnFixed;
    uint8_t fLastColumnFixed = 0;
    uint8_t fLastRowFixed = 0;
};

class VPaneSplitter : public VView {
public:
    explicit VPaneSplitter(VView* parent);
    ~VPaneSplitter() override;

    void SetSize(int32_t width, int32_t height, bool redraw) override;
    int32_t SendMessage(VFrame* sender, int32_t message, void* param) override;
    void PrepareToDie() override;
    void RemoveChild(VFrame* child) override;

    virtual void ScrollPanes(int32_t dh, int32_t dv, int16_t column, int16_t row, int16_t mode,
                             bool constrain);
    // False, changing nothing, when refused.
    virtual bool AddSplit(bool isRow, int16_t index, int32_t position, bool validate, bool fixed);
    virtual int32_t ValidateBarPosition(bool isRow, int16_t index, int32_t position);
    virtual void BarsMoved();
    virtual void RemoveSplit(bool isRow, int16_t index);
    virtual void GetPaneMargins(int16_t column, int16_t row, int32_t& left, int32_t& top,
                                int32_t& right, int32_t& bottom);
    virtual void SetCurrentPane(VSplittedPane* pane);

    // The pane must already be a child; its position stays.
    void AddFirstPane(VSplittedPane* pane, bool relayout);
    VSplittedPane* GetPane(int16_t column, int16_t row) const;
    VSplittedPane* GetCurrentPane() const { return GetPane(fCurrentColumn, fCurrentRow); }
    bool IsCurrentPane(const VSplittedPane* pane) const;
    int16_t GetColumnWidth(int16_t column) const;
    int16_t GetRowHeight(int16_t row) const;
    bool IsColumnFixed(int16_t column) const;
    bool IsRowFixed(int16_t row) const;
    void ShowHorizontalScrollBarsOfRow(bool show, bool relayout);
    void ShowVerticalScrollBarsOfColumn(bool show, bool relayout);
    bool HasHorizontalScrollBar() const;
    bool HasVerticalScrollBar() const;
    void GetTotalSize(int32_t& width, int32_t& height) const;
    void ApplyPanePositions();
    void Layout(int32_t oldWidth, int32_t oldHeight);
    // The pane is one of this splitter's panes (a reference checked before use).
    bool HoldsPane(const VFrame* frame) const;

    VMultiSplitBar* GetMultiSplitBar() const { return fMultiSplitBar; }
    int16_t GetColumnCount() const { return fColumnCount; }
    int16_t GetRowCount() const { return fRowCount; }
    int16_t GetCurrentColumn() const { return fCurrentColumn; }
    int16_t GetCurrentRow() const { return fCurrentRow; }
    int16_t GetBarThickness() const { return fBarThickness; }
    int16_t GetPaneMargin() const { return fPaneMargin; }
    void SetPaneMargin(int16_t margin) { fPaneMargin = margin; }
    bool IsIncrementalScroll() const { return fIncrementalScroll != 0; }
    void SetIncrementalScroll(bool incremental) { fIncrementalScroll = incremental ? 1 : 0; }
    bool IsInBurst() const { return fBurstPainter != nullptr; }
    // The look's scroll-bar width.
    int32_t ScrollBarWidth() const;

protected:
    // The panes in list order.
    template <typename Visit> void ForEachPane(Visit visit) const;
    void MoveBar(uint32_t packed);
    // Where the bar may go: from the far edge of the bar before it to the near edge of the next.
    void GetBarLimits(bool isRow, int16_t index, int32_t& minimum, int32_t& maximum) const;
    void DragSplitArea(VSplitArea* area, VClic& click);
    // The steps of AddSplit: where the new bar goes (-1: refused), the copies of the row's
    // (column's) panes made before anything changes, and each copy placed before its pane.
    int32_t SplitBarPlace(bool isRow, int16_t index, int32_t position) const;
    bool MakeSplitCopies(bool isRow, int16_t index, std::vector<VSplittedPane*>& copies);
    void PlaceSplitCopy(bool isRow, int16_t index, int16_t i, int32_t position, VSplittedPane* copy,
                        bool active);
    void BeginBurst();
    void EndBurst();
    // Ends the buffer only when buffered says this splitter (or its burst) began it.
    void DrawScroll(VPainter& painter, bool burst, bool buffered, const VSplittedPane* const* panes,
                    const int32_t* dhs, const int32_t* dvs, int32_t count);

    VMultiSplitBar* fMultiSplitBar = nullptr;
    VChainListPtrOf<VObject*> fPanes;
    int16_t fColumnCount = 0;
    int16_t fRowCount = 0;
    int16_t fCurrentColumn = 0;
    int16_t fCurrentRow = 0;
    int16_t fBarThickness = kSplitBarThickness;
    int16_t fPaneMargin = kLeastPaneSize;
    VPainter* fBurstPainter = nullptr;
    uint8_t fBurstBuffered = 0;
    uint8_t fIncrementalScroll = 0;

    friend class VMultiSplitBar;
};
