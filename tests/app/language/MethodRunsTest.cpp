// Method runs through the test evaluator: the flow keywords of plain lines, linked lines, the
// error method, and the framing of a line's execution.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/StoredFields.h>
#include <kzmac/Test.h>

#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "FailEachStep.h"
#include "LanguageTestSupport.h"
#include "PascalStrings.h"
#include "ShellTestSupport.h"
#include "TestLineEvaluator.h"
#include "TokenTestSupport.h"
#include "language/CompiledMode.h"
#include "language/ErrorMethod.h"
#include "language/ExpressionEvaluator.h"
#include "language/Integer64.h"
#include "language/LanguageLineEvaluator.h"
#include "language/LanguageNames.h"
#include "language/LineChecks.h"
#include "language/LineExecution.h"
#include "language/MethodCalls.h"
#include "language/MethodLookup.h"
#include "language/MethodRuns.h"
#include "language/Modules.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/RuntimeErrors.h"
#include "language/Statements.h"
#include "language/TokenFormat.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/lifecycle/Quit.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/Scheduler.h"
#include "shell/processes/VKzVariables.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/VPointer.h"

namespace {

using K = ValueKind;
using kztest::PStr;

// The process's variable as a real (nullopt: no such variable or not a number).
std::optional<double> Number(const char* name) {
    ValueCell out{};
    if (!GetVariableValueByName(kVariableScopeProcess, PStr(name), &out)) return std::nullopt;
    switch (out.fType) {
    case K::kReal:
        return double{out.uValue.fReal};
    case K::kLongint:
        return double(out.uValue.fLongint);
    case K::kInteger64:
        return Int64ToReal(&out.uValue.fInteger64);
    default:
        return std::nullopt;
    }
}

ValueCell BigCell(int64_t v) {
    ValueCell c{};
    c.fType = K::kInteger64;
    c.uValue.fInteger64 = Int64Halves(v);
    return c;
}

// The methods that runs by name find: number n (1-based) has 'CCKz' id 1000 + n.
std::map<int16_t, std::vector<std::string>> gMethodTexts;
const kztest::TestStructure* gStructure = nullptr;

int16_t LoadTestMethod(int16_t id, Handle* lines, int16_t* count) {
    auto it = gMethodTexts.find(id);
    if (it == gMethodTexts.end() || !gStructure) return kLineCorrupt;
    *lines = kztest::MethodLinesOf(gStructure->Names(), it->second);
    *count = static_cast<int16_t>(-int32_t(it->second.size()));
    return 0;
}
void ReleaseTestMethod(int16_t) {}
const MethodResourceLoader kTestLoader = {LoadTestMethod, ReleaseTestMethod};

class MethodRunsTest : public kztest::LanguageTest {
protected:
    void SetUp() override {
        kztest::LanguageTest::SetUp();
        kzplat::SetHeapScramble(true);
        fRecord = new taskuser;
        fRecord->processVariables = new VKzVariables;
        gCurrentProcessRecord = fRecord;
        gLanguageRuntimeError = 0;
        gUserBreakFlag = 0;
        SetStrictLanguageChecks(false);
        gStructure = &fStructure;
        SetMethodResourceLoader(&kTestLoader);
    }
    void TearDown() override {
        SetMethodResourceLoader(nullptr);
        SetProjectMethodList(nullptr, 0);
        if (fMethods) DisposeHandle(fMethods);
        gMethodTexts.clear();
        gStructure = nullptr;
        SetCurrentMethodContext(nullptr);
        gCurrentProcessRecord = nullptr;
        fRecord->processVariables->Release();
        delete fRecord;
        gLanguageRuntimeError = 0;
        gUserBreakFlag = 0;
        SetStrictLanguageChecks(false);
        ResetCompiledMode();
        kzplat::SetHeapScramble(false);
        kztest::LanguageTest::TearDown();
    }

    // Runs plain lines made from the texts.
    void Run(const std::vector<std::string>& texts) {
        Handle lines = kztest::MethodLinesOf(fStructure.Names(), texts);
        RunMethodLinesWithContext(lines, static_cast<int16_t>(-int32_t(texts.size())), nullptr,
                                  nullptr, 0, 0, nullptr, kNoParameterCells, nullptr, 1);
        kztest::DisposeMethodLines(lines);
    }

    // The project methods by name; "OnErr" is installed as the error method.
    void MakeMethods(const std::vector<std::pair<std::string, std::vector<std::string>>>& methods) {
        fMethods = NewHandleClear(Size(methods.size() * kProjectMethodEntrySize));
        for (size_t i = 0; i < methods.size(); ++i) {
            uint8_t* record = reinterpret_cast<uint8_t*>(*fMethods) + kProjectMethodEntrySize * i;
            record[0] = static_cast<uint8_t>(methods[i].first.size());
            std::memcpy(record + 1, methods[i].first.data(), record[0]);
            const int16_t id = static_cast<int16_t>(1001 + i);
            Store16BE(record + kProjectMethodIdOffset, static_cast<uint16_t>(id));
            gMethodTexts[id] = methods[i].second;
        }
        SetProjectMethodList(fMethods, static_cast<int16_t>(methods.size()));
        BuildMethodNameIndex(true);
        fRecord->errorMethodFlag = 1;
        std::memcpy(fRecord->errorMethodName, "\x05OnErr", 6);
    }

    void Put(const char* name, const ValueCell& cell) {
        ASSERT_TRUE(SetVariable(nullptr, kVariableScopeProcess, PStr(name), &cell));
    }

