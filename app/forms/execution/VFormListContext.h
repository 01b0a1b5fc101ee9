// List contexts: a form context that shows the records of a selection (or the sub-records of a
// subtable) as rows. The record form works with the list through the operations below: its
// current row, its selection, whether rows may be entered, and the row operations its standard
// actions run.
//
// This is the least list context the record form needs until list forms and subforms come: it
// keeps the row state in the fields below and its row operations do nothing on their own (a
// derived list gives them their work). What each operation does now is said at it.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "forms/execution/VFormContext.h"

// The option bit that allows entering rows (adding, editing and deleting them); a user outside
// the entry groups of the list's table gets a list without it.
constexpr uint8_t kListRowsEnterable = 0x10;
// No current row.
constexpr int32_t kNoCurrentRow = -1;

class VFormListContext : public virtual VFormContext {
public:
    // A list context on the table inside the parent (a root list without one).
    VFormListContext(Handle table, VFormContext* parent);
    ~VFormListContext() override;
    VFormListContext(const VFormListContext&) = delete;
    VFormListContext& operator=(const VFormListContext&) = delete;

    // Whether the option bit kListRowsEnterable is set.
    bool RowsMayBeEntered() const { return (listOptions & kListRowsEnterable) != 0; }
    bool HasSelection() const { return selectedCount > 0; }

    // The row operations; the caller has asked for any confirmation (deleting the selection).
    // Now: GoToRow makes the row current; the others do nothing.
    virtual void GoToRow(int32_t row);
    virtual void OpenRowInDetailForm(bool enterable, int16_t page);
    virtual void AddRecordThroughDetailForm(int16_t page);
    virtual void AddRecordInList();
    virtual void DeleteSelectedRecords();

    // The list's state: its options, its current row (kNoCurrentRow for none), how many rows
    // are selected, whether rows are entered in the list itself, and the no-validation state
    // in which the list neither accepts nor cancels.
    uint8_t listOptions = kListRowsEnterable;
    int32_t currentRow = kNoCurrentRow;
    int32_t selectedCount = 0;
    uint8_t enterableInPlace = 0;
    uint8_t noValidation = 0;
    // The scroll a method asked for, carried out by the list's event handling: the row (-1 the
    // current one) and the mode (commands/RunningForms.h; 0: none pending).
    int32_t pendingScrollPosition = -1;
    int16_t pendingScrollMode = 0;
    // The list's own field (a subform's subtable field in its parent's table), 0 and 0 for
    // none: the object commands' enterable setting on it sets enterableInPlace instead.
    int16_t ownTable = 0;
    int16_t ownField = 0;
};
