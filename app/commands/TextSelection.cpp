#include "commands/TextSelection.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>

#include "commands/BlobParameters.h"
#include "commands/TextCells.h"
#include "commands/TextSelectionForms.h"
#include "commands/VariableParameters.h"
#include "commands/VariablePointers.h"
#include "language/CompiledMode.h"
#include "language/FormObjectsByName.h"
#include "language/MethodContext.h"
#include "language/ParameterAccess.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/TokenFormat.h"
#include "language/ValueCells.h"
#include "language/VariableRefs.h"
#include "language/VariableTables.h"
#include "shell/processes/ProcessTable.h"
#include "shell/windows/FormRecords.h"
#include "storage/Tables.h"
#include "toolbox/core/VPointer.h"

namespace {

using K = ValueKind;

// What 209 answers without a selection to read.
constexpr int32_t kNoSelectionStart = -1;
constexpr int32_t kNoSelectionEnd = -2;
// The scope byte of a variable token that names an interprocess variable.
constexpr uint8_t kInterprocessTokenScope = 2;

// The form context of the running method when it is a data-entry context, else null.
void* EntryContext() {
    const MethodContext* context = CurrentMethodContext();
    void* form = context ? context->formContext : nullptr;
    return form && TextSelectionForms().HasEntryContext(form) ? form : nullptr;
}

// The field or variable token of a reference parameter, which designates the objects showing
// that field or variable; false for any other parameter.
bool ReferenceToken(const CommandCall* call, int16_t n, MethodToken* out) {
    const ParsedParameter p = ReadParameterRecord(ParameterRecordAt(call, n));
    if (p.kind == kParameterVariable) {
        MakeNameToken(*out, kTokenProcessVariable, p.name);
        if (p.scope == kVariableScopeInterprocess) out->bytes[1] = kInterprocessTokenScope;
        return true;
    }
    if (p.kind == kParameterField) {
        MakeFieldTokenValue(*out, p.field.fField, p.field.fTable, p.field.fDepth, p.field.fPath);
        return true;
    }
    return false;
}

// A number parameter given as a value or as a variable: a long cell as it is, a real rounded;
// 0 for anything else.
int32_t NumberOf(const CommandCall* call, int16_t n) {
    if (const ValueCell* cell = ValueParameter(call, n)) return ParameterLong(*cell);
    VariableRef ref;
    if (!VariableParameterAt(call, n, &ref)) return 0;
    ValueCell value{};
    GetVariableThroughRef(ref, &value);
    const int32_t number = ParameterLong(value);
    ReleaseRefValue(ref, &value);
    return number;
}

// Whether parameter n holds a real or a long (or, with integerToo, an integer), or its variable
// was made a long variable; false, nothing changed, when it holds another kind while compiled
// code runs. An element of an array keeps its array's kind.
bool EnsureNumberVariable(const CommandCall* call, int16_t n, bool integerToo) {
    const ValueKind kind = GetParamValueType(ParametersOf(call), n);
    if (kind == K::kReal || kind == K::kLongint || (integerToo && kind == K::kInteger)) return true;
    if (IsCompiledMode()) return false;
    VariableRef ref;
    if (!VariableParameterAt(call, n, &ref) || ref.element != -1) return true;
    ValueCell value{};
    GetVariableThroughRef(ref, &value);
    DisposeValue(value);
    ValueCell cell{};
    cell.fType = K::kLongint;
    cell.uValue.fLongint = 0;
    SetVariableThroughRef(ref, cell);
    return true;
}

void SetLong(const CommandCall* call, int16_t n, int32_t value) {
    SetParamLong(ParametersOf(call), n, value);
}

// Parameter n's variable receives a pointer to a new record holding the block.
void StorePointerInVariable(const CommandCall* call, int16_t n, const PointerBlock& block) {
    VariableRef ref;
    if (!VariableParameterAt(call, n, &ref)) return;
    ValueCell previous{};
    GetVariableThroughRef(ref, &previous);
    ValueCell cell{};
    cell.fType = K::kPointer;
    Handle record = NewHandle(kPointerBlockSize);
    if (record) std::memcpy(*record, &block, sizeof block);
    cell.uValue.fPointer = record;
    if (ref.element == -1) {
        DisposeValue(previous);
        SetVariableThroughRef(ref, cell);
        return;
    }
    ReleaseRefValue(ref, &previous);
    SetVariableThroughRef(ref, cell);
    DisposeValue(cell);
}

PointerBlock VariablePointer(const uint8_t* name, uint8_t scope) {
    PointerBlock block{};
    block.fClass = kPointerClassVariable;
    block.fScope = scope;
    const uint8_t length = std::min<uint8_t>(name[0], kPointerNameSize - 1);
    block.uValue.fVariable.fName[0] = length;
    std::memcpy(block.uValue.fVariable.fName + 1, name + 1, length);
    block.uValue.fVariable.fIndice = -1;
    return block;
}

// The pointer to what a drag source object shows: an active object's or a list box's variable,
// a field (of the form's table when the object names none); zeros for no live object.
PointerBlock SourcePointer(uint32_t source) {
    PointerBlock block{};
    int16_t formTable = 0;
    FormRecordHandle record = TextSelectionForms().LiveObjectRecord(source, &formTable);
    if (!record || !*record) return block;
    const Size size = GetHandleSize(reinterpret_cast<Handle>(record));
    const uint8_t type = (*record)->type;
    if (type == kActiveObjectRecordType && size >= Size(sizeof(ActiveObjectRecord))) {
        const auto* active = reinterpret_cast<const ActiveObjectRecord*>(*record);
        return VariablePointer(active->variableName, active->interprocess
                                                         ? uint8_t(kVariableScopeInterprocess)
                                                         : uint8_t(kVariableScopeProcess));
    }
    if (type == kListBoxRecordType && size >= Size(sizeof(ListBoxRecord))) {
        const auto* list = reinterpret_cast<const ListBoxRecord*>(*record);
        return VariablePointer(list->variableName, list->variableScope);
    }
    if (type == kFieldRecordType && size >= kFieldRecordFixedSize) {
        const auto* field = reinterpret_cast<const FieldRecord*>(*record);
        block.fClass = kPointerClassTableOrField;
        block.uValue.fTableField.fField = field->fieldNumber;
        block.uValue.fTableField.fTable = field->tableNumber ? field->tableNumber : formTable;
    }
    return block;
}

// The drag information of the running method: the process's own while it runs for a drag over
// an object, else that of the last drop on its form; false without either.
bool CurrentDragInfo(DragDropState* out) {
    const MethodContext* context = CurrentMethodContext();
    if (context && context->eventCode == kFormEventDragOver && gCurrentProcessRecord) {
        *out = gCurrentProcessRecord->dragInfo;
        return true;
    }
    void* form = EntryContext();
    return form && TextSelectionForms().EntryDragInfo(form, out);
}

// The list box of 837 and 844: the object itself, or `*` and its name; the index of the first
// variable follows.
struct ListBoxDesignation {
    bool valid = true;
    bool byName = false;
    MethodToken token{};
    Str255 name = {0};
    int16_t firstVariable = 2;
};

ListBoxDesignation DesignationOf(const CommandCall* call) {
    ListBoxDesignation d;
    if (IsStarParameter(call, 1)) {
        d.byName = true;
        d.firstVariable = 3;
        if (const ValueCell* cell = ValueParameter(call, 2)) {
            const std::vector<uint8_t> text = TextBytesOf(*cell);
            const size_t length = std::min<size_t>(text.size(), 255);
            d.name[0] = uint8_t(length);
            if (length) std::memcpy(d.name + 1, text.data(), length);
        }
        return d;
    }
    d.valid = ReferenceToken(call, 1, &d.token);
    return d;
}

} // namespace

