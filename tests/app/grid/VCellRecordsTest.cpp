// Cell, row and column records over a frame model: views whose children leave their cells as
// they leave the view, cells that log their disposal, frames that count their destruction.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "grid/VCellRecords.h"
#include "toolbox/core/VShape.h"
#include "ui/VFrame.h"
#include "ui/VView.h"

namespace {

using Log = std::vector<std::string>;

// A frame that writes a line to the log when it is destroyed. The suffix " dying" tells a frame
// disposed of through a cell from one that its view or the test simply deletes.
class LoggedFrame : public VFrame {
public:
    // The label is copied, so callers may pass the c_str() of a temporary string. The log is only
    // borrowed and must outlive the frame, because the destructor still writes to it.
    LoggedFrame(const char* name, Log* log) : VFrame(nullptr, nullptr), fLabel(name), fLog(log) {}
    ~LoggedFrame() override {
        fLog->push_back(std::string("destroy ") + fLabel + (IsDying() ? " dying" : ""));
    }
    std::string fLabel;
    Log* fLog;
};

// Logs the two disposal hooks with the numbers they receive. Header and footer cells have no place
// in the lists and arrive with negative numbers, such as "will 4,-1" or "will -1,2".
class LoggedCell : public VCell {
public:
    explicit LoggedCell(Log* log) : fLog(log) {}
    void WillDispose(VView*, int32_t column, int32_t row) override {
        fLog->push_back("will " + std::to_string(column) + "," + std::to_string(row));
    }
    void ReleaseContents(VView*, int32_t column, int32_t row) override {
        fLog->push_back("release " + std::to_string(column) + "," + std::to_string(row));
    }
    Log* fLog;
};

// The cell view's side of the records: 80 x 20 cells, logged cells.
class Owner : public ICellRecordsOwner {
public:
    // These cells log only when they are disposed of with their hooks. A cell that is merely
    // pruned leaves no "will" or "release" line, and several tests rely on that.
    VCell* NewCell() override { return new LoggedCell(&log); }
    // Cell (3, 2) gives left (3 - 1) * 80 = 160 and top (2 - 1) * 20 = 20. The product is formed
    // in 64 bits and cut to INT32_MAX, since a column or row near the index limit could overflow
    // 32 bits.
    void GetCellRect(int32_t column, int32_t row, VRect& rect, bool) override {
        auto clamp = [](int64_t v) {
            return static_cast<int32_t>(std::min<int64_t>(v, INT32_MAX));
        };
        rect = VRect(clamp((int64_t{column} - 1) * 80), clamp((int64_t{row} - 1) * 20), 80, 20);
    }
    Log log;
};

// A content view: a frame that leaves it leaves its cell.
class CellHostView : public VView {
public:
    // Holds the address of the fixture's pointer rather than the pointer itself, so a view sees it
    // when the fixture sets records to null.
    explicit CellHostView(VCellRecords** records) : VView(nullptr), fRecords(records) {}
    // The base takes the child out first, then the records drop it from its cell. Once the base
    // destructor runs, virtual calls no longer reach this override, so frames that die with their
    // view are not detached here; the records must have let go of them before.
    void RemoveChild(VFrame* child) override {
        VView::RemoveChild(child);
        if (*fRecords) (*fRecords)->DetachFrame(child);
    }
    VCellRecords** fRecords;
};

// Two views share one set of records, so a cell can hold a frame in each. The owner is a member
// and outlives everything TearDown deletes, which keeps its log valid for the frames' destructors.
class CellRecordsTest : public testing::Test {
protected:
    void SetUp() override {
        records = new VCellRecords(&owner);
        view = new CellHostView(&records);
        second = new CellHostView(&records);
    }
    // The order matters: the records give up their frames while the views still exist, then the
    // views destroy their children, then the records go. Loose frames come last and must have no
    // parent by then, or they would be deleted twice.
    void TearDown() override {
        if (records) records->DisposeRecords(view);
        delete view;
        delete second;
        delete records;
        records = nullptr;
        for (LoggedFrame* f : loose)
            delete f;
    }
    LoggedFrame* Frame(const char* name) { return new LoggedFrame(name, &owner.log); }
    // A frame no view will own; the test deletes it.
    LoggedFrame* Loose(const char* name) {
        loose.push_back(Frame(name));
        return loose.back();
    }
    // Null stands for both a column without a record and a record without a cell in that row.
    VCell* CellAt(int32_t column, int32_t row) {
        VCellColumn* record = records->GetColumnRecord(column);
        return record ? record->GetCell(row) : nullptr;
    }

