// Drawing a cell view: the loop of its scrolled views over the cells they show, in passes,
// the default hooks (a plain spreadsheet), and the regions and rectangles that show the
// selection and the current cell.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "drawing/painters/VPainter.h"
#include "grid/GridMath.h"
#include "grid/VCellScrolledView.h"
#include "grid/VCellView.h"
#include "toolbox/core/VRegion.h"
#include "toolbox/core/VUniString.h"
#include "ui/VViewSplitter.h"

namespace {

// Look widget kinds of the default headers and footers.
constexpr int32_t kGridHeaderCellWidget = 44;
constexpr int32_t kHeaderBackgroundWidget = 4;
// Line patterns of the grid lines and of the selection.
constexpr int16_t kGridLinePattern = 3;

// Both roles have a single row, numbered 1, as high as the view. The row header is not among them:
// its rows are the cells' rows and only its column is fixed at 1.
bool IsHeaderRow(VCellScrolledView::Role role) {
    return role == VCellScrolledView::Role::ColumnHeader ||
           role == VCellScrolledView::Role::ColumnFooter;
}

} // namespace

// Queries.

void VCellView::ColumnLetters(VString& text, int32_t column) {
    // Column numbers are written in base 26 with digits 1 to 26 and no zero, hence the n - 1 in
    // both places. Column 28 gives 27 % 26 = 1, 'B', then n = 27 / 26 = 1, 'A'; column 26 gives
    // 'Z' and stops. Zero or a negative column leaves the text empty. Seven letters hold the
    // largest int32_t, so the limit of 8 cuts nothing off.
    text.ClearChars(false);
    UniChar letters[8];
    int count = 0;
    for (int64_t n = column; n > 0 && count < 8; n = (n - 1) / 26)
        letters[count++] = static_cast<UniChar>('A' + (n - 1) % 26);
    // The loop above finds the last letter first, so the letters are appended backwards: 'B', 'A'
    // becomes "AB".
    while (count > 0)
        text.AppendUniChar(letters[--count]);
}

void VCellView::GetFocusRect(VCellScrolledView* view, int32_t column, int32_t row, VRect& rect,
                             bool zoomed) {
    // Cleared first, so that each early return leaves an empty rectangle, which EndCellsPass takes
    // as no frame to draw. A cell outside the view's visible range, or one without area, ends the
    // same way.
    rect = VRect(0, 0, 0, 0);
    if (!view || column < 1 || row < 1) return;
    VCellRange visible;
    GetVisibleCells(view, visible);
    if (visible.IsEmpty() || column < visible.left || column > visible.right || row < visible.top ||
        row > visible.bottom)
        return;
    VRect cell;
    GetCellRect(column, row, cell, zoomed);
    if (!cell.IsEmpty()) rect = cell;
}

