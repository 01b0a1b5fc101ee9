#include "language/ExpressionEvaluator.h"

#include <kzmac/MacMemory.h>
#include <kzmac/StoredFields.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "language/ArrayElements.h"
#include "language/CommandCaller.h"
#include "language/CompiledMode.h"
#include "language/FieldTokens.h"
#include "language/FieldValues.h"
#include "language/LineTokens.h"
#include "language/MethodCalls.h"
#include "language/MethodRuns.h"
#include "language/Operators.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/globals/AppGlobals.h"
#include "shell/processes/Scheduler.h"
#include "shell/windows/MessageAlerts.h"
#include "storage/DataFile.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/VPointer.h"

namespace {

// The operator the evaluator starts with: with an undefined accumulator it hands back the right
// operand, so the first operand becomes the accumulator.
constexpr uint8_t kStartOperator = kOpMultiply;

void SetUndefined(ValueCell& cell) {
    cell.fType = ValueKind::kUndefined;
    cell.fFiller = 0;
    std::memset(&cell.uValue, 0, sizeof cell.uValue);
}

bool IsFlowKeyword(uint8_t kind) {
    return (kind >= kTokenWhile && kind <= kTokenEndCase) ||
           (kind >= kTokenFor && kind <= kTokenUntil);
}

bool IsNumberKind(ValueKind kind) {
    return kind == ValueKind::kReal || kind == ValueKind::kLongint ||
           kind == ValueKind::kInteger64 || kind == ValueKind::kInteger;
}

// The long of a number an index gives: ValueToLong's, and a 16-bit integer's own value, which
// that conversion leaves at 0.
int32_t IndexOfNumber(const ValueCell& value) {
    return value.fType == ValueKind::kInteger ? value.uValue.fInteger : ValueToLong(value);
}

bool IsTextKind(ValueKind kind) {
    return kind == ValueKind::kText || kind == ValueKind::kString ||
           kind == ValueKind::kStringField;
}

bool IsArrayKind(ValueKind kind) {
    const auto k = static_cast<uint8_t>(kind);
    return (k >= 13 && k <= 22) || kind == ValueKind::kArrayInteger64;
}

bool ErrorPending() {
    return gLanguageRuntimeError != 0;
}

void Raise(const LineCursor* cursor, int16_t error) {
    RaiseRuntimeError(error, 0, cursor->line, cursor->tokenPosition);
}

int16_t ScopeOfKind(uint8_t kind) {
    if (kind == kTokenLocalVariable) return kVariableScopeLocal;
    if (kind == kTokenInterprocessVariable) return kVariableScopeInterprocess;
    return kVariableScopeProcess;
}

uint8_t PeekKind(LineCursor* cursor) {
    return PeekTokenKind(cursor);
}

// One evaluation: the caller's result cell as the accumulator and what the loop keeps.
struct Evaluation {
    LineCursor* cursor;
    ValueCell* accumulator;
    ValueCell operand;
    uint8_t pending = kStartOperator;
    bool operandExpected = true;
    bool negate = false;
    bool firstToken = true;
    bool stopAtAssignment = false;
    bool ended = false;
};

void Evaluate(ValueCell* result, LineCursor* cursor, bool stopAtAssignment);

// Evaluates the nested expression that follows (an index in braces or brackets, a parenthesised
// name) into *out, the caller's to release.
void EvaluateNested(ValueCell* out, LineCursor* cursor) {
    Evaluate(out, cursor, false);
}

// The bytes of a text cell that lie within what it holds; null for another kind.
const uint8_t* TextBytes(const ValueCell& cell, int32_t* length) {
    switch (cell.fType) {
    case ValueKind::kText: {
        const Handle h = cell.uValue.fText.fHandle.get();
        if (!h || !*h) break;
        *length = std::clamp<int32_t>(cell.uValue.fText.fSize, 0, GetHandleSize(h));
        return reinterpret_cast<const uint8_t*>(*h);
    }
    case ValueKind::kString:
        *length = std::min<int32_t>(cell.uValue.fString.fString[0],
                                    std::max<int32_t>(cell.uValue.fString.fSize, 0));
        return cell.uValue.fString.fString + 1;
    case ValueKind::kStringField:
        *length = std::min<int32_t>(cell.uValue.fStringField.fString[0], kStringFieldMax);
        return cell.uValue.fStringField.fString + 1;
    default:
        break;
    }
    *length = 0;
    return nullptr;
}

// The cell becomes the one character at the index (from 1), in its own kind; an index outside
// the text raises 53 and leaves the cell as it is.
void TakeCharacter(LineCursor* cursor, ValueCell& cell, int32_t index) {
    int32_t length = 0;
    const uint8_t* bytes = TextBytes(cell, &length);
    if (index < 1 || index > length) {
        Raise(cursor, kErrorIndexOutOfRange);
        return;
    }
    const uint8_t character = bytes[index - 1];
    if (cell.fType == ValueKind::kText) {
        const Handle h = cell.uValue.fText.fHandle.get();
        SetHandleSize(h, 1);
        if (MemError() != noErr) {
            RaiseRuntimeErrorAtLine(kAlertNoMemoryForValue);
            return;
        }
        (*h)[0] = static_cast<char>(character);
        cell.uValue.fText.fSize = 1;
    } else if (cell.fType == ValueKind::kString) {
        cell.uValue.fString.fString[0] = 1;
        cell.uValue.fString.fString[1] = character;
    } else {
        cell.uValue.fStringField.fString[0] = 1;
        cell.uValue.fStringField.fString[1] = character;
    }
}

// A character reference ("[[" read already) on the cell: the index up to its closing bracket.
void CharacterReference(LineCursor* cursor, ValueCell& cell) {
    if (!IsTextKind(cell.fType)) {
        Raise(cursor, kErrorNotAText);
        return;
    }
    int32_t index = 0;
    if (EvaluateIndex(cursor, kErrorIndexNotNumber, &index)) TakeCharacter(cursor, cell, index);
}

// A byte reference ("{" read already) on a BLOB: the long of the byte at the index (from 0).
void ByteReference(LineCursor* cursor, ValueCell& cell) {
    int32_t index = 0;
    if (!EvaluateIndex(cursor, kErrorIndexNotNumber, &index)) return;
    const Handle h = cell.uValue.fBlob.fHandle.get();
    const int32_t size = h ? std::min<int32_t>(cell.uValue.fBlob.fSize, GetHandleSize(h)) : 0;
    if (index < 0 || index >= size) {
        Raise(cursor, kErrorIndexOutOfRange);
        return;
    }
    const uint8_t byte = reinterpret_cast<const uint8_t*>(*h)[index];
    DisposeValue(cell);
    SetUndefined(cell);
    cell.fType = ValueKind::kLongint;
    cell.uValue.fLongint = byte;
}

void CharacterOrByteReference(Evaluation& e) {
    const uint8_t next = PeekKind(e.cursor);
    if (IsTextKind(e.operand.fType) && next == kTokenOpenCharacter) {
        SkipToken(e.cursor);
        CharacterReference(e.cursor, e.operand);
    } else if (e.operand.fType == ValueKind::kBlob && next == kTokenOpenBrace) {
        SkipToken(e.cursor);
        ByteReference(e.cursor, e.operand);
    }
}

void FetchVariable(Evaluation& e, int16_t scope, const uint8_t* name, const uint8_t* extended,
                   int32_t element);

// Appends the bytes to the name, cut to what a name holds.
void AppendToName(uint8_t* name, const uint8_t* bytes, int32_t count) {
    const int32_t room = kMaxTokenName - name[0];
    const int32_t n = std::min<int32_t>(count, std::max(room, 0));
    std::memcpy(name + 1 + name[0], bytes, n);
    name[0] = static_cast<uint8_t>(name[0] + n);
}

// The name followed by the decimal digits of the element: the variable an element index names
// on a variable that has no elements.
void NameWithDigits(const uint8_t* name, int32_t element, uint8_t* out) {
    std::memmove(out, name, name[0] + 1);
    char digits[16];
    const int written = std::snprintf(digits, sizeof digits, "%d", element);
    AppendToName(out, reinterpret_cast<const uint8_t*>(digits), std::max(written, 0));
}

// An operand that is a pointer followed by "->" becomes what the pointer names.
void FollowPointer(Evaluation& e) {
    if (e.operand.fType != ValueKind::kPointer || PeekKind(e.cursor) != kTokenDereference) return;
    SkipToken(e.cursor);
    PointerBlock block{};
    const Handle h = e.operand.uValue.fPointer.get();
    const bool held = h && *h && GetHandleSize(h) >= kPointerBlockSize;
    if (held) std::memcpy(&block, *h, sizeof block);
    DisposeValue(e.operand);
    SetUndefined(e.operand);
    if (!held) return;
    if (block.fClass != kPointerClassVariable) {
        const PointerToTableField& f = block.uValue.fTableField;
        MethodToken field;
        MakeFieldTokenValue(field, f.fField, f.fTable,
                            std::clamp<int16_t>(f.fNbSubTables, 0, kMaxFieldPath), f.fSubTables);
        FieldValueToCellOp(field, &e.operand);
        return;
    }
    Str255 name = {0};
    name[0] = std::min<uint8_t>(block.uValue.fVariable.fName[0], kMaxTokenName);
    std::memcpy(name + 1, block.uValue.fVariable.fName + 1, name[0]);
    int32_t element = block.uValue.fVariable.fIndice;
    if (element == -1 && PeekKind(e.cursor) == kTokenOpenBrace) {
        SkipToken(e.cursor);
        if (!EvaluateIndex(e.cursor, kErrorBadElementIndex, &element)) return;
    }
    Str255 extended = {0};
    if (element == -1)
        std::memcpy(extended, name, name[0] + 1);
    else
        NameWithDigits(name, element, extended);
    FetchVariable(e, block.fScope, name, extended, element);
}

bool FollowsPointers(uint8_t kind) {
    return kind != kTokenConstant && kind != kTokenField && kind != kTokenRoutine &&
           kind != kTokenNamedConstant && kind != kTokenDereference;
}

// Combines the accumulator and the operand with the pending operator.
void ApplyOperand(Evaluation& e, uint8_t kind) {
    // An operand read for a reference leaves its "->" to the reference reader.
    if (FollowsPointers(kind) && !e.stopAtAssignment && !ErrorPending()) FollowPointer(e);
    if (kind != kTokenIndirection && !ErrorPending()) CharacterOrByteReference(e);
    ValueCell work;
    SetUndefined(work);
    const int16_t error = ApplyOperator(*e.accumulator, e.operand, e.pending, work, e.negate);
    if (error != 0) Raise(e.cursor, error);
    e.negate = false;
    e.operandExpected = false;
    DisposeValue(*e.accumulator);
    DisposeValue(e.operand);
    SetUndefined(e.operand);
    e.pending = kStartOperator;
    *e.accumulator = work;
}

// What a variable read gives when no element is named: texts, pictures, BLOBs and pointers as
// copies of their own, a compound as an empty picture, an array as its current element number.
void TakeWholeVariable(const ValueCell& value, ValueCell* out) {
    if (IsArrayKind(value.fType)) {
        SetUndefined(*out);
        out->fType = ValueKind::kReal;
        out->uValue.fReal = value.uValue.fArray.fCurrent;
    } else if (value.fType == ValueKind::kCompound) {
        SetUndefined(*out);
        out->fType = ValueKind::kPicture;
    } else {
        SetUndefined(*out);
        DuplicateValue(value, *out);
    }
}

// The element named by the process's element indexes; a row of a two-dimensional array takes a
// second index in braces.
void TakeElement(LineCursor* cursor, const ValueCell& array, int32_t element, ValueCell* out) {
    SetUndefined(*out);
    GetArrayElement(array, element, -1, true, out);
    if (ErrorPending() || !IsArrayKind(out->fType) || PeekKind(cursor) != kTokenOpenBrace) {
        if (IsArrayKind(out->fType)) {
            ValueCell row = *out;
            TakeWholeVariable(row, out);
            DisposeValue(row);
        }
        return;
    }
    DisposeValue(*out);
    SetUndefined(*out);
    SkipToken(cursor);
    int32_t second = 0;
    if (!EvaluateIndex(cursor, kErrorIndexNotNumber, &second)) {
        out->fType = ValueKind::kReal;
        return;
    }
    gVariableRefState.second = second;
    GetArrayElement(array, element, second, true, out);
    if (IsArrayKind(out->fType)) {
        ValueCell inner = *out;
        TakeWholeVariable(inner, out);
        DisposeValue(inner);
    }
}

// Appends the index to the name: its decimal digits, or the first 80 characters of a text.
bool ExtendName(LineCursor* cursor, uint8_t* name, int32_t* element) {
    ValueCell value;
    EvaluateNested(&value, cursor);
    uint8_t suffix[256] = {0};
    bool taken = true;
    if (IsNumberKind(value.fType)) {
        *element = IndexOfNumber(value);
        NameWithDigits(name, *element, name);
    } else if (IsTextKind(value.fType)) {
        ValueToString80(value, suffix);
        AppendToName(name, suffix + 1, suffix[0]);
    } else {
        taken = false;
    }
    DisposeValue(value);
    if (ErrorPending()) return false;
    if (!taken) {
        Raise(cursor, kErrorBadElementIndex);
        return false;
    }
    return true;
}

// The variable's value into the operand: without an element index the variable of the extended
// name (the name and a text index), else the element of the array of the plain name. An element
// of a variable that has none is an error with the strict checks; without them it is the
// variable of the extended name (the name and the index's digits).
void FetchVariable(Evaluation& e, int16_t scope, const uint8_t* name, const uint8_t* extended,
                   int32_t element) {
    gVariableRefState.element = element;
    gVariableRefState.scope = static_cast<uint8_t>(scope);
    ValueCell value;
    SetUndefined(value);
    GetVariableValueByName(scope, element == -1 ? extended : name, &value);
    if (element == -1) {
        TakeWholeVariable(value, &e.operand);
        return;
    }
    if (IsArrayKind(value.fType) || value.fType == ValueKind::kBlob) {
        TakeElement(e.cursor, value, element, &e.operand);
        return;
    }
    gVariableRefState.element = -1;
    if (StrictLanguageChecks()) {
        Raise(e.cursor, kErrorNotAnArray);
        return;
    }
    SetUndefined(value);
    GetVariableValueByName(scope, extended, &value);
    TakeWholeVariable(value, &e.operand);
}

void ReadVariable(Evaluation& e, const MethodToken& token) {
    const int16_t scope = ScopeOfKind(TokenKindOf(token));
    if (IsCompiledMode() && scope == kVariableScopeLocal) {
        Raise(e.cursor, kErrorNotInCompiledMode);
        return;
    }
    Str255 plain = {0};
    const uint8_t* tokenName = TokenName(token);
    std::memcpy(plain, tokenName, std::min<int32_t>(tokenName[0], kMaxTokenName) + 1);
    Str255 extended;
    std::memcpy(extended, plain, plain[0] + 1);
    int32_t element = -1;
    if (PeekKind(e.cursor) == kTokenOpenBrace) {
        SkipToken(e.cursor);
        if (!ExtendName(e.cursor, extended, &element)) return;
    }
    FetchVariable(e, scope, plain, extended, element);
}

void ReadIndirection(Evaluation& e) {
    if (PeekKind(e.cursor) != kTokenOpenParenthesis) return;
    SkipToken(e.cursor);
    ValueCell nameValue;
    EvaluateNested(&nameValue, e.cursor);
    Str255 name = {0};
    const bool isText = IsTextKind(nameValue.fType);
    if (isText) ValueToString80(nameValue, name);
    DisposeValue(nameValue);
    if (ErrorPending()) return;
    if (!isText) {
        Raise(e.cursor, kErrorNotAText);
        return;
    }
    ValueCell value;
    SetUndefined(value);
    GetVariableValueByName(kVariableScopeProcess, name, &value);
    TakeWholeVariable(value, &e.operand);
}

void ReadParameter(Evaluation& e, const MethodToken& token) {
    if (IsCompiledMode()) {
        Raise(e.cursor, kErrorNotInCompiledMode);
        return;
    }
    int32_t number = TokenNumber(token);
    if (number == -1 && PeekKind(e.cursor) == kTokenOpenBrace) {
        SkipToken(e.cursor);
        if (!EvaluateIndex(e.cursor, kErrorBadElementIndex, &number)) return;
    }
    const Handle cells = e.cursor->parameters;
    const int64_t held = cells ? GetHandleSize(cells) / int64_t{sizeof(ValueCell)} : 0;
    if (number < 0 || number > e.cursor->parameterCount || number >= held) return;
    ValueCell cell;
    std::memcpy(&cell, *cells + number * int64_t{sizeof(ValueCell)}, sizeof cell);
    DuplicateValue(cell, e.operand);
}

// A named constant: a copy of the value the constants table holds under the constant's name
// (undefined when no table is loaded or it holds none), so that the table keeps its own.
void ReadNamedConstant(Evaluation& e, const MethodToken& token) {
    VKzVariables* const constants = AppGlobals().constantTable;
    if (!constants) return;
    uint8_t name[256] = {0};
    ConstantReferenceText(name, TokenName(token));
    ValueCell shared;
    SetUndefined(shared);
    if (GetTableVariableValue(*constants, name, &shared)) DuplicateValue(shared, e.operand);
}

// A field written without a table name belongs to the line's default table descriptor; when
// that is a subtable of the default table, the token gains the path that leads to it.
void CompletePathFromDefaultTable(const LineCursor& cursor, int16_t table, MethodToken* token) {
    const DataFileContext* db = GetOpenDataFile();
    Handle context = static_cast<Handle>(cursor.defaultTableContext);
    if (!db || !context || table < 1 || table > TableListCount(db->fTableList)) return;
    Handle own = TableDescriptorOf(*db, table);
    if (own && own != context) FindSubTableField(own, token, context);
}

// The pointer block that "->" makes of the token after it; false (56 raised) for a token that
// cannot be pointed to.
bool PointerOfToken(LineCursor* cursor, const MethodToken& token, PointerBlock* block) {
    const uint8_t kind = TokenKindOf(token);
    *block = PointerBlock{};
    block->fClass = kPointerClassVariable;
    block->fScope = kVariableScopeProcess;
    block->uValue.fVariable.fIndice = -1;
    if (kind == kTokenField) {
        const int16_t table =
            FieldTokenTable(token) != 0 ? FieldTokenTable(token) : cursor->defaultTable;
        if (table == 0) return true; // no default table: a variable pointer with no name
        block->fClass = kPointerClassTableOrField;
        block->fScope = 0;
        MethodToken held = token;
        if (FieldTokenTable(token) == 0) CompletePathFromDefaultTable(*cursor, table, &held);
        PointerToTableField& f = block->uValue.fTableField;
        f.fField = FieldTokenField(held);
        f.fTable = table;
        f.fNbSubTables = std::clamp<int16_t>(FieldTokenPathLength(held), 0, kMaxFieldPath);
        for (int32_t i = 0; i < f.fNbSubTables; ++i)
            f.fSubTables[i] = FieldTokenPathElement(held, i);
        return true;
    }
    if (kind != kTokenProcessVariable && kind != kTokenLocalVariable &&
        kind != kTokenInterprocessVariable) {
        Raise(cursor, kErrorCannotPoint);
        return false;
    }
    block->fScope = static_cast<uint8_t>(ScopeOfKind(kind));
    const uint8_t* name = TokenName(token);
    uint8_t* target = block->uValue.fVariable.fName;
    target[0] = std::min<uint8_t>(name[0], kMaxTokenName);
    std::memcpy(target + 1, name + 1, target[0]);
    if (PeekKind(cursor) != kTokenOpenBrace) return true;
    SkipToken(cursor);
    int32_t element = -1;
    if (!EvaluateIndex(cursor, kErrorBadElementIndex, &element)) return false;
    ValueCell value;
    SetUndefined(value);
    GetVariableValueByName(block->fScope, target, &value);
    if (IsArrayKind(value.fType) || value.fType == ValueKind::kBlob) {
        block->uValue.fVariable.fIndice = element;
        return true;
    }
    if (StrictLanguageChecks()) {
        Raise(cursor, kErrorNotAnArray);
        return false;
    }
    // Without the strict checks the pointer names the variable of the name and the digits.
    NameWithDigits(target, element, target);
    return true;
}

// "->" before an operand: the operand is a pointer to it, in a new 42-byte handle.
void MakePointer(Evaluation& e) {
    MethodToken token;
    ReadToken(&token, e.cursor);
    PointerBlock block;
    if (!PointerOfToken(e.cursor, token, &block)) return;
    const Handle h = NewHandleClear(kPointerBlockSize);
    if (!h) {
        RaiseRuntimeErrorAtLine(kAlertNoMemoryForValue);
        return;
    }
    std::memcpy(*h, &block, sizeof block);
    e.operand.fType = ValueKind::kPointer;
    e.operand.uValue.fPointer = h;
    ApplyOperand(e, kTokenDereference);
}

// An operator where an operand is expected is a sign: "-" negates, "*" is passed over.
void TakeOperator(Evaluation& e, uint8_t code) {
    if (!e.operandExpected) {
        e.pending = code;
        e.operandExpected = true;
    } else if (code == kOperatorMinus) {
        e.negate = !e.negate;
    } else if (code != kOperatorStar) {
        Raise(e.cursor, kErrorOperatorWithoutOperand);
    }
}

void End(Evaluation& e, uint8_t kind) {
    e.ended = true;
    e.cursor->endedAtSemicolon = kind == kTokenSeparator;
    e.cursor->endedAtParenthesis = kind == kTokenCloseParenthesis;
}

// The operand tokens; false for a kind that is not one.
bool ReadOperand(Evaluation& e, const MethodToken& token) {
    const uint8_t kind = TokenKindOf(token);
    switch (kind) {
    case kTokenConstant:
        ConstantTokenValue(token, &e.operand);
        break;
    case kTokenOpenParenthesis:
        EvaluateNested(&e.operand, e.cursor);
        break;
    case kTokenProcessVariable:
    case kTokenLocalVariable:
    case kTokenInterprocessVariable:
        ReadVariable(e, token);
        break;
    case kTokenIndirection:
        ReadIndirection(e);
        break;
    case kTokenParameter:
        ReadParameter(e, token);
        break;
    case kTokenCommand:
        gCurrentCommandNumber = TokenNumber(token);
        if (!CommandCaller().CallBuiltinCommand(&e.operand, e.cursor->context, e.cursor))
            Raise(e.cursor, kErrorUnresolvedName);
        break;
    case kTokenNamedConstant:
        ReadNamedConstant(e, token);
        break;
    case kTokenField:
        FieldValueToCellOp(token, &e.operand);
        break;
    case kTokenProjectMethod:
        CallProjectMethod(TokenName(token), &e.operand, e.cursor);
        break;
    case kTokenRoutine:
        CallExternalRoutine(token, &e.operand, e.cursor);
        break;
    default:
        return false;
    }
    ApplyOperand(e, kind);
    return true;
}

void Step(Evaluation& e, const MethodToken& token, int16_t before) {
    const uint8_t kind = TokenKindOf(token);
    if (ReadOperand(e, token)) return;
    switch (kind) {
    case kTokenEndOfLine:
    case kTokenSeparator:
    case kTokenCloseParenthesis:
    case kTokenCloseBrace:
    case kTokenCloseCharacter:
        End(e, kind);
        break;
    case kTokenAssignment:
    case kTokenDereference:
        if (e.stopAtAssignment) {
            e.cursor->position = before;
            End(e, kind);
        } else if (kind == kTokenDereference) {
            MakePointer(e);
        } else if (!e.firstToken) {
            Raise(e.cursor, kErrorAssignmentInExpression);
        }
        break;
    case kTokenOperator:
        TakeOperator(e, TokenOperator(token));
        break;
    case kTokenOpenCharacter:
        CharacterReference(e.cursor, *e.accumulator);
        break;
    case kTokenUnresolved:
        Raise(e.cursor, kErrorUnresolvedName);
        End(e, kTokenEndOfLine);
        break;
    default:
        break;
    }
}

bool StackExhausted() {
    return GetStackSpaceLeft() < kEvaluatorStackNeeded - gMethodStackReserve;
}

void Evaluate(ValueCell* result, LineCursor* cursor, bool stopAtAssignment) {
    SetUndefined(*result);
    if (StackExhausted()) {
        ReportStackOverflow();
        cursor->endedAtSemicolon = 0;
        cursor->endedAtParenthesis = 1;
        return;
    }
    Evaluation e{cursor, result, {}};
    SetUndefined(e.operand);
    e.stopAtAssignment = stopAtAssignment;
    gVariableRefState.second = -1;
    cursor->endedAtSemicolon = 0;
    cursor->endedAtParenthesis = 0;
    while (!e.ended) {
        const int16_t before = cursor->position;
        MethodToken token;
        ReadToken(&token, cursor);
        Step(e, token, before);
        e.firstToken = false;
        if (ErrorPending()) break;
    }
    DisposeValue(e.operand);
}

// Reads the token at the cursor's position, stepping over flow keywords; answers the position
// after it.
int32_t TokenAt(MethodToken* out, const LineCursor* cursor) {
    int32_t position = static_cast<uint16_t>(cursor->position);
    do {
        CopyLineTokenHeader(cursor->line, out, &position);
    } while (IsFlowKeyword(TokenKindOf(*out)));
    return position;
}

} // namespace

