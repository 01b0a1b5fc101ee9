/*
 * Links cells to the frames shown in them, and keeps the column and row records that hold those
 * cells. There are two ways for a cell to end: destroying it only unlinks its frames, while
 * VCell::Dispose runs the cell's hooks and destroys the frames too. The records take a cell out of
 * its slot or list before disposing it, so code that runs on the way does not find it there.
 * Removing a frame also drops the cell it leaves empty, and then an empty body list, which lets
 * IsDefault answer true again.
 */
#include "grid/VCell.h"

#include <cstring>

#include "toolbox/core/VMemoryMgr.h"
#include "ui/VFrame.h"
#include "ui/VView.h"

namespace {

// A node stores the bytes of the object pointer, so the pointer is copied out of it.
VFrame* FrameAt(const VChainNode* node) {
    VObject* item = nullptr;
    std::memcpy(static_cast<void*>(&item), node->Item(), sizeof item);
    return static_cast<VFrame*>(item);
}

VCell* CellOf(VObject* item) {
    return static_cast<VCell*>(item);
}

// Destroys the cells of a list without disposing them, then the list.
void DestroyCells(VIndexedList* cells) {
    if (!cells) return;
    cells->DeleteAll(false);
    delete cells;
}

} // namespace

// True keeps the listed objects alive; only the links go.
VCell::~VCell() {
    fFrames.DeleteAll(true);
}

bool VCell::IsEmpty() {
    return fFrames.IsEmpty();
}

void VCell::Reserved() {}

void VCell::WillDispose(VView*, int32_t, int32_t) {}

void VCell::ReleaseContents(VView*, int32_t, int32_t) {}

bool VCell::AddFrame(VFrame* frame) {
    if (!frame) return false;
    // A failed Add is told by the count alone, which then stays the same.
    const int32_t before = fFrames.GetCount();
    fFrames.Add(frame);
    return fFrames.GetCount() == before + 1;
}

VFrame* VCell::FindFrameOfView(const VView* view) const {
    for (const VChainNode* node = fFrames.Nodes().FirstNode(); node; node = node->next) {
        VFrame* frame = FrameAt(node);
        if (frame && frame->GetParent() == view) return frame;
    }
    return nullptr;
}

bool VCell::HoldsFrame(const VFrame* frame) const {
    if (!frame) return false;
    VObject* item = const_cast<VFrame*>(frame);
    // Positions count from 1, so 0 means the frame is not in the list.
    return fFrames.FindPos(item) > 0;
}

void VCell::RemoveFrame(VFrame* frame) {
    if (frame) fFrames.DeleteItemByValue(frame, true);
}

void VCell::ReleaseFrames() {
    fFrames.DeleteAll(true);
}

void VCell::Dispose(VCell* cell, VView* view, int32_t column, int32_t row) {
    if (!cell) return;
    // Both hooks run while the frames are still linked, so a derived cell can still reach them
    // here.
    cell->WillDispose(view, column, row);
    cell->ReleaseContents(view, column, row);
    // Each frame leaves the list before it goes, so that nothing it does on its way out finds
    // it in the cell.
    while (const VChainNode* node = cell->fFrames.Nodes().FirstNode()) {
        // The pointer is read before DeleteItem takes the node away.
        VFrame* frame = FrameAt(node);
        cell->fFrames.DeleteItem(1, true);
        if (!frame) continue;
        frame->PrepareToDie();
        delete frame;
    }
    delete cell;
}

VCellColumn::VCellColumn(int16_t w) : width(w) {}

VCellColumn::~VCellColumn() {
    DestroyCells(cells);
    delete headerCell;
    delete footerCell;
}

void VCellColumn::SetHeaderCell(VCell* cell) {
    // Without this test, storing the same cell again would delete it and keep a dangling pointer.
    if (cell == headerCell) return;
    delete headerCell;
    headerCell = cell;
}

void VCellColumn::SetFooterCell(VCell* cell) {
    if (cell == footerCell) return;
    delete footerCell;
    footerCell = cell;
}

VCell* VCellColumn::GetCell(int32_t row) const {
    return cells ? CellOf(cells->GetItem(row)) : nullptr;
}

int32_t VCellColumn::SetCell(VCell* cell, int32_t row, int32_t capacity) {
    const bool made = !cells;
    if (made) {
        cells = new VIndexedList(capacity);
        if (!cells) return kErrMemory;
    } else if (capacity > cells->GetCapacity()) {
        // The list is only widened here; a smaller capacity leaves it as it is.
        if (int32_t err = cells->SetLargestIndex(capacity)) return err;
    }
    const int32_t err = cells->SetItem(cell, row);
    // A list made for this call alone does not outlive the refusal, so the record is again without
    // one.
    if (err != 0 && made) DropEmptyList();
    return err;
}

int32_t VCellColumn::FindRowOfFrame(const VFrame* frame) const {
    if (!cells || !frame) return 0;
    VIndexedIterator it(cells);
    while (VObject* item = it.Next())
        if (CellOf(item)->HoldsFrame(frame)) return it.GetIndex();
    return 0;
}

int32_t VCellColumn::InsertRows(int32_t at, int32_t count) {
    if (!cells || count < 1) return 0;
    return cells->InsertRange(at, count);
}

