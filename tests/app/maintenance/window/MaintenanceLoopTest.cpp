// The maintenance window's loop as the shell sees it: installed at start-up, it starts the
// session and returns; a compaction the command line asked for without an open database makes
// the run fail with its line instead of ending as a success, and a compaction's result gives
// the run's status and its one line on standard error.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include "dbfiles/DatabaseOpenState.h"
#include "maintenance/engine/DataCompaction.h"
#include "maintenance/engine/ToolsSettings.h"
#include "maintenance/window/MaintenanceLoop.h"
#include "shell/globals/ShellDatabase.h"
#include "shell/globals/ShellMaintenance.h"
#include "shell/lifecycle/CommandLine.h"
#include "shell/lifecycle/RunStatus.h"
#include "storage/records/RecordImages.h"

namespace {

class MaintenanceLoop : public ::testing::Test {
protected:
    void SetUp() override {
        // The failure lines' texts are the application's.
        ::setenv("KZ_APP_RSRC", KZ_APP_RESOURCES, 1);
        ResetRunStatus();
        InstallShellMaintenance();
    }
    void TearDown() override {
        RemoveShellMaintenance();
        ResetRunStatus();
        ::unsetenv("KZ_APP_RSRC");
    }
};

TEST_F(MaintenanceLoop, WithoutACompactionTheLoopReturnsAndTheRunSucceeds) {
    testing::internal::CaptureStderr();
    ShellMaintenance().MaintenanceEventLoop(DatabaseRequest{});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(GetRunExitStatus(), kRunSucceeded);
}

TEST_F(MaintenanceLoop, ACompactionThatDidNotRunIsNoSuccess) {
    DatabaseRequest request;
    request.compaction = true;
    testing::internal::CaptureStderr();
    ShellMaintenance().MaintenanceEventLoop(request);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "The compaction did not run (error -1)\n");
    EXPECT_EQ(GetRunExitStatus(), kRunFailed);
}

TEST_F(MaintenanceLoop, TheShellReadsTheMaintenanceSettingsThroughIt) {
    gToolsSettings.checkStructureAtOpen = 0;
    ShellMaintenance().LoadToolsSettings();
    EXPECT_EQ(gToolsSettings.checkStructureAtOpen, 1);
    RemoveShellMaintenance();
    gToolsSettings.checkStructureAtOpen = 0;
    ShellMaintenance().LoadToolsSettings(); // the shell's default keeps the settings
    EXPECT_EQ(gToolsSettings.checkStructureAtOpen, 0);
}

// Each result of the command line's compaction: 0 leaves the run a success and says nothing;
// every other gives status 1 and one line naming the file concerned, the cause in words and
// the code.
TEST_F(MaintenanceLoop, ACompactionsResultIsTheRunsStatus) {
    struct Case {
        OSErr err;
        bool damagedMode;
        const char* line;
        bool openFailure = false;
    };
    const Case cases[] = {
        {noErr, false, ""},
        {-128, false, "The compaction was stopped (error -128)\n"},
        {-48, false,
         "The compaction refused the new data file: it names a file of the database (error -48)\n"},
        {-50, true,
         "The compaction refused the data file: it is open in damaged mode (error -50)\n"},
        {-34, false, "Cannot write the new data file \"N.KzD\": the disk is full (error -34)\n"},
        {-36, false, "Cannot compact the data file \"D.KzD\": an input/output error (error -36)\n"},
        {-5000, false,
         "Cannot make the new data file \"N.KzD\": permission denied (error -5000)\n"},
        {-44, false,
         "Cannot make the new data file \"N.KzD\": the volume is read-only (error -44)\n"},
        {-50, true,
         "Cannot open the data file \"D.KzD\": the file is damaged: its index table is not valid "
         "(error -193)\n",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ResetRunStatus();
        CompactionRequest request;
        request.dataPath = "D.KzD";
        request.newDataPath = "N.KzD";
        DatabaseOpenState database;
        InitDatabaseOpenState(database);
        database.fDataFileUnusable = c.damagedMode;
        if (c.openFailure) {
            database.fFailure.fAction = FileAction::kOpenData;
            database.fFailure.fPath = "D.KzD";
            database.fFailure.fPart = FilePart::kIndexTable;
            database.fFailure.fCode = -193;
        }
        testing::internal::CaptureStderr();
        ReportCompactionResult(database, request, CompactionResult{c.err, {}});
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
        EXPECT_EQ(GetRunExitStatus(), c.err == noErr ? kRunSucceeded : kRunFailed);
        DisposeDatabaseOpenState(database);
    }
}

} // namespace
