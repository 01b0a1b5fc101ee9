// Drawing a cell view: the column letters, the passes, hidden and stretched columns, the rows
// after the count, the regions of ranges, where the selection and the focus frame are drawn,
// the header highlight, redrawing ranges, and the default spreadsheet as a golden picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Bytes.h"
#include "CellViewDrawingSupport.h"
#include "TempFolder.h"
#include "toolbox/core/VUniString.h"

namespace {

using kzgriddraw::CellViewWindowTest;
using Role = VCellScrolledView::Role;

// Corners come as left, top, right, bottom and both ends count, so R(2, 2, 3, 3) means four cells.
VCellRange R(int32_t l, int32_t t, int32_t r, int32_t b) {
    return VCellRange(l, t, r, b);
}

// VString characters are numbered from 1, so the loop runs up to and including GetLength(). Each
// one is narrowed to a char, which is enough for the letters A to Z compared here.
std::string Ascii(const VString& text) {
    std::string out;
    for (int32_t i = 1; i <= text.GetLength(); ++i)
        out.push_back(static_cast<char>(text.GetUniChar(i)));
    return out;
}

// Counting in letters as an odometer whose wheels run A to Z and that gains a wheel of A's
// when every wheel turns over.
std::string NextName(std::string name) {
    // The test lowers i before the body uses it, so the last letter comes first and the unsigned
    // index stops at 0 without wrapping.
    for (size_t i = name.size(); i-- > 0;) {
        if (name[i] != 'Z') {
            ++name[i];
            return name;
        }
        // A Z turns back to A and the carry moves one place left: "AZ" becomes "AA" for a moment,
        // then its first letter steps up and "BA" is returned.
        name[i] = 'A';
    }
    // Reached only when every letter was Z, so all of them are A by now and one more goes in
    // front: "ZZ" gives "AAA".
    return "A" + name;
}

// The model steps along with the column number, so each name is checked against a count that does
// no division. 703 is 26 + 26 x 26 + 1, the first name of three letters, so both changes of length
// are covered.
TEST(CellViewLetters, ColumnLettersCountLikeAnOdometerOfLetters) {
    std::string model = "A";
    VStr<31> text;
    for (int32_t column = 1; column <= 703; ++column) {
        VCellView::ColumnLetters(text, column);
        ASSERT_EQ(Ascii(text), model) << column;
        model = NextName(model);
    }
    // These spot checks don't rest on the model. They add the largest int32_t, and zero and a
    // negative column, which must give empty text even though the reused string still holds the
    // name before.
    const std::pair<int32_t, const char*> fixed[] = {
        {1, "A"},    {26, "Z"},    {27, "AA"},
        {28, "AB"},  {52, "AZ"},   {53, "BA"},
        {702, "ZZ"}, {703, "AAA"}, {2147483647, "FXSHRXW"},
        {0, ""},     {-5, ""}};
    for (const auto& [column, letters] : fixed) {
        VCellView::ColumnLetters(text, column);
        EXPECT_EQ(Ascii(text), letters) << column;
    }
}

// A grid of 10 columns and 30 rows without headers. The positions expected below rest on columns
// 80 wide and rows 20 high, so column c starts at (c - 1) x 80 and row r at (r - 1) x 20.
class CellDrawing : public CellViewWindowTest {
protected:
    void SetUp() override {
        CellViewWindowTest::SetUp();
        Make(10, 30, false);
    }
    // Gives 0 when no cell has been recorded since the last Forget().
    int32_t MaxRowDrawn() const {
        int32_t row = 0;
        for (const auto& c : fView->cells)
            row = std::max(row, c.row);
        return row;
    }
};

// The begin and end hooks must run in all three passes, also in those that draw no cells.
TEST_F(CellDrawing, ThreePassesWithCellsInTheSecondOnly) {
    fView->passCount = 3;
    fView->firstCellPass = 2;
    fView->lastCellPass = 2;
    DrawAll();
    std::vector<std::pair<char, int16_t>> calls;
    for (const auto& p : fView->passes)
        calls.push_back({p.what, p.pass});
    EXPECT_EQ(calls, (std::vector<std::pair<char, int16_t>>{
                         {'B', 1}, {'E', 1}, {'B', 2}, {'E', 2}, {'B', 3}, {'E', 3}}));
    // 385 x 285 shows columns 1 to 5 and rows 1 to 15.
    EXPECT_EQ(fView->cells.size(), 5u * 15u);
    for (const auto& c : fView->cells)
        EXPECT_EQ(c.pass, 2);
}

TEST_F(CellDrawing, AHiddenColumnDrawsNothingAndTakesNoSpace) {
    fView->SetColumnVisible(2, false, false);
    DrawAll();
    for (const auto& c : fView->cells) {
        EXPECT_NE(c.column, 2);
        // Column 3 moves to x 80, where column 2 would have started.
        if (c.column == 3) {
            EXPECT_EQ(c.x, 80);
        }
        if (c.column == 1) {
            EXPECT_EQ(c.width, 80);
        }
    }
}

TEST_F(CellDrawing, TheLastColumnStretchesToTheRightEdgeOnlyWhenAsked) {
    for (int stretch = 0; stretch <= 1; ++stretch) {
        SCOPED_TRACE(stretch);
        // The records of the first turn would otherwise be mixed into the second.
        fView->Forget();
        fView->SetColumnCount(3, true);
        fView->stretchLastColumn = static_cast<uint8_t>(stretch);
        DrawAll();
        const int32_t right = Content()->GetWidth();
        int32_t widest = 0;
        for (const auto& c : fView->cells) {
            EXPECT_LE(c.column, 3);
            if (c.column == 3) widest = std::max(widest, c.width);
        }
        // Columns 1 and 2 take 160, so the stretched third gets the rest: in a view 385 wide that
        // is 225 instead of 80.
        EXPECT_EQ(widest, stretch ? right - 160 : 80);
        // Beyond the last column nothing is drawn: the cell grid ends at 240.
        EXPECT_EQ(CellPixel(3, 1), kzdrawtest::kWhitePixel);
    }
}

TEST_F(CellDrawing, RowsBeyondTheCountFillTheView) {
    fView->SetRowCount(5, false);
    DrawAll();
    EXPECT_EQ(MaxRowDrawn(), 5);
    fView->Forget();
    fView->rowsBeyondCount = 1;
    DrawAll();
    // (285 - 5 x 20) / 20 + 1 = 10 more rows.
    EXPECT_EQ(MaxRowDrawn(), 15);
    int32_t beyond = 0;
    for (const auto& c : fView->cells)
        if (c.row > 5) {
            ++beyond;
            EXPECT_EQ(c.y, (c.row - 1) * 20);
        }
    // Ten extra rows across the five columns in view; the rows beyond the count are filled over
    // the full width.
    EXPECT_EQ(beyond, 10 * 5);
}

TEST_F(CellDrawing, ColumnMajorDrawingWalksColumnsFirst) {
    fView->SetColumnMajorDrawing(1);
    DrawAll();
    ASSERT_GE(fView->cells.size(), 3u);
    EXPECT_EQ(fView->cells[0].column, 1);
    EXPECT_EQ(fView->cells[1].column, 1);
    // Going row by row, the second cell would be column 2 of row 1.
    EXPECT_EQ(fView->cells[1].row, 2);
    EXPECT_EQ(fView->cells.size(), 5u * 15u);
}

// The range is given as left, top, right, bottom, but the expected rectangle as left, top, width,
// height.
struct RegionCase {
    const char* what;
    std::array<int32_t, 4> range;
    int32_t scrollH, scrollV;
    std::array<int32_t, 4> rect; // left, top, width, height; all 0 for none
};

TEST_F(CellDrawing, TheRegionOfRangesInTheView) {
    VCellScrolledView* content = Content();
    // Rectangles are in content coordinates, so scrolling doesn't shift them but cuts them:
    // columns 2 to 3 span 80 to 240, and a scroll of 100 leaves 100 to 240, width 140. They may
    // pass the view's right edge: the range open to the right ends at 400, the end of column 5, in
    // a view 385 wide. The last case stops at column 10 and row 30, hence 800 - 640 = 160 and 600
    // - 380 = 220.
    const RegionCase cases[] = {
        {"closed", {2, 2, 3, 4}, 0, 0, {80, 20, 160, 60}},
        {"open to the right", {2, 3, kCellRangeOpenEnd, 3}, 0, 0, {80, 40, 320, 20}},
        {"open at the bottom", {1, 1, 1, kCellRangeOpenEnd}, 0, 0, {0, 0, 80, 285}},
        {"scrolled", {2, 2, 3, 4}, 100, 30, {100, 30, 140, 50}},
        {"out of view", {7, 1, 8, 2}, 0, 0, {0, 0, 0, 0}},
        {"past the counts", {9, 20, 40, 60}, 400, 300, {640, 380, 160, 220}},
    };
    for (const RegionCase& c : cases) {
        SCOPED_TRACE(c.what);
        content->SetScrollPosition(c.scrollH, c.scrollV, false, 0);
        VCellRangeList list;
        AppendCellRange(list, R(c.range[0], c.range[1], c.range[2], c.range[3]));
        VRegion region;
        fView->GetSelectionRegion(content, list, region);
        list.DeleteAll(false);
        EXPECT_EQ((std::array<int32_t, 4>{region.GetLeft(), region.GetTop(), region.GetWidth(),
                                          region.GetHeight()}),
                  c.rect);
    }
    VCellRangeList none;
    // Starts with an area, so the check shows that an empty list clears the region rather than
    // leaving it alone.
    VRegion region(0, 0, 10, 10);
    fView->GetSelectionRegion(content, none, region);
    EXPECT_TRUE(region.IsEmpty());
}

TEST_F(CellDrawing, TheFocusRectIsTheVisibleCellsRectangle) {
    VRect rect;
    fView->GetFocusRect(Content(), 2, 3, rect, true);
    EXPECT_EQ(
        (std::array<int32_t, 4>{rect.GetLeft(), rect.GetTop(), rect.GetWidth(), rect.GetHeight()}),
        (std::array<int32_t, 4>{80, 40, 80, 20}));
    // Column 8 and row 29 both start at 560, outside the view; the others lie outside the grid of
    // 10 columns. The rect still holds the result above on the first turn, so the call has to
    // empty it.
    for (const auto& [column, row] :
         std::vector<std::pair<int32_t, int32_t>>{{8, 3}, {2, 29}, {0, 0}, {-1, 4}, {11, 1}}) {
        fView->GetFocusRect(Content(), column, row, rect, true);
        EXPECT_TRUE(rect.IsEmpty()) << column << "," << row;
    }
}

// With cells drawn up to pass 3, a selection drawn in each pass would be counted more than once,
// and inverting twice would restore the pixels.
TEST_F(CellDrawing, TheSelectionIsInvertedInTheLastPassOnly) {
    fView->passCount = 3;
    fView->lastCellPass = 3;
    fView->currentCellMode = 1;
    fView->SelectCells(R(2, 2, 3, 3), kSelectReplace, 2, 2, false);
    DrawAll();
    EXPECT_EQ(fView->selectionDraws, 1);
    EXPECT_EQ(fView->frames, (std::vector<kzgriddraw::Cell>{{2, 2}}));
    EXPECT_EQ(InvertedCells(5, 5), kzgriddraw::CellsOf({{2, 2, 3, 3}}));
    // Look 2 leaves both to the hooks; another look asks the hook, which shows nothing.
    fView->Forget();
    fView->selectionLook = 2;
    DrawAll();
    EXPECT_EQ(fView->selectionDraws, 0);
    EXPECT_TRUE(fView->frames.empty());
    EXPECT_TRUE(InvertedCells(5, 5).empty());
    fView->Forget();
    fView->selectionLook = 0;
    DrawAll();
    // The hook is called, yet no pixel changes.
    EXPECT_EQ(fView->selectionDraws, 1);
    EXPECT_TRUE(InvertedCells(5, 5).empty());
}

TEST_F(CellDrawing, TheFocusFrameIsDrawnInTheCurrentPaneOnly) {
    fView->currentCellMode = 1;
    ASSERT_TRUE(fView->AddSplit(false, 1, 200, false, false));
    ASSERT_EQ(fView->Panes().size(), 2u);
    // Without snapColumns the split scrolls the right pane, current, by exactly 205: it shows
    // x 205 to 385, the first 0 to 200, so cell 3 (160 to 240) lies in both.
    VCellScrolledView* right = Content(2, 1);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->GetScrollH(), 205);
    EXPECT_EQ(Content(1, 1)->GetScrollH(), 0);
    fView->SelectCells(R(1, 1, 5, 2), kSelectReplace, 3, 1, false);
    DrawAll();
    // Once for each pane, as the selected columns 1 to 5 reach into both.
    EXPECT_EQ(fView->selectionDraws, 2);
    // Cell 3 is visible in both panes, so a second frame would show up here.
    EXPECT_EQ(fView->frames, (std::vector<kzgriddraw::Cell>{{3, 1}}));
    bool current = false, other = false;
    for (const auto& c : fView->cells)
        (c.currentPane ? current : other) = true;
    EXPECT_TRUE(current);
    EXPECT_TRUE(other);
}

