// Built-in command calls from method lines against syntax tables written by hand: every
// parameter kind matched and refused, the parse errors, the parameter records a probe dispatcher
// receives (read back as ParameterAccess reads them), a value evaluated once across kinds, the
// limits of kinds tried and of parameters, damaged tables refused when loaded, and command
// numbers outside the language's refused before anything runs.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LanguageTestSupport.h"
#include "PascalStrings.h"
#include "SyntaxTableBytes.h"
#include "TestLineEvaluator.h"
#include "TokenTestSupport.h"
#include "language/CommandCall.h"
#include "language/CompiledMode.h"
#include "language/LanguageCommands.h"
#include "language/LineTokens.h"
#include "language/ParameterAccess.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/ReferenceReading.h"
#include "language/RuntimeErrors.h"
#include "language/SyntaxTable.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/globals/ShellServices.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"
#include "toolbox/core/VPointer.h"

namespace {

using K = ValueKind;
using kztest::PStr;

using kztest::Put16;
using kztest::Put32;
using State = kztest::SyntaxState;
using Table = kztest::SyntaxTableBytes;

// What one parameter record held when the probe ran.
struct Seen {
    bool isValue = false;
    ValueKind type = K::kUndefined;
    double real = 0;
    ParsedParameter place;
    uint8_t tokenKind = 0;
    uint8_t operatorCode = 0;
};

// The dispatcher while a test runs: every command is a probe that records what it receives;
// command 20 counts its runs and answers the boolean true.
class ProbeDispatcher final : public ILanguageCommands {
public:
    void ExecuteBuiltinCommand(void* const* parameters, int16_t count) override {
        ++runs;
        command = gCurrentCommandNumber;
        if (command == kCountingProbe) {
            ++countingRuns;
            gCommandResultCell->fType = K::kBoolean;
            gCommandResultCell->uValue.fBoolean = 1;
            return;
        }
        this->count = count;
        if (onRun) onRun(parameters, count);
        seen.clear();
        slots.assign(parameters, parameters + count);
        for (int16_t i = 0; i < count; ++i) {
            // A rest-of-the-line group: the line, the position and null.
            if (i + 2 < count && parameters[i + 2] == nullptr) {
                seen.resize(seen.size() + 3);
                i = int16_t(i + 2);
                continue;
            }
            seen.push_back(Describe(static_cast<const uint8_t*>(parameters[i])));
        }
    }
    static Seen Describe(const uint8_t* bytes) {
        Seen s;
        s.isValue = bytes[1] == 0;
        if (s.isValue) {
            ValueCell cell;
            std::memcpy(&cell, bytes, sizeof cell);
            s.type = cell.fType;
            if (cell.fType == K::kReal) s.real = cell.uValue.fReal;
            return s;
        }
        s.place = ReadParameterRecord(bytes);
        s.tokenKind = bytes[0];
        s.operatorCode = bytes[2];
        return s;
    }
    static constexpr int16_t kCountingProbe = 20;
    int runs = 0;
    int countingRuns = 0;
    int16_t command = 0;
    int16_t count = -1;
    std::vector<Seen> seen;
    std::vector<void*> slots;
    std::function<void(void* const*, int16_t)> onRun;
};

// Tokens of a line under construction.
struct Tokens {
    std::vector<MethodToken> list;
    Tokens& Command(int16_t number) {
        MethodToken t;
        MakeNumberToken(t, kTokenCommand, number);
        list.push_back(t);
        return *this;
    }
    Tokens& Text(const std::string& text) {
        Handle line = kztest::TokenizedLine(nullptr, text);
        for (const MethodToken& t : kztest::TokensOf(line))
            list.push_back(t);
        DisposeHandle(line);
        return *this;
    }
    Tokens& Kind(uint8_t kind) {
        MethodToken t;
        ClearToken(t, kind);
        list.push_back(t);
        return *this;
    }
    Tokens& Operator(uint8_t code) {
        MethodToken t;
        MakeOperatorToken(t, code);
        list.push_back(t);
        return *this;
    }
    Tokens& Field(int16_t field, int16_t table) {
        MethodToken t;
        MakeFieldTokenValue(t, field, table, 0, nullptr);
        list.push_back(t);
        return *this;
    }
    Tokens& Parameter(int16_t number) {
        MethodToken t;
        MakeNumberToken(t, kTokenParameter, number);
        list.push_back(t);
        return *this;
    }
    Handle Line() const {
        Handle line = NewHandleClear(kLineOverhead);
        for (const MethodToken& t : list)
            EXPECT_TRUE(AppendTokenToLine(line, t));
        return line;
    }
};

constexpr int16_t kCommand = 10;

void CompiledCallbackStandIn(void*) {}

class CommandCallTest : public kztest::LanguageTest {
protected:
    void SetUp() override {
        kztest::LanguageTest::SetUp();
        fRecord = new taskuser;
        fRecord->processVariables = new VKzVariables;
        gCurrentProcessRecord = fRecord;
        gLanguageRuntimeError = 0;
        PutVariables();
        fCells = NewHandleClear(4 * Size(sizeof(ValueCell)));
        fContext.parameters = fCells;
        fContext.parameterCount = 3;
        SetLanguageCommands(&fProbe);
    }
    void TearDown() override {
        SetLanguageCommands(nullptr);
        gCompiledCodeCallback = nullptr;
        DisposeHandle(fCells);
        SetCurrentMethodContext(nullptr);
        gCurrentProcessRecord = nullptr;
        fRecord->processVariables->Release();
        delete fRecord;
        gLanguageRuntimeError = 0;
        ForgetSyntaxTable();
        kztest::LanguageTest::TearDown();
    }
    void Put(const char* name, const ValueCell& cell) {
        ASSERT_TRUE(FindOrCreateVariable(*fRecord->processVariables, PStr(name), &cell));
    }
    void PutVariables() {
        ValueCell c{};
        c.fType = K::kLongint;
        c.uValue.fLongint = 5;
        Put("lv", c);
        c = ValueCell{};
        c.fType = K::kDate;
        c.uValue.fDate.fDay = 1;
        c.uValue.fDate.fMonth = 2;
        c.uValue.fDate.fYear = 2003;
        Put("d", c);
        c = ValueCell{};
        c.fType = K::kBoolean;
        c.uValue.fBoolean = 1;
        Put("flag", c);
        c = ValueCell{};
        c.fType = K::kTime;
        c.uValue.fLongint = 60;
        Put("tm", c);
        c = ValueCell{};
        c.fType = K::kReal;
        c.uValue.fReal = 1.5;
        Put("v", c);
    }
    // The table in a resource file on top of the chain, loaded on the next command.
    void Use(const Table& table) {
        fFile = std::make_unique<kztest::TopResourceFile>();
        fFile->Add(kSyntaxTableType, kSyntaxTableId, table.bytes);
        ForgetSyntaxTable();
    }
    // Runs the line's first token as the command; answers the error.
    int16_t Call(const Tokens& tokens) {
        gLanguageRuntimeError = 0;
        fProbe.runs = 0;
        fProbe.count = -1;
        fProbe.seen.clear();
        Handle line = tokens.Line();
        LineCursor cursor = MakeLineCursor(line, fContext);
        MethodToken command;
        ReadToken(&command, &cursor);
        gCurrentCommandNumber = TokenNumber(command);
        ValueCell result{};
        result.fType = K::kUndefined;
        CallBuiltinCommand(&result, &fContext, &cursor);
        fEndPosition = cursor.position;
        DisposeValue(result);
        DisposeHandle(line);
        const int16_t error = gLanguageRuntimeError;
        gLanguageRuntimeError = 0;
        return error;
    }

