// A page of 200 form objects drawn through a record form context in a window of the screen's
// size, in the theme look: every record has its runtime object (the controls made and attached
// as the page is shown), and each pass draws the whole page into the window's port. Twenty
// columns of ten: enterable and plain variables, push buttons, check boxes, radio buttons,
// thermometers, pop-ups, static texts, rectangles and the theme's default button (the objects as
// a loaded form has them before its opening attaches them: drawn from their values). Reports
// objects drawn per second; measured, not asserted.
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

// Display kinds of the active objects, by column (-1: a static text, -2: a rectangle).
constexpr int kColumnKinds[kColumns] = {0, 1, 2, 4, 3, 12, 26, -1, -2, 28};

void SetPascal(uint8_t* out, size_t capacity, const std::string& text) {
    const size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
    out[0] = static_cast<uint8_t>(n);
    std::memcpy(out + 1, text.data(), n);
}

class BenchPageForm final : public saisierec {
public:
    BenchPageForm() : VFormContext(nullptr, false), saisierec(static_cast<Handle>(nullptr)) {}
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

void BM_FormPageThroughItsContext(benchmark::State& state) {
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
        NewCWindow(nullptr, &bounds, reinterpret_cast<const unsigned char*>("\x04Page"), true, 0,
                   reinterpret_cast<WindowRef>(-1), false, 0);
    auto* context = new BenchPageForm;
    context->window = window;
    if (window) context->SetWindow(new VFormWindow(window));
    // The window is the application's active one.
    const bool table = InitWindowTable();
    WindowRecord* entry = nullptr;
    if (window && table) FindWindowRecord(window, &entry, true);
    if (entry) entry->active = 1;
    if (!window || !context->BuildPage()) {
        state.SkipWithError("the page could not be built");
    } else {
        SetPort(GetWindowPort(window));
        const Rect all{0, 0, kWindowHeight, kWindowWidth};
        int64_t drawn = 0;
        for (auto _ : state) {
            EraseRect(&all);
            context->Draw(nullptr);
            drawn += kColumns * kRows;
        }
        state.counters["objects/s"] =
            benchmark::Counter(double(drawn), benchmark::Counter::kIsRate);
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
BENCHMARK(BM_FormPageThroughItsContext)->Unit(benchmark::kMillisecond);

} // namespace
