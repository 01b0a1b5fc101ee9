// The sort command over 100,000 longs in pseudo-random order, carrying two more arrays along
// (a long array and a text array): the cost of one sort of three arrays by the first.
#include <benchmark/benchmark.h>
#include <kzmac/MacMemory.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "commands/ArrayCopySort.h"
#include "language/ArrayElements.h"
#include "language/LanguageArrays.h"
#include "language/ParameterAccess.h"
#include "language/ProcessLanguageGlobals.h"
#include "language/TokenFormat.h"
#include "language/ValueCells.h"
#include "language/VariableTables.h"
#include "shell/globals/ApplicationTextGlobals.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/Scheduler.h"
#include "shell/processes/VKzVariables.h"

namespace {

// The array sizes, the fill loops, the last element read by the check and the item count all use
// this one number, so they change together.
constexpr int32_t kSortedElements = 100000;

// Length-prefixed names: the first byte counts the characters after it. The escape \x04 ends at
// the k because k is no hex digit; a name starting with a to f would need its literal split after
// the length.
const uint8_t kKeys[] = "\x04keys";
const uint8_t kNumbers[] = "\x07numbers";
const uint8_t kTexts[] = "\x05texts";

ValueCell ArrayOf(ValueKind valueType) {
    ValueCell cell{};
    ResizeArrayValue(cell, valueType, kSortedElements, true, 0, false);
    return cell;
}

// The keys in a fixed pseudo-random order, the carried longs 1 to N and short texts.
void Fill(ValueCell& keys, ValueCell& numbers) {
    // The same seed on each call gives the same keys, so every iteration sorts equal input. The
    // multiplication wraps modulo 2^32, and the shift by 8 leaves 24 bits, so no key is negative:
    // the first step gives x = 3554416254 and the key 13884438.
    uint32_t x = 12345;
    for (int32_t i = 1; i <= kSortedElements; ++i) {
        x = x * 1103515245u + 12345u;
        SetNumberArrayElement(keys, i, static_cast<int32_t>(x >> 8));
        SetNumberArrayElement(numbers, i, i);
    }
}

void VariableRecord(const uint8_t* name, uint8_t record[kParameterRecordSize]) {
    ParsedParameter p;
    p.kind = kParameterVariable;
    // Copies the length byte together with the characters it counts, 5 bytes for "keys".
    std::memcpy(p.name, name, name[0] + 1u);
    MakeParameterRecord(p, record);
}

void BM_SortCarryingTwoArrays(benchmark::State& state) {
    InitApplicationTextGlobals();
    taskuser record;
    record.processVariables = new VKzVariables;
    gCurrentProcessRecord = &record;
    const bool keptNoSwitch = Scheduler().noSwitch;
    Scheduler().noSwitch = true;

    ValueCell keys = ArrayOf(ValueKind::kLongint);
    ValueCell numbers = ArrayOf(ValueKind::kLongint);
    ValueCell texts = ArrayOf(ValueKind::kText);
    for (int32_t i = 1; i <= kSortedElements; ++i) {
        // The remainder repeats the texts after 977 elements: element 978 is "t1" again. The
        // longest is four characters, which fits the 32-byte buffer behind its length byte.
        const std::string t = "t" + std::to_string(i % 977);
        uint8_t s[32] = {static_cast<uint8_t>(t.size())};
        std::memcpy(s + 1, t.data(), t.size());
        SetTextArrayElement(texts, i, s);
    }
    // The command finds the arrays by name, while Fill and the final check go through the local
    // cells, so the bench depends on both reaching the same elements.
    FindOrCreateVariable(*record.processVariables, kKeys, &keys);
    FindOrCreateVariable(*record.processVariables, kNumbers, &numbers);
    FindOrCreateVariable(*record.processVariables, kTexts, &texts);

    uint8_t records[4][kParameterRecordSize] = {};
    VariableRecord(kKeys, records[0]);
    VariableRecord(kNumbers, records[1]);
    VariableRecord(kTexts, records[2]);
    records[3][0] = kTokenOperator;
    records[3][1] = 1;
    records[3][2] = kOperatorGreater;
    void* parameters[4] = {records[0], records[1], records[2], records[3]};
    CommandCall call{};
    call.commandNumber = 229;
    call.parameters = parameters;
    call.parameterCount = 4;

    for (auto _ : state) {
        state.PauseTiming();
        // The sort leaves the keys in order, so they are shuffled again with the clock stopped;
        // otherwise later iterations would time an already sorted array. The texts are not
        // refilled.
        Fill(keys, numbers);
        gLanguageRuntimeError = 0;
        state.ResumeTiming();
        SortArrayCommand(&call);
    }
    if (GetNumberArrayElement(keys, 1) > GetNumberArrayElement(keys, kSortedElements))
        state.SkipWithError("not sorted");
    state.SetItemsProcessed(int64_t(state.iterations()) * kSortedElements);

    Scheduler().noSwitch = keptNoSwitch;
    // The global points at a record on this function's stack, so it must be cleared before the
    // function returns.
    gCurrentProcessRecord = nullptr;
    record.processVariables->Release();
}
BENCHMARK(BM_SortCarryingTwoArrays)->Unit(benchmark::kMillisecond);

} // namespace
