#include "TestLineEvaluator.h"

#include <kzmac/MacMemory.h>

#include <cstring>

#include "language/Integer64.h"
#include "language/LineTokens.h"
#include "language/RuntimeErrors.h"
#include "language/TokenFormat.h"
#include "language/Tokenizer.h"
#include "language/VariableTables.h"
#include "shell/globals/MemoryHelpers.h"
#include "toolbox/core/ValueCell.h"

namespace kztest {

namespace {

ValueCell Undefined() {
    ValueCell c{};
    c.fType = ValueKind::kUndefined;
    return c;
}

ValueCell Real(double v) {
    ValueCell c{};
    c.fType = ValueKind::kReal;
    c.uValue.fReal = v;
    return c;
}

ValueCell Long(int32_t v) {
    ValueCell c{};
    c.fType = ValueKind::kLongint;
    c.uValue.fLongint = v;
    return c;
}

ValueCell Big(int64_t v) {
    ValueCell c{};
    c.fType = ValueKind::kInteger64;
    c.uValue.fInteger64 = Int64Halves(v);
    return c;
}

ValueCell Boolean(bool v) {
    ValueCell c{};
    c.fType = ValueKind::kBoolean;
    c.uValue.fBoolean = v ? 1 : 0;
    return c;
}

bool IsNumber(const ValueCell& c) {
    return c.fType == ValueKind::kReal || c.fType == ValueKind::kLongint ||
           c.fType == ValueKind::kInteger64;
}

double AsReal(const ValueCell& c) {
    if (c.fType == ValueKind::kReal) return c.uValue.fReal;
    if (c.fType == ValueKind::kInteger64) return Int64ToReal(&c.uValue.fInteger64);
    return c.uValue.fLongint;
}

int64_t AsBig(const ValueCell& c) {
    if (c.fType == ValueKind::kInteger64) return Int64Value(c.uValue.fInteger64);
    if (c.fType == ValueKind::kReal) return static_cast<int64_t>(c.uValue.fReal);
    return c.uValue.fLongint;
}

int16_t ScopeOf(uint8_t kind) {
    if (kind == kTokenLocalVariable) return kVariableScopeLocal;
    if (kind == kTokenInterprocessVariable) return kVariableScopeInterprocess;
    return kVariableScopeProcess;
}

bool IsVariable(uint8_t kind) {
    return kind == kTokenProcessVariable || kind == kTokenLocalVariable ||
           kind == kTokenInterprocessVariable;
}

std::string NameOf(const MethodToken& t) {
    const uint8_t* name = TokenName(t);
    return name ? std::string(reinterpret_cast<const char*>(name + 1), name[0]) : std::string();
}

class Parser {
public:
    Parser(std::vector<MethodToken> tokens, TestLineEvaluator& owner)
        : fTokens(std::move(tokens)), fOwner(owner) {}

    bool AtEnd() const { return fAt >= fTokens.size(); }
    const MethodToken& Peek() const { return fTokens[fAt]; }
    uint8_t PeekKind() const { return AtEnd() ? uint8_t{kTokenEndOfLine} : TokenKindOf(Peek()); }
    void Skip() { ++fAt; }

    ValueCell Expression() {
        ValueCell left = Sum();
        if (PeekKind() != kTokenOperator) return left;
        const uint8_t op = TokenOperator(Peek());
        if (op != kOperatorLess && op != kOperatorGreater && op != kOperatorEqual &&
            op != kOperatorHash && op != kOperatorLessEqual && op != kOperatorGreaterEqual)
            return left;
        Skip();
        const ValueCell right = Sum();
        if (!IsNumber(left) || !IsNumber(right)) return Undefined();
        const double a = AsReal(left), b = AsReal(right);
        switch (op) {
        case kOperatorLess:
            return Boolean(a < b);
        case kOperatorGreater:
            return Boolean(a > b);
        case kOperatorEqual:
            return Boolean(a == b);
        case kOperatorHash:
            return Boolean(a != b);
        case kOperatorLessEqual:
            return Boolean(a <= b);
        default:
            return Boolean(a >= b);
        }
    }

private:
    ValueCell Sum() {
        ValueCell value = Primary();
        while (PeekKind() == kTokenOperator && (TokenOperator(Peek()) == kOperatorPlus ||
                                                TokenOperator(Peek()) == kOperatorMinus)) {
            const bool minus = TokenOperator(Peek()) == kOperatorMinus;
            Skip();
            const ValueCell right = Primary();
            if (!IsNumber(value) || !IsNumber(right)) return Undefined();
            if (value.fType == ValueKind::kInteger64 || right.fType == ValueKind::kInteger64)
                value = Big(minus ? AsBig(value) - AsBig(right) : AsBig(value) + AsBig(right));
            else if (value.fType == ValueKind::kLongint && right.fType == ValueKind::kLongint)
                value = Long(minus ? value.uValue.fLongint - right.uValue.fLongint
                                   : value.uValue.fLongint + right.uValue.fLongint);
            else
                value = Real(minus ? AsReal(value) - AsReal(right) : AsReal(value) + AsReal(right));
        }
        return value;
    }

