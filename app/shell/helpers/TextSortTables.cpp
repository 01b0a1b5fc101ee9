#include "shell/helpers/TextSortTables.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Script.h>
#include <kzmac/TextUtils.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "shell/helpers/CaseMapping.h"
#include "toolbox/core/StoredFields.h"

namespace {

struct TableState {
    SortTables defaults{};
    bool defaultsBuilt = false;
    SortTables custom{};
    bool customLoaded = false;
    std::unique_ptr<TwoByteSortTables> twoByte;
};

TableState& State() {
    static TableState state;
    return state;
}

void BuildDefaults(SortTables& t) {
    std::array<uint8_t, kSortTableSize> codes;
    for (int i = 0; i < kSortTableSize; ++i)
        codes[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    // Code 0 stays first; equal codes keep their numeric order.
    std::stable_sort(codes.begin() + 1, codes.end(),
                     [](uint8_t a, uint8_t b) { return CompareText(&a, &b, 1, 1, nullptr) < 0; });
    for (int position = 0; position < kSortTableSize; ++position)
        t.order[codes[static_cast<size_t>(position)]] = static_cast<uint8_t>(position);
    const uint8_t first = t.order[static_cast<uint8_t>('A')];
    const uint8_t last = t.order[static_cast<uint8_t>('z')];
    for (int k = 0; k < kSortTableSize; ++k) {
        const uint8_t base = UpperCaseChar(static_cast<uint8_t>(k));
        const bool outside = t.order[k] < first || t.order[k] > last;
        t.base[k] = base >= 'A' && base <= 'Z' && outside
                        ? UpperCaseCharKeepDiacritics(static_cast<uint8_t>(k))
                        : base;
    }
}

std::vector<uint16_t> Words(const uint8_t* bytes, size_t size, size_t count) {
    std::vector<uint16_t> out(count, 0);
    for (size_t i = 0; i < count && 2 * i + 1 < size; ++i)
        out[i] = LoadU16BE(bytes + 2 * i);
    return out;
}

} // namespace

void BuildDefaultSortTables() {
    BuildDefaults(State().defaults);
    State().defaultsBuilt = true;
}

const SortTables& DefaultSortTables() {
    if (!State().defaultsBuilt) BuildDefaultSortTables();
    return State().defaults;
}

void InstallCustomSortTables(const uint8_t base[kSortTableSize],
                             const uint8_t order[kSortTableSize]) {
    if (!base || !order) return;
    std::memcpy(State().custom.base, base, kSortTableSize);
    std::memcpy(State().custom.order, order, kSortTableSize);
    State().customLoaded = true;
}

void RemoveCustomSortTables() {
    State().customLoaded = false;
}

bool CustomSortTablesLoaded() {
    return State().customLoaded;
}

bool SystemSortOrderInService() {
    const TableState& state = State();
    return !state.customLoaded && !state.twoByte;
}

const SortTables& CurrentSortTables() {
    return State().customLoaded ? State().custom : DefaultSortTables();
}

const uint8_t* GetTextBaseTable() {
    return CurrentSortTables().base;
}

bool LoadTwoByteSortTables() {
    Handle parts[3] = {};
    for (int16_t id = 0; id < 3; ++id) {
        parts[id] = GetResource(kTwoByteSortTableType, id);
        if (!parts[id] || !*parts[id]) {
            RemoveTwoByteSortTables();
            return false;
        }
    }
    auto tables = std::make_unique<TwoByteSortTables>();
    const size_t counts[3] = {kTwoByteWeightEntries, kTwoByteWeightEntries, 256};
    std::vector<uint16_t>* outs[3] = {&tables->primary, &tables->secondary, &tables->voiced};
    for (int i = 0; i < 3; ++i) {
        const size_t size = static_cast<size_t>(GetHandleSize(parts[i]));
        *outs[i] = Words(reinterpret_cast<const uint8_t*>(*parts[i]), size, counts[i]);
    }
    State().twoByte = std::move(tables);
    return true;
}

void InstallTwoByteSortTables(const TwoByteSortTables& tables) {
    auto copy = std::make_unique<TwoByteSortTables>(tables);
    copy->primary.resize(kTwoByteWeightEntries, 0);
    copy->secondary.resize(kTwoByteWeightEntries, 0);
    copy->voiced.resize(256, 0);
    State().twoByte = std::move(copy);
}

void RemoveTwoByteSortTables() {
    State().twoByte.reset();
}

const TwoByteSortTables* GetTwoByteSortTables() {
    return State().twoByte.get();
}

void ResetSortTables() {
    RemoveCustomSortTables();
    RemoveTwoByteSortTables();
    BuildDefaultSortTables();
}