    Owner owner;
    VCellRecords* records = nullptr;
    CellHostView* view = nullptr;
    CellHostView* second = nullptr;
    // Frames that belong to no view when the test ends. A frame still parented to a view must not
    // be listed here.
    std::vector<LoggedFrame*> loose;
};

// Column 3 has no record beforehand, so placing the frame has to create the record and the cell.
// The position expected below is the cell's origin, (2 * 80, 1 * 20) = (160, 20).
TEST_F(CellRecordsTest, AFrameOnACellWithoutRecordMakesADefaultWidthRecord) {
    LoggedFrame* f = Frame("f");
    ASSERT_TRUE(records->SetCellFrame(view, 3, 2, f, false));
    VCellColumn* record = records->GetColumnRecord(3);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->width, kCellSizeDefault);
    EXPECT_EQ(record->visible, 1);
    EXPECT_EQ(f->GetParent(), view);
    int32_t h = 0, v = 0;
    f->GetPosition(h, v);
    EXPECT_EQ(h, 160);
    EXPECT_EQ(v, 20);
    EXPECT_EQ(f->GetWidth(), 80);
    EXPECT_EQ(f->GetHeight(), 20);
    ASSERT_NE(CellAt(3, 2), nullptr);
    EXPECT_EQ(CellAt(3, 2)->FindFrameOfView(view), f);
    EXPECT_EQ(record->FindRowOfFrame(f), 2);
    // The list counts the records it holds, not the highest column number: one record in column 3
    // gives 1.
    EXPECT_EQ(records->GetColumnRecords()->GetCount(), 1);
}

TEST_F(CellRecordsTest, TheSameFrameAgainChangesNothing) {
    LoggedFrame* f = Frame("f");
    ASSERT_TRUE(records->SetCellFrame(view, 1, 1, f, false));
    // Moved off the cell's origin (0, 0), so that a second placement would show as a changed
    // position.
    f->SetPosition(7, 9, false);
    VCell* cell = CellAt(1, 1);
    // Dispose is true here, yet the frame being replaced is the one being placed. It must survive,
    // and keep its cell and its position.
    EXPECT_TRUE(records->SetCellFrame(view, 1, 1, f, true));
    EXPECT_EQ(CellAt(1, 1), cell);
    EXPECT_EQ(cell->GetFrames().GetCount(), 1);
    int32_t h = 0, v = 0;
    f->GetPosition(h, v);
    // Both coordinates in one number: 7 * 100 + 9 = 709.
    EXPECT_EQ(h * 100 + v, 709);
    EXPECT_TRUE(owner.log.empty());
}

TEST_F(CellRecordsTest, ASecondFrameHidesAndDetachesTheFirst) {
    // Replaced without dispose, this frame ends up with no parent, so the test has to delete it.
    LoggedFrame* first = Loose("first");
    LoggedFrame* next = Frame("next");
    ASSERT_TRUE(records->SetCellFrame(view, 2, 5, first, false));
    ASSERT_TRUE(records->SetCellFrame(view, 2, 5, next, false));
    EXPECT_EQ(first->GetParent(), nullptr);
    EXPECT_FALSE(first->IsShown());
    EXPECT_EQ(view->CountChildren(), 1);
    VCell* cell = CellAt(2, 5);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetFrames().GetCount(), 1);
    EXPECT_EQ(cell->FindFrameOfView(view), next);
    EXPECT_TRUE(owner.log.empty());
}

