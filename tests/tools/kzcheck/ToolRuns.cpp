/*
 * Runs the tools as child processes on copies of a sample database and judges what each run left
 * on disk. A test fills a folder with MakeSample, records it with StateOf, runs a tool through
 * Check or Compact, and hands the result with the earlier state to ExpectRunOutcome. The state has
 * to be taken before the run, since the comparisons read the folder afresh. ExpectRunOutcome runs
 * the check again itself, so it may judge the folder as that later run left it. FaultEnvironment
 * and ReadFaultCounts are a pair around one run: the first chooses the counts file, the second
 * reads it.
 */
#include "ToolRuns.h"

#include "TempFolder.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kztest {

namespace fs = std::filesystem;

namespace {

const std::string kKzMender = KZ_KZMENDER_PROGRAM;
// Compared with the whole output of the check, so one extra line there already makes
// StructureNamesAnotherSoundFile false.
const std::string kSoundText = "The data file is sound.\n";

// The notes a run may print before its last line: what it did besides its job.
bool IsNote(const std::string& line) {
    return line.rfind("Removed ", 0) == 0 || line.rfind("Replacing the existing file ", 0) == 0;
}

std::string RealPath(const std::string& path) {
    char real[PATH_MAX];
    // A path that cannot be resolved, such as one that does not exist yet, is used as given.
    return ::realpath(path.c_str(), real) ? std::string(real) : path;
}

} // namespace

// The keys are paths relative to the folder. An error ends the walk without a throw, so a missing
// folder gives an empty state.
FolderState StateOf(const std::string& folder) {
    FolderState state;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string path = it->path().string();
        struct stat st;
        // lstat records a link as itself and not as the file it names. An item that has gone since
        // it was listed is skipped.
        if (::lstat(path.c_str(), &st) != 0) continue;
        ItemState item;
        item.mode = st.st_mode;
        item.owner = st.st_uid;
        // Bytes are read from regular files only: opening a pipe for reading could wait for a
        // writer that never comes.
        if (S_ISREG(st.st_mode)) item.bytes = ReadFileBytes(path);
        if (S_ISLNK(st.st_mode)) item.link = fs::read_symlink(path, ec).string();
        state[fs::relative(it->path(), folder).string()] = item;
    }
    return state;
}

std::string LastLine(const std::string& text) {
    std::string t = text;
    // Only one final newline is dropped: "a\nb\n" gives "b", but "a\n\n" gives an empty line.
    if (!t.empty() && t.back() == '\n') t.pop_back();
    const size_t at = t.rfind('\n');
    return at == std::string::npos ? t : t.substr(at + 1);
}

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    // A final newline adds no empty line, and empty text gives no lines at all, which
    // ExpectRunOutcome takes as a failure without a message.
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text ends too: "a" to "aa" turns "aba" into "aabaa". The searched text must not be empty.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::vector<std::string> NewFilesOf(const std::string& target) {
    const fs::path n(target);
    const std::string folder = n.parent_path().string() + "/";
    const std::string name = n.filename().string();
    const size_t dot = name.rfind('.');
    // Only the last extension is replaced: N.KzD gives N.KzR, and a.b.KzD gives a.b.KzR. A name
    // without a dot just gets the extension added.
    const std::string companion = (dot == std::string::npos ? name : name.substr(0, dot)) + ".KzR";
    return {target, folder + "._" + name, folder + companion, folder + "._" + companion};
}

ProgramResult ToolRuns::Run(const std::string& program, const std::vector<std::string>& args,
                            const std::vector<std::string>& env, double timeLimit) {
    ProgramRun run = fBox.Prepare(program, args, env);
#if defined(KZ_SANITIZE)
    // Sanitized programs get five times the time: a limit of 20 becomes 100. Zero or less asks for
    // the default.
    run.timeLimitSeconds = timeLimit > 0 ? timeLimit * 5 : 500;
#else
    run.timeLimitSeconds = timeLimit > 0 ? timeLimit : 100;
#endif
    ProgramResult result = RunProgram(run);
    // These are EXPECT and not ASSERT because a function that returns a value cannot use ASSERT;
    // the caller still gets the result.
    EXPECT_TRUE(result.started) << program;
    EXPECT_FALSE(result.timedOut) << program << " did not end";
    return result;
}

