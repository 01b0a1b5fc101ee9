// Message output's cost: 10,000 lines written into an output window one message each, the
// window scrolling by a line for every line once it is full (a 400 × 300 window holds 20).
#include <benchmark/benchmark.h>
#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/Test.h>

#include <string>

#include "commands/MessageOutput.h"
#include "commands/MessageOutputServices.h"
#include "commands/TextCells.h"
#include "forms/execution/ProcessWindowServices.h"
#include "shell/globals/AppState.h"
#include "shell/globals/ShellState.h"
#include "shell/processes/ProcessTable.h"
#include "shell/processes/Scheduler.h"
#include "shell/windows/AppWindows.h"
#include "toolbox/core/ValueCell.h"

namespace {

// Messages written in one iteration. A window that shows 20 lines fills after the first 20, so
// nearly all of them pay for a scroll.
constexpr int kLines = 10000;

void BM_MessageLinesScrolling(benchmark::State& state) {
    // The library may call this function several times with growing iteration counts, so each call
    // builds the shell state anew and takes it down at its end.
    kzplat::ResetForTest();
    kzplat::SetBoxGlyphs(true);
    ResetShellState();
    AppState().applicationResFileRef = CurResFile();
    InitScheduler();
    InitWindowKindRegistry();
    InstallProcessWindowServices();
    taskuser* process = new taskuser;
    gCurrentProcessRecord = process;
    ProcessWindowRequest request;
    // Sides run top, left, bottom, right: 360 - 60 gives the height of 300, 440 - 40 the width of
    // 400.
    request.rect = Rect{60, 40, 360, 440};
    request.type = 8;
    if (!OpenProcessWindow(request)) {
        state.SkipWithError("no window");
        return;
    }
    const std::string line = "Record 1234 of 10000 checked\r";
    ValueCell text{};
    StoreNewText(text, reinterpret_cast<const uint8_t*>(line.data()), int32_t(line.size()));
    ValueCell result{};
    void* parameters[1] = {&text};
    CommandCall call{88, &result, 0, 0, 0, nullptr, parameters, 1};
    // The window stays open between iterations, so only the first one starts from an empty window.
    for (auto _ : state)
        for (int i = 0; i < kLines; ++i)
            WriteMessageCommand(&call);
    state.SetItemsProcessed(state.iterations() * kLines);
    DisposeHandle(text.uValue.fText.fHandle);
    process->formStackLockLevel = 0;
    MessageOutputServices().CloseProcessWindowsTo(1);
    RemoveProcessWindowServices();
    // Cleared before the delete so that the global never points at a freed record.
    gCurrentProcessRecord = nullptr;
    delete process;
    DisposeScheduler();
    kzplat::SetBoxGlyphs(false);
}
BENCHMARK(BM_MessageLinesScrolling)->Unit(benchmark::kMillisecond);

} // namespace
