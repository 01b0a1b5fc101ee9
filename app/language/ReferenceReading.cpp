/*
 * Reads a field or variable reference at a line's cursor and fills a record that says which place
 * it names. ReadReference chooses the way by the next token: a field is read directly, a variable,
 * indirection or parameter goes through ResolveVariableName, and calls and parenthesized operands
 * are evaluated and then followed as pointers. Names and field targets travel in ResolvedName,
 * while scope, element and second index travel in gVariableRefState. That state is global and
 * changes as expressions are evaluated, so the order in which steps set and read it matters.
 */
#include "language/ReferenceReading.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>

#include "language/ArrayElements.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/TokenFormat.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "toolbox/core/VPointer.h"

bool IsVariableTokenKind(uint8_t kind) {
    return kind == kTokenProcessVariable || kind == kTokenLocalVariable ||
           kind == kTokenInterprocessVariable;
}

// Any kind that is not local or interprocess answers the process scope, so callers test
// IsVariableTokenKind first.
uint8_t VariableTokenScope(uint8_t kind) {
    if (kind == kTokenLocalVariable) return kVariableScopeLocal;
    if (kind == kTokenInterprocessVariable) return kVariableScopeInterprocess;
    return kVariableScopeProcess;
}

namespace {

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

void ResolveVariableToken(ResolvedName* out, LineCursor* cursor) {
    MethodToken token;
    ReadToken(&token, cursor);
    const uint8_t* name = TokenName(token);
    // The length byte is capped before it is used as a copy size, so a longer token name is cut to
    // kMaxTokenName characters.
    const uint8_t length = std::min<uint8_t>(name[0], kMaxTokenName);
    out->name[0] = length;
    std::memcpy(out->name + 1, name + 1, length);
    // Set before the braces are read, because ReadBracedIndex saves this scope and puts it back
    // after evaluating the index.
    gVariableRefState.scope = VariableTokenScope(TokenKindOf(token));
    int32_t index = -1;
    // An element of -1 means that no index was given, so a written index of -1 needs a value of
    // its own. With `a{-1}` the element becomes kElementGivenAsMinusOne, with `a{3}` it becomes 3,
    // and with plain `a` it stays -1.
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
    // A value of any other kind leaves the name empty, which ReadReference reports as no
    // reference.
    if (value.fType == ValueKind::kText || value.fType == ValueKind::kString ||
        value.fType == ValueKind::kStringField)
        ValueToString80(value, out->name);
    DisposeValue(value);
}

// A pointer operand followed by "->" is followed: a variable pointer gives the name, scope,
// element and owner, a field pointer the field target (at most 5 steps) and an empty name.
bool FollowPointer(const ValueCell& operand, ResolvedName* out, uint32_t* owner,
                   LineCursor* cursor) {
    if (operand.fType != ValueKind::kPointer || PeekTokenKind(cursor) != kTokenDereference)
        return false;
    SkipToken(cursor);
    PointerBlock block{};
    const Handle h = operand.uValue.fPointer.get();
    if (!h || !*h || GetHandleSize(h) < kPointerBlockSize) return false;
    // Works on a copy of the block: evaluating an index further down can run code that moves or
    // changes the handle's contents.
    std::memcpy(&block, *h, sizeof block);
    // An empty name ends the loop in FollowName, so after a field pointer the field target is the
    // final result.
    out->name[0] = 0;
    if (block.fClass != kPointerClassVariable) {
        const PointerToTableField& f = block.uValue.fTableField;
        out->field.field = f.fField;
        out->field.table = f.fTable;
        // The stored step count is limited to what the path array holds.
        out->field.pathLength = std::clamp<int16_t>(f.fNbSubTables, 0, kMaxFieldPath);
        std::memcpy(out->field.path, f.fSubTables, sizeof out->field.path);
        return true;
    }
    const uint8_t* name = block.uValue.fVariable.fName;
    out->name[0] = std::min<uint8_t>(name[0], kMaxTokenName);
    std::memcpy(out->name + 1, name + 1, out->name[0]);
    gVariableRefState.scope = block.fScope;
    gVariableRefState.element = block.uValue.fVariable.fIndice;
    *owner = static_cast<uint32_t>(block.uValue.fVariable.fTag);
    int32_t index = -1;
    // Braces are taken as the element only when the pointer names a whole variable. For a pointer
    // to element 2 followed by `{3}`, the braces stay unread here, and FollowName then takes 3 as
    // the second index.
    if (gVariableRefState.element == -1 && ReadBracedIndex(cursor, kErrorBadElementIndex, &index))
        gVariableRefState.element = index == -1 ? kElementGivenAsMinusOne : index;
    return true;
}

// The value the resolved name holds now (an element when one is named), shared with its table.
void ResolvedValue(const ResolvedName& name, ValueCell* out) {
    ValueCell whole;
    GetVariableValueByName(gVariableRefState.scope, name.name, &whole);
    if (gVariableRefState.element == -1) {
        *out = whole;
        // With no element named, the whole value is the answer, an array included.
        return;
    }
    GetArrayElement(whole, gVariableRefState.element, gVariableRefState.second, false, out);
}

// Second indexes and pointers after the name, until neither follows.
void FollowName(ResolvedName* out, uint32_t* owner, LineCursor* cursor) {
    // Each pass takes one second index or one "->", so a chain of pointers is followed step by
    // step; a runtime error raised on the way ends it.
    while (out->name[0] != 0 && !gLanguageRuntimeError) {
        const uint8_t next = PeekTokenKind(cursor);
        // Braces count as a second index only once an element is known.
        if (gVariableRefState.element != -1 && next == kTokenOpenBrace) {
            int32_t second = -1;
            if (!ReadBracedIndex(cursor, kErrorIndexNotNumber, &second)) return;
            gVariableRefState.second = second;
            continue;
        }
        if (next != kTokenDereference) return;
        ValueCell value;
        ResolvedValue(*out, &value);
        // The value is shared with the variable's table and so is not disposed, unlike the
        // evaluated operands in this file, which are.
        if (!FollowPointer(value, out, owner, cursor)) return;
    }
}

// An evaluated operand names a place only as a pointer followed by "->".
void EvaluatedReference(ResolvedName* out, uint32_t* owner, LineCursor* cursor) {
    *out = ResolvedName{};
    // Reset before the operand is evaluated; a variable pointer then sets scope and element from
    // its block.
    gVariableRefState = VariableRefState{};
    ValueCell operand;
    EvaluateOperand(&operand, cursor);
    FollowPointer(operand, out, owner, cursor);
    DisposeValue(operand);
}

} // namespace

