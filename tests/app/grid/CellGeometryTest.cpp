// The geometry of an axis of cells: edges, positions, spans, visible lines and snapping, over
// sparse records, hidden lines, default-size records, zoom and counts at the 32-bit limits.
#include <gtest/gtest.h>

#include "grid/CellGeometry.h"
#include "grid/VCell.h"
#include "grid/VCellRange.h"
#include "grid/VCellRecords.h"

namespace {

class CellGeometryTest : public testing::Test {
protected:
    void SetUp() override {
        list = new VIndexedList(kCellIndexLimit);
        axis.records = list;
        axis.count = axis.visibleCount = 10;
        axis.defaultSize = 80;
    }
    void TearDown() override {
        list->DeleteAll(false);
        delete list;
    }
    VCellColumn* Column(int32_t column, int16_t width, bool visible = true) {
        auto* record = new VCellColumn(width);
        record->SetVisible(visible);
        EXPECT_EQ(list->SetItem(record, column), 0);
        return record;
    }

    VIndexedList* list = nullptr;
    CellAxis axis;
};

TEST_F(CellGeometryTest, DefaultColumnsOnly) {
    EXPECT_EQ(StartOf(axis, 5, false), 320);
    EXPECT_EQ(EndOf(axis, 5, false), 400);
    EXPECT_EQ(LineAt(axis, 320, false), 5);
    EXPECT_EQ(LineAt(axis, 319, false), 4);
    EXPECT_EQ(LineAt(axis, 0, false), 1);
    EXPECT_EQ(LineAt(axis, -1, false), 0);
    EXPECT_EQ(LineAt(axis, 800, false), 0); // after the last visible column
    EXPECT_EQ(LineAt(axis, 799, false), 10);
    EXPECT_EQ(SizeOf(axis, 0, false), 80);
    EXPECT_EQ(SizeOf(axis, 11, false), 0);
    EXPECT_EQ(SizeOf(axis, -3, false), 0);
    EXPECT_EQ(StartOf(axis, 11, false), 0);
    EXPECT_EQ(StartOf(axis, 0, false), 0);
    EXPECT_EQ(SpanOf(axis, 2, 4, false), 240);
}

struct EdgeCase {
    int32_t line;
    int32_t start;
    int32_t size;
};

TEST_F(CellGeometryTest, RecordsHiddenAndDefaultWidths) {
    Column(2, 100);
    Column(3, 50, false);               // hidden: width 0, the next starts where it would
    Column(5, kCellSizeDefault);        // holds cells only: measured as default
    Column(6, kCellSizeDefault, false); // hidden with the default width
    const EdgeCase cases[] = {{1, 0, 80},   {2, 80, 100}, {3, 180, 0},  {4, 180, 80},
                              {5, 260, 80}, {6, 340, 0},  {7, 340, 80}, {10, 580, 80}};
    for (const EdgeCase& c : cases) {
        EXPECT_EQ(StartOf(axis, c.line, false), c.start) << c.line;
        EXPECT_EQ(SizeOf(axis, c.line, false), c.size) << c.line;
        if (c.size > 0) {
            EXPECT_EQ(LineAt(axis, c.start, false), c.line) << c.line;
            EXPECT_EQ(LineAt(axis, c.start + c.size - 1, false), c.line) << c.line;
        }
    }
    // Hidden columns are never answered.
    for (int32_t x = 0; x < 660; ++x) {
        const int32_t line = LineAt(axis, x, false);
        EXPECT_NE(line, 3);
        EXPECT_NE(line, 6);
    }
    EXPECT_EQ(SpanOf(axis, 1, 10, false), 660);
    EXPECT_EQ(SpanOf(axis, 4, 6, false), 160);
}

TEST_F(CellGeometryTest, ZoomTruncates) {
    axis.zoom = 1.5;
    axis.defaultSize = 75; // 112.5 zoomed
    Column(2, 33);         // 49.5
    Column(3, 33);
    EXPECT_EQ(SizeOf(axis, 1, true), 112);
    EXPECT_EQ(SizeOf(axis, 2, true), 49);
    EXPECT_EQ(SizeOf(axis, 0, true), 112);
    // The running sum is truncated after each record: 49.5 -> 49, 49 + 49.5 -> 98.
    EXPECT_EQ(StartOf(axis, 4, true), 98 + 112);
    EXPECT_EQ(StartOf(axis, 3, true), 49 + 112);
    EXPECT_EQ(LineAt(axis, 112 + 48, true), 2);
    EXPECT_EQ(LineAt(axis, 112 + 49, true), 3);
}

TEST_F(CellGeometryTest, FrozenVisibleCountKeepsLaterColumnsOut) {
    axis.count = 12;
    axis.visibleCount = 10;
    EXPECT_EQ(LineAt(axis, 10 * 80, false), 0);
    EXPECT_EQ(SizeOf(axis, 11, false), 0);
    EXPECT_EQ(StartOf(axis, 11, false), 0);
}

TEST_F(CellGeometryTest, RowsBeyondTheCountKeepTheirHeights) {
    axis.rows = true;
    axis.defaultSize = 20;
    auto* row = new VCellRow(35);
    ASSERT_EQ(list->SetItem(row, 12), 0);
    EXPECT_EQ(SizeOf(axis, 12, false), 0);
    axis.beyondCount = true;
    EXPECT_EQ(SizeOf(axis, 12, false), 35);
    EXPECT_EQ(SizeOf(axis, 13, false), 20);
}

TEST_F(CellGeometryTest, SumsAtTheLimitsClamp) {
    axis.count = axis.visibleCount = kCellRangeLastShifted;
    axis.defaultSize = 32000;
    EXPECT_EQ(StartOf(axis, kCellRangeLastShifted, false), kCellIndexLimit);
    EXPECT_EQ(EndOf(axis, kCellRangeLastShifted, false), kCellIndexLimit);
    EXPECT_EQ(LineAt(axis, kCellIndexLimit, false), kCellIndexLimit / 32000 + 1);
    Column(70000, 10);
    EXPECT_EQ(StartOf(axis, 2000000, true), kCellIndexLimit);
    EXPECT_EQ(LineAt(axis, 100, true), 1);
    EXPECT_GT(SpanOf(axis, 1, kCellRangeLastShifted, false), int64_t{kCellIndexLimit});
    axis.zoom = 1e300;
    EXPECT_EQ(SizeOf(axis, 3, true), kCellIndexLimit);
}

TEST_F(CellGeometryTest, VisibleLinesAndSnapping) {
    Column(3, 40);
    int32_t first = 0, last = 0;
    VisibleLines(axis, 100, 150, first, last); // 100 .. 250: columns 2 to 4
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 4);
    VisibleLines(axis, 700, 500, first, last); // past the end: the last visible column
    EXPECT_EQ(first, 10);
    EXPECT_EQ(last, 10);
    // Forward from column 3 (at 160): 40, then 80 reach 50.
    EXPECT_EQ(SnapDelta(axis, 160, 50), 120);
    EXPECT_EQ(SnapDelta(axis, 160, 40), 40);
    // Backward from 200 (column 4 starts there): column 3 is 40, then column 2 is 80.
    EXPECT_EQ(SnapDelta(axis, 200, -30), -40);
    EXPECT_EQ(SnapDelta(axis, 200, -50), -120);
    EXPECT_EQ(SnapDelta(axis, 0, -50), 0);
    EXPECT_EQ(SnapDelta(axis, 0, 0), 0);
    // Default columns of no width: the walk jumps over them and ends.
    axis.defaultSize = 0;
    axis.count = axis.visibleCount = 2000000000;
    EXPECT_EQ(SnapDelta(axis, 0, 50), 40);
}

} // namespace
