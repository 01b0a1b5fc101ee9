// What the text selection, page and drag commands ask of the record form a method runs in,
// which is built above them (forms/execution): the focused object's selection, the selection,
// page and focus object the form engine applies once the method returns, the drag information
// of the last drop on the form, the form object records that are live, and the numbers a list
// box keeps. The form context is the one the running method's context names; only a record form
// context (a data-entry context) takes these requests.
//
// The form engine installs its answers when it starts; until then, and for a pointer that is no
// live record form context, there is no data-entry context: nothing changes, no object is live
// and every query answers false.
#pragma once

#include <cstdint>

#include "language/TokenFormat.h"
#include "shell/processes/DragDropState.h"
#include "shell/windows/FormRecords.h"

// The pages of a record form: the one shown, the one asked for (-1 when none) and the form's
// page count (from its header).
struct FormPages {
    int16_t current = 0;
    int16_t pending = -1;
    int16_t count = 0;
};

// A cell position a list box keeps: a column and a row number.
struct ListBoxCell {
    int32_t column = 0;
    int32_t row = 0;
};
// The two cell pairs of a list box.
constexpr int16_t kListBoxFirstCells = 1;
constexpr int16_t kListBoxSecondCells = 2;

class ITextSelectionForms {
public:
    // Whether the pointer is a live form context with a data-entry context.
    virtual bool HasEntryContext(void* formContext);
    // The selection of the focused object, as 0-based character positions: that of the text view
    // of the system control behind it, else that of its text engine. False when no object has
    // the focus or it has neither.
    virtual bool FocusedSelection(void* formContext, int32_t* start, int32_t* end);
    // The selection the form engine gives the focused object next (0-based, -1 for none).
    virtual void SetPendingSelection(void* formContext, int16_t start, int16_t end);
    // The objects the token (a field or variable token) designates take the focus next.
    virtual void SetNextFocusObject(void* formContext, const MethodToken& dataSource);
    virtual bool GetPages(void* formContext, FormPages* out);
    // The page the form engine shows next.
    virtual void SetPendingPage(void* formContext, int16_t page);
    // The drag information of the last drop on the form; false when none was recorded.
    virtual bool EntryDragInfo(void* formContext, DragDropState* out);
    // The object record a reference names when it is the record of an object of a live form,
    // with that form's table number in *formTable; null otherwise (the form may have closed).
    virtual FormRecordHandle LiveObjectRecord(uint32_t record, int16_t* formTable);
    // The drop number a live list box record's list box keeps; false for any other record.
    virtual bool ListBoxDropNumber(FormRecordHandle record, int32_t* out);
    // The cell pair (kListBoxFirstCells or kListBoxSecondCells) of a list box the form object
    // walk handed out (language/FormObjectsByName.h).
    virtual ListBoxCell GetListBoxCellPair(void* listBox, int16_t selector);

protected:
    ~ITextSelectionForms() = default;
};

// Null puts the defaults back; what is installed must outlive its installation.
void SetTextSelectionForms(ITextSelectionForms* forms);
ITextSelectionForms& TextSelectionForms();
