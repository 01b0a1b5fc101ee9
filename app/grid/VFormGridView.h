// The grid view of a list box in a running form: a window on the language's arrays. Every
// column shows one array, row n element n of each; the list box's own variable is a boolean
// array that mirrors the selection; three optional long-integer arrays give each row a style, a
// text colour and a background colour (-255 for none of its own). The list box's form object
// (VFormGrid) owns the view, binds its variables and keeps it in step with the arrays.
//
// Variable references: the names a view keeps are its own; what reading and writing use is the
// 32-byte reference each rename operation stores (the plain length-byte name while the methods
// are interpreted).
//
// The view runs no method itself: what it reports goes to its owner as a pending event.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "grid/VGridView.h"

class VCellScrolledView;
class VClic;
class VFormGrid;
class VGridColumn;
class VGridHeader;
class VGridVarData;
class VKeySwitch;
class VKzPointer;
class VView;

class VFormGridView : public VGridView {
public:
    // parent may be null; the owner is not owned.
    VFormGridView(VView* parent, VFormGrid* owner);
    ~VFormGridView() override;
    VFormGridView(const VFormGridView&) = delete;
    VFormGridView& operator=(const VFormGridView&) = delete;

    // Replaces the selection variable: name is length-byte (null or empty: none), its scope
    // decided by the name's prefix when the code is 10. The reference comes afterwards
    // (RenameSelectionVariable).
    void BindSelectionVariable(ConstStr255Param name, int32_t scope);

    // Each stores at most 32 bytes as the reference of its target; a target that does not
    // exist takes nothing.
    void RenameSelectionVariable(const uint8_t* bytes, int32_t length);
    void RenameColumnVariable(int32_t column, const uint8_t* bytes, int32_t length);
    void RenameHeaderVariable(int32_t column, const uint8_t* bytes, int32_t length);
    void RenameHeaderPictureVariable(int32_t column, const uint8_t* bytes, int32_t length);
    // number: kRowArrayStyle, kRowArrayTextColor or kRowArrayBackColor (VGridView.h).
    void RenameRowArrayVariable(int32_t number, const uint8_t* bytes, int32_t length);

    // Binds the header's and the column's variables (length-byte references) of a column that
    // has a header; a column whose data source is not a variable one gets a new one. A data
    // source that cannot be made leaves the old one.
    void BindColumn(int32_t column, const uint8_t* name, int32_t scope, const uint8_t* headerName,
                    int32_t headerScope);
    // Makes every bound variable exist with the type its role needs.
    void PrepareVariables();

    // Follows the arrays: the shortest column array gives the row count, the selection and the
    // row arrays are sized to it. True when anything changed.
    bool SynchronizeRows();
    // Inserts (or deletes) one element at the row in every column array, the selection and the
    // row arrays. The row count follows at the next SynchronizeRows.
    void InsertRow(int32_t row);
    void DeleteRow(int32_t row);

    // Takes a row from 1 to the selection array's element count.
    void SetCursorRow(int32_t row);
    int32_t GetCursorRow() const { return cursorRow; }
    int32_t GetAnchorRow() const { return anchorRow; }
    int32_t GetDropRow() const { return dropRow; }
    uint8_t GetDropMode() const { return dropMode; }

    void SetLastCell(int32_t column, int32_t row);
    int32_t GetLastCellColumn() const { return lastCellColumn; }
    int32_t GetLastCellRow() const { return lastCellRow; }
    // Outputs may be null.
    void GetMovedColumn(int32_t* from, int32_t* to) const;
    void GetMovedRow(int32_t* from, int32_t* to) const;
    // The value kind of the column's data source; 0 without a column or a data source.
    int32_t GetColumnValueKind(int32_t column);

    bool UsesRowArrays() const override { return true; }

    // Clicks and keys
    // A press in the cells: selects by the modifiers, arms a deferred edit on a selected
    // cell, moves a dragged row, and reports each action as a form event.
    void CellClicked(VCellScrolledView* pane, int32_t column, int32_t row, VClic& click) override;
    // A press in the column headers: event 42, then a resize, a move or a sort.
    void ColumnHeaderClicked(VCellScrolledView* pane, int32_t column, int32_t row,
                             VClic& click) override;
    // 0 when the list box used the key, else the editor's answer.
    int16_t HandleKey(VKeySwitch& key) override;
    // Completes a deferred edit and a header press waiting for the release.
    void Idle(bool mouseDown) override;
    // What a header dropped at position target does (target 0: nothing): the column moves
    // there and event 32 is raised.
    void DropColumnHeader(int32_t column, int32_t target);

    static constexpr int32_t kPendingHeaderPress = 1;
    static constexpr int32_t kPendingEdit = 8;

private:
    // The events of clicks and keys; each answers the list box method's result (0 without an
    // owner that runs events).
    int32_t RaiseEvent(uint8_t event, VKzPointer* pointer, int16_t methodId, uint8_t scope);
    int32_t RaiseColumnEvent(VGridColumn* column, uint8_t event);
    int32_t RaiseHeaderEvent(VGridColumn* column, uint8_t event);
    // Enterable, typed into, and not a boolean or picture array.
    bool ArmsDeferredEdit(int32_t column) const;
    // Rows changed through a boolean selection array; changed collects whether any did.
    void Select(int32_t first, int32_t count, int16_t mode, bool& changed);
    // The header's rectangle in the pane, as the press and the release invalidate it.
    VRect HeaderRect(VCellScrolledView* pane, int32_t column) const;
    void SortAfterHeaderClick(VGridColumn* column, int32_t number);
    // Hands the cell's control the click; true when the control took it.
    bool ClickCellControl(int32_t column, int32_t row, VClic& click);
    // The arrow keys; the rows are the row count.
    void MoveCursor(bool up, bool shift, int32_t rows, bool& changed);
    // Tab and the editor's answers 2 and 3.
    void MoveToNextCell(bool backward);
    // Down on a drop-down cell and Space on a check-box cell with no editor open.
    bool ActivateCellControl(int32_t column, int32_t row, int32_t key);
    bool SelectionIsBooleanArray() const;

    bool SynchronizeSelection(int32_t rows);
    bool SynchronizeRowArray(VGridVarData* array, int32_t rows);

    int32_t cursorRow = 0;
    int32_t anchorRow = 0;
    int32_t movedColumnFrom = 0;
    int32_t movedColumnTo = 0;
    int32_t movedRowFrom = 0;
    int32_t movedRowTo = 0;
    int32_t dropRow = -1;
    uint8_t dropMode = 0;
    int32_t lastCellColumn = 0;
    int32_t lastCellRow = 0;
};
