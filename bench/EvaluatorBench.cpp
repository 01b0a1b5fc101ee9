// Expressions evaluated per second through the language's evaluator, from lines tokenized from
// text: 2+3*4, a line of 20 tokens, a concatenation of two texts, an element of an array, and a
// probe command called through a syntax table (its parameters matched, made records and freed).
// Statements per second: an assignment, a project method called with a parameter (its lines
// loaded afresh each call, as from the structure), and a plug-in routine of the routine test
// bundle, loaded by the real host.
// Measured, not asserted: each iteration is one expression or one statement.
#include <benchmark/benchmark.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "PluginAppBenchSupport.h"
#include "TestLineEvaluator.h"
#include "dbfiles/SpecialFolders.h"
#include "language/CommandCall.h"
#include "language/ExpressionEvaluator.h"
#include "language/LanguageArrays.h"
#include "language/LanguageCommands.h"
#include "language/LanguageLineEvaluator.h"
#include "language/LineChecks.h"
#include "language/LineTokens.h"
#include "language/MethodLookup.h"
#include "language/Modules.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/SyntaxTable.h"
#include "language/TokenFormat.h"
#include "language/TokenTexts.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "pluginhost/PluginLoader.h"
#include "pluginhost/PluginTables.h"
#include "shell/globals/ApplicationTextGlobals.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/Scheduler.h"
#include "shell/processes/VKzVariables.h"
#include "toolbox/core/ProcessWideState.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/ToolboxCoreState.h"
#include "toolbox/core/VMemoryMgr.h"

namespace {

constexpr int16_t kProbeCommand = 10;

// The probe: answers the count of its parameters.
class ProbeCommands final : public ILanguageCommands {
public:
    void ExecuteBuiltinCommand(void* const*, int16_t count) override {
        gCommandResultCell->fType = ValueKind::kLongint;
        gCommandResultCell->uValue.fLongint = count;
    }
};

// The probe's syntax: numbers separated by ";" up to ")": state 1 a number that repeats, state
// 2 the end of the list.
std::vector<uint8_t> ProbeSyntaxTable() {
    std::vector<uint8_t> bytes(8264, 0);
    const size_t block = bytes.size();
    bytes[4 * kProbeCommand + 2] = uint8_t(block >> 8);
    bytes[4 * kProbeCommand + 3] = uint8_t(block);
    const uint8_t states[] = {0x00, 0x02, 0x00, 0x00, // two states, the work word
                              0x01, 0x00, 0x00, 0x02, 0x00, 0x01,
                              0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, // a number, mismatch 2, mode 1
                              0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00,
                              0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}; // the end of the list
    bytes.insert(bytes.end(), std::begin(states), std::end(states));
    return bytes;
}

// What the benches run in: the application's resources, a file on top of them with the probe's
// syntax table, a process record with an array variable, the command call and the probe.
class EvaluatorWorld {
public:
    EvaluatorWorld() {
        InitApplicationTextGlobals();
        fAppFile = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm);
        ReloadTokenTexts();
        char pattern[] = "/tmp/kzevalbenchXXXXXX";
        if (const char* folder = mkdtemp(pattern)) fFolder = folder;
        const std::string path = fFolder + "/syntax.rsrc";
        kzplat::CreateResFileAtPath(path.c_str());
        fSyntaxFile = kzplat::OpenResFileAtPath(path.c_str(), fsRdWrPerm);
        const std::vector<uint8_t> table = ProbeSyntaxTable();
        Handle h = NewHandle(Size(table.size()));
        std::memcpy(*h, table.data(), table.size());
        const unsigned char noName[1] = {0};
        AddResource(h, kSyntaxTableType, kSyntaxTableId, noName);
        ForgetSyntaxTable();
        fRecord.processVariables = new VKzVariables;
        gCurrentProcessRecord = &fRecord;
        ValueCell array{};
        InitEmptyRealArray(array);
        for (double v : {1.5, 2.5, 3.5})
            AppendRealArrayElement(array, v);
        const unsigned char name[] = "\x03"
                                     "arr";
        FindOrCreateVariable(*fRecord.processVariables, name, &array);
        InstallCommandCall();
        SetLanguageCommands(&fProbe);
    }
    ~EvaluatorWorld() {
        SetLanguageCommands(nullptr);
        RemoveCommandCall();
        ForgetSyntaxTable();
        gCurrentProcessRecord = nullptr;
        fRecord.processVariables->Release();
        if (fSyntaxFile > 0) CloseResFile(fSyntaxFile);
        if (fAppFile > 0) CloseResFile(fAppFile);
        if (!fFolder.empty()) std::filesystem::remove_all(fFolder);
    }
    MethodContext context;

private:
    short fAppFile = -1;
    short fSyntaxFile = -1;
    std::string fFolder;
    taskuser fRecord;
    ProbeCommands fProbe;
};