TEST_F(CellDrawing, RedrawingRangesDrawsTheirCellsAlone) {
    DrawAll();
    fView->Forget();
    VCellScrolledView* content = Content();
    // Taken after the full draw, so that only the redraw of the ranges can move it.
    const int32_t stamp = content->GetDrawStamp();
    VCellRangeList list;
    AppendCellRange(list, R(2, 2, 3, 3));
    AppendCellRange(list, R(9, 9, 9, 9)); // not shown: passed over
    VPainter* painter = fView->GetPainter();
    ASSERT_NE(painter, nullptr);
    fView->RedrawRangesInView(*painter, content, list);
    fView->ReleasePainter();
    list.DeleteAll(false);
    std::set<kzgriddraw::Cell> drawn;
    for (const auto& c : fView->cells)
        drawn.insert({c.column, c.row});
    EXPECT_EQ(drawn, kzgriddraw::CellsOf({{2, 2, 3, 3}}));
    // One step for the whole list, not one for each range.
    EXPECT_EQ(content->GetDrawStamp(), stamp + 1);
    // One begin and one end: both ranges share a single pass.
    EXPECT_EQ(fView->passes.size(), 2u);
}

class HeaderDrawing : public CellViewWindowTest {
protected:
    void SetUp() override {
        CellViewWindowTest::SetUp();
        Make(10, 30, true);
    }
    // Takes a point relative to the header's own corner and moves it by the header's window
    // origin, since the port is read in window coordinates.
    uint32_t HeaderPixel(VFrame* header, int32_t x, int32_t y) {
        int32_t h = 0, v = 0;
        header->GetWindowOrigin(&h, &v);
        return kzplat::PortPixel(Port(), static_cast<int16_t>(h + x), static_cast<int16_t>(v + y));
    }
};

