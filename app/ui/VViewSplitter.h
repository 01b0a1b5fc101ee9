// The view splitter: a view scroller that carries accessory frames on its four sides (column
// headers above, row headers to the left, which scroll with the content), four corner pieces,
// two boxes beside the scroll bars and a grow-box corner, and that the user splits into two
// panes by dragging a split area out of a scroll bar's end. A split splitter holds its two
// panes and the split bar between them; the bar is dragged to resize the panes, dragged past a
// pane's minimum to remove that pane, or double-clicked to remove the first pane.
//
// Layout of an unsplit splitter (N, Q: heights of the top and bottom accessories; O, P: widths
// of the left and right ones; R: the horizontal bar's height; U: the vertical bar's width):
//   the scrolled view at (O, N), (width - U - O - P) x (height - R - N - Q); the accessories
//   around it; each corner piece in its own corner against the bars; the split areas at the
//   near ends of the scroll bars.
//
// Rules:
//  - Accessories, corners, boxes, scroll bars and split areas belong to the innermost unsplit
//    splitters; while split the place setters do nothing and the bar setters go to the panes.
//  - The splitter owns every frame it holds: each is one of its children, and a child that
//    leaves the list (deleted or moved) is forgotten at once.
//  - A split never leaves a pane a negative size.
#pragma once

#include <cstdint>

#include "ui/VViewScroller.h"

class VScrolledView;

// Messages of the splitters.
enum SplitterMessage : int32_t {
    kMsgSplitAreaPressed = -978, // param: the click
    kMsgSplitBarPressed = -977,  // param: the click
    kMsgMoveBar = -976,          // param: bar position and delta packed
    kMsgRemoveSplit = -975,      // param: the bar (pane splitters), nothing (view splitters)
    kMsgGetFocusedView = -974,   // out: VScrolledView*
};

// Bars and split areas are this thick.
constexpr int32_t kSplitBarThickness = 5;
// A split-area drag shorter than this is ignored.
constexpr int32_t kLeastSplitDrag = 6;
// The least size a pane keeps, and what a scroll bar adds to it.
constexpr int32_t kLeastPaneSize = 16;
// Where frames that get no room are put.
constexpr int32_t kParkedAt = -1000;
// Look widget kinds of the split bars and areas.
constexpr int32_t kWidgetSplitFill = 0;
constexpr int32_t kWidgetSplitEdge = 16;
constexpr int32_t kWidgetSplitAreaVertical = 24;
constexpr int32_t kWidgetSplitAreaHorizontal = 25;

// The handle at a scroll bar's end that starts a split: orientation 0 at the horizontal bar
// (panes side by side), 1 at the vertical bar (panes one above the other).
class VSplitArea : public VFrame {
public:
    VSplitArea(VView* parent, uint8_t orientation);
    void DrawBackground(VPainter& painter) override;
    bool MouseDown(VClic& click) override;
    uint8_t GetOrientation() const { return fOrientation; }

private:
    uint8_t fOrientation;
};

// The bar between two panes: orientation 0 a vertical bar (panes side by side), 1 a
// horizontal one.
class VSplitBar : public VFrame {
public:
    VSplitBar(VView* parent, bool horizontal);
    void DrawBackground(VPainter& painter) override;
    bool MouseDown(VClic& click) override;
    bool IsHorizontal() const { return fOrientation != 0; }

private:
    uint8_t fOrientation;
};

class VViewSplitter : public VViewScroller {
public:
    // The places of the pieces around the scrolled view.
    enum Place : int16_t {
        kTopAccessory,
        kLeftAccessory,
        kTopLeftCorner,
        kBottomAccessory,
        kRightAccessory,
        kBottomRightCorner,
        kTopRightCorner,
        kBottomLeftCorner,
        kBottomLeftBox,
        kTopRightBox,
        kCornerBox,
        kPlaceCount
    };

    VViewSplitter(VView* parent, bool verticalBar, bool horizontalBar, bool verticalSplitArea,
                  bool horizontalSplitArea);
    ~VViewSplitter() override;

