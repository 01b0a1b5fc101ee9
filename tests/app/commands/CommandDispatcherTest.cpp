// The dispatcher runs a command or an internal operation by number with the record it builds,
// runs nothing for the numbers without a command, and ends every call with the closing steps:
// the compiled code's failure hand-over (with the process's error method) and the yield.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "TempFolder.h"
#include "commands/CommandDispatcher.h"
#include "commands/CommandState.h"
#include "commands/CommandTable.h"
#include "language/CommandCall.h"
#include "language/CompiledMode.h"
#include "language/ErrorMethod.h"
#include "language/LanguageCommands.h"
#include "language/LineTokens.h"
#include "language/MethodLookup.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/SyntaxTable.h"
#include "language/ValueCells.h"
#include "toolbox/core/StoredFields.h"
#include "toolbox/core/ValueCell.h"

namespace {

// What the stand-in implementation saw.
struct Seen {
    int calls = 0;
    CommandCall call{};
    int16_t currentNumber = 0;
};
Seen gSeen;
int16_t gErrorToRaise = 0;

void Record(CommandCall* call) {
    ++gSeen.calls;
    gSeen.call = *call;
    gSeen.currentNumber = gCurrentCommandNumber;
    if (gErrorToRaise) gLanguageRuntimeError = gErrorToRaise;
}

// The compiled code's calls: each request, the method number of a run, the method context
// current meanwhile.
struct CompiledCall {
    int16_t request;
    int32_t method;
    bool emptyContext;
};
std::vector<CompiledCall> gCompiledCalls;
int16_t gStatusAfterErrorMethod = 0;
int gCompiledBlock = 0;

void Compiled(void* block) {
    EXPECT_EQ(&gCompiledBlock, block);
    CompiledCall c{gCompiledCodeRequest, 0, gCurrentContextBlock == gEmptyMethodContext};
    if (gCompiledCodeRequest == kCompiledRequestRunMethod) {
        c.method = *static_cast<int32_t*>(gCompiledCodeData);
        gCommandStatusWord = gStatusAfterErrorMethod;
    }
    gCompiledCalls.push_back(c);
}

int gTurns = 0;

class CommandDispatcherTest : public kztest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        RegisterLanguageProcessGlobals();
        InstallBuiltinCommands();
        gSeen = Seen{};
        gErrorToRaise = 0;
        gCompiledCalls.clear();
        gStatusAfterErrorMethod = 0;
        gLanguageRuntimeError = 0;
        gTurns = 0;
        for (int32_t n : {100, 2050})
            ReplaceCommandImplementation(n, Record);
        // Counts the scheduler passes that the yield point runs outside any process.
        ASSERT_GT(kztest::StartScriptedProcess("turns",
                                               [] {
                                                   ++gTurns;
                                                   YieldNow();
                                                   return true;
                                               }),
                  0);
        gTurns = 0;
        std::memset(&fResult, 0, sizeof fResult);
        fResult.fType = ValueKind::kLongint;
        fResult.uValue.fLongint = 77;
        gCommandResultCell = &fResult;
        gCurrentContextBlock = fContext;
    }
    void TearDown() override {
        ResetCommandImplementations();
        kztest::EndAllScriptedProcesses();
        SetProjectMethodList(nullptr, 0);
        if (fMethods) DisposeHandle(fMethods);
        ResetCompiledMode();
        gLanguageRuntimeError = 0;
        gCommandResultCell = nullptr;
        gCurrentContextBlock = nullptr;
        RemoveBuiltinCommands();
        UnregisterLanguageProcessGlobals();
        ShellTest::TearDown();
    }

    // The project's methods; the third, "OnErr", serves as the error method.
    void MakeMethods() {
        fMethods = NewHandleClear(3 * 44);
        const char* names[] = {"Alpha", "Beta", "OnErr"};
        for (int i = 0; i < 3; ++i) {
            uint8_t* record = reinterpret_cast<uint8_t*>(*fMethods) + 44 * i;
            record[0] = static_cast<uint8_t>(std::strlen(names[i]));
            std::memcpy(record + 1, names[i], record[0]);
            Store16BE(record + 32, static_cast<uint16_t>(1000 + i));
        }
        SetProjectMethodList(fMethods, 3);
        BuildMethodNameIndex(true);
    }

    // Runs the body once inside a process of its own, where the command state is the process's
    // and the yield point switches once the process's slice is used: the slice is used up first,
    // so that a yield lets the counting process take a turn.
    void InProcess(const std::function<void()>& body) {
        bool done = false;
        ASSERT_GT(kztest::StartScriptedProcess("command",
                                               [&] {
                                                   gCommandResultCell = &fResult;
                                                   gCurrentContextBlock = fContext;
                                                   kzplat::AdvanceTicks(10);
                                                   const int before = gTurns;
                                                   body();
                                                   fYielded = gTurns != before;
                                                   done = true;
                                                   return false;
                                               }),
                  0);
        kztest::RunPassesUntil([&] { return done; });
        ASSERT_TRUE(done);
    }

    ValueCell fResult;
    bool fYielded = false;
    uint8_t fContext[kMethodContextBlockSize] = {};
    Handle fMethods = nullptr;
};

