#include "language/LanguageLineEvaluator.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstring>

#include "language/CommandCaller.h"
#include "language/CompiledMode.h"
#include "language/LineExecution.h"
#include "language/MethodCalls.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/ReferenceReading.h"
#include "language/RuntimeErrors.h"
#include "language/Statements.h"
#include "language/ValueCells.h"
#include "toolbox/core/VPointer.h"

namespace {

class LanguageEvaluator final : public ILineEvaluator {
public:
    void RunLine(Handle line, bool statement, ValueCell& result, MethodContext& context) override {
        LineCursor cursor = MakeLineCursor(line, context);
        cursor.defaultTable = context.contextNumber;
        if (statement)
            ExecuteStatement(line ? kStatementRun : kStatementNone, &cursor);
        else if (line)
            EvaluateExpression(&result, &cursor);
    }
};

// Stateless, so one static instance serves every start-up.
LanguageEvaluator gEvaluator;

bool ErrorPending() {
    return gLanguageRuntimeError != 0;
}

void Raise(const LineCursor* cursor, int16_t error) {
    RaiseRuntimeError(error, 0, cursor->line, cursor->tokenPosition);
}

// The built-in commands whose result may be a pointer that names the place assigned to.
bool IsPointerCommand(int16_t number) {
    return number == 252 || number == 253 || number == 278 || number == 304 || number == 308;
}

bool BeginsReference(const MethodToken& token) {
    switch (TokenKindOf(token)) {
    case kTokenField:
    case kTokenProcessVariable:
    case kTokenLocalVariable:
    case kTokenInterprocessVariable:
    case kTokenIndirection:
    case kTokenParameter:
    case kTokenOpenParenthesis:
        return true;
    case kTokenCommand:
        return IsPointerCommand(TokenNumber(token));
    default:
        return false;
    }
}

// One statement: the place read so far and whether it still waits for its ":=".
struct Statement {
    LineCursor* cursor = nullptr;
    StatementTarget target;
    bool pending = false;
    bool ended = false;
};

void TakeVariableTarget(Statement& s, const uint8_t* name, uint8_t scope, int32_t element,
                        uint32_t owner) {
    s.target = StatementTarget{};
    s.target.kind = StatementTarget::Kind::kVariable;
    s.target.name[0] = std::min<uint8_t>(name[0], kMaxTokenName);
    std::memcpy(s.target.name + 1, name + 1, s.target.name[0]);
    s.target.scope = scope;
    s.target.element = element;
    s.target.second = gVariableRefState.second;
    s.target.owner = owner;
    s.pending = true;
}

void TakeFieldTarget(Statement& s, const FieldTarget& field, int32_t element) {
    s.target = StatementTarget{};
    s.target.kind = StatementTarget::Kind::kField;
    s.target.field = field;
    s.target.element = element;
    s.pending = true;
}

// A reference at the cursor becomes the target; anything else leaves the cursor where it was.
bool ReadTarget(Statement& s) {
    const int16_t before = s.cursor->position;
    gVariableRefState.element = -1;
    gVariableRefState.second = -1;
    ReferenceRecord record;
    uint32_t owner = 0;
    ReadReference(&record, &owner, s.cursor);
    if (record.kind == kReferenceField) {
        TakeFieldTarget(s, ReferenceField(record), record.element);
        return true;
    }
    if (record.kind == kReferenceVariable) {
        TakeVariableTarget(s, record.target, record.scope, record.element, owner);
        return true;
    }
    s.cursor->position = before;
    return false;
}

// A project method's pointer result followed by "->" names the target.
void TakePointerTarget(Statement& s, const ValueCell& result) {
    const Handle h = result.uValue.fPointer.get();
    if (!h || !*h || GetHandleSize(h) < kPointerBlockSize) return;
    PointerBlock block{};
    std::memcpy(&block, *h, sizeof block);
    if (block.fClass != kPointerClassVariable) {
        const PointerToTableField& f = block.uValue.fTableField;
        FieldTarget field;
        field.field = f.fField;
        field.table = f.fTable;
        field.pathLength = std::clamp<int16_t>(int16_t{f.fNbSubTables}, 0, kMaxFieldPath);
        std::memcpy(field.path, f.fSubTables, sizeof field.path);
        TakeFieldTarget(s, field, -1);
        return;
    }
    gVariableRefState.second = -1;
    TakeVariableTarget(s, block.uValue.fVariable.fName, block.fScope,
                       block.uValue.fVariable.fIndice,
                       static_cast<uint32_t>(block.uValue.fVariable.fTag));
}

void TakeParameterTarget(Statement& s, const MethodToken& token) {
    if (IsCompiledMode()) {
        Raise(s.cursor, kErrorNotInCompiledMode);
        return;
    }
    int32_t number = TokenNumber(token);
    if (number == -1 && PeekTokenKind(s.cursor) == kTokenOpenBrace) {
        SkipToken(s.cursor);
        if (!EvaluateIndex(s.cursor, kErrorBadElementIndex, &number)) return;
    }
    s.target = StatementTarget{};
    s.target.kind = StatementTarget::Kind::kParameter;
    s.target.parameter = number;
    s.pending = true;
}

void TakeCharacterIndex(Statement& s) {
    int32_t index = 0;
    if (!EvaluateIndex(s.cursor, kErrorIndexNotNumber, &index)) return;
    s.target.hasCharacter = true;
    s.target.character = index;
}

void RunCommand(Statement& s, const MethodToken& token) {
    s.ended = true;
    if (s.pending) {
        Raise(s.cursor, kErrorReferenceWithoutAssignment);
        return;
    }
    gCurrentCommandNumber = TokenNumber(token);
    ValueCell result{};
    result.fType = ValueKind::kInteger;
    if (!CommandCaller().CallBuiltinCommand(&result, s.cursor->context, s.cursor))
        Raise(s.cursor, kErrorUnresolvedName);
    DisposeValue(result);
}

void RunMethod(Statement& s, const MethodToken& token) {
    if (s.pending) {
        Raise(s.cursor, kErrorReferenceWithoutAssignment);
        s.ended = true;
        return;
    }
    ValueCell result{};
    CallProjectMethod(TokenName(token), &result, s.cursor);
    if (result.fType != ValueKind::kPointer) {
        s.ended = true;
    } else if (!ErrorPending() && PeekTokenKind(s.cursor) == kTokenDereference) {
        SkipToken(s.cursor);
        TakePointerTarget(s, result);
    }
    DisposeValue(result);
}

void RunRoutine(Statement& s, const MethodToken& token) {
    s.ended = true;
    if (s.pending)
        Raise(s.cursor, kErrorReferenceWithoutAssignment);
    else
        CallExternalRoutineStatement(token, s.cursor);
}

void Assign(Statement& s) {
    s.ended = true;
    s.pending = false;
    ValueCell value;
    EvaluateExpression(&value, s.cursor);
    if (ErrorPending()) {
        DisposeValue(value);
        return;
    }
    AssignToTarget(s.target, value, s.cursor);
}

void HandleToken(Statement& s, const MethodToken& token) {
    switch (TokenKindOf(token)) {
    case kTokenEndOfLine:
    case kTokenComment:
        s.ended = true;
        break;
    case kTokenUnresolved:
        Raise(s.cursor, kErrorUnresolvedName);
        s.ended = true;
        break;
    case kTokenParameter:
        TakeParameterTarget(s, token);
        break;
    case kTokenOpenCharacter:
        TakeCharacterIndex(s);
        break;
    case kTokenCommand:
        RunCommand(s, token);
        break;
    case kTokenProjectMethod:
        RunMethod(s, token);
        break;
    case kTokenRoutine:
        RunRoutine(s, token);
        break;
    case kTokenAssignment:
        if (s.pending) Assign(s);
        break;
    default:
        break;
    }
}

} // namespace

void ExecuteStatement(int16_t mode, LineCursor* cursor) {
    if (mode != kStatementRun || !cursor) return;
    Statement s;
    s.cursor = cursor;
    while (!s.ended && !ErrorPending()) {
        MethodToken next;
        PeekToken(&next, cursor);
        if (!s.pending && BeginsReference(next) && ReadTarget(s)) continue;
        if (ErrorPending()) break;
        MethodToken token;
        ReadToken(&token, cursor);
        HandleToken(s, token);
    }
    if (s.pending && !ErrorPending()) Raise(cursor, kErrorReferenceWithoutAssignment);
}

ILineEvaluator& LanguageLineEvaluator() {
    return gEvaluator;
}

void InstallLanguageLineEvaluator() {
    SetLineEvaluator(&gEvaluator);
}

void RemoveLanguageLineEvaluator() {
    if (LineEvaluator() == &gEvaluator) SetLineEvaluator(nullptr);
}

bool LanguageLineEvaluatorInstalled() {
    return LineEvaluator() == &gEvaluator;
}
