// The command line: the usage texts byte for byte, the compaction request, the options, the
// set-uid installation and the identity the run takes, through the identity seam's model.
#include <gtest/gtest.h>
#include <kzmac/Files.h>
#include <kzmac/Test.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "TempFolder.h"
#include "shell/lifecycle/CommandLine.h"
#include "shell/lifecycle/RunStatus.h"
#include "toolbox/core/ProcessWideState.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

const char kUsage[] =
    "-- Kazenia --\n"
    "usage: KzMender [-h] [-u username] [-g groupname] [-d data_path] structure_path [-s]\n"
    "if username is specified, it will be used to setuid after initialization\n"
    "if groupname is specified, it will be used to setgid after initialization\n"
    "prefered way to quit from the command line: kill -s INT process_id\n"
    "if -s parameter is specified, Kz Server will start as service\n";
const char kCompactionLine[] = "Use KzMender -compdata StructurePath DataPath NewDataPath ...\n";

class CommandLineTest : public kztest::ShellTest {
protected:
    // The request of that command line, read as start-up reads it.
    const RunRequest& Keep(std::vector<std::string> args) {
        fArgs = std::move(args);
        fArgv.clear();
        for (std::string& a : fArgs)
            fArgv.push_back(a.data());
        fArgv.push_back(nullptr);
        fRequest = ParseCommandLine(static_cast<int>(fArgs.size()), fArgv.data());
        return fRequest;
    }
    std::vector<std::string> fArgs;
    std::vector<char*> fArgv;
    RunRequest fRequest;
};

// A set-uid root program run by alice (1000), who knows bob; and root itself.
kzplat::FakeIdentity SetUidProgramRunByAlice() {
    kzplat::FakeIdentity ids;
    ids.realUid = 1000;
    ids.effectiveUid = 0;
    ids.savedUid = 0;
    ids.realGid = ids.effectiveGid = ids.savedGid = 1000;
    ids.groups = {1000, 4};
    ids.users = {{"alice", 1000, 1000, {1000, 20}}, {"bob", 1001, 1001, {1001, 30}}};
    ids.groupNames = {{"staff", 50}, {"wheel", 0}};
    return ids;
}

kzplat::FakeIdentity Root() {
    kzplat::FakeIdentity ids = SetUidProgramRunByAlice();
    ids.realUid = 0;
    ids.realGid = ids.effectiveGid = ids.savedGid = 0;
    ids.groups = {0};
    return ids;
}

std::string Calls() {
    std::string out;
    for (const auto& c : kzplat::IdentityCalls()) {
        if (!out.empty()) out += ' ';
        out += c.name;
        if (c.name == "initgroups") out += "(" + c.text + "," + std::to_string(c.args[0]) + ")";
        if (c.name == "setuid" || c.name == "setgid") out += "(" + std::to_string(c.args[0]) + ")";
        if (c.name == "setgroups") out += "(" + std::to_string(c.args.size()) + ")";
        if (c.result != 0) out += "!";
    }
    return out;
}

TEST_F(CommandLineTest, UsageIsPrintedByteForByteWithTheProgramsLastPathComponent) {
    const std::vector<std::vector<std::string>> lines = {
        {"/opt/kz/KzMender.app/Contents/MacOS/KzMender", "-h"},
        {"KzMender", "-h"},
        {"./bin/KzMender", "-compdata", "-h"}, // every argument is looked at
        {"KzMender", "S", "-s", "-h", "-u"},
    };
    for (const auto& args : lines) {
        Keep(args);
        CaptureStdout();
        EXPECT_TRUE(HandleStartOptions(fRequest));
        EXPECT_EQ(GetCapturedStdout(), kUsage) << args[0];
    }
    Keep({"/x/other", "-h"});
    CaptureStdout();
    EXPECT_TRUE(HandleStartOptions(fRequest));
    std::string expected = kUsage;
    expected.replace(expected.find("KzMender"), 8, "other");
    EXPECT_EQ(GetCapturedStdout(), expected);
    EXPECT_EQ(GetRunExitStatus(), kRunSucceeded);
}

TEST_F(CommandLineTest, WithoutAStartOptionTheRunGoesOn) {
    Keep({"KzMender", "S", "-s", "-d", "D"});
    CaptureStdout();
    EXPECT_FALSE(HandleStartOptions(fRequest));
    EXPECT_EQ(GetCapturedStdout(), "");
}

