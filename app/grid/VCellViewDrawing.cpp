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

bool IsHeaderRow(VCellScrolledView::Role role) {
    return role == VCellScrolledView::Role::ColumnHeader ||
           role == VCellScrolledView::Role::ColumnFooter;
}

} // namespace

// Queries.

void VCellView::ColumnLetters(VString& text, int32_t column) {
    text.ClearChars(false);
    UniChar letters[8];
    int count = 0;
    for (int64_t n = column; n > 0 && count < 8; n = (n - 1) / 26)
        letters[count++] = static_cast<UniChar>('A' + (n - 1) % 26);
    while (count > 0)
        text.AppendUniChar(letters[--count]);
}

void VCellView::GetFocusRect(VCellScrolledView* view, int32_t column, int32_t row, VRect& rect,
                             bool zoomed) {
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
            x = std::max<int64_t>(0, int64_t{GetColumnLeft(range->left, true)} - h);
            const int32_t last = range->right == kCellRangeOpenEnd
                                     ? visible.right
                                     : std::min(range->right, visibleColumnCount);
            width = std::min<int64_t>(GetColumnRight(last, true) - h - x, view->GetWidth());
        }
        if (IsHeaderRow(role)) {
            height = view->GetHeight();
        } else {
            y = std::max<int64_t>(0, int64_t{GetRowTop(range->top, true)} - v);
            const int32_t last =
                range->bottom == kCellRangeOpenEnd
                    ? visible.bottom
                    : std::min(range->bottom, rowsBeyondCount ? range->bottom : visibleRowCount);
            height = std::min<int64_t>(GetRowBottom(last, true) - v - y,
                                       int64_t{paneV} + view->GetHeight());
        }
        if (width > 0 && height > 0)
            region.UnionXYWH(Clamp32(x), Clamp32(y), Clamp32(width), Clamp32(height));
    }
    if (!region.IsEmpty())
        region.SetPosTo(Clamp32(region.GetLeft() + h), Clamp32(region.GetTop() + v));
}