// Evaluates the line once per iteration.
void EvaluateLine(benchmark::State& state, Handle line, EvaluatorWorld& world) {
    for (auto _ : state) {
        LineCursor cursor = MakeLineCursor(line, world.context);
        ValueCell result;
        EvaluateExpression(&result, &cursor);
        benchmark::DoNotOptimize(result);
        DisposeValue(result);
    }
    state.SetItemsProcessed(state.iterations());
    if (gLanguageRuntimeError != 0) state.SkipWithError("the expression raised an error");
}

void BenchText(benchmark::State& state, const char* text) {
    EvaluatorWorld world;
    Handle line = kztest::TokenizedLine(nullptr, text);
    EvaluateLine(state, line, world);
    DisposeHandle(line);
}

void BM_EvaluateLeftToRight(benchmark::State& state) {
    BenchText(state, "2+3*4");
}
BENCHMARK(BM_EvaluateLeftToRight);

void BM_EvaluateTwentyTokens(benchmark::State& state) {
    BenchText(state, "-1+2+3+4+5+6+7+8+9+10");
}
BENCHMARK(BM_EvaluateTwentyTokens);

void BM_EvaluateConcatenation(benchmark::State& state) {
    BenchText(state, "\"abcdef\"+\"ghijkl\"");
}
BENCHMARK(BM_EvaluateConcatenation);

void BM_EvaluateElementRead(benchmark::State& state) {
    BenchText(state, "arr{2}");
}
BENCHMARK(BM_EvaluateElementRead);

// The probe command with three number parameters, through the syntax table.
void BM_EvaluateProbeCommand(benchmark::State& state) {
    EvaluatorWorld world;
    Handle line = NewHandleClear(kLineOverhead);
    MethodToken command;
    MakeNumberToken(command, kTokenCommand, kProbeCommand);
    AppendTokenToLine(line, command);
    Handle parameters = kztest::TokenizedLine(nullptr, "(1;2;3)");
    int32_t position = 0;
    for (;;) {
        MethodToken t;
        CopyLineToken(parameters, &t, &position);
        if (TokenKindOf(t) == kTokenEndOfLine) break;
        AppendTokenToLine(line, t);
    }
    DisposeHandle(parameters);
    EvaluateLine(state, line, world);
    DisposeHandle(line);
}
BENCHMARK(BM_EvaluateProbeCommand);

// --- statements ---

// Runs the statement once per iteration; it must leave the real `expected` in the process
// variable "x".
void RunStatement(benchmark::State& state, Handle line, EvaluatorWorld& world, double expected) {
    gLanguageRuntimeError = 0;
    for (auto _ : state) {
        LineCursor cursor = MakeLineCursor(line, world.context);
        ExecuteStatement(kStatementRun, &cursor);
    }
    state.SetItemsProcessed(state.iterations());
    ValueCell x;
    const unsigned char name[] = "\x01x";
    GetVariableValueByName(kVariableScopeProcess, name, &x);
    if (gLanguageRuntimeError != 0)
        state.SkipWithError("the statement raised an error");
    else if (x.fType != ValueKind::kReal || x.uValue.fReal != expected)
        state.SkipWithError("the statement did not assign its value");
}

