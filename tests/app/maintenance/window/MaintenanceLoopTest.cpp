// The maintenance window's loop as the shell sees it: installed at start-up, it starts the
// session and returns; a compaction the command line asked for, which does not run yet, makes
// the run fail with its line instead of ending as a success.
#include <gtest/gtest.h>
#include <stdio.h>

#include "maintenance/engine/ToolsSettings.h"
#include "maintenance/window/MaintenanceLoop.h"
#include "shell/CommandLine.h"
#include "shell/RunStatus.h"
#include "shell/ShellMaintenance.h"

namespace {

class MaintenanceLoop : public ::testing::Test {
protected:
    void SetUp() override {
        ResetRunStatus();
        gCompactionRequest = CompactionRequest{};
        InstallShellMaintenance();
    }
    void TearDown() override {
        RemoveShellMaintenance();
        gCompactionRequest = CompactionRequest{};
        ResetRunStatus();
    }
};

TEST_F(MaintenanceLoop, WithoutACompactionTheLoopReturnsAndTheRunSucceeds) {
    testing::internal::CaptureStderr();
    ShellMaintenance().MaintenanceEventLoop();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(GetRunExitStatus(), kRunSucceeded);
}

TEST_F(MaintenanceLoop, ACompactionThatDidNotRunIsNoSuccess) {
    gCompactionRequest.present = 1;
    testing::internal::CaptureStderr();
    ShellMaintenance().MaintenanceEventLoop();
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

} // namespace
