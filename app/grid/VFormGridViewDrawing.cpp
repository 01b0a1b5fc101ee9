// How the runtime list box draws and measures: cells and headers without the cell view's
// selection frames, row colours that follow the focus and the window, the drop feedback and
// the row image of drag and drop, the header edge cursor, best sizes and header tips.
#include <kzmac/QDOffscreen.h>

#include <algorithm>

#include "drawing/painters/ScreenPainters.h"
#include "drawing/painters/VPainter.h"
#include "forms/definitions/LabelReferences.h"
#include "forms/execution/VFormContext.h"
#include "forms/objects/FormObjectKinds.h"
#include "forms/objects/VFormFrame.h"
#include "grid/GridDefaults.h"
#include "grid/GridLookColors.h"
#include "grid/VCellScrolledView.h"
#include "grid/VFormGridView.h"
#include "grid/VGridColumn.h"
#include "grid/VGridData.h"
#include "grid/VGridFont.h"
#include "grid/VGridFormat.h"
#include "grid/VGridHeader.h"
#include "grid/VGridTextEditor.h"
#include "shell/windows/HelpTips.h"
#include "toolbox/core/VPictData.h"
#include "toolbox/core/VPoint.h"
#include "toolbox/core/VShape.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/core/VValue.h"
#include "toolbox/system/SystemVersion.h"
#include "toolbox/system/VSystem.h"

namespace {

constexpr int16_t kCellLinePattern = 6;
// Numbers for LookColor. NewSelectionLook chooses between the New and Old ones; the inactive back
// colour serves when the focus or the active window is missing.
constexpr int32_t kLookSelectedBackNew = 62;
constexpr int32_t kLookSelectedBackOld = 30;
constexpr int32_t kLookSelectedBackInactive = 60;
constexpr int32_t kLookSelectedTextNew = 61;
constexpr int32_t kLookSelectedTextOld = 28;
constexpr int32_t kLookTextActive = 63;
constexpr int32_t kLookTextInactive = 64;
constexpr PackedColor kWhite = MakePackedColor(0xFFFFFF);
// The drop indicator's colour, from its stated components.
constexpr PackedColor kDropColor = PackedColorFromBytes(0, 0, 128);
constexpr int32_t kDropBarHeight = 2;
// Depth of the band inside each side of the visible part where a held drag scrolls.
constexpr int32_t kDropMargin = 12;
// Pixels per horizontal step; a vertical step is one row instead.
constexpr int32_t kDropScrollStepH = 30;
// The first pixels of a header, offsets 0 to 3, still count as the edge of the column before it.
constexpr int32_t kHeaderEdgeSlack = 3;
constexpr int32_t kMeasureTextOption = 0x20000;
constexpr uint32_t kMeasureFontMask = 0x3E;
// Added once to a measured width or height that is not 0, not per side.
constexpr int32_t kMeasurePadding = 4;
constexpr int32_t kCheckBoxWidth = 14;
constexpr int32_t kCheckBoxTitleGap = 2;
constexpr int32_t kCheckBoxMinHeight = 16;
constexpr int32_t kChoiceListExtra = 9;
constexpr int16_t kDragImageDepth = 32;
// The 64-bit integers, which have no name among the value kinds.
constexpr int32_t kValueKindLong8 = 4;

using gridlooks::LookColor;
using gridlooks::NewSelectionLook;

// Falls back on the first pane when none is current, so that callers get the content view they
// scroll and measure by.
VCellScrolledView* CurrentContent(VPaneSplitter& splitter) {
    VSplittedPane* pane = splitter.GetCurrentPane();
    if (!pane) pane = splitter.GetPane(1, 1);
    return VCellView::ContentViewOf(pane);
}

// A text starting with a colon is a reference and is replaced by what it refers to; any other text
// stays as it is. The detour through a Pascal string limits a reference and its result to 255
// bytes.
void ResolveText(VString& text) {
    if (text.GetLength() == 0 || text.GetUniChar(1) != ':') return;
    Str255 p = {0};
    text.ToPString(p, 255, kCharSetMac);
    ResolveIndexedStringReference(p);
    text.FromMacPString(p);
}

// A text editor that only measures, in the font and the list box's language.
struct Measurer {
    Measurer(VView* frame, const VGridFont* font, int32_t language) {
        // The editor gets an empty rectangle, because it is there to measure and not to show
        // anything.
        const VRect nowhere(0, 0, 0, 0);
        editor = new VGridTextEditor(frame, kMeasureTextOption, &nowhere, ValueKind::kText);
        if (!editor) return;
        if (font) editor->SetGridFont(*font, kMeasureFontMask);
        editor->SetLanguage(language);
    }
    // The editor belongs to this object. Copying is forbidden so that two objects cannot delete
    // the same one.
    ~Measurer() { delete editor; }
    Measurer(const Measurer&) = delete;
    Measurer& operator=(const Measurer&) = delete;
    void Measure(const VString& text, int32_t* width, int32_t* height) const {
        *width = 0;
        *height = 0;
        if (editor) editor->MeasureText(width, height, &text);
    }
    VGridTextEditor* editor = nullptr;
};

// The width a header's picture takes; 0 without one.
int32_t HeaderPictureWidth(VGridHeader& header) {
    // A picture the header already holds stays its own, whereas GetPicture hands over one that
    // must be deleted here. A negative width counts as 0 so it cannot shrink the total.
    if (header.picture) return std::max(0, header.picture->GetWidth());
    VPictData* data = header.GetPicture();
    if (!data) return 0;
    const int32_t width = std::max(0, data->GetWidth());
    delete data;
    return width;
}

} // namespace

