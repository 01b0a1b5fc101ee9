/*
 * Finds which parts of a list box a form object reference means, and supplies the pointer records
 * that this comparison and the column scripts rely on. VGridItemIterator hands out one match per
 * call of Next: the list box itself, then columns, then headers, keeping its place in flags and a
 * shared index between calls. The script reference picks the header's or the column's pointer by
 * event, and the queued operations carry out a stored request on a view later.
 */
#include "grid/VGridItems.h"

#include <kzmac/MacTypes.h>

#include <algorithm>
#include <cstring>

#include "KzPluginTypes.h"
#include "forms/objects/VFormGrid.h"
#include "forms/objects/VFormObjectRef.h"
#include "grid/VFormGridView.h"
#include "grid/VGridColumn.h"
#include "grid/VGridData.h"
#include "grid/VGridHeader.h"
#include "shell/helpers/TextComparison.h"
#include "toolbox/core/VPointer.h"
#include "toolbox/core/VString.h"
#include "toolbox/core/VUniString.h"

// ---- the pointer records of a column and its header ----

bool VFormGridView::GetColumnPointer(int32_t column, PointerBlock& out) {
    VGridColumn* record = GetColumn(column);
    VGridData* source = record ? record->GetDataSource() : nullptr;
    if (!source) return false;
    // Filled in a copy that starts from the caller's record, so a failure leaves out untouched.
    PointerBlock filled = out;
    if (!source->GetPointerRecord(filled)) return false;
    out = filled;
    return true;
}

bool VFormGridView::GetHeaderPointer(int32_t column, PointerBlock& out) {
    const VGridHeader* header = GetHeader(column);
    if (!header) return false;
    PointerBlock record{};
    record.fClass = kPointerClassVariable;
    record.fScope = uint8_t(header->scope);
    // Copies as many bytes as the record's name field holds, so variableReference must never be
    // shorter than that field.
    std::memcpy(record.uValue.fVariable.fName, header->variableReference,
                sizeof record.uValue.fVariable.fName);
    record.uValue.fVariable.fIndice = -1;
    out = record;
    return true;
}

// ---- VGridItemIterator ----

VGridItemIterator::VGridItemIterator(VFormGrid* formObject, const VFormObjectRef* reference)
    : formObject(formObject), reference(reference) {}

VFormGridView* VGridItemIterator::View() const {
    return dynamic_cast<VFormGridView*>(formObject->GetContentFrame());
}

// Both names are compared as Pascal strings in the Mac character set, the column's or header's cut
// to kFormRecordNameMax bytes.
bool VGridItemIterator::NameMatches(const VString& name) const {
    uint8_t own[kFormRecordNameSize] = {};
    name.ToPString(own, kFormRecordNameMax, kCharSetMac);
    uint8_t wanted[kFormRecordNameSize] = {};
    reference->GetName(wanted);
    return CompareNameStrings(own, wanted) == kCompareEqual;
}

bool VGridItemIterator::Matches(VFormGridView& view, int32_t c, bool headers) const {
    // A reference with a name is decided by the name alone; the pointer is compared only when
    // there is none.
    if (reference->HasName()) {
        VStr<63> name;
        if (headers)
            view.GetHeaderName(c, name);
        else
            view.GetColumnName(c, name);
        return NameMatches(name);
    }
    const VKzPointer* pointer = reference->GetPointer();
    if (!pointer) return false;
    PointerBlock own{};
    const bool found = headers ? view.GetHeaderPointer(c, own) : view.GetColumnPointer(c, own);
    return found && EqualPointerRecords(own, pointer->GetBlock());
}

// Goes on from the column after the last match. With 3 columns and a match in 2, index stays 2 and
// the next call begins at 3. Once the last column has been tested, matched or not, the flag for
// this pass is cleared and index returns to 0. With no columns the pass ends at once.
int32_t VGridItemIterator::Search(VFormGridView& view, bool headers) {
    const int32_t count = view.GetColumnCount();
    bool matched = false;
    while (index < count && !matched)
        matched = Matches(view, ++index, headers);
    const int32_t found = matched ? index : 0;
    if (index >= count) {
        if (headers)
            testHeaders = 0;
        else
            testColumns = 0;
        // After a match in the last column the headers are still searched from the first.
        index = 0;
    }
    if (!matched) index = 0;
    return found;
}

// Call it until it answers false; one reference can match several items. A pass without a match
// falls through to the next within the same call. Without a content view the column and header
// passes are switched off, but the list box can still match. Both outputs are optional.
bool VGridItemIterator::Next(uint8_t* kind, int32_t* column) {
    uint8_t foundKind = kGridItemNone;
    int32_t foundColumn = 0;
    VFormGridView* view = reference && formObject ? View() : nullptr;
    if (reference && formObject) {
        if (testListBox) {
            // Cleared before the test, so the list box is tried once whatever the result.
            testListBox = 0;
            if (formObject->MatchesRef(reference)) foundKind = kGridItemListBox;
        }
        if (foundKind == kGridItemNone && testColumns) {
            if (view) foundColumn = Search(*view, false);
            if (!view) testColumns = 0;
            if (foundColumn) foundKind = kGridItemColumn;
        }
        if (foundKind == kGridItemNone && testHeaders) {
            if (view) foundColumn = Search(*view, true);
            if (!view) testHeaders = 0;
            if (foundColumn) foundKind = kGridItemHeader;
        }
    }
    if (kind) *kind = foundKind;
    if (column) *column = foundColumn;
    return foundKind != kGridItemNone;
}

// ---- VGridColumnScriptRef ----

VGridColumnScriptRef::VGridColumnScriptRef(ConstStr255Param name, int16_t methodId,
                                           uint32_t maskWord0, uint32_t maskWord1,
                                           VKzPointer* columnPointer, VKzPointer* headerPointer)
    : VSubObjectScriptRef(name, methodId, maskWord0, maskWord1, columnPointer),
      fHeaderPointer(headerPointer) {}

// The header pointer is owned here, while the column pointer was handed to the base class.
VGridColumnScriptRef::~VGridColumnScriptRef() {
    VKzPointer* header = fHeaderPointer;
    fHeaderPointer = nullptr;
    delete header;
}

void VGridColumnScriptRef::GetPointer(PointerBlock* out, int32_t event) {
    // These two events concern the header, so the script gets the header variable's pointer; other
    // events get the column's from the base class.
    if (event == kGridEventHeaderClick || event == kGridEventSorted)
        CopyPointerRecord(fHeaderPointer, out);
    else
        VSubObjectScriptRef::GetPointer(out, event);
}

// ---- the queued operations ----

bool VGridAsyncOperation::Execute(VFormGridView*) {
    return false;
}

bool VGridAsyncOpScrollList::Execute(VFormGridView* view) {
    if (!view) return false;
    // The flag is popped before the row, and whoever queues the operation must match that order.
    // Two separate statements fix it; as arguments of one call, the two pops could run in either
    // order.
    const bool toTop = Pop() != 0;
    const int32_t row = Pop();
    // The pane is the one current when the operation runs, not when it was queued.
    view->ScrollRowIntoView(view->GetCurrentPane(), row, toTop, false);
    return true;
}