// Builds the union of the ranges' rectangles relative to the view's top left corner, cut at its
// left and top edges, and moves the result by the scroll position at the end. The region is then
// in the same coordinates as the cells' positions, so DrawRanges can clip to it and EndCellsPass
// can paint it under the painter offset used for the cells. It is empty when no range shows.
void VCellView::GetSelectionRegion(VCellScrolledView* view, const VCellRangeList& ranges,
                                   VRegion& region) const {
    region.Clear();
    if (!view || ranges.IsEmpty()) return;
    VCellRange visible;
    GetVisibleCells(view, visible);
    if (visible.IsEmpty()) return;
    const int64_t h = view->GetScrollH(), v = view->GetScrollV();
    int32_t paneH = 0, paneV = 0;
    view->GetPosition(paneH, paneV);
    const VCellScrolledView::Role role = view->GetRole();
    for (const VCellRange* range : CellRangesOf(ranges)) {
        if (range->IsEmpty() || range->IsDisjoint(visible)) continue;
        int64_t x = 0, y = 0, width = 0, height = 0;
        if (role == VCellScrolledView::Role::RowHeader) {
            width = view->GetWidth();
        } else {
            // A range that starts left of the view is cut at 0. With h = 100 and a column from 80
            // to 150, x is max(0, -20) = 0 and the width is 150 - 100 - 0 = 50; the final move by
            // h puts the piece at 100 to 150.
            x = std::max<int64_t>(0, int64_t{GetColumnLeft(range->left, true)} - h);
            // An open end has no column of its own to measure, so the last visible column stands
            // for it. A closed end is held to the existing columns.
            const int32_t last = range->right == kCellRangeOpenEnd
                                     ? visible.right
                                     : std::min(range->right, visibleColumnCount);
            width = std::min<int64_t>(GetColumnRight(last, true) - h - x, view->GetWidth());
        }
        if (IsHeaderRow(role)) {
            height = view->GetHeight();
        } else {
            y = std::max<int64_t>(0, int64_t{GetRowTop(range->top, true)} - v);
            // With rowsBeyondCount a selection may reach below the last real row, so its bottom is
            // kept as it is; otherwise it is held to visibleRowCount.
            const int32_t last =
                range->bottom == kCellRangeOpenEnd
                    ? visible.bottom
                    : std::min(range->bottom, rowsBeyondCount ? range->bottom : visibleRowCount);
            height = std::min<int64_t>(GetRowBottom(last, true) - v - y,
                                       int64_t{paneV} + view->GetHeight());
        }
        // A range can meet the visible cells and still have no extent, for instance when its
        // columns have no width; such a piece adds nothing.
        if (width > 0 && height > 0)
            region.UnionXYWH(Clamp32(x), Clamp32(y), Clamp32(width), Clamp32(height));
    }
    // An empty region is left alone, since it has no corner to move from.
    if (!region.IsEmpty())
        region.SetPosTo(Clamp32(region.GetLeft() + h), Clamp32(region.GetTop() + v));
}

void VCellView::RedrawRangesInView(VPainter& painter, VCellScrolledView* view,
                                   VCellRangeList& ranges) {
    if (!view) return;
    int32_t vh = 0, vv = 0, ch = 0, cv = 0;
    view->GetWindowOrigin(&vh, &vv);
    GetWindowOrigin(&ch, &cv);
    // The clip is set before the offset is pushed, so the view's clip region is read in the
    // painter's coordinates as they were on entry. Offset and clip are popped in the reverse
    // order, which leaves the painter as the caller had it.
    painter.PushClip(false);
    VRegion clip;
    view->GetClipRegion(clip);
    painter.ClipToRegion(&clip, false);
    // Moves cell coordinates to the view's place inside the cell view. With the view at 40 in the
    // window, the cell view at 10 and a scroll of 100, the offset is 40 - 10 - 100 = -70, so a
    // column at 100 is drawn at 30.
    painter.PushOffset(Clamp32(int64_t{vh} - ch - view->GetScrollH()),
                       Clamp32(int64_t{vv} - cv - view->GetScrollV()));
    view->DrawRanges(painter, ranges, nullptr);
    painter.PopOffset();
    painter.PopClip();
}

// The default hooks: a plain spreadsheet.

void VCellView::BeginCellsPass(VPainter& painter, const VRegion*, VSplittedPane*, int32_t, int32_t,
                               int32_t, int32_t, int16_t, bool) {
    painter.SetBackColorFromLook(kLookColorBackground);
    painter.SetLinePattern(kGridLinePattern);
    painter.SetLineColorFromLook(kLookColorForeground);
    painter.SetLineWidth(1.0);
}