// ---- cells and headers ----

void VFormGridView::DrawCell(VPainter& painter, const VRegion*, VSplittedPane*, int32_t column,
                             int32_t row, int32_t x, int32_t y, int32_t width, int32_t height, bool,
                             int16_t, bool) {
    painter.SetLinePattern(kCellLinePattern);
    const bool cellEdited = editColumn != 0 && editRow != 0;
    if (editor && cellEdited && column == editColumn && row == editRow &&
        (horizontalLines || verticalLines)) {
        // The editor paints the content; only the cell's own lines are left to draw.
        const bool right = verticalLines && column != LastVisibleColumn();
        // No right line on the last visible column, as no further cell follows it.
        DrawCellGridLines(painter, x, y, width, height, horizontalLines != 0, right);
        return;
    }
    VGridColumn* record = GetColumn(column);
    if (!record) return;
    // The row is compared with the count first, so the filler rows below the last one do not ask
    // the selection array. During an edit no row is shown selected.
    const bool selected = row <= rowCount && !cellEdited && IsRowSelectedInArray(row);
    record->DrawCell(this, &painter, column, row, x, y, width, height, selected);
}

void VFormGridView::DrawColumnHeaderCell(VPainter& painter, const VRegion*, VSplittedPane*,
                                         int32_t column, int32_t x, int32_t y, int32_t width,
                                         int32_t height, int16_t, bool) {
    painter.SetLinePattern(kCellLinePattern);
    // The marks array may be absent or shorter than the number of columns; a header without an
    // element is drawn as not pressed.
    const bool pressed = headerMarks && column >= 1 && column <= headerMarks->GetCount() &&
                         headerMarks->GetBoolean(column);
    if (VGridHeader* header = GetHeader(column))
        header->Draw(this, &painter, column, x, y, width, height, pressed, true, 0);
}