void VCellView::RedrawRangesInView(VPainter& painter, VCellScrolledView* view,
                                   VCellRangeList& ranges) {
    if (!view) return;
    int32_t vh = 0, vv = 0, ch = 0, cv = 0;
    view->GetWindowOrigin(&vh, &vv);
    GetWindowOrigin(&ch, &cv);
    painter.PushClip(false);
    VRegion clip;
    view->GetClipRegion(clip);
    painter.ClipToRegion(&clip, false);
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

void VCellView::EndCellsPass(VPainter& painter, const VRegion*, VSplittedPane* pane, int32_t,
                             int32_t, int32_t, int32_t, int16_t pass, bool) {
    painter.SetLinePattern(kPatternBlack);
    if (!selectionActive || selection.IsEmpty() || pass != passCount || selectionLook == 2) return;
    VCellScrolledView* content = ContentViewOf(pane);
    if (!content) return;
    VRegion region;
    GetSelectionRegion(content, selection, region);
    if (!region.IsEmpty()) DrawSelectionRegion(content, selection, painter, region);
    if (!IsCurrentPane(pane) || !currentCellMode || currentColumn <= 0 || currentRow <= 0) return;
    VRect rect;
    GetFocusRect(content, currentColumn, currentRow, rect, true);
    if (!rect.IsEmpty()) DrawFocusFrame(painter, currentColumn, currentRow, rect);
}

void VCellView::DrawCell(VPainter& painter, const VRegion*, VSplittedPane*, int32_t, int32_t,
                         int32_t x, int32_t y, int32_t width, int32_t height, bool, int16_t, bool) {
    painter.EraseRect(x, y, width, height);
    painter.DrawBentLine(x, y + height - 1, width - 1, 0, 0, -(height - 1));
}

void VCellView::BeginColumnHeaderPass(VPainter&, const VRegion*, VSplittedPane*, int32_t, int32_t,
                                      int32_t, int32_t, int16_t, bool) {}
void VCellView::EndColumnHeaderPass(VPainter&, const VRegion*, VSplittedPane*, int32_t, int32_t,
                                    int32_t, int32_t, int16_t, bool) {}

void VCellView::DrawColumnHeaderCell(VPainter& painter, const VRegion*, VSplittedPane*,
                                     int32_t column, int32_t x, int32_t y, int32_t width,
                                     int32_t height, int16_t, bool) {
    VStr<31> letters;
    ColumnLetters(letters, column);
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
    const int count = std::snprintf(digits, sizeof digits, "%d", row);
    for (int i = 0; i < count; ++i)
        number.AppendUniChar(static_cast<UniChar>(digits[i]));
    const int32_t state =
        highlightFullSelection && IsRowSelected(row) ? kWidgetPressed : kWidgetNormal;
    painter.DrawLookWidget(kGridHeaderCellWidget, state, x, y, width, height, &number, nullptr);
}

void VCellView::DrawSelectionRegion(VCellScrolledView* view, VCellRangeList& ranges,
                                    VPainter& painter, VRegion& region) {
    if (selectionLook == 1)
        painter.InvertRegion(&region);
    else if (selectionLook == 2 && view)
        view->DrawRanges(painter, ranges, nullptr);
}

void VCellView::DrawFocusFrame(VPainter& painter, int32_t, int32_t, const VRect& rect) {
    if (rect.IsEmpty()) return;
    const int32_t inset = selectionLook == 2 ? 1 : 2;
    VRegion frame(rect);
    if (rect.GetWidth() > 2 * inset && rect.GetHeight() > 2 * inset)
        frame.SubtractXYWH(rect.GetLeft() + inset, rect.GetTop() + inset,
                           rect.GetWidth() - 2 * inset, rect.GetHeight() - 2 * inset);
    painter.InvertRegion(&frame);
}

// The drawing loop of the scrolled views.

void VCellScrolledView::DrawCells(VPainter& painter, const VRegion* update) {
    VCellView* owner = fOwner;
    const Role role = GetRole();
    if (!owner || role == Role::None) return;
    const int32_t h = GetScrollH(), v = GetScrollV(), w = GetWidth(), height = GetHeight();
    int32_t firstRow = 1, lastRow = 1;
    if (!IsHeaderRow(role)) {
        firstRow = owner->GetRowAt(v, true);
        if (firstRow == 0) firstRow = 1;
        lastRow = owner->GetRowAt(Clamp32(int64_t{v} + height), true);
        if (lastRow == 0)
            lastRow = owner->rowsBeyondCount ? owner->rowCount : owner->visibleRowCount;
        if (lastRow == 0 && owner->rowsBeyondCount) lastRow = firstRow;
    }
    int32_t firstColumn = 1, lastColumn = 1;
    if (role != Role::RowHeader) {
        firstColumn = owner->GetColumnAt(h, true);
        if (firstColumn == 0) firstColumn = 1;
        lastColumn = owner->GetColumnAt(Clamp32(int64_t{h} + w), true);
        if (lastColumn == 0) lastColumn = owner->visibleColumnCount;
    }
    DrawPasses(painter, update, VRect(h, v, w, height), firstColumn, lastColumn, firstRow, lastRow,
               true);
}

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
        DrawPasses(painter, update, VRect(left, top, right - left, bottom - top), firstColumn,
                   lastColumn, firstRow, lastRow, false);
        painter.PopClip();
    }
}