    taskuser* fRecord = nullptr;
    Handle fCells = nullptr;
    MethodContext fContext;
    ProbeDispatcher fProbe;
    std::unique_ptr<kztest::TopResourceFile> fFile;
    int16_t fEndPosition = 0;
};

// One kind: a parameter that matches it and one that does not.
struct KindCase {
    int kind;
    std::function<void(Tokens&)> matching;
    std::function<void(Tokens&)> refused;
};

std::function<void(Tokens&)> TextOf(const std::string& text) {
    return [text](Tokens& t) { t.Text(text); };
}

std::function<void(Tokens&)> OperatorOf(uint8_t code) {
    return [code](Tokens& t) { t.Operator(code); };
}

std::function<void(Tokens&)> FieldOf(int16_t field, int16_t table) {
    return [field, table](Tokens& t) { t.Field(field, table); };
}

TEST_F(CommandCallTest, EveryKindMatchesItsParameterAndRefusesAnother) {
    const KindCase cases[] = {
        {1, TextOf("2"), TextOf("\"a\"")},
        {2, TextOf("lv"), TextOf("flag")},
        {3, TextOf("\"a\""), TextOf("2")},
        {4, TextOf("\"a\""), TextOf("d")},
        {5, TextOf("d"), TextOf("2")},
        {6, TextOf("flag"), TextOf("2")},
        {7, TextOf("tm"), TextOf("2")},
        {8, TextOf("->v"), TextOf("2")},
        {10, TextOf("2"), TextOf("$5")},
        {11, TextOf("v"), TextOf("2")},
        {12, FieldOf(1, 1), TextOf("v")},
        {13, FieldOf(1, 1), TextOf("2")},
        {14, FieldOf(1, 1), FieldOf(1, 0)},
        {15, FieldOf(0, 1), FieldOf(1, 1)},
        {16, [](Tokens& t) { t.Parameter(1); }, TextOf("v")},
        {17, FieldOf(1, 0), TextOf("v")},
        {18, [](Tokens& t) { t.Parameter(2); }, TextOf("2")},
        {19, TextOf("v"), FieldOf(1, 1)},
        {20, OperatorOf(kOperatorStar), OperatorOf(kOperatorLess)},
        {21, OperatorOf(kOperatorGreater), OperatorOf(kOperatorLess)},
        {22, OperatorOf(kOperatorLess), OperatorOf(kOperatorGreater)},
        {23, OperatorOf(kOperatorGreaterEqual), OperatorOf(kOperatorGreater)},
        {24, OperatorOf(kOperatorLessEqual), OperatorOf(kOperatorLess)},
        {25, OperatorOf(kOperatorHash), OperatorOf(kOperatorEqual)},
        {26, OperatorOf(kOperatorAmpersand), OperatorOf(kOperatorBar)},
        {27, OperatorOf(kOperatorBar), OperatorOf(kOperatorAmpersand)},
        {28, OperatorOf(kOperatorEqual), OperatorOf(kOperatorHash)},
        {29, OperatorOf(kOperatorPlusMinus), OperatorOf(kOperatorPlus)},
        {30, OperatorOf(kOperatorGreater), OperatorOf(kOperatorEqual)},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.kind);
        Use(Table().Command(kCommand, {{c.kind, -1, 0, 0, 0, 2}, {0}}));
        Tokens matching;
        matching.Command(kCommand).Kind(kTokenOpenParenthesis);
        c.matching(matching);
        matching.Kind(kTokenCloseParenthesis);
        EXPECT_EQ(Call(matching), 0);
        EXPECT_EQ(fProbe.runs, 1);
        ASSERT_EQ(fProbe.count, 1);
        EXPECT_EQ(fProbe.seen[0].isValue, c.kind <= 10);

        Tokens refused;
        refused.Command(kCommand).Kind(kTokenOpenParenthesis);
        c.refused(refused);
        refused.Kind(kTokenCloseParenthesis);
        EXPECT_EQ(Call(refused), kErrorParameterMismatch);
        EXPECT_EQ(fProbe.runs, 0);
    }
}

