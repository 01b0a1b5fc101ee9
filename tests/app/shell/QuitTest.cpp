// The quit sequence on the virtual clock: the stop of the other processes with its two time
// limits, the wait for the external windows, re-entry, the order of the steps, and the close of
// a process record.
#include <gtest/gtest.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/Test.h>

#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "shell/globals/AppState.h"
#include "shell/globals/ShellDatabase.h"
#include "shell/globals/ShellServices.h"
#include "shell/lifecycle/Quit.h"
#include "shell/processes/GlobalWorkBlock.h"
#include "shell/processes/StorageScheduling.h"
#include "shell/windows/PluginWindows.h"
#include "shell/windows/ToolBarKz.h"
#include "shell/windows/WindowTable.h"
#include "storage/DataFile.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "storage/internal/records/RecordNumbers.h"

namespace {

// Runs the application's quit on the virtual clock and checks it by the ordered log in gSteps. The
// recorders take the place of the shell's database, language and plug-in services: the quit calls
// them, and they append a step or note a tick. The fixture empties the log and installs the
// recorders before a test and removes them afterwards, so a test sees its own steps alone.
// Scripted processes play the ones that obey, refuse or enter the quit again, and several tests
// set the flags in AppState by hand to start the sequence from a chosen state.
std::vector<std::string> gSteps;
// The tick at which the quit asked for the index builder process. Both stop limits are measured
// from here, so time spent in the steps before it does not count.
uint32_t gStopStartTick = 0;
// Ticks of the abort calls that came with methodAbort set; the first entry is the one held against
// the time limit.
std::vector<uint32_t> gAbortTicks;

// Logs calls instead of doing database work. The argument goes into the text, so a forced flush
// differs from a plain one and a final close from an ordinary one.
class RecordingDatabase final : public IShellDatabase {
public:
    void FlushDatabaseCache(bool forced) override {
        gSteps.push_back(forced ? "flush now" : "flush");
    }
    // Doubles as the time mark for the stop of the processes. The answer 0 is no process number,
    // since those start at 1.
    int16_t GetIndexBuilderProcess() override {
        gStopStartTick = TickCount();
        gSteps.push_back("stop");
        return 0;
    }
    void PurgeDatabaseCache(int32_t bytes) override {
        gSteps.push_back("purge " + std::to_string(bytes));
    }
    void ReleaseProcessDatabaseState(taskuser* record) override {
        gSteps.push_back("release " + std::to_string(record->processNumber));
    }
    void CloseDatabase(bool final) override { gSteps.push_back(final ? "close final" : "close"); }
    void LogOutAllUsers() override { gSteps.push_back("logout"); }
    OSErr FlushDatabaseVolumes() override {
        gSteps.push_back("volumes");
        return noErr;
    }
};

class RecordingLanguage final : public IShellLanguage {
public:
    void AbortRunningMethod(taskuser* record) override {
        // A call for a record whose methodAbort is 0 is left out, so it can't pass for the first
        // abort.
        if (record->methodAbort) gAbortTicks.push_back(TickCount());
    }
};

// Not installed by SetUp: a test that wants the plug-in messages in its log sets it itself, and
// the lists expected by the other tests hold none.
class RecordingPluginHost final : public IShellPluginHost {
public:
    void BroadcastPackMessage(int32_t message, int16_t) override {
        gSteps.push_back("plug-ins " + std::to_string(message));
    }
};

RecordingDatabase gDatabase;
RecordingLanguage gLanguage;
RecordingPluginHost gPluginHost;

class QuitTest : public kztest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        gSteps.clear();
        gAbortTicks.clear();
        gStopStartTick = 0;
        SetShellDatabase(&gDatabase);
        SetShellLanguage(&gLanguage);
    }
    void TearDown() override {
        // The recorders go before the base class cleans up, so nothing it does reaches them.
        SetShellDatabase(nullptr);
        SetShellLanguage(nullptr);
        SetShellPluginHost(nullptr);
        ShellTest::TearDown();
    }
    // A process that never looks at its abort flag; every turn takes a tick.
    int16_t Stubborn() {
        return kztest::StartScriptedProcess("stubborn", [] {
            kzplat::AdvanceTicks(1);
            YieldNow();
            return true;
        });
    }
    // A process that ends as soon as it is asked to.
    int16_t Obedient() {
        return kztest::StartScriptedProcess("obedient", [] {
            kzplat::AdvanceTicks(1);
            YieldNow();
            return !gCurrentProcessRecord->abort;
        });
    }
};