void ToolRuns::MakeSample(const std::string& folder, bool otherOrder) {
    // A reference, so the assignment below fills the slot of this byte order and later calls only
    // copy. It is set after the program succeeded, so a failed build is not taken for a master.
    std::string& master = fMasters[otherOrder ? 1 : 0];
    if (master.empty()) {
        const std::string made = fBox.Path(otherOrder ? "masters/other" : "masters/host");
        fs::create_directories(made);
        std::vector<std::string> args = {made};
        if (otherOrder) args.push_back("--other-order");
        const ProgramResult r = Run(KZ_SAMPLE_PROGRAM, args);
        ASSERT_EQ(r.status, 0) << r.err;
        master = made;
    }
    // What an earlier case left must go first: it would mix with the new sample, and the copy
    // fails on files that already exist.
    RemoveTree(folder);
    fs::create_directories(fs::path(folder).parent_path());
    fs::copy(master, folder, fs::copy_options::recursive);
}

ProgramResult ToolRuns::Check(const std::string& structure, const std::vector<std::string>& env) {
    return Run(KZ_KZCHECK_PROGRAM, {structure}, env);
}

ProgramResult ToolRuns::Compact(const std::string& structure, const std::string& data,
                                const std::string& target, const std::vector<std::string>& segments,
                                const std::vector<std::string>& env) {
    std::vector<std::string> args = {"-compdata", structure, data, target};
    args.insert(args.end(), segments.begin(), segments.end());
    return Run(kKzMender, args, env);
}

std::vector<std::string> ToolRuns::FaultEnvironment(const std::string& folder,
                                                    const std::string& fault, std::string* counts) {
    *counts = fBox.Path("tmp/fault-counts");
    // Counts of an earlier run must not be read as those of the next one.
    fs::remove(*counts);
    std::vector<std::string> env = {std::string("LD_PRELOAD=") + KZ_SYSCALL_FAULTS,
                                    "KZ_SHIM_BELOW=" + RealPath(folder),
                                    "KZ_SHIM_COUNT_OUT=" + *counts};
    if (!fault.empty()) env.push_back("KZ_SHIM_FAULT=" + fault);
    // The library comes before the sanitizers' runtime in the program's list of libraries.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // Options already set are kept in front: "a=1" becomes "a=1:verify_asan_link_order=0".
    env.push_back(std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : "") +
                  "verify_asan_link_order=0");
    return env;
}

FaultCounts ToolRuns::ReadFaultCounts(const std::string& path) {
    FaultCounts counts;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // Set by the first line of any kind, so a missing or empty file can be told from a run
        // that made no calls.
        counts.read = true;
        const size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        // Splitting at the first space keeps a path with spaces whole; "write 12" becomes
        // calls["write"] = 12.
        const std::string key = line.substr(0, space), value = line.substr(space + 1);
        if (key == "path")
            counts.path = value;
        else if (key == "fired")
            counts.fired = value == "1";
        else
            counts.calls[key] = std::atol(value.c_str());
    }
    return counts;
}

// With the data file moved aside, the check can find the structure's data sound only if the
// structure names another file.
bool ToolRuns::StructureNamesAnotherSoundFile(const std::string& structure,
                                              const std::string& data) {
    const std::string aside = data + ".aside";
    std::error_code ec;
    fs::rename(data, aside, ec);
    if (ec) return false;
    const ProgramResult r = Check(structure);
    // Moved back before anything is judged, so the folder comparisons that follow find the data
    // file in its place.
    fs::rename(aside, data, ec);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.exited && r.status == 0 && r.out == kSoundText;
}

