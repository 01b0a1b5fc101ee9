#include "language/CommandCall.h"

#include <kzmac/MacMemory.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "language/CommandCaller.h"
#include "language/CompiledMode.h"
#include "language/Integer64.h"
#include "language/LanguageCommands.h"
#include "language/LineTokens.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/ReferenceReading.h"
#include "language/RuntimeErrors.h"
#include "language/SyntaxTable.h"
#include "language/ValueCells.h"
#include "toolbox/core/NumericUtils.h"

namespace {

using K = ValueKind;

// The parser's working record for one command token, on the caller's stack.
struct ParameterParseState {
    int16_t state = 1;
    int16_t command = 0;
    // Where the pending value began in the line, where it ended and how (";" or ")").
    int16_t savedPosition = 0;
    int16_t pendingEnd = 0;
    uint8_t pendingSemicolon = 0;
    uint8_t pendingParenthesis = 0;
    uint8_t pending = 0;
    ValueCell pendingValue{};
    // A ";" followed the parameter; a ")" followed it; a ")" was consumed once.
    uint8_t moreFollows = 0;
    uint8_t listClosed = 0;
    uint8_t listClosedLatch = 0;
    // 1 for a parameter that is a value cell whose contents are freed with it.
    uint8_t owned[kMaxCommandParameters] = {};
    int16_t count = 0;
    // The slots the dispatcher receives, and the handle of each (null for the rest-of-line
    // slots, which have none).
    void* pointers[kMaxCommandParameters] = {};
    Handle records[kMaxCommandParameters] = {};
    uint8_t kindsTried[kMaxKindsTried] = {};
    int16_t kindsTriedCount = 0;
    LineCursor* cursor = nullptr;
    // The command will not run (a parse failure, or an error of a parameter).
    bool refused = false;
};

bool ErrorSet() {
    return gLanguageRuntimeError != 0;
}

void Raise(ParameterParseState& p, int16_t error) {
    RaiseRuntimeError(error, 0, p.cursor->line, p.cursor->tokenPosition);
    p.refused = true;
}

void RaiseMismatch(ParameterParseState& p) {
    RaiseRuntimeError(kErrorParameterMismatch, 0, p.cursor->line, p.cursor->tokenPosition,
                      p.kindsTried, p.kindsTriedCount);
    p.refused = true;
}

void SetUndefined(ValueCell& cell) {
    cell = ValueCell{};
    cell.fType = K::kUndefined;
}

void FreePending(ParameterParseState& p) {
    if (!p.pending) return;
    DisposeValue(p.pendingValue);
    SetUndefined(p.pendingValue);
    p.pending = 0;
}

// The cursor goes back to where the pending value began, so that another kind reads it again.
void RewindPending(ParameterParseState& p) {
    if (p.pending) p.cursor->position = p.savedPosition;
}

// A slot for one more parameter; false (error 59) when the command has all it can take.
bool RoomFor(ParameterParseState& p, int32_t slots) {
    if (p.count + slots <= kMaxCommandParameters) return true;
    RaiseMismatch(p);
    return false;
}

// Adds a parameter record of `size` bytes copied from `bytes`; false when it cannot be made.
bool AddRecord(ParameterParseState& p, const void* bytes, int32_t size, bool owned) {
    if (!RoomFor(p, 1)) return false;
    Handle h = NewHandleClear(std::max(size, kReferenceParameterSize));
    if (!h) {
        RaiseRuntimeErrorAtLine(kAlertNoMemoryForValue);
        p.refused = true;
        return false;
    }
    HLock(h);
    std::memcpy(*h, bytes, static_cast<size_t>(size));
    p.records[p.count] = h;
    p.pointers[p.count] = *h;
    p.owned[p.count] = owned ? 1 : 0;
    ++p.count;
    return true;
}

// An 88-byte record of the bytes given, its flag byte set.
bool AddReferenceRecord(ParameterParseState& p, const void* bytes, int32_t size) {
    uint8_t record[kReferenceParameterSize] = {};
    std::memcpy(record, bytes, static_cast<size_t>(size));
    record[kParameterFlagAt] = 1;
    return AddRecord(p, record, kReferenceParameterSize, false);
}

// --- value kinds ---

void ToReal(ValueCell& cell, double value) {
    cell.fType = K::kReal;
    cell.fFiller = 0;
    cell.uValue.fReal = value;
}

// An inline string becomes a text of its own; false (the cell undefined) when it cannot be made.
bool StringToText(ValueCell& cell) {
    const uint8_t length = std::min<uint8_t>(cell.uValue.fString.fString[0], 255);
    Handle h = NewHandle(length);
    if (!h) {
        SetUndefined(cell);
        return false;
    }
    if (length > 0) std::memcpy(*h, cell.uValue.fString.fString + 1, length);
    SetUndefined(cell);
    cell.fType = K::kText;
    cell.uValue.fText.fSize = length;
    cell.uValue.fText.fHandle = h;
    return true;
}

// Whether the cell is of the kind, converted first where the kind asks for it.
bool ValueMatches(uint8_t kind, ValueCell& cell) {
    switch (kind) {
    case 1:
        if (cell.fType == K::kTime) ToReal(cell, cell.uValue.fLongint);
        return cell.fType == K::kReal || cell.fType == K::kLongint || cell.fType == K::kInteger64;
    case 2:
        if (cell.fType == K::kLongint || cell.fType == K::kTime)
            ToReal(cell, cell.uValue.fLongint);
        else if (cell.fType == K::kInteger64)
            ToReal(cell, Int64ToReal(&cell.uValue.fInteger64));
        return cell.fType == K::kReal;
    case 3:
        return cell.fType == K::kText || cell.fType == K::kString;
    case 4:
        if (cell.fType == K::kString && !StringToText(cell)) return false;
        return cell.fType == K::kText;
    case 5:
        return cell.fType == K::kDate;
    case 6:
        return cell.fType == K::kBoolean;
    case 7:
        return cell.fType == K::kTime;
    case 8:
        return cell.fType == K::kPointer;
    case 9:
        return true;
    default:
        return cell.fType != K::kUndefined;
    }
}

// The next expression (once per position), tested against the kind; a match becomes a value
// parameter, the cell's handles moving into it.
bool MatchValue(ParameterParseState& p, uint8_t kind) {
    if (!p.pending) {
        p.cursor->endedAtSemicolon = 0;
        p.cursor->endedAtParenthesis = 0;
        p.savedPosition = p.cursor->position;
        EvaluateExpression(&p.pendingValue, p.cursor);
        p.pending = 1;
        p.pendingEnd = p.cursor->position;
        p.pendingSemicolon = p.cursor->endedAtSemicolon;
        p.pendingParenthesis = p.cursor->endedAtParenthesis;
    } else {
        // A reference or an operator tried in between read from the value's start again.
        p.cursor->position = p.pendingEnd;
        p.cursor->endedAtSemicolon = p.pendingSemicolon;
        p.cursor->endedAtParenthesis = p.pendingParenthesis;
    }
    if (ErrorSet()) {
        p.refused = true;
        return false;
    }
    if (!ValueMatches(kind, p.pendingValue)) return false;
    p.moreFollows = p.cursor->endedAtSemicolon;
    p.listClosed = p.cursor->endedAtParenthesis;
    ValueCell record;
    SetUndefined(record);
    CopyValueCell(p.pendingValue, record);
    record.fFiller = 0;
    if (!AddRecord(p, &record, sizeof record, true)) return false;
    SetUndefined(p.pendingValue);
    p.pending = 0;
    return true;
}

// --- reference kinds ---

bool IsVariableRecord(const ReferenceRecord& r) {
    return r.kind == kReferenceVariable;
}

bool ReferenceMatches(uint8_t kind, const ReferenceRecord& r) {
    const bool field = r.kind == kReferenceField;
    const FieldTarget target = field ? ReferenceField(r) : FieldTarget{};
    switch (kind) {
    case 11:
    case 19:
        return IsVariableRecord(r);
    case 12:
        return field && target.field != 0;
    case 13:
    case 18:
        return IsVariableRecord(r) || (field && target.field != 0);
    case 14:
        return field && target.table != 0;
    case 15:
        return field && target.table != 0 && target.field == 0;
    default:
        return field;
    }
}

// The number a computed method parameter's braces give: a long, an 8-byte number or a rounded
// real; false (error 7) for any other value.
bool ComputedParameterNumber(ParameterParseState& p, int32_t* number) {
    ValueCell value;
    EvaluateExpression(&value, p.cursor);
    bool numeric = true;
    if (value.fType == K::kLongint)
        *number = value.uValue.fLongint;
    else if (value.fType == K::kInteger64)
        *number = Int64ToLong(&value.uValue.fInteger64);
    else if (value.fType == K::kReal) {
        const double real = value.uValue.fReal;
        *number = RoundToLong(&real);
    } else
        numeric = false;
    DisposeValue(value);
    if (ErrorSet()) {
        p.refused = true;
        return false;
    }
    if (!numeric) Raise(p, kErrorIndexNotNumber);
    return numeric;
}

// A method parameter token, plain or computed ($ followed by an expression in braces, recorded
// with its number negated).
bool MatchMethodParameter(ParameterParseState& p, uint8_t kind) {
    const bool isParameter = PeekTokenKind(p.cursor) == kTokenParameter;
    if (IsCompiledMode()) {
        if (kind == kSyntaxKindMethodParameter || isParameter) Raise(p, kErrorNotInCompiledMode);
        return false;
    }
    if (!isParameter) return false;
    MethodToken token;
    ReadToken(&token, p.cursor);
    int32_t number = TokenNumber(token);
    if (number < 0 && PeekTokenKind(p.cursor) == kTokenOpenBrace) {
        SkipToken(p.cursor);
        if (!ComputedParameterNumber(p, &number)) return false;
        number = number > 0 ? -number : number;
    }
    MakeNumberToken(token, kTokenParameter,
                    static_cast<int16_t>(std::clamp<int32_t>(number, INT16_MIN, INT16_MAX)));
    return AddReferenceRecord(p, token.bytes, kReferenceParameterSize);
}

bool MatchReference(ParameterParseState& p, uint8_t kind) {
    if (kind == kSyntaxKindMethodParameter) return MatchMethodParameter(p, kind);
    RewindPending(p);
    const int16_t start = p.cursor->position;
    ReferenceRecord record;
    uint32_t owner = 0;
    ReadReference(&record, &owner, p.cursor);
    if (ErrorSet()) {
        p.refused = true;
        return false;
    }
    if (ReferenceMatches(kind, record)) return AddReferenceRecord(p, &record, sizeof record);
    p.cursor->position = start;
    return (kind == 18 || kind == 19) && MatchMethodParameter(p, kind);
}

// --- operator kinds and the rest of the line ---

uint8_t OperatorOfKind(uint8_t kind) {
    static constexpr uint8_t kCodes[] = {kOperatorStar,         kOperatorGreater,   kOperatorLess,
                                         kOperatorGreaterEqual, kOperatorLessEqual, kOperatorHash,
                                         kOperatorAmpersand,    kOperatorBar,       kOperatorEqual,
                                         kOperatorPlusMinus};
    return kCodes[kind - 20];
}

bool MatchOperator(ParameterParseState& p, uint8_t kind) {
    RewindPending(p);
    MethodToken token;
    PeekToken(&token, p.cursor);
    if (TokenKindOf(token) != kTokenOperator) return false;
    const uint8_t code = TokenOperator(token);
    const bool matches = kind == 30 ? (code == kOperatorLess || code == kOperatorGreater)
                                    : code == OperatorOfKind(kind);
    if (!matches) return false;
    SkipToken(p.cursor);
    return AddReferenceRecord(p, token.bytes, kReferenceParameterSize);
}

// The command reads the rest of the line itself: the line and the position go to it, and the
// line's reading ends here.
bool MatchRestOfLine(ParameterParseState& p) {
    RewindPending(p);
    if (!RoomFor(p, 3)) return false;
    p.pointers[p.count] = p.cursor->line;
    p.pointers[p.count + 1] =
        reinterpret_cast<void*>(static_cast<intptr_t>(static_cast<uint16_t>(p.cursor->position)));
    p.pointers[p.count + 2] = nullptr;
    p.count = static_cast<int16_t>(p.count + 3);
    p.moreFollows = 1;
    p.listClosed = 1;
    p.cursor->position = static_cast<int16_t>(LineReadLimit(p.cursor->line));
    return true;
}

// After a match of a kind past the values: the ";" or ")" that follows is consumed.
void TakeDelimiter(ParameterParseState& p) {
    FreePending(p);
    const uint8_t next = PeekTokenKind(p.cursor);
    if (next == kTokenCloseParenthesis) {
        SkipToken(p.cursor);
        p.listClosed = 1;
    } else if (next == kTokenSeparator) {
        SkipToken(p.cursor);
        p.moreFollows = 1;
    }
}

bool MatchKind(ParameterParseState& p, uint8_t kind) {
    p.moreFollows = 0;
    p.listClosed = 0;
    if (kind == kSyntaxKindEnd) {
        if (p.state <= 1) return false;
        p.moreFollows = 1;
        p.listClosed = 1;
        return true;
    }
    if (p.listClosedLatch) {
        p.listClosed = 1;
        return false;
    }
    if (kind == kSyntaxKindRestOfLine) return MatchRestOfLine(p);
    if (kind <= kSyntaxKindLastValue) return MatchValue(p, kind);
    const bool matched =
        kind <= kSyntaxKindLastReference ? MatchReference(p, kind) : MatchOperator(p, kind);
    if (matched) TakeDelimiter(p);
    return matched;
}

// --- the state machine ---

int16_t NextOnMatch(const SyntaxStateEntry& e, int16_t state) {
    if (e.mode == 1 && e.nextA == -1) return state;
    return e.mode >= 2 ? e.nextB : e.nextA;
}

// The state after a mismatch; false when the command cannot go on (error 59 raised).
bool NextOnMismatch(ParameterParseState& p, const SyntaxStateEntry& e, int16_t* next) {
    if (e.mismatch != -1) {
        *next = e.mismatch;
        return true;
    }
    const int16_t following = static_cast<int16_t>(p.state + 1);
    if (e.skippable) {
        *next = e.mode == 3 ? following : e.mode == 2 ? e.nextB : e.nextA;
        if (*next == -1 && !p.listClosed && !p.listClosedLatch) {
            RaiseMismatch(p);
            return false;
        }
        return true;
    }
    if (e.mode == 0) {
        RaiseMismatch(p);
        p.kindsTriedCount = 0;
        return false;
    }
    *next = e.mode == 3 ? following : e.mode == 1 ? e.nextB : e.nextA;
    return true;
}

// One state; false when the machine is done.
bool Step(ParameterParseState& p, const SyntaxBlock& block) {
    if (p.state == -1 || p.state > block.stateCount) return false;
    const SyntaxStateEntry e = SyntaxStateAt(block, p.state);
    if (p.kindsTriedCount >= kMaxKindsTried) {
        RaiseMismatch(p);
        return false;
    }
    p.kindsTried[p.kindsTriedCount++] = e.kind;
    const bool matched = MatchKind(p, e.kind);
    if (p.refused || ErrorSet()) {
        p.refused = true;
        return false;
    }
    int16_t next = p.state;
    if (matched) {
        next = NextOnMatch(e, p.state);
        FreePending(p);
        p.kindsTriedCount = 0;
    } else if (!NextOnMismatch(p, e, &next)) {
        return false;
    }
    if (p.listClosed) p.listClosedLatch = 1;
    if (matched && e.delimiter && !p.moreFollows && !p.listClosed) {
        Raise(p, next == -1 ? kErrorListShouldEnd : kErrorDelimiterExpected);
        return false;
    }
    p.state = next;
    return true;
}

// Runs the machine. A machine that neither makes a parameter nor ends within this many steps
// goes round without reading anything (an end-of-list state kept, or a ring of states that
// end-of-list matches pass through): it cannot end and is refused.
void RunStateMachine(ParameterParseState& p, const SyntaxBlock& block) {
    const int32_t stepLimit = 2 * (block.stateCount + kMaxKindsTried + 1);
    int32_t idleSteps = 0;
    int16_t countBefore = p.count;
    while (Step(p, block)) {
        idleSteps = p.count == countBefore ? idleSteps + 1 : 0;
        countBefore = p.count;
        if (idleSteps > stepLimit) {
            RaiseMismatch(p);
            return;
        }
    }
}

void FreeParameters(ParameterParseState& p) {
    for (int16_t i = 0; i < p.count; ++i) {
        Handle h = p.records[i];
        if (!h) continue; // a rest-of-line slot
        if (p.owned[i]) DisposeValue(*reinterpret_cast<ValueCell*>(*h));
        DisposeHandle(h);
    }
    p.count = 0;
}

// The command's parameters: the list in parentheses, read by the machine. False when the
// command will not run.
bool ParseParameters(ParameterParseState& p, const SyntaxBlock& block) {
    if (block.stateCount < 1) return true;
    MethodToken next;
    PeekToken(&next, p.cursor);
    if (TokenKindOf(next) != kTokenOpenParenthesis) {
        if (SyntaxStateAt(block, 1).kind == kSyntaxKindEnd) return true;
        Raise(p, kErrorNoParameterList);
        return false;
    }
    SkipToken(p.cursor);
    if (ErrorSet()) return false;
    RunStateMachine(p, block);
    return !p.refused && !ErrorSet();
}

class CommandCallService final : public ICommandCaller {
public:
    bool CallBuiltinCommand(ValueCell* result, MethodContext* context,
                            LineCursor* cursor) override {
        ::CallBuiltinCommand(result, context, cursor);
        return true;
    }
};

CommandCallService& TheCommandCall() {
    static CommandCallService call;
    return call;
}

} // namespace

void CallBuiltinCommand(ValueCell* result, MethodContext* context, LineCursor* cursor) {
    ParameterParseState p;
    p.cursor = cursor;
    p.command = gCurrentCommandNumber;
    SetUndefined(p.pendingValue);
    SyntaxBlock block;
    if (p.command < kFirstLanguageCommand || p.command > kLastLanguageCommand ||
        !FindSyntaxBlock(p.command, &block)) {
        Raise(p, kErrorUnresolvedName);
        return;
    }
    CountSyntaxParse(block, 1);
    const bool runs = ParseParameters(p, block);
    FreePending(p);
    CountSyntaxParse(block, -1);
    if (runs && !ErrorSet()) {
        gCommandResultCell = result;
        if (context) SetCurrentMethodContext(context);
        gCurrentCommandNumber = p.command;
        LanguageCommands().ExecuteBuiltinCommand(p.pointers, p.count);
    }
    FreeParameters(p);
    if (context) SetCurrentMethodContext(context);
}

void InstallCommandCall() {
    SetCommandCaller(&TheCommandCall());
}

void RemoveCommandCall() {
    SetCommandCaller(nullptr);
}

bool CommandCallInstalled() {
    return &CommandCaller() == &TheCommandCall();
}
