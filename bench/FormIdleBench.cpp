// The running form's housekeeping over a page of 200 objects in a record form context shown in
// a window of the screen's size: one idle pass (the form timer firing every pass, the mouse
// tracked over the page, every object's idle), and one command-state refresh (the states
// computed and applied to the page's buttons, half of which carry a record action whose state
// flips between passes). Twenty rows of ten columns: variables, buttons with standard actions,
// check boxes, radio buttons, static texts and rectangles. Reports passes per second; measured,
// not asserted.
#include <benchmark/benchmark.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "DrawingBenchSupport.h"
#include "FormPageBenchSupport.h"
#include "access/ProcessTableState.h"
#include "drawing/quickdraw/StandardColors.h"
#include "forms/definitions/RuntimeRecords.h"
#include "forms/execution/FormActivation.h"
#include "forms/execution/FormCommandStates.h"
#include "forms/execution/FormObjectContexts.h"
#include "forms/execution/VFormWindow.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/FormObjectsInstallation.h"
#include "looks/core/VI_Manager.h"
#include "shell/globals/ShellState.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/system/PortHelpers.h"

namespace {

constexpr int kColumns = 10;
constexpr int kRows = 20;
constexpr int16_t kWindowWidth = 1024;
constexpr int16_t kWindowHeight = 768;

// Display kinds of the active objects, by column (-1: a static text, -2: a rectangle); the
// buttons (kind 2) carry standard actions.
constexpr int kColumnKinds[kColumns] = {0, 2, 2, 4, 3, 2, 2, -1, -2, 2};
// The actions the buttons of a row carry: the record moves and deletion, which a new record
// turns off, and the page, clipboard and edit actions.
constexpr uint8_t kRowActions[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 23, 17, 18, 19, 20, 21, 22};

void SetPascal(uint8_t* out, size_t capacity, const std::string& text) {
    const size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
    out[0] = static_cast<uint8_t>(n);
    std::memcpy(out + 1, text.data(), n);
}

class BenchIdleForm final : public saisierec {
public:
    BenchIdleForm() : VFormContext(nullptr, false), saisierec(static_cast<Handle>(nullptr)) {}
    bool BuildPage() {
        FormRecordHandle header = NewFormHeaderRecord();
        if (!header || !SetFormHeaderPageCount(header, 1)) return false;
        FormRecordHandle previous = nullptr;
        auto& entry = RecordAs<FormHeaderRecord>(header)->pages[1];
        for (int column = 0; column < kColumns; ++column)
            for (int row = 0; row < kRows; ++row) {
                const int16_t left = static_cast<int16_t>(4 + 102 * column);
                const int16_t top = static_cast<int16_t>(4 + 38 * row);
                const Rect r{top, left, static_cast<int16_t>(top + 22),
                             static_cast<int16_t>(left + 96)};
                const int kind = kColumnKinds[column];
                FormRecordHandle record = nullptr;
                const std::string title = "Item " + std::to_string(row);
                if (kind == -1) {
                    record = NewTextRecord();
                } else if (kind == -2) {
                    record = NewRectRecord();
                } else {
                    record = NewActiveObjectRecord(int32_t(title.size()));
                    if (record) {
                        ActiveObjectRecord* a = RecordAs<ActiveObjectRecord>(record);
                        a->displayKind = static_cast<uint8_t>(kind);
                        if (kind == 2)
                            a->displayOption =
                                kRowActions[(row + column) % int(sizeof kRowActions)];
                        a->fontSize = 12;
                        SetPascal(a->variableName, sizeof a->variableName,
                                  "v" + std::to_string(column) + "_" + std::to_string(row));
                        uint8_t* format = reinterpret_cast<uint8_t*>(*record) +
                                          offsetof(ActiveObjectRecord, displayFormat);
                        format[0] = static_cast<uint8_t>(title.size());
                        std::memcpy(format + 1, title.data(), title.size());
                    }
                }
                if (!record) return false;
                (*record)->bounds = r;
                AppendToPage(entry, previous, record);
                previous = record;
            }
        if (!BuildFormObjects(header)) return false;
        fFormHeader = header;
        SetCurrentPage(1);
        return GetPageObjects() != nullptr;
    }
};

// The form shown in its window as the process's top form, for the passes of `run`.
template <typename Run> void WithShownForm(benchmark::State& state, Run run) {
    StartDrawingBenchOnce();
    FillStandardColors();
    InitStandardPatterns();
    ResetShellState();
    InstallFormObjectServices();
    InstallFormObjectContexts();
    VI_Manager* savedManager = gLookManager;
    gLookManager = new VI_Manager;
    taskuser record;
    gCurrentProcessRecord = &record;
    ProcessTableStateArray* states = NewProcessTableStateArray();
    gCurrentTableStates = states;
    const Rect bounds = {40, 0, int16_t(40 + kWindowHeight), kWindowWidth};
    WindowRef window =
        NewCWindow(nullptr, &bounds, reinterpret_cast<const unsigned char*>("\x04Idle"), true, 0,
                   reinterpret_cast<WindowRef>(-1), false, 0);
    auto* context = new BenchIdleForm;
    context->window = window;
    if (window) context->SetWindow(new VFormWindow(window));
    const bool table = InitWindowTable();
    WindowRecord* entry = nullptr;
    if (window && table) FindWindowRecord(window, &entry, true);
    if (entry) entry->active = 1;
    if (!window || !context->BuildPage()) {
        state.SkipWithError("the page could not be built");
    } else {
        gBaseFormContext = context;
        SetPort(GetWindowPort(window));
        run(context);
        gBaseFormContext = nullptr;
    }
    delete context;
    if (window) DisposeWindow(window);
    gCurrentTableStates = nullptr;
    DisposePtr(reinterpret_cast<Ptr>(states));
    gCurrentProcessRecord = nullptr;
    if (table) DisposeWindowTable();
    delete gLookManager;
    gLookManager = savedManager;
    RemoveFormObjectContexts();
    RemoveFormObjectServices();
    ResetShellState();
}

void BM_IdlePassOver200Objects(benchmark::State& state) {
    WithShownForm(state, [&](BenchIdleForm* context) {
        context->timerInterval = -1;
        int64_t passes = 0;
        for (auto _ : state) {
            IdlePass(context);
            ++passes;
        }
        state.counters["passes/s"] =
            benchmark::Counter(double(passes), benchmark::Counter::kIsRate);
    });
}
BENCHMARK(BM_IdlePassOver200Objects)->Unit(benchmark::kMicrosecond);

void BM_CommandStateRefreshOver200Objects(benchmark::State& state) {
    WithShownForm(state, [&](BenchIdleForm* context) {
        context->enterable = 1;
        int64_t passes = 0;
        for (auto _ : state) {
            // A new record and a stored one by turns: the record buttons change every pass.
            context->recordNumber = (passes & 1) ? -3 : 1;
            benchmark::DoNotOptimize(RefreshCommandStates(nullptr, context));
            ++passes;
        }
        state.counters["passes/s"] =
            benchmark::Counter(double(passes), benchmark::Counter::kIsRate);
    });
}
BENCHMARK(BM_CommandStateRefreshOver200Objects)->Unit(benchmark::kMicrosecond);

} // namespace