// Any value, and the rest of the line, match whatever stands there; once the list is closed
// they match nothing more. The end of the list matches past state 1 only.
TEST_F(CommandCallTest, TheKindsThatTakeAnythingStopAtTheClosedList) {
    for (int kind : {9, 31}) {
        SCOPED_TRACE(kind);
        Use(Table().Command(kCommand, {{kind, -1, 0, 0, 0, 2}, {0}}));
        EXPECT_EQ(Call(Tokens().Command(kCommand).Text("(nothing)")), 0);
        EXPECT_EQ(fProbe.runs, 1);
        EXPECT_EQ(fProbe.count, kind == 31 ? 3 : 1);
        Use(Table().Command(kCommand, {{1, -1, 0, 0, 0, 2}, {kind, -1, 0, 0, 0, 3}, {0}}));
        EXPECT_EQ(Call(Tokens().Command(kCommand).Text("(2)")), kErrorParameterMismatch);
        EXPECT_EQ(fProbe.runs, 0);
    }
    // The end of the list: without parentheses the command runs with none; "()" in state 1 does
    // not match it.
    Use(Table().Command(kCommand, {{0}}));
    EXPECT_EQ(Call(Tokens().Command(kCommand)), 0);
    EXPECT_EQ(fProbe.runs, 1);
    EXPECT_EQ(fProbe.count, 0);
    EXPECT_EQ(Call(Tokens().Command(kCommand).Text("()")), kErrorParameterMismatch);
    EXPECT_EQ(fProbe.runs, 0);
}

