/*
 * Runs test lambdas as cooperative processes and resets the state they share. A starter files the
 * step in a map under the number it expects the new process to get, and the common body finds it
 * again through the number in its own record. The body calls the step turn after turn until it
 * answers false or its stop flag is set. An ending process settles its record and the live count
 * before giving up its fiber, because the tear-down runs passes until that count reaches zero.
 */
#include "ShellTestSupport.h"

#include <kzmac/Resources.h>

#include <map>

#include "access/AccessState.h"
#include "dbfiles/DatabaseFilesState.h"
#include "shell/globals/AppState.h"
#include "shell/globals/ShellState.h"
#include "storage/StorageServices.h"
#include "toolbox/core/ProcessWideState.h"

namespace kztest {

namespace {

struct Script {
    std::function<bool()> step;
    bool stop = false;
};

// Scripts by process number; a body finds its own through its record.
std::map<int16_t, Script>& Scripts() {
    static std::map<int16_t, Script> scripts;
    return scripts;
}

std::function<bool()> gPendingStep;

// The shell's state and that of the layers below it, through the process-wide table.
void ResetShellAndItsLayers() {
    RegisterStorageState();
    RegisterDatabaseFilesState();
    RegisterAccessState();
    RegisterShellState();
    ResetProcessWideStateForTest();
}

void ScriptedBody() {
    ProcessStarted();
    const int16_t number = gCurrentProcessRecord ? gCurrentProcessRecord->processNumber : 0;
    for (;;) {
        auto it = Scripts().find(number);
        if (it == Scripts().end() || it->second.stop || !it->second.step) break;
        std::function<bool()> step = it->second.step; // the map may change meanwhile
        if (!step()) break;
    }
    EndTestProcess();
}

} // namespace

void ShellTest::SetUp() {
    ResetShellAndItsLayers();
    Scripts().clear();
    // The current file at this moment counts as the application's, so a fixture must have its
    // resources open before this call.
    AppState().applicationResFileRef = CurResFile();
    InitScheduler();
}

void ShellTest::TearDown() {
    EndAllScriptedProcesses();
    Scripts().clear();
    ResetShellAndItsLayers();
}

void ProcessStarted() {
    if (gCurrentProcessRecord) gCurrentProcessRecord->startPending = 0;
}

void EndTestProcess() {
    if (taskuser* r = gCurrentProcessRecord) {
        const int16_t number = r->processNumber;
        ReleaseProcessRecordBlocks(r);
        RetireProcessRecord(number);
        // The record is looked up again after retiring, and inUse cleared, because the search for
        // a free number takes only entries that are free and not in use.
        if (TaskUserBasic* basic = GetProcessRecord(number)) basic->inUse = 0;
        --gLiveProcessCount;
    }
    EndCurrentProcess();
    std::abort();
}

void EndTestProcessInPlace() {
    if (taskuser* r = gCurrentProcessRecord) {
        ReleaseProcessRecordBlocks(r);
        r->free = 1;
        r->inUse = 0;
        gCurrentProcessRecord = nullptr;
        --gLiveProcessCount;
    }
    EndCurrentProcess();
    std::abort();
}

int16_t StartScriptedProcess(const std::string& name, std::function<bool()> step, int32_t timeSlice,
                             int32_t stackSize) {
    // The number the process will get: the first free entry, else a new one.
    int16_t number = 0;
    for (int16_t n = 1; n <= gProcessRecordCount; ++n) {
        TaskUserBasic* r = GetProcessRecord(n);
        if (!r || (r->free && !r->inUse)) {
            number = n;
            break;
        }
    }
    if (!number) number = static_cast<int16_t>(gProcessRecordCount + 1);
    // Filed before CreateProcess, since the body ends at once when it finds no script. With two
    // records, both taken, the number is 3.
    Scripts()[number] = Script{std::move(step)};
    unsigned char pname[32] = {0};
    // One length byte and at most 31 characters fill the 32-byte Pascal string.
    pname[0] = static_cast<unsigned char>(name.size() < 31 ? name.size() : 31);
    std::copy(name.begin(), name.begin() + pname[0], pname + 1);
    return CreateProcess(ScriptedBody, timeSlice, stackSize, pname, 0, kProcessKindDefault);
}

int16_t StartYieldingProcess() {
    const int16_t n = StartScriptedProcess("p", [] {
        YieldNow();
        return true;
    });
    EXPECT_GT(n, 0);
    return GetLiveProcessRecord(n)->fiberSlot;
}

int RunPassesUntil(const std::function<bool()>& done, int limit) {
    int passes = 0;
    // A null condition never ends the loop early, so exactly `limit` passes run.
    while (passes < limit && !(done && done())) {
        RunSchedulerPass(false);
        ++passes;
    }
    return passes;
}

void EndAllScriptedProcesses() {
    // The body checks the flag between steps, so a process that yields inside its step finishes
    // that step first.
    for (auto& [number, script] : Scripts())
        script.stop = true;
    AppState().shuttingDown = true;
    RunPassesUntil([] { return gLiveProcessCount <= 0; }, 50);
    AppState().shuttingDown = false;
}

ScriptedCacheProcess::ScriptedCacheProcess() {
    fNumber = StartScriptedProcess("c", [this] {
        YieldNow();
        return !fStop;
    });
    AppState().cacheProcessNumber = fNumber;
}

ScriptedCacheProcess::~ScriptedCacheProcess() {
    // The step reads fStop through `this`, so the process must end before the object's memory
    // goes.
    fStop = true;
    AppState().cacheProcessNumber = 0;
    EndAllScriptedProcesses();
}

int16_t ScriptedCacheProcess::Slot() const {
    const TaskUserBasic* record = fNumber > 0 ? GetProcessRecord(fNumber) : nullptr;
    return record ? record->fiberSlot : int16_t(-1);
}

} // namespace kztest