TEST_F(CellRecordsTest, ASecondFrameWithDisposeDestroysTheFirst) {
    ASSERT_TRUE(records->SetCellFrame(view, 2, 5, Frame("first"), false));
    LoggedFrame* next = Frame("next");
    ASSERT_TRUE(records->SetCellFrame(view, 2, 5, next, true));
    // The log holds only the frame's destruction. The cell is reused for the next frame, so
    // neither of its hooks runs.
    EXPECT_EQ(owner.log, (Log{"destroy first dying"}));
    EXPECT_EQ(view->CountChildren(), 1);
    EXPECT_EQ(CellAt(2, 5)->GetFrames().GetCount(), 1);
    EXPECT_EQ(CellAt(2, 5)->FindFrameOfView(view), next);
}

TEST_F(CellRecordsTest, ACellHoldsOneFramePerView) {
    LoggedFrame* a = Frame("a");
    LoggedFrame* b = Frame("b");
    ASSERT_TRUE(records->SetCellFrame(view, 4, 4, a, false));
    ASSERT_TRUE(records->SetCellFrame(second, 4, 4, b, false));
    VCell* cell = CellAt(4, 4);
    EXPECT_EQ(cell->GetFrames().GetCount(), 2);
    EXPECT_EQ(cell->FindFrameOfView(view), a);
    EXPECT_EQ(cell->FindFrameOfView(second), b);
    // Leaving one view takes the frame out of its cell only.
    a->SetParent(nullptr);
    // Only now, without a parent, does the frame become the test's to delete.
    loose.push_back(a);
    EXPECT_EQ(CellAt(4, 4), cell);
    EXPECT_EQ(cell->GetFrames().GetCount(), 1);
}

TEST_F(CellRecordsTest, RemovingTheLastFrameDestroysTheCellAndADefaultRecord) {
    ASSERT_TRUE(records->SetCellFrame(view, 6, 3, Frame("f"), false));
    // A null frame empties the cell for this view. With no frame left the cell goes, and with no
    // cell and only default values the column's record goes too.
    ASSERT_TRUE(records->SetCellFrame(view, 6, 3, nullptr, true));
    EXPECT_EQ(records->GetColumnRecord(6), nullptr);
    EXPECT_TRUE(records->GetColumnRecords()->IsEmpty());
    // The frame is destroyed, but the cell's hooks are not run on this path: pruning a cell that
    // has become empty is not a disposal.
    EXPECT_EQ(owner.log, (Log{"destroy f dying"}));
    EXPECT_EQ(view->CountChildren(), 0);
}

TEST_F(CellRecordsTest, ARecordWithItsOwnWidthOutlivesItsLastCell) {
    // The width of 120 differs from the default, which is what keeps the record once its cells are
    // gone.
    auto* record = new VCellColumn(120);
    ASSERT_EQ(records->GetColumnRecords()->SetItem(record, 2), 0);
    LoggedFrame* f = Loose("f");
    ASSERT_TRUE(records->SetCellFrame(view, 2, 9, f, false));
    EXPECT_EQ(records->GetColumnRecord(2), record);
    ASSERT_TRUE(records->SetCellFrame(view, 2, 9, nullptr, false));
    EXPECT_EQ(records->GetColumnRecord(2), record);
    // The cell list is dropped together with its last cell; only the record remains.
    EXPECT_EQ(record->GetCells(), nullptr);
    EXPECT_EQ(f->GetParent(), nullptr);
    EXPECT_FALSE(f->IsShown());
}

