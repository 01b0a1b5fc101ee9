// Whole-program runs: a program started with its arguments and an environment of its own, its
// standard output and error kept, and its exit status. While it runs a test may send it signals.
// The sanitizers' settings of the test's own environment go to the program too (unless the run
// gives its own), and the one note of the address sanitizer on stack switching is left out of
// its standard error.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kztest {

struct ProgramResult {
    bool started = false;
    bool exited = false;   // ended by exit (not by a signal or the time limit)
    int status = -1;       // the exit status when exited
    bool timedOut = false; // killed at the time limit
    int signal = 0;        // the signal that ended it, 0 when none did
    std::string out;
    std::string err;
};

struct ProgramRun {
    std::string program;           // a path, or a name looked for along this process's PATH
    std::vector<std::string> args; // after argument 0, which is the program's path
    std::vector<std::string> env;  // "NAME=value", the whole environment
    std::string workingFolder;     // empty: the test's own
    std::string input;             // standard input's bytes
    double timeLimitSeconds = 60;
    // Called once the program runs, with its process id; the program is waited for after it.
    std::function<void(pid_t)> whileRunning;
};

// Runs the program to its end (or kills it at the time limit).
ProgramResult RunProgram(const ProgramRun& run);
// The text without the address sanitizer's note that it cannot follow every stack switch of
// the fibers (RunProgram leaves it out of standard error already).
std::string WithoutStackSwitchNote(const std::string& text);

// Why the program cannot be run as another user (uid, its own group) from where it lies: a
// folder on its way that the user may not enter, a library the user cannot read (a checkout in a
// home folder of mode 0700), no setpriv to run it with. Empty when a run of it with "-h" as that
// user ends 0. Tests that run a program as another user skip with this reason.
std::string WhyCannotRunAs(uid_t uid, const std::string& program);

// A whole-program run's world of its own: a fresh folder holding "home", "tmp", "local" and
// "work"; programs run there (in "work") with HOME, TMPDIR and KZ_LOCAL_DOMAIN ("local") inside
// it, PATH=/usr/bin:/bin and the extra variables given.
class ProgramSandbox {
public:
    explicit ProgramSandbox(const std::string& prefix = "kzapp");
    // The POSIX path of an item of the folder (empty: the folder).
    std::string Path(const std::string& name = "") const;
    ProgramRun Prepare(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::string>& extraEnv = {}) const;
    // Every file below the folder, relative to it, sorted.
    std::vector<std::string> Files(const std::string& below = "") const;

private:
    std::string fRoot;
    std::shared_ptr<void> fFolder;
};

} // namespace kztest