void VFormGridView::EndCellsPass(VPainter& painter, const VRegion*, VSplittedPane* pane, int32_t,
                                 int32_t, int32_t, int32_t, int16_t, bool zoomed) {
    // A cleared target, row -1 with mode 0, ends here, so the pass draws nothing outside a drag.
    if (dropRow < 1 || dropRow > rowCount || (dropMode != 1 && dropMode != 2)) return;
    VCellScrolledView* content = ContentViewOf(pane);
    if (!content) return;
    // Drawing is in content coordinates, so the mark starts at the scroll offset to cover the
    // visible part: scroll 120 and width 300 give 120 to 420.
    const int32_t left = content->GetScrollH();
    const int32_t top = GetRowTop(dropRow, zoomed);
    if (dropMode == 1) {
        // The frame leaves out the horizontal line at the bottom of the row, which takes one pixel
        // when lines are shown.
        const int32_t h = GetDefaultRowHeight() - (horizontalLines ? 1 : 0);
        painter.SetLineColor(kDropColor);
        painter.FrameRect(left, top, content->GetWidth(), std::max(0, h));
    } else {
        painter.SetFillColor(kDropColor);
        // In mode 2 the bar lies on the top edge of dropRow, because the drop inserts in front of
        // that row.
        painter.PaintRect(left, top, content->GetWidth(), kDropBarHeight);
    }
}

// ---- colours ----

bool VFormGridView::OwnerHasFocus() const {
    return owner && owner->HasFocus();
}

bool VFormGridView::OwnerInActiveWindow() const {
    VFormContext* context = owner ? owner->GetFormContext() : nullptr;
    return !context || context->IsInActiveWindow();
}

PackedColor VFormGridView::RowBackColor(VPainter* painter, bool selected, PackedColor color) {
    // A negative colour value means that the row has no colour of its own, and an unselected row
    // is then white.
    if (!selected) return PackedColorValue(color) < 0 ? kWhite : color;
    // Both conditions are needed: a list box that lacks the focus, or sits in a window behind,
    // shows its selection in the inactive colour.
    if (OwnerHasFocus() && OwnerInActiveWindow())
        return LookColor(painter, NewSelectionLook() ? kLookSelectedBackNew : kLookSelectedBackOld);
    return LookColor(painter, kLookSelectedBackInactive);
}

// The selection's text colour applies only together with its active back colour. Otherwise the
// row's own colour wins, even on a selected row, and a row without one (-255, say) gets the look's
// text colour, 63 in the active window and 64 elsewhere.
PackedColor VFormGridView::RowTextColor(VPainter* painter, bool selected, PackedColor color) {
    const bool active = OwnerInActiveWindow();
    if (selected && active && OwnerHasFocus())
        return LookColor(painter, NewSelectionLook() ? kLookSelectedTextNew : kLookSelectedTextOld);
    if (PackedColorValue(color) >= 0) return color;
    return LookColor(painter, active ? kLookTextActive : kLookTextInactive);
}

void VFormGridView::ClipRectHook(VRect& rect) {
    // Cuts the rectangle in place; an owner of another kind leaves it as it is.
    if (auto* frame = dynamic_cast<VFormFrame*>(owner)) frame->ClipToVisibleBounds(rect);
}

// ---- the header edge cursor ----

int32_t VFormGridView::GetColumnHeaderCursor(VCellScrolledView* view, const VPoint& point) {
    if (!columnsResizable) return 0;
    const int32_t x = point.GetX();
    const int32_t i = GetColumnAt(x, true);
    if (i == 0) return 0;
    int32_t concerned = i;
    // Computed in 64 bits so that a far-off coordinate cannot overflow the difference. With the
    // header's left edge at 100, x = 102 gives 2 and means the edge before it, while x = 104 gives
    // 4 and means the column itself.
    const int64_t fromLeft = int64_t{x} - GetColumnLeft(i, true);
    if (fromLeft >= 0 && fromLeft <= kHeaderEdgeSlack && i > 1) {
        // The edge belongs to the nearest column before that shows and may be resized.
        const int32_t last = std::max(GetColumnAt(GetColumnLeft(i, true) - 1, true), int32_t{1});
        concerned = 0;
        // Walks back over hidden columns to the one that shows just left of the edge. With i = 5
        // and columns 3 and 4 hidden, last is 2 and the loop tries 4, 3 and 2. If none may be
        // resized, concerned stays 0 and no cursor results.
        for (int32_t j = i - 1; j >= last; --j) {
            const VGridColumn* c = GetColumn(j);
            if (c && VCellView::IsColumnVisible(j) && c->resizable) {
                concerned = j;
                break;
            }
        }
    }
    const VGridColumn* c = concerned ? GetColumn(concerned) : nullptr;
    if (!c || !c->resizable) return 0;
    // The search above decides only whether an edge cursor is allowed; which one it is comes from
    // the base class.
    return VCellView::GetColumnHeaderCursor(view, point);
}