void BM_StatementAssignment(benchmark::State& state) {
    EvaluatorWorld world;
    Handle line = kztest::TokenizedLine(nullptr, "x:=2+3*4");
    RunStatement(state, line, world, 20);
    DisposeHandle(line);
}
BENCHMARK(BM_StatementAssignment);

// The one project method, "Twice" ($0:=$1*2), as its stored lines: a copy of the tokenized line
// each time it is loaded, freed by the call.
Handle gTwiceLine = nullptr;

int16_t LoadTwice(int16_t, Handle* lines, int16_t* count) {
    Handle line = gTwiceLine;
    if (HandToHand(&line) != noErr) return kMethodLineMissing;
    *lines = NewHandleClear(4);
    reinterpret_cast<KzRef32<Handle>*>(**lines)->set(line);
    *count = -1;
    return 0;
}
void ReleaseTwice(int16_t) {}
const MethodResourceLoader kTwiceLoader = {LoadTwice, ReleaseTwice};

void BM_StatementProjectMethodCall(benchmark::State& state) {
    EvaluatorWorld world;
    gTwiceLine = kztest::TokenizedLine(nullptr, "$0:=$1*2");
    Handle list = NewHandleClear(kProjectMethodEntrySize);
    std::memcpy(*list, "\x05Twice", 6);
    Store16BE(reinterpret_cast<uint8_t*>(*list) + kProjectMethodIdOffset, 1001);
    SetProjectMethodList(list, 1);
    BuildMethodNameIndex(true);
    InstallMethodNameLookups();
    SetMethodResourceLoader(&kTwiceLoader);
    ILineEvaluator* const kept = LineEvaluator();
    InstallLanguageLineEvaluator();
    Handle line = kztest::TokenizedLine(nullptr, "x:=Twice(21)");
    // A method run yields to the scheduler when its slice is used; outside a process that would
    // be a whole scheduler pass on every call, so the bench measures the call without it.
    const bool keptNoSwitch = Scheduler().noSwitch;
    Scheduler().noSwitch = true;
    RunStatement(state, line, world, 42);
    Scheduler().noSwitch = keptNoSwitch;
    SetLineEvaluator(kept);
    SetMethodResourceLoader(nullptr);
    SetProjectMethodList(nullptr, 0);
    DisposeHandle(list);
    DisposeHandle(line);
    DisposeHandle(gTwiceLine);
}
BENCHMARK(BM_StatementProjectMethodCall);

// The routine test bundle in the plug-ins folder of an application of its own, loaded.
class RoutinePluginWorld {
public:
    RoutinePluginWorld() {
        // The loader's files and paths stand on the toolbox's memory manager.
        if (!gMemoryMgr) {
            RegisterToolboxCoreState();
            MakeProcessWideState(ProcessWideStart{});
        }
        char pattern[] = "/tmp/kzroutinebenchXXXXXX";
        if (const char* folder = mkdtemp(pattern)) fFolder = folder;
        // A tree built without the tests has no such bundle.
        loaded = kzbench::LoadBundleInOwnApplication(fFolder, KZ_TEST_ROUTINE_PLUGIN_BUNDLE,
                                                     "TestRoutinePlugin.bundle");
    }
    ~RoutinePluginWorld() {
        UnloadPlugins();
        RemovePluginTables();
        RemoveFolderServices();
        if (!fFolder.empty()) std::filesystem::remove_all(fFolder);
    }
    int loaded = 0;

private:
    std::string fFolder;
};

void BM_StatementPluginRoutineCall(benchmark::State& state) {
    EvaluatorWorld world;
    RoutinePluginWorld plugins;
    if (plugins.loaded != 1) {
        state.SkipWithError("the routine test plug-in did not load");
        return;
    }
    InstallMethodNameLookups();
    Handle line = kztest::TokenizedLine(nullptr, "x:=TR_Long(5)");
    RunStatement(state, line, world, 5);
    DisposeHandle(line);
}
BENCHMARK(BM_StatementPluginRoutineCall);

} // namespace
