#include "shell/lifecycle/CommandLine.h"

#include <kzmac/PosixIdentity.h>
#include <kzmac/SystemConfiguration.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "shell/lifecycle/RunStatus.h"

namespace {

RunRequest gRunRequest;
bool gPrivilegesDropped = false;

constexpr mode_t kGroupAndOtherWrite = 0022;
constexpr mode_t kSetUidAndExecute = 04111;
constexpr mode_t kModeBits = 07777;

bool Is(const char* argument, const char* option) {
    return argument && std::strcmp(argument, option) == 0;
}

// The text after the last '/'.
const char* LastPathComponent(const char* path) {
    if (!path) return "";
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// Makes the running program set-uid root through its own descriptor. True when the owner
// change (when one was needed) and the mode change succeeded.
bool InstallSetuidProgram() {
    const int fd = ::open(kRunningProgramPath, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    bool done = false;
    struct stat st;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        done = st.st_uid == 0 || kz_fchown(fd, 0, st.st_gid) == 0;
        const mode_t mode = ((st.st_mode & kModeBits) & ~kGroupAndOtherWrite) | kSetUidAndExecute;
        done = done && kz_fchmod(fd, mode) == 0;
    }
    ::close(fd);
    return done;
}

void SetOpenFileLimit() {
    rlimit limit{};
    if (kz_getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    limit.rlim_cur = kOpenFileLimit;
    limit.rlim_max = kOpenFileLimit;
    kz_setrlimit(RLIMIT_NOFILE, &limit); // a limit that cannot be set stays as it was
}

void ReportUnknownName(const char* what, const std::string& name) {
    const std::string cause = std::string("Unknown ") + what + " \"" + name + "\"";
    ReportRunFailure(cause.c_str(), -1);
}

int FailWith(const char* message) {
    std::fputs(message, stderr);
    std::fflush(stderr);
    SetRunExitStatus(kRunFailed);
    return kRunFailed;
}

// The supplementary groups of the target: the -u user's, else those of the target user when
// the system knows it, else the target group alone. Only a privileged process can set them;
// without the privilege the groups are the caller's own and stay.
bool SetTargetGroups(const RunRequest& options, bool namedUser, uid_t uid, gid_t gid) {
    if (kz_geteuid() != 0 || uid == 0) return true;
    if (namedUser) return kz_initgroups(options.userName->c_str(), gid) == 0;
    if (passwd* pw = kz_getpwuid(uid)) {
        const std::string name = pw->pw_name ? pw->pw_name : "";
        if (!name.empty()) return kz_initgroups(name.c_str(), gid) == 0;
    }
    return kz_setgroups(1, &gid) == 0;
}

// The options, looked for in every argument.
void ReadOptions(RunRequest& request, int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!a) continue;
        const bool hasNext = i + 1 < argc && argv[i + 1];
        if (Is(a, "-u") && !request.userName && hasNext) {
            request.userName = argv[++i];
            if (passwd* pw = kz_getpwnam(argv[i])) {
                request.userId = static_cast<int32_t>(pw->pw_uid);
                request.userPrimaryGroup = static_cast<int32_t>(pw->pw_gid);
            }
        } else if (Is(a, "-g") && !request.groupName && hasNext) {
            request.groupName = argv[++i];
            if (group* gr = kz_getgrnam(argv[i]); gr && gr->gr_gid != 0)
                request.groupId = static_cast<int32_t>(gr->gr_gid);
        } else if (Is(a, "-d") && !request.dataPath && hasNext) {
            request.dataPath = argv[++i];
        } else if (Is(a, "-su")) {
            request.installSetuid = 1;
        } else if (Is(a, "-h")) {
            request.showUsage = 1;
        } else if (a[0] != '-' && !request.structurePath) {
            request.structurePath = a;
        }
    }
}

// The mode, from the first argument, and a compaction's paths.
void ReadCompaction(RunRequest& request, int argc, char** argv) {
    const char* first = argc > 1 ? argv[1] : nullptr;
    if (Is(first, "-h") || Is(first, "-H")) {
        request.mode = RunMode::kCompactionUsage;
    } else if (Is(first, "-compdata")) {
        if (argc < 5) {
            request.mode = RunMode::kCompactionUsageError;
            return;
        }
        request.mode = RunMode::kCompaction;
        CompactionRequest& c = request.compaction;
        c.structurePath = argv[2] ? argv[2] : "";
        c.dataPath = argv[3] ? argv[3] : "";
        c.newDataPath = argv[4] ? argv[4] : "";
        for (int i = 5; i < argc && int32_t(c.segmentPaths.size()) < kMaxSegmentPaths; ++i)
            c.segmentPaths.push_back(argv[i] ? argv[i] : "");
    }
}

} // namespace

