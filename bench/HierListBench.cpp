// Hierarchical lists: writing and reading a stored list of 10,000 items (100 top-level items of
// 99 children each; one text in eight longer than a record holds), sorting and rebuilding rows.
#include <benchmark/benchmark.h>
#include <kzmac/MacMemory.h>

#include <string>
#include <vector>

#include "StructureBenchSupport.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResources.h"
#include "dialogs/HierLists.h"

namespace {

constexpr int16_t kListId = 400;

// The bench's structure file, the structure the lists are stored in.
class ListStructure {
public:
    // Does nothing when the file could not be made, so a caller must check Ok() before it saves or
    // loads.
    ListStructure() {
        if (fFile.Ok()) PseudoSetStructureFile(PseudoFindResFile(fFile.Ref()));
    }
    // This body runs before the member fFile is destroyed, so the structure file is unset while
    // the file still exists.
    ~ListStructure() { PseudoSetStructureFile(nullptr); }
    bool Ok() const { return fFile.Ok(); }

private:
    kzbench::BenchStructureFile fFile{"list-bench"};
};

// Each top-level item must be appended before its children, because they name it as their parent
// by its reference. The caller disposes the list.
HListRef TenThousandItems() {
    HListRef list = HListInit();
    unsigned char text[64];
    for (int32_t top = 1; top <= 100; ++top) {
        for (int32_t child = 0; child < 100; ++child) {
            // Top 3 has reference 3000 and its child 5 has 3005. With child below 100 the
            // references of two tops cannot meet.
            const int32_t reference = top * 1000 + child;
            // 1000 is a multiple of 8, so child alone decides: 0, 8, up to 96 get the longer text,
            // which is 13 of every 100 items, the top-level one among them.
            const std::string t =
                (reference % 8 == 0 ? "A longer item text beyond the record " : "Item ") +
                std::to_string(reference);
            // A Pascal string: the length byte, then the characters without a terminator. The
            // longest text is 37 characters and 6 digits, so 44 of the 64 bytes are used.
            text[0] = uint8_t(t.size());
            std::copy(t.begin(), t.end(), text + 1);
            (void)HListAppendItem(list, child == 0 ? 0 : top * 1000, text, reference);
        }
    }
    return list;
}

void BM_HierListSave10000(benchmark::State& state) {
    ListStructure structure;
    if (!structure.Ok()) return state.SkipWithError("no structure file");
    HListRef list = TenThousandItems();
    for (auto _ : state)
        if (SaveHierListToResource(kListId, list) != noErr)
            return state.SkipWithError("save failed");
    state.SetItemsProcessed(state.iterations() * HListCountAllItems(list));
    HListDispose(list);
}
BENCHMARK(BM_HierListSave10000)->Unit(benchmark::kMillisecond);

void BM_HierListLoad10000(benchmark::State& state) {
    ListStructure structure;
    if (!structure.Ok()) return state.SkipWithError("no structure file");
    HListRef list = TenThousandItems();
    // The list is stored once, ahead of the loop, so that only reading is timed.
    if (SaveHierListToResource(kListId, list) != noErr) return state.SkipWithError("save failed");
    HListRef read = HListInit();
    for (auto _ : state)
        if (LoadHierListFromResource(kListId, read, true) != noErr)
            return state.SkipWithError("load failed");
    state.SetItemsProcessed(state.iterations() * HListCountAllItems(read));
    HListDispose(read);
    HListDispose(list);
}
BENCHMARK(BM_HierListLoad10000)->Unit(benchmark::kMillisecond);

// Sorting a flat list of N items whose texts come in a scrambled order; every iteration starts
// from that order again (put back outside the timing) and sorts with the current row kept.
void BM_HierListSort(benchmark::State& state) {
    const auto n = int32_t(state.range(0));
    HListRef list = HListInit();
    std::vector<HListItemHandle> scrambled;
    unsigned char text[32];
    uint32_t seed = 12345;
    for (int32_t i = 0; i < n; ++i) {
        // The fixed seed and the wrapping 32-bit arithmetic give the same texts on every run. The
        // first step yields 3554416254, which makes "Item 405592". Texts may repeat, so the sort
        // can meet equal keys.
        seed = seed * 1103515245u + 12345u;
        const std::string t = "Item " + std::to_string(seed % 1000003u);
        text[0] = uint8_t(t.size());
        std::copy(t.begin(), t.end(), text + 1);
        HListItemHandle item = HListAppendItem(list, text, i + 1, 0, 0, nullptr, 0, 0, 0,
                                               &list->firstItem, &list->lastItem);
        if (!item) return state.SkipWithError("no memory for the items");
        // Keeps the handles in the order of appending, from which the loop below relinks the
        // chain. This relies on the sort moving links and keeping the items themselves.
        scrambled.push_back(item);
    }
    HListUpdateRows(list);
    // The middle item is selected so that the sort has a current row to keep.
    HListSelectItem(list, scrambled[size_t(n / 2)], false, -1);
    for (auto _ : state) {
        state.PauseTiming();
        for (size_t i = 0; i + 1 < scrambled.size(); ++i)
            (*scrambled[i])->next = scrambled[i + 1];
        (*scrambled.back())->next = nullptr;
        list->firstItem = scrambled.front();
        list->lastItem = scrambled.back();
        // The links were changed directly and not through the list's own functions, so the flag is
        // set by hand.
        list->dirty = 1;
        state.ResumeTiming();
        HListSort(list, true);
    }
    state.SetItemsProcessed(state.iterations() * n);
    HListDispose(list);
}
BENCHMARK(BM_HierListSort)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

// Rebuilding the rows of N items, every parent expanded: N / 100 top-level items of 99 children
// each, all of them rows.
void BM_HierListRebuildRows(benchmark::State& state) {
    const auto n = int32_t(state.range(0));
    HListRef list = HListInit();
    unsigned char text[32];
    for (int32_t i = 0; i < n; ++i) {
        // Item 250 has top 2: it is a child with reference 251 under parent 3000000, which was
        // item 200. The 1 added to top keeps the first parent off 0, the value that means no
        // parent. Children's references end at 100000, below every parent's, and the largest
        // parent, 1000000000, still fits 32 bits.
        const int32_t top = i / 100;
        const bool parent = i % 100 == 0;
        const std::string t = "Item " + std::to_string(i);
        text[0] = uint8_t(t.size());
        std::copy(t.begin(), t.end(), text + 1);
        if (!HListAppendItem(list, parent ? 0 : (top + 1) * 1000000, text,
                             parent ? (top + 1) * 1000000 : i + 1))
            return state.SkipWithError("no memory for the items");
    }
    // Walking the top level through next reaches every parent. Expanding happens before the
    // timing.
    for (HListItemHandle item = list->firstItem; item; item = (*item)->next)
        HListSetExpanded(item, list, true);
    for (auto _ : state) {
        HListRebuildRows(list);
        benchmark::DoNotOptimize(list->rowCount);
    }
    state.SetItemsProcessed(state.iterations() * n);
    HListDispose(list);
}
BENCHMARK(BM_HierListRebuildRows)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