void ReadSelectionCommand(CommandCall* call) {
    const bool withObject = call->parameterCount == 3;
    const int16_t first = withObject ? 2 : 1;
    int32_t start = kNoSelectionStart;
    int32_t end = kNoSelectionEnd;
    if (void* form = EntryContext()) {
        uint8_t answered = 0;
        MethodToken token;
        if (withObject && ReferenceToken(call, 1, &token)) {
            int32_t objectStart = 0;
            int32_t objectEnd = 0;
            ApplyToMatchingFormObjects(form, &token, nullptr, GetObjectSelectionCallback,
                                       &objectStart, &objectEnd, &answered);
            if (answered) {
                start = objectStart;
                end = objectEnd;
            }
        }
        int32_t focusStart = 0;
        int32_t focusEnd = 0;
        if (!answered && TextSelectionForms().FocusedSelection(form, &focusStart, &focusEnd)) {
            start = focusStart + 1;
            end = focusEnd + 1;
        }
    }
    SetLong(call, first, start);
    SetLong(call, static_cast<int16_t>(first + 1), end);
}

void SetSelectionCommand(CommandCall* call) {
    const bool withObject = call->parameterCount == 3;
    const int16_t first = withObject ? 2 : 1;
    void* form = EntryContext();
    if (!form) return;
    MethodToken token;
    if (withObject && ReferenceToken(call, 1, &token))
        TextSelectionForms().SetNextFocusObject(form, token);
    // Positions are 1-based in the language; the reduction is done in 64 bits so that the
    // lowest number does not wrap.
    const int64_t start = int64_t(NumberOf(call, first)) - 1;
    const int64_t end = int64_t(NumberOf(call, static_cast<int16_t>(first + 1))) - 1;
    // The end is held above as well as below: a 16-bit end must not wrap to a positive one.
    TextSelectionForms().SetPendingSelection(
        form, int16_t(std::clamp<int64_t>(start, 0, kSelectionPositionMax)),
        int16_t(std::clamp<int64_t>(end, -1, kSelectionPositionMax)));
}