TEST_F(QuitTest, AProcessThatNeverStopsIsAbortedAfter600TicksAndMakesTheQuitFinalAfter780) {
    const int16_t n = Stubborn();
    ASSERT_GT(n, 0);
    // Read now, because once the record is closed GetLiveProcessRecord gives null and the slot
    // could no longer be found.
    const int16_t slot = GetLiveProcessRecord(n)->fiberSlot;
    AppState().restartRequested = true;
    AppState().finalQuit = false;
    QuitApplication(true);
    ASSERT_FALSE(gAbortTicks.empty());
    // The limit has to be exceeded: at 600 ticks the process is still left alone, and the abort
    // comes at 601. The second limit works the same way, 780 passing and 781 ending the wait.
    EXPECT_EQ(gAbortTicks.front() - gStopStartTick, 601u);
    // The refusal makes the quit final: the restart is dropped and the other steps are skipped.
    EXPECT_TRUE(AppState().finalQuit);
    EXPECT_FALSE(AppState().restartRequested);
    EXPECT_FALSE(AppState().quitInProgress);
    EXPECT_TRUE(AppState().quitRequested);
    EXPECT_EQ(TickCount() - gStopStartTick, 781u);
    EXPECT_EQ(gSteps, (std::vector<std::string>{"flush", "stop", "release 1", "purge 2147483646"}));
    // Stopped by force: the record closed, the fiber freed.
    EXPECT_TRUE(GetProcessRecord(n)->free);
    EXPECT_EQ(gLiveProcessCount, 0);
    EXPECT_EQ(GetProcessState(slot), kProcessStateDead);
}

TEST_F(QuitTest, ProcessesThatStopLetTheQuitRunItsStepsInOrder) {
    ASSERT_GT(Obedient(), 0);
    const int32_t indexBits = GlobalWorkBlockOffset(StorageLockArray::kIndex);
    // A byte inside the index lock bits is set as if a lock had been left behind; the quit has to
    // clear it.
    GlobalWorkBlock()[indexBits + 3] = 0xFF;
    gToolBar = new ToolBarKz;
    // The process is gone after the first round, so the final quit runs without one. The tool bar
    // has to outlive the first round, as only the final quit deletes it.
    for (bool final : {false, true}) {
        SCOPED_TRACE(final);
        gSteps.clear();
        AppState().restartRequested = !final;
        AppState().finalQuit = final;
        AppState().quitRequested = false;
        QuitApplication(true);
        // No release step is expected, unlike in the forced stop, where the quit closes the record
        // itself and logs "release 1".
        std::vector<std::string> expected = {"flush", "stop"};
        if (!final) expected.push_back("purge 2147483646");
        expected.insert(expected.end(), {"logout", final ? "close final" : "close", "volumes"});
        EXPECT_EQ(gSteps, expected);
        EXPECT_EQ(AppState().finalQuit, final);
        EXPECT_EQ(AppState().restartRequested, !final);
        EXPECT_TRUE(AppState().quitRequested);
        EXPECT_EQ(GlobalWorkBlock()[indexBits + 3], 0);
        EXPECT_EQ(gLiveProcessCount, 0);
    }
    EXPECT_EQ(gToolBar, nullptr); // deleted by the final quit
}

TEST_F(QuitTest, TheExternalWindowWaitEndsAfter600Ticks) {
    const int16_t n = Stubborn();
    ASSERT_GT(n, 0);
    WindowRef window = kzplat::NewTestWindow(Rect{100, 100, 200, 300});
    // The window is registered to the slot of a process that never services its external windows,
    // so the close request stays unanswered.
    RegisterWindow(window, GetLiveProcessRecord(n)->fiberSlot, 1, nullptr, 0);
    ASSERT_EQ(AddPluginWindowEntry(window, nullptr), 1);
    const uint32_t start = TickCount();
    ClosePluginWindowsForQuit();
    // This wait ends at 600 exactly, not one tick later as the stop of the processes does. The
    // entry stays in the table with its close still requested.
    EXPECT_EQ(TickCount() - start, 600u);
    ASSERT_EQ(CountPluginWindows(), 1);
    EXPECT_EQ(GetPluginWindowEntry(1)->state, kPluginWindowCloseRequested);
}

TEST_F(QuitTest, TheExternalWindowWaitEndsWhenItsProcessClosedItsWindows) {
    const int16_t n = kztest::StartScriptedProcess("servicing", [] {
        kzplat::AdvanceTicks(1);
        // The window is closed in its owner's turn, so the wait has to let processes run. It then
        // ends after a turn or two instead of 600 ticks.
        ServicePluginWindows();
        YieldNow();
        return true;
    });
    ASSERT_GT(n, 0);
    WindowRef window = kzplat::NewTestWindow(Rect{100, 100, 200, 300});
    RegisterWindow(window, GetLiveProcessRecord(n)->fiberSlot, 1, nullptr, 0);
    ASSERT_EQ(AddPluginWindowEntry(window, nullptr), 1);
    const uint32_t start = TickCount();
    ClosePluginWindowsForQuit();
    EXPECT_LE(TickCount() - start, 2u);
    EXPECT_EQ(CountPluginWindows(), 0);
    EXPECT_FALSE(IsValidWindowPtr(window));
    // Without external windows the wait returns at once.
    const uint32_t again = TickCount();
    ClosePluginWindowsForQuit();
    EXPECT_EQ(TickCount(), again);
}

