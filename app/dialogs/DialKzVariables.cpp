/*
 * Gives callers that hold only a dialog record and a C string name access to the dialog's
 * variables and the form objects bound to them. Scalar calls check that the record is live, switch
 * its variables in through a scoped DialogVariables, then read or replace a process variable by
 * name; a smaller group works on the record's own table without the switch. Object calls walk the
 * form's page chains, pick records by variable or object name, and change the runtime object, the
 * stored record or both. Where the form must react, an internal event is sent with the variables
 * switched in.
 */
#include "dialogs/DialKzVariables.h"

#include <kzmac/MacMemory.h>
#include <kzmac/StoredFields.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "commands/TextSelectionForms.h"
#include "dialogs/DialKzEngine.h"
#include "dialogs/HierLists.h"
#include "forms/definitions/EditableObjects.h"
#include "forms/definitions/FormStream.h"
#include "forms/execution/FormFocus.h"
#include "forms/execution/FormWindowEvents.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/VFormObject.h"
#include "forms/objects/VFormObjectRef.h"
#include "language/LanguageArrays.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/helpers/TextComparison.h"
#include "shell/processes/DragDropState.h"
#include "shell/windows/FormRecords.h"
#include "toolbox/core/Ref32.h"

namespace {

using K = ValueKind;

// The display kinds the object operations tell apart.
constexpr uint8_t kPlainEntryKind = 0;
// DialKzFindExternalArea accepts bound objects of this kind only.
constexpr uint8_t kPluginAreaKind = 11;
// Kinds 18 to 20, both ends included, take a new title through SetTitle; DialKzSetObjectTitle
// changes the display format for the others.
constexpr uint8_t kFirstPictureKind = 18;
constexpr uint8_t kLastPictureKind = 20;
// A form page chain longer than this is not walked further: a damaged chain ends the walk.
constexpr int32_t kMaxChainLength = 1 << 20;

// A zero-terminated name as a length-byte name.
struct Name {
    Str255 p = {0};
    // A null pointer leaves the length byte at 0, which the setters and the object walks take as
    // no name and return without doing anything.
    explicit Name(const char* name) {
        if (name) CStringToPString(name, p, sizeof p);
    }
};

// The dialog's variables switched in for the lifetime of the object.
class DialogVariables {
public:
    // The save record lives inside this object, so nested switches each restore from their own
    // one. The record must be live on entry: callers test it first.
    explicit DialogVariables(DialKzRecord* record) : fRecord(record) {
        DialKzSaveVariables(fRecord, &fSave);
    }
    // Runs on every way out of the scope, early returns included, so no caller has to restore by
    // hand.
    ~DialogVariables() { DialKzRestoreVariables(fRecord, &fSave); }
    // A copy would restore a second time from the same save record, so copying is ruled out.
    DialogVariables(const DialogVariables&) = delete;
    DialogVariables& operator=(const DialogVariables&) = delete;

private:
    DialKzRecord* fRecord;
    DialKzSaveRecord fSave{};
};

// A handle from outside is used only when the memory manager knows it: any other is none.
Handle LiveHandle(Handle h) {
    if (!h) return nullptr;
    // Called for its effect on MemError alone: the Memory Manager sets memWZErr when the handle
    // does not name an allocated block.
    GetHandleSize(h);
    return MemError() == memWZErr ? nullptr : h;
}

// The handle a cell owns first (its text, picture, BLOB, elements or pointer record); null for
// kinds that own none.
Handle OwnedHandle(const ValueCell& cell) {
    switch (cell.fType) {
    case K::kText:
        return cell.uValue.fText.fHandle.get();
    case K::kPicture:
    case K::kBlob:
        return cell.uValue.fPicture.fHandle.get();
    case K::kPointer:
    case K::kCompound:
        return cell.uValue.fPointer.get();
    default:
        // Array kinds share one cell layout, so a single test covers them; a kind held inline,
        // such as a longint or a date, gives null.
        return IsArrayKind(cell.fType) ? cell.uValue.fArray.fData.get() : nullptr;
    }
}

// Frees the old value unless the new one holds what it owns (a value stored again).
void DisposeReplaced(ValueCell& old, const ValueCell& now) {
    // Storing a text again with the handle the variable already has makes old and new own the same
    // block; freeing it here would leave the table with a dead handle.
    Handle owned = OwnedHandle(old);
    if (owned && owned == OwnedHandle(now)) return;
    DisposeValue(old);
}

// Handles in the returned cell still belong to the table. Callers copy out of them and must not
// dispose them; ReplaceProcessVariable does so only once the value has been replaced.
ValueCell ReadProcessVariable(ConstStr255Param name) {
    ValueCell cell{};
    GetVariableValueByName(kVariableScopeProcess, name, &cell);
    return cell;
}

// Stores the new value; the old one, whose handles the table held, is freed once the new one is
// in place (a store that fails keeps the old value, and the new one's handles are freed).
void ReplaceProcessVariable(ConstStr255Param name, ValueCell& value) {
    // Read before the store, because afterwards the table no longer gives the old handles and they
    // could not be freed.
    ValueCell old = ReadProcessVariable(name);
    if (!SetVariable(nullptr, kVariableScopeProcess, name, &value)) {
        // After a failed store the new value has no owner and is freed, except when its handle is
        // the one the old value still uses in the table.
        if (!OwnedHandle(value) || OwnedHandle(value) != OwnedHandle(old)) DisposeValue(value);
        return;
    }
    DisposeReplaced(old, value);
}

bool IsArray(const ValueCell& cell) {
    return IsArrayKind(cell.fType);
}

// A value stored into an array variable selects an element: the elements stay.
void SelectElement(ConstStr255Param name, ValueCell& array, int32_t element) {
    // The cell is a copy of the table's, so the new element number takes effect only when the cell
    // is stored back. It carries the same element data, hence nothing is disposed.
    array.uValue.fArray.fCurrent = static_cast<int16_t>(element);
    SetVariable(nullptr, kVariableScopeProcess, name, &array);
}

// Drops the fraction toward zero and clamps: 2.9 gives 2, -2.9 gives -2, 3e9 gives 2147483647 and
// NaN gives 0. The limits are tested before the cast because converting an out-of-range double to
// an integer is undefined in C++.
int32_t TruncateToLong(double value) {
    if (std::isnan(value)) return 0;
    const double t = std::trunc(value);
    if (t >= 2147483647.0) return INT32_MAX;
    if (t <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(t);
}

// ---- The form's records ----

// A record from outside is used only when the engine made it and has not freed it.
bool Live(DialKzRecord* record) {
    return record && DialKzIsLiveRecord(record);
}

// Null stands both for a record that is not live and for a live one without a form, so callers
// need a single test.
saisierec* FormOf(DialKzRecord* record) {
    return Live(record) ? record->formContext : nullptr;
}

// Whether the form is inside one of its event callbacks (or methods) now.
bool InsideCallback(DialKzRecord* record) {
    // Reads the record and its form context untested: call it only after FormOf or IsOpen has
    // succeeded.
    return record->currentEvent != nullptr || record->formContext->methodDepth > 0;
}

FormRecordHandle HeaderOf(DialKzRecord* record) {
    saisierec* context = FormOf(record);
    return context ? context->GetFormHeader() : nullptr;
}

// The records of each page, in page order, each page along its chain.
std::vector<std::vector<FormRecordHandle>> PagesOf(FormRecordHandle header) {
    std::vector<std::vector<FormRecordHandle>> pages;
    if (!header || !*header) return pages;
    const int32_t slots = FormHeaderPageSlots(header);
    // Each slot gets its entry even when its page has no records, so the index in the result
    // equals the page slot.
    pages.resize(static_cast<size_t>(std::max(slots, 0)));
    for (int32_t p = 0; p < slots; ++p) {
        const FormPageEntry entry = RecordAs<FormHeaderRecord>(header)->pages[p];
        FormRecordHandle last = FormRecordFromRef(entry.last);
        int32_t n = 0;
        // The walk ends at the page's last record, at a null or emptied link, or after
        // kMaxChainLength records, whichever comes first.
        for (FormRecordHandle r = FormRecordFromRef(entry.first); r && *r && n < kMaxChainLength;
             r = FormRecordFromRef((*r)->next), ++n) {
            pages[static_cast<size_t>(p)].push_back(r);
            // Tested after the push, so the last record is included and whatever its next link
            // holds is ignored.
            if (r == last) break;
        }
    }
    return pages;
}

// Every record, pages last first.
std::vector<FormRecordHandle> RecordsLastPageFirst(DialKzRecord* record) {
    // Only the pages are reversed; inside a page the chain order stays. With records a, b on the
    // first page and c on the second the result is c, a, b, where RecordsFirstPageFirst gives a,
    // b, c.
    std::vector<FormRecordHandle> out;
    auto pages = PagesOf(HeaderOf(record));
    for (auto page = pages.rbegin(); page != pages.rend(); ++page)
        out.insert(out.end(), page->begin(), page->end());
    return out;
}

std::vector<FormRecordHandle> RecordsFirstPageFirst(DialKzRecord* record) {
    std::vector<FormRecordHandle> out;
    for (auto& page : PagesOf(HeaderOf(record)))
        out.insert(out.end(), page.begin(), page.end());
    return out;
}

bool NamesEqual(ConstStr255Param a, ConstStr255Param b) {
    return CompareNameStrings(a, b) == kCompareEqual;
}

// The active object record, or null for another kind or a handle too short for one.
ActiveObjectRecord* ActiveOf(FormRecordHandle r) {
    // The size is checked before the type, so a record that passes holds all the fixed fields and
    // callers may read them without a test of their own.
    if (!r || !*r || GetHandleSize(reinterpret_cast<Handle>(r)) < kActiveObjectRecordFixedSize)
        return nullptr;
    if ((*r)->type != kActiveObjectRecordType) return nullptr;
    return RecordAs<ActiveObjectRecord>(r);
}

// The object's variable name into name (32 bytes); empty for none.
void CopyVariableName(const ActiveObjectRecord* a, uint8_t* name) {
    name[0] = 0;
    if (!a) return;
    // The length byte is cut to the field's capacity, so a damaged record cannot make the copy run
    // past the name.
    const uint8_t length = std::min<uint8_t>(a->variableName[0], kFormRecordNameMax);
    name[0] = length;
    std::memcpy(name + 1, a->variableName + 1, length);
}

bool BoundTo(FormRecordHandle r, ConstStr255Param name) {
    ActiveObjectRecord* a = ActiveOf(r);
    if (!a) return false;
    // Works on a local copy so that the length byte can be limited without changing the record
    // itself.
    uint8_t variable[kFormRecordNameSize];
    std::memcpy(variable, a->variableName, sizeof variable);
    variable[0] = std::min<uint8_t>(variable[0], kFormRecordNameMax);
    return NamesEqual(variable, name);
}

// Takes the object name that records of every type carry, so it also matches static texts and
// group boxes, which BoundTo turns down for having no variable.
bool NamedAs(FormRecordHandle r, ConstStr255Param name) {
    if (!r || !*r) return false;
    uint8_t own[kFormRecordNameSize];
    std::memcpy(own, (*r)->name, sizeof own);
    own[0] = std::min<uint8_t>(own[0], kFormRecordNameMax);
    return NamesEqual(own, name);
}

VFormObject* ObjectOfRecord(FormRecordHandle r) {
    // A record without a runtime object gives null; callers then skip it or change the stored
    // record alone.
    return r && *r ? FromRef32As<VFormObject>((*r)->runtimeObject) : nullptr;
}

// Every active object bound to the name, pages last first.
template <class Action> void ForEachBound(DialKzRecord* record, const char* name, Action action) {
    const Name n(name);
    // An empty name would compare equal to that of objects without a variable, so it selects
    // nothing.
    if (n.p[0] == 0) return;
    // The list is complete before the first action runs, so an action that changes a record does
    // not disturb the walk along the chains.
    for (FormRecordHandle r : RecordsLastPageFirst(record))
        if (BoundTo(r, n.p)) action(r);
}

void InvalidateObject(FormRecordHandle r) {
    if (VFormObject* object = ObjectOfRecord(r)) object->InvalidateIfVisible(false);
}

// The extra-properties block of an active object, made when missing; null when memory fails.
Handle ExtrasOf(ActiveObjectRecord* a) {
    // A block this returns reaches at least to the entry filter's length byte, so callers may
    // write the limits and read that byte without a size test.
    Handle block = HandleFromRef(a->extendedProperties);
    if (block && *block) {
        if (GetHandleSize(block) < kExtrasEntryFilter + 1) {
            const Size old = GetHandleSize(block);
            SetHandleSize(block, kExtrasEntryFilter + 1);
            if (MemError() != noErr) return nullptr;
            // SetHandleSize leaves the added bytes undefined; they are cleared so that the new
            // fields read as unset.
            std::memset(*block + old, 0, static_cast<size_t>(kExtrasEntryFilter + 1 - old));
        }
        return block;
    }
    block = NewHandleClear(kExtrasBlockSize);
    if (!block) return nullptr;
    a->extendedProperties = ToRef32(block);
    return block;
}

// The record's display format takes the text; the record grows or shrinks to hold it. False
// when it cannot (the record as it was).
bool SetRecordFormat(FormRecordHandle r, ConstStr255Param text) {
    const uint8_t empty[1] = {0};
    if (!text) text = empty;
    Handle h = reinterpret_cast<Handle>(r);
    // The format is the record's last field and the fixed size already counts its length byte: a
    // 3-character format needs the fixed size plus 3, though 4 bytes are copied below.
    const Size wanted = kActiveObjectRecordFixedSize + text[0];
    if (GetHandleSize(h) != wanted) {
        SetHandleSize(h, wanted);
        // Checked before anything is written, so a failed resize leaves the old format whole.
        if (MemError() != noErr || GetHandleSize(h) != wanted) return false;
    }
    std::memcpy(RecordAs<ActiveObjectRecord>(r)->displayFormat, text,
                static_cast<size_t>(text[0]) + 1);
    return true;
}

// Sends the form an internal event with the dialog's variables switched in.
void SendFormEvent(DialKzRecord* record, uint16_t what, uint32_t message = 0) {
    saisierec* context = FormOf(record);
    if (!context) return;
    // The form's handlers look process variables up by name, so the dialog's own must be in place
    // while the event is handled; they are switched out again on return.
    DialogVariables variables(record);
    EventRecord event{};
    event.what = what;
    event.message = message;
    HandleFormWindowEvent(context, &event);
}

bool IsOpen(DialKzRecord* record) {
    // A record marked closed can still have its form, which DialKzGotoPage makes use of; calls
    // that need the running form test for both.
    return FormOf(record) && record->closed == 0;
}

} // namespace

// ---- Scalars ----

int32_t DialKzGetLong(DialKzRecord* record, const char* name) {
    // A real is truncated, so 2.9 reads as 2; an array gives its selected element number, the
    // counterpart of what DialKzSetLong does to it. Other kinds give 0, which cannot be told from
    // a stored 0: DialKzGetExactLong makes that distinction.
    if (!Live(record)) return 0;
    const Name n(name);
    DialogVariables variables(record);
    const ValueCell cell = ReadProcessVariable(n.p);
    if (cell.fType == K::kReal) return TruncateToLong(cell.uValue.fReal);
    if (cell.fType == K::kLongint) return cell.uValue.fLongint;
    if (IsArray(cell)) return cell.uValue.fArray.fCurrent;
    return 0;
}

bool DialKzGetExactLong(DialKzRecord* record, const char* name, int32_t* value) {
    if (!Live(record)) return false;
    const Name n(name);
    DialogVariables variables(record);
    const ValueCell cell = ReadProcessVariable(n.p);
    // Neither a real nor an array is converted here, and on false the caller's value is left
    // untouched.
    if (cell.fType != K::kLongint) return false;
    *value = cell.uValue.fLongint;
    return true;
}

void DialKzSetLong(DialKzRecord* record, const char* name, int32_t value) {
    if (!Live(record)) return;
    const Name n(name);
    if (n.p[0] == 0) return;
    DialogVariables variables(record);
    ValueCell cell = ReadProcessVariable(n.p);
    // For an array the number picks an element. Any other variable is replaced by a longint
    // whatever its kind was, and what the old value owned is freed.
    if (IsArray(cell)) return SelectElement(n.p, cell, value);
    ValueCell made{};
    made.fType = K::kLongint;
    made.uValue.fLongint = value;
    ReplaceProcessVariable(n.p, made);
}

double DialKzGetReal(DialKzRecord* record, const char* name) {
    if (!Live(record)) return 0;
    const Name n(name);
    DialogVariables variables(record);
    const ValueCell cell = ReadProcessVariable(n.p);
    if (cell.fType == K::kReal) return cell.uValue.fReal;
    // Every 32-bit integer fits a double exactly, so widening loses nothing. An array gives 0
    // here, unlike in DialKzGetLong.
    if (cell.fType == K::kLongint) return cell.uValue.fLongint;
    return 0;
}

void DialKzSetReal(DialKzRecord* record, const char* name, double value) {
    if (!Live(record)) return;
    const Name n(name);
    if (n.p[0] == 0) return;
    DialogVariables variables(record);
    ValueCell cell = ReadProcessVariable(n.p);
    // 2.7 selects element 2; values beyond the long range are clamped first.
    if (IsArray(cell)) return SelectElement(n.p, cell, TruncateToLong(value));
    ValueCell made{};
    made.fType = K::kReal;
    made.uValue.fReal = value;
    ReplaceProcessVariable(n.p, made);
}

void DialKzGetString(DialKzRecord* record, const char* name, uint8_t* out) {
    if (!out) return;
    // Cleared before the tests, so every later return leaves a valid string. The caller's buffer
    // must hold 256 bytes: the length byte and up to 255 characters.
    out[0] = 0;
    if (!Live(record)) return;
    const Name n(name);
    DialogVariables variables(record);
    const ValueCell cell = ReadProcessVariable(n.p);
    switch (cell.fType) {
    case K::kText:
    case K::kString:
    case K::kStringField:
        ValueToString255(cell, out);
        break;
    case K::kArrayText:
        // An array reads as the text of its selected element.
        GetTextArrayElement(cell, cell.uValue.fArray.fCurrent, out, 255);
        break;
    case K::kArrayString:
        GetStringArrayElement(cell, cell.uValue.fArray.fCurrent, out, 255);
        break;
    default:
        break;
    }
}

// Has no array case, unlike the number setters: the text takes the place of the whole value rather
// than of one element.
void DialKzSetString(DialKzRecord* record, const char* name, ConstStr255Param value) {
    if (!Live(record)) return;
    const Name n(name);
    if (n.p[0] == 0) return;
    const uint8_t empty[1] = {0};
    DialogVariables variables(record);
    ValueCell made{};
    made.fType = K::kText;
    ValueParamToText(value ? value : empty, made);
    ReplaceProcessVariable(n.p, made);
}

// The handle itself goes into the variable, not a copy, so the caller gives it up once the store
// is tried. With a record that is not live or an empty name nothing is taken and the caller keeps
// it.
void DialKzSetPictureHandle(DialKzRecord* record, const char* name, Handle picture) {
    if (!Live(record)) return;
    const Name n(name);
    if (n.p[0] == 0) return;
    DialogVariables variables(record);
    // An unknown handle becomes null here, and the variable then gets an empty picture of size 0
    // instead of keeping its old one.
    picture = LiveHandle(picture);
    ValueCell made{};
    made.fType = K::kPicture;
    made.uValue.fPicture.fSize = picture ? GetHandleSize(picture) : 0;
    made.uValue.fPicture.fHandle = picture;
    ReplaceProcessVariable(n.p, made);
}

// False means that the handle was not taken and stays the caller's. True means it was handed over:
// a store that fails has then freed it, unless the variable already held it. A null or unknown
// handle stores an empty text.
bool DialKzSetText(DialKzRecord* record, const char* name, Handle text) {
    if (!Live(record)) return false;
    const Name n(name);
    if (n.p[0] == 0) return false;
    DialogVariables variables(record);
    text = LiveHandle(text);
    ValueCell made{};
    made.fType = K::kText;
    if (text) {
        // The text's length is 16 bits: a longer handle is cut to the language's text limit
        // first, so that the length always tells the handle's true size.
        if (GetHandleSize(text) > kDialKzTextLimit) SetHandleSize(text, kDialKzTextLimit);
        // Limited once more after the resize, so the cast to 16 bits below cannot overflow even if
        // the handle kept its length.
        const Size size = std::min<Size>(GetHandleSize(text), kDialKzTextLimit);
        made.uValue.fText.fSize = static_cast<int16_t>(size);
        made.uValue.fText.fHandle = text;
    }
    ReplaceProcessVariable(n.p, made);
    return true;
}

// The result is a new handle that the caller must dispose, independent of the variable's own. Null
// means no text, a kind without text, or no memory.
Handle DialKzGetText(DialKzRecord* record, const char* name) {
    if (!Live(record)) return nullptr;
    const Name n(name);
    DialogVariables variables(record);
    const ValueCell cell = ReadProcessVariable(n.p);
    switch (cell.fType) {
    case K::kText: {
        Handle source = cell.uValue.fText.fHandle.get();
        if (!source || !*source) return nullptr;
        // The stored length is held within the handle's real size: a length of 40 on a 25-byte
        // handle copies 25 bytes, and a negative one copies none.
        const Size size = std::clamp<Size>(cell.uValue.fText.fSize, 0, GetHandleSize(source));
        // An empty text that has a handle comes back as a zero-length handle, whereas an empty
        // string or array element gives null. Callers must accept both forms.
        Handle out = NewHandle(size);
        if (!out) return nullptr;
        if (size > 0) std::memcpy(*out, *source, static_cast<size_t>(size));
        return out;
    }
    case K::kArrayText:
    case K::kArrayString: {
        uint8_t element[256] = {0};
        if (cell.fType == K::kArrayText) {
            // The element getter fills a handle it is given, so an empty one is made first; it is
            // freed again when there is no element or no text in it.
            Handle out = NewHandle(0);
            if (!out) return nullptr;
            if (!GetTextArrayElementAsHandle(cell, cell.uValue.fArray.fCurrent, out) ||
                GetHandleSize(out) == 0) {
                DisposeHandle(out);
                return nullptr;
            }
            return out;
        }
        GetStringArrayElement(cell, cell.uValue.fArray.fCurrent, element, 255);
        if (element[0] == 0) return nullptr;
        Handle out = NewHandle(element[0]);
        if (out) std::memcpy(*out, element + 1, element[0]);
        return out;
    }
    case K::kString:
    case K::kStringField: {
        uint8_t s[256] = {0};
        ValueToString255(cell, s);
        if (s[0] == 0) return nullptr;
        Handle out = NewHandle(s[0]);
        if (out) std::memcpy(*out, s + 1, s[0]);
        return out;
    }
    default:
        return nullptr;
    }
}

void DialKzSetDate(DialKzRecord* record, const char* name, int16_t day, int16_t month,
                   int16_t year) {
    if (!Live(record)) return;
    const Name n(name);
    if (n.p[0] == 0) return;
    DialogVariables variables(record);
    ValueCell made{};
    made.fType = K::kDate;
    // The three parts are stored as given; no calendar check is made here.
    made.uValue.fDate = CellDate{day, month, year};
    ReplaceProcessVariable(n.p, made);
}

void DialKzGetDate(DialKzRecord* record, const char* name, int16_t* day, int16_t* month,
                   int16_t* year) {
    // Starts as 0/0/0, which is what the caller gets for a record that is not live or a variable
    // that is not a date. Each output pointer may be null.
    CellDate date{0, 0, 0};
    if (Live(record)) {
        const Name n(name);
        DialogVariables variables(record);
        const ValueCell cell = ReadProcessVariable(n.p);
        if (cell.fType == K::kDate) date = cell.uValue.fDate;
    }
    if (day) *day = date.fDay;
    if (month) *month = date.fMonth;
    if (year) *year = date.fYear;
}

void DialKzSetTime(DialKzRecord* record, const char* name, int32_t seconds) {
    if (!Live(record)) return;
    const Name n(name);
    if (n.p[0] == 0) return;
    DialogVariables variables(record);
    ValueCell made{};
    made.fType = K::kTime;
    made.uValue.fTime = seconds;
    ReplaceProcessVariable(n.p, made);
}

int32_t DialKzGetTime(DialKzRecord* record, const char* name) {
    if (!Live(record)) return 0;
    const Name n(name);
    DialogVariables variables(record);
    const ValueCell cell = ReadProcessVariable(n.p);
    // No conversion from numbers: a longint holding 3600 reads as 0, the same as a stored time of
    // 0.
    return cell.fType == K::kTime ? cell.uValue.fTime : 0;
}

// ---- The dialog's table ----

bool DialKzGetVariable(DialKzRecord* record, const char* name, ValueCell* out) {
    // Set to undefined before the tests, so a failed call never leaves an old value with the
    // caller. On success the handles in it are still the table's and must not be disposed.
    if (out) {
        *out = ValueCell{};
        out->fType = K::kUndefined;
    }
    // Reads the record's own table directly, so the process variables need no switching.
    if (!Live(record) || !record->variables) return false;
    const Name n(name);
    return GetTableVariableValue(*record->variables, n.p, out);
}

bool DialKzSetVariable(DialKzRecord* record, const char* name, const ValueCell* value,
                       bool clearFirst) {
    if (!Live(record) || !record->variables || !value) return false;
    const Name n(name);
    if (n.p[0] == 0) return false;
    ValueCell old{};
    // The old value must be read before the store overwrites it. With clearFirst false nothing is
    // read or freed, and what the old value owned is left to the caller.
    const bool existed = clearFirst && GetTableVariableValue(*record->variables, n.p, &old);
    if (!FindOrCreateVariable(*record->variables, n.p, value)) return false;
    // The old value goes once the new one is stored, unless the new one holds what it owns.
    if (existed) DisposeReplaced(old, *value);
    return true;
}

void DialKzSetEnable(DialKzRecord* record, const char* name, bool enabled) {
    if (!Live(record) || !record->variables) return;
    const Name n(name);
    Handle variable = FindVariable(*record->variables, n.p);
    if (!variable || !*variable) return;
    uint8_t disabled = 0;
    GetTableVariableValue(*record->variables, n.p, nullptr, nullptr, &disabled, nullptr);
    // Already in the wanted state, so nothing is stored and the change stamp stays. For example, a
    // variable marked disabled with enabled false compares true with true and returns.
    if ((disabled != 0) == !enabled) return;
    // The mark changes and with it the change stamp, which the refresh reads.
    StoreVariableValue(variable, nullptr, false, !enabled, std::nullopt);
}

bool DialKzIsEnabled(DialKzRecord* record, const char* name) {
    if (!Live(record) || !record->variables) return false;
    const Name n(name);
    uint8_t disabled = 0;
    // A variable that does not exist counts as not enabled.
    if (!GetTableVariableValue(*record->variables, n.p, nullptr, nullptr, &disabled, nullptr))
        return false;
    return disabled == 0;
}

// ---- Objects bound to a variable ----

void DialKzSetEnterable(DialKzRecord* record, const char* name, bool enterable) {
    // Acts on runtime objects only: a bound record that has none stays as it was, here and in
    // DialKzShowHideVariable.
    ForEachBound(record, name, [&](FormRecordHandle r) {
        if (VFormObject* object = ObjectOfRecord(r)) object->SetEnterable(enterable);
    });
}

void DialKzShowHideVariable(DialKzRecord* record, const char* name, bool show) {
    ForEachBound(record, name, [&](FormRecordHandle r) {
        if (VFormObject* object = ObjectOfRecord(r)) object->SetHidden(!show, false, nullptr);
    });
}

void DialKzSetMinMax(DialKzRecord* record, const char* name, bool maximum, uint8_t kind,
                     double real, int16_t day, int16_t month, int16_t year) {
    // Tested before the walk, so the kind byte stored in the block is one of these four. With
    // kDialKzLimitNone only that byte changes and the old value bytes remain.
    if (kind != kDialKzLimitReal && kind != kDialKzLimitTime && kind != kDialKzLimitDate &&
        kind != kDialKzLimitNone)
        return;
    ForEachBound(record, name, [&](FormRecordHandle r) {
        ActiveObjectRecord* a = ActiveOf(r);
        if (!a || a->displayKind != kPlainEntryKind) return;
        Handle block = ExtrasOf(a);
        if (!block) return;
        auto* b = reinterpret_cast<uint8_t*>(*block);
        const int32_t at = maximum ? kExtrasMaximumKind : kExtrasMinimumKind;
        b[at] = kind;
        // The value starts two bytes after the kind byte; the byte between them is not touched.
        uint8_t* value = b + at + 2;
        if (kind == kDialKzLimitReal || kind == kDialKzLimitTime) {
            // A time limit travels in the real argument too, and both are stored as the double's 8
            // bytes, high byte first.
            Store64BE(value, std::bit_cast<uint64_t>(real));
        } else if (kind == kDialKzLimitDate) {
            // Three 16-bit fields, high byte first: 15 March 2024 becomes 00 0F 00 03 07 E8.
            Store16BE(value, static_cast<uint16_t>(day));
            Store16BE(value + 2, static_cast<uint16_t>(month));
            Store16BE(value + 4, static_cast<uint16_t>(year));
        }
    });
}

void DialKzSetEntryFilter(DialKzRecord* record, const char* name, ConstStr255Param filter) {
    const uint8_t empty[1] = {0};
    if (!filter) filter = empty;
    ForEachBound(record, name, [&](FormRecordHandle r) {
        ActiveObjectRecord* a = ActiveOf(r);
        if (!a || a->displayKind != kPlainEntryKind) return;
        Handle block = ExtrasOf(a);
        if (!block) return;
        // The filter is the block's tail, so a 5-character one needs kExtrasEntryFilter + 6 bytes.
        // The block only grows: after a shorter filter the leftover bytes lie beyond the length
        // byte's count.
        const Size wanted =
            std::max<Size>(GetHandleSize(block), kExtrasEntryFilter + 1 + filter[0]);
        if (GetHandleSize(block) < wanted) {
            SetHandleSize(block, wanted);
            if (MemError() != noErr || GetHandleSize(block) < wanted) return;
        }
        std::memcpy(*block + kExtrasEntryFilter, filter, static_cast<size_t>(filter[0]) + 1);
    });
}

void DialKzSetDisplayFormat(DialKzRecord* record, const char* name, ConstStr255Param format) {
    ForEachBound(record, name, [&](FormRecordHandle r) {
        // SetRecordFormat needs an active object record, which BoundTo has already established.
        // The redraw is asked for only when the format was stored.
        if (SetRecordFormat(r, format)) InvalidateObject(r);
    });
}

void DialKzSet3StatesCheckBox(DialKzRecord* record, const char* name, uint8_t value) {
    ForEachBound(record, name, [&](FormRecordHandle r) {
        if (ActiveObjectRecord* a = ActiveOf(r)) {
            a->varByteD = value;
            // The byte changes in the record without the runtime object being told, so a redraw
            // has to be asked for. DialKzSetObjectPair stores its words without one.
            InvalidateObject(r);
        }
    });
}

void DialKzSetObjectPair(DialKzRecord* record, const char* name, int16_t first, int16_t second) {
    ForEachBound(record, name, [&](FormRecordHandle r) {
        if (ActiveObjectRecord* a = ActiveOf(r)) {
            a->varWordA = first;
            a->varWordB = second;
        }
    });
}

bool DialKzGetVariableFont(DialKzRecord* record, const char* name, int16_t* font, int16_t* size,
                           uint8_t* style, uint8_t* styleExtra) {
    bool found = false;
    int16_t f = 0, s = 0;
    uint8_t face = 0, extra = 0;
    // Each match overwrites the one before and pages come last first, so the result is from the
    // lowest page that has a bound object, and the last such object there. With none bound the
    // outputs are 0 and the result is false.
    ForEachBound(record, name, [&](FormRecordHandle r) {
        if (ActiveObjectRecord* a = ActiveOf(r)) {
            found = true;
            f = a->fontNumber;
            s = a->fontSize;
            face = a->face;
            extra = a->pad0;
        }
    });
    if (font) *font = f;
    if (size) *size = s;
    if (style) *style = face;
    if (styleExtra) *styleExtra = extra;
    return found;
}

// ---- Objects by object name ----

void DialKzShowHideObject(DialKzRecord* record, const char* objectName, bool show) {
    // Goes by object name, so it reaches objects without a variable too, on every page that has
    // the name.
    const Name n(objectName);
    if (n.p[0] == 0) return;
    for (FormRecordHandle r : RecordsLastPageFirst(record)) {
        if (!NamedAs(r, n.p)) continue;
        if (VFormObject* object = ObjectOfRecord(r)) object->SetHidden(!show, false, nullptr);
    }
}

void DialKzSetObjectTitle(DialKzRecord* record, const char* name, bool byVariable,
                          ConstStr255Param title) {
    if (!IsOpen(record)) return;
    const uint8_t empty[1] = {0};
    if (!title) title = empty;
    const Name n(name);
    if (n.p[0] == 0) return;
    DialogVariables variables(record);
    for (FormRecordHandle r : RecordsLastPageFirst(record)) {
        // By variable only active objects can match, so static texts and group boxes are retitled
        // by object name alone.
        if (byVariable ? !BoundTo(r, n.p) : !NamedAs(r, n.p)) continue;
        const uint8_t type = (*r)->type;
        if (type == kTextRecordType || type == kGroupBoxRecordType) {
            // A handle too short for the text record is passed over, since its text field would
            // lie outside the block.
            if (GetHandleSize(reinterpret_cast<Handle>(r)) < Size(sizeof(TextRecord))) continue;
            TextRecord* t = RecordAs<TextRecord>(r);
            Handle text = HandleFromRef(t->text);
            if (text) {
                SetHandleSize(text, title[0]);
                if (MemError() != noErr) continue;
            } else {
                text = NewHandle(title[0]);
                if (!text) continue;
                // The record is looked up again instead of using t, because NewHandle can move
                // blocks and leave the earlier pointer stale.
                RecordAs<TextRecord>(r)->text = ToRef32(text);
            }
            if (title[0]) std::memcpy(*text, title + 1, title[0]);
            InvalidateObject(r);
        } else if (ActiveObjectRecord* a = ActiveOf(r)) {
            VFormObject* object = ObjectOfRecord(r);
            if (a->displayKind >= kFirstPictureKind && a->displayKind <= kLastPictureKind) {
                if (object) object->SetTitle(title);
            } else if (object) {
                object->SetFormatText(title);
                // A runtime object that keeps no format of its own leaves the record to us.
                Str255 now = {0};
                // Fetched again because the call above may have resized the record, and with it
                // moved its block.
                const ActiveObjectRecord* after = ActiveOf(r);
                if (after) std::memcpy(now, after->displayFormat, after->displayFormat[0] + 1u);
                // The comparison starts at the length byte, so a title of "OK" differs from a
                // stored "OKAY" at once and is then written into the record.
                if (std::memcmp(now, title, title[0] + 1u) != 0) SetRecordFormat(r, title);
            } else {
                SetRecordFormat(r, title);
            }
            InvalidateObject(r);
        }
    }
}

void DialKzUpdateObjectTitle(DialKzRecord*, const char*) {}

// ---- Rectangles and areas ----

Rect DialKzFindVariableRect(DialKzRecord* record, const char* name) {
    // Matches by variable, where DialKzGetVariableRect matches by object name. In both the first
    // match in page order wins, and an empty rectangle means none was found.
    const Name n(name);
    if (n.p[0] != 0) {
        for (FormRecordHandle r : RecordsFirstPageFirst(record))
            if (BoundTo(r, n.p)) return (*r)->bounds;
    }
    return Rect{0, 0, 0, 0};
}

Rect DialKzGetVariableRect(DialKzRecord* record, const char* name) {
    const Name n(name);
    if (n.p[0] != 0) {
        for (FormRecordHandle r : RecordsFirstPageFirst(record))
            if (NamedAs(r, n.p)) return (*r)->bounds;
    }
    return Rect{0, 0, 0, 0};
}

void DialKzSetVariableRect(DialKzRecord* record, const char* name, const Rect& rect) {
    const Name n(name);
    if (n.p[0] == 0) return;
    // Works in two steps: the first record bound to the variable gives an object name, then every
    // record with that object name takes the rectangle. An object bound to the same variable under
    // another name stays where it is.
    const std::vector<FormRecordHandle> records = RecordsFirstPageFirst(record);
    uint8_t objectName[kFormRecordNameSize] = {0};
    bool found = false;
    for (FormRecordHandle r : records) {
        if (BoundTo(r, n.p)) {
            std::memcpy(objectName, (*r)->name, sizeof objectName);
            objectName[0] = std::min<uint8_t>(objectName[0], kFormRecordNameMax);
            found = true;
            break;
        }
    }
    if (!found) return;
    DialogVariables variables(record);
    bool changed = false;
    for (FormRecordHandle r : records) {
        if (!NamedAs(r, objectName)) continue;
        if (VFormObject* object = ObjectOfRecord(r)) {
            // SetBounds stands before the "or" so that it runs for each object; the other way
            // round, the first change would skip the rest.
            changed = object->SetBounds(rect, true) || changed;
        } else if (std::memcmp(&(*r)->bounds, &rect, sizeof rect) != 0) {
            (*r)->bounds = rect;
            changed = true;
        }
    }
    if (changed) {
        // One redraw after the loop covers all the moved objects, and none happens when no bounds
        // changed.
        if (saisierec* context = FormOf(record)) context->Draw(nullptr);
    }
}

int32_t DialKzSetAreaHandler(DialKzRecord* record, const char* areaName, PluginAreaHandler handler,
                             int32_t reference) {
    if (!Live(record)) return 0;
    const Name n(areaName);
    if (n.p[0] == 0) return 0;
    const int32_t id = RegisterAreaHandler(record, n.p, handler);
    // "<area>#": the area's name within 30 characters and the mark, as the area call reads it.
    char variable[kFormRecordNameSize + 1] = {0};
    // An area "Chart" gets the variable "Chart#"; a 40-character name keeps its first 30
    // characters before the mark. The buffer starts zeroed, so the terminator is already in place.
    const uint8_t length = std::min<uint8_t>(n.p[0], kFormRecordNameMax - 1);
    std::memcpy(variable, n.p + 1, length);
    variable[length] = '#';
    DialKzSetLong(record, variable, id);
    // A reference of 0 is not written, so one stored by an earlier call stays.
    if (reference != 0 && HeaderOf(record)) {
        if (VFormObject* area = DialKzFindExternalArea(record, areaName)) {
            if (ActiveObjectRecord* a = ActiveOf(area->GetRecord())) a->reservedLong0 = reference;
        }
    }
    return id;
}

VFormObject* DialKzFindExternalArea(DialKzRecord* record, const char* areaName) {
    VFormObject* found = nullptr;
    ForEachBound(record, areaName, [&](FormRecordHandle r) {
        ActiveObjectRecord* a = ActiveOf(r);
        // A later match replaces an earlier one, and pages come last first: with the area on
        // several pages, the lowest page's object is returned.
        if (a && a->displayKind == kPluginAreaKind)
            if (VFormObject* object = ObjectOfRecord(r)) found = object;
    });
    return found;
}

// ---- Pages, focus, hits ----

void DialKzBeginUpdateVariables(DialKzRecord* record) {
    // Counts nested updates; each call is to be paired with DialKzEndUpdateVariables.
    if (Live(record)) ++record->updateNesting;
}

void DialKzEndUpdateVariables(DialKzRecord* record) {
    if (!Live(record)) return;
    --record->updateNesting;
    // Sent after the count has gone down, so whoever reads it during the refresh sees this update
    // as already ended.
    if (IsOpen(record)) SendFormEvent(record, FormMessage::RefreshValues);
}

void DialKzGotoPage(DialKzRecord* record, int16_t page) {
    saisierec* context = FormOf(record);
    if (!context) return;
    if (record->closed) {
        // A closed dialog has no page to change now, so the number is kept as the one to start on.
        context->startPage = page;
        return;
    }
    context->pendingPage = page;
    // Inside one of the form's own callbacks the request is only left pending, so the form is not
    // entered again from within itself; otherwise it is run at once.
    if (!InsideCallback(record)) SendFormEvent(record, FormMessage::RunPending);
}

int16_t DialKzGetCurrentPage(DialKzRecord* record) {
    saisierec* context = FormOf(record);
    return context ? static_cast<int16_t>(context->GetCurrentPage()) : 0;
}

void DialKzGotoVariable(DialKzRecord* record, const char* name) {
    if (!IsOpen(record)) return;
    const Name n(name);
    if (n.p[0] == 0) return;
    saisierec* context = FormOf(record);
    {
        // This inner scope ends before the event is sent: SendFormEvent switches the variables in
        // by itself, and the first switch should be undone by then.
        DialogVariables variables(record);
        VFormObjectRef* reference = VFormObjectRefByVariable(n.p, false);
        if (!reference) return;
        FormContextSetObjectRef(context, reference);
        // Gives up the reference obtained above once the context has been given the object.
        reference->Release();
    }
    if (!InsideCallback(record)) SendFormEvent(record, FormMessage::RunPending);
}

void DialKzHighlightText(DialKzRecord* record, int32_t start, int32_t end) {
    saisierec* context = FormOf(record);
    if (!context) return;
    // Applies to whichever object has the focus; without one the call does nothing.
    if (VFormObject* object = FocusedObject(context)) object->SetSelectionRange(start, end);
}

void DialKzGetLastObject(DialKzRecord* record, uint8_t* out) {
    if (!out) return;
    out[0] = 0;
    saisierec* context = FormOf(record);
    if (!context) return;
    // While no object has the focus, the one that had it before is reported. The name given is the
    // object name, not the variable.
    FormRecordHandle last = context->focusObject ? context->focusObject : context->previousFocus;
    if (!last || !*last) return;
    const uint8_t length = std::min<uint8_t>((*last)->name[0], kDialKzObjectNameMax);
    out[0] = length;
    std::memcpy(out + 1, (*last)->name + 1, length);
}

void DialKzGetCurrentObjectName(DialKzRecord* record, uint8_t* out) {
    if (!out) return;
    out[0] = 0;
    saisierec* context = FormOf(record);
    if (!context) return;
    // Cleared before the event, so a name found there afterwards was set by this check and is not
    // left over from an earlier one.
    context->hitObjectName[0] = 0;
    SendFormEvent(record, FormMessage::CheckEntry);
    if (context->hitObjectName[0] != 0) {
        std::memcpy(out, context->hitObjectName, context->hitObjectName[0] + 1u);
        return;
    }
    // The form reports its current object: a variable's object by its variable, any other by
    // its object name.
    FormRecordHandle current = context->focusObject;
    // Read only after the event, whose handling may have moved the focus.
    if (!current || !*current) return;
    const uint8_t* name = (*current)->name;
    if (ActiveObjectRecord* a = ActiveOf(current)) name = a->variableName;
    const uint8_t length = std::min<uint8_t>(name[0], kFormRecordNameMax);
    out[0] = length;
    std::memcpy(out + 1, name + 1, length);
}

void DialKzMenuCommand(DialKzRecord* record, int16_t menu, int16_t item) {
    if (!FormOf(record)) return;
    // The menu goes into the high word and the item into the low one: menu 3, item 5 gives
    // 0x00030005. The 16-bit casts keep a negative item from spreading its sign over the menu's
    // half.
    SendFormEvent(record, FormMessage::Wake,
                  static_cast<uint32_t>(static_cast<uint16_t>(menu)) << 16 |
                      static_cast<uint16_t>(item));
}

bool DialKzNameEquals(ConstStr255Param name, const char* other) {
    // A null on either side is unequal, even to another null.
    if (!name || !other) return false;
    const Name n(other);
    return NamesEqual(name, n.p);
}

bool DialKzNameEquals2(const char* name, ConstStr255Param other) {
    return DialKzNameEquals(other, name);
}

void DialKzGetDragInfo(DialKzRecord* record, DialKzDragInfo* out) {
    if (!out) return;
    *out = DialKzDragInfo{};
    saisierec* context = FormOf(record);
    if (!context) return;
    // The target is filled in before the drop is tested, so it can be set while the point, the
    // elements and the source are still zero.
    CopyVariableName(ActiveOf(context->dropTarget), out->target);
    DragDropState drop;
    // The smaller of the two sizes is copied, so neither buffer is overrun if their lengths
    // differ.
    std::memcpy(drop.bytes, context->dropInfo,
                std::min(sizeof context->dropInfo, sizeof drop.bytes));
    if (!drop.DropRecorded()) return;
    out->point.v = drop.DropV();
    out->point.h = drop.DropH();
    out->targetElement = drop.DropElement();
    out->sourceElement = drop.SourceElement();
    // The source's object and context may belong to a form that has closed since: both are
    // looked up among the live ones.
    CopyVariableName(ActiveOf(TextSelectionForms().LiveObjectRecord(drop.SourceRecord(), nullptr)),
                     out->source);
    out->sourceDialog = DialKzDialogOfFormContext(drop.SourceContext());
}

bool DialKzGetListCurrentItem(DialKzRecord* record, const char* name, int32_t* descriptor,
                              int32_t* number, uint8_t* text) {
    // Outputs are cleared first, so after false they hold 0 and an empty text; each pointer may be
    // null.
    if (descriptor) *descriptor = 0;
    if (number) *number = 0;
    if (text) text[0] = 0;
    // The variable holds a number that stands for the list. It is looked up before use, so a value
    // that names no list ends the call here.
    HListRef list = HListFromReference(DialKzGetLong(record, name));
    if (!list) return false;
    // Brought up to date before the current row is read, so the row number and rowCount below
    // describe the same state of the list.
    HListUpdateRows(list);
    const int32_t current = HListGetCurrentRow(list);
    // Rows count from 1: in a list of 5 rows, 0 and 6 both mean there is no current item.
    if (current < 1 || current > list->rowCount) return false;
    HListItemHandle item = HListGetItem(list, current);
    if (!item || !*item) return false;
    if (descriptor) *descriptor = (*item)->userData;
    if (number) *number = (*item)->number;
    if (text) {
        const uint8_t length = std::min<uint8_t>((*item)->text[0], kDialKzListItemTextMax);
        text[0] = length;
        std::memcpy(text + 1, (*item)->text + 1, length);
    }
    return true;
}