    kztest::TestStructure fStructure;
    kztest::TestLineEvaluator fEvaluator;
    taskuser* fRecord = nullptr;
    Handle fMethods = nullptr;
};

// --- plain lines ---

struct FlowRow {
    const char* name;
    std::vector<std::string> lines;
    bool strict;
    int16_t error;
    // Expected process variables; nullopt: the variable does not exist.
    std::vector<std::pair<const char*, std::optional<double>>> expected;
};

const FlowRow kFlowRows[] = {
    {"EmptyMethod", {}, false, 0, {}},
    {"IfWithoutEndIfEndsTheMethod", {"x:=1", "If (x>5)", "x:=2"}, false, 0, {{"x", 1}}},
    {"IfTakesTheElseBranch",
     {"If (1>2)", "x:=1", "Else", "x:=2", "End if", "y:=3"},
     false,
     0,
     {{"x", 2}, {"y", 3}}},
    {"IfTrueSkipsTheElseBranch",
     {"If (1<2)", "x:=1", "Else", "x:=2", "End if", "y:=3"},
     false,
     0,
     {{"x", 1}, {"y", 3}}},
    {"NestedIfInTheSkippedBranch",
     {"If (1>2)", "If (1<2)", "x:=1", "Else", "x:=2", "End if", "Else", "x:=3", "End if"},
     false,
     0,
     {{"x", 3}}},
    {"NestedCaseOf",
     {"x:=2", "Case of", ": (x=1)", "r:=10", ": (x=2)", "Case of", ": (x=2)", "r:=20", "Else",
      "r:=30", "End case", ": (x=2)", "r:=40", "Else", "r:=50", "End case", "y:=1"},
     false,
     0,
     {{"r", 20}, {"y", 1}}},
    {"CaseOfFallsToElse",
     {"x:=7", "Case of", ": (x=1)", "r:=10", "Else", "r:=30", "End case"},
     false,
     0,
     {{"r", 30}}},
    {"While",
     {"i:=0", "n:=0", "While (i<5)", "i:=i+1", "n:=n+2", "End while"},
     false,
     0,
     {{"i", 5}, {"n", 10}}},
    {"WhileFalseSkipsTheBody",
     {"i:=9", "While (i<5)", "i:=i+1", "End while", "y:=1"},
     false,
     0,
     {{"i", 9}, {"y", 1}}},
    {"RepeatUntil",
     {"i:=0", "Repeat", "i:=i+1", "Until (i>=3)", "y:=1"},
     false,
     0,
     {{"i", 3}, {"y", 1}}},
    {"ForDownFromTenToOne",
     {"n:=0", "For (i;10;1;-1)", "n:=n+1", "End for"},
     false,
     0,
     {{"n", 10}, {"i", 0}}},
    {"ForUpWithDefaultStep",
     {"n:=0", "For (i;1;4)", "n:=n+i", "End for"},
     false,
     0,
     {{"n", 10}, {"i", 5}}},
    // 0.1 added three times passes 0.3 by less than the tolerance: that pass still runs.
    {"ForRealWithinTheTolerance",
     {"n:=0", "For (x;0;0.3;0.1)", "n:=n+1", "End for"},
     false,
     0,
     {{"n", 4}}},
    {"NestedFor",
     {"n:=0", "For (i;1;3)", "For (j;1;2)", "n:=n+1", "End for", "End for"},
     false,
     0,
     {{"n", 6}}},
    {"ForWithAnArrayElementIsMalformed",
     {"For (a{1};1;3)", "x:=1", "End for", "y:=1"},
     false,
     kErrorBadForLine,
     {{"x", std::nullopt}, {"y", std::nullopt}}},
    {"ForWithAConstantIsMalformed", {"For (3;1;3)", "End for"}, false, kErrorBadForLine, {}},
    // Without "(" the entry is pushed fully set: an unnamed variable, step 1, end 0.
    {"ForWithoutParenthesis",
     {"n:=0", "For", "n:=n+1", "End for", "y:=1"},
     false,
     0,
     {{"n", 1}, {"y", 1}}},
    {"StrayEndWhile", {"End while", "x:=1"}, false, 0, {{"x", std::nullopt}}},
    {"StrayEndFor", {"End for", "x:=1"}, false, 0, {{"x", std::nullopt}}},
    {"StrayUntil", {"Until (1=1)", "x:=1"}, false, 0, {{"x", std::nullopt}}},
    // End for on a While entry reads the entry's unnamed variable and goes back to the While.
    {"EndForOnAWhileEntry",
     {"i:=0", "While (i<3)", "i:=i+1", "End for", "y:=1"},
     false,
     0,
     {{"i", 3}, {"y", std::nullopt}}},
    {"NonBooleanConditionIsSilentlyFalse",
     {"If (1)", "x:=1", "Else", "x:=2", "End if"},
     false,
     0,
     {{"x", 2}}},
    {"NonBooleanConditionIsAnErrorWhenStrict",
     {"If (1)", "x:=1", "Else", "x:=2", "End if"},
     true,
     kErrorNotABoolean,
     {{"x", std::nullopt}}},
    {"NonBooleanUntilEndsTheLoop",
     {"i:=0", "Repeat", "i:=i+1", "Until (i)", "y:=1"},
     false,
     0,
     {{"i", 1}, {"y", 1}}},
    {"ErrorStopsTheMethod", {"x:=1", "raise:=12", "x:=2"}, false, 12, {{"x", 1}}},
};

class FlowRows : public MethodRunsTest, public ::testing::WithParamInterface<FlowRow> {};

TEST_P(FlowRows, RunsAsTheKeywordsSay) {
    const FlowRow& row = GetParam();
    SetStrictLanguageChecks(row.strict);
    Run(row.lines);
    EXPECT_EQ(row.error, gLanguageRuntimeError);
    for (const auto& [name, value] : row.expected) {
        const std::optional<double> got = Number(name);
        ASSERT_EQ(value.has_value(), got.has_value()) << name;
        if (value) {
            EXPECT_DOUBLE_EQ(*value, *got) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Plain, FlowRows, ::testing::ValuesIn(kFlowRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MethodRunsTest, AnInt64LoopStepsInSixtyFourBits) {
    const int64_t base = int64_t{1} << 40;
    Put("big0", BigCell(base));
    Put("big2", BigCell(base + 2));
    Run({"n:=0", "For (big;big0;big2)", "n:=n+1", "End for"});
    EXPECT_EQ(0, gLanguageRuntimeError);
    EXPECT_EQ(3, Number("n"));
    ValueCell out{};
    ASSERT_TRUE(GetVariableValueByName(kVariableScopeProcess, PStr("big"), &out));
    ASSERT_EQ(K::kInteger64, out.fType);
    EXPECT_EQ(base + 3, Int64Value(out.uValue.fInteger64));
}

// A count that claims more lines than the lines handle holds (a crafted 'CCKz') runs the lines
// it holds and reads nothing past them, plain and linked.
TEST_F(MethodRunsTest, ACountPastTheLinesRunsOnlyTheLinesHeld) {
    int statements = 0;
    fEvaluator.onStatement = [&statements](const std::string&) { ++statements; };
    for (const int16_t count : {int16_t{-40}, int16_t{40}}) {
        SCOPED_TRACE(count);
        statements = 0;
        gLanguageRuntimeError = 0;
        Handle lines = kztest::MethodLinesOf(fStructure.Names(), {"one", "two"});
        if (count > 0) {
            // Linked: line 1 goes on to line 2, which goes on to line 3 (past the lines held).
            for (int16_t n = 1; n <= 2; ++n) {
                Handle line = reinterpret_cast<KzRef32<Handle>*>(*lines)[n - 1].get();
                uint8_t* header = reinterpret_cast<uint8_t*>(*line);
                Store16BE(header + kLineLinkedNext, static_cast<uint16_t>(n + 1));
                header[kLineLinkedCondition] = 0;
            }
        }
        RunMethodLinesWithContext(lines, count, nullptr, nullptr, 0, 0, nullptr, kNoParameterCells,
                                  nullptr, 1);
        kztest::DisposeMethodLines(lines);
        EXPECT_EQ(2, statements);
        EXPECT_EQ(0, gLanguageRuntimeError);
    }
}

// End for may meet a While entry: the entry must hold its own defaults, not what an earlier
// run's For entry left in the memory that the flow stack reuses.
TEST_F(MethodRunsTest, EndForOnAWhileEntryReadsAFullySetEntry) {
    kzplat::SetHeapScramble(false);
    Handle first = kztest::MethodLinesOf(fStructure.Names(), {"For (i;100;1;-5)", "End for"});
    Handle second = kztest::MethodLinesOf(fStructure.Names(),
                                          {"i:=0", "While (i<3)", "i:=i+1", "End for", "y:=1"});
    RunMethodLinesWithContext(first, -2, nullptr, nullptr, 0, 0, nullptr, kNoParameterCells,
                              nullptr, 1);
    RunMethodLinesWithContext(second, -5, nullptr, nullptr, 0, 0, nullptr, kNoParameterCells,
                              nullptr, 1);
    kztest::DisposeMethodLines(first);
    kztest::DisposeMethodLines(second);
    EXPECT_EQ(0, gLanguageRuntimeError);
    EXPECT_EQ(3, Number("i"));
    EXPECT_FALSE(Number("y"));
}

TEST_F(MethodRunsTest, TheFirstErrorOfALineWins) {
    SetStrictLanguageChecks(true);
    fEvaluator.onRead = [](const std::string& name, ValueCell& out) {
        if (name != "boom") return false;
        RaiseRuntimeErrorAtLine(12);
        out = ValueCell{};
        out.fType = K::kUndefined;
        return true;
    };
    Run({"If (boom)", "x:=1", "End if"});
    EXPECT_EQ(12, gLanguageRuntimeError);
    EXPECT_FALSE(Number("x"));
}

TEST_F(MethodRunsTest, AMethodStartedWithAnErrorPendingRunsNoLine) {
    gLanguageRuntimeError = 7;
    Run({"x:=1", "y:=2"});
    EXPECT_EQ(7, gLanguageRuntimeError);
    EXPECT_EQ(0, fEvaluator.statements);
}

TEST_F(MethodRunsTest, TheRunsContextIsCurrentAndThePreviousComesBack) {
    MethodContext outer;
    SetCurrentMethodContext(&outer);
    MethodContext* seen = nullptr;
    int16_t seenLine = 0;
    fEvaluator.onStatement = [&](const std::string&) {
        seen = CurrentMethodContext();
        seenLine = seen->lineNumber;
    };
    Run({"x:=1", "probe"});
    ASSERT_NE(nullptr, seen);
    EXPECT_NE(&outer, seen);
    EXPECT_EQ(2, seenLine);
    EXPECT_EQ(&outer, CurrentMethodContext());
}

TEST_F(MethodRunsTest, LocalVariablesLiveForTheRunOnly) {
    Run({"$i:=5", "x:=$i+1"});
    EXPECT_EQ(6, Number("x"));
    EXPECT_EQ(nullptr, gLocalVariables);
}

// A run that cannot make its local table must not run "without" it, its local writes lost.
TEST_F(MethodRunsTest, ALocalTableThatCannotBeMadeEndsTheRun) {
    Handle lines = kztest::MethodLinesOf(fStructure.Names(), {"$i:=5", "x:=$i+1"});
    kzplat::FailStep(kzplat::StepKind::Allocation, 1);
    RunMethodLinesWithContext(lines, -2, nullptr, nullptr, 0, 0, nullptr, kNoParameterCells,
                              nullptr, 1);
    kzplat::FailStep(kzplat::StepKind::Allocation, 0);
    kztest::DisposeMethodLines(lines);
    EXPECT_EQ(kErrorRunOutOfMemory, gLanguageRuntimeError);
    EXPECT_EQ(0, fEvaluator.statements);
    EXPECT_FALSE(Number("x"));
}

// Every allocation of a run with a flow stack fails in turn: the run either ends as normal or
// with -108 (a variable store that fails shows the language alert: 10001), and gives back all
// it took. Some failure past the local table's is the flow stack's.
TEST_F(MethodRunsTest, AFlowStackThatCannotGrowEndsTheRun) {
    Handle lines =
        kztest::MethodLinesOf(fStructure.Names(), {"$i:=0", "While ($i<2)", "Repeat", "$i:=$i+1",
                                                   "Until (1=1)", "End while"});
    bool sawLaterOutOfMemory = false;
    kztest::FailEachStep(
        {kzplat::StepKind::Allocation, [] { gLanguageRuntimeError = 0; },
         [&] {
             RunMethodLinesWithContext(lines, -6, nullptr, nullptr, 0, 0, nullptr,
                                       kNoParameterCells, nullptr, 1);
             return gLanguageRuntimeError == 0;
         },
         [&](const kztest::StepRun& run) {
             const int16_t e = gLanguageRuntimeError;
             EXPECT_TRUE(e == 0 || e == kErrorRunOutOfMemory || e == kErrorAlertShown)
                 << e << " at step " << run.failingStep;
             if (!run.reached) {
                 EXPECT_EQ(0, e);
             }
             if (run.failingStep > 1 && e == kErrorRunOutOfMemory) sawLaterOutOfMemory = true;
         }});
    kztest::DisposeMethodLines(lines);
    EXPECT_TRUE(sawLaterOutOfMemory);
}

TEST_F(MethodRunsTest, AbortAndUserBreakStopTheMethodAfterTheLine) {
    fEvaluator.onStatement = [&](const std::string& name) {
        if (name == "abortme") fRecord->methodAbort = 1;
        if (name == "breakme") gUserBreakFlag = 1;
    };
    Run({"x:=1", "breakme", "x:=2"});
    EXPECT_EQ(kErrorUserBreak, gLanguageRuntimeError);
    EXPECT_EQ(0, gUserBreakFlag);
    EXPECT_EQ(1, Number("x"));
    gLanguageRuntimeError = 0;
    Run({"y:=1", "abortme", "y:=2"});
    EXPECT_EQ(kErrorMethodAborted, gLanguageRuntimeError);
    EXPECT_EQ(1, Number("y"));
}

TEST_F(MethodRunsTest, AnAbortedProcessRunsNothing) {
    fRecord->abort = 1;
    Run({"x:=1"});
    EXPECT_EQ(0, fEvaluator.statements);
    EXPECT_FALSE(Number("x"));
}

// --- linked lines ---

struct Link {
    std::string text;
    int16_t successor;
    int16_t target;
    bool condition;
};

struct LinkedRow {
    const char* name;
    std::vector<Link> lines;
    std::vector<std::pair<const char*, std::optional<double>>> expected;
    int statements;
};

const LinkedRow kLinkedRows[] = {
    {"LoopThroughTrueTargets",
     {{"x:=0", 2, 0, false}, {"x<3", 4, 3, true}, {"x:=x+1", 2, 0, false}, {"y:=1", 0, 0, false}},
     {{"x", 3}, {"y", 1}},
     5},
    // A condition that is not a boolean takes the successor, without an error.
    {"NonBooleanTakesTheSuccessor",
     {{"5", 3, 2, true}, {"x:=2", 0, 0, false}, {"x:=3", 0, 0, false}},
     {{"x", 3}},
     1},
    {"SuccessorBelowOneEndsTheMethod",
     {{"x:=1", -1, 0, false}, {"x:=2", 0, 0, false}},
     {{"x", 1}},
     1},
    {"MostNegativeSuccessorEndsTheMethod",
     {{"x:=1", -32768, 0, false}, {"x:=2", 0, 0, false}},
     {{"x", 1}},
     1},
    {"TrueTargetBelowOneEndsTheMethod",
     {{"1<2", 2, -5, true}, {"x:=2", 0, 0, false}},
     {{"x", std::nullopt}},
     0},
    {"SuccessorPastTheCountEndsTheMethod",
     {{"x:=1", 9, 0, false}, {"x:=2", 0, 0, false}},
     {{"x", 1}},
     1},
};

class LinkedRows : public MethodRunsTest, public ::testing::WithParamInterface<LinkedRow> {};

TEST_P(LinkedRows, FollowTheLinks) {
    const LinkedRow& row = GetParam();
    SetStrictLanguageChecks(true);
    std::vector<std::string> texts;
    for (const Link& l : row.lines)
        texts.push_back(l.text);
    Handle lines = kztest::MethodLinesOf(fStructure.Names(), texts);
    for (size_t i = 0; i < row.lines.size(); ++i) {
        Handle line = reinterpret_cast<KzRef32<Handle>*>(*lines)[i].get();
        uint8_t* header = reinterpret_cast<uint8_t*>(*line);
        Store16BE(header + kLineLinkedNext, static_cast<uint16_t>(row.lines[i].successor));
        Store16BE(header + kLineLinkedTarget, static_cast<uint16_t>(row.lines[i].target));
        header[kLineLinkedCondition] = row.lines[i].condition ? 1 : 0;
    }
    RunMethodLinesWithContext(lines, static_cast<int16_t>(row.lines.size()), nullptr, nullptr, 0, 0,
                              nullptr, kNoParameterCells, nullptr, 1);
    kztest::DisposeMethodLines(lines);
    EXPECT_EQ(0, gLanguageRuntimeError);
    EXPECT_EQ(row.statements, fEvaluator.statements);
    for (const auto& [name, value] : row.expected) {
        const std::optional<double> got = Number(name);
        ASSERT_EQ(value.has_value(), got.has_value()) << name;
        if (value) {
            EXPECT_DOUBLE_EQ(*value, *got) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Linked, LinkedRows, ::testing::ValuesIn(kLinkedRows),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the error method ---

struct ErrorMethodRow {
    const char* name;
    std::vector<std::string> lines;
    int16_t errorAfter;
    bool errorMethodRuns;
    bool goesOn; // the failing method went on to its next line
};

const ErrorMethodRow kErrorMethodRows[] = {
    {"RunsAndTheMethodGoesOn", {"raise:=12", "after:=1"}, 0, true, true},
    {"SkippedForTwoThousand", {"raise:=2000", "after:=1"}, 2000, false, false},
    {"SkippedForAUserBreak", {"breakme", "after:=1"}, kErrorUserBreak, false, false},
    {"SkippedForAnErrorAlreadyShown", {"raise:=10001", "after:=1"}, kErrorAlertShown, false, false},
    {"SkippedForAnAbortedMethod", {"abortme", "after:=1"}, kErrorMethodAborted, false, false},
    {"TakesOverAFalseIf", {"If (1)", "after:=2", "Else", "after:=1", "End if"}, 0, true, true},
};

class ErrorMethodRows : public MethodRunsTest,
                        public ::testing::WithParamInterface<ErrorMethodRow> {};

TEST_P(ErrorMethodRows, RunsUnlessTheErrorStopsEverything) {
    const ErrorMethodRow& row = GetParam();
    SetStrictLanguageChecks(true);
    MakeMethods({{"Main", row.lines}, {"OnErr", {"runs:=runs+1", "caught:=ERROR"}}});
    Put("runs", ValueCell{K::kReal, 0, {}});
    fEvaluator.onStatement = [&](const std::string& name) {
        if (name == "abortme") fRecord->methodAbort = 1;
        if (name == "breakme") gUserBreakFlag = 1;
    };
    uint8_t ran = 0;
    RunMethodByName(PStr("Main"), &ran);
    EXPECT_EQ(1, ran);
    EXPECT_EQ(row.errorAfter, gLanguageRuntimeError);
    EXPECT_EQ(row.errorMethodRuns ? 1 : 0, Number("runs"));
    EXPECT_EQ(row.goesOn, Number("after").has_value());
    if (row.goesOn) {
        EXPECT_EQ(1, Number("after"));
    }
    // The error method is installed again after a normal end.
    EXPECT_EQ(1, fRecord->errorMethodFlag);
    EXPECT_EQ(0, fRecord->errorMethodRunning);
}

INSTANTIATE_TEST_SUITE_P(Errors, ErrorMethodRows, ::testing::ValuesIn(kErrorMethodRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MethodRunsTest, TheErrorMethodSeesTheCodeInError) {
    MakeMethods({{"Main", {"raise:=12"}}, {"OnErr", {"caught:=ERROR"}}});
    uint8_t ran = 0;
    RunMethodByName(PStr("Main"), &ran);
    EXPECT_EQ(12, Number("caught"));
}

TEST_F(MethodRunsTest, AnErrorInsideTheErrorMethodDoesNotCallItAgain) {
    MakeMethods({{"Main", {"raise:=12", "after:=1"}}, {"OnErr", {"runs:=runs+1", "raise:=13"}}});
    Put("runs", ValueCell{K::kReal, 0, {}});
    uint8_t ran = 0;
    RunMethodByName(PStr("Main"), &ran);
    EXPECT_EQ(13, gLanguageRuntimeError);
    EXPECT_EQ(1, Number("runs"));
    EXPECT_FALSE(Number("after"));
    EXPECT_EQ(1, fRecord->errorMethodFlag);
}

TEST_F(MethodRunsTest, AnErrorMethodEndedByABreakStaysUninstalled) {
    MakeMethods({{"Main", {"raise:=12", "after:=1"}}, {"OnErr", {"breakme"}}});
    fEvaluator.onStatement = [&](const std::string& name) {
        if (name == "breakme") gUserBreakFlag = 1;
    };
    uint8_t ran = 0;
    RunMethodByName(PStr("Main"), &ran);
    EXPECT_EQ(kErrorUserBreak, gLanguageRuntimeError);
    EXPECT_EQ(0, fRecord->errorMethodFlag);
}

TEST_F(MethodRunsTest, TheErrorMethodGetsTheStackReserveAfterAnOverflow) {
    MakeMethods(
        {{"Main", {"overflow", "after:=1"}}, {"OnErr", {"probe"}}, {"Other", {"raise:=12"}}});
    std::vector<int32_t> reserves;
    fEvaluator.onStatement = [&](const std::string& name) {
        if (name == "overflow") gLanguageRuntimeError = kErrorNotEnoughStack;
        if (name == "probe") reserves.push_back(gMethodStackReserve);
    };
    uint8_t ran = 0;
    RunMethodByName(PStr("Main"), &ran);
    RunMethodByName(PStr("Other"), &ran);
    EXPECT_EQ((std::vector<int32_t>{kErrorMethodStackReserve, 0}), reserves);
    EXPECT_EQ(0, gMethodStackReserve);
    EXPECT_EQ(1, Number("after"));
}

// An error method whose lines cannot be loaded never ran: the next run must not take itself for
// the error method (which would swallow its error and uninstall the error method).
TEST_F(MethodRunsTest, AnErrorMethodThatCouldNotLoadLeavesNoRunningMark) {
    MakeMethods({{"Main", {"raise:=12"}}, {"OnErr", {"x:=1"}}, {"Other", {"raise:=13"}}});
    gMethodTexts.erase(1002);
    uint8_t ran = 0;
    RunMethodByName(PStr("Main"), &ran);
    EXPECT_EQ(12, gLanguageRuntimeError);
    EXPECT_EQ(0, fRecord->errorMethodRunning);
    gLanguageRuntimeError = 0;
    gMethodTexts[1002] = {"x:=1"};
    RunMethodByName(PStr("Other"), &ran);
    EXPECT_EQ(0, gLanguageRuntimeError);
    EXPECT_EQ(1, Number("x"));
    EXPECT_EQ(1, fRecord->errorMethodFlag);
}

TEST_F(MethodRunsTest, RunByNameSkipsUnknownMethodsAndClearsThePendingAlert) {
    MakeMethods({{"Main", {"x:=1"}}});
    fRecord->pendingAlertError = 9;
    uint8_t ran = 0;
    RunMethodByName(PStr("Nothing"), &ran);
    EXPECT_EQ(0, ran);
    EXPECT_EQ(0, fRecord->pendingAlertError);
    EXPECT_FALSE(Number("x"));
}

struct LogEntry {
    char what;
    int16_t number;
    bool operator==(const LogEntry&) const = default;
};

class RecordingLog final : public IMethodDebugLog {
public:
    void LogMethodStart(int16_t n) override { entries.push_back({'S', n}); }
    void LogMethodEnd(int16_t n) override { entries.push_back({'E', n}); }
    void LogOnErrCallStart() override { entries.push_back({'s', 0}); }
    void LogOnErrCallEnd() override { entries.push_back({'e', 0}); }
    std::vector<LogEntry> entries;
};

TEST_F(MethodRunsTest, TheDebugLogFramesRunsAndErrorMethodCalls) {
    RecordingLog log;
    SetMethodDebugLog(&log);
    MakeMethods({{"Main", {"raise:=12"}}, {"OnErr", {"x:=1"}}});
    uint8_t ran = 0;
    RunMethodByName(PStr("Main"), &ran);
    SetMethodDebugLog(nullptr);
    EXPECT_EQ((std::vector<LogEntry>{
                  {'S', 1001}, {'s', 0}, {'S', 1002}, {'E', 1002}, {'e', 0}, {'E', 1001}}),
              log.entries);
}

// --- one line ---

TEST_F(MethodRunsTest, WithoutAnEvaluatorALineIsAnError) {
    SetLineEvaluator(nullptr);
    Handle line = kztest::Tokenized(&fStructure, nullptr, "x:=1");
    ValueCell result{};
    result.fType = K::kLongint;
    ExecuteLine(nullptr, nullptr, line, true, &result, 0, 0, nullptr, kNoParameterCells, nullptr,
                nullptr);
    EXPECT_EQ(kErrorLineNotRunnable, gLanguageRuntimeError);
    EXPECT_EQ(K::kUndefined, result.fType);
    EXPECT_FALSE(Number("x"));
    DisposeHandle(line);
    SetLineEvaluator(&fEvaluator);
}

TEST_F(MethodRunsTest, ExecuteLineFramesTheLine) {
    MethodContext outer;
    SetCurrentMethodContext(&outer);
    Handle line = kztest::Tokenized(&fStructure, nullptr, "1+2");
    MethodContext* during = nullptr;
    Handle lineDuring = nullptr;
    fEvaluator.onRead = [&](const std::string&, ValueCell&) { return false; };
    struct Probe final : public ILineEvaluator {
        void RunLine(Handle l, bool, ValueCell& result, MethodContext& c) override {
            *during = CurrentMethodContext();
            *lineDuring = c.currentLine;
            EXPECT_EQ(&c, *during);
            EXPECT_EQ(l, c.currentLine);
            // The default table number is taken positive.
            EXPECT_EQ(7, c.contextNumber);
            result.fType = K::kLongint;
            result.uValue.fLongint = 3;
        }
        MethodContext** during;
        Handle* lineDuring;
    } probe;
    probe.during = &during;
    probe.lineDuring = &lineDuring;
    SetLineEvaluator(&probe);
    ValueCell result{};
    ExecuteLine(nullptr, nullptr, line, false, &result, -7, 3, nullptr, 0, nullptr, nullptr);
    SetLineEvaluator(&fEvaluator);
    EXPECT_EQ(0, gLanguageRuntimeError);
    EXPECT_EQ(K::kLongint, result.fType);
    EXPECT_EQ(3, int32_t{result.uValue.fLongint});
    ASSERT_NE(nullptr, during);
    EXPECT_NE(&outer, during);
    EXPECT_EQ(line, lineDuring);
    EXPECT_EQ(&outer, CurrentMethodContext());
    // With a context given, that one is used and keeps the line.
    MethodContext given;
    ExecuteLineInContext(given, line, true, nullptr);
    EXPECT_EQ(line, given.currentLine);
    EXPECT_EQ(&outer, CurrentMethodContext());
    DisposeHandle(line);
}

TEST_F(MethodRunsTest, AnAbortedProcessGetsItsLineRefused) {
    fRecord->abort = 1;
    Handle line = kztest::Tokenized(&fStructure, nullptr, "x:=1");
    ExecuteLine(nullptr, nullptr, line, true, nullptr, 0, 0, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(kErrorProcessAborting, gLanguageRuntimeError);
    EXPECT_EQ(0, fEvaluator.statements);
    DisposeHandle(line);
}

// The compiled code's line requests.
std::vector<std::pair<uint32_t, uint32_t>> gCompiledLines;
void CompiledLines(void*) {
    if (gCompiledCodeRequest != kCompiledRequestExecuteLine) return;
    auto* request = static_cast<CompiledLineRequest*>(gCompiledCodeData);
    gCompiledLines.push_back({request->first, request->second});
    request->result.fType = K::kLongint;
    request->result.uValue.fLongint = 42;
}

Handle CompiledLine(uint32_t first, uint32_t second) {
    Handle line = NewHandleClear(kLineOverhead + 8);
    uint8_t* b = reinterpret_cast<uint8_t*>(*line);
    Store16BE(b + kLineUsedCount, static_cast<uint16_t>(kCompiledLineMark));
    Store32BE(b + kCompiledLineFirstAt, first);
    Store32BE(b + kCompiledLineSecondAt, second);
    return line;
}

TEST_F(MethodRunsTest, ACompiledLineGoesToTheCompiledCode) {
    Handle line = CompiledLine(7, 0x01020304);
    ValueCell result{};
    ExecuteLine(nullptr, nullptr, line, false, &result, 0, 0, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(kErrorLineNotRunnable, gLanguageRuntimeError);
    gLanguageRuntimeError = 0;
    gCompiledLines.clear();
    gCompiledCodeCallback = CompiledLines;
    ExecuteLine(nullptr, nullptr, line, false, &result, 0, 0, nullptr, 0, nullptr, nullptr);
    ResetCompiledMode();
    EXPECT_EQ(0, gLanguageRuntimeError);
    EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{0x01020304, 7}}), gCompiledLines);
    EXPECT_EQ(K::kLongint, result.fType);
    EXPECT_EQ(42, int32_t{result.uValue.fLongint});
    EXPECT_EQ(0, fEvaluator.expressions);
    DisposeHandle(line);
}

// The compiled code that answers an expression line's value in a 260-byte cell of its own.
ValueCell gCompiledAnswer;
void CompiledLineAnswersInItsOwnCell(void*) {
    if (gCompiledCodeRequest != kCompiledRequestExecuteLine) return;
    auto* request = static_cast<CompiledLineRequest*>(gCompiledCodeData);
    gCompiledLines.push_back({request->first, request->second});
    gCompiledAnswer = ValueCell{};
    gCompiledAnswer.fType = K::kString;
    gCompiledAnswer.uValue.fString.fSize = 255;
    std::memset(gCompiledAnswer.uValue.fString.fString, 'c', 256);
    gCompiledAnswer.uValue.fString.fString[0] = 255;
    gCompiledCodeData = &gCompiledAnswer;
}

TEST_F(MethodRunsTest, ACompiledExpressionLineGivesTheCellTheCompiledCodeAnswers) {
    static_assert(sizeof(ValueCell) == 260);
    Handle line = CompiledLine(0x0A0B0C0D, 9);
    gCompiledLines.clear();
    gCompiledCodeCallback = CompiledLineAnswersInItsOwnCell;
    ValueCell result{};
    ExecuteLine(nullptr, nullptr, line, false, &result, 0, 0, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(0, std::memcmp(&result, &gCompiledAnswer, sizeof result));
    // A statement line leaves its result undefined, and the data pointer comes back.
    result.fType = K::kReal;
    ExecuteLine(nullptr, nullptr, line, true, &result, 0, 0, nullptr, 0, nullptr, nullptr);
    ResetCompiledMode();
    EXPECT_EQ(K::kUndefined, result.fType);
    EXPECT_NE(static_cast<void*>(&gCompiledAnswer), gCompiledCodeData);
    EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{9, 0x0A0B0C0D}, {9, 0x0A0B0C0D}}),
              gCompiledLines);
    EXPECT_EQ(0, gLanguageRuntimeError);
    DisposeHandle(line);
}

TEST_F(MethodRunsTest, ANullLineRaisesNothing) {
    for (const bool statement : {true, false}) {
        ValueCell result{};
        result.fType = K::kReal;
        ExecuteLine(nullptr, nullptr, nullptr, statement, &result, -3, 0, nullptr, 0, nullptr,
                    nullptr);
        EXPECT_EQ(0, gLanguageRuntimeError);
        EXPECT_EQ(K::kUndefined, result.fType);
    }
}

// --- the quit ---

class MethodQuitTest : public kztest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        RegisterLanguageProcessGlobals();
    }
    void TearDown() override {
        ShellTest::TearDown();
        UnregisterLanguageProcessGlobals();
    }
};

// A line that takes longer than the quit waits (it never looks at the abort flag) has its method
// aborted once 600 ticks have passed: the method ends after that line with -1000, and no error
// method runs.
TEST_F(MethodQuitTest, TheQuitsAbortAfter600TicksEndsTheMethodWithMinus1000) {
    kztest::TestLineEvaluator evaluator;
    evaluator.onStatement = [](const std::string& name) {
        if (name != "stall") return;
        while (!gCurrentProcessRecord->methodAbort) {
            kzplat::AdvanceTicks(1);
            YieldNow();
        }
    };
    int16_t error = 0;
    bool after = true;
    bool ran = false;
    const uint32_t start = TickCount();
    uint32_t endTick = 0;
    ASSERT_GT(kztest::StartScriptedProcess(
                  "method",
                  [&] {
                      Handle lines = kztest::MethodLinesOf(nullptr, {"stall", "after:=1"});
                      gCurrentProcessRecord->errorMethodFlag = 1;
                      RunMethodLinesWithContext(lines, -2, nullptr, nullptr, 0, 0, nullptr,
                                                kNoParameterCells, nullptr, 1);
                      endTick = TickCount();
                      error = gLanguageRuntimeError;
                      after = Number("after").has_value();
                      kztest::DisposeMethodLines(lines);
                      ran = true;
                      return false;
                  },
                  1, 0x40000),
              0);
    QuitApplication(true);
    ASSERT_TRUE(ran);
    EXPECT_EQ(kErrorMethodAborted, error);
    EXPECT_FALSE(after);
    EXPECT_GT(endTick - start, kQuitMethodAbortTicks);
    EXPECT_LE(endTick - start, kQuitStopTicks);
}

// A method that closes its own process record runs on with the record's context block gone:
// neither the line's context nor the run's puts back the address of the freed block.
TEST_F(MethodQuitTest, AMethodThatClosesItsOwnRecordLeavesNoContextBehind) {
    kztest::TestLineEvaluator evaluator;
    bool closed = false;
    evaluator.onStatement = [&closed](const std::string& name) {
        if (name != "close") return;
        CloseProcessRecord(gCurrentProcessRecord->processNumber);
        closed = true;
    };
    bool ran = false;
    void* blockBefore = nullptr;
    void* contextAfter = &ran;
    Handle handleAfter = nullptr;
    int16_t error = -1;
    ASSERT_GT(kztest::StartScriptedProcess(
                  "closer",
                  [&] {
                      blockBefore = CurrentMethodContext();
                      gLanguageRuntimeError = 0;
                      Handle lines = kztest::MethodLinesOf(nullptr, {"close", "after:=1"});
                      RunMethodLinesWithContext(lines, -2, nullptr, nullptr, 0, 0, nullptr,
                                                kNoParameterCells, nullptr, 1);
                      kztest::DisposeMethodLines(lines);
                      contextAfter = CurrentMethodContext();
                      handleAfter = gContextBlockHandle;
                      // An error raised now reads no line.
                      gLanguageRuntimeError = 0;
                      RaiseRuntimeErrorAtLine(kErrorLineNotRunnable);
                      error = gLanguageRuntimeError;
                      gLanguageRuntimeError = 0;
                      ran = true;
                      return false;
                  },
                  1, 0x40000),
              0);
    kztest::RunPassesUntil([] { return gLiveProcessCount == 0; }, 10);
    ASSERT_TRUE(ran);
    EXPECT_TRUE(closed);
    EXPECT_NE(nullptr, blockBefore);
    EXPECT_EQ(nullptr, contextAfter);
    EXPECT_EQ(nullptr, handleAfter);
    EXPECT_EQ(kErrorLineNotRunnable, error);
}

} // namespace

// --- project method calls from expressions ---

class MethodCallAlerts final : public ILanguageAlerts {
public:
    void ErrorAlertOS(int16_t message, OSErr error) override { alerts.push_back({message, error}); }
    std::vector<std::pair<int16_t, OSErr>> alerts;
};

class ProjectMethodCalls : public MethodRunsTest {
protected:
    void SetUp() override {
        MethodRunsTest::SetUp();
        InstallMethodNameLookups();
    }
    void TearDown() override {
        SetLanguageAlerts(nullptr);
        SetLanguageNameLookups(nullptr);
        MethodRunsTest::TearDown();
    }
    // The line evaluated by the language's evaluator in a context of its own.
    ValueCell Evaluate(const std::string& text) {
        Handle line = kztest::Tokenized(&fStructure, nullptr, text);
        LineCursor cursor = MakeLineCursor(line, fContext);
        SetCurrentMethodContext(&fContext);
        ValueCell result{};
        EvaluateExpression(&result, &cursor);
        EXPECT_EQ(&fContext, CurrentMethodContext()) << text;
        SetCurrentMethodContext(nullptr);
        DisposeHandle(line);
        return result;
    }
    // What "probe" saw of the called method's cells: the count, then each cell's kind and
    // number.
    void ProbeCells() {
        fEvaluator.onStatement = [&](const std::string& name) {
            if (name != "probe") return;
            MethodContext* c = CurrentMethodContext();
            fSeen.push_back(c->parameterCount);
            for (int16_t i = 0; i <= c->parameterCount; ++i) {
                const ValueCell& cell = reinterpret_cast<const ValueCell*>(*c->parameters)[i];
                fSeen.push_back(int32_t(cell.fType));
                fSeen.push_back(cell.fType == K::kReal ? int32_t(cell.uValue.fReal) : -1);
            }
            // The method's result.
            reinterpret_cast<ValueCell*>(*c->parameters)[0] = ValueCell{K::kReal, 0, {}};
            reinterpret_cast<ValueCell*>(*c->parameters)[0].uValue.fReal = 42;
        };
    }
    MethodContext fContext;
    std::vector<int32_t> fSeen;
};

TEST_F(ProjectMethodCalls, ParametersAreCellsOneToNAndCellZeroIsTheResult) {
    MakeMethods({{"Callee", {"probe"}}});
    ProbeCells();
    ValueCell result = Evaluate("Callee(1;2;1+2)");
    EXPECT_EQ(0, gLanguageRuntimeError);
    EXPECT_EQ(K::kReal, result.fType);
    EXPECT_EQ(42, double{result.uValue.fReal});
    const int32_t undefined = int32_t(K::kUndefined), real = int32_t(K::kReal);
    EXPECT_EQ((std::vector<int32_t>{3, undefined, -1, real, 1, real, 2, real, 3}), fSeen);

    // Without parentheses the method gets no parameter, and one that sets no result gives an
    // undefined value.
    fSeen.clear();
    result = Evaluate("Callee+1");
    EXPECT_EQ((std::vector<int32_t>{0, undefined, -1}), fSeen);
    EXPECT_EQ(43, double{result.uValue.fReal});
    fEvaluator.onStatement = nullptr;
    result = Evaluate("Callee(5)");
    EXPECT_EQ(K::kUndefined, result.fType);
}

TEST_F(ProjectMethodCalls, AnUnknownMethodRaises44) {
    MakeMethods({{"Callee", {"x:=1"}}});
    MethodToken token;
    MakeNameToken(token, kTokenProjectMethod, PStr("Nobody"));
    Handle line = kztest::Tokenized(&fStructure, nullptr, "1");
    LineCursor cursor = MakeLineCursor(line, fContext);
    ValueCell result{K::kReal, 0, {}};
    CallProjectMethod(TokenName(token), &result, &cursor);
    EXPECT_EQ(kErrorUnknownMethod, gLanguageRuntimeError);
    EXPECT_EQ(K::kUndefined, result.fType);
    EXPECT_FALSE(Number("x"));
    SetCurrentMethodContext(nullptr);
    DisposeHandle(line);
}

TEST_F(ProjectMethodCalls, AGroupMethodIsRefusedToAUserOutsideTheGroup) {
    MakeMethods({{"Callee", {"probe"}}});
    Store16BE(reinterpret_cast<uint8_t*>(*fMethods) + kProjectMethodGroupOffset, 3);
    MethodCallAlerts alerts;
    SetLanguageAlerts(&alerts);
    ProbeCells();
    // Its parameters are not evaluated and take no part in the expression.
    ValueCell result = Evaluate("Callee((1+2);Callee(3))");
    EXPECT_TRUE(fSeen.empty()) << "the method did not run";
    EXPECT_EQ(K::kUndefined, result.fType);
    EXPECT_EQ((std::vector<std::pair<int16_t, OSErr>>{{kAlertMethodRefused, kErrorMethodRefused}}),
              alerts.alerts);
    EXPECT_EQ(0, gLanguageRuntimeError);
}

// The dialogs' methods as the form definitions parse them: the texts of gMethodTexts at the
// resource's id.
int gDialogParses = 0;
Handle ParseDialogMethod(Handle resource, int16_t* lineCount) {
    int16_t id = 0;
    ResType type = 0;
    Str255 name;
    GetResInfo(resource, &id, &type, name);
    auto it = gMethodTexts.find(id);
    if (it == gMethodTexts.end() || !gStructure) return nullptr;
    ++gDialogParses;
    *lineCount = static_cast<int16_t>(-int32_t(it->second.size()));
    return kztest::MethodLinesOf(gStructure->Names(), it->second);
}

// A method list record of 44 bytes: the name, the 'CCKz' id at 32.
kztest::Bytes DialogMethodRecords(const std::vector<std::pair<std::string, int16_t>>& methods) {
    kztest::Bytes bytes(methods.size() * kProjectMethodEntrySize, 0);
    for (size_t i = 0; i < methods.size(); ++i) {
        uint8_t* record = bytes.data() + kProjectMethodEntrySize * i;
        record[0] = static_cast<uint8_t>(methods[i].first.size());
        std::memcpy(record + 1, methods[i].first.data(), record[0]);
        Store16BE(record + kProjectMethodIdOffset, static_cast<uint16_t>(methods[i].second));
    }
    return bytes;
}

// Inside a built-in dialog's context a method comes from the dialogs' list (its lines kept
// loaded), then from a named method resource; the structure's methods and their groups do not
// count there.
TEST_F(ProjectMethodCalls, InADialogContextMethodsComeFromTheDialogsListThenNamedResources) {
    constexpr ResType kListType = 0x54504B7A; // 'TPKz'
    // The structure has methods of every name, so that the lines tokenize them as methods.
    MakeMethods({{"Helper", {"structure:=1"}},
                 {"Grouped", {"structure:=2"}},
                 {"Named", {"structure:=3"}},
                 {"Missing", {"structure:=4"}}});
    Store16BE(reinterpret_cast<uint8_t*>(*fMethods) + kProjectMethodEntrySize +
                  kProjectMethodGroupOffset,
              3);
    kztest::TopResourceFile file;
    file.Add(kListType, 0,
             DialogMethodRecords({{"Helper", 2001}, {"Missing", 2002}, {"grouped", 2004}}));
    file.Add(kMethodResourceType, 2001, kztest::Bytes(4, 0));
    file.Add(kMethodResourceType, 2004, kztest::Bytes(4, 0));
    file.Add(kMethodResourceType, 2003, kztest::Bytes(4, 0), "Named");
    gMethodTexts[2001] = {"fromList:=fromList+1", "probe"};
    gMethodTexts[2003] = {"fromNamed:=1", "probe"};
    gMethodTexts[2004] = {"fromList:=10"};
    SetMethodResourceParser(ParseDialogMethod);
    MethodCallAlerts alerts;
    SetLanguageAlerts(&alerts);
    ProbeCells();
    gDialogParses = 0;
    fRecord->applicationResourcesMode = 1;

    Put("fromList", ValueCell{K::kReal, 0, {}});
    EXPECT_EQ(42, double{Evaluate("Helper(7)").uValue.fReal});
    EXPECT_EQ((std::vector<int32_t>{1, int32_t(K::kUndefined), -1, int32_t(K::kReal), 7}), fSeen);
    EXPECT_EQ(42, double{Evaluate("helper").uValue.fReal});
    EXPECT_EQ(2, Number("fromList"));
    EXPECT_EQ(1, gDialogParses) << "the list keeps the lines it loaded";
    fSeen.clear();
    EXPECT_EQ(42, double{Evaluate("Named(1;2)").uValue.fReal});
    EXPECT_EQ(2, fSeen.empty() ? -1 : fSeen[0]);
    EXPECT_EQ(1, Number("fromNamed"));
    // Groups are the structure's: the dialogs' method of that name runs.
    Evaluate("Grouped");
    EXPECT_EQ(10, Number("fromList"));
    EXPECT_TRUE(alerts.alerts.empty());
    EXPECT_FALSE(Number("structure"));
    EXPECT_EQ(0, gLanguageRuntimeError);
    // Listed without its resource and not a named resource, or not there at all: 44.
    for (const char* name : {"Missing", "Nobody"}) {
        gLanguageRuntimeError = 0;
        MethodToken token;
        MakeNameToken(token, kTokenProjectMethod, PStr(name));
        Handle line = kztest::Tokenized(&fStructure, nullptr, "1");
        LineCursor cursor = MakeLineCursor(line, fContext);
        ValueCell result{K::kReal, 0, {}};
        CallProjectMethod(TokenName(token), &result, &cursor);
        EXPECT_EQ(kErrorUnknownMethod, gLanguageRuntimeError) << name;
        EXPECT_EQ(K::kUndefined, result.fType);
        SetCurrentMethodContext(nullptr);
        DisposeHandle(line);
    }
    gLanguageRuntimeError = 0;

    // Out of the dialog's context the structure's methods count again.
    fRecord->applicationResourcesMode = 0;
    Evaluate("Helper");
    EXPECT_EQ(1, Number("structure"));
    ForgetDialogMethodList();
    SetMethodResourceParser(nullptr);
}

// Statements call methods, assign through a pointer a method answers when "->" follows, and
// refuse a call after a reference.
TEST_F(ProjectMethodCalls, StatementsCallMethodsAndAssignThroughThePointersTheyAnswer) {
    MakeMethods({{"Ptr", {"$0:=->target"}}, {"Set", {"$1->:=$2"}}, {"OnErr", {"caught:=ERROR"}}});
    SetLineEvaluator(&LanguageLineEvaluator());
    const struct {
        const char* text;
        int16_t error;
    } rows[] = {
        {"Ptr->:=5", 0},
        {"Set(->other;7)", 0},
        {"target Set(->other;8)", kErrorReferenceWithoutAssignment},
        {"Ptr", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        Handle line = kztest::Tokenized(&fStructure, nullptr, row.text);
        gLanguageRuntimeError = 0;
        testing::internal::CaptureStderr();
        ExecuteLine(nullptr, nullptr, line, true, nullptr, 0, 0, nullptr, 0, nullptr, nullptr);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(row.error, gLanguageRuntimeError);
        DisposeHandle(line);
    }
    gLanguageRuntimeError = 0;
    SetLineEvaluator(&fEvaluator);
    EXPECT_EQ(5, Number("target"));
    EXPECT_EQ(7, Number("other"));
}

// The compiled code as the pointer conversion asks it: it records each request and name, and
// answers storage in a block of its own for every name but "UNKNOWN".
struct CompiledAsk {
    int16_t request;
    std::string name;
    bool operator==(const CompiledAsk&) const = default;
};
std::vector<CompiledAsk> gCompiledAsks;
Ptr gCompiledStorage = nullptr;
// The name bytes of the pointer a compiled method run received as its first parameter.
std::vector<uint8_t> gCompiledRunPointer;
void CompiledVariableStorage(void*) {
    if (gCompiledCodeRequest == kCompiledRequestRunMethodWithParameters) {
        auto* run = static_cast<CompiledRunRequest*>(gCompiledCodeData);
        const ValueCell& p = run->firstCell[1];
        if (run->parameterCount < 1 || p.fType != ValueKind::kPointer) return;
        PointerBlock block{};
        std::memcpy(&block, *p.uValue.fPointer.get(), sizeof block);
        gCompiledRunPointer.assign(block.uValue.fVariable.fName, block.uValue.fVariable.fName + 6);
        return;
    }
    if (gCompiledCodeRequest != kCompiledRequestFindVariable &&
        gCompiledCodeRequest != kCompiledRequestFindVariableToWrite)
        return;
    auto* request = static_cast<CompiledVariableRequest*>(gCompiledCodeData);
    const std::string name(reinterpret_cast<const char*>(request->name + 1), request->name[0]);
    gCompiledAsks.push_back({gCompiledCodeRequest, name});
    request->address = name == "UNKNOWN" ? nullptr : gCompiledStorage + 4 * gCompiledAsks.size();
}

struct PointerRow {
    uint8_t pointerClass;
    uint8_t scope;
    std::string name; // the length byte first
    int16_t request;  // 0: the compiled code is not asked
    std::string asked;
    bool encoded;
};

ValueCell PointerCell(const PointerRow& row) {
    PointerBlock block{};
    block.fClass = row.pointerClass;
    block.fScope = row.scope;
    if (row.pointerClass == kPointerClassVariable) {
        std::memcpy(block.uValue.fVariable.fName, row.name.data(),
                    std::min<size_t>(row.name.size(), 32));
        block.uValue.fVariable.fIndice = -1;
    } else {
        block.uValue.fTableField.fTable = 2;
        block.uValue.fTableField.fField = 3;
    }
    ValueCell cell{};
    cell.fType = K::kPointer;
    Handle h = NewHandleClear(kPointerBlockSize);
    std::memcpy(*h, &block, sizeof block);
    cell.uValue.fPointer = h;
    return cell;
}

PointerBlock BlockOf(const ValueCell& cell) {
    PointerBlock block{};
    std::memcpy(&block, *cell.uValue.fPointer.get(), sizeof block);
    return block;
}

// Compiled, a pointer to a variable takes the compiled code's encoded form of its name: asked
// by the upper-cased name without diacritics, 13 for an interprocess variable, 4 otherwise.
TEST_F(ProjectMethodCalls, CompiledPointersTakeTheCompiledCodesEncodedNames) {
    const std::string longName = std::string("\xC8") + std::string(31, 'x');
    const PointerRow rows[] = {
        {kPointerClassVariable, kVariableScopeProcess,
         "\x03"
         "abc",
         4, "ABC", true},
        {kPointerClassVariable, kVariableScopeInterprocess,
         "\x02"
         "ip",
         13, "IP", true},
        {kPointerClassVariable, kVariableScopeLocal,
         "\x03"
         "loc",
         4, "LOC", true},
        {kPointerClassVariable, kVariableScopeProcess,
         "\x05\x8E"
         "cole",
         4, "ECOLE", true},
        {kPointerClassVariable, kVariableScopeProcess,
         "\x07"
         "unknown",
         4, "UNKNOWN", false},
        {kPointerClassVariable, kVariableScopeProcess, "\x05\x03wxyz", 0, "", false},
        {kPointerClassVariable, kVariableScopeProcess, longName, 4, std::string(31, 'X'), true},
        {kPointerClassTableOrField, 0, "", 0, "", false},
    };
    gCompiledStorage = NewPtrClear(64);
    gCompiledCodeCallback = CompiledVariableStorage;
    for (const PointerRow& row : rows) {
        SCOPED_TRACE(row.asked.empty() ? "not asked" : row.asked);
        gCompiledAsks.clear();
        ValueCell cell = PointerCell(row);
        const PointerBlock before = BlockOf(cell);
        ConvertPointerForCompiledCode(cell);
        const PointerBlock after = BlockOf(cell);
        if (row.request == 0)
            EXPECT_TRUE(gCompiledAsks.empty());
        else
            EXPECT_EQ((std::vector<CompiledAsk>{{row.request, row.asked}}), gCompiledAsks);
        if (row.encoded) {
            const uint8_t* name = after.uValue.fVariable.fName;
            EXPECT_EQ(5, name[0]);
            EXPECT_EQ(3, name[1]);
            EXPECT_EQ(ToRef32(gCompiledStorage + 4), LoadU32Native(name + 2));
            EXPECT_EQ(-1, int32_t{after.uValue.fVariable.fIndice});
            EXPECT_EQ(before.fScope, after.fScope);
        } else {
            EXPECT_EQ(0, std::memcmp(&before, &after, sizeof before));
        }
        DisposeValue(cell);
    }
    // Interpreted, nothing is asked and nothing changes; other values are left alone.
    ResetCompiledMode();
    gCompiledAsks.clear();
    ValueCell cell = PointerCell(rows[0]);
    ConvertPointerForCompiledCode(cell);
    EXPECT_EQ(3, BlockOf(cell).uValue.fVariable.fName[0]);
    DisposeValue(cell);
    gCompiledCodeCallback = CompiledVariableStorage;
    ValueCell real{K::kReal, 0, {}};
    ConvertPointerForCompiledCode(real);
    EXPECT_EQ(K::kReal, real.fType);
    EXPECT_TRUE(gCompiledAsks.empty());

    // A called method, run by the compiled code, receives its pointer parameter converted.
    MakeMethods({{"Callee", {"x:=1"}}});
    gCompiledRunPointer.clear();
    Evaluate("Callee(->target)");
    ResetCompiledMode();
    EXPECT_EQ((std::vector<CompiledAsk>{{4, "TARGET"}}), gCompiledAsks);
    const std::vector<uint8_t>& seen = gCompiledRunPointer;
    ASSERT_EQ(6u, seen.size());
    EXPECT_EQ(5, seen[0]);
    EXPECT_EQ(3, seen[1]);
    EXPECT_EQ(ToRef32(gCompiledStorage + 4), LoadU32Native(seen.data() + 2));
    DisposePtr(gCompiledStorage);
    gCompiledStorage = nullptr;
}

TEST_F(ProjectMethodCalls, AFailingLineOfTheCalledMethodGoesToTheErrorMethod) {
    MakeMethods({{"Callee", {"raise:=12", "after:=1"}}, {"OnErr", {"caught:=ERROR"}}});
    ValueCell result = Evaluate("Callee");
    EXPECT_EQ(K::kUndefined, result.fType);
    EXPECT_EQ(12, Number("caught"));
    EXPECT_EQ(1, Number("after"));
    EXPECT_EQ(0, gLanguageRuntimeError);
}
