#include "commands/VariablePointers.h"

#include <kzmac/MacMemory.h>

#include <cstdlib>
#include <cstring>

#include "access/CurrentRecords.h"
#include "access/NamedSets.h"
#include "commands/VariableParameters.h"
#include "language/ArrayCells.h"
#include "language/MethodContext.h"
#include "language/ParameterAccess.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "language/ValueCells.h"
#include "language/ValueConversions.h"
#include "language/VariableRefs.h"
#include "language/VariableTables.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/helpers/StringHelpers.h"
#include "shell/processes/ProcessTable.h"
#include "shell/processes/VKzVariables.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/VPointer.h"

namespace {

using K = ValueKind;

constexpr uint8_t kLozenge = 0xD7;
constexpr int32_t kPointerNameMax = 31;

void SetUndefined(ValueCell& cell) {
    cell = ValueCell{};
    cell.fType = K::kUndefined;
}

// The type of an element of an array of the kind (14 to 22), or the kind itself.
K ElementTypeOf(K kind) {
    switch (kind) {
    case K::kArrayReal:
        return K::kReal;
    case K::kArrayInteger:
        return K::kInteger;
    case K::kArrayLongint:
        return K::kLongint;
    case K::kArrayDate:
        return K::kDate;
    case K::kArrayText:
        return K::kText;
    case K::kArrayPicture:
        return K::kPicture;
    case K::kArrayPointer:
        return K::kPointer;
    case K::kArrayString:
        return K::kString;
    case K::kArrayBoolean:
        return K::kBoolean;
    default:
        return kind;
    }
}

// The element index a name ends with, in braces: the name is cut before the "{". -1 without
// braces; false for a malformed index (a brace alone, "}" first, or other than digits in them).
bool TakeElementIndex(uint8_t* name, int32_t* element) {
    int32_t open = 0, close = 0;
    for (int32_t i = 1; i <= name[0]; ++i) {
        const uint8_t c = name[i];
        if (StartsTwoByteChar(c)) {
            ++i;
            continue;
        }
        if (c == '{') open = i;
        if (c == '}') close = i;
        if (open != 0 && close == 0 && c != '{' && (c < '0' || c > '9')) return false;
    }
    *element = -1;
    if (open == 0 && close == 0) return true;
    if (open == 0 || close == 0 || close < open) return false;
    uint8_t digits[256] = {0};
    digits[0] = static_cast<uint8_t>(close - open - 1);
    std::memcpy(digits + 1, name + open + 1, digits[0]);
    *element = PStringToLong(digits);
    name[0] = static_cast<uint8_t>(open - 1);
    return true;
}

// The scope a name gives (2 for the interprocess prefix or the lozenge, which is then removed
// from the name), else 1.
uint8_t TakeScope(uint8_t* name) {
    const uint8_t prefix = gInterprocessPrefix[0];
    if (prefix > 0 && name[0] >= prefix &&
        std::memcmp(name + 1, gInterprocessPrefix + 1, prefix) == 0) {
        name[0] = static_cast<uint8_t>(name[0] - prefix);
        std::memmove(name + 1, name + 1 + prefix, name[0]);
        return 2;
    }
    if (name[0] > 0 && name[1] == kLozenge) {
        name[0] = static_cast<uint8_t>(name[0] - 1);
        std::memmove(name + 1, name + 2, name[0]);
        return 2;
    }
    return 1;
}

// The type 295 answers for a field parameter, as the table definition stores it.
int32_t FieldTypeCode(const ParsedParameter& p) {
    const MethodContext* context = CurrentMethodContext();
    Handle descriptor = nullptr;
    const int16_t field = ResolveFieldDescriptor(
        GetOpenDataFile(), p.field, &descriptor,
        static_cast<Handle>(context ? context->defaultTableContext : nullptr));
    if (field <= 0 || !descriptor) return kTypeOfNothing;
    return static_cast<int32_t>(GetFieldType(descriptor, field));
}

// The type of method parameter cell |number| of the running method, 5 without one.
K MethodParameterType(int16_t number) {
    const MethodContext* context = CurrentMethodContext();
    const int32_t n = std::abs(int32_t{number});
    if (!context || !context->parameters || !*context->parameters) return K::kUndefined;
    const int32_t cells = GetHandleSize(context->parameters) / int32_t{sizeof(ValueCell)};
    if (n > context->parameterCount || n >= cells) return K::kUndefined;
    return reinterpret_cast<const ValueCell*>(*context->parameters)[n].fType;
}

// Writes each pair (destination, source) from parameter 2 on into the target's variables.
void CopyPairsInto(const CommandCall* call, taskuser& target) {
    for (int16_t n = 2; n + 1 <= call->parameterCount; n = static_cast<int16_t>(n + 2)) {
        VariableRef destination, source;
        if (!VariableParameterAt(call, n, &destination) ||
            !VariableParameterAt(call, static_cast<int16_t>(n + 1), &source))
            return;
        ValueCell value{};
        GetVariableThroughRef(source, &value);
        // The write goes to the target's process variables for its length.
        VKzVariables* const own = gCurrentProcessRecord->processVariables;
        gCurrentProcessRecord->processVariables = target.processVariables;
        AssignThroughRef(destination, value, false);
        gCurrentProcessRecord->processVariables = own;
        ReleaseRefValue(source, &value);
    }
}

} // namespace