    VFrame* Clone(VView* newParent, bool flag) override;
    void CopyFrom(VView* newParent, const VFrame& source, bool flag) override;
    void UpdateWindowOrigin(bool parentScrolls) override;
    void RemoveChild(VFrame* child) override;
    int32_t SendMessage(VFrame* sender, int32_t message, void* param) override;
    void SetHorizontalBar(bool show, bool relayout) override;
    void SetVerticalBar(bool show, bool relayout) override;
    void Layout(bool redraw) override;
    void DrawScrolledContent(VPainter& painter, int32_t dh, int32_t dv) override;
    void ShiftContent(int32_t dh, int32_t dv) override;

    virtual void SetHorizontalSplitArea(bool wanted, bool relayout);
    virtual void SetVerticalSplitArea(bool wanted, bool relayout);
    virtual void SetTopAccessory(VFrame* frame, bool relayout);
    virtual void SetLeftAccessory(VFrame* frame, bool relayout);
    virtual void SetBottomAccessory(VFrame* frame, bool relayout);
    virtual void SetTopLeftCorner(VFrame* frame, bool relayout);
    virtual void SetRightAccessory(VFrame* frame, bool relayout);
    virtual void SetBottomRightCorner(VFrame* frame, bool relayout);
    virtual void SetTopRightCorner(VFrame* frame, bool relayout);
    virtual void SetBottomLeftCorner(VFrame* frame, bool relayout);
    virtual void SetBottomLeftBox(VFrame* frame, bool relayout);
    virtual void SetTopRightBox(VFrame* frame, bool relayout);
    virtual void SetCornerBox(VFrame* frame, bool relayout);
    virtual void ShowTopAccessory(bool show, bool relayout);
    virtual void ShowLeftAccessory(bool show, bool relayout);
    virtual void ShowTopLeftCorner(bool show, bool relayout);
    virtual void ShowBottomAccessory(bool show, bool relayout);
    virtual void ShowRightAccessory(bool show, bool relayout);
    virtual void ShowBottomRightCorner(bool show, bool relayout);
    virtual void ShowTopRightCorner(bool show, bool relayout);
    virtual void ShowBottomLeftCorner(bool show, bool relayout);
    virtual void ShowBottomLeftBox(bool show, bool relayout);
    virtual void ShowTopRightBox(bool show, bool relayout);
    virtual void ShowCornerBox(bool show, bool relayout);
    // False, changing nothing, when refused.
    virtual bool Split(bool horizontal, int32_t position);
    virtual void MakePanes();
    virtual void Unsplit(bool keepSecond);
    virtual void GetSplitMinimums(int32_t& firstWidth, int32_t& firstHeight, int32_t& secondWidth,
                                  int32_t& secondHeight);
    virtual void MoveSplit(int32_t delta);
    virtual void SetMinimumPaneSize(int32_t width, int32_t height);

    using VViewScroller::GetScrolledView;
    // With the flag the focused pane's view (or null), else the own view or the first pane's.
    VScrolledView* GetScrolledView(bool ofFocusedPane);

    // The place's frame, or null; a frame taken out stays a child until it is placed again.
    VFrame* GetPlace(Place place) const {
        return place >= 0 && place < kPlaceCount ? fPlaces[place] : nullptr;
    }
    VFrame* TakePlace(Place place);
    void SetPlace(Place place, VFrame* frame, bool relayout);
    void ShowPlace(Place place, bool show, bool relayout);
    VFrame* GetTopAccessory() const { return fPlaces[kTopAccessory]; }
    VFrame* GetLeftAccessory() const { return fPlaces[kLeftAccessory]; }
    VFrame* GetBottomAccessory() const { return fPlaces[kBottomAccessory]; }
    VFrame* GetTopRightBox() const { return fPlaces[kTopRightBox]; }
    bool IsTopAccessoryVisible() const;
    bool IsLeftAccessoryVisible() const;

