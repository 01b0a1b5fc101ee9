// The newer generation's callback: a Unistring made (612) and freed (614) through the Unicode
// dispatch, and through the newer services alone, which the dispatch asks first; a 1 KB text
// converted between character sets (675) through the dispatch.
#include <benchmark/benchmark.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "pluginhost/DispatchExternCall.h"
#include "toolbox/core/ProcessWideState.h"
#include "toolbox/core/ToolboxCoreState.h"
#include "toolbox/core/VMemoryMgr.h"
#include "toolbox/system/VIntlManagerRoot.h"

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

// The conversion's codes: 0 the Mac set, 2 UTF-16, -2 UTF-8.
constexpr intptr_t kMacSet = 0;
constexpr intptr_t kUtf16 = 2;
constexpr intptr_t kUtf8 = -2;
constexpr size_t kSourceBytes = 1024;

// 1 KB of source: Mac-set bytes with accents, or UTF-16 units with accents and the euro sign.
std::vector<uint8_t> Source(intptr_t charSet) {
    std::vector<uint8_t> bytes(kSourceBytes);
    if (charSet == kUtf16) {
        const char16_t units[] = u"café € ";
        for (size_t i = 0; i < kSourceBytes / 2; ++i) {
            const char16_t unit = units[i % (sizeof units / sizeof units[0] - 1)];
            std::memcpy(bytes.data() + 2 * i, &unit, sizeof unit);
        }
    } else {
        const char text[] = "caf\x8E \xDB ";
        for (size_t i = 0; i < kSourceBytes; ++i)
            bytes[i] = static_cast<uint8_t>(text[i % (sizeof text - 1)]);
    }
    return bytes;
}

// The conversion stands on the toolbox's memory manager and the international manager, whose
// tables come from the application's resources; another bench may have made either already.
void NeedConversionServices() {
    if (!gMemoryMgr) {
        RegisterToolboxCoreState();
        MakeProcessWideState(ProcessWideStart{});
    }
    if (!gIntlManagerRoot) {
        const short file = kzplat::OpenResFileAtPath(KZ_APP_RESOURCES, fsRdPerm);
        CreateIntlManagerRoot(0);
        if (file > 0) CloseResFile(file);
    }
}

void ConvertOneKilobyte(benchmark::State& state, intptr_t from, intptr_t to) {
    NeedConversionServices();
    const std::vector<uint8_t> source = Source(from);
    std::vector<uint8_t> dest(4 * kSourceBytes);
    auto block = Cleared();
    for (auto _ : state) {
        block->fRef1 = const_cast<uint8_t*>(source.data());
        block->fRef2 = dest.data();
        block->fBlock.fParam1 = static_cast<intptr_t>(source.size());
        block->fBlock.fParam2 = from;
        block->fBlock.fParam3 = static_cast<intptr_t>(dest.size());
        block->fBlock.fParam4 = to;
        DispatchUnicodeExternCall(-675, block.get());
        if (block->fBlock.fError != 0 || block->fBlock.fLongint <= 0) {
            state.SkipWithError("675 converted nothing");
            break;
        }
        benchmark::DoNotOptimize(dest.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(kSourceBytes));
}

void BM_UnicodeDispatchConvertMacToUtf16OneKilobyte(benchmark::State& state) {
    ConvertOneKilobyte(state, kMacSet, kUtf16);
}
BENCHMARK(BM_UnicodeDispatchConvertMacToUtf16OneKilobyte);

void BM_UnicodeDispatchConvertUtf16ToUtf8OneKilobyte(benchmark::State& state) {
    ConvertOneKilobyte(state, kUtf16, kUtf8);
}
BENCHMARK(BM_UnicodeDispatchConvertUtf16ToUtf8OneKilobyte);

} // namespace
