/*
 * Arranges panes in a grid divided by draggable bars and keeps panes that share a row or column
 * scrolling together. The bar frame stores positions with a parallel array of fixed flags; the
 * splitter stores the panes, and pane rectangles are derived from the bar positions and each
 * pane's column and row. Clicks on a bar end in a message that the splitter handles by moving or
 * removing that bar. Bars, pane places and row and column counts must therefore change together.
 * Scroll messages update the bars, gather the affected panes and draw them, through one shared
 * painter while a burst is open.
 */
#include "ui/VPaneSplitter.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "drawing/frameworklooks/VLookHandler.h"
#include "drawing/painters/ScreenPainters.h"
#include "ui/VClic.h"
#include "ui/VCursor.h"
#include "ui/VScrolledView.h"
#include "ui/VSplitDragger.h"

namespace {

// Bar positions are 16-bit, so values out of range stop at the limit instead of wrapping: 40000
// becomes 32767.
int16_t Clamp16(int64_t value) {
    return static_cast<int16_t>(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
}

int32_t Clamp32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

bool HasVisible(const VScrollBar* bar) {
    return bar && bar->IsVisible();
}

} // namespace

// ---- VMultiSplitBar ----

VMultiSplitBar::VMultiSplitBar(VPaneSplitter* parent) : VFrame(parent, nullptr) {
    fRowFixed.LinkTo(&fRowBars);
    fColumnFixed.LinkTo(&fColumnBars);
    fRowBars.SetKeptSorted(true);
    fColumnBars.SetKeptSorted(true);
}

VMultiSplitBar::~VMultiSplitBar() {
    // The links are undone here because a destructor's body runs before its members are destroyed,
    // so all the arrays still exist.
    fRowFixed.LinkTo(nullptr);
    fColumnFixed.LinkTo(nullptr);
}

int32_t VMultiSplitBar::Thickness() const {
    const auto* splitter = dynamic_cast<const VPaneSplitter*>(fParent);
    return splitter ? splitter->GetBarThickness() : kSplitBarThickness;
}

// Indexes count from 1, and -1 means that no bar has this position. Of two bars at the same
// position the first is found.
int16_t VMultiSplitBar::Find(const VArrayWord& bars, int16_t position) {
    for (int32_t i = 1; i <= bars.GetCount(); ++i)
        if (bars.GetWord(i) == position) return static_cast<int16_t>(i);
    return -1;
}

int16_t VMultiSplitBar::Insert(VArrayWord& bars, VArrayBoolean& fixed, int16_t position,
                               bool isFixed) {
    const int32_t count = bars.GetCount();
    // The returned index has to fit 16 bits, and a flag array that does not match its positions
    // one for one would attach flags to the wrong bars.
    if (count >= INT16_MAX || fixed.GetCount() != count) return -1;
    int32_t at = count + 1;
    // Finds the first bar beyond the new one: for 150 among 100 and 200 that is index 2. A bar at
    // an equal position is passed, so the newcomer goes after it, and with no larger bar it goes
    // at the end.
    for (int32_t i = 1; i <= count; ++i)
        if (bars.GetWord(i) > position) {
            at = i;
            break;
        }
    // The flag first, so that the positions re-sort with both arrays the same length.
    fixed.InsertElements(at, 1, true);
    if (fixed.GetCount() != count + 1) return -1;
    fixed.FromBoolean(isFixed, at);
    bars.InsertElements(at, 1, true);
    // The flag is taken out again so that a failed insertion leaves the two arrays equally long.
    if (bars.GetCount() != count + 1) {
        fixed.DeleteElements(at, 1);
        return -1;
    }
    bars.FromWord(position, at);
    return static_cast<int16_t>(at);
}

int16_t VMultiSplitBar::InsertRowBar(int16_t position, bool fixed) {
    return Insert(fRowBars, fRowFixed, position, fixed);
}

int16_t VMultiSplitBar::InsertColumnBar(int16_t position, bool fixed) {
    return Insert(fColumnBars, fColumnFixed, position, fixed);
}

// The bar is named by its old position, as in the messages that ask for a move. A position no bar
// has changes nothing.
void VMultiSplitBar::MoveRowBar(int16_t oldPosition, int16_t newPosition) {
    const int16_t index = Find(fRowBars, oldPosition);
    if (index > 0) fRowBars.FromWord(newPosition, index);
}

void VMultiSplitBar::MoveColumnBar(int16_t oldPosition, int16_t newPosition) {
    const int16_t index = Find(fColumnBars, oldPosition);
    if (index > 0) fColumnBars.FromWord(newPosition, index);
}

// Addressing by index lets Layout rewrite every bar without looking up positions that it is in the
// middle of changing.
void VMultiSplitBar::SetRowBarPosition(int16_t index, int16_t position) {
    if (index >= 1 && index <= fRowBars.GetCount()) fRowBars.FromWord(position, index);
}

void VMultiSplitBar::SetColumnBarPosition(int16_t index, int16_t position) {
    if (index >= 1 && index <= fColumnBars.GetCount()) fColumnBars.FromWord(position, index);
}

void VMultiSplitBar::DeleteRowBar(int16_t index) {
    if (index < 1 || index > fRowBars.GetCount()) return;
    // Position and flag go at the same index, so the flags after it stay with their own bars.
    fRowBars.DeleteElements(index, 1);
    fRowFixed.DeleteElements(index, 1);
}

void VMultiSplitBar::DeleteColumnBar(int16_t index) {
    if (index < 1 || index > fColumnBars.GetCount()) return;
    fColumnBars.DeleteElements(index, 1);
    fColumnFixed.DeleteElements(index, 1);
}

int16_t VMultiSplitBar::GetRowBarPosition(int16_t index) const {
    return index >= 1 && index <= fRowBars.GetCount() ? fRowBars.GetWord(index) : 0;
}

int16_t VMultiSplitBar::GetColumnBarPosition(int16_t index) const {
    return index >= 1 && index <= fColumnBars.GetCount() ? fColumnBars.GetWord(index) : 0;
}

int16_t VMultiSplitBar::FindRowBar(int16_t position) const {
    return Find(fRowBars, position);
}

int16_t VMultiSplitBar::FindColumnBar(int16_t position) const {
    return Find(fColumnBars, position);
}

// Returns the bar's position rather than its index, with 0 for no bar. Both ends count: with a
// thickness of 5, a bar at 100 is hit from 100 to 105.
int16_t VMultiSplitBar::RowBarAt(const VPoint& local) const {
    const int32_t t = Thickness();
    for (int32_t i = 1; i <= fRowBars.GetCount(); ++i) {
        const int16_t p = fRowBars.GetWord(i);
        if (p <= local.GetY() && local.GetY() <= p + t) return p;
    }
    return 0;
}

int16_t VMultiSplitBar::ColumnBarAt(const VPoint& local) const {
    const int32_t t = Thickness();
    for (int32_t i = 1; i <= fColumnBars.GetCount(); ++i) {
        const int16_t p = fColumnBars.GetWord(i);
        if (p <= local.GetX() && local.GetX() <= p + t) return p;
    }
    return 0;
}

bool VMultiSplitBar::IsRowFixed(int16_t row) const {
    // The last row has no bar after it and so no entry in the array; its flag is kept apart. With
    // two bars, rows 1 and 2 use the array and row 3 uses fLastRowFixed.
    if (row == fRowBars.GetCount() + 1) return fLastRowFixed != 0;
    return row >= 1 && row <= fRowFixed.GetCount() && fRowFixed.GetBoolean(row);
}

bool VMultiSplitBar::IsColumnFixed(int16_t column) const {
    if (column == fColumnBars.GetCount() + 1) return fLastColumnFixed != 0;
    return column >= 1 && column <= fColumnFixed.GetCount() && fColumnFixed.GetBoolean(column);
}

// Bar n is the far edge of row n, so a fixed row holds its own bar. The last bar is also the near
// edge of the last row, and is held when that row is fixed.
bool VMultiSplitBar::CanDragRowBar(int16_t index) const {
    if (index < 1 || index > fRowBars.GetCount()) return false;
    if (fRowFixed.GetBoolean(index)) return false;
    return !(index == fRowBars.GetCount() && fLastRowFixed);
}

bool VMultiSplitBar::CanDragColumnBar(int16_t index) const {
    if (index < 1 || index > fColumnBars.GetCount()) return false;
    if (fColumnFixed.GetBoolean(index)) return false;
    return !(index == fColumnBars.GetCount() && fLastColumnFixed);
}

void VMultiSplitBar::SetKeepSorted(bool sorted) {
    fRowBars.SetKeptSorted(sorted);
    fColumnBars.SetKeptSorted(sorted);
}

bool VMultiSplitBar::BarUnder(const VPoint& local) const {
    return RowBarAt(local) != 0 || ColumnBarAt(local) != 0;
}

// Layout gives this frame the full size of the splitter, so being inside the frame is not enough:
// only points on a bar count, and the rest is left to the panes. The point comes in the parent's
// coordinates and is made local before the bars are tested.
bool VMultiSplitBar::ContainsPoint(const VPoint& point) const {
    if (!VFrame::ContainsPoint(point)) return false;
    return BarUnder(VPoint(point.GetX() - fLeft, point.GetY() - fTop));
}

bool VMultiSplitBar::ContainsLocalPoint(const VPoint& point) const {
    return VFrame::ContainsLocalPoint(point) && BarUnder(point);
}

VFrame* VMultiSplitBar::FindTarget(const VPoint& local, bool) {
    return BarUnder(local) ? this : nullptr;
}

int32_t VMultiSplitBar::GetCursorAt(VClic& click) {
    // Rows are tried before columns, in the same order as MouseDown, so where two bars cross the
    // cursor shows the bar that a press would take.
    if (const int16_t p = RowBarAt(click); p != 0)
        return CanDragRowBar(FindRowBar(p)) ? kCursorIdSplitRows : 0;
    if (const int16_t p = ColumnBarAt(click); p != 0)
        return CanDragColumnBar(FindColumnBar(p)) ? kCursorIdSplitColumns : 0;
    return 0;
}

void VMultiSplitBar::DrawBackground(VPainter& painter) {
    const int32_t t = Thickness();
    auto draw = [&](const VRect& rect, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        // A thick bar is filled one pixel short of the frame's far edge, and a black line closes
        // that end: with a thickness of 5, a row bar at 100 is closed from 100 to 104. Bars of 3
        // or less are painted solid black.
        if (t > 3) {
            DrawLookWidget(painter, kWidgetSplitFill, kWidgetNormal, &rect, nullptr);
            DrawLookWidget(painter, kWidgetSplitEdge, kWidgetNormal, &rect, nullptr);
            painter.SetLineWidth(1);
            painter.SetLineColorFromLook(kLookColorBlack);
            painter.DrawLine(x1, y1, x2, y2);
        } else {
            painter.SetFillColorFromLook(kLookColorBlack);
            painter.PaintRect(rect.GetLeft(), rect.GetTop(), rect.GetWidth(), rect.GetHeight());
        }
    };
    for (int32_t i = 1; i <= fRowBars.GetCount(); ++i) {
        const int32_t y = fRowBars.GetWord(i);
        draw(VRect(0, y, fWidth - 1, t), fWidth - 1, y, fWidth - 1, y + t - 1);
    }
    for (int32_t i = 1; i <= fColumnBars.GetCount(); ++i) {
        const int32_t x = fColumnBars.GetWord(i);
        draw(VRect(x, 0, t, fHeight - 1), x, fHeight - 1, x + t - 1, fHeight - 1);
    }
}

bool VMultiSplitBar::MouseDown(VClic& click) {
    bool isRow = true;
    int16_t p = RowBarAt(click);
    if (p == 0) {
        isRow = false;
        p = ColumnBarAt(click);
    }
    if (p == 0) return false;
    const int16_t index = isRow ? FindRowBar(p) : FindColumnBar(p);
    // A press on a bar that cannot be dragged still counts as handled, though nothing happens.
    if (!(isRow ? CanDragRowBar(index) : CanDragColumnBar(index))) return true;
    if (click.IsMultiClick()) {
        // The sign carries the axis: a row bar at 120 is sent as -120, a column bar at 120 as 120.
        SendMessage(this, kMsgRemoveSplit, MessageParam(isRow ? -p : p));
        return true;
    }
    DragBar(click, isRow, p, index);
    return true;
}

// ---- VPaneSplitter ----

VPaneSplitter::VPaneSplitter(VView* parent) : VView(parent) {
    fPanes.SetUnique(true);
    fMultiSplitBar = new VMultiSplitBar(this);
    // A bar the list of children could not take would be nobody's.
    if (fMultiSplitBar && !TreeHolds(fMultiSplitBar)) {
        delete fMultiSplitBar;
        fMultiSplitBar = nullptr;
    }
}

VPaneSplitter::~VPaneSplitter() {
    EndBurst();
}

void VPaneSplitter::RemoveChild(VFrame* child) {
    if (child) {
        // The splitter's own pointers to the child are dropped before the base class takes it out,
        // so that neither the bar pointer nor the pane list goes on naming a frame that has left.
        if (child == fMultiSplitBar) fMultiSplitBar = nullptr;
        fPanes.DeleteItemByValue(child, true);
    }
    VView::RemoveChild(child);
}

// Goes through the list by index and skips entries that are not panes. A visit must not take panes
// out, since the ones after would move down an index and be missed.
template <typename Visit> void VPaneSplitter::ForEachPane(Visit visit) const {
    for (int32_t i = 1; i <= fPanes.GetCount(); ++i)
        if (auto* pane = dynamic_cast<VSplittedPane*>(fPanes.GetItem(i))) visit(pane);
}

bool VPaneSplitter::HoldsPane(const VFrame* frame) const {
    return frame && fPanes.FindPos(const_cast<VFrame*>(frame)) > 0;
}

void VPaneSplitter::AddFirstPane(VSplittedPane* pane, bool relayout) {
    // Works only on an empty grid and with a pane that is already a child of this splitter;
    // further panes come from AddSplit.
    if (!pane || pane->GetParent() != this || fPanes.GetCount() > 0) return;
    fColumnCount = fRowCount = fCurrentColumn = fCurrentRow = 1;
    fPanes.Add(pane);
    pane->SetPlaceInGrid(1, 1);
    if (relayout) Layout(0, 0);
}

// Searches the list, and returns null for a place nobody holds. That happens within AddSplit too,
// between the renumbering and the placing of the copies.
VSplittedPane* VPaneSplitter::GetPane(int16_t column, int16_t row) const {
    VSplittedPane* found = nullptr;
    ForEachPane([&](VSplittedPane* pane) {
        if (!found && pane->GetColumn() == column && pane->GetRow() == row) found = pane;
    });
    return found;
}

bool VPaneSplitter::IsCurrentPane(const VSplittedPane* pane) const {
    return pane && pane->GetColumn() == fCurrentColumn && pane->GetRow() == fCurrentRow;
}

// The current pane is remembered by place, not by pointer, which is why AddSplit and RemoveSplit
// have to correct these numbers whenever rows or columns shift.
void VPaneSplitter::SetCurrentPane(VSplittedPane* pane) {
    if (!HoldsPane(pane)) return;
    fCurrentColumn = pane->GetColumn();
    fCurrentRow = pane->GetRow();
}

int16_t VPaneSplitter::GetColumnWidth(int16_t column) const {
    // ApplyPanePositions gives the panes of a column one width, so the pane in row 1 can answer
    // for all of them.
    const VSplittedPane* pane = GetPane(column, 1);
    return pane ? Clamp16(pane->GetWidth()) : 0;
}

int16_t VPaneSplitter::GetRowHeight(int16_t row) const {
    const VSplittedPane* pane = GetPane(1, row);
    return pane ? Clamp16(pane->GetHeight()) : 0;
}

bool VPaneSplitter::IsColumnFixed(int16_t column) const {
    return fMultiSplitBar && fMultiSplitBar->IsColumnFixed(column);
}

bool VPaneSplitter::IsRowFixed(int16_t row) const {
    return fMultiSplitBar && fMultiSplitBar->IsRowFixed(row);
}

// Horizontal bars belong to the bottom row, where one bar serves the whole column above it;
// vertical bars likewise belong to the last column.
void VPaneSplitter::ShowHorizontalScrollBarsOfRow(bool show, bool relayout) {
    ForEachPane([&](VSplittedPane* pane) {
        if (pane->GetRow() == fRowCount) pane->SetHorizontalBar(show, relayout);
    });
}

void VPaneSplitter::ShowVerticalScrollBarsOfColumn(bool show, bool relayout) {
    ForEachPane([&](VSplittedPane* pane) {
        if (pane->GetColumn() == fColumnCount) pane->SetVerticalBar(show, relayout);
    });
}

bool VPaneSplitter::HasHorizontalScrollBar() const {
    const VSplittedPane* pane = GetPane(1, fRowCount);
    return pane && HasVisible(pane->GetHorizontalBar());
}

bool VPaneSplitter::HasVerticalScrollBar() const {
    const VSplittedPane* pane = GetPane(fColumnCount, 1);
    return pane && HasVisible(pane->GetVerticalBar());
}

void VPaneSplitter::GetTotalSize(int32_t& width, int32_t& height) const {
    width = height = 0;
    // The pane in the last column and row reaches furthest, so its far corner is the size of the
    // grid. Without such a pane both sizes are 0.
    const VSplittedPane* pane = GetPane(fColumnCount, fRowCount);
    if (!pane) return;
    int32_t h = 0, v = 0;
    pane->GetPosition(h, v);
    width = Clamp32(int64_t{h} + pane->GetWidth());
    height = Clamp32(int64_t{v} + pane->GetHeight());
}

int32_t VPaneSplitter::ScrollBarWidth() const {
    VLookHandler* handler = GetLookHandler();
    return handler ? handler->GetMetric(kLookMetricScrollBarLayoutWidth) : kLeastPaneSize;
}

void VPaneSplitter::GetPaneMargins(int16_t column, int16_t row, int32_t& left, int32_t& top,
                                   int32_t& right, int32_t& bottom) {
    left = top = right = bottom = fPaneMargin;
    // Only panes at the far edges make room for a scroll bar: with a margin of 4 and a bar 15
    // wide, the last column's right margin is 19 and the others' is 4.
    if (column == fColumnCount && HasVerticalScrollBar()) right += ScrollBarWidth();
    if (row == fRowCount && HasHorizontalScrollBar()) bottom += ScrollBarWidth();
}

int32_t VPaneSplitter::ValidateBarPosition(bool, int16_t, int32_t position) {
    return position;
}

void VPaneSplitter::BarsMoved() {}

void VPaneSplitter::ApplyPanePositions() {
    if (!fMultiSplitBar) return;
    const int32_t t = fBarThickness;
    // Each pane runs from the far side of the bar before it to the near side of the bar after it,
    // or to the splitter's edge. With bars at 100 and 200, a thickness of 5 and a width of 300,
    // the columns cover 0 to 100, 105 to 200 and 205 to 300. Bars that come too close give a size
    // of 0 instead of a negative one.
    ForEachPane([&](VSplittedPane* pane) {
        const int16_t c = pane->GetColumn(), r = pane->GetRow();
        const int16_t left = c <= 1 ? 0 : Clamp16(fMultiSplitBar->GetColumnBarPosition(c - 1) + t);
        const int16_t right =
            c >= fColumnCount ? Clamp16(fWidth) : fMultiSplitBar->GetColumnBarPosition(c);
        const int16_t top = r <= 1 ? 0 : Clamp16(fMultiSplitBar->GetRowBarPosition(r - 1) + t);
        const int16_t bottom =
            r >= fRowCount ? Clamp16(fHeight) : fMultiSplitBar->GetRowBarPosition(r);
        pane->SetPosition(left, top, true);
        pane->SetSize(std::max(0, right - left), std::max(0, bottom - top), true);
    });
    Invalidate(kInvalMark);
}

void VPaneSplitter::SetSize(int32_t width, int32_t height, bool redraw) {
    const int32_t oldWidth = fWidth, oldHeight = fHeight;
    VView::SetSize(width, height, redraw);
    // The size before the change is passed on because Layout scales the panes by the ratio of new
    // to old.
    if (fWidth != oldWidth || fHeight != oldHeight) Layout(oldWidth, oldHeight);
}

void VPaneSplitter::Layout(int32_t oldWidth, int32_t oldHeight) {
    if (fMultiSplitBar) fMultiSplitBar->SetSize(fWidth, fHeight, true);
    if (fPanes.GetCount() == 0 || !fMultiSplitBar) return;
    if (fPanes.GetCount() == 1) {
        if (VSplittedPane* pane = GetPane(1, 1)) pane->SetSize(fWidth, fHeight, true);
        return;
    }
    // Callers that know no earlier size pass 0 and 0, and the size the panes now take up is
    // measured instead.
    if (oldWidth == 0 && oldHeight == 0) GetTotalSize(oldWidth, oldHeight);
    // Bars are rewritten one at a time by index, and sorting in between would mix them up. Going
    // from 100 and 200 to 250 and 500, the first write leaves 250, 200; sorted, that becomes 200,
    // 250, and the second write would then replace the 250.
    fMultiSplitBar->SetKeepSorted(false);
    const int64_t t = fBarThickness;
    // One axis: the sizes scale by the same ratio, fixed ones stay, the first that is not fixed
    // takes what truncation left.
    auto fit = [&](int16_t count, int32_t size, int32_t oldSize, auto sizeOf, auto isFixed,
                   auto setBar) {
        if (count <= 1 || size == oldSize) return;
        // One entry more than the count, so that the 1-based column or row number is the index.
        std::vector<int64_t> w(static_cast<size_t>(count) + 1, 0);
        int64_t fixed = (count - 1) * t;
        int64_t fixedOnly = 0;
        for (int16_t i = 1; i <= count; ++i) {
            w[i] = sizeOf(i);
            if (isFixed(i)) fixedOnly += w[i];
        }
        fixed += fixedOnly;
        if (fixed == oldSize) fixed = (count - 1) * t;
        // Only what is neither bar nor fixed is scaled. Two free columns of 100 with a thickness
        // of 5, taken from 205 to 304, give 299 / 200 = 1.495, so both become 149. If the first
        // were fixed, the divisor would be 100 and the ratio 199 / 100.
        const int64_t divisor = oldSize - fixed;
        // Every size 0, or an old size below the fixed part, leaves nothing to scale.
        // Shrunk below the fixed part, the free sizes go to 0 rather than below.
        const double ratio = divisor <= 0 || size <= fixed
                                 ? 0.0
                                 : static_cast<double>(size - fixed) / static_cast<double>(divisor);
        int64_t total = (count - 1) * t;
        int16_t firstFree = 0;
        for (int16_t i = 1; i <= count; ++i) {
            if (!isFixed(i)) {
                w[i] =
                    std::max<int64_t>(0, static_cast<int64_t>(static_cast<double>(w[i]) * ratio));
                if (!firstFree) firstFree = i;
            }
            total += w[i];
        }
        // In the example of 304, the sizes and the bar add up to 303, and the first column gets
        // the missing 1. This also revives a free column of width 0, which no ratio could enlarge.
        // With every size fixed the bars stay where they are, and the last pane takes up the
        // difference in ApplyPanePositions.
        if (firstFree) w[firstFree] = std::max<int64_t>(0, w[firstFree] + size - total);
        int64_t edge = 0;
        for (int16_t i = 1; i < count; ++i) {
            edge += std::max<int64_t>(0, w[i]);
            // A bar sits after the sizes and the bars before it: for sizes 100 and 95 with a
            // thickness of 5, the bars land at 100 and 200.
            setBar(i, Clamp16(edge + (i - 1) * t));
        }
    };
    // The old sizes are read from the panes themselves, so both axes must be worked out before
    // ApplyPanePositions changes the panes.
    fit(
        fColumnCount, fWidth, oldWidth, [this](int16_t i) { return GetColumnWidth(i); },
        [this](int16_t i) { return IsColumnFixed(i); },
        [this](int16_t i, int16_t p) { fMultiSplitBar->SetColumnBarPosition(i, p); });
    fit(
        fRowCount, fHeight, oldHeight, [this](int16_t i) { return GetRowHeight(i); },
        [this](int16_t i) { return IsRowFixed(i); },
        [this](int16_t i, int16_t p) { fMultiSplitBar->SetRowBarPosition(i, p); });
    fMultiSplitBar->SetKeepSorted(true);
    ApplyPanePositions();
}

void VPaneSplitter::PrepareToDie() {
    SendMessage(this, kMsgScrollBurstEnds, nullptr);
    // SendMessage returns at once when there is no parent, so the burst is also ended directly. If
    // the message has already ended it, this call finds no painter and does nothing.
    EndBurst();
    VView::PrepareToDie();
}

// ---- Scrolling ----

void VPaneSplitter::ScrollPanes(int32_t dh, int32_t dv, int16_t column, int16_t row, int16_t mode,
                                bool constrain) {
    VSplittedPane* origin = GetPane(column, row);
    if (!origin) return;
    VScrolledView* view = origin->GetScrolledView(false);
    if (!view) return;
    dh = view->ComputeHorizontalScroll(dh);
    // When the scroll is drawn at once, the bars are only given their new value here, because
    // DrawScroll paints them with the panes.
    const int16_t barMode = mode == kInvalDrawNow ? int16_t{kInvalNothing} : mode;
    if (dh != 0)
        if (VSplittedPane* pane = GetPane(column, fRowCount))
            if (VScrollBar* bar = pane->GetHorizontalBar())
                bar->SetValue(Clamp32(int64_t{bar->GetValue()} + dh), barMode);
    if (constrain) dv = view->ComputeVerticalScroll(dv);
    if (dv != 0)
        if (VSplittedPane* pane = GetPane(fColumnCount, row))
            if (VScrollBar* bar = pane->GetVerticalBar())
                bar->SetValue(Clamp32(int64_t{bar->GetValue()} + dv), barMode);

    // The column's panes when it moves across, then the row's when it moves down, each once.
    std::vector<VSplittedPane*> panes;
    // These run parallel to panes. For a scroll of 10 across and 5 down from column 2, row 1, that
    // pane gets both, the pane below it gets 10 and 0, and the pane to its left gets 0 and 5.
    std::vector<int32_t> dhs, dvs;
    auto take = [&](VSplittedPane* pane) {
        if (std::find(panes.begin(), panes.end(), pane) != panes.end()) return;
        panes.push_back(pane);
        dhs.push_back(pane->GetColumn() == column ? dh : 0);
        dvs.push_back(pane->GetRow() == row ? dv : 0);
    };
    if (dh != 0)
        ForEachPane([&](VSplittedPane* pane) {
            if (pane->GetColumn() == column) take(pane);
        });
    if (dv != 0)
        ForEachPane([&](VSplittedPane* pane) {
            if (pane->GetRow() == row) take(pane);
        });
    if (panes.empty()) return;

    if (mode != kInvalDrawNow) {
        for (size_t i = 0; i < panes.size(); ++i) {
            VSplittedPane* pane = panes[i];
            int32_t h = dhs[i], v = dvs[i];
            if (VScrolledView* own = pane->GetScrolledView(false)) {
                // Here each pane's own view works out how far it goes, as the panes need not have
                // the same content. The vertical amount is left as given unless constrain is set.
                h = own->ComputeHorizontalScroll(h);
                if (constrain) v = own->ComputeVerticalScroll(v);
            }
            pane->ShiftContent(h, v);
            pane->Invalidate(mode);
        }
        return;
    }
    // An open burst has already set the clip and the buffer on its painter. Otherwise a painter is
    // fetched for this one scroll and has to be given back below.
    VPainter* painter = fBurstPainter;
    const bool burst = painter != nullptr;
    bool buffered = burst && fBurstBuffered != 0;
    if (!burst) {
        painter = GetPainter();
        if (!painter) {
            // Nothing can draw now: the panes move and show at the next update.
            for (size_t i = 0; i < panes.size(); ++i) {
                panes[i]->ShiftContent(dhs[i], dvs[i]);
                panes[i]->Invalidate(kInvalMark);
            }
            return;
        }
        painter->PushClip(false);
        VRegion clip;
        GetClipRegion(clip);
        painter->ClipToRegion(&clip, true);
        buffered = painter->BeginBuffered(this) == -1;
    }
    DrawScroll(*painter, burst, buffered, panes.data(), dhs.data(), dvs.data(),
               static_cast<int32_t>(panes.size()));
    // During a burst the clip and painter stay in place for the next scroll, and EndBurst undoes
    // them.
    if (!burst) {
        painter->PopClip();
        ReleasePainter();
    }
}

void VPaneSplitter::DrawScroll(VPainter& painter, bool burst, bool buffered,
                               const VSplittedPane* const* panes, const int32_t* dhs,
                               const int32_t* dvs, int32_t count) {
    const int32_t look = fLook == kLookInherit ? painter.GetLook() : fLook;
    VRegion update;
    for (int32_t i = 0; i < count; ++i) {
        auto* pane = const_cast<VSplittedPane*>(panes[i]);
        int32_t h = 0, v = 0;
        pane->GetPosition(h, v);
        painter.PushOffset(h, v);
        if (fIncrementalScroll) {
            for (int32_t c = 1; c <= pane->CountChildren(); ++c) {
                VFrame* child = pane->GetChild(c);
                if (!child || !child->IsVisible()) continue;
                // A scroll bar whose axis does not move keeps its picture and is not marked for
                // redrawing.
                if (dhs[i] == 0 && child == pane->GetHorizontalBar()) continue;
                if (dvs[i] == 0 && child == pane->GetVerticalBar()) continue;
                child->SetRedrawMark(true);
            }
            painter.SetLook(look);
            pane->DrawScrolledContent(painter, dhs[i], dvs[i]);
            for (int32_t c = 1; c <= pane->CountChildren(); ++c) {
                VFrame* child = pane->GetChild(c);
                // Children whose mark was cleared while the content was drawn are done; those
                // still marked are drawn now. The mark goes before the visibility test, so a child
                // hidden meanwhile does not keep it.
                if (!child || !child->GetRedrawMark()) continue;
                child->SetRedrawMark(false);
                if (!child->IsVisible()) continue;
                int32_t ch = 0, cv = 0;
                child->GetPosition(ch, cv);
                painter.SetLook(look);
                painter.PushOffset(ch, cv);
                child->Draw(painter);
                painter.PopOffset();
                // The region is in the splitter's coordinates: a child at 10, 20 in a pane at 105,
                // 0 is entered at 115, 20.
                update.UnionXYWH(Clamp32(int64_t{h} + ch), Clamp32(int64_t{v} + cv),
                                 child->GetWidth(), child->GetHeight());
            }
        } else {
            // Without incremental scrolling the content is shifted and the whole pane drawn again,
            // so the whole pane joins the region.
            pane->ShiftContent(dhs[i], dvs[i]);
            pane->Draw(painter);
            update.UnionXYWH(h, v, pane->GetWidth(), pane->GetHeight());
        }
        painter.PopOffset();
    }
    // With nothing to show, a buffer made for this scroll alone is discarded, while a burst's
    // buffer is left for EndBurst.
    if (!buffered || !painter.IsBuffered()) return;
    if (!update.IsEmpty())
        painter.EndBufferedRegion(&update, burst);
    else if (!burst)
        painter.DisposeBuffer();
}

void VPaneSplitter::BeginBurst() {
    // Bursts are not counted: a second beginning is ignored, and the first end closes the burst.
    // If no painter can be had, no burst opens and each scroll looks for its own painter.
    if (fBurstPainter) return;
    VPainter* painter = GetPainter();
    if (!painter) return;
    fBurstPainter = painter;
    painter->PushClip(false);
    painter->ClipToFrame(this, nullptr, true);
    fBurstBuffered = painter->BeginBuffered(this) == -1 ? 1 : 0;
}

void VPaneSplitter::EndBurst() {
    VPainter* painter = fBurstPainter;
    if (!painter) return;
    // Undone in the reverse order of BeginBurst: the buffer, then the clip, then the painter.
    if (fBurstBuffered && painter->IsBuffered()) painter->DisposeBuffer();
    painter->PopClip();
    fBurstPainter = nullptr;
    fBurstBuffered = 0;
    ReleasePainter();
}

// ---- Splits ----

namespace {

// The pieces that go with the new pane of a split, and those the split pane keeps, by axis.
constexpr VViewSplitter::Place kRowClonePieces[] = {
    VViewSplitter::kTopLeftCorner, VViewSplitter::kTopAccessory, VViewSplitter::kTopRightCorner,
    VViewSplitter::kTopRightBox};
constexpr VViewSplitter::Place kRowKeptPieces[] = {
    VViewSplitter::kBottomLeftCorner, VViewSplitter::kBottomAccessory,
    VViewSplitter::kBottomRightCorner, VViewSplitter::kBottomLeftBox};
constexpr VViewSplitter::Place kColumnClonePieces[] = {
    VViewSplitter::kTopLeftCorner, VViewSplitter::kLeftAccessory, VViewSplitter::kBottomLeftCorner,
    VViewSplitter::kBottomLeftBox};
constexpr VViewSplitter::Place kColumnKeptPieces[] = {
    VViewSplitter::kTopRightCorner, VViewSplitter::kRightAccessory,
    VViewSplitter::kBottomRightCorner, VViewSplitter::kTopRightBox};

// The pieces of a pane taken off while it is copied or split: those that go with the new pane
// and those the pane keeps.
struct SplitPieces {
    VFrame* going[4] = {};
    VFrame* staying[4] = {};
};

// A piece's slot in these arrays is what ties it to its place, so PutSplitPieces has to be called
// with the same axis. Places that hold nothing leave a null, which is skipped on the way back.
// Both users put the pieces back before they return.
SplitPieces TakeSplitPieces(VSplittedPane* pane, bool isRow) {
    const auto& clonePieces = isRow ? kRowClonePieces : kColumnClonePieces;
    const auto& keptPieces = isRow ? kRowKeptPieces : kColumnKeptPieces;
    SplitPieces pieces;
    for (int k = 0; k < 4; ++k) {
        pieces.going[k] = pane->TakePlace(clonePieces[k]);
        pieces.staying[k] = pane->TakePlace(keptPieces[k]);
    }
    return pieces;
}

// The pieces put back: those that go on `going`, those kept on `staying`.
void PutSplitPieces(const SplitPieces& pieces, bool isRow, VSplittedPane* going,
                    VSplittedPane* staying) {
    const auto& clonePieces = isRow ? kRowClonePieces : kColumnClonePieces;
    const auto& keptPieces = isRow ? kRowKeptPieces : kColumnKeptPieces;
    for (int k = 0; k < 4; ++k) {
        if (pieces.going[k]) going->SetPlace(clonePieces[k], pieces.going[k], false);
        if (pieces.staying[k]) staying->SetPlace(keptPieces[k], pieces.staying[k], false);
    }
}

} // namespace

// Turns a position within the pane into one within the splitter, or -1 if the split cannot be
// made. It changes nothing. In a pane that starts at 305 and is 200 high, position 80 gives 385.
int32_t VPaneSplitter::SplitBarPlace(bool isRow, int16_t index, int32_t position) const {
    VSplittedPane* first = isRow ? GetPane(1, index) : GetPane(index, 1);
    if (!first || position <= 0) return -1;
    const int32_t extent = isRow ? first->GetHeight() : first->GetWidth();
    const int32_t minimum = isRow ? first->GetMinPaneHeight() : first->GetMinPaneWidth();
    // The pane that goes on beyond the bar keeps a size of 0 or more.
    if (position > extent - fBarThickness) return -1;
    // Half of what the bar leaves must reach the pane's minimum: 200 high with a bar of 5 leaves
    // 97, so a minimum of 98 refuses the split. A minimum of -1 turns the test off.
    if (minimum != -1 && ((extent - fBarThickness) >> 1) < minimum) return -1;
    int32_t left = 0, top = 0;
    first->GetPosition(left, top);
    const int64_t at = int64_t{position} + (isRow ? top : left);
    // AddSplit narrows the result to 16 bits without clamping, so anything larger has to be
    // refused here.
    if (at > INT16_MAX) return -1;
    // Every pane of the row (column) must be there before anything changes.
    const int16_t across = isRow ? fColumnCount : fRowCount;
    for (int16_t i = 1; i <= across; ++i)
        if (!(isRow ? GetPane(i, index) : GetPane(index, i))) return -1;
    return static_cast<int32_t>(at);
}

bool VPaneSplitter::MakeSplitCopies(bool isRow, int16_t index,
                                    std::vector<VSplittedPane*>& copies) {
    // The copies measure through this port while they are built.
    const VComputingPainter measuring;
    const int16_t across = isRow ? fColumnCount : fRowCount;
    for (int16_t i = 1; i <= across; ++i) {
        VSplittedPane* old = isRow ? GetPane(i, index) : GetPane(index, i);
        // The pieces are not copied: they go to the one pane or the other.
        const SplitPieces pieces = TakeSplitPieces(old, isRow);
        VFrame* made = old->Clone(this, true);
        // Put back on the old pane straight away, before the copy is checked, so that the pane is
        // whole whether or not the copying worked.
        PutSplitPieces(pieces, isRow, old, old);
        auto* copy = dynamic_cast<VSplittedPane*>(made);
        if (!copy) {
            if (made) {
                made->PrepareToDie();
                delete made;
            }
            // The copies already made stay in the list; AddSplit destroys them.
            return false;
        }
        copies.push_back(copy);
    }
    return true;
}

void VPaneSplitter::PlaceSplitCopy(bool isRow, int16_t index, int16_t i, int32_t position,
                                   VSplittedPane* copy, bool active) {
    // AddSplit has already renumbered the panes, so the one being split is now at index + 1 and
    // the copy fills the gap before it.
    VSplittedPane* old = isRow ? GetPane(i, index + 1) : GetPane(index + 1, i);
    const int32_t t = fBarThickness;
    int32_t x = 0, y = 0;
    old->GetPosition(x, y);
    const int32_t w = old->GetWidth(), h = old->GetHeight();
    const VFrame* leading =
        old->GetPlace(isRow ? VViewSplitter::kTopAccessory : VViewSplitter::kLeftAccessory);
    // Measured before the pieces are taken, since the accessory then leaves this pane for the
    // copy.
    const int32_t lead =
        index == 1 && leading ? (isRow ? leading->GetHeight() : leading->GetWidth()) : 0;
    const SplitPieces pieces = TakeSplitPieces(old, isRow);
    // After a split by rows both halves scroll vertically on their own and need the vertical bar
    // if the pane had one. The horizontal bar stays with the lower half, as it belongs to the
    // bottom row.
    if (isRow) {
        copy->SetVerticalBar(HasVisible(old->GetVerticalBar()), false);
        copy->SetHorizontalBar(false, false);
    } else {
        copy->SetHorizontalBar(HasVisible(old->GetHorizontalBar()), false);
        copy->SetVerticalBar(false, false);
    }
    PutSplitPieces(pieces, isRow, copy, old);
    if (isRow)
        copy->SetPlaceInGrid(i, index);
    else
        copy->SetPlaceInGrid(index, i);
    copy->SetPosition(x, y, true);
    copy->SetSize(isRow ? w : position, isRow ? position : h, true);
    copy->SetWindowActive(active);
    // From here on GetPane finds the copy; until then only AddSplit's list held it.
    fPanes.Add(copy);
    if (isRow) {
        old->SetPosition(x, y + position + t, true);
        // A pane 200 high split at 80 with a bar of 5 becomes 80 above and 115 below, the lower
        // part starting 85 further down.
        old->SetSize(w, h - position - t, true);
        // The lower pane's content continues where the upper pane's ends.
        old->ScrollBy(0, position + t - lead, kInvalMark);
    } else {
        old->SetPosition(x + position + t, y, true);
        old->SetSize(w - position - t, h, true);
        old->ScrollBy(position + t - lead, 0, kInvalMark);
    }
}

bool VPaneSplitter::AddSplit(bool isRow, int16_t index, int32_t position, bool validate,
                             bool fixed) {
    if (!fMultiSplitBar) return false;
    const int16_t count = isRow ? fRowCount : fColumnCount;
    if (count >= INT16_MAX) return false;
    if (validate) position = ValidateBarPosition(isRow, index, position);
    const int32_t at = SplitBarPlace(isRow, index, position);
    if (at < 0) return false;

    // Noted before the copies are made, because building and placing them can move the focus; it
    // is given back on both ways out.
    VFrame* focus = GetFocus();
    const bool active = IsWindowActive();
    // Every copy is made, and the bar put in, before anything changes: a failure undoes them
    // and leaves the splitter as it was.
    std::vector<VSplittedPane*> copies;
    const bool copied = MakeSplitCopies(isRow, index, copies);
    const int16_t inserted = !copied ? int16_t{-1}
                             : isRow
                                 ? fMultiSplitBar->InsertRowBar(static_cast<int16_t>(at), fixed)
                                 : fMultiSplitBar->InsertColumnBar(static_cast<int16_t>(at), fixed);
    if (inserted < 1) {
        for (VSplittedPane* copy : copies) {
            copy->PrepareToDie();
            delete copy;
        }
        if (focus && GetFocus() != focus) focus->GainFocus();
        return false;
    }
    // Opens a gap for the copies: splitting row 1 of two turns rows 1 and 2 into 2 and 3. The
    // copies are not in the pane list yet, so they are not renumbered.
    ForEachPane([&](VSplittedPane* pane) {
        if (isRow && pane->GetRow() >= index) pane->SetRow(pane->GetRow() + 1);
        if (!isRow && pane->GetColumn() >= index) pane->SetColumn(pane->GetColumn() + 1);
    });
    if (isRow) {
        ++fRowCount;
        // The current place moves with its pane, so after a split the lower or right half is
        // current.
        if (fCurrentRow >= index) ++fCurrentRow;
    } else {
        ++fColumnCount;
        if (fCurrentColumn >= index) ++fCurrentColumn;
    }
    for (size_t i = 0; i < copies.size(); ++i)
        PlaceSplitCopy(isRow, index, static_cast<int16_t>(i + 1), position, copies[i], active);
    if (focus && GetFocus() != focus) focus->GainFocus();
    return true;
}

void VPaneSplitter::RemoveSplit(bool isRow, int16_t index) {
    if (!fMultiSplitBar) return;
    const int16_t count = isRow ? fRowCount : fColumnCount;
    if (count < 2 || index < 1 || index > count) return;
    const int16_t removed = index == count ? index : static_cast<int16_t>(index + 1);
    // The last row (column) goes and the one before it takes its place, with its own scroll.
    if (index == count) --index;
    const int16_t across = isRow ? fColumnCount : fRowCount;
    // All panes of both rows or columns are checked first, so that the method gives up before
    // anything has changed.
    for (int16_t i = 1; i <= across; ++i) {
        if (!(isRow ? GetPane(i, index) : GetPane(index, i))) return;
        if (!(isRow ? GetPane(i, index + 1) : GetPane(index + 1, i))) return;
    }
    int16_t& current = isRow ? fCurrentRow : fCurrentColumn;
    // Places from the removed one on move back by one. Removing bar 1 of three rows takes row 2
    // away: a current row 3 becomes 2, and a current row 2 becomes 1, the pane that stays.
    if (current >= removed) current = std::max<int16_t>(1, current - 1);
    if (isRow)
        fMultiSplitBar->DeleteRowBar(index);
    else
        fMultiSplitBar->DeleteColumnBar(index);
    // The pane that goes is always the lower (right) one: it holds the far pieces the split
    // left on it, which the pane that stays takes over.
    const auto& farPieces = isRow ? kRowKeptPieces : kColumnKeptPieces;
    for (int16_t i = 1; i <= across; ++i) {
        VSplittedPane* gone = isRow ? GetPane(i, index + 1) : GetPane(index + 1, i);
        VSplittedPane* stay = isRow ? GetPane(i, index) : GetPane(index, i);
        if (!gone || !stay) continue;
        for (const VViewSplitter::Place place : farPieces)
            if (VFrame* piece = gone->TakePlace(place)) stay->SetPlace(place, piece, false);
        // Asked before the pane is deleted. If the bottom row goes, the row that stays becomes the
        // bottom one and has to take over its horizontal bar.
        const bool hadBar =
            isRow ? gone->GetHorizontalBar() != nullptr : gone->GetVerticalBar() != nullptr;
        // The focus does not go down with the pane.
        VFrame* focus = GetFocus();
        const bool focusGoes = focus && (focus == gone || gone->IsAncestorOf(focus, false));
        if (focusGoes)
            if (VScrolledView* view = stay->GetScrolledView(false)) view->GainFocus();
        // Taken off the list before it is destroyed, so that no walk over the panes meets it on
        // its way out.
        fPanes.DeleteItemByValue(gone, true);
        gone->PrepareToDie();
        delete gone;
        if (hadBar) {
            if (isRow)
                stay->SetHorizontalBar(true, false);
            else
                stay->SetVerticalBar(true, false);
        }
    }
    // Closes the gap that the deleted panes left, so that places again run from 1 without a break.
    // The counts follow before ApplyPanePositions, which uses them to tell which panes reach the
    // far edge.
    ForEachPane([&](VSplittedPane* pane) {
        if (isRow && pane->GetRow() > index) pane->SetRow(pane->GetRow() - 1);
        if (!isRow && pane->GetColumn() > index) pane->SetColumn(pane->GetColumn() - 1);
    });
    if (isRow)
        --fRowCount;
    else
        --fColumnCount;
    ApplyPanePositions();
}

// Gives the range between the neighbouring bars: among bars at 100, 200 and 300 with a thickness
// of 5, the second may go from 105 to 295. The last bar is held by the splitter's edge, less a
// scroll bar if one shows: 400 - 5 - 15 = 380.
void VPaneSplitter::GetBarLimits(bool isRow, int16_t index, int32_t& minimum,
                                 int32_t& maximum) const {
    minimum = maximum = 0;
    if (!fMultiSplitBar) return;
    const int32_t t = fBarThickness;
    const int16_t bars = isRow ? fMultiSplitBar->CountRowBars() : fMultiSplitBar->CountColumnBars();
    auto bar = [&](int16_t i) {
        return isRow ? fMultiSplitBar->GetRowBarPosition(i)
                     : fMultiSplitBar->GetColumnBarPosition(i);
    };
    // A bar goes no nearer than the far edge of the bar before it.
    minimum = index <= 1 ? 0 : bar(index - 1) + t;
    if (index < bars)
        maximum = bar(index + 1) - t;
    else
        maximum =
            (isRow ? fHeight : fWidth) - t -
            ((isRow ? HasHorizontalScrollBar() : HasVerticalScrollBar()) ? ScrollBarWidth() : 0);
}

void VPaneSplitter::MoveBar(uint32_t packed) {
    const auto high = static_cast<int16_t>(packed >> 16);
    const auto delta = static_cast<int16_t>(packed & 0xFFFF);
    // A high word of 0 names no bar, and INT16_MIN is refused because its negative does not fit 16
    // bits.
    if (fMultiSplitBar && high != 0 && high != INT16_MIN && fPanes.GetCount() > 0) {
        const bool isRow = high < 0;
        const int16_t p = isRow ? static_cast<int16_t>(-high) : high;
        const int16_t index =
            isRow ? fMultiSplitBar->FindRowBar(p) : fMultiSplitBar->FindColumnBar(p);
        if (index >= 1) {
            int32_t previous = 0, next = 0;
            GetBarLimits(isRow, index, previous, next);
            int32_t left = 0, top = 0, right = 0, bottom = 0;
            if (isRow)
                GetPaneMargins(1, index, left, top, right, bottom);
            else
                GetPaneMargins(index, 1, left, top, right, bottom);
            const int32_t nearMargin = isRow ? top : left;
            const int32_t farMargin = isRow ? bottom : right;
            const int16_t moved =
                Clamp16(ValidateBarPosition(isRow, index, Clamp16(int32_t{p} + delta)));
            if (moved != p) {
                // Bringing a bar within the margin of its neighbour removes the split: with limits
                // of 105 and 295 and margins of 10, a bar dropped at 110 goes, and one at 115
                // stays.
                if (moved < previous + nearMargin || moved > next - farMargin) {
                    RemoveSplit(isRow, index);
                } else {
                    if (isRow)
                        fMultiSplitBar->MoveRowBar(p, moved);
                    else
                        fMultiSplitBar->MoveColumnBar(p, moved);
                    ApplyPanePositions();
                }
            }
        }
    }
    // Called on every path, even when the bar was not found or did not move.
    BarsMoved();
}

// ---- Drags ----

void VMultiSplitBar::DragBar(VClic& click, bool isRow, int16_t position, int16_t index) {
    auto* splitter = dynamic_cast<VPaneSplitter*>(fParent);
    if (!splitter) return;
    int32_t minimum = 0, maximum = 0;
    splitter->GetBarLimits(isRow, index, minimum, maximum);
    int32_t d = 0;
    {
        VSplitDragger dragger(this, click, position, minimum, maximum, isRow);
        dragger.DoDrag();
        d = dragger.GetMovement();
    }
    // The movement is made unsigned so that it fills the low word without borrowing from the high
    // one. A row bar at 120 moved by -7 gives 65529 - 120 * 65536, which MoveBar reads back as
    // -120 and -7.
    const auto delta = static_cast<uint16_t>(Clamp16(d));
    const intptr_t packed =
        isRow ? intptr_t{delta} - intptr_t{position} * 65536 : intptr_t{position} * 65536 + delta;
    SendMessage(this, kMsgMoveBar, MessageParam(packed));
}

void VPaneSplitter::DragSplitArea(VSplitArea* area, VClic& click) {
    if (!area) return;
    auto* pane = dynamic_cast<VSplittedPane*>(area->GetParent());
    if (!pane || !HoldsPane(pane)) return;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    GetPaneMargins(pane->GetColumn(), pane->GetRow(), left, top, right, bottom);
    int32_t ah = 0, av = 0, ph = 0, pv = 0;
    area->GetPosition(ah, av);
    pane->GetPosition(ph, pv);
    VClic here(click);
    // The click is relative to the split area, while the dragger works in the splitter's
    // coordinates, so the offsets of the area and its pane are added to a copy.
    here.SetPosBy(Clamp32(int64_t{ah} + ph), Clamp32(int64_t{av} + pv));
    const bool across = area->GetOrientation() != 0;
    const int64_t origin = across ? pv : ph;
    const int64_t extent = across ? pane->GetHeight() : pane->GetWidth();
    const int32_t start = Clamp32(origin + (across ? av : ah));
    const int32_t maximum = Clamp32(origin + extent - fBarThickness);
    int32_t d = 0;
    {
        VSplitDragger dragger(this, here, start, Clamp32(origin), maximum, across);
        dragger.DoDrag();
        d = dragger.GetMovement();
    }
    const int32_t nearMargin = across ? top : left;
    const int32_t farMargin = across ? bottom : right;
    const int64_t at = int64_t{start} + d;
    // A drag that ends within the margins adds nothing.
    if (d > nearMargin && origin + nearMargin < at && at < origin + extent - farMargin)
        AddSplit(across, across ? pane->GetRow() : pane->GetColumn(), d, false, false);
}

// ---- Messages ----

int32_t VPaneSplitter::SendMessage(VFrame* sender, int32_t message, void* param) {
    if (!fParent) return 0;
    auto* pane = dynamic_cast<VSplittedPane*>(sender);
    const bool fromPane = pane && HoldsPane(pane);
    switch (message) {
    case kMsgScrollHorizontal:
    case kMsgScrollVertical:
    case kMsgScrollBoth: {
        // A scroll request from anything but a pane of this grid is answered as handled and has no
        // effect.
        if (!fromPane) return 1;
        const intptr_t value = MessageValue(param);
        int32_t dh = 0, dv = 0;
        if (message == kMsgScrollHorizontal) {
            dh = Clamp32(value);
        } else if (message == kMsgScrollVertical) {
            dv = Clamp32(value);
        } else {
            // Both amounts share 32 bits as signed halves, across in the high one: 0x000AFFFB
            // means 10 across and -5 down.
            const auto both = static_cast<uint32_t>(value);
            dh = static_cast<int16_t>(both >> 16);
            dv = static_cast<int16_t>(both & 0xFFFF);
        }
        ScrollPanes(dh, dv, pane->GetColumn(), pane->GetRow(), kInvalDrawNow, true);
        return 1;
    }
    case kMsgLayOutAgain:
        Layout(0, 0);
        return 1;
    case kMsgSplitAreaPressed:
        if (auto* area = dynamic_cast<VSplitArea*>(sender); area && param)
            DragSplitArea(area, *static_cast<VClic*>(param));
        return 1;
    case kMsgMoveBar:
        MoveBar(static_cast<uint32_t>(MessageValue(param)));
        return 1;
    case kMsgRemoveSplit: {
        const intptr_t value = MessageValue(param);
        if (!fMultiSplitBar || value == 0 || value < INT16_MIN || value > INT16_MAX) return 1;
        // The sign picks the axis, as MouseDown sent it: -120 is the row bar at 120.
        const bool isRow = value < 0;
        const int16_t p = static_cast<int16_t>(isRow ? -value : value);
        const int16_t index =
            isRow ? fMultiSplitBar->FindRowBar(p) : fMultiSplitBar->FindColumnBar(p);
        if (index >= 1) RemoveSplit(isRow, index);
        return 1;
    }
    case kMsgGetFocusedView: {
        auto* out = static_cast<VScrolledView**>(param);
        if (!out || fPanes.GetCount() == 0) return 1;
        *out = nullptr;
        // The panes are asked in turn until one fills in the pointer; if none does, it stays null.
        for (int32_t i = 1; i <= fPanes.GetCount() && !*out; ++i)
            if (auto* each = dynamic_cast<VSplittedPane*>(fPanes.GetItem(i)))
                each->SendMessage(this, message, param);
        return 1;
    }
    case kMsgScrollBurstBegins:
        BeginBurst();
        return 1;
    case kMsgScrollBurstEnds:
        EndBurst();
        return 1;
    default:
        return VView::SendMessage(sender, message, param);
    }
}
