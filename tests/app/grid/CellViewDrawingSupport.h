// A cell view in a shown window for the selection and drawing tests: it records what its hooks
// were asked to draw, and the window's pixels can be read, drawn whole or compared.
#pragma once

#include <gtest/gtest.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Test.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "FrameTestSupport.h"
#include "grid/VCellScrolledView.h"
#include "grid/VCellView.h"
#include "toolbox/core/VRegion.h"
#include "ui/VViewSplitter.h"

namespace kzgriddraw {

using Cell = std::pair<int32_t, int32_t>; // column, row

// One DrawCell call as the view made it, noted before the base class draws. The pane, the update
// region and the zoomed flag are not kept.
struct DrawnCell {
    int32_t column, row, x, y, width, height;
    int16_t pass;
    bool currentPane;
};

// Entries sit in call order, so a test can check that each 'B' is followed by the 'E' of its pass.
// The recorder below writes Content as the role for both.
struct PassCall {
    char what; // 'B' begin, 'E' end
    VCellScrolledView::Role role;
    int16_t pass;
};

// The cells of every range of the list, as a set (closed ranges only).
inline std::set<Cell> CellsOf(const VCellRangeList& list) {
    std::set<Cell> cells;
    for (int32_t i = 1; i <= list.GetCount(); ++i) {
        const VCellRange* r = CellRangeOf(list.GetItem(i));
        if (!r) continue;
        // The bound of 1000 keeps a range that runs to the index limit from filling memory; cells
        // at column or row 1000 and beyond are left out. Overlaps merge: columns 1 to 2 by rows 1
        // to 2, plus columns 2 to 3 in row 2, give five cells, not six.
        for (int32_t c = r->left; c <= r->right && c < 1000; ++c)
            for (int32_t w = r->top; w <= r->bottom && w < 1000; ++w)
                cells.insert({c, w});
    }
    return cells;
}

// Takes literal {left, top, right, bottom} ranges through the same expansion as a real list, so
// both sides of a comparison share its cut at 1000. The set is taken before DeleteAll empties the
// list.
inline std::set<Cell> CellsOf(std::initializer_list<std::array<int32_t, 4>> ranges) {
    VCellRangeList list;
    for (const auto& r : ranges)
        AppendCellRange(list, VCellRange(r[0], r[1], r[2], r[3]));
    std::set<Cell> cells = CellsOf(list);
    list.DeleteAll(false);
    return cells;
}

// Unlike CellsOf, keeps the order, the overlaps and the full bounds, so it tells apart two lists
// that cover the same cells in different pieces.
inline std::vector<std::array<int32_t, 4>> RangesOf(const VCellRangeList& list) {
    std::vector<std::array<int32_t, 4>> out;
    for (int32_t i = 1; i <= list.GetCount(); ++i)
        if (const VCellRange* r = CellRangeOf(list.GetItem(i)))
            out.push_back({r->left, r->top, r->right, r->bottom});
    return out;
}

// Each drawing override notes the call and then passes it to VCellView unchanged, so the records
// and the pixels come from the same drawing.
class RecordingCellView : public VCellView {
public:
    RecordingCellView(VView* parent, int32_t columns, int32_t rows, bool headers)
        : VCellView(parent, true, true, true, true, columns, rows, headers, headers, false) {}

    void BeginCellsPass(VPainter& painter, const VRegion* update, VSplittedPane* pane, int32_t x,
                        int32_t y, int32_t width, int32_t height, int16_t pass,
                        bool zoomed) override {
        passes.push_back({'B', VCellScrolledView::Role::Content, pass});
        VCellView::BeginCellsPass(painter, update, pane, x, y, width, height, pass, zoomed);
    }
    void EndCellsPass(VPainter& painter, const VRegion* update, VSplittedPane* pane, int32_t x,
                      int32_t y, int32_t width, int32_t height, int16_t pass,
                      bool zoomed) override {
        passes.push_back({'E', VCellScrolledView::Role::Content, pass});
        VCellView::EndCellsPass(painter, update, pane, x, y, width, height, pass, zoomed);
    }
    void DrawCell(VPainter& painter, const VRegion* update, VSplittedPane* pane, int32_t column,
                  int32_t row, int32_t x, int32_t y, int32_t width, int32_t height,
                  bool currentPane, int16_t pass, bool zoomed) override {
        cells.push_back({column, row, x, y, width, height, pass, currentPane});
        VCellView::DrawCell(painter, update, pane, column, row, x, y, width, height, currentPane,
                            pass, zoomed);
    }
    void DrawColumnHeaderCell(VPainter& painter, const VRegion* update, VSplittedPane* pane,
                              int32_t column, int32_t x, int32_t y, int32_t width, int32_t height,
                              int16_t pass, bool zoomed) override {
        // Noted once per call, so a header drawn in two passes or two panes appears twice.
        columnHeaders.push_back(column);
        VCellView::DrawColumnHeaderCell(painter, update, pane, column, x, y, width, height, pass,
                                        zoomed);
    }
    void DrawRowHeaderCell(VPainter& painter, const VRegion* update, VSplittedPane* pane,
                           int32_t row, int32_t x, int32_t y, int32_t width, int32_t height,
                           int16_t pass, bool zoomed) override {
        rowHeaders.push_back(row);
        VCellView::DrawRowHeaderCell(painter, update, pane, row, x, y, width, height, pass, zoomed);
    }
    void DrawSelectionRegion(VCellScrolledView* view, VCellRangeList& ranges, VPainter& painter,
                             VRegion& region) override {
        // The ranges arrive by non-const reference, so their cells are taken before the base class
        // gets them. inverted is the union over the calls since Forget; a cell drawn twice shows
        // only in selectionDraws.
        std::set<Cell> drawn = CellsOf(ranges);
        inverted.insert(drawn.begin(), drawn.end());
        ++selectionDraws;
        VCellView::DrawSelectionRegion(view, ranges, painter, region);
    }
    void DrawFocusFrame(VPainter& painter, int32_t column, int32_t row,
                        const VRect& rect) override {
        frames.push_back({column, row});
        VCellView::DrawFocusFrame(painter, column, row, rect);
    }

