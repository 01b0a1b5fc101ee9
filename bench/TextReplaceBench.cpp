// The cost of replacing in a text of 32,000 bytes ("abcd" repeated): every "b" by a text of the
// same length and every "bc" by a shorter one (8,000 replacements each), a longer replacement
// that the 32,000-byte limit stops at once, and a text sought that is not there. Measured, not
// asserted.
#include <benchmark/benchmark.h>

#include <string>

#include "OperatorCells.h"
#include "commands/TextCommands.h"
#include "language/ValueCells.h"
#include "shell/globals/AppSettings.h"
#include "shell/globals/ApplicationTextGlobals.h"

namespace {

constexpr int32_t kSourceBytes = 32000;

void ReplaceBench(benchmark::State& state, const std::string& sought,
                  const std::string& replacement) {
    InitApplicationTextGlobals();
    EnsureAppSettingsBlock();
    std::string text;
    while (text.size() < size_t(kSourceBytes))
        text += "abcd";
    ValueCell source = kztest::TextCell(text.substr(0, size_t(kSourceBytes)));
    ValueCell find = kztest::LiteralCell(sought);
    ValueCell by = kztest::LiteralCell(replacement);
    void* parameters[] = {&source, &find, &by};
    int64_t bytes = 0;
    for (auto _ : state) {
        ValueCell result{};
        result.fType = ValueKind::kUndefined;
        CommandCall call{233, &result, 0, 0, 0, nullptr, parameters, 3};
        ReplaceInTextCommand(&call);
        bytes += result.uValue.fText.fSize;
        DisposeValue(result);
    }
    state.counters["output bytes"] = benchmark::Counter(double(bytes) / double(state.iterations()));
    DisposeValue(source);
}

void BM_ReplaceSameLength(benchmark::State& state) {
    ReplaceBench(state, "b", "B");
}
BENCHMARK(BM_ReplaceSameLength)->Unit(benchmark::kMicrosecond);

// Every "bc" by one letter: 8,000 replacements, 24,000 bytes out.
void BM_ReplaceShrinking(benchmark::State& state) {
    ReplaceBench(state, "bc", "x");
}
BENCHMARK(BM_ReplaceShrinking)->Unit(benchmark::kMicrosecond);

// The first replacement would pass 32,000 bytes: the source comes back as it is.
void BM_ReplaceStoppedAtTheLimit(benchmark::State& state) {
    ReplaceBench(state, "b", "xyz");
}
BENCHMARK(BM_ReplaceStoppedAtTheLimit)->Unit(benchmark::kMicrosecond);

void BM_ReplaceAbsent(benchmark::State& state) {
    ReplaceBench(state, "zz", "y");
}
BENCHMARK(BM_ReplaceAbsent)->Unit(benchmark::kMicrosecond);

} // namespace
