// One Tab move through the entry order of a record form: a page of ten active objects built in
// memory, each of which takes the focus; every pass leaves the focused object and focuses the
// next (the last wraps to the first). Reports moves per second; measured, not asserted.
#include <benchmark/benchmark.h>

#include "FormPageBenchSupport.h"
#include "forms/definitions/RuntimeRecords.h"
#include "forms/execution/FormFocus.h"
#include "forms/execution/FormObjectContexts.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/VFormObject.h"
#include "shell/globals/ShellState.h"
#include "shell/processes/ProcessRecords.h"
#include "toolbox/core/Ref32.h"

namespace {

constexpr int kObjects = 10;

class BenchFocusForm final : public saisierec {
public:
    BenchFocusForm() : VFormContext(), saisierec(nullptr, static_cast<Handle>(nullptr)) {}
    bool BuildPage() {
        FormRecordHandle header = NewFormHeaderRecord();
        if (!header || !SetFormHeaderPageCount(header, 1)) return false;
        auto& entry = RecordAs<FormHeaderRecord>(header)->pages[1];
        FormRecordHandle previous = nullptr;
        for (int i = 0; i < kObjects; ++i) {
            FormRecordHandle r = NewActiveObjectRecord();
            if (!r) return false;
            (*r)->bounds = Rect{int16_t(10 + 24 * i), 10, int16_t(30 + 24 * i), 200};
            (*r)->runtimeObject = ToRef32(new VFormObject(this, r, 1));
            AppendToPage(entry, previous, r);
            previous = r;
        }
        fFormHeader = header;
        SetCurrentPage(1);
        return GetPageObjects() != nullptr;
    }
};

void BM_TabMoveInEntryOrder(benchmark::State& state) {
    ResetShellState();
    taskuser record;
    gCurrentProcessRecord = &record;
    InstallFormObjectContexts();
    auto* context = new BenchFocusForm;
    if (!context->BuildPage()) {
        state.SkipWithError("the page could not be built");
    } else {
        for (auto _ : state)
            benchmark::DoNotOptimize(MoveFocusInEntryOrder(context, true));
        state.SetItemsProcessed(state.iterations());
    }
    context->focusObject = nullptr;
    delete context;
    RemoveFormObjectContexts();
    gCurrentProcessRecord = nullptr;
    ResetShellState();
}
BENCHMARK(BM_TabMoveInEntryOrder);

} // namespace
