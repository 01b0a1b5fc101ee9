// An idle message (kind 18) through the record form's event handler: a record form of a
// two-page form with ten text objects a page, its window the current port; every pass runs the
// gates, the port switch, the idle and the housekeeping after it. Reports idle messages per
// second; measured, not asserted.
#include <benchmark/benchmark.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>

#include "FormPageBenchSupport.h"
#include "access/AccessProcessState.h"
#include "access/ProcessTableState.h"
#include "forms/definitions/RuntimeRecords.h"
#include "forms/execution/FormWindowEvents.h"
#include "forms/execution/saisierec.h"
#include "shell/globals/ShellState.h"
#include "shell/processes/ProcessRecords.h"

namespace {

constexpr int kPages = 2;
constexpr int kObjectsPerPage = 10;

// A record form whose form is built in memory: a header, then per page a chain of text records.
class BenchRecordForm final : public saisierec {
public:
    BenchRecordForm() : VFormContext(), saisierec(nullptr, static_cast<Handle>(nullptr)) {}
    bool BuildForm() {
        FormRecordHandle header = NewFormHeaderRecord();
        if (!header || !SetFormHeaderPageCount(header, kPages)) return false;
        for (int page = 1; page <= kPages; ++page) {
            FormRecordHandle previous = nullptr;
            for (int i = 0; i < kObjectsPerPage; ++i) {
                FormRecordHandle text = NewTextRecord();
                if (!text) return false;
                (*text)->bounds = Rect{int16_t(10 + 24 * i), 10, int16_t(30 + 24 * i), 200};
                auto& entry = RecordAs<FormHeaderRecord>(header)->pages[page];
                AppendToPage(entry, previous, text);
                previous = text;
            }
        }
        if (!BuildFormObjects(header)) return false;
        fFormHeader = header;
        SetCurrentPage(1);
        return GetPageObjects() != nullptr;
    }
};

void BM_IdleMessageThroughTheFormHandler(benchmark::State& state) {
    ResetShellState();
    taskuser record;
    gCurrentProcessRecord = &record;
    ProcessTableStateArray* states = NewProcessTableStateArray();
    gCurrentTableStates = states;
    const Rect bounds = {60, 60, 360, 460};
    WindowRef window =
        NewCWindow(nullptr, &bounds, reinterpret_cast<const unsigned char*>("\x05Entry"), true, 0,
                   reinterpret_cast<WindowRef>(-1), false, 0);
    auto* context = new BenchRecordForm;
    context->window = window;
    if (!context->BuildForm()) {
        state.SkipWithError("the form could not be built");
    } else {
        for (auto _ : state) {
            EventRecord idle{};
            idle.what = FormMessage::IdleForm;
            HandleFormWindowEvent(context, &idle);
            benchmark::DoNotOptimize(idle.message);
        }
        state.SetItemsProcessed(state.iterations());
    }
    delete context;
    DisposeWindow(window);
    gCurrentTableStates = nullptr;
    DisposePtr(reinterpret_cast<Ptr>(states));
    gCurrentProcessRecord = nullptr;
    ResetShellState();
}
BENCHMARK(BM_IdleMessageThroughTheFormHandler);

} // namespace