// ---- measures ----

void VFormGridView::MeasureHeader(int32_t column, int32_t* width, int32_t* height) {
    int32_t w = 0;
    // The height is that of the whole header band, whatever the title needs, and it is answered
    // even without a header.
    const int32_t h = GetColumnHeaderHeight(false);
    VGridColumn* record = GetColumn(column);
    VGridHeader* header = record ? record->GetHeader() : nullptr;
    if (header) {
        VStr<255> title;
        title.FromString(header->title);
        ResolveText(title);
        if (title.GetLength() > 0) {
            const VGridFont* font = header->font ? header->font : DefaultHeaderFont();
            const Measurer measurer(this, font, GetOwnerLanguage());
            int32_t tw = 0, th = 0;
            measurer.Measure(title, &tw, &th);
            w += tw;
        }
        w += HeaderPictureWidth(*header);
        // Padding is added only to something, so that 0 keeps its meaning of nothing to show. A
        // title of 60 and a picture of 16 give 80.
        if (w != 0) w += kMeasurePadding;
    }
    if (width) *width = w;
    if (height) *height = h;
}

// Takes the largest size over the rows, or stops at the first value when its kind lets one row
// speak for all. Room for a choice list and padding is added at the end. Without a data source
// both results are 0.
void VFormGridView::MeasureColumn(int32_t column, int32_t* width, int32_t* height) {
    int32_t w = 0, h = 0;
    VGridColumn* record = GetColumn(column);
    VGridData* source = record ? record->GetDataSource() : nullptr;
    if (source) {
        // Any of the three sources of choices makes the cell need extra width beside its text.
        bool choices = record->choiceList != kColumnNoList ||
                       record->requiredList != kColumnNoList || record->GetChoiceArray();
        const VGridFont* font = record->GetFont() ? record->GetFont() : DefaultColumnFont();
        const Measurer measurer(this, font, GetOwnerLanguage());
        VGridFormat format;
        // The format is copied, so the measuring works on its own object and not on the shared
        // default.
        if (const VGridFormat* own =
                record->GetFormat() ? record->GetFormat() : DefaultGridFormat())
            format.CopyFrom(*own, kGridFormatAll);
        auto larger = [&](const VString& text) {
            int32_t tw = 0, th = 0;
            measurer.Measure(text, &tw, &th);
            w = std::max(w, tw);
            h = std::max(h, th);
        };
        // Box, gap and title side by side: a title 40 wide gives 14 + 2 + 40 = 56, and 60 after
        // padding. A check box has no choice list, so that extra is switched off.
        auto checkBox = [&]() {
            VStr<255> title;
            format.GetCheckBoxTitle(&title);
            ResolveText(title);
            w += kCheckBoxWidth;
            int32_t th = 0;
            if (title.GetLength() > 0) {
                int32_t tw = 0;
                measurer.Measure(title, &tw, &th);
                w += tw + kCheckBoxTitleGap;
            }
            h = std::max(th, kCheckBoxMinHeight);
            choices = false;
        };
        bool stop = false;
        for (int32_t row = 1; row <= rowCount && !stop; ++row) {
            VValue* value = source->GetCell(row);
            // A row without a value is passed over; there is nothing to delete either.
            if (!value) continue;
            VStr<255> text;
            switch (static_cast<int32_t>(value->GetValueKind())) {
            case int32_t(VValueKind::Boolean):
                // One row is enough, since the size depends on the format and not on whether the
                // element is true.
                stop = true;
                if (format.GetBooleanDisplay() == kGridBooleanTexts) {
                    VStr<255> second;
                    format.GetBooleanFirstText(&text);
                    format.GetBooleanSecondText(&second);
                    ResolveText(text);
                    ResolveText(second);
                    // Both texts are measured because either can appear in a cell.
                    larger(text);
                    larger(second);
                    choices = true;
                } else if (format.GetBooleanDisplay() == kGridBooleanCheckBox) {
                    checkBox();
                }
                break;
            case int32_t(VValueKind::Word):
            case int32_t(VValueKind::Long):
            case kValueKindLong8:
            case int32_t(VValueKind::Real):
                if (record->controlKind == kGridControlCheckBox) {
                    checkBox();
                    stop = true;
                } else {
                    VStr<255> pattern;
                    value->GetFormattedString(&text, nullptr, kCurrentElement);
                    format.GetNumberFormat(&pattern);
                    // An empty pattern is not applied, and the number's plain text is measured.
                    if (pattern.GetLength() > 0) text.ApplyNumericFormat(pattern);
                    larger(text);
                }
                break;
            case int32_t(VValueKind::Hour):
                text.SetTimeText(value->GetHour(kCurrentElement), format.GetTimeFormatCode());
                // Times are measured on the first value found, and the loop ends there.
                measurer.Measure(text, &w, &h);
                stop = true;
                break;
            case int32_t(VValueKind::Date): {
                DateRecord date{};
                value->GetDate(date, kCurrentElement);
                text.SetDateText(date, format.GetDateFormatCode());
                larger(text);
                break;
            }
            case int32_t(VValueKind::String): {
                VStr<255> pattern;
                value->GetFormattedString(&text, nullptr, kCurrentElement);
                format.GetTextFormat(&pattern);
                if (pattern.GetLength() > 0) text.ApplyAlphaFormat(pattern);
                larger(text);
                break;
            }
            default:
                // Kinds that are not shown as text, such as pictures, add nothing, and one value
                // is enough to know it.
                stop = true;
                break;
            }
            delete value;
        }
        // The choice extra comes before the padding: a widest text of 50 gives 50 + 9 + 4 = 63. A
        // column with choices but no rows still gets 9 + 4 = 13, while its height stays 0.
        if (choices) w += kChoiceListExtra;
        if (w > 0) w += kMeasurePadding;
        if (h > 0) h += kMeasurePadding;
    }
    if (width) *width = w;
    if (height) *height = h;
}