// The rest of the line: the line's handle, where the rest begins, and null; the reading of the
// line ends there.
TEST_F(CommandCallTest, TheRestOfTheLineGoesToTheCommandAsItsPosition) {
    Use(Table().Command(kCommand, {{31, -1, 0, 0, 0, -1}}));
    const Tokens tokens = Tokens().Command(kCommand).Text("(1+2; 3)");
    EXPECT_EQ(Call(tokens), 0);
    ASSERT_EQ(fProbe.count, 3);
    EXPECT_EQ(reinterpret_cast<intptr_t>(fProbe.slots[1]), 6); // after the command and "("
    EXPECT_EQ(fProbe.slots[2], nullptr);
    Handle line = tokens.Line();
    EXPECT_EQ(fEndPosition, LineReadLimit(line));
    DisposeHandle(line);
}

TEST_F(CommandCallTest, TheRecordsAreTheLayoutsTheCommandsRead) {
    Use(Table().Command(kCommand, {{2, -1, 0, 0, 0, 2},
                                   {11, -1, 0, 0, 0, 3},
                                   {12, -1, 0, 0, 0, 4},
                                   {16, -1, 0, 0, 0, 5},
                                   {26, -1, 0, 0, 0, 6},
                                   {0}}));
    Tokens tokens;
    tokens.Command(kCommand).Text("(lv; v{2};").Field(3, 2).Kind(kTokenSeparator);
    tokens.Parameter(-1).Text("{3}").Kind(kTokenSeparator).Operator(kOperatorAmpersand);
    tokens.Kind(kTokenCloseParenthesis);
    ASSERT_EQ(Call(tokens), 0);
    ASSERT_EQ(fProbe.count, 5);
    // A long offered to a real stays a real for the command.
    EXPECT_TRUE(fProbe.seen[0].isValue);
    EXPECT_EQ(fProbe.seen[0].type, K::kReal);
    EXPECT_EQ(fProbe.seen[0].real, 5.0);
    // The variable with its element, the field, the computed method parameter as -3.
    EXPECT_EQ(fProbe.seen[1].place.kind, kParameterVariable);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(fProbe.seen[1].place.name + 1),
                          fProbe.seen[1].place.name[0]),
              "v");
    EXPECT_EQ(fProbe.seen[1].place.element, 2);
    EXPECT_EQ(fProbe.seen[2].place.kind, kParameterField);
    EXPECT_EQ(fProbe.seen[2].place.field.fField, 3);
    EXPECT_EQ(fProbe.seen[2].place.field.fTable, 2);
    EXPECT_EQ(fProbe.seen[3].place.kind, kParameterMethod);
    EXPECT_EQ(fProbe.seen[3].place.number, -3);
    EXPECT_EQ(fProbe.seen[4].tokenKind, kTokenOperator);
    EXPECT_EQ(fProbe.seen[4].operatorCode, kOperatorAmpersand);
}

