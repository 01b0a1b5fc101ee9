// Runs of the command-line tools on copies of the sample database, as a user makes them: kzsample
// makes the sample, kzcheck checks it, KzMender -compdata compacts its data file D into N. Each
// test has a world of its own (ProgramRun.h); the sample is made once per test and copied for
// every run, so that a table can make hundreds of runs.
//
// What a run must leave, whatever happens to it (ExpectRunOutcome):
//   - exit 0 only when N (with its companion and segments) is in place and the structure S names
//     it: kzcheck finds the data file sound with D out of the way;
//   - any other end is exit 1, with one line on standard error naming the file and the cause,
//     the structure still naming D, N absent;
//   - every byte of the database's files as it was (S's changed only by a run that ended 0);
//   - nothing left behind that the next run of either tool does not remove.
//
// A run can be given the system-call faults of SyscallFaults.cpp (a library preloaded into the
// program): a failing disk or a kill at its Nth write, flush, rename, unlink, mkdir, creation of
// a file, open for writing or any of these, counted in the database's folder only.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Bytes.h"
#include "ProgramRun.h"

namespace kztest {

// An item of a folder: its bytes (a file), the link it holds (a symbolic link), its mode and
// owner.
struct ItemState {
    Bytes bytes;
    std::string link;
    mode_t mode = 0;
    uid_t owner = 0;
    bool operator==(const ItemState&) const = default;
};
// Every item below a folder, hidden ones and companions included, by path relative to it.
using FolderState = std::map<std::string, ItemState>;
FolderState StateOf(const std::string& folder);

// The last line of a text, without its newline.
std::string LastLine(const std::string& text);
// The lines of a text.
std::vector<std::string> LinesOf(const std::string& text);
std::string Replaced(std::string text, const std::string& from, const std::string& to);

// What the fault library counted in a run, and where its fault fired.
struct FaultCounts {
    std::map<std::string, long> calls; // by kind
    bool fired = false;
    std::string path; // the file or folder of the call the fault met
    bool read = false;
};

class ToolRuns : public ::testing::Test {
protected:
    explicit ToolRuns(const char* prefix = "toolruns") : fBox(prefix) {}

    ProgramResult Run(const std::string& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& env = {}, double timeLimit = 0);
    // The sample (of the other byte order when asked) in folder, made once per test and then
    // copied.
    void MakeSample(const std::string& folder, bool otherOrder = false);

    // The sample's files in the folder.
    static std::string S(const std::string& folder) { return folder + "/Sample.KzB"; }
    static std::string D(const std::string& folder) { return folder + "/Sample.KzD"; }
    static std::string Segment(const std::string& folder) { return folder + "/Sample.KzS"; }

    ProgramResult Check(const std::string& structure, const std::vector<std::string>& env = {});
    ProgramResult Compact(const std::string& structure, const std::string& data,
                          const std::string& target, const std::vector<std::string>& segments = {},
                          const std::vector<std::string>& env = {});

    // The environment that preloads the fault library, counting in folder: fault is
    // "kind:n:what" (empty: none); the counts go to the file returned in *counts.
    std::vector<std::string> FaultEnvironment(const std::string& folder, const std::string& fault,
                                              std::string* counts);
    static FaultCounts ReadFaultCounts(const std::string& path);

    // kzcheck opens the structure's data file and finds it sound while D is out of the way:
    // the structure names another data file, and that one is sound.
    bool StructureNamesAnotherSoundFile(const std::string& structure, const std::string& data);

    // What a run of the compaction (status r) must have left in folder, whose state before the
    // run was before; N and newFiles are what the compaction makes. A run that did not end 0
    // leaves the folder as it was once the next run of kzcheck removed what a killed or failed
    // run may leave; named: the files one of which its last line must name. A run that ended 0
    // leaves nothing behind, or (leftovers) nothing that the next run does not remove (a file
    // it could not remove at its end).
    void ExpectRunOutcome(const ProgramResult& r, const std::string& folder,
                          const FolderState& before, const std::string& target,
                          const std::vector<std::string>& newFiles,
                          const std::vector<std::string>& named, bool leftovers = false);
    // The folder holds exactly the items it held before (as they were), those of expected
    // aside, which must be there.
    void ExpectSameItems(const std::string& folder, const FolderState& before,
                         const std::vector<std::string>& expected = {},
                         const std::vector<std::string>& changed = {});

    ProgramSandbox fBox;

private:
    std::string fMasters[2];
};

// The files a compaction into target makes: target, its companion (extension "KzR") and their
// "._" companions.
std::vector<std::string> NewFilesOf(const std::string& target);

} // namespace kztest