// ---- header tips ----

void VFormGridView::ShowHeaderTip(const VPoint& point) {
    if (!columnHeadersShown) return;
    const int32_t headerHeight = GetColumnHeaderHeight(true);
    if (point.GetY() > headerHeight) return;
    VCellScrolledView* content = CurrentContent(*this);
    const int32_t scroll = content ? content->GetScrollH() : 0;
    // The point is relative to the view, so the scroll is added to find the column and taken off
    // again below to place its rectangle.
    const int32_t column = GetColumnAt(point.GetX() + scroll, true);
    VGridHeader* header = column ? GetHeader(column) : nullptr;
    if (!header || header->tipNumber == 0) return;
    const int32_t left = GetColumnLeft(column, true) - scroll;
    const int32_t w = VCellView::IsColumnVisible(column) ? GetColumnWidth(column, true) : 0;
    int32_t oh = 0, ov = 0;
    GetWindowOrigin(&oh, &ov);
    // The tip's rectangle is in window coordinates, in the Rect order top, left, bottom, right.
    // With a window origin of 20 across, a column at 200 and a scroll of 150, the left side is 20
    // + 50 = 70.
    const Rect hot{static_cast<int16_t>(ov), static_cast<int16_t>(oh + left),
                   static_cast<int16_t>(ov + headerHeight), static_cast<int16_t>(oh + left + w)};
    Str255 text = {0};
    if (!GetTipTextForObject(header->tipNumber, header->tipListId, header->tipItem, text,
                             sizeof text))
        return;
    ::ShowHelpTip(text, hot, 0, 0);
}

