// What the commands on the running form ask of the form engine above them (forms/execution):
// the form context a method runs in, the state of its data entry, its form header, its current
// object, entry object and list row, its timer, its pending focus and scroll requests, and the
// operations of its objects. Form contexts and objects are opaque here; the installed answers
// check each context against the live ones before they use it.
//
// The form engine installs its answers when it starts; until then there is no running form:
// the context is null, every query answers nothing (0, the empty text, an empty pointer) and
// every request is dropped.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "language/TokenFormat.h"
#include "shell/windows/FormRecords.h"
#include "toolbox/core/VPointer.h"

// The modes of a pending scroll request: to the current row (position -1), to the position when
// it is out of view, to the position whatever is shown.
constexpr int16_t kScrollToCurrent = 1;
constexpr int16_t kScrollToPosition = 2;
constexpr int16_t kScrollForced = 3;

class IRunningForms {
public:
    // The given form context when it is live; else the form context of the running method;
    // else the process's current form context; null for none.
    virtual void* RunningContext(void* methodFormContext);
    // Whether the context is a data-entry form being entered (a record form of a table, not a
    // built-in dialog, whose entry has not ended).
    virtual bool IsDataEntry(void* formContext);
    // Marks the whole entry refused, or with a field only that field (table and field number).
    virtual void RefuseEntry(void* formContext);
    virtual void RefuseField(void* formContext, int16_t table, int16_t field);
    // The context's form header record (null without a loaded form), and the advance of its
    // layout stamp after the header's size settings changed.
    virtual FormRecordHandle FormHeader(void* formContext);
    virtual void MarkLayoutChanged(void* formContext);
    // The data source of the object whose method runs in the context; false (the block left
    // as it is) without one.
    virtual bool DescribeCurrentObject(void* formContext, PointerBlock* out);
    // Stores the timer period (ticks) and restarts the timer from the current tick count.
    virtual void StartTimer(void* formContext, int32_t ticks);
    // The whole text of the current entry object: a new handle (*copied set) from its text
    // engine, or the system text control's own handle (*copied clear); null without one.
    virtual Handle EntryText(void* formContext, bool* copied);
    // The object shows or hides its scroll bars (an object of ApplyToMatchingFormObjects).
    virtual void ShowScrollBars(void* object, bool horizontal, bool vertical);
    // Stores the context's pending focus request on the designated objects (by data source when
    // given, else by name), with the value when withValue.
    virtual void RequestFocus(void* formContext, const MethodToken* dataSource,
                              ConstStr255Param name, bool withValue, int32_t value);
    // The current row index of a list form context (0-based); -1 when the context is no list.
    virtual int32_t ListRowIndex(void* formContext);
    // Runs the spell checker on the current entry object's text frame, when there is one.
    virtual void SpellCheckEntry(void* formContext);
    // A pending scroll request for a list form context whose records the designation names;
    // false when the context is no such list (the objects then receive the request).
    virtual bool RequestListScroll(void* formContext, const MethodToken* dataSource,
                                   ConstStr255Param name, int32_t position, int16_t mode);
    // The scroll request for one object: a subform passes it to its list, an array scrolls.
    virtual void ScrollObject(void* object, int32_t position, int16_t mode);
    // Selects the spell-checking language; whether it could be selected.
    virtual bool SelectSpellCheckLanguage(int32_t languageId);

protected:
    ~IRunningForms() = default;
};

// Null puts the defaults back; what is installed must outlive its installation.
void SetRunningForms(IRunningForms* forms);
IRunningForms& RunningForms();
