// The column and row records of a cell view and the frames its cells hold: creating records
// on demand, placing a frame on a cell in one view, finding and detaching frames, pruning what
// has returned to the defaults, and disposing everything when the view goes.
//
// Rules:
//  - Records exist only while they differ from the defaults: an operation that leaves a record
//    default removes and destroys it, and a cell without frames is destroyed.
//  - A frame is held by at most one cell. A frame the lists refuse to place (a column or row
//    below 1 or beyond the lists' capacity, no memory) stays the caller's: it joins no view.
//  - The lists are indexed up to kCellIndexLimit; after DisposeRecords there are none, and
//    every operation then finds nothing and places nothing.
#pragma once

#include <cstdint>

#include "grid/VCell.h"
#include "toolbox/core/VIndexedList.h"

class VFrame;
class VRect;
class VView;

// The largest column or row number a record list holds.
constexpr int32_t kCellIndexLimit = 2147483647;

// What the records ask of the cell view that keeps them.
class ICellRecordsOwner {
public:
    // Every body cell the records make comes from here.
    virtual VCell* NewCell() = 0;
    // The cell's rectangle in content coordinates: left of the column, top of the row, the
    // column's width and the row's height.
    virtual void GetCellRect(int32_t column, int32_t row, VRect& rect, bool zoomed) = 0;

protected:
    ~ICellRecordsOwner() = default;
};

class VCellRecords {
public:
    // Without lists when they cannot be had.
    explicit VCellRecords(ICellRecordsOwner* owner);
    // Destroys what DisposeRecords has left, without disposing.
    ~VCellRecords();
    VCellRecords(const VCellRecords&) = delete;
    VCellRecords& operator=(const VCellRecords&) = delete;

    VIndexedList* GetColumnRecords() const { return fColumns; }
    VIndexedList* GetRowRecords() const { return fRows; }
    VCellColumn* GetColumnRecord(int32_t column) const;
    VCellRow* GetRowRecord(int32_t row) const;
    // The row list's capacity, 0 without it.
    int32_t GetRowCapacity() const;

    // Places the frame on the body cell in the view, or with no frame removes the cell's frame
    // of the view. The cell's earlier frame of the view is destroyed (dispose) or hidden and
    // taken out of the view. False when nothing could be placed; the frame is then untouched.
    bool SetCellFrame(VView* view, int32_t column, int32_t row, VFrame* frame, bool dispose);
    // Takes the frame out of whichever cell holds it; a record left default goes.
    void DetachFrame(VFrame* frame);
    void PruneCell(int32_t column, int32_t row);
    // Every column's cells, then every row's header cell, are disposed (their frames left to
    // their views) and the lists destroyed.
    void DisposeRecords(VView* view);

private:
    // The record, made with the default width when missing; null when the list refuses it.
    VCellColumn* ColumnRecordMade(int32_t column, bool& made);
    void DropColumnIfDefault(int32_t column, VCellColumn* record);
    // Takes a cell's earlier frame out of its cell, then out of the view: destroyed, or hidden
    // and detached.
    void LetGo(VView* view, VFrame* old, bool dispose);

    ICellRecordsOwner* fOwner;
    VIndexedList* fColumns = nullptr;
    VIndexedList* fRows = nullptr;
};