// ---- drag and drop ----

int32_t VFormGridView::RowUnderPoint(const VPoint& point, VCellScrolledView* content) const {
    // Turns a view coordinate into an offset within the rows: y = 30 with a scroll of 40 and a
    // header of 20 gives 50. A negative offset lies above the first row and answers 0.
    const int32_t scroll = content ? content->GetScrollV() : 0;
    int32_t y = point.GetY() + scroll;
    if (columnHeadersShown) y -= GetColumnHeaderHeight(true);
    return y < 0 ? 0 : GetRowAt(y, true);
}

void VFormGridView::TrackDropTarget(const VPoint& point, bool cellFlag, int32_t mode,
                                    int32_t* outRow, int32_t* outColumn, VRect* outRect) {
    // The old target is dropped before anything else, so each early return leaves no drop
    // indicator behind. On those returns outColumn and outRect are not written.
    dropRow = -1;
    dropMode = 0;
    if (outRow) *outRow = -1;
    VPoint at = point;
    bool scrolled = false;
    bool down = false;
    do {
        VCellScrolledView* content = CurrentContent(*this);
        if (!content) return;
        const int32_t header = columnHeadersShown ? GetColumnHeaderHeight(true) : 0;
        const int32_t visibleW = content->GetWidth(), visibleH = content->GetHeight();
        const int32_t rowHeight = GetDefaultRowHeight();
        scrolled = false;
        down = IsMouseStillDown(true);
        // Scrolling belongs to a drag between or onto rows; a question about the cell alone must
        // not move the content.
        if (!cellFlag && down) {
            const int32_t x = at.GetX(), y = at.GetY() - header;
            const int32_t sh = content->GetScrollH(), sv = content->GetScrollV();
            int32_t stepV = 0, stepH = 0;
            // Scrolls only while something is left in that direction. With 200 visible, the lower
            // band starts at y = 188; with content 500 high it stops once the scroll reaches 300.
            // The sum is made in 64 bits against overflow.
            if (y >= 0 && y < kDropMargin && sv > 0)
                stepV = -1;
            else if (y >= visibleH - kDropMargin && y < visibleH &&
                     int64_t{sv} + visibleH < content->GetContentHeight())
                stepV = 1;
            if (x >= 0 && x < kDropMargin && sh > 0)
                stepH = -1;
            else if (x >= visibleW - kDropMargin && x < visibleW &&
                     int64_t{sh} + visibleW < content->GetContentWidth())
                stepH = 1;
            if (stepV != 0 || stepH != 0) {
                ScrollBy(kDropScrollStepH * stepH, rowHeight * stepV, 1, 1, false);
                scrolled = true;
            }
        }
        // Looked up after the scroll, so the target is the row now under the mouse and not the one
        // that has moved away.
        const int32_t row = RowUnderPoint(at, content);
        if (row < 1 || row > rowCount) return;
        const int32_t column = GetColumnAt(at.GetX() + content->GetScrollH(), true);
        const int32_t barWidth = HasVerticalScrollBar() ? ScrollBarWidth() : 0;
        // Back to view coordinates: the row's top in the content, less the scroll, plus the header
        // band.
        int32_t top = GetRowTop(row, true) - content->GetScrollV() + header;
        int32_t w = GetWidth() - barWidth;
        int32_t h = rowHeight;
        if (cellFlag) {
            if (horizontalLines) --h;
            // The cell answer is drawn one pixel inside the row on each side, which is why 2 is
            // taken off the width and the height.
            if (outRect) *outRect = VRect(1, top + 1, std::max(0, w - 2), std::max(0, h - 2));
            if (outRow) *outRow = row;
            if (outColumn) *outColumn = column;
        } else if (mode == 2) {
            int32_t target = row;
            // The lower half of a row means in front of the next one. With top 100 and height 20,
            // y = 109 targets this row and y = 110 the next, and the rectangle is 9 high (20 / 2 -
            // 1). Below the middle of the last row the target is the row count plus 1.
            if (at.GetY() >= top + h / 2) {
                top += h / 2;
                target = row + 1;
            }
            h = h / 2 - 1;
            if (outRect) *outRect = VRect(0, top, w, std::max(0, h));
            if (outRow) *outRow = target;
            if (outColumn) *outColumn = column;
            dropRow = target;
            dropMode = 2;
        } else if (mode == 1) {
            if (outRect) *outRect = VRect(0, top, w, h);
            if (outRow) *outRow = row;
            if (outColumn) *outColumn = column;
            dropRow = row;
            dropMode = 1;
        }
        // The loop does not return to the event loop between steps, so after a scroll the form is
        // redrawn here for the user to see the new rows.
        if (scrolled && owner) {
            owner->InvalidateIfVisible(false);
            if (VFormContext* context = owner->GetFormContext()) context->RedrawFromRoot();
        }
        int32_t mh = 0, mv = 0;
        // The mouse is read again for the next turn. The loop goes on only after a turn that
        // scrolled with the button down, so leaving the margin or reaching the end of the content
        // ends it.
        VFrame::GetLocalMouse(mh, mv);
        at = VPoint(mh, mv);
    } while (scrolled && down);
}