    bool IsSplit() const { return fSplitBar != nullptr; }
    bool IsSplitHorizontal() const { return fSplitHorizontal != 0; }
    VViewSplitter* GetFirstPane() const { return fFirstPane; }
    VViewSplitter* GetSecondPane() const { return fSecondPane; }
    VViewSplitter* GetOwnerSplitter() const { return fOwnerSplitter; }
    VSplitBar* GetSplitBar() const { return fSplitBar; }
    VSplitArea* GetHorizontalSplitArea() const { return fHorizontalSplitArea; }
    VSplitArea* GetVerticalSplitArea() const { return fVerticalSplitArea; }
    int32_t GetMinPaneWidth() const { return fMinPaneWidth; }
    int32_t GetMinPaneHeight() const { return fMinPaneHeight; }
    // Corner modes 0 to 5 of the four corners (kTopLeftCorner … kBottomLeftCorner).
    void SetCornerMode(Place corner, uint8_t mode);
    uint8_t GetCornerMode(Place corner) const;
    // A visible scroll bar of this splitter or, while split, of the pane that holds it.
    bool HasVisibleBar(bool horizontal) const;

protected:
    // The size a corner piece takes by its mode from its neighbours' thickness; false for none.
    static bool CornerSize(uint8_t mode, int32_t a, int32_t b, int32_t& width, int32_t& height);
    // The room a place takes in the layout: its frame exists and is enabled.
    bool Counts(Place place) const;
    void LayoutSplit();
    void LayoutUnsplit(bool redraw);
    // The steps of LayoutUnsplit on one set of measures: the view, the boxes, the bars with
    // their split areas, the corner pieces, then the accessories between them.
    struct UnsplitMeasures;
    UnsplitMeasures MeasureUnsplit();
    void PlaceUnsplitView(const UnsplitMeasures& m);
    void PlaceUnsplitBoxes(const UnsplitMeasures& m);
    void PlaceUnsplitBars(const UnsplitMeasures& m);
    void PlaceCornerPieces(UnsplitMeasures& m);
    void PlaceAccessories(const UnsplitMeasures& m);
    void DragSplitArea(VSplitArea* area, VClic& click);
    void DragSplitBar(VClic& click);
    void CopySettingsTo(VViewSplitter* other) const;

    VViewSplitter* fOwnerSplitter = nullptr;
    VViewSplitter* fFirstPane = nullptr;
    VViewSplitter* fSecondPane = nullptr;
    VSplitBar* fSplitBar = nullptr;
    VSplitArea* fHorizontalSplitArea = nullptr;
    VSplitArea* fVerticalSplitArea = nullptr;
    VFrame* fPlaces[kPlaceCount] = {};
    int32_t fMinPaneWidth = -1;
    int32_t fMinPaneHeight = -1;
    uint8_t fSplitHorizontal = 0;
    uint8_t fWantsHorizontalSplitArea = 0;
    uint8_t fWantsVerticalSplitArea = 0;
    uint8_t fTopLeftMode = 5;
    uint8_t fTopRightMode = 5;
    uint8_t fBottomLeftMode = 5;
    uint8_t fBottomRightMode = 5;
};

// The splitter used as one cell of a pane splitter: it knows its column and row and hands its
// scroll requests to the pane splitter with itself as sender.
class VSplittedPane : public VViewSplitter {
public:
    explicit VSplittedPane(VView* parent);

    VFrame* Clone(VView* newParent, bool flag) override;
    void CopyFrom(VView* newParent, const VFrame& source, bool flag) override;
    int32_t SendMessage(VFrame* sender, int32_t message, void* param) override;
    void SetHorizontalBar(bool show, bool relayout) override;
    void SetVerticalBar(bool show, bool relayout) override;

    int16_t GetColumn() const { return fColumn; }
    int16_t GetRow() const { return fRow; }
    void SetColumn(int16_t column) { fColumn = column; }
    void SetRow(int16_t row) { fRow = row; }
    void SetPlaceInGrid(int16_t column, int16_t row) {
        fColumn = column;
        fRow = row;
    }
    bool IsHorizontalBarSuppressed() const { return fHorizontalBarSuppressed != 0; }
    bool IsVerticalBarSuppressed() const { return fVerticalBarSuppressed != 0; }
    void SetBarsSuppressed(bool horizontal, bool vertical);

private:
    int16_t fColumn = 1;
    int16_t fRow = 1;
    uint8_t fHorizontalBarSuppressed = 0;
    uint8_t fVerticalBarSuppressed = 0;
    uint8_t fSpareA = 0;
    uint8_t fSpareB = 0;
};