    ValueCell Primary() {
        if (AtEnd()) return Undefined();
        const MethodToken t = Peek();
        Skip();
        switch (TokenKindOf(t)) {
        case kTokenOpenParenthesis: {
            ValueCell inner = Expression();
            if (PeekKind() == kTokenCloseParenthesis) Skip();
            return inner;
        }
        case kTokenOperator:
            if (TokenOperator(t) == kOperatorMinus) {
                const ValueCell v = Primary();
                if (v.fType == ValueKind::kLongint) return Long(-v.uValue.fLongint);
                if (v.fType == ValueKind::kInteger64) return Big(-AsBig(v));
                if (v.fType == ValueKind::kReal) return Real(-v.uValue.fReal);
            }
            return Undefined();
        case kTokenConstant:
            switch (ConstantTypeOf(t)) {
            case kConstantReal:
                return Real(RealConstantValue(t));
            case kConstantLong:
            case kConstantTime:
                return Long(LongConstantValue(t));
            default:
                return Undefined();
            }
        case kTokenProcessVariable:
        case kTokenLocalVariable:
        case kTokenInterprocessVariable: {
            ValueCell out = Undefined();
            if (fOwner.onRead && fOwner.onRead(NameOf(t), out)) return out;
            GetVariableValueByName(ScopeOf(TokenKindOf(t)), TokenName(t), &out);
            return out;
        }
        default:
            return Undefined();
        }
    }

    std::vector<MethodToken> fTokens;
    size_t fAt = 0;
    TestLineEvaluator& fOwner;
};

std::vector<MethodToken> TokensFrom(Handle line) {
    std::vector<MethodToken> out;
    int32_t position = 0;
    for (;;) {
        MethodToken t;
        CopyLineTokenHeader(line, &t, &position);
        if (TokenKindOf(t) == kTokenEndOfLine) break;
        out.push_back(t);
    }
    return out;
}

} // namespace

TestLineEvaluator::TestLineEvaluator() : fKept(LineEvaluator()) {
    SetLineEvaluator(this);
}

TestLineEvaluator::~TestLineEvaluator() {
    SetLineEvaluator(fKept);
}

void TestLineEvaluator::RunLine(Handle line, bool statement, ValueCell& result, MethodContext&) {
    Parser p(TokensFrom(line), *this);
    if (!statement) {
        ++expressions;
        switch (p.PeekKind()) {
        case kTokenIf:
        case kTokenWhile:
        case kTokenCaseBranch:
        case kTokenUntil:
            p.Skip();
            break;
        default:
            break;
        }
        result = p.Expression();
        return;
    }
    ++statements;
    if (!IsVariable(p.PeekKind())) return;
    const MethodToken target = p.Peek();
    p.Skip();
    if (p.PeekKind() != kTokenAssignment) {
        if (onStatement) onStatement(NameOf(target));
        return;
    }
    p.Skip();
    const ValueCell value = p.Expression();
    if (NameOf(target) == "raise") {
        RaiseRuntimeErrorAtLine(static_cast<int16_t>(AsBig(value)));
        return;
    }
    SetVariable(nullptr, ScopeOf(TokenKindOf(target)), TokenName(target), &value);
}

Handle TokenizedLine(const StructureNames* names, const std::string& text) {
    Handle line = NewHandleClear(kLineOverhead);
    TokenizeMethodLine(names, nullptr, line, reinterpret_cast<const uint8_t*>(text.data()),
                       int32_t(text.size()), false);
    return line;
}

Handle MethodLinesOf(const StructureNames* names, const std::vector<std::string>& texts) {
    Handle lines = NewHandleClear(Size(texts.size() * 4));
    for (size_t i = 0; i < texts.size(); ++i) {
        Handle line = TokenizedLine(names, texts[i]);
        reinterpret_cast<KzRef32<Handle>*>(*lines)[i].set(line);
    }
    return lines;
}

void DisposeMethodLines(Handle lines) {
    if (!lines) return;
    int32_t count = int32_t(GetHandleSize(lines) / 4);
    DisposeHandleList(&lines, &count);
}

} // namespace kztest