// The commands read and write the variable and the method parameter they were given through
// the parameter access functions, over the records the call made.
TEST_F(CommandCallTest, TheCommandsReadTheirReferencesThroughParameterAccess) {
    Use(Table().Command(kCommand, {{11, -1, 0, 0, 0, 2}, {16, -1, 0, 0, 0, 3}, {0}}));
    ValueCell cells[1] = {};
    cells[0].fType = K::kLongint;
    cells[0].uValue.fLongint = 4;
    SetCurrentMethodParameters(cells, 1);
    int32_t read = 0;
    bool numeric = false;
    fProbe.onRun = [&](void* const* parameters, int16_t count) {
        CommandParameters call;
        call.parameters = parameters;
        call.count = count;
        numeric = GetParamVariableLong(call, 1, &read);
        SetParamLong(call, 1, 9);
        SetParamLong(call, 2, 11);
    };
    EXPECT_EQ(Call(Tokens().Command(kCommand).Text("(lv;").Parameter(1).Text(")")), 0);
    fProbe.onRun = nullptr;
    SetCurrentMethodParameters(nullptr, 0);
    EXPECT_TRUE(numeric);
    EXPECT_EQ(read, 5);
    ValueCell lv{};
    GetVariableValueByName(kVariableScopeProcess, PStr("lv"), &lv);
    EXPECT_EQ(lv.fType, K::kLongint);
    EXPECT_EQ(+lv.uValue.fLongint, 9);
    EXPECT_EQ(+cells[0].uValue.fLongint, 11);
}

// The syntax tries a number, a text, then a boolean on one expression: the expression (a
// counting probe command) runs once.
TEST_F(CommandCallTest, AValueIsEvaluatedOnceAcrossTheKindsTried) {
    Use(Table()
            .Command(kCommand, {{1, 2, 0, 0, 0, 4}, {3, 3, 0, 0, 0, 4}, {6, -1, 0, 0, 0, 4}, {0}})
            .Command(ProbeDispatcher::kCountingProbe, {}));
    Tokens tokens;
    tokens.Command(kCommand).Kind(kTokenOpenParenthesis).Command(ProbeDispatcher::kCountingProbe);
    tokens.Kind(kTokenCloseParenthesis);
    EXPECT_EQ(Call(tokens), 0);
    EXPECT_EQ(fProbe.countingRuns, 1);
    EXPECT_EQ(fProbe.command, kCommand);
    ASSERT_EQ(fProbe.seen.size(), 1u);
    EXPECT_EQ(fProbe.seen[0].type, K::kBoolean);
}

// A value that a reference was tried on in between goes on from where the value ended.
TEST_F(CommandCallTest, AValueTakenAfterAReferenceTriedGoesOnAfterTheValue) {
    Use(Table().Command(
        kCommand,
        {{1, 2, 0, 0, 0, 4}, {11, 3, 0, 0, 0, 4}, {6, -1, 0, 0, 0, 4}, {1, -1, 0, 0, 0, 5}, {0}}));
    EXPECT_EQ(Call(Tokens().Command(kCommand).Text("(1=1; 2)")), 0);
    ASSERT_EQ(fProbe.count, 2);
    EXPECT_EQ(fProbe.seen[0].type, K::kBoolean);
    EXPECT_EQ(fProbe.seen[1].type, K::kReal);
}

struct ErrorCase {
    const char* what;
    Table table;
    std::function<void(Tokens&)> parameters;
    int16_t error;
};