void VCellScrolledView::DrawPasses(VPainter& painter, const VRegion* update, const VRect& area,
                                   int32_t firstColumn, int32_t lastColumn, int32_t firstRow,
                                   int32_t lastRow, bool whole) {
    VCellView& owner = *fOwner;
    const Role role = GetRole();
    VSplittedPane* pane = GetPane();
    const bool currentPane = pane && owner.IsCurrentPane(pane);
    const int32_t ax = area.GetLeft(), ay = area.GetTop(), aw = area.GetWidth(),
                  ah = area.GetHeight();

    if (whole && owner.rowsBeyondCount && !IsHeaderRow(role) && owner.defaultRowHeight != 0 &&
        lastRow > 0) {
        // Empty rows fill the view below the last one.
        VCellScrolledView* first = VCellView::ContentViewOf(owner.GetPane(1, 1));
        const int64_t d = owner.defaultRowHeight;
        const int64_t tall = first ? first->GetHeight() : 0;
        const int64_t grow = (tall - int64_t{lastRow} * d) / d + 1;
        if (grow > 0)
            lastRow = static_cast<int32_t>(
                std::min<int64_t>(int64_t{lastRow} + grow, kCellRangeLastShifted));
    }
    const int64_t viewRight = int64_t{GetScrollH()} + GetWidth();

    auto rowHeight = [&](int32_t row) -> int32_t {
        if (role == Role::ColumnHeader) return owner.GetColumnHeaderHeight(true);
        if (role == Role::ColumnFooter) return Zoomed(owner.ColumnAxis(), owner.columnFooterHeight);
        return owner.GetRowHeight(row, true);
    };
    auto columnWidth = [&](int32_t column, int64_t x) -> int32_t {
        int32_t width = role == Role::RowHeader ? Zoomed(owner.ColumnAxis(), owner.rowHeaderWidth)
                                                : owner.GetColumnWidth(column, true);
        if (whole && owner.stretchLastColumn && column == lastColumn && width > 0 &&
            x + width < viewRight)
            width = Clamp32(viewRight - x);
        return width;
    };
    auto drawCell = [&](int32_t column, int32_t row, int32_t x, int32_t y, int32_t width,
                        int32_t height, int16_t pass) {
        const VRect rect(x, y, width, height);
        const bool meets = whole && update ? update->Overlaps(rect) : painter.IsRectVisible(rect);
        if (!meets) return;
        switch (role) {
        case Role::Content:
            owner.DrawCell(painter, update, pane, column, row, x, y, width, height, currentPane,
                           pass, true);
            break;
        case Role::ColumnHeader:
            owner.DrawColumnHeaderCell(painter, update, pane, column, x, y, width, GetHeight(),
                                       pass, true);
            break;
        case Role::ColumnFooter:
            owner.DrawColumnFooterCell(painter, update, pane, column, x, y, width, GetHeight(),
                                       pass, true);
            break;
        case Role::RowHeader:
            owner.DrawRowHeaderCell(painter, update, pane, row, x, y, GetWidth(), height, pass,
                                    true);
            break;
        case Role::None:
            break;
        }
    };
    auto drawBlock = [&](int16_t pass) {
        const int64_t x0 = owner.GetColumnLeft(firstColumn, true);
        const int64_t y0 = IsHeaderRow(role) ? 0 : owner.GetRowTop(firstRow, true);
        if (owner.columnMajorDrawing) {
            int64_t x = x0;
            for (int32_t column = firstColumn; column <= lastColumn && column > 0; ++column) {
                const int32_t width = columnWidth(column, x);
                if (width <= 0) continue;
                int64_t y = y0;
                for (int32_t row = firstRow; row <= lastRow && row > 0; ++row) {
                    const int32_t height = rowHeight(row);
                    if (height <= 0) continue;
                    drawCell(column, row, Clamp32(x), Clamp32(y), width, height, pass);
                    y += height;
                }
                x += width;
            }
            return;
        }
        int64_t y = y0;
        for (int32_t row = firstRow; row <= lastRow && row > 0; ++row) {
            const int32_t height = rowHeight(row);
            if (height <= 0) continue;
            int64_t x = x0;
            for (int32_t column = firstColumn; column <= lastColumn && column > 0; ++column) {
                const int32_t width = columnWidth(column, x);
                if (width <= 0) continue;
                drawCell(column, row, Clamp32(x), Clamp32(y), width, height, pass);
                x += width;
            }
            y += height;
        }
    };

    for (int16_t pass = 1; pass <= owner.passCount && pass > 0; ++pass) {
        switch (role) {
        case Role::Content:
            owner.BeginCellsPass(painter, update, pane, ax, ay, aw, ah, pass, true);
            break;
        case Role::ColumnHeader:
            owner.BeginColumnHeaderPass(painter, update, pane, ax, ay, aw, ah, pass, true);
            break;
        case Role::ColumnFooter:
            owner.BeginColumnFooterPass(painter, update, pane, ax, ay, aw, ah, pass, true);
            break;
        case Role::RowHeader:
            owner.BeginRowHeaderPass(painter, update, pane, ax, ay, aw, ah, pass, true);
            break;
        case Role::None:
            break;
        }
        if (lastRow > 0 && lastColumn > 0 && owner.firstCellPass <= pass &&
            pass <= owner.lastCellPass)
            drawBlock(pass);
        switch (role) {
        case Role::Content:
            owner.EndCellsPass(painter, update, pane, ax, ay, aw, ah, pass, true);
            break;
        case Role::ColumnHeader:
            owner.EndColumnHeaderPass(painter, update, pane, ax, ay, aw, ah, pass, true);
            break;
        case Role::ColumnFooter:
            owner.EndColumnFooterPass(painter, update, pane, ax, ay, aw, ah, pass, true);
            break;
        case Role::RowHeader:
            owner.EndRowHeaderPass(painter, update, pane, ax, ay, aw, ah, pass, true);
            break;
        case Role::None:
            break;
        }
        if (pass == INT16_MAX) break;
    }
}