// Draws the selection and the current cell's frame over the finished cells. It waits for the last
// pass because cells drawn later would paint over them. The default look inverts pixels, which
// works on a redraw because DrawCell has erased the cell first; an override of DrawCell that does
// not erase would have the inversion undone at each second drawing.
void VCellView::EndCellsPass(VPainter& painter, const VRegion*, VSplittedPane* pane, int32_t,
                             int32_t, int32_t, int32_t, int16_t pass, bool) {
    // Comes before the early return, so the grid line pattern set by BeginCellsPass is taken back
    // in each pass, also when there is no selection to show.
    painter.SetLinePattern(kPatternBlack);
    // Look 2 must leave here: DrawSelectionRegion would call DrawRanges for it, which runs the
    // passes and this hook again, without end.
    if (!selectionActive || selection.IsEmpty() || pass != passCount || selectionLook == 2) return;
    VCellScrolledView* content = ContentViewOf(pane);
    if (!content) return;
    VRegion region;
    GetSelectionRegion(content, selection, region);
    if (!region.IsEmpty()) DrawSelectionRegion(content, selection, painter, region);
    // The selection shows in each pane that holds part of it, the frame in the current pane alone,
    // and only with a real cell: columns and rows count from 1.
    if (!IsCurrentPane(pane) || !currentCellMode || currentColumn <= 0 || currentRow <= 0) return;
    VRect rect;
    GetFocusRect(content, currentColumn, currentRow, rect, true);
    if (!rect.IsEmpty()) DrawFocusFrame(painter, currentColumn, currentRow, rect);
}

void VCellView::DrawCell(VPainter& painter, const VRegion*, VSplittedPane*, int32_t, int32_t,
                         int32_t x, int32_t y, int32_t width, int32_t height, bool, int16_t, bool) {
    painter.EraseRect(x, y, width, height);
    // Draws the bottom and right edges only, so neighbours share one line instead of showing two
    // side by side. For y = 20 and height 16 the bottom line lies at 35, the cell's last pixel
    // row.
    painter.DrawBentLine(x, y + height - 1, width - 1, 0, 0, -(height - 1));
}

// The header and footer hooks of the passes do nothing by default, as their widgets need no
// prepared colours or lines. RunPassHook calls them in each pass, even when there are no cells to
// draw, so an override must not count on a cell following.
void VCellView::BeginColumnHeaderPass(VPainter&, const VRegion*, VSplittedPane*, int32_t, int32_t,
                                      int32_t, int32_t, int16_t, bool) {}
void VCellView::EndColumnHeaderPass(VPainter&, const VRegion*, VSplittedPane*, int32_t, int32_t,
                                    int32_t, int32_t, int16_t, bool) {}

void VCellView::DrawColumnHeaderCell(VPainter& painter, const VRegion*, VSplittedPane*,
                                     int32_t column, int32_t x, int32_t y, int32_t width,
                                     int32_t height, int16_t, bool) {
    VStr<31> letters;
    ColumnLetters(letters, column);
    // The pressed look marks columns for which IsColumnSelected holds, and only while
    // highlightFullSelection is set. The row header follows the same rule with IsRowSelected.
    const int32_t state =
        highlightFullSelection && IsColumnSelected(column) ? kWidgetPressed : kWidgetNormal;
    painter.DrawLookWidget(kGridHeaderCellWidget, state, x, y, width, height, &letters, nullptr);
}

void VCellView::BeginColumnFooterPass(VPainter&, const VRegion*, VSplittedPane*, int32_t, int32_t,
                                      int32_t, int32_t, int16_t, bool) {}
void VCellView::EndColumnFooterPass(VPainter&, const VRegion*, VSplittedPane*, int32_t, int32_t,
                                    int32_t, int32_t, int16_t, bool) {}

void VCellView::DrawColumnFooterCell(VPainter& painter, const VRegion*, VSplittedPane*, int32_t,
                                     int32_t x, int32_t y, int32_t width, int32_t height, int16_t,
                                     bool) {
    painter.DrawLookWidget(kHeaderBackgroundWidget, kWidgetNormal, x, y, width, height, nullptr,
                           nullptr);
}

void VCellView::BeginRowHeaderPass(VPainter&, const VRegion*, VSplittedPane*, int32_t, int32_t,
                                   int32_t, int32_t, int16_t, bool) {}