TEST_F(CommandCallTest, ParseErrorsKeepTheCommandFromRunning) {
    const State number{1, -1, 0, 0, 1, 2};
    const ErrorCase cases[] = {
        {"no parenthesis", Table().Command(kCommand, {number, {0}}), TextOf("2"),
         kErrorNoParameterList},
        {"no delimiter, a state follows", Table().Command(kCommand, {number, {0}}), TextOf("(2"),
         kErrorDelimiterExpected},
        {"no delimiter, the list should end", Table().Command(kCommand, {{1, -1, 0, 0, 1, -1}}),
         TextOf("(2"), kErrorListShouldEnd},
        {"a computed parameter that is a text", Table().Command(kCommand, {{16}}),
         [](Tokens& t) { t.Text("(").Parameter(-1).Text("{\"a\"})"); }, kErrorIndexNotNumber},
        {"an error in a parameter", Table().Command(kCommand, {number, {0}}), TextOf("(d{1})"),
         kErrorNotAnArray},
    };
    // With the structure's strict checks an index on a plain variable is an error (without them
    // it extends the variable's name).
    SetStrictLanguageChecks(true);
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        Use(c.table);
        Tokens tokens;
        tokens.Command(kCommand);
        c.parameters(tokens);
        EXPECT_EQ(Call(tokens), c.error);
        EXPECT_EQ(fProbe.runs, 0);
    }
    SetStrictLanguageChecks(false);
}

TEST_F(CommandCallTest, AMethodParameterWhileCompiledIsError60) {
    Use(Table().Command(kCommand, {{16}}).Command(kCommand + 1, {{18, -1, 0, 0, 0, -1}}));
    gCompiledCodeCallback = CompiledCallbackStandIn;
    EXPECT_EQ(Call(Tokens().Command(kCommand).Text("($1)")), kErrorNotInCompiledMode);
    EXPECT_EQ(fProbe.runs, 0);
    EXPECT_EQ(Call(Tokens().Command(kCommand + 1).Text("(").Parameter(1).Text(")")),
              kErrorNotInCompiledMode);
    EXPECT_EQ(fProbe.runs, 0);
}

// The dialog's message, as the runtime error dialog would show it.
class MessageDialogs final : public IShellDialogs {
public:
    bool RunFormDialogWithTexts(const unsigned char*, WindowRef, const FormDialogText* texts,
                                int32_t count, FormDialogExchange*) override {
        ++runs;
        for (int32_t i = 0; i < count; ++i)
            if (texts[i].variable[0] == 5 && std::memcmp(texts[i].variable + 1, "mess0", 5) == 0)
                message.assign(reinterpret_cast<const char*>(texts[i].text + 1), texts[i].text[0]);
        return false;
    }
    std::string message;
    int runs = 0;
};

// Error 59 shows the kinds tried at the place from the expected-item lists.
TEST_F(CommandCallTest, AMismatchNamesTheKindsTried) {
    Use(Table().Command(kCommand, {{1, 2, 0, 0, 0, -1}, {5, -1, 0, 0, 0, -1}}));
    MessageDialogs dialogs;
    SetShellDialogs(&dialogs);
    fRecord->dialogsAllowed = 1;
    EXPECT_EQ(Call(Tokens().Command(kCommand).Text("(flag)")), kErrorParameterMismatch);
    fRecord->dialogsAllowed = 0;
    SetShellDialogs(nullptr);
    EXPECT_EQ(fProbe.runs, 0);
    EXPECT_EQ(dialogs.runs, 1);
    EXPECT_EQ(dialogs.message, "Expected here: a number or a date.");
}

// A block without states runs the command with none, whatever follows; the line is not read.
TEST_F(CommandCallTest, ABlockWithoutStatesReadsNothing) {
    Use(Table().Command(kCommand, {}));
    EXPECT_EQ(Call(Tokens().Command(kCommand).Text("(2)")), 0);
    EXPECT_EQ(fProbe.runs, 1);
    EXPECT_EQ(fProbe.count, 0);
    EXPECT_EQ(fEndPosition, 4);
}

