// What the shell's tests share: a fixture that starts every test with a fresh scheduler, and
// the steps a test process body takes at its start and its end.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shell/globals/ShellState.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/processes/Scheduler.h"

namespace kztest {

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// The process body's start-up is done: its creator may go on.
void ProcessStarted();
// Ends the running process as a process body does: frees what its record holds, retires the
// record and ends the fiber. Never returns inside a process.
[[noreturn]] void EndTestProcess();
// The same without retiring the record (which needs memory): the record stays, free and not in
// use, as a retired one is.
[[noreturn]] void EndTestProcessInPlace();

// A process whose body runs `step` on every turn (from the first) until it answers false, then
// ends. Answers the process number (0 on failure).
int16_t StartScriptedProcess(const std::string& name, std::function<bool()> step,
                             int32_t timeSlice = 1, int32_t stackSize = 0x10000);
// A live process that only yields, on every turn; answers its scheduler slot.
int16_t StartYieldingProcess();
// Runs passes without the event phase until `done` or `limit` passes.
int RunPassesUntil(const std::function<bool()>& done, int limit = 1000);
// Every process still alive ends (each gets an ending turn).
void EndAllScriptedProcesses();

// A stand-in cache process: a scripted process that yields on every turn, known as the cache
// process (AppState().cacheProcessNumber) while the object lives; the scripted processes end with
// it.
class ScriptedCacheProcess {
public:
    ScriptedCacheProcess();
    ~ScriptedCacheProcess();
    ScriptedCacheProcess(const ScriptedCacheProcess&) = delete;
    ScriptedCacheProcess& operator=(const ScriptedCacheProcess&) = delete;
    int16_t Number() const { return fNumber; }
    // Its scheduler slot (the fiber slot of its record).
    int16_t Slot() const;

private:
    bool fStop = false;
    int16_t fNumber = 0;
};

} // namespace kztest
