// KzMender -compdata on a disk that fails and under kills: the fault library (SyscallFaults.cpp)
// makes the compaction's Nth write, flush, rename, unlink, mkdir, allocation, creation or open for
// writing in the database's folder fail (a full disk, an input/output error) or kills the program
// there, for every N the run reaches. Whatever the call, a run that ended 0 left its new data
// file named by the structure; any other end is exit 1 with one line naming the file whose call
// failed and the cause, nothing changed and nothing left that the next run does not remove; a
// killed run leaves nothing the next run does not remove (ToolRuns.h).
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ToolRuns.h"

namespace {

namespace fs = std::filesystem;
using kztest::FaultCounts;
using kztest::FolderState;
using kztest::ProgramResult;

struct FaultCase {
    const char* kind;
    const char* action;
    int shard; // the calls taken: those whose number is shard modulo shards
    int shards;
};

std::string NameOf(const FaultCase& c) {
    std::string name = std::string(c.kind) + "_" + c.action;
    if (c.shards > 1) name += "_" + std::to_string(c.shard);
    return name;
}

class CompactionFaults : public kztest::ToolRuns, public ::testing::WithParamInterface<FaultCase> {
protected:
    CompactionFaults() : ToolRuns("faults") {}

    // The user's file a failed call concerns, from the path the call named: a file made in the
    // compaction's private folder stands for its place beside it, a companion ("._" name, or one
    // being written under its temporary name) for its file; empty when the path does not tell
    // (a file saved under a temporary name of the file layer's).
    static std::string FileConcerned(const std::string& path, const std::string& target) {
        fs::path p(path);
        std::string name = p.filename().string();
        fs::path folder = p.parent_path();
        if (name.rfind(".kzsave-", 0) == 0) return {};
        if (name.size() > 6 && name.compare(name.size() - 6, 6, ".kztmp") == 0)
            name = name.substr(0, name.size() - 6);
        if (name.rfind("._", 0) == 0) name = name.substr(2);
        // The private folder, its owner file: the new data file's making.
        if (name.rfind(".kz-compact-", 0) == 0) return target;
        if (folder.filename().string().rfind(".kz-compact-", 0) == 0) folder = folder.parent_path();
        return (folder / name).string();
    }
};

TEST_P(CompactionFaults, EndsDoneOrNamesTheFailedFileWithNothingChanged) {
    const FaultCase c = GetParam();
    const std::string F = fBox.Path("db");
    const std::string N = F + "/N.KzD";
    ASSERT_NO_FATAL_FAILURE(MakeSample(F));
    std::string countsPath;
    const ProgramResult calibration =
        Compact(S(F), D(F), N, {}, FaultEnvironment(F, "", &countsPath));
    ASSERT_EQ(calibration.status, 0) << calibration.err;
    const FaultCounts counts = ReadFaultCounts(countsPath);
    ASSERT_TRUE(counts.read);
    const long calls = counts.calls.count(c.kind) ? counts.calls.at(c.kind) : 0;
    // The calls of the run counted in a run that is under way can differ a little from one run
    // to the next (writes of a thread of its own): a few more are tried.
    const long last = calls + 2;
    int fired = 0;
    for (long n = 1 + c.shard; n <= last; n += c.shards) {
        const std::string fault = std::string(c.kind) + ":" + std::to_string(n) + ":" + c.action;
        SCOPED_TRACE(fault + " of " + std::to_string(calls));
        ASSERT_NO_FATAL_FAILURE(MakeSample(F));
        const FolderState before = kztest::StateOf(F);
        const ProgramResult r = Compact(S(F), D(F), N, {}, FaultEnvironment(F, fault, &countsPath));
        const FaultCounts met = ReadFaultCounts(countsPath);
        const bool kill = std::string(c.action) == "kill";
        if (kill && !r.exited) {
            EXPECT_EQ(r.signal, SIGKILL);
        }
        if (!kill) {
            ASSERT_TRUE(r.exited) << r.err;
        }
        if (r.exited && !met.fired) {
            // Past the run's last call of the kind.
            EXPECT_EQ(r.status, 0) << r.err;
        }
        if (met.fired || !r.exited) ++fired;
        SCOPED_TRACE("the call on " + met.path + " met the fault; the run said: " + r.err);
        std::vector<std::string> named = {S(F), D(F), N, F + "/N.KzR"};
        const std::string concerned = met.fired ? FileConcerned(met.path, N) : std::string();
        // The new file's companion belongs to it: a line about the new file names it too. A
        // full disk stays full: the call that failed first may have been one the run could do
        // without (a write test), and a later one of another file then failed the run.
        const bool sticky = std::string(c.action) == "enospc";
        if (!concerned.empty() && !sticky) named = {concerned};
        if (concerned == F + "/N.KzR" && !sticky) named.push_back(N);
        ExpectRunOutcome(r, F, before, N, kztest::NewFilesOf(N), named,
                         std::string(c.kind) == "unlink" || kill);
        if (HasFailure()) return;
    }
    if (calls > 0) {
        EXPECT_GT(fired, 0) << "no run met its fault";
    }
}

// The kinds of call and what they meet, each in as many shards as its calls want.
struct FaultClass {
    const char* kind;
    const char* action;
    int shards;
};
const FaultClass kClasses[] = {
    {"write", "enospc", 3}, {"write", "eio", 3},    {"allocate", "enospc", 1},
    {"flush", "eio", 1},    {"rename", "eio", 1},   {"rename", "enospc", 1},
    {"unlink", "eio", 1},   {"mkdir", "enospc", 1}, {"create", "enospc", 1},
    {"create", "eio", 1},   {"open", "eio", 1},     {"any", "kill", 6},
};

std::vector<FaultCase> Cases() {
    std::vector<FaultCase> cases;
    for (const FaultClass& c : kClasses)
        for (int shard = 0; shard < c.shards; ++shard)
            cases.push_back({c.kind, c.action, shard, c.shards});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Calls, CompactionFaults, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                             return NameOf(info.param);
                         });

} // namespace