int32_t VCellColumn::DeleteRows(VView* view, int32_t column, int32_t first, int32_t count) {
    if (!cells || count < 1 || first < 1) return 0;
    // Worked out in 64 bits: first 2147483647 with count 2 would overflow 32 bits.
    const int64_t last = int64_t{first} + count - 1;
    VIndexedIterator it(cells);
    while (VObject* item = it.Next()) {
        const int32_t row = it.GetIndex();
        // Stopping here relies on the iterator giving the rows in ascending order.
        if (row > last) break;
        if (row < first) continue;
        // The cell is disposed under the row number it had before the deletion, as the list's
        // range is deleted only after the loop.
        cells->SetItem(nullptr, row);
        VCell::Dispose(CellOf(item), view, column, row);
    }
    const int32_t err = cells->DeleteRange(first, count, true);
    DropEmptyList();
    return err;
}

void VCellColumn::PruneCell(int32_t row) {
    VCell* cell = GetCell(row);
    // A cell that is not empty stays. An empty one is deleted, not disposed, so WillDispose and
    // ReleaseContents are not called.
    if (!cell || !cell->IsEmpty()) return;
    cells->SetItem(nullptr, row);
    delete cell;
    DropEmptyList();
}

bool VCellColumn::RemoveFrame(VFrame* frame) {
    if (!frame) return false;
    // The header and footer cells are searched before the body, and the search ends at the first
    // cell that holds the frame.
    for (VCell** slot : {&headerCell, &footerCell}) {
        if (!*slot || !(*slot)->HoldsFrame(frame)) continue;
        (*slot)->RemoveFrame(frame);
        if ((*slot)->IsEmpty()) {
            delete *slot;
            *slot = nullptr;
        }
        return true;
    }
    if (!cells) return false;
    VIndexedIterator it(cells);
    while (VObject* item = it.Next()) {
        VCell* cell = CellOf(item);
        if (!cell->HoldsFrame(frame)) continue;
        cell->RemoveFrame(frame);
        if (cell->IsEmpty()) {
            cells->SetItem(nullptr, it.GetIndex());
            delete cell;
            // This may delete the list the iterator walks, so the iterator must not be used again
            // after it.
            DropEmptyList();
        }
        return true;
    }
    return false;
}

void VCellColumn::ReleaseAllFrames() {
    if (headerCell) headerCell->ReleaseFrames();
    if (footerCell) footerCell->ReleaseFrames();
    if (!cells) return;
    VIndexedIterator it(cells);
    while (VObject* item = it.Next())
        CellOf(item)->ReleaseFrames();
}

void VCellColumn::DisposeCells(VView* view, int32_t column) {
    if (cells) {
        VIndexedIterator it(cells);
        while (VObject* item = it.Next()) {
            const int32_t row = it.GetIndex();
            // The entry is cleared first, so the list no longer leads to the cell while its hooks
            // and frames run.
            cells->SetItem(nullptr, row);
            VCell::Dispose(CellOf(item), view, column, row);
        }
        delete cells;
        cells = nullptr;
    }
    // The footer goes before the header, each slot emptied before its cell is disposed. Dispose
    // accepts null, so an absent cell needs no test.
    VCell* footer = footerCell;
    footerCell = nullptr;
    VCell::Dispose(footer, view, column, kFooterCellRow);
    VCell* header = headerCell;
    headerCell = nullptr;
    VCell::Dispose(header, view, column, kHeaderCellRow);
}

bool VCellColumn::IsDefault() {
    // An empty list says nothing of its own, so it is dropped before the test; this is why the
    // method is not const.
    DropEmptyList();
    return !cells && !headerCell && !footerCell && width == kCellSizeDefault &&
           minWidth == kCellSizeDefault && maxWidth == kCellSizeDefault && visible == 1;
}

void VCellColumn::DropEmptyList() {
    if (cells && cells->IsEmpty()) {
        delete cells;
        cells = nullptr;
    }
}

VCellRow::VCellRow(int16_t h) : height(h) {}

VCellRow::~VCellRow() {
    delete headerCell;
}

void VCellRow::SetHeaderCell(VCell* cell) {
    if (cell == headerCell) return;
    delete headerCell;
    headerCell = cell;
}

bool VCellRow::IsDefault() const {
    return !headerCell && height == kCellSizeDefault && minHeight == kCellSizeDefault &&
           maxHeight == kCellSizeDefault && visible == 1;
}

bool VCellRow::RemoveFrame(VFrame* frame) {
    // HoldsFrame answers false for a null frame, so none is looked for.
    if (!headerCell || !headerCell->HoldsFrame(frame)) return false;
    headerCell->RemoveFrame(frame);
    if (headerCell->IsEmpty()) {
        delete headerCell;
        headerCell = nullptr;
    }
    return true;
}

void VCellRow::ReleaseHeaderFrames() {
    if (headerCell) headerCell->ReleaseFrames();
}

void VCellRow::DisposeHeaderCell(VView* view, int32_t row) {
    VCell* cell = headerCell;
    headerCell = nullptr;
    VCell::Dispose(cell, view, kRowHeaderCellColumn, row);
}
