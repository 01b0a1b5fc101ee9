// Expressions evaluated per second through the language's evaluator, from lines tokenized from
// text: 2+3*4, a line of 20 tokens, a concatenation of two texts, an element of an array, and a
// probe command called through a syntax table (its parameters matched, made records and freed).
// Measured, not asserted: each iteration is one expression.
#include <benchmark/benchmark.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "TestLineEvaluator.h"
#include "language/CommandCall.h"
#include "language/ExpressionEvaluator.h"
#include "language/LanguageArrays.h"
#include "language/LanguageCommands.h"
#include "language/LineTokens.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/SyntaxTable.h"
#include "language/TokenFormat.h"
#include "language/TokenTexts.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/globals/ApplicationTextGlobals.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"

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

} // namespace
