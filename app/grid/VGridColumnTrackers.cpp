/*
 * Tracks a press on a grid's header row, either resizing a column as the mouse moves or floating
 * its header toward a new place. ColumnTrackerFrame picks the frame and makes the click local to
 * it, and a tracker built on them sets its limits in BeginDrag before DragMoved uses them. Columns
 * are measured in content coordinates and the mouse in frame coordinates, so the scroll position
 * is added or subtracted wherever the two meet. The dragger keeps the row as a ready-made picture,
 * composes each step over a copy of it and redraws it after scrolling. Sums are formed in 64 bits
 * and clamped back, so extreme positions stop at the ends of the range instead of wrapping.
 */
#include "grid/VGridColumnTrackers.h"

#include <kzmac/Events.h>

#include <algorithm>
#include <cstdlib>

#include "drawing/painters/ScreenPainters.h"
#include "grid/GridMath.h"
#include "grid/VCell.h"
#include "grid/VCellScrolledView.h"
#include "grid/VGridView.h"
#include "ui/VViewSplitter.h"

namespace {

// The depth of the trackers' offscreen images.
constexpr int16_t kTrackerImageDepth = 32;
// The header cells are drawn in the cell view's first pass.
constexpr int16_t kHeaderPass = 1;

// Shared by every sizer.
bool gSizerPinnedRight = false;

// A missing scroll frame counts as unscrolled, so callers can use the result without a test of
// their own.
int32_t ScrollOf(const VScrolledView* frame) {
    return frame ? frame->GetScrollH() : 0;
}

// A null frame is allowed: the cast then gives null, just as it does for a frame of another class.
VSplittedPane* PaneOf(VFrame* frame) {
    auto* view = dynamic_cast<VCellScrolledView*>(frame);
    return view ? view->GetPane() : nullptr;
}

// An image of the size, or none when its world cannot be had.
VOffscreenPainter* NewImage(int32_t width, int32_t height) {
    auto* image = new VOffscreenPainter(width, height, kTrackerImageDepth);
    // An image without a world is deleted here, so callers need to test for null only. A non-null
    // result belongs to the caller.
    if (image && !image->GetWorld()) {
        delete image;
        image = nullptr;
    }
    return image;
}

// Narrows to the 16 bits a sizer width is kept in; 40000 becomes 32767 rather than a negative
// width.
int16_t Clamp16(int32_t value) {
    return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

} // namespace

VScrolledView* ColumnTrackerScrollFrame(VFrame* frame) {
    // The pane's content view comes first because a header view is itself a scrolled view and
    // would otherwise be returned by the cast below.
    if (VSplittedPane* pane = PaneOf(frame))
        if (VCellScrolledView* content = VCellView::ContentViewOf(pane)) return content;
    return dynamic_cast<VScrolledView*>(frame);
}

VFrame* ColumnTrackerFrame(VGridView* view, const VClic& click, const VPoint& point, VClic& local) {
    // Copied before any early return, so local holds the unconverted click even when the result is
    // null.
    local = click;
    if (!view) return nullptr;
    VSplittedPane* current = view->GetCurrentPane();
    if (!current) return nullptr;
    // Header views exist in the first pane row only.
    VFrame* frame = nullptr;
    Point mouse{};
    // The hit test uses the present global mouse position, because the headers are compared by
    // their screen origins; point is used for the conversion at the end alone.
    GetGlobalMouse(&mouse);
    for (VSplittedPane* pane : view->Panes()) {
        VFrame* header = pane->GetTopAccessory();
        if (!header || !header->IsVisible()) continue;
        int32_t h = 0, v = 0;
        header->GetScreenOrigin(&h, &v);
        if (VRect(h, v, header->GetWidth(), header->GetHeight())
                .ContainsPoint(VPoint(mouse.h, mouse.v))) {
            frame = header;
            break;
        }
    }
    // The mouse may be over no visible header. The current pane's column then decides, through its
    // pane in row 1.
    if (!frame)
        if (VSplittedPane* top = view->GetPane(current->GetColumn(), 1))
            if (VFrame* header = top->GetTopAccessory(); header && header->IsVisible())
                frame = header;
    if (!frame) frame = VCellView::ContentViewOf(current);
    if (!frame) return nullptr;
    int32_t sh = 0, sv = 0;
    frame->GetScrollPosition(&sh, &sv);
    // Content coordinates become frame coordinates by taking off the scroll: a point at 350 in a
    // frame scrolled by 300 lands at 50.
    local.SetPosTo(Clamp32(int64_t{point.GetX()} - sh), Clamp32(int64_t{point.GetY()} - sv));
    return frame;
}

// --- the sizer ---

VGridColumnSizer::VGridColumnSizer(VGridView* view, VFrame* frame, const VClic& click,
                                   VCellColumn* record, int32_t column)
    : VDragger(frame, click), fView(view), fColumn(column), fMousePosition(click.GetX()) {
    SetDragKind(kDragKindMouse);
    if (record) {
        // A hidden column starts from width 0, whatever width its record holds. A negative stored
        // width is no usable number, so the view is asked for the real one.
        fWidth = record->visible ? record->width : 0;
        if (fWidth < 0 && view) fWidth = Clamp16(view->GetColumnWidth(column, false));
        fMinimumWidth = std::max<int16_t>(record->minWidth, 0);
        fMaximumWidth = record->maxWidth < 0 ? kSizerNoMaximum : record->maxWidth;
    } else {
        fWidth = view ? Clamp16(view->GetColumnWidth(column, false)) : 0;
        fMinimumWidth = 0;
        fMaximumWidth = kSizerNoMaximum;
    }
    // A maximum below the minimum would let the clamps cross: the minimum holds.
    fMaximumWidth = std::max(fMaximumWidth, fMinimumWidth);
    // AutoScroll does nothing here, yet the view is still needed: BeginDrag and DragMoved read its
    // scroll position and widths.
    SetAutoScrollView(ColumnTrackerScrollFrame(frame), false, true);
}

VGridColumnSizer::~VGridColumnSizer() = default;

bool VGridColumnSizer::IsPinnedRight() {
    return gSizerPinnedRight;
}

// The flag outlives the sizer that set it, and stays until the next BeginDrag or this call.
void VGridColumnSizer::ResetPinnedRight() {
    gSizerPinnedRight = false;
}

void VGridColumnSizer::BeginDrag(DragDropInfo&) {
    VScrolledView* scroll = GetAutoScrollView();
    const int32_t s = ScrollOf(scroll);
    const int64_t left = fView ? fView->GetColumnLeft(fColumn, false) : 0;
    // The limits are where the column's right edge would lie at its extreme widths. With the left
    // edge at 200, a scroll of 50 and a minimum of 30, the lower limit is 180.
    fLowerLimit = Clamp32(fMinimumWidth + (left - s));
    fUpperLimit = Clamp32(fMaximumWidth + (left - s));
    // Pinned means scrolled and touching the right end: scroll 300 plus pane width 500 equals
    // content width 800. Content that fits its pane has scroll 0 and does not count.
    gSizerPinnedRight =
        scroll && s != 0 && int64_t{s} + scroll->GetWidth() == int64_t{scroll->GetContentWidth()};
}

void VGridColumnSizer::DragMoved(VFrame*, VFrame*, int32_t dh, int32_t, DragDropInfo&) {
    fMousePosition = Clamp32(int64_t{fMousePosition} + dh);
    int32_t width = 0;
    if (fMousePosition < fLowerLimit)
        width = fMinimumWidth;
    else if (fMousePosition > fUpperLimit)
        width = fMaximumWidth;
    else
        width = std::clamp<int32_t>(fWidth + dh, fMinimumWidth, fMaximumWidth);
    // Steps that leave the width as it was, such as moves beyond a limit already reached, cause no
    // layout or redraw.
    if (width == fWidth || !fView) return;
    // The cast loses nothing, as each branch gives a value between two 16-bit limits.
    fWidth = static_cast<int16_t>(width);
    fView->SetColumnWidth(fColumn, fWidth);
    VScrolledView* scroll = GetAutoScrollView();
    if (gSizerPinnedRight && scroll) {
        // The right end stays in view: the pane scrolls with its headers.
        const int64_t to =
            std::max<int64_t>(int64_t{scroll->GetContentWidth()} - scroll->GetWidth(), 0);
        const int32_t by = Clamp32(to - scroll->GetScrollH());
        VSplittedPane* pane = PaneOf(scroll);
        if (by != 0 && pane) fView->ScrollBy(by, 0, pane->GetRow(), pane->GetColumn(), true);
    }
    fView->Invalidate(kInvalMark);
}

void VGridColumnSizer::EndDrag(VFrame*, DragDropInfo&) {}

// The empty override keeps the base class from scrolling; a resize scrolls through the pinned case
// in DragMoved instead.
void VGridColumnSizer::AutoScroll(int32_t, int32_t) {}

// --- the dragger ---

VGridColumnDragger::VGridColumnDragger(VFrame* frame, const VClic& click, VGridView* view,
                                       int32_t column, int32_t lockedColumns)
    : VDragger(frame, click), fView(view), fColumn(column), fLockedColumns(lockedColumns),
      fMousePosition(click.GetX()), fStartPosition(click.GetX()) {
    SetDragKind(kDragKindMouse);
    VScrolledView* scroll = ColumnTrackerScrollFrame(frame);
    SetAutoScrollView(scroll, false, true);
    if (scroll) fUpperLimit = std::min(scroll->GetWidth(), scroll->GetContentWidth());
}

// The dragger owns both images. The getters lend them out, and the pointers end with the drag.
VGridColumnDragger::~VGridColumnDragger() {
    delete fStripImage;
    delete fHeaderImage;
}

int32_t VGridColumnDragger::HeaderHeight() const {
    return fView ? fView->GetColumnHeaderHeight(false) : 0;
}

void VGridColumnDragger::BeginDrag(DragDropInfo&) {
    fMoved = 0;
    fLowerLimit = 0;
    VScrolledView* scroll = GetAutoScrollView();
    // Content narrower than the pane ends the drop range at the last column, not at the pane's
    // edge. The strip image takes this width too, so it must be set before the image is made.
    fUpperLimit = scroll ? std::min(scroll->GetWidth(), scroll->GetContentWidth()) : 0;
    const int32_t s = ScrollOf(scroll);
    const int32_t height = HeaderHeight();
    const int32_t width = fView ? fView->GetColumnWidth(fColumn, false) : 0;
    const int64_t left = fView ? int64_t{fView->GetColumnLeft(fColumn, false)} - s : 0;
    fImageRect = VRect(Clamp32(left), 0, width, height);

    // Images of an earlier BeginDrag are released and their pointers cleared first, so a second
    // call does not leak and an early return leaves no dangling pointer.
    delete fHeaderImage;
    fHeaderImage = nullptr;
    delete fStripImage;
    fStripImage = nullptr;
    if (!fView) return;
    fHeaderImage = NewImage(width, height);
    // Without a header image the drag still works: the strip and the marker are shown and the
    // floating header is left out.
    if (fHeaderImage) {
        fHeaderImage->SetLook(fView->GetEffectiveLook());
        fHeaderImage->PushClip(false);
        fHeaderImage->ClipToRect(VRect(0, 0, width, height), false);
        fView->DrawColumnHeaderCell(*fHeaderImage, nullptr, PaneOf(GetSourceFrame()), fColumn, 0, 0,
                                    width, height, kHeaderPass, false);
        fHeaderImage->PopClip();
    }
    fStripImage = NewImage(fUpperLimit, height);
    if (fStripImage) fStripImage->SetLook(fView->GetEffectiveLook());
    RedrawStrip();
}

void VGridColumnDragger::RedrawStrip() {
    if (!fStripImage || !fView) return;
    VScrolledView* scroll = GetAutoScrollView();
    const int32_t s = ScrollOf(scroll);
    const int32_t height = HeaderHeight();
    fStripImage->EraseRect(0, 0, fStripImage->GetWidth(), height);
    const int32_t first = fView->GetColumnAt(s, false);
    // The strip has been erased by now, so with no column at the scroll position it stays blank
    // rather than showing old headers.
    if (first == 0 || !scroll) return;
    const int32_t paneWidth = scroll->GetWidth();
    const int32_t contentWidth = scroll->GetContentWidth();
    int32_t last = contentWidth < paneWidth
                       ? fView->GetColumnAt(contentWidth - 1, false)
                       : fView->GetColumnAt(Clamp32(int64_t{s} + paneWidth - 1), false);
    // Past the last column the strip ends with it.
    if (last == 0) last = fView->GetVisibleColumnCount();
    // The first column may begin left of the pane. With its left edge at 280 and a scroll of 300,
    // drawing starts at -20 and the image cuts the header off.
    int64_t x = int64_t{fView->GetColumnLeft(first, false)} - s;
    VSplittedPane* pane = PaneOf(GetSourceFrame());
    for (int32_t column = first; column <= last; ++column) {
        const int32_t width = fView->GetColumnWidth(column, false);
        if (width <= 0) continue;
        fStripImage->PushClip(false);
        // Each header is clipped to its own cell, so a long title cannot run into its neighbour.
        fStripImage->ClipToRect(VRect(Clamp32(x), 0, width, height), false);
        fView->DrawColumnHeaderCell(*fStripImage, nullptr, pane, column, Clamp32(x), 0, width,
                                    height, kHeaderPass, false);
        fStripImage->PopClip();
        x += width;
    }
}

int32_t VGridColumnDragger::GetDropColumn() const {
    // A position exactly on a limit is already outside. Both limits are frame positions, so they
    // are compared before the scroll is added.
    if (!fView || fMousePosition <= fLowerLimit || fMousePosition >= fUpperLimit) return 0;
    const int64_t p = int64_t{fMousePosition} + ScrollOf(GetAutoScrollView());
    const int32_t k = fView->GetColumnAt(Clamp32(p), false);
    if (k == 0) return 0;
    const int64_t middle =
        int64_t{fView->GetColumnLeft(k, false)} + fView->GetColumnWidth(k, false) / 2;
    // The half of the column under the mouse decides. For column 3 at 200 with width 80 the middle
    // is 240: position 240 gives 3 and 241 gives 4. Locked columns are not considered here.
    return p > middle ? k + 1 : k;
}

void VGridColumnDragger::DragMoved(VFrame*, VFrame*, int32_t dh, int32_t, DragDropInfo&) {
    if (dh == 0) return;
    fMousePosition = Clamp32(int64_t{fMousePosition} + dh);
    // Once set, the flag stays for the drag, even if the mouse returns to its start. A press at
    // 100 begins to float at 105, not at 104.
    if (!fMoved && std::llabs(int64_t{fMousePosition} - fStartPosition) > kColumnDragSlack)
        fMoved = 1;
    // The floating header keeps to the mouse from the press on, drawn or not.
    fImageRect.SetPosTo(Clamp32(int64_t{fImageRect.GetLeft()} + dh), fImageRect.GetTop());
    if (!fMoved) return;
    const int64_t right = int64_t{fImageRect.GetLeft()} + fImageRect.GetWidth();
    // Nothing is composed while the floating header lies wholly to one side of the strip.
    if (right < fLowerLimit || fImageRect.GetLeft() > fUpperLimit) return;
    ShowComposition();
}

void VGridColumnDragger::ShowComposition() {
    if (!fStripImage || !fView) return;
    const int32_t width = fStripImage->GetWidth();
    const int32_t height = HeaderHeight();
    const VRect strip(0, 0, width, height);
    VOffscreenPainter* work = NewImage(width, height);
    if (!work) return;
    // Work starts as a copy, so the marker and header drawn on it never soil the strip, which
    // serves again at the next step.
    fStripImage->CopyPixelsTo(strip, work, strip, kModeCopy);

    const int32_t drop = GetDropColumn();
    // Places among the locked columns get no marker: with two locked columns, drops 1 and 2 show
    // none.
    if (drop != 0 && drop > fLockedColumns) {
        const int32_t s = ScrollOf(GetAutoScrollView());
        const int32_t count = fView->GetColumnCount();
        const int64_t at =
            drop == int64_t{count} + 1
                ? int64_t{fView->GetColumnRight(count, false)} - kColumnDropMarkerEndInset
                : fView->GetColumnLeft(drop, false);
        work->SetFillColor(kColumnDropMarkerColor);
        work->PaintRect(Clamp32(at - s), 0, kColumnDropMarkerWidth, height);
    }
    if (fHeaderImage) {
        fHeaderImage->SetCopyBlendLevel(kColumnDragBlendLevel);
        // Copied after the marker, so the marker shows through the half-blended header.
        fHeaderImage->CopyPixelsTo(VRect(0, 0, fHeaderImage->GetWidth(), height), work, fImageRect,
                                   kCopyCodeBlend);
    }

    VFrame* frame = GetSourceFrame();
    if (VPainter* painter = frame ? frame->GetPainter() : nullptr) {
        // The frame's painter draws scrolled; the strip lies in the frame's own coordinates.
        int32_t sh = 0, sv = 0;
        frame->GetScrollPosition(&sh, &sv);
        painter->PushOffset(sh, sv);
        painter->PushClip(false);
        painter->ClipToRect(strip, false);
        painter->ClipToRect(VisibleRect(), true);
        work->CopyPixelsTo(strip, painter, strip, kModeCopy);
        // The clip and offset are undone in reverse order before the painter is released, as the
        // frame's later drawing would otherwise inherit them.
        painter->PopClip();
        painter->PopOffset();
        frame->ReleasePainter();
    }
    delete work;
}

VRect VGridColumnDragger::VisibleRect() const {
    // Requires a non-null fView, which ShowComposition checks before calling.
    VRect visible(0, 0, fView->GetWidth(), fView->GetHeight());
    fView->ClipRectHook(visible);
    int32_t vh = 0, vv = 0, fh = 0, fv = 0;
    fView->GetWindowOrigin(&vh, &vv);
    if (const VFrame* frame = GetSourceFrame()) frame->GetWindowOrigin(&fh, &fv);
    // Both origins are in window coordinates, so their difference moves the rectangle from the
    // view to the frame. A view at 100 and a frame at 120 shift it by -20.
    visible.SetPosTo(Clamp32(int64_t{visible.GetLeft()} + vh - fh),
                     Clamp32(int64_t{visible.GetTop()} + vv - fv));
    return visible;
}

void VGridColumnDragger::EndDrag(VFrame*, DragDropInfo&) {}

void VGridColumnDragger::AutoScroll(int32_t dh, int32_t dv) {
    // Scrolling must come first, because RedrawStrip reads the new scroll position to choose and
    // place the headers.
    VDragger::AutoScroll(dh, dv);
    RedrawStrip();
}