void VFormGridView::ClearDropTarget() {
    dropRow = -1;
    dropMode = 0;
}

// Draws the row's cells into an offscreen world as wide as the visible part and turns that into an
// image. Each failure on the way answers null, so the caller has to be ready for a drag without a
// picture.
CGImageRef VFormGridView::MakeRowDragImage(const VPoint& point) {
    VCellScrolledView* content = CurrentContent(*this);
    if (!content) return nullptr;
    const int32_t row = RowUnderPoint(point, content);
    if (row < 1 || row > rowCount) return nullptr;
    const int32_t scroll = content->GetScrollH();
    // Columns that do not fill the pane make the image narrower, so it has no empty strip at the
    // right.
    const int32_t width = std::min(content->GetWidth(), content->GetContentWidth());
    const int32_t height = GetDefaultRowHeight() - (horizontalLines ? 1 : 0);
    if (width < 1 || height < 1) return nullptr;
    const int32_t first = GetColumnAt(scroll, true);
    const int32_t last = GetColumnAt(scroll + width - 1, true);
    if (first == 0) return nullptr;
    VOffscreenPainter painter(width, height, kDragImageDepth);
    GWorldPtr world = painter.GetWorld();
    if (!world) return nullptr;
    // Cells are placed from the left edge of the first column drawn: columns starting at 100 and
    // 180 land at 0 and 80.
    const int32_t origin = GetColumnLeft(first, true);
    // When no column lies under the right edge, last is 0 and the loop runs to the final column;
    // DrawCell is told that the row is not selected.
    for (int32_t c = first; c <= (last ? last : columnCount); ++c) {
        VGridColumn* record = GetColumn(c);
        if (!record || !VCellView::IsColumnVisible(c)) continue;
        record->DrawCell(this, &painter, c, row, GetColumnLeft(c, true) - origin, 0,
                         GetColumnWidth(c, true), GetDefaultRowHeight(), false);
    }
    CGImageRef image = nullptr;
    if (CreateCGImageFromPixMaps(GetGWorldPixMap(world), nullptr, &image) != noErr) return nullptr;
    return image;
}