TEST_F(QuitTest, AQuitEnteredAgainFromAProcessEndsThatProcess) {
    bool returned = false;
    AppState().quitInProgress = true; // a quit runs already
    const int16_t n = kztest::StartScriptedProcess("again", [&] {
        QuitApplication(true);
        // Reached only if the call came back. The quit closes the record and ends the fiber inside
        // the call, so the flag stays false.
        returned = true;
        return false;
    });
    ASSERT_GT(n, 0);
    kztest::RunPassesUntil([] { return gLiveProcessCount == 0; }, 10);
    AppState().quitInProgress = false;
    EXPECT_FALSE(returned);
    EXPECT_EQ(gLiveProcessCount, 0);
    EXPECT_TRUE(GetProcessRecord(n)->free);
    EXPECT_EQ(gSteps, (std::vector<std::string>{"release 1"}));
    // Outside any process the second call returns at once.
    AppState().quitInProgress = true;
    QuitApplication(true);
    // A quit that runs through clears this flag, as the first test shows. Still being set, it
    // proves that the call left before doing anything.
    EXPECT_TRUE(AppState().quitInProgress);
    AppState().quitInProgress = false;
}

TEST_F(QuitTest, AQuitWithoutProceedingForgetsTheToolBarAndIsFinal) {
    // The bar lives on the stack, so this path may only forget the pointer; deleting it, as the
    // final quit does, would free memory that was never allocated with new.
    ToolBarKz bar;
    gToolBar = &bar;
    AppState().restartRequested = true;
    QuitApplication(false);
    EXPECT_EQ(gToolBar, nullptr);
    EXPECT_TRUE(AppState().finalQuit);
    EXPECT_FALSE(AppState().restartRequested);
    EXPECT_TRUE(gSteps.empty());
}

TEST_F(QuitTest, ClosingAProcessRecordTellsThePlugInsAndRetiresTheEntry) {
    SetShellPluginHost(&gPluginHost);
    bool closed = false;
    const int16_t n = kztest::StartScriptedProcess("closing", [&] {
        // Drops whatever was logged while the process started, leaving just the steps of the
        // close.
        gSteps.clear();
        CloseProcessRecord(gCurrentProcessRecord->processNumber);
        closed = gCurrentProcessRecord == nullptr;
        // Does not return, so the line after it is there for the lambda's result type alone. The
        // record is already closed here, and the fiber still has to be ended.
        EndCurrentProcess();
        return false;
    });
    ASSERT_GT(n, 0);
    kztest::RunPassesUntil([] { return gLiveProcessCount == 0; }, 10);
    EXPECT_TRUE(closed);
    EXPECT_EQ(gSteps, (std::vector<std::string>{"plug-ins -4", "release 1"}));
    TaskUserBasic* entry = GetProcessRecord(n);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->free);
    EXPECT_FALSE(entry->inUse);
    EXPECT_EQ(GetLiveProcessRecord(n), nullptr); // a basic copy now
    // 0, a number outside the table and a closed record do nothing.
    gSteps.clear();
    CloseProcessRecord(0);
    CloseProcessRecord(n);
    CloseProcessRecord(99);
    EXPECT_TRUE(gSteps.empty());
}

// A process that ends while saving loses the record numbers it had reserved; another
// process's stay.
TEST_F(QuitTest, ClosingAProcessRecordDropsItsReservedRecordNumbers) {
    DataFileContext db;
    db.fTableList = NewTableList(2);
    // CloseProcessRecord takes just a process number, so the reservations to drop are looked for
    // in the open data file.
    SetOpenDataFile(&db);
    InstallStorageProcessServices();
    // Outside any process the number is one no process has.
    ASSERT_TRUE(ReserveNumber(db, 1, 7));
    int32_t number = 0;
    int16_t other = 0;
    // Reads back the first reservation of table 1 to learn which owner number was noted for it.
    ASSERT_TRUE(GetReservation(db, 1, 0, &number, &other));
    int16_t mine = 0;
    const int16_t n = kztest::StartScriptedProcess("saving", [&] {
        mine = gCurrentProcessRecord->processNumber;
        EXPECT_TRUE(ReserveNumber(db, 1, 3));
        EXPECT_TRUE(ReserveNumber(db, 2, 4));
        CloseProcessRecord(mine);
        EndCurrentProcess();
        return false;
    });
    ASSERT_GT(n, 0);
    kztest::RunPassesUntil([] { return gLiveProcessCount == 0; }, 10);
    EXPECT_EQ(mine, n);
    EXPECT_NE(other, n);
    // Table 1 held 7 from outside and 3 from the process, and 7 is left; table 2 held only the
    // process's 4 and is empty.
    EXPECT_EQ(CountReservations(db, 1), 1);
    EXPECT_TRUE(IsNumberReserved(db, 1, 7));
    EXPECT_FALSE(IsNumberReserved(db, 1, 3));
    EXPECT_EQ(CountReservations(db, 2), 0);
    RemoveStorageProcessServices();
    // The context is a local, so the global pointer to it must be cleared before the test returns.
    SetOpenDataFile(nullptr);
    DisposeNumberReservations(db);
    DisposeHandle(db.fTableList);
}

} // namespace
