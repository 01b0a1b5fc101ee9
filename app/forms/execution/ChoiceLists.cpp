/*
 * Connects form objects to their choice lists: it tests typed values against list labels, fills
 * bound arrays, steps their current element, and hands out hierarchical lists by reference.
 * Membership tests and array filling load a list into a temporary one that is disposed before they
 * return, while attaching keeps a list with the object for reuse. Results reach the bound variable
 * through one storing helper, and the process's two load flags decide whether a value already
 * there is left alone. The last part calls plug-in areas and carries out the redraws they request
 * through a flag in the process record.
 */
#include "forms/execution/ChoiceLists.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/StoredFields.h>

#include <algorithm>
#include <cstring>

#include "forms/execution/ArrayValues.h"
#include "forms/execution/FormEventShared.h"
#include "forms/execution/VFormContext.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/VFormObject.h"
#include "language/CompiledMode.h"
#include "language/LanguageArrays.h"
#include "language/NumberTexts.h"
#include "language/ValueCells.h"
#include "language/ValueConversions.h"
#include "language/VariableTables.h"
#include "shell/globals/ShellServices.h"
#include "shell/helpers/TextComparison.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/windows/PluginWindows.h"
#include "toolbox/core/Ref32.h"

namespace {

using K = ValueKind;

// The attached list of the extended properties: a big-endian 16-bit number at its start.
constexpr int32_t kExtrasChoiceList = 0;
// The stored item list may begin with this tag before its count.
constexpr uint32_t kItemListTag = 0x53545223; // 'STR#'
// The display kinds that take part.
constexpr uint8_t kPopUpKind = 5;
constexpr uint8_t kScrollableListKind = 6;
constexpr uint8_t kTabControlKind = 16;
constexpr uint8_t kEntryDropDownKind = 21;
constexpr uint8_t kComboBoxKind = 25;
constexpr uint8_t kDropDownKind = 26;

int16_t ScopeOf(const ActiveObjectRecord& active) {
    return active.interprocess ? kVariableScopeInterprocess : kVariableScopeProcess;
}

// The length is capped before the copy, so a bad length byte cannot make it read past the longest
// record name.
void NameOf(const ActiveObjectRecord& active, Str255 name) {
    name[0] = std::min<uint8_t>(active.variableName[0], kFormRecordNameMax);
    std::memcpy(name + 1, active.variableName + 1, name[0]);
}

// Writes the whole variable; the cell stays the caller's.
void StoreObjectVariable(FormRecordHandle record, const ValueCell& cell) {
    const ActiveObjectRecord* active = ActiveObjectRecordOf(record);
    Str255 name;
    NameOf(*active, name);
    // An object with a runtime counterpart takes the value through it; otherwise the variable is
    // assigned by name in the scope the record gives.
    auto* object = FromRef32As<VFormObject>((*record)->runtimeObject);
    if (object) {
        object->SetValue(cell, false);
        return;
    }
    (void)AssignVariableInScope(nullptr, ScopeOf(*active), name, &cell, false, true);
}

bool IsEmptyValue(const ValueCell& cell) {
    return cell.fType == K::kUndefined;
}

// Copies a label side into out, cut to 31 characters.
void CopySide(const uint8_t* from, int32_t n, Str255 out) {
    n = std::clamp<int32_t>(n, 0, kChoiceRangeSideMax);
    out[0] = uint8_t(n);
    if (n > 0) std::memcpy(out + 1, from, size_t(n));
}

// Starts from 0, which stays the answer when the conversion writes nothing. The date and time
// helpers below work the same way.
double RealOf(ConstStr255Param text) {
    double value = 0;
    TextToReal(text, &value);
    return value;
}

DateRecord DateOf(ConstStr255Param text) {
    DateRecord date{0, 0, 0};
    TextToDate(text, &date);
    return date;
}

int32_t TimeOf(ConstStr255Param text) {
    int32_t seconds = 0;
    TextToTime(text, &seconds);
    return seconds;
}

// The items of a stored item list: its count and the length-byte strings after it, read no
// further than the handle holds.
bool ItemListTexts(Handle list, ValueCell& array) {
    // The array is made before the list is looked at, so a missing or too short list still
    // succeeds and gives an array with no elements.
    if (!InitEmptyTextArray(array)) return false;
    if (!list || !*list) return true;
    const auto* bytes = reinterpret_cast<const uint8_t*>(*list);
    const int32_t size = int32_t(GetHandleSize(list));
    int32_t at = 0;
    if (size >= 4 && LoadU32BE(bytes) == kItemListTag) at = 4;
    if (size < at + 2) return true;
    // The count is signed: a negative one gives no items.
    const int32_t count = LoadS16BE(bytes + at);
    at += 2;
    for (int32_t i = 0; i < count && at < size; ++i) {
        Str255 item;
        // An item running past the end is cut to the bytes present. In a 10-byte list, an item at
        // offset 6 claiming 8 characters gets 10 - 6 - 1 = 3.
        const int32_t n = std::min<int32_t>(bytes[at], size - at - 1);
        item[0] = uint8_t(n);
        std::memcpy(item + 1, bytes + at + 1, size_t(n));
        // Advances by the stated length, not the cut one: the item above moves the offset to 15,
        // past the end, and the loop stops. This must come before the append, while bytes still
        // points at the list.
        at += 1 + bytes[at];
        if (!AppendTextArrayElement(array, item)) return false;
        // The append may have moved the list's handle.
        bytes = reinterpret_cast<const uint8_t*>(*list);
    }
    return true;
}

void SetCurrent(ValueCell& array, int32_t element) {
    // The current element is a 16-bit field, so larger positions are clamped rather than wrapped.
    array.uValue.fArray.fCurrent = int16_t(std::clamp<int32_t>(element, 0, INT16_MAX));
}

} // namespace

