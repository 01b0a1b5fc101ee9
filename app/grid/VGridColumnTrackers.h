// The two drags of a list box's header row, each a mouse-tracked VDragger that lives for one
// drag:
//  - VGridColumnSizer follows the mouse while the right edge of a column header is dragged and
//    sets the column's width live, between the column's minimum and maximum.
//  - VGridColumnDragger follows the mouse while a column header is dragged: the header floats
//    half-blended over the header row with a marker where the column would land. The grid view
//    reads the drop afterwards and moves the column itself.
//
// The tracker's frame is the frame the header row shows in; the scroll frame it watches is the
// content view of that frame's pane (the frame itself when it is no pane's view but a scrolled
// view). Positions are horizontal and local to the frame, unscrolled; the drags scroll
// horizontally only.
#pragma once

#include <cstdint>

#include "drawing/quickdraw/PackedColor.h"
#include "toolbox/core/VShape.h"
#include "ui/VDragger.h"

class VCellColumn;
class VGridView;
class VOffscreenPainter;
class VSplittedPane;

// The marker of the column dragger's drop place: red 128, 2 pixels wide, 3 pixels left of the
// last column's right edge when the drop follows the last column.
constexpr PackedColor kColumnDropMarkerColor = PackedColorFromBytes(128, 0, 0);
constexpr int32_t kColumnDropMarkerWidth = 2;
constexpr int32_t kColumnDropMarkerEndInset = 3;
// The mouse must move more than this far before the header floats.
constexpr int32_t kColumnDragSlack = 4;
// The floating header is copied at half strength.
constexpr uint8_t kColumnDragBlendLevel = 128;
// What a width limit stands for when it is stored negative.
constexpr int16_t kSizerNoMaximum = 32000;

class VGridColumnSizer : public VDragger {
public:
    // The column's width, limits and the drag in the frame, starting at the click's position.
    // A negative minimum is 0, a negative maximum 32000, and a maximum below the minimum is
    // the minimum.
    VGridColumnSizer(VGridView* view, VFrame* frame, const VClic& click, VCellColumn* record,
                     int32_t column);
    ~VGridColumnSizer() override;

    // The limits in frame positions, and whether the pane is scrolled as far right as it goes.
    void BeginDrag(DragDropInfo& info) override;
    // The width follows the mouse between the limits and is clamped beyond them.
    void DragMoved(VFrame* previousTarget, VFrame* newTarget, int32_t dh, int32_t dv,
                   DragDropInfo& info) override;
    void EndDrag(VFrame* target, DragDropInfo& info) override;
    // The sizer does not scroll.
    void AutoScroll(int32_t dh, int32_t dv) override;

    int32_t GetColumn() const { return fColumn; }
    int32_t GetMousePosition() const { return fMousePosition; }
    int32_t GetLowerLimit() const { return fLowerLimit; }
    int32_t GetUpperLimit() const { return fUpperLimit; }
    int16_t GetWidth() const { return fWidth; }
    int16_t GetMinimumWidth() const { return fMinimumWidth; }
    int16_t GetMaximumWidth() const { return fMaximumWidth; }

    // Shared by every sizer: the pane of the last drag began scrolled fully right.
    static bool IsPinnedRight();
    static void ResetPinnedRight();

private:
    VGridView* fView;
    int32_t fColumn;
    int32_t fMousePosition;
    int32_t fLowerLimit = 0;
    int32_t fUpperLimit = 0;
    int16_t fWidth;
    int16_t fMinimumWidth;
    int16_t fMaximumWidth;
};

class VGridColumnDragger : public VDragger {
public:
    VGridColumnDragger(VFrame* frame, const VClic& click, VGridView* view, int32_t column,
                       int32_t lockedColumns);
    // Deletes both images.
    ~VGridColumnDragger() override;

    // The limits, the floating header's rectangle and the two images.
    void BeginDrag(DragDropInfo& info) override;
    // Composes strip, marker and floating header off screen and copies them to the screen in
    // one step.
    void DragMoved(VFrame* previousTarget, VFrame* newTarget, int32_t dh, int32_t dv,
                   DragDropInfo& info) override;
    void EndDrag(VFrame* target, DragDropInfo& info) override;
    // The frame scrolls as for any dragger; the strip is drawn again.
    void AutoScroll(int32_t dh, int32_t dv) override;

    // The column before which the dragged one would be inserted (column count + 1 after the
    // last); 0 outside the limits.
    int32_t GetDropColumn() const;
    // Draws the headers the frame shows into the strip image.
    void RedrawStrip();

    bool HasMoved() const { return fMoved != 0; }
    int32_t GetColumn() const { return fColumn; }
    int32_t GetLockedColumns() const { return fLockedColumns; }
    const VRect& GetImageRect() const { return fImageRect; }
    VOffscreenPainter* GetHeaderImage() const { return fHeaderImage; }
    VOffscreenPainter* GetStripImage() const { return fStripImage; }
    int32_t GetMousePosition() const { return fMousePosition; }
    int32_t GetStartPosition() const { return fStartPosition; }
    int32_t GetLowerLimit() const { return fLowerLimit; }
    int32_t GetUpperLimit() const { return fUpperLimit; }

private:
    // The strip's copy with the marker and the floating header, to the screen.
    void ShowComposition();
    // The rectangle the grid view is visible in, local to the frame.
    VRect VisibleRect() const;
    int32_t HeaderHeight() const;

    uint8_t fMoved = 0;
    VGridView* fView;
    int32_t fColumn;
    int32_t fLockedColumns;
    VRect fImageRect;
    VOffscreenPainter* fHeaderImage = nullptr;
    VOffscreenPainter* fStripImage = nullptr;
    int32_t fMousePosition;
    int32_t fStartPosition;
    int32_t fLowerLimit = 0;
    int32_t fUpperLimit = 0;
};

// The frame a header press of the view is tracked in: the column header view of the first-row
// pane under the mouse, else of the current pane's column, else that pane's content view; null
// without panes. local receives the click with the pressed point (content coordinates) made
// local to that frame.
VFrame* ColumnTrackerFrame(VGridView* view, const VClic& click, const VPoint& point, VClic& local);

// The scroll frame a tracker in the frame watches: the content view of the frame's pane when
// the frame is a cell view's scrolled view, else the frame when it scrolls; null otherwise.
VScrolledView* ColumnTrackerScrollFrame(VFrame* frame);
