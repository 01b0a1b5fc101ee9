/*
 * Starts a program with posix_spawnp, its three standard streams tied to files in a temporary
 * folder, then polls until it ends or the time limit kills it, and reads the files back into the
 * result. Files rather than pipes let the program write any amount while this process only waits.
 * ProgramSandbox builds the run description that RunProgram takes, and WhyCannotRunAs is itself
 * such a run, of setpriv.
 */
#include "ProgramRun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "TempFolder.h"

namespace kztest {

namespace {

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The pointers lead into the given strings, so that vector must outlive the result and stay
// unchanged. The closing null marks the end, as argv and envp require.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (std::string& t : texts)
        out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

} // namespace

std::string WithoutStackSwitchNote(const std::string& text) {
    std::string out;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const bool note =
            line.rfind("==", 0) == 0 &&
            line.find("WARNING: ASan doesn't fully support makecontext") != std::string::npos;
        if (note) continue;
        out += line;
        // getline drops the line end, and eof tells whether the last line had one: "a\nb" comes
        // back without a final newline, "a\n" with it.
        if (!lines.eof()) out += '\n';
    }
    return out;
}

ProgramResult RunProgram(const ProgramRun& run) {
    ProgramResult result;
    TempFolder streams("kzrun");
    const std::string in = streams.Path("in"), out = streams.Path("out"), err = streams.Path("err");
    // The unnamed stream closes at the end of this statement, so the input is on file before the
    // program opens it.
    std::ofstream(in, std::ios::binary) << run.input;

    std::vector<std::string> argTexts{run.program};
    argTexts.insert(argTexts.end(), run.args.begin(), run.args.end());
    std::vector<std::string> envTexts = run.env;
    // The program gets only the listed environment, so these settings would be lost unless copied
    // here. The "=" in the prefix makes the comparison cover the whole name.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        const std::string prefix = std::string(name) + "=";
        const bool given = std::any_of(run.env.begin(), run.env.end(), [&](const std::string& e) {
            return e.rfind(prefix, 0) == 0;
        });
        if (const char* value = std::getenv(name); value && !given)
            envTexts.push_back(prefix + value);
    }
    // Taken only after the last push_back, since growing a vector may move its strings and leave
    // the pointers dangling.
    std::vector<char*> argv = Pointers(argTexts);
    std::vector<char*> envp = Pointers(envTexts);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The actions run in the order they were added, so the stream files are opened before the
    // folder changes.
    if (!run.workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, run.workingFolder.c_str());
    pid_t pid = 0;
    // A program named without a folder is looked for along this process's PATH.
    const int spawned =
        posix_spawnp(&pid, run.program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return result;
    result.started = true;

    // Called before the deadline is worked out, so the time it takes does not count against the
    // limit.
    if (run.whileRunning) run.whileRunning(pid);

    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(run.timeLimitSeconds);
    int status = 0;
    for (;;) {
        // WNOHANG answers 0 while the program still runs, which leads to the short sleep and
        // another try. A negative answer ends the wait with started set, exited unset and no
        // output read.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0) return result;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A program that exits between the last poll and the kill still counts as timed out: exited
    // stays false and status stays -1. One killed at the limit has both timedOut and signal 9
    // (SIGKILL) set.
    result.exited = !result.timedOut && WIFEXITED(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    if (result.exited) result.status = WEXITSTATUS(status);
    result.out = ReadWhole(out);
    result.err = WithoutStackSwitchNote(ReadWhole(err));
    return result;
}

std::string WhyCannotRunAs(uid_t uid, const std::string& program) {
    const std::string setpriv = "/usr/bin/setpriv";
    if (::access(setpriv.c_str(), X_OK) != 0) return "no setpriv to run a program as another user";
    ProgramRun run;
    run.program = setpriv;
    const std::string id = std::to_string(uid);
    run.args = {"--reuid=" + id, "--regid=" + id, "--clear-groups", program, "-h"};
    run.env = {"PATH=/usr/bin:/bin"};
    // The current folder may be closed to the other user, so the run begins in the root folder.
    run.workingFolder = "/";
    run.timeLimitSeconds = 60;
    const ProgramResult r = RunProgram(run);
    if (r.exited && r.status == 0) return "";
    // Only the first line of standard error goes into the reason; without a newline, find gives
    // npos and substr keeps the whole text.
    std::string line = r.err.substr(0, r.err.find('\n'));
    if (line.empty()) line = "it did not end with 0";
    return "user " + id + " cannot run " + program + " where it lies: " + line;
}

ProgramSandbox::ProgramSandbox(const std::string& prefix) {
    auto folder = std::make_shared<TempFolder>(prefix);
    fRoot = folder->Path();
    // A shared_ptr<void> still destroys its object as a TempFolder, so copies of the sandbox share
    // the folder and the last one to go removes it.
    fFolder = folder;
    for (const char* sub : {"home", "tmp", "local", "work"})
        std::filesystem::create_directories(fRoot + "/" + sub);
}

std::string ProgramSandbox::Path(const std::string& name) const {
    return name.empty() ? fRoot : fRoot + "/" + name;
}

ProgramRun ProgramSandbox::Prepare(const std::string& program, const std::vector<std::string>& args,
                                   const std::vector<std::string>& extraEnv) const {
    ProgramRun run;
    run.program = program;
    run.args = args;
    run.env = {"HOME=" + Path("home"), "TMPDIR=" + Path("tmp"), "KZ_LOCAL_DOMAIN=" + Path("local"),
               "PATH=/usr/bin:/bin"};
    run.env.insert(run.env.end(), extraEnv.begin(), extraEnv.end());
    run.workingFolder = Path("work");
    return run;
}

std::vector<std::string> ProgramSandbox::Files(const std::string& below) const {
    std::vector<std::string> files;
    const std::string from = Path(below);
    // An error ends the walk without throwing, so a folder that does not exist gives an empty
    // list.
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(from, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (!it->is_directory())
            files.push_back(std::filesystem::relative(it->path(), from).string());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace kztest