// The readable flag separates "not in the list" from "the list could not be read", both of which
// answer false. It is cleared first so that the early returns leave it right.
bool IsValueInChoiceList(const ChoiceLabelTest& test, int16_t list, bool* readable) {
    if (readable) *readable = false;
    if (list == kNoChoiceList) return false;
    IFormChoiceLists& lists = FormChoiceLists();
    HListRecord* temporary = lists.NewList();
    if (!temporary) return false;
    const OSErr err = lists.LoadList(list, temporary);
    // A list read in part is walked over what was read.
    const bool read = err == noErr || lists.CountTopLevelItems(temporary) > 0;
    if (readable) *readable = read;
    const bool found = read && lists.WalkItems(temporary, test);
    // Reached on failed loads as well, so the temporary list does not leak.
    lists.DisposeList(temporary);
    return found;
}

// Positions count from 1, after the length byte. In "10..20" the dots are found at i = 3: low gets
// 3 - 1 = 2 characters, "10", and high gets 6 - 3 - 1 = 2, "20". In "1...5" the first pair wins,
// giving "1" and ".5". Without a separator both sides come back empty.
bool SplitChoiceRange(ConstStr255Param label, Str255 low, Str255 high) {
    low[0] = high[0] = 0;
    for (int32_t i = 1; i + 1 <= label[0]; ++i) {
        if (label[i] != '.' || label[i + 1] != '.') continue;
        CopySide(label + 1, i - 1, low);
        CopySide(label + i + 2, label[0] - i - 1, high);
        return true;
    }
    return false;
}

bool IsTextInChoiceList(ConstStr255Param text, int16_t list, bool* readable) {
    return IsValueInChoiceList(
        [text](ConstStr255Param label) {
            return CompareTextsWithSortOrder(label + 1, text + 1, label[0], text[0],
                                             kCompareModeLanguage) == kCompareEqual;
        },
        list, readable);
}

bool IsRealInChoiceList(double value, int16_t list) {
    return IsValueInChoiceList(
        [value](ConstStr255Param label) {
            // A reversed range such as "20..10" matches nothing, since the value would have to be
            // at least 20 and at most 10.
            Str255 low, high;
            if (SplitChoiceRange(label, low, high))
                return RealOf(low) <= value && value <= RealOf(high);
            const double item = RealOf(label);
            return RealsAreEqual(&item, &value);
        },
        list);
}

