// Hierarchical lists shown as an outline: the view setup's metrics and areas, the rows' places,
// the row under a point and scrolling by rows to either end.
#include <gtest/gtest.h>
#include <kzmac/Controls.h>
#include <kzmac/MacWindows.h>

#include <string>
#include <vector>

#include "HierListViewTest.h"
#include "dialogs/HierListPictures.h"
#include "drawing/quickdraw/ScreenMetrics.h"

namespace {

using kztest::HierListViewTest;

// The metrics of the default list font at 12 points: ascent 12, descent 3, no leading.
constexpr int16_t kRow = 15;
// The disclosure widgets are 12 pixels square; the widget column is 4 wider.
constexpr int16_t kWidgetColumn = 16;

// Builds small lists, shows them in a window with chosen bounds and compares the resulting
// metrics, rectangles and scroll positions with numbers worked out from a 15-pixel row. Items are
// added, and fields such as the look, minLineHeight or enabled are set, before Show, because the
// checks read what the setup derives from them. Rows count from 1, while topRow is the number of
// rows scrolled off above, so topRow 2 puts row 3 at the content's top. Scrolling by a negative
// amount moves toward the end of the list, by a positive one toward its start.
class HierListGeometryTest : public HierListViewTest {
protected:
    // Ten top-level items "r1" to "r10".
    HListRef TenRows() {
        HListRef list = NewList();
        Add(list, nullptr, {"r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9", "r10"}, 1);
        return list;
    }
    // A bounds rectangle whose content (inset by 1) is `contentHeight` high.
    static Rect Bounds(int16_t contentHeight) {
        // The extra 2 is the one-pixel inset at top and bottom. Bounds(50) runs from 10 to 62, so
        // the content runs from 11 to 61. The width is fixed at 200, or 198 inside the inset
        // before the scroll bar takes its part.
        return Rect{10, 10, int16_t(10 + contentHeight + 2), 210};
    }
};

TEST_F(HierListGeometryTest, TheSetupTakesTheMetricsAreasAndScrollBar) {
    HListRef list = TenRows();
    // 50 pixels hold three whole rows and 5 pixels of a fourth, so the bar's view size below is 3
    // and its maximum is 10 - 3 = 7.
    Show(list, Bounds(3 * kRow + 5), true);
    EXPECT_EQ(list->ascent, 12);
    EXPECT_EQ(list->descent, 3);
    EXPECT_EQ(list->leading, 0);
    EXPECT_EQ(list->rowHeight, kRow);
    EXPECT_EQ(list->disclosureWidth, kWidgetColumn);
    EXPECT_EQ(list->disclosureHeight, 12);
    const int16_t bar = GetScrollBarWidth();
    EXPECT_EQ(list->content.left, 11);
    EXPECT_EQ(list->content.top, 11);
    // The bar's width less 1 is taken off, not the full width, both here and for clickArea, so the
    // bar overlaps the bounds' edge by one pixel.
    EXPECT_EQ(list->content.right, 209 - (bar - 1));
    EXPECT_EQ(list->clickArea.right, 210 - (bar - 1));
    EXPECT_EQ(list->currentRow, 1) << "select first";
    ControlRef control = HListScrollBarOf(list);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(GetControlProcID(control), kControlScrollBarLiveProc);
    EXPECT_EQ(GetControlViewSize(control), 3);
    EXPECT_EQ(GetControl32BitMaximum(control), 7);
    EXPECT_EQ(GetControl32BitValue(control), 0);
    EXPECT_EQ(GetControlHilite(control), 0);
    EXPECT_TRUE(IsControlVisible(control));
    Rect r{};
    GetControlBounds(control, &r);
    EXPECT_EQ(r.right, 210);
    EXPECT_EQ(r.left, 210 - bar);
    EXPECT_TRUE(list->viewSetUp);

    // A minimal line height above the font's: the descent takes half the difference.
    HListRef tall = TenRows();
    // Must be set before Show, which works out the row height. The font needs 15 of the 20 pixels;
    // half of the spare 5, rounded down to 2, goes to the descent and the other 3 become leading.
    tall->minLineHeight = 20;
    Show(tall, Bounds(60));
    EXPECT_EQ(tall->rowHeight, 20);
    EXPECT_EQ(tall->descent, 3 + 2);
    EXPECT_EQ(tall->leading, 20 - 5 - 12);

    // Setting the view up again keeps its own bar (no second bar over the first).
    Show(list, Bounds(4 * kRow));
    EXPECT_EQ(HListScrollBarOf(list), control);
    EXPECT_EQ(GetControlViewSize(control), 4);

    // A disabled list's own bar is dimmed.
    HListRef off = TenRows();
    // Set before Show, because the bar takes its dimmed state during the setup.
    off->enabled = 0;
    Show(off, Bounds(60));
    EXPECT_EQ(GetControlHilite(HListScrollBarOf(off)), kControlInactivePart);
}

TEST_F(HierListGeometryTest, PageRowsAndTheScrollLimitsAsRows) {
    struct Row {
        const char* name;
        int16_t contentHeight;
        // Rounded up, so a partly shown row counts: 46 pixels give 4.
        int16_t pageRows;
        // Rounded down to whole rows: 46 pixels give 3. The scroll limit follows from this count
        // and not from pageRows, as 10 - 3 = 7.
        int16_t visible;
        int16_t lastTop; // topRow once scrolled to the end
    };
    const Row rows[] = {
        {"an exact multiple", 3 * kRow, 3, 3, 7},
        {"a partial last row counts in pageRows", 3 * kRow + 5, 4, 3, 7},
        {"one pixel of a row", 3 * kRow + 1, 4, 3, 7},
        {"taller than the rows", 12 * kRow, 12, 12, 0},
    };
    for (const Row& row : rows) {
        HListRef list = TenRows();
        Show(list, Bounds(row.contentHeight));
        EXPECT_EQ(list->pageRows, row.pageRows) << row.name;
        EXPECT_EQ(HListVisibleRows(list), row.visible) << row.name;
        // Asks for far more than the ten rows allow, so the result shows the clamp at the end. The
        // +100 below does the same for the start.
        HListScrollBy(list, -100);
        EXPECT_EQ(list->topRow, row.lastTop) << row.name << ": the last row wholly shown";
        EXPECT_EQ(GetControl32BitValue(HListScrollBarOf(list)), row.lastTop) << row.name;
        HListScrollTowardEnd(list);
        EXPECT_EQ(list->topRow, row.lastTop) << row.name << ": no further";
        HListScrollBy(list, 100);
        EXPECT_EQ(list->topRow, 0) << row.name;
        HListScrollTowardStart(list);
        EXPECT_EQ(list->topRow, 0) << row.name << ": no further";
        HListScrollBy(list, -2);
        // From the top, two rows down is topRow 2, except where all ten rows fit and the limit is
        // 0.
        EXPECT_EQ(list->topRow, std::min<int16_t>(2, row.lastTop)) << row.name;
    }
}

TEST_F(HierListGeometryTest, RowsTheirPointsAndTheCurrentRowKeptInView) {
    HListRef list = TenRows();
    Show(list, Bounds(3 * kRow + 5));
    HListScrollBy(list, -2);
    ASSERT_EQ(list->topRow, 2);
    const Rect third = HListRowRect(list, 3);
    // Two rows are scrolled off, so row 3 starts exactly at the content's top, 11.
    EXPECT_EQ(third.top, 11);
    EXPECT_EQ(third.bottom, 11 + kRow);
    EXPECT_EQ(third.left, list->content.left);
    EXPECT_EQ(third.right, list->content.right);
    struct Hit {
        // The row is topRow + 1 plus the distance from the content's top, 11, divided by 15 and
        // rounded down. 26 gives 3 + 1 = 4 and 60 gives 3 + 3 = 6. Points above the content count
        // backward: -5 is 16 pixels above, which is two rows up, so row 1.
        int16_t v;
        int32_t row;
    } const hits[] = {{11, 3}, {25, 3}, {26, 4}, {60, 6}, {10, 2}, {-5, 1}};
    for (const Hit& h : hits)
        EXPECT_EQ(HListRowAtPoint(list, Point{h.v, 50}), h.row) << h.v;

    // The partly shown last row counts as out of view.
    struct Keep {
        int16_t current;
        int16_t top;
        // True when no scrolling was needed. With topRow 2, rows 3 to 5 are wholly shown; row 6
        // shows only 5 pixels, so the list moves by one row to topRow 3.
        bool stayed;
    } const keeps[] = {{3, 2, true}, {5, 2, true}, {6, 3, false}, {1, 0, false}, {10, 7, false}};
    for (const Keep& k : keeps) {
        // Put back for each case, since the previous one may have scrolled the list.
        list->topRow = 2;
        list->currentRow = k.current;
        EXPECT_EQ(HListScrollToCurrent(list, false), k.stayed) << k.current;
        EXPECT_EQ(list->topRow, k.top) << k.current;
    }

    // After a resize that leaves room below the last row, one row comes back from above.
    list->topRow = 7;
    // Written directly in place of a real resize. From topRow 7 only rows 8 to 10 are left to fill
    // a page of five, and the view moves back to 6, not to 10 - 5 = 5.
    list->pageRows = 5;
    HListKeepViewFilled(list);
    EXPECT_EQ(list->topRow, 6);
}

TEST_F(HierListGeometryTest, TextAndWidgetPlacesAsRows) {
    struct Row {
        const char* name;
        bool triangle;
        bool hierarchy;  // "b" has a child
        int32_t picture; // of row 2, "b"
        bool rightToLeft;
        // For right to left rows this is the distance from the content's right edge to the text's
        // right edge.
        int16_t textLeft; // of row 2 from the content's left edge (its right: the right edge)
        // The pen stands 2 pixels inside the text's edge, but 3 inside it after a picture: 18
        // against 15.
        int16_t penH;     // the same for the pen
        int16_t widgetAt; // the widget's left edge from the content's left (-1 none)
    };
    // The content is 198 - (bar - 1) wide; right to left positions are from its right edge.
    const Row rows[] = {
        {"no hierarchy", true, false, 0, false, 0, 2, -1},
        {"triangle look", true, true, 0, false, kWidgetColumn, kWidgetColumn + 2, 2},
        {"lines look", false, true, 0, false, kWidgetColumn + 4, kWidgetColumn + 6, 4},
        {"a picture moves the text", true, false, 138, false, 12 + 3, 2 + 12 + 4, -1},
        {"a missing picture moves nothing", true, false, 9999, false, 0, 2, -1},
        {"a picture past the references", true, false, 0x30001, false, 0, 2, -1},
        {"right to left, no hierarchy", true, false, 0, true, 0, 2, -1},
        {"right to left, triangle", true, true, 0, true, kWidgetColumn, kWidgetColumn + 2,
         2 + kWidgetColumn},
        {"right to left, lines", false, true, 0, true, kWidgetColumn + 4, kWidgetColumn + 6, 14},
        {"right to left, picture", true, false, 138, true, 12 + 3, 2 + 12 + 4, -1},
    };
    for (const Row& row : rows) {
        HListRef list = NewList();
        list->triangleLook = row.triangle ? 1 : 0;
        auto top = Add(list, nullptr, {"a", "b", "c"}, 1);
        // Only a child gives the list its widget column. Without one, the text starts at the
        // content's edge in both looks.
        if (row.hierarchy) Add(list, top[1], {"b1"}, 10);
        (*top[1])->picture = row.picture;
        fOwner.rightToLeft = row.rightToLeft;
        // Attached before Show, so that the direction is already known when the view is set up.
        HListAttachOwner(list, &fOwner);
        Show(list, Bounds(60));
        Rect text{};
        Point pen{};
        ASSERT_TRUE(HListRowTextRect(list, 2, &text, &pen)) << row.name;
        const Rect widget = HListWidgetRect(list, 2);
        const int16_t cl = list->content.left, cr = list->content.right;
        // Row 2 starts one row below the content's top, and its baseline lies the font's ascent of
        // 12 below that.
        EXPECT_EQ(pen.v, list->content.top + kRow + 12) << row.name << ": the baseline";
        EXPECT_EQ(text.top, list->content.top + kRow) << row.name;
        EXPECT_EQ(text.bottom, list->content.top + 2 * kRow) << row.name;
        if (!row.rightToLeft) {
            EXPECT_EQ(text.left - cl, row.textLeft) << row.name;
            EXPECT_EQ(text.right, cr) << row.name;
            EXPECT_EQ(pen.h - cl, row.penH) << row.name;
            if (row.widgetAt >= 0) {
                EXPECT_EQ(widget.left - cl, row.widgetAt) << row.name;
            }
        } else {
            EXPECT_EQ(cr - text.right, row.textLeft) << row.name << ": mirrored";
            EXPECT_EQ(text.left, cl) << row.name;
            EXPECT_EQ(cr - pen.h, row.penH) << row.name;
            // Here widgetAt reaches from the content's right edge to the widget's left edge, so it
            // includes the widget's own 12 pixels. In the triangle look, 18 leaves 6 pixels to the
            // right of the widget; in the lines look, 14 leaves 2.
            if (row.widgetAt >= 0) {
                EXPECT_EQ(cr - widget.left, row.widgetAt) << row.name;
            }
        }
        if (row.widgetAt < 0) {
            // A row without a widget yields an empty rectangle.
            EXPECT_TRUE(widget.right <= widget.left) << row.name << ": no widget";
        } else {
            EXPECT_EQ(widget.right - widget.left, 12) << row.name;
        }
        // Row 1 ("a") has no children: never a widget.
        const Rect none = HListWidgetRect(list, 1);
        EXPECT_TRUE(none.right <= none.left) << row.name;
        // The owner belongs to the fixture and outlives this pass, so the flag must not stay set
        // after it.
        fOwner.rightToLeft = false;
    }
}

TEST_F(HierListGeometryTest, LevelsIndentByTheLook) {
    struct Row {
        const char* name;
        bool triangle;
        // The level's indent plus the text offset of a top-level row: 10 + 16 = 26 for triangles,
        // 16 + 20 = 36 for lines.
        int16_t childTextLeft; // the child's text left from the content's left
    };
    const Row rows[] = {
        {"triangle: 10 a level", true, 10 + kWidgetColumn},
        {"lines: the widget column a level", false, kWidgetColumn + kWidgetColumn + 4},
    };
    for (const Row& row : rows) {
        HListRef list = NewList();
        list->triangleLook = row.triangle ? 1 : 0;
        auto top = Add(list, nullptr, {"a"}, 1);
        Add(list, top[0], {"a1"}, 2);
        // The child has a row, number 2, only while its parent is expanded.
        HListSetExpanded(top[0], list, true);
        Show(list, Bounds(60));
        Rect text{};
        ASSERT_TRUE(HListRowTextRect(list, 2, &text, nullptr));
        EXPECT_EQ(text.left - list->content.left, row.childTextLeft) << row.name;
        EXPECT_EQ(HListIndentPerLevel(list), row.triangle ? 10 : kWidgetColumn) << row.name;
    }
    // Rows that carry levels in a list without hierarchy: 10 pixels a level.
    HListRef list = NewList();
    auto top = Add(list, nullptr, {"a"}, 1);
    Add(list, top[0], {"a1"}, 2);
    HListSetExpanded(top[0], list, true);
    Show(list, Bounds(60));
    // Cleared after Show, so row 2 keeps its level 1 while the widget column no longer counts: 10
    // pixels for the level and nothing more.
    list->hasHierarchy = 0;
    Rect text{};
    ASSERT_TRUE(HListRowTextRect(list, 2, &text, nullptr));
    EXPECT_EQ(text.left - list->content.left, 10);
    // Valid rows are 1 and 2 here. A row on either side of them, or a null list, answers false.
    EXPECT_FALSE(HListRowTextRect(list, 3, &text, nullptr)) << "past the rows";
    EXPECT_FALSE(HListRowTextRect(list, 0, &text, nullptr));
    EXPECT_FALSE(HListRowTextRect(nullptr, 1, &text, nullptr));
}

TEST_F(HierListGeometryTest, AnItemsIconIsItsPicture) {
    HListRef list = NewList();
    ASSERT_TRUE(HListAppendItem(list, 0, kztest::PStr("Name"), 1));
    ASSERT_TRUE(HListAppendItem(list, 0, kztest::PStr("Date"), 2));
    ASSERT_TRUE(HListSetItemIcon(list, 0, 881));
    // Setting the icon succeeds even though no picture can be found for it; the lack shows only in
    // the size and the row's layout below.
    ASSERT_TRUE(HListSetItemIcon(list, 1, 1150)); // a field icon the application does not have
    EXPECT_EQ(HListGetItemIcon(list, 0), 881);
    int16_t height = -1, width = -1;
    GetIconOrPictureSize(881, &height, &width);
    EXPECT_EQ(height, 12);
    EXPECT_EQ(width, 12);
    // height and width still hold 12 from the call before, so the zeros prove that a missing
    // picture writes both.
    GetIconOrPictureSize(1150, &height, &width);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(width, 0);
    GetIconOrPictureSize(-5, &height, &width);
    EXPECT_EQ(width, 0);
    Show(list, Bounds(60));
    Rect iconRow{}, plainRow{};
    ASSERT_TRUE(HListRowTextRect(list, 1, &iconRow, nullptr));
    ASSERT_TRUE(HListRowTextRect(list, 2, &plainRow, nullptr));
    // The picture's 12 pixels and a gap of 3. Icon positions count from 0 and rows from 1, so the
    // icon at position 0 belongs to row 1.
    EXPECT_EQ(iconRow.left - list->content.left, 12 + 3);
    EXPECT_EQ(plainRow.left, list->content.left) << "a missing icon moves no text";
}

TEST_F(HierListGeometryTest, TheListsOwnBarGoesWithItAGivenOneStays) {
    HListRef own = HListInit();
    Add(own, nullptr, {"a"}, 1);
    own->bounds = Bounds(60);
    // With no control passed in, the list makes its own bar and has to dispose of it.
    HListSetupView(own, fWindow, nullptr, 0, nullptr, false);
    // Fetched now, because the list cannot be asked for it once disposed.
    ControlRef bar = HListScrollBarOf(own);
    ASSERT_NE(bar, nullptr);
    HListDispose(own);
    EXPECT_FALSE(IsValidControlHandle(bar));

    const Rect r{0, 0, 60, 16};
    ControlRef given =
        NewControl(fWindow, &r, nullptr, true, 0, 0, 0, kControlScrollBarLiveProc, 0);
    HListRef adopted = HListInit();
    Add(adopted, nullptr, {"a", "b", "c", "d", "e", "f"}, 1);
    adopted->bounds = Bounds(2 * kRow);
    HListSetupView(adopted, fWindow, given, 0, nullptr, false);
    EXPECT_EQ(HListScrollBarOf(adopted), given);
    // The control was created with a maximum of 0. The setup sets the range on an adopted bar too:
    // six rows less the two shown.
    EXPECT_EQ(GetControl32BitMaximum(given), 4);
    HListDispose(adopted);
    // The bar still belongs to the caller, so it must outlive the list that used it.
    EXPECT_TRUE(IsValidControlHandle(given));
}

} // namespace
