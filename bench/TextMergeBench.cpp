// The cost of merging references into a text: 1 KB of text holding 20 references to process
// variables (reals, longs and texts, a third of them with a display format), merged afresh each
// time. Measured, not asserted.
#include <benchmark/benchmark.h>
#include <kzmac/MacMemory.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "language/TextMerge.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/globals/ApplicationTextGlobals.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/VKzVariables.h"

namespace {

constexpr int kReferences = 20;
constexpr size_t kTextBytes = 1024;

void SetVariable(const std::string& name, const ValueCell& cell) {
    Str255 p = {0};
    p[0] = static_cast<uint8_t>(name.size());
    std::memcpy(p + 1, name.data(), name.size());
    SetVariableValueByName(kVariableScopeProcess, p, &cell);
}

// A process of its own with the variables, and the 1 KB text that names them.
struct MergeFixture {
    MergeFixture() {
        InitApplicationTextGlobals();
        process.processVariables = new VKzVariables;
        saved = gCurrentProcessRecord;
        gCurrentProcessRecord = &process;
        for (int i = 0; i < kReferences; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "vMerge%02d", i);
            ValueCell cell{};
            if (i % 3 == 0) {
                cell.fType = ValueKind::kReal;
                cell.uValue.fReal = 1234.5 + i;
            } else if (i % 3 == 1) {
                cell.fType = ValueKind::kLongint;
                cell.uValue.fLongint = 1000 * i;
            } else {
                ValueParamToText(reinterpret_cast<const uint8_t*>("\x0C"
                                                                  "merged value"),
                                 cell);
            }
            SetVariable(name, cell); // the variable takes the text's handle
            text += "Line of the letter, then <";
            text += name;
            if (i % 3 == 0) text += ";###,##0.00";
            text += "> and ";
        }
        text.resize(kTextBytes, '.');
    }
    ~MergeFixture() {
        gCurrentProcessRecord = saved;
        process.processVariables->Release();
        process.processVariables = nullptr;
    }
    taskuser process;
    taskuser* saved = nullptr;
    std::string text;
};

void BM_MergeOneKilobyteWithTwentyReferences(benchmark::State& state) {
    MergeFixture f;
    for (auto _ : state) {
        Handle h = NewHandle(static_cast<Size>(f.text.size()));
        std::memcpy(*h, f.text.data(), f.text.size());
        ReplaceTagReferences(h, nullptr, nullptr);
        benchmark::DoNotOptimize(GetHandleSize(h));
        DisposeHandle(h);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MergeOneKilobyteWithTwentyReferences)->Unit(benchmark::kMicrosecond);

} // namespace