bool IsDateInChoiceList(const CellDate& date, int16_t list) {
    const DateRecord value{date.fDay, date.fMonth, date.fYear};
    return IsValueInChoiceList(
        [value](ConstStr255Param label) {
            Str255 low, high;
            if (SplitChoiceRange(label, low, high))
                return DateOnOrAfter(value, DateOf(low)) && DateOnOrBefore(value, DateOf(high));
            return DatesEqual(value, DateOf(label));
        },
        list);
}

// Times are compared as whole seconds, so unlike reals they need no tolerance.
bool IsTimeInChoiceList(int32_t seconds, int16_t list) {
    return IsValueInChoiceList(
        [seconds](ConstStr255Param label) {
            Str255 low, high;
            if (SplitChoiceRange(label, low, high))
                return TimeOf(low) <= seconds && seconds <= TimeOf(high);
            return TimeOf(label) == seconds;
        },
        list);
}

// Without a current process nothing is kept and fills overwrite freely.
bool KeepsExistingValues() {
    const taskuser* process = gCurrentProcessRecord;
    return process && process->formFlags[0] != 0 && process->formFlags[1] == 0;
}

void SetLoadFlags(bool first, bool second) {
    if (taskuser* process = gCurrentProcessRecord) {
        process->formFlags[0] = first ? 1 : 0;
        process->formFlags[1] = second ? 1 : 0;
    }
}

int16_t GetObjectChoiceList(FormRecordHandle record) {
    const ActiveObjectRecord* active = ActiveObjectRecordOf(record);
    if (!active) return kNoChoiceList;
    Handle extras = static_cast<Handle>(FromRef32(active->extendedProperties));
    // The properties may be shorter than the number they should start with; such a handle counts
    // as having no list.
    if (!extras || !*extras || GetHandleSize(extras) < kExtrasChoiceList + 2) return kNoChoiceList;
    const int16_t list = LoadS16BE(reinterpret_cast<const uint8_t*>(*extras) + kExtrasChoiceList);
    // A stored 0 also means no list, so callers have just kNoChoiceList to test for.
    return list == 0 ? kNoChoiceList : list;
}

namespace {

// One filling of the object's array, from its stored item list or from its choice list.
void FillArrayOnce(FormRecordHandle record, bool fromItems) {
    // The record must have active object data: FillArrayFromObjectList checks this before calling.
    // The new array is built completely in a local cell and stored at the end, so a failure on the
    // way leaves the variable as it was.
    const ActiveObjectRecord* active = ActiveObjectRecordOf(record);
    const uint8_t kind = active->displayKind;
    Handle items = static_cast<Handle>(FromRef32(active->valueList));
    const int16_t list = GetObjectChoiceList(record);
    ValueCell current;
    (void)ReadObjectBoundVariable(record, &current);
    if (!IsEmptyValue(current) && KeepsExistingValues()) return;
    // In compiled mode a variable holding some other type is not turned into a text array; just an
    // empty one or an existing text array is filled.
    if (IsCompiledMode() && !IsEmptyValue(current) && current.fType != K::kArrayText) return;
    // The position to carry over to the new array; a variable that held no text array starts at
    // element 1.
    const int32_t kept = current.fType == K::kArrayText ? current.uValue.fArray.fCurrent : 1;

    ValueCell array{};
    array.fType = K::kUndefined;
    if (fromItems) {
        if (!ItemListTexts(items, array)) {
            DisposeValue(array);
            return;
        }
        // A position beyond the new array is not carried over here, whereas the choice list branch
        // below moves it to the last element.
        if (kept <= array.uValue.fArray.fNbElements) SetCurrent(array, kept);
    } else {
        IFormChoiceLists& lists = FormChoiceLists();
        HListRecord* temporary = lists.NewList();
        if (!temporary) return;
        const OSErr err = lists.LoadList(list, temporary);
        const int32_t count = lists.CountTopLevelItems(temporary);
        // A missing list leaves the array as it was.
        if (err != noErr && count == 0) {
            lists.DisposeList(temporary);
            return;
        }
        bool made = InitEmptyTextArray(array);
        for (int32_t i = 1; made && i <= count; ++i) {
            Str255 text;
            if (lists.GetTopLevelItemText(temporary, i, text))
                made = AppendTextArrayElement(array, text);
        }
        // Disposed before the result is tested, so success and failure both free it.
        lists.DisposeList(temporary);
        if (!made) {
            DisposeValue(array);
            return;
        }
        int32_t element = kept;
        // These two kinds do not stay on element 0, no selection; the other kinds keep it.
        if (element == 0 && (kind == kEntryDropDownKind || kind == kDropDownKind)) element = 1;
        const int32_t elements = array.uValue.fArray.fNbElements;
        // A kept position 5 with 3 new elements becomes 3, and an empty list gives 0.
        SetCurrent(array, std::min(element, elements));
    }
    StoreObjectVariable(record, array);
    DisposeValue(array);
}

} // namespace