void ResolveVariableName(ResolvedName* out, uint32_t* owner, LineCursor* cursor) {
    *out = ResolvedName{};
    gVariableRefState = VariableRefState{};
    const uint8_t kind = PeekTokenKind(cursor);
    if (IsVariableTokenKind(kind))
        ResolveVariableToken(out, cursor);
    else if (kind == kTokenIndirection)
        ResolveIndirection(out, cursor);
    uint32_t found = 0;
    // A parameter has no name of its own to refer to: it names a place only when it holds a
    // pointer and "->" follows. Otherwise the name stays empty and FollowName does nothing.
    if (kind == kTokenParameter) {
        ValueCell operand;
        EvaluateOperand(&operand, cursor);
        FollowPointer(operand, out, &found, cursor);
        DisposeValue(operand);
    }
    FollowName(out, &found, cursor);
    if (owner) *owner = found;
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
    } else if (IsVariableTokenKind(kind)) {
        ResolvedName resolved;
        ResolveVariableName(&resolved, nullptr, cursor);
        field = resolved.field;
    } else {
        ResolvedName resolved;
        uint32_t owner = 0;
        EvaluatedReference(&resolved, &owner, cursor);
        field = resolved.field;
    }
    // Table -1 stands for no field, as when a variable was read that does not lead to a field
    // pointer; braces after it are left unread.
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
    const bool evaluated = kind == kTokenCommand || kind == kTokenOpenParenthesis ||
                           kind == kTokenProjectMethod || kind == kTokenRoutine;
    // Any other token cannot begin a reference. It has only been peeked at, so the cursor has not
    // moved and the record keeps its default values.
    if (!evaluated && !IsVariableTokenKind(kind) && kind != kTokenIndirection &&
        kind != kTokenParameter)
        return;
    ResolvedName resolved;
    uint32_t foundOwner = 0;
    if (evaluated)
        EvaluatedReference(&resolved, &foundOwner, cursor);
    else
        ResolveVariableName(&resolved, &foundOwner, cursor);
    // Tested before the name, since following a field pointer leaves the name empty and the
    // reference would otherwise be reported as none.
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
    // Copied out of the global state now, because the next expression evaluated may overwrite it.
    out->element = gVariableRefState.element;
    out->scope = gVariableRefState.scope;
    out->owner = foundOwner;
    if (owner) *owner = foundOwner;
}
