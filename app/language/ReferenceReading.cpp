#include "language/ReferenceReading.h"

#include <algorithm>
#include <cstring>

#include "language/ProcessLanguageGlobals.h"
#include "language/TokenFormat.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"

namespace {

bool IsVariableKind(uint8_t kind) {
    return kind == kTokenProcessVariable || kind == kTokenLocalVariable ||
           kind == kTokenInterprocessVariable;
}

uint8_t ScopeOfKind(uint8_t kind) {
    if (kind == kTokenLocalVariable) return kVariableScopeLocal;
    if (kind == kTokenInterprocessVariable) return kVariableScopeInterprocess;
    return kVariableScopeProcess;
}

// The index in braces that follows, when one does; the reference's scope is kept across its
// evaluation (the expression may read variables of another scope).
bool ReadBracedIndex(LineCursor* cursor, int16_t error, int32_t* index) {
    if (PeekTokenKind(cursor) != kTokenOpenBrace) return false;
    SkipToken(cursor);
    const uint8_t scope = gVariableRefState.scope;
    const bool taken = EvaluateIndex(cursor, error, index);
    gVariableRefState.scope = scope;
    return taken;
}

// Evaluates the operand at the cursor and drops it: what names no variable or field.
void DropOperand(LineCursor* cursor) {
    ValueCell operand;
    EvaluateOperand(&operand, cursor);
    DisposeValue(operand);
}

void ResolveVariableToken(ResolvedName* out, LineCursor* cursor) {
    MethodToken token;
    ReadToken(&token, cursor);
    const uint8_t* name = TokenName(token);
    const uint8_t length = std::min<uint8_t>(name[0], kMaxTokenName);
    out->name[0] = length;
    std::memcpy(out->name + 1, name + 1, length);
    gVariableRefState.scope = ScopeOfKind(TokenKindOf(token));
    int32_t index = -1;
    if (ReadBracedIndex(cursor, kErrorBadElementIndex, &index))
        gVariableRefState.element = index == -1 ? kElementGivenAsMinusOne : index;
}

void ResolveIndirection(ResolvedName* out, LineCursor* cursor) {
    SkipToken(cursor);
    gVariableRefState.element = -1;
    if (PeekTokenKind(cursor) != kTokenOpenParenthesis) return;
    SkipToken(cursor);
    ValueCell value;
    EvaluateExpression(&value, cursor);
    if (value.fType == ValueKind::kText || value.fType == ValueKind::kString ||
        value.fType == ValueKind::kStringField)
        ValueToString80(value, out->name);
    DisposeValue(value);
}

// The second index of an element: numeric, else error 7.
void ReadSecondIndexes(const ResolvedName& out, LineCursor* cursor) {
    while (out.name[0] != 0 && gVariableRefState.element != -1) {
        int32_t second = -1;
        if (PeekTokenKind(cursor) != kTokenOpenBrace) return;
        if (ReadBracedIndex(cursor, kErrorIndexNotNumber, &second))
            gVariableRefState.second = second;
        else
            return;
    }
}

} // namespace

FieldTarget ReferenceField(const ReferenceRecord& record) {
    FieldTarget field;
    std::memcpy(&field, record.target, sizeof field);
    field.pathLength = std::clamp<int16_t>(field.pathLength, 0, kMaxFieldPath);
    return field;
}

void SetReferenceField(ReferenceRecord* record, const FieldTarget& field) {
    FieldTarget held = field;
    held.pathLength = std::clamp<int16_t>(held.pathLength, 0, kMaxFieldPath);
    std::memset(record->target, 0, sizeof record->target);
    std::memcpy(record->target, &held, sizeof held);
    record->kind = kReferenceField;
}

void ResolveVariableName(ResolvedName* out, uint32_t* owner, LineCursor* cursor) {
    *out = ResolvedName{};
    gVariableRefState = VariableRefState{};
    const uint8_t kind = PeekTokenKind(cursor);
    if (IsVariableKind(kind))
        ResolveVariableToken(out, cursor);
    else if (kind == kTokenIndirection)
        ResolveIndirection(out, cursor);
    else if (kind == kTokenParameter)
        DropOperand(cursor);
    ReadSecondIndexes(*out, cursor);
    if (owner) *owner = 0;
}

void ReadFieldReference(ReferenceRecord* out, LineCursor* cursor) {
    *out = ReferenceRecord{};
    gVariableRefState.element = -1;
    FieldTarget field;
    const uint8_t kind = PeekTokenKind(cursor);
    if (kind == kTokenField) {
        MethodToken token;
        ReadToken(&token, cursor);
        field.field = FieldTokenField(token);
        field.table = FieldTokenTable(token);
        field.pathLength = std::clamp<int16_t>(FieldTokenPathLength(token), 0, kMaxFieldPath);
        for (int32_t i = 0; i < field.pathLength; ++i)
            field.path[i] = FieldTokenPathElement(token, i);
    } else if (IsVariableKind(kind)) {
        ResolvedName resolved;
        ResolveVariableName(&resolved, nullptr, cursor);
        field = resolved.field;
    } else {
        DropOperand(cursor);
    }
    if (field.table == -1) {
        out->kind = kReferenceNone;
        return;
    }
    SetReferenceField(out, field);
    int32_t index = -1;
    gVariableRefState.element = ReadBracedIndex(cursor, kErrorBadElementIndex, &index) ? index : -1;
    out->element = gVariableRefState.element;
}

void ReadReference(ReferenceRecord* out, uint32_t* owner, LineCursor* cursor) {
    *out = ReferenceRecord{};
    if (owner) *owner = 0;
    const uint8_t kind = PeekTokenKind(cursor);
    if (kind == kTokenField) {
        ReadFieldReference(out, cursor);
        return;
    }
    if (kind == kTokenCommand || kind == kTokenOpenParenthesis || kind == kTokenProjectMethod ||
        kind == kTokenRoutine) {
        DropOperand(cursor);
        return;
    }
    if (!IsVariableKind(kind) && kind != kTokenIndirection && kind != kTokenParameter) return;
    ResolvedName resolved;
    uint32_t foundOwner = 0;
    ResolveVariableName(&resolved, &foundOwner, cursor);
    if (resolved.field.table != -1) {
        SetReferenceField(out, resolved.field);
        int32_t index = -1;
        if (ReadBracedIndex(cursor, kErrorBadElementIndex, &index))
            gVariableRefState.element = index;
        out->element = gVariableRefState.element;
        return;
    }
    const uint8_t length = std::min<uint8_t>(resolved.name[0], kMaxTokenName);
    out->kind = length == 0 ? kReferenceNone : kReferenceVariable;
    out->target[0] = length;
    std::memcpy(out->target + 1, resolved.name + 1, length);
    out->element = gVariableRefState.element;
    out->scope = gVariableRefState.scope;
    out->owner = foundOwner;
    if (owner) *owner = foundOwner;
}