// Items in changed may differ but must still exist; those in expected must exist afterwards. Both
// lists hold full paths, which are made relative to match the keys of the states.
void ToolRuns::ExpectSameItems(const std::string& folder, const FolderState& before,
                               const std::vector<std::string>& expected,
                               const std::vector<std::string>& changed) {
    const FolderState after = StateOf(folder);
    auto relative = [&](const std::string& path) { return fs::relative(path, folder).string(); };
    std::vector<std::string> made, mayChange;
    for (const std::string& e : expected)
        made.push_back(relative(e));
    for (const std::string& c : changed)
        mayChange.push_back(relative(c));
    for (const auto& [name, item] : before) {
        SCOPED_TRACE(name);
        const auto it = after.find(name);
        if (it == after.end()) {
            ADD_FAILURE() << name << " is gone";
            continue;
        }
        if (std::find(mayChange.begin(), mayChange.end(), name) != mayChange.end()) continue;
        EXPECT_TRUE(it->second == item) << name << " changed";
    }
    for (const auto& [name, item] : after)
        if (before.count(name) == 0) {
            EXPECT_NE(std::find(made.begin(), made.end(), name), made.end())
                << name << " is left behind";
        }
    for (const std::string& name : made) {
        EXPECT_EQ(after.count(name), 1u) << name << " is missing";
    }
}

void ToolRuns::ExpectRunOutcome(const ProgramResult& r, const std::string& folder,
                                const FolderState& before, const std::string& target,
                                const std::vector<std::string>& newFiles,
                                const std::vector<std::string>& named, bool leftovers) {
    const std::string structure = S(folder), data = D(folder);
    if (r.exited && r.status == 0) {
        EXPECT_TRUE(fs::exists(target)) << "a run that ended 0 left no new data file";
        // Without leftovers the folder is compared before the check below can tidy it. With
        // leftovers the comparison waits until that check has run.
        if (!leftovers) ExpectSameItems(folder, before, newFiles, {structure});
        EXPECT_TRUE(StructureNamesAnotherSoundFile(structure, data))
            << "a run that ended 0 left the structure naming the old data file";
        if (leftovers) ExpectSameItems(folder, before, newFiles, {structure});
        return;
    }
    if (r.exited) {
        EXPECT_EQ(r.status, 1) << r.err;
        const std::vector<std::string> lines = LinesOf(r.err);
        ASSERT_FALSE(lines.empty()) << "a failure without a line";
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            EXPECT_TRUE(IsNote(lines[i])) << "more than one line: " << r.err;
        }
        const std::string& last = lines.back();
        // An empty list of names accepts any last line.
        bool names = named.empty();
        for (const std::string& file : named)
            if (last.find(file) != std::string::npos) names = true;
        EXPECT_TRUE(names) << "the line names none of the files concerned: " << last;
    }
    // What a failed or killed run may leave goes with the next run of the check.
    const ProgramResult next = Check(structure);
    // Only the end of the check is required here, not its status, because the database may have
    // been unsound from the start.
    EXPECT_TRUE(next.exited);
    const FolderState after = StateOf(folder);
    const auto was = before.find("Sample.KzB"), is = after.find("Sample.KzB");
    // Both signs are needed: a file may have stood at the target before the run, and a new file
    // alone does not show that the structure was switched to it.
    const bool committed = fs::exists(target) && was != before.end() && is != after.end() &&
                           !(is->second == was->second);
    // Only a killed run may count as done here. One that exited with an error must have left
    // everything as it was, even if the target exists.
    if (!r.exited && committed) {
        // Killed once the structure named the new file: the compaction is done.
        ExpectSameItems(folder, before, newFiles, {structure});
        EXPECT_TRUE(StructureNamesAnotherSoundFile(structure, data));
        return;
    }
    ExpectSameItems(folder, before);
    // A file that was at N's place before stays as it was; otherwise N is absent.
    if (!before.count(fs::relative(target, folder).string())) {
        EXPECT_FALSE(fs::exists(target));
    }
}

} // namespace kztest