struct CompactionCase {
    std::vector<std::string> args;
    int16_t answer;
    uint8_t present;
    int32_t segments;
    const char* out;
    const char* err;
    int status;
};

TEST_F(CommandLineTest, CompactionRequestsAnswer253Or0Or255) {
    const CompactionCase cases[] = {
        {{"KzMender"}, 255, 0, 0, "", "", kRunSucceeded},
        {{"KzMender", "S"}, 255, 0, 0, "", "", kRunSucceeded},
        {{"KzMender", "S", "-compdata", "a", "b", "c"}, 255, 0, 0, "", "", kRunSucceeded},
        {{"KzMender", "-h"}, 253, 0, 0, kCompactionLine, "", kRunSucceeded},
        {{"KzMender", "-H"}, 253, 0, 0, kCompactionLine, "", kRunSucceeded},
        {{"KzMender", "-compdata", "-h"}, 253, 0, 0, "", kCompactionLine, kRunUsageError},
        {{"KzMender", "-compdata"}, 253, 0, 0, "", kCompactionLine, kRunUsageError},
        {{"KzMender", "-compdata", "S", "D"}, 253, 0, 0, "", kCompactionLine, kRunUsageError},
        {{"KzMender", "-compdata", "S", "D", "N"}, 0, 1, 0, "", "", kRunSucceeded},
        {{"KzMender", "-compdata", "S", "D", "N", "s1", "s2"}, 0, 1, 2, "", "", kRunSucceeded},
    };
    for (const CompactionCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        ResetRunStatus();
        const RunRequest& run = Keep(c.args);
        CaptureStdout();
        CaptureStderr();
        EXPECT_EQ(HandleCompactionCommandLine(run), c.answer);
        EXPECT_EQ(GetCapturedStderr(), c.err);
        EXPECT_EQ(GetCapturedStdout(), c.out);
        const CompactionRequest& request = run.compaction;
        EXPECT_EQ(run.mode == RunMode::kCompaction ? 1 : 0, c.present);
        EXPECT_EQ(int32_t(request.segmentPaths.size()), c.segments);
        EXPECT_EQ(GetRunExitStatus(), c.status);
        if (c.present) {
            EXPECT_EQ(request.structurePath, "S");
            EXPECT_EQ(request.dataPath, "D");
            EXPECT_EQ(request.newDataPath, "N");
        }
    }
}

TEST_F(CommandLineTest, SeventySegmentPathsKeepTheFirstSixtyFour) {
    std::vector<std::string> args = {"KzMender", "-compdata", "S", "D", "N"};
    for (int i = 1; i <= 70; ++i)
        args.push_back("seg" + std::to_string(i));
    const RunRequest& run = Keep(args);
    ASSERT_EQ(HandleCompactionCommandLine(run), 0);
    const CompactionRequest& request = run.compaction;
    EXPECT_EQ(int32_t(request.segmentPaths.size()), 64);
    EXPECT_EQ(request.segmentPaths[0], "seg1");
    EXPECT_EQ(request.segmentPaths[63], "seg64");
}