TEST_F(CellRecordsTest, MovingAFrameToAnotherCellEmptiesTheFirst) {
    LoggedFrame* f = Frame("f");
    ASSERT_TRUE(records->SetCellFrame(view, 1, 1, f, false));
    // No explicit removal from cell (1, 1) is needed: placing the frame elsewhere empties its old
    // cell, and column 1's default record disappears with it.
    ASSERT_TRUE(records->SetCellFrame(view, 2, 3, f, false));
    EXPECT_EQ(records->GetColumnRecord(1), nullptr);
    EXPECT_EQ(CellAt(2, 3)->FindFrameOfView(view), f);
    int32_t h = 0, v = 0;
    f->GetPosition(h, v);
    // Cell (2, 3) starts at (80, 40), which gives 80 * 1000 + 40 = 80040.
    EXPECT_EQ(h * 1000 + v, 80040);
}

TEST_F(CellRecordsTest, IsDefaultDropsAnEmptyCellList) {
    VCellColumn record(kCellSizeDefault);
    auto* cell = new VCell;
    ASSERT_EQ(record.SetCell(cell, 4, kCellIndexLimit), 0);
    // The cell has no frames, so pruning removes it and the list it leaves empty.
    record.PruneCell(4);
    EXPECT_EQ(record.GetCells(), nullptr);
    ASSERT_EQ(record.SetCell(new VCell, 4, kCellIndexLimit), 0);
    // Taking the item out of the list directly leaves an empty list behind, unlike PruneCell.
    record.GetCells()->DeleteItem(4, false);
    ASSERT_NE(record.GetCells(), nullptr);
    // The question has a side effect: it drops the empty list before it answers, so such a list
    // doesn't keep the record from counting as default.
    EXPECT_TRUE(record.IsDefault());
    EXPECT_EQ(record.GetCells(), nullptr);
    record.minWidth = 10;
    EXPECT_FALSE(record.IsDefault());
}

TEST_F(CellRecordsTest, PruneCellKeepsACellWithFrames) {
    LoggedFrame* f = Frame("f");
    ASSERT_TRUE(records->SetCellFrame(view, 5, 5, f, false));
    records->PruneCell(5, 5);
    EXPECT_NE(CellAt(5, 5), nullptr);
    records->PruneCell(9, 9); // no record: nothing
    // This only unhooks the frame from the cell. It stays a child of the view, which is why it is
    // taken out by hand below.
    CellAt(5, 5)->ReleaseFrames();
    records->PruneCell(5, 5);
    EXPECT_EQ(records->GetColumnRecord(5), nullptr);
    f->SetParent(nullptr);
    loose.push_back(f);
}

TEST_F(CellRecordsTest, DisposingCellsRunsTheHooksBeforeTheFramesInOrder) {
    VCellColumn record(kCellSizeDefault);
    // Set out of order on purpose, since the log below must run in ascending order of rows: 1, 3,
    // 7.
    for (int32_t row : {7, 1, 3}) {
        auto* cell = new LoggedCell(&owner.log);
        LoggedFrame* f = Frame(("r" + std::to_string(row)).c_str());
        f->SetParent(view);
        cell->AddFrame(f);
        ASSERT_EQ(record.SetCell(cell, row, kCellIndexLimit), 0);
    }
    record.SetFooterCell(new LoggedCell(&owner.log));
    record.SetHeaderCell(new LoggedCell(&owner.log));
    record.DisposeCells(view, 4);
    // For each cell the hooks run first, "will" and then "release", and its frame is destroyed
    // after them. The cells of the list come before the footer and header cells, whichever of
    // those two was set first.
    EXPECT_EQ(owner.log,
              (Log{"will 4,1", "release 4,1", "destroy r1 dying", "will 4,3", "release 4,3",
                   "destroy r3 dying", "will 4,7", "release 4,7", "destroy r7 dying", "will 4,-2",
                   "release 4,-2", "will 4,-1", "release 4,-1"}));
    EXPECT_EQ(record.GetCells(), nullptr);
    EXPECT_EQ(record.GetHeaderCell(), nullptr);
    EXPECT_EQ(record.GetFooterCell(), nullptr);
    EXPECT_EQ(view->CountChildren(), 0);
}

