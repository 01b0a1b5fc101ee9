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

#include <kzmac/CoreGraphics.h>
#include <kzmac/MacTypes.h>

#include <cstdint>

#include "grid/VGridView.h"
#include "toolbox/core/VPointer.h"

class VCellScrolledView;
struct PointerBlock;
class VClic;
class VFormGrid;
class VFrame;
class VGridColumn;
class VGridHeader;
class VGridTextEditor;
class VGridVarData;
class VKeySwitch;
class VKzPointer;
class VPoint;
class VRect;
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

    // The pointer record of the column's array: true when the column exists and its data
    // source filled it. Of its header's variable (kind 1, the header's scope and reference,
    // index -1): true when the column exists and has a header. False leaves out untouched.
    bool GetColumnPointer(int32_t column, PointerBlock& out);
    bool GetHeaderPointer(int32_t column, PointerBlock& out);

    bool UsesRowArrays() const override { return true; }

    // Editing, cell controls and focus
    // The flags the Edit menu is brought up to date with, one byte each.
    struct EditCommandState {
        uint8_t cut;
        uint8_t copy;
        uint8_t paste;
        uint8_t clear;
        uint8_t selectAll;
    };
    // A focus going to the cell's own text editor or drop-down list stays inside the list box;
    // any other ends the editing (the value was stored by CommitBeforeFocusLoss) and makes the
    // edited row the only selected one and the cursor row.
    void LoseFocus(VFrame* newFocus) override;
    // Stores the typed value; event 20 when that changed it. Editing goes on.
    void CommitBeforeFocusLoss();
    // A mouse press (kMsgScrollBurstBegins) first ends editing with the value stored; the
    // cell controls' messages (kGridDropDownCommand, kGridCheckBoxCommand) store their value
    // and answer 1.
    int32_t SendMessage(VFrame* sender, int32_t message, void* param) override;
    // The editor's commands while a cell is edited; otherwise nothing.
    virtual void Cut();
    virtual void Copy();
    virtual void Paste();
    virtual void Clear();
    // The editor's select-all while a cell is edited; otherwise, when several rows may be
    // selected, every row (event 31 when that changed the selection).
    virtual void SelectAll();
    // Select all is always enabled; the other flags change only while a text box edits.
    virtual void GetEditCommandState(EditCommandState& state);
    // The text editor of the cell being edited in a text box; null otherwise.
    VGridTextEditor* GetCellTextEditor() const;
    // The edited column's variable; the record is left alone without one.
    void GetEditedCellPointer(PointerBlock& record);
    // The scroll bars, the cell controls' commands and the headers follow the window's
    // activation; nothing when both flags are false.
    void SetActive(bool active, bool second);

    // Drawing and measuring
    // Selection shows as row colours: no selection frames and no focus frame of the cell view;
    // the edited cell is left to its editor, and while a cell is edited no row shows selected.
    void DrawCell(VPainter& painter, const VRegion* update, VSplittedPane* pane, int32_t column,
                  int32_t row, int32_t x, int32_t y, int32_t width, int32_t height,
                  bool currentPane, int16_t pass, bool zoomed) override;
    void DrawColumnHeaderCell(VPainter& painter, const VRegion* update, VSplittedPane* pane,
                              int32_t column, int32_t x, int32_t y, int32_t width, int32_t height,
                              int16_t pass, bool zoomed) override;
    // Only the drop indicator.
    void EndCellsPass(VPainter& painter, const VRegion* update, VSplittedPane* pane, int32_t x,
                      int32_t y, int32_t width, int32_t height, int16_t pass, bool zoomed) override;
    // Selected rows follow the focus and the window: the newer look colours with the focus in
    // the active window (the older ones before system 10.3), else look colour 60 behind the
    // row's own text colour.
    PackedColor RowBackColor(VPainter* painter, bool selected, PackedColor color) override;
    PackedColor RowTextColor(VPainter* painter, bool selected, PackedColor color) override;
    // The owner's visible bounds in the window cut the rectangle.
    void ClipRectHook(VRect& rect) override;
    // The list box sets no cursor through its own frame (its panes choose theirs): no cursor
    // is answered and none is kept.
    int32_t GetCursorAt(VClic& click) override;
    int32_t GetCursorId() const override;
    void SetCursorId(int32_t id) override;
    // A resize cursor only over the edge of a column marked resizable.
    int32_t GetColumnHeaderCursor(VCellScrolledView* view, const VPoint& point) override;
    // Both outs may be null. The width 0 means nothing to show; heights are at least 0.
    void MeasureHeader(int32_t column, int32_t* width, int32_t* height);
    void MeasureColumn(int32_t column, int32_t* width, int32_t* height);
    // The point is in view coordinates.
    void ShowHeaderTip(const VPoint& point);
    // Follows a drag over the rows (mode 2: between rows, 1: onto a row) and scrolls while the
    // mouse is held over a margin. With cellFlag only the cell under the point is answered and
    // the drop target is not set. Outs may be null; the row is -1 over no row.
    void TrackDropTarget(const VPoint& point, bool cellFlag, int32_t mode, int32_t* outRow,
                         int32_t* outColumn, VRect* outRect);
    void ClearDropTarget();
    // The visible part of the row under the point, unselected; the caller's (CGImageRelease).
    // Null over no row, for an empty image or when it cannot be made.
    CGImageRef MakeRowDragImage(const VPoint& point);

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
    // False when event 32's method closed the form and the view with it.
    bool DropColumnHeader(int32_t column, int32_t target);

    static constexpr int32_t kPendingHeaderPress = 1;
    static constexpr int32_t kPendingEdit = 8;

protected:
    // The owner's focus and its form's window; without an owner there is no focus and the
    // form counts as in the active window, as a form without a window does.
    virtual bool OwnerHasFocus() const;
    virtual bool OwnerInActiveWindow() const;

private:
    // The row under a point of the view (the header band above the rows); 0 or beyond the
    // count for none.
    int32_t RowUnderPoint(const VPoint& point, VCellScrolledView* content) const;
    // Stores what the control on (controlColumn, controlRow) chose and posts event 20 when it
    // changed the cell.
    void TakeCellControlValue(VFrame* sender, int32_t message);
    // Event 31 for the list box itself, run at once; false when its method closed the form and
    // the view with it.
    bool RunSelectionEvent();
    // The events of clicks and keys, run at once; result (may be null) receives the list box
    // method's result (0 without an owner that runs events). False when the method closed the
    // form and the view with it: the caller touches nothing more.
    bool RaiseEvent(uint8_t event, VKzPointer* pointer, int16_t methodId, uint8_t scope,
                    int32_t* result = nullptr);
    bool RaiseColumnEvent(VGridColumn* column, uint8_t event, int32_t* result = nullptr);
    bool RaiseHeaderEvent(VGridColumn* column, uint8_t event, int32_t* result = nullptr);
    // Enterable, typed into, and not a boolean or picture array.
    bool ArmsDeferredEdit(int32_t column) const;
    // Rows changed through a boolean selection array; changed collects whether any did.
    void Select(int32_t first, int32_t count, int16_t mode, bool& changed);
    // The header's rectangle in the pane, as the press and the release invalidate it.
    VRect HeaderRect(VCellScrolledView* pane, int32_t column) const;
    // False when event 30's method closed the form and the view with it.
    bool SortAfterHeaderClick(VGridColumn* column, int32_t number);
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