void FillArrayFromObjectList(FormRecordHandle record) {
    const ActiveObjectRecord* active = ActiveObjectRecordOf(record);
    if (!active) return;
    const uint8_t kind = active->displayKind;
    const bool listKind = kind == kPopUpKind || kind == kScrollableListKind ||
                          kind == kEntryDropDownKind || kind == kComboBoxKind ||
                          kind == kDropDownKind;
    // The stored items go first and the choice list second. With both present, the second fill
    // replaces the first one's array but takes over its current element. Under the keep-existing
    // condition the second fill finds a value and leaves it.
    if (active->valueList != 0 && (listKind || kind == kTabControlKind))
        FillArrayOnce(record, true);
    if (listKind && GetObjectChoiceList(record) != kNoChoiceList) FillArrayOnce(record, false);
}

namespace {

// The bound array's current element made element (a copy stored, as the read shares the
// variable's elements); false when it already is.
bool MoveCurrentElement(FormRecordHandle record, int32_t element) {
    ValueCell shared;
    // The cell is read as an array without a type check here, so the read must fail for values
    // that are not arrays.
    if (!ReadObjectBoundVariable(record, &shared) || shared.uValue.fArray.fCurrent == element)
        return false;
    ValueCell copy{};
    copy.fType = K::kUndefined;
    DuplicateValue(shared, copy);
    // The copy began as undefined, so a type that still differs means the duplication failed; the
    // variable is then left alone.
    if (copy.fType != shared.fType) return false;
    SetCurrent(copy, element);
    StoreObjectVariable(record, copy);
    DisposeValue(copy);
    return true;
}

int32_t CurrentElement(FormRecordHandle record) {
    ValueCell shared;
    return ReadObjectBoundVariable(record, &shared) ? shared.uValue.fArray.fCurrent : 0;
}

} // namespace

int32_t DropDownStepSetup(FormRecordHandle record) {
    ValueCell shared;
    if (!ActiveObjectRecordOf(record) || !ReadObjectBoundVariable(record, &shared)) return 0;
    const int32_t count = shared.uValue.fArray.fNbElements;
    return count > 0 ? count : 0;
}

// The sum is made in 64 bits so that a large delta cannot overflow before the clamp. From element
// 2 of 4, a delta of 3 gives 5, clamped to 4. A delta of 0 still moves an array from element 0 to
// 1.
bool DropDownStep(FormRecordHandle record, int32_t delta, int32_t count) {
    if (count <= 0 || delta < 0) return false;
    const int64_t target = std::clamp<int64_t>(int64_t{CurrentElement(record)} + delta, 1, count);
    return MoveCurrentElement(record, int32_t(target));
}

// Takes its own count rather than the caller's. From element 2, a delta of -5 gives -3, clamped to
// 1; already at 1, it answers false.
bool DropDownStepReverse(FormRecordHandle record, int32_t delta) {
    const int32_t count = DropDownStepSetup(record);
    if (count <= 0 || delta >= 0) return false;
    const int64_t target = std::clamp<int64_t>(int64_t{CurrentElement(record)} + delta, 1, count);
    return MoveCurrentElement(record, int32_t(target));
}