struct DispatchRow {
    const char* name;
    int16_t number;
    bool nullParameters;
    int16_t count;
    bool runs;
    int16_t seenCount;   // the count the implementation received
    int16_t numberAfter; // the current command number afterwards
    bool yields;
    bool statusCleared;
};

const DispatchRow kDispatchRows[] = {
    {"CountMinusOneDoesNothing", 100, false, -1, false, 0, 100, false, false},
    {"NullArrayWithCountThreeRunsWithoutParameters", 100, true, 3, true, 0, 100, true, true},
    {"TwoParameters", 100, false, 2, true, 2, 100, true, true},
    {"NegativeNumberRunsItsCommandWithoutTheYield", -100, false, 2, true, 2, 100, false, true},
    {"NumberAboveTheCommandsRunsNothing", 972, false, 2, false, 0, 972, true, true},
    {"NumberWithoutCommandRunsNothing", 5, false, 2, false, 0, 5, true, true},
    {"InternalBaseRunsNothing", 2048, false, 2, false, 0, 2048, true, true},
    {"InternalGapRunsNothing", 2063, false, 2, false, 0, 2063, true, true},
    {"FarNumberRunsNothing", 3000, false, 2, false, 0, 3000, true, true},
    {"InternalOperationRunsWithTheParameters", 2050, false, 2, true, 2, 2050, true, true},
    {"MostNegativeNumberRunsNothing", -32768, false, 2, false, 0, -32768, false, true},
};

class DispatchRows : public CommandDispatcherTest,
                     public ::testing::WithParamInterface<DispatchRow> {};

TEST_P(DispatchRows, RunsWhatTheNumberNames) {
    const DispatchRow& row = GetParam();
    int a = 1;
    int b = 2;
    void* parameters[] = {&a, &b, nullptr};
    int16_t numberAfter = 0;
    int16_t statusAfter = 0;
    InProcess([&] {
        gCommandStatusWord = 7;
        gCurrentCommandNumber = row.number;
        ExecuteBuiltinCommand(row.nullParameters ? nullptr : parameters, row.count);
        numberAfter = gCurrentCommandNumber;
        statusAfter = gCommandStatusWord;
    });

    EXPECT_EQ(row.runs ? 1 : 0, gSeen.calls);
    EXPECT_EQ(row.numberAfter, numberAfter);
    EXPECT_EQ(row.yields, fYielded);
    EXPECT_EQ(row.statusCleared ? 0 : 7, statusAfter);
    // The preset result keeps its type and value unless a command writes it.
    EXPECT_EQ(ValueKind::kLongint, fResult.fType);
    const int32_t value = fResult.uValue.fLongint; // the cell's fields are packed
    EXPECT_EQ(77, value);
    if (!row.runs) return;
    EXPECT_EQ(row.seenCount, gSeen.call.parameterCount);
    ASSERT_NE(nullptr, gSeen.call.parameters);
    if (row.seenCount > 0) {
        EXPECT_EQ(&parameters[0], &gSeen.call.parameters[0]);
    }
    EXPECT_EQ(static_cast<void*>(fContext), gSeen.call.methodContext);
    EXPECT_EQ(row.numberAfter, gSeen.currentNumber);
    if (row.numberAfter >= kInternalOperationBase) {
        // An internal operation writes through the current result, not through the record.
        EXPECT_EQ(0, gSeen.call.commandNumber);
        EXPECT_EQ(nullptr, gSeen.call.result);
    } else {
        EXPECT_EQ(row.numberAfter, gSeen.call.commandNumber);
        EXPECT_EQ(&fResult, gSeen.call.result);
    }
}

