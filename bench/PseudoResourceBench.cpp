// Fetching structure resources: a cached resource found again by type and id in the current
// pseudo resource file, among others of its type and of other types.
#include <benchmark/benchmark.h>
#include <kzmac/MacMemory.h>

#include <string>

#include "StructureBenchSupport.h"
#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResources.h"

namespace {

constexpr ResType kTypes[] = {0x54455854, 0x44415441, 0x464B497A, 0x4343547A}; // 4 types

// A structure with `perType` resources of each of the four types, every one fetched once.
class Structure {
public:
    explicit Structure(int perType) {
        if (!fFile.Ok()) return;
        for (ResType type : kTypes)
            for (int id = 1; id <= perType; ++id) {
                Handle h = NewHandleClear(64);
                PseudoAddResource(h, type, int16_t(id));
            }
    }
    bool Ok() const { return fFile.Ok(); }

private:
    kzbench::BenchStructureFile fFile{"bench"};
};

void BM_PseudoGet1ResourceCached(benchmark::State& state) {
    const int perType = int(state.range(0));
    Structure structure(perType);
    if (!structure.Ok()) {
        state.SkipWithError("no structure file");
        return;
    }
    int16_t id = 1;
    for (auto _ : state) {
        Handle h = PseudoGet1Resource(kTypes[3], id);
        benchmark::DoNotOptimize(h);
        if (++id > perType) id = 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PseudoGet1ResourceCached)->Arg(10)->Arg(100)->Arg(1000);

} // namespace