void AttachChoiceListToObject(FormRecordHandle record) {
    ActiveObjectRecord* active = ActiveObjectRecordOf(record);
    if (!active) return;
    const int16_t id = GetObjectChoiceList(record);
    if (id == kNoChoiceList) return;
    ValueCell current;
    (void)ReadObjectBoundVariable(record, &current);
    // Checked before a list is created, so a kept value costs no allocation.
    if (KeepsExistingValues() && !IsEmptyValue(current)) return;
    IFormChoiceLists& lists = FormChoiceLists();
    auto* cached = static_cast<HListRecord*>(FromRef32(uint32_t(active->reservedLong1)));
    // A list that is still live is reused without being loaded again, so changes made to its items
    // survive a second attach.
    if (!lists.IsValidList(cached)) {
        cached = lists.NewList();
        if (!cached) return;
        // The mark comes before the record learns of the list: DisposeObjectChoiceList skips
        // unmarked lists, so an unmarked one would never be freed with the object.
        if (!KeepObjectChoiceList(cached)) {
            lists.DisposeList(cached);
            return;
        }
        // The pointer is taken from the handle again, because the calls in between may have moved
        // the record.
        active = RecordAs<ActiveObjectRecord>(record);
        active->reservedLong1 = lists.ReferenceOfList(cached);
        (void)lists.LoadList(id, cached);
    }
    ValueCell reference{};
    reference.fType = K::kLongint;
    reference.uValue.fLongint = lists.ReferenceOfList(cached);
    // The variable gets a reference number, not the list itself; disposing of the list stays with
    // the object.
    StoreObjectVariable(record, reference);
}

// Ownership changes hands here. When the variable now names another list, the remembered one is
// released first, provided it is still live, and then the new one is claimed. Releasing does not
// dispose of it.
HListRecord* GetHierListOfObject(FormRecordHandle record) {
    ActiveObjectRecord* active = ActiveObjectRecordOf(record);
    if (!active) return nullptr;
    ValueCell value;
    (void)ReadObjectBoundVariable(record, &value);
    int32_t reference = 0;
    if (value.fType == K::kLongint)
        reference = value.uValue.fLongint;
    else if (value.fType == K::kReal)
        reference = int32_t(int64_t(value.uValue.fReal));
    if (reference == 0) return nullptr;
    IFormChoiceLists& lists = FormChoiceLists();
    HListRecord* list = lists.ListOfReference(reference);
    auto* remembered = static_cast<HListRecord*>(FromRef32(active->groupLink));
    if (remembered != list && lists.IsValidList(remembered)) lists.ClearOwner(remembered, record);
    // This also covers a reference that names no list, as attaching fails for one that is not
    // live.
    if (!lists.AttachOwner(list, record)) return nullptr;
    return list;
}

EventRecord& CurrentAreaEvent() {
    return gPluginWindowEvent;
}

// Just raises a flag; the redraw waits until the plug-in call has returned to
// CallPluginAreaForObject.
void RequestAreaRedraw() {
    if (taskuser* process = gCurrentProcessRecord) process->areaCallFlag2 = 1;
}

bool CallPluginAreaForObject(VFormContext* context, FormRecordHandle area, int16_t kind) {
    taskuser* process = gCurrentProcessRecord;
    // Saved so that a nested call gives the outer area its place back when it ends.
    const uint32_t savedArea = process ? process->currentAreaObject : 0;
    const uint8_t savedFlag = process ? process->areaCallFlag : 0;
    if (process) {
        process->currentAreaObject = ToRef32(area);
        process->areaCallFlag = 1;
    }
    ShellPluginHost().CallPluginAreaEvent(reinterpret_cast<Handle>(area), &CurrentAreaEvent(),
                                          kind);
    bool redrew = false;
    // The call may have ended the process's record: it is read again.
    process = gCurrentProcessRecord;
    if (context && process && process->areaCallFlag2) {
        // Lowered before the redraw, so a request raised while redrawing stays set instead of
        // being wiped out.
        process->areaCallFlag2 = 0;
        if (auto* record = dynamic_cast<saisierec*>(context))
            (void)RefreshForm(record);
        else
            (void)context->RedrawFromRoot();
        redrew = true;
    }
    if (process) {
        process->currentAreaObject = savedArea;
        process->areaCallFlag = savedFlag;
    }
    return redrew;
}