TEST_F(HeaderDrawing, HeadersDrawOneRowOrOneColumnAndLightUpWholeSelections) {
    fView->highlightFullSelection = 1;
    // Open at the bottom, this selects column 2 whole; the next call adds row 3 whole and must not
    // replace it, or the column header would go dark.
    fView->SelectCells(R(2, 1, 2, kCellRangeOpenEnd), kSelectReplace, 2, 1, false);
    fView->SelectCells(R(1, 3, kCellRangeOpenEnd, 3), kSelectAdd, 2, 1, false);
    DrawAll();
    std::vector<int32_t> columns = fView->columnHeaders;
    // The order in which the headers are drawn is left open; only the set, with no repeats, is
    // checked.
    std::sort(columns.begin(), columns.end());
    EXPECT_EQ(columns, (std::vector<int32_t>{1, 2, 3, 4, 5}));
    // 265 / 20 is 13.25, so the fourteenth row is partly visible and still gets its header.
    EXPECT_EQ(fView->rowHeaders.size(), 14u); // the row header view is 265 tall
    VSplittedPane* pane = fView->GetPane(1, 1);
    VFrame* top = pane->GetTopAccessory();
    VFrame* left = pane->GetLeftAccessory();
    ASSERT_NE(top, nullptr);
    ASSERT_NE(left, nullptr);
    // Pressed headers differ from their neighbours, which look alike.
    EXPECT_NE(HeaderPixel(top, 80 + 4, 4), HeaderPixel(top, 160 + 4, 4));
    EXPECT_EQ(HeaderPixel(top, 160 + 4, 4), HeaderPixel(top, 240 + 4, 4));
    EXPECT_NE(HeaderPixel(left, 4, 40 + 4), HeaderPixel(left, 4, 60 + 4));
    EXPECT_EQ(HeaderPixel(left, 4, 60 + 4), HeaderPixel(left, 4, 80 + 4));
    // Without the setting no header lights up.
    fView->highlightFullSelection = 0;
    // The selection stays as it was, so only the setting can account for the change.
    DrawAll();
    EXPECT_EQ(HeaderPixel(top, 80 + 4, 4), HeaderPixel(top, 160 + 4, 4));
}

// The default spreadsheet: lettered and numbered headers, an inverted selection and the focus
// frame, drawn in box glyphs.
TEST_F(HeaderDrawing, TheDefaultSpreadsheetMatchesTheGolden) {
    fView->currentCellMode = 1;
    fView->SelectCells(R(2, 2, 3, 5), kSelectReplace, 2, 3, false);
    DrawAll();
    kztest::TempFolder folder("kzcellview");
    const std::string path = folder.Path("cell-view-spreadsheet.png");
    ASSERT_EQ(kzplat::WritePortPNG(Port(), path.c_str()), noErr);
    // When the variable is set, the fresh picture is copied to the path it names. This comes
    // before the comparison, so the copy exists even if the pictures differ.
    if (const char* out = std::getenv("KZ_GOLDEN_OUT"))
        kztest::WriteFileBytes(out, kztest::ReadFileBytes(path));
    // Compares the files byte for byte, so a change in how the PNG is encoded fails as well as a
    // changed pixel.
    EXPECT_EQ(
        kztest::ReadFileBytes(path),
        kztest::ReadFileBytes(std::string(KZ_FIXTURES_DIR) + "/grid/cell-view-spreadsheet.png"));
}

} // namespace