void VCellView::EndRowHeaderPass(VPainter&, const VRegion*, VSplittedPane*, int32_t, int32_t,
                                 int32_t, int32_t, int16_t, bool) {}

void VCellView::DrawRowHeaderCell(VPainter& painter, const VRegion*, VSplittedPane*, int32_t row,
                                  int32_t x, int32_t y, int32_t width, int32_t height, int16_t,
                                  bool) {
    VStr<255> number;
    char digits[16];
    // An int32_t takes at most 11 characters with its sign, so 16 bytes hold the number and its
    // end, and count stays within the buffer.
    const int count = std::snprintf(digits, sizeof digits, "%d", row);
    for (int i = 0; i < count; ++i)
        number.AppendUniChar(static_cast<UniChar>(digits[i]));
    const int32_t state =
        highlightFullSelection && IsRowSelected(row) ? kWidgetPressed : kWidgetNormal;
    painter.DrawLookWidget(kGridHeaderCellWidget, state, x, y, width, height, &number, nullptr);
}

// Look 1 inverts the region; look 2 ignores it and has the view draw the ranges' cells again, so
// that the cell hooks can show the selection themselves. Other values draw nothing. With look 2
// this must not be reached from inside a cells pass.
void VCellView::DrawSelectionRegion(VCellScrolledView* view, VCellRangeList& ranges,
                                    VPainter& painter, VRegion& region) {
    if (selectionLook == 1)
        painter.InvertRegion(&region);
    else if (selectionLook == 2 && view)
        view->DrawRanges(painter, ranges, nullptr);
}

void VCellView::DrawFocusFrame(VPainter& painter, int32_t, int32_t, const VRect& rect) {
    if (rect.IsEmpty()) return;
    // The frame is the rectangle less its inside. At inset 2 a 10 by 10 cell loses a 6 by 6 middle
    // and keeps a ring 2 wide. A cell 4 wide fails the test below, as no inside would be left, and
    // is inverted as a whole.
    const int32_t inset = selectionLook == 2 ? 1 : 2;
    VRegion frame(rect);
    if (rect.GetWidth() > 2 * inset && rect.GetHeight() > 2 * inset)
        frame.SubtractXYWH(rect.GetLeft() + inset, rect.GetTop() + inset,
                           rect.GetWidth() - 2 * inset, rect.GetHeight() - 2 * inset);
    // Inverting the same frame twice restores the pixels, so a second call without a redraw
    // between them removes it.
    painter.InvertRegion(&frame);
}

// The drawing loop of the scrolled views.

void VCellScrolledView::DrawCells(VPainter& painter, const VRegion* update) {
    VCellView* owner = fOwner;
    const Role role = GetRole();
    if (!owner || role == Role::None) return;
    const int32_t h = GetScrollH(), v = GetScrollV(), w = GetWidth(), height = GetHeight();
    int32_t firstRow = 1, lastRow = 1;
    // Headers and footers keep row 1 to 1; the other roles look their rows up by scroll position.
    // A result of 0 means that no row lies there.
    if (!IsHeaderRow(role)) {
        firstRow = owner->GetRowAt(v, true);
        if (firstRow == 0) firstRow = 1;
        // Asks for the point just below the view: with v = 100 and height 200 that is 300, while
        // the last visible pixel is 299. The result may be one row too many, which the overlap
        // test in DrawCellOfRole can drop.
        lastRow = owner->GetRowAt(Clamp32(int64_t{v} + height), true);
        if (lastRow == 0)
            lastRow = owner->rowsBeyondCount ? owner->rowCount : owner->visibleRowCount;
        // A table without rows still needs a positive last row here, because LastRowFillingTheView
        // returns 0 unchanged and DrawPasses would then draw no cells at all.
        if (lastRow == 0 && owner->rowsBeyondCount) lastRow = firstRow;
    }
    int32_t firstColumn = 1, lastColumn = 1;
    if (role != Role::RowHeader) {
        firstColumn = owner->GetColumnAt(h, true);
        if (firstColumn == 0) firstColumn = 1;
        lastColumn = owner->GetColumnAt(Clamp32(int64_t{h} + w), true);
        // No column at the right edge means that the columns end before it. Without any columns
        // this stays 0, and DrawPasses runs its hooks but draws no cells.
        if (lastColumn == 0) lastColumn = owner->visibleColumnCount;
    }
    DrawPasses(painter, update, VRect(h, v, w, height), firstColumn, lastColumn, firstRow, lastRow,
               true);
}

