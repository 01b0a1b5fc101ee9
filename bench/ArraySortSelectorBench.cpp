// Selector 518 over three arrays of 100,000 elements: a long key in pseudo-random order, a long
// array and a text array carried along, named by the lines after the block and sorted through
// the dispatcher: the cost of one plug-in sort of three arrays by the first.
#include <benchmark/benchmark.h>
#include <kzmac/MacMemory.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "language/ArrayElements.h"
#include "language/LanguageArrays.h"
#include "language/VariableTables.h"
#include "pluginhost/DispatchExternCall.h"
#include "shell/globals/ApplicationTextGlobals.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/Scheduler.h"
#include "shell/processes/VKzVariables.h"

namespace {

constexpr int32_t kSortedElements = 100000;

const uint8_t kKeys[] = "\x04keys";
const uint8_t kNumbers[] = "\x07numbers";
const uint8_t kTexts[] = "\x05texts";

ValueCell ArrayOf(ValueKind valueType) {
    ValueCell cell{};
    ResizeArrayValue(cell, valueType, kSortedElements, true, 0, false);
    return cell;
}

// Restarts from the same seed, so each iteration gets identical keys. The carried numbers equal
// their starting positions, so after a sort each one tells where its key came from.
void Fill(ValueCell& keys, ValueCell& numbers) {
    uint32_t x = 12345;
    for (int32_t i = 1; i <= kSortedElements; ++i) {
        x = x * 1103515245u + 12345u;
        SetNumberArrayElement(keys, i, static_cast<int32_t>(x >> 8));
        SetNumberArrayElement(numbers, i, i);
    }
}

// A line naming a process variable, with its comparison (1 ascending key, 0 carried).
LineBlock Line(const uint8_t* name, uint8_t comparison) {
    LineBlock line{};
    line.fField = 1;
    line.fTable = -1;
    line.fComparison = comparison;
    // Copies the length byte and the characters; the rest of the string field stays zero from the
    // initialization above.
    std::memcpy(line.uValue.fString, name, name[0] + 1u);
    return line;
}

void BM_Selector518SortsThreeArrays(benchmark::State& state) {
    InitApplicationTextGlobals();
    taskuser record;
    record.processVariables = new VKzVariables;
    gCurrentProcessRecord = &record;
    // Kept so that the flag can be put back at the end, as benches run later in the same process
    // share this scheduler.
    const bool keptNoSwitch = Scheduler().noSwitch;
    Scheduler().noSwitch = true;

    ValueCell keys = ArrayOf(ValueKind::kLongint);
    ValueCell numbers = ArrayOf(ValueKind::kLongint);
    ValueCell texts = ArrayOf(ValueKind::kText);
    for (int32_t i = 1; i <= kSortedElements; ++i) {
        const std::string t = "t" + std::to_string(i % 977);
        uint8_t s[32] = {static_cast<uint8_t>(t.size())};
        std::memcpy(s + 1, t.data(), t.size());
        SetTextArrayElement(texts, i, s);
    }
    FindOrCreateVariable(*record.processVariables, kKeys, &keys);
    FindOrCreateVariable(*record.processVariables, kNumbers, &numbers);
    FindOrCreateVariable(*record.processVariables, kTexts, &texts);

    // One buffer holds the block at offset 0 and the three lines directly behind it, at
    // sizeof(EngineBlock). The lines have no pointer in the block set here; their place after it
    // is what makes them findable.
    std::vector<uint8_t> request(sizeof(EngineBlock) + 3 * sizeof(LineBlock));
    // The order matters: the key array comes first with comparison 1, and the two carried arrays
    // follow with 0.
    const LineBlock lines[3] = {Line(kKeys, 1), Line(kNumbers, 0), Line(kTexts, 0)};
    std::memcpy(request.data() + sizeof(EngineBlock), lines, sizeof lines);
    auto* block = reinterpret_cast<EngineBlock*>(request.data());

    for (auto _ : state) {
        state.PauseTiming();
        Fill(keys, numbers);
        *block = EngineBlock{};
        // Resetting the block clears the count and any error of the previous call, so the count is
        // set again each time. The lines lie beyond the block and survive the reset, which is why
        // they are copied in only once.
        block->fNbSearchLines = 3;
        state.ResumeTiming();
        // The negative form of the selector skips the conversion of the real that a positive one
        // brings, so that work stays out of the timing.
        DispatchExternCall(-518, block);
    }
    // Since each iteration resets the block, the error read here is that of the last call. The key
    // check compares just the two ends of the array.
    if (block->fError != 0 ||
        GetNumberArrayElement(keys, 1) > GetNumberArrayElement(keys, kSortedElements))
        state.SkipWithError("not sorted");
    state.SetItemsProcessed(int64_t(state.iterations()) * kSortedElements);

    Scheduler().noSwitch = keptNoSwitch;
    gCurrentProcessRecord = nullptr;
    // Gives up the reference made with new above, after the global no longer leads to the record.
    record.processVariables->Release();
}
BENCHMARK(BM_Selector518SortsThreeArrays)->Unit(benchmark::kMillisecond);

} // namespace
