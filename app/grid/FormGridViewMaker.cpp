/*
 * Makes and deletes the view of a list box, names the variables behind it, hands the form object
 * its columns' script references and runs queued scrolls. Views arrive as plain frames, so the
 * methods that work on one first cast it to VFormGridView and do nothing when the cast fails. The
 * maker holds no state: the queue is a pointer that the caller keeps and passes by reference.
 * QueueScroll creates and fills that list, and RefreshView takes it over, runs it and deletes it.
 */
#include "grid/FormGridViewMaker.h"

#include <kzmac/MacTypes.h>

#include <cstdint>
#include <new>

#include "KzPluginTypes.h"

#include "forms/objects/FormGridViews.h"
#include "forms/objects/VFormGrid.h"
#include "grid/GridVariables.h"
#include "grid/VFormGridView.h"
#include "grid/VGridColumn.h"
#include "grid/VGridData.h"
#include "grid/VGridHeader.h"
#include "grid/VGridItems.h"
#include "toolbox/core/VChainList.h"
#include "toolbox/core/VPointer.h"
#include "toolbox/core/VString.h"
#include "toolbox/core/VUniString.h"
#include "ui/VFrame.h"
#include "ui/VariableScopes.h"

namespace {

// While the methods are interpreted a variable's reference is its plain length-byte name.
void RenameFromName(const VString& name,
                    void (*rename)(VFormGridView&, int32_t, const uint8_t*, int32_t),
                    VFormGridView& view, int32_t index) {
    // The text limit is one below the buffer size because the length byte takes a place too. The
    // callback gets the full buffer size, not the length of the name.
    uint8_t reference[kGridVariableReferenceSize] = {};
    name.ToPString(reference, kGridVariableReferenceSize - 1, kCharSetMac);
    rename(view, index, reference, kGridVariableReferenceSize);
}

class GridViewMaker final : public IFormGridViews {
public:
    VFrame* MakeView(VFormGrid& grid) override { return new VFormGridView(nullptr, &grid); }

    void DeleteView(VFormGrid&, VFrame* view) override { delete view; }

    // The reference is the record's own name without its prefix, taken before any conversion.
    void BindSelectionVariable(VFrame* view, ConstStr255Param name, int32_t scope) override {
        auto* grid = dynamic_cast<VFormGridView*>(view);
        if (!grid) return;
        grid->BindSelectionVariable(name, scope);
        uint8_t reference[kGridVariableReferenceSize] = {};
        ParseVariableScope(reference, sizeof reference, name, scope);
        grid->RenameSelectionVariable(reference, sizeof reference);
    }

    // Walks the columns for their data, header and header picture variables, then the row arrays.
    // Each name goes through RenameFromName with a captureless lambda, which converts to the plain
    // function pointer that helper takes.
    void SettleVariableNames(VFrame* view) override {
        auto* grid = dynamic_cast<VFormGridView*>(view);
        if (!grid) return;
        for (int32_t c = 1; c <= grid->GetColumnCount(); ++c) {
            VGridColumn* column = grid->GetColumn(c);
            if (!column) continue;
            VGridData* source = column->GetDataSource();
            // The static_cast below rests on this test: only a variable source is treated as
            // VGridVarData, and columns with another source keep their data reference untouched.
            if (source && source->IsVariableSource())
                RenameFromName(
                    static_cast<VGridVarData*>(source)->GetVariableName(),
                    [](VFormGridView& v, int32_t i, const uint8_t* b, int32_t n) {
                        v.RenameColumnVariable(i, b, n);
                    },
                    *grid, c);
            if (VGridHeader* header = column->GetHeader()) {
                RenameFromName(
                    header->variableName,
                    [](VFormGridView& v, int32_t i, const uint8_t* b, int32_t n) {
                        v.RenameHeaderVariable(i, b, n);
                    },
                    *grid, c);
                if (header->pictureKind == kHeaderPictureVariable)
                    RenameFromName(
                        header->pictureName,
                        [](VFormGridView& v, int32_t i, const uint8_t* b, int32_t n) {
                            v.RenameHeaderPictureVariable(i, b, n);
                        },
                        *grid, c);
            }
        }
        // Relies on the row array kinds being consecutive numbers. Here the index passed on is the
        // kind k, not a column number, and kinds without an array are skipped.
        for (int32_t k = kRowArrayStyle; k <= kRowArrayBackColor; ++k)
            if (const VGridVarData* array = grid->GetRowArrayReference(k))
                RenameFromName(
                    array->GetVariableName(),
                    [](VFormGridView& v, int32_t i, const uint8_t* b, int32_t n) {
                        v.RenameRowArrayVariable(i, b, n);
                    },
                    *grid, k);
    }