// Draws the visible part of each range by itself, with its own clip and its own full set of
// passes. The painter must already carry the offset for cell coordinates, as RedrawRangesInView
// sets it up. Ranges that overlap have their common cells drawn once for each.
void VCellScrolledView::DrawRanges(VPainter& painter, VCellRangeList& ranges,
                                   const VRegion* update) {
    VCellView* owner = fOwner;
    const Role role = GetRole();
    if (!owner || role == Role::None) return;
    VCellRange visible;
    owner->GetVisibleCells(this, visible);
    for (const VCellRange* range : CellRangesOf(ranges)) {
        const VCellRange cells = range->Intersection(visible);
        if (cells.IsEmpty()) continue;
        AdvanceDrawStamp();
        // GetSelectionRegion takes a list, so the one range is wrapped in a list of its own.
        // Clipping to its region keeps the end hooks, which paint the whole selection, from
        // inverting pixels outside the cells just drawn.
        VCellRangeList alone;
        VRegion region;
        if (AppendCellRange(alone, cells)) owner->GetSelectionRegion(this, alone, region);
        alone.DeleteAll(false);
        painter.PushClip(false);
        painter.ClipToOffsetRegion(&region, true);
        const int32_t firstRow = IsHeaderRow(role) ? 1 : cells.top;
        const int32_t lastRow = IsHeaderRow(role) ? 1 : cells.bottom;
        const int32_t firstColumn = role == Role::RowHeader ? 1 : cells.left;
        const int32_t lastColumn = role == Role::RowHeader ? 1 : cells.right;
        const int32_t left = owner->GetColumnLeft(firstColumn, true);
        const int32_t top = owner->GetRowTop(firstRow, true);
        const int32_t right =
            role == Role::RowHeader ? left + GetWidth() : owner->GetColumnRight(lastColumn, true);
        const int32_t bottom =
            IsHeaderRow(role) ? top + GetHeight() : owner->GetRowBottom(lastRow, true);
        // With `whole` false no rows are added below the range and no column is stretched, and the
        // cells are tested against the painter's clip instead of the update region.
        DrawPasses(painter, update, VRect(left, top, right - left, bottom - top), firstColumn,
                   lastColumn, firstRow, lastRow, false);
        painter.PopClip();
    }
}

// Adds rows below the last one until the first pane's content view is filled. With a row height of
// 20, a view 300 high and lastRow 10, grow is (300 - 200) / 20 + 1 = 6, giving row 16. With
// lastRow 20 it is -100 / 20 + 1 = -4 and the row stays.
int32_t VCellScrolledView::LastRowFillingTheView(int32_t lastRow) const {
    const VCellView& owner = *fOwner;
    if (!owner.rowsBeyondCount || IsHeaderRow(GetRole()) || owner.defaultRowHeight == 0 ||
        lastRow <= 0)
        return lastRow;
    VCellScrolledView* first = VCellView::ContentViewOf(owner.GetPane(1, 1));
    const int64_t d = owner.defaultRowHeight;
    // Without a content view the height is 0, which makes grow 0 or less for any positive lastRow,
    // so nothing is added.
    const int64_t tall = first ? first->GetHeight() : 0;
    const int64_t grow = (tall - int64_t{lastRow} * d) / d + 1;
    if (grow <= 0) return lastRow;
    // The sum is formed in 64 bits and capped before it is narrowed, so a last row near the limit
    // cannot overflow.
    return static_cast<int32_t>(std::min<int64_t>(int64_t{lastRow} + grow, kCellRangeLastShifted));
}