TEST_F(CellRecordsTest, DisposeRecordsLeavesEveryFrameToItsViewOnce) {
    ASSERT_TRUE(records->SetCellFrame(view, 2, 2, Frame("b22"), false));
    ASSERT_TRUE(records->SetCellFrame(view, 1, 4, Frame("b14"), false));
    // A second frame in cell (2, 2), held in the other view. The cell still gets its hooks just
    // once in the log below.
    ASSERT_TRUE(records->SetCellFrame(second, 2, 2, Frame("c22"), false));
    VCellColumn* column = records->GetColumnRecord(2);
    column->SetHeaderCell(new LoggedCell(&owner.log));
    LoggedFrame* header = Frame("h2");
    // A header cell's frame is not placed through SetCellFrame here, so the test does both halves:
    // the view gets the child and the cell gets the frame.
    header->SetParent(second);
    column->GetHeaderCell()->AddFrame(header);
    column->SetFooterCell(new LoggedCell(&owner.log));
    for (int32_t row : {5, 2}) {
        auto* rowRecord = new VCellRow(kCellSizeDefault);
        rowRecord->SetHeaderCell(new LoggedCell(&owner.log));
        LoggedFrame* f = Frame(("rh" + std::to_string(row)).c_str());
        f->SetParent(view);
        rowRecord->GetHeaderCell()->AddFrame(f);
        ASSERT_EQ(records->GetRowRecords()->SetItem(rowRecord, row), 0);
    }

    records->DisposeRecords(view);
    // Columns go in ascending order, each with its own header and footer cells, and the row
    // headers follow. No "destroy" line appears: unlike DisposeCells, this leaves the frames alive
    // in their views.
    EXPECT_EQ(owner.log, (Log{"will 1,4", "release 1,4", "will 2,2", "release 2,2", "will 2,-2",
                              "release 2,-2", "will 2,-1", "release 2,-1", "will -1,2",
                              "release -1,2", "will -1,5", "release -1,5"}));
    EXPECT_EQ(records->GetColumnRecords(), nullptr);
    EXPECT_EQ(records->GetRowRecords(), nullptr);
    // b22, b14, rh5 and rh2 are in the first view; c22 and h2 are in the second.
    EXPECT_EQ(view->CountChildren(), 4);
    EXPECT_EQ(second->CountChildren(), 2);

    // Afterwards nothing is found and nothing placed.
    LoggedFrame* late = Loose("late");
    EXPECT_FALSE(records->SetCellFrame(view, 1, 1, late, false));
    EXPECT_EQ(late->GetParent(), nullptr);
    records->DetachFrame(late);
    records->PruneCell(1, 1);

    owner.log.clear();
    delete view;
    // Cleared so that TearDown's delete does nothing for this view.
    view = nullptr;
    delete second;
    second = nullptr;
    // Sorted before comparing, so the test doesn't depend on the order in which a view destroys
    // its children. A frame listed twice would still show, and the missing " dying" shows that the
    // views destroyed them.
    std::vector<std::string> destroyed = owner.log;
    std::sort(destroyed.begin(), destroyed.end());
    EXPECT_EQ(destroyed, (Log{"destroy b14", "destroy b22", "destroy c22", "destroy h2",
                              "destroy rh2", "destroy rh5"}));
}

TEST_F(CellRecordsTest, DetachFrameFindsRowHeadersFirstAndPrunesTheirRecord) {
    auto* rowRecord = new VCellRow(kCellSizeDefault);
    rowRecord->SetHeaderCell(new VCell);
    LoggedFrame* f = Frame("rh");
    f->SetParent(view);
    rowRecord->GetHeaderCell()->AddFrame(f);
    ASSERT_EQ(records->GetRowRecords()->SetItem(rowRecord, 3), 0);
    // A height other than the default keeps this record when its header cell goes.
    auto* tall = new VCellRow(40);
    tall->SetHeaderCell(new VCell);
    LoggedFrame* g = Frame("tall");
    g->SetParent(view);
    tall->GetHeaderCell()->AddFrame(g);
    ASSERT_EQ(records->GetRowRecords()->SetItem(tall, 4), 0);

    // SetParent reaches CellHostView::RemoveChild, which calls DetachFrame. That empties the
    // header cell, so the cell and then the default record are removed.
    f->SetParent(nullptr); // leaving the view detaches it
    loose.push_back(f);
    EXPECT_EQ(records->GetRowRecord(3), nullptr);
    // Called directly, this leaves the frame in its view, which destroys it in TearDown.
    records->DetachFrame(g);
    EXPECT_EQ(records->GetRowRecord(4), tall);
    EXPECT_EQ(tall->GetHeaderCell(), nullptr);
}