    void MakeColumnScriptRefs(VFormGrid& grid, VFrame* view) override;
    void QueueScroll(VFormGrid& grid, GridOperationList*& operations, int32_t row, bool toTop,
                     const VFormObjectRef* reference) override;
    bool RefreshView(VFrame* view, GridOperationList*& operations) override;
    void DeleteOperations(GridOperationList*& operations) override;
};

// Adds one reference to the form object for each column whose script id is not 0. The reference
// carries the variable's name, the two mask words and a pointer for the column and for its header,
// either of which is null when its lookup answers false.
void GridViewMaker::MakeColumnScriptRefs(VFormGrid& grid, VFrame* view) {
    auto* gridView = dynamic_cast<VFormGridView*>(view);
    if (!gridView) return;
    for (int32_t c = 1; c <= gridView->GetColumnCount(); ++c) {
        const int16_t methodId = gridView->GetColumnScriptId(c);
        if (methodId == 0) continue;
        VStr<63> variable;
        gridView->GetColumnVariable(c, variable);
        uint8_t name[kFormRecordNameSize] = {};
        variable.ToPString(name, kFormRecordNameMax, kCharSetMac);
        uint32_t mask[2] = {0, 0};
        gridView->GetColumnScriptData(c, mask);
        PointerBlock record{};
        VKzPointer* columnPointer =
            gridView->GetColumnPointer(c, record) ? new VKzPointer(record) : nullptr;
        // Both lookups share this block, so it is emptied in between; otherwise values written for
        // the column could carry over into the header's pointer.
        record = PointerBlock{};
        VKzPointer* headerPointer =
            gridView->GetHeaderPointer(c, record) ? new VKzPointer(record) : nullptr;
        auto* reference = new VGridColumnScriptRef(name, methodId, mask[0], mask[1], columnPointer,
                                                   headerPointer);
        if (!reference) {
            // Short memory: the column goes without its method's reference.
            delete columnPointer;
            delete headerPointer;
            continue;
        }
        grid.AddScriptRef(reference);
    }
}

// Only the first item that the reference yields is looked at, with headers left out, and it must
// be a list box or a column. The operation stores the row first and the flag second: row 12 with
// toTop set is pushed as 12, then 1.
void GridViewMaker::QueueScroll(VFormGrid& grid, GridOperationList*& operations, int32_t row,
                                bool toTop, const VFormObjectRef* reference) {
    if (!dynamic_cast<VFormGridView*>(grid.GetContentFrame())) return;
    VGridItemIterator items(&grid, reference);
    items.SetTestHeaders(false);
    uint8_t kind = kGridItemNone;
    if (!items.Next(&kind, nullptr)) return;
    if (kind != kGridItemListBox && kind != kGridItemColumn) return;
    // The list is made on first use. If a later step fails, the caller may be left with an empty
    // one, which RefreshView runs as nothing and deletes.
    if (!operations) operations = new GridOperationList;
    if (!operations) return;
    auto* scroll = new (std::nothrow) VGridAsyncOpScrollList;
    if (!scroll) return;
    if (scroll->Push(row) != 0 || scroll->Push(toTop ? 1 : 0) != 0) {
        delete scroll;
        return;
    }
    // Add's outcome is read from the count: with two operations queued, 3 afterwards means the
    // list took this one, and 2 means it did not.
    const int32_t before = operations->GetCount();
    VGridAsyncOperation* queued = scroll;
    operations->Add(queued);
    // A node that could not be made leaves the operation ours.
    if (operations->GetCount() == before) delete scroll;
}

// Answers true when the row synchronization or at least one operation reports a change. A frame of
// another kind returns early and leaves the queue with the caller.
bool GridViewMaker::RefreshView(VFrame* view, GridOperationList*& operations) {
    auto* gridView = dynamic_cast<VFormGridView*>(view);
    if (!gridView) return false;
    bool changed = gridView->SynchronizeRows();
    // Operations queued while these run wait for the next refresh.
    GridOperationList* running = operations;
    operations = nullptr;
    if (!running) return changed;
    // Execute stands left of the || so that it runs even when changed is already true; the other
    // way round, the first change would skip the remaining operations.
    for (int32_t i = 1; i <= running->GetCount(); ++i)
        if (VGridAsyncOperation* operation = running->GetItem(i))
            changed = operation->Execute(gridView) || changed;
    DeleteOperations(running);
    return changed;
}

// The caller's pointer is cleared before anything is deleted, so it never refers to a dying list;
// a null list is accepted. RefreshView passes its own local pointer, which leaves a newly started
// queue alone.
void GridViewMaker::DeleteOperations(GridOperationList*& operations) {
    GridOperationList* list = operations;
    operations = nullptr;
    if (!list) return;
    list->DeleteAll(false);
    delete list;
}

GridViewMaker gMaker;

} // namespace

IFormGridViews& FormGridViewMaker() {
    return gMaker;
}
