// Hierarchical lists stored as 'List' resources: writing and reading a list of 10,000 items
// (100 top-level items of 99 children each; one text in eight longer than a record holds).
#include <benchmark/benchmark.h>
#include <kzmac/MacMemory.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "dbfiles/DatabasePaths.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "dialogs/HierLists.h"

namespace {

constexpr int16_t kListId = 400;

class ListStructure {
public:
    ListStructure() {
        CreatePseudoResManager();
        const char* tmp = std::getenv("TMPDIR");
        fDir = std::string(tmp && *tmp ? tmp : "/tmp") + "/kz-list-bench-" +
               std::to_string(::getpid());
        ::mkdir(fDir.c_str(), 0700);
        fPath = fDir + "/Structure";
        std::string colon = "Disk" + fDir + ":Structure";
        for (char& c : colon)
            if (c == '/') c = ':';
        FSSpec spec;
        (void)MakeFSSpecFromPath(colon.c_str(), &spec, false);
        fRef = PseudoCreateResFile(&spec, 0x4B7A3036, 0x42415335);
        if (fRef > 0) PseudoSetStructureFile(PseudoFindResFile(fRef));
    }
    ~ListStructure() {
        PseudoSetStructureFile(nullptr);
        PseudoCloseResFile(fRef, false);
        ::unlink(fPath.c_str());
        ::rmdir(fDir.c_str());
    }
    bool Ok() const { return fRef > 0; }

private:
    std::string fDir, fPath;
    int16_t fRef = 0;
};

HListRef TenThousandItems() {
    HListRef list = HListInit();
    unsigned char text[64];
    for (int32_t top = 1; top <= 100; ++top) {
        for (int32_t child = 0; child < 100; ++child) {
            const int32_t reference = top * 1000 + child;
            const std::string t =
                (reference % 8 == 0 ? "A longer item text beyond the record " : "Item ") +
                std::to_string(reference);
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

} // namespace
