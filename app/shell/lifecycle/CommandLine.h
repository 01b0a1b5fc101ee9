// The command line, read once by start-up into the run's request (RunRequest): the start
// options handled before anything else (the set-uid installation and the usage text), the
// identity the application takes once at start-up, and the structure or the compaction that
// the first process opens and hands to the maintenance loop.
//
// Command line: the first argument that does not begin with '-' and is not an option's value is
// the structure path; -d gives the data path, -u a user name and -g a group name whose identity
// a process started by root takes, -h prints the usage text, -su (for root only) makes the
// running program set-uid root. Other arguments that begin with '-' are ignored.
// Compaction: "-compdata StructurePath DataPath NewDataPath" as the first arguments, followed
// by up to 64 segment paths.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The compaction the command line asks for: its paths as given.
constexpr int32_t kMaxSegmentPaths = 64;
struct CompactionRequest {
    std::string structurePath;
    std::string dataPath;
    std::string newDataPath;
    // At most kMaxSegmentPaths, in the order given.
    std::vector<std::string> segmentPaths;
};

// What the command line asks of the run.
enum class RunMode : uint8_t {
    kOpen,                 // the structure path (none: the open dialog)
    kCompaction,           // -compdata with its three paths
    kCompactionUsage,      // -h or -H first: the compaction's usage on standard output
    kCompactionUsageError, // -compdata without its three paths: the usage on standard error
};

// The command line read once, at start-up, which hands it down: the start options and the
// identity to the start, the structure (or the compaction) to the first process. Every
// argument is looked at for the options, a compaction's paths included.
struct RunRequest {
    RunMode mode = RunMode::kOpen;
    std::string programPath; // argument 0
    // The structure path of an open; -d's data path, kept for the record.
    std::optional<std::string> structurePath;
    std::optional<std::string> dataPath;
    // Filled for kCompaction.
    CompactionRequest compaction;
    int32_t userId = -1;       // the -u user's uid, -1 none
    int32_t groupId = -1;      // the -g group's gid, -1 none
    uint8_t installSetuid = 0; // -su
    uint8_t showUsage = 0;     // -h
    // The names as given (a name that was given but not found leaves its id at -1), and the
    // -u user's primary group.
    std::optional<std::string> userName;
    std::optional<std::string> groupName;
    int32_t userPrimaryGroup = -1;
};

RunRequest ParseCommandLine(int argc, char** argv);

// The request of the run, kept by start-up for the first process (whose body takes no
// arguments) until the run ends; part of the shell's process-wide state.
void KeepRunRequest(const RunRequest& request);
const RunRequest& KeptRunRequest();

// The usage text of -h; %s is the last path component of argument 0.
constexpr const char kUsageFormat[] =
    "-- Kazenia --\n"
    "usage: %s [-h] [-u username] [-g groupname] [-d data_path] structure_path [-s]\n"
    "if username is specified, it will be used to setuid after initialization\n"
    "if groupname is specified, it will be used to setgid after initialization\n"
    "prefered way to quit from the command line: kill -s INT process_id\n"
    "if -s parameter is specified, Kz Server will start as service\n";
// The compaction command line's usage, on standard output for -h and -H, on standard error
// when paths are missing.
constexpr const char kCompactionUsage[] =
    "Use KzMender -compdata StructurePath DataPath NewDataPath ...\n";

// The program file that -su marks: the running executable, never argument 0.
constexpr const char kRunningProgramPath[] = "/proc/self/exe";

// Called first by start-up. -su (when the real user is root): the running program becomes
// owned by root, keeping its group, with the mode (mode & ~0o022) | 0o4111, through its own
// descriptor. -h: prints the usage text on standard output. True when either was done: the
// run then ends with status 0.
bool HandleStartOptions(const RunRequest& request);

// The open-file limit every run sets, soft and hard.
constexpr uint64_t kOpenFileLimit = 2048;

// Sets the open-file limit and takes the run's identity, once, at start-up after
// HandleStartOptions and before any file a user names is opened; later calls do nothing and
// answer kRunSucceeded. The identity: the console user, else the real user; a real root takes
// the -u user (with the user's primary group unless -g is given, and the user's groups) and
// the -g group; for any other real user -u and -g are ignored. The supplementary groups, then
// the group id, then the user id are set, and all three user and group ids must show the
// target afterwards. A failure prints "Could not setgid !" or "Could not setuid !" on standard
// error, as does a real root naming a -u or -g the system does not know (with its own line);
// the answer is then kRunFailed and the run must end.
int DropPrivileges(const RunRequest& request);
// Whether DropPrivileges has run.
bool PrivilegesDropped();

// Answers of HandleCompactionCommandLine.
constexpr int16_t kCompactionRequestStored = 0;
constexpr int16_t kCompactionRequestHandled = 253;
constexpr int16_t kNoCompactionRequest = 255;

// What the first process does first with the request: 255 when it is no compaction command
// line; 253 when it was handled here (kCompactionUsage: the compaction usage on standard
// output; kCompactionUsageError: the usage on standard error and exit status 2); 0 for a
// compaction (three paths and at most 64 segment paths, any more ignored).
int16_t HandleCompactionCommandLine(const RunRequest& request);

// What start-up reads before the toolbox starts (the kept request and whether the identity
// was taken), kept across the start of the shell's state.
struct CommandLineStartState {
    RunRequest request;
    bool privilegesDropped = false;
};
CommandLineStartState SaveCommandLineStartState();
void RestoreCommandLineStartState(const CommandLineStartState& state);

void ResetCommandLine();