INSTANTIATE_TEST_SUITE_P(Edges, DispatchRows, ::testing::ValuesIn(kDispatchRows),
                         [](const auto& info) { return std::string(info.param.name); });

struct ClosingRow {
    const char* name;
    bool compiled;
    bool errorMethod;
    int16_t error;
    int16_t statusFromErrorMethod;
    // The compiled code's requests in order: 3 (run the error method), 9 (the command failed).
    std::vector<int16_t> requests;
};

const ClosingRow kClosingRows[] = {
    {"InterpretedLeavesTheErrorToTheCaller", false, true, 5, 0, {}},
    {"CompiledWithoutErrorTellsTheCompiledCodeNothing", true, true, 0, 0, {}},
    {"CompiledFailureIsHandedOver", true, false, 5, 0, {9}},
    {"CompiledFailureRunsTheErrorMethod", true, true, 5, 0, {3}},
    {"ErrorMethodAsksForTheHandOver", true, true, 5, kStatusFailAfterErrorMethod, {3, 9}},
    {"AlertErrorDoesNotRunTheErrorMethodAgain", true, true, kErrorAlreadyHandled, 0, {}},
    {"AlertErrorWithoutErrorMethodIsHandedOver", true, false, kErrorAlreadyHandled, 0, {9}},
};

class ClosingRows : public CommandDispatcherTest,
                    public ::testing::WithParamInterface<ClosingRow> {};

TEST_P(ClosingRows, HandOverFollowsTheErrorAndTheErrorMethod) {
    const ClosingRow& row = GetParam();
    MakeMethods();
    int16_t errorAfter = 0;
    void* contextAfter = nullptr;
    InProcess([&] {
        gCurrentProcessRecord->errorMethodFlag = row.errorMethod ? 1 : 0;
        std::memcpy(gCurrentProcessRecord->errorMethodName, "\x05OnErr", 6);
        gCompiledCodeCallback = row.compiled ? Compiled : nullptr;
        gCompiledCodeBlock = &gCompiledBlock;
        gStatusAfterErrorMethod = row.statusFromErrorMethod;
        gErrorToRaise = row.error;
        gCurrentCommandNumber = 100;
        ExecuteBuiltinCommand(nullptr, 0);
        errorAfter = gLanguageRuntimeError;
        contextAfter = gCurrentContextBlock;
    });

    ASSERT_EQ(1, gSeen.calls);
    EXPECT_EQ(row.error, errorAfter);
    std::vector<int16_t> requests;
    for (const CompiledCall& c : gCompiledCalls) {
        requests.push_back(c.request);
        if (c.request == kCompiledRequestRunMethod) {
            EXPECT_EQ(3, c.method); // "OnErr"
            EXPECT_TRUE(c.emptyContext);
        } else {
            EXPECT_FALSE(c.emptyContext);
        }
    }
    EXPECT_EQ(row.requests, requests);
    // The command's method context is current again.
    EXPECT_EQ(static_cast<void*>(fContext), contextAfter);
    EXPECT_TRUE(fYielded);
}