LineCursor MakeLineCursor(Handle line, MethodContext& context) {
    LineCursor cursor;
    cursor.line = line;
    cursor.defaultTableContext = context.defaultTableContext;
    cursor.secondContext = context.secondContext;
    cursor.formContext = context.formContext;
    cursor.eventCode = context.eventCode;
    cursor.parameterCount = context.parameterCount;
    cursor.parameters = context.parameters;
    cursor.context = &context;
    return cursor;
}

void PeekToken(MethodToken* out, LineCursor* cursor) {
    cursor->tokenPosition = static_cast<int16_t>(TokenAt(out, cursor));
}

void ReadToken(MethodToken* out, LineCursor* cursor) {
    cursor->position = static_cast<int16_t>(TokenAt(out, cursor));
    cursor->tokenPosition = cursor->position;
}

uint8_t PeekTokenKind(LineCursor* cursor) {
    MethodToken next;
    PeekToken(&next, cursor);
    return TokenKindOf(next);
}

void SkipToken(LineCursor* cursor) {
    MethodToken skipped;
    ReadToken(&skipped, cursor);
}

bool EvaluateIndex(LineCursor* cursor, int16_t error, int32_t* index) {
    ValueCell value;
    EvaluateNested(&value, cursor);
    const bool number = IsNumberKind(value.fType);
    *index = number ? IndexOfNumber(value) : 0;
    DisposeValue(value);
    if (ErrorPending()) return false;
    if (!number) {
        Raise(cursor, error);
        return false;
    }
    return true;
}