// Through the evaluator: a command in an expression gives its result; one without a block, or
// numbers outside the language's commands, raise 48 and run nothing.
TEST_F(CommandCallTest, CommandsOutsideTheLanguageRunNothing) {
    Use(Table().Command(ProbeDispatcher::kCountingProbe, {}).Command(2050, {}).Command(972, {}));
    for (int16_t number : {int16_t(972), int16_t(2050), int16_t(-2050), int16_t(0), int16_t(30)}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(Call(Tokens().Command(number)), kErrorUnresolvedName);
        EXPECT_EQ(fProbe.runs, 0);
    }
    Handle line = Tokens().Command(ProbeDispatcher::kCountingProbe).Line();
    LineCursor cursor = MakeLineCursor(line, fContext);
    ValueCell result;
    EvaluateExpression(&result, &cursor);
    DisposeHandle(line);
    EXPECT_EQ(gLanguageRuntimeError, 0);
    EXPECT_EQ(fProbe.countingRuns, 1);
    EXPECT_EQ(result.fType, K::kBoolean);
}

// Past 21 kinds tried at one place, or 127 parameters, the command does not run.
TEST_F(CommandCallTest, TheParseStateHoldsItsLimits) {
    // 22 kinds that do not match, then one that would.
    std::vector<State> chain;
    for (int s = 1; s <= 22; ++s)
        chain.push_back({1, s + 1, 0, 0, 0, -1});
    chain.push_back({6, -1, 0, 0, 0, -1});
    Use(Table().Command(kCommand, chain));
    EXPECT_EQ(Call(Tokens().Command(kCommand).Text("(flag)")), kErrorParameterMismatch);
    EXPECT_EQ(fProbe.runs, 0);

    Use(Table().Command(kCommand, {{1, 2, 0, 1, 0, -1}, {0}}));
    for (int n : {127, 128}) {
        SCOPED_TRACE(n);
        Tokens tokens;
        tokens.Command(kCommand).Kind(kTokenOpenParenthesis);
        for (int i = 0; i < n; ++i)
            (i ? tokens.Kind(kTokenSeparator) : tokens).Text("1");
        tokens.Kind(kTokenCloseParenthesis);
        EXPECT_EQ(Call(tokens), n == 127 ? 0 : kErrorParameterMismatch);
        EXPECT_EQ(fProbe.runs, n == 127 ? 1 : 0);
    }
    // An end of the list that keeps its state reads nothing more: refused, not looping.
    Use(Table().Command(kCommand, {{1, -1, 0, 0, 0, 2}, {0, -1, 0, 1, 0, -1}}));
    EXPECT_EQ(Call(Tokens().Command(kCommand).Text("(1)")), kErrorParameterMismatch);
    EXPECT_EQ(fProbe.runs, 0);
}

// A damaged table is refused when loaded, named with its cause: no command has a syntax then.
TEST_F(CommandCallTest, ADamagedTableIsRefusedWhole) {
    const auto pastTheEnd = [] {
        Table t;
        Put32(t.bytes, 4 * kCommand, 9000);
        return t;
    };
    const auto moreStatesThanItHolds = [] {
        Table t = Table().Command(kCommand, {{0}});
        Put16(t.bytes, 8264, 5);
        return t;
    };
    const struct {
        const char* what;
        Table table;
        const char* says;
    } cases[] = {
        {"an offset past the end", pastTheEnd(), "is not within the table"},
        {"more states than it holds", moreStatesThanItHolds(), "pass the end of the table"},
        {"state 0", Table().Command(kCommand, {{1, -1, 0, 0, 0, 0}}),
         "state 0 is not -1 or 1 to 1"},
        {"state N + 5", Table().Command(kCommand, {{1, -1, 0, 0, 0, 6}}), "state 6 is not"},
        {"a cycle", Table().Command(kCommand, {{1, 2}, {2, 1}}), "come back to state 1"},
        {"kind 32", Table().Command(kCommand, {{32}}), "kind outside 0 to 31"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Use(c.table);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(LoadSyntaxTable());
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("\"SYNT\" 0 refused"), std::string::npos) << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_TRUE(SyntaxTableRefused());
        EXPECT_EQ(Call(Tokens().Command(kCommand).Text("(1)")), kErrorUnresolvedName);
        EXPECT_EQ(fProbe.runs, 0);
    }
}

} // namespace