INSTANTIATE_TEST_SUITE_P(Edges, ClosingRows, ::testing::ValuesIn(kClosingRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandDispatcherTest, TheLanguageReachesTheDispatcherOnlyWhileItIsInstalled) {
    InProcess([&] {
        gCurrentCommandNumber = 100;
        LanguageCommands().ExecuteBuiltinCommand(nullptr, 0);
    });
    EXPECT_EQ(1, gSeen.calls);
    EXPECT_TRUE(fYielded);
    RemoveBuiltinCommands();
    InProcess([&] {
        gCurrentCommandNumber = 100;
        LanguageCommands().ExecuteBuiltinCommand(nullptr, 0);
    });
    EXPECT_EQ(1, gSeen.calls);
    EXPECT_FALSE(fYielded);
    InstallBuiltinCommands();
}

TEST_F(CommandDispatcherTest, EachProcessHasItsOwnStatusWordAndCompiledCode) {
    int checks = 0;
    for (int16_t base : {int16_t{20}, int16_t{30}}) {
        ASSERT_GT(kztest::StartScriptedProcess("proc",
                                               [base, &checks] {
                                                   gCommandStatusWord = base;
                                                   gCompiledCodeRequest = base + 1;
                                                   gCompiledCodeCallback =
                                                       base == 20 ? Compiled : nullptr;
                                                   for (int i = 0; i < 3; ++i) {
                                                       YieldNow();
                                                       EXPECT_EQ(base, gCommandStatusWord);
                                                       EXPECT_EQ(base + 1, gCompiledCodeRequest);
                                                       EXPECT_EQ(base == 20, IsCompiledMode());
                                                       ++checks;
                                                   }
                                                   return false;
                                               }),
                  0);
    }
    kztest::RunPassesUntil([&] { return checks == 6; });
    EXPECT_EQ(6, checks);
}

// A method line reaches the dispatcher only for the language's commands: a command token runs
// its number's implementation through the syntax table, while the internal operations, given
// as they are or negative (which the dispatcher would make positive), run nothing from a line.
TEST_F(CommandDispatcherTest, AMethodLineReachesOnlyTheLanguagesCommands) {
    kztest::TempFolder folder("kzsynt");
    const std::string path = folder.Path("syntax.rsrc");
    ASSERT_EQ(kzplat::CreateResFileAtPath(path.c_str()), noErr);
    const short file = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
    ASSERT_GT(file, 0);
    // Blocks without states for command 100 and for the internal operation 2050.
    Handle table = NewHandleClear(8264 + 8);
    Store32BE(reinterpret_cast<uint8_t*>(*table) + 4 * 100, 8264);
    Store32BE(reinterpret_cast<uint8_t*>(*table) + 4 * 2050, 8268);
    const unsigned char noName[1] = {0};
    AddResource(table, kSyntaxTableType, kSyntaxTableId, noName);
    ForgetSyntaxTable();
    InstallCommandCall();
    MethodContext context;
    for (const int16_t number : {int16_t(100), int16_t(2050), int16_t(-2050)}) {
        SCOPED_TRACE(number);
        gSeen = Seen{};
        gLanguageRuntimeError = 0;
        Handle line = NewHandleClear(kLineOverhead);
        MethodToken token;
        MakeNumberToken(token, kTokenCommand, number);
        ASSERT_TRUE(AppendTokenToLine(line, token));
        LineCursor cursor = MakeLineCursor(line, context);
        ValueCell result;
        EvaluateExpression(&result, &cursor);
        DisposeValue(result);
        DisposeHandle(line);
        EXPECT_EQ(gSeen.calls, number == 100 ? 1 : 0);
        EXPECT_EQ(gLanguageRuntimeError, number == 100 ? 0 : 48);
    }
    gLanguageRuntimeError = 0;
    RemoveCommandCall();
    ForgetSyntaxTable();
    CloseResFile(file);
}

} // namespace