// Columns of no width are passed over; with `whole` and stretchLastColumn the last column
// reaches the view's right edge.
std::vector<VCellScrolledView::DrawnLine>
VCellScrolledView::ColumnsToDraw(int32_t first, int32_t last, bool whole) const {
    const VCellView& owner = *fOwner;
    const bool rowHeader = GetRole() == Role::RowHeader;
    const int64_t viewRight = int64_t{GetScrollH()} + GetWidth();
    std::vector<DrawnLine> out;
    // Only the first column's position is looked up; the others follow by adding widths. A
    // stretched or passed over column therefore keeps its neighbours adjoining. A first column of
    // 0 or less yields an empty list.
    int64_t x = owner.GetColumnLeft(first, true);
    for (int32_t column = first; column <= last && column > 0; ++column) {
        int32_t width = rowHeader ? Zoomed(owner.ColumnAxis(), owner.rowHeaderWidth)
                                  : owner.GetColumnWidth(column, true);
        // With the view's right edge at 500 and the last column at 420 with width 50, 470 falls
        // short and the width becomes 80. A last column of no width stays hidden instead of being
        // stretched into view.
        if (whole && owner.stretchLastColumn && column == last && width > 0 &&
            x + width < viewRight)
            width = Clamp32(viewRight - x);
        if (width <= 0) continue;
        out.push_back({column, x, width});
        x += width;
    }
    return out;
}

// Header and footer rows are as high as their view's row; rows of no height are passed over.
std::vector<VCellScrolledView::DrawnLine> VCellScrolledView::RowsToDraw(int32_t first,
                                                                        int32_t last) const {
    const VCellView& owner = *fOwner;
    const Role role = GetRole();
    std::vector<DrawnLine> out;
    // Positions are summed in 64 bits and narrowed with Clamp32 in DrawCellOfRole, so a long run
    // of rows cannot wrap round to a negative position.
    int64_t y = IsHeaderRow(role) ? 0 : owner.GetRowTop(first, true);
    for (int32_t row = first; row <= last && row > 0; ++row) {
        const int32_t height = role == Role::ColumnHeader ? owner.GetColumnHeaderHeight(true)
                               : role == Role::ColumnFooter
                                   ? Zoomed(owner.ColumnAxis(), owner.columnFooterHeight)
                                   : owner.GetRowHeight(row, true);
        if (height <= 0) continue;
        out.push_back({row, y, height});
        y += height;
    }
    return out;
}

// Picks the begin or end hook for the view's role. The eight hooks share one signature, so a
// single member pointer serves for them all; a new role needs its case here and in DrawCellOfRole,
// or it would get no hook and no cells.
void VCellScrolledView::RunPassHook(const PassTarget& t, const VRect& area, int16_t pass,
                                    bool begin) {
    VCellView& owner = *fOwner;
    const int32_t ax = area.GetLeft(), ay = area.GetTop(), aw = area.GetWidth(),
                  ah = area.GetHeight();
    using Hook = void (VCellView::*)(VPainter&, const VRegion*, VSplittedPane*, int32_t, int32_t,
                                     int32_t, int32_t, int16_t, bool);
    Hook hook = nullptr;
    switch (GetRole()) {
    case Role::Content:
        hook = begin ? &VCellView::BeginCellsPass : &VCellView::EndCellsPass;
        break;
    case Role::ColumnHeader:
        hook = begin ? &VCellView::BeginColumnHeaderPass : &VCellView::EndColumnHeaderPass;
        break;
    case Role::ColumnFooter:
        hook = begin ? &VCellView::BeginColumnFooterPass : &VCellView::EndColumnFooterPass;
        break;
    case Role::RowHeader:
        hook = begin ? &VCellView::BeginRowHeaderPass : &VCellView::EndRowHeaderPass;
        break;
    case Role::None:
        break;
    }
    if (hook) (owner.*hook)(t.painter, t.update, t.pane, ax, ay, aw, ah, pass, true);
}