TEST_F(CommandLineTest, OptionsAreReadAsTheTableSays) {
    kzplat::UseFakeIdentity(SetUidProgramRunByAlice());
    struct Case {
        std::vector<std::string> args;
        const char* structure;
        const char* data;
        int32_t uid, gid;
        uint8_t su, help;
    };
    const Case cases[] = {
        {{"K", "-u", "bob", "-g", "staff", "-d", "D", "S", "-s"}, "S", "D", 1001, 50, 0, 0},
        {{"K", "-s", "-x", "S", "T"}, "S", nullptr, -1, -1, 0, 0},              // others ignored
        {{"K", "-u", "nobody", "-g", "none", "S"}, "S", nullptr, -1, -1, 0, 0}, // unknown
        {{"K", "-g", "wheel", "S"}, "S", nullptr, -1, -1, 0, 0},                // group 0 refused
        {{"K", "-u", "bob", "-u", "alice"}, "alice", nullptr, 1001, -1, 0, 0},  // repeated -u
        {{"K", "S", "-u"}, "S", nullptr, -1, -1, 0, 0},                         // no value
        {{"K", "-su", "-h", "-d"}, nullptr, nullptr, -1, -1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const RunRequest& o = Keep(c.args);
        EXPECT_EQ(o.programPath, "K");
        EXPECT_EQ(o.structurePath.has_value(), c.structure != nullptr);
        if (c.structure && o.structurePath) {
            EXPECT_EQ(*o.structurePath, c.structure);
        }
        EXPECT_EQ(o.dataPath.has_value(), c.data != nullptr);
        EXPECT_EQ(o.userId, c.uid);
        EXPECT_EQ(o.groupId, c.gid);
        EXPECT_EQ(o.installSetuid, c.su);
        EXPECT_EQ(o.showUsage, c.help);
    }
}

// Start-up keeps the request for the first process: it stays through the start of the shell's
// state, and the state table's reset takes it away.
TEST_F(CommandLineTest, TheKeptRequestLivesInTheShellsState) {
    KeepRunRequest(Keep({"KzMender", "-compdata", "S", "D", "N", "s1"}));
    const CommandLineStartState kept = SaveCommandLineStartState();
    ResetShellState();
    EXPECT_EQ(KeptRunRequest().mode, RunMode::kOpen);
    RestoreCommandLineStartState(kept);
    EXPECT_EQ(KeptRunRequest().mode, RunMode::kCompaction);
    EXPECT_EQ(KeptRunRequest().compaction.newDataPath, "N");
    EXPECT_EQ(KeptRunRequest().compaction.segmentPaths, std::vector<std::string>{"s1"});
    ResetProcessWideStateForTest();
    EXPECT_EQ(KeptRunRequest().mode, RunMode::kOpen);
    EXPECT_TRUE(KeptRunRequest().compaction.segmentPaths.empty());
}

// The set-uid installation acts only for a real root, and only on the running program.
TEST_F(CommandLineTest, SetuidInstallationChangesNoFileForAnotherRealUser) {
    kztest::TempFolder folder;
    const std::string victim = folder.Path("victim");
    std::ofstream(victim) << "data";
    ::chmod(victim.c_str(), 0644);
    kzplat::UseFakeIdentity(SetUidProgramRunByAlice());
    Keep({victim, "-su"});
    EXPECT_FALSE(HandleStartOptions(fRequest));
    EXPECT_TRUE(kzplat::IdentityCalls().empty());
    struct stat st;
    ASSERT_EQ(::stat(victim.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(CommandLineTest, SetuidInstallationWorksOnTheRunningProgramThroughItsDescriptor) {
    kztest::TempFolder folder;
    const std::string victim = folder.Path("victim");
    std::ofstream(victim) << "data";
    ::chmod(victim.c_str(), 0644);
    kzplat::UseFakeIdentity(Root());
    Keep({victim, "-su"});
    EXPECT_TRUE(HandleStartOptions(fRequest));
    char exe[PATH_MAX] = {0};
    ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    struct stat program;
    ASSERT_EQ(::stat(exe, &program), 0);
    const auto& calls = kzplat::IdentityCalls();
    ASSERT_FALSE(calls.empty());
    const auto& chmodCall = calls.back();
    EXPECT_EQ(chmodCall.name, "fchmod");
    EXPECT_EQ(chmodCall.text, exe);
    EXPECT_EQ(chmodCall.args[1], int64_t(((program.st_mode & 07777) & ~mode_t(022)) | 04111));
    if (program.st_uid != 0) {
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].name, "fchown");
        EXPECT_EQ(calls[0].args[1], 0);
        EXPECT_EQ(calls[0].args[2], int64_t(program.st_gid));
    }
    for (const auto& c : calls)
        EXPECT_NE(c.text, victim);
    struct stat st;
    ASSERT_EQ(::stat(victim.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(CommandLineTest, AnotherRealUserKeepsItsOwnIdentityWhateverMinusUAndMinusGSay) {
    kzplat::UseFakeIdentity(SetUidProgramRunByAlice());
    Keep({"KzMender", "-u", "bob", "-g", "staff", "S"});
    EXPECT_EQ(DropPrivileges(fRequest), kRunSucceeded);
    EXPECT_EQ(Calls(), "setrlimit initgroups(alice,1000) setgid(1000) setuid(1000)");
    const auto& now = kzplat::FakeIdentityNow();
    EXPECT_EQ(now.realUid, 1000u);
    EXPECT_EQ(now.effectiveUid, 1000u);
    EXPECT_EQ(now.savedUid, 1000u);
    EXPECT_EQ(now.effectiveGid, 1000u);
    EXPECT_EQ(now.groups, (std::vector<uint32_t>{1000, 20}));
    EXPECT_EQ(now.openFilesSoft, kOpenFileLimit);
    EXPECT_EQ(now.openFilesHard, kOpenFileLimit);
    // Once at start-up: the structure open's call finds nothing to do.
    EXPECT_EQ(DropPrivileges(fRequest), kRunSucceeded);
    EXPECT_EQ(kzplat::IdentityCalls().size(), 4u);
}

TEST_F(CommandLineTest, TheIdentityIsDroppedBeforeTheFirstFileIsOpened) {
    kztest::TempFolder folder;
    std::ofstream(folder.Path("S")) << "structure";
    kzplat::UseFakeIdentity(SetUidProgramRunByAlice());
    Keep({"KzMender", folder.Path("S")});
    ASSERT_EQ(DropPrivileges(fRequest), kRunSucceeded);
    FSRef ref;
    ASSERT_EQ(
        FSPathMakeRef(reinterpret_cast<const uint8_t*>(folder.Path("S").c_str()), &ref, nullptr),
        noErr);
    FSIORefNum fork = 0;
    ASSERT_EQ(FSOpenFork(&ref, 0, nullptr, fsRdPerm, &fork), noErr);
    FSCloseFork(fork);
    EXPECT_EQ(Calls(), "setrlimit initgroups(alice,1000) setgid(1000) setuid(1000) open");
}

struct DropCase {
    const char* name;
    kzplat::FakeIdentity ids;
    std::vector<std::string> args;
    int answer;
    const char* calls;
    const char* err;
    uint32_t uid, gid;
};

TEST_F(CommandLineTest, TheDropOfARealRootAndItsFailures) {
    kzplat::FakeIdentity failingUid = SetUidProgramRunByAlice();
    failingUid.failing = "setuid";
    kzplat::FakeIdentity failingGid = SetUidProgramRunByAlice();
    failingGid.failing = "setgid";
    kzplat::FakeIdentity partial = SetUidProgramRunByAlice();
    partial.changesEffectiveOnly = true;
    const DropCase cases[] = {
        {"root takes -u with its primary group",
         Root(),
         {"K", "-u", "bob", "S"},
         kRunSucceeded,
         "setrlimit initgroups(bob,1001) setgid(1001) setuid(1001)",
         "",
         1001,
         1001},
        {"root takes -u and -g",
         Root(),
         {"K", "-u", "bob", "-g", "staff"},
         kRunSucceeded,
         "setrlimit initgroups(bob,50) setgid(50) setuid(1001)",
         "",
         1001,
         50},
        {"root alone stays root",
         Root(),
         {"K", "S"},
         kRunSucceeded,
         "setrlimit setgid(0) setuid(0)",
         "",
         0,
         0},
        {"root with an unknown -u",
         Root(),
         {"K", "-u", "nobody", "S"},
         kRunFailed,
         "setrlimit",
         "Unknown user \"nobody\" (error -1)\n",
         0,
         0},
        {"root with an unknown -g",
         Root(),
         {"K", "-u", "bob", "-g", "none"},
         kRunFailed,
         "setrlimit",
         "Unknown group \"none\" (error -1)\n",
         0,
         0},
        {"a failing setuid",
         failingUid,
         {"K", "S"},
         kRunFailed,
         "setrlimit initgroups(alice,1000) setgid(1000) setuid(1000)!",
         "Could not setuid !\n",
         0,
         1000},
        {"a failing setgid",
         failingGid,
         {"K", "S"},
         kRunFailed,
         "setrlimit initgroups(alice,1000) setgid(1000)!",
         "Could not setgid !\n",
         0,
         1000},
        {"a drop that could be undone",
         partial,
         {"K", "S"},
         kRunFailed,
         "setrlimit initgroups(alice,1000) setgid(1000) setuid(1000)",
         "Could not setuid !\n",
         1000,
         1000},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetShellState();
        InitScheduler();
        kzplat::UseFakeIdentity(c.ids);
        Keep(c.args);
        CaptureStderr();
        EXPECT_EQ(DropPrivileges(fRequest), c.answer);
        EXPECT_EQ(GetCapturedStderr(), c.err);
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_EQ(GetRunExitStatus(), c.answer);
        EXPECT_EQ(kzplat::FakeIdentityNow().effectiveUid, c.uid);
        EXPECT_EQ(kzplat::FakeIdentityNow().effectiveGid, c.gid);
    }
}

} // namespace
