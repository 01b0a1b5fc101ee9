// The runtime object of a list box (record type 22), a frame form object whose content frame is
// the list box's view. The view is made and deleted through IFormGridViews (FormGridViews.h):
// until the grid library installs its views the list box has none. For the language's list-box
// commands the columns are kept as a list of their names and the variables they are bound to.
#pragma once

#include <kzmac/MacTypes.h>

#include <array>
#include <cstdint>
#include <vector>

#include "forms/objects/FormGridViews.h"
#include "forms/objects/VFormFrame.h"
#include "toolbox/core/VPointer.h"

class IFormGridViews;
class VClic;

class VFormGrid : public VFormFrame {
public:
    // Builds the view (BuildView).
    VFormGrid(VFormContext* context, FormRecordHandle record, int32_t page);
    // Gives the record's saved view settings back to the memory manager and deletes its drag
    // scrap object, clearing both fields so that disposing of the record does not free them
    // again; then the view goes back to the DeleteView of the implementation that made it.
    ~VFormGrid() override;

    // Follows the arrays, then runs the queued operations (deleting them); redraws the list box
    // when either changed something.
    bool RefreshDynamicContent(bool dirty) override;
    // Queues a scroll to the row (-1: the first selected row) for the next refresh, when the
    // reference names the list box or one of its columns first.
    void QueueScroll(int32_t row, bool toTop, const VFormObjectRef* reference);
    int32_t CountQueuedOperations() const;

    // Whether the view was built (once, from the constructor).
    bool IsBuilt() const { return fBuilt != 0; }
    // The column a drop is over; -1 for none.
    int32_t GetDropColumn() const { return fDropColumn; }

    // One column: its name, its header's name (length-byte, at most 31 characters) and the
    // 42-byte pointer records of the column's and the header's variables with their scopes.
    struct Column {
        std::array<uint8_t, 32> name{};
        std::array<uint8_t, 32> headerName{};
        std::array<uint8_t, kPointerBlockSize> variable{};
        uint8_t variableScope = 0;
        std::array<uint8_t, kPointerBlockSize> headerVariable{};
        uint8_t headerScope = 0;
    };

    // Each operation first checks the reference against this list box and does nothing (or
    // answers 0) when it does not designate it.
    // Inserts a column at the position, held to 1 .. the column count + 1. Null names are
    // empty; null variables are cleared records.
    void InsertColumn(int32_t position, ConstStr255Param columnName, ConstStr255Param headerName,
                      const uint8_t* columnVariable, uint8_t columnScope,
                      const uint8_t* headerVariable, uint8_t headerScope,
                      const VFormObjectRef* reference);
    // Removes count columns from first (1-based); the count is cut at the last column.
    void RemoveColumns(int32_t first, int32_t count, const VFormObjectRef* reference);
    int32_t GetColumnCount(const VFormObjectRef* reference);
    const std::vector<Column>& Columns() const { return fColumns; }

    // The numbers the list box keeps for the language: the row the last drop on it landed on
    // (-1 for none), and its two cell positions (1: the first pair, 2: the second), each a
    // column and a row number. Its grid view sets them; until it is built they stay as made.
    int32_t GetDropNumber() const { return fDropNumber; }
    void SetDropNumber(int32_t number) { fDropNumber = number; }
    // A selector other than 1 or 2 reads 0 and 0 and sets nothing.
    void GetCellPair(int16_t selector, int32_t* column, int32_t* row) const;
    void SetCellPair(int16_t selector, int32_t column, int32_t row);

    // Tracks a drag of a row of the view; true when a drag took place, with the row it was
    // dropped before and whether the drop moves rows inside this list box. No drag starts
    // here yet: the answer is always false.
    virtual bool TrackRowDrag(VClic& click, int32_t* dropRow, bool* moves);

private:
    // Asks the installed maker for the view, loads it from the record's saved settings, then
    // has the maker bind the selection variable to the record's variable, settle the
    // variables' references and make the column methods' references.
    void BuildView();
    void LoadStoredState(Handle settings);

    uint8_t fBuilt = 0;
    GridOperationList* fPendingOperations = nullptr;
    int32_t fDropColumn = -1;
    // The implementation whose MakeView gave the view; null without a view.
    IFormGridViews* fViewMaker = nullptr;
    std::vector<Column> fColumns;
    int32_t fDropNumber = -1;
    int32_t fCells[2][2] = {{0, 0}, {0, 0}};
};
