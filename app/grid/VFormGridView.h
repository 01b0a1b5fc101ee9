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

class VFormGrid;
struct PointerBlock;
class VGridVarData;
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

private:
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