    // Clears the records only. The view's selection and settings stay, so a test can forget and
    // then look at just what its next step draws.
    void Forget() {
        cells.clear();
        passes.clear();
        columnHeaders.clear();
        rowHeaders.clear();
        inverted.clear();
        frames.clear();
        selectionDraws = 0;
    }

    using VCellView::columnMajorDrawing;
    using VCellView::currentCellMode;
    using VCellView::firstCellPass;
    using VCellView::highlightFullSelection;
    using VCellView::lastCellPass;
    using VCellView::passCount;
    using VCellView::rowsBeyondCount;
    using VCellView::selection;
    using VCellView::selectionActive;
    using VCellView::selectionLook;
    using VCellView::snapColumns;
    using VCellView::snapRows;
    using VCellView::stretchLastColumn;

    std::vector<DrawnCell> cells;
    std::vector<PassCall> passes;
    std::vector<int32_t> columnHeaders;
    std::vector<int32_t> rowHeaders;
    std::set<Cell> inverted;
    std::vector<Cell> frames;
    int selectionDraws = 0;
};

// A window of 400 x 300 whose whole content is one cell view.
class CellViewWindowTest : public kzframes::FrameTest {
protected:
    void TearDown() override {
        // The view has no delete of its own here: it was made with the window as its parent.
        // Deleting a null window does nothing when a test never called Make.
        delete fWindow;
        fWindow = nullptr;
        FrameTest::TearDown();
    }
    void Make(int32_t columns, int32_t rows, bool headers) {
        // A Rect is top, left, bottom, right: 340 - 40 gives the height of 300 and 440 - 40 the
        // width of 400 that SetSize and Pixels use.
        fWindow = new kzframes::TestRoot(Rect{40, 40, 340, 440});
        fView = new RecordingCellView(fWindow, columns, rows, headers);
        fView->SetSize(400, 300, false);
        fView->selectionActive = 1;
    }
    VCellScrolledView* Content(int16_t column = 1, int16_t row = 1) {
        return VCellView::ContentViewOf(fView->GetPane(column, row));
    }
    // The whole window drawn as an update would draw it.
    void DrawAll() {
        // The painter has to be released after use, with the clip popped first. A null painter
        // ends only this helper, since ASSERT returns from the function it stands in.
        VPainter* painter = fWindow->GetPainter();
        ASSERT_NE(painter, nullptr);
        painter->SetLook(FrameworkLookNumber(FrameworkLook::kThemeDefault));
        painter->PushClip(true);
        fWindow->Draw(*painter);
        painter->PopClip();
        fWindow->ReleasePainter();
    }
    CGrafPtr Port() { return GetWindowPort(fWindow->GetWindowRef()); }
    std::vector<uint32_t> Pixels() {
        // Filled row by row, so pixel (h, v) is entry v * 400 + h; (10, 2) is entry 810.
        std::vector<uint32_t> out;
        out.reserve(400 * 300);
        for (int16_t v = 0; v < 300; ++v)
            for (int16_t h = 0; h < 400; ++h)
                out.push_back(kzplat::PortPixel(Port(), h, v));
        return out;
    }
    // The pixel at the middle of a cell of the content view of pane (1, 1).
    uint32_t CellPixel(int32_t column, int32_t row) {
        VCellScrolledView* content = Content();
        int32_t h = 0, v = 0;
        content->GetWindowOrigin(&h, &v);
        VRect rect;
        fView->GetCellRect(column, row, rect, true);
        // The cell's middle, moved by the content view's place in the window and back by its
        // scroll: origin 20, left 80, width 80 and scroll 40 give 20 + 80 + 40 - 40 = 100. The
        // cell has to be scrolled into view, or the pixel belongs to something else.
        return kzplat::PortPixel(
            Port(),
            static_cast<int16_t>(h + rect.GetLeft() + rect.GetWidth() / 2 - content->GetScrollH()),
            static_cast<int16_t>(v + rect.GetTop() + rect.GetHeight() / 2 - content->GetScrollV()));
    }
    std::set<Cell> InvertedCells(int32_t columns, int32_t rows) {
        // Judges by pixels and not by the recorded hooks, so it fits only cells whose middle stays
        // white when unselected and which lie inside the window.
        std::set<Cell> out;
        for (int32_t c = 1; c <= columns; ++c)
            for (int32_t r = 1; r <= rows; ++r)
                if (CellPixel(c, r) != kzdrawtest::kWhitePixel) out.insert({c, r});
        return out;
    }

    kzframes::TestRoot* fWindow = nullptr;
    RecordingCellView* fView = nullptr;
};

} // namespace kzgriddraw