RunRequest ParseCommandLine(int argc, char** argv) {
    RunRequest request;
    if (!argv || argc < 1) return request;
    request.programPath = argv[0] ? argv[0] : "";
    ReadOptions(request, argc, argv);
    ReadCompaction(request, argc, argv);
    return request;
}

void KeepRunRequest(const RunRequest& request) {
    gRunRequest = request;
}

const RunRequest& KeptRunRequest() {
    return gRunRequest;
}

bool HandleStartOptions(const RunRequest& request) {
    bool result = false;
    if (request.installSetuid && kz_getuid() == 0) result = InstallSetuidProgram();
    if (request.showUsage) {
        std::printf(kUsageFormat, LastPathComponent(request.programPath.c_str()));
        std::fflush(stdout);
        result = true;
    }
    return result;
}

int DropPrivileges(const RunRequest& options) {
    if (gPrivilegesDropped) return kRunSucceeded;
    gPrivilegesDropped = true;

    uid_t uid = kz_getuid();
    gid_t gid = kz_getgid();
    if (CFStringRef console = SCDynamicStoreCopyConsoleUser(nullptr, &uid, &gid)) {
        CFRelease(console);
    } else {
        uid = kz_getuid();
        gid = kz_getgid();
    }

    SetOpenFileLimit();

    bool namedUser = false;
    if (kz_getuid() == 0) {
        if (options.userName) {
            if (options.userId < 0) {
                ReportUnknownName("user", *options.userName);
                return kRunFailed;
            }
            uid = static_cast<uid_t>(options.userId);
            gid = static_cast<gid_t>(options.userPrimaryGroup);
            namedUser = true;
        }
        if (options.groupName) {
            if (options.groupId < 0) {
                ReportUnknownName("group", *options.groupName);
                return kRunFailed;
            }
            gid = static_cast<gid_t>(options.groupId);
        }
    }

    const bool groupsSet = SetTargetGroups(options, namedUser, uid, gid);
    if (!groupsSet || kz_setgid(gid) != 0) return FailWith("Could not setgid !\n");
    if (kz_setuid(uid) != 0) return FailWith("Could not setuid !\n");
    gid_t rg = 0, eg = 0, sg = 0;
    uid_t ru = 0, eu = 0, su = 0;
    if (kz_getresgid(&rg, &eg, &sg) != 0 || rg != gid || eg != gid || sg != gid)
        return FailWith("Could not setgid !\n");
    if (kz_getresuid(&ru, &eu, &su) != 0 || ru != uid || eu != uid || su != uid)
        return FailWith("Could not setuid !\n");
    return kRunSucceeded;
}

bool PrivilegesDropped() {
    return gPrivilegesDropped;
}

int16_t HandleCompactionCommandLine(const RunRequest& request) {
    switch (request.mode) {
    case RunMode::kCompactionUsage:
        std::fputs(kCompactionUsage, stdout);
        std::fflush(stdout);
        return kCompactionRequestHandled;
    case RunMode::kCompactionUsageError:
        std::fputs(kCompactionUsage, stderr);
        std::fflush(stderr);
        SetRunExitStatus(kRunUsageError);
        return kCompactionRequestHandled;
    case RunMode::kCompaction:
        return kCompactionRequestStored;
    case RunMode::kOpen:
        break;
    }
    return kNoCompactionRequest;
}

CommandLineStartState SaveCommandLineStartState() {
    return CommandLineStartState{gRunRequest, gPrivilegesDropped};
}

void RestoreCommandLineStartState(const CommandLineStartState& state) {
    gRunRequest = state.request;
    gPrivilegesDropped = state.privilegesDropped;
}

void ResetCommandLine() {
    gRunRequest = RunRequest{};
    gPrivilegesDropped = false;
}
