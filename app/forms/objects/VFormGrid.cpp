/*
 * Runs a list box object: it builds the view through the installed view maker, passes refreshes
 * and queued scrolls on to it, and keeps a column list and two cell positions of its own for the
 * language. The maker that gave the view is remembered and gets the later calls about it. The
 * record's stored state and drag scrap are released in the destructor, each field zeroed before
 * its block goes. Column edits check the reference before they touch the list.
 */
#include "forms/objects/VFormGrid.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>

#include "forms/objects/FormGridViews.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/VChainList.h"
#include "toolbox/core/VObject.h"
#include "toolbox/core/VStream.h"
#include "ui/VFrame.h"

namespace {

// A length byte of 40 is cut to kFormRecordNameMax, so the copy fits the array; the bytes after
// the name stay zero.
void CopyName(std::array<uint8_t, 32>& out, ConstStr255Param name) {
    out.fill(0);
    if (!name) return;
    const uint8_t length = std::min<uint8_t>(name[0], kFormRecordNameMax);
    out[0] = length;
    std::memcpy(out.data() + 1, name + 1, length);
}

// Reads a full block from the caller's pointer, so a variable that isn't null must point at a
// whole pointer record.
void CopyVariable(std::array<uint8_t, kPointerBlockSize>& out, const uint8_t* variable) {
    out.fill(0);
    if (variable) std::memcpy(out.data(), variable, out.size());
}

} // namespace

VFormGrid::VFormGrid(VFormContext* context, FormRecordHandle record, int32_t page)
    : VFormFrame(context, record, page) {
    // This runs during construction, so virtual calls the maker makes on the object reach this
    // class's versions, not a subclass's.
    BuildView();
}

void VFormGrid::BuildView() {
    if (fBuilt) return;
    IFormGridViews& maker = FormGridViews();
    fContentFrame = maker.MakeView(*this);
    // Without a view fBuilt stays 0 and fViewMaker stays null, which the refresh and scroll
    // methods test.
    if (!fContentFrame) return;
    fBuilt = 1;
    fViewMaker = &maker;
    if (const ListBoxRecord* list = GetListBoxRecord()) {
        LoadStoredState(HandleFromRef(list->storedState));
        // The name is read only as far as its field holds.
        uint8_t name[kFormRecordNameSize] = {};
        std::memcpy(name, list->variableName, sizeof name);
        name[0] = std::min<uint8_t>(name[0], kFormRecordNameSize - 1);
        maker.BindSelectionVariable(fContentFrame, name, list->variableScope);
    }
    maker.SettleVariableNames(fContentFrame);
    maker.MakeColumnScriptRefs(*this, fContentFrame);
}

void VFormGrid::LoadStoredState(Handle settings) {
    // The record's number is taken only when it names a live handle.
    if (!settings || !IsLiveHandle(settings)) return;
    VHandleStream stream(&settings);
    if (stream.OpenReading() != 0) return;
    // A stream that fails part way keeps the columns read before it; the record stays as it is.
    fContentFrame->LoadFromStream(&stream, 0);
    stream.CloseReading();
}

bool VFormGrid::RefreshDynamicContent(bool) {
    if (!fContentFrame || !fViewMaker) return false;
    const bool changed = fViewMaker->RefreshView(fContentFrame, fPendingOperations);
    if (changed) InvalidateIfVisible(false);
    return changed;
}

void VFormGrid::QueueScroll(int32_t row, bool toTop, const VFormObjectRef* reference) {
    // Without a view the request is dropped, not kept for later.
    if (fContentFrame && fViewMaker)
        fViewMaker->QueueScroll(*this, fPendingOperations, row, toTop, reference);
}

int32_t VFormGrid::CountQueuedOperations() const {
    return fPendingOperations ? fPendingOperations->GetCount() : 0;
}

VFormGrid::~VFormGrid() {
    if (ListBoxRecord* list = GetListBoxRecord()) {
        const uint32_t state = list->storedState;
        list->storedState = 0;
        // The memory manager refuses a number that names no live handle.
        if (Handle settings = HandleFromRef(state)) DisposeHandle(settings);
    }
    if (fPendingOperations && fViewMaker) fViewMaker->DeleteOperations(fPendingOperations);
    // The record lives in a handle block that may move while other code runs, so its pointer is
    // fetched again instead of kept from above.
    if (ListBoxRecord* list = GetListBoxRecord()) {
        const uint32_t scrap = list->dragDrop;
        list->dragDrop = 0;
        delete FromRef32As<VObject>(scrap);
    }
    VFrame* view = fContentFrame;
    // The base destructor deletes whatever this field still holds, so it must be null by then or
    // the view would be freed twice.
    fContentFrame = nullptr;
    // The view goes back to the implementation that made it, whatever is installed now.
    if (view && fViewMaker) fViewMaker->DeleteView(*this, view);
}

bool VFormGrid::TrackRowDrag(VClic&, int32_t* dropRow, bool* moves) {
    if (dropRow) *dropRow = 0;
    if (moves) *moves = false;
    return false;
}

void VFormGrid::InsertColumn(int32_t position, ConstStr255Param columnName,
                             ConstStr255Param headerName, const uint8_t* columnVariable,
                             uint8_t columnScope, const uint8_t* headerVariable,
                             uint8_t headerScope, const VFormObjectRef* reference) {
    if (!MatchesRef(reference)) return;
    const int32_t count = int32_t(fColumns.size());
    // With 3 columns the range is 1 to 4: position 0 inserts before the first column and 9
    // appends.
    const int32_t at = std::clamp(position, int32_t(1), count + 1);
    Column column;
    CopyName(column.name, columnName);
    CopyName(column.headerName, headerName);
    CopyVariable(column.variable, columnVariable);
    CopyVariable(column.headerVariable, headerVariable);
    column.variableScope = columnScope;
    column.headerScope = headerScope;
    fColumns.insert(fColumns.begin() + (at - 1), column);
}

void VFormGrid::RemoveColumns(int32_t first, int32_t count, const VFormObjectRef* reference) {
    if (!MatchesRef(reference)) return;
    const int32_t size = int32_t(fColumns.size());
    if (first < 1 || first > size || count <= 0) return;
    // With 5 columns, first 4 and count 10 remove min(10, 5 - 4 + 1) = 2 columns. Comparing counts
    // this way avoids first + count, which could overflow.
    const int32_t removed = std::min(count, size - first + 1);
    fColumns.erase(fColumns.begin() + (first - 1), fColumns.begin() + (first - 1 + removed));
}

int32_t VFormGrid::GetColumnCount(const VFormObjectRef* reference) {
    return MatchesRef(reference) ? int32_t(fColumns.size()) : 0;
}

// Either output may be null. Selector 2 reads the second pair, fCells[1].
void VFormGrid::GetCellPair(int16_t selector, int32_t* column, int32_t* row) const {
    const bool known = selector == 1 || selector == 2;
    if (column) *column = known ? fCells[selector - 1][0] : 0;
    if (row) *row = known ? fCells[selector - 1][1] : 0;
}

void VFormGrid::SetCellPair(int16_t selector, int32_t column, int32_t row) {
    if (selector != 1 && selector != 2) return;
    fCells[selector - 1][0] = column;
    fCells[selector - 1][1] = row;
}
