/*
 * Runs the hierarchical list commands by turning call parameters into arguments for the list
 * services and writing the answers back to variables or the call's result. HierarchicalListCommand
 * runs five commands directly and finds the others in a table, whose handlers get a list already
 * checked as live. Commands that work with rows call UpdateRows before they read or address them.
 * The array and resource commands may build a temporary list, load or save it by name, and must
 * free it themselves. Cells fetched through a variable reference are held locally and stored back
 * when changed.
 */
#include "commands/HierarchicalListCommands.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "commands/ArrayDeclarations.h"
#include "commands/ListServices.h"
#include "language/CompiledMode.h"
#include "language/LanguageArrays.h"
#include "language/ListResources.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/QueryVariables.h"
#include "language/RuntimeErrors.h"
#include "language/TokenFormat.h"
#include "language/ValueCells.h"
#include "language/VariableRefs.h"
#include "language/VariableTables.h"
#include "toolbox/core/ValueCell.h"

namespace {

using K = ValueKind;

IListCommandServices& Lists() {
    return ListCommandServices();
}

// A call without a parameter array counts as having none, whatever parameterCount says, so the
// tests for optional parameters fail cleanly.
int16_t Count(const CommandCall* call) {
    return call->parameters ? call->parameterCount : 0;
}

// The code is compared only when the parameter really is an operator, so a plain value never
// matches.
bool IsOperator(const CommandCall* call, int16_t n, uint8_t code) {
    uint8_t got = 0;
    return ArrayCommandOperator(call, n, &got) && got == code;
}

bool IsStar(const CommandCall* call, int16_t n) {
    return IsOperator(call, n, kOperatorStar);
}

// A parameter without a cell reads as false. A cell that is not a Boolean is judged by its long
// value, so the number 2 reads as true.
bool BooleanAt(const CommandCall* call, int16_t n) {
    const ValueCell* cell = ArrayCommandValue(call, n);
    if (!cell) return false;
    if (cell->fType == K::kBoolean) return cell->uValue.fBoolean != 0;
    return ValueToLong(*cell) != 0;
}

// The buffer must hold 256 bytes, a length byte and up to 255 characters. The length is zeroed
// first so that a parameter without a cell gives an empty text.
void TextAt(const CommandCall* call, int16_t n, uint8_t* out) {
    out[0] = 0;
    if (const ValueCell* cell = ArrayCommandValue(call, n)) ValueToString255(*cell, out);
}

// Parameter n as the item it addresses: `*` the current row's item, else a reference.
ListItemAddress AddressAt(const CommandCall* call, int16_t n) {
    ListItemAddress address;
    address.current = IsStar(call, n);
    if (!address.current) address.reference = ArrayCommandLong(call, n);
    return address;
}

// Parameters n and n + 1 as the sublist and its expanded state, when given.
ListSublistGiven SublistAt(const CommandCall* call, int16_t n) {
    ListSublistGiven sublist;
    // The presence of parameter n alone decides whether a sublist is given, so a given 0 is not
    // the same as an omitted one. The expanded state is false when parameter n + 1 has no cell.
    sublist.given = Count(call) >= n;
    if (sublist.given) {
        sublist.list = ArrayCommandLong(call, n);
        sublist.expanded = BooleanAt(call, n + 1);
    }
    return sublist;
}

// Parameter 1 as a live list; error 68 when it is not one.
bool LiveList(const CommandCall* call, int32_t* list) {
    *list = ArrayCommandLong(call, 1);
    if (Lists().IsLive(*list)) return true;
    // The error is raised here, so a caller only has to return when the answer is false.
    RaiseRuntimeError(kErrorNotAList);
    return false;
}

void StoreLong(CommandCall* call, int32_t value) {
    // The result cell can be null, in which case the value is dropped.
    if (call->result) LongToValue(*call->result, value);
}

// The variable of parameter n receives the value, when it names one.
void SetLongAt(const CommandCall* call, int16_t n, int32_t value) {
    // Output parameters are optional: one that is omitted or is not a variable is skipped without
    // an error, here and in the two setters below.
    VariableRef ref;
    if (Count(call) >= n && ArrayCommandVariable(call, n, &ref)) SetLongThroughRef(ref, value);
}

void SetTextAt(const CommandCall* call, int16_t n, const uint8_t* text) {
    VariableRef ref;
    if (Count(call) >= n && ArrayCommandVariable(call, n, &ref)) SetTextThroughRef(ref, text);
}

void SetBooleanAt(const CommandCall* call, int16_t n, bool value) {
    VariableRef ref;
    if (Count(call) >= n && ArrayCommandVariable(call, n, &ref)) SetBooleanThroughRef(ref, value);
}

// --- arrays ---

bool IsWholeNumberArray(K kind) {
    return kind == K::kArrayInteger || kind == K::kArrayLongint;
}

int32_t NumberElement(const ValueCell& cell, int32_t i) {
    if (cell.fType == K::kArrayInteger) return GetIntegerArrayElement(cell, i);
    if (cell.fType == K::kArrayReal) {
        // A real element is wrapped in a temporary cell so that it becomes a long by the same
        // conversion as a single real value.
        ValueCell real{};
        real.fType = K::kReal;
        real.uValue.fReal = GetRealArrayElement(cell, i);
        return ValueToLong(real);
    }
    return GetNumberArrayElement(cell, i);
}

// The elements 1 to n of the integer or long array (or, with `reals`, also the real array)
// that parameter n names; false for any other parameter.
bool ReadNumbers(const CommandCall* call, int16_t n, std::vector<int32_t>* out, bool reals) {
    VariableRef ref;
    // False means that no usable array was given. An empty array still gives true with nothing
    // appended, and callers rely on that difference.
    if (Count(call) < n || !ArrayCommandVariable(call, n, &ref)) return false;
    ValueCell cell{};
    GetVariableThroughRef(ref, &cell);
    const bool kind = IsWholeNumberArray(cell.fType) || (reals && cell.fType == K::kArrayReal);
    const bool taken = kind && IsSoundArray(cell);
    if (taken)
        for (int32_t i = 1; i <= GetArraySize(cell); ++i)
            out->push_back(NumberElement(cell, i));
    // The fetched cell is released whether or not its elements were taken; the values have been
    // copied into the vector by then.
    ReleaseRefValue(ref, &cell);
    return taken;
}

// An integer array keeps only 16 bits of the value, so 70000 is stored as 4464. False means the
// element could not be added, and callers stop there.
bool AppendWholeNumber(ValueCell& cell, int32_t value) {
    if (cell.fType == K::kArrayInteger)
        return AppendIntegerArrayElement(cell, static_cast<int16_t>(value));
    if (cell.fType == K::kArrayReal) return AppendRealArrayElement(cell, value);
    return AppendNumberArrayElement(cell, value);
}

// The values into the array that parameter n names: an undefined variable becomes a long array,
// an integer or long array takes exactly the values, any other is left alone.
void WriteWholeNumbers(const CommandCall* call, int16_t n, const std::vector<int32_t>& values) {
    VariableRef ref;
    if (!ArrayCommandVariable(call, n, &ref)) return;
    ValueCell cell{};
    GetVariableThroughRef(ref, &cell);
    // Noted before InitEmptyLongArray changes the kind, because the end of the method must still
    // know that the variable had no value.
    const bool fresh = cell.fType == K::kUndefined;
    if (fresh && !InitEmptyLongArray(cell)) return;
    if (!IsWholeNumberArray(cell.fType) || !IsSoundArray(cell)) {
        ReleaseRefValue(ref, &cell);
        return;
    }
    // The old elements go first, so an array of 10 that receives 3 values ends with 3 elements.
    DeleteArrayElements(cell, 1, GetArraySize(cell));
    // A failed append ends the loop, but the values added so far are still stored in the variable.
    for (int32_t value : values)
        if (!AppendWholeNumber(cell, value)) break;
    SetVariableThroughRef(ref, cell);
    if (ref.element != -1 && !fresh) DisposeValue(cell);
}

// --- building and changing ---

void AppendItem(CommandCall* call, int32_t list) {
    uint8_t text[256];
    TextAt(call, 2, text);
    Lists().AppendItem(list, text, ArrayCommandLong(call, 3), SublistAt(call, 4));
}

void InsertItem(CommandCall* call, int32_t list) {
    uint8_t text[256];
    TextAt(call, 3, text);
    // Parameter 2 names the item the insertion refers to, so text, reference and sublist each sit
    // one place later than in AppendItem.
    Lists().InsertItem(list, AddressAt(call, 2), text, ArrayCommandLong(call, 4),
                       SublistAt(call, 5));
    Lists().MarkDirty(list);
}

void ChangeItem(CommandCall* call, int32_t list) {
    uint8_t text[256];
    TextAt(call, 3, text);
    Lists().ChangeItem(list, AddressAt(call, 2), text, ArrayCommandLong(call, 4),
                       SublistAt(call, 5));
}

void DeleteItem(CommandCall* call, int32_t list) {
    // Rows are brought up to date before the item is addressed, since `*` means the item of the
    // current row.
    Lists().UpdateRows(list);
    // Only the presence of a third parameter counts; its value is not read.
    Lists().DeleteItem(list, AddressAt(call, 2), Count(call) == 3);
    Lists().MarkDirty(list);
}

void FreeList(CommandCall* call, int32_t list) {
    // A second parameter of any value sets the flag.
    Lists().Free(list, Count(call) >= 2);
}

// This command bypasses LiveList: a variable that does not hold a live list is left alone and
// raises no error. For a live one the list is marked first, then the same value is stored back
// into the variable.
void Redraw(CommandCall* call) {
    VariableRef ref;
    if (!ArrayCommandVariable(call, 1, &ref)) return;
    ValueCell cell{};
    GetVariableThroughRef(ref, &cell);
    const int32_t list = ValueToLong(cell);
    if (Lists().IsLive(list)) {
        Lists().MarkDirty(list);
        SetVariableThroughRef(ref, cell);
    }
    ReleaseRefValue(ref, &cell);
}

// --- reading ---

void ReadItem(CommandCall* call) {
    const int32_t list = ArrayCommandLong(call, 1);
    // Without a live list the output variables keep their values and no error is raised, unlike
    // the commands run from the table.
    if (!Lists().IsLive(list)) return;
    Lists().UpdateRows(list);
    const int32_t row = IsStar(call, 2) ? Lists().CurrentRow(list) : ArrayCommandLong(call, 2);
    ListItemRead item;
    // The flag tells the service whether the call has a parameter 5 to receive the sublist.
    Lists().ReadRow(list, row, Count(call) >= 5, &item);
    SetLongAt(call, 3, item.reference);
    SetTextAt(call, 4, item.text);
    SetLongAt(call, 5, item.sublist);
    SetBooleanAt(call, 6, item.expanded);
}

void SelectedItems(CommandCall* call, int32_t list) {
    Lists().UpdateRows(list);
    // The star may stand in place of the array (parameter 2) or after it (parameter 3). Either way
    // the result becomes the current item's reference instead of its row; only a star in third
    // place also reaches SelectedRows and so affects the array.
    const bool star = IsStar(call, 2) || IsStar(call, 3);
    VariableRef ref;
    if (Count(call) >= 2 && ArrayCommandVariable(call, 2, &ref))
        WriteWholeNumbers(call, 2, Lists().SelectedRows(list, IsStar(call, 3)));
    StoreLong(call, star ? Lists().CurrentReference(list) : Lists().CurrentRow(list));
}

void CountItems(CommandCall* call, int32_t list) {
    Lists().UpdateRows(list);
    // A star asks for the item count; without it the answer is the row count, which needs the
    // update above.
    StoreLong(call, IsStar(call, 2) ? Lists().ItemCount(list) : Lists().RowCount(list));
}

void ReadItemLook(CommandCall* call, int32_t list) {
    ListItemLook look;
    // When the item is not found, the variables of parameters 3 to 6 stay as they were.
    if (!Lists().GetItemLook(list, AddressAt(call, 2), &look)) return;
    SetBooleanAt(call, 3, look.enterable);
    SetLongAt(call, 4, look.style);
    SetLongAt(call, 5, look.icon);
    SetLongAt(call, 6, look.colour);
}

void ReadListLook(CommandCall* call, int32_t list) {
    const ListLook look = Lists().GetListLook(list);
    SetLongAt(call, 2, look.look);
    SetLongAt(call, 3, look.icon);
    SetLongAt(call, 4, look.rowHeight);
    SetLongAt(call, 5, look.doubleClick);
    SetLongAt(call, 6, look.multipleSelection);
    SetLongAt(call, 7, look.editable);
}

void ParentOfItem(CommandCall* call, int32_t list) {
    // The item may be given as `*`, the current row's item, so the rows must be up to date first.
    Lists().UpdateRows(list);
    StoreLong(call, Lists().ParentReference(list, AddressAt(call, 2)));
}

void PositionOfItem(CommandCall* call, int32_t list) {
    Lists().UpdateRows(list);
    StoreLong(call, Lists().PositionOf(list, ArrayCommandLong(call, 2)));
}

// --- setting ---

void SetItemLook(CommandCall* call, int32_t list) {
    ListItemLook look;
    look.enterable = BooleanAt(call, 3);
    // Only the low byte of the style is kept, so 257 becomes 1.
    look.style = ArrayCommandLong(call, 4) & 0xFF;
    look.icon = ArrayCommandLong(call, 5);
    look.colour = ArrayCommandLong(call, 6);
    // The last argument says whether a colour was given, which lets the service tell an omitted
    // colour from colour 0.
    Lists().SetItemLook(list, AddressAt(call, 2), look, Count(call) >= 6);
}

void SetListLook(CommandCall* call, int32_t list) {
    ListLook look;
    look.look = ArrayCommandLong(call, 2);
    look.icon = ArrayCommandLong(call, 3);
    look.rowHeight = ArrayCommandLong(call, 4);
    look.doubleClick = ArrayCommandLong(call, 5);
    look.multipleSelection = ArrayCommandLong(call, 6);
    look.editable = ArrayCommandLong(call, 7);
    // Passes how many settings were given, not counting the list itself: a call with 4 parameters
    // gives 3, meaning look, icon and row height. The lower bound keeps an empty call from giving
    // -1.
    Lists().SetListLook(list, look, static_cast<int16_t>(std::max(0, Count(call) - 1)));
}

void SelectByPosition(CommandCall* call, int32_t list) {
    Lists().UpdateRows(list);
    std::vector<int32_t> rows;
    // Only integer and long arrays are accepted here. Without one the service gets null and just
    // the single row; an empty array still passes a pointer, to an empty vector.
    const bool withRows = ReadNumbers(call, 3, &rows, false);
    Lists().SelectRow(list, ArrayCommandLong(call, 2), withRows ? &rows : nullptr);
}

void SelectByReference(CommandCall* call, int32_t list) {
    Lists().UpdateRows(list);
    std::vector<int32_t> references;
    // Null and an empty array are kept apart as in SelectByPosition, but the numbers are item
    // references rather than rows.
    const bool withReferences = ReadNumbers(call, 3, &references, false);
    Lists().SelectReference(list, ArrayCommandLong(call, 2),
                            withReferences ? &references : nullptr);
}

void SortList(CommandCall* call, int32_t list) {
    // Only the less-than operator turns the flag off; a missing parameter or any other operator
    // leaves it on.
    Lists().Sort(list, !IsOperator(call, 2, kOperatorLess));
}

void CopyList(CommandCall* call, int32_t list) {
    StoreLong(call, Lists().Copy(list));
}

// --- list resources ---

// Parameter n as a list name: its text (at most 80 characters), cut to `most`.
void NameAt(const CommandCall* call, int16_t n, uint8_t* out, int32_t most) {
    out[0] = 0;
    if (const ValueCell* cell = ArrayCommandValue(call, n)) ValueToString80(*cell, out);
    // Cutting only lowers the length byte: with a limit of 31, a 40-character name gets length 31
    // and its remaining bytes are ignored.
    out[0] = static_cast<uint8_t>(std::min<int32_t>(out[0], most));
}

// Both 0 and -1 mean that there is no such list, so lookup results must pass through this test
// before they are used as an id.
bool NamesAResource(int16_t id) {
    return id != -1 && id != 0;
}

// The id of the list resource of the name: the existing one, else a new directory entry's.
// False when the entry cannot be made.
bool IdForSaving(const uint8_t* name, int16_t* id) {
    *id = FindListIdByName(name);
    // An existing entry is reused, so saving under a known name replaces that list instead of
    // adding a second one.
    if (NamesAResource(*id)) return true;
    // The new entry starts as an empty handle; SaveUnderName has the real content written once the
    // id is known.
    Handle data = NewHandle(0);
    if (!data) return false;
    int16_t index = 0;
    AddListResource(data, name, 0, &index);
    // An index still 0 means that the entry was not added, so the handle still belongs to this
    // method and must be disposed of. After a successful add it must not be.
    if (index == 0) {
        DisposeHandle(data);
        return false;
    }
    *id = FindListIdByName(name);
    // AddListResource gives back an index, not an id, so the name is looked up again to get the
    // id.
    return NamesAResource(*id);
}

// Saves the list under the name; a failure is shown (message 77). Whether it was saved.
bool SaveUnderName(int32_t list, const uint8_t* name) {
    int16_t id = 0;
    // When no entry can be made there is no error code to pass on, so the failure is reported as
    // out of memory and nothing is saved.
    const OSErr err = IdForSaving(name, &id) ? Lists().SaveToResource(id, list) : OSErr{memFullErr};
    if (err != noErr) LanguageAlerts().ErrorAlertOS(kAlertListSaveFailed, err);
    return err == noErr;
}

void ListFromResource(CommandCall* call) {
    uint8_t name[256];
    NameAt(call, 1, name, kListNameParameterMax);
    const int32_t list = Lists().NewList(kCommandListTextLength);
    const int16_t id = FindListIdByName(name);
    // An unknown name answers 0, and the list just made is freed so that it does not linger
    // without a reference.
    if (!list || !NamesAResource(id)) {
        Lists().Free(list, false);
        StoreLong(call, 0);
        return;
    }
    const OSErr err = Lists().LoadFromResource(id, list);
    // A load error is shown, but the list is still returned and stays live; the method then has to
    // free it like any other.
    if (err != noErr) LanguageAlerts().ErrorAlertOS(kAlertListLoadFailed, err);
    StoreLong(call, list);
}

void ListToResource(CommandCall* call, int32_t list) {
    uint8_t name[256];
    NameAt(call, 2, name, kListNameParameterMax);
    // The outcome needs no handling here, since SaveUnderName has already shown any failure. The
    // list itself stays live.
    SaveUnderName(list, name);
}

// --- arrays ---

// The list that parameter n of 287 or 288 gives: a live list for a long or a real (0 when it is
// not live), else a list of the command's own, loaded from the resource of the name when there
// is one (its load error in *loadError).
struct CommandList {
    // 0 when there is no usable list; users of the structure test this before filling or reading
    // it.
    int32_t list = 0;
    // True only for a list that the command made itself, which it must free. A list passed by
    // reference belongs to the method and must survive the command.
    bool owned = false;
    // Filled only when the parameter is read as a name; it stays empty for a list reference.
    uint8_t name[256] = {0};
    OSErr loadError = noErr;
};

CommandList ListAt(const CommandCall* call, int16_t n) {
    CommandList given;
    const ValueCell* cell = ArrayCommandValue(call, n);
    // Only a long or a real is taken as a reference; any other kind of value is read as a name.
    if (cell && (cell->fType == K::kLongint || cell->fType == K::kReal)) {
        given.list = ValueToLong(*cell);
        if (!Lists().IsLive(given.list)) given.list = 0;
        return given;
    }
    NameAt(call, n, given.name, kListNameFromArraysMax);
    given.list = Lists().NewList(kCommandListTextLength);
    // A list that could not be made is not owned, so the later save and free steps are skipped for
    // it.
    given.owned = given.list != 0;
    return given;
}

// The index counts from 1. With references 10 and 20 for three texts the items get 10, 20 and 0;
// without an array they get 1, 2 and 3.
int32_t NumberElementOrIndex(const std::vector<int32_t>* numbers, int32_t i) {
    if (!numbers) return i;
    return i <= int32_t(numbers->size()) ? (*numbers)[size_t(i - 1)] : 0;
}

// The texts of the text or string array that parameter n names (none for anything else).
std::vector<std::vector<uint8_t>> ReadTexts(const CommandCall* call, int16_t n) {
    std::vector<std::vector<uint8_t>> texts;
    VariableRef ref;
    if (!ArrayCommandVariable(call, n, &ref)) return texts;
    ValueCell cell{};
    GetVariableThroughRef(ref, &cell);
    const bool text = cell.fType == K::kArrayText, string = cell.fType == K::kArrayString;
    if ((text || string) && IsSoundArray(cell)) {
        for (int32_t i = 1; i <= GetArraySize(cell); ++i) {
            // Room for a length byte and 255 characters, zeroed so that an element that is not
            // filled in reads as an empty text.
            std::vector<uint8_t> element(256, 0);
            if (text)
                GetTextArrayElement(cell, i, element.data(), 255);
            else
                GetStringArrayElement(cell, i, element.data(), 255);
            texts.push_back(std::move(element));
        }
    }
    ReleaseRefValue(ref, &cell);
    return texts;
}

void PublishOK(bool ok) {
    StoreLongKeepingKind(kVariableScopeProcess, kOKVariableName, ok ? 1 : 0);
}

void FillFromArrays(const CommandCall* call, int32_t list) {
    // Both arrays are read into memory before the list is cleared. A first parameter that is not a
    // text or string array gives no texts, so the list ends up empty.
    const std::vector<std::vector<uint8_t>> texts = ReadTexts(call, 1);
    std::vector<int32_t> references;
    // Unlike the selection commands, this one also accepts a real array for the references.
    const bool withReferences = ReadNumbers(call, 3, &references, true);
    Lists().Clear(list);
    for (int32_t i = 1; i <= int32_t(texts.size()); ++i)
        Lists().AppendArrayItem(list, texts[size_t(i - 1)].data(),
                                NumberElementOrIndex(withReferences ? &references : nullptr, i));
}

void ArraysToList(CommandCall* call) {
    // OK is 0 from the start and is set again at the end, once the outcome is known.
    PublishOK(false);
    CommandList target = ListAt(call, 2);
    // A list already saved under the name is loaded before it is refilled, so whatever Clear
    // leaves in place is saved back with the new items.
    if (target.owned && NamesAResource(FindListIdByName(target.name)) &&
        Lists().LoadFromResource(FindListIdByName(target.name), target.list) != noErr) {
        // A list that could not be read starts afresh.
        Lists().Free(target.list, false);
        target.list = Lists().NewList(kCommandListTextLength);
        // If the replacement cannot be made either, the list is 0 and not owned, so filling and
        // saving are both skipped and OK stays 0.
        target.owned = target.list != 0;
    }
    bool ok = false;
    if (target.list) {
        FillFromArrays(call, target.list);
        ok = true;
    }
    // A named list exists only for this command: it is saved and then freed, and a failed save
    // turns OK to 0. A list given by reference is changed in memory only.
    if (target.owned) {
        if (!SaveUnderName(target.list, target.name)) ok = false;
        Lists().Free(target.list, false);
    }
    PublishOK(ok);
}

bool IsTextArrayKind(K kind) {
    return kind == K::kArrayText || kind == K::kArrayString;
}

bool IsNumberArrayKind(K kind) {
    return kind == K::kArrayReal || IsWholeNumberArray(kind);
}

// The variable of parameter n made an empty text (or number) array; false (error 61 raised)
// when compiled code gives an array of another kind.
bool EmptyArrayAt(const CommandCall* call, int16_t n, bool texts, VariableRef* ref,
                  ValueCell* cell) {
    if (!ArrayCommandVariable(call, n, ref)) return false;
    GetVariableThroughRef(*ref, cell);
    // The kind is checked only in compiled mode. In interpreted mode the value goes straight to
    // the step below, which makes it an array of the wanted kind.
    if (IsCompiledMode() &&
        !(texts ? IsTextArrayKind(cell->fType) : IsNumberArrayKind(cell->fType))) {
        ReleaseRefValue(*ref, cell);
        RaiseRuntimeError(kErrorArrayTypeMismatch);
        return false;
    }
    if (!(texts ? EnsureTextArrayValue(*cell) : EnsureNumberArrayValue(*cell))) {
        ReleaseRefValue(*ref, cell);
        return false;
    }
    // The empty array is stored at once, but on success the cell is not released: FillArrays
    // appends to it and stores it again.
    SetVariableThroughRef(*ref, *cell);
    return true;
}

void FillArrays(const CommandCall* call, int32_t list) {
    VariableRef textRef, numberRef;
    ValueCell texts{}, numbers{};
    if (!EmptyArrayAt(call, 2, true, &textRef, &texts)) return;
    const bool withNumbers = Count(call) >= 3 && EmptyArrayAt(call, 3, false, &numberRef, &numbers);
    // A false answer for the third parameter can mean that it is no variable, where the texts
    // alone are filled, or that an error was raised, where the command must stop. The error global
    // tells the two apart.
    if (gLanguageRuntimeError != 0) return;
    std::vector<std::vector<uint8_t>> itemTexts;
    std::vector<int32_t> references;
    // With list 0 both vectors stay empty, so the arrays come out empty.
    if (list) Lists().TopLevelItems(list, &itemTexts, &references);
    for (size_t i = 0; i < itemTexts.size(); ++i) {
        if (!AppendTextArrayElement(texts, itemTexts[i].data())) break;
        // Uses the same index for both vectors, so TopLevelItems must give one reference for each
        // text.
        if (withNumbers && !AppendWholeNumber(numbers, references[i])) break;
    }
    // The appends changed only the local cells, so they are stored back into the variables here.
    SetVariableThroughRef(textRef, texts);
    if (withNumbers) SetVariableThroughRef(numberRef, numbers);
}

void ListToArrays(CommandCall* call) {
    CommandList source = ListAt(call, 1);
    if (source.owned)
        source.loadError = Lists().LoadFromResource(FindListIdByName(source.name), source.list);
    FillArrays(call, source.list);
    if (source.owned) Lists().Free(source.list, false);
    // The load error is kept until the arrays are written and the temporary list is freed, and
    // only then shown.
    if (source.loadError != noErr)
        LanguageAlerts().ErrorAlertOS(kAlertListLoadFailed, source.loadError);
}

using ListCommand = void (*)(CommandCall*, int32_t);

struct ListCommandEntry {
    int16_t number;
    ListCommand run;
};

// Commands whose first parameter must be a live list. A handler added here gets that check and
// error 68 from the dispatcher. The search compares numbers one by one, so the order of entries is
// free.
constexpr ListCommandEntry kListCommands[] = {
    {376, AppendItem},       {377, FreeList},       {379, SelectedItems},     {380, CountItems},
    {381, SelectByPosition}, {384, ListToResource}, {385, ChangeItem},        {386, SetItemLook},
    {387, SetListLook},      {391, SortList},       {624, DeleteItem},        {625, InsertItem},
    {626, CopyList},         {629, PositionOfItem}, {630, SelectByReference}, {631, ReadItemLook},
    {632, ReadListLook},     {633, ParentOfItem},
};

} // namespace

void HierarchicalListCommand(CommandCall* call) {
    // These five do not fit the table's check: 287 starts with an array, 288 may start with a list
    // name and 383 takes one, while 378 and 382 test the list themselves and stay silent when it
    // is not live.
    switch (call->commandNumber) {
    case 287:
        return ArraysToList(call);
    case 288:
        return ListToArrays(call);
    case 378:
        return ReadItem(call);
    case 382:
        return Redraw(call);
    case 383:
        return ListFromResource(call);
    default:
        break;
    }
    for (const ListCommandEntry& entry : kListCommands) {
        if (entry.number != call->commandNumber) continue;
        int32_t list = 0;
        if (!LiveList(call, &list)) {
            // These commands return a number, so besides error 68 they answer 0 rather than
            // leaving the result unset.
            if (call->commandNumber == 379 || call->commandNumber == 380 ||
                call->commandNumber == 626 || call->commandNumber == 629)
                StoreLong(call, 0);
            return;
        }
        entry.run(call, list);
        return;
    }
}
