// The records a cell view keeps only where something differs from its defaults: a cell for each
// cell that holds frames, a column record for a column with its own width, limits, visibility
// or cells, a row record for a row with its own height, limits, visibility or header cell.
//
// Rules:
//  - A cell holds at most one frame per view and refers to its frames: the views they are
//    placed in own them. Destroying a cell unlinks its frames without destroying them.
//  - Disposing a cell (as opposed to destroying it) first tells it WillDispose, then
//    ReleaseContents, with the view and its column and row (header row -1, footer row -2, a row
//    header cell column -1), then marks each frame dying and destroys it, then the cell.
//  - A column record owns its body cells (a sparse VIndexedList by row), its header and footer
//    cell; a row record owns its header cell. A cell list left without cells is destroyed.
#pragma once

#include <cstdint>

#include "toolbox/core/VChainList.h"
#include "toolbox/core/VIndexedList.h"
#include "toolbox/core/VObject.h"

class VFrame;
class VView;

// The row numbers of a column's header and footer cells, and the column of a row header cell.
constexpr int32_t kHeaderCellRow = -1;
constexpr int32_t kFooterCellRow = -2;
constexpr int32_t kRowHeaderCellColumn = -1;
// A size or limit of a record that is the view's default, or no limit.
constexpr int16_t kCellSizeDefault = -1;

class VCell : public VObject {
public:
    VCell() = default;
    ~VCell() override;
    VCell(const VCell&) = delete;
    VCell& operator=(const VCell&) = delete;

    virtual bool IsEmpty();
    // Kept for the derived cells; the cell view never calls it.
    virtual void Reserved();
    virtual void WillDispose(VView* view, int32_t column, int32_t row);
    // A derived cell frees what it owns here.
    virtual void ReleaseContents(VView* view, int32_t column, int32_t row);

    // False when no node could be had.
    bool AddFrame(VFrame* frame);
    // The frame whose parent is the view, or null.
    VFrame* FindFrameOfView(const VView* view) const;
    bool HoldsFrame(const VFrame* frame) const;
    // Unlinks the frame, which stays alive.
    void RemoveFrame(VFrame* frame);
    // Unlinks every frame without destroying one.
    void ReleaseFrames();
    VChainListPtrOf<VObject*>& GetFrames() { return fFrames; }

    // WillDispose, ReleaseContents, then the frames marked dying and destroyed, then the cell.
    static void Dispose(VCell* cell, VView* view, int32_t column, int32_t row);

private:
    VChainListPtrOf<VObject*> fFrames;
};

class VCellColumn : public VObject {
public:
    explicit VCellColumn(int16_t width);
    // Whatever cells are left are destroyed without being disposed.
    ~VCellColumn() override;
    VCellColumn(const VCellColumn&) = delete;
    VCellColumn& operator=(const VCellColumn&) = delete;

    void SetVisible(bool flag) { visible = flag ? 1 : 0; }
    // Destroys the previous header cell.
    void SetHeaderCell(VCell* cell);
    void SetFooterCell(VCell* cell);
    VCell* GetHeaderCell() const { return headerCell; }
    VCell* GetFooterCell() const { return footerCell; }
    VIndexedList* GetCells() const { return cells; }
    VCell* GetCell(int32_t row) const;
    // Stores the cell at the row, making or widening the list for indexes up to capacity. 0, or
    // the list's refusal; the cell stays the caller's then and nothing changed.
    int32_t SetCell(VCell* cell, int32_t row, int32_t capacity);
    // 0 when no body cell holds the frame.
    int32_t FindRowOfFrame(const VFrame* frame) const;
    // 0, or the list's refusal (nothing moved then).
    int32_t InsertRows(int32_t at, int32_t count);
    int32_t DeleteRows(VView* view, int32_t column, int32_t first, int32_t count);
    void PruneCell(int32_t row);
    // True when a cell held the frame; it stays alive, and the emptied cell goes.
    bool RemoveFrame(VFrame* frame);
    void ReleaseAllFrames();
    void DisposeCells(VView* view, int32_t column);
    bool IsDefault();

    int16_t width;
    int16_t minWidth = kCellSizeDefault;
    int16_t maxWidth = kCellSizeDefault;
    uint8_t visible = 1;
    VCell* headerCell = nullptr;
    VCell* footerCell = nullptr;
    VIndexedList* cells = nullptr;

private:
    void DropEmptyList();
};

class VCellRow : public VObject {
public:
    explicit VCellRow(int16_t height);
    ~VCellRow() override;
    VCellRow(const VCellRow&) = delete;
    VCellRow& operator=(const VCellRow&) = delete;

    void SetVisible(bool flag) { visible = flag ? 1 : 0; }
    // Destroys the previous header cell.
    void SetHeaderCell(VCell* cell);
    VCell* GetHeaderCell() const { return headerCell; }
    bool IsDefault() const;
    bool RemoveFrame(VFrame* frame);
    void ReleaseHeaderFrames();
    void DisposeHeaderCell(VView* view, int32_t row);

    uint8_t visible = 1;
    VCell* headerCell = nullptr;
    int16_t height;
    int16_t minHeight = kCellSizeDefault;
    int16_t maxHeight = kCellSizeDefault;
};
