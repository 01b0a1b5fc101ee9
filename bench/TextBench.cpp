// The costs of the text comparison in both modes over texts shaped like index keys (a word and a
// zero-padded number, in mixed case), and of the real-to-text conversion.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "language/NumberTexts.h"
#include "shell/globals/ApplicationTextGlobals.h"
#include "shell/helpers/TextComparison.h"
#include "shell/helpers/TextSortTables.h"

namespace {

// Makes 1,024 keys, taking the words in turn. Multiplying by 7,919 scatters the numbers, so
// neighbouring keys are not in numeric order: key 1 ends in 007919 and key 13, from 102,947, in
// 002947.
std::vector<std::string> IndexKeys() {
    // The last word is split in two literals because c is a hex digit and would otherwise be read
    // as part of the escape.
    static const char* const kWords[] = {"Customer",
                                         "customer",
                                         "CUSTOMER",
                                         "Invoice",
                                         "invoice",
                                         "Zo\x8E",
                                         "Ecole",
                                         "\x83"
                                         "cole"};
    std::vector<std::string> keys;
    for (int i = 0; i < 1024; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, " %06d", (i * 7919) % 100000);
        keys.push_back(std::string(kWords[i % 8]) + number);
    }
    return keys;
}

// Times one comparison per iteration, of a key with the next one or with a fixed pattern. The
// right-hand string is built inside the loop in both cases, so each figure includes that copy.
void Compare(benchmark::State& state, int16_t mode, bool customTables, const char* pattern) {
    InitApplicationTextGlobals();
    if (customTables) {
        const SortTables& t = DefaultSortTables();
        // The tables installed are the default ones, so this case needs no table data of its own.
        InstallCustomSortTables(t.base, t.order);
    }
    const std::vector<std::string> keys = IndexKeys();
    size_t i = 0;
    for (auto _ : state) {
        const std::string& a = keys[i % keys.size()];
        const std::string b = pattern ? std::string(pattern) : keys[(i + 1) % keys.size()];
        benchmark::DoNotOptimize(CompareTextsWithSortOrder(a.data(), b.data(),
                                                           static_cast<int16_t>(a.size()),
                                                           static_cast<int16_t>(b.size()), mode));
        ++i;
    }
    // Installed tables outlast the call, so they are removed here to keep them out of the
    // benchmarks that follow.
    RemoveCustomSortTables();
}

void BM_CompareLanguageMode(benchmark::State& state) {
    Compare(state, kCompareModeLanguage, false, nullptr);
}
BENCHMARK(BM_CompareLanguageMode);

void BM_CompareLanguageModeWildcard(benchmark::State& state) {
    // Letter case aside, "cust" begins three of the eight words; the other five differ from the
    // pattern at the first letter.
    Compare(state, kCompareModeLanguage, false, "cust@ 0@");
}
BENCHMARK(BM_CompareLanguageModeWildcard);

void BM_CompareSortModeSystem(benchmark::State& state) {
    Compare(state, kCompareModeSort, false, nullptr);
}
BENCHMARK(BM_CompareSortModeSystem);

void BM_CompareSortModeCustomTables(benchmark::State& state) {
    Compare(state, kCompareModeSort, true, nullptr);
}
BENCHMARK(BM_CompareSortModeCustomTables);

void BM_RealToText(benchmark::State& state) {
    InitApplicationTextGlobals();
    std::vector<double> values;
    // Odd powers make negative values, and every third value gets 0.1 + 0.2, which is not exactly
    // 0.3 in binary. The first is -1.7, the second 2.89 / 2 = 1.445, and the fortieth 1 / 40 =
    // 0.025.
    for (int i = 1; i <= 256; ++i)
        values.push_back(std::pow(-1.7, i % 40) / i + (i % 3 == 0 ? 0.1 + 0.2 : 0));
    uint8_t text[256];
    size_t i = 0;
    for (auto _ : state) {
        RealToText(&values[i % values.size()], text, 0);
        benchmark::DoNotOptimize(text[0]);
        ++i;
    }
}
BENCHMARK(BM_RealToText);

} // namespace
