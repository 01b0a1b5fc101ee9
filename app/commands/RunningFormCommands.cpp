#include "commands/RunningFormCommands.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "commands/BlobParameters.h"
#include "commands/RunningForms.h"
#include "commands/TextCells.h"
#include "commands/VariableParameters.h"
#include "commands/VariablePointers.h"
#include "language/FormObjectsByName.h"
#include "language/MethodContext.h"
#include "language/ParameterAccess.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "language/VariableTables.h"
#include "shell/windows/FormRecords.h"
#include "toolbox/core/ValueCell.h"

namespace {

using K = ValueKind;

// The most characters of an object name.
constexpr int32_t kObjectNameMax = 31;
// The scope byte of a variable token naming an interprocess variable.
constexpr uint8_t kInterprocessTokenScope = 2;

// The form context of the running method, as the form engine checks it.
void* RunningContext() {
    const MethodContext* method = CurrentMethodContext();
    return RunningForms().RunningContext(method ? method->formContext : nullptr);
}

// An object designation read from the parameters: a field or variable token, or a name after
// `*`; `next` is the parameter that follows it.
struct ObjectDesignation {
    bool byName = false;
    MethodToken token{};
    Str255 name = {0};
    int16_t next = 2;
    const MethodToken* DataSource() const { return byName ? nullptr : &token; }
    ConstStr255Param Name() const { return byName ? name : nullptr; }
};

void CopyNameOf(const ValueCell* cell, Str255 name, int32_t most) {
    name[0] = 0;
    if (!cell) return;
    const std::vector<uint8_t> bytes = TextBytesOf(*cell);
    const size_t length = std::min<size_t>(bytes.size(), size_t(most));
    name[0] = uint8_t(length);
    if (length) std::memcpy(name + 1, bytes.data(), length);
}

// The token of a field or variable parameter record; false for any other parameter.
bool TokenOfParameter(const CommandCall* call, int16_t n, MethodToken* token) {
    const ParsedParameter p = ReadParameterRecord(ParameterRecordAt(call, n));
    std::memset(token, 0, sizeof *token);
    if (p.kind == kParameterField) {
        MakeFieldTokenValue(*token, p.field.fField, p.field.fTable, p.field.fDepth, p.field.fPath);
        return true;
    }
    if (p.kind == kParameterVariable) {
        MakeNameToken(*token, kTokenProcessVariable, p.name);
        token->bytes[1] = p.scope == kVariableScopeInterprocess ? kInterprocessTokenScope : 0;
        return true;
    }
    return false;
}

ObjectDesignation ReadObjectDesignation(const CommandCall* call) {
    ObjectDesignation d;
    if (IsStarParameter(call, 1)) {
        d.byName = true;
        CopyNameOf(ValueParameter(call, 2), d.name, kObjectNameMax);
        d.next = 3;
    } else if (!TokenOfParameter(call, 1, &d.token)) {
        // Anything else designates nothing: an empty name matches no object.
        d.byName = true;
    }
    return d;
}

bool BooleanParameter(const CommandCall* call, int16_t n) {
    const ValueCell* cell = ValueParameter(call, n);
    if (!cell) return false;
    if (cell->fType == K::kBoolean) return cell->uValue.fBoolean != 0;
    return NumberParameter(call, n, 0) != 0;
}

bool InFormSizeRange(int32_t value) {
    return value >= 0 && value <= kFormSizeMax;
}

bool IsNameCell(const ValueCell& cell) {
    return IsTextCell(cell) || cell.fType == K::kStringField;
}

FormHeaderRecord* HeaderRecordOf(FormRecordHandle header) {
    if (!header || !*header ||
        GetHandleSize(reinterpret_cast<Handle>(header)) < kFormHeaderFixedSize)
        return nullptr;
    return RecordAs<FormHeaderRecord>(header);
}

void ShowScrollBarsCallback(void* object, bool, void* horizontal, void* vertical, void*, void*) {
    RunningForms().ShowScrollBars(object, *static_cast<bool*>(horizontal),
                                  *static_cast<bool*>(vertical));
}

void ScrollObjectCallback(void* object, bool, void* position, void* mode, void*, void*) {
    RunningForms().ScrollObject(object, *static_cast<int32_t*>(position),
                                *static_cast<int16_t*>(mode));
}

// The size from a reference object: its right and bottom edges plus the margins.
void StoreReferenceSize(const CommandCall* call, void* context, FormHeaderRecord* header,
                        const ValueCell& first) {
    Str255 name;
    CopyNameOf(&first, name, kInlineStringChars);
    const int32_t h = NumberParameter(call, 2, 0);
    const int32_t v = NumberParameter(call, 3, 0);
    if (!InFormSizeRange(h) || !InFormSizeRange(v) || name[0] < 1 || name[0] > kObjectNameMax) {
        RaiseRuntimeErrorAtLine(kErrorFormSizeOutOfRange);
        return;
    }
    std::memset(header->sizeReferenceObject, 0, sizeof header->sizeReferenceObject);
    std::memcpy(header->sizeReferenceObject, name, name[0] + 1u);
    header->horizontalSize = int16_t(-h);
    header->verticalSize = int16_t(-v);
    RunningForms().MarkLayoutChanged(context);
}

// A size of its own, or with `*` margins around the objects.
void StoreOwnSize(const CommandCall* call, void* context, FormHeaderRecord* header) {
    const int32_t width = NumberParameter(call, 1, 0);
    const int32_t height = NumberParameter(call, 2, 0);
    if (!InFormSizeRange(width) || !InFormSizeRange(height)) {
        RaiseRuntimeErrorAtLine(kErrorFormSizeOutOfRange);
        return;
    }
    const bool margins = IsStarParameter(call, 3);
    std::memset(header->sizeReferenceObject, 0, sizeof header->sizeReferenceObject);
    header->horizontalSize = int16_t(margins ? -width : width);
    header->verticalSize = int16_t(margins ? -height : height);
    RunningForms().MarkLayoutChanged(context);
}

// The fixed flag (the inverse of the first parameter) and the limits of one direction; an
// absent limit keeps its stored value.
void SetFormResizing(const CommandCall* call, bool horizontal) {
    void* const context = RunningContext();
    FormHeaderRecord* header =
        context ? HeaderRecordOf(RunningForms().FormHeader(context)) : nullptr;
    if (!header) return;
    int16_t& minimum = horizontal ? header->minimumWidth : header->minimumHeight;
    int16_t& maximum = horizontal ? header->maximumWidth : header->maximumHeight;
    const int32_t low = HasParameter(call, 2) ? NumberParameter(call, 2, 0) : minimum;
    const int32_t high = HasParameter(call, 3) ? NumberParameter(call, 3, 0) : maximum;
    if (!InFormSizeRange(low) || !InFormSizeRange(high)) {
        RaiseRuntimeErrorAtLine(kErrorFormSizeOutOfRange);
        return;
    }
    (horizontal ? header->fixedWidth : header->fixedHeight) = BooleanParameter(call, 1) ? 0 : 1;
    minimum = int16_t(low);
    maximum = int16_t(high);
    RunningForms().MarkLayoutChanged(context);
}

} // namespace