void PageCommand(CommandCall* call) {
    void* form = EntryContext();
    FormPages pages;
    if (!form || !TextSelectionForms().GetPages(form, &pages)) return;
    ITextSelectionForms& forms = TextSelectionForms();
    const int16_t base = pages.pending > 0 ? pages.pending : pages.current;
    switch (call->commandNumber) {
    case kCommandGoToPage: {
        const ValueCell* cell = ValueParameter(call, 1);
        int16_t page = cell ? ParameterShort(*cell) : 0;
        if (page > pages.count) page = pages.count;
        if (page <= 0) page = 1;
        if (page != pages.current) forms.SetPendingPage(form, page);
        return;
    }
    case kCommandNextPage:
        if (base < pages.count) forms.SetPendingPage(form, static_cast<int16_t>(base + 1));
        return;
    case kCommandPreviousPage:
        if (base > 1) forms.SetPendingPage(form, static_cast<int16_t>(base - 1));
        return;
    default:
        return;
    }
}

void DragSourceCommand(CommandCall* call) {
    DragDropState drag;
    PointerBlock block{};
    int32_t element = -1;
    int16_t process = 0;
    if (CurrentDragInfo(&drag)) {
        block = SourcePointer(drag.SourceRecord());
        element = drag.SourceElement();
        process = drag.SourceProcess();
    }
    StorePointerInVariable(call, 1, block);
    SetLong(call, 2, element);
    SetLong(call, 3, process);
}

void DropPositionCommand(CommandCall* call) {
    DragDropState drag;
    const bool dragged = CurrentDragInfo(&drag);
    const int32_t element = dragged ? drag.DropElement() : -1;
    DragDropState dropped;
    void* form = EntryContext();
    if (call->parameterCount == 1 && form && TextSelectionForms().EntryDragInfo(form, &dropped) &&
        EnsureNumberVariable(call, 1, true)) {
        int32_t number = -1;
        int16_t formTable = 0;
        FormRecordHandle target =
            TextSelectionForms().LiveObjectRecord(dropped.DestinationRecord(), &formTable);
        if (!TextSelectionForms().ListBoxDropNumber(target, &number)) number = -1;
        SetLong(call, 1, number);
    }
    if (call->result) LongToValue(*call->result, element);
}

void RunningTablePointerCommand(CommandCall* call) {
    PointerBlock block{};
    const MethodContext* context = CurrentMethodContext();
    Handle table = context ? static_cast<Handle>(context->defaultTableContext) : nullptr;
    const int16_t number = table ? DescriptorTableNumber(table) : 0;
    if (number != 0) {
        block.fClass = kPointerClassTableOrField;
        block.uValue.fTableField.fTable = number;
    } else {
        block.fClass = kPointerClassVariable;
        block.fScope = kVariableScopeProcess;
        block.uValue.fVariable.fIndice = -1;
    }
    StorePointerResult(call, block);
}

void ListBoxCellsCommand(CommandCall* call) {
    const ListBoxDesignation d = DesignationOf(call);
    const int16_t second = static_cast<int16_t>(d.firstVariable + 1);
    if (!EnsureNumberVariable(call, d.firstVariable, false) ||
        !EnsureNumberVariable(call, second, false))
        return;
    const MethodContext* context = CurrentMethodContext();
    if (!context) return;
    const int16_t selector =
        call->commandNumber == kCommandListBoxFirstCells ? kListBoxFirstCells : kListBoxSecondCells;
    void* listBox = nullptr;
    void* reference =
        d.valid ? FindFirstMatchingListBox(context->formContext, d.byName ? nullptr : &d.token,
                                           d.byName ? d.name : nullptr, &listBox)
                : nullptr;
    ListBoxCell cell;
    if (listBox) cell = TextSelectionForms().GetListBoxCellPair(listBox, selector);
    if (reference) FormObjectWalk().ReleaseObjectRef(reference);
    SetLong(call, d.firstVariable, cell.column);
    SetLong(call, second, cell.row);
}
