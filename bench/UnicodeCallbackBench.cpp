// The newer generation's callback: a Unistring made (612) and freed (614) through the Unicode
// dispatch, and through the newer services alone, which the dispatch asks first.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "pluginhost/DispatchExternCall.h"

namespace {

const char16_t kText[] = u"Unicode \u00E9t\u00E9 \u20AC";

std::unique_ptr<UnicodeEngineBlock> Cleared() {
    auto block = std::make_unique<UnicodeEngineBlock>();
    std::memset(block.get(), 0, sizeof *block);
    return block;
}

template <typename Call> void CreateDisposePairs(benchmark::State& state, Call call) {
    auto block = Cleared();
    for (auto _ : state) {
        block->fBlock.fHandle = reinterpret_cast<PA_Handle>(const_cast<char16_t*>(kText));
        call(-612, *block);
        if (!block->fUnistring.fString) {
            state.SkipWithError("612 is not served on this path");
            break;
        }
        benchmark::DoNotOptimize(block->fUnistring.fString);
        call(-614, *block);
    }
}

void BM_UnicodeDispatchCreateDisposeUnistring(benchmark::State& state) {
    CreateDisposePairs(state, [](int32_t selector, UnicodeEngineBlock& block) {
        DispatchUnicodeExternCall(selector, &block);
    });
}
BENCHMARK(BM_UnicodeDispatchCreateDisposeUnistring);

void BM_UnicodeServicesCreateDisposeUnistring(benchmark::State& state) {
    CreateDisposePairs(state, [](int32_t selector, UnicodeEngineBlock& block) {
        ServeUnicodeSelector(selector, block);
    });
}
BENCHMARK(BM_UnicodeServicesCreateDisposeUnistring);

} // namespace
