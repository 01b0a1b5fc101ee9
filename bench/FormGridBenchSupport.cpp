/*
 * Builds a one-page form in memory as a grid of text, rectangle and active objects, and runs a
 * caller's function on it while its window is open. WithShownGridForm first sets up the drawing,
 * look, process and table state the form works with, then makes the window and the form, and has
 * BuildPage fill the page. The caller's function runs only if both window and page were made;
 * otherwise the benchmark is skipped with an error. Either way the same teardown follows, and it
 * clears or restores the globals that were pointed at objects made here.
 */
#include "FormGridBenchSupport.h"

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
#include "forms/objects/FormObjectsInstallation.h"
#include "looks/core/VI_Manager.h"
#include "shell/globals/ShellState.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/system/PortHelpers.h"

namespace {

// The capacity includes the length byte, so longer text is cut to capacity - 1 characters: ten
// characters into eight bytes store a length of 7 and the first seven.
void SetPascal(uint8_t* out, size_t capacity, const std::string& text) {
    const size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
    out[0] = static_cast<uint8_t>(n);
    std::memcpy(out + 1, text.data(), n);
}

} // namespace

// Returns false as soon as a record cannot be made. The form receives its header only after every
// record is linked and the form objects are built from them. columnKinds needs an entry for each
// column.
bool BenchGridForm::BuildPage(const BenchGridPage& page) {
    FormRecordHandle header = NewFormHeaderRecord();
    if (!header || !SetFormHeaderPageCount(header, 1)) return false;
    FormRecordHandle previous = nullptr;
    auto& entry = RecordAs<FormHeaderRecord>(header)->pages[1];
    // Columns are the outer loop, so the page's chain runs down one column before it starts the
    // next.
    for (int column = 0; column < page.columns; ++column)
        for (int row = 0; row < page.rows; ++row) {
            // Cells are 96 by 22 at steps of 102 and 38, which leaves gaps of 6 across and 16
            // down. Column 1, row 2 gets left 106, top 80, right 202 and bottom 102.
            const int16_t left = static_cast<int16_t>(4 + 102 * column);
            const int16_t top = static_cast<int16_t>(4 + 38 * row);
            const Rect r{top, left, static_cast<int16_t>(top + 22),
                         static_cast<int16_t>(left + 96)};
            // -1 makes a text record and -2 a rectangle; any other value makes an active object
            // and becomes its displayKind.
            const int kind = page.columnKinds[column];
            FormRecordHandle record = nullptr;
            const std::string title = "Item " + std::to_string(row);
            if (kind == -1) {
                record = NewTextRecord();
            } else if (kind == -2) {
                record = NewRectRecord();
            } else {
                // The title's length is given here because the title itself is written into the
                // record at displayFormat below; the two must stay in step.
                record = NewActiveObjectRecord(int32_t(title.size()));
                if (record) {
                    ActiveObjectRecord* a = RecordAs<ActiveObjectRecord>(record);
                    a->displayKind = static_cast<uint8_t>(kind);
                    // Actions rotate along rows and columns: with three of them, row 2 of column 2
                    // takes index 4 % 3 = 1. The count test also keeps the remainder from dividing
                    // by zero.
                    if (kind == 2 && page.buttonActionCount > 0)
                        a->displayOption =
                            page.buttonActions[(row + column) % page.buttonActionCount];
                    a->fontSize = 12;
                    // Column and row together give every active object its own variable name, such
                    // as v1_2.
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

void WithShownGridForm(benchmark::State& state, const BenchGridPage& page,
                       const unsigned char* title, int16_t width, int16_t height,
                       const std::function<void(BenchGridForm*)>& run) {
    StartDrawingBenchOnce();
    FillStandardColors();
    InitStandardPatterns();
    ResetShellState();
    InstallFormObjectServices();
    InstallFormObjectContexts();
    // The caller's look manager is set aside while a fresh one serves this run. At the end the
    // fresh one is deleted before the saved pointer goes back, as both pass through the same
    // global.
    VI_Manager* savedManager = gLookManager;
    gLookManager = new VI_Manager;
    taskuser record;
    gCurrentProcessRecord = &record;
    ProcessTableStateArray* states = NewProcessTableStateArray();
    gCurrentTableStates = states;
    const Rect bounds = {40, 0, int16_t(40 + height), width};
    // A behind value of -1 opens the window in front of all others.
    WindowRef window =
        NewCWindow(nullptr, &bounds, title, true, 0, reinterpret_cast<WindowRef>(-1), false, 0);
    auto* context = new BenchGridForm;
    context->window = window;
    if (window) context->SetWindow(new VFormWindow(window));
    // The window is the application's active one.
    const bool table = InitWindowTable();
    WindowRecord* entry = nullptr;
    if (window && table) FindWindowRecord(window, &entry, true);
    if (entry) entry->active = 1;
    if (!window || !context->BuildPage(page)) {
        state.SkipWithError("the page could not be built");
    } else {
        // Makes the window's port current, so that drawing done by the caller's function lands in
        // this window.
        SetPort(GetWindowPort(window));
        run(context);
    }
    // The form goes first, while its window, the table states and the process record still exist.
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