void EvaluateExpression(ValueCell* result, LineCursor* cursor) {
    Evaluate(result, cursor, false);
}

void EvaluateOperand(ValueCell* result, LineCursor* cursor) {
    Evaluate(result, cursor, true);
}

void ConstantTokenValue(const MethodToken& token, ValueCell* out) {
    SetUndefined(*out);
    if (TokenKindOf(token) != kTokenConstant) return;
    const uint8_t* value = token.bytes + kTokenConstantValueAt;
    switch (ConstantTypeOf(token)) {
    case kConstantString: {
        uint8_t text[kMaxStringConstant + 1];
        text[0] = static_cast<uint8_t>(std::min<int32_t>(value[0], kMaxStringConstant));
        std::memcpy(text + 1, value + 1, text[0]);
        ValueParamToText(text, *out);
        break;
    }
    case kConstantReal:
        out->fType = ValueKind::kReal;
        out->uValue.fReal = RealConstantValue(token);
        break;
    case kConstantDate:
        out->fType = ValueKind::kDate;
        out->uValue.fDate.fDay = static_cast<int16_t>(LoadU16BE(value));
        out->uValue.fDate.fMonth = static_cast<int16_t>(LoadU16BE(value + 2));
        out->uValue.fDate.fYear = static_cast<int16_t>(LoadU16BE(value + 4));
        break;
    case kConstantLong:
    case kConstantTime:
        out->fType =
            ConstantTypeOf(token) == kConstantLong ? ValueKind::kLongint : ValueKind::kTime;
        out->uValue.fLongint = LongConstantValue(token);
        break;
    case kConstantInteger64:
        out->fType = ValueKind::kInteger64;
        out->uValue.fInteger64.fHigh = LoadU32BE(value);
        out->uValue.fInteger64.fLow = LoadU32BE(value + 4);
        break;
    default:
        break;
    }
}