void RefuseEntryCommand(CommandCall* call) {
    void* const context = RunningContext();
    if (!context || !RunningForms().IsDataEntry(context)) {
        RaiseRuntimeErrorAtLine(kErrorNoDataEntryForm);
        return;
    }
    const ParsedParameter p = ReadParameterRecord(ParameterRecordAt(call, 1));
    if (p.kind == kParameterField)
        RunningForms().RefuseField(context, p.field.fTable, p.field.fField);
    else
        RunningForms().RefuseEntry(context);
}

void RedrawObjectsCommand(CommandCall* call) {
    void* const context = RunningContext();
    if (!context) return;
    MethodToken token;
    if (TokenOfParameter(call, 1, &token) && TokenKindOf(token) == kTokenField) {
        ApplyToMatchingFormObjects(context, &token, nullptr, RedrawObjectCallback, nullptr, nullptr,
                                   nullptr);
        return;
    }
    Str255 name;
    CopyNameOf(ValueParameter(call, 1), name, kObjectNameMax);
    ApplyToMatchingFormObjects(context, nullptr, name, RedrawObjectCallback, nullptr, nullptr,
                               nullptr);
}

void CurrentPageCommand(CommandCall* call) {
    void* const context = RunningContext();
    const int32_t page = context ? FormObjectWalk().CurrentPage(context) : 0;
    if (call->result) StoreLongResult(*call->result, page);
}