// The lists refuse column and row numbers below 1: the frame joins nothing and stays the
// caller's, and no record or cell is left behind.
TEST_F(CellRecordsTest, CellsTheListsRefusePlaceNothing) {
    struct Place {
        int32_t column, row;
    };
    for (Place p : {Place{0, 1}, Place{1, 0}, Place{-1, 5}, Place{5, -2}, Place{INT32_MIN, 1},
                    Place{1, INT32_MIN}}) {
        LoggedFrame* f = Loose("refused");
        EXPECT_FALSE(records->SetCellFrame(view, p.column, p.row, f, false))
            << p.column << "," << p.row;
        EXPECT_EQ(f->GetParent(), nullptr);
        EXPECT_EQ(view->CountChildren(), 0);
        EXPECT_TRUE(records->GetColumnRecords()->IsEmpty());
    }
    // The furthest cell the lists hold takes a frame like any other.
    LoggedFrame* far = Frame("far");
    EXPECT_TRUE(records->SetCellFrame(view, kCellIndexLimit, kCellIndexLimit, far, false));
    EXPECT_EQ(CellAt(kCellIndexLimit, kCellIndexLimit)->FindFrameOfView(view), far);
}

TEST_F(CellRecordsTest, ColumnRowMovesKeepTheCells) {
    VCellColumn record(kCellSizeDefault);
    for (int32_t row : {2, 5, 9}) {
        auto* cell = new LoggedCell(&owner.log);
        LoggedFrame* f = Frame(("r" + std::to_string(row)).c_str());
        f->SetParent(view);
        cell->AddFrame(f);
        ASSERT_EQ(record.SetCell(cell, row, kCellIndexLimit), 0);
    }
    VCell* fifth = record.GetCell(5);
    VCell* ninth = record.GetCell(9);
    // Two rows are inserted at row 3, so 5 becomes 7 and 9 becomes 11, while row 2 lies before
    // them and stays.
    ASSERT_EQ(record.InsertRows(3, 2), 0);
    EXPECT_EQ(record.GetCell(7), fifth);
    EXPECT_EQ(record.GetCell(11), ninth);
    // Three rows from 6 on are removed, so row 11 moves up to 8. The removed cell goes through the
    // full disposal, hooks and frame included.
    ASSERT_EQ(record.DeleteRows(view, 4, 6, 3), 0); // rows 6..8 hold the 7th
    EXPECT_EQ(owner.log, (Log{"will 4,7", "release 4,7", "destroy r5 dying"}));
    EXPECT_EQ(record.GetCell(8), ninth);
    EXPECT_EQ(record.GetCell(2) != nullptr, true);
    // A count of 0, a first row of 0 and a negative count all report success and move nothing; the
    // ninth cell is still in row 8 afterwards.
    EXPECT_EQ(record.InsertRows(1, 0), 0);
    EXPECT_EQ(record.DeleteRows(view, 4, 0, 3), 0);
    EXPECT_EQ(record.DeleteRows(view, 4, 1, -3), 0);
    // An insertion past the list's capacity is refused and moves nothing.
    EXPECT_NE(record.InsertRows(1, kCellIndexLimit - 5), 0);
    EXPECT_EQ(record.GetCell(8), ninth);
    record.ReleaseAllFrames();
    record.DisposeCells(view, 4);
}

} // namespace