void VCellScrolledView::DrawCellOfRole(const PassTarget& t, const DrawnLine& c, const DrawnLine& r,
                                       int16_t pass) {
    VCellView& owner = *fOwner;
    const int32_t x = Clamp32(c.position), y = Clamp32(r.position);
    const VRect rect(x, y, c.size, r.size);
    // A full drawing with an update region goes by that region. Without one, or when single ranges
    // are drawn, the painter's clip decides, which DrawRanges has narrowed to the range.
    const bool meets =
        t.whole && t.update ? t.update->Overlaps(rect) : t.painter.IsRectVisible(rect);
    if (!meets) return;
    switch (GetRole()) {
    case Role::Content:
        owner.DrawCell(t.painter, t.update, t.pane, c.index, r.index, x, y, c.size, r.size,
                       t.currentPane, pass, true);
        break;
    case Role::ColumnHeader:
        owner.DrawColumnHeaderCell(t.painter, t.update, t.pane, c.index, x, y, c.size, GetHeight(),
                                   pass, true);
        break;
    case Role::ColumnFooter:
        owner.DrawColumnFooterCell(t.painter, t.update, t.pane, c.index, x, y, c.size, GetHeight(),
                                   pass, true);
        break;
    case Role::RowHeader:
        owner.DrawRowHeaderCell(t.painter, t.update, t.pane, r.index, x, y, GetWidth(), r.size,
                                pass, true);
        break;
    case Role::None:
        break;
    }
}

void VCellScrolledView::DrawBlock(const PassTarget& t, const std::vector<DrawnLine>& columns,
                                  const std::vector<DrawnLine>& rows, int16_t pass) {
    // For two columns and two rows the order is A1, B1, A2, B2, or A1, A2, B1, B2 when
    // columnMajorDrawing is set. It matters to hooks that draw beyond their cell, since later
    // cells paint over earlier ones. The arguments are swapped back below, so DrawCellOfRole gets
    // the column first either way.
    const bool columnMajor = fOwner->columnMajorDrawing != 0;
    const std::vector<DrawnLine>& outer = columnMajor ? columns : rows;
    const std::vector<DrawnLine>& inner = columnMajor ? rows : columns;
    for (const DrawnLine& o : outer)
        for (const DrawnLine& i : inner)
            DrawCellOfRole(t, columnMajor ? o : i, columnMajor ? i : o, pass);
}

void VCellScrolledView::DrawPasses(VPainter& painter, const VRegion* update, const VRect& area,
                                   int32_t firstColumn, int32_t lastColumn, int32_t firstRow,
                                   int32_t lastRow, bool whole) {
    VCellView& owner = *fOwner;
    VSplittedPane* pane = GetPane();
    const PassTarget target{painter, update, pane, pane && owner.IsCurrentPane(pane), whole};
    if (whole) lastRow = LastRowFillingTheView(lastRow);
    const bool cells = lastRow > 0 && lastColumn > 0;
    // Each pass runs its begin hook, then the cells if it lies between firstCellPass and
    // lastCellPass, then its end hook. With passCount 3 and cells in pass 2 alone, passes 1 and 3
    // consist of hooks only. A passCount of 0 draws nothing, the selection included.
    for (int16_t pass = 1; pass <= owner.passCount && pass > 0; ++pass) {
        RunPassHook(target, area, pass, true);
        // Measured in each pass: a begin hook may change the geometry.
        if (cells && owner.firstCellPass <= pass && pass <= owner.lastCellPass)
            DrawBlock(target, ColumnsToDraw(firstColumn, lastColumn, whole),
                      RowsToDraw(firstRow, lastRow), pass);
        RunPassHook(target, area, pass, false);
        // Leaves before ++pass would step past the largest int16_t, which with passCount at that
        // value would not end the loop by its first condition.
        if (pass == INT16_MAX) break;
    }
}