void StorePointerResult(const CommandCall* call, const PointerBlock& block) {
    if (!call->result) return;
    DisposeValue(*call->result);
    SetUndefined(*call->result);
    call->result->fType = K::kPointer;
    Handle record = NewHandleChecked(kPointerBlockSize);
    if (record) std::memcpy(*record, &block, sizeof block);
    call->result->uValue.fPointer = record;
}

void ClearVariable(CommandCall* call) {
    const ParsedParameter p = ReadParameterRecord(ParameterRecordAt(call, 1));
    if (p.kind == kParameterVariable) {
        VariableRef ref = MakeVariableRef(p.name, p.element, p.scope, p.frame);
        ValueCell value{};
        GetVariableThroughRef(ref, &value);
        // A row of a two-dimensional array stays its array's.
        if (p.element == -1 || !IsArrayKind(value.fType)) DisposeValue(value);
        SetUndefined(value);
        SetVariableThroughRef(ref, value);
        return;
    }
    const ValueCell* text = ValueParameter(call, 1);
    VKzVariables* table = GetVariableTable(kVariableScopeProcess);
    if (!text || !table) return;
    uint8_t name[256] = {0};
    ValueToString80(*text, name);
    DeleteVariable(*table, name);
}

void ParameterCount(CommandCall* call) {
    const MethodContext* context = CurrentMethodContext();
    const int32_t count = context ? context->parameterCount : 0;
    StoreNumberResult(call, count < 0 ? 0 : count);
}

void TypeOf(CommandCall* call) {
    const ParsedParameter p = ReadParameterRecord(ParameterRecordAt(call, 1));
    if (p.kind == kParameterField) {
        StoreNumberResult(call, FieldTypeCode(p));
        return;
    }
    K type = K::kUndefined;
    if (p.kind == kParameterMethod) {
        type = MethodParameterType(p.number);
    } else if (p.kind == kParameterVariable) {
        ValueCell value{};
        GetVariableValueByName(p.scope, p.name, &value);
        type = value.fType;
        if (p.element != -1 && type >= K::kArrayReal && type <= K::kArrayBoolean)
            type = ElementTypeOf(type);
    }
    if (type == K::kPicture) type = static_cast<K>(kTypeOfPicture);
    StoreNumberResult(call, static_cast<int32_t>(type));
}

bool VariablePointerOfName(const uint8_t* given, PointerBlock* out) {
    uint8_t name[256] = {0};
    std::memcpy(name, given, given[0] + 1u);
    TruncatePStringSafely(name, kPointerNameMax);
    if (name[0] > 2 && name[1] == '<' && name[2] == '>') {
        ExpandInterprocessPrefix(name);
        TruncatePStringSafely(name, kPointerNameMax);
    }
    int32_t element = -1;
    uint8_t kept[256];
    std::memcpy(kept, name, sizeof kept);
    const bool wellFormed = TakeElementIndex(name, &element);
    if (!wellFormed) {
        std::memcpy(name, kept, sizeof kept);
        element = -1;
    }
    *out = PointerBlock{};
    out->fClass = kPointerClassVariable;
    out->fScope = TakeScope(name);
    std::memcpy(out->uValue.fVariable.fName, name, name[0] + 1u);
    out->uValue.fVariable.fIndice = element;
    return wellFormed;
}

void PointerFromName(CommandCall* call) {
    uint8_t name[256] = {0};
    if (const ValueCell* text = ValueParameter(call, 1)) {
        if (text->fType == K::kString)
            std::memcpy(name, text->uValue.fString.fString, text->uValue.fString.fString[0] + 1u);
        else
            ValueToString80(*text, name);
    }
    PointerBlock block;
    if (!VariablePointerOfName(name, &block)) RaiseRuntimeErrorAtLine(kErrorBadIndexInName);
    StorePointerResult(call, block);
}

void RunningObjectPointer(CommandCall* call) {
    PointerBlock block{};
    const taskuser* process = gCurrentProcessRecord;
    if (process && process->runningObject)
        std::memcpy(&block, process->runningObject, sizeof block);
    StorePointerResult(call, block);
}

void IsNilPointer(CommandCall* call) {
    bool nil = true;
    const ValueCell* pointer = ValueParameter(call, 1);
    Handle record =
        pointer && pointer->fType == K::kPointer ? pointer->uValue.fPointer.get() : nullptr;
    if (record && *record && GetHandleSize(record) >= kPointerBlockSize) {
        PointerBlock block;
        std::memcpy(&block, *record, sizeof block);
        if (block.fClass == kPointerClassVariable)
            nil = block.uValue.fVariable.fName[0] == 0;
        else
            nil = block.uValue.fTableField.fField == 0 && block.uValue.fTableField.fTable == 0;
    }
    if (!call->result) return;
    DisposeValue(*call->result);
    SetUndefined(*call->result);
    call->result->fType = K::kBoolean;
    call->result->uValue.fBoolean = nil ? 1 : 0;
}

void SetProcessVariables(CommandCall* call) {
    const ValueCell* number = ValueParameter(call, 1);
    if (!number || !gCurrentProcessRecord) return;
    const int32_t given = ValueToLong(*number);
    // The most negative number has no positive form: it names no process.
    if (given == INT32_MIN) return;
    const int32_t process = given < 0 ? -given : given;
    if (process == 0 || process > gProcessRecordCount) return;
    taskuser* target = GetLiveProcessRecord(static_cast<int16_t>(process));
    if (!target || target->free || !target->processVariables) return;
    CopyPairsInto(call, *target);
}
