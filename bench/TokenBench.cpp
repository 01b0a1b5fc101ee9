// Lines of method text tokenized, shown again as text and checked, per second, over a corpus
// of lines shaped like method code (assignments, conditions, command calls, field references,
// literals and comments). Measured, not asserted: the items per second of each line the
// report shows are lines.
#include <benchmark/benchmark.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <string>
#include <vector>

#include "language/LineChecks.h"
#include "language/LineTokens.h"
#include "language/TokenTexts.h"
#include "language/Tokenizer.h"

namespace {

const char* const kLines[] = {
    "vTotal:=vTotal+[Invoices]Total*1.5",
    "If (($count>=10) & (vName#\"\"))",
    "End if",
    "For ($i;1;Size of array(aNames))",
    "aNames{$i}:=Substring(aNames{$i};1;80)",
    "$date:=!04/07/2004!+\xA0"
    "01:02:03\xA0",
    "x:=0x1F+($1*3)/(4-$2)  ` the counted total of the line",
    "Case of",
    ": ([Customers]City=\"Paris\")",
    "\xD7shared:=\xA4(\"v\"+String($i))",
};

// The application's resources on top of the chain while the bench runs.
class AppResources {
public:
    AppResources() {
        fFile = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm);
        ReloadTokenTexts();
    }
    ~AppResources() {
        if (fFile > 0) CloseResFile(fFile);
    }

private:
    short fFile = -1;
};

std::vector<Handle> TokenizedCorpus() {
    std::vector<Handle> lines;
    for (const char* text : kLines) {
        Handle line = NewHandleClear(kLineOverhead);
        TokenizeMethodLine(nullptr, nullptr, line, reinterpret_cast<const uint8_t*>(text),
                           int32_t(std::char_traits<char>::length(text)), false);
        lines.push_back(line);
    }
    return lines;
}

void BM_TokenizeLines(benchmark::State& state) {
    AppResources resources;
    Handle line = NewHandleClear(kLineOverhead);
    size_t i = 0;
    for (auto _ : state) {
        const char* text = kLines[i++ % std::size(kLines)];
        TokenizeMethodLine(nullptr, nullptr, line, reinterpret_cast<const uint8_t*>(text),
                           int32_t(std::char_traits<char>::length(text)), false);
        benchmark::DoNotOptimize(*line);
    }
    DisposeHandle(line);
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_TokenizeLines);

void BM_DetokenizeLines(benchmark::State& state) {
    AppResources resources;
    std::vector<Handle> lines = TokenizedCorpus();
    size_t i = 0;
    for (auto _ : state) {
        Handle text = nullptr;
        int32_t start = 0, length = 0;
        DetokenizeLineToText(nullptr, nullptr, lines[i++ % lines.size()], &text, -1, &start,
                             &length);
        benchmark::DoNotOptimize(text);
        if (text) DisposeHandle(text);
    }
    for (Handle h : lines)
        DisposeHandle(h);
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_DetokenizeLines);

void BM_CheckLines(benchmark::State& state) {
    AppResources resources;
    std::vector<Handle> lines = TokenizedCorpus();
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(CheckTokenizedLine(nullptr, nullptr, lines[i++ % lines.size()]));
    for (Handle h : lines)
        DisposeHandle(h);
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_CheckLines);

} // namespace
