// Choice lists of form objects: the hierarchical lists stored as 'List' resources of the
// structure and named by number in an object. Membership of a typed value (a text, a real, a
// date or a time; a label "low..high" is a range), the arrays of array objects filled from their
// stored item list or their choice list when the form's objects take their values, the list of
// a hierarchical-list object, and the call through which a plug-in area object receives an
// event.
//
// The lists themselves live in the dialogs layer above, which installs IFormChoiceLists
// (ChoiceListStore.h); without it no list exists, none can be read and no value is in one.
#pragma once

#include <kzmac/Events.h>
#include <kzmac/MacTypes.h>

#include <cstdint>
#include <functional>

#include "forms/execution/ChoiceListStore.h"
#include "shell/windows/FormRecords.h"
#include "toolbox/core/ValueCell.h"

struct HListRecord;
class VFormContext;

// No choice list.
constexpr int16_t kNoChoiceList = -1;
// A label's range separator and the most characters of each side.
constexpr int32_t kChoiceRangeSideMax = 31;

// Whether a value is in list number `list`: the list is read into a temporary list, its labels
// walked with the test, the list disposed. False for list -1 and a list that cannot be read
// (*readable then false).
bool IsValueInChoiceList(const ChoiceLabelTest& test, int16_t list, bool* readable = nullptr);
// Equal to a label in the language's order.
bool IsTextInChoiceList(ConstStr255Param text, int16_t list, bool* readable = nullptr);
// Within a range label "low..high" (bounds included), or equal to the label read as a real
// (within the language's real tolerance), a date or a time.
bool IsRealInChoiceList(double value, int16_t list);
bool IsDateInChoiceList(const CellDate& date, int16_t list);
bool IsTimeInChoiceList(int32_t seconds, int16_t list);

// A label split at its first "..": true with both sides (each cut to 31 characters).
bool SplitChoiceRange(ConstStr255Param label, Str255 low, Str255 high);

// The keep-existing condition of the running process: the first of its load flags set and the
// second clear keep the values that object variables already hold.
bool KeepsExistingValues();
void SetLoadFlags(bool first, bool second);

// The object's choice list number (its extended properties; -1 without one).
int16_t GetObjectChoiceList(FormRecordHandle record);
// Fills the array of an object of kind 5, 6, 16, 21, 25 or 26 from its stored item list, and of
// kind 5, 6, 21, 25 or 26 from its choice list, keeping the current element where it can; a
// value kept by the keep-existing condition stays.
void FillArrayFromObjectList(FormRecordHandle record);
// Gives an object with a choice list its hierarchical list (the one it keeps, or a new one read
// from the resource) and its variable the list's reference.
void AttachChoiceListToObject(FormRecordHandle record);
// The live list the object's variable references, attached to the object as its owner; null
// when the value names no live list or the list belongs to another object.
HListRecord* GetHierListOfObject(FormRecordHandle record);

// The area event record the area calls pass to the plug-in host.
EventRecord& CurrentAreaEvent();
// The item selection step a mouse wheel runs on a drop-down list (display kind 26) bound to an
// array: the set-up answers the array's element count (0 when the variable holds no array of
// the six kinds); the step moves the current element forward by a delta of 0 or more, to the
// last element at most, and the reverse step back by a negative delta, to the first at least.
// Each answers whether the current element moved (the variable then holds the new one).
int32_t DropDownStepSetup(FormRecordHandle record);
bool DropDownStep(FormRecordHandle record, int32_t delta, int32_t count);
bool DropDownStepReverse(FormRecordHandle record, int32_t delta);

// The kind of area call that passes the event of CurrentAreaEvent as it is.
constexpr int16_t kAreaCallEvent = 1;
// Calls the plug-in area with the event of CurrentAreaEvent (kind 0 init, 2 deinit, 3 cursor,
// 1 the event as it is), the area being the process's current area object for the time of the
// call; redraws the context once when the area asked for a redraw meanwhile. True when it
// redrew.
bool CallPluginAreaForObject(VFormContext* context, FormRecordHandle area, int16_t kind);
// What an area calls to have its form redrawn after the call.
void RequestAreaRedraw();