void CurrentObjectPointerCommand(CommandCall* call) {
    PointerBlock block;
    std::memset(&block, 0, sizeof block);
    if (void* const context = RunningContext())
        RunningForms().DescribeCurrentObject(context, &block);
    StorePointerResult(call, block);
}

void SetFormTimerCommand(CommandCall* call) {
    if (void* const context = RunningContext())
        RunningForms().StartTimer(context, NumberParameter(call, 1, 0));
}

void EnteredTextCommand(CommandCall* call) {
    bool copied = false;
    void* const context = RunningContext();
    Handle text = context ? RunningForms().EntryText(context, &copied) : nullptr;
    StoreTextInResultCell(ParametersOf(call), text);
    if (copied && text) DisposeHandle(text);
}

void ShowScrollBarsCommand(CommandCall* call) {
    void* const context = RunningContext();
    if (!context) return;
    const ObjectDesignation d = ReadObjectDesignation(call);
    bool horizontal = BooleanParameter(call, d.next);
    bool vertical = BooleanParameter(call, int16_t(d.next + 1));
    ApplyToMatchingFormObjects(context, d.DataSource(), d.Name(), ShowScrollBarsCallback,
                               &horizontal, &vertical, nullptr);
}

void GotoObjectCommand(CommandCall* call) {
    void* const context = RunningContext();
    if (!context) return;
    const ObjectDesignation d = ReadObjectDesignation(call);
    const bool withValue = HasParameter(call, d.next);
    RunningForms().RequestFocus(context, d.DataSource(), d.Name(), withValue,
                                withValue ? NumberParameter(call, d.next, -1) : -1);
}

void FormSizeCommand(CommandCall* call) {
    void* const context = RunningContext();
    FormHeaderRecord* header =
        context ? HeaderRecordOf(RunningForms().FormHeader(context)) : nullptr;
    if (!header) return;
    const ValueCell* first = ValueParameter(call, 1);
    if (first && IsNameCell(*first))
        StoreReferenceSize(call, context, header, *first);
    else
        StoreOwnSize(call, context, header);
}

void FormHorizontalResizingCommand(CommandCall* call) {
    SetFormResizing(call, true);
}

void FormVerticalResizingCommand(CommandCall* call) {
    SetFormResizing(call, false);
}

void ListFormRowCommand(CommandCall* call) {
    const MethodContext* method = CurrentMethodContext();
    int32_t row = 0;
    if (method && method->eventCode == kListRowEvent && method->formContext) {
        const int32_t index = RunningForms().ListRowIndex(method->formContext);
        if (index >= 0) row = index + 1;
    }
    if (call->result) StoreLongResult(*call->result, row);
}

void SpellCheckEntryCommand(CommandCall*) {
    if (void* const context = RunningContext()) RunningForms().SpellCheckEntry(context);
}

void SpellCheckLanguageCommand(CommandCall* call) {
    SetCommandOK(0);
    if (HasParameter(call, 1))
        SetCommandOK(RunningForms().SelectSpellCheckLanguage(NumberParameter(call, 1, 0)) ? 1 : 0);
    StoreCommandOK();
}

void ScrollObjectsCommand(CommandCall* call) {
    const ObjectDesignation d = ReadObjectDesignation(call);
    int32_t position = -1;
    bool forced = false;
    if (!IsStarParameter(call, d.next) && HasParameter(call, d.next)) {
        position = NumberParameter(call, d.next, -1);
        forced = IsStarParameter(call, int16_t(d.next + 1));
    }
    int16_t mode = forced ? kScrollForced : position == -1 ? kScrollToCurrent : kScrollToPosition;
    void* const context = RunningContext();
    if (!context) return;
    if (RunningForms().RequestListScroll(context, d.DataSource(), d.Name(), position, mode)) return;
    ApplyToMatchingFormObjects(context, d.DataSource(), d.Name(), ScrollObjectCallback, &position,
                               &mode, nullptr);
}
