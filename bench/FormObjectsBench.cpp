// The runtime objects of a form of 200 objects, made and deleted: a header whose two pages hold
// rectangles, texts, fields and active objects of every kind the factory tells apart, 100 on
// each page. Reports objects made per second; measured, not asserted.
#include <benchmark/benchmark.h>
#include <kzmac/MacMemory.h>

#include <cstdint>
#include <vector>

#include "DrawingBenchSupport.h"
#include "forms/definitions/RuntimeRecords.h"
#include "forms/execution/FormObjectFactory.h"
#include "forms/execution/VFormContext.h"
#include "forms/execution/VFormObjectIterator.h"

namespace {

constexpr int kObjects = 200;
constexpr uint8_t kKinds[] = {0, 3, 6, 10, 17, 18, 23, 25, 27, 29};

FormRecordHandle NewRecordNumber(int i) {
    FormRecordHandle r = nullptr;
    switch (i % 4) {
    case 0:
        r = NewRectRecord();
        break;
    case 1:
        r = NewTextRecord();
        break;
    case 2:
        r = NewFieldRecord();
        break;
    default:
        r = NewActiveObjectRecord();
        if (r) RecordAs<ActiveObjectRecord>(r)->displayKind = kKinds[(i / 4) % std::size(kKinds)];
        break;
    }
    if (r) (*r)->bounds = Rect{int16_t(i * 3), 10, int16_t(i * 3 + 20), 120};
    return r;
}

FormRecordHandle NewBenchForm() {
    FormRecordHandle header = NewFormHeaderRecord();
    if (!header || !SetFormHeaderPageCount(header, 1)) return header;
    for (int page = 0; page <= 1; ++page) {
        FormRecordHandle first = nullptr;
        FormRecordHandle last = nullptr;
        for (int i = 0; i < kObjects / 2; ++i) {
            FormRecordHandle r = NewRecordNumber(page * kObjects / 2 + i);
            if (!r) continue;
            if (last)
                (*last)->next = FormRecordRef(r);
            else
                first = r;
            last = r;
        }
        RecordAs<FormHeaderRecord>(header)->pages[page] = {FormRecordRef(first),
                                                           FormRecordRef(last)};
    }
    return header;
}

// Deletes the objects and clears the records' links, keeping the records for the next round.
void DeleteObjects(FormRecordHandle form) {
    VFormObjectIterator records(form);
    while (FormRecordHandle r = records.Next()) {
        delete FromRef32As<VObject>((*r)->runtimeObject);
        (*r)->runtimeObject = 0;
    }
}

void BM_BuildFormObjects200(benchmark::State& state) {
    StartDrawingBenchOnce();
    FormRecordHandle form = NewBenchForm();
    VFormContext context;
    for (auto _ : state) {
        const bool built = context.BuildFormObjects(form);
        benchmark::DoNotOptimize(built);
        state.PauseTiming();
        DeleteObjects(form);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    DisposeFormAndObjects(&form);
}
BENCHMARK(BM_BuildFormObjects200);

} // namespace
